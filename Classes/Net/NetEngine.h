#pragma once
// The few engine services the connection uses, in one place.

#include <functional>

namespace NetEngine {

// Queues the task for the start of the next frame; safe from any thread at any time. False
// (the task dropped) when there is no director to run it.
bool runOnMainThread(std::function<void()> task);
// The engine's global touch switch.
void setTouchDispatch(bool enabled);
bool isTouchDispatchOn();
// Posts a notification with no object (main thread).
void postNotification(const char* name);

}  // namespace NetEngine
