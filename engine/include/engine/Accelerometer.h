#pragma once
// Accelerometer samples, delivered to every registered delegate in registration order. Removing a
// delegate during delivery is safe; a delegate unregisters itself when destroyed.

#include "engine/DelegateList.h"

namespace engine {

struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    // Seconds; the driver stamps samples with the game clock.
    double timestamp = 0;
};

class AccelerometerDelegate {
  public:
    virtual ~AccelerometerDelegate() { DelegateList<AccelerometerDelegate>::leaveAll(this, memberships_); }
    virtual void didAccelerate(const Acceleration& sample) {}

  private:
    friend class DelegateList<AccelerometerDelegate>;
    DelegateList<AccelerometerDelegate>::Memberships memberships_;
};

class Accelerometer {
  public:
    Accelerometer();
    ~Accelerometer();
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;

    void addDelegate(AccelerometerDelegate* delegate) { delegates_.add(delegate); }
    void removeDelegate(AccelerometerDelegate* delegate) { delegates_.remove(delegate); }
    bool isRegistered(const AccelerometerDelegate* delegate) const { return delegates_.contains(delegate); }
    void setInterval(double seconds) { interval_ = seconds; }
    double getInterval() const { return interval_; }
    void onAcceleration(const Acceleration& sample);

  private:
    DelegateList<AccelerometerDelegate> delegates_;
    double interval_ = 1.0 / 60;
};

}  // namespace engine
