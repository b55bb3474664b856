#pragma once
// Campaign screen tests: a fresh process state, the packaged sample data (tables, texts, the
// common atlas), the tap targets' art as plain frames, the shared box, a stand-in scene holding
// the campaign map, the campaign manager filled by hand and, for the requests, the development
// server with one player.

#include <gtest/gtest.h>
#include <json/json.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DevServer.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "ViewFixtures.h"
#include "Views/PVE/PVELevelNode.h"
#include "Views/PVE/PVEUILayer.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/Scene.h"
#include "engine/FileUtils.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace pve {

inline Json::Value json(const std::string& text) {
    Json::CharReaderBuilder builder;
    Json::Value value;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << text;
    return value;
}

class PveScene : public Scene {
  public:
    static PveScene* create() {
        auto* s = new PveScene();
        // Not named as the home scene: its keep-alive would ask for a login without a server.
        if (!s->init("CampaignTestScene")) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void onInfoBoxButtonClick(InfoBoxButtonType button) override { sceneAnswers.push_back(button); }
    std::vector<InfoBoxButtonType> sceneAnswers;
};

class NamedDialog : public Dialog {
  public:
    static NamedDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<NamedDialog>();
        d->init(name);
        return d;
    }
};

class PveTest : public ::testing::Test {
  protected:
    static constexpr int kMaxPower = 120;

    void SetUp() override {
        ResetRegistry::resetAll();
        LogHelper::getInstance()->setLevel(std::getenv("PVE_TEST_LOG") ? 0 : 1);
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
        ASSERT_TRUE(TableHeroProperty::getInstance()->LoadTableFromJsonFile());
        ASSERT_TRUE(TableSoldiersInstitute::getInstance()->LoadTableFromJsonFile());
        ASSERT_GT(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                      "pics/pvr_android/newCommon.plist"),
                  0);
        for (const char* frame : {"icon/icon_53.png", "icon/icon_54.png", "button/button_disable_083.png",
                                  "button/button_normal_083.png", "button/button_normal_059.png",
                                  "button/button_normal_051.png", "frame/frame_077.png"})
            test_support::addFrame(frame, 60, 60);
        BuildingsManager::getInstance()->setMainBuildingInfo(json(R"({"maxPower": 120})"), 0);
        UserManager::getInstance()->setCurPower(kMaxPower);
    }

    void TearDown() override {
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        driver.reset();
        Singleton<ZQSocketManager>::release();
        server.reset();
        for (auto release : {&Singleton<TableConstant>::release, &Singleton<TableHeroProperty>::release,
                             &Singleton<TableSoldiersInstitute>::release,
                             &Singleton<LanguageManager>::release, &Singleton<LogHelper>::release})
            release();
    }

    // The stand-in scene running with the shared box and the campaign map on it.
    void build() {
        scene = PveScene::create();
        ASSERT_NE(scene, nullptr);
        box = CommonDialog::create();
        ASSERT_NE(box, nullptr);
        InfoBoxManager::pCommonDialog = box;
        scene->addChild(box, kCommonDialogZOrder);
        driver->run(scene);
        map = PVEUILayer::create();
        ASSERT_NE(map, nullptr);
        scene->addLayer(map, 10);
        driver->step();
    }

    // A level list of `count` levels, open up to `furthestOpen`, with `stars` on each open one,
    // and the given chapter states.
    static Json::Value levelList(int count, int furthestOpen, int stars = 1, std::vector<int> chapters = {}) {
        Json::Value reply(Json::objectValue);
        reply["fbs"] = Json::Value(Json::arrayValue);
        for (int i = 0; i < count; ++i) {
            Json::Value l(Json::objectValue);
            l["open"] = i <= furthestOpen ? 1 : 0;
            l["star"] = i < furthestOpen ? stars : 0;
            l["gold"] = 100 * (i + 1);
            l["crystal"] = 10 * i;
            reply["fbs"].append(l);
        }
        reply["chapters"] = Json::Value(Json::arrayValue);
        for (int status : chapters) {
            Json::Value c(Json::objectValue);
            c["status"] = status;
            c["reward"] =
                json(R"([{"type": 3, "typeId": 0, "count": 20}, {"type": 0, "typeId": 0, "count": 500}])");
            reply["chapters"].append(c);
        }
        return reply;
    }
    // The map built from a level list, as the home scene does on the 2000 reply.
    void fill(const Json::Value& list) {
        PVEManager::getInstance()->setPVELevelList(list);
        map->initLevelButton();
        map->initChaptersButton();
    }
    // Shown and slid all the way in.
    void open() {
        map->showLayer();
        driver->advance(1.0);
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
    // Everything sent before this has reached the server once it returns.
    void flushRequests() {
        ZQSocketManager::getInstance()->AddCmd(9999);
        ZQSocketManager::getInstance()->SendCommand(nullptr, nullptr, false);
        ASSERT_TRUE(server->waitReceived(9999, ++flushes));
        // Its reply ends the wait circle that swallows taps while a request is out.
        ASSERT_TRUE(waitUntil([this] { return !scene || !scene->getLoadingLayer()->isVisible(); }, 10000,
                              [this] { driver->step(); }));
    }
    std::vector<Json::Value> sent(int cmd) { return server->received(cmd); }

    // The floating notices shown under a node, oldest first.
    std::vector<std::string> notices(engine::Node* root) const {
        std::vector<std::string> out;
        for (engine::Node* n :
             driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }, root))
            out.push_back(static_cast<NoticeLabel*>(n)->getString());
        return out;
    }
    static std::string str(int id) { return LanguageManager::getInstance()->getStrByID(id); }

    std::unique_ptr<engine::testing::Driver> driver;
    std::unique_ptr<DevServer> server;
    PveScene* scene = nullptr;
    CommonDialog* box = nullptr;
    PVEUILayer* map = nullptr;
    std::size_t flushes = 0;
};

}  // namespace pve
