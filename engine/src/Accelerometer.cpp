/*
 * Passes each acceleration sample on to the registered delegates, one call of didAccelerate per
 * delegate.
 */
#include "engine/Accelerometer.h"

namespace engine {

Accelerometer::Accelerometer() = default;
Accelerometer::~Accelerometer() = default;

void Accelerometer::onAcceleration(const Acceleration& sample) {
    delegates_.forEach([&sample](AccelerometerDelegate* d) { d->didAccelerate(sample); });
}

}  // namespace engine
