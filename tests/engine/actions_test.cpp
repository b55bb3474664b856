/*
 * Runs actions on a node inside a live scene, one simulated frame at a time, and checks the frame
 * on which they take effect. The fixture places a fresh node in a running scene; a default driver
 * step is 1/60 s, so 0.5 s means 30 frames. Nodes and actions start out owned by a pool that
 * drains at the end of a frame, so a test that carries an unattached one across a step holds its
 * own reference. Later tests change the tree or the action list from inside callbacks, and the
 * easing curves are checked as plain functions.
 */
#include <gtest/gtest.h>

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/testing/Driver.h"

namespace {

using engine::Node;
using engine::Vec2;
using engine::testing::Driver;

class ActionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = engine::SceneNode::create();
        node = Node::create();
        // The node must have a parent before the first frame is stepped, because the pool drain
        // ending that frame would free it otherwise.
        scene->addChild(node);
        driver.run(scene);  // one frame already stepped
    }
    Driver driver;
    // Both pointers are borrowed: the node stays alive through its parent, and the scene through
    // the director that runs it.
    engine::SceneNode* scene = nullptr;
    Node* node = nullptr;
};

// Frame after which each action has just finished, stepping 1/60 s from the frame it was started.
struct TimingCase {
    const char* name;
    // A factory, not a ready action: one built with the table would belong to the pool and be gone
    // after the first case's first step.
    std::function<engine::Action*()> make;
    // The duration in frames, rounded up: 0.1 s + 0.08 s is 10.8 frames, so that sequence ends on
    // frame 11. A Spawn counts its longest member, and Repeat multiplies: 3 x 0.25 s is 45 frames.
    int framesToFinish;
};

// Brackets the finish from both sides: the action must still be listed one frame before the
// expected one and be gone right after it.
TEST_F(ActionsTest, ActionsFinishOnTheirLastFrame) {
    const TimingCase cases[] = {
        {"ScaleTo 0.2 then 0.2 (a pop)",
         [] {
             return engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f),
                                             engine::ScaleTo::create(0.2f, 1.0f));
         },
         24},
        {"eased pop",
         [] {
             return engine::Sequence::create(
                 engine::EaseSineInOut::create(engine::ScaleTo::create(0.2f, 1.1f)),
                 engine::EaseSineOut::create(engine::ScaleTo::create(0.2f, 1.0f)));
         },
         24},
        {"shrink 0.1 then 0.08",
         [] {
             return engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.2f),
                                             engine::ScaleTo::create(0.08f, 0.1f));
         },
         11},
        {"MoveBy 0.5", [] { return engine::MoveBy::create(0.5f, Vec2(100, 0)); }, 30},
        {"Spawn of 0.5 and 1.0",
         [] {
             return engine::Spawn::create(engine::MoveBy::create(0.5f, Vec2(0, 200)),
                                          engine::FadeOut::create(1.0f));
         },
         60},
        {"Repeat 3 x 0.25", [] { return engine::Repeat::create(engine::RotateBy::create(0.25f, 90), 3); },
         45},
        {"JumpBy 0.1", [] { return engine::JumpBy::create(0.1f, Vec2(-50, 0), 80, 2); }, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed expectation does not end the loop, so a leftover action from one case would
        // otherwise be counted in the next.
        node->stopAllActions();
        // ScaleTo starts from the current scale, and an earlier case leaves the node at 0.1.
        node->setScale(1.0f);
        node->runAction(c.make());
        driver.step(c.framesToFinish - 1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "finished early";
        driver.step(1);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "not finished";
    }
}

// The end values are compared within a few float steps, so an action has to land on its target and
// not merely come close. Each half lasts 0.2 s, or 12 frames, which puts the peak of 1.1 on frame
// 12 and the rest value on frame 24.
TEST_F(ActionsTest, PopEndsAtExactScalesAndPassesThroughPeak) {
    node->setScale(0.1f);
    node->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.2f, 1.1f), engine::ScaleTo::create(0.2f, 1.0f)));
    driver.step(12);
    EXPECT_FLOAT_EQ(node->getScale(), 1.1f);
    driver.step(12);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.0f);
}

TEST_F(ActionsTest, CallFuncInSequenceFiresOnceOnItsFrame) {
    int calls = 0;
    uint64_t firedAt = 0;
    // Frames are counted relative to this point, since the fixture has already stepped one.
    const uint64_t start = driver.director().getTotalFrames();
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([&] {
                                                 ++calls;
                                                 firedAt = driver.director().getTotalFrames() - start;
                                             }),
                                             engine::DelayTime::create(0.5f)));
    // Two seconds, twice the length of the sequence, so that a second firing would show up in the
    // count.
    driver.step(120);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(firedAt, 30u);
}

