/*
 * Holds the one registered HUD as a plain pointer it does not own; a game reset sets it back to
 * null.
 */
#include "Logic/Battle/BattleHud.h"

#include "Utils/ResetRegistry.h"

namespace {
BattleHudPort*& slot() {
    static BattleHudPort* hud = nullptr;
    return hud;
}
GAME_JOIN_RESET("BattleHud", [] { slot() = nullptr; });
}  // namespace

namespace BattleHud {

BattleHudPort* current() {
    return slot();
}

void setCurrent(BattleHudPort* hud) {
    slot() = hud;
}

}  // namespace BattleHud
