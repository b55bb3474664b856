// Connecting never holds up the frame loop: with the game server's port accepting nothing, the
// home screen keeps running frames while its reconnection waits, and so does the login screen
// while its start waits for the gateway.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Views/Supports/Scene.h"
#include "engine/Director.h"

namespace {

using namespace e2e;

// Looked at from the main thread, once per frame, by a task that posts itself again.
struct Watch {
    DevServer* server = nullptr;
    bool stop = false;
    bool holeMade = false;
    Json::Value answers{Json::arrayValue};
    std::vector<unsigned long long> pendingFrames;  // frames that saw the attempt waiting
};

void watchFrame(const std::shared_ptr<Watch>& w) {
    if (w->stop) return;
    engine::Director* director = engine::Director::peekInstance();
    auto* scene = director ? dynamic_cast<Scene*>(director->getRunningScene()) : nullptr;
    if (scene && scene->getName() == kSceneHome) {
        if (!w->holeMade) {
            w->holeMade = true;
            w->answers.append(w->server->call("black_hole", {{"listener", "game"}}));
            w->answers.append(w->server->call("drop", {{"listener", "game"}}));
        } else if (scene->isConnecting()) {
            w->pendingFrames.push_back(director->getTotalFrames());
        }
    }
    engine::Director::postToMainThread([w] { watchFrame(w); });
}

TEST_F(HostRunTest, HomeKeepsRunningFramesWhileAConnectAttemptWaits) {
    options.scriptPath = std::string(GAME_SOURCE_DIR) + "/host/roads/login.txt";
    options.seconds = 200;
    options.untilScene = kSceneHome;
    options.stay = 120;
    auto watch = std::make_shared<Watch>();
    watch->server = &server;
    // The queue opens with the host's director: the first watch goes in as soon as it takes it.
    std::thread poster([watch] {
        waitUntil([watch] { return engine::Director::postToMainThread([watch] { watchFrame(watch); }); },
                  30000);
    });
    const host::HostResult r = run();
    poster.join();
    watch->stop = true;

    EXPECT_EQ(r.stopReason, "HomeScene reached, then 120.00 s in it") << printed;
    ASSERT_TRUE(watch->holeMade) << printed;
    for (const Json::Value& answer : watch->answers) ASSERT_TRUE(answer["ok"].asBool()) << answer;
    // The attempt was seen waiting on frame after frame: the loop never stopped for it.
    ASSERT_GE(watch->pendingFrames.size(), 2u) << printed;
    for (size_t i = 1; i < watch->pendingFrames.size(); ++i)
        ASSERT_GT(watch->pendingFrames[i], watch->pendingFrames[i - 1]);
}

// From the login screen with the server list in: the game server's port accepts nothing when
// start is tapped; once the attempt has been seen waiting for a while it accepts again, and the
// login goes on to the home screen.
struct LoginWatch {
    DevServer* server = nullptr;
    bool stop = false;
    bool holeMade = false;
    bool holeLifted = false;
    Json::Value answers{Json::arrayValue};
    std::vector<unsigned long long> pendingFrames;
};

void watchLoginFrame(const std::shared_ptr<LoginWatch>& w) {
    if (w->stop) return;
    engine::Director* director = engine::Director::peekInstance();
    auto* scene = director ? dynamic_cast<Scene*>(director->getRunningScene()) : nullptr;
    if (scene && scene->getName() == kSceneLogin && !UserManager::getInstance()->getServersInfo().empty()) {
        if (!w->holeMade) {
            w->holeMade = true;
            w->answers.append(w->server->call("black_hole", {{"listener", "game"}}));
        } else if (scene->isConnecting() && !w->holeLifted) {
            w->pendingFrames.push_back(director->getTotalFrames());
            if (w->pendingFrames.size() == 50) {
                w->holeLifted = true;
                w->answers.append(w->server->call("black_hole", {{"listener", "game"}, {"on", false}}));
            }
        }
    }
    engine::Director::postToMainThread([w] { watchLoginFrame(w); });
}

TEST_F(HostRunTest, LoginKeepsRunningFramesWhileTheGatewayConnectWaitsAndGoesOnOnceItIsAccepted) {
    // Timed by what shows, not by the clock: frames run free while the connect waits.
    std::ofstream(dir / "road.txt") << "0 wait-node LoginStartButton 60\n0.5 tap-node LoginStartButton\n"
                                       "0.5 wait-node? NicknameConfirm 20000\n1.0 tap-node NicknameConfirm\n"
                                       "1.0 wait-node? CampConfirm 30\n1.5 tap-node CampConfirm\n";
    options.scriptPath = (dir / "road.txt").string();
    // Free frames while the attempt waits pass much play time; a login stuck for good ends here.
    options.seconds = 20000;
    options.untilScene = kSceneHome;
    auto watch = std::make_shared<LoginWatch>();
    watch->server = &server;
    std::thread poster([watch] {
        waitUntil([watch] { return engine::Director::postToMainThread([watch] { watchLoginFrame(watch); }); },
                  30000);
    });
    const host::HostResult r = run();
    poster.join();
    watch->stop = true;

    EXPECT_EQ(r.stopReason, "HomeScene reached") << printed;
    ASSERT_TRUE(watch->holeLifted) << printed;
    for (const Json::Value& answer : watch->answers) ASSERT_TRUE(answer["ok"].asBool()) << answer;
    for (size_t i = 1; i < watch->pendingFrames.size(); ++i)
        ASSERT_GT(watch->pendingFrames[i], watch->pendingFrames[i - 1]);
    EXPECT_EQ(server.received(5).size(), 1u);
    EXPECT_EQ(server.received(6).size(), 1u);
}

}  // namespace
