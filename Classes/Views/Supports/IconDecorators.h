#pragma once
// Level, star and count marks on hero and soldier head icons. The marks carry tags, so a second
// call replaces the marks of the first.

namespace engine {
class Node;
}
class Label;

// Tags of the marks inside an icon.
inline constexpr int kIconLevelTag = 123;       // hero level label; soldier count label
inline constexpr int kIconStarRowTag = 122;     // hero star row
inline constexpr int kSoldierLevelTag = 789;    // soldier level label
inline constexpr int kSoldierCountBgTag = 456;  // soldier count plate

// Only for 1 <= stars <= 5 and a non-null icon. Writes "Lv.<level>" into label, or into a new
// yellow label when label is null.
void setHeroIconInfo(engine::Node* icon, int level, int stars, Label* label);
// Removes the earlier marks, adds the level label (label unchanged when given) and, for a count
// other than -1, the count plate and number.
void setSoldierIconInfo(engine::Node* icon, int level, int count, Label* label);
