/*
 * Maintains the scene tree: parents hold one reference to each child, and life-cycle calls travel
 * down from parent to child. Child order is z first, then arrival, and it is sorted late: changes
 * only raise childOrderDirty_ when the list may have come out of order. Transforms work the same
 * way, since a change marks caches stale and the next query rebuilds them from the parent
 * downwards. The running_ flag links tree and time: what is scheduled or run on a node outside a
 * running tree starts paused, and onEnter resumes it.
 */
#include "engine/Node.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {

namespace {
// Shared by the whole program and raised on each insertion and each reorder, so of two siblings
// with equal z the one placed later has the larger number.
uint64_t g_arrival = 0;
}

Node::Node() = default;

Node::~Node() {
    // A node may die when no director exists, so the instance and both managers are tested. They
    // know this node by its address and must drop it before the memory goes.
    if (Director* d = Director::peekInstance()) {
        if (d->getActionManager()) d->getActionManager()->forgetTarget(this);
        if (d->getScheduler()) d->getScheduler()->unscheduleAllForTarget(this);
    }
    for (Node* child : orderedChildren()) {
        // A child that someone else retains outlives this node. Without these two steps it would
        // keep a dangling parent and a world transform that still includes it.
        child->parent_ = nullptr;
        child->worldChanged();
        child->release();
    }
    children_.clear();
}

Node* Node::create() {
    // The new node belongs to the autorelease pool: add it to a parent or retain it, or it goes
    // when the pool drains.
    auto* n = new Node();
    n->init();
    n->autorelease();
    return n;
}

std::string Node::getDescription() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as deleter. On failure it
    // returns null and the mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : mangled;
    // The prefix is 8 characters long, so "engine::Node" becomes "Node". Searching backwards from
    // position 0 can match only at the start.
    if (name.rfind("engine::", 0) == 0) name = name.substr(8);
    return name;
}

// --- tree ---

void Node::addChild(Node* child) {
    // A null child is passed on with default values, so that the three-argument overload can
    // report it.
    addChild(child, child ? child->zOrder_ : 0, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder) {
    addChild(child, zOrder, child ? child->tag_ : kInvalidTag);
}

void Node::addChild(Node* child, int zOrder, int tag) {
    if (!child) {
        log(LogLevel::Error, "Node::addChild: null child ignored");
        return;
    }
    if (child->parent_) {
        log(LogLevel::Error, "Node::addChild: child already has a parent; ignored");
        return;
    }
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            // A node under itself would make every walk of the tree endless.
            log(LogLevel::Error, "Node::addChild: a node cannot be its own child or descendant; ignored");
            return;
        }
    }
    // This is the parent's own reference; detachChild or the destructor gives it back.
    child->retain();
    child->tag_ = tag;
    child->parent_ = this;
    // Only the world transform depends on the parent, so the cached local one stays valid.
    child->worldChanged();
    insertChild(child, zOrder);
    // Under a running parent the child enters at once. Otherwise it waits for the parent's own
    // onEnter to reach it.
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Appends without sorting. After z values 0 and 5, another 5 leaves the list sorted, while a 3
// sets the dirty flag because it is below the last z.
void Node::insertChild(Node* child, int z) {
    child->zOrder_ = z;
    child->orderOfArrival_ = ++g_arrival;
    // The newest arrival: it goes after every equal z, and at the end keeps a sorted list sorted.
    if (!children_.empty() && !childOrderDirty_ && z < children_.back()->zOrder_) childOrderDirty_ = true;
    children_.push_back(child);
}

namespace {
// Arrival numbers are unique, so this is a total order and any sort gives the one result.
bool drawnBefore(const Node* a, const Node* b) {
    if (a->getZOrder() != b->getZOrder()) return a->getZOrder() < b->getZOrder();
    return a->getOrderOfArrival() < b->getOrderOfArrival();
}
}  // namespace

// Does the work that insertChild and reorderChild put off. It moves elements of children_, so it
// must not run while a loop walks that vector directly.
void Node::sortChildren() const {
    std::sort(children_.begin(), children_.end(), drawnBefore);
    childOrderDirty_ = false;
}

// Requires that child is in this node's list. The exit hooks and cleanup run while the child is
// still attached, so they can still reach the parent; only then is the link cut.
void Node::detachChild(Node* child, bool doCleanup) {
    // An exit hook that removes its own node again must not detach it twice.
    if (child->detaching_) return;
    child->detaching_ = true;
    // Keep the child alive until the frame ends even when this was its last owner: it may be
    // removing itself from inside its own callback.
    child->retain();
    child->autorelease();
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    // Searched for only now, since the hooks above may have changed the list and made an earlier
    // iterator invalid.
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it != children_.end()) children_.erase(it);
    child->parent_ = nullptr;
    child->worldChanged();
    child->detaching_ = false;
    // Pairs with the retain in addChild. With no other owner the count goes from 1 to 2 above and
    // back to 1 here, and the pool drops the last one later.
    child->release();
}

