#pragma once
// Process-wide event bus: views and game objects announce moments the tutorial waits for.
// An event wakes at most one listener; listeners are one-shot by marking themselves done.
// Main thread only.

#include <list>
#include <vector>

#include "Utils/Singleton.h"

// Held as int: the script waits on and raises plain numbers, which may lie outside the list.
enum EVENT_TYPE : int {
    EVENT_TYPE_ANY = -1,
    EVENT_TYPE_DIALOG_SHOW = 0,
    EVENT_TYPE_DIALOG_CLOSE = 1,
    EVENT_TYPE_REQ_CMD_NAME = 2,
    EVENT_TYPE_REQ_CMD_CAMP = 3,
    EVENT_TYPE_ENTER_BATTLE_SCENE = 4,
    EVENT_TYPE_BATTLE_END = 5,
    EVENT_TYPE_MAP_MOVE_END = 6,
    EVENT_TYPE_PRESS_OBJECT = 7,
    EVENT_TYPE_BUILD_UPDATE_COMPLETE = 8,
    EVENT_TYPE_REQ_SOLDIER_CREATE = 9,
    EVENT_TYPE_SOLDIER_PRODUCT_COMPLETE = 10,
    EVENT_TYPE_REQ_HERO_UPLEVEL = 11,
    EVENT_TYPE_PK_ACTION_END = 12,
    EVENT_TYPE_REQ_HERO_CONFIG = 13,
    EVENT_TYPE_PRESS_GUIDE = 14,
    EVENT_TYPE_REQ_BUILD_UPDATE = 15,
    EVENT_TYPE_DESTORY_BUILD = 16,
    EVENT_TYPE_SOLDIERS_CD_LIST = 17,
    EVENT_TYPE_IN_ATK_RANGE = 18,
    EVENT_TYPE_STORY_OVER = 19,
    EVENT_TYPE_TOUCH_MOVE_RIGHT = 20,
    EVENT_TYPE_TOUCH_MOVE_LEFT = 21,
    EVENT_TYPE_HERO_SKILL_END = 22,
    EVENT_TYPE_UNLOCK_HERO_END = 23,
};

// Number of raisable events (0 .. EVENT_TYPE_COUNT - 1).
constexpr int EVENT_TYPE_COUNT = 24;

// The names of events 0 to 23 for log lines. -1 reads "EVENT_TYPE_ANY"; any other value outside
// the table reads "EVENT_TYPE_UNKNOWN", so values coming from scripts are safe to log.
const char* getEventTypeName(int event);

struct EventListener;
typedef void (*EventCallback)(EVENT_TYPE event, EventListener* listener);

struct EventListener {
    EventListener(EVENT_TYPE event, void* data, EventCallback callback)
        : callback(callback), data(data), event(event) {}

    // A done listener never matches again.
    bool isMatchEvent(EVENT_TYPE e) const { return !done && (event == EVENT_TYPE_ANY || event == e); }

    EventCallback callback = nullptr;
    void* data = nullptr;
    EVENT_TYPE event = EVENT_TYPE_ANY;
    bool done = false;
};

class EventManager : public Singleton<EventManager> {
  public:
    EventManager() = default;
    ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Appends a new listener; the manager owns it.
    void addEventListener(EVENT_TYPE event, void* data, EventCallback callback);
    // Appends a listener made by the caller, which hands over ownership. A listener without a
    // callback is refused (and deleted).
    void addEventListener(EventListener* listener);

    // Calls the first listener that matches, then drops every done listener from it onwards.
    // Callbacks may raise further events, add listeners, cancel them or free the list.
    void onEvent(EVENT_TYPE e);

    // Marks done every listener with this callback; a later walk deletes them.
    void cancelEventListener(EventCallback callback);

    void freeList();

    // The listeners still in the list, oldest first (for diagnostics and tests).
    std::vector<const EventListener*> getListeners() const;

  private:
    struct Entry {
        EventListener* listener;
        bool removed = false;  // unlinked; deleted once no walk is running
        bool running = false;  // its callback is on the stack
    };

    void purgeRemoved();

    std::list<Entry> entries_;
    int walkDepth_ = 0;
};
