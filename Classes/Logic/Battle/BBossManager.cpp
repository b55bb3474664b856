/*
 * Prepares the battle's single boss from its table row, places it on the battle layer and updates
 * it each frame. The order matters: setBossInfo must find a row before the hit points can be set
 * or the boss created, and createBoss must succeed before addBossToMap has anything to place. A
 * countdown in remain_ runs beside it, with or without a boss.
 */
#include "Logic/Battle/BBossManager.h"

#include <climits>

#include "Logic/Battle/BattleMapManager.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableBossTemplete.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseBoss() {
    Singleton<BBossManager>::release();
}
GAME_JOIN_RESET("BBossManager", releaseBoss);
constexpr int kBossZ = 800;
}  // namespace

BBossManager::BBossManager() {
    SceneRegistry::joinRelease("BBossManager", releaseBoss);
}

void BBossManager::setBossInfo(long long id) {
    info_ = TableBossDetail::getInstance()->getBossDetailById(id);
    if (!info_) gLogAlwaysf("FAILED @ [BBossManager] --- no boss row for id {}", id);
}

void BBossManager::setBossCurrentHp(long long hp) {
    if (!info_) {
        gLogAlwaysf("FAILED @ [BBossManager] --- no boss row to take the current hit points");
        return;
    }
    // With a maximum of 1000, -5 is stored as 0 and 1500 as 1000. A maximum of 0 or less sets no
    // upper bound, leaving only the int limit.
    long long held = hp < 0 ? 0 : hp;
    if (info_->hp > 0 && held > info_->hp) {
        gLogf(eLogGameObj, "FAILED @ [BBossManager] --- current hit points {} above the maximum {}", hp,
              info_->hp);
        held = info_->hp;
    }
    info_->curHp = static_cast<int>(held > INT_MAX ? INT_MAX : held);
}

void BBossManager::createBoss() {
    if (boss_) return;
    if (!info_) {
        gLogAlwaysf("FAILED @ [BBossManager] --- no boss row, the battle has no boss");
        return;
    }
    BossTempleteInfo* look = TableBossTemplete::getInstance()->TryGetTableItemByID(info_->type);
    Boss* boss = Boss::create(info_, look);
    if (!boss) return;
    // Held until addBossToMap has given the boss a parent. If the layer is missing, that call
    // returns early and this hold remains.
    created_ = boss;
    boss_ = boss;
}

void BBossManager::addBossToMap() {
    Boss* boss = boss_.get();
    BattleMapManager* map = BattleMapManager::getInstance();
    engine::Node* layer = map->getLayer(eBMapLayerBattle);
    if (!boss || !layer) return;
    if (!boss->getParent()) layer->addChild(boss, kBossZ);
    // Half the animation's width in from the right edge: a layer 2000 wide and a box 300 wide give
    // x = 1850. The ground line's y is cut to a whole number.
    boss->setPosition(map->getLayerWidth(eBMapLayerBattle) - 0.5f * boss->getAniBoundingBoxInMap().size.width,
                      static_cast<float>(static_cast<int>(map->getGroundYLinePosOnBattleLayer(1).y)));
    created_.reset();
}

void BBossManager::update(float dt) {
    if (Boss* boss = boss_.get()) {
        boss->update(dt);
        // Once the clock stops with the result the machine no longer runs; the dead boss still falls.
        if (boss->isDead() && boss->getCurStateId() != eStateBossDead && boss->getStateMachine())
            boss->getStateMachine()->setCurStateById(eStateBossDead);
    }
    remain_ -= dt;
    if (remain_ < 0) remain_ = 0;
}

void BBossManager::pauseAll() {
    if (Boss* boss = boss_.get()) boss->pause();
}

void BBossManager::resumeAll() {
    if (Boss* boss = boss_.get()) boss->resume();
}
