#pragma once
// Callback slots shared by the touchable controls: a touch listener told every phase, and one
// slot each for push, move, release and cancel. Targets are held weakly: a control never calls
// back into an object that is gone.

#include "engine/Callbacks.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {
class Node;
}

enum widgetTouchType {
    eWidgetTouchBegan = 0,
    eWidgetTouchMoved = 1,
    eWidgetTouchEnded = 2,
    eWidgetTouchCancelled = 3,
};

using SEL_WidgetTouchEvent = void (engine::Ref::*)(engine::Ref*, widgetTouchType);
using SEL_WidgetEvent = void (engine::Ref::*)(engine::Ref*);

template <class T>
SEL_WidgetTouchEvent widgettouch_fn(void (T::*f)(engine::Ref*, widgetTouchType)) {
    return static_cast<SEL_WidgetTouchEvent>(f);
}
template <class T>
SEL_WidgetEvent widget_fn(void (T::*f)(engine::Ref*)) {
    return static_cast<SEL_WidgetEvent>(f);
}

class Widget {
  public:
    Widget() = default;
    virtual ~Widget() = default;

    void addTouchEventListener(engine::Ref* target, SEL_WidgetTouchEvent selector);
    void addPushEvent(engine::Ref* target, SEL_WidgetEvent selector);
    void addMoveEvent(engine::Ref* target, SEL_WidgetEvent selector);
    void addReleaseEvent(engine::Ref* target, SEL_WidgetEvent selector);
    void addCancelEvent(engine::Ref* target, SEL_WidgetEvent selector);

    // Derived-class member forms, so screens need no casts.
    template <class T>
    void addTouchEventListener(T* target, void (T::*f)(engine::Ref*, widgetTouchType)) {
        addTouchEventListener(static_cast<engine::Ref*>(target), widgettouch_fn(f));
    }
    template <class T>
    void addPushEvent(T* target, void (T::*f)(engine::Ref*)) {
        addPushEvent(static_cast<engine::Ref*>(target), widget_fn(f));
    }
    template <class T>
    void addReleaseEvent(T* target, void (T::*f)(engine::Ref*)) {
        addReleaseEvent(static_cast<engine::Ref*>(target), widget_fn(f));
    }

    void touchEvent(engine::Ref* sender, widgetTouchType type);
    void pushEvent(engine::Ref* sender);
    void moveEvent(engine::Ref* sender);
    void releaseEvent(engine::Ref* sender);
    void cancelEvent(engine::Ref* sender);
    // One touch phase as the controls report it: the listener first, then the phase's own slot.
    // The sender is kept alive across both, whatever the callbacks do to the tree.
    void firePhase(engine::Ref* sender, widgetTouchType type);

  private:
    struct Slot {
        engine::WeakRef<engine::Ref> target;
        SEL_WidgetEvent selector = nullptr;
    };
    static void fire(const Slot& slot, engine::Ref* sender);

    engine::WeakRef<engine::Ref> touchTarget;
    SEL_WidgetTouchEvent touchSelector = nullptr;
    Slot pushSlot, moveSlot, releaseSlot, cancelSlot;
};

// Whether a world point lies on the node: inside (0, 0, width, height) of its own space.
bool widgetContains(const engine::Node* node, const engine::Vec2& world);
