#pragma once
// The look and the tap of a home building for its status: Idle (3), Selected (4), Release (5),
// Output (6, a producer holding resources) and Update (7, building or upgrading). Updated with
// the building every frame; taps reach the current state through BuildingsManager.

#include "Logic/Base/State.h"
#include "Logic/Base/StateMachine.h"

class Building;

class BuildingStateMachine : public StateMachine {
  public:
    BuildingStateMachine(Building* owner, StateID initial);
    // Selected: shows the footprint marker again and plays "Restore".
    void cleanSelectedState();
    Building* getBuilding() const;
};

class BuildingState : public State {
  protected:
    Building* building() const;
};

class BuildingIdleState : public BuildingState {
  public:
    BuildingIdleState() { name = "BuildingIdleState"; }
    void onEnter() override;
    void update(float dt) override;
    // A legion camp first loads the army data; any other kind opens its information dialog.
    void touchesEnded(const engine::Vec2& point) override;
};

class BuildingSelectedState : public BuildingState {
  public:
    BuildingSelectedState() { name = "BuildingSelectedState"; }
    void onEnter() override;
};

class BuildingReleaseState : public BuildingState {
  public:
    BuildingReleaseState() { name = "BuildingReleaseState"; }
    void onEnter() override;
};

class BuildingOutputState : public BuildingState {
  public:
    BuildingOutputState() { name = "BuildingOutputState"; }
    void onEnter() override;
    void update(float dt) override;
    void onExit() override;
    // Full store: the information dialog; otherwise collects and goes idle at once.
    void touchesEnded(const engine::Vec2& point) override;
};

class BuildingUpdateState : public BuildingState {
  public:
    BuildingUpdateState() { name = "BuildingUpdateState"; }
    void onEnter() override;
    void update(float dt) override;
    void touchesEnded(const engine::Vec2& point) override;
};

// Opens a dialog by name on the running scene; nothing when no game scene runs.
void showDialogOnRunningScene(const char* name);
