#pragma once
// Touches and their dispatch.
//
// Targeted delegates are asked one by one: lower priority number first; at equal priority the
// later registration first. A delegate claims a touch by answering true to touchBegan; the
// touch's moved/ended/cancelled phases then go only to the delegates that claimed it (a finger id
// that begins again first drops the claims of its last touch, whose end may have been lost while
// dispatch was switched off). A swallowing delegate that claims a touch hides it from every
// delegate after it. Touches no swallowing delegate claimed then go, as sets, to the standard
// (multi-touch) delegates in the same order.
//
// Delegates may register or unregister during dispatch: a removed delegate is not called again,
// one added takes part from the next touch phase. A delegate unregisters itself when destroyed.
// Main thread only, except setDispatchEvents, which any thread may call.

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Touch : public Ref {
  public:
    static Touch* create(int id, const Vec2& location);
    int getId() const { return id_; }
    // World (design-resolution) points.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    // The same points; there is no separate view space here.
    Vec2 getLocationInView() const { return location_; }
    // Moves the touch; the old location becomes the previous one.
    void moveTo(const Vec2& p) {
        previous_ = location_;
        location_ = p;
    }

  private:
    Touch(int id, const Vec2& p) : id_(id), location_(p), previous_(p), start_(p) {}
    int id_;
    Vec2 location_, previous_, start_;
};

using TouchSet = std::vector<Touch*>;

class TouchDispatcher;

// One interface for both kinds; a delegate overrides the half it registers for.
class TouchDelegate {
  public:
    virtual ~TouchDelegate();

    // Targeted: one touch at a time.
    virtual bool touchBegan(Touch* touch) { return false; }
    virtual void touchMoved(Touch* touch) {}
    virtual void touchEnded(Touch* touch) {}
    virtual void touchCancelled(Touch* touch) {}

    // Standard: the set of touches of one phase.
    virtual void touchesBegan(const TouchSet& touches) {}
    virtual void touchesMoved(const TouchSet& touches) {}
    virtual void touchesEnded(const TouchSet& touches) {}
    virtual void touchesCancelled(const TouchSet& touches) {}

  private:
    friend class TouchDispatcher;
    // Dispatchers this delegate is registered with, so the destructor can leave them.
    std::vector<std::pair<std::weak_ptr<bool>, TouchDispatcher*>> registeredWith_;
};
using TargetedTouchDelegate = TouchDelegate;
using StandardTouchDelegate = TouchDelegate;

class TouchDispatcher {
  public:
    TouchDispatcher();
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Registering a delegate again replaces its earlier registration.
    void addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches);
    void addStandardDelegate(TouchDelegate* delegate, int priority);
    void removeDelegate(TouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, TouchDelegate* delegate);
    bool isRegistered(const TouchDelegate* delegate) const;
    // Priority of a registered delegate; 0 when not registered.
    int getPriority(const TouchDelegate* delegate) const;
    std::size_t delegateCount() const;

    // The global switch; while off no touch is delivered. Safe from any thread.
    void setDispatchEvents(bool on) { dispatchEvents_.store(on); }
    bool isDispatchEvents() const { return dispatchEvents_.load(); }

    void touchesBegan(const TouchSet& touches);
    void touchesMoved(const TouchSet& touches);
    void touchesEnded(const TouchSet& touches);
    void touchesCancelled(const TouchSet& touches);

  private:
    enum class Phase { Began, Moved, Ended, Cancelled };
    struct Handler;
    void dispatch(const TouchSet& touches, Phase phase);
    void add(std::shared_ptr<Handler> h);
    friend class TouchDelegate;
    void forget(TouchDelegate* delegate);
    void compact();
    static void sortHandlers(std::vector<std::shared_ptr<Handler>>& list);

    std::vector<std::shared_ptr<Handler>> targeted_;
    std::vector<std::shared_ptr<Handler>> standard_;
    uint64_t nextOrder_ = 0;
    int dispatching_ = 0;
    std::atomic<bool> dispatchEvents_{true};
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
