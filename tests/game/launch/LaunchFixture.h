#pragma once
// Battle launch tests: the real home scene against the development server (one player, or a
// rival and the player), the set-up dialog and the rival panel under their names, a stand-in
// under the transfer scene's name that counts its builds, and the battle side's pieces recorded.

#include <string>
#include <vector>

#include "../homescene/HomeSceneFixture.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/Dialogs/HomePvpBattleConfigDialog.h"
#include "Views/HomeScene/HomeBattleLaunch.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/SceneRegistry.h"

namespace launch {

using homecity::json;

class StandInScene : public Scene {
  public:
    static StandInScene* create(const std::string& name) {
        auto* s = new StandInScene();
        if (!s->init(name)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
};

class LaunchTest : public homescene::HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        ASSERT_TRUE(TableHeroProperty::getInstance()->LoadTableFromJsonFile());
        ASSERT_TRUE(TableBossDetail::getInstance()->LoadTableFromJsonFile());
        registerBattleFrontDialogs();
        for (const char* name : {kPVEInfoDialogName, kWorldBossNameDialog})
            Scene::registerDialog(name, [name]() -> Dialog* { return homecity::NamedDialog::create(name); });
        SceneRegistry::registerScene(kSceneBattleTransfer, [this]() -> Scene* {
            ++transferBuilds;
            return StandInScene::create(kSceneBattleTransfer);
        });
        HomeSceneSeams::Dialogs dialogs;
        dialogs.initPvpBattleConfigUi = [](Dialog* d) {
            if (auto* panel = dynamic_cast<HomePvpBattleConfigDialog*>(d)) panel->initPvpBattleConfigUi();
        };
        HomeSceneSeams::setDialogs(dialogs);
        HomeBattleLaunch::BattleSide side;
        side.initArmySoldierInfos = [this](const Json::Value& reply, int group) {
            battle.push_back("army " + std::to_string(group) + " id " +
                             std::to_string(reply["id"].asInt64()));
        };
        side.initBSoldierInfos = [this](const Json::Value&, int group) {
            battle.push_back("soldiers " + std::to_string(group));
        };
        side.setArmyExist = [this](bool on) { battle.push_back(on ? "army exists" : "no army"); };
        HomeBattleLaunch::setBattleSide(side);
    }
    void TearDown() override {
        SceneRegistry::registerScene(kSceneBattleTransfer, nullptr);
        for (const char* name : {kPVEInfoDialogName, kWorldBossNameDialog, kHomeBattleConfigDialogName,
                                 kHomePvpBattleConfigDialogName})
            Scene::unregisterDialog(name);
        Singleton<TableHeroProperty>::release();
        Singleton<TableBossDetail>::release();
        HomeSceneTest::TearDown();
    }

    // The server with the accounts logged in one after the other; the connection stays with the
    // last. Main camp level `mainLevel` on the server gives the player 1 + (mainLevel - 1) / 2 heroes.
    void connectAs(const std::vector<std::string>& names, int mainLevel = 1) {
        DevServer::Options options;
        options.extraArgs = {"--unknown-result", "0"};
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->ok()) << server->error();
        for (const std::string& name : names) {
            Singleton<ZQSocketManager>::release();
            ZQSocketManager* m = ZQSocketManager::getInstance();
            m->CreateSocket();
            ASSERT_TRUE(m->Connect("127.0.0.1", static_cast<unsigned>(server->gamePort())));
            m->AddCmd(9)->AddParam("name", name.c_str())->AddParam("pass", "walls");
            m->SendCommand(nullptr, nullptr, false);
            ASSERT_TRUE(server->waitReceived(9, uids.size() + 1));
            ASSERT_TRUE(waitUntil([&] {
                return server->call("world_player", {{"name", name}})["uid"].asInt64() > 0;
            }));
            const long long uid = server->call("world_player", {{"name", name}})["uid"].asInt64();
            uids.push_back(uid);
            server->call("world_building", {{"uid", Json::Int64(uid)},
                                            {"type", 0},
                                            {"set", json("{\"level\": " + std::to_string(mainLevel) + "}")}});
        }
    }

    // The home scene entered with the entry batch answered: heroes listed and the own line-up read.
    void enterHome(std::size_t heroes) {
        enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)});
        // The shared box a scene switch would have given the scene.
        CommonDialog* box = CommonDialog::create();
        ASSERT_NE(box, nullptr);
        InfoBoxManager::pCommonDialog = box;
        home->addChild(box, kCommonDialogZOrder);
        ASSERT_TRUE(stepUntil([&] {
            return HerosManager::getInstance()->getOwnHeroInfo().size() == heroes &&
                   BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().heroes.size() ==
                       3 &&
                   !home->isSwitching();
        }));
        ASSERT_TRUE(stepUntil([&] { return received(1502).size() >= heroes; }));
        server->clearRecords();
    }

    HomeBattleConfigDialog* openSetup(int mode) {
        auto* d = dynamic_cast<HomeBattleConfigDialog*>(home->getDialogByName(kHomeBattleConfigDialogName));
        EXPECT_NE(d, nullptr);
        if (!d) return nullptr;
        d->setBattleConfigMode(mode);
        home->showDialog(kHomeBattleConfigDialogName);
        // Taps land where the items are once the frame has popped in.
        driver->stepUntil(
            [&] { return d->getBg()->getScale() == 1.0f && !d->getBg()->getNumberOfRunningActions(); });
        return d;
    }

    // Commands the server received since the last clear, of those the launch sends.
    std::vector<int> launchCmds() const {
        std::vector<int> out;
        for (const auto& m : server->received()) {
            const int cmd = m["cmd"].asInt();
            if (cmd == 1098 || cmd == 1502 || (cmd >= 2002 && cmd <= 2008) || cmd == 2053 || cmd == 2056)
                out.push_back(cmd);
        }
        return out;
    }
    // Next on page 1, then start on page 2 once the hero save is answered.
    void nextThenStart(HomeBattleConfigDialog* d) {
        d->onNextButton(nullptr);
        ASSERT_TRUE(stepUntil([&] { return d->getPage() == 2; }));
        d->onNextButton(nullptr);
    }
    // Requests go out in order: once a marker request has arrived, everything sent before it has.
    void flushRequests() {
        const std::size_t before = received(kMarkerCmd).size();
        ZQSocketManager::getInstance()->AddCmd(kMarkerCmd);
        ZQSocketManager::getInstance()->SendCommand(nullptr, nullptr, false);
        ASSERT_TRUE(waitFor(kMarkerCmd, before + 1));
        ASSERT_TRUE(touchesOn());
    }
    // Touches stay off while a request is unanswered.
    bool touchesOn() {
        return stepUntil(
            [] { return engine::Director::getInstance()->getTouchDispatcher()->isDispatchEvents(); });
    }
    static constexpr int kMarkerCmd = 1057;
    bool switched() const { return home && home->getNextSceneName() == kSceneBattleTransfer; }

    std::vector<long long> uids;
    std::vector<std::string> battle;
    int transferBuilds = 0;
};

}  // namespace launch
