#pragma once
// What the battle scene and its map layer reach of the screens and battle steps that are built
// beside them: the HUD, the result dialog and the managers' set-up steps that land later. Each
// piece is filled where the battle screens are wired at launch; a call to a piece nobody filled
// logs once and does nothing, so the scene runs (and is tested) on its own.

#include <json/value.h>

#include <functional>

class BattleUILayer;
class Dialog;
class Layer;

namespace BattleSceneSeams {

// The created HUD, as the scene adds it and as the battle code addresses it.
struct HudLayer {
    Layer* layer = nullptr;
    BattleUILayer* hud = nullptr;
};

struct Hud {
    // The HUD's own creat(): it publishes itself in BattleScene::_pBattleUILayer before its set-up.
    std::function<HudLayer()> create;
    // True while a hero's big-skill cut-in plays (the scene's frame stops after the skills, the
    // map holds its drag and scripted move).
    std::function<bool()> isSkillPresenting;
    // Starts the "ReadyGo" opening (the end of the world-boss pan).
    std::function<void()> initReadyGoInfo;
};

struct ResultDialog {
    // Hands the result reply to the dialog just shown by name.
    std::function<void(Dialog*, const Json::Value&)> initParams;
};

// Set-up and frame steps of battle-side managers that are not in this build yet.
struct Units {
    std::function<void()> createOurDoor;
    std::function<void()> addOurDoorToMap;
    std::function<void(int side)> createArmyGroup;
    std::function<void()> addArmyGroupsToMap;
    std::function<void()> loadAllSoldiersBeforeAndAddToMap;
    std::function<void()> loadAllArmySoldiersBeforeAndAddToMap;
    std::function<void()> createBoss;
    std::function<void()> addBossToMap;
    // The boss's state machine starts its roar (the world-boss pan's first step).
    std::function<void()> bossRoar;
    std::function<void()> createDropsList;
    std::function<void()> addDropsToMap;
    std::function<void(float dt)> updateDrops;
};

void setHud(Hud hud);
void setResultDialog(ResultDialog dialog);
void setUnits(Units units);

const Hud& hud();
const ResultDialog& resultDialog();
const Units& units();

// Logs once per name that a piece was asked for but nobody filled it.
void noteUnwired(const char* what);

// Calls fn(args...) when it is set, otherwise notes the name.
template <class Fn, class... Args>
void call(const Fn& fn, const char* what, Args&&... args) {
    if (fn)
        fn(std::forward<Args>(args)...);
    else
        noteUnwired(what);
}

// The HUD's skill-presentation flag; false without a HUD (noted once).
bool isSkillPresenting();

}  // namespace BattleSceneSeams
