#include "Logic/Battle/Boss.h"

#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleUnitMachine.h"
#include "Utils/LogHelper.h"

Boss* Boss::create(BBossInfo* row, const std::string& armatureName) {
    auto* boss = new Boss();
    if (!boss->init(row, armatureName)) {
        delete boss;
        return nullptr;
    }
    boss->autorelease();
    return boss;
}

bool Boss::init(BBossInfo* row, const std::string& armatureName) {
    if (!row) {
        gLogAlwaysf("FAILED @ [Boss] --- no table row for the boss");
        return false;
    }
    if (!BattleObj::init(armatureName)) return false;
    baseScale_ = 1.5f;
    if (getAni()) getAni()->setScale(baseScale_);
    objType_ = eBattleObjBoss;
    targetSiteKind_ = eUnitSiteBoth;
    setBattleGroupType(eBattleGroupEnemy);
    row_ = row;
    maxHp_ = static_cast<float>(row->hp);
    hp_ = startHp_ = static_cast<float>(row->curHp);
    siteKind_ = row->site;
    stateMachine =
        new BattleUnitMachine(this, "BossStateMachine", {eStateBossIdle, eStateBossDead}, eStateBossIdle);
    return true;
}

void Boss::loseBloodValue(float amount) {
    BattleObj::loseBloodValue(amount);
    if (BattleHudPort* hud = BattleHud::current())
        hud->setBossBloodPercent(maxHp_ > 0 ? hp_ / maxHp_ * 100.0f : 0.0f);
}
