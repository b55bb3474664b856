/*
 * Builds a fighting hero from its data, dresses it and sees it through its death. Both create
 * paths end in an init that loads the armature, takes combat values from the numbers row through
 * applyNumbers, then sets attributes, hit points, buff effects and a hidden death animation. The
 * record path also loads sprite sheets, applies guide-step cool-downs and hangs up equipment
 * icons. Star decoration waits for onEnter. At death, playDeadEffect starts the animation, whose
 * completion queues the hero with BHerosManager and hides it.
 */
#include "Logic/Battle/Hero.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/HeroStates.h"
#include "Logic/Battle/UnitSheets.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableEquipAttribute.h"
#include "Tables/TableEquipDetails.h"
#include "Tables/TableHeroDetail.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace {
constexpr float kIconScale = 0.15f;

// Three digits at `at` of the name, -1 when they are not three digits.
int threeDigitsAt(const std::string& name, std::size_t at) {
    if (name.size() < at + 3) return -1;
    int n = 0;
    for (std::size_t i = at; i < at + 3; ++i) {
        // The cast keeps isdigit defined for characters that are negative as plain char.
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

}  // namespace

// Valid numbers run from 0 to count - 1. With at 4 and count 11, "010" at characters 4 to 6 gives
// 10, while "011" gives -1, as does a name shorter than 7 characters.
int unitSheetNumber(const std::string& name, std::size_t at, int count) {
    const int n = threeDigitsAt(name, at);
    return n >= 0 && n < count ? n : -1;
}

// Loads a unit's sheet and effect sheet and lists both for unloading after the battle.
void loadUnitSheets(const std::string& stem, int n) {
    for (const std::string& file :
         {fmt::format("{}{:03d}.plist", stem, n), fmt::format("{}{:03d}Effect.plist", stem, n)}) {
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file);
        UserManager::getInstance()->addBattleResouce(file);
    }
}

// A failed init deletes the object here; a good one is autoreleased, so the caller must retain it
// or add it to a parent to keep it.
Hero* Hero::create(HeroProperty* property, HeroInfo* record) {
    auto* hero = new Hero();
    if (!hero->init(property, record)) {
        delete hero;
        return nullptr;
    }
    hero->autorelease();
    return hero;
}

Hero* Hero::create(const HeroDetail* row, const std::string& armatureName) {
    auto* hero = new Hero();
    if (!hero->init(row, armatureName)) {
        delete hero;
        return nullptr;
    }
    hero->autorelease();
    return hero;
}

std::string Hero::armatureNameForLevel(const HeroProperty& property, int level) {
    return property.getAniResName(std::clamp(level, 1, kMaxLevel));
}

int Hero::sheetNumberOf(const std::string& armatureName) {
    return unitSheetNumber(armatureName, 4, kSheetCount);
}

bool Hero::init(HeroProperty* property, HeroInfo* record) {
    if (!property || !record) {
        gLogAlwaysf("FAILED @ [Hero] --- no look row or battle record for the hero");
        return false;
    }
    // Only the look is clamped: level 60 draws the armature of level 50, but level_ and the table
    // lookup keep 60.
    if (record->level < 1 || record->level > kMaxLevel)
        gLogAlwaysf("FAILED @ [Hero] --- hero {} level {} outside 1..{}, its look is clamped", record->id,
                    record->level, kMaxLevel);
    const std::string aniName = armatureNameForLevel(*property, record->level);
    const int sheet = sheetNumberOf(aniName);
    if (sheet < 0) {
        gLogAlwaysf("FAILED @ [Hero] --- armature \"{}\" names no hero sheet", aniName);
    } else {
        loadUnitSheets("newHero", sheet);
    }
    if (!BattleObj::init(aniName)) return false;
    const HeroDetail* row =
        TableHeroDetail::getInstance()->getTableItem(record->type, record->quality, record->level);
    if (!row)
        gLogAlwaysf("FAILED @ [Hero] --- hero ({}, {}, {}) has no numbers row", record->type, record->quality,
                    record->level);
    baseScale_ = 1.2f;
    if (getAni()) getAni()->setScale(baseScale_);
    type_ = property->type;
    level_ = record->level;
    starLev_ = record->quality;
    // The order matters: applyNumbers fills attackIntervalMax_ from the row, the record's computed
    // attributes follow, guide steps overwrite some of them, and only then are the attack interval
    // and hit points read back, so both reflect the final values.
    applyNumbers(row);
    for (int k = 0; k < eAttriTypeTotalNum; ++k) setAttri(k, record->attributes[k]);
    const int guide = UserManager::getInstance()->getGuideStep();
    if (guide == 1) {
        // The loop relies on the enum order: each attribute from eAttriSpeSkillCD through
        // eAttriDerSkill2CD becomes 0.5, whereas step 6 changes the first one alone.
        for (int k = eAttriSpeSkillCD; k <= eAttriDerSkill2CD; ++k) setAttri(k, 0.5f);
    } else if (guide == 6) {
        setAttri(eAttriSpeSkillCD, 6.0f);
    }
    attackIntervalMax_ = getAttri(eAttriAttackSpeed);
    for (SkillObj*& s : skills_) s = nullptr;
    initBloodValue(getAttri(eAttriHP));
    initBuffEffects();
    addDeathEffect();
    addEquipmentLooks(*record);
    return true;
}

