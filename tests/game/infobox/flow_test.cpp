// How the shared box opens and closes within its scene: nested opens, the menus it turns off and
// back on, the touches it blocks, and the answers that tear things down while the box runs.

#include <gtest/gtest.h>

#include "InfoBoxFixture.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace infobox_test;

namespace {

TEST_F(InfoBoxTest, NestedOpensNeedTwoPresses) {
    runScene();
    Recording first, second;
    ask(first, ASK_TYPE_SPEED_UP);
    ask(second, ASK_TYPE_BUILD_UPDATE);  // replaces the listener; the box counts two opens
    driver.step();
    EXPECT_EQ(box->getCountDialog(), 2);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 1);

    press(box->getOkButton());
    driver.step(2);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getCountDialog(), 1);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 0);

    press(box->getOkButton());
    driver.step(2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->getCountDialog(), 0);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 1);
    EXPECT_TRUE(first.answers.empty());
    EXPECT_EQ(second.answers, (std::vector<InfoBoxButtonType>{eInfoBoxButtonOk, eInfoBoxButtonOk}));
    EXPECT_EQ(manager()->getInfoBoxListener(), nullptr);
}

TEST_F(InfoBoxTest, ClickHandlerMayAskTheNextQuestion) {
    runScene();
    Recording who;
    who.then = [&](InfoBoxButtonType) {
        if (who.answers.size() == 1)
            manager()->showInfoBoxEx("second", "t", &who, ASK_TYPE_NO_RUNE, true, -1, true, eFinancesRune);
    };
    ask(who, ASK_TYPE_SPEED_UP);
    press(box->getCancelButton());
    driver.step(2);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->getMessageLabel()->getString(), "second");
    EXPECT_EQ(okText(), "Buy runes");
    press(box->getOkButton());
    driver.step(2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(who.answers, (std::vector<InfoBoxButtonType>{eInfoBoxButtonCancel, eInfoBoxButtonOk}));
}

