#pragma once
// Screens over the development server's player: the real home scene built from the server's own
// city, the profile and the entry batch answered by the server, and the shared box and tutorial
// layer every new scene carries. Screen fixtures derive from it and load what the login scene
// would have loaded for them.

#include <string>
#include <vector>

#include "HomeSceneFixture.h"
#include "Tables/TableRegistry.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/TeachManager.h"

namespace homescene {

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

class ServerCityTest : public HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        ASSERT_TRUE(TableRegistry::loadAll());
        registerHomeDialogs();
        connect();
    }
    void TearDown() override {
        profile.reset();
        HomeSceneTest::TearDown();
        TableRegistry::releaseAll();
    }

    void resource(const char* kind, int amount) {
        ASSERT_TRUE(
            server->call("world_resource", {{"name", "mayor"}, {"kind", kind}, {"amount", amount}})["ok"]
                .asBool());
    }
    // Sets a building of the server's city; returns its id.
    long long worldBuilding(int type, int level, int idx = 0) {
        Json::Value set(Json::objectValue);
        set["level"] = level;
        Json::Value r =
            server->call("world_building", {{"name", "mayor"}, {"type", type}, {"idx", idx}, {"set", set}});
        EXPECT_TRUE(r["ok"].asBool()) << r.toStyledString();
        return r["building"]["id"].asInt64();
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
    // Opens a building's information dialog and presses its use button, as a player does.
    void use(long long id) {
        Building* b = BuildingsManager::getInstance()->getBuildingByBuildId(id);
        ASSERT_NE(b, nullptr);
        BuildingsManager::getInstance()->setCurBuilding(b);
        home->showDialog(kHomeBuildingInfoDialog);
        // The dialog asks the building's detail; touches come back with its answer.
        settle();
        driver->step(30);
        auto* info = dynamic_cast<HomeBuildingInfoDialog_new*>(home->getCurDialog());
        ASSERT_NE(info, nullptr);
        tap(info->getUseButton());
        settle();
        driver->step(30);
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        driver->tap(centreOf(n));
        driver->step();
    }
    template <class T>
    T* current() const {
        return dynamic_cast<T*>(home->getCurDialog());
    }
    CommonDialog* box() const { return InfoBoxManager::pCommonDialog; }
    // The shared box's buttons, pressed as a player does.
    void pressBox(bool ok) {
        ASSERT_NE(box(), nullptr);
        ASSERT_TRUE(box()->isVisible());
        driver->step(30);
        tap(ok ? static_cast<engine::Node*>(box()->getOkButton()) : box()->getCancelButton());
        driver->step(30);
    }
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
            out.push_back(static_cast<NoticeLabel*>(n)->getString());
        return out;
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

}  // namespace homescene
