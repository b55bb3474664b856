#include "engine/Scheduler.h"

#include <algorithm>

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
    bool matches(const Ref* t, SEL_SCHEDULE sel, const std::string* n) const {
        if (dead || key != t || target.expired()) return false;
        if (n) return fn && name == *n;
        return !fn && selector == sel;
    }
};

struct Scheduler::UpdateEntry {
    const Ref* key = nullptr;
    WeakRef<Node> target;
    int priority = 0;
    uint64_t order = 0;
    bool dead = false;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

Scheduler::Timer* Scheduler::findTimer(const Ref* target, SEL_SCHEDULE sel, const std::string* key) const {
    for (const auto& t : timers_)
        if (t->matches(target, sel, key)) return t.get();
    for (const auto& t : pendingTimers_)
        if (t->matches(target, sel, key)) return t.get();
    return nullptr;
}

void Scheduler::addTimer(std::unique_ptr<Timer> t) {
    if (updating_) {
        pendingTimers_.push_back(std::move(t));
    } else {
        timers_.push_back(std::move(t));
    }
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
    if (Timer* t = findTimer(target, selector, nullptr)) t->dead = true;
}

void Scheduler::unscheduleFunction(const std::string& key, Ref* target) {
    if (Timer* t = findTimer(target, nullptr, &key)) t->dead = true;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(target, selector, nullptr) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(target, nullptr, &key) != nullptr;
}

std::size_t Scheduler::timerCount(const Ref* target) const {
    std::size_t n = 0;
    for (const auto& t : timers_) n += (!t->dead && t->key == target);
    for (const auto& t : pendingTimers_) n += (!t->dead && t->key == target);
    return n;
}

float Scheduler::intervalOf(SEL_SCHEDULE selector, const Ref* target) const {
    const Timer* t = findTimer(target, selector, nullptr);
    return t ? static_cast<float>(t->interval) : -1.0f;
}

void Scheduler::scheduleUpdateForTarget(Node* target, int priority, bool paused) {
    if (!target) return;
    if (paused) pauseTarget(target);
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (!u->dead && u->key == target && !u->target.expired()) {
                u->priority = priority;
                if (!updating_) sortUpdates();
                return;
            }
    static uint64_t order = 0;
    auto u = std::make_unique<UpdateEntry>();
    u->key = target;
    u->target = WeakRef<Node>(target);
    u->priority = priority;
    u->order = ++order;
    if (updating_) {
        pendingUpdates_.push_back(std::move(u));
    } else {
        updates_.push_back(std::move(u));
        sortUpdates();
    }
}

void Scheduler::unscheduleUpdateForTarget(const Ref* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->key == target) u->dead = true;
}

bool Scheduler::hasUpdate(const Ref* target) const {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (!u->dead && u->key == target && !u->target.expired()) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(const Ref* target) {
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list)
            if (t->key == target) t->dead = true;
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list)
            if (u->key == target) u->dead = true;
    pausedTargets_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list) t->dead = true;
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& u : *list) u->dead = true;
    pausedTargets_.clear();
}

void Scheduler::pauseTarget(const Ref* target) {
    if (target) pausedTargets_.insert(target);
}

void Scheduler::resumeTarget(const Ref* target) {
    pausedTargets_.erase(target);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    return pausedTargets_.count(target) != 0;
}

void Scheduler::sortUpdates() {
    std::stable_sort(updates_.begin(), updates_.end(), [](const auto& a, const auto& b) {
        return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
    });
}

// Dead entries are dropped once a frame, after the walk, so removals stay cheap.
void Scheduler::compact() {
    if (updating_) return;
    auto deadT = [](const auto& t) { return t->dead; };
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), deadT), timers_.end());
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), deadT), updates_.end());
}

void Scheduler::update(float rawDt) {
    const double dt = static_cast<double>(rawDt) * timeScale_;
    updating_ = true;

    // Index loops: entries are only appended to the pending lists while updating.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry* u = updates_[i].get();
        if (u->dead) continue;
        Node* n = u->target.get();
        if (!n) {
            u->dead = true;
            continue;
        }
        if (isTargetPaused(u->key)) continue;
        RefPtr<Node> hold(n);
        n->update(static_cast<float>(dt));
    }

    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        if (t->dead) continue;
        Ref* target = t->target.get();
        if (!target) {
            t->dead = true;
            continue;
        }
        if (isTargetPaused(t->key)) continue;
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
        if (last) t->dead = true;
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
    for (auto& t : pendingTimers_)
        if (!t->dead) timers_.push_back(std::move(t));
    pendingTimers_.clear();
    bool added = false;
    for (auto& u : pendingUpdates_)
        if (!u->dead) {
            updates_.push_back(std::move(u));
            added = true;
        }
    pendingUpdates_.clear();
    if (added) sortUpdates();
}

}  // namespace engine
