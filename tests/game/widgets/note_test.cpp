/*
 * Checks where tooltip bubbles and notices appear, how they fade and when they go away. The slide
 * tests give a Note its content, show it beside a target and compare its position before and after
 * the slide. Content has to be set before showNote, since size and side come from setContent. The
 * notice test follows two NoticeLabels through weak references to see when they are destroyed.
 */
#include <gtest/gtest.h>

#include "Views/Supports/Note.h"
#include "Views/Supports/NoticeLabel.h"
#include "WidgetsFixture.h"

using namespace widgets_test;

namespace {

// Start and end positions of the bubble for one side of the target. Each start lies 80 points
// further from the target than its end, for example y 360 against 280 on top.
struct SlideCase {
    NoteLocation location;
    engine::Vec2 start;
    engine::Vec2 end;
};

class NoteSlideTest : public WidgetsTest, public ::testing::WithParamInterface<SlideCase> {
  protected:
    // A 100 x 40 target at (300, 200) and a 120 x 60 bubble, both in the scene.
    void SetUp() override {
        WidgetsTest::SetUp();
        target = engine::Node::create();
        target->setPosition(engine::Vec2(300, 200));
        target->setContentSize(engine::Size(100, 40));
        scene->addChild(target);
        note = Note::createNote();
        scene->addChild(note);
    }
    engine::Node* target = nullptr;
    Note* note = nullptr;
};

TEST_P(NoteSlideTest, StartsShortOfItsPlaceAndSlidesIn) {
    const SlideCase& c = GetParam();
    note->setContent("hello", engine::Size(120, 60), c.location, engine::Color3B(10, 20, 30));
    EXPECT_EQ(note->getOpacity(), 0);
    EXPECT_EQ(note->getTextLabel()->getColor(), engine::Color3B(10, 20, 30));
    // The text area is smaller than the 120 x 60 bubble, by 14 in width and 10 in height.
    EXPECT_EQ(note->getTextLabel()->getDimensions(), engine::Size(106, 50));
    note->showNote(target);
    // Positions are compared with a small tolerance because they come out of float arithmetic.
    EXPECT_TRUE(note->getPosition().fuzzyEquals(c.start, 1e-3f));
    driver.advance(0.2);
    EXPECT_TRUE(note->getPosition().fuzzyEquals(c.end, 1e-3f))
        << note->getPosition().x << "," << note->getPosition().y;
    EXPECT_EQ(note->getOpacity(), 255);
    EXPECT_EQ(note->getTextLabel()->getOpacity(), 255);
}

// The left end is x = 300 - 60 - 10 = 230 and the right end x = 400 + 60 + 10 = 470: half the
// bubble plus a gap of 10. Below, the bubble is centred at x 350, while on top it stands 35
// further left, at 315. With no side given it stays at the origin and only fades in.
INSTANTIATE_TEST_SUITE_P(Sides, NoteSlideTest,
                         ::testing::Values(SlideCase{eNoteLocationTop, {315, 360}, {315, 280}},
                                           SlideCase{eNoteLocationBottom, {350, 80}, {350, 160}},
                                           SlideCase{eNoteLocationLeft, {150, 220}, {230, 220}},
                                           SlideCase{eNoteLocationRight, {550, 220}, {470, 220}},
                                           SlideCase{eNoteLocationNone, {0, 0}, {0, 0}}));

// The bubble stands beside the target on screen, wherever either hangs in the tree.
TEST_F(NoteSlideTest, TargetAndBubbleUnderShiftedParentsMeetOnScreen) {
    struct Case {
        const char* what;
        engine::Vec2 targetHolder;
        engine::Vec2 noteHolder;
    };
    for (const Case& c : {Case{"target nested", {100, 50}, {0, 0}}, Case{"note nested", {0, 0}, {40, 30}},
                          Case{"both nested", {100, 50}, {40, 30}}}) {
        SCOPED_TRACE(c.what);
        engine::Node* targetHolder = engine::Node::create();
        targetHolder->setPosition(c.targetHolder);
        scene->addChild(targetHolder);
        engine::Node* nested = engine::Node::create();
        nested->setContentSize(engine::Size(100, 40));
        // Subtracting the holder's offset keeps the target at world (300, 200), so one expected
        // place serves all three cases.
        nested->setPosition(engine::Vec2(300, 200) - c.targetHolder);
        targetHolder->addChild(nested);
        engine::Node* noteHolder = engine::Node::create();
        noteHolder->setPosition(c.noteHolder);
        scene->addChild(noteHolder);
        Note* bubble = Note::createNote();
        noteHolder->addChild(bubble);

        bubble->setContent("hello", engine::Size(120, 60), eNoteLocationTop, engine::Color3B(255, 255, 255));
        bubble->showNote(nested);
        driver.advance(0.2);
        // The bubble's position is relative to its own parent. With the holder at (40, 30) the
        // local value is (275, 250), which is (315, 280) on screen.
        const engine::Vec2 onScreen = noteHolder->convertToWorldSpace(bubble->getPosition());
        EXPECT_TRUE(onScreen.fuzzyEquals(engine::Vec2(315, 280), 1e-3f)) << onScreen.x << "," << onScreen.y;
        // Both holders go before the next case, so that no bubble from an earlier round stays in
        // the scene.
        targetHolder->removeFromParent();
        noteHolder->removeFromParent();
    }
}

TEST_F(NoteSlideTest, HideWhileFadingInRunsFromTheCurrentOpacity) {
    note->setContent("hello", engine::Size(120, 60), eNoteLocationTop, engine::Color3B(255, 255, 255));
    note->showNote(target);
    driver.step(3);
    const int midway = note->getOpacity();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 255);
    note->hideNote();
    driver.step();
    // A fade-out that began at full opacity would jump above the midway value on this frame.
    EXPECT_LE(note->getOpacity(), midway);
    driver.advance(0.3);
    EXPECT_EQ(note->getOpacity(), 0);
    EXPECT_FLOAT_EQ(note->getScale(), 1.5f);
    // Hiding leaves the note in the scene, so it can be shown again.
    EXPECT_EQ(note->getParent(), scene);
}

TEST_F(WidgetsTest, NoticesStandAboveTheCentreAndLeaveAfterThreeSeconds) {
    // The weak reference does not keep the label alive, so expired() tells whether the scene has
    // really let it go.
    engine::WeakRef<NoticeLabel> first(NoticeLabel::create("full", "LiHei Pro.ttf", 35));
    scene->addChild(first.get());
    driver.advance(1.0);
    engine::WeakRef<NoticeLabel> second(NoticeLabel::create("again", "LiHei Pro.ttf", 35));
    scene->addChild(second.get());
    EXPECT_EQ(first->getPosition(), engine::Vec2(512, 464));
    EXPECT_EQ(second->getPosition(), first->getPosition());
    EXPECT_EQ(first->getColor(), engine::Color3B(255, 0, 0));
    EXPECT_TRUE(first->isStrokeEnabled());

    // The first notice is now 2.9 s old and the second 1.9 s. The next 0.2 s takes the first past
    // three seconds, and the last 1.0 s brings the second to 3.1 s.
    driver.advance(1.9);
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(first->getParent(), scene);
    driver.advance(0.2);
    EXPECT_TRUE(first.expired());
    ASSERT_FALSE(second.expired());
    driver.advance(1.0);
    EXPECT_TRUE(second.expired());
}

}  // namespace
