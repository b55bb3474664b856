#pragma once
// A battle without its scene, with the real battle HUD over it: the battle fixture (tables, map,
// fake clock) minus its HUD stand-in, the HUD's sheets, and helpers to fill our line-up before
// the HUD is built.

#include <gtest/gtest.h>

#include <memory>

#include "BattleFixture.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "ViewFixtures.h"
#include "Views/BattleScene/BattleHudSeams.h"
#include "Views/BattleScene/BattleUILayer.h"
#include "Views/Supports/Button.h"
#include "engine/ProgressTimer.h"
#include "engine/SpriteFrameCache.h"

namespace battlehud {

inline BattleFixture::Options options(BattleType type) {
    BattleFixture::Options o;
    o.battleType = type;
    o.hud = false;
    return o;
}

class BattleHudTest : public ::testing::Test {
  protected:
    void SetUp() override { start(ePvpBattleType); }
    void TearDown() override {
        hud = nullptr;
        f.reset();
    }

    void start(BattleType type) {
        hud = nullptr;
        f.reset();
        f = std::make_unique<BattleFixture>(options(type));
        for (const char* sheet : {"newCommon", "newHeroHeadIconsSmall1", "newHeroHeadIconsMiddle1",
                                  "newSoldierHeadIconsSmall1", "newArmyIcon1", "newBattleUI1"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                std::string("1024_768/pics/pvr_android/") + sheet + ".plist");
    }

    // Our soldier record of a type with `count` soldiers.
    static void addRecord(int type, int count, int level = 1) {
        BSoldierInfo info;
        info.type = type;
        info.level = level;
        info.count = count;
        BSoldiersManager::getInstance()->addBSoldierInfo(eBattleGroupOur, info);
    }

    BattleUILayer* build() {
        hud = BattleUILayer::creat();
        if (hud) f->driver().runningScene()->addChild(hud);
        return hud;
    }
    // Builds the HUD and lets "ReadyGo" and the opening moves end.
    BattleUILayer* buildAndOpen() {
        build();
        EXPECT_TRUE(f->stepUntil([&] { return hud->isOpened(); }, 600));
        f->step(120);
        return hud;
    }

    void press(engine::Node* button) {
        auto* b = dynamic_cast<Button*>(button);
        ASSERT_NE(b, nullptr);
        f->driver().tap(test_support::centreOf(b));
        f->step();
    }

    std::unique_ptr<BattleFixture> f;
    BattleUILayer* hud = nullptr;
};

}  // namespace battlehud
