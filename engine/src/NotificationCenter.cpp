/*
 * Delivers named notifications to registered observers. Entries are shared between the live list
 * and the copy that each post walks, so removal only sets a flag on the entry and prune erases it
 * afterwards. That lets callbacks add, remove or post again: a removal takes effect in a post
 * already under way, while a new observer waits for the next one.
 */
#include "engine/NotificationCenter.h"

#include <algorithm>

namespace engine {

// The key is a bare address, used only for comparison, while target tells whether the object still
// lives. Either selector or fn is set, and a null object means no filter.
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
    // Drops the registrations too; the next getInstance starts with an empty center.
    delete g_center;
    g_center = nullptr;
}

void NotificationCenter::addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                     Ref* object) {
    if (!target || !selector) return;
    add(target, selector, nullptr, name, object);
}

void NotificationCenter::addObserver(Ref* target, std::function<void(Ref*)> fn, const std::string& name) {
    if (!target || !fn) return;
    add(target, nullptr, std::move(fn), name, nullptr);
}

void NotificationCenter::add(Ref* target, SEL_CallFuncO selector, std::function<void(Ref*)> fn,
                             const std::string& name, Ref* object) {
    // Target and name alone identify a registration. A second one for the same pair is ignored,
    // even if its callback or object filter differs.
    for (auto& o : observers_) {
        if (o->key != target) continue;
        // What a dead object at this address left behind does not count: the newcomer must be able
        // to register.
        if (o->target.expired()) {
            o->removed = true;
        } else if (!o->removed && o->name == name) {
            return;
        }
    }
    auto o = std::make_shared<Observer>();
    o->key = target;
    o->target = WeakRef<Ref>(target);
    o->selector = selector;
    o->fn = std::move(fn);
    o->name = name;
    o->object = object;
    observers_.push_back(std::move(o));
    prune();
}

void NotificationCenter::removeObserver(Ref* target, const std::string& name) {
    // Flagged first, not just erased, because a running post may hold this entry in its copy.
    for (auto& o : observers_)
        if (o->key == target && o->name == name) o->removed = true;
    prune();
}

int NotificationCenter::removeAllObservers(Ref* target) {
    int n = 0;
    for (auto& o : observers_)
        if (!o->removed && o->key == target) {
            o->removed = true;
            ++n;
        }
    prune();
    return n;
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A copy of the shared entries: callbacks may add or remove observers.
    const auto snapshot = observers_;
    for (const auto& o : snapshot) {
        if (o->removed || o->name != name) continue;
        // An observer registered with an object hears only posts about that object.
        if (o->object && o->object != object) continue;
        Ref* target = o->target.get();
        if (!target) {
            o->removed = true;
            continue;
        }
        // Holds a strong reference during the call, since the callback may release the last other
        // one.
        RefPtr<Ref> hold(target);
        if (o->fn) {
            auto fn = o->fn;
            fn(object);
        } else {
            (target->*(o->selector))(object);
        }
    }
    prune();
}

void NotificationCenter::prune() {
    observers_.erase(
        std::remove_if(observers_.begin(), observers_.end(), [](const auto& o) { return o->removed; }),
        observers_.end());
}

int NotificationCenter::observerCount(const std::string& name) const {
    int n = 0;
    // Dead targets stay listed until a post or a new registration finds them, so they are left out
    // here.
    for (const auto& o : observers_) n += (!o->removed && o->name == name && o->target.get() != nullptr);
    return n;
}

}  // namespace engine
