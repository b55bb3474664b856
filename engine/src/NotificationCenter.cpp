#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

struct NotificationCenter::Observer {
    const Ref* key = nullptr;
    WeakRef<Ref> target;
    SEL_CallFuncO selector = nullptr;
    std::function<void(Ref*)> fn;
    std::string name;
    const Ref* object = nullptr;
    bool removed = false;
};

namespace {
NotificationCenter* g_center = nullptr;
}

NotificationCenter* NotificationCenter::getInstance() {
    if (!g_center) g_center = new NotificationCenter();
    return g_center;
}

void NotificationCenter::destroyInstance() {
    delete g_center;
    g_center = nullptr;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                     Ref* object) {
    if (!target || !selector) return;
    for (auto& o : observers_)
        if (!o->removed && o->key == target && o->name == name) return;
    auto o = std::make_shared<Observer>();
    o->key = target;
    o->target = WeakRef<Ref>(target);
    o->selector = selector;
    o->name = name;
    o->object = object;
    observers_.push_back(std::move(o));
}

void NotificationCenter::addObserver(Ref* target, std::function<void(Ref*)> fn, const std::string& name) {
    if (!target || !fn) return;
    for (auto& o : observers_)
        if (!o->removed && o->key == target && o->name == name) return;
    auto o = std::make_shared<Observer>();
    o->key = target;
    o->target = WeakRef<Ref>(target);
    o->fn = std::move(fn);
    o->name = name;
    observers_.push_back(std::move(o));
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    for (auto& o : observers_)
        if (o->key == target && o->name == name) o->removed = true;
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const auto& o) { return o->removed; }),
        observers_.end());
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int n = 0;
    for (auto& o : observers_)
        if (!o->removed && o->key == target) {
            o->removed = true;
            ++n;
        }
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const auto& o) { return o->removed; }),
        observers_.end());
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A copy of the shared entries: callbacks may add or remove observers.
    const auto snapshot = observers_;
    for (const auto& o : snapshot) {
        if (o->removed || o->name != name) continue;
        if (o->object && o->object != object) continue;
        Ref* target = o->target.get();
        if (!target) {
            o->removed = true;
            continue;
        }
        RefPtr<Ref> hold(target);
        if (o->fn) {
            auto fn = o->fn;
            fn(object);
        } else {
            (target->*(o->selector))(object);
        }
    }
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const auto& o) { return o->removed; }),
        observers_.end());
}

int NotificationCenter::observerCount(const std::string& name) const {
    int n = 0;
    for (const auto& o : observers_) n += (!o->removed && o->name == name && o->target.get() != nullptr);
    return n;
}

}  // namespace engine
