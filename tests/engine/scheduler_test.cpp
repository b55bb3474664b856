#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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
    // The dead object's timer, not yet swept, is not counted as the newcomer's.
    EXPECT_EQ(scheduler->timerCount(second), 1u);
    EXPECT_TRUE(scheduler->isScheduled(sel, second));
    driver.step(3);
    EXPECT_EQ(second->ticks, 3);
    scheduler->unscheduleAllForTarget(second);
    second->release();
}

// A target that writes each call into a shared journal, as "name:frame".
struct Actor : engine::Node {
    static Actor* create(std::string name, std::vector<std::string>* journal) {
        auto* a = new Actor();
        a->autorelease();
        a->setName(std::move(name));
        a->journal = journal;
        return a;
    }
    void note(const char* what) {
        journal->push_back(getName() + ":" + what + ":" +
                           std::to_string(engine::Director::getInstance()->getTotalFrames() - start));
    }
    void a(float) {
        note("a");
        if (onA) onA(this);
    }
    void b(float) {
        note("b");
        if (onB) onB(this);
    }
    void update(float) override { note("update"); }
    std::vector<std::string>* journal = nullptr;
    std::function<void(Actor*)> onA, onB;
    uint64_t start = 0;
};

const auto kA = engine::schedule_fn(&Actor::a);
const auto kB = engine::schedule_fn(&Actor::b);