// The beats must not drift over ten seconds: 0.25 s is 15 frames, so 600 frames hold 40 beats, on
// frames 15, 30, 45 and so on up to 600. Losing a little time at each restart would push the later
// beats off these frames.
TEST_F(ActionsTest, RepeatForeverWithCallFuncKeepsItsBeat) {
    std::vector<uint64_t> frames;
    const uint64_t start = driver.director().getTotalFrames();
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.25f),
        engine::CallFunc::create([&] { frames.push_back(driver.director().getTotalFrames() - start); }))));
    driver.step(60 * 10);
    ASSERT_EQ(frames.size(), 40u);
    for (std::size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(frames[i], 15 * (i + 1)) << "beat " << i;
}

TEST_F(ActionsTest, RepeatForeverCarriesOvershootAcrossUnevenFrames) {
    int beats = 0;
    node->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::CallFunc::create([&] { ++beats; }))));
    // 7 ms frames do not divide 100 ms; the count must still follow elapsed time.
    for (int i = 0; i < 999; ++i) driver.director().mainLoop(0.007);
    EXPECT_EQ(beats, 69);
}

// Compares the curves with known values at the quarter points and pins both ends to 0 and 1. The
// ends have the tighter tolerance: the bare power 2^(10(t-1)) behind expoIn gives about 0.00098 at
// t = 0, which would fail, so that end has to be exact.
TEST(Ease, CurvesAtKeyPoints) {
    struct Case {
        const char* name;
        // Holds curves that take progress alone; those with a further parameter are checked after
        // the loop.
        float (*fn)(float);
        float at25, at50, at75;
    };
    const Case cases[] = {
        {"sineIn", engine::ease::sineIn, 0.0761205f, 0.2928932f, 0.6173166f},
        {"sineOut", engine::ease::sineOut, 0.3826834f, 0.7071068f, 0.9238795f},
        {"sineInOut", engine::ease::sineInOut, 0.1464466f, 0.5f, 0.8535534f},
        {"expoIn", engine::ease::expoIn, 0.0055243f, 0.03125f, 0.1767767f},
        {"expoOut", engine::ease::expoOut, 0.8232233f, 0.96875f, 0.9944757f},
        {"backOut", engine::ease::backOut, 0.8174098f, 1.0876975f, 1.0641366f},
        {"bounceOut", engine::ease::bounceOut, 0.4726563f, 0.765625f, 0.9726563f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.fn(0), 0, 1e-5);
        EXPECT_NEAR(c.fn(1), 1, 1e-5);
        EXPECT_NEAR(c.fn(0.25f), c.at25, 1e-4);
        EXPECT_NEAR(c.fn(0.5f), c.at50, 1e-4);
        EXPECT_NEAR(c.fn(0.75f), c.at75, 1e-4);
    }
    // The first half doubles progress, raises it to the rate and halves the result: (2 x 0.25)^2 /
    // 2 = 0.125.
    EXPECT_NEAR(engine::ease::rateInOut(0.25f, 2), 0.125f, 1e-5);
    // The wave is shifted by a quarter of its period, 0.3 / 4 = 0.075. At t = 0.5 the sine is 0.5
    // and the decay 2^-5, so the curve stands at about 1.0156, a little past its target.
    EXPECT_NEAR(engine::ease::elasticOut(0.5f, 0.3f),
                1.0f + std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.075f) * 2 * 3.14159265f / 0.3f), 1e-4);
    // Back in-out overshoots below 0 early and above 1 late.
    EXPECT_LT(engine::ease::backInOut(0.1f), 0);
    EXPECT_GT(engine::ease::backInOut(0.9f), 1);
}

