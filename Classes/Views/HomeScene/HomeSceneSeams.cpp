/*
 * Holds the callbacks of the neighbouring screens in one State built on first use, which setters
 * replace whole and getters return by reference. When call() finds an empty callback it ends up in
 * noteUnwired(). The reset assigns a fresh State, so the callbacks empty and names already logged
 * can be logged again.
 */
#include "Views/HomeScene/HomeSceneSeams.h"

#include <set>

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"

namespace HomeSceneSeams {
namespace {
struct State {
    Hud hud;
    Pve pve;
    Dialogs dialogs;
    Battle battle;
    ScriptRunner script;
    std::set<std::string> noted;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void setHud(Hud h) {
    state().hud = std::move(h);
}
void setPve(Pve p) {
    state().pve = std::move(p);
}
void setDialogs(Dialogs d) {
    state().dialogs = std::move(d);
}
void setBattle(Battle b) {
    state().battle = std::move(b);
}
void setScriptRunner(ScriptRunner r) {
    state().script = std::move(r);
}

const Hud& hud() {
    return state().hud;
}
const Pve& pve() {
    return state().pve;
}
const Dialogs& dialogs() {
    return state().dialogs;
}
const Battle& battle() {
    return state().battle;
}
const ScriptRunner& scriptRunner() {
    return state().script;
}

void noteUnwired(const char* what) {
    // insert().second is false for a name already noted, so repeats return before the log line.
    if (!state().noted.insert(what).second) return;
    gLogAlwaysf("FAILED @ [HomeScene] --- unwired: {}", what);
}

}  // namespace HomeSceneSeams

GAME_JOIN_RESET("HomeSceneSeams", [] { HomeSceneSeams::state() = {}; });
