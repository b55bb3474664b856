/*
 * Gives a battle building its hit points, bars, hit reactions and a life of two states. Creation
 * loads the armature and starts the building as Normal. A hit may be blocked, spill loot and start
 * falling effects, but it does not change the state itself. The Normal state's update notices that
 * the hit points are 0, takes the building off the manager's list and switches to Destroyed, which
 * changes the picture and frees whoever was targeting it.
 */
#include "Logic/Battle/BattleBuilding.h"

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMath.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ResHelper.h"
#include "engine/Director.h"
#include "engine/SceneNode.h"

namespace {

// Far above the order of 1 that the falling effects are added with.
constexpr int kBarZ = 99999;
constexpr int kCampHitTextId = 3524;

class BuildingNormalState : public State {
  public:
    explicit BuildingNormalState(BattleBuilding* b) : building_(b) {
        name = "BBuildingNormalState";
        id = eStateBBuildingNormal;
    }
    void onEnter() override {
        State::onEnter();
        building_->showAni("Normal");
    }
    void update(float) override {
        // Compares with exactly 0, so hit points have to stop there and not go below. An army flag
        // returns here whatever its hit points are.
        if (building_->getBloodValue() != 0 || building_->getType() == eBattleBuildingArmyGroup) return;
        // Off the list before the switch, so whoever handles the destruction event no longer finds
        // this building there.
        BBuildingsManager::getInstance()->deleteBuildingFromVecBuildings(building_->getBattleGroupType(),
                                                                         building_);
        machine->setCurStateById(eStateBBuildingDestroyed);
    }

  private:
    BattleBuilding* building_;
};

class BuildingDestroyedState : public State {
  public:
    explicit BuildingDestroyedState(BattleBuilding* b) : building_(b) {
        name = "BBuildingDestroyedState";
        id = eStateBBuildingDestroyed;
    }
    void onEnter() override {
        State::onEnter();
        building_->showAni("Destroyed");
        // The wall's overlay and gate are separate nodes held by the manager. Changing only this
        // armature would leave them standing over the ruin.
        if (building_->getType() == eBattleBuildingWall) {
            building_->setZOrder(0);
            BBuildingsManager* m = BBuildingsManager::getInstance();
            if (engine::Node* overlay = m->getEnemyAsisWall()) overlay->setVisible(false);
            if (engine::Node* gate = m->getEnemyDoor()) gate->setVisible(false);
        }
        if (building_->getBattleGroupType() == eBattleGroupEnemy)
            EventManager::getInstance()->onEvent(EVENT_TYPE_DESTORY_BUILD);
        // Units aiming at the building lose it as their target, or they would go on attacking a
        // ruin.
        building_->clearAllTargetedObjsTargets();
    }

  private:
    BattleBuilding* building_;
};

class BuildingMachine : public StateMachine {
  public:
    explicit BuildingMachine(BattleBuilding* b) {
        name = "BBuildingStateMachine";
        owner = b;
        // A state needs its machine before it runs, since Normal switches through it. Both are
        // added before the start state is chosen by id.
        for (State* s : {static_cast<State*>(new BuildingNormalState(b)),
                         static_cast<State*>(new BuildingDestroyedState(b))}) {
            s->setMachine(this);
            addState(s->getId(), s);
        }
        setCurStateById(eStateBBuildingNormal, false);
    }
};

}  // namespace

