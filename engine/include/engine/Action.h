#pragma once
// Actions and the manager that steps them.
//
// An action is attached to one target node by Node::runAction. The manager retains the action and
// holds the target weakly; it steps a target's actions only while the target is running (in the
// running scene) and not paused, and drops them when the target is cleaned up or destroyed.
//
// Timing: an interval action's first step consumes the whole dt of the frame it is first stepped
// in, so a 0.2 s action started before a frame is done after twelve 1/60 s frames. Times are kept
// in double precision with a small tolerance so that 1/60 s steps land exactly on tenths.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
  public:
    static constexpr int kInvalidTag = -1;

    // A fresh copy, autoreleased; actions cannot be shared between targets.
    virtual Action* clone() const = 0;
    // The reverse action (autoreleased), or null when the action has none.
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Called once per frame with the frame time.
    virtual void step(float dt) {}
    // t in [0, 1]: progress of the action.
    virtual void update(float t) {}

    Node* getTarget() const { return target_; }
    void setTarget(Node* target) { target_ = target; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;
};

// An action with a duration (0 for instant ones).
class FiniteTimeAction : public Action {
  public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

  protected:
    float duration_ = 0;
};

class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    // Releases the actions of a target that is being destroyed without calling them.
    void forgetTarget(const Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t numberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

  private:
    struct Element;
    // The walk reads only these, in one dense array; the element is the stable handle that the
    // index points at.
    struct Slot {
        Node* target = nullptr;
        std::unique_ptr<Element> element;
        bool paused = false;
        bool removed = false;
    };
    Slot& slotOf(const Element* e);
    const Slot& slotOf(const Element* e) const;
    Element* find(const Node* target) const;
    Element& elementFor(Node* target);
    void markRemoved(Element* e);
    // A slot of e's list was nulled; the sweep only visits such elements.
    void markHoled(Element* e);
    void compact();

    std::vector<Slot> elements_;
    static constexpr std::size_t kMaxSpare = 256;
    std::vector<std::unique_ptr<Element>> spare_;  // emptied elements kept for reuse
    std::vector<Element*> holed_;
    std::size_t removedPending_ = 0;  // removed elements not yet erased
    std::unordered_map<const Node*, Element*> index_;
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace engine
