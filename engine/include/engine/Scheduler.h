#pragma once
// Timers of the frame loop. Director::mainLoop calls update(dt) once per frame: first the
// per-node updates (lower priority first, then in scheduling order), then the selector timers
// in scheduling order.
//
// Targets are held weakly: a destroyed target is never called. A timer fires at most once per
// frame and is handed the time since it last fired; the remainder past the interval carries over,
// so a 1 s timer keeps its beat at any frame rate. Scheduling, unscheduling and pausing from inside
// a callback is safe; a timer added during update() first runs on the next frame.
//
// Timers are indexed by (target, selector or key) and by target, so scheduling, cancelling and
// checking cost the same however many timers run; dead entries are swept once a frame.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Callbacks.h"
#include "engine/Ref.h"

namespace engine {

class Node;

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // repeat: extra runs after the first (kRepeatForever from Node.h for no end).
    void scheduleSelector(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay,
                          bool paused);
    // A keyed function timer; the same (key, target) replaces the interval like a selector does.
    void scheduleFunction(std::function<void(float)> fn, Ref* target, const std::string& key, float interval,
                          unsigned repeat, float delay, bool paused);
    void unscheduleSelector(SEL_SCHEDULE selector, Ref* target);
    void unscheduleFunction(const std::string& key, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isScheduled(const std::string& key, const Ref* target) const;
    // Number of live timers of a target (per-node update not counted).
    std::size_t timerCount(const Ref* target) const;
    // The interval of a scheduled selector, or -1 when none.
    float intervalOf(SEL_SCHEDULE selector, const Ref* target) const;

    void scheduleUpdateForTarget(Node* target, int priority, bool paused);
    void unscheduleUpdateForTarget(const Ref* target);
    bool hasUpdate(const Ref* target) const;
    // A node whose update has nothing to do may put its per-node update to sleep: the entry keeps
    // its place in the order but is not called until woken, so waking it mid-frame calls it this
    // frame only if its place is still ahead. Only the node itself knows when it is idle; a fresh
    // entry starts awake. Ignored when the target has no update scheduled.
    void setUpdateAsleep(const Ref* target, bool asleep);
    bool isUpdateAsleep(const Ref* target) const;

    void unscheduleAllForTarget(const Ref* target);
    void unscheduleAll();

    void pauseTarget(const Ref* target);
    void resumeTarget(const Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Multiplies every dt handed to update(); 1 by default.
    void setTimeScale(float s) { timeScale_ = s; }
    float getTimeScale() const { return timeScale_; }

    void update(float dt);

  private:
    struct Timer;
    struct UpdateEntry;
    // The walk reads only this, in one dense array: the flags of a sleeping entry cost no pointer
    // chase. The entry beside it is the stable handle that the by-target index points at.
    struct UpdateSlot {
        Node* node = nullptr;
        std::unique_ptr<UpdateEntry> entry;
        uint64_t order = 0;
        int priority = 0;
        bool dead = false;
        bool asleep = false;
    };
    // Names one timer: a selector timer by its member, a function timer by its key (viewing the
    // name the timer owns, or the caller's string for a look-up).
    struct TimerKey {
        const Ref* target = nullptr;
        SEL_SCHEDULE selector = nullptr;
        std::string_view name;
        bool isFunction = false;
        bool operator==(const TimerKey& o) const;
    };
    struct TimerKeyHash {
        std::size_t operator()(const TimerKey& k) const;
    };
    // Every entry of one target address, live or waiting to be swept.
    struct TargetSlot {
        std::vector<Timer*> timers;
        UpdateEntry* update = nullptr;
    };
    static TimerKey keyOf(const Timer& t);
    Timer* findTimer(const Ref* target, SEL_SCHEDULE sel, const std::string* key) const;
    const TargetSlot* slotOf(const Ref* target) const;
    void addTimer(std::unique_ptr<Timer> t);
    void kill(Timer* t);
    void kill(UpdateEntry* u);
    UpdateSlot& slotOf(UpdateEntry* u);
    const UpdateSlot& slotOf(const UpdateEntry* u) const;
    bool live(const UpdateEntry* u) const;
    // Drops a timer or update entry from the indexes before it is destroyed.
    void forget(const Timer* t);
    void forget(const UpdateEntry* u);
    void compact();
    void sortUpdates();
    void appendUpdate(UpdateSlot u);

    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<Timer>> pendingTimers_;
    std::vector<UpdateSlot> updates_;
    std::vector<UpdateSlot> pendingUpdates_;
    std::unordered_map<TimerKey, Timer*, TimerKeyHash> byKey_;
    std::unordered_map<const Ref*, TargetSlot> byTarget_;
    std::unordered_set<const Ref*> pausedTargets_;
    float timeScale_ = 1.0f;
    bool updating_ = false;
    bool updatesUnsorted_ = false;
    bool sweepDue_ = false;        // a timer died
    std::size_t deadUpdates_ = 0;  // dead entries in updates_
};

}  // namespace engine