// Unlike the record path, this loads no sheets, adds no equipment looks and ignores the guide
// step; a null row fails here, whereas there it is only logged.
bool Hero::init(const HeroDetail* row, const std::string& armatureName) {
    if (!row) {
        gLogAlwaysf("FAILED @ [Hero] --- no table row for the hero");
        return false;
    }
    if (!BattleObj::init(armatureName)) return false;
    baseScale_ = 1.2f;
    if (getAni()) getAni()->setScale(baseScale_);
    type_ = row->type;
    level_ = row->level;
    starLev_ = row->quality;
    applyNumbers(row);
    // The row's own numbers; line-up bonuses are added on top of them by the heroes manager.
    setAttri(eAttriHP, static_cast<float>(row->hp));
    setAttri(eAttriAtk, static_cast<float>(row->attack));
    setAttri(eAttriDef, row->defend);
    setAttri(eAttriMagicResist, static_cast<float>(row->magicResist));
    setAttri(eAttriAttackSpeed, row->attackInterval);
    attackIntervalMax_ = row->attackInterval;
    initBloodValue(getAttri(eAttriHP));
    initBuffEffects();
    addDeathEffect();
    return true;
}

void Hero::applyNumbers(const HeroDetail* row) {
    row_ = row;
    // A hero without its numbers row still lives, dies and leaves like any other.
    if (!stateMachine) stateMachine = new HeroStateMachine(this, eStateHeroIdle);
    // Without a row the fields below keep the values they had, and getDetail returns null.
    if (!row) return;
    siteKind_ = row->site;
    objType_ = row->site == eUnitSiteSky ? eBattleObjHeroSky : eBattleObjHeroLand;
    targetSiteKind_ = row->targetSite;
    moveSpeed_ = row->speed;
    viewRange_ = row->view;
    hobbyBig_ = row->hobbyType;
    hobbySmall_ = row->hobbyTypeObjID;
    distanceBeforeWall_ = row->distanceWall;
    favouriteAdd_ = row->addPercent;
    attackIntervalMax_ = row->attackInterval;
    setAttackAdditionRates(row->attackLand, row->attackSky, row->attackHero, row->attackBuild);
}

void Hero::addDeathEffect() {
    ResHelper::getInstance()->loadAniResByName("DeadEffect");
    deadEffect_ = engine::Armature::create("DeadEffect");
    if (!deadEffect_) return;
    deadEffect_->setVisible(false);
    addChild(deadEffect_, getZOrder() + 1);
}