void Node::removeChild(Node* child, bool doCleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, doCleanup);
}

// Takes out only the first match in child order; further children with the same tag stay.
void Node::removeChildByTag(int tag, bool doCleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, doCleanup);
}

void Node::removeChildByName(const std::string& name, bool doCleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, doCleanup);
}

void Node::removeAllChildrenWithCleanup(bool doCleanup) {
    // Exit hooks may add or remove children; take the current ones one at a time.
    std::vector<Node*> snapshot = orderedChildren();
    // The snapshot holds bare pointers. A child that a hook has already removed is still readable
    // for the parent test, because detachChild leaves it to the autorelease pool. Children added
    // by a hook are not in the snapshot and stay.
    for (Node* c : snapshot)
        if (c->parent_ == this) detachChild(c, doCleanup);
}

void Node::removeFromParentAndCleanup(bool doCleanup) {
    if (parent_) parent_->removeChild(this, doCleanup);
}

void Node::reorderChild(Node* child, int zOrder) {
    if (!child || child->parent_ != this) return;
    child->zOrder_ = zOrder;
    // A new number is given even if z is unchanged, so the child moves behind its equals: with A
    // and B both at 0, reordering A to 0 gives B, A.
    child->orderOfArrival_ = ++g_arrival;
    // Now the newest arrival, it stays in place only as the last child with no greater z before it.
    if (childOrderDirty_) return;
    // back() needs a list that isn't empty, which the parent check above ensures.
    const bool last = children_.back() == child;
    // With z values 1 and 4 before the last child, a new z of 4 keeps the order and a 3 breaks it.
    const bool notBelowPeers = children_.size() < 2 || children_[children_.size() - 2]->zOrder_ <= zOrder;
    if (!last || !notBelowPeers) childOrderDirty_ = true;
}

// An attached node goes through its parent, which has to update the arrival number and dirty flag.
// A detached one just stores z for a later addChild without a z argument.
void Node::setZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

// The first match in child order, found without sorting: a lookup between reorders stays linear.
template <class Pred>
static Node* firstInOrder(const std::vector<Node*>& children, bool sorted, Pred pred) {
    Node* best = nullptr;
    for (Node* c : children)
        if (pred(c)) {
            // In a sorted list the first hit is the answer. Otherwise the scan goes on to the end:
            // if a match with z 5 is followed by one with z 2, the second wins.
            if (sorted) return c;
            if (!best || drawnBefore(c, best)) best = c;
        }
    return best;
}

Node* Node::getChildByTag(int tag) const {
    // Called before the list and its dirty flag are read, so a change the hook makes to them
    // counts in this lookup.
    if (watchesChildren_) childrenAccessed();
    return firstInOrder(children_, !childOrderDirty_, [tag](const Node* c) { return c->tag_ == tag; });
}

Node* Node::getChildByName(const std::string& name) const {
    if (watchesChildren_) childrenAccessed();
    return firstInOrder(children_, !childOrderDirty_, [&name](const Node* c) { return c->name_ == name; });
}

Node* Node::getRoot() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// --- colour ---

uint8_t Node::getDisplayedOpacity() const {
    // The parent's flag decides, not this node's, and the recursion brings in higher ancestors as
    // far as their flags allow. 255 is neutral and fractions are cut: 128 under a displayed 128
    // gives 16384 / 255, so 64.
    if (parent_ && parent_->cascadeOpacity_)
        return static_cast<uint8_t>(opacity_ * parent_->getDisplayedOpacity() / 255);
    return opacity_;
}

Color3B Node::getDisplayedColor() const {
    // Same rule as for opacity, per channel: 200 under a parent's 100 shows as 78.
    if (parent_ && parent_->cascadeColor_) {
        Color3B p = parent_->getDisplayedColor();
        return {static_cast<uint8_t>(color_.r * p.r / 255), static_cast<uint8_t>(color_.g * p.g / 255),
                static_cast<uint8_t>(color_.b * p.b / 255)};
    }
    return color_;
}

// --- transforms ---

void Node::transformChanged() {
    // For changes to the node's own placement. The local matrix is marked here and worldChanged
    // carries the news to the descendants.
    toParentStale_ = true;
    worldChanged();
}

void Node::worldChanged() {
    // A stale node has only stale descendants: a world transform is only computed after its
    // parent's, so the walk can stop there.
    if (toWorldStale_) return;
    toWorldStale_ = fromWorldStale_ = true;
    for (Node* c : children_) c->worldChanged();
}

