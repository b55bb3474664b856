/*
 * Keeps the functions through which the battle reaches its HUD, result dialog and unit steps in
 * one shared State. Each setter replaces its whole group, and readers get a reference to the
 * current one. A missing function is logged once per name, and the reset hook swaps in a fresh
 * State, which also forgets those notes.
 */
#include "Views/BattleScene/BattleSceneSeams.h"

#include <set>
#include <string>

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"

namespace BattleSceneSeams {
namespace {
struct State {
    Hud hud;
    ResultDialog result;
    Units units;
    std::set<std::string> noted;
    bool presentingNoted = false;
};
State& state() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static State s;
    return s;
}
}  // namespace

void setHud(Hud h) {
    state().hud = std::move(h);
}
void setResultDialog(ResultDialog d) {
    state().result = std::move(d);
}
void setUnits(Units u) {
    state().units = std::move(u);
}

const Hud& hud() {
    return state().hud;
}
const ResultDialog& resultDialog() {
    return state().result;
}
const Units& units() {
    return state().units;
}

void noteUnwired(const char* what) {
    if (!state().noted.insert(what).second) return;
    gLogAlwaysf("FAILED @ [BattleScene] --- unwired: {}", what);
}

bool isSkillPresenting() {
    // Asked every frame: the note is a flag, not a name lookup.
    State& s = state();
    if (s.hud.isSkillPresenting) return s.hud.isSkillPresenting();
    if (!s.presentingNoted) {
        s.presentingNoted = true;
        noteUnwired("the HUD's skill-presentation flag");
    }
    return false;
}

}  // namespace BattleSceneSeams

GAME_JOIN_RESET("BattleSceneSeams", [] { BattleSceneSeams::state() = {}; });
