#pragma once
// Home-city tests: a fresh process state, the packaged sample data (tables, atlases, armatures,
// home map scene files), a game scene holding the camp's home map inside its scroller, and the
// development server on free ports with the connection logged in as one player.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Logic/Home/Managers/FinancesType.h"
#include "Views/Supports/Scene.h"

#include "DevServer.h"
#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/TiledMapManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHomeBuildProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/HomeScene/FDScrollView.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Sprite.h"
#include "engine/FileUtils.h"
#include "engine/SceneReader.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TMXTiledMap.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace homecity {

inline Json::Value json(const std::string& text) {
    Json::CharReaderBuilder builder;
    Json::Value value;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << text;
    return value;
}

class HomeTestScene : public Scene {
  public:
    static HomeTestScene* create() {
        auto* s = new HomeTestScene();
        if (!s->init("HomeScene")) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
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

// Where the home map layer would put the map: its scene file, the scroller over it, the map
// handed to the managers. Touch routing is left to the tests (map points straight to the
// buildings manager).
class HomeCityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        LogHelper::getInstance()->setLevel(std::getenv("HOME_TEST_LOG") ? 0 : 1);
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig::setCurrent(loaded.config);
        driver = std::make_unique<engine::testing::Driver>();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(GAME_PACKAGED_DIR);
        // As the client lays them out: the resolution folder, its atlases, and the root (animations).
        files->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/", ""});
        LanguageManager::getInstance()->setLanguageType(2);
        ASSERT_TRUE(TableConstant::getInstance()->LoadTableFromJsonFile());
        ASSERT_TRUE(TableHomeBuildProperty::getInstance()->LoadTableFromJsonFile());
        ASSERT_TRUE(TableSoldiersInstitute::getInstance()->LoadTableFromJsonFile());
        for (const char* atlas : {"pics/pvr_android/newCommon.plist", "pics/pvr_android/newHomeCity1.plist"})
            ASSERT_GT(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(atlas), 0) << atlas;
        for (const char* name : {kHomeBuildingInfoDialog, kHeroListDialog})
            Scene::registerDialog(name, [name]() -> Dialog* { return NamedDialog::create(name); });
        UserManager::getInstance()->setUserCampType(1);
        FinancesManager* f = FinancesManager::getInstance();
        for (int kind : {eFinancesGold, eFinancesCrystal, eFinancesMagicCrystal}) {
            f->setResouceMaxNum(kind, 10000);
            f->setResouceNum(kind, 100);
        }
        f->setResouceMaxNum(eFinancesWorker, 5);
        f->setResouceNum(eFinancesWorker, 2);
    }

    void TearDown() override {
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        driver.reset();
        Singleton<ZQSocketManager>::release();
        server.reset();
        Scene::unregisterDialog(kHomeBuildingInfoDialog);
        Scene::unregisterDialog(kHeroListDialog);
        for (auto release : {&Singleton<TableConstant>::release, &Singleton<TableHomeBuildProperty>::release,
                             &Singleton<TableSoldiersInstitute>::release,
                             &Singleton<LanguageManager>::release, &Singleton<LogHelper>::release})
            release();
    }

    // The running scene with the camp's home map in its scroller.
    void buildMap(int camp = 1) {
        UserManager::getInstance()->setUserCampType(camp);
        scene = HomeTestScene::create();
        ASSERT_NE(scene, nullptr);
        driver->run(scene);
        sceneNode = engine::SceneReader::getInstance()->createNodeWithSceneFile(
            camp == 1 ? "scene/HomeMap/HomeMapLayer.json" : "scene/HomeMap2/HomeMapLayer2.json");
        ASSERT_NE(sceneNode, nullptr);
        map = dynamic_cast<engine::TMXTiledMap*>(
            engine::SceneReader::getComponentNode(sceneNode->getChildByTag(10003), "TiledMap"));
        ASSERT_NE(map, nullptr);
        TiledMapManager::getInstance()->setMapNode(map);
        ASSERT_TRUE(TiledMapManager::getInstance()->initMapAttrisFromLocal());
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        view = FDScrollView::create(visible, sceneNode);
        view->setContentSize(map->getContentSize());
        view->setZoomScale(1.0f);
        view->setContentOffset(engine::Vec2((visible.width - map->getContentSize().width) * 0.5f,
                                            (visible.height - map->getContentSize().height) * 0.5f));
        scene->addChild(view);
        BuildingsManager::getInstance()->setMapView(view);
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
        m->SendCommand(nullptr, nullptr, false);
        ASSERT_TRUE(server->waitReceived(9, 1));
    }

    // One element of a building list.
    static Json::Value item(long long id, int type, int level, int status, int remain = 0,
                            int openLevel = 1) {
        Json::Value v(Json::objectValue);
        v["id"] = Json::Int64(id);
        v["type"] = type;
        v["level"] = level;
        v["status"] = status;
        v["remain"] = remain;
        v["openLevel"] = openLevel;
        v["costTime"] = 3000;
        return v;
    }
    // Creates the list and puts it on the map in one frame, as the map layer does.
    void load(std::vector<Json::Value> items) {
        Json::Value reply(Json::objectValue);
        reply["buildings"] = Json::Value(Json::arrayValue);
        for (auto& i : items) reply["buildings"].append(i);
        BuildingsManager::getInstance()->createBuildingList(reply);
        BuildingsManager::getInstance()->addBuildingsToMap(map);
    }
    static Building* building(long long id) {
        return BuildingsManager::getInstance()->getBuildingByBuildId(id);
    }
    // Frames that also drive the city, as the home scene's update does.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            BuildingsManager::getInstance()->update(static_cast<float>(engine::testing::Driver::kFrame));
            driver->step();
        }
    }
    static engine::Vec2 centre(Building* b) {
        const engine::Rect r = b->getBaseRect();
        return engine::Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    }
    std::string dialogName() const {
        Dialog* d = scene ? scene->getCurDialog() : nullptr;
        return d ? d->getName() : "";
    }
    std::vector<int> sentCmds() const {
        std::vector<int> out;
        for (const auto& m : server->received()) out.push_back(m["cmd"].asInt());
        return out;
    }
    // A producer with a detail: units per period and how many periods it holds.
    static void giveDetail(Building* b, int value, float cacheTime, int remain = 0) {
        b->getDetail()->value = value;
        b->getDetail()->cacheTime = cacheTime;
        b->getDetail()->remain = remain;
    }

    std::unique_ptr<engine::testing::Driver> driver;
    std::unique_ptr<DevServer> server;
    HomeTestScene* scene = nullptr;
    engine::Node* sceneNode = nullptr;
    engine::TMXTiledMap* map = nullptr;
    FDScrollView* view = nullptr;
};

}  // namespace homecity
