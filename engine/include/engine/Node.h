#pragma once
// The scene-graph node.
//
// Lifetime: create() returns an autoreleased node; a parent retains its children. Removing a
// child hands the parent's reference to the autorelease pool, so a node removed inside one of its
// own callbacks stays valid until the frame ends.
//
// Children are ordered by z order, then by the order they were added (or last reordered). Adding
// or reordering only marks the order stale; it is sorted once, when next read (getChildren, the
// enter/exit walks, lookups), so a frame that reorders every unit pays for one sort.
//
// Transforms are cached: the node-to-parent transform until one of the node's own geometry values
// changes, the world transform until that happens to the node or any ancestor, or the node moves
// to another parent. A change marks the node and its cached descendants stale and stops at
// descendants already stale, so a node is marked at most once for each time it was worked out.
//
// Enter/exit hooks: onEnter() marks the node running, enters the children and resumes the node's
// timers and actions; overrides call Node::onEnter() first. onExit() pauses the node's timers and
// actions, marks it not running and exits the children; overrides do their own work first and
// call Node::onExit() last. cleanup() stops actions and timers of the node and its subtree.

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Callbacks.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Action;
class Scheduler;
class ActionManager;
class Touch;

// Passed as `repeat` to schedule: run until unscheduled.
inline constexpr unsigned kRepeatForever = 0xfffffffeu;

