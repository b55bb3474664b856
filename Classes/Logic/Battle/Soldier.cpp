/*
 * Builds a soldier from table rows and plays its death once. One form of init takes a look row and
 * an optional battle record, and loads sheets, death effect and shadow; the other takes a numbers
 * row and a ready armature name and adds none of these. Both go through applyNumbers, which also
 * makes the state machine, and then set the attributes before the blood value is taken from them.
 * playDeadEffect later ends the death through markDeathOver, at once or when the animation
 * completes.
 */
#include "Logic/Battle/Soldier.h"

#include <algorithm>

#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/SoldierStates.h"
#include "Logic/Battle/UnitSheets.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"
#include "engine/Sprite.h"

Soldier* Soldier::create(SoldiersInstituteInfo* look, SoldiersDetailsInfo* row, BSoldierInfo* record) {
    auto* soldier = new Soldier();
    if (!soldier->init(look, row, record)) {
        delete soldier;
        return nullptr;
    }
    soldier->autorelease();
    return soldier;
}

Soldier* Soldier::create(const SoldiersDetailsInfo* row, const std::string& armatureName) {
    auto* soldier = new Soldier();
    if (!soldier->init(row, armatureName)) {
        delete soldier;
        return nullptr;
    }
    soldier->autorelease();
    return soldier;
}

// A level of 0 reads the entry for 1, and a level of 14 the one for 10.
std::string Soldier::armatureNameForLevel(const SoldiersInstituteInfo& look, int level) {
    return SoldiersInstituteInfo::atLevel(look.aniResNames, std::clamp(level, 1, kMaxLevel));
}

int Soldier::sheetNumberOf(const std::string& armatureName) {
    return unitSheetNumber(armatureName, 7, kSheetCount);
}

bool Soldier::init(SoldiersInstituteInfo* look, SoldiersDetailsInfo* row, BSoldierInfo* record) {
    if (!look || !row) {
        gLogAlwaysf("FAILED @ [Soldier] --- no look row or numbers row for the soldier");
        return false;
    }
    // An iconLevel of -1 in the record leaves the look to the row. With iconLevel 6 and a row of
    // level 3 the soldier looks like level 6, while level_ stays 3.
    const int lookLevel = record && record->iconLevel != -1 ? record->iconLevel : row->level;
    const std::string aniName = armatureNameForLevel(*look, lookLevel);
    const int sheet = sheetNumberOf(aniName);
    if (sheet < 0) {
        gLogAlwaysf("FAILED @ [Soldier] --- armature \"{}\" names no soldier sheet", aniName);
    } else {
        loadUnitSheets("newSoldier", sheet);
    }
    if (!BattleObj::init(aniName)) return false;
    type_ = look->type;
    applyNumbers(row);
    if (record) {
        for (int k = 0; k < eAttriTypeTotalNum; ++k) setAttri(k, record->attri[k]);
    } else {
        setAttri(eAttriHP, row->hp);
        setAttri(eAttriAtk, static_cast<float>(row->attack));
        setAttri(eAttriDef, row->defend);
        setAttri(eAttriMagicResist, static_cast<float>(row->magicResist));
        setAttri(eAttriAttackSpeed, row->attackInterval);
    }
    // Read back from the attribute, so a record's attack interval counts here and not the row's;
    // this has to follow the block above.
    attackIntervalMax_ = getAttri(eAttriAttackSpeed);
    for (SkillObj*& s : skills_) s = nullptr;
    initBloodValue(getAttri(eAttriHP));
    initBuffEffects();
    ResHelper::getInstance()->loadAniResByName("DeadEffect");
    deadEffect_ = engine::Armature::create("DeadEffect");
    if (deadEffect_) {
        deadEffect_->setVisible(false);
        addChild(deadEffect_, getZOrder() + 1);
    }
    // objType_ was set by applyNumbers, which makes every site but the sky a land unit.
    if (objType_ == eBattleObjSoldierLand) {
        shadow_ = engine::Sprite::create("BattleCommons/shadow.png");
        if (shadow_) {
            shadow_->setPosition(0, static_cast<float>(getHeight()) / 5);
            addChild(shadow_, 0);
        }
    }
    return true;
}

bool Soldier::init(const SoldiersDetailsInfo* row, const std::string& armatureName) {
    if (!row) {
        gLogAlwaysf("FAILED @ [Soldier] --- no table row for the soldier");
        return false;
    }
    if (!BattleObj::init(armatureName)) return false;
    type_ = row->type;
    applyNumbers(row);
    setAttri(eAttriHP, row->hp);
    setAttri(eAttriAtk, static_cast<float>(row->attack));
    setAttri(eAttriDef, row->defend);
    setAttri(eAttriMagicResist, static_cast<float>(row->magicResist));
    setAttri(eAttriAttackSpeed, row->attackInterval);
    attackIntervalMax_ = row->attackInterval;
    initBloodValue(getAttri(eAttriHP));
    initBuffEffects();
    return true;
}

void Soldier::applyNumbers(const SoldiersDetailsInfo* row) {
    row_ = row;
    baseScale_ = 1.0f;
    if (getAni()) getAni()->setScale(baseScale_);
    level_ = row->level;
    objType_ = row->site == eUnitSiteSky ? eBattleObjSoldierSky : eBattleObjSoldierLand;
    siteKind_ = row->site;
    targetSiteKind_ = row->targetSite;
    moveSpeed_ = row->speed;
    viewRange_ = row->viewRange;
    hobbyBig_ = row->hobbyType;
    hobbySmall_ = row->hobbyTypeObjID;
    distanceBeforeWall_ = row->distanceWall;
    population_ = row->taken;
    favouriteAdd_ = row->addPercent;
    setAttackAdditionRates(row->attackLand, row->attackSky, row->attackHero, row->attackBuild);
    // Made once, and last, so that the move state starts on a soldier whose armature and row
    // numbers are in place.
    if (!stateMachine) stateMachine = new SoldierStateMachine(this, eStateSoldierMove);
}

void Soldier::playDeadEffect() {
    // The dead state and the soldiers' managers both ask; the soldier is counted once.
    if (deathPlayed_) return;
    deathPlayed_ = true;
    BSoldiersManager::getInstance()->countDeath(this);
    // The init without a look row makes no effect, so such a soldier's death is over within this
    // call.
    if (!deadEffect_) {
        markDeathOver();
        return;
    }
    deadEffect_->setVisible(true);
    deadEffect_->getAnimation()->setMovementEventCallback(
        [this](engine::Armature*, engine::MovementEventType type, const std::string&) {
            // Other movement events pass by, and the deathOver_ test keeps the shared count of
            // ended deaths at one per soldier.
            if (type != engine::MovementEventType::COMPLETE || deathOver_) return;
            markDeathOver();
            setVisible(false);
            // Stays last, since replacing the callback may destroy the running lambda together
            // with its captured pointer.
            deadEffect_->getAnimation()->setMovementEventCallback(nullptr);
        });
    deadEffect_->getAnimation()->play("Dead");
}

void Soldier::setArmyGroupIconOnHead(int icon) {
    engine::Sprite* s = engine::Sprite::create("newArmyIcon1/ArmyIcon_" + std::to_string(icon) + ".png");
    if (!s) return;
    s->setScale(0.5f);
    s->setAnchorPoint(engine::Vec2(0.5f, 0));
    // The icon's bottom centre sits at 1.7 times the head's origin height: an origin y of 40 puts
    // it at 68.
    s->setPosition(0, 1.7f * getBodyRectInLibByBoneName("boneHead").origin.y);
    addChild(s, 5);
}
