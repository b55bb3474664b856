/*
 * Keeps listeners in the order they were added and hands each event to the first unfinished one
 * that matches. The list, its per-entry flags and the walk depth are shared state: additions go to
 * the end, cancelling and freeing only set flags, and deletion waits until no walk is on the
 * stack. A callback may therefore change the list while onEvent is still going through it.
 */
#include "Logic/Base/EventManager.h"
#include "Utils/ResetRegistry.h"

namespace {

const char* const kEventTypeNames[EVENT_TYPE_COUNT] = {
    "EVENT_TYPE_DIALOG_SHOW",
    "EVENT_TYPE_DIALOG_CLOSE",
    "EVENT_TYPE_REQ_CMD_NAME",
    "EVENT_TYPE_REQ_CMD_CAMP",
    "EVENT_TYPE_ENTER_BATTLE_SCENE",
    "EVENT_TYPE_BATTLE_END",
    "EVENT_TYPE_MAP_MOVE_END",
    "EVENT_TYPE_PRESS_OBJECT",
    "EVENT_TYPE_BUILD_UPDATE_COMPLETE",
    "EVENT_TYPE_REQ_SOLDIER_CREATE",
    "EVENT_TYPE_SOLDIER_PRODUCT_COMPLETE",
    "EVENT_TYPE_REQ_HERO_UPLEVEL",
    "EVENT_TYPE_PK_ACTION_END",
    "EVENT_TYPE_REQ_HERO_CONFIG",
    "EVENT_TYPE_PRESS_GUIDE",
    "EVENT_TYPE_REQ_BUILD_UPDATE",
    "EVENT_TYPE_DESTORY_BUILD",
    "EVENT_TYPE_SOLDIERS_CD_LIST",
    "EVENT_TYPE_IN_ATK_RANGE",
    "EVENT_TYPE_STORY_OVER",
    "EVENT_TYPE_TOUCH_MOVE_RIGHT",
    "EVENT_TYPE_TOUCH_MOVE_LEFT",
    "EVENT_TYPE_HERO_SKILL_END",
    "EVENT_TYPE_UNLOCK_HERO_END",
};

}  // namespace

const char* getEventTypeName(int event) {
    if (event == EVENT_TYPE_ANY) return "EVENT_TYPE_ANY";
    if (event < 0 || event >= EVENT_TYPE_COUNT) return "EVENT_TYPE_UNKNOWN";
    return kEventTypeNames[event];
}

EventManager::~EventManager() {
    freeList();
}

void EventManager::addEventListener(EVENT_TYPE event, void* data, EventCallback callback) {
    addEventListener(new EventListener(event, data, callback));
}

void EventManager::addEventListener(EventListener* listener) {
    if (!listener) return;
    // Ownership passed in with the call, so a refused listener has to be deleted here or it would
    // leak.
    if (!listener->callback) {
        delete listener;
        return;
    }
    entries_.push_back(Entry{listener});
}

void EventManager::onEvent(EVENT_TYPE e) {
    // Entries are only marked while a walk runs and erased when the outermost walk ends, so a
    // callback that raises, adds, cancels or frees cannot pull an entry from under a walk.
    ++walkDepth_;
    bool fired = false;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->removed) continue;
        EventListener* listener = it->listener;
        // Only the search for a receiver is limited to matching listeners. Once one has been
        // called, the rest of the walk just collects done entries. With A done, B matching and C
        // done, B is called and C is dropped, while A, ahead of B, stays listed.
        if (!fired) {
            // A listener whose callback is still running is not called again by a nested walk.
            if (it->running || !listener->isMatchEvent(e)) continue;
            fired = true;
            it->running = true;
            listener->callback(e, listener);
            it->running = false;
            if (it->removed) continue;
        }
        if (listener->done) it->removed = true;
    }
    --walkDepth_;
    if (walkDepth_ == 0) purgeRemoved();
}

void EventManager::cancelEventListener(EventCallback callback) {
    for (Entry& entry : entries_) {
        // Marking is enough to stop further matches, and it leaves the entry linked for a walk
        // that may be standing on it.
        if (entry.listener->callback == callback) entry.listener->done = true;
    }
}

void EventManager::freeList() {
    for (Entry& entry : entries_) {
        entry.removed = true;
        entry.listener->done = true;
    }
    // Called from inside a callback, this leaves the deletion to the outermost onEvent, which
    // still reads the current entry after the callback returns.
    if (walkDepth_ == 0) purgeRemoved();
}

std::vector<const EventListener*> EventManager::getListeners() const {
    std::vector<const EventListener*> out;
    for (const Entry& entry : entries_) {
        if (!entry.removed) out.push_back(entry.listener);
    }
    return out;
}

void EventManager::purgeRemoved() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->removed) {
            delete it->listener;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

GAME_JOIN_RESET("EventManager", [] { Singleton<EventManager>::release(); });