class Node : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    virtual bool init() { return true; }

    // Class name for dumps: the demangled dynamic type.
    std::string getDescription() const;

    // --- tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int zOrder);
    virtual void addChild(Node* child, int zOrder, int tag);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int zOrder);

    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const {
        if (watchesChildren_) childrenAccessed();
        return orderedChildren();
    }
    std::size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    // The root of the tree this node hangs in (itself when it has no parent).
    Node* getRoot();

    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    void* getUserData() const { return userData_; }
    void setUserData(void* data) { userData_ = data; }
    int64_t getUserValue() const { return userValue_; }
    void setUserValue(int64_t v) { userValue_ = v; }
    // An optional owned object; released with the node.
    Ref* getUserObject() const { return userObject_.get(); }
    void setUserObject(Ref* object) { userObject_.reset(object); }

    int getZOrder() const { return zOrder_; }
    // Reorders within the parent when there is one.
    virtual void setZOrder(int z);
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }

    // --- geometry ---
    virtual void setPosition(const Vec2& p) {
        if (p == position_) return;
        position_ = p;
        transformChanged();
    }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }

    // Normalised anchor (0..1 of the content size); default (0, 0) for plain nodes.
    virtual void setAnchorPoint(const Vec2& ap) {
        anchorPoint_ = ap;
        transformChanged();
    }
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // When set, the position names the node's lower-left corner whatever the anchor (layers, scenes).
    void ignoreAnchorPointForPosition(bool ignore) {
        ignoreAnchor_ = ignore;
        transformChanged();
    }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    virtual void setContentSize(const Size& s) {
        contentSize_ = s;
        transformChanged();
    }
    // Virtual so that views whose measured size is not their node size (scroll views) answer
    // through a plain Node*.
    virtual const Size& getContentSize() const { return contentSize_; }

    virtual void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy) {
        // Bit-equal values change nothing; -0 and 0 or NaNs still count as a change.
        if (sameBits(sx, scaleX_) && sameBits(sy, scaleY_)) return;
        scaleX_ = sx, scaleY_ = sy;
        transformChanged();
    }
    // The x scale; meaningful as "the" scale when both are equal.
    float getScale() const { return scaleX_; }
    virtual void setScaleX(float s) { setScale(s, scaleY_); }
    virtual void setScaleY(float s) { setScale(scaleX_, s); }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Degrees, clockwise.
    virtual void setRotation(float deg) {
        rotation_ = deg;
        transformChanged();
    }
    float getRotation() const { return rotation_; }
    virtual void setSkewX(float deg) {
        skewX_ = deg;
        transformChanged();
    }
    virtual void setSkewY(float deg) {
        skewY_ = deg;
        transformChanged();
    }
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible and every ancestor visible.
    bool isVisibleInTree() const;

    // --- colour ---
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // Own opacity times the parent's displayed opacity when the parent cascades.
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- transforms ---
    AffineTransform getNodeToParentTransform() const { return nodeToParent(); }
    AffineTransform getParentToNodeTransform() const { return nodeToParent().inverted(); }
    AffineTransform getNodeToWorldTransform() const { return nodeToWorld(); }
    AffineTransform getWorldToNodeTransform() const { return worldToNode(); }
    Vec2 convertToNodeSpace(const Vec2& world) const;
    Vec2 convertToWorldSpace(const Vec2& local) const;
    // Relative to the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(const Vec2& world) const;
    Vec2 convertToWorldSpaceAR(const Vec2& local) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // (0, 0, content size) in the parent's space.
    // Virtual so that nodes measured by what they draw (armatures) answer through a plain Node*.
    virtual Rect boundingBox() const;
    Rect getBoundingBox() const { return boundingBox(); }

    // --- lifecycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- scheduling ---
    // Called every frame once scheduleUpdate() was called, while the node runs.
    virtual void update(float dt) {}
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    // Lower priorities update first.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Every `interval` seconds (0: every frame) after `delay`, repeat + 1 times in all.
    // Scheduling a selector again only changes its interval; its repeat count and delay stay.
    void schedule(SEL_SCHEDULE selector, float interval, unsigned repeat, float delay);
    void schedule(SEL_SCHEDULE selector, float interval = 0) {
        schedule(selector, interval, kRepeatForever, 0);
    }
    void scheduleOnce(SEL_SCHEDULE selector, float delay) { schedule(selector, 0, 0, delay); }
    void unschedule(SEL_SCHEDULE selector);
    bool isScheduled(SEL_SCHEDULE selector) const;
    void unscheduleAllSelectors();
    void pauseSchedulerAndActions();
    void resumeSchedulerAndActions();

    // --- actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;

  protected:
    Node();
    ~Node() override;

    void insertChild(Node* child, int z);
    void detachChild(Node* child, bool cleanup);
    // A node whose children's state is worked out lazily hears of every caller that is handed
    // them (getChildren, getChildByTag, getChildByName); the tree's own walks do not count.
    void watchChildren() { watchesChildren_ = true; }
    virtual void childrenAccessed() const {}

    Node* parent_ = nullptr;

  private:
    static bool sameBits(float a, float b) {
        return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
    }
    void sortChildren() const;
    const std::vector<Node*>& orderedChildren() const {
        if (childOrderDirty_) sortChildren();
        return children_;
    }
    // One of the node's own geometry values changed.
    void transformChanged();
    // The node's place in the world changed: its world transform and its descendants' go stale.
    void worldChanged();
    const AffineTransform& nodeToParent() const;
    const AffineTransform& nodeToWorld() const;
    const AffineTransform& worldToNode() const;

    // What every frame's walks read comes first, near the reference count, so that one or two
    // cache lines serve them; the cached transforms and the rarely read names come last.
    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    float skewX_ = 0, skewY_ = 0;
    bool visible_ = true;
    bool ignoreAnchor_ = false;
    bool running_ = false;
    bool detaching_ = false;
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;
    uint8_t opacity_ = 255;
    Color3B color_;
    mutable bool toParentStale_ = true;
    mutable bool toWorldStale_ = true;
    mutable bool fromWorldStale_ = true;
    // Sorted lazily: see the note at the top.
    mutable bool childOrderDirty_ = false;
    bool watchesChildren_ = false;
    Vec2 anchorPoint_;
    Size contentSize_;
    mutable std::vector<Node*> children_;
    int tag_ = kInvalidTag;
    int zOrder_ = 0;
    uint64_t orderOfArrival_ = 0;

    mutable AffineTransform toParent_;
    mutable AffineTransform toWorld_;
    mutable AffineTransform fromWorld_;

    std::string name_;
    void* userData_ = nullptr;
    int64_t userValue_ = 0;
    RefPtr<Ref> userObject_;
};

}  // namespace engine
