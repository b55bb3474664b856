#pragma once
// Levels come from the server; one that sits at the top of int (only a broken reply gets there)
// stays there instead of wrapping into a negative level. No table has a row that high, so a
// lookup of the next level simply finds nothing.

#include <climits>

inline int nextLevel(int level) {
    return level < INT_MAX ? level + 1 : level;
}
