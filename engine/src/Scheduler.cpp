#include "engine/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>

#include "engine/Node.h"

namespace engine {

namespace {
// Frame times are summed in double; this absorbs the rounding of 1/60 s steps.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

struct Scheduler::Timer {
    const Ref* key = nullptr;  // identity of the target, valid or not
    WeakRef<Ref> target;
    SEL_SCHEDULE selector = nullptr;
    std::string name;  // function timers
    std::function<void(float)> fn;
    double interval = 0;
    double delay = 0;
    unsigned repeat = 0;  // extra runs after the first
    unsigned runs = 0;
    double elapsed = 0;
    bool delayDone = false;
    bool dead = false;

    // A timer whose target died is stale even before it is swept: a new object at the same address
    // must get a timer of its own.
    bool live() const { return !dead && !target.expired(); }
};

// A node tells the scheduler when it dies (Node::~Node unschedules it), so the walk needs no
// liveness check of its own; debug builds still watch the node to catch a miss.
struct Scheduler::UpdateEntry {
    const Ref* key = nullptr;
    std::size_t index = 0;  // place in updates_, or in pendingUpdates_ while pending
    bool pending = false;
#ifndef NDEBUG
    WeakRef<Node> watch;
#endif
};

Scheduler::UpdateSlot& Scheduler::slotOf(UpdateEntry* u) {
    return u->pending ? pendingUpdates_[u->index] : updates_[u->index];
}

const Scheduler::UpdateSlot& Scheduler::slotOf(const UpdateEntry* u) const {
    return u->pending ? pendingUpdates_[u->index] : updates_[u->index];
}

bool Scheduler::live(const UpdateEntry* u) const {
    return !slotOf(u).dead;
}

bool Scheduler::TimerKey::operator==(const TimerKey& o) const {
    if (target != o.target || isFunction != o.isFunction) return false;
    return isFunction ? name == o.name : selector == o.selector;
}

std::size_t Scheduler::TimerKeyHash::operator()(const TimerKey& k) const {
    std::size_t h;
    if (k.isFunction) {
        h = std::hash<std::string_view>()(k.name);
    } else {
        // A member pointer has no std::hash; its bytes name it (one member, one representation).
        char bytes[sizeof(SEL_SCHEDULE)];
        std::memcpy(bytes, &k.selector, sizeof bytes);
        h = std::hash<std::string_view>()(std::string_view(bytes, sizeof bytes));
    }
    return h ^ (std::hash<const void*>()(k.target) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::TimerKey Scheduler::keyOf(const Timer& t) {
    return t.fn ? TimerKey{t.key, nullptr, t.name, true} : TimerKey{t.key, t.selector, {}, false};
}

Scheduler::Timer* Scheduler::findTimer(const Ref* target, SEL_SCHEDULE sel, const std::string* key) const {
    TimerKey k = key ? TimerKey{target, nullptr, *key, true} : TimerKey{target, sel, {}, false};
    auto it = byKey_.find(k);
    if (it == byKey_.end() || !it->second->live()) return nullptr;
    return it->second;
}

const Scheduler::TargetSlot* Scheduler::slotOf(const Ref* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : &it->second;
}

void Scheduler::addTimer(std::unique_ptr<Timer> t) {
    // A stale or cancelled timer under the same name may still wait for the sweep; the new one
    // takes the name. Erase first: the map's key views the name inside the timer it came from.
    TimerKey k = keyOf(*t);
    byKey_.erase(k);
    byKey_.emplace(keyOf(*t), t.get());
    byTarget_[t->key].timers.push_back(t.get());
    if (updating_) {
        pendingTimers_.push_back(std::move(t));
    } else {
        timers_.push_back(std::move(t));
    }
}

void Scheduler::kill(Timer* t) {
    t->dead = true;
    sweepDue_ = true;
}

void Scheduler::kill(UpdateEntry* u) {
    UpdateSlot& s = slotOf(u);
    if (s.dead) return;
    s.dead = true;
    if (!u->pending) ++deadUpdates_;
}

void Scheduler::forget(const Timer* t) {
    auto it = byKey_.find(keyOf(*t));
    if (it != byKey_.end() && it->second == t) byKey_.erase(it);
    auto slot = byTarget_.find(t->key);
    if (slot == byTarget_.end()) return;
    auto& list = slot->second.timers;
    auto pos = std::find(list.begin(), list.end(), t);
    if (pos != list.end()) {
        *pos = list.back();
        list.pop_back();
    }
    if (list.empty() && !slot->second.update) byTarget_.erase(slot);
}

void Scheduler::forget(const UpdateEntry* u) {
    auto slot = byTarget_.find(u->key);
    if (slot == byTarget_.end() || slot->second.update != u) return;
    slot->second.update = nullptr;
    if (slot->second.timers.empty()) byTarget_.erase(slot);
}

void Scheduler::scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat,
                                 float delay, bool paused) {
    if (!selector || !target) return;
    if (paused) pauseTarget(target);
    if (Timer* t = findTimer(target, selector, nullptr)) {
        // Already scheduled: one timer, and only its interval changes; its count and beat go on.
        t->interval = std::max(0.0f, interval);
        return;
    }
    auto t = std::make_unique<Timer>();
    t->key = target;
    t->target = WeakRef<Ref>(target);
    t->selector = selector;
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->delayDone = t->delay <= 0;
    addTimer(std::move(t));
}

void Scheduler::scheduleFunction(std::function<void(float)> fn, Ref* target, const std::string& key,
                                 float interval, unsigned repeat, float delay, bool paused) {
    if (!fn || !target) return;
    if (paused) pauseTarget(target);
    if (Timer* t = findTimer(target, nullptr, &key)) {
        t->interval = std::max(0.0f, interval);
        t->fn = std::move(fn);
        return;
    }
    auto t = std::make_unique<Timer>();
    t->key = target;
    t->target = WeakRef<Ref>(target);
    t->name = key;
    t->fn = std::move(fn);
    t->interval = std::max(0.0f, interval);
    t->repeat = repeat;
    t->delay = std::max(0.0f, delay);
    t->delayDone = t->delay <= 0;
    addTimer(std::move(t));
}

void Scheduler::unscheduleSelector(SEL_SCHEDULE selector, Ref* target) {
    if (Timer* t = findTimer(target, selector, nullptr)) kill(t);
}

void Scheduler::unscheduleFunction(const std::string& key, Ref* target) {
    if (Timer* t = findTimer(target, nullptr, &key)) kill(t);
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(target, selector, nullptr) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(target, nullptr, &key) != nullptr;
}

std::size_t Scheduler::timerCount(const Ref* target) const {
    const TargetSlot* slot = slotOf(target);
    if (!slot) return 0;
    return static_cast<std::size_t>(
        std::count_if(slot->timers.begin(), slot->timers.end(), [](const Timer* t) { return t->live(); }));
}

float Scheduler::intervalOf(SEL_SCHEDULE selector, const Ref* target) const {
    const Timer* t = findTimer(target, selector, nullptr);
    return t ? static_cast<float>(t->interval) : -1.0f;
}

void Scheduler::scheduleUpdateForTarget(Node* target, int priority, bool paused) {
    if (!target) return;
    if (paused) pauseTarget(target);
    TargetSlot& slot = byTarget_[target];
    if (slot.update && live(slot.update)) {
        UpdateSlot& s = slotOf(slot.update);
        if (s.priority != priority) {
            s.priority = priority;
            updatesUnsorted_ = true;
        }
        return;
    }
    static uint64_t order = 0;
    UpdateSlot s;
    s.node = target;
    s.entry = std::make_unique<UpdateEntry>();
    s.entry->key = target;
#ifndef NDEBUG
    s.entry->watch = WeakRef<Node>(target);
#endif
    s.priority = priority;
    s.order = ++order;
    // A stale entry at this address (its node died unscheduled) goes with the next sweep; the walk
    // would not find it dead if it was asleep.
    if (slot.update) kill(slot.update);
    slot.update = s.entry.get();
    if (updating_) {
        s.entry->pending = true;
        s.entry->index = pendingUpdates_.size();
        pendingUpdates_.push_back(std::move(s));
    } else {
        appendUpdate(std::move(s));
    }
}

void Scheduler::unscheduleUpdateForTarget(const Ref* target) {
    if (const TargetSlot* slot = slotOf(target))
        if (slot->update) kill(slot->update);
}

bool Scheduler::hasUpdate(const Ref* target) const {
    const TargetSlot* slot = slotOf(target);
    return slot && slot->update && live(slot->update);
}

void Scheduler::setUpdateAsleep(const Ref* target, bool asleep) {
    if (const TargetSlot* slot = slotOf(target))
        if (slot->update) slotOf(slot->update).asleep = asleep;
}

bool Scheduler::isUpdateAsleep(const Ref* target) const {
    const TargetSlot* slot = slotOf(target);
    return slot && slot->update && live(slot->update) && slotOf(slot->update).asleep;
}

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    if (const TargetSlot* slot = slotOf(target)) {
        for (Timer* t : slot->timers) kill(t);
        if (slot->update) kill(slot->update);
    }
    pausedTargets_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list) kill(t.get());
    for (auto& u : updates_) kill(u.entry.get());
    for (auto& u : pendingUpdates_) u.dead = true;
    sweepDue_ = true;
    pausedTargets_.clear();
}

void Scheduler::pauseTarget(const Ref* target) {
    if (target) pausedTargets_.insert(target);
}

void Scheduler::resumeTarget(const Ref* target) {
    pausedTargets_.erase(target);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return !pausedTargets_.empty() && pausedTargets_.count(target) != 0;
}

namespace {
template <class E>
bool updatesBefore(const E& a, const E& b) {
    return a.priority != b.priority ? a.priority < b.priority : a.order < b.order;
}
}  // namespace

void Scheduler::sortUpdates() {
    std::sort(updates_.begin(), updates_.end(), updatesBefore<UpdateSlot>);
    for (std::size_t i = 0; i < updates_.size(); ++i) updates_[i].entry->index = i;
    updatesUnsorted_ = false;
}

// The newest entry has the highest order: the list only needs sorting when it ranks before the
// last one by priority.
void Scheduler::appendUpdate(UpdateSlot u) {
    if (!updates_.empty() && updatesBefore(u, updates_.back())) updatesUnsorted_ = true;
    u.entry->pending = false;
    u.entry->index = updates_.size();
    updates_.push_back(std::move(u));
}

// Dead timers are dropped once a frame, after the walk, so removals stay cheap. Dead update
// entries cost the walk only a skipped flag and hold nothing: they wait until there are enough of
// them to be worth moving the list for.
void Scheduler::compact() {
    if (updating_) return;
    if (sweepDue_) {
        sweepDue_ = false;
        auto keep = std::remove_if(timers_.begin(), timers_.end(), [this](const auto& t) {
            if (!t->dead) return false;
            forget(t.get());
            return true;
        });
        timers_.erase(keep, timers_.end());
    }
    if (deadUpdates_ == 0 || (deadUpdates_ < 64 && deadUpdates_ * 4 < updates_.size())) return;
    deadUpdates_ = 0;
    // Only entries behind the first dead one move, and only they need their place rewritten.
    const auto firstDead =
        std::find_if(updates_.begin(), updates_.end(), [](const auto& s) { return s.dead; });
    std::size_t out = static_cast<std::size_t>(firstDead - updates_.begin());
    for (std::size_t i = out; i < updates_.size(); ++i) {
        UpdateSlot& s = updates_[i];
        if (s.dead) {
            forget(s.entry.get());
            continue;
        }
        updates_[out] = std::move(s);
        updates_[out].entry->index = out;
        ++out;
    }
    updates_.resize(out);
}

void Scheduler::update(float rawDt) {
    const double dt = static_cast<double>(rawDt) * timeScale_;
    if (updatesUnsorted_) sortUpdates();
    updating_ = true;

    // Index loops: entries are only appended to the pending lists while updating.
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        // Most entries sleep: pass them in a tight loop (the array cannot change without a call).
        {
            const UpdateSlot* p = updates_.data() + i;
            const UpdateSlot* const end = updates_.data() + updates_.size();
            while (p != end && (p->dead || p->asleep)) ++p;
            if (p == end) break;
            i = static_cast<std::size_t>(p - updates_.data());
        }
        UpdateSlot& u = updates_[i];
        // Nodes lie all over the heap; ask for one a few entries ahead while this one runs.
        if (i + kAhead < updates_.size()) __builtin_prefetch(updates_[i + kAhead].node);
        Node* n = u.node;
        assert(u.entry->watch.get() == n);
        if (!pausedTargets_.empty() && pausedTargets_.count(n)) continue;
        RefPtr<Node> hold(n);
        n->update(static_cast<float>(dt));
    }

    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        if (t->dead) continue;
        Ref* target = t->target.get();
        if (!target) {
            kill(t);
            continue;
        }
        if (!pausedTargets_.empty() && pausedTargets_.count(t->key)) continue;
        t->elapsed += dt;
        double due = t->delayDone ? t->interval : t->delay;
        if (t->elapsed + kTimeEpsilon < due) continue;
        double passed = t->elapsed;
        // The remainder carries over so the beat does not drift; a frame longer than a whole
        // interval fires once and starts the beat afresh.
        t->elapsed -= due;
        if (t->elapsed < kTimeEpsilon || t->elapsed + kTimeEpsilon >= t->interval) t->elapsed = 0;
        t->delayDone = true;
        bool last = t->repeat != kRepeatForever && t->runs >= t->repeat;
        ++t->runs;
        if (last) kill(t);
        RefPtr<Ref> hold(target);
        if (t->fn) {
            auto fn = t->fn;  // the callback may replace or remove its own timer
            fn(static_cast<float>(passed));
        } else {
            (target->*(t->selector))(static_cast<float>(passed));
        }
    }

    updating_ = false;
    compact();
    for (auto& t : pendingTimers_) {
        if (t->dead) {
            forget(t.get());
        } else {
            timers_.push_back(std::move(t));
        }
    }
    pendingTimers_.clear();
    for (auto& u : pendingUpdates_) {
        if (u.dead) {
            forget(u.entry.get());
        } else {
            appendUpdate(std::move(u));
        }
    }
    pendingUpdates_.clear();
}

}  // namespace engine
