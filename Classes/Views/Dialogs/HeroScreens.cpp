/*
 * Holds helpers that build sprites, labels and figure names for the hero dialogs and tolerate
 * missing data. Sprite and label calls go through dialogkit, while the look and figure lookups log
 * a gap and return null or an empty string that callers have to check. The resource boxes work as
 * a pair: addResourceBoxes returns the labels, and showResources refills them by position.
 */
#include "Views/Dialogs/HeroScreens.h"

#include <fmt/format.h>

#include "Logic/Battle/UnitSheets.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace heroscreens {

void loadFrames() {
    dialogkit::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // One frame stands for the whole atlas: if it is missing from the cache, the sheet is loaded
    // again, otherwise the call costs one lookup.
    if (!cache->getSpriteFrameByName("frame/frame_120.png")) cache->addSpriteFramesWithFile(kAtlas);
}

engine::Sprite* sprite(const std::string& frame) {
    return dialogkit::sprite(frame.c_str());
}

engine::Sprite* iconSized(const std::string& frame, float w, float h) {
    engine::Sprite* s = sprite(frame);
    const Size size = s->getContentSize();
    // Width and height are scaled separately, so the proportions may change: 64 x 16 art asked for
    // at 32 x 32 gets 0.5 and 2. An empty sprite keeps its scale instead of dividing by zero.
    if (size.width > 0 && size.height > 0) s->setScale(w / size.width, h / size.height);
    return s;
}

LabelTTF* label(const std::string& s, float size, const Color3B& colour) {
    return dialogkit::label(s, size, colour);
}

HeroProperty* look(int heroType) {
    HeroProperty* row = HerosManager::getInstance()->getHeroBaseInfoByType(heroType);
    if (!row) gLogf(eLogDialog, "FAILED @ [HeroScreens] --- no look row for hero type {}", heroType);
    return row;
}

std::string figureName(const HeroProperty* row, int level) {
    if (!row) return "";
    const std::string& name = row->getAniResName(level);
    if (name.empty()) {
        gLogf(eLogDialog, "FAILED @ [HeroScreens] --- hero type {} has no figure for level {}", row->type,
              level);
        return "";
    }
    // The sheet name is only tested here. A caller that gets a non-empty name can therefore rely
    // on figureSheet giving a sheet for it.
    if (figureSheet(name).empty()) {
        gLogf(eLogDialog, "FAILED @ [HeroScreens] --- figure \"{}\" names no hero sheet", name);
        return "";
    }
    return name;
}

std::string figureSheet(const std::string& name) {
    const int n = unitSheetNumber(name, 4, kSheetCount);
    // A negative number marks a name without a valid sheet. Otherwise the number is padded to
    // three digits, so 3 gives newHero003.plist.
    return n < 0 ? std::string() : fmt::format("newHero{:03d}.plist", n);
}

std::vector<LabelTTF*> addResourceBoxes(Node* frame, float w) {
    std::vector<LabelTTF*> labels;
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* box = sprite("frame/frame_170.png");
        const Size b = box->getContentSize();
        // Spreads four boxes with five equal gaps inside a margin of 10 on each side. For w = 960
        // and boxes 200 wide the gap is (960 - 20 - 800) / 5 = 28, which puts the first centre at
        // 138 and the next at 366.
        const int gap = static_cast<int>((w - 20 - 4 * b.width) / 5);
        box->setPosition(Vec2(gap + 10 + b.width / 2 + (gap + b.width) * i, b.height / 2 + 20));
        box->setName(fmt::format("HeroResourceBox{}", i));
        frame->addChild(box);
        engine::Sprite* icon = iconSized(HerosManager::getInstance()->getResFrameName(i, 0), 32, 32);
        icon->setPosition(Vec2(20, b.height / 2));
        box->addChild(icon);
        LabelTTF* amount = label("0", 18);
        amount->setAnchorPoint(Vec2(0.5f, 0.5f));
        amount->setPosition(Vec2((b.width + 40) / 2, b.height / 2));
        box->addChild(amount);
        labels.push_back(amount);
    }
    // Replaces the placeholder zeros before the labels are handed out.
    showResources(labels);
    return labels;
}

// The index alone links a label to its resource, so the vector must keep the order in which
// addResourceBoxes filled it.
void showResources(const std::vector<LabelTTF*>& labels) {
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i]->setString(fmt::format("{}", FinancesManager::getInstance()->getResouceNum(
                                                   HerosManager::getResType(static_cast<int>(i)))));
}

}  // namespace heroscreens
