#pragma once
// The equipment dialog over the development server's player, in a city where the tests build a
// weapons factory.

#include "../homescene/ServerCityFixture.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Views/Dialogs/HomeEquipDialog.h"

namespace equiptest {

using homecity::json;
using test_support::centreOf;

class EquipScreensTest : public homescene::ServerCityTest {
  protected:
    void SetUp() override {
        ServerCityTest::SetUp();
        // The launch's line-up source (the start-up wiring this fixture does not run).
        HerosManager::setLineUpSource([] {
            std::vector<long long> ids;
            for (const sPrewarHeroInfo& h :
                 BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().heroes)
                ids.push_back(h.id);
            return ids;
        });
        // The login scene loads these sheets ahead of the home screen.
        for (const char* sheet : {"newHeroHeadIconsSmall1.plist", "newHomeUI1.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // Below the storage's capacity, so the profile's amounts are the server's.
        for (const char* kind : {"gold", "crystal", "magic"}) resource(kind, 6000);
        resource("rune", 500);
    }
};

}  // namespace equiptest
