/*
 * Helpers that the units' states call to move, tick buffs, pick the boss and play attacks. They
 * keep no data about a unit: position, target and buffs are read from and written to the BattleObj
 * passed in. The one thing held here is a weak slot for the dark layer. playAndListen leaves
 * callbacks on the unit's animation, and stopListening takes them off again.
 */
#include "Logic/Battle/UnitStates.h"

#include <algorithm>
#include <cmath>

#include "Logic/Base/EventManager.h"
#include "Logic/Base/StateMachine.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleMath.h"
#include "Logic/Battle/BattleObj.h"
#include "Logic/Battle/SkillObj.h"
#include "Tables/TableBuffStateDetail.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Actions.h"
#include "engine/Ref.h"

namespace UnitStates {

namespace {
// Function-local, so the slot is constructed on first use, whichever code asks first. It is weak
// and does not own the layer.
engine::WeakRef<engine::Node>& darkSlot() {
    static engine::WeakRef<engine::Node> slot;
    return slot;
}
GAME_JOIN_RESET("UnitStatesDarkLayer", [] { darkSlot() = nullptr; });

// The tutorial waits for our hero to come within its general attack's reach of the wall's front.
void listenTest(BattleObj* unit) {
    // The range doubles as the armed flag: zero means nothing is awaited, and setting it to zero
    // below makes the event fire once per arming.
    BattleEngine* engine = BattleEngine::getInstance();
    if (engine->getTeachListenRange() == 0) return;
    BattleBuilding* wall = BBuildingsManager::getInstance()->getEnemyWall();
    if (!wall) return;
    // The front lies a third of the width left of the wall's position: a wall at 3000 that is 300
    // wide has it at 2900.
    const double front =
        static_cast<double>(wall->getPositionX()) - static_cast<double>(wall->getAniWidth()) / 3;
    if (std::fabs(static_cast<double>(unit->getPositionX()) - front) > unit->getGenSkillWarningRange())
        return;
    engine->setTeachListenRange(0);
    EventManager::getInstance()->onEvent(EVENT_TYPE_IN_ATK_RANGE);
}

// The camps bound the walk; without a camp the battle layer's ends do.
float rightBound(int campSide) {
    // A camp at 4000 that is 400 wide ends the walk at 3900.
    if (BattleBuilding* camp = BBuildingsManager::getInstance()->getCamp(campSide))
        return camp->getPositionX() - 0.25f * camp->getAniWidth();
    return BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
}

float leftBound(int campSide) {
    if (BattleBuilding* camp = BBuildingsManager::getInstance()->getCamp(campSide))
        return camp->getPositionX() + 0.25f * camp->getAniWidth();
    return 0.0f;
}
}  // namespace

int buffTickAmount(const BuffStateDetail* d, float maxHp) {
    if (!d) return 0;
    // A broken row never turns a bleed into a heal (or the reverse), nor ticks more than the whole.
    if (d->value != 0 && d->percent == 0) return std::max(d->value, 0);
    if (d->value != 0) return 0;
    const float amount = d->percent * maxHp;  // single precision, as the game rounds it
    // Written as a negated comparison so that NaN also gives 0. A percent of 0.25 on 1000 HP ticks
    // 250, and a percent of 1.5 is cut to the full 1000.
    if (!(amount > 0)) return 0;
    return BattleMath::toIntSat(std::min(amount, maxHp));
}

void hitPointTick(BattleObj* unit) {
    const int kind = unit->getCurBuffState();
    if (kind == eBuffBleed) {
        const int n = buffTickAmount(unit->getCurBuffStateDetail(), unit->getBloodMaxValue());
        unit->loseBloodValue(static_cast<float>(n));
    } else if (kind == eBuffRegenerate) {
        const int n = buffTickAmount(unit->getCurBuffStateDetail(), unit->getBloodMaxValue());
        unit->addBloodValue(static_cast<float>(n));
    }
}

void buffTick(BattleObj* unit, StateMachine* machine, StateID moveState) {
    hitPointTick(unit);
    if (unit->getCurBuffState() == eBuffChaos) machine->setCurStateById(moveState, false);
}

// The target is written only for the Boss result; the other results leave the unit's old target in
// place.
BossChoice chooseBossTarget(BattleObj* unit) {
    if (!BattleContext::isWorldBoss()) return BossChoice::NotBossBattle;
    Boss* boss = BBossManager::getInstance()->getBoss();
    if (!boss || !unit->isTargetUnitSiteKindMatching(boss) || boss->getCurStateId() == eStateBossDead)
        return BossChoice::Nothing;
    SkillObj* gen = unit->getGenSkill();
    if (gen && gen->getTargetType() == 2) {
        unit->setTarget(boss);
        return BossChoice::Boss;
    }
    return BossChoice::Search;
}

// The result is true only for a stop at the wall. A unit held by a bound gets false, like one that
// moved.
bool walkStep(BattleObj* unit, bool listen) {
    const float s = unit->getMoveSpeed();
    const float x = unit->getPositionX();
    const int dir = unit->getDirection();
    if (unit->getBattleGroupType() == eBattleGroupEnemy) {
        // The position before the step is tested, so a unit may pass the bound by up to one step:
        // with a bound of 3900 and a speed of 3, 3899 becomes 3902 and then stays.
        if (dir == eBattleDirectionRight && x <= rightBound(eBattleGroupEnemy)) unit->setPositionX(x + s);
        if (dir == eBattleDirectionLeft && x > leftBound(eBattleGroupOur)) unit->setPositionX(x - s);
        return false;
    }
    if (BattleContext::isWorldBoss()) {
        // A layer 2000 wide with a boss 400 wide stops the walk right at 1800; without a boss the
        // whole width is open.
        const float w = BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
        Boss* boss = BBossManager::getInstance()->getBoss();
        const float bossWidth = boss ? boss->getAniWidth() : 0.0f;
        if (dir == eBattleDirectionRight && x <= w - 0.5f * bossWidth) unit->setPositionX(x + s);
        if (dir == eBattleDirectionLeft && x > 0.5f * unit->getAniWidth()) unit->setPositionX(x - s);
        return false;
    }
    BattleBuilding* wall = BBuildingsManager::getInstance()->getEnemyWall();
    const bool wallStops =
        wall && unit->getUnitSiteKind() == eUnitSiteLand && wall->getCurStateId() == eStateBBuildingNormal;
    // The 0 is never compared, since wallStops is false without a wall.
    const float wx = wall ? wall->getPositionX() : 0.0f;
    const float before = static_cast<float>(unit->getDistanceBeforeWall());
    if (dir == eBattleDirectionRight) {
        // With the wall at 1000, a distance of 50 and a speed of 3, a unit at 949 steps to 952 and
        // stops there. One at 998 would reach 1001, so it is not held and walks on past.
        if (wallStops && x + s < wx && x + before >= wx) return true;
        if (x <= rightBound(eBattleGroupEnemy)) unit->setPositionX(x + s);
    } else if (dir == eBattleDirectionLeft) {
        if (wallStops && x - s > wx && x - before <= wx) return true;
        if (x > leftBound(eBattleGroupOur)) unit->setPositionX(x - s);
    }
    if (listen) listenTest(unit);
    return false;
}

void playAndListen(BattleObj* unit, const std::string& movement, const std::function<void()>& onEffect,
                   const std::function<void()>& onComplete) {
    engine::Armature* a = unit->getAni();
    const engine::AnimationData* data = a ? a->getAnimation()->getAnimationData() : nullptr;
    if (!data || !data->movement(movement)) {
        // Without the movement no event would ever come: the attack lands and ends at once.
        gLogf(eLogState, "FAILED @ [UnitStates] --- {} has no movement \"{}\"", unit->getName(), movement);
        onEffect();
        onComplete();
        return;
    }
    // The lambdas hold copies of both functions, but whatever those capture must stay valid until
    // stopListening or the next playAndListen replaces them.
    unit->showAni(movement);
    a->getAnimation()->setFrameEventCallback([onEffect](engine::Bone*, const std::string& event, int, int) {
        if (event == "effect") onEffect();
    });
    a->getAnimation()->setMovementEventCallback(
        [onComplete](engine::Armature*, engine::MovementEventType type, const std::string&) {
            if (type == engine::MovementEventType::COMPLETE) onComplete();
        });
}

// Call it when leaving an attack or skill, or the old callbacks would also answer the events of
// later movements.
void stopListening(BattleObj* unit) {
    if (engine::Armature* a = unit->getAni()) {
        a->getAnimation()->setFrameEventCallback(nullptr);
        a->getAnimation()->setMovementEventCallback(nullptr);
    }
}

void enterDeath(BattleObj* unit, const std::function<void()>& playDeadEffect) {
    unit->removeAllBuffStates();
    if (engine::Armature* a = unit->getAni()) a->setVisible(false);
    // Called unchecked, so the function must not be empty.
    playDeadEffect();
    if (engine::Node* bar = unit->getBloodBar()) bar->setVisible(false);
    if (engine::Node* cache = unit->getBloodCacheBar()) cache->setVisible(false);
    unit->disableBuffState();
}

void setDarkLayer(engine::Node* layer) {
    darkSlot() = layer;
}

engine::Node* darkLayer() {
    return darkSlot().get();
}

void fadeDarkLayer(float seconds, int opacity) {
    engine::Node* layer = darkLayer();
    if (!layer) return;
    // A fade still running would go on changing the opacity against the new one.
    layer->stopAllActions();
    // The opacity must lie in 0 to 255, because the cast wraps: 256 would become 0.
    layer->runAction(engine::FadeTo::create(seconds, static_cast<uint8_t>(opacity)));
}

}  // namespace UnitStates
