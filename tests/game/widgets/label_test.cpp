/*
 * Drives labels and sprites frame by frame and checks what they show and which touch events they
 * report. RollTest samples a label after each frame and turns the changes into a list of texts
 * with times. The touch tests wire a Listener to a widget, send input through the driver and
 * compare the recorded phases and counters. Listeners are put in the scene so that they stay alive
 * while the widget calls them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Views/Supports/Label.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/Sprite.h"
#include "WidgetsFixture.h"

using namespace widgets_test;

namespace {

// Writes down what a widget tells it.
class Listener : public engine::Node {
  public:
    // The object is autoreleased, so the caller has to give it an owner, here by adding it to the
    // scene.
    static Listener* create() { return engine::makeAutoreleased<Listener>(); }
    void onTouch(engine::Ref*, widgetTouchType t) { phases.push_back(t); }
    void onPush(engine::Ref*) { ++pushes; }
    void onRelease(engine::Ref*) { ++releases; }
    // Phases are kept as int so that a whole sequence can be compared with a braced list of enum
    // values.
    std::vector<int> phases;
    int pushes = 0;
    int releases = 0;
};

void listen(Widget* w, Listener* l) {
    w->addTouchEventListener(l, &Listener::onTouch);
    w->addPushEvent(l, &Listener::onPush);
    w->addReleaseEvent(l, &Listener::onRelease);
}

// One number change: the text at the start, the target value and the texts expected on the way. A
// difference of 1000 moves in ten steps of 100, 960 in ten steps of 96, and 5 in five steps of 1.
struct RollCase {
    const char* shown;
    int value;
    std::vector<std::string> steps;  // every text shown, in order
    double interval;                 // time between two texts
};

class RollTest : public WidgetsTest, public ::testing::WithParamInterface<RollCase> {};

TEST_P(RollTest, ShowsEachStepOnTime) {
    const RollCase& c = GetParam();
    Label* label = Label::createLabel(c.shown, engine::Color3B(255, 255, 255));
    scene->addChild(label);
    label->setStringWithNum(c.value, "");

    std::vector<std::pair<std::string, double>> seen;
    const double start = driver.director().getTotalTime();
    // A change made inside setStringWithNum itself is recorded at time 0, before a frame has run.
    if (label->getString() != c.shown) seen.emplace_back(label->getString(), 0.0);
    // Ten texts 0.07 s apart span about 0.63 s, so 90 frames leave time to catch an extra text
    // after the last expected one.
    for (int frame = 0; frame < 90; ++frame) {
        driver.step();
        // Until something has changed, the text is compared with the starting text; after that,
        // with the last one recorded. A text that stays up for several frames is therefore stored
        // once.
        if (seen.empty() ? label->getString() != c.shown : label->getString() != seen.back().first)
            seen.emplace_back(label->getString(), driver.director().getTotalTime() - start);
    }
    std::vector<std::string> texts;
    for (auto& s : seen) texts.push_back(s.first);
    EXPECT_EQ(texts, c.steps);
    // Gaps are measured between neighbours, so a single-step case such as 0 to 8 never uses its
    // interval. The tolerance of 1/60 s is there because a text can change only when a frame runs.
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i].second - seen[i - 1].second, c.interval, 1.0 / 60 + 1e-6) << "step " << i;
    // Any scaling that goes with the roll has to be undone by the time it ends.
    EXPECT_FLOAT_EQ(label->getScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RollTest,
    ::testing::Values(
        RollCase{"0", 8, {"8"}, 0},
        RollCase{"0", 1000, {"100", "200", "300", "400", "500", "600", "700", "800", "900", "1000"}, 0.07},
        RollCase{"995", 1000, {"996", "997", "998", "999", "1000"}, 0.07},
        RollCase{"1000", 40, {"904", "808", "712", "616", "520", "424", "328", "232", "136", "40"}, 0.07}));

TEST_F(WidgetsTest, SmallValueKeepsPrefixAndStopsARoll) {
    Label* label = Label::createLabel("0", engine::Color3B(255, 255, 255));
    scene->addChild(label);
    label->setStringWithNum(500, "");
    driver.step(2);
    // The roll to 500 is still under way here. The full second that follows would let a leftover
    // step overwrite "x3".
    label->setStringWithNum(3, "x");
    driver.advance(1.0);
    EXPECT_EQ(label->getString(), "x3");
}

// A touch catcher below the label: it registered first at the same priority, so it is asked after.
class Below : public engine::Layer {
  public:
    static Below* create() {
        auto* b = engine::makeAutoreleased<Below>();
        b->init();
        // Registration happens here, before the label is created, which gives the asking order the
        // test depends on.
        b->setTouchEnabled(true);
        return b;
    }
    bool touchBegan(engine::Touch*) override {
        ++began;
        // Returning true claims the touch, and that claim is what brings touchEnded later.
        return true;
    }
    void touchEnded(engine::Touch*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// With swallowing on, the label reports the release and the layer below sees nothing. With it off,
// the layer gets the touch and the label reports its push but no release.
struct SwallowCase {
    bool swallow;
    int belowBegan;
    int labelReleases;
};

class LabelSwallowTest : public WidgetsTest, public ::testing::WithParamInterface<SwallowCase> {};

TEST_P(LabelSwallowTest, SwallowDecidesWhoGetsTheTouch) {
    Below* below = Below::create();
    scene->addChild(below);
    Label* label = Label::createLabel("touch me", engine::Color3B(255, 255, 255));
    label->setPosition(engine::Vec2(100, 100));
    label->setSwallowTouch(GetParam().swallow);
    scene->addChild(label);
    Listener* l = Listener::create();
    scene->addChild(l);
    listen(label, l);

    driver.tap(engine::Vec2(110, 105));
    EXPECT_EQ(l->pushes, 1);
    EXPECT_EQ(l->releases, GetParam().labelReleases);
    EXPECT_EQ(below->began, GetParam().belowBegan);
    EXPECT_EQ(below->ended, GetParam().belowBegan);
}

INSTANTIATE_TEST_SUITE_P(Swallow, LabelSwallowTest,
                         ::testing::Values(SwallowCase{true, 0, 1}, SwallowCase{false, 1, 0}));

TEST_F(WidgetsTest, SpriteReleasedOutsideHidesTooltipWithoutRelease) {
    Note* note = Note::createNote();
    scene->addChild(note);
    Sprite* sprite = Sprite::createSpriteWithFrameName("test/button.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(engine::Vec2(0, 0));
    sprite->setPosition(engine::Vec2(200, 200));
    sprite->setNoteInfo(note, "tip", engine::Size(120, 60), eNoteLocationTop, engine::Color3B(1, 2, 3));
    scene->addChild(sprite);
    Listener* l = Listener::create();
    scene->addChild(l);
    listen(sprite, l);

    driver.press(engine::Vec2(210, 210));
    driver.advance(0.2);
    EXPECT_EQ(note->getOpacity(), 255);
    EXPECT_EQ(note->getTextLabel()->getString(), "tip");
    // The finger leaves the sprite before it lifts, so the press must not count as a click, yet
    // the tooltip still has to fade out.
    driver.move(engine::Vec2(600, 600));
    driver.release(engine::Vec2(600, 600));
    driver.advance(0.3);
    EXPECT_EQ(note->getOpacity(), 0);
    EXPECT_EQ(l->pushes, 1);
    EXPECT_EQ(l->releases, 0);
    // Lifting outside adds no ended phase; the record stops at the move.
    EXPECT_EQ(l->phases, (std::vector<int>{eWidgetTouchBegan, eWidgetTouchMoved}));
}

}  // namespace
