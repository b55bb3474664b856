/*
 * Drives a StateMachine directly, without a game object, and checks switching, updating, logging
 * and ownership. Each ProbeState appends its calls to one shared list, and the tests compare the
 * whole list, so a wrong order fails as surely as a lost call. The machine deletes the states it
 * has accepted, while each test deletes its own machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Logic/Base/StateMachine.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Log.h"

namespace {

using Calls = std::vector<std::string>;

// Records enter/exit/update/destruction into a shared log, then runs the base behaviour.
class ProbeState : public State {
  public:
    // Keeps a reference to the list and writes to it even while being destroyed, so the list must
    // outlive the machine.
    ProbeState(const std::string& stateName, Calls& calls) : calls_(calls) { name = stateName; }
    ~ProbeState() override { calls_.push_back("delete " + name); }
    void onEnter() override {
        State::onEnter();
        calls_.push_back("enter " + name);
    }
    void onExit() override {
        State::onExit();
        calls_.push_back("exit " + name);
    }
    void update(float) override {
        calls_.push_back("update " + name);
        // Switches in the middle of its own update and then logs once more, which shows whether
        // the switch was complete before control came back here.
        if (nextOnUpdate != eStateNone) {
            machine->setCurStateById(nextOnUpdate);
            calls_.push_back("update " + name + " resumed");
        }
    }

    StateID nextOnUpdate = eStateNone;

  private:
    Calls& calls_;
};

class StateMachineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        LogHelper::getInstance()->setLevel(0);
    }
    void TearDown() override { ResetRegistry::resetAll(); }

    // A machine with Idle (3) and Update (7).
    StateMachine* makeMachine() {
        // The caller must delete the machine. The idle and busy pointers are borrowed: they dangle
        // once it is deleted and are replaced by the next call.
        auto* m = new StateMachine();
        idle = new ProbeState("Idle", calls);
        busy = new ProbeState("Busy", calls);
        m->addState(eStateBuildingIdle, idle);
        m->addState(eStateBuildingUpdate, busy);
        return m;
    }

    Calls calls;
    ProbeState* idle = nullptr;
    ProbeState* busy = nullptr;
};

TEST_F(StateMachineTest, SwitchRules) {
    struct Case {
        const char* what;
        bool startInIdle;
        StateID request;
        bool force;
        Calls expectedCalls;
        const char* expectedCurrent;  // null: no current state
    };
    // A null expected name marks the cases that must end with no current state. Their expected
    // calls are empty, so not even the old state's exit may appear.
    const std::vector<Case> cases = {
        {"first switch, nothing current", false, eStateBuildingIdle, false, {"enter Idle"}, "Idle"},
        {"same id, not forced", true, eStateBuildingIdle, false, {}, "Idle"},
        {"same id, forced: re-entered", true, eStateBuildingIdle, true, {"exit Idle", "enter Idle"}, "Idle"},
        {"other id", true, eStateBuildingUpdate, false, {"exit Idle", "enter Busy"}, "Busy"},
        // The old state is dropped without its exit: the object stands still.
        {"unknown id leaves no current state", true, eStateHeroDead, false, {}, nullptr},
        {"unknown id, forced, likewise", true, eStateHeroDead, true, {}, nullptr},
        {"unknown id with nothing current", false, eStateHeroDead, false, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calls.clear();
        StateMachine* m = makeMachine();
        if (c.startInIdle) m->setCurStateById(eStateBuildingIdle, false);
        // Drops the "enter Idle" of the preparation, so the list holds just what the tested
        // request causes.
        calls.clear();

        engine::LogCapture log;
        m->setCurStateById(c.request, c.force);
        EXPECT_EQ(calls, c.expectedCalls);
        if (c.expectedCurrent) {
            ASSERT_NE(m->getCurState(), nullptr);
            EXPECT_EQ(m->getCurState()->getName(), c.expectedCurrent);
            EXPECT_EQ(m->getCurState()->getId(), m->getStateById(c.request) ? c.request : eStateBuildingIdle);
        } else {
            EXPECT_EQ(m->getCurState(), nullptr);
            calls.clear();
            // An update with no current state must do nothing; in particular it must not reach the
            // state that was dropped.
            m->update(0.1f);
            EXPECT_TRUE(calls.empty());
        }
        // The failure line is expected exactly when the id has no state. Asking again for the
        // current state without force changes nothing either, but it is not a failure and must not
        // log one.
        const bool unknown = m->getStateById(c.request) == nullptr;
        EXPECT_EQ(log.contains(
                      "FAILED @ [State] --- Didn't find the state which you want to set as current state!"),
                  unknown);
        delete m;
    }
}

TEST_F(StateMachineTest, StateLinesAreWrittenOnlyWhenTheStateTypeIsOn) {
    // Level 0 writes every type and a type's own level writes that type, so State lines are
    // expected for the first two values. The level is set before the machine is built because
    // adding a state logs a line too.
    for (int level : {0, int(eLogState), int(eLogGameObj), 1}) {
        SCOPED_TRACE(level);
        LogHelper::getInstance()->setLevel(level);
        engine::LogCapture log;
        StateMachine* m = makeMachine();
        m->setCurStateById(eStateBuildingIdle);
        m->setCurStateById(eStateBuildingUpdate);
        const bool on = level == 0 || level == eLogState;
        EXPECT_EQ(log.contains("OK @ [State] --- add Idle success!"), on);
        EXPECT_EQ(log.contains("OK @ [State] --- Idle is onEnter"), on);
        EXPECT_EQ(log.contains("OK @ [State] --- Idle is onExit"), on);
        EXPECT_EQ(log.contains("OK @ [State] --- Busy is onEnter"), on);
        delete m;
    }
}

TEST_F(StateMachineTest, UpdateDrivesTheCurrentStateAndNothingBeforeTheFirstSwitch) {
    StateMachine* m = makeMachine();
    // Before the first switch there is no current state, although two have been added; the machine
    // must not pick one by itself.
    m->update(0.1f);
    EXPECT_TRUE(calls.empty());

    m->setCurStateById(eStateBuildingIdle);
    calls.clear();
    m->update(0.1f);
    EXPECT_EQ(calls, (Calls{"update Idle"}));
    delete m;
}

TEST_F(StateMachineTest, SwitchFromInsideUpdateCompletesBeforeUpdateGoesOn) {
    StateMachine* m = makeMachine();
    m->setCurStateById(eStateBuildingIdle);
    // Set after Idle has been entered, so the switch happens inside the update below. Exit and
    // enter both stand between the two Idle lines, and the old state's function still runs to its
    // end although Busy is already current.
    idle->nextOnUpdate = eStateBuildingUpdate;
    calls.clear();
    m->update(0.1f);
    EXPECT_EQ(calls, (Calls{"update Idle", "exit Idle", "enter Busy", "update Idle resumed"}));
    EXPECT_EQ(m->getCurState(), busy);
    delete m;
}

TEST_F(StateMachineTest, DuplicateIdKeepsTheFirstStateAndTheCallerKeepsTheSecond) {
    StateMachine* m = makeMachine();
    auto* extra = new ProbeState("Extra", calls);
    engine::LogCapture log;
    m->addState(eStateBuildingIdle, extra);
    EXPECT_TRUE(log.contains("FAILED @ [State] --- Extra has already exist!"));
    EXPECT_EQ(m->getStateById(eStateBuildingIdle), idle);
    // A refused state is not tied to the machine, so it has to be deleted here by hand.
    EXPECT_EQ(extra->getMachine(), nullptr);
    EXPECT_EQ(idle->getMachine(), m);
    delete extra;

    // Removes "delete Extra" from the list. What follows then shows that the machine deletes its
    // two accepted states, each once, and does not touch the refused one.
    calls.clear();
    delete m;
    EXPECT_EQ(calls, (Calls{"delete Idle", "delete Busy"}));
}

}  // namespace
