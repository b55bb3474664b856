/*
 * Follows a GameObj from creation until it leaves the scene tree, checking that its animation and
 * state machine live and end with it. Walker is a small concrete object whose machine has a single
 * counting state; state calls and animation events all end up in the fixture's Counters. The
 * Driver runs frames one step at a time, so each test knows how many updates to expect and when
 * the autorelease pool is emptied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Logic/Base/GameObj.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/ResHelper.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"

namespace {

using engine::testing::Driver;

// States and walkers keep references to the fixture's one instance. Tests clear it by assigning a
// fresh value, which leaves those references valid.
struct Counters {
    int enters = 0;
    int exits = 0;
    int updates = 0;
    int statesDeleted = 0;
    std::vector<std::string> movementEvents;
    std::vector<std::string> frameEvents;
};

class CountingState : public State {
  public:
    explicit CountingState(Counters& c) : c_(c) { name = "CountingState"; }
    // The count outlives the state, so a test can tell that the machine was deleted after the
    // object itself is gone.
    ~CountingState() override { ++c_.statesDeleted; }
    void onEnter() override { ++c_.enters; }
    void onExit() override { ++c_.exits; }
    void update(float) override { ++c_.updates; }

  private:
    Counters& c_;
};

class TestMachine : public StateMachine {
  public:
    // The switch runs the state's onEnter at once, so enters becomes 1 on creation, before the
    // walker is in any tree. The owner is set beforehand for that reason. The machine takes over
    // the new state and deletes it.
    TestMachine(engine::Node* obj, Counters& c) {
        name = "TestMachine";
        owner = obj;
        addState(eStateHeroIdle, new CountingState(c));
        setCurStateById(eStateHeroIdle, false);
    }
};

class Walker : public GameObj {
  public:
    // The returned walker belongs to the autorelease pool. Unless it is added to a node or held in
    // a RefPtr, it is freed when the frame ends.
    static Walker* create(const std::string& aniName, Counters& c) {
        auto* w = new Walker(c);
        w->init(aniName);
        w->autorelease();
        return w;
    }
    GameObjType getGameObjType() override { return eGameObjBattleUnit; }

    // The base goes first because it loads the animation that the two event callbacks attach to.
    // Without an animation those setters do nothing, and the object still gets its machine and its
    // updates. The base class deletes the machine later.
    bool init(std::string aniName) override {
        if (!GameObj::init(aniName)) return false;
        stateMachine = new TestMachine(this, c_);
        setAniMovementEventCallFunc(this, engine::movement_event_fn(&Walker::onMovement));
        setAniFramEventCallFunc(this, engine::frame_event_fn(&Walker::onFrameEvent));
        scheduleUpdate();
        return true;
    }

    void onMovement(engine::Armature*, engine::MovementEventType type, const std::string& id) {
        // Stored as "type id": "0 Walk" when Walk starts, "1 Attack" when Attack has played to its
        // end.
        c_.movementEvents.push_back(std::to_string(static_cast<int>(type)) + " " + id);
    }
    void onFrameEvent(engine::Bone*, const std::string& event, int, int) { c_.frameEvents.push_back(event); }

  private:
    explicit Walker(Counters& c) : c_(c) {}
    Counters& c_;
};

class GameObjTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        // At level 0 the log lines that the tests search for are written.
        LogHelper::getInstance()->setLevel(0);
        engine::FileUtils::getInstance()->setSearchPaths({GAME_FIXTURES_DIR "/res/"});
        scene = engine::SceneNode::create();
        driver.run(scene);
    }
    void TearDown() override { ResetRegistry::resetAll(); }

    Driver driver;
    engine::SceneNode* scene = nullptr;
    Counters c;
};

TEST_F(GameObjTest, InitLoadsTheAnimationAndLogs) {
    // Capturing has to begin before the walker is created, since the expected lines are written
    // during creation. Even the onEnter line appears without the walker being added to the scene.
    engine::LogCapture log;
    Walker* w = Walker::create("Walker", c);
    ASSERT_NE(w->getAni(), nullptr);
    EXPECT_EQ(w->getAni()->getParent(), w);
    EXPECT_EQ(w->getAni()->getZOrder(), 1);
    EXPECT_EQ(w->getName(), "Walker");
    EXPECT_EQ(w->getGameObjType(), eGameObjBattleUnit);
    EXPECT_TRUE(log.contains("OK @ [GameObj] --- Walker is initializing! "));
    EXPECT_TRUE(log.contains("OK @ [Res] --- AniRes Walker load success!"));
    EXPECT_TRUE(log.contains("OK @ [GameObj] --- Walker is onEnter!"));
}

TEST_F(GameObjTest, WithoutAnimationTheAnimationCallsDoNothing) {
    // No name, no such folder, and a folder whose description is cut off.
    for (const char* aniName : {"", "Nowhere", "Broken"}) {
        SCOPED_TRACE(aniName);
        Walker* w = Walker::create(aniName, c);
        EXPECT_EQ(w->getAni(), nullptr);
        // An object created with an empty name falls back to "NoneGameObj"; one whose animation
        // fails to load keeps the name it was given.
        EXPECT_EQ(w->getName(), *aniName ? aniName : "NoneGameObj");
        w->showAni("Walk");
        w->pauseAni();
        w->resumAni();
        scene->addChild(w);
        driver.step(2);
        EXPECT_EQ(c.updates, 2) << "the machine still runs";
        w->removeFromParent();
        c = Counters{};
    }
}

TEST_F(GameObjTest, ShowAniDoesNotRestartTheCurrentMovement) {
    Walker* w = Walker::create("Walker", c);
    scene->addChild(w);
    engine::ArmatureAnimation* animation = w->getAni()->getAnimation();

    w->showAni("Walk");
    driver.step(10);
    const int frameBefore = animation->getCurrentFrameIndex();
    // The playhead must be well past the start, or a restart could not be told from a movement
    // that carried on.
    EXPECT_GT(frameBefore, 5);

    w->showAni("Walk");
    // Compared with no step in between, so a restart would show at once as a changed index.
    EXPECT_EQ(animation->getCurrentFrameIndex(), frameBefore);
    driver.step(1);
    EXPECT_EQ(c.movementEvents, (std::vector<std::string>{"0 Walk"})) << "started once";
    EXPECT_EQ(animation->getLastTweenEasing(), 10000);

    w->showAni("Attack");
    EXPECT_EQ(animation->getCurrentMovementID(), "Attack");
    // Long enough for Attack to pass its "effect" frame and to finish, so one frame event and the
    // end event have arrived.
    driver.step(25);
    EXPECT_EQ(c.frameEvents, (std::vector<std::string>{"effect"}));
    EXPECT_EQ(c.movementEvents.back(), "1 Attack");

    // Pausing holds the playhead.
    w->showAni("Walk");
    driver.step(3);
    w->pauseAni();
    const int paused = animation->getCurrentFrameIndex();
    driver.step(5);
    EXPECT_EQ(animation->getCurrentFrameIndex(), paused);
    w->resumAni();
    driver.step(5);
    EXPECT_GT(animation->getCurrentFrameIndex(), paused);
}

TEST_F(GameObjTest, UpdateDrivesTheMachine) {
    Walker* w = Walker::create("Walker", c);
    scene->addChild(w);
    driver.step(3);
    EXPECT_EQ(c.updates, 3);
}

// However the object leaves the tree, its state is ended once and the machine goes with it.
TEST_F(GameObjTest, LeavingTheTreeEndsTheCurrentStateExactlyOnce) {
    enum class Way { RemovedItself, ParentRemoved, SceneReplaced };
    for (Way way : {Way::RemovedItself, Way::ParentRemoved, Way::SceneReplaced}) {
        SCOPED_TRACE(static_cast<int>(way));
        c = Counters{};
        engine::Node* layer = engine::Node::create();
        scene->addChild(layer);
        // A weak reference does not keep the walker alive, so the test can watch it being freed.
        engine::WeakRef<Walker> w = Walker::create("Walker", c);
        layer->addChild(w.get());
        driver.step();
        ASSERT_EQ(c.enters, 1);

        // Starts after the walker has entered, so the exit line found below must come from the
        // removal.
        engine::LogCapture log;
        switch (way) {
            case Way::RemovedItself:
                w->removeFromParent();
                break;
            case Way::ParentRemoved:
                layer->removeFromParent();
                break;
            case Way::SceneReplaced: {
                engine::SceneNode* next = engine::SceneNode::create();
                // The replacement takes effect while the driver steps, not in the call itself. The
                // fixture's scene is then moved on to the new one, so that later code does not use
                // the old scene.
                driver.director().replaceScene(next);
                driver.step(2);
                scene = next;
                break;
            }
        }
        EXPECT_EQ(c.exits, 1);
        EXPECT_EQ(c.statesDeleted, 1);
        EXPECT_TRUE(log.contains("OK @ [GameObj] --- Walker is onExit!"));
        // After a removal the walker may still be in the frame's pool. Being alive is allowed
        // then, but its machine, animation and children must already be gone.
        if (w) {
            EXPECT_EQ(w->getStateMachine(), nullptr);
            EXPECT_EQ(w->getAni(), nullptr);
            EXPECT_EQ(w->getChildrenCount(), 0u);
        }
        driver.step(2);
        EXPECT_FALSE(w) << "released once the frame ended";
        // Freeing the object must not end the state a second time.
        EXPECT_EQ(c.exits, 1);
    }
}

// The animation taken away by the engine's own call is gone from the object at once, whether the
// frame's pool still keeps it alive or it is freed there and then.
TEST_F(GameObjTest, AnimationRemovedByTheEngineIsGoneAtOnce) {
    for (bool sameFrame : {true, false}) {
        SCOPED_TRACE(sameFrame ? "same frame" : "frames later");
        Walker* w = Walker::create("Walker", c);
        scene->addChild(w);
        // After some frames the pool has let go of the animation and its parent is the last owner,
        // so removing it frees it immediately. In the same frame the pool still holds it.
        if (!sameFrame) driver.step(3);
        engine::WeakRef<engine::Armature> ani(w->getAni());
        ASSERT_FALSE(ani.expired());
        ani->removeFromParent();
        EXPECT_EQ(w->getAni(), nullptr);
        // None of these calls may reach the removed animation. In the later-frames round it is
        // already freed, so a stale pointer would be a use after free.
        w->showAni("Attack");
        w->pauseAni();
        w->resumAni();
        w->setAniMovementEventCallFunc(w, engine::movement_event_fn(&Walker::onMovement));
        driver.step(3);
        EXPECT_TRUE(ani.expired());
        EXPECT_EQ(w->getAni(), nullptr);
        w->removeFromParent();
        driver.step();
    }
}

TEST_F(GameObjTest, ObjectThatNeverEnteredStillDeletesItsMachine) {
    {
        // The RefPtr carries the walker past the step that empties the pool; the end of the block
        // then drops the last reference. Its state was entered on creation, yet exits stays 0
        // because ending the state belongs to leaving the tree.
        engine::RefPtr<Walker> w = Walker::create("Walker", c);
        driver.step();
    }
    EXPECT_EQ(c.statesDeleted, 1);
    EXPECT_EQ(c.exits, 0);
}

}  // namespace
