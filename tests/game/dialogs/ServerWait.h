#pragma once
// Frames stepped until a condition that waits on the development server holds. The frames run
// on the fake clock far faster than the server answers, so the bound is wall time, not frames.

#include <functional>

#include "DevServer.h"
#include "engine/testing/Driver.h"

namespace dialogtest {

inline bool stepUntilAnswered(const std::function<bool()>& done, const std::function<void()>& frame) {
    return waitUntil(done, 10000, frame);
}

inline bool stepUntilAnswered(engine::testing::Driver& driver, const std::function<bool()>& done) {
    return stepUntilAnswered(done, [&] { driver.step(); });
}

}  // namespace dialogtest
