#pragma once
// The troop screens over the development server's player, in a city where the tests build a
// barracks, an institute and houses.

#include "../homescene/ServerCityFixture.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"

namespace troops {

using homecity::json;
using test_support::centreOf;

constexpr int kBarracksType = 6;
constexpr int kInstituteType = 7;
constexpr int kHousesType = 1;

class TroopScreensTest : public homescene::ServerCityTest {
  protected:
    void SetUp() override {
        ServerCityTest::SetUp();
        // The login scene loads these sheets ahead of the home screen.
        for (const char* sheet : {"newSoldierHeadIconsSmall1.plist", "newSoldierHeadIconsMiddle1.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        for (const char* kind : {"gold", "crystal", "magic"}) resource(kind, 4000);
        resource("rune", 500);
    }
};

}  // namespace troops
