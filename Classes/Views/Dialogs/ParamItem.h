#pragma once
// One attribute row of the equipment dialog: the whole value when it is not 0, else the fraction.

struct ParamItem {
    int textId = 0;
    int whole = 0;
    float fraction = 0.0f;
};
