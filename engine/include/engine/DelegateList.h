#pragma once
// The registry behind the key and accelerometer dispatchers: delegates heard in registration
// order, each at most once. Either side may go first: a delegate removed during delivery is not
// called again, and a delegate destroyed while registered leaves every list that still exists.
// Main thread only.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class D>
class DelegateList {
  public:
    // What a delegate keeps of the lists it joined; its destructor hands it to leaveAll().
    using Memberships = std::vector<std::pair<std::weak_ptr<bool>, DelegateList*>>;

    DelegateList() : alive_(std::make_shared<bool>(true)) {}
    DelegateList(const DelegateList&) = delete;
    DelegateList& operator=(const DelegateList&) = delete;

    void add(D* delegate) {
        if (!delegate || contains(delegate)) return;
        Memberships& m = delegate->memberships_;
        bool known = std::any_of(m.begin(), m.end(),
                                 [this](const auto& p) { return p.second == this && !p.first.expired(); });
        if (!known) m.emplace_back(alive_, this);
        entries_.push_back(std::make_shared<Entry>(Entry{delegate, false}));
    }

    void remove(const D* delegate) {
        for (auto& e : entries_)
            if (e->delegate == delegate) e->removed = true;
        entries_.erase(
            std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; }),
            entries_.end());
    }

    bool contains(const D* delegate) const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [delegate](const auto& e) { return !e->removed && e->delegate == delegate; });
    }

    // Calls fn(delegate) for each delegate registered when the walk began and still registered
    // when its turn comes. True when at least one was called.
    template <class F>
    bool forEach(F&& fn) const {
        const auto snapshot = entries_;  // shared entries: a removal during the walk shows in them
        bool any = false;
        for (const auto& e : snapshot) {
            if (e->removed) continue;
            any = true;
            fn(e->delegate);
        }
        return any;
    }

    static void leaveAll(const D* delegate, const Memberships& memberships) {
        for (const auto& [alive, list] : memberships)
            if (alive.lock()) list->remove(delegate);
    }

  private:
    struct Entry {
        D* delegate;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
