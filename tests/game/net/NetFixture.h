#pragma once
// Shared fixture of the connection tests: a fresh engine, the development server on free ports,
// the connection manager with a socket connected to the server's game port, and recording
// stand-ins for the screens' reactions and for reply owners.

#include <gtest/gtest.h>
#include <json/value.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "Net/NetEngine.h"
#include "Net/ResultReactions.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

// Every reaction the connection asks of the screens, as text.
class RecordingReactions : public ResultReactions {
  public:
    std::vector<std::string> calls;
    bool sceneSwitching = false;
    bool circleVisible = false;
    bool acceptBuyPush = false;

    void showResourcesBuyOffer() override { calls.push_back("buy offer"); }
    void showLackRuneBox() override { calls.push_back("lack rune"); }
    void showNotice(int textId) override { calls.push_back("notice " + std::to_string(textId)); }
    void showRestartBox(int result) override { calls.push_back("restart " + std::to_string(result)); }
    void showErrorBox(int result) override { calls.push_back("error " + std::to_string(result)); }
    void setLoadingCircleVisible(bool visible) override { circleVisible = visible; }
    bool isSceneSwitching() override { return sceneSwitching; }
    bool deliverResourcesBuyPush(const Json::Value&) override { return acceptBuyPush; }
};

// A reply owner that remembers what it was given.
class ReplyOwner : public engine::Ref {
  public:
    struct Call {
        int cmd;
        Json::Value reply;
    };
    std::vector<Call> calls;
    std::function<void()> whileCalled;  // run inside the callback, after the call is recorded
    void onReply(int cmd, const Json::Value& reply) {
        calls.push_back({cmd, reply});
        if (whileCalled) whileCalled();
    }

    static engine::RefPtr<ReplyOwner> make() {
        engine::RefPtr<ReplyOwner> p(new ReplyOwner);
        p->release();  // the holder keeps the only reference
        return p;
    }
};

class NetFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        auto loaded = platform::HostConfig::load(GAME_SOURCE_DIR "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig::setCurrent(loaded.config);
        key = loaded.config.scrambleKey;
        driver = std::make_unique<engine::testing::Driver>();
        ResetRegistry::resetAll();
        ResultReactions::install(&reactions);
        server = std::make_unique<DevServer>();
        ASSERT_TRUE(server->ok()) << server->error();
        manager()->CreateSocket();
        ASSERT_TRUE(connect());
    }

    void TearDown() override {
        ResetRegistry::resetAll();
        server.reset();
        driver.reset();
    }

    static ZQSocketManager* manager() { return ZQSocketManager::getInstance(); }
    static ZQSocket* sock() { return ZQSocketManager::getInstance()->getSocket(); }
    // Connected once the server has accepted too: it accepts on its own loop, and a push it is
    // told to send before then would miss this connection.
    bool connect() {
        const int before = acceptedOnGame();
        if (!manager()->Connect("127.0.0.1", static_cast<unsigned>(server->gamePort()))) return false;
        return waitUntil([&] { return acceptedOnGame() > before; });
    }
    int acceptedOnGame() { return server->call("status")["listeners"]["game"]["accepted"].asInt(); }

    // One frame of the main thread as a scene would run it.
    void frame() {
        driver->step();
        if (sock()) sock()->PopCallFunc();
    }
    bool frameUntil(const std::function<bool()>& pred, int timeoutMs = 10000) {
        return waitUntil(pred, timeoutMs, [this] { frame(); });
    }

    // Sends cmd with params through the builder, owned by owner.
    void send(int cmd, ReplyOwner* owner = nullptr, bool deliverOnError = false) {
        manager()->AddCmd(cmd);
        manager()->SendCommand(owner, &ReplyOwner::onReply, deliverOnError);
    }

    void replyMode(int cmd, const std::string& mode, int result = 0,
                   const Json::Value& extra = Json::Value()) {
        Json::Value args(Json::objectValue);
        args["cmd"] = cmd;
        args["mode"] = mode;
        if (mode == "result") args["result"] = result;
        if (!extra.isNull()) args[mode == "message" ? "message" : "extra"] = extra;
        ASSERT_TRUE(server->call("reply_mode", args)["ok"].asBool());
    }

    Json::Value push(const Json::Value& message) {
        Json::Value args(Json::objectValue);
        args["message"] = message;
        return server->call("push", args);
    }

    std::string key;
    std::unique_ptr<engine::testing::Driver> driver;
    RecordingReactions reactions;
    std::unique_ptr<DevServer> server;
};

inline Json::Value obj(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value v(Json::objectValue);
    for (const auto& [k, val] : members) v[k] = val;
    return v;
}
