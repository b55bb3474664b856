#pragma once
// Shared set-up of the scene tests: a fresh engine, the English sample texts, the development
// server on free ports with the connection manager connected to it, and small stand-in screens
// registered under the five scene names. Every scene records into one trace.

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/NetEngine.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "ViewFixtures.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/KeepAlive.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace scene_test {

inline std::vector<std::string>& trace() {
    static std::vector<std::string> t;
    return t;
}

// A screen of any name; remembers how it was created and the replies it was given.
class TestScreen : public Scene {
  public:
    static TestScreen* create(const std::string& name, bool reload = false, bool needUpdate = false) {
        auto* s = new TestScreen();
        s->loginReloadMode = reload;
        s->needUpdate = needUpdate;
        if (!s->init(name)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void onReply(int cmd, const Json::Value& reply) {
        trace().push_back("reply " + std::to_string(cmd));
        replies.push_back(reply);
        if (afterReply) afterReply(cmd);
    }
    std::function<void(int)> afterReply;
    bool reloadMode() const { return loginReloadMode; }
    bool needUpdate = false;
    std::vector<Json::Value> replies;
};

class TraceLayer : public Layer {
  public:
    static TraceLayer* create(const std::string& name) {
        auto* l = engine::makeAutoreleased<TraceLayer>();
        l->init(name);
        return l;
    }
    void update(float dt) override {
        trace().push_back("layer " + getName());
        Layer::update(dt);
    }
};

class TraceDialog : public Dialog {
  public:
    static TraceDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<TraceDialog>();
        d->init(name);
        return d;
    }
    void update(float dt) override {
        trace().push_back("dialog " + getName());
        Dialog::update(dt);
    }
};

// Stands in for the home screen's purchase offer.
class TestOffer : public UnModalDialog, public ResourcesBuyOffer {
  public:
    static TestOffer* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<TestOffer>();
        d->init(name);
        // A frame of its own, so that hiding plays out and ends.
        d->bg = engine::Sprite::create();
        d->addChild(d->bg);
        return d;
    }
    void update(float dt) override {
        trace().push_back("unmodal " + getName());
        UnModalDialog::update(dt);
    }
    void setPreRefDialogName(std::string name) override { preRef = std::move(name); }
    std::string getPreRefDialogName() const override { return preRef; }
    int getResourcesBuyType() const override { return buyType; }
    void initResourcesBuyInfo(int type, const Json::Value& offer) override {
        buyType = type;
        offers.push_back(offer);
    }
    std::string preRef;
    int buyType = -1;
    std::vector<Json::Value> offers;
};

class TraceBox : public CommonDialog {
  public:
    static TraceBox* create() {
        auto* b = engine::makeAutoreleased<TraceBox>();
        b->init();
        return b;
    }
    void update(float dt) override {
        trace().push_back("box");
        CommonDialog::update(dt);
    }
};

using test_support::addFrame;

using test_support::centreOf;

template <class T>
int countChildren(engine::Node* parent) {
    int n = 0;
    for (engine::Node* c : parent->getChildren()) n += dynamic_cast<T*>(c) != nullptr;
    return n;
}

inline Json::Value obj(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value v(Json::objectValue);
    for (const auto& [k, val] : members) v[k] = val;
    return v;
}

class SceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // SCENE_TEST_LOG=1 writes every log line.
        ResetRegistry::resetAll();
        Singleton<ZQSocketManager>::release();
        LogHelper::getInstance()->setLevel(std::getenv("SCENE_TEST_LOG") ? 0 : 1);
        trace().clear();

        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        config = loaded.config;
        platform::HostConfig::setCurrent(config);
        engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
        engine::FileUtils::getInstance()->setSearchPaths({"1024_768/"});
        LanguageManager::getInstance()->setLanguageType(2);
        addFrame(kLoadingCircleFrame, 64, 64);
        addFrame("commonFrame/frame_042.png", 60, 60);
        addFrame("commonFrame/frame_085.png", 440, 300);
        addFrame("commonButton/button_normal_002.png", 120, 50);
        addFrame("commonButton/button_press_002.png", 120, 50);

        DevServer::Options options;
        // Commands without a handler of their own are accepted.
        options.extraArgs = {"--unknown-result", "0"};
        server = std::make_unique<DevServer>(options);
        ASSERT_TRUE(server->ok()) << server->error();
        // The entry server of the way back to login, and the game server of the reconnection.
        config.loginServer = {"127.0.0.1", server->loginPort()};
        platform::HostConfig::setCurrent(config);
        UserManager* user = UserManager::getInstance();
        user->setConnectIP("127.0.0.1");
        user->setConnectPORT(static_cast<unsigned>(server->gamePort()));
        user->setName("alice");
        user->setPassword("secret");
        user->setUid(4200000000LL);

        for (const char* name : {kSceneSplash, kSceneHome, kSceneBattle, kSceneBattleTransfer}) {
            SceneRegistry::registerScene(name, [name]() -> Scene* {
                trace().push_back(std::string("create ") + name);
                return TestScreen::create(name);
            });
        }
        SceneRegistry::registerLoginScene([](bool reload, bool needUpdate) -> Scene* {
            trace().push_back("create LoginScene");
            return TestScreen::create(kSceneLogin, reload, needUpdate);
        });
        SceneRegistry::setScriptHooks([](float) { trace().push_back("script"); },
                                      [](const std::string& file) { trace().push_back("load " + file); });
    }

    void TearDown() override {
        // The receive thread goes before the engine it posts to.
        Singleton<ZQSocketManager>::release();
        driver.reset();
        Singleton<ZQSocketManager>::release();
        server.reset();
        // The scene factories point into this fixture.
        ResetRegistry::resetAll();
    }

    static ZQSocketManager* manager() { return ZQSocketManager::getInstance(); }
    static ZQSocket* sock() { return ZQSocketManager::exists() ? manager()->getSocket() : nullptr; }
    // Connected once the server has accepted too, so that a push it is told to send next
    // reaches this connection.
    bool connectGame() {
        manager()->CreateSocket();
        const int before = server->call("status")["listeners"]["game"]["accepted"].asInt();
        if (!manager()->Connect("127.0.0.1", static_cast<unsigned>(server->gamePort()))) return false;
        return waitUntil(
            [&] { return server->call("status")["listeners"]["game"]["accepted"].asInt() > before; });
    }

    // Starts the client on a screen the way the application does: connected, with the shared
    // box and the tutorial overlay.
    TestScreen* launch(const std::string& name) {
        if (!sock()) {
            EXPECT_TRUE(connectGame());
        }
        TestScreen* s = TestScreen::create(name);
        CommonDialog* box = CommonDialog::create();
        InfoBoxManager::pCommonDialog = box;
        s->addChild(box, kCommonDialogZOrder);
        TeachManager::getInstance()->addTeachLayerToScene(s);
        driver->run(s);
        return s;
    }
    Scene* running() const { return dynamic_cast<Scene*>(driver->runningScene()); }
    CommonDialog* box() const { return InfoBoxManager::pCommonDialog; }

    // Frames until pred holds, bounded by wall time (the peer answers on its own thread).
    bool frameUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
        return waitUntil(pred, timeoutMs, [this] { driver->step(); });
    }
    // Frames for `seconds` of play; after each frame that left a reply owed, waits for the peer
    // to answer before playing on, so wall-clock speed never reads as silence.
    void advancePaced(double seconds) {
        const int frames = static_cast<int>(seconds / engine::testing::Driver::kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            driver->step();
            if (ZQSocket* s = sock(); s && !s->getSentTexts().empty()) {
                ASSERT_TRUE(waitUntil([&] { return sock() && sock()->getSentTexts().empty(); }, 5000));
            }
        }
    }

    void replyMode(int cmd, const std::string& mode, int result = 0, int times = 0) {
        Json::Value args(Json::objectValue);
        args["cmd"] = cmd;
        args["mode"] = mode;
        if (mode == "result") args["result"] = result;
        if (times > 0) {
            args["times"] = times;
            args["listener"] = "game";
        }
        ASSERT_TRUE(server->call("reply_mode", args)["ok"].asBool());
    }
    // Sends cmd with the running screen as owner.
    void send(int cmd, bool deliverOnError = false) {
        manager()->AddCmd(cmd);
        manager()->SendCommand(static_cast<TestScreen*>(running()), &TestScreen::onReply, deliverOnError);
    }
    size_t peerCount(int cmd) { return server->received(cmd).size(); }

    static std::string text(int id) { return LanguageManager::getInstance()->getStrByID(id); }
    static std::string errorText(int code) { return LanguageManager::getInstance()->getStrErrorByID(code); }

    // Where connects are refused: a privileged port nobody listens on, outside the range a
    // server of a test running beside this one may be given.
    static constexpr int kRefusedPort = 1;
    // Points the entry server of the way back to login somewhere else.
    void setEntryPort(int port) {
        config.loginServer.port = port;
        platform::HostConfig::setCurrent(config);
    }

    platform::HostConfig config;
    // The game server of the reconnection, as the player's profile names it.
    static void setSessionPort(unsigned port) { UserManager::getInstance()->setConnectPORT(port); }
    static unsigned sessionPort() { return UserManager::getInstance()->getConnectPORT(); }
    std::unique_ptr<engine::testing::Driver> driver = std::make_unique<engine::testing::Driver>();
    std::unique_ptr<DevServer> server;
};

}  // namespace scene_test
