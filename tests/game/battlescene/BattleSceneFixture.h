#pragma once
// Battle screen tests: the packaged sample data, the battle screens registered as at launch, a
// HUD stand-in behind the seams (its skill-presentation flag set by the test), the result dialog
// by name, line-ups filled straight into the battle managers the way the launch fills them, and
// (where a test asks for it) the development server with the connection logged in.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableRegistry.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/BattleScene/BattleMapLayer.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/BattleScene/BattleSceneSeams.h"
#include "Views/BattleScene/BattleTransferScene.h"
#include "Views/BattleScene/BattleWiring.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/FileUtils.h"
#include "engine/Seams.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace battlescene {

class FakeHud : public ::Layer {
  public:
    static FakeHud* create() {
        auto* l = new FakeHud();
        l->init("BattleUILayer");
        l->autorelease();
        return l;
    }
};

class NamedDialog : public Dialog {
  public:
    static NamedDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<NamedDialog>();
        d->init(name);
        return d;
    }
};

// The login scene as the way home finds it: a plain scene, its reload flag recorded.
class StubLoginScene : public Scene {
  public:
    static StubLoginScene* create(bool reload) {
        auto* s = new StubLoginScene();
        s->reload = reload;
        s->init(kSceneLogin);
        s->autorelease();
        return s;
    }
    bool reload = false;
};

// Counts every event raised (the bus's listeners are one-shot: each call re-arms).
struct EventLog {
    std::vector<int> events;
    static void record(EVENT_TYPE e, EventListener* l) {
        auto* log = static_cast<EventLog*>(l->data);
        log->events.push_back(e);
        EventManager::getInstance()->addEventListener(EVENT_TYPE_ANY, log, &EventLog::record);
    }
    void arm() { EventManager::getInstance()->addEventListener(EVENT_TYPE_ANY, this, &EventLog::record); }
    int count(int e) const {
        int n = 0;
        for (int x : events) n += x == e;
        return n;
    }
};

class BattleSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The line-up manager's release slot is joined where it is defined; the client links that
        // file through its launch, this binary through this reference.
        [[maybe_unused]] volatile auto linkLineUps = &BattleConfigurationManager::update;
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        LogHelper::getInstance()->setLevel(std::getenv("BATTLE_TEST_LOG") ? 0 : 1);
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig::setCurrent(loaded.config);
        driver = std::make_unique<engine::testing::Driver>();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(GAME_PACKAGED_DIR);
        files->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/", ""});
        LanguageManager::getInstance()->setLanguageType(2);
        ASSERT_TRUE(TableRegistry::loadAll());
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newCommon.plist");
        BattleWiring::wireAll();
        SceneRegistry::registerLoginScene([this](bool reload, bool) -> Scene* {
            loginReloads.push_back(reload);
            return StubLoginScene::create(reload);
        });
        Scene::registerDialog(kBattleResultDialog,
                              []() -> Dialog* { return NamedDialog::create(kBattleResultDialog); });
        BattleSceneSeams::Hud hud;
        hud.create = [] {
            FakeHud* layer = FakeHud::create();
            return BattleSceneSeams::HudLayer{layer, nullptr};
        };
        hud.isSkillPresenting = [this] { return presenting; };
        BattleSceneSeams::setHud(hud);
        BattleSceneSeams::ResultDialog result;
        result.initParams = [this](Dialog* d, const Json::Value& reply) {
            dialogReplies.push_back(reply);
            dialogNames.push_back(d->getName());
        };
        BattleSceneSeams::setResultDialog(result);
        engine::Random::setSource([] { return 0u; });
        events.arm();
    }

    void TearDown() override {
        engine::Random::reset();
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        driver.reset();
        Singleton<ZQSocketManager>::release();
        server.reset();
        Scene::unregisterDialog(kBattleResultDialog);
        SceneRegistry::clearScenes();
        platform::HostConfig::clearCurrent();
        TableRegistry::releaseAll();
        Singleton<LanguageManager>::release();
        Singleton<LogHelper>::release();
    }

    // These tests look at what the client sends: the server accepts every result as it comes
    // (judging a result needs a rival, a started boss attack or an open level).
    void acceptResults() {
        for (int cmd : {2009, 2010, 2055}) {
            Json::Value mode(Json::objectValue);
            mode["cmd"] = cmd;
            mode["mode"] = "result";
            mode["result"] = 0;
            ASSERT_TRUE(server->call("reply_mode", mode)["ok"].asBool());
        }
    }

    // Connected and logged in as a fresh player, with the reconnection pointed at the server.
    void connect() {
        DevServer::Options options;
        options.extraArgs = {"--unknown-result", "0"};
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->ok()) << server->error();
        UserManager* user = UserManager::getInstance();
        user->setName("captain");
        user->setPassword("banners");
        user->setConnectIP("127.0.0.1");
        user->setConnectPORT(static_cast<unsigned>(server->gamePort()));
        ZQSocketManager* m = ZQSocketManager::getInstance();
        m->CreateSocket();
        ASSERT_TRUE(m->Connect("127.0.0.1", static_cast<unsigned>(server->gamePort())));
        acceptResults();
        m->AddCmd(9)->AddParam("name", "captain")->AddParam("pass", "banners");
        m->SendCommand(nullptr, nullptr, false);
        ASSERT_TRUE(server->waitReceived(9, 1));
        // The reconnection logs in again as this player.
        const Json::Value player = server->call("world_player", {{"name", "captain"}});
        ASSERT_TRUE(player["ok"].asBool()) << player;
        user->setUid(player["uid"].asInt64());
        driver->step();
        server->clearRecords();
    }

    // Two heroes, two soldier kinds and the buildings of both sides, as the launch's replies leave them.
    // A boss id of the sample table with a background other than 0 where there is one.
    static long long bossId() {
        const auto& rows = TableBossDetail::getInstance()->getRows();
        for (const auto& r : rows)
            if (r->map != 0) return r->id;
        return rows.empty() ? -1 : rows.front()->id;
    }
    static void fillLineUps(bool worldBoss = false) {
        BHerosManager* heros = BHerosManager::getInstance();
        for (int side = 0; side < (worldBoss ? 1 : 2); ++side) {
            for (int i = 0; i < 2; ++i) {
                auto r = std::make_unique<HeroInfo>();
                r->id = 1000 * (side + 1) + i;
                r->type = side * 3 + i;
                r->quality = 1;
                r->level = 1;
                for (int k = 0; k < 4; ++k) r->skills.push_back(new SkillBaseInfo);
                heros->addBattleHeroInfo(side, std::move(r));
            }
            for (int t = 0; t < 2; ++t) {
                BSoldierInfo info;
                info.type = t;
                info.level = 1;
                info.count = 5;
                BSoldiersManager::getInstance()->addBSoldierInfo(side, info);
            }
        }
        heros->countAttriAndSetToBattlObj(false);
        if (worldBoss) {
            BBossManager* boss = BBossManager::getInstance();
            boss->setBossInfo(bossId());
            return;
        }
        BBuildingsManager* b = BBuildingsManager::getInstance();
        b->setBattleBuildingInfo(eBattleGroupOur, eBattleBuildingCamp, {1, 5000, 10});
        b->setBattleBuildingInfo(eBattleGroupEnemy, eBattleBuildingCamp, {1, 5000, 10});
        b->setBattleBuildingInfo(eBattleGroupEnemy, eBattleBuildingWall, {1, 3000, 10});
        b->setBattleBuildingInfo(eBattleGroupEnemy, eBattleBuildingStorage, {1, 2000, 10});
        b->setLootTotals(1000, 800, 300);
    }

    // The battle scene of that type, built and running.
    BattleScene* enterBattle(BattleType type) {
        GlobleManager::getInstance()->setBattleType(type);
        BattleScene* scene = BattleScene::create();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        driver->run(scene);
        driver->step();
        return scene;
    }

    // What "ReadyGo" does, with a clock that runs out at once: the battle is decided.
    void runOutTheClock() {
        BattleEngine* e = BattleEngine::getInstance();
        e->initBattleTime();
        e->setBattleTime(0.01f);
        e->startBattleTime();
    }
    // Every battle singleton and the line-ups released, the statics cleared: the battle is over.
    static void expectBattleReleased() {
        EXPECT_FALSE(BattleEngine::exists());
        EXPECT_FALSE(BHerosManager::exists());
        EXPECT_FALSE(BSoldiersManager::exists());
        EXPECT_FALSE(BArmySoldiersManager::exists());
        EXPECT_FALSE(BBossManager::exists());
        EXPECT_FALSE(BSkillsManager::exists());
        EXPECT_FALSE(BBuildingsManager::exists());
        EXPECT_FALSE(BattleMapManager::exists());
        EXPECT_FALSE(BattleConfigurationManager::exists());
        EXPECT_EQ(BattleScene::_pBattleScene, nullptr);
        EXPECT_EQ(BattleScene::_pBattleMapLayer, nullptr);
        EXPECT_EQ(BattleScene::_pBattleUILayer, nullptr);
    }
    bool stepUntil(const std::function<bool()>& cond, int timeoutMs = 10000) {
        return waitUntil(cond, timeoutMs, [this] { driver->step(); });
    }

    std::unique_ptr<engine::testing::Driver> driver;
    std::unique_ptr<DevServer> server;
    bool presenting = false;
    std::vector<bool> loginReloads;
    std::vector<Json::Value> dialogReplies;
    std::vector<std::string> dialogNames;
    EventLog events;
};

}  // namespace battlescene
