#pragma once
// Accelerometer samples, delivered to every registered delegate in registration order.

#include <memory>
#include <utility>
#include <vector>

namespace engine {

struct Acceleration {
    double x = 0;
    double y = 0;
    double z = 0;
    // Seconds; the driver stamps samples with the game clock.
    double timestamp = 0;
};

class Accelerometer;

class AccelerometerDelegate {
  public:
    virtual ~AccelerometerDelegate();
    virtual void didAccelerate(const Acceleration& sample) {}

  private:
    friend class Accelerometer;
    std::vector<std::pair<std::weak_ptr<bool>, Accelerometer*>> registeredWith_;
};

class Accelerometer {
  public:
    Accelerometer();
    ~Accelerometer();
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;

    void addDelegate(AccelerometerDelegate* delegate);
    void removeDelegate(AccelerometerDelegate* delegate);
    bool isRegistered(const AccelerometerDelegate* delegate) const;
    void setInterval(double seconds) { interval_ = seconds; }
    double getInterval() const { return interval_; }
    void onAcceleration(const Acceleration& sample);

  private:
    friend class AccelerometerDelegate;
    struct Entry {
        AccelerometerDelegate* delegate;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<bool> alive_;
    double interval_ = 1.0 / 60;
};

}  // namespace engine
