/*
 * Checks the node tree: child order, refused links, coordinate conversion, inherited opacity and
 * colour, lifecycle order, and cached transforms. Nodes come from the pool, which drains when a
 * frame is stepped, so tests that step no frame may use unattached nodes freely. Two of the larger
 * tests compare the engine with a simple second calculation: a sorted list for child order, and
 * rebuilt nodes for transforms. Nodes that log their hooks write to a list declared before the
 * driver, because teardown still calls them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// Reads the children in the order the node reports them, which makes an expected order easy to
// write down.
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

// Children are sorted by z, and equal z keeps arrival order, so b stands before c at z 5.
// Reordering counts as a new arrival even when z does not change, which moves b behind c.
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

// A refused add changes nothing on either side: c stays with a, and b stays empty. Null and the
// node itself are ignored in the same way.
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
    // The chain is a, c, d, so accepting a under d would close a circle.
    d->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(d->getChildrenCount(), 0u);
}

// The parent sits at (100, 50) with scale 2, and the child at (10, 10) inside it. The child's
// centre is therefore at 100 + 2 x 10 = 120 and 50 + 2 x 10 = 70 in the world. The AR variants
// measure from the anchor point, the others from the lower left corner of the box.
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
    // Turned clockwise, (10, 0) becomes (0, -10); doubled by the parent it lies 20 below the
    // centre, at y = 50.
    Vec2 right = child->convertToWorldSpaceAR(Vec2(10, 0));
    EXPECT_TRUE(right.fuzzyEquals(Vec2(120, 50), 1e-3f)) << right.x << "," << right.y;
    child->setRotation(0);

    // A negative x scale mirrors around the anchor.
    child->setScaleX(-1);
    EXPECT_TRUE(child->convertToWorldSpaceAR(Vec2(10, 0)).fuzzyEquals(Vec2(100, 70), 1e-4f));
    // The box is symmetrical about its anchor, so mirroring leaves it in place, and its width has
    // to stay positive.
    EXPECT_EQ(child->boundingBox(), Rect(-10, 0, 40, 20));
}

// The layer's lower left corner sits on its position. If a centred anchor counted, the box would
// be shifted by half its size, to (-502, -364).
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
    // With cascading off, the child shows its own value and the parent's 128 has no effect.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    // Both values were set before cascading was switched on, so the switch itself has to update
    // the child: 128 x 128 / 255 is about 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getDisplayedColor(), engine::Color3B(255, 0, 0));
    // The child does not cascade, so the grandchild keeps its own values.
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);
    EXPECT_EQ(grandchild->getDisplayedColor(), engine::Color3B::WHITE);
}

// Logs enter after the base call, and exit and cleanup before it, so children come first on the
// way in and the parent first on the way out.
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
        // The added mark would make the comparison fail if a node were not yet running once its
        // base onEnter has returned.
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
    // Passing false means that no cleanup is logged and the node can be used again.
    parent->removeFromParentAndCleanup(false);
    EXPECT_EQ(j, (std::vector<std::string>{"parent:exit", "child:exit"}));
    j.clear();
    // The removed node is still alive because no frame has been stepped since; after a step it
    // would need a reference of its own.
    scene->addChild(parent);
    parent->removeFromParent();
    // A removal with clean-up takes the whole subtree through exit first and then starts cleanup
    // again from the parent.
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
        // Re-enters the removal that is already under way, before the base has marked the node as
        // exited.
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
    // A sibling, so that erasing one child too many would show in the count.
    scene->addChild(Node::create());
    driver.run(scene);
    n->removeFromParent();
    // A removal that started over from inside the hook would raise this count, or never end.
    EXPECT_EQ(n->exits, 1);
    EXPECT_EQ(n->getParent(), nullptr);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // One more frame drains the pool and walks the scene, where a reference released twice would
    // come to light.
    driver.step();
}

TEST(Node, UserSlotsAndDump) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    Node* n = Node::create();
    // Needs more than 32 bits, so a slot narrower than that would lose it.
    n->setUserValue(INT64_C(1) << 40);
    int payload = 7;
    // The node keeps the bare address, so payload has to outlive its use.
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
    // The two leading spaces are the indent of a child one level below the scene. Hidden nodes are
    // listed too.
    EXPECT_NE(dump.find("  Node name=hero tag=9 z=2 pos=(3,4) size=(10,20) visible=0"), std::string::npos)
        << dump;
    // Found at position 0, so the scene's own line comes first.
    EXPECT_EQ(dump.rfind("SceneNode", 0), 0u) << dump;
}

// Many reorders and additions inside one frame, read back only afterwards, against a plain model:
// by z, then by the last time a child was added or reordered.
TEST(Node, ManyReordersInOneFrameReadBackInZThenArrivalOrder) {
    Driver driver;
    auto* scene = engine::SceneNode::create();
    Node* layer = Node::create();
    scene->addChild(layer);
    driver.run(scene);
    struct Entry {
        std::string name;
        int z;
        // Rises with each add or reorder, which makes it unique: no two entries compare equal, and
        // an unstable sort is good enough.
        int stamp;
    };
    std::vector<Entry> model;
    int stamp = 0;
    auto expected = [&model] {
        // Sorts a copy, so the model keeps its own order and the random picks do not depend on how
        // often this is called.
        std::vector<Entry> sorted = model;
        std::sort(sorted.begin(), sorted.end(),
                  [](const Entry& a, const Entry& b) { return a.z != b.z ? a.z < b.z : a.stamp < b.stamp; });
        std::vector<std::string> r;
        for (const auto& e : sorted) r.push_back(e.name);
        return r;
    };
    uint32_t seed = 7;
    // A small fixed generator, so a failure repeats exactly. Unsigned overflow is well defined,
    // and the upper bits are used because the lowest ones of such a generator repeat after few
    // steps.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
    };
    for (int i = 0; i < 40; ++i) {
        std::string name = "n" + std::to_string(i);
        int z = next(5);
        layer->addChild(named(name.c_str()), z, i);
        model.push_back({name, z, ++stamp});
    }
    for (int round = 0; round < 400; ++round) {
        // This reference goes stale at the push_back further down, so e must not be used after
        // that point.
        Entry& e = model[static_cast<std::size_t>(next(static_cast<int>(model.size())))];
        // From -2 to 2, so children also move below zero and often share a z.
        e.z = next(5) - 2;
        e.stamp = ++stamp;
        // Takes the two ways of changing z in turn; both have to count as a new arrival.
        if (round % 2) {
            layer->reorderChild(layer->getChildByName(e.name), e.z);
        } else {
            layer->getChildByName(e.name)->setZOrder(e.z);
        }
        // True for rounds 0, 97, 194, 291 and 388, which adds five children with the same tag.
        // They join the model, so later rounds may move them too.
        if (round % 97 == 0) {
            // A lookup between reorders answers the first match in the order it would read.
            std::string name = "late" + std::to_string(round);
            layer->addChild(named(name.c_str()), 1, 1000);
            model.push_back({name, 1, ++stamp});
        }
    }
    // The first child tagged 1000 in order, before anything sorted the list.
    std::string firstLate;
    for (const auto& n : expected())
        if (n.rfind("late", 0) == 0) {
            firstLate = n;
            break;
        }
    EXPECT_EQ(layer->getChildByTag(1000)->getName(), firstLate);
    EXPECT_EQ(names(layer), expected());

    // The test driver's walks read the same order.
    std::vector<std::string> found;
    // The layer is the starting point of the search but has no name, so it does not appear in the
    // result.
    for (Node* n : driver.findAll([](Node* n) { return !n->getName().empty(); }, layer))
        found.push_back(n->getName());
    EXPECT_EQ(found, expected());

    // Equal z keeps arrival order: reordering to the same z puts a child after its peers.
    layer->removeAllChildren();
    for (const char* n : {"a", "b", "c", "d"}) layer->addChild(named(n), 0);
    // Moves b to the end: a, c, d, b.
    layer->reorderChild(layer->getChildByName("b"), 0);
    layer->getChildByName("a")->setZOrder(1);
    // Going to 1 and back to 0 makes a the latest arrival, giving c, d, b, a; its old place is not
    // restored.
    layer->getChildByName("a")->setZOrder(0);
    layer->addChild(named("e"), 0);
    layer->addChild(named("first"), -1);
    EXPECT_EQ(names(layer), (std::vector<std::string>{"first", "c", "d", "b", "a", "e"}));
}

// The hooks must see the sorted order even though nothing has read the children since the last
// reorder. After a moves to 0 they enter as a, b, c; after c moves to -1 they leave as c, a, b.
TEST(Node, EnterAndExitWalkTheChildrenInOrderAfterReorders) {
    std::vector<std::string> j;
    Driver driver;
    auto* scene = engine::SceneNode::create();
    auto* parent = Hooks::create("parent", &j);
    auto* a = Hooks::create("a", &j);
    auto* b = Hooks::create("b", &j);
    auto* c = Hooks::create("c", &j);
    parent->addChild(a, 3);
    parent->addChild(b, 1);
    parent->addChild(c, 2);
    parent->reorderChild(a, 0);
    scene->addChild(parent);
    driver.run(scene);
    EXPECT_EQ(j, (std::vector<std::string>{"a:enter", "b:enter", "c:enter", "parent:enter"}));
    j.clear();
    parent->reorderChild(c, -1);
    // Each child is exited and cleaned up before the next one is touched, unlike the removal of a
    // subtree, where every exit comes before the first cleanup.
    parent->removeAllChildren();
    EXPECT_EQ(
        j, (std::vector<std::string>{"c:exit", "c:cleanup", "a:exit", "a:cleanup", "b:exit", "b:cleanup"}));
}

// The world transform worked out afresh: the node's chain copied into new nodes that never
// computed one.
engine::AffineTransform freshLocal(const Node* m) {
    Node* copy = Node::create();
    copy->ignoreAnchorPointForPosition(m->isIgnoreAnchorPointForPosition());
    copy->setContentSize(m->getContentSize());
    copy->setAnchorPoint(m->getAnchorPoint());
    copy->setPosition(m->getPosition());
    copy->setScale(m->getScaleX(), m->getScaleY());
    copy->setRotation(m->getRotation());
    copy->setSkewX(m->getSkewX());
    copy->setSkewY(m->getSkewY());
    return copy->getNodeToParentTransform();
}

engine::AffineTransform freshWorld(const Node* n) {
    engine::AffineTransform t;
    // Goes from the node up to the root, putting each parent's transform after what has been
    // gathered so far, so a point is mapped by the leaf first and the root last.
    for (const Node* m = n; m; m = m->getParent()) t = freshLocal(m).after(t);
    return t;
}

// Allows a small error, since cached and fresh results may multiply in a different order and round
// differently.
void expectNear(const Vec2& got, const Vec2& want, const std::string& what) {
    EXPECT_TRUE(got.fuzzyEquals(want, 1e-3f))
        << what << ": (" << got.x << "," << got.y << ") want (" << want.x << "," << want.y << ")";
}

TEST(Node, CachedTransformsFollowEveryChangeUpTheChain) {
    Driver driver;
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    leaf->setContentSize(Size(30, 10));
    leaf->setPosition(5, 6);
    mid->setPosition(40, 0);
    const Vec2 probe(3, 4);

    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes add up: each one stays in force for those after it. The order matters for the
    // middle node, whose size has an effect through its anchor and so is changed after the anchor
    // is set and before the anchor is ignored.
    const std::vector<Change> changes = {
        {"root moves", [&] { root->setPosition(100, 50); }},
        {"root scales", [&] { root->setScale(2); }},
        {"mid rotates", [&] { mid->setRotation(30); }},
        {"mid skews", [&] { mid->setSkewX(10); }},
        {"mid scales in y", [&] { mid->setScaleY(0.5f); }},
        {"mid anchor", [&] { mid->setAnchorPoint(Vec2(0.5f, 0.5f)); }},
        {"mid size under that anchor", [&] { mid->setContentSize(Size(80, 40)); }},
        {"mid ignores its anchor", [&] { mid->ignoreAnchorPointForPosition(true); }},
        {"leaf anchor", [&] { leaf->setAnchorPoint(Vec2(1, 0)); }},
        {"leaf size", [&] { leaf->setContentSize(Size(60, 10)); }},
        {"leaf scales in x", [&] { leaf->setScaleX(-1); }},
        {"root rotates", [&] { root->setRotation(-45); }},
        {"root skews", [&] { root->setSkewY(5); }},
    };
    for (const auto& change : changes) {
        // Cache the leaf and its chain, then change one value somewhere in it.
        leaf->convertToWorldSpace(probe);
        // The inverse and the box are read beforehand as well, since a value not yet computed
        // could not turn out stale.
        leaf->convertToNodeSpace(probe);
        leaf->boundingBox();
        change.apply();
        engine::AffineTransform want = freshWorld(leaf);
        expectNear(leaf->convertToWorldSpace(probe), want.apply(probe), change.what);
        // Mapping the fresh world point back must return the probe, which checks the inverse apart
        // from the forward transform.
        expectNear(leaf->convertToNodeSpace(want.apply(probe)), probe, change.what);
        const Size& size = leaf->getContentSize();
        EXPECT_EQ(leaf->boundingBox(), freshLocal(leaf).apply(Rect(0, 0, size.width, size.height)))
            << change.what;
    }
}

TEST(Node, CachedWorldTransformsFollowTheParent) {
    Driver driver;
    Node* left = Node::create();
    left->setPosition(100, 0);
    Node* right = Node::create();
    right->setPosition(0, 200);
    right->setScale(3);
    Node* mid = Node::create();
    mid->setPosition(10, 0);
    Node* leaf = Node::create();
    leaf->setPosition(1, 1);
    left->addChild(mid);
    mid->addChild(leaf);
    // 100 + 10 + 1 = 111 for x; this read also fills the caches of all three nodes.
    expectNear(leaf->convertToWorldSpace(Vec2()), Vec2(111, 1), "under left");

    // Only the middle node is worked out again after a move; the leaf must still see the next one.
    left->setPosition(200, 0);
    expectNear(mid->convertToWorldSpace(Vec2()), Vec2(210, 0), "mid after the first move");
    left->setPosition(300, 0);
    expectNear(leaf->convertToWorldSpace(Vec2()), Vec2(311, 1), "leaf after the second move");

    // Moved to another parent, then out of the tree.
    mid->retain();
    mid->removeFromParentAndCleanup(false);
    // Without left, 10 + 1 = 11 remains, so losing a parent has to count as a change too.
    expectNear(leaf->convertToWorldSpace(Vec2()), Vec2(11, 1), "detached");
    right->addChild(mid);
    // The new parent triples (11, 1) and adds (0, 200), which gives (33, 203). The leaf was not
    // touched itself; only its parent was moved.
    expectNear(leaf->convertToWorldSpace(Vec2()), Vec2(33, 203), "under right");
    mid->release();

    // The parent destroyed while the child lives on.
    engine::RefPtr<Node> keep(leaf);
    expectNear(leaf->convertToWorldSpace(Vec2()), Vec2(33, 203), "before the parent goes");
    driver.step();  // the pool lets go of every node but the kept leaf
    // Must be null: a pointer to the destroyed parent would be followed by the next conversion.
    EXPECT_EQ(leaf->getParent(), nullptr);
    // With no parent, the leaf's own position is all that is left, and the cached (33, 203) must
    // be gone.
    expectNear(leaf->convertToWorldSpace(Vec2()), Vec2(1, 1), "orphaned");
    expectNear(leaf->convertToNodeSpace(Vec2(1, 1)), Vec2(), "orphaned, inverse");
}

}  // namespace
