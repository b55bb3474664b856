#pragma once
// The sign-in, gift-code and first-purchase screens over the development server's player: the real
// home scene wired as at launch (so its HUD is the built one), the profile and the entry batch
// answered by the server on its own clock, and the shared box and tutorial layer every new scene
// carries.

#include <ctime>
#include <string>
#include <vector>

#include "../homescene/ServerCityFixture.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Tables/TableRegistry.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/HomeScene/HomeWiring.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/TeachManager.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"
#include "engine/SpriteFrameCache.h"

namespace activity2 {

using homecity::json;
using test_support::centreOf;

// Server-clock milliseconds of a UTC noon.
inline long long noonOf(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return static_cast<long long>(timegm(&t)) * 1000;
}

class ActivityScreensTest : public homescene::ServerCityTest {
  protected:
    void SetUp() override {
        ServerCityTest::SetUp();
        HomeWiring::wireAll();
        // The login scene loads these sheets ahead of the home screen.
        for (const char* sheet :
             {"newHomeUI1.plist", "newHeroHeadIconsSmall1.plist", "newHeroSoulStone.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }

    void clockAt(int year, int month, int day) {
        ASSERT_TRUE(
            server->call("clock", {{"freeze", true}, {"set", Json::Int64(noonOf(year, month, day))}})["ok"]
                .asBool());
    }
    void signIn(int signedDays, int streakTaken = 0, bool signedToday = false) {
        Json::Value r = server->call("world_sign_in", {{"name", "mayor"},
                                                       {"signed", signedDays},
                                                       {"streak_taken", streakTaken},
                                                       {"signed_today", signedToday}});
        ASSERT_TRUE(r["ok"].asBool()) << r.toStyledString();
    }
    HomeUILayer* hud() const { return HomeScene::_pHomeUILayer; }
    // Touches are off while a request is outstanding: the player waits for the answer first.
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(n->isVisible());
        ASSERT_TRUE(HomeSceneTest::settle());
        driver->tap(centreOf(n));
        driver->step();
    }
    // A HUD activity button, tapped as a player does: the activity menu slid out first.
    void tapActivityButton(engine::Node* button) {
        ASSERT_NE(hud(), nullptr);
        if (!hud()->isActivityMenuOpen()) {
            tap(hud()->getActivityToggle());
            driver->step(40);
        }
        tap(button);
        settle();
        driver->step(30);
    }
    ResourceDialog* rewardList() const {
        auto* d = dynamic_cast<ResourceDialog*>(home->getUnModalDialogByName(kResourceDialogName));
        return d && d->isVisible() ? d : nullptr;
    }
    void pressBox(bool ok) {
        ASSERT_NE(box(), nullptr);
        ASSERT_TRUE(box()->isVisible());
        driver->step(30);
        tap(ok ? static_cast<engine::Node*>(box()->getOkButton()) : box()->getCancelButton());
        driver->step(30);
    }
};

}  // namespace activity2
