#pragma once
// Named notifications. Observers are held weakly: a destroyed observer is skipped and forgotten.
// Adding or removing observers while a notification is being posted is safe; an observer removed
// during a post is not called by it. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Callbacks.h"
#include "engine/Ref.h"

namespace engine {

class NotificationCenter {
  public:
    static NotificationCenter* getInstance();
    static void destroyInstance();

    // `object` filters: when set, only posts carrying that object reach the observer.
    // The same (target, name) registered twice is kept once.
    void addObserver(Ref* target, SEL_CallFuncO selector, const std::string& name, Ref* object = nullptr);
    // A function observer owned by `target` (removed with it by removeObserver/removeAllObservers).
    void addObserver(Ref* target, std::function<void(Ref*)> fn, const std::string& name);
    void removeObserver(Ref* target, const std::string& name);
    // Returns how many registrations were removed.
    int removeAllObservers(Ref* target);
    void postNotification(const std::string& name, Ref* object = nullptr);
    int observerCount(const std::string& name) const;

  private:
    NotificationCenter() = default;
    struct Observer;
    void add(Ref* target, SEL_CallFuncO selector, std::function<void(Ref*)> fn, const std::string& name,
             Ref* object);
    void prune();
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine
