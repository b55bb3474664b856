#include "Logic/Battle/Hero.h"

#include "Logic/Battle/BattleUnitMachine.h"
#include "Utils/LogHelper.h"

Hero* Hero::create(const HeroDetail* row, const std::string& armatureName) {
    auto* hero = new Hero();
    if (!hero->init(row, armatureName)) {
        delete hero;
        return nullptr;
    }
    hero->autorelease();
    return hero;
}

bool Hero::init(const HeroDetail* row, const std::string& armatureName) {
    if (!row) {
        gLogAlwaysf("FAILED @ [Hero] --- no table row for the hero");
        return false;
    }
    if (!BattleObj::init(armatureName)) return false;
    row_ = row;
    type_ = row->type;
    baseScale_ = 1.2f;
    if (getAni()) getAni()->setScale(baseScale_);
    objType_ = row->site == eUnitSiteSky ? eBattleObjHeroSky : eBattleObjHeroLand;
    siteKind_ = row->site;
    targetSiteKind_ = row->targetSite;
    moveSpeed_ = row->speed;
    viewRange_ = row->view;
    hobbyBig_ = row->hobbyType;
    hobbySmall_ = row->hobbyTypeObjID;
    distanceBeforeWall_ = row->distanceWall;
    favouriteAdd_ = row->addPercent;
    setAttackAdditionRates(row->attackLand, row->attackSky, row->attackHero, row->attackBuild);
    // The row's own numbers; line-up bonuses are added on top of them by the heroes manager.
    setAttri(eAttriHP, static_cast<float>(row->hp));
    setAttri(eAttriAtk, static_cast<float>(row->attack));
    setAttri(eAttriDef, row->defend);
    setAttri(eAttriMagicResist, static_cast<float>(row->magicResist));
    setAttri(eAttriAttackSpeed, row->attackInterval);
    attackIntervalMax_ = row->attackInterval;
    initBloodValue(getAttri(eAttriHP));
    initBuffEffects();
    stateMachine =
        new BattleUnitMachine(this, "HeroStateMachine", {eStateHeroIdle, eStateHeroDead}, eStateHeroIdle);
    return true;
}
