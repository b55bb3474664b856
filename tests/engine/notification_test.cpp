/*
 * Registers listeners with the shared notification center, posts by name, and checks through the
 * listeners' own counters who was called. Each test sets up a Driver before it fetches the center.
 * The tests hold the listeners' references themselves, so they decide whether an observer is
 * alive, dead or replaced when a post goes out.
 */
#include <gtest/gtest.h>

#include "engine/NotificationCenter.h"
#include "engine/testing/Driver.h"
#include "same_address.h"

namespace {

using engine::NotificationCenter;

struct Listener : engine::Ref {
    // Counts the call before removing anything, so it is recorded even when the listener
    // unregisters itself and another in the middle of the post.
    void onReport(engine::Ref* obj) {
        ++calls;
        last = obj;
        if (removeSelf) NotificationCenter::getInstance()->removeObserver(this, "report");
        if (removeOther) NotificationCenter::getInstance()->removeAllObservers(removeOther);
    }
    int calls = 0;
    engine::Ref* last = nullptr;
    bool removeSelf = false;
    Listener* removeOther = nullptr;
};

// A new object already carries its creator's reference and the RefPtr adds one; releasing the
// first leaves the pointer as sole owner.
template <class T>
engine::RefPtr<T> make() {
    engine::RefPtr<T> p(new T());
    p->release();
    return p;
}

TEST(NotificationCenter, DeliversByNameAndObjectFilter) {
    engine::testing::Driver driver;
    auto* nc = NotificationCenter::getInstance();
    auto a = make<Listener>(), b = make<Listener>(), payload = make<Listener>();
    nc->addObserver(a.get(), engine::callfuncO_fn(&Listener::onReport), "report");
    nc->addObserver(a.get(), engine::callfuncO_fn(&Listener::onReport), "report");  // kept once
    nc->addObserver(b.get(), engine::callfuncO_fn(&Listener::onReport), "report", payload.get());
    nc->postNotification("report");
    nc->postNotification("other");
    EXPECT_EQ(a->calls, 1);
    EXPECT_EQ(b->calls, 0) << "filtered on its object";
    // An observer without a filter also receives posts that carry an object, so a goes from 1 to 2
    // while b gets its first call.
    nc->postNotification("report", payload.get());
    EXPECT_EQ(a->calls, 2);
    EXPECT_EQ(a->last, payload.get());
    EXPECT_EQ(b->calls, 1);
    nc->removeObserver(a.get(), "report");
    nc->postNotification("report");
    EXPECT_EQ(a->calls, 2);
}

TEST(NotificationCenter, ObserversAreWeakAndRemovalDuringPostIsSafe) {
    engine::testing::Driver driver;
    auto* nc = NotificationCenter::getInstance();
    auto first = make<Listener>(), second = make<Listener>();
    {
        auto gone = make<Listener>();
        nc->addObserver(gone.get(), engine::callfuncO_fn(&Listener::onReport), "report");
    }  // destroyed without unregistering: must be skipped, not called
    nc->addObserver(first.get(), engine::callfuncO_fn(&Listener::onReport), "report");
    nc->addObserver(second.get(), engine::callfuncO_fn(&Listener::onReport), "report");
    // Depends on first being registered ahead of second: its callback must run while second is
    // still waiting for its turn.
    first->removeSelf = true;
    first->removeOther = second.get();
    nc->postNotification("report");
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 0) << "removed by an earlier observer during the post";
    EXPECT_EQ(nc->observerCount("report"), 0);
}

struct Reborn : engine::Ref, engine_test::SameAddress<Reborn> {
    void onReport(engine::Ref*) { ++calls; }
    int calls = 0;
};

TEST(NotificationCenter, NewcomerAtADeadObserversAddressIsRegistered) {
    engine::testing::Driver driver;
    auto* nc = NotificationCenter::getInstance();
    auto* first = new Reborn();
    nc->addObserver(first, engine::callfuncO_fn(&Reborn::onReport), "show rank");
    // The destructor runs here but the registration stays behind, and the next Reborn is built in
    // the same static slot.
    first->release();  // gone without unregistering
    auto* second = new Reborn();
    ASSERT_EQ(static_cast<void*>(first), static_cast<void*>(second));
    nc->addObserver(second, engine::callfuncO_fn(&Reborn::onReport), "show rank");
    nc->postNotification("show rank");
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(nc->observerCount("show rank"), 1);
    second->release();
}

}  // namespace
