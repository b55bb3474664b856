#pragma once
// Shared set-up of the widget tests: a fresh engine, the sprite frames the widgets ask for, a
// running scene, and a recorder of the events raised on the bus.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Logic/Base/EventManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "ViewFixtures.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/Menu.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"

namespace widgets_test {

inline const engine::Vec2 kCentre(512, 384);

class TestScene : public Scene {
  public:
    static TestScene* create() {
        auto* s = new TestScene();
        s->init("TestScene");
        s->autorelease();
        return s;
    }
};

// A dialog with a 400 x 300 frame at the centre of the screen and one button inside it.
template <class Base>
class FramedDialog : public Base {
  public:
    std::function<void()> onClick;
    engine::MenuItem* button = nullptr;

    // The button's world position: 100 points below the centre.
    static engine::Vec2 buttonPoint() { return kCentre + engine::Vec2(0, -100); }

  protected:
    bool initFramed(const std::string& name);
    void clicked(engine::Ref*) {
        if (onClick) onClick();
    }
};

class TestDialog : public FramedDialog<Dialog> {
  public:
    static TestDialog* create(const std::string& name);
};

class TestUnModalDialog : public FramedDialog<UnModalDialog> {
  public:
    static TestUnModalDialog* create(const std::string& name);
};

// Records every event raised; stays registered for the whole test.
struct EventRecorder {
    std::vector<int> events;
    void attach();
    int count(int e) const;
};

class WidgetsTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    engine::testing::Driver driver;
    TestScene* scene = nullptr;
    EventRecorder recorder;
};

// Names the dialog tests register; each test picks what the factory makes.
inline constexpr const char* kDialogA = "HomeRankingDialog";
inline constexpr const char* kDialogB = "HeroListDialog";

using test_support::addFrame;

inline void recordEvent(EVENT_TYPE e, EventListener* listener) {
    static_cast<EventRecorder*>(listener->data)->events.push_back(e);
}

template <class Base>
bool FramedDialog<Base>::initFramed(const std::string& name) {
    if (!Base::init(name)) return false;
    engine::Sprite* frame = engine::Sprite::create();
    frame->setContentSize(engine::Size(400, 300));
    frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    frame->setPosition(kCentre);
    this->addChild(frame);
    this->bg = frame;

    auto* b = Button::createButtonWithFrameName("test/button.png", nullptr, nullptr, this,
                                                &FramedDialog::clicked, engine::Vec2(200, 50), 1);
    engine::Menu* menu = engine::Menu::create(b);
    menu->setPosition(engine::Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu);
    button = b;
    return true;
}

inline TestDialog* TestDialog::create(const std::string& name) {
    auto* d = new TestDialog();
    d->initFramed(name);
    d->autorelease();
    return d;
}

inline TestUnModalDialog* TestUnModalDialog::create(const std::string& name) {
    auto* d = new TestUnModalDialog();
    d->initFramed(name);
    d->autorelease();
    return d;
}

inline void EventRecorder::attach() {
    EventManager::getInstance()->addEventListener(EVENT_TYPE_ANY, this, recordEvent);
}

inline int EventRecorder::count(int e) const {
    int n = 0;
    for (int x : events) n += x == e;
    return n;
}

inline void WidgetsTest::SetUp() {
    ResetRegistry::resetAll();
    LogHelper::getInstance()->setLevel(1);
    addFrame("commonFrame/frame_042.png", 60, 60);
    addFrame("test/button.png", 100, 40);
    addFrame("test/button_pressed.png", 100, 40);
    addFrame("test/item.png", 280, 60);
    addFrame("icon/icon_007.png", 16, 16);
    addFrame("frame/frame_158.png", 40, 20);
    recorder.attach();
    scene = TestScene::create();
    driver.run(scene);
}

inline void WidgetsTest::TearDown() {
    // The dialog factories and the event recorder point into this fixture.
    ResetRegistry::resetAll();
}

}  // namespace widgets_test
