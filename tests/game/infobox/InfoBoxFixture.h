/*
 * Gives each message-box test a clean world and short ways to act on it. SetUp resets the shared
 * state, then adds frames and texts, and the recorder joins the event bus last; a test then calls
 * runScene() to get a scene with a box in it. From there ask() puts a question through the manager
 * and press() answers it by a tap at the button's centre. The answers collect in a Recording, the
 * bus events in the recorder, and the menu classes keep the last on or off they were given.
 */
#pragma once
// Shared set-up of the message-box tests: a fresh engine with the box's art as sprite frames,
// the English sample texts, a running scene holding the shared box, listeners that record their
// answers, and a recorder of the events raised on the bus.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Logic/Base/EventManager.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "ViewFixtures.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/DialogBG.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/FileUtils.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace infobox_test {

class TestScene : public Scene {
  public:
    static TestScene* create() {
        auto* s = new TestScene();
        s->init("TestScene");
        s->autorelease();
        return s;
    }
};

struct Recording : InfoBoxListener {
    std::vector<InfoBoxButtonType> answers;
    std::function<void(InfoBoxButtonType)> then;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override {
        // The answer is stored before the follow-up runs, so a handler that looks at
        // answers.size() already counts its own call: it is 1 during the first answer.
        answers.push_back(button);
        if (then) then(button);
    }
};

// A scene layer that records what is done with its menus.
class MenuLayer : public Layer {
  public:
    static MenuLayer* create(const std::string& name) {
        auto* l = engine::makeAutoreleased<MenuLayer>();
        l->init(name);
        return l;
    }
    void enableAllMenus(bool on) override { menusOn = on; }
    bool menusOn = true;
};

// Unlike the other two menu classes, this one also passes the switch on to its base class, so the
// real dialog behaviour still happens and can be checked next to the flag.
class MenuDialog : public Dialog {
  public:
    static MenuDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<MenuDialog>();
        d->init(name);
        return d;
    }
    void enableAllMenus(bool on) override {
        Dialog::enableAllMenus(on);
        menusOn = on;
    }
    bool menusOn = true;
};

class MenuUnModalDialog : public UnModalDialog {
  public:
    static MenuUnModalDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<MenuUnModalDialog>();
        d->init(name);
        return d;
    }
    void enableAllMenus(bool on) override { menusOn = on; }
    bool menusOn = true;
};

// The bus takes a plain function and a data pointer, so record() finds its recorder through
// listener->data. attach() must therefore pass this very object, which must stay at its address
// for as long as the bus may call it.
struct EventRecorder {
    std::vector<int> events;
    static void record(EVENT_TYPE e, EventListener* listener) {
        static_cast<EventRecorder*>(listener->data)->events.push_back(e);
    }
    void attach() { EventManager::getInstance()->addEventListener(EVENT_TYPE_ANY, this, record); }
    int count(int e) const {
        int n = 0;
        for (int x : events) n += x == e;
        return n;
    }
};

using test_support::addFrame;

using test_support::centreOf;

class InfoBoxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Has to come first: whatever an earlier test left in the shared objects goes before
        // frames, texts and the recorder are added, since a later reset could drop them again.
        ResetRegistry::resetAll();
        LogHelper::getInstance()->setLevel(1);
        addFrame("commonFrame/frame_085.png", 440, 300);
        addFrame("commonFrame/frame_042.png", 60, 60);
        addFrame("commonButton/button_normal_001.png", 40, 40);
        addFrame("commonButton/button_press_001.png", 40, 40);
        addFrame("commonButton/button_normal_002.png", 120, 50);
        addFrame("commonButton/button_press_002.png", 120, 50);
        for (const char* icon : {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png",
                                 "icon/icon_018.png", "icon/icon_006.png"})
            addFrame(icon, 32, 32);
        loadTexts();
        recorder.attach();
    }
    // Runs before the fixture's members are destroyed, so the recorder still exists while the bus
    // that points to it is reset.
    void TearDown() override { ResetRegistry::resetAll(); }

    // The sample texts in English, from the packaged (scrambled) language files.
    static void loadTexts() {
        // The host configuration is loaded only if none is set or the current one has no key, so a
        // configuration already in place is kept.
        if (!platform::HostConfig::hasCurrent() || platform::HostConfig::current().scrambleKey.empty()) {
            auto result =
                platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
            ASSERT_TRUE(result.ok()) << result.error;
            platform::HostConfig::setCurrent(result.config);
        }
        engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
        engine::FileUtils::getInstance()->setSearchPaths({"1024_768/"});
        // The old manager is dropped only after the root and search path are set, so the new one
        // created on the next line looks for its files there.
        Singleton<LanguageManager>::release();
        LanguageManager::getInstance()->setLanguageType(2);
    }

    // A scene with the shared box at its z, running; its frames drive the box.
    void runScene() {
        scene = TestScene::create();
        addBox(scene);
        driver.run(scene);
    }
    // Sets both pointers to the same box: the fixture's own and the shared one the manager shows
    // its questions in. The parent holds the box, so neither pointer keeps it alive.
    void addBox(engine::Node* parent) {
        box = CommonDialog::create();
        ASSERT_NE(box, nullptr);
        InfoBoxManager::pCommonDialog = box;
        parent->addChild(box, kCommonDialogZOrder);
    }

    InfoBoxManager* manager() { return InfoBoxManager::getInstance(); }
    // The defaults ask a question without a cost line: a negative cost hides it. With asIs true
    // the cost is the number to show; with false it is a time in milliseconds, turned into a price
    // that counts down.
    void ask(Recording& who, ASK_TYPE type, bool withCancel = true, long long cost = -1, bool asIs = true,
             FinancesType icon = eFinancesRune) {
        manager()->showInfoBoxEx("question", "title", &who, type, withCancel, cost, asIs, icon);
    }
    // Waits out a button's re-click guard, then taps it.
    void press(Button* b) {
        // The wait runs real frames, so a timed question loses 600 ms of its remaining time before
        // the tap lands.
        driver.advance(0.6);
        driver.tap(centreOf(b));
    }
    std::string okText() const { return box->getOkButton()->getLabel()->getString(); }
    std::string cancelText() const { return box->getCancelButton()->getLabel()->getString(); }

    engine::testing::Driver driver;
    TestScene* scene = nullptr;
    CommonDialog* box = nullptr;
    EventRecorder recorder;
};

}  // namespace infobox_test
