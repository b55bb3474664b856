/*
 * Raises events on the EventManager singleton and checks which listener takes each one and which
 * listeners stay in the list. An event goes to the oldest unfinished listener whose type matches
 * or that takes any event, and the search for a taker ends there. Finished listeners are unlinked
 * by a walk that has already fired something, so being done and being deleted are separate
 * moments. Most tests hang a Probe on the listener's data, let probeCallback write to gCalls, and
 * then compare that log and remaining() with exact lists.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Logic/Base/EventManager.h"
#include "Utils/ResetRegistry.h"

namespace {

// Each listener's data points at one of these: a name for the call log and what to do when fired.
struct Probe {
    // One-shot by default: the listener is marked done when it fires. With false it stays armed
    // and can take later events too.
    explicit Probe(std::string name, bool oneShot = true) : name(std::move(name)), oneShot(oneShot) {}
    std::string name;
    bool oneShot = true;
    std::function<void(EventListener*)> action;
};

// Global because the callbacks are plain functions without a fixture to write to. Entries read
// "name:event number", for example "A:7".
std::vector<std::string> gCalls;

// Marks the listener done before running its action. An action that raises the same event again
// then finds this listener finished, and the event passes to the next one instead of recursing.
void probeCallback(EVENT_TYPE e, EventListener* listener) {
    auto* probe = static_cast<Probe*>(listener->data);
    gCalls.push_back(probe->name + ":" + std::to_string(e));
    if (probe->oneShot) listener->done = true;
    if (probe->action) probe->action(listener);
}

// Leaves done untouched and does not look at the data, which is null where this callback is
// registered. In these tests such listeners end by cancelling or by freeing the list.
void otherCallback(EVENT_TYPE, EventListener*) {
    gCalls.push_back("other");
}

class EventManagerTest : public ::testing::Test {
  protected:
    void SetUp() override { gCalls.clear(); }
    // The bus is a singleton while the probes live on each test's stack. A listener carried over
    // into the next test would point at a dead probe.
    void TearDown() override { ResetRegistry::resetAll(); }

    EventManager* bus() { return EventManager::getInstance(); }
    void listen(EVENT_TYPE e, Probe* p) { bus()->addEventListener(e, p, probeCallback); }

    // Gives the names in list order, including listeners that are done but not yet deleted. The
    // callback is compared before the cast because the other kind of listener has no Probe behind
    // its data.
    std::vector<std::string> remaining() {
        std::vector<std::string> names;
        for (const EventListener* l : bus()->getListeners()) {
            names.push_back(l->callback == probeCallback ? static_cast<Probe*>(l->data)->name : "other");
        }
        return names;
    }
};

using Names = std::vector<std::string>;

TEST_F(EventManagerTest, OnlyTheOldestMatchingListenerFires) {
    Probe a{"A"}, b{"B"};
    listen(EVENT_TYPE_PRESS_OBJECT, &a);
    listen(EVENT_TYPE_PRESS_OBJECT, &b);

    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_EQ(gCalls, (Names{"A:7"}));
    EXPECT_EQ(remaining(), (Names{"B"}));

    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_EQ(gCalls, (Names{"A:7", "B:7"}));
    EXPECT_TRUE(remaining().empty());
}

TEST_F(EventManagerTest, AnyListenerTakesTheEventFromALaterSpecificOne) {
    Probe any{"any"}, five{"five"};
    listen(EVENT_TYPE_ANY, &any);
    listen(EVENT_TYPE_BATTLE_END, &five);

    // The log shows 5, the event that was raised, and not the -1 under which the listener was
    // registered.
    bus()->onEvent(EVENT_TYPE_BATTLE_END);
    EXPECT_EQ(gCalls, (Names{"any:5"}));
    EXPECT_EQ(remaining(), (Names{"five"}));
}

TEST_F(EventManagerTest, ListenerThatStaysArmedFiresAgain) {
    Probe keep{"keep", false};
    listen(EVENT_TYPE_DIALOG_SHOW, &keep);
    bus()->onEvent(EVENT_TYPE_DIALOG_SHOW);
    bus()->onEvent(EVENT_TYPE_DIALOG_SHOW);
    EXPECT_EQ(gCalls, (Names{"keep:0", "keep:0"}));
    EXPECT_EQ(remaining(), (Names{"keep"}));
}

TEST_F(EventManagerTest, DoneListenerSurvivesUntilAWalkFiresBeforeIt) {
    // The positions decide this test: early, then the cancelled one, then late. Cleaning up
    // depends on whether the firing listener stands before or after the finished one.
    Probe early{"early"}, cancelled{"cancelled"}, late{"late"};
    listen(EVENT_TYPE_DIALOG_CLOSE, &early);
    bus()->addEventListener(EVENT_TYPE_REQ_CMD_CAMP, nullptr, otherCallback);
    listen(EVENT_TYPE_PRESS_OBJECT, &late);
    // Cancelling finds the listener by its callback and marks it done; it stays in the list until
    // a walk deletes it.
    bus()->cancelEventListener(otherCallback);

    // Cancelled listener lies before the one that fires: passed over, kept.
    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_EQ(remaining(), (Names{"early", "other"}));
    // A cancelled listener never fires.
    bus()->onEvent(EVENT_TYPE_REQ_CMD_CAMP);
    EXPECT_EQ(remaining(), (Names{"early", "other"}));

    // Now a listener before it fires, so the walk reaches and deletes it.
    bus()->onEvent(EVENT_TYPE_DIALOG_CLOSE);
    EXPECT_EQ(gCalls, (Names{"late:7", "early:1"}));
    EXPECT_TRUE(remaining().empty());
}

TEST_F(EventManagerTest, UnmatchedEventAndEmptyListChangeNothing) {
    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    Probe a{"A"};
    listen(EVENT_TYPE_STORY_OVER, &a);
    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(remaining(), (Names{"A"}));
}

TEST_F(EventManagerTest, ListenerWithoutCallbackIsRefused) {
    // Both overloads are covered: one builds a listener from its parts, the other takes a ready
    // one. A refused listener must not enter the list, where the next raise would call through
    // null.
    bus()->addEventListener(EVENT_TYPE_ANY, nullptr, nullptr);
    bus()->addEventListener(nullptr);
    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_TRUE(remaining().empty());
}

// The tutorial's callback resumes a script that may raise events or change listeners while the
// walk is running. Run under ASan: a listener touched after deletion fails the test.
TEST_F(EventManagerTest, NestedRaiseThatDeletesTheFiringListener) {
    Probe close{"close"}, press{"press"}, after{"after"};
    press.action = [](EventListener*) { EventManager::getInstance()->onEvent(EVENT_TYPE_DIALOG_CLOSE); };
    listen(EVENT_TYPE_DIALOG_CLOSE, &close);
    listen(EVENT_TYPE_PRESS_OBJECT, &press);
    listen(EVENT_TYPE_PRESS_OBJECT, &after);

    // The nested walk fires "close" first, so it reaches "press" (done) and unlinks it while the
    // outer walk is still inside press's callback.
    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_EQ(gCalls, (Names{"press:7", "close:1"}));
    EXPECT_EQ(remaining(), (Names{"after"}));

    // A second raise shows that the list is still linked properly after the nested deletion:
    // "after" is reached and fires.
    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_EQ(gCalls, (Names{"press:7", "close:1", "after:7"}));
}

TEST_F(EventManagerTest, CallbacksChangingTheListDuringTheWalk) {
    struct Case {
        const char* what;
        std::function<void(EventListener*)> action;
        Names callsAfterThreeRaises;
        Names remainingAtEnd;
    };
    // Declared outside the loop because the first case's action captures it by reference and its
    // listener's data points at it.
    Probe added{"added"};
    const std::vector<Case> cases = {
        {"adds a listener: appended, not called for the current event",
         [&](EventListener*) {
             EventManager::getInstance()->addEventListener(EVENT_TYPE_PRESS_OBJECT, &added, probeCallback);
         },
         {"first:7", "second:7", "added:7"},
         {"other"}},
        {"cancels a later listener: it goes in the same walk",
         [](EventListener*) { EventManager::getInstance()->cancelEventListener(otherCallback); },
         {"first:7", "second:7"},
         {}},
        {"frees the list: nothing left, nothing touched",
         [](EventListener*) { EventManager::getInstance()->freeList(); },
         {"first:7"},
         {}},
        {"raises the same event again: the next listener takes it",
         [](EventListener*) { EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT); },
         {"first:7", "second:7"},
         {"other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gCalls.clear();
        // Every case starts with a new manager. Otherwise the "other" listener left by one case
        // would show up in the next case's remaining list.
        Singleton<EventManager>::release();
        Probe first{"first"}, second{"second"};
        first.action = c.action;
        listen(EVENT_TYPE_PRESS_OBJECT, &first);
        bus()->addEventListener(EVENT_TYPE_REQ_CMD_CAMP, nullptr, otherCallback);
        listen(EVENT_TYPE_PRESS_OBJECT, &second);

        // Three raises are enough to drain each case. When a listener is added, the first raise
        // takes "first", the second takes "second", which is older than the new one, and the third
        // takes "added". When the event is raised again inside the callback, the first raise uses
        // up both and the other two find no taker.
        for (int i = 0; i < 3; ++i) bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
        EXPECT_EQ(gCalls, c.callsAfterThreeRaises);
        EXPECT_EQ(remaining(), c.remainingAtEnd);
    }
}

TEST_F(EventManagerTest, ArmedAnyListenerRaisingAnEventIsNotReentered) {
    Probe loud{"loud", false}, quiet{"quiet"};
    int depth = 0;
    loud.action = [&](EventListener*) {
        // The limit of 5 just ends the recursion should the listener be entered again. In the
        // expected run depth stops at 1: the nested event 19 skips the listener that is still
        // firing and goes to "quiet".
        if (++depth < 5) EventManager::getInstance()->onEvent(EVENT_TYPE_STORY_OVER);
    };
    listen(EVENT_TYPE_ANY, &loud);
    listen(EVENT_TYPE_STORY_OVER, &quiet);

    bus()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    EXPECT_EQ(gCalls, (Names{"loud:7", "quiet:19"}));
    EXPECT_EQ(remaining(), (Names{"loud"}));
}

// The script registers and raises plain numbers; one outside the known values still works as an
// event and never trips on the enumeration's range.
TEST_F(EventManagerTest, ValuesOutsideTheKnownEventsAreCarriedAsIs) {
    Probe odd{"odd"}, any{"any"};
    const auto outside = static_cast<EVENT_TYPE>(100);
    listen(outside, &odd);
    listen(EVENT_TYPE_ANY, &any);

    // 99 does not match "odd", although that is older, so it goes on to the listener for any
    // event. 100 then matches "odd" by plain number.
    bus()->onEvent(static_cast<EVENT_TYPE>(99));
    bus()->onEvent(outside);
    EXPECT_EQ(gCalls, (Names{"any:99", "odd:100"}));
    EXPECT_STREQ(getEventTypeName(outside), "EVENT_TYPE_UNKNOWN");
}

TEST(EventTypeName, StaysInsideTheTable) {
    // Covers both edges of the table: 23 is the last named value and 24 the first beyond it, -1
    // has a name of its own and -2 does not. The integer extremes would expose an index
    // calculation that overflows.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "EVENT_TYPE_DIALOG_SHOW"},   {7, "EVENT_TYPE_PRESS_OBJECT"},  {23, "EVENT_TYPE_UNLOCK_HERO_END"},
        {-1, "EVENT_TYPE_ANY"},          {24, "EVENT_TYPE_UNKNOWN"},      {-2, "EVENT_TYPE_UNKNOWN"},
        {INT_MAX, "EVENT_TYPE_UNKNOWN"}, {INT_MIN, "EVENT_TYPE_UNKNOWN"},
    };
    // The expected name is a std::string, so == compares text and not pointers.
    for (const auto& [value, name] : cases) EXPECT_EQ(getEventTypeName(value), name) << value;
}

}  // namespace
