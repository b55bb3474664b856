/*
 * Runs the real HUD on a small host scene, with or without a server behind it. SetUp resets the
 * global state and loads configuration, texts, tables and atlases. A test then calls build() to
 * put the HUD on the running scene, and connect() if requests must reach the server. Replies come
 * back through the two handlers the scene hands out, which record the command and post the notices
 * that carry the HUD's chains on. The scene counts the HUD's other calls, and TearDown takes
 * everything apart in an order that keeps one test's state out of the next.
 */
#pragma once
// HUD tests: a fresh process state, the packaged sample data (tables, texts, atlases), a stand-in
// home scene that hosts the HUD and posts the notices the real one posts, stand-in dialogs under
// the names the HUD opens, and (for the requests) the development server with one player.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/HomeScene/HomeUIHost.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Scene.h"
#include "engine/FileUtils.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace hud {

// Stands in for the home scene: it hosts the HUD, and its reply handler posts the notices the
// home scene's dispatch posts (the first report list "show report1", the second "show report2").
class HudScene : public Scene, public HomeUIHost {
  public:
    // Deletes the scene itself if init fails, since nothing else holds it yet. On success the
    // caller gets an autoreleased pointer and must run or retain the scene before the pool is
    // drained.
    static HudScene* create() {
        auto* s = new HudScene();
        if (!s->init("HomeScene")) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    // Records the command and ignores the body, so the HUD's chains move on whatever the server
    // answered.
    void responseEvent(int cmd, const Json::Value&) {
        replies.push_back(cmd);
        auto* centre = engine::NotificationCenter::getInstance();
        // The first report list reply posts the first notice and every later one the second. The
        // counter is not reset, so a scene can play the two-step report chain once.
        if (cmd == HomeUILayer::kCmdBattleReportList)
            centre->postNotification(++reportLists == 1 ? kNoticeShowReport1 : kNoticeShowReport2);
        if (cmd == HomeUILayer::kCmdRankingList) centre->postNotification(kNoticeShowRank);
    }
    // Kept apart from the general replies, so that a test can tell which of the two handlers a
    // request was sent with.
    void responseEvent_Task(int cmd, const Json::Value&) { taskReplies.push_back(cmd); }

    ReplyCallback hudSceneReplyHandler() const override { return replyCallback(&HudScene::responseEvent); }
    ReplyCallback hudTaskReplyHandler() const override {
        return replyCallback(&HudScene::responseEvent_Task);
    }
    void showPVELayer() override { ++pveShown; }
    // Tests set this flag directly to pretend that the campaign map is open.
    bool isPVEOpen() const override { return pveOpen; }
    void cmdGetActivity_getOnlineReward() override { ++onlineClaims; }
    void cmdGetActivity_onlineRewardInfo() override { ++onlineInfos; }
    void refreshPowerBar() override { ++powerBars; }
    // Keeps only the latest value, unlike the counters above. It starts as true, so a false can
    // only come from the HUD.
    void setHomeMapTouchEnabled(bool on) override { mapTouch = on; }

    std::vector<int> replies;
    std::vector<int> taskReplies;
    int reportLists = 0;
    int pveShown = 0;
    bool pveOpen = false;
    int onlineClaims = 0;
    int onlineInfos = 0;
    int powerBars = 0;
    bool mapTouch = true;
};

// An empty dialog that has nothing but a name, which is all that dialogName() needs to tell what
// the HUD opened.
class NamedDialog : public Dialog {
  public:
    static NamedDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<NamedDialog>();
        d->init(name);
        return d;
    }
};

// One list serves both SetUp and TearDown, so a name added here is registered and unregistered
// alike.
inline const std::vector<std::string>& standInDialogs() {
    static const std::vector<std::string> names = {kBuildingQueueDialog,       kHomePayStoreDialog,
                                                   kHomePvpBattleConfigDialog, kWorldBossDialog,
                                                   kHomeBattleReportDialog,    kHomeRankingDialog};
    return names;
}

