#pragma once
// A full-screen node that can take input: touches (targeted one by one, or standard sets),
// back/menu keys and accelerometer samples. Registrations happen while the layer runs: they are
// made on enter (for the parts switched on) and removed on exit, so a layer that left the scene is
// never called. Touch defaults: one-by-one, priority 0, swallowing, claiming nothing.

#include "engine/Accelerometer.h"
#include "engine/Keypad.h"
#include "engine/Node.h"
#include "engine/Touch.h"

namespace engine {

enum class TouchMode { AllAtOnce, OneByOne };

class Layer : public Node, public TouchDelegate, public KeypadDelegate, public AccelerometerDelegate {
  public:
    static Layer* create();
    bool init() override;

    // Registers with the touch dispatcher by the current mode, priority and swallowing. Override to
    // register differently; called on enter and whenever those settings change while running.
    virtual void registerWithTouchDispatcher();
    virtual void unregisterWithTouchDispatcher();

    virtual void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }

    virtual void setKeypadEnabled(bool on);
    bool isKeypadEnabled() const { return keypadEnabled_; }
    virtual void setAccelerometerEnabled(bool on);
    bool isAccelerometerEnabled() const { return accelerometerEnabled_; }
    void setAccelerometerInterval(double seconds);

    void onEnter() override;
    void onExit() override;

  protected:
    Layer();
    ~Layer() override;

  private:
    void reregisterTouch();
    bool touchEnabled_ = false;
    TouchMode touchMode_ = TouchMode::OneByOne;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
    bool keypadEnabled_ = false;
    bool accelerometerEnabled_ = false;
};

}  // namespace engine