// The ease changes the progress handed to the inner move, not its length. Halfway through,
// expoIn(0.5) is 0.03125, so x is near 3.1 where a plain move would be at 50; the end point is
// still reached on frame 60.
TEST_F(ActionsTest, EaseReshapesProgressOfInnerAction) {
    node->setPosition(0, 0);
    node->runAction(engine::EaseExponentialIn::create(engine::MoveTo::create(1.0f, Vec2(100, 0))));
    driver.step(30);
    EXPECT_NEAR(node->getPositionX(), 100 * engine::ease::expoIn(0.5f), 0.01);
    driver.step(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

TEST_F(ActionsTest, NodeOutsideRunningSceneDoesNotAdvance) {
    Node* loose = Node::create();  // never added to the scene
    // Without a parent the node has just the pool's reference, which the first step would drop.
    engine::RefPtr<Node> hold(loose);
    loose->runAction(engine::MoveBy::create(0.5f, Vec2(100, 0)));
    driver.step(60);
    EXPECT_EQ(loose->getPositionX(), 0);
    // The action is waiting, not stopped, and has used up none of its time.
    EXPECT_EQ(loose->getNumberOfRunningActions(), 1u);

    // Once it joins the running scene the same action runs its full length.
    scene->addChild(loose);
    driver.step(29);
    EXPECT_LT(loose->getPositionX(), 100);
    driver.step(1);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 100);

    // Taken out again (without clean-up) it freezes.
    loose->runAction(engine::MoveBy::create(0.5f, Vec2(100, 0)));
    driver.step(10);
    float x = loose->getPositionX();
    // Passing false keeps the action on the node; a removal with clean-up would stop it, leaving
    // nothing to freeze.
    loose->removeFromParentAndCleanup(false);
    driver.step(30);
    EXPECT_EQ(loose->getPositionX(), x);
    // Not even when someone resumes it explicitly while it is out of the scene.
    loose->resumeSchedulerAndActions();
    driver.step(30);
    EXPECT_EQ(loose->getPositionX(), x);
}

// The removal also cleans the node up, so the sequence is stopped while it is still running its
// own callback. Both the node and the action have to last until that call returns.
TEST_F(ActionsTest, NodeRemovedInItsOwnCallbackStaysValidUntilFrameEnds) {
    Node* child = Node::create();
    child->setName("box");
    node->addChild(child);
    engine::WeakRef<Node> weak(child);
    std::string nameAfterRemoval;
    child->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFuncN::create([&](Node* n) {
                                     n->removeFromParent();
                                     // Still alive here: the parent's reference went to the pool. ASan guards
                                     // this read.
                                     nameAfterRemoval = n->getName();
                                 })));
    driver.step(6);
    EXPECT_EQ(nameAfterRemoval, "box");
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_FALSE(weak) << "the pool drain at the end of the frame frees it";
}

TEST_F(ActionsTest, RemoveSelfEndsTheSequence) {
    Node* child = Node::create();
    node->addChild(child);
    int after = 0;
    child->runAction(
        engine::Sequence::create(engine::RemoveSelf::create(), engine::CallFunc::create([&] { ++after; })));
    // RemoveSelf takes no time, so both parts could run in the first frame; the second step gives
    // a late callback a chance to show itself.
    driver.step(2);
    EXPECT_EQ(node->getChildrenCount(), 0u);
    EXPECT_EQ(after, 0) << "clean-up stopped the sequence";
}

// Has no create function, so new leaves the caller with the sole reference and one release
// destroys the object at once.
struct Counter : engine::Node {
    void hit() { ++hits; }
    int hits = 0;
};

TEST_F(ActionsTest, CallFuncDoesNotCallDestroyedTarget) {
    auto* c = new Counter();
    engine::WeakRef<Counter> weak(c);
    // The target is given without being retained: the release below destroys it although the
    // sequence still refers to it.
    node->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::CallFunc::create(c, engine::callfunc_fn(&Counter::hit))));
    c->release();
    ASSERT_FALSE(weak);
    driver.step(10);  // would crash under ASan if the dead target were called
    // The call is skipped, but the sequence still runs to its end and leaves the list.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, AKeptActionOutlivesItsDeadNodeAndRunsAgainElsewhere) {
    engine::RefPtr<engine::Action> kept(engine::MoveBy::create(0.1f, Vec2(60, 0)));
    Node* doomed = Node::create();  // never added: its action waits, then the pool takes the node
    doomed->runAction(kept.get());
    driver.step(1);
    // The dead node must be cleared from the action; a stale pointer here would be followed on the
    // next run.
    EXPECT_EQ(kept->getTarget(), nullptr);
    node->runAction(kept.get());
    // The earlier wait cost the action nothing, so it needs its full 0.1 s, six frames, to cover
    // 60 units on the second node.
    driver.step(6);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}

