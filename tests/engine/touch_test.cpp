/*
 * The tests drive a real director through simulated finger input and compare what the touch
 * dispatcher called, and in which order, with an expected list. Delegates write their callbacks as
 * strings into one journal per test, so calls from several delegates can be compared as a single
 * sequence. A test registers its delegates, plays presses, moves and releases through the driver,
 * then reads the journal. The later tests change the dispatcher's state in the middle of that
 * sequence: by switching it off, by removing or destroying a delegate, or by a layer closing
 * itself from its own handler.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/SceneNode.h"
#include "engine/Touch.h"
#include "engine/testing/Driver.h"

namespace {

using engine::Touch;
using engine::Vec2;
using engine::testing::Driver;

// Records every call into a shared journal as "<name>:<phase>".
struct Probe : engine::TouchDelegate {
    // The journal is borrowed, so it has to outlive the probe; the tests declare it first for that
    // reason.
    Probe(std::string n, bool claim, std::vector<std::string>* j)
        : name(std::move(n)), claims(claim), journal(j) {}
    // The call is logged before the answer is given, so a delegate that declines still leaves a
    // "began" entry, as "hud:began" does in the matrix.
    bool touchBegan(Touch*) override {
        journal->push_back(name + ":began");
        return claims;
    }
    void touchMoved(Touch*) override { journal->push_back(name + ":moved"); }
    void touchEnded(Touch*) override { journal->push_back(name + ":ended"); }
    void touchCancelled(Touch*) override { journal->push_back(name + ":cancelled"); }
    // The set's size is part of the entry, so two fingers delivered together read
    // "map:set-began2", while two separate deliveries would give two entries ending in 1.
    void touchesBegan(const engine::TouchSet& s) override {
        journal->push_back(name + ":set-began" + std::to_string(s.size()));
    }
    void touchesMoved(const engine::TouchSet& s) override {
        journal->push_back(name + ":set-moved" + std::to_string(s.size()));
    }
    std::string name;
    // Read on each touchBegan, so a test can change the answer between two touches without
    // registering the probe again.
    bool claims;
    std::vector<std::string>* journal;
};

struct Reg {
    const char* name;
    int priority;
    bool swallows;
    bool claims;
};

struct MatrixCase {
    const char* title;
    std::vector<Reg> regs;  // in registration order
    std::vector<std::string> expected;
    // Rows that leave this out get a press and a release with no move between them.
    bool withMove = false;
};

TEST(TouchDispatch, PrioritySwallowMatrix) {
    const MatrixCase cases[] = {
        {"lower number first; a swallowing claim stops the walk",
         {{"low", 0, true, true}, {"high", -100, true, true}},
         {"high:began", "high:ended"}},
        {"declining delegates pass the touch on",
         {{"layer", 0, true, true}, {"hud", -100, true, false}},
         {"hud:began", "layer:began", "layer:ended"}},
        {"equal priority: the later registration is asked first",
         {{"first", 0, true, true}, {"second", 0, true, true}},
         {"second:began", "second:ended"}},
        {"a non-swallowing claim lets later delegates claim too",
         {{"list", 0, true, true}, {"item", -126, false, true}},
         {"item:began", "list:began", "item:ended", "list:ended"}},
        {"only claimers hear moved and ended",
         {{"a", 0, false, false}, {"b", 1, false, true}},
         {"a:began", "b:began", "b:moved", "b:ended"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each row gets its own driver and journal, so registrations and claims from one row can't
        // affect the next. Probes are declared last and so are destroyed first, while the
        // dispatcher they are registered with still exists.
        Driver driver;
        std::vector<std::string> journal;
        // The dispatcher is given raw pointers; holding each probe by unique_ptr keeps its address
        // fixed while the vector grows.
        std::vector<std::unique_ptr<Probe>> probes;
        auto* d = driver.director().getTouchDispatcher();
        for (const auto& r : c.regs) {
            probes.push_back(std::make_unique<Probe>(r.name, r.claims, &journal));
            d->addTargetedDelegate(probes.back().get(), r.priority, r.swallows);
        }
        driver.press(Vec2(10, 10));
        if (c.withMove) driver.move(Vec2(12, 12));
        // The finger lifts at another point than it pressed, yet rows without a move expect no
        // "moved" entry from that jump alone.
        driver.release(Vec2(12, 12));
        EXPECT_EQ(journal, c.expected);
    }
}

TEST(TouchDispatch, StandardDelegatesGetUnswallowedTouchesAsSets) {
    Driver driver;
    std::vector<std::string> journal;
    Probe swallower("dialog", true, &journal), map("map", false, &journal);
    auto* d = driver.director().getTouchDispatcher();
    // The map is registered first, but -1000 against -50 still puts the dialog ahead of it.
    d->addStandardDelegate(&map, -50);
    d->addTargetedDelegate(&swallower, -1000, true);
    driver.pinch(Vec2(500, 400), 100, 300, 2);
    // Both fingers claimed and swallowed by the dialog: the map hears nothing.
    EXPECT_TRUE(
        std::none_of(journal.begin(), journal.end(), [](const auto& e) { return e.rfind("map", 0) == 0; }));
    // With the dialog gone, the same pinch has to reach the map, which shows that the earlier
    // silence came from the swallowing and not from the map's registration.
    d->removeDelegate(&swallower);
    journal.clear();
    driver.pinch(Vec2(500, 400), 100, 300, 2);
    // Both fingers arrive in one set: one began, then one moved for each of the pinch's 2 steps.
    // Probe overrides no set callback for the lift, so the journal stops there.
    EXPECT_EQ(journal, (std::vector<std::string>{"map:set-began2", "map:set-moved2", "map:set-moved2"}));
}

TEST(TouchDispatch, DispatchSwitchFromAnotherThread) {
    Driver driver;
    std::vector<std::string> journal;
    Probe p("p", true, &journal);
    auto* d = driver.director().getTouchDispatcher();
    d->addTargetedDelegate(&p, 0, true);
    // Joining at once means the switch is complete before the tap, so the result doesn't depend on
    // thread timing. The touches themselves stay on the test's thread.
    std::thread([d] { d->setDispatchEvents(false); }).join();
    driver.tap(Vec2(1, 1));
    EXPECT_TRUE(journal.empty());
    std::thread([d] { d->setDispatchEvents(true); }).join();
    driver.tap(Vec2(1, 1));
    // The two entries are "p:began" and "p:ended"; nothing from the ignored first tap is delivered
    // late.
    EXPECT_EQ(journal.size(), 2u);
}

TEST(TouchDispatch, AnEndLostWhileSwitchedOffLeavesNoClaimBehind) {
    // A button pressed, then a request switched touches off before the finger lifted: the next
    // touch with that finger id belongs to whoever claims it, not to the old claimer.
    Driver driver;
    std::vector<std::string> journal;
    Probe top("top", true, &journal), below("below", true, &journal);
    auto* d = driver.director().getTouchDispatcher();
    d->addTargetedDelegate(&top, 0, true);
    d->addTargetedDelegate(&below, 1, true);
    driver.press(Vec2(1, 1));
    d->setDispatchEvents(false);
    driver.release();
    d->setDispatchEvents(true);
    // The old claimer now declines. If its claim on the finger had survived the lost release,
    // "top:ended" would show up in the journal, or "below" would not be asked.
    top.claims = false;
    // Drops the "top:began" of the first press, leaving the second touch alone to be compared.
    journal.clear();
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"top:began", "below:began", "below:ended"}));
}

// Removes itself (or a neighbour) while being dispatched to.
struct Remover : engine::TouchDelegate {
    engine::TouchDispatcher* d = nullptr;
    // Left null, the remover takes itself out instead.
    engine::TouchDelegate* victim = nullptr;
    int began = 0;
    bool touchBegan(Touch*) override {
        ++began;
        d->removeDelegate(victim ? victim : this);
        // Declining lets the walk go on past this delegate, so a removed neighbour would be the
        // next one asked if the dispatcher still held it.
        return false;
    }
};

TEST(TouchDispatch, RemovalDuringDispatchSkipsTheRemoved) {
    Driver driver;
    std::vector<std::string> journal;
    auto* d = driver.director().getTouchDispatcher();
    auto later = std::make_unique<Probe>("later", true, &journal);
    Remover remover;
    remover.d = d;
    remover.victim = later.get();
    d->addTargetedDelegate(later.get(), 10, true);
    // Priority 0 runs before 10, so "later" is still registered when the walk starts and
    // disappears before its turn.
    d->addTargetedDelegate(&remover, 0, true);
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(remover.began, 1);
    EXPECT_TRUE(journal.empty()) << "removed before its turn";
    EXPECT_FALSE(d->isRegistered(later.get()));
}

TEST(TouchDispatch, DestroyedDelegateIsNeverCalled) {
    Driver driver;
    std::vector<std::string> journal;
    auto* d = driver.director().getTouchDispatcher();
    {
        Probe temp("temp", true, &journal);
        d->addTargetedDelegate(&temp, 0, true);
        driver.press(Vec2(1, 1));
    }  // destroyed while holding a claimed touch
    // The claimer no longer exists when the finger lifts. A delegate's destruction must therefore
    // clear its claim as well as its registration, or this would call through a dangling pointer.
    driver.release(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"temp:began"}));
    EXPECT_EQ(d->delegateCount(), 0u);
}

// A layer that closes (removes) itself from its own touch handler, like a dialog's button.
struct ClosingLayer : engine::Layer {
    // The new object is handed to the autorelease pool, so a caller that wants to keep it must
    // retain it or add it to a parent.
    static ClosingLayer* create() {
        auto* l = new ClosingLayer();
        l->init();
        l->autorelease();
        return l;
    }
    bool touchBegan(Touch*) override { return true; }
    void touchEnded(Touch*) override {
        // This drops the parent's reference while the layer's own handler is still on the stack;
        // something else has to hold the layer until the call returns.
        removeFromParent();
        closedName = getName();  // still valid: ASan guards this read
    }
    std::string closedName;
};

TEST(TouchDispatch, LayerRegistersWhileRunningAndSurvivesClosingItself) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    auto* layer = ClosingLayer::create();
    layer->setName("dialog");
    // Touch and priority are both set before the layer runs, so they have to be remembered and
    // applied when the scene starts.
    layer->setTouchEnabled(true);
    layer->setTouchPriority(-1000);
    auto* d = driver.director().getTouchDispatcher();
    scene->addChild(layer);
    EXPECT_FALSE(d->isRegistered(layer)) << "not running yet";
    driver.run(scene);
    EXPECT_TRUE(d->isRegistered(layer));
    EXPECT_EQ(d->getPriority(layer), -1000);

    // A weak reference doesn't keep the layer alive, so it can show when the layer is really
    // freed.
    engine::WeakRef<ClosingLayer> weak(layer);
    driver.tap(Vec2(5, 5));
    ASSERT_TRUE(weak) << "alive until the frame ends";
    EXPECT_EQ(weak->closedName, "dialog");
    EXPECT_FALSE(d->isRegistered(layer));
    driver.step();
    EXPECT_FALSE(weak);
}

TEST(TouchDispatch, ChildWidgetsAtEqualPriorityAreAskedBeforeTheirLayer) {
    Driver driver;
    std::vector<std::string> journal;
    struct Recording : engine::Layer {
        std::string tag;
        std::vector<std::string>* j = nullptr;
        bool touchBegan(Touch*) override {
            j->push_back(tag);
            // Declining keeps the touch moving, so both layers are asked and the order between
            // them can be seen.
            return false;
        }
    };
    auto* scene = engine::SceneNode::create();
    auto* parent = new Recording();
    parent->init();
    parent->autorelease();
    parent->tag = "layer";
    parent->j = &journal;
    parent->setTouchEnabled(true);
    auto* child = new Recording();
    child->init();
    child->autorelease();
    child->tag = "widget";
    child->j = &journal;
    child->setTouchEnabled(true);
    // Neither layer sets a priority, so only the handling of ties decides the order. The child is
    // attached before the scene runs, so both start in the same pass.
    parent->addChild(child);
    scene->addChild(parent);
    driver.run(scene);
    driver.tap(Vec2(1, 1));
    EXPECT_EQ(journal, (std::vector<std::string>{"widget", "layer"}));
}

}  // namespace
