/*
 * Puts level, star and count marks on a head icon as tagged children. Each call first removes what
 * an earlier call left under the same tags, then adds the new marks, so repeated calls do not pile
 * up. A label passed in by the caller is reused and moved into the icon, and it is held by a
 * reference while its parent changes.
 */
#include "Views/Supports/IconDecorators.h"

#include <fmt/format.h>

#include "Utils/LogHelper.h"
#include "Views/Supports/Label.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr const char* kStarFrame = "icon/icon_007.png";
constexpr const char* kCountFrame = "frame/frame_158.png";
const Color3B kLevelColour(255, 240, 0);

// Puts the label into the icon with the tag, wherever it hung before.
void attach(Node* icon, Label* label, int tag, int z = 0) {
    // Leaving the old parent may drop the last reference to the label, so one is held until the
    // icon has taken it.
    RefPtr<Label> keep(label);
    // Removal without cleanup keeps the label's running actions; a node must have no parent before
    // addChild.
    if (label->getParent() && label->getParent() != icon) label->removeFromParentAndCleanup(false);
    label->setTag(tag);
    if (label->getParent() != icon) icon->addChild(label, z, tag);
}
}  // namespace

void setHeroIconInfo(Node* icon, int level, int stars, Label* label) {
    // An invalid star count returns before anything is removed, so the earlier marks stay as they
    // were.
    if (!icon || stars < 1 || stars > 5) return;
    const Size iconSize = icon->getContentSize();

    icon->removeChildByTag(kIconStarRowTag);
    Node* row = Node::create();
    float starWidth = 0;
    for (int i = 0; i < stars; ++i) {
        engine::Sprite* star = engine::Sprite::createWithSpriteFrameName(kStarFrame);
        if (!star) {
            gLogAlwaysf("FAILED @ [setHeroIconInfo] --- sprite frame {} is missing!", kStarFrame);
            break;
        }
        const Size s = star->getContentSize();
        starWidth = s.width;
        star->setAnchorPoint(Vec2(0, 0.5f));
        star->setPosition(Vec2(i * s.width, s.height / 2));
        row->addChild(star);
    }
    // Centres the row: three stars 20 wide on an icon 100 wide start at (100 - 60) / 2 = 20, with
    // the stars at 0, 20 and 40 inside the row.
    row->setPosition(Vec2((iconSize.width - stars * starWidth) / 2, 3));
    icon->addChild(row, 0, kIconStarRowTag);

    RefPtr<Label> keep(label);
    if (label && label->getParent() == icon && label->getTag() == kIconLevelTag) {
        // The label is the mark being replaced: keep it in place.
    } else {
        icon->removeChildByTag(kIconLevelTag);
    }
    const std::string text = fmt::format("Lv.{}", level);
    if (label) {
        label->setString(text);
    } else {
        label = Label::createLabel(text, kLevelColour);
    }
    label->setSwallowTouch(false);
    label->setPosition(Vec2(2, iconSize.height - 24));
    attach(icon, label, kIconLevelTag);
}

void setSoldierIconInfo(Node* icon, int level, int count, Label* label) {
    if (!icon) return;
    const Size iconSize = icon->getContentSize();
    RefPtr<Label> keep(label);
    for (int tag : {kSoldierLevelTag, kSoldierCountBgTag, kIconLevelTag}) {
        Node* old = icon->getChildByTag(tag);
        // A given label that is already a mark here is spared; attach then gives it the level tag,
        // which frees kIconLevelTag for the count number.
        if (old && old != label) icon->removeChild(old, true);
    }

    if (!label) label = Label::createLabel(fmt::format("Lv.{}", level), kLevelColour);
    label->setSwallowTouch(false);
    label->setPosition(Vec2(2, iconSize.height - 24));
    attach(icon, label, kSoldierLevelTag);

    // The old plate and number are already gone here, so -1 also clears an earlier count, while 0
    // is still drawn as "0".
    if (count == -1) return;
    if (engine::Sprite* plate = engine::Sprite::createWithSpriteFrameName(kCountFrame)) {
        plate->setAnchorPoint(Vec2(1, 0));
        plate->setPosition(Vec2(iconSize.width, 0));
        icon->addChild(plate, 0, kSoldierCountBgTag);
    } else {
        gLogAlwaysf("FAILED @ [setSoldierIconInfo] --- sprite frame {} is missing!", kCountFrame);
    }
    Label* number = Label::createLabel(fmt::format("{}", count), Color3B(255, 255, 255));
    number->setFontSize(18);
    number->setAnchorPoint(Vec2(0.5f, 0.5f));
    number->setPosition(Vec2(73, 10));
    // z 1 keeps the number above the plate at z 0.
    icon->addChild(number, 1, kIconLevelTag);
}