// Built from the outside in, so a point meets the steps in reverse: anchor to the origin, scale,
// skew, rotation, then position. Changing the order would make the node turn or scale about some
// other point. Steps that would change nothing are skipped.
const AffineTransform& Node::nodeToParent() const {
    if (!toParentStale_) return toParent_;
    Vec2 ap = getAnchorPointInPoints();
    float x = position_.x, y = position_.y;
    // Position then means the node's origin instead of its anchor. With position 10 and anchor 50,
    // x becomes 60 and the final shift by -50 brings it back to 10; rotation and scale still work
    // about the anchor.
    if (ignoreAnchor_) {
        x += ap.x;
        y += ap.y;
    }
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    if (rotation_ != 0) t = t.rotatedClockwise(rotation_);
    if (skewX_ != 0 || skewY_ != 0) {
        AffineTransform k;
        // Skews are angles in degrees, so 45 gives a shear factor of 1.
        k.b = std::tan(degreesToRadians(skewY_));
        k.c = std::tan(degreesToRadians(skewX_));
        t = t.after(k);
    }
    if (scaleX_ != 1 || scaleY_ != 1) t = t.scaled(scaleX_, scaleY_);
    if (ap.x != 0 || ap.y != 0) t = t.translated(-ap.x, -ap.y);
    toParent_ = t;
    toParentStale_ = false;
    return toParent_;
}

const AffineTransform& Node::nodeToWorld() const {
    if (!toWorldStale_) return toWorld_;
    // Asking the parent first refreshes its cache before this one is marked fresh. worldChanged
    // relies on that when it stops at a stale node.
    toWorld_ = parent_ ? parent_->nodeToWorld().after(nodeToParent()) : nodeToParent();
    toWorldStale_ = false;
    return toWorld_;
}

// The inverse has its own flag, so drawing or converting outwards never pays for an inversion.
// nodeToWorld must be called first, as it refreshes the matrix being inverted.
const AffineTransform& Node::worldToNode() const {
    const AffineTransform& w = nodeToWorld();
    if (fromWorldStale_) {
        fromWorld_ = w.inverted();
        fromWorldStale_ = false;
    }
    return fromWorld_;
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return worldToNode().apply(world);
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return nodeToWorld().apply(local);
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    // Measured from the anchor: with the anchor at (50, 50), the local point (60, 50) becomes (10,
    // 0).
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch ? convertToNodeSpace(touch->getLocation()) : Vec2{};
}

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const {
    return touch ? convertToNodeSpaceAR(touch->getLocation()) : Vec2{};
}

// The result is in the parent's space and covers this node's content size only, not its children.
Rect Node::boundingBox() const {
    return nodeToParent().apply(Rect(0, 0, contentSize_.width, contentSize_.height));
}

// --- lifecycle ---

void Node::onEnter() {
    // Set before the children are visited, so that a child added by an enter hook is entered by
    // addChild. The running_ test in the loop then keeps one that was removed and added again from
    // entering twice.
    running_ = true;
    std::vector<Node*> snapshot = orderedChildren();
    for (Node* c : snapshot)
        if (c->parent_ == this && !c->running_) c->onEnter();
    resumeSchedulerAndActions();
}

void Node::onEnterTransitionDidFinish() {
    std::vector<Node*> snapshot = orderedChildren();
    for (Node* c : snapshot)
        if (c->parent_ == this) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> snapshot = orderedChildren();
    for (Node* c : snapshot)
        if (c->parent_ == this) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Only pauses, so timers and actions go on if the node enters again; cleanup is what drops
    // them.
    pauseSchedulerAndActions();
    // Cleared before the children exit, so a child added by one of their hooks isn't entered.
    running_ = false;
    std::vector<Node*> snapshot = orderedChildren();
    for (Node* c : snapshot)
        if (c->parent_ == this && c->running_) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<Node*> snapshot = orderedChildren();
    for (Node* c : snapshot)
        if (c->parent_ == this) c->cleanup();
}

// --- scheduling ---

Scheduler* Node::getScheduler() const {
    return Director::getInstance()->getScheduler();
}

ActionManager* Node::getActionManager() const {
    return Director::getInstance()->getActionManager();
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The last argument asks for a paused start while the node isn't running; onEnter lifts the
    // pause.
    getScheduler()->scheduleUpdateForTarget(this, priority, !running_);
}

void Node::unscheduleUpdate() {
    getScheduler()->unscheduleUpdateForTarget(this);
}

void Node::schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay) {
    if (!selector) return;
    getScheduler()->scheduleSelector(selector, this, interval, repeat, delay, !running_);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    if (selector) getScheduler()->unscheduleSelector(selector, this);
}

bool Node::isScheduled(SEL_SCHEDULE selector) const {
    return getScheduler()->isScheduled(selector, this);
}

void Node::unscheduleAllSelectors() {
    getScheduler()->unscheduleAllForTarget(this);
}

void Node::pauseSchedulerAndActions() {
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
}

void Node::resumeSchedulerAndActions() {
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
}

// --- actions ---

Action* Node::runAction(Action* action) {
    if (!action) {
        log(LogLevel::Error, "Node::runAction: null action ignored");
        return nullptr;
    }
    getActionManager()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return getActionManager()->getActionByTag(tag, this);
}

std::size_t Node::getNumberOfRunningActions() const {
    return getActionManager()->numberOfRunningActionsInTarget(this);
}

}  // namespace engine