void Hero::addEquipmentLooks(const HeroInfo& record) {
    const float w = getAni() ? getAni()->getBoundingBox().size.width : 0.0f;
    // Counts icons attached, not slots, so an empty slot or a missing icon leaves no gap in the
    // column.
    int placed = 0;
    bool maxLevelShown = false;
    for (int slot = 0; slot < eEquipTypeTotalNum; ++slot) {
        const EquipBaseInfo* e = record.getEquipBaseInfoByType(slot);
        if (!e || e->index == -1) continue;
        const EquipAttribute* look = TableEquipAttribute::getInstance()->getTableItem(e->index);
        engine::Sprite* icon = look ? engine::Sprite::createWithSpriteFrameName(look->icon) : nullptr;
        if (!icon) {
            gLogAlwaysf("FAILED @ [Hero] --- equipment {} has no look or icon frame", e->index);
        } else if (getAni()) {
            icon->setAnchorPoint(engine::Vec2(0.5f, 0));
            icon->setScale(kIconScale);
            const float h = icon->getContentSize().height;
            // Icons stack upwards with a tenth of their drawn height between them: for icons 100
            // high the bottoms lie at 0, 16.5 and 33.
            icon->setPosition(-0.25f * w, static_cast<float>(placed) * h * 1.1f * kIconScale);
            getAni()->addChild(icon, 9999);
            equipIcons_[slot] = icon;
            ++placed;
        }
        // One maximum-level effect serves the hero however many items qualify; level -1 skips the
        // check.
        if (maxLevelShown || e->level == -1) continue;
        const EquipDetailsInfo* d = TableEquipDetails::getInstance()->TryGetTableItemByID(e->index, e->level);
        if (!d) {
            gLogAlwaysf("FAILED @ [Hero] --- equipment {} level {} has no details row", e->index, e->level);
            continue;
        }
        if (e->level != d->maxLevel || !getAni()) continue;
        maxLevelShown = true;
        ResHelper::getInstance()->loadAniResByName("BattleEquipMaxLev");
        equipMaxLev_ = engine::Armature::create("BattleEquipMaxLev");
        if (!equipMaxLev_) continue;
        equipMaxLev_->getAnimation()->play("Default");
        // Hanging the effect on a bone under boneBody, rather than on the armature itself, makes
        // it follow the body through its movements.
        engine::Bone* bone = engine::Bone::create("equipMaxLev");
        bone->addDisplay(equipMaxLev_, 0);
        bone->changeDisplayWithIndex(0, true);
        bone->setZOrder(100);
        getAni()->addBone(bone, "boneBody");
    }
}

void Hero::onEnter() {
    BattleObj::onEnter();
    if (starLev_ == 1) {
        // The pointer checks here and below keep a second onEnter from adding another decoration.
        // One star gives land heroes a shadow and other heroes nothing; stars 2 to 5 load the
        // armature named by that digit.
        if (objType_ == eBattleObjHeroLand && !shadow_) {
            shadow_ = engine::Sprite::create("BattleCommons/shadow.png");
            if (shadow_) {
                shadow_->setPosition(0, static_cast<float>(getHeight()) / 5);
                addChild(shadow_, 0);
            }
        }
    } else if (starLev_ >= 2 && starLev_ <= 5 && !starEffect_) {
        const std::string name = std::to_string(starLev_);
        ResHelper::getInstance()->loadAniResByName(name);
        starEffect_ = engine::Armature::create(name);
        if (starEffect_) {
            starEffect_->getAnimation()->play("Default");
            addChild(starEffect_, 0);
        }
    }
}

void Hero::addBloodValue(float v) {
    BattleObj::addBloodValue(v);
    // The base call comes first because the bar shows the resulting hp_: 30 of 120 gives 25. The
    // maxHp_ test avoids dividing by zero, and only heroes of eBattleGroupOur update a bar.
    if (side_ == eBattleGroupOur && maxHp_ > 0)
        if (BattleHudPort* hud = BattleHud::current())
            hud->setHeroBloodBarPercent(buttonIndex_, hp_ / maxHp_ * 100);
}

void Hero::loseBloodValue(float v) {
    BattleObj::loseBloodValue(v);
    if (side_ == eBattleGroupOur && maxHp_ > 0)
        if (BattleHudPort* hud = BattleHud::current())
            hud->setHeroBloodBarPercent(buttonIndex_, hp_ / maxHp_ * 100);
}

void Hero::playDeadEffect() {
    // The dead state and the heroes manager both ask; the animation plays once.
    if (!deadEffect_ || deathPlayed_) return;
    deathPlayed_ = true;
    deadEffect_->setVisible(true);
    // Set before play, so no movement event is missed.
    deadEffect_->getAnimation()->setMovementEventCallback(
        [this](engine::Armature* a, engine::MovementEventType type, const std::string& id) {
            onDeathMovement(a, type, id);
        });
    deadEffect_->getAnimation()->play("Dead");
}

void Hero::onDeathMovement(engine::Armature*, engine::MovementEventType type, const std::string&) {
    // Events other than COMPLETE are ignored, and deathHandled_ lets the hero be queued once only.
    // The hero is not removed here: its side and button index go to the heroes manager, and it is
    // merely hidden.
    if (type != engine::MovementEventType::COMPLETE || deathHandled_) return;
    deathHandled_ = true;
    BHerosManager::getInstance()->addDeleteHeroIndex(side_, buttonIndex_);
    setVisible(false);
    deadEffect_->getAnimation()->setMovementEventCallback(nullptr);
}
