#pragma once
// One skill row of the hero information dialog, in slot order; the dialog owns the records.

class Button;
class Note;
class ScrollViewItem;
class Sprite;
namespace engine {
class Armature;
class LabelTTF;
class Node;
class Sprite;
}  // namespace engine

struct SkillUiShow {
    ScrollViewItem* item = nullptr;
    // Everything shown only while the skill is unlocked.
    engine::Node* holder = nullptr;
    ::Sprite* icon = nullptr;
    Note* tooltip = nullptr;
    engine::LabelTTF* levelLabel = nullptr;
    engine::LabelTTF* pointLabel = nullptr;
    engine::Sprite* priceIcon = nullptr;
    engine::LabelTTF* priceLabel = nullptr;
    Button* upgradeButton = nullptr;
    engine::LabelTTF* lockedLabel = nullptr;
    engine::Armature* levelUpAni = nullptr;
};
