/*
 * The tests play armature movements one step at a time and check which events fire on which frame,
 * where bones' displays stand and when an armature stops being updated. A shared fixture registers
 * the "Hero" description, adds armatures to a running scene and turns callbacks into lists of
 * frame and text. Most tests follow the same path: create, add to the scene, set callbacks, play,
 * step, compare. The last test runs two armatures in lockstep and compares both with a simple pose
 * search written here, so that any state kept between frames can't go wrong unnoticed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "engine/Armature.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/testing/ViewProbes.h"
#include "views_support.h"

namespace {

using engine::Armature;
using engine::MovementEventType;
using views_test::ViewsTest;

struct Recorded {
    int frame;
    std::string what;
    // Lets EXPECT_EQ compare whole vectors of events, so an extra, missing or misplaced event
    // fails the test.
    bool operator==(const Recorded& o) const { return frame == o.frame && what == o.what; }
};

// Listens the way game objects do: member functions on a Ref target.
struct Listener : engine::Ref {
    // Points at the counter of the code doing the stepping, which has to be in scope whenever an
    // event can arrive.
    int* clock = nullptr;
    std::vector<Recorded> events;
    void onMovement(Armature*, MovementEventType type, const std::string& id) {
        // Indexed by the enum's value, so the order must match it: start is 0, complete 1 and
        // loopComplete 2.
        const char* names[] = {"start", "complete", "loopComplete"};
        events.push_back({*clock, std::string(names[static_cast<int>(type)]) + ":" + id});
    }
    // Packs the event into one string such as "frame:effect@boneWeapon#12"; an event without a
    // bone gets "-" in place of the name.
    void onFrame(engine::Bone* bone, const std::string& name, int originFrame, int) {
        events.push_back({*clock, "frame:" + name + "@" + (bone ? bone->getName() : "-") + "#" +
                                      std::to_string(originFrame)});
    }
};

class ArmatureTest : public ViewsTest {
  protected:
    // The base fixture is set up first; "Hero" must then be registered before a test can create
    // it.
    void SetUp() override {
        ViewsTest::SetUp();
        engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
            "ani/Hero/Hero0.png", "ani/Hero/Hero0.plist", "ani/Hero/Hero.ExportJson");
    }

    Armature* addHero() {
        Armature* a = Armature::create("Hero");
        EXPECT_NE(a, nullptr);
        // The world rectangles expected below build on this position: a box at (-20, 10) in
        // armature space lands at (280, 110).
        a->setPosition(300, 100);
        scene->addChild(a);
        return a;
    }

    // Plays a movement and steps frame by frame, recording events with the frame they fired on.
    std::vector<Recorded> run(Armature* a, const std::string& movement, float speed, int frames) {
        // Still 0 while play() runs, so an event fired from inside play() would be recorded at
        // frame 0 and not at 1.
        int clock = 0;
        auto* listener = engine::makeAutoreleased<Listener>();
        // Setting a callback doesn't keep its target alive, and the stepping can empty the
        // autorelease pool; this reference holds the listener until the run is over.
        engine::RefPtr<Listener> keep(listener);
        listener->clock = &clock;
        a->getAnimation()->setMovementEventCallFunc(listener,
                                                    engine::movement_event_fn(&Listener::onMovement));
        a->getAnimation()->setFrameEventCallFunc(listener, engine::frame_event_fn(&Listener::onFrame));
        a->getAnimation()->setSpeedScale(speed);
        a->getAnimation()->play(movement, -1, -1, -1, 10000);
        // The counter is raised before each step, so an event carries the 1-based number of the
        // step that fired it.
        for (clock = 1; clock <= frames; ++clock) driver->step();
        return listener->events;
    }
};

TEST_F(ArmatureTest, EffectAndCompleteFireOnTheirFramesAtEachSpeed) {
    // "Attack1": 20 frames at 60 fps, "effect" on frame 12, no loop.
    struct Case {
        float speed;
        int effectFrame;
        int completeFrame;
    };
    // The expected steps are the authored frames divided by the speed: at 0.8, 12 / 0.8 = 15 and
    // 20 / 0.8 = 25; at 2.0 they are 6 and 10.
    for (const Case& c : {Case{1.0f, 12, 20}, Case{0.8f, 15, 25}, Case{2.0f, 6, 10}}) {
        SCOPED_TRACE(c.speed);
        Armature* a = addHero();
        auto events = run(a, "Attack1", c.speed, 40);
        std::vector<Recorded> expected = {{1, "start:Attack1"},
                                          {c.effectFrame, "frame:effect@boneWeapon#12"},
                                          {c.completeFrame, "complete:Attack1"}};
        EXPECT_EQ(events, expected);
        EXPECT_TRUE(a->getAnimation()->isComplete());
        EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "") << "a finished movement is not current";
        // Leaves the scene empty for the next speed, so each case steps a single armature.
        a->removeFromParent();
    }
}

TEST_F(ArmatureTest, LoopingMovementReportsEveryLapAndKeepsItsFrameEvents) {
    Armature* a = addHero();
    auto events = run(a, "Run", 1.0f, 21);  // 10 frames, "step" on frame 5
    // The event at step 15 still reports origin frame 5, because that number counts within the
    // lap. Step 21 opens a third lap and adds nothing.
    std::vector<Recorded> expected = {{1, "start:Run"},
                                      {5, "frame:step@boneBody#5"},
                                      {10, "loopComplete:Run"},
                                      {15, "frame:step@boneBody#5"},
                                      {20, "loopComplete:Run"}};
    EXPECT_EQ(events, expected);
    EXPECT_TRUE(a->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, PauseHoldsTheClockAndAnArmatureOutsideTheSceneDoesNotAdvance) {
    Armature* a = addHero();
    int completes = 0;
    a->getAnimation()->setMovementEventCallback([&](Armature*, MovementEventType t, const std::string&) {
        if (t == MovementEventType::COMPLETE) ++completes;
    });
    a->getAnimation()->play("Attack1");
    // Stops halfway through the 20 frames. The 30 paused steps would be enough to finish, so a
    // count of 0 shows that the clock stood still, and the last 10 steps show that it went on from
    // where it stopped.
    driver->step(10);
    a->getAnimation()->pause();
    driver->step(30);
    EXPECT_EQ(completes, 0);
    a->getAnimation()->resume();
    driver->step(10);
    EXPECT_EQ(completes, 1);
    // Battle units pause the whole node (its scheduler and actions), not only the animation.
    a->getAnimation()->play("Attack1");
    driver->step(10);
    // The same 10, 30, 10 pattern as above; the animation itself is not paused here, so the stop
    // has to come from the node.
    a->pauseSchedulerAndActions();
    driver->step(30);
    EXPECT_EQ(completes, 1);
    a->resumeSchedulerAndActions();
    driver->step(10);
    EXPECT_EQ(completes, 2);

    Armature* away = Armature::create("Hero");
    // With no parent to hold it, the armature needs this reference to survive the steps.
    engine::RefPtr<Armature> keep(away);
    away->getAnimation()->play("Attack1");
    // 30 steps would complete the 20 frames if being in the scene were not required.
    driver->step(30);
    EXPECT_FALSE(away->getAnimation()->isComplete());
}

TEST_F(ArmatureTest, AnArmatureWithNothingToStepSleepsUntilItsAnimationHasWorkAgain) {
    auto* scheduler = driver->director().getScheduler();
    Armature* a = addHero();
    // Nothing has been played yet, so there is nothing to step even though the armature is in the
    // running scene.
    EXPECT_TRUE(scheduler->isUpdateAsleep(a));
    // The handler counts completions alone and replays on the first one, so the movement runs
    // twice and then stops for good.
    int completes = 0;
    a->getAnimation()->setMovementEventCallback([&](Armature* self, MovementEventType t, const std::string&) {
        // A replay from the complete handler wakes it at once: the next step starts the movement.
        if (t == MovementEventType::COMPLETE && ++completes == 1) self->getAnimation()->play("Attack1");
    });
    a->getAnimation()->play("Attack1");
    // play() has to wake the armature itself, since a sleeping one gets no update in which it
    // could notice the new movement.
    EXPECT_FALSE(scheduler->isUpdateAsleep(a));
    driver->step(20);
    EXPECT_EQ(completes, 1);
    // The movement has just ended, but the handler's replay came during that same step, so falling
    // asleep afterwards must not undo it.
    EXPECT_FALSE(scheduler->isUpdateAsleep(a));
    driver->step(20);
    EXPECT_EQ(completes, 2);
    EXPECT_TRUE(scheduler->isUpdateAsleep(a));
    a->getAnimation()->play("Run");
    // Paused before a single step, the movement is current but has nothing to advance, which
    // counts as asleep.
    a->getAnimation()->pause();
    EXPECT_TRUE(scheduler->isUpdateAsleep(a));
    a->getAnimation()->resume();
    EXPECT_FALSE(scheduler->isUpdateAsleep(a));
    // Taken out while playing and stopped outside the scene: it comes back asleep.
    engine::RefPtr<Armature> keep(a);
    // The reference above keeps the armature alive through both removals, when the scene lets go
    // of it.
    a->removeFromParent();
    a->getAnimation()->stop();
    scene->addChild(a);
    EXPECT_TRUE(scheduler->isUpdateAsleep(a));
    // Taken out while stopped and played outside: it comes back awake and steps.
    a->removeFromParent();
    a->getAnimation()->play("Attack1");
    scene->addChild(a);
    EXPECT_FALSE(scheduler->isUpdateAsleep(a));
    // The handler is still attached, but this raises the count from 2 to 3, so it doesn't replay
    // again.
    driver->step(20);
    EXPECT_EQ(completes, 3);
}

TEST_F(ArmatureTest, HandlerThatReplaysFromCompleteStartsTheNewMovementCleanly) {
    Armature* a = addHero();
    std::vector<std::string> seen;
    a->getAnimation()->setMovementEventCallback(
        [&](Armature* arm, MovementEventType t, const std::string& id) {
            // Entries start with the enum's number: "0Attack1" is a start and "1Attack1" a
            // completion.
            seen.push_back(std::to_string(static_cast<int>(t)) + id);
            if (t == MovementEventType::COMPLETE) arm->getAnimation()->play("Idle");
        });
    a->getAnimation()->play("Attack1");
    // 20 steps finish Attack1, and one more lets Idle report its start. If the finished movement
    // were cleaned up after the handler ran, it would wipe out Idle, and the current ID would be
    // empty.
    driver->step(21);
    EXPECT_EQ(seen, (std::vector<std::string>{"0Attack1", "1Attack1", "0Idle"}));
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "Idle");
}

TEST_F(ArmatureTest, DestroyedHandlerTargetIsNeverCalled) {
    Armature* a = addHero();
    int clock = 0;
    // Not handed to the autorelease pool, so the test owns the sole reference and release() below
    // destroys the listener at once.
    auto* listener = new Listener();
    listener->clock = &clock;
    a->getAnimation()->setFrameEventCallFunc(listener, engine::frame_event_fn(&Listener::onFrame));
    a->getAnimation()->play("Attack1");
    listener->release();
    // The "effect" event is due on frame 12, so these steps do reach the point where the dead
    // target would be called.
    driver->step(20);  // ASan reports a call into the freed listener
    SUCCEED();
}

TEST_F(ArmatureTest, BoneRectangleFollowsTheArmatureWhenMirrored) {
    Armature* a = addHero();
    engine::Bone* body = a->getBone("boneBody");
    ASSERT_NE(body, nullptr);
    engine::Node* display = body->getDisplayRenderNode();
    ASSERT_NE(display, nullptr);
    // The display box is in the armature's own space: 40 x 60 centred on (0, 40).
    EXPECT_EQ(display->boundingBox(), engine::Rect(-20, 10, 40, 60));

    // The game's rule: world origin of the box, minus the width when mirrored.
    auto mapRect = [&](Armature* arm) {
        engine::Rect box = display->boundingBox();
        engine::Vec2 w = arm->convertToWorldSpace(box.origin);
        // Mirroring turns the box's left edge into its right edge. For the body, -20 maps to 300 +
        // 20 = 320, and taking off the width of 40 gives 280 again.
        float x = arm->getScaleX() > 0 ? w.x : w.x - box.size.width;
        return engine::Rect(x, w.y, box.size.width, box.size.height);
    };
    EXPECT_EQ(mapRect(a), engine::Rect(280, 110, 40, 60));
    EXPECT_EQ(body->getDisplayWorldBoundingBox(), engine::Rect(280, 110, 40, 60));

    a->setScaleX(-1);
    EXPECT_EQ(mapRect(a), engine::Rect(280, 110, 40, 60));  // the body is centred: same place
    // Unlike the body, this box lies off centre and so shows the mirroring: its span of 25 to 55
    // becomes 300 - 55 = 245 to 275.
    engine::Bone* weapon = a->getBone("boneWeapon");
    // Weapon box (25, 40, 30, 10) in armature space; mirrored it lies left of the armature.
    EXPECT_EQ(weapon->getDisplayWorldBoundingBox(), engine::Rect(245, 140, 30, 10));
    // The rectangle must follow a move made after it was first measured: 500 - 55 = 445.
    a->setPosition(500, 100);
    EXPECT_EQ(weapon->getDisplayWorldBoundingBox(), engine::Rect(445, 140, 30, 10));
}

TEST_F(ArmatureTest, BoneDisplayMovesWithItsKeyframes) {
    Armature* a = addHero();
    engine::Node* weapon = a->getBone("boneWeapon")->getDisplayRenderNode();
    a->getAnimation()->play("Attack1");
    driver->step(5);  // halfway to the keyframe at 10 (+10 x)
    // Offsets are blended linearly between keyframes and added to the bone's rest position of 25.
    // The node fetched before play() is the one that moves.
    EXPECT_NEAR(weapon->getPositionX(), 25 + 5, 1e-3);
    driver->step(5);
    EXPECT_NEAR(weapon->getPositionX(), 25 + 10, 1e-3);
}

TEST_F(ArmatureTest, BoundingBoxUnitesTheDisplaysInTheParentSpace) {
    Armature* a = addHero();
    // body (-20,10)-(20,70), head (-15,70)-(15,100), weapon (25,40)-(55,50)
    EXPECT_EQ(a->getLocalBoundingBox(), engine::Rect(-20, 10, 75, 90));
    EXPECT_EQ(a->getBoundingBox(), engine::Rect(280, 110, 75, 90));
    // The union spans x from -20 to 55 and y from 10 to 100, hence 75 by 90. Mirrored at 300, x
    // runs from 245 to 320: the same width from another origin.
    a->setScaleX(-1);
    EXPECT_EQ(a->getBoundingBox(), engine::Rect(245, 110, 75, 90));
}

TEST_F(ArmatureTest, ChildArmatureBoneAndDisplayChange) {
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/Sword/Sword.ExportJson");
    Armature* a = addHero();
    engine::Bone* bone = engine::Bone::create("boneSword");
    Armature* sword = Armature::create("Sword");
    ASSERT_NE(sword, nullptr);
    bone->addDisplay(sword, 0);
    ASSERT_TRUE(a->addBone(bone, "boneWeapon"));
    EXPECT_FALSE(a->addBone(engine::Bone::create("boneSword"), ""));  // names are unique
    EXPECT_EQ(bone->getChildArmature(), sword);
    // The child armature hangs directly under the outer armature in the node tree; the link
    // between bones is kept separately and checked below.
    EXPECT_EQ(sword->getParent(), a);
    EXPECT_EQ(bone->getParentBone(), a->getBone("boneWeapon"));

    engine::Bone* head = a->getBone("boneHead");
    engine::Node* helmet = engine::Sprite::create();
    helmet->setContentSize(engine::Size(50, 20));
    // Slot 1 sits beside the head's existing display. Adding to it doesn't matter for what is
    // shown until the index is changed.
    head->addDisplay(helmet, 1);
    head->changeDisplayWithIndex(1, true);
    EXPECT_EQ(head->getDisplayRenderNode(), helmet);
    EXPECT_EQ(helmet->getParent(), a);
    // Index -1 shows nothing: the current display is taken out of the armature.
    head->changeDisplayWithIndex(-1, true);
    EXPECT_EQ(head->getDisplayRenderNode(), nullptr);
    EXPECT_EQ(helmet->getParent(), nullptr);
}

TEST_F(ArmatureTest, UnknownNamesAndBrokenFilesAreHarmless) {
    engine::LogCapture logs;
    EXPECT_EQ(Armature::create("Nobody"), nullptr);
    Armature* a = addHero();
    a->getAnimation()->play("NoSuchMove");
    a->getAnimation()->playWithIndex(99);
    // A failed play leaves no current movement behind, whether it was asked for by name or by
    // index.
    EXPECT_EQ(a->getAnimation()->getCurrentMovementID(), "");
    EXPECT_EQ(a->getBone("noBone"), nullptr);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("ani/Missing/Missing.ExportJson");
    EXPECT_TRUE(logs.contains("Nobody"));
    EXPECT_TRUE(logs.contains("NoSuchMove"));
    EXPECT_TRUE(logs.contains("Missing.ExportJson"));

    std::vector<engine::ArmatureData> arms;
    std::vector<engine::AnimationData> anims;
    // The two inputs fail differently: the first is valid JSON with a number where a list belongs,
    // the second doesn't parse at all. Both must be reported by the return value.
    EXPECT_FALSE(engine::parseArmatureDescription("{\"armatures\": 5}", arms, anims));
    EXPECT_FALSE(engine::parseArmatureDescription("not json", arms, anims));
}

TEST_F(ArmatureTest, DescriptionWithWrongTypesAndASelfContainingArmatureIsHarmless) {
    engine::LogCapture logs;
    auto* mgr = engine::ArmatureDataManager::getInstance();
    mgr->addArmatureFileInfo("bad/wrongtypes.ExportJson");
    // Wrong types in the file must not cost the usable entries in it, as the rest of the test
    // needs both "Nest" and "Odd".
    ASSERT_TRUE(mgr->hasArmature("Nest"));

    // Its only child display is itself: built once, the inner display falls back to an empty sprite.
    Armature* nest = Armature::create("Nest");
    ASSERT_NE(nest, nullptr);
    EXPECT_EQ(nest->getBone("self")->getChildArmature(), nullptr);
    EXPECT_TRUE(logs.contains("contains itself"));

    const engine::AnimationData* anim = mgr->getAnimationData("Odd");
    ASSERT_NE(anim, nullptr);
    // Sizes are asserted before indexing, so a mismatch ends the test and doesn't read past the
    // end of the vector.
    ASSERT_EQ(anim->movements.size(), 2u);
    const engine::MovementData& spin = anim->movements[0];
    EXPECT_EQ(spin.duration, INT_MAX);
    EXPECT_TRUE(spin.loop);
    ASSERT_EQ(spin.events.size(), 1u);
    EXPECT_EQ(spin.events[0].frame, 0);

    // The file's frame rate is absurd: a step reports a bounded number of laps and returns.
    Armature* odd = Armature::create("Odd");
    ASSERT_NE(odd, nullptr);
    scene->addChild(odd);
    int laps = 0;
    odd->getAnimation()->setMovementEventCallback([&](Armature*, MovementEventType t, const std::string&) {
        if (t == MovementEventType::LOOP_COMPLETE) ++laps;
    });
    odd->getAnimation()->play("Tick");
    driver->step();
    driver->step();
    EXPECT_GT(laps, 0);
    // The limit covers both steps together. Without one, a step would try to report every lap that
    // the frame rate implies.
    EXPECT_LE(laps, 200);
    EXPECT_TRUE(odd->getAnimation()->isPlaying());
}

TEST_F(ArmatureTest, ProbesFireEventsAtOnceAndSheetsRegisterOncePerPath) {
    Armature* a = addHero();
    std::vector<std::string> got;
    a->getAnimation()->setFrameEventCallback(
        [&](engine::Bone* b, const std::string& n, int, int) { got.push_back(n + "@" + b->getName()); });
    a->getAnimation()->setMovementEventCallback([&](Armature*, MovementEventType t, const std::string&) {
        got.push_back(std::to_string(static_cast<int>(t)));
    });
    // No movement is playing and no step is taken; the probes call the handlers directly, so the
    // entries are there as soon as they return.
    engine::testing::fireFrameEvent(a, "effect", "boneWeapon");
    engine::testing::fireMovementEvent(a, MovementEventType::COMPLETE);
    EXPECT_EQ(got, (std::vector<std::string>{"effect@boneWeapon", "1"}));

    auto* mgr = engine::ArmatureDataManager::getInstance();
    // SetUp already registered these same three paths, so the count of sheets has to stay at 1.
    mgr->addArmatureFileInfo("ani/Hero/Hero0.png", "ani/Hero/Hero0.plist", "ani/Hero/Hero.ExportJson");
    EXPECT_EQ(mgr->getRegisteredSheets().size(), 1u);
    EXPECT_NE(engine::SpriteFrameCache::getInstance()->spriteFrameByName("Hero/body.png"), nullptr);
    // Playing starts before the description is removed, so the rest of the movement runs without
    // the manager's data.
    a->getAnimation()->play("Attack1");
    mgr->removeArmatureFileInfo("ani/Hero/Hero.ExportJson");
    EXPECT_FALSE(mgr->hasArmature("Hero"));
    EXPECT_EQ(engine::SpriteFrameCache::getInstance()->spriteFrameByName("Hero/body.png"), nullptr);
    // An armature still on screen keeps its own copy of the data and plays on.
    EXPECT_TRUE(engine::testing::stepUntilMovementComplete(*driver, a, 30));
}

}  // namespace

namespace {

// The straightforward pose of one keyed bone at a playhead, searched afresh every time: what each
// frame's pose must equal however the armature keeps its place between frames.
struct Pose {
    // The defaults are the pose of a bone that no movement has keyed yet: first display, no
    // offset.
    int display = 0;
    engine::Vec2 offset;
};

// The keys must be non-empty and in ascending frame order: front() is read unchecked, and the
// search stops at the first key beyond the playhead.
Pose referencePose(const std::vector<engine::BoneKeyFrame>& keys, double playhead) {
    const engine::BoneKeyFrame* before = &keys.front();
    const engine::BoneKeyFrame* after = nullptr;
    for (const auto& k : keys) {
        // The tolerance absorbs rounding in a playhead built up from fractional steps: 4.99995
        // already counts as having reached a key at frame 5.
        if (k.frame <= playhead + 1e-4) {
            before = &k;
        } else {
            after = &k;
            break;
        }
    }
    Pose p{before->display, before->offset};
    // Past the last key there is no next one, so its offset holds. Before the first key, both
    // pointers are that key, and the frame comparison avoids dividing by zero. The last condition
    // stops t going negative when the tolerance let the playhead count as arrived.
    if (after && after->frame > before->frame && playhead > before->frame) {
        // With keys at 0 and 10 and the playhead at 5, t is 0.5 and the offset lies halfway. The
        // display is not blended; it stays that of the earlier key until the next is reached.
        const float t = static_cast<float>((playhead - before->frame) / (after->frame - before->frame));
        p.offset = before->offset + (after->offset - before->offset) * t;
    }
    return p;
}

// Two armatures go through the same steps: one whose bones were all handed out (posed on every
// step), checked frame by frame against the fresh search, and one nobody looks into, which must
// switch displays on the same frames and measure the same whenever it is measured.
TEST_F(ArmatureTest, EveryFramesPoseEqualsOneSearchedAfreshAndAnUnwatchedArmatureMeasuresTheSame) {
    auto* mgr = engine::ArmatureDataManager::getInstance();
    mgr->addArmatureFileInfo("ani/Dancer/Dancer.ExportJson");
    Armature* a = Armature::create("Dancer");
    Armature* quiet = Armature::create("Dancer");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(quiet, nullptr);
    scene->addChild(a);
    scene->addChild(quiet);
    const engine::AnimationData* anim = mgr->getAnimationData("Dancer");
    ASSERT_NE(anim, nullptr);

    // What every bone must show: keyed bones follow the movement, the others keep their last pose.
    std::map<std::string, Pose> expected;
    // Entries carry over from one check to the next, which is how a bone that the current movement
    // doesn't key is expected to keep its last pose.
    for (const auto& b : a->getBones()) expected[b->getName()] = Pose{};
    int frame = 0;
    // The movement last played: one that has finished is no longer current, yet keeps its pose.
    std::string played;
    // An ASSERT in here leaves just this lambda, so a failure is recorded but the test goes on to
    // its next steps.
    auto check = [&](const std::string& when, bool measure = true) {
        SCOPED_TRACE(when);
        const engine::MovementData* m = anim->movement(played);
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(quiet->getBones().size(), a->getBones().size());
        for (const auto& b : a->getBones()) {
            Pose& want = expected[b->getName()];
            if (auto keys = m->bones.find(b->getName()); keys != m->bones.end()) {
                // The playhead is read from the watched armature and the result applied to both,
                // which holds because they get the same calls and the same steps.
                want = referencePose(keys->second, a->getAnimation()->getCurrentFrame());
                // A key may name a display that the bone doesn't have; nothing is shown then,
                // which the bone reports as -1.
                if (want.display >= static_cast<int>(b->getDisplayCount())) want.display = -1;
            }
            SCOPED_TRACE(b->getName());
            ASSERT_EQ(b->getDisplayIndex(), want.display);
            // The quiet armature is asked for its index, not its display node: fetching the node
            // would be looking into it, which this test puts off until the end.
            ASSERT_EQ(quiet->getBone(b->getName())->getDisplayIndex(), want.display);
            engine::Node* shown = b->getDisplayRenderNode();
            if (want.display < 0) {
                EXPECT_EQ(shown, nullptr);
                continue;
            }
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->getParent(), a);
            // The offset is relative to the bone's base position, read anew here so that a later
            // change of base is covered.
            EXPECT_NEAR(shown->getPositionX(), b->getBasePosition().x + want.offset.x, 1e-3);
            EXPECT_NEAR(shown->getPositionY(), b->getBasePosition().y + want.offset.y, 1e-3);
        }
        EXPECT_EQ(quiet->getChildrenCount(), a->getChildrenCount());
        // The counter moves on calls that don't ask for a measurement, so one stepped check in 7
        // measures. The gaps let the quiet armature go several frames unmeasured and then have to
        // give the right box at once.
        if (measure || ++frame % 7 == 0) {
            EXPECT_EQ(quiet->getLocalBoundingBox(), a->getLocalBoundingBox());
        }
    };
    auto both = [&](auto&& fn) {
        fn(a);
        fn(quiet);
    };
    auto steps = [&](int frames, const std::string& what) {
        for (int i = 1; i <= frames; ++i) {
            driver->step();
            // Passes false so that stepping leaves most frames unmeasured; the checks made
            // directly after a call do measure.
            check(what + " frame " + std::to_string(i), false);
        }
    };

    // Set before each check that follows a play, since the expected pose is looked up under this
    // name.
    played = "Spin";
    both([](Armature* x) { x->getAnimation()->play("Spin"); });
    check("play");
    steps(37, "laps at speed 1");
    // Shown by hand between keyframes: the next step puts the keyed display back.
    both([](Armature* x) { x->getBone("boneArm")->changeDisplayWithIndex(0, true); });
    // Confirms that the change by hand took effect; otherwise the steps that follow would pass
    // without testing anything.
    ASSERT_EQ(quiet->getBone("boneArm")->getDisplayIndex(), 0);
    steps(3, "after a display shown by hand");
    // The playhead now moves 2.5 frames a step, so it can jump over a keyframe without landing on
    // it.
    both([](Armature* x) { x->getAnimation()->setSpeedScale(2.5f); });
    steps(9, "speed 2.5");
    played = "Spin";
    both([](Armature* x) { x->getAnimation()->play("Spin"); });  // the same movement, from frame 0
    check("replay");
    steps(11, "replayed");

    both([&](Armature* x) {
        // Each armature gets its own bone and sprite, as a node can have one parent at a time.
        engine::Bone* hand = engine::Bone::create("boneHand");
        engine::Sprite* glove = engine::Sprite::create();
        glove->setContentSize(engine::Size(8, 8));
        hand->addDisplay(glove, -1);
        ASSERT_TRUE(x->addBone(hand, "boneArm"));
    });
    // Gives the new bone the starting pose; if the movement keys it, the next check replaces this.
    expected["boneHand"] = Pose{};
    steps(5, "with a bone added");

    played = "Kick";
    both([](Armature* x) {
        x->getAnimation()->setSpeedScale(1);
        x->getAnimation()->play("Kick");  // keys only the leg: arm and hand keep their last pose
    });
    check("kick");
    steps(15, "kick to its end and past");
    EXPECT_TRUE(a->getAnimation()->isComplete());

    played = "Spin";
    both([](Armature* x) {
        x->getAnimation()->setSpeedScale(0.3f);
        x->getAnimation()->play("Spin");
        // The bone goes after play() but before any step, so the movement starts on a skeleton
        // that has changed since it was chosen.
        x->removeBone(x->getBone("boneLeg"), false);
    });
    expected.erase("boneLeg");
    steps(5, "slow, with a bone removed");
    both([](Armature* x) { x->getBone("boneArm")->changeDisplayWithIndex(1, true); });
    ASSERT_EQ(quiet->getBone("boneArm")->getDisplayIndex(), 1);
    // At 0.3 frames a step, 48 steps move the playhead about 14.4 frames, so many steps in a row
    // fall between the same two keyframes.
    steps(48, "slow, after a display shown by hand");
    // Moves the arm's rest position in the middle of the movement; the offsets must then be added
    // to (3, 30) from the next step on.
    both([](Armature* x) { x->getBone("boneArm")->setBasePosition(engine::Vec2(3, 30)); });
    steps(4, "arm moved");

    // Looked into at last, the quiet armature's displays stand where the watched one's do.
    for (const auto& b : a->getBones()) {
        SCOPED_TRACE(b->getName());
        engine::Node* mine = quiet->getBone(b->getName())->getDisplayRenderNode();
        engine::Node* theirs = b->getDisplayRenderNode();
        // Either both bones show something or neither does; the positions are compared just in the
        // first case.
        ASSERT_EQ(mine == nullptr, theirs == nullptr);
        if (mine) {
            EXPECT_EQ(mine->getPosition(), theirs->getPosition());
        }
    }
}

}  // namespace
