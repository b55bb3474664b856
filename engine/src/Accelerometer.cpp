#include "engine/Accelerometer.h"

#include <algorithm>

namespace engine {

AccelerometerDelegate::~AccelerometerDelegate() {
    for (auto& [alive, accel] : registeredWith_)
        if (alive.lock()) accel->removeDelegate(this);
}

Accelerometer::Accelerometer() : alive_(std::make_shared<bool>(true)) {}

Accelerometer::~Accelerometer() {
    *alive_ = false;
}

void Accelerometer::addDelegate(AccelerometerDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) return;
    bool known = false;
    for (auto& [alive, acc] : delegate->registeredWith_)
        if (acc == this && !alive.expired()) known = true;
    if (!known) delegate->registeredWith_.emplace_back(alive_, this);
    entries_.push_back(std::make_shared<Entry>(Entry{delegate, false}));
}

void Accelerometer::removeDelegate(AccelerometerDelegate* delegate) {
    for (auto& e : entries_)
        if (e->delegate == delegate) e->removed = true;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; }),
                   entries_.end());
}

bool Accelerometer::isRegistered(const AccelerometerDelegate* delegate) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [delegate](const auto& e) { return !e->removed && e->delegate == delegate; });
}

void Accelerometer::onAcceleration(const Acceleration& sample) {
    const auto snapshot = entries_;
    for (const auto& e : snapshot)
        if (!e->removed) e->delegate->didAccelerate(sample);
}

}  // namespace engine
