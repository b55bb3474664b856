/*
 * Connects a node to touch, keypad and accelerometer events while it is running. The setters
 * record what the layer wants, and the dispatchers are touched only between onEnter and onExit.
 * Enabling an input before the layer is on stage therefore takes effect at onEnter, and onExit
 * removes the registrations but keeps the flags, so a layer that enters again gets its input back.
 */
#include "engine/Layer.h"

#include "engine/Director.h"

namespace engine {

Layer::Layer() {
    // The position places the lower left corner, while the centre anchor still serves as the pivot
    // for scaling and rotation.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Layer::~Layer() = default;

Layer* Layer::create() {
    auto* l = new Layer();
    l->init();
    l->autorelease();
    return l;
}

bool Layer::init() {
    // A layer covers the whole window unless it is resized after init.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (touchMode_ == TouchMode::OneByOne) {
        // Only this mode passes the swallow setting on; in the other mode it has no effect.
        d->addTargetedDelegate(this, touchPriority_, swallowsTouches_);
    } else {
        d->addStandardDelegate(this, touchPriority_);
    }
}

void Layer::unregisterWithTouchDispatcher() {
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
}

void Layer::reregisterTouch() {
    // Mode, priority and swallowing are handed over at registration, so a change needs a fresh
    // one. When disabled or off stage there is nothing to renew, and onEnter will use the new
    // values.
    if (!touchEnabled_ || !isRunning()) return;
    unregisterWithTouchDispatcher();
    registerWithTouchDispatcher();
}

void Layer::setTouchEnabled(bool on) {
    // Returning on an unchanged value keeps the layer from being registered twice.
    if (touchEnabled_ == on) return;
    touchEnabled_ = on;
    // Off stage the flag is enough, as onEnter acts on it.
    if (!isRunning()) return;
    if (on) {
        registerWithTouchDispatcher();
    } else {
        unregisterWithTouchDispatcher();
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    reregisterTouch();
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) return;
    touchPriority_ = priority;
    reregisterTouch();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) return;
    swallowsTouches_ = swallows;
    reregisterTouch();
}

void Layer::setKeypadEnabled(bool on) {
    if (keypadEnabled_ == on) return;
    keypadEnabled_ = on;
    if (!isRunning()) return;
    KeypadDispatcher* k = Director::getInstance()->getKeypadDispatcher();
    if (on) {
        k->addDelegate(this);
    } else {
        k->removeDelegate(this);
    }
}

void Layer::setAccelerometerEnabled(bool on) {
    if (accelerometerEnabled_ == on) return;
    accelerometerEnabled_ = on;
    if (!isRunning()) return;
    Accelerometer* a = Director::getInstance()->getAccelerometer();
    if (on) {
        a->addDelegate(this);
    } else {
        a->removeDelegate(this);
    }
}

void Layer::setAccelerometerInterval(double seconds) {
    // The accelerometer belongs to the Director, so the interval is not kept per layer.
    Director::getInstance()->getAccelerometer()->setInterval(seconds);
}

void Layer::onEnter() {
    // Register before the children enter so that, at equal priority, children (registered later)
    // are asked first, as they are drawn above their layer.
    if (touchEnabled_) registerWithTouchDispatcher();
    // Children enter inside this call, so their keypad and accelerometer registrations come before
    // this layer's own.
    Node::onEnter();
    if (keypadEnabled_) Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    if (accelerometerEnabled_) Director::getInstance()->getAccelerometer()->addDelegate(this);
}

void Layer::onExit() {
    Director* d = Director::getInstance();
    // Registrations are dropped while the flags stay set, and before the children exit in
    // Node::onExit.
    if (touchEnabled_) unregisterWithTouchDispatcher();
    if (keypadEnabled_) d->getKeypadDispatcher()->removeDelegate(this);
    if (accelerometerEnabled_) d->getAccelerometer()->removeDelegate(this);
    Node::onExit();
}

}  // namespace engine