class SchedulerOrderTest : public ::testing::Test {
  protected:
    Actor* add(const char* name) {
        auto* actor = Actor::create(name, &journal);
        actor->start = driver.director().getTotalFrames();
        scene->addChild(actor);
        return actor;
    }
    void SetUp() override {
        scene = engine::SceneNode::create();
        driver.run(scene);
    }
    // Journal entries of the next frame alone.
    std::vector<std::string> frame() {
        journal.clear();
        driver.step();
        return journal;
    }
    std::vector<std::string> journal;  // outlives the driver, whose teardown ends the actors
    Driver driver;
    engine::SceneNode* scene = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(SchedulerOrderTest, TimersFireInSchedulingOrderAndAReArmedOneMovesToTheEnd) {
    Actor* x = add("x");
    Actor* y = add("y");
    x->schedule(kA);
    y->schedule(kA);
    x->schedule(kB);
    EXPECT_EQ(frame(), (Lines{"x:a:1", "y:a:1", "x:b:1"}));
    // Scheduling again only changes the interval: the place in the order stays.
    y->schedule(kA, 0);
    EXPECT_EQ(frame(), (Lines{"x:a:2", "y:a:2", "x:b:2"}));
    // Cancelled and scheduled anew between frames: a new timer, last in the order.
    x->unschedule(kA);
    x->schedule(kA);
    EXPECT_EQ(frame(), (Lines{"y:a:3", "x:b:3", "x:a:3"}));
}

TEST_F(SchedulerOrderTest, ATimerReArmedInsideItsOwnCallbackFiresOncePerFrame) {
    Actor* x = add("x");
    // Every-frame timer that cancels and re-arms itself: the new timer waits for the next frame.
    x->onA = [](Actor* self) {
        self->unschedule(kA);
        self->schedule(kA, 0);
    };
    x->schedule(kA, 0);
    // A one-shot that re-arms itself with a delay, the way an attack waits for its cooldown.
    int shots = 0;
    x->onB = [&shots](Actor* self) {
        if (++shots < 3) self->scheduleOnce(kB, 0.1f);
    };
    x->scheduleOnce(kB, 0.1f);
    driver.step(20);
    int aFires = 0;
    Lines bFires;
    for (const auto& line : journal) {
        if (line.rfind("x:a:", 0) == 0) ++aFires;
        if (line.rfind("x:b:", 0) == 0) bFires.push_back(line);
    }
    EXPECT_EQ(aFires, 20);
    EXPECT_EQ(bFires, (Lines{"x:b:6", "x:b:12", "x:b:18"}));
    EXPECT_FALSE(x->isScheduled(kB));
    EXPECT_TRUE(x->isScheduled(kA));
    EXPECT_EQ(driver.director().getScheduler()->timerCount(x), 1u);
}

TEST_F(SchedulerOrderTest, CancellingAnotherTimerInTheSameTick) {
    Actor* x = add("x");
    Actor* y = add("y");
    Actor* z = add("z");
    x->schedule(kA);
    y->schedule(kA);
    z->schedule(kA);
    // Cancelled by an earlier timer of the same tick: it does not fire in that tick.
    x->onA = [y](Actor*) { y->unschedule(kA); };
    EXPECT_EQ(frame(), (Lines{"x:a:1", "z:a:1"}));
    EXPECT_FALSE(y->isScheduled(kA));
    // Cancelled and armed again in one tick: the new timer first fires on the next frame, last.
    y->schedule(kA);
    x->onA = [y](Actor* self) {
        y->unschedule(kA);
        y->schedule(kA);
        self->onA = nullptr;
    };
    EXPECT_EQ(frame(), (Lines{"x:a:2", "z:a:2"}));
    EXPECT_TRUE(y->isScheduled(kA));
    EXPECT_EQ(frame(), (Lines{"x:a:3", "z:a:3", "y:a:3"}));
    // A later timer cancelling an earlier one of the same tick: that one has fired already.
    x->onA = nullptr;
    z->onA = [x](Actor*) { x->unscheduleAllSelectors(); };
    EXPECT_EQ(frame(), (Lines{"x:a:4", "z:a:4", "y:a:4"}));
    EXPECT_EQ(frame(), (Lines{"z:a:5", "y:a:5"}));
}

TEST_F(SchedulerOrderTest, ATargetDestroyedByAnEarlierCallbackIsNotCalledLater) {
    Actor* x = add("x");
    // Owned here alone, outside the pool, so the release destroys it at once.
    auto* lone = new Actor();
    lone->setName("lone");
    lone->journal = &journal;
    auto* scheduler = driver.director().getScheduler();
    x->schedule(kA);
    scheduler->scheduleSelector(kA, lone, 0, engine::kRepeatForever, 0, false);
    scheduler->scheduleSelector(kB, lone, 0, engine::kRepeatForever, 0, false);
    x->onA = [&lone](Actor*) {
        if (lone) std::exchange(lone, nullptr)->release();
    };
    EXPECT_EQ(frame(), (Lines{"x:a:1"}));
    EXPECT_EQ(frame(), (Lines{"x:a:2"}));
}

TEST_F(SchedulerOrderTest, UpdatesByPriorityThenSchedulingOrder) {
    Actor* x = add("x");
    Actor* y = add("y");
    Actor* z = add("z");
    x->scheduleUpdateWithPriority(5);
    y->scheduleUpdate();
    z->scheduleUpdate();
    EXPECT_EQ(frame(), (Lines{"y:update:1", "z:update:1", "x:update:1"}));
    // A new priority moves the update; equal priorities keep the order they were scheduled in.
    x->scheduleUpdateWithPriority(0);
    z->scheduleUpdateWithPriority(-1);
    EXPECT_EQ(frame(), (Lines{"z:update:2", "x:update:2", "y:update:2"}));
    y->unscheduleUpdate();
    EXPECT_EQ(frame(), (Lines{"z:update:3", "x:update:3"}));
    EXPECT_FALSE(driver.director().getScheduler()->hasUpdate(y));
}

TEST_F(SchedulerOrderTest, TimersAreKeptApartByTargetSelectorAndKey) {
    Actor* x = add("x");
    Actor* y = add("y");
    auto* scheduler = driver.director().getScheduler();
    int xCalls = 0, yCalls = 0;
    scheduler->scheduleFunction([&](float) { ++xCalls; }, x, "beat", 0, engine::kRepeatForever, 0, false);
    scheduler->scheduleFunction([&](float) { ++yCalls; }, y, "beat", 0, engine::kRepeatForever, 0, false);
    x->schedule(kA, 0.5f);
    x->schedule(kB, 0.25f);
    EXPECT_EQ(scheduler->timerCount(x), 3u);
    EXPECT_FLOAT_EQ(scheduler->intervalOf(kA, x), 0.5f);
    EXPECT_FLOAT_EQ(scheduler->intervalOf(kB, x), 0.25f);
    EXPECT_FLOAT_EQ(scheduler->intervalOf(kA, y), -1.0f);
    // The same key again replaces the function of that target only.
    scheduler->scheduleFunction([&](float) { xCalls += 100; }, x, "beat", 0, engine::kRepeatForever, 0,
                                false);
    driver.step();
    EXPECT_EQ(xCalls, 100);
    EXPECT_EQ(yCalls, 1);
    scheduler->unscheduleFunction("beat", y);
    EXPECT_FALSE(scheduler->isScheduled(std::string("beat"), y));
    EXPECT_TRUE(scheduler->isScheduled(std::string("beat"), x));
    // Armed again under the key of a cancelled timer that still waits for the sweep.
    scheduler->scheduleFunction([&](float) { yCalls += 10; }, y, "beat", 0, engine::kRepeatForever, 0, false);
    driver.step(2);
    EXPECT_EQ(yCalls, 21);
    scheduler->unscheduleFunction("beat", y);
    x->unschedule(kA);
    EXPECT_FALSE(x->isScheduled(kA));
    EXPECT_TRUE(x->isScheduled(kB));
    // Leaving the tree cleans up every timer of that target, and only of it.
    x->removeFromParent();
    EXPECT_EQ(scheduler->timerCount(x), 0u);
    y->schedule(kA);
    driver.step();
    EXPECT_EQ(scheduler->timerCount(y), 1u);
    EXPECT_EQ(yCalls, 21);
}

// An update that wakes or puts to sleep others from inside the walk.
struct Waker : Actor {
    static Waker* create(std::string name, std::vector<std::string>* journal) {
        auto* a = new Waker();
        a->autorelease();
        a->setName(std::move(name));
        a->journal = journal;
        return a;
    }
    void update(float dt) override {
        Actor::update(dt);
        if (onUpdate) onUpdate();
    }
    std::function<void()> onUpdate;
};

TEST_F(SchedulerOrderTest, ASleepingUpdateKeepsItsPlaceAndAWakeMidFrameRunsItOnlyIfItIsAhead) {
    auto* scheduler = driver.director().getScheduler();
    Actor* x = add("x");
    auto* y = Waker::create("y", &journal);
    y->start = driver.director().getTotalFrames();
    scene->addChild(y);
    Actor* z = add("z");
    for (Actor* a : {x, static_cast<Actor*>(y), z}) a->scheduleUpdate();
    scheduler->setUpdateAsleep(x, true);
    scheduler->setUpdateAsleep(z, true);
    EXPECT_TRUE(scheduler->isUpdateAsleep(z));
    EXPECT_TRUE(scheduler->hasUpdate(z));
    EXPECT_EQ(frame(), (Lines{"y:update:1"}));
    // Woken by y: z is still ahead and runs this frame, x has been passed and waits for the next.
    y->onUpdate = [&] {
        scheduler->setUpdateAsleep(x, false);
        scheduler->setUpdateAsleep(z, false);
        y->onUpdate = nullptr;
    };
    EXPECT_EQ(frame(), (Lines{"y:update:2", "z:update:2"}));
    EXPECT_EQ(frame(), (Lines{"x:update:3", "y:update:3", "z:update:3"}));
    // Put to sleep by y while ahead: not called that frame.
    y->onUpdate = [&] { scheduler->setUpdateAsleep(z, true); };
    EXPECT_EQ(frame(), (Lines{"x:update:4", "y:update:4"}));
    // A new entry starts awake, and a target with no update ignores the call.
    z->unscheduleUpdate();
    driver.step();
    scheduler->setUpdateAsleep(z, true);
    EXPECT_FALSE(scheduler->isUpdateAsleep(z));
    z->scheduleUpdate();
    y->onUpdate = nullptr;
    EXPECT_EQ(frame(), (Lines{"x:update:6", "y:update:6", "z:update:6"}));
}

}  // namespace