// A failed building is deleted directly because it is not in the autorelease pool yet. A
// successful one is, so the caller has to add it to a parent or retain it.
BattleBuilding* BattleBuilding::create(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info) {
    auto* b = new BattleBuilding();
    if (!b->init(row, info)) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool BattleBuilding::init(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info) {
    if (!row || !info) {
        gLogAlwaysf("FAILED @ [BattleBuilding] --- no row or record for the building");
        return false;
    }
    const std::string ani = row->resAniNames.empty() ? std::string() : row->resAniNames[0];
    // The tests run left to right, so an empty name never reaches the base init.
    if (ani.empty() || !BattleObj::init(ani) || !getAni()) {
        gLogAlwaysf("FAILED @ [BattleBuilding] --- the armature {} of building kind {} does not load", ani,
                    row->battleBuildingType);
        return false;
    }
    baseScale_ = 1.0f;
    getAni()->setScale(1.0f);
    // Scale and kind are set before initBloodValue, which places the bars by the armature's size
    // and the building's kind.
    kind_ = row->battleBuildingType;
    objType_ = eBattleObjBuilding;
    siteKind_ = eUnitSiteLand;
    initBloodValue(static_cast<float>(info->HP));
    defence_ = info->defence;
    for (int i = 0; i < sBattleBuildItemInfo::kFallingCount && i < static_cast<int>(row->resFalling.size());
         ++i) {
        const std::string& name = row->resFalling[i];
        // The slot number is kept: with the second name empty, slot 1 stays null and the third
        // effect is still number 2, which a storage matches to its resource.
        if (name.empty()) continue;
        ResHelper::getInstance()->loadAniResByName(name);
        engine::Armature* effect = engine::Armature::create(name);
        if (!effect) continue;
        effect->setVisible(false);
        addChild(effect, 1);
        falling_[i] = effect;
    }
    // Made last, because the states use the armature, the kind and the hit points.
    stateMachine = new BuildingMachine(this);
    return true;
}

engine::Size BattleBuilding::getAniSize() const {
    return getAni() ? getAni()->boundingBox().size : engine::Size();
}

engine::Armature* BattleBuilding::getFallingEffect(int i) const {
    return i >= 0 && i < sBattleBuildItemInfo::kFallingCount ? falling_[i] : nullptr;
}

void BattleBuilding::initBloodValue(float hp) {
    // The base runs first; the loop then places whichever bar parts exist.
    BattleObj::initBloodValue(hp);
    const engine::Size s = getAniSize();
    const float w = s.width, h = s.height;
    for (engine::Node* part : {static_cast<engine::Node*>(barFrame_), static_cast<engine::Node*>(cacheBar_),
                               static_cast<engine::Node*>(ourBar_), static_cast<engine::Node*>(enemyBar_)}) {
        if (!part) continue;
        part->setZOrder(kBarZ);
        switch (kind_) {
            case eBattleBuildingCamp:
                // An enemy camp's part moves left by its own width: 120 wide on an armature 300
                // high, it sits at (-120, 150). Ours is centred, at (200, 150) for an armature 400
                // wide.
                if (side_ == eBattleGroupEnemy) {
                    part->setPosition(-part->getContentSize().width, h * 0.5f);
                } else {
                    part->setPosition(w * 0.5f, h * 0.5f);
                }
                break;
            case eBattleBuildingWall:
                // For an armature of 300 by 200 this is (-100, 110).
                part->setPosition(-w / 3, h * 0.55f);
                break;
            case eBattleBuildingStorage:
                part->setPosition(0, h * 0.65f);
                break;
            // Other kinds, such as the army flag, keep the position the base gave them.
            default:
                break;
        }
    }
}

void BattleBuilding::loseBloodValue(float damage) {
    BattleEngine* battle = BattleEngine::getInstance();
    const bool enemy = side_ == eBattleGroupEnemy;
    bool blocked = false;
    // The switches cover only the enemy's wall and storage. A blocked hit takes no hit points and
    // drops no loot.
    if (enemy && kind_ == eBattleBuildingWall && !battle->getAtkWall()) blocked = true;
    if (enemy && kind_ == eBattleBuildingStorage && !battle->getAtkStore()) blocked = true;
    // The notice goes to the running scene, not to the building, and every hit on our camp adds
    // one.
    if (!blocked && !enemy && kind_ == eBattleBuildingCamp) {
        const std::string text = LanguageManager::getInstance()->getStrByID(kCampHitTextId);
        if (engine::Node* scene = engine::Director::getInstance()->getRunningScene())
            if (NoticeLabel* notice = NoticeLabel::create(text.c_str(), "LiHei Pro.ttf", 35))
                scene->addChild(notice);
    }
    // Loot is worked out before the hit points drop, so the formulas see the storage as it was
    // before this hit. They take the damage as a whole number, while the hit points lose the exact
    // value.
    if (!blocked && enemy && kind_ == eBattleBuildingStorage) {
        const int d = BattleMath::toIntSat(damage);
        const int gold = battle->calculateEnemyStorageDropedGoldNum(this, d);
        const int crystal = battle->calculateEnemyStorageDropedWaterCrystalNum(this, d);
        const int magic = battle->calculateEnemyStorageDropedMagicCrystalNum(this, d);
        if (BattleHudPort* hud = BattleHud::current()) {
            hud->moveGold(gold);
            hud->moveWaterCrystal(crystal);
            hud->moveMagicCrystal(magic);
        }
    }
    if (!blocked) BattleObj::loseBloodValue(damage);
    showFallingEffects();
}

void BattleBuilding::showFallingEffects() {
    const engine::Size s = getAniSize();
    const float w = s.width, h = s.height;
    BattleHudPort* hud = BattleHud::current();
    // Positions are set again on every hit, from the current armature size, even for effects
    // already showing.
    for (int i = 0; i < sBattleBuildItemInfo::kFallingCount; ++i) {
        engine::Armature* effect = falling_[i];
        if (!effect) continue;
        if (kind_ == eBattleBuildingWall || kind_ == eBattleBuildingStorage) {
            effect->setPosition(0, h / 3);
        } else if (kind_ == eBattleBuildingCamp) {
            // Mirrored by side: an armature 400 wide gives x = 100 for ours and -100 for the
            // enemy.
            effect->setPosition(side_ == eBattleGroupOur ? w * 0.25f : -w * 0.25f, h * 0.25f);
        }
        // An effect already showing is not restarted by further hits.
        if (effect->isVisible()) continue;
        // This hit's loot has already gone to the HUD, so the totals include it. Without a HUD the
        // amount counts as 0 and a storage's effects stay hidden.
        if (kind_ == eBattleBuildingStorage) {
            // Effect i shows resource i (gold, crystal, magic crystal) while some of it is left.
            const int left = !hud     ? 0
                             : i == 0 ? hud->getGoldTotalNum()
                             : i == 1 ? hud->getWaterCrystalTotalNum()
                                      : hud->getMagicCrystalTotalNum();
            if (left <= 0) continue;
        }
        effect->setVisible(true);
        effect->getAnimation()->play("Default");
    }
}

void BattleBuilding::showLoseOrAddBloodNum(int n, bool lose) {
    const engine::Size s = getAniSize();
    const engine::Vec2 map = getPositionInMap();
    // Placed in map coordinates, a third of the width to the side: a building 300 wide at x = 1000
    // shows the number at 1100 for ours and at 900 for the enemy.
    const float dx = side_ == eBattleGroupOur ? s.width / 3 : -s.width / 3;
    // The sign comes from `lose`, so n is passed without one: 25 lost reads "-25".
    addRisingNumber(fmt::format("{}{}", lose ? "-" : "+", n),
                    lose ? "lose_blood_font.fnt" : "add_blood_font.fnt",
                    engine::Vec2(map.x + dx, map.y + s.height * 0.5f));
}
