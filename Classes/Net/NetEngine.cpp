#include "Net/NetEngine.h"

#include "engine/Director.h"
#include "engine/NotificationCenter.h"
#include "engine/Touch.h"

namespace NetEngine {

bool runOnMainThread(std::function<void()> task) {
    // Never create the director from the receive thread.
    engine::Director* director = engine::Director::peekInstance();
    if (!director) return false;
    director->runOnMainThread(std::move(task));
    return true;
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