// Running and stopping change the list at once, so no frame is stepped here. After the stop the
// jump may already be freed, which is why it is looked up by tag and its pointer is not used
// again.
TEST_F(ActionsTest, TaggedActionsAndStopping) {
    auto* jump = engine::JumpBy::create(1.0f, Vec2(100, 0), 80, 2);
    jump->setTag(8008);
    node->runAction(jump);
    node->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360)));
    EXPECT_EQ(node->getActionByTag(8008), jump);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    node->stopActionByTag(8008);
    EXPECT_EQ(node->getActionByTag(8008), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The callback fires on frame 3 (0.05 s) and empties the list while the actions are being stepped.
// The callback after it, which takes no time and would run in the same frame, must not fire, and
// the unrelated move must go as well.
TEST_F(ActionsTest, StoppingAllActionsFromACallbackIsSafe) {
    int after = 0;
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.05f),
                                             engine::CallFunc::create([&] { node->stopAllActions(); }),
                                             engine::CallFunc::create([&] { ++after; })));
    node->runAction(engine::MoveBy::create(1.0f, Vec2(10, 0)));
    driver.step(10);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, BlinkRestoresVisibilityAndFadesTint) {
    node->runAction(engine::Blink::create(1.0f, 4));
    int hiddenFrames = 0;
    // Stops one frame short of the end, because the last frame is the one that must put visibility
    // back, whatever phase the blinking was in.
    for (int i = 0; i < 59; ++i) {
        driver.step();
        hiddenFrames += !node->isVisible();
    }
    EXPECT_GT(hiddenFrames, 20);
    driver.step();
    EXPECT_TRUE(node->isVisible());

    node->setOpacity(0);
    node->runAction(engine::FadeTo::create(1.0f, 170));
    node->runAction(engine::TintTo::create(0.5f, 255, 0, 0));
    // Set after the tint was started but before any frame, and the tint must still end on its own
    // target. It finishes on frame 30, and the colour then has to hold while the fade goes on to
    // frame 60.
    node->setColor(engine::Color3B::WHITE);
    driver.step(60);
    EXPECT_EQ(node->getOpacity(), 170);
    EXPECT_EQ(node->getColor(), engine::Color3B(255, 0, 0));
}

// Five points make four segments that share the 3 s lap equally, 45 frames each, whatever their
// length. The points are offsets from the starting position (200, 200), so one segment ends at
// (250, 200). After 180 frames the lap closes, and 90 more, two segments into the second lap, give
// (250, 230). A position error carried over between laps would show there.
TEST_F(ActionsTest, ClosedCardinalSplineReturnsToStartEachLap) {
    auto* pts = engine::PointArray::create({{0, 0}, {50, 0}, {50, 30}, {0, 30}, {0, 0}});
    node->setPosition(200, 200);
    node->runAction(engine::RepeatForever::create(engine::CardinalSplineBy::create(3.0f, pts, 1)));
    driver.step(45);  // a quarter lap: tension 1 walks the corners straight
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(250, 200), 0.5f)) << node->getPositionX();
    driver.step(135);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(200, 200), 0.5f));
    driver.step(90);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(250, 230), 0.5f));
}

}  // namespace

namespace {

// Enough targets drop out at once for the manager to sweep its list and move the rest; pausing,
// stopping and stepping must still reach the survivors' own actions.
TEST_F(ActionsTest, SurvivorsKeepTheirActionsWhenManyTargetsDropOut) {
    // Borrowed pointers: removed nodes are freed by the next step, so beyond that point the test
    // touches only indices 3, 70 and 99, which stay in the scene.
    std::vector<Node*> nodes;
    for (int i = 0; i < 100; ++i) {
        nodes.push_back(Node::create());
        scene->addChild(nodes.back());
        nodes.back()->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    }
    for (int i = 0; i < 100; ++i) {
        if (i == 3 || i == 70 || i == 99) continue;
        // Targets leave in both ways: 48 odd nodes stay in the scene but lose their action, and 49
        // even ones leave the scene altogether.
        if (i % 2) {
            nodes[i]->stopAllActions();
        } else {
            nodes[i]->removeFromParentAndCleanup(true);
        }
    }
    driver.step(6);  // swept; survivors are at 0.1 s
    EXPECT_FLOAT_EQ(nodes[3]->getPositionX(), 6);
    // One survivor is paused and another stopped after the sweep. Had a node kept a stale position
    // in the moved list, the call would hit some other node's action, and the distances below
    // would be wrong.
    nodes[70]->pauseSchedulerAndActions();
    nodes[99]->stopAllActions();
    driver.step(6);
    EXPECT_FLOAT_EQ(nodes[3]->getPositionX(), 12);
    EXPECT_FLOAT_EQ(nodes[70]->getPositionX(), 6);
    EXPECT_FLOAT_EQ(nodes[99]->getPositionX(), 6);
    EXPECT_EQ(nodes[99]->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(nodes[70]->getNumberOfRunningActions(), 1u);
    nodes[70]->resumeSchedulerAndActions();
    // The paused move picks up where it was, from 6 to 12, while node 3 has run on without a break
    // to 18.
    driver.step(6);
    EXPECT_FLOAT_EQ(nodes[70]->getPositionX(), 12);
    EXPECT_FLOAT_EQ(nodes[3]->getPositionX(), 18);
}

}  // namespace
