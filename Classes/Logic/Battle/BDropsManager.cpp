/*
 * Prepares hidden drops before the battle and hands them to enemy units as they leave. A drop
 * begins in spare_, which holds a reference; popDrop moves it to active_, which only observes it,
 * so from then on its parent layer keeps it alive. leaveDropForUnit decides who leaves one and
 * with how much crystal, and update ages and collects them. The enemy's soldier records and hero
 * list must be filled before createDropsList counts them.
 */
#include "Logic/Battle/BDropsManager.h"

#include <algorithm>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Battle/Soldier.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"

namespace {
void releaseDrops() {
    Singleton<BDropsManager>::release();
}
GAME_JOIN_RESET("BDropsManager", releaseDrops);
}  // namespace

BDropsManager::BDropsManager() {
    SceneRegistry::joinRelease("BDropsManager", releaseDrops);
}

void BDropsManager::createDropsList() {
    int n = 0;
    // Negative counts are taken as 0. Soldier counts of 10 and 5 with 3 hero slots make 18 drops.
    for (const BSoldierInfo* info : BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupEnemy))
        n += std::max(info->count, 0);
    // This counts slots, so a hero that could not be created still adds a drop to the stock.
    n += BHerosManager::getInstance()->getHerosTotalNum(eBattleGroupEnemy);
    spare_.reserve(spare_.size() + static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        Drop* drop = Drop::create();
        if (!drop) continue;
        drop->showAni("Default");
        drop->setVisible(false);
        spare_.emplace_back(drop);
    }
}

void BDropsManager::addDropsToMap() {
    engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    if (!layer) return;
    // The parent check lets this run again after more drops were created.
    for (const engine::RefPtr<Drop>& drop : spare_)
        if (!drop->getParent()) layer->addChild(drop.get());
}

Drop* BDropsManager::popDrop(BattleObj* unit) {
    if (!unit || spare_.empty()) return nullptr;
    // The local reference keeps the drop alive between leaving spare_ and being held by the layer.
    engine::RefPtr<Drop> drop = spare_.back();
    spare_.pop_back();
    BattleMapManager* map = BattleMapManager::getInstance();
    // Half the unit's height, cut to a whole number, so the drop appears at the middle of its
    // body.
    const int h = static_cast<int>(0.5f * unit->getAniBoundingBoxInMap().size.height);
    const float x = unit->getPositionX(), y = unit->getPositionY() + static_cast<float>(h);
    // A drop leaving the tree loses its animation, so one on the map stays where it is.
    if (!drop->getParent()) {
        engine::Node* layer = map->getLayer(eBMapLayerBattle);
        if (!layer) {
            gLogf(eLogGameObj, "FAILED @ [BDropsManager] --- no battle layer for a drop");
            return nullptr;
        }
        layer->addChild(drop.get());
    }
    drop->setPosition(x, y);
    drop->setZOrder(unit->getZOrder());
    drop->setVisible(true);
    auto* over = engine::CallFunc::create(drop.get(), engine::callfunc_fn(&Drop::dropOver));
    if (unit->getUnitSiteKind() == eUnitSiteSky) {
        // The drop falls by the distance from air lane 0 to ground lane 0 plus the half height.
        // With ground 100, air 400 and h 30 the fall is -330, taking a drop from 430 to 100.
        const float fall = map->getGroundYLinePosOnBattleLayer(0).y -
                           (static_cast<float>(h) + map->getAirYLinePosOnBattleLayer(0).y);
        drop->runAction(engine::Sequence::create(
            engine::EaseSineIn::create(engine::MoveBy::create(0.5f, engine::Vec2(0, fall))), over, nullptr));
    } else if (unit->getUnitSiteKind() == eUnitSiteLand) {
        // A ground unit's drop only sinks the half height back to the unit's own y; dropOver runs
        // once the fall has ended.
        drop->runAction(engine::Sequence::create(
            engine::EaseSineIn::create(engine::MoveBy::create(0.2f, engine::Vec2(0, -static_cast<float>(h)))),
            over, nullptr));
    }
    active_.emplace_back(drop.get());
    return drop.get();
}

Drop* BDropsManager::leaveDropForUnit(BattleObj* unit) {
    if (!unit || unit->getBattleGroupType() != eBattleGroupEnemy) return nullptr;
    BattleEngine* battle = BattleEngine::getInstance();
    int crystal = 0;
    if (auto* hero = dynamic_cast<Hero*>(unit)) {
        crystal = battle->calculateEnemyHeroDropedWaterCrystalNum(hero);
    } else if (auto* soldier = dynamic_cast<Soldier*>(unit)) {
        // Army support soldiers carry no crystal.
        const auto& army = BArmySoldiersManager::getInstance()->getArmySoldiers(eBattleGroupEnemy);
        // Army soldiers are recognised by being in this list, so the call has to come while the
        // soldier is still in it.
        if (std::find(army.begin(), army.end(), soldier) != army.end()) return nullptr;
        crystal = battle->calculateEnemySoldierDropedWaterCrystalNum(soldier);
    } else {
        return nullptr;
    }
    Drop* drop = popDrop(unit);
    if (!drop) {
        gLogf(eLogGameObj, "FAILED @ [BDropsManager] --- no spare drop left for a departing unit");
        return nullptr;
    }
    // The amount is set only after a drop was obtained; with the stock empty the unit leaves
    // without one.
    drop->setWaterCrystalNum(crystal);
    return drop;
}

void BDropsManager::update(float dt) {
    if (!BattleEngine::getInstance()->isBattleTimeCounting()) return;
    // Collection may remove a drop from the map; the list is walked by index and compacted after.
    std::size_t kept = 0;
    // Survivors are moved forward over the gaps: if the second of three is collected, the third
    // goes to index 1 and the list shrinks to 2. Entries whose drop no longer exists fall out the
    // same way.
    for (std::size_t i = 0; i < active_.size(); ++i) {
        Drop* drop = active_[i].get();
        if (!drop) continue;
        drop->update(dt);
        if (drop->getLyingTime() >= Drop::kLyingTime) {
            drop->collect();
            continue;
        }
        active_[kept++] = active_[i];
    }
    active_.resize(kept);
}

void BDropsManager::pauseAll() {
    for (const engine::WeakRef<Drop>& d : active_)
        if (Drop* drop = d.get()) drop->pause();
}

void BDropsManager::resumeAll() {
    for (const engine::WeakRef<Drop>& d : active_)
        if (Drop* drop = d.get()) drop->resume();
}

std::vector<Drop*> BDropsManager::getUnDrops() const {
    std::vector<Drop*> out;
    for (const engine::RefPtr<Drop>& d : spare_) out.push_back(d.get());
    return out;
}

// Drops that have been destroyed but not yet compacted away by update are left out.
std::vector<Drop*> BDropsManager::getActiveDrops() const {
    std::vector<Drop*> out;
    for (const engine::WeakRef<Drop>& d : active_)
        if (Drop* drop = d.get()) out.push_back(drop);
    return out;
}
