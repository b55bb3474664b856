/*
 * Exercises the test driver's input and search functions together with the engine parts that
 * receive the input. Keys, shakes and typed text are delivered during the call itself, so no step
 * is needed before looking at the result. Much of the checking is about who may hear an event: a
 * layer while it is in the running scene, a delegate while it is registered, and the one text
 * field that is attached. The last test fixes the random source and the wall clock, which are
 * shared by the whole process and so are reset afterwards.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Ime.h"
#include "engine/Layer.h"
#include "engine/SceneNode.h"
#include "engine/Seams.h"
#include "engine/testing/Driver.h"

namespace {

using engine::Node;
using engine::Vec2;
using engine::testing::Driver;

struct InputLayer : engine::Layer {
    static InputLayer* create() {
        auto* l = new InputLayer();
        l->init();
        l->autorelease();
        return l;
    }
    void keyBackClicked() override { ++backs; }
    void keyMenuClicked() override { ++menus; }
    void didAccelerate(const engine::Acceleration& a) override { samples.push_back(a); }
    int backs = 0, menus = 0;
    std::vector<engine::Acceleration> samples;
};

// Enabling input on a layer is not enough: the first back key arrives before the scene runs and is
// lost, so one of the two presses made before the removal counts.
TEST(Driver, KeysAndShakesReachEnabledLayersOnlyWhileRunning) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    auto* layer = InputLayer::create();
    layer->setKeypadEnabled(true);
    layer->setAccelerometerEnabled(true);
    scene->addChild(layer);
    driver.backKey();  // not running yet
    driver.run(scene);
    driver.backKey();
    driver.menuKey();
    driver.shake(0.1, 2.0, -0.5);
    EXPECT_EQ(layer->backs, 1);
    EXPECT_EQ(layer->menus, 1);
    ASSERT_EQ(layer->samples.size(), 1u);
    EXPECT_DOUBLE_EQ(layer->samples[0].y, 2.0);

    // Keeps the layer's counters readable after its parent has let it go.
    engine::RefPtr<InputLayer> keep(layer);
    layer->removeFromParent();
    driver.backKey();
    driver.shake(1, 1, 1);
    EXPECT_EQ(layer->backs, 1);
    EXPECT_EQ(layer->samples.size(), 1u);
}

TEST(Driver, FindByNameTagPathAndPredicate) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    c->setName("target");
    scene->addChild(a, 0, 1);
    a->addChild(b, 0, 3);
    b->addChild(c, 0, 7);
    driver.run(scene);
    EXPECT_EQ(driver.findByName("target"), c);
    EXPECT_EQ(driver.findByTagPath({1, 3, 7}), c);
    // Each tag is looked up among the direct children of the node before it, so a path cannot skip
    // the level tagged 3.
    EXPECT_EQ(driver.findByTagPath({1, 7}), nullptr);
    EXPECT_EQ(driver.findIf([](Node* n) { return n->getTag() == 3; }), b);
    EXPECT_EQ(driver.findAll([](Node* n) { return n->getTag() > 0; }).size(), 3u);
    // The search starts with the root itself, not with its children.
    EXPECT_EQ(driver.findType<engine::SceneNode>(), scene);
}

// Hears keys and samples; may take another delegate off the lists when it hears one.
struct Listener : engine::KeypadDelegate, engine::AccelerometerDelegate {
    void keyBackClicked() override {
        ++heard;
        if (victim) engine::Director::getInstance()->getKeypadDispatcher()->removeDelegate(victim);
    }
    void didAccelerate(const engine::Acceleration&) override {
        ++heard;
        if (victim) engine::Director::getInstance()->getAccelerometer()->removeDelegate(victim);
    }
    int heard = 0;
    // Null means that hearing an event has no side effect.
    Listener* victim = nullptr;
};

TEST(Driver, KeyAndSensorDelegatesMayLeaveAtAnyTimeFromEitherSide) {
    // Declared outside the block so that it is destroyed after the driver, the reverse of the
    // usual order.
    auto survivor = std::make_unique<Listener>();
    {
        Driver driver;
        auto* keys = driver.director().getKeypadDispatcher();
        auto* sensor = driver.director().getAccelerometer();
        Listener first, second;
        auto gone = std::make_unique<Listener>();
        // Delivery follows the order of registration, so first hears an event before second does.
        for (Listener* l : {&first, &second, gone.get(), survivor.get()}) {
            keys->addDelegate(l);
            sensor->addDelegate(l);
        }
        keys->addDelegate(&first);  // kept once
        gone.reset();               // destroyed while registered: leaves both lists
        first.victim = &second;     // taken off during the delivery that reaches it next
        driver.backKey();
        driver.shake(0, 0, 1);
        // One key and one shake make 2; a delegate listed twice would have reached 4.
        EXPECT_EQ(first.heard, 2);
        // Removal in the middle of a delivery counts at once for a delegate not yet reached, and
        // it must not make the walk skip the survivor behind it.
        EXPECT_EQ(second.heard, 0);
        EXPECT_EQ(survivor->heard, 2);
        EXPECT_FALSE(keys->isRegistered(&second));
    }  // the director and its dispatchers go first: the survivor must not reach back into them
    // Its destructor takes it off the lists, which no longer exist; the dispatchers must have let
    // go of it when they were destroyed.
    survivor.reset();
}

struct Field : engine::ImeDelegate {
    std::string text;
    bool detached = false;
    void insertText(const std::string& t) override { text += t; }
    void deleteBackward() override {
        // pop_back on an empty string is undefined, so the guard is needed.
        if (!text.empty()) text.pop_back();
    }
    void didDetachWithIme() override { detached = true; }
};

// One field holds the input at a time, and attaching another detaches the one before. The first
// field gets "ab", loses a letter and keeps "a" while "z" goes to the second. The result of
// typeText tells whether any field took the text.
TEST(Driver, TypedTextGoesToTheAttachedFieldOnly) {
    Driver driver;
    Field first, second;
    EXPECT_FALSE(driver.typeText("lost"));
    engine::ImeDispatcher::instance().attach(&first);
    EXPECT_TRUE(driver.typeText("ab"));
    driver.deleteBackward();
    engine::ImeDispatcher::instance().attach(&second);
    EXPECT_TRUE(first.detached);
    driver.typeText("z");
    EXPECT_EQ(first.text, "a");
    EXPECT_EQ(second.text, "z");
    {
        Field temp;
        engine::ImeDispatcher::instance().attach(&temp);
    }  // a destroyed field detaches itself
    // Attaching temp displaced second, and its end does not hand the input back, so the text goes
    // nowhere.
    EXPECT_FALSE(driver.typeText("x"));
}

TEST(Seams, RandomAndWallClockCanBeFixed) {
    engine::Random::seed(42);
    std::vector<int> a;
    for (int i = 0; i < 20; ++i) a.push_back(engine::Random::next(6));
    engine::Random::seed(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::Random::next(6), a[static_cast<std::size_t>(i)]);
    for (int v : a) EXPECT_TRUE(v >= 0 && v < 6);
    // An empty or negative range gives 0, where a plain remainder by zero would be undefined.
    EXPECT_EQ(engine::Random::next(0), 0);
    EXPECT_EQ(engine::Random::next(-5), 0);
    int counts[4] = {0, 0, 0, 0};
    for (int i = 0; i < 40000; ++i) ++counts[engine::Random::next(4)];
    // The expected spread (one standard deviation) is about 87 for 40000 draws at 1 in 4, so 600
    // catches a skewed source without failing on ordinary noise.
    for (int c : counts) EXPECT_NEAR(c, 10000, 600);
    engine::Random::setSource([] { return 7u; });
    // The raw value is reduced to the range: 7 mod 5 is 2.
    EXPECT_EQ(engine::Random::next(5), 2);
    engine::Random::reset();

    engine::WallClock::setFixedMs(1'700'000'000'000);
    EXPECT_EQ(engine::WallClock::nowSeconds(), 1'700'000'000);
    engine::WallClock::advanceMs(1500);
    // 1500 ms is 1,500,000 microseconds on top of the fixed time; the part below a second survives
    // in this unit.
    EXPECT_EQ(engine::WallClock::nowMicros(), 1'700'000'001'500'000);
    engine::WallClock::reset();
    EXPECT_FALSE(engine::WallClock::isFixed());
}

}  // namespace
