#include "Logic/Battle/Soldier.h"

#include "Logic/Battle/BattleUnitMachine.h"
#include "Utils/LogHelper.h"

Soldier* Soldier::create(const SoldiersDetailsInfo* row, const std::string& armatureName) {
    auto* soldier = new Soldier();
    if (!soldier->init(row, armatureName)) {
        delete soldier;
        return nullptr;
    }
    soldier->autorelease();
    return soldier;
}

bool Soldier::init(const SoldiersDetailsInfo* row, const std::string& armatureName) {
    if (!row) {
        gLogAlwaysf("FAILED @ [Soldier] --- no table row for the soldier");
        return false;
    }
    if (!BattleObj::init(armatureName)) return false;
    row_ = row;
    type_ = row->type;
    baseScale_ = 1.0f;
    objType_ = row->site == eUnitSiteSky ? eBattleObjSoldierSky : eBattleObjSoldierLand;
    siteKind_ = row->site;
    targetSiteKind_ = row->targetSite;
    moveSpeed_ = row->speed;
    viewRange_ = row->viewRange;
    hobbyBig_ = row->hobbyType;
    hobbySmall_ = row->hobbyTypeObjID;
    distanceBeforeWall_ = row->distanceWall;
    favouriteAdd_ = row->addPercent;
    setAttackAdditionRates(row->attackLand, row->attackSky, row->attackHero, row->attackBuild);
    setAttri(eAttriHP, row->hp);
    setAttri(eAttriAtk, static_cast<float>(row->attack));
    setAttri(eAttriDef, row->defend);
    setAttri(eAttriMagicResist, static_cast<float>(row->magicResist));
    setAttri(eAttriAttackSpeed, row->attackInterval);
    attackIntervalMax_ = row->attackInterval;
    initBloodValue(getAttri(eAttriHP));
    initBuffEffects();
    stateMachine = new BattleUnitMachine(this, "SoldierStateMachine", {eStateSoldierMove, eStateSoldierDead},
                                         eStateSoldierMove);
    return true;
}
