#include "Net/NetEngine.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Touch.h"

namespace NetEngine {

bool runOnMainThread(std::function<void()> task) {
    // The queue outlives the director; never create or reach the director from this thread.
    return engine::Director::postToMainThread(std::move(task));
}

void setTouchDispatch(bool enabled) {
    if (engine::TouchDispatcher* d = engine::Director::getInstance()->getTouchDispatcher())
        d->setDispatchEvents(enabled);
}

bool isTouchDispatchOn() {
    engine::TouchDispatcher* d = engine::Director::getInstance()->getTouchDispatcher();
    return d && d->isDispatchEvents();
}

void postNotification(const char* name) {
    engine::NotificationCenter::getInstance()->postNotification(name);
}

}  // namespace NetEngine
