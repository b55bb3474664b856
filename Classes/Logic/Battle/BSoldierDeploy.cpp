/*
 * Places new soldiers on the battle layer and holds the pointer to the current soldier buttons. A
 * soldier gets a random lane, which decides its height and drawing order, and its side decides the
 * edge it starts from and the way it faces.
 */
#include "Logic/Battle/BSoldierDeploy.h"

#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Battle/Soldier.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"

namespace {
// Returns a reference so that setCurrent and the reset can assign through it. The pointer is not
// owned, and it is null until set and after a reset.
SoldierButtonsPort*& slot() {
    static SoldierButtonsPort* buttons = nullptr;
    return buttons;
}
GAME_JOIN_RESET("SoldierButtons", [] { slot() = nullptr; });
}  // namespace

namespace SoldierButtons {

SoldierButtonsPort* current() {
    return slot();
}

void setCurrent(SoldierButtonsPort* buttons) {
    slot() = buttons;
}

}  // namespace SoldierButtons

namespace SoldierDeploy {

// Ground lanes give 600, 800 and 1000, air lanes 500, 700 and 900. Ground covers air only within a
// lane: air on lane 1 (700) still draws over ground on lane 0 (600).
int laneZOrder(int lane, bool air) {
    // Lane 2 draws over lane 1 over lane 0, and ground soldiers over air ones.
    const int ground = lane == 0 ? 600 : lane == 1 ? 800 : 1000;
    return air ? ground - 100 : ground;
}

// On false the soldier is unchanged and no random number has been drawn. On success it is on the
// layer but still hidden, so the caller has to show it.
bool placeHiddenOnRandomLane(Soldier* soldier, const SoldiersDetailsInfo& row, int side) {
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!soldier || !layer) {
        gLogAlwaysf("FAILED @ [SoldierDeploy] --- no battle layer for the soldiers of side {}", side);
        return false;
    }
    // The draw is reversed: 0 gives lane 2 and 2 gives lane 0.
    const int lane = 2 - BattleRandom::draw(3);
    const bool air = row.site != eUnitSiteLand;
    const float y =
        air ? map->getAirYLinePosOnBattleLayer(lane).y : map->getGroundYLinePosOnBattleLayer(lane).y;
    soldier->setBattleGroupType(static_cast<BattleGroupType>(side));
    soldier->setVisible(false);
    layer->addChild(soldier, laneZOrder(lane, air));
    if (side == eBattleGroupEnemy) {
        // The casts drop the fraction of the lane's height, so 120.7 becomes 120.
        soldier->setPosition(map->getLayerWidth(eBMapLayerBattle), static_cast<float>(static_cast<int>(y)));
        soldier->setDirection(eBattleDirectionLeft);
    } else {
        soldier->setPosition(0, static_cast<float>(static_cast<int>(y)));
        soldier->setDirection(eBattleDirectionRight);
    }
    return true;
}

}  // namespace SoldierDeploy
