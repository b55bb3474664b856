#pragma once
// Frames stepped until a condition that waits on the development server holds. The frames run
// on the fake clock far faster than the server answers, so the bound is wall time, not frames.

#include <chrono>
#include <functional>
#include <thread>

#include "engine/testing/Driver.h"

namespace dialogtest {

inline bool stepUntilAnswered(const std::function<bool()>& done, const std::function<void()>& frame,
                              std::chrono::seconds bound = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frame();
        std::this_thread::yield();
    }
    return true;
}

inline bool stepUntilAnswered(engine::testing::Driver& driver, const std::function<bool()>& done) {
    return stepUntilAnswered(done, [&] { driver.step(); });
}

}  // namespace dialogtest