namespace {

// Enough entries die at once for the list to be swept and the survivors to move; each survivor
// must still be the one that sleeping, waking, re-prioritising and unscheduling name.
TEST_F(SchedulerOrderTest, EntriesKeepTheirIdentityWhenTheListIsSweptAndSorted) {
    auto* scheduler = driver.director().getScheduler();
    std::vector<Actor*> actors;
    for (int i = 0; i < 100; ++i) {
        actors.push_back(add(("n" + std::to_string(i)).c_str()));
        actors.back()->scheduleUpdate();
    }
    // Keep n5, n50 and n99; the rest go, half by unscheduling and half by being destroyed.
    for (int i = 0; i < 100; ++i) {
        if (i == 5 || i == 50 || i == 99) continue;
        if (i % 2) {
            actors[i]->unscheduleUpdate();
        } else {
            actors[i]->removeFromParentAndCleanup(true);
        }
    }
    driver.step(2);
    EXPECT_EQ(frame(), (Lines{"n5:update:3", "n50:update:3", "n99:update:3"}));
    scheduler->setUpdateAsleep(actors[50], true);
    actors[99]->scheduleUpdateWithPriority(-1);
    EXPECT_EQ(frame(), (Lines{"n99:update:4", "n5:update:4"}));
    EXPECT_TRUE(scheduler->isUpdateAsleep(actors[50]));
    EXPECT_FALSE(scheduler->isUpdateAsleep(actors[5]));
    scheduler->setUpdateAsleep(actors[50], false);
    actors[5]->unscheduleUpdate();
    EXPECT_EQ(frame(), (Lines{"n99:update:5", "n50:update:5"}));
    EXPECT_FALSE(scheduler->hasUpdate(actors[5]));
    EXPECT_TRUE(scheduler->hasUpdate(actors[99]));
}

}  // namespace
