// The reconnection never holds up the frame loop: with the game server's port accepting nothing,
// the home screen keeps running frames while its connect attempt waits.

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "HostFixture.h"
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

}  // namespace
