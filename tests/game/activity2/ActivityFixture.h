#pragma once
// The sign-in, gift-code and first-purchase screens over the development server's player: the real
// home scene wired as at launch (so its HUD is the built one), the profile and the entry batch
// answered by the server on its own clock, and the shared box and tutorial layer every new scene
// carries.

#include <ctime>
#include <string>
#include <vector>

#include "../homescene/HomeSceneFixture.h"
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

// Stands where the login scene asks the profile before home.
class ProfileReply : public engine::Ref {
  public:
    void reply(int, const Json::Value& value) {
        UserManager::getInstance()->setUserInfoByJson(value);
        answered = true;
    }
    bool answered = false;
};

// Server-clock milliseconds of a UTC noon.
inline long long noonOf(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = 12;
    return static_cast<long long>(timegm(&t)) * 1000;
}

class ActivityScreensTest : public homescene::HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        HomeWiring::wireAll();
        ASSERT_TRUE(TableRegistry::loadAll());
        registerHomeDialogs();
        // The login scene loads these sheets ahead of the home screen.
        for (const char* sheet :
             {"newHomeUI1.plist", "newHeroHeadIconsSmall1.plist", "newHeroSoulStone.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        connect();
    }
    void TearDown() override {
        profile.reset();
        HomeSceneTest::TearDown();
        TableRegistry::releaseAll();
    }

    void clockAt(int year, int month, int day) {
        ASSERT_TRUE(
            server->call("clock", {{"freeze", true}, {"set", Json::Int64(noonOf(year, month, day))}})["ok"]
                .asBool());
    }
    void resource(const char* kind, int amount) {
        ASSERT_TRUE(
            server->call("world_resource", {{"name", "mayor"}, {"kind", kind}, {"amount", amount}})["ok"]
                .asBool());
    }
    void signIn(int signedDays, int streakTaken = 0, bool signedToday = false) {
        Json::Value r = server->call("world_sign_in", {{"name", "mayor"},
                                                       {"signed", signedDays},
                                                       {"streak_taken", streakTaken},
                                                       {"signed_today", signedToday}});
        ASSERT_TRUE(r["ok"].asBool()) << r.toStyledString();
    }
    // The home scene entered on the server's city, with the profile and the entry batch answered.
    void enterHome() {
        std::vector<Json::Value> items;
        const Json::Value world = server->call("world_player", {{"name", "mayor"}});
        for (const Json::Value& b : world["buildings"])
            items.push_back(homecity::HomeCityTest::item(b["id"].asInt64(), b["type"].asInt(),
                                                         b["level"].asInt(), b["level"].asInt() > 0 ? 0 : 4));
        enter(items);
        CommonDialog* box = CommonDialog::create();
        InfoBoxManager::pCommonDialog = box;
        home->addChild(box, kCommonDialogZOrder);
        TeachManager::getInstance()->addTeachLayerToScene(home);
        profile = engine::RefPtr<ProfileReply>(new ProfileReply);
        profile->release();
        settle();
    }
    // Everything asked so far answered: a last profile request comes back after them.
    void settle() {
        profile->answered = false;
        ZQSocketManager::getInstance()->AddCmd(1000);
        ZQSocketManager::getInstance()->SendCommand(profile.get(), &ProfileReply::reply, false);
        ASSERT_TRUE(stepUntil([&] { return profile->answered; }));
        driver->step(2);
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
    template <class T>
    T* current() const {
        return dynamic_cast<T*>(home->getCurDialog());
    }
    ResourceDialog* rewardList() const {
        auto* d = dynamic_cast<ResourceDialog*>(home->getUnModalDialogByName(kResourceDialogName));
        return d && d->isVisible() ? d : nullptr;
    }
    CommonDialog* box() const { return InfoBoxManager::pCommonDialog; }
    void pressBox(bool ok) {
        ASSERT_NE(box(), nullptr);
        ASSERT_TRUE(box()->isVisible());
        driver->step(30);
        tap(ok ? static_cast<engine::Node*>(box()->getOkButton()) : box()->getCancelButton());
        driver->step(30);
    }
    static std::string txt(int id) { return dialogkit::text(id); }
    int finance(int kind) const { return FinancesManager::getInstance()->getResouceNum(kind); }
    std::size_t sent(int cmd) { return server->received(cmd).size(); }
    Json::Value lastSent(int cmd) {
        auto all = server->received(cmd);
        return all.empty() ? Json::Value() : all.back()["message"];
    }

    engine::RefPtr<ProfileReply> profile;
};

}  // namespace activity2
