#pragma once
// One card of the equipment dialog's list; the dialog owns the record, the list owns the nodes.

class Button;
class ScrollViewItem;
class Sprite;
namespace engine {
class Armature;
class LabelTTF;
class Node;
class Sprite;
}  // namespace engine

struct EquipShowUI {
    ScrollViewItem* item = nullptr;
    engine::Node* holder = nullptr;
    engine::LabelTTF* levelLabel = nullptr;
    engine::LabelTTF* firstCaption = nullptr;
    engine::LabelTTF* firstValue = nullptr;
    engine::LabelTTF* secondValue = nullptr;
    engine::LabelTTF* secondCaption = nullptr;
    engine::LabelTTF* unlockLabel = nullptr;
    engine::Sprite* priceIcon = nullptr;
    engine::Sprite* pricePlate = nullptr;
    engine::LabelTTF* priceLabel = nullptr;
    Button* button = nullptr;
    engine::Sprite* decoration = nullptr;  // stays empty
    engine::LabelTTF* decorationLabel = nullptr;
    ::Sprite* icon = nullptr;
    engine::Armature* levelUpAni = nullptr;
};
