#pragma once
// One reward granted outside battle, in the FinancesType numbering. Handled by pointer; a list
// handed to the reward dialog belongs to the dialog from then on.

struct ResourceDetails {
    int type = -1;
    int typeId = -1;  // hero type for soul stones and heroes, equipment id for equipment
    int count = -1;
    float rate = -1.0f;  // only the first-purchase offer gives one
};
