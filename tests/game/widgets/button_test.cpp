/*
 * Checks how a Button answers taps: click delivery, the guard against quick repeats, the press
 * animation and the caption. Each test puts a button in a menu on the running scene, sends touches
 * through the driver and moves time forward by hand. Results are read from the click counter of
 * the target and from the sound calls recorded by the audio engine.
 */
#include <gtest/gtest.h>

#include "Views/Supports/Button.h"
#include "WidgetsFixture.h"
#include "engine/Menu.h"
#include "engine/SimpleAudio.h"

using namespace widgets_test;

namespace {

// Counts the clicks a button delivers to its target.
class ClickTarget : public engine::Node {
  public:
    // The node is autoreleased, so it must be given a parent before the frame ends; SetUp adds it
    // to the scene.
    static ClickTarget* create() { return engine::makeAutoreleased<ClickTarget>(); }
    void onClick(engine::Ref*) { ++clicks; }
    int clicks = 0;
};

class ButtonTest : public WidgetsTest {
  protected:
    void SetUp() override {
        // The base set-up must come first, as it creates the scene that the target is added to.
        WidgetsTest::SetUp();
        target = ClickTarget::create();
        scene->addChild(target);
    }

    Button* addButton(const char* pressedFrame) {
        Button* b = Button::createButtonWithFrameName("test/button.png", pressedFrame, nullptr, target,
                                                      &ClickTarget::onClick, point, 7);
        engine::Menu* menu = engine::Menu::create(b);
        // With the menu at the origin, the button's position is also the point the driver taps.
        menu->setPosition(engine::Vec2(0, 0));
        scene->addChild(menu);
        return b;
    }

    int sounds() const {
        int n = 0;
        for (const auto& call : engine::SimpleAudio::getInstance()->callsOf("playEffect"))
            n += call.file == kButtonClickSound && !call.loop;
        return n;
    }

    const engine::Vec2 point{300, 300};
    ClickTarget* target = nullptr;
};

// Seconds between two taps, and the clicks expected in total after both.
struct GuardCase {
    double gap;
    int clicks;
};

class ButtonGuardTest : public ButtonTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(ButtonGuardTest, SecondTapInsideTheGuardIsDroppedWithItsSound) {
    addButton(nullptr);
    driver.tap(point);
    driver.advance(GetParam().gap);
    driver.tap(point);
    EXPECT_EQ(target->clicks, GetParam().clicks);
    EXPECT_EQ(sounds(), GetParam().clicks);
}

// A gap of 0.3 s falls inside the guard and one of 0.6 s outside it, so its length lies between
// the two.
INSTANTIATE_TEST_SUITE_P(Gaps, ButtonGuardTest, ::testing::Values(GuardCase{0.3, 1}, GuardCase{0.6, 2}));

TEST_F(ButtonTest, DroppedTapDoesNotLockTheButtonForGood) {
    // The dropped press restarts the press animation; the guard must still clear on time.
    addButton(nullptr);
    driver.tap(point);
    driver.advance(0.3);
    driver.tap(point);
    driver.advance(1.0);
    driver.tap(point);
    // The taps come at 0, 0.3 and 1.3 s. The first and third count; if the dropped one renewed the
    // lock without end, the total would stay at 1.
    EXPECT_EQ(target->clicks, 2);
}

TEST_F(ButtonTest, PressScaleOnlyWithoutPressedImage) {
    Button* plain = addButton(nullptr);
    driver.press(point);
    driver.advance(0.1);
    EXPECT_FLOAT_EQ(plain->getScale(), 0.9f);
    driver.release(point);
    driver.advance(0.1);
    EXPECT_FLOAT_EQ(plain->getScale(), 1.0f);

    const engine::Vec2 other(700, 300);
    Button* imaged = Button::createButtonWithFrameName("test/button.png", "test/button_pressed.png", nullptr,
                                                       target, &ClickTarget::onClick, other, 8);
    scene->addChild(engine::Menu::create(imaged));
    // The parent is the menu created in the line above, moved to the origin like the one in
    // addButton.
    imaged->getParent()->setPosition(engine::Vec2(0, 0));
    driver.press(other);
    driver.advance(0.1);
    EXPECT_FLOAT_EQ(imaged->getScale(), 1.0f);
    EXPECT_TRUE(imaged->getSelectedImage()->isVisible());
    driver.release(other);
}

TEST_F(ButtonTest, CaptionKeepsItsSizeOnAScaledButton) {
    Button* b = addButton(nullptr);
    b->setScale(2.0f);
    b->setText("OK", 20, engine::Color3B(1, 2, 3));
    ASSERT_NE(b->getLabel(), nullptr);
    // The label is scaled by 1 / 2 to cancel the button's scale of 2, so the caption appears at
    // its own size.
    EXPECT_FLOAT_EQ(b->getLabel()->getScaleX(), 0.5f);
    EXPECT_EQ(b->getLabel()->getString(), "OK");
    // The centre of the 100 x 40 frame in the button's own space, which its scale does not change.
    EXPECT_EQ(b->getLabel()->getPosition(), engine::Vec2(50, 20));
    b->setTextColor(engine::Color3B(9, 9, 9));
    EXPECT_EQ(b->getLabel()->getColor(), engine::Color3B(9, 9, 9));
}

}  // namespace
