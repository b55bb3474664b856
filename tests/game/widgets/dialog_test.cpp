/*
 * Drives a scene through showing, swapping, hiding and removing modal dialogs, non-modal dialogs
 * and layers. The fixtures register factories by name, the scene builds dialogs through them, and
 * weak references record each result without keeping it alive. Tests then tap and advance time
 * through the driver, and read the outcome from the scene's registries, the recorded events, the
 * opacity of the dim layer and the menu switch of a test layer. Timing matters throughout: some
 * effects must be there at once, others only after an animation, and a removed node may live until
 * the frame ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Views/Supports/DialogBG.h"
#include "Views/Supports/Layer.h"
#include "WidgetsFixture.h"
#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Touch.h"

using namespace widgets_test;

namespace {

// A scene layer that records what the scene does with its menus.
class MenuLayer : public Layer {
  public:
    static MenuLayer* create() {
        auto* l = engine::makeAutoreleased<MenuLayer>();
        l->init("MenuLayer");
        return l;
    }
    // Keeps only the last value the scene passed in; nothing is forwarded to the base class.
    void enableAllMenus(bool on) override { menusOn = on; }
    bool menusOn = true;
};

class DialogTest : public WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        layer = MenuLayer::create();
        scene->addLayer(layer, 1);
        for (const char* name : {kDialogA, kDialogB, kLoginAnnouncementDialogName}) {
            // Copies the name into a string that the factory captures by value, so that each
            // factory owns its name.
            const std::string n = name;
            Scene::registerDialog(n, [this, n]() -> Dialog* {
                TestDialog* d = TestDialog::create(n);
                // A rebuild overwrites the entry, so the map points at the newest dialog of each
                // name.
                made[n] = d;
                return d;
            });
        }
    }

    // Uses find because operator[] would insert an empty entry for a name that was never built,
    // and could not be called in a const method.
    TestDialog* dialog(const std::string& name) const {
        auto it = made.find(name);
        return it == made.end() ? nullptr : it->second.get();
    }
    int dim() const { return scene->getDimLayer()->getOpacity(); }
    // True only for a direct child of the scene; null counts as not being in it.
    bool inScene(engine::Node* n) const { return n && n->getParent() == scene; }

    MenuLayer* layer = nullptr;
    // Weak references do not keep a dialog alive, so expired() shows when it has really been
    // freed.
    std::map<std::string, engine::WeakRef<TestDialog>> made;
};

TEST_F(DialogTest, ShowPopsThenRaisesShowAndDims) {
    scene->showDialog(kDialogA);
    TestDialog* a = dialog(kDialogA);
    ASSERT_TRUE(inScene(a));
    EXPECT_EQ(a->getZOrder(), kDialogZOrder);
    EXPECT_EQ(scene->getCurDialog(), a);
    // The menus behind the dialog go off within the call itself, before any frame has run.
    EXPECT_FALSE(layer->menusOn);
    driver.step();
    // One frame in, the pop is still growing the frame, and the show event has to wait until it
    // ends.
    EXPECT_LT(a->getBg()->getScale(), 1.0f);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 0);
    driver.advance(0.4);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 1);
    EXPECT_FLOAT_EQ(a->getBg()->getScale(), 1.0f);
    // The dimming outlasts the pop, so its final opacity is checked only after about 1.1 s in
    // total.
    driver.advance(0.7);
    EXPECT_EQ(dim(), kDimOpacity);
}

TEST_F(DialogTest, ShowingTheCurrentDialogAgainOnlyLogs) {
    scene->showDialog(kDialogA);
    driver.advance(1.0);
    TestDialog* a = dialog(kDialogA);
    scene->showDialog(kDialogA);
    // A second run of the factory would have put another pointer in the map. The scale read right
    // after the call shows that the pop did not start over either.
    EXPECT_EQ(dialog(kDialogA), a);
    EXPECT_FLOAT_EQ(a->getBg()->getScale(), 1.0f);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 1);
}

// Showing B over A, called from outside or from A's own button: A leaves at once and is freed when
// the frame ends; B shows without the pop.
class DialogSwapTest : public DialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DialogSwapTest, SecondDialogReplacesTheFirstAtOnce) {
    const bool fromButton = GetParam();
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    engine::WeakRef<TestDialog> a(dialog(kDialogA));
    a->onClick = [this] { scene->showDialog(kDialogB); };
    // Taken while A alone is on screen. B is built the same way, so the count must be equal again
    // once A is gone.
    const std::size_t delegatesBefore = driver.director().getTouchDispatcher()->delegateCount();

    if (fromButton) {
        // Here showDialog runs inside A's own click handler, so A must not be freed before that
        // handler returns.
        driver.tap(TestDialog::buttonPoint());
    } else {
        scene->showDialog(kDialogB);
    }
    TestDialog* b = dialog(kDialogB);
    ASSERT_TRUE(inScene(b));
    EXPECT_EQ(scene->getCurDialog(), b);
    EXPECT_FALSE(inScene(a.get()));
    EXPECT_FLOAT_EQ(b->getBg()->getScale(), 1.0f);
    // No time has passed since the swap, so B's show event was raised within the call instead of
    // after a pop.
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 2);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 1);
    EXPECT_FALSE(layer->menusOn);

    driver.step();
    EXPECT_TRUE(a.expired());
    driver.advance(1.0);
    EXPECT_EQ(dim(), kDimOpacity);
    // A's touch registrations went with it; B brought its own.
    EXPECT_EQ(driver.director().getTouchDispatcher()->delegateCount(), delegatesBefore);
    // This tap lands where A's button was as well. B has no click handler, so nothing must happen;
    // a registration left over from A would be reached here.
    driver.tap(TestDialog::buttonPoint());
}

INSTANTIATE_TEST_SUITE_P(From, DialogSwapTest, ::testing::Values(false, true));

TEST_F(DialogTest, DialogHiddenAtOnceByItsOwnButtonLivesToTheEndOfTheFrame) {
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    engine::WeakRef<TestDialog> a(dialog(kDialogA));
    bool handlerSawLiveDialog = false;
    a->onClick = [this, &a, &handlerSawLiveDialog] {
        scene->hideDialogWithNoDelay();
        // Evaluated inside the handler, right after hiding: the dialog is already off screen, yet
        // must still be alive while its own code runs.
        handlerSawLiveDialog = !a.expired() && !a->isShown();
    };
    driver.tap(TestDialog::buttonPoint());
    EXPECT_TRUE(handlerSawLiveDialog);
    EXPECT_FALSE(a.expired());
    EXPECT_FALSE(inScene(a.get()));
    EXPECT_EQ(scene->getCurDialog(), nullptr);
    // No time has advanced, so the dimming was cut off at once instead of fading.
    EXPECT_EQ(dim(), 0);
    EXPECT_TRUE(layer->menusOn);
    driver.step();
    EXPECT_TRUE(a.expired());
}

// The point to tap, whether the dialog's touch catcher is enabled, and whether the dialog is
// expected to close.
struct OutsideCase {
    const char* name;
    engine::Vec2 tap;
    bool enabled;
    bool closes;
};

class DialogTapTest : public DialogTest, public ::testing::WithParamInterface<OutsideCase> {};

TEST_P(DialogTapTest, TapOutsideTheFrameCloses) {
    const OutsideCase& c = GetParam();
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    engine::WeakRef<TestDialog> a(dialog(kDialogA));
    a->getDialogBg()->setEnabled(c.enabled);
    driver.tap(c.tap);
    // Enough for the shrink to end and the dialog to be freed. The dimming fades for longer, so it
    // is checked after a further 0.5 s.
    driver.advance(0.3);
    EXPECT_EQ(a.expired(), c.closes) << c.name;
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), c.closes ? 1 : 0) << c.name;
    EXPECT_EQ(scene->getCurDialog() == nullptr, c.closes) << c.name;
    EXPECT_EQ(layer->menusOn, c.closes) << c.name;
    driver.advance(0.5);
    EXPECT_EQ(dim(), c.closes ? 0 : kDimOpacity) << c.name;
}

// The 400 x 300 frame centred on (512, 384) covers x 312 to 712 and y 234 to 534. So (50, 50) is
// outside, while (400, 450) is inside and clear of the button at (512, 284).
INSTANTIATE_TEST_SUITE_P(Taps, DialogTapTest,
                         ::testing::Values(OutsideCase{"outside", {50, 50}, true, true},
                                           OutsideCase{"inside", {400, 450}, true, false},
                                           OutsideCase{"outside, catcher off", {50, 50}, false, false}));

// A dialog whose frame the test lays out: none at all, or one hung inside a holder node that is
// shifted left, so the frame's box lives in the holder's space rather than the dialog's.
class LaidOutDialog : public Dialog {
  public:
    static constexpr float kHolderShift = 200;
    static LaidOutDialog* create(const std::string& name, bool framed) {
        auto* d = engine::makeAutoreleased<LaidOutDialog>();
        d->init(name);
        // Without a frame, bg is left as the base class set it, which is the case the frameless
        // test needs.
        if (framed) {
            engine::Node* holder = engine::Node::create();
            holder->setPosition(engine::Vec2(-kHolderShift, 0));
            d->addChild(holder);
            engine::Sprite* frame = engine::Sprite::create();
            frame->setContentSize(engine::Size(400, 300));
            frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            // In the holder's space the centre is x = 712 and the box covers 512 to 912. The
            // holder's shift of -200 brings it to 312 to 712 on screen.
            frame->setPosition(kCentre + engine::Vec2(kHolderShift, 0));  // on screen at the centre
            holder->addChild(frame);
            d->bg = frame;
        }
        return d;
    }
};

TEST_F(DialogTest, FramelessDialogShowsAtOnceAndNeverClosesItself) {
    // Takes the place of the fixture's factory for this name. It does not fill the map, so the
    // dialog is fetched from the scene instead.
    Scene::registerDialog(kDialogA, [] { return LaidOutDialog::create(kDialogA, false); });
    scene->showDialog(kDialogA);
    engine::WeakRef<Dialog> d(scene->getCurDialog());
    ASSERT_FALSE(d.expired());
    EXPECT_TRUE(d->isShown());
    driver.advance(1.2);
    // The show event comes at the end of the pop; with no frame to pop, it is not raised even
    // after the usual time.
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 0);
    driver.tap(engine::Vec2(50, 50));
    EXPECT_EQ(scene->getCurDialog(), d.get());
    // Without a frame to shrink, hiding leaves it on screen until it is removed.
    scene->hideDialog();
    driver.advance(0.5);
    ASSERT_FALSE(d.expired());
    EXPECT_TRUE(d->isShown());
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 0);
    scene->removeDialogByName(kDialogA);
    driver.step();
    EXPECT_TRUE(d.expired());
}

// The first tap, at x = 322, is inside the on-screen range of 312 to 712 but outside 512 to 912,
// the range in the holder's space. The second, at x = 812, is the reverse. Comparing in the wrong
// space would therefore get both taps wrong.
TEST_F(DialogTest, TapIsMeasuredAgainstTheFrameWhereverItHangs) {
    Scene::registerDialog(kDialogA, [] { return LaidOutDialog::create(kDialogA, true); });
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    engine::WeakRef<Dialog> d(scene->getCurDialog());
    // Inside the frame on screen, though outside where the frame's box would be in the dialog's space.
    driver.tap(kCentre - engine::Vec2(190, 0));
    driver.advance(0.3);
    ASSERT_FALSE(d.expired());
    EXPECT_EQ(scene->getCurDialog(), d.get());
    // Right of the frame on screen, though inside its box read in the dialog's space.
    driver.tap(kCentre + engine::Vec2(300, 0));
    driver.advance(0.3);
    EXPECT_TRUE(d.expired());
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 1);
}

TEST_F(DialogTest, ShownAgainWhileShrinkingItStaysAndClosesOnATapOutside) {
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    engine::WeakRef<TestDialog> a(dialog(kDialogA));
    scene->hideDialog();
    // Long enough for the shrink to have begun, but well short of the 0.3 s within which other
    // tests expect the dialog to be gone.
    driver.advance(0.05);
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    // The same object must survive: the second show has to cancel the removal that was due at the
    // end of the shrink.
    ASSERT_FALSE(a.expired());
    EXPECT_EQ(scene->getCurDialog(), a.get());
    EXPECT_FLOAT_EQ(a->getBg()->getScale(), 1.0f);
    driver.tap(engine::Vec2(50, 50));
    driver.advance(0.3);
    EXPECT_TRUE(a.expired());
    // Only the final tap raises a close event; the interrupted hide must not add one.
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 1);
}

TEST_F(DialogTest, CloseButtonRaisesPressAndAHiddenDialogIsRebuilt) {
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    engine::WeakRef<TestDialog> first(dialog(kDialogA));
    // The dialog is registered as an observer so that the count further down can show its
    // registration ending together with it.
    engine::NotificationCenter::getInstance()->addObserver(
        first.get(), [](engine::Ref*) {}, "show rank");
    first->onCloseButton(nullptr);
    EXPECT_EQ(recorder.count(EVENT_TYPE_PRESS_OBJECT), 1);
    EXPECT_TRUE(first->isShown());  // still shrinking
    driver.advance(0.3);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount("show rank"), 0);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), 1);
    scene->showDialog(kDialogA);
    EXPECT_NE(dialog(kDialogA), nullptr);
    // A dialog counts as shown from the moment of the call, before its pop has finished.
    EXPECT_TRUE(dialog(kDialogA)->isShown());
}

TEST_F(DialogTest, RemovingTheCurrentDialogByNameForgetsIt) {
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    scene->removeDialogByName(kDialogA);
    // The scene's pointer is cleared by the removal itself, before the dialog is freed at the end
    // of the frame.
    EXPECT_EQ(scene->getCurDialog(), nullptr);
    driver.step();
    // Nothing of the freed dialog is touched when the next one shows.
    scene->showDialog(kDialogB);
    EXPECT_EQ(scene->getCurDialog(), dialog(kDialogB));
    driver.advance(0.5);
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_SHOW), 2);
}

TEST_F(DialogTest, UnknownNameShowsNothing) {
    scene->showDialog("NoSuchDialog");
    EXPECT_EQ(scene->getCurDialog(), nullptr);
    EXPECT_EQ(scene->getDialogByName("NoSuchDialog"), nullptr);
    // A failed show must leave the menus on, because there would be no dialog whose closing could
    // turn them on again.
    EXPECT_TRUE(layer->menusOn);
    // A null dialog or layer is ignored; the test passes if both calls simply return.
    scene->addDialog(nullptr);
    scene->addLayer(nullptr, 0);
}

TEST_F(DialogTest, AnnouncementShowsWithoutDimming) {
    scene->showDialog(kLoginAnnouncementDialogName);
    driver.advance(1.2);
    // Other dialogs have reached full dimming by this time, so 0 means that it never started and
    // is not merely late.
    EXPECT_EQ(dim(), 0);
    EXPECT_EQ(scene->getCurDialog(), dialog(kLoginAnnouncementDialogName));
}

TEST_F(DialogTest, LayersGoAboveTheirZ) {
    EXPECT_EQ(layer->getZOrder(), 1 + kLayerZBase);
    EXPECT_EQ(layer->getOwner(), scene);
    MenuLayer* again = MenuLayer::create();
    engine::WeakRef<MenuLayer> old(layer);
    // Both layers carry the name "MenuLayer", so the new one replaces the old, which is freed when
    // the frame ends. The fixture's raw pointer must not be used after that.
    scene->addLayer(again, 2);
    EXPECT_EQ(scene->getLayers().at("MenuLayer"), again);
    driver.step();
    EXPECT_TRUE(old.expired());
}

class UnModalTest : public DialogTest {
  protected:
    void SetUp() override {
        // Keeps the modal factories as well. The same names are registered again as non-modal
        // dialogs, so a test can show one of each kind.
        DialogTest::SetUp();
        for (const char* name : {kDialogA, kDialogB, kLoginAnnouncementDialogName}) {
            const std::string n = name;
            Scene::registerUnModalDialog(n, [this, n]() -> UnModalDialog* {
                TestUnModalDialog* d = TestUnModalDialog::create(n);
                unmodal[n] = d;
                return d;
            });
        }
    }
    std::map<std::string, engine::WeakRef<TestUnModalDialog>> unmodal;
};

TEST_F(UnModalTest, EachNewOneStacksAboveTheLast) {
    scene->showUnModalDialog(kDialogA);
    scene->showUnModalDialog(kDialogB);
    // The first non-modal dialog gets 30000001 and each further one gets one more, so the latest
    // always lies on top.
    EXPECT_EQ(unmodal[kDialogA]->getZOrder(), 30000001);
    EXPECT_EQ(unmodal[kDialogB]->getZOrder(), 30000002);
    EXPECT_FALSE(layer->menusOn);
    driver.advance(1.2);
    EXPECT_EQ(dim(), kDimOpacity);
}

TEST_F(UnModalTest, AnnouncementNeitherPopsNorDims) {
    scene->showUnModalDialog(kLoginAnnouncementDialogName);
    engine::WeakRef<TestUnModalDialog> d(unmodal[kLoginAnnouncementDialogName].get());
    ASSERT_FALSE(d.expired());
    EXPECT_TRUE(d->isShown());
    // No frame has run yet, so full scale at this point means that there was no pop.
    EXPECT_FLOAT_EQ(d->getBg()->getScale(), 1.0f);
    driver.advance(1.2);
    EXPECT_EQ(dim(), 0);

    // Shown again while it shrinks away: it stays, at full size.
    scene->hideUnModalDialog(kLoginAnnouncementDialogName);
    driver.advance(0.05);
    scene->showUnModalDialog(kLoginAnnouncementDialogName);
    driver.advance(0.5);
    ASSERT_FALSE(d.expired());
    EXPECT_TRUE(d->isShown());
    EXPECT_FLOAT_EQ(d->getBg()->getScale(), 1.0f);
}

TEST_F(UnModalTest, TapOutsideClosesWithoutEventAndRestoresTheModalMenus) {
    scene->showDialog(kDialogA);
    driver.advance(1.2);
    scene->showUnModalDialog(kDialogB);
    driver.advance(0.5);
    engine::WeakRef<TestUnModalDialog> b(unmodal[kDialogB].get());
    // Compared again after the tap, because closing a non-modal dialog must not raise the close
    // event.
    const int closes = recorder.count(EVENT_TYPE_DIALOG_CLOSE);
    // While a non-modal dialog is up, the catcher of the modal one below is off. Otherwise the tap
    // outside, which misses both frames, could close both.
    EXPECT_FALSE(dialog(kDialogA)->getDialogBg()->isTouchEnabled());
    driver.tap(engine::Vec2(50, 50));
    driver.advance(0.3);
    EXPECT_TRUE(b.expired());
    EXPECT_TRUE(scene->getUnModalDialogs().empty());
    EXPECT_EQ(recorder.count(EVENT_TYPE_DIALOG_CLOSE), closes);
    // The modal dialog under it is untouched and takes touches again.
    EXPECT_EQ(scene->getCurDialog(), dialog(kDialogA));
    EXPECT_TRUE(dialog(kDialogA)->getDialogBg()->isTouchEnabled());
}

// A dialog or layer taken out by the engine's own call (or with a parent of its own) is gone from
// the scene's registries at once: whether the frame's pool still keeps it alive or it is freed
// there and then, nothing of it is touched again and its name builds a fresh one.
TEST_F(UnModalTest, RemovedByTheEngineItLeavesItsRegistryAtOnce) {
    enum class Kind { Modal, UnModal, SceneLayer };
    struct Case {
        const char* what;
        Kind kind;
        // Removes the node before any frame has run, while the pool still holds a reference to it.
        bool sameFrame;
        // Moves the node under another parent, which is then removed with the node still inside.
        bool viaParent;
    };
    const std::vector<Case> cases = {
        {"modal, same frame", Kind::Modal, true, false},
        {"modal, frames later", Kind::Modal, false, false},
        {"modal under a holder", Kind::Modal, false, true},
        {"non-modal, same frame", Kind::UnModal, true, false},
        {"non-modal, frames later", Kind::UnModal, false, false},
        {"non-modal under a holder", Kind::UnModal, false, true},
        {"layer, same frame", Kind::SceneLayer, true, false},
        {"layer, frames later", Kind::SceneLayer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter belongs to one pass of the loop and the factories capture it by reference,
        // so they are registered anew in every pass.
        int built = 0;
        Scene::registerDialog(kDialogA, [&built] {
            ++built;
            return TestDialog::create(kDialogA);
        });
        Scene::registerUnModalDialog(kDialogA, [&built] {
            ++built;
            return TestUnModalDialog::create(kDialogA);
        });
        // Shows the name (or adds a layer of it) and answers what the scene now holds under it.
        auto show = [&]() -> engine::Node* {
            switch (c.kind) {
                case Kind::Modal:
                    scene->showDialog(kDialogA);
                    return scene->getCurDialog();
                case Kind::UnModal:
                    scene->showUnModalDialog(kDialogA);
                    // Checks with count first, as at() throws when the name is not there.
                    return scene->getUnModalDialogs().count(kDialogA)
                               ? scene->getUnModalDialogs().at(kDialogA)
                               : nullptr;
                case Kind::SceneLayer:
                    // In the first layer case this also replaces the layer added by the fixture,
                    // so the rest of the test does not use that member.
                    scene->addLayer(MenuLayer::create(), 3);
                    return scene->getLayers().count("MenuLayer") ? scene->getLayers().at("MenuLayer")
                                                                 : nullptr;
            }
            return nullptr;
        };
        // Asks only the scene's registries and never touches the node, which may already be freed.
        auto registered = [&]() -> bool {
            switch (c.kind) {
                case Kind::Modal:
                    return scene->getCurDialog() != nullptr;
                case Kind::UnModal:
                    return scene->getUnModalDialogs().count(kDialogA) > 0;
                case Kind::SceneLayer:
                    return scene->getLayers().count("MenuLayer") > 0;
            }
            return false;
        };

        engine::Node* first = show();
        ASSERT_NE(first, nullptr);
        engine::WeakRef<engine::Node> old(first);
        if (!c.sameFrame) driver.advance(1.2);
        if (c.viaParent) {
            // Moved under a holder of the scene's, then the holder goes.
            engine::Node* holder = engine::Node::create();
            scene->addChild(holder);
            // Frames have passed, so the parent may hold the last reference. This one keeps the
            // node alive between leaving the scene and joining the holder.
            engine::RefPtr<engine::Node> keep(first);
            first->removeFromParent();
            holder->addChild(first);
            // Lets go again, so that the holder alone owns the node and takes it along when it is
            // removed.
            keep = nullptr;
            driver.step();
            holder->removeFromParent();
        } else {
            first->removeFromParent();
        }
        if (c.sameFrame) {
            EXPECT_FALSE(old.expired());
        }
        // No frame has run since the removal, so the registry must have been cleared by the
        // removal itself.
        EXPECT_FALSE(registered());

        const int builtBefore = built;
        engine::Node* again = show();
        ASSERT_NE(again, nullptr);
        // Layers are left out because show() creates them directly, without a counted factory.
        if (c.kind != Kind::SceneLayer) {
            EXPECT_EQ(built, builtBefore + 1) << "a fresh one is built";
        }
        // Compared only while the old node is alive: once it is freed, the new one may well be
        // given the same address.
        if (!old.expired()) {
            EXPECT_NE(again, old.get());
        }
        EXPECT_TRUE(again->isVisible());
        driver.advance(0.5);
        EXPECT_TRUE(old.expired());
        EXPECT_TRUE(registered());

        // Gone again, frames after it showed: the next frames never reach it.
        engine::WeakRef<engine::Node> second(again);
        again->removeFromParent();
        EXPECT_FALSE(registered());
        driver.advance(0.5);
        EXPECT_TRUE(second.expired());
        EXPECT_FALSE(registered());
        // Nothing is registered under the name any more, so these calls must cope with finding
        // nothing. They also leave the scene ready for the next case.
        scene->removeDialogByName(kDialogA);
        scene->removeUnModalDialogByName(kDialogA);
        scene->hideDialogWithNoDelay();
        driver.step();
    }
}

}  // namespace
