/*
 * Drives edit boxes and scroll views with simulated touches and typed text, and checks their state
 * and the calls their delegates receive. The driver's input reaches views through the scene, so a
 * view is configured and added to the scene before the first touch. The delegates and the list
 * item probe note what they receive, and the tests compare those notes with the expected sequence
 * or count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/EditBox.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/testing/ViewProbes.h"
#include "views_support.h"

namespace {

using engine::EditBox;
using engine::Vec2;
using views_test::ViewsTest;

struct BoxEvents : engine::EditBoxDelegate {
    std::vector<std::string> log;
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("begin"); }
    void editBoxEditingDidEnd(EditBox*) override { log.push_back("end"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { log.push_back("changed:" + t); }
    void editBoxReturn(EditBox*) override { log.push_back("return"); }
};

class EditBoxTest : public ViewsTest {
  protected:
    // Puts a configured box into the scene, with events as its delegate. A maxLength of 0 sets no
    // limit: the placeholder test then stores six characters.
    EditBox* makeBox(int maxLength) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas/ui.plist");
        auto* bg = engine::Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png",
                                                                   engine::Rect(15, 15, 30, 30));
        EditBox* box = EditBox::create(engine::Size(200, 50), bg);
        box->setPosition(300, 300);  // centred: covers (200..400, 275..325)
        box->setMaxLength(maxLength);
        box->setDelegate(&events);
        box->setTouchPriority(-10);
        scene->addChild(box);
        return box;
    }
    // Handed to the box by address, so it belongs to the fixture and not to makeBox, whose locals
    // end before the box is used.
    BoxEvents events;
};

TEST_F(EditBoxTest, TypedTextStopsAtTheMaxLengthInCharacters) {
    EditBox* box = makeBox(5);
    ASSERT_TRUE(engine::testing::typeInto(*driver, box, "abc"));
    driver->typeText("\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97");  // three Chinese characters: two fit
    driver->typeText("z");                                     // full: refused, no change reported
    EXPECT_EQ(box->getText(), "abc\xE4\xBD\xA0\xE5\xA5\xBD");
    EXPECT_EQ(engine::testing::labelText(box), box->getText());
    EXPECT_EQ(events.log,
              (std::vector<std::string>{"begin", "changed:abc", "changed:abc\xE4\xBD\xA0\xE5\xA5\xBD"}));
    // Deletes a whole character, here the three bytes of the last Chinese one, which leaves four
    // characters and room for z. The newline isn't stored: it ends the edit, with return reported
    // before end.
    driver->deleteBackward();
    driver->typeText("z\n");
    EXPECT_EQ(box->getText(), "abc\xE4\xBD\xA0z");
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(events.log.back(), "end");
    EXPECT_EQ(events.log[events.log.size() - 2], "return");
    EXPECT_FALSE(driver->typeText("more"));  // nothing has the focus now
}

TEST_F(EditBoxTest, PlaceholderPasswordAndDisabledBox) {
    EditBox* box = makeBox(0);
    box->setPlaceHolder("name");
    EXPECT_EQ(box->getDisplayedText(), "name");
    box->setInputFlag(engine::EditBoxInputFlag::PASSWORD);
    box->setText("secret");
    // One star for each of the six characters; getText still returns the real text, as checked
    // further down.
    EXPECT_EQ(box->getDisplayedText(), "******");
    EXPECT_EQ(box->getLabel()->getString(), "******");
    box->setEnabled(false);
    EXPECT_FALSE(engine::testing::typeInto(*driver, box, "x"));
    EXPECT_EQ(box->getText(), "secret");
    driver->tap(Vec2(10, 10));  // outside: no focus either
    EXPECT_FALSE(box->isEditing());
}

// Records what a list item would decide on release: a tap only when the last step was zero.
struct ItemProbe : engine::Layer {
    engine::ScrollView* view = nullptr;
    std::vector<std::string> results;
    bool touchBegan(engine::Touch*) override { return true; }
    // Reads the view's last step at release time, so view must be set before the first touch. The
    // cast to int drops fractions: a step of 0.9 points counts as zero and so as a tap.
    void touchEnded(engine::Touch*) override {
        const Vec2& d = view->getScrollDistance();
        results.push_back(static_cast<int>(d.x) == 0 && static_cast<int>(d.y) == 0 ? "tap" : "drag");
    }
};

struct ScrollCounter : engine::ScrollViewDelegate {
    int scrolls = 0;
    void scrollViewDidScroll(engine::ScrollView*) override { ++scrolls; }
};

TEST_F(ViewsTest, ScrollViewTellsATapFromADragByTheLastStep) {
    auto* content = engine::Layer::create();
    auto* view = engine::ScrollView::create(engine::Size(300, 200), content);
    view->setContentSize(engine::Size(1000, 200));
    view->setDirection(engine::ScrollViewDirection::HORIZONTAL);
    view->setBounceable(false);
    ScrollCounter counter;
    view->setDelegate(&counter);
    scene->addChild(view);

    auto* probe = engine::makeAutoreleased<ItemProbe>();
    probe->view = view;
    probe->setTouchEnabled(true);
    // The touch has to reach both the probe and the scroll view, so the probe must not swallow it.
    probe->setSwallowsTouches(false);
    probe->setTouchPriority(-126);
    scene->addChild(probe);

    driver->tap(Vec2(100, 100));
    driver->drag(Vec2(250, 100), Vec2(150, 100), 4);
    // A drag that comes back to rest before the release: the last step is zero.
    driver->press(Vec2(100, 100));
    driver->move(Vec2(160, 100));
    driver->move(Vec2(160, 100));
    driver->release(Vec2(160, 100));
    EXPECT_EQ(probe->results, (std::vector<std::string>{"tap", "drag", "tap"}));
    EXPECT_GT(counter.scrolls, 0);
    EXPECT_LE(view->getContentOffset().x, 0);
}

TEST_F(ViewsTest, ScrollViewOffsetsStayInsideTheLimits) {
    auto* view = engine::ScrollView::create(engine::Size(300, 200));
    view->setBounceable(false);
    view->setContentSize(engine::Size(1000, 100));  // shorter than the view vertically
    scene->addChild(view);
    struct Case {
        Vec2 asked, got;
    };
    // Horizontally the offset may run from 300 - 1000 = -700 to 0, so 50 becomes 0, -2000 becomes
    // -700 and -350 stays. Vertically the content is shorter than the view and has one place, 200
    // - 100 = 100, whatever is asked.
    for (const Case& c :
         {Case{{50, 50}, {0, 100}}, Case{{-2000, -50}, {-700, 100}}, Case{{-350, 0}, {-350, 100}}}) {
        view->setContentOffset(c.asked);
        EXPECT_EQ(view->getContentOffset(), c.got);
    }
    // Animated: there after 0.15 s.
    view->setContentOffset(Vec2(-100, 0), true);
    driver->advance(0.2);
    EXPECT_EQ(view->getContentOffset(), Vec2(-100, 100));
    // Zooming keeps the view's centre over the same content point.
    view->setMinScale(0.5f);
    view->setMaxScale(2.0f);
    view->setZoomScale(2.0f);
    EXPECT_FLOAT_EQ(view->getZoomScale(), 2.0f);
    // At zoom 2 the content measures 2000 x 200, so the lowest offsets are 300 - 2000 = -1700 and
    // 200 - 200 = 0.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-1700, 0));
}

TEST_F(ViewsTest, ScrollViewTakenOffTheSceneMidTouchForgetsThatTouch) {
    auto* view = engine::ScrollView::create(engine::Size(300, 200));
    view->setContentSize(engine::Size(1000, 1000));
    // Keeps the view alive while it is out of the scene, so that it can be added again.
    engine::RefPtr<engine::ScrollView> keep(view);
    scene->addChild(view);
    driver->press(Vec2(100, 100));
    view->removeFromParent();
    driver->release(Vec2(100, 100));  // the view never hears of it; the touch is freed
    driver->step();
    scene->addChild(view);
    // Two new fingers pinch; ASan reports a read of the freed first touch.
    driver->press(Vec2(100, 100), 1);
    driver->press(Vec2(200, 100), 2);
    driver->move(Vec2(250, 100), 2);
    driver->release(1);
    driver->release(2);
    EXPECT_FALSE(view->isDragging());
}

}  // namespace
