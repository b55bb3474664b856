#pragma once
// What deployment shares between the soldier and the army-support managers: the HUD's soldier and
// army buttons as the rules see them, and the placement of a pooled soldier on a random lane.

#include "Tables/SoldiersDetailsTable.h"

class Soldier;

// The battle HUD's soldier buttons and army button. The HUD registers itself while it lives;
// without one the rules deploy by the records' own cool-downs and skip the HUD's part.
class SoldierButtonsPort {
  public:
    virtual ~SoldierButtonsPort() = default;

    // The cool-down clock of soldier button `index` reads 100 %.
    virtual bool isSoldierButtonReady(int index) = 0;
    // Soldier button `index` sent one more soldier: it shows the level and the soldiers left and,
    // when some are left, runs its clock over `coolDown` seconds; otherwise it stays disabled.
    virtual void onSoldierDeployed(int index, int level, int remaining, float coolDown) = 0;
    // Auto battle presses the army button.
    virtual void pressArmyButton() = 0;
    virtual bool isShowingArmyPaopao() = 0;
    virtual void hideArmyPaopao() = 0;
};

namespace SoldierButtons {
SoldierButtonsPort* current();
void setCurrent(SoldierButtonsPort* buttons);
}  // namespace SoldierButtons

namespace SoldierDeploy {

// Puts a freshly created soldier on the battle layer, hidden: a lane drawn from the battle's
// random source (draw 0 -> lane 2, 1 -> lane 1, 2 -> lane 0), its side set, the enemy at the layer's right
// end facing left, ours at 0 facing right. False (and nothing added) without a battle layer.
bool placeHiddenOnRandomLane(Soldier* soldier, const SoldiersDetailsInfo& row, int side);

// The drawing order of a lane (0..2) for ground or air soldiers.
int laneZOrder(int lane, bool air);

}  // namespace SoldierDeploy
