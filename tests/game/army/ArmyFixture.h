#pragma once
// The army dialog over the development server's player: the shared fixture of the server's city
// with its army camp at the level a test gives, the camp's use or support button tapped as a
// player does, and armies the server stands up.

#include <string>
#include <vector>

#include "../homescene/ServerCityFixture.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableRegistry.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmyPanelCreat.h"
#include "Views/Dialogs/ArmyPanelJoin.h"
#include "Views/Dialogs/ArmyPanelMine.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/TeachManager.h"
#include "engine/MenuItem.h"

namespace army {

using test_support::centreOf;
constexpr int kCampType = 8;

class ArmyTest : public homescene::ServerCityTest {
  protected:
    void SetUp() override {
        ServerCityTest::SetUp();
        uid = server->call("world_player", {{"name", "mayor"}})["uid"].asInt64();
        resource("rune", 500);
    }
    long long camp(int level) { return worldBuilding(kCampType, level); }
    // members: {name, role[, uid]}; the player is "mayor".
    long long standUp(const std::string& name, const Json::Value& members,
                      Json::Value extra = Json::Value()) {
        Json::Value args = extra.isObject() ? extra : Json::Value(Json::objectValue);
        args["army"] = name;
        args["members"] = members;
        Json::Value r = server->call("world_army", args);
        EXPECT_TRUE(r["ok"].asBool()) << r.toStyledString();
        return r["id"].asInt64();
    }
    static Json::Value member(const std::string& name, int role, long long id = 0) {
        Json::Value m(Json::objectValue);
        m["name"] = name;
        m["role"] = role;
        if (id) m["uid"] = Json::Int64(id);
        return m;
    }
    static Json::Value list(std::initializer_list<Json::Value> members) {
        Json::Value out(Json::arrayValue);
        for (const Json::Value& m : members) out.append(m);
        return out;
    }
    // The home scene on the server's city, the camp at campLevel, its use button pressed.
    void openArmyDialog(int campLevel = 3) {
        openCamp(campLevel, false);
        ASSERT_NE(dialog(), nullptr);
    }
    // As openArmyDialog, through the camp's support button (or its use button).
    void openCamp(int campLevel, bool support) {
        const long long campId = camp(campLevel);
        enterHome();
        settle();
        // The login scene hands the player's id over before home.
        UserManager::getInstance()->setUid(uid);
        Building* b = BuildingsManager::getInstance()->getBuildingByBuildId(campId);
        ASSERT_NE(b, nullptr);
        BuildingsManager::getInstance()->setCurBuilding(b);
        home->showDialog(kHomeBuildingInfoDialog);
        settle();
        driver->step(30);
        auto* info = dynamic_cast<HomeBuildingInfoDialog_new*>(home->getCurDialog());
        ASSERT_NE(info, nullptr);
        server->clearRecords();
        tap(support ? info->getSupportButton() : info->getUseButton());
        settle();
        driver->step(30);
    }
    // As the city's settle, and the replies that send the next request (1097 then 1079) too.
    void settle() {
        if (!profile) return;
        ServerCityTest::settle();
        ASSERT_TRUE(HomeSceneTest::settle());
        driver->step(2);
    }
    // Past the buttons' re-click guard, then settled.
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        driver->advance(0.6);
        driver->tap(centreOf(n));
        driver->step();
        settle();
    }
    void tapTab(int tab) { tap(dialog()->getTab(tab)); }
    ArmyDialog* dialog() const { return dynamic_cast<ArmyDialog*>(home->getCurDialog()); }
    std::vector<int> shownTabs() const {
        std::vector<int> out;
        for (int t = 0; t < ArmyDialog::kTabCount; ++t)
            if (dialog()->getTab(t)->isVisible()) out.push_back(t);
        return out;
    }
    int selectedTab() const {
        for (int t = 0; t < ArmyDialog::kTabCount; ++t)
            if (dialog()->getTab(t)->getSelectedIndex() == 1) return t;
        return -1;
    }
    // The shared box's buttons, through the taps above.
    void pressBox(bool ok) {
        ASSERT_TRUE(box()->isVisible());
        driver->step(30);
        tap(ok ? static_cast<engine::Node*>(box()->getOkButton()) : box()->getCancelButton());
        driver->step(30);
    }

    long long uid = 0;
};

}  // namespace army
