#include <gtest/gtest.h>

#include "engine/Layer.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/testing/Driver.h"

namespace {

using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using engine::testing::Driver;

std::vector<std::string> names(const Node* n) {
    std::vector<std::string> r;
    for (const Node* c : n->getChildren()) r.push_back(c->getName());
    return r;
}

Node* named(const char* name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

TEST(Node, ChildrenByZThenArrivalAndLookups) {
    Driver driver;
    Node* root = Node::create();
    root->addChild(named("b"), 5, 2);
    root->addChild(named("a"), 1, 1);
    root->addChild(named("c"), 5, 3);
    root->addChild(named("neg"), -1);
    EXPECT_EQ(names(root), (std::vector<std::string>{"neg", "a", "b", "c"}));
    EXPECT_EQ(root->getChildByTag(3)->getName(), "c");
    EXPECT_EQ(root->getChildByName("a")->getTag(), 1);
    EXPECT_EQ(root->getChildByTag(99), nullptr);

    // A reorder to an equal z puts the child after its peers.
    root->reorderChild(root->getChildByName("b"), 5);
    EXPECT_EQ(names(root), (std::vector<std::string>{"neg", "a", "c", "b"}));
    root->removeChildByTag(1);
    EXPECT_EQ(root->getChildrenCount(), 3u);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
}

TEST(Node, AddingAChildThatHasAParentOrIsAnAncestorIsRefused) {
    Driver driver;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(c);
    b->addChild(c);
    EXPECT_EQ(c->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    a->addChild(nullptr);
    a->addChild(a);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    // The root put under its own grandchild would be a loop that every tree walk follows forever.
    Node* d = Node::create();
    c->addChild(d);
    d->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(d->getChildrenCount(), 0u);
}

TEST(Node, TransformsAndConversions) {
    Driver driver;
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Node* child = Node::create();
    child->setContentSize(Size(40, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    parent->addChild(child);

    // Anchor at the centre: the child's box is centred on its position in the parent.
    EXPECT_EQ(child->boundingBox(), Rect(-10, 0, 40, 20));
    Vec2 worldCentre = child->convertToWorldSpace(Vec2(20, 10));
    EXPECT_TRUE(worldCentre.fuzzyEquals(Vec2(120, 70), 1e-4f));
    EXPECT_TRUE(child->convertToNodeSpace(Vec2(120, 70)).fuzzyEquals(Vec2(20, 10), 1e-4f));
    EXPECT_TRUE(child->convertToNodeSpaceAR(Vec2(120, 70)).fuzzyEquals(Vec2(0, 0), 1e-4f));
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2(0, 0)).fuzzyEquals(Vec2(120, 70), 1e-4f));

    // 90 degrees clockwise turns the +x axis to -y.
    child->setRotation(90);
    Vec2 right = child->convertToWorldSpaceAR(Vec2(10, 0));
    EXPECT_TRUE(right.fuzzyEquals(Vec2(120, 50), 1e-3f)) << right.x << "," << right.y;
    child->setRotation(0);

    // A negative x scale mirrors around the anchor.
    child->setScaleX(-1);
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2(10, 0)).fuzzyEquals(Vec2(100, 70), 1e-4f));
    EXPECT_EQ(child->boundingBox(), Rect(-10, 0, 40, 20));
}

TEST(Node, LayersIgnoreTheirAnchorForPosition) {
    Driver driver;
    engine::Layer* layer = engine::Layer::create();
    layer->setPosition(10, 20);
    EXPECT_EQ(layer->getContentSize(), Size(1024, 768));
    EXPECT_EQ(layer->boundingBox(), Rect(10, 20, 1024, 768));
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(10, 20), 1e-4f));
}

TEST(Node, OpacityAndColourCascadeOnlyWhenEnabled) {
    Driver driver;
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);
    parent->setOpacity(128);
    child->setOpacity(128);
    parent->setColor(engine::Color3B(255, 0, 0));
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(255, 0, 0));
    // The child does not cascade, so the grandchild keeps its own values.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    EXPECT_EQ(grandchild->getDisplayedColor(), engine::Color3B::WHITE);
}

struct Hooks : engine::Node {
    static Hooks* create(std::string n, std::vector<std::string>* j) {
        auto* h = new Hooks();
        h->autorelease();
        h->setName(n);
        h->j = j;
        return h;
    }
    void onEnter() override {
        engine::Node::onEnter();
        j->push_back(getName() + ":enter" + (isRunning() ? "" : "(not running)"));
    }
    void onExit() override {
        j->push_back(getName() + ":exit");
        engine::Node::onExit();
    }
    void cleanup() override {
        j->push_back(getName() + ":cleanup");
        engine::Node::cleanup();
    }
    std::vector<std::string>* j = nullptr;
};

TEST(Node, EnterExitAndCleanupOrder) {
    std::vector<std::string> j;  // outlives the driver, whose teardown still logs exits
    Driver driver;
    auto* scene = engine::SceneNode::create();
    auto* parent = Hooks::create("parent", &j);
    parent->addChild(Hooks::create("child", &j));
    scene->addChild(parent);
    driver.run(scene);
    // Base first: by the time the parent's override runs, its children have entered.
    EXPECT_EQ(j, (std::vector<std::string>{"child:enter", "parent:enter"}));
    j.clear();
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(j, (std::vector<std::string>{"parent:exit", "child:exit"}));
    j.clear();
    scene->addChild(parent);
    parent->removeFromParent();
    EXPECT_EQ(j, (std::vector<std::string>{"child:enter", "parent:enter", "parent:exit", "child:exit",
                                           "parent:cleanup", "child:cleanup"}));
}

// A node whose exit hook removes it again, as a dialog closing itself on exit would.
struct SelfRemoving : engine::Node {
    static SelfRemoving* create() {
        auto* n = new SelfRemoving();
        n->autorelease();
        return n;
    }
    void onExit() override {
        ++exits;
        removeFromParent();
        engine::Node::onExit();
    }
    int exits = 0;
};

TEST(Node, RemovalFromInsideItsOwnExitHookHappensOnce) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    auto* n = SelfRemoving::create();
    engine::RefPtr<SelfRemoving> keep(n);
    scene->addChild(n);
    scene->addChild(Node::create());
    driver.run(scene);
    n->removeFromParent();
    EXPECT_EQ(n->exits, 1);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    driver.step();
}

TEST(Node, UserSlotsAndDump) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    Node* n = Node::create();
    n->setUserValue(INT64_C(1) << 40);
    int payload = 7;
    n->setUserData(&payload);
    n->setName("hero");
    n->setPosition(3, 4);
    n->setContentSize(Size(10, 20));
    n->setVisible(false);
    scene->addChild(n, 2, 9);
    driver.run(scene);
    EXPECT_EQ(n->getUserValue(), INT64_C(1) << 40);
    EXPECT_EQ(*static_cast<int*>(n->getUserData()), 7);
    std::string dump = driver.dump();
    EXPECT_NE(dump.find("  Node name=hero tag=9 z=2 pos=(3,4) size=(10,20) visible=0"), std::string::npos)
        << dump;
    EXPECT_EQ(dump.rfind("SceneNode", 0), 0u) << dump;
}

}  // namespace
