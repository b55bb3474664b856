#include <gtest/gtest.h>

#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/Scheduler.h"
#include "engine/testing/Driver.h"
#include "same_address.h"

namespace {

using engine::testing::Driver;

struct Ticker : engine::Node {
    static Ticker* create() {
        auto* t = new Ticker();
        t->autorelease();
        return t;
    }
    void tick(float dt) {
        ticks.push_back(engine::Director::getInstance()->getTotalFrames());
        lastDt = dt;
    }
    void other(float) { ++others; }
    void selfRemove(float) {
        unschedule(engine::schedule_fn(&Ticker::selfRemove));
        ++others;
    }
    void update(float dt) override { updates += dt; }
    std::vector<uint64_t> ticks;
    float lastDt = 0;
    int others = 0;
    float updates = 0;
};

class SchedulerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto* scene = engine::SceneNode::create();
        ticker = Ticker::create();
        scene->addChild(ticker);
        driver.run(scene);
        start = driver.director().getTotalFrames();
    }
    std::vector<uint64_t> relativeTicks() const {
        std::vector<uint64_t> r;
        for (auto f : ticker->ticks) r.push_back(f - start);
        return r;
    }
    Driver driver;
    Ticker* ticker = nullptr;
    uint64_t start = 0;
};

TEST_F(SchedulerTest, IntervalRepeatAndDelay) {
    // 0.5 s interval after a 0.25 s delay, 2 repeats: 3 runs in all.
    ticker->schedule(engine::schedule_fn(&Ticker::tick), 0.5f, 2, 0.25f);
    driver.step(200);
    EXPECT_EQ(relativeTicks(), (std::vector<uint64_t>{15, 45, 75}));
    EXPECT_FALSE(ticker->isScheduled(engine::schedule_fn(&Ticker::tick)));
}

TEST_F(SchedulerTest, ReschedulingKeepsOneTimerWithTheNewInterval) {
    auto sel = engine::schedule_fn(&Ticker::tick);
    auto* scheduler = driver.director().getScheduler();
    ticker->schedule(sel, 1.0f);
    driver.step(30);
    ticker->schedule(sel, 0.25f);
    EXPECT_EQ(scheduler->timerCount(ticker), 1u);
    EXPECT_FLOAT_EQ(scheduler->intervalOf(sel, ticker), 0.25f);
    driver.step(60);
    // The half second already counted is past the new interval: it fires at once, then every 15 frames.
    EXPECT_EQ(relativeTicks(), (std::vector<uint64_t>{31, 46, 61, 76}));

    // A second call that names another repeat count still only changes the interval.
    auto once = engine::schedule_fn(&Ticker::other);
    ticker->schedule(once, 0.1f, 1, 0);
    ticker->schedule(once, 0.1f);
    driver.step(60);
    EXPECT_EQ(ticker->others, 2);
}

TEST_F(SchedulerTest, OnceAndEveryFrameAndUnscheduleInsideCallback) {
    ticker->scheduleOnce(engine::schedule_fn(&Ticker::tick), 0.1f);
    ticker->schedule(engine::schedule_fn(&Ticker::selfRemove), 0);
    ticker->schedule(engine::schedule_fn(&Ticker::other), 0);
    driver.step(20);
    EXPECT_EQ(relativeTicks(), (std::vector<uint64_t>{6}));
    EXPECT_FLOAT_EQ(ticker->lastDt, 6.0f / 60);
    EXPECT_EQ(ticker->others, 1 + 20);
}

TEST_F(SchedulerTest, PerNodeUpdatePauseAndResume) {
    ticker->scheduleUpdate();
    ticker->schedule(engine::schedule_fn(&Ticker::tick), 0);
    driver.step(60);
    EXPECT_NEAR(ticker->updates, 1.0f, 1e-4);
    ticker->pauseSchedulerAndActions();
    driver.step(60);
    EXPECT_NEAR(ticker->updates, 1.0f, 1e-4);
    EXPECT_EQ(ticker->ticks.size(), 60u);
    ticker->resumeSchedulerAndActions();
    driver.step(60);
    EXPECT_NEAR(ticker->updates, 2.0f, 1e-4);
    ticker->unscheduleUpdate();
    ticker->unscheduleAllSelectors();
    driver.step(10);
    EXPECT_NEAR(ticker->updates, 2.0f, 1e-4);
    EXPECT_EQ(ticker->ticks.size(), 120u);
}

TEST_F(SchedulerTest, DestroyedTargetIsNeverCalled) {
    auto* lone = Ticker::create();
    lone->retain();
    driver.director().getScheduler()->scheduleSelector(engine::schedule_fn(&Ticker::tick), lone, 0,
                                                       engine::kRepeatForever, 0, false);
    driver.step(1);
    EXPECT_EQ(lone->ticks.size(), 1u);
    lone->release();  // destructor unschedules; a stale timer would be a use-after-free under ASan
    driver.step(5);
}

struct Beat : engine::Ref, engine_test::SameAddress<Beat> {
    void tick(float) { ++ticks; }
    int ticks = 0;
};

TEST_F(SchedulerTest, NewTargetAtADeadTargetsAddressGetsItsOwnTimer) {
    auto* scheduler = driver.director().getScheduler();
    auto sel = engine::schedule_fn(&Beat::tick);
    auto* first = new Beat();
    scheduler->scheduleSelector(sel, first, 0, engine::kRepeatForever, 0, false);
    first->release();  // a plain Ref does not unschedule itself; its timer is swept on the next frame
    auto* second = new Beat();
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    scheduler->scheduleSelector(sel, second, 0, engine::kRepeatForever, 0, false);
    driver.step(3);
    EXPECT_EQ(second->ticks, 3);
    scheduler->unscheduleAllForTarget(second);
    second->release();
}

}  // namespace
