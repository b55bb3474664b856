/*
 * Checks how the director fits a design area into a frame, when it switches scenes, and what it
 * runs at a frame boundary. Scene changes and tasks posted to the main thread are queued and take
 * effect in the next driver step, so these tests look at the state before and after a step. A
 * scene that writes its lifecycle calls to a shared list makes the order of a switch visible. Each
 * test builds its own driver, and any list the scenes write to must be declared before it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/testing/Driver.h"

namespace {

using engine::ResolutionPolicy;
using engine::Size;
using engine::testing::Driver;

// The design area is 1024 x 768. Fixed height widens the view to 768 x 1920 / 1080 = 1365.33, and
// fixed width lowers it to 1024 x 1080 / 1920 = 576. No border takes the larger scale, 1920 / 1024
// = 1.875, so 1080 / 1.875 = 576 units of height stay visible and the origin rises by (768 - 576)
// / 2 = 96.
TEST(Director, VisibleSizeByPolicy) {
    struct Case {
        const char* name;
        float fw, fh;
        ResolutionPolicy policy;
        Size visible;
        engine::Vec2 origin;
    };
    const Case cases[] = {
        {"fixed height, wide frame", 1920, 1080, ResolutionPolicy::FIXED_HEIGHT, {1365.3334f, 768}, {0, 0}},
        {"fixed height, 4:3 frame", 2048, 1536, ResolutionPolicy::FIXED_HEIGHT, {1024, 768}, {0, 0}},
        {"fixed width, wide frame", 1920, 1080, ResolutionPolicy::FIXED_WIDTH, {1024, 576}, {0, 0}},
        {"show all keeps the design", 1920, 1080, ResolutionPolicy::SHOW_ALL, {1024, 768}, {0, 0}},
        {"exact fit keeps the design", 1920, 1080, ResolutionPolicy::EXACT_FIT, {1024, 768}, {0, 0}},
        {"no border crops", 1920, 1080, ResolutionPolicy::NO_BORDER, {1024, 576}, {0, 96}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Driver::Options o;
        o.frameWidth = c.fw;
        o.frameHeight = c.fh;
        o.policy = c.policy;
        // The options are read at construction, so every case needs a driver of its own.
        Driver driver(o);
        auto& d = driver.director();
        EXPECT_NEAR(d.getVisibleSize().width, c.visible.width, 0.01);
        EXPECT_NEAR(d.getVisibleSize().height, c.visible.height, 0.01);
        EXPECT_NEAR(d.getVisibleOrigin().x, c.origin.x, 0.01);
        EXPECT_NEAR(d.getVisibleOrigin().y, c.origin.y, 0.01);
        EXPECT_EQ(d.getFrameSize(), Size(c.fw, c.fh));
    }
}

// Logs enter after the base call but exit and cleanup before it, so an entry is written while the
// scene is still intact.
struct Journal : engine::SceneNode {
    static Journal* create(std::string name, std::vector<std::string>* j) {
        auto* s = new Journal();
        s->init();
        s->autorelease();
        s->name_ = std::move(name);
        s->j_ = j;
        return s;
    }
    void onEnter() override {
        engine::SceneNode::onEnter();
        j_->push_back(name_ + ":enter");
    }
    void onExit() override {
        j_->push_back(name_ + ":exit");
        engine::SceneNode::onExit();
    }
    void cleanup() override {
        j_->push_back(name_ + ":cleanup");
        engine::SceneNode::cleanup();
    }
    std::string name_;
    // Not owned: the list must outlive the scene, including the exit logged during teardown.
    std::vector<std::string>* j_ = nullptr;
};

TEST(Director, ReplaceSceneTakesEffectAtTheNextFrame) {
    std::vector<std::string> j;  // outlives the driver, whose teardown still logs exits
    Driver driver;
    auto* a = Journal::create("a", &j);
    driver.run(a);
    auto* b = Journal::create("b", &j);
    // The request has to keep b alive as well, since nothing else but the pool holds it yet.
    driver.director().replaceScene(b);
    EXPECT_EQ(driver.runningScene(), a) << "not before the frame boundary";
    EXPECT_EQ(j, (std::vector<std::string>{"a:enter"}));
    driver.step();
    EXPECT_EQ(driver.runningScene(), b);
    // The old scene is fully exited and cleaned up before the new one enters, so the two are not
    // live together.
    EXPECT_EQ(j, (std::vector<std::string>{"a:enter", "a:exit", "a:cleanup", "b:enter"}));
}

// A covered scene exits without cleanup and so can enter again later, whereas the popped scene
// gets both.
TEST(Director, PushAndPopKeepTheSceneBelow) {
    std::vector<std::string> j;  // outlives the driver, whose teardown still logs exits
    Driver driver;
    auto* a = Journal::create("a", &j);
    driver.run(a);
    driver.director().pushScene(Journal::create("b", &j));
    driver.step();
    // With b running above a, the size is 1: the count covers the scenes waiting below, not the
    // running one.
    EXPECT_EQ(driver.director().getSceneStackSize(), 1u);
    driver.director().popScene();
    driver.step();
    EXPECT_EQ(driver.runningScene(), a);
    EXPECT_EQ(j,
              (std::vector<std::string>{"a:enter", "a:exit", "b:enter", "b:exit", "b:cleanup", "a:enter"}));
}

TEST(Director, RunOnMainThreadFromAnotherThreadRunsOnTheNextFrame) {
    Driver driver;
    std::atomic<bool> posted{false};
    std::thread::id ranOn;
    uint64_t ranAtFrame = 0;
    const uint64_t before = driver.director().getTotalFrames();
    std::thread worker([&] {
        engine::Director::getInstance()->runOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            ranAtFrame = engine::Director::getInstance()->getTotalFrames();
        });
        posted = true;
    });
    // Joining first makes the plain variables safe to read here and proves that the task was
    // posted before the next frame.
    worker.join();
    ASSERT_TRUE(posted);
    EXPECT_EQ(ranAtFrame, 0u) << "nothing runs until a frame";
    driver.step();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // The frame counter has already gone up when queued tasks run, so the task sees the number of
    // the new frame.
    EXPECT_EQ(ranAtFrame, before + 1);
}

// A stopped director ignores steps altogether: the posted task stays queued and the clock does not
// move. After the restart the task runs once, and 30 frames add 0.5 s; the ten ignored steps are
// not made up for.
TEST(Director, StoppedAnimationRunsNoFramesAndClockMovesOnlyByMainLoop) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    driver.run(scene);
    auto& d = driver.director();
    const double t0 = d.getTotalTime();
    int tasks = 0;
    d.runOnMainThread([&] { ++tasks; });
    d.stopAnimation();
    driver.step(10);
    EXPECT_EQ(tasks, 0);
    EXPECT_EQ(d.getTotalTime(), t0);
    d.startAnimation();
    driver.step(30);
    EXPECT_EQ(tasks, 1);
    EXPECT_NEAR(d.getTotalTime() - t0, 0.5, 1e-9);
}

TEST(Director, PurgeHooksRunUntilRemoved) {
    Driver driver;
    int purged = 0;
    auto& d = driver.director();
    int id = d.addPurgeHook([&] { ++purged; });
    d.purgeCachedData();
    d.removePurgeHook(id);
    d.purgeCachedData();
    // The first purge calls the hook; the second comes after its removal and must leave the count
    // alone.
    EXPECT_EQ(purged, 1);
}

}  // namespace