class HudTest : public ::testing::Test {
  protected:
    // The order matters: old state is reset before anything is loaded, and the resource root and
    // search paths are set before the tables and atlases that are found through them. A failed
    // assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        ResetRegistry::resetAll();
        // Setting the variable to any value, even an empty one, selects level 0.
        LogHelper::getInstance()->setLevel(std::getenv("HUD_TEST_LOG") ? 0 : 1);
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig::setCurrent(loaded.config);
        driver = std::make_unique<engine::testing::Driver>();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(GAME_PACKAGED_DIR);
        files->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/", ""});
        LanguageManager::getInstance()->setLanguageType(2);
        ASSERT_TRUE(TableConstant::getInstance()->LoadTableFromJsonFile());
        for (const char* atlas : {"pics/pvr_android/newCommon.plist", "pics/pvr_android/newHomeUI1.plist"})
            ASSERT_GT(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas), 0) << atlas;
        for (const std::string& name : standInDialogs())
            Scene::registerDialog(name, [name]() -> Dialog* { return NamedDialog::create(name); });
        UserManager::getInstance()->setGuideStep(100);
        FinancesManager* f = FinancesManager::getInstance();
        // Each resource starts a quarter full, 2500 of 10000, away from both the empty and the
        // full edge.
        for (int kind : {eFinancesGold, eFinancesCrystal, eFinancesMagicCrystal}) {
            f->setResouceMaxNum(kind, 10000);
            f->setResouceNum(kind, 2500);
        }
        // One of two workers is free, so there is room to go up or down.
        f->setResouceMaxNum(eFinancesWorker, 2);
        f->setResouceNum(eFinancesWorker, 1);
    }

    void TearDown() override {
        // The client side goes before the server it talks to. The second release below catches a
        // socket manager fetched again while the state was reset or the driver destroyed.
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        driver.reset();
        Singleton<ZQSocketManager>::release();
        server.reset();
        for (const std::string& name : standInDialogs()) Scene::unregisterDialog(name);
        for (auto release : {&Singleton<TableConstant>::release, &Singleton<LanguageManager>::release,
                             &Singleton<LogHelper>::release})
            release();
    }

    // The stand-in home scene running with the HUD on it.
    void build() {
        scene = HudScene::create();
        ASSERT_NE(scene, nullptr);
        // The scene runs before the HUD is created, so the HUD finds its host as the running scene
        // from the start.
        driver->run(scene);
        hud = HomeUILayer::create();
        ASSERT_NE(hud, nullptr);
        scene->addLayer(hud, 0);
        driver->step();
    }

    // Connected and logged in as a fresh player; unknown commands are answered with result 0.
    void connect() {
        DevServer::Options options;
        options.extraArgs = {"--unknown-result", "0"};
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->ok()) << server->error();
        ZQSocketManager* m = ZQSocketManager::getInstance();
        m->CreateSocket();
        ASSERT_TRUE(m->Connect("127.0.0.1", static_cast<unsigned>(server->gamePort())));
        m->AddCmd(9)->AddParam("name", "mayor")->AddParam("pass", "walls");
        // The login is sent without a reply handler. The wait below ends when the server has
        // received it, not when its answer has been handled.
        m->SendCommand(nullptr, nullptr, false);
        ASSERT_TRUE(server->waitReceived(9, 1));
    }

    // Everything sent before this has reached the server once it returns.
    void flushRequests() {
        // A marker command is sent last on the same ordered connection, so its arrival proves that
        // all earlier requests are in. The counter makes the second call wait for the second
        // marker, which is why the server's records must not be cleared between calls.
        ZQSocketManager::getInstance()->AddCmd(9999);
        ZQSocketManager::getInstance()->SendCommand(nullptr, nullptr, false);
        ASSERT_TRUE(server->waitReceived(9999, ++flushes));
    }
    // Counts from the start of the server, not since the last look, and needs connect() first.
    // Flush before relying on a count that should not have grown.
    std::size_t sent(int cmd) { return server->received(cmd).size(); }

    // Empty both without a scene and without an open dialog, so tests can compare against "" to
    // say that nothing is open.
    std::string dialogName() const {
        Dialog* d = scene ? scene->getCurDialog() : nullptr;
        return d ? d->getName() : "";
    }
    // Goes through the same JSON setter as a user state reply would, with the remaining time in
    // milliseconds.
    static void setProtected(int status, long long ms) {
        Json::Value state(Json::objectValue);
        state["status"] = status;
        state["time"] = Json::Int64(ms);
        UserManager::getInstance()->setUserStateData(state);
    }
    static std::string str(int id) { return LanguageManager::getInstance()->getStrByID(id); }

    std::unique_ptr<engine::testing::Driver> driver;
    std::unique_ptr<DevServer> server;
    // Neither the scene nor the HUD is owned here. Both pointers dangle once the driver is gone or
    // the node has been removed.
    HudScene* scene = nullptr;
    HomeUILayer* hud = nullptr;
    std::size_t flushes = 0;
};

}  // namespace hud