TEST_F(InfoBoxTest, WithAModalDialogTheBoxSwitchesOnlyItsMenusAndReEnablesItsCatcher) {
    runScene();
    MenuLayer* layer = MenuLayer::create("HudLayer");
    scene->addLayer(layer, 1);
    MenuDialog* dialog = MenuDialog::create("ActivityDialog");
    dialog->getDialogBg()->setEnabled(false);  // a dialog that must not close on an outside tap
    scene->addDialog(dialog);
    scene->showDialog("ActivityDialog");
    driver.step();
    ASSERT_EQ(scene->getCurDialog(), dialog);
    ASSERT_FALSE(layer->menusOn);

    Recording who;
    ask(who, ASK_TYPE_SPEED_UP);
    EXPECT_FALSE(dialog->menusOn);
    press(box->getOkButton());
    driver.step(2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(dialog->menusOn);
    EXPECT_TRUE(dialog->getDialogBg()->isEnabled());
    EXPECT_FALSE(layer->menusOn);  // the dialog is still up
}

TEST_F(InfoBoxTest, WithoutAModalDialogTheBoxSwitchesLayersAndNonModalDialogs) {
    runScene();
    MenuLayer* layer = MenuLayer::create("HudLayer");
    scene->addLayer(layer, 1);
    MenuUnModalDialog* offer = MenuUnModalDialog::create("ResourcesBuyDialog");
    scene->addUnModalDialog(offer);
    driver.step();

    manager()->showInfoBox("notice", "title");
    EXPECT_FALSE(layer->menusOn);
    EXPECT_FALSE(offer->menusOn);
    press(box->getOkButton());
    driver.step(2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(layer->menusOn);
    EXPECT_TRUE(offer->menusOn);
}

TEST_F(InfoBoxTest, BlocksTouchesBelowWhileUp) {
    runScene();
    int below = 0;
    struct Catcher : engine::Layer {
        int* hits = nullptr;
        bool touchBegan(engine::Touch*) override {
            ++*hits;
            return true;
        }
    };
    auto* catcher = engine::makeAutoreleased<Catcher>();
    catcher->hits = &below;
    catcher->setTouchPriority(-1000);
    catcher->setTouchEnabled(true);
    scene->addChild(catcher);
    driver.step();

    Recording who;
    ask(who, ASK_TYPE_SPEED_UP);
    driver.step();
    driver.tap(engine::Vec2(20, 20));  // far outside the frame
    EXPECT_EQ(below, 0);
    press(box->getOkButton());
    driver.step(2);
    EXPECT_EQ(who.answers.size(), 1u);
    EXPECT_EQ(below, 0);
    driver.tap(engine::Vec2(20, 20));
    EXPECT_EQ(below, 1);
}

TEST_F(InfoBoxTest, TutorialMayAllowOnlyOk) {
    runScene();
    box->setEnableIndex(0);
    Recording who;
    ask(who, ASK_TYPE_PVE_PLAY);
    driver.step();
    press(box->getCancelButton());
    press(box->getCloseButton());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(who.answers.empty());
    press(box->getOkButton());
    EXPECT_EQ(who.answers, std::vector<InfoBoxButtonType>{eInfoBoxButtonOk});
}

TEST_F(InfoBoxTest, ButtonRectsForTheTutorial) {
    runScene();
    Recording who;
    ask(who, ASK_TYPE_SPEED_UP, true);
    driver.step();
    const engine::Rect untouched(1, 2, 3, 4);
    engine::Rect r = untouched;
    box->getButtonRect(3, r);
    EXPECT_EQ(r, untouched);
    box->getButtonRect(kCommonDialogOkButtonRect, r);
    EXPECT_EQ(r.size, engine::Size(120, 50));
    EXPECT_TRUE(r.containsPoint(centreOf(box->getOkButton())));
    box->getButtonRect(kCommonDialogCancelButtonRect, r);
    EXPECT_TRUE(r.containsPoint(centreOf(box->getCancelButton())));
    driver.tap(engine::Vec2(r.getMidX(), r.getMidY()));
    EXPECT_EQ(who.answers, std::vector<InfoBoxButtonType>{eInfoBoxButtonCancel});
}

TEST_F(InfoBoxTest, ListenerDestroyedWhileAskingIsNeverCalled) {
    runScene();
    {
        Recording gone;
        ask(gone, ASK_TYPE_SPEED_UP);
    }
    EXPECT_EQ(manager()->getInfoBoxListener(), nullptr);
    press(box->getOkButton());  // under AddressSanitizer a stale call would be caught here
    driver.step(2);
    EXPECT_FALSE(box->isVisible());
}

// A restart run from the box's OK tears the scene down, box included, and releases the manager
// while the box is still in its own handler; the box must finish safely and leave no dangling
// shared pointer once the frame has ended.
TEST_F(InfoBoxTest, AnswerThatTearsDownTheSceneIsSafe) {
    runScene();
    Recording who;
    engine::WeakRef<CommonDialog> watched(box);
    who.then = [&](InfoBoxButtonType) {
        scene->removeAllChildrenWithCleanup(true);
        Singleton<InfoBoxManager>::release();
        Singleton<EventManager>::release();
    };
    ask(who, ASK_TYPE_ERROR_RESTART);
    press(box->getOkButton());
    EXPECT_EQ(who.answers.size(), 1u);
    driver.step(2);
    EXPECT_EQ(watched.get(), nullptr);
    EXPECT_EQ(InfoBoxManager::pCommonDialog, nullptr);
    manager()->showInfoBox("no box", "");  // logs, never touches a dead box
}

// OK on a restart question, through the real scene: the scene starts over at the splash screen
// from inside the box's handler, and the splash screen's tutorial script (reloaded there) already
// listens on the fresh bus and asks its own question. The old box, finishing its close, must
// leave both alone.
TEST_F(InfoBoxTest, RestartFromTheBoxLeavesTheNextSceneAlone) {
    struct Splash : Scene {};
    // The hooks point at this test's locals.
    struct Cleanup {
        ~Cleanup() { ResetRegistry::resetAll(); }
    } cleanup;
    Scene* splash = nullptr;
    SceneRegistry::registerScene(kSceneSplash, [&splash]() -> Scene* {
        auto* s = engine::makeAutoreleased<Splash>();
        s->init(kSceneSplash);
        return splash = s;
    });
    Recording scriptAsker;
    EventRecorder freshBus;
    SceneRegistry::setScriptHooks({}, [&](const std::string&) {
        freshBus.attach();
        manager()->showInfoBoxEx("script asks", "", &scriptAsker, ASK_TYPE_NOTICE, false, -1, true,
                                 eFinancesRune);
    });
    runScene();
    engine::WeakRef<CommonDialog> oldBox(box);
    manager()->showInfoBoxEx("restart?", "", scene, ASK_TYPE_ERROR_RESTART, false, -1, true, eFinancesRune);
    press(box->getOkButton());

    ASSERT_NE(splash, nullptr);
    CommonDialog* newBox = InfoBoxManager::pCommonDialog;
    ASSERT_NE(newBox, nullptr);
    EXPECT_EQ(newBox->getParent(), splash);
    EXPECT_EQ(manager()->getInfoBoxListener(), &scriptAsker);
    driver.step(3);
    EXPECT_EQ(driver.runningScene(), splash);
    EXPECT_EQ(oldBox.get(), nullptr);
    EXPECT_EQ(freshBus.count(EVENT_TYPE_PRESS_OBJECT), 0);
    EXPECT_EQ(freshBus.count(EVENT_TYPE_DIALOG_CLOSE), 0);
    EXPECT_EQ(manager()->getInfoBoxListener(), &scriptAsker);
    EXPECT_TRUE(newBox->isVisible());
    EXPECT_EQ(TeachManager::getInstance()->getTeachLayer()->getParent(), splash);

    press(newBox->getOkButton());
    EXPECT_EQ(scriptAsker.answers, std::vector<InfoBoxButtonType>{eInfoBoxButtonOk});
}

TEST_F(InfoBoxTest, ShowAndCloseEvents) {
    runScene();
    manager()->showInfoBox("notice", "title");
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 0);
    driver.step();
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 1);
    press(box->getOkButton());
    EXPECT_EQ(recorder.count(EVENT_TYPE_PRESS_OBJECT), 2);  // the press, then the close
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 0);
    driver.step();
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 1);
    EXPECT_FALSE(box->isVisible());
}

}  // namespace
