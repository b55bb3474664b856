/*
 * Takes the soldiers of both sides from line-up to death. A reply becomes records, every record
 * gets a list of hidden soldiers at the same index in the pool, and deployment moves a soldier
 * from there into the side's live list and the map's unit index, which have to change together.
 * Records therefore come first, then loadAllSoldiersBeforeAndAddToMap, then update once a frame.
 * An update deploys ours in auto battle, removes the finished dead, steps the living, and last
 * runs the timers and lets the enemy send at most one soldier.
 */
#include "Logic/Battle/BSoldiersManager.h"

#include <algorithm>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldierDeploy.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Battle/FetchAhead.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Tables/TableYSoldiersDetails.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {

// Constants of the enemy's deployment: the wait between batches is drawn in [47, 46), the batch
// size in [49, 48), and 50 is the gap between two soldiers of a batch.
constexpr int kConstWaitMax = 46;
constexpr int kConstWaitMin = 47;
constexpr int kConstBatchMax = 48;
constexpr int kConstBatchMin = 49;
constexpr int kConstGap = 50;
// The scripted first battle lets its soldiers go quickly.
constexpr int kFirstBattleGuideStep = 1;
constexpr float kFirstBattleCoolDown = 0.5f;

// Registered with both the reset registry and the scene registry, so either path ends the manager
// in the same way.
void releaseSoldiers() {
    Singleton<BSoldiersManager>::release();
}
GAME_JOIN_RESET("BSoldiersManager", [] { releaseSoldiers(); });
// Getters return references, so the empty answer for an invalid side has to outlive the call.
const std::vector<BSoldierInfo*> kNoInfos;
const std::list<Soldier*> kNoSoldiers;

}  // namespace

BSoldiersManager::BSoldiersManager() {
    SceneRegistry::joinRelease("BSoldiersManager", releaseSoldiers);
}

BSoldiersManager::~BSoldiersManager() {
    // The map manager may be gone first at teardown, and then there is no index left to clean.
    // Otherwise the index must drop the pointers that join gave it.
    if (Singleton<BattleMapManager>::exists())
        for (auto& side : soldiers_)
            for (Soldier* s : side) BattleMapManager::getInstance()->getUnitIndex().forget(s);
    for (int side = 0; side < 2; ++side) freeRecords(side);
}

// ---- records

void BSoldiersManager::freeRecords(int side) {
    // The records are owned here as raw pointers. Anything still holding one from getBSoldierInfos
    // or getOneBSoldierInfo is left dangling, so records must not be replaced while others use
    // them.
    for (BSoldierInfo* info : infos_[side]) delete info;
    infos_[side].clear();
}

void BSoldiersManager::initBSoldierInfos(const Json::Value& reply, int side) {
    using namespace JsonAccess;
    if (!isBattleSide(side)) {
        gLogAlwaysf("FAILED @ [BSoldiersManager] --- soldier records for side {}", side);
        return;
    }
    freeRecords(side);
    const bool firstBattle = UserManager::getInstance()->getGuideStep() == kFirstBattleGuideStep;
    for (const Json::Value& e : getArray(reply, "soldiers")) {
        BSoldierInfo info;
        info.type = getInt(e, "type");
        info.level = getInt(e, "level", 1);
        info.count = getInt(e, "count");
        // A skipped element takes no index: counts of 3, 0 and 5 give records 0 and 1, and buttons
        // and pool follow those indexes.
        if (info.count <= 0) continue;
        const SoldiersDetailsInfo* row =
            TableSoldiersDetails::getInstance()->TryGetTableItemByID(info.type, info.level);
        if (!row)
            gLogAlwaysf("FAILED @ [BSoldiersManager] --- soldier type {} level {} has no row", info.type,
                        info.level);
        // The first battle's value wins even when the table has a row. Without a row the record is
        // kept and has no cool-down.
        info.coolDownTime = firstBattle ? kFirstBattleCoolDown : (row ? row->cd : 0.0f);
        addBSoldierInfo(side, info);
    }
}

void BSoldiersManager::initEnemyBSoldierInfos_PVE(const Json::Value& reply) {
    using namespace JsonAccess;
    freeRecords(eBattleGroupEnemy);
    for (const Json::Value& e : getArray(reply, "soldierList")) {
        BSoldierInfo info;
        info.type = getInt(e, "type");
        info.level = getInt(e, "level", 1);
        // Unlike our line-up, an element with no soldiers stays as a record, so indexes match the
        // reply. With a count of 0 it has an empty pool and passes as fully deployed from the
        // start.
        info.count = std::max(getInt(e, "count"), 0);
        info.iconLevel = getInt(e, "iconLevel", -1);
        const SoldiersDetailsInfo* row =
            TableYSoldiersDetails::getInstance()->TryGetTableItemByID(info.type, info.level);
        if (!row)
            gLogAlwaysf("FAILED @ [BSoldiersManager] --- enemy soldier type {} level {} has no row",
                        info.type, info.level);
        info.coolDownTime = row ? row->cd : 0.0f;
        addBSoldierInfo(eBattleGroupEnemy, info);
    }
}

bool BSoldiersManager::addBSoldierInfo(int side, const BSoldierInfo& info) {
    if (!isBattleSide(side)) return false;
    // Only our side is limited, so with six records present a seventh is refused while the enemy
    // may have more.
    if (side == eBattleGroupOur && static_cast<int>(infos_[side].size()) >= kMaxOurRecords) {
        gLogAlwaysf(
            "FAILED @ [BSoldiersManager] --- soldier type {} dropped: all {} soldier buttons are taken",
            info.type, kMaxOurRecords);
        return false;
    }
    // The record is copied to the heap, which is why callers can pass a local one.
    infos_[side].push_back(new BSoldierInfo(info));
    return true;
}

const std::vector<BSoldierInfo*>& BSoldiersManager::getBSoldierInfos(int side) const {
    return isBattleSide(side) ? infos_[side] : kNoInfos;
}

// The first match wins. If a side has two records of one type, the later one is not reachable by
// type.
BSoldierInfo* BSoldiersManager::getOneBSoldierInfo(int side, int type) const {
    for (BSoldierInfo* info : getBSoldierInfos(side))
        if (info->type == type) return info;
    return nullptr;
}

// Adds up the line-up counts, which neither deployment nor death reduces.
int BSoldiersManager::getSoldiersTotalNum(int side) const {
    int n = 0;
    for (const BSoldierInfo* info : getBSoldierInfos(side)) n += info->count;
    return n;
}

// Nothing marks a soldier as counted, so this must be called once per death.
void BSoldiersManager::countDeath(Soldier* soldier) {
    if (!soldier) return;
    const int side = soldier->getBattleGroupType();
    // Army support soldiers too, when their type has a record; their army records count them as
    // they leave.
    if (BSoldierInfo* info = getOneBSoldierInfo(side, soldier->getType())) ++info->dead;
}

// ---- pool and deployment

void BSoldiersManager::freePool() {
    // Pooled soldiers already hang on the battle layer, so they are detached before their pointers
    // are dropped. Deployed ones have left the pool and are not touched.
    for (auto& side : pool_)
        for (auto& list : side)
            for (Soldier* s : list) s->removeFromParent();
    for (auto& side : pool_) side.clear();
}

void BSoldiersManager::loadAllSoldiersBeforeAndAddToMap() {
    freePool();
    // The total is built up again below, so a second load must not add to the first.
    enemyCrystal_ = 0;
    BattleEngine* engine = BattleEngine::getInstance();
    for (int side = 0; side < 2; ++side) {
        // Sized to the records up front. A record that fails below leaves an empty list at its
        // index, and the later ones stay aligned.
        pool_[side].resize(infos_[side].size());
        for (size_t j = 0; j < infos_[side].size(); ++j) {
            BSoldierInfo* info = infos_[side][j];
            SoldiersInstituteInfo* look =
                TableSoldiersInstitute::getInstance()->TryGetTableItemByID(info->type);
            // The icon level picks the table as well as the look: -1 reads the player's numbers
            // and any other value the enemy's, whichever side the record is on.
            const SoldiersDetailsTable* table =
                info->iconLevel != -1
                    ? static_cast<const SoldiersDetailsTable*>(TableYSoldiersDetails::getInstance())
                    : TableSoldiersDetails::getInstance();
            SoldiersDetailsInfo* row = table->TryGetTableItemByID(info->type, info->level);
            if (!look || !row) {
                gLogAlwaysf(
                    "FAILED @ [BSoldiersManager] --- soldier type {} level {} has no look or numbers row",
                    info->type, info->level);
                continue;
            }
            for (int k = 0; k < info->count; ++k) {
                Soldier* s = Soldier::create(look, row, info);
                // A failed creation or placement ends this record's loop, and the pool keeps only
                // the soldiers that were placed.
                if (!s || !SoldierDeploy::placeHiddenOnRandomLane(s, *row, side)) break;
                pool_[side][j].push_back(s);
                // Summed at creation, so the enemy's total includes soldiers that are never sent
                // out.
                if (side == eBattleGroupEnemy)
                    enemyCrystal_ += engine->calculateEnemySoldierDropedWaterCrystalNum(s);
                BSkillsManager::getInstance()->createGenSkillsListForSoldiers(side, s, row);
            }
        }
    }
}

int BSoldiersManager::getHiddenSoldiersNum(int side, int index) const {
    if (!isBattleSide(side) || index < 0 || index >= static_cast<int>(pool_[side].size())) return 0;
    return static_cast<int>(pool_[side][index].size());
}

Soldier* BSoldiersManager::createSoldier(int index, int side) {
    if (getHiddenSoldiersNum(side, index) == 0) {
        gLogAlwaysf("FAILED @ [BSoldiersManager] --- no soldier left in pool {} of side {}", index, side);
        return nullptr;
    }
    // Taking from the end shifts no other pointer. The soldier leaves the pool before it joins the
    // live list, so it is never in both.
    std::vector<Soldier*>& list = pool_[side][index];
    Soldier* s = list.back();
    list.pop_back();
    s->setVisible(true);
    join(side, s);
    return s;
}

Soldier* BSoldiersManager::deploySoldier(int index, int side) {
    const std::vector<BSoldierInfo*>& infos = getBSoldierInfos(side);
    if (index < 0 || index >= static_cast<int>(infos.size())) return nullptr;
    BSoldierInfo* info = infos[index];
    // Checked before the pool is touched. The books change only after a soldier has come out, so a
    // failed attempt costs neither cool-down nor count.
    if (info->coolDownLeft > 0 || info->deployed >= info->count) return nullptr;
    Soldier* s = createSoldier(index, side);
    if (!s) return nullptr;
    info->coolDownLeft = info->coolDownTime;
    ++info->deployed;
    return s;
}

void BSoldiersManager::join(int side, Soldier* soldier) {
    // This death may already be in the counter the leaving pass compares, so the flag makes the
    // next pass look at the list anyway.
    if (soldier->isDeathOver()) deathOverLeft_ = true;
    soldier->setBattleGroupType(static_cast<BattleGroupType>(side));
    soldiers_[side].push_back(soldier);
    // One counter serves both sides, so the numbers are unique and rise in the order of joining.
    BattleMapManager::getInstance()->getUnitIndex().insert(soldier, side, nextSeq_++);
}

// The pool does not shrink here, but the deployed count rises: with a count of 3, one soldier
// placed by hand leaves two deployments. The cool-down is not started.
void BSoldiersManager::addSoldier(int side, Soldier* soldier) {
    if (!isBattleSide(side) || !soldier) return;
    join(side, soldier);
    if (BSoldierInfo* info = getOneBSoldierInfo(side, soldier->getType())) ++info->deployed;
}

const std::list<Soldier*>& BSoldiersManager::getSoldiers(int side) const {
    return isBattleSide(side) ? soldiers_[side] : kNoSoldiers;
}

// A soldier in its death animation is still in the live list and holds the answer at false. A side
// without records is judged by its live list alone.
bool BSoldiersManager::isAllDead(int side) const {
    for (const BSoldierInfo* info : getBSoldierInfos(side))
        if (info->deployed < info->count) return false;
    return getSoldiers(side).empty();
}

// ---- frame

void BSoldiersManager::update(float dt) {
    // Deploying first gives our new soldier its first step in this same frame. The enemy deploys
    // at the end, so its new soldier is first stepped in the next one.
    autoDeployOurs();
    updateSoldiers(dt);
    updateColdTime(dt);
}

void BSoldiersManager::autoDeployOurs() {
    BattleEngine* engine = BattleEngine::getInstance();
    if (engine->getBattleResult() != eBattleResultNone || !engine->getAutoBattle()) return;
    SoldierButtonsPort* buttons = SoldierButtons::current();
    for (int j = 0; j < static_cast<int>(infos_[eBattleGroupOur].size()); ++j) {
        // The button's clock is an extra condition: deploySoldier still checks the record's own
        // cool-down. Each record sends at most one soldier per frame.
        if (buttons && !buttons->isSoldierButtonReady(j)) continue;
        if (!deploySoldier(j, eBattleGroupOur)) continue;
        const BSoldierInfo* info = infos_[eBattleGroupOur][j];
        // The record has already counted this soldier, so the second of 5 reports 3 left.
        if (buttons)
            buttons->onSoldierDeployed(j, info->level, info->count - info->deployed, info->coolDownTime);
    }
}

void BSoldiersManager::updateSoldiers(float dt) {
    BattleEngine* engine = BattleEngine::getInstance();
    BDropsManager* drops = BDropsManager::getInstance();
    BattleMapManager* map = BattleMapManager::getInstance();
    if (deathOverLeft_ || deathsOverSeen_ != Soldier::deathsOverSoFar()) {
        deathsOverSeen_ = Soldier::deathsOverSoFar();
        deathOverLeft_ = false;
        for (int side = 0; side < 2; ++side) {
            for (auto it = soldiers_[side].begin(); it != soldiers_[side].end();) {
                Soldier* s = *it;
                // Leaves once its death animation has ended; an enemy leaves its drop behind.
                if (s->isDeathOver()) {
                    // A soldier whose death is over but whose state is not yet dead stays, and the
                    // flag below repeats the pass next frame.
                    if (s->getCurStateId() == eStateSoldierDead) {
                        // The drop is made while the soldier is still in place. List and index let
                        // go of it before leaveBattle, which is its last use here.
                        drops->leaveDropForUnit(s);
                        it = soldiers_[side].erase(it);
                        map->getUnitIndex().remove(s);
                        s->leaveBattle();
                        continue;
                    }
                    deathOverLeft_ = true;
                }
                ++it;
            }
        }
    }
    const float width = map->getLayerWidth(eBMapLayerBattle);
    const bool armyMayStart = !BattleContext::isWorldBoss() && engine->getBattleResult() == eBattleResultNone;
    BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
    for (int side = 0; side < 2; ++side) {
        std::list<Soldier*>& list = soldiers_[side];
        // Nothing is erased in this loop, and a std::list keeps its iterators valid if a soldier
        // joins during an update. Removal waits for the leaving pass.
        for (auto it = list.begin(); it != list.end(); ++it) {
            Soldier* s = *it;
            fetchAhead(it, list.end());
            if (s->getCurStateId() == eStateSoldierDead) continue;
            // An enemy at or past the right edge is stepped only while it is visible.
            if (side == eBattleGroupEnemy && !(s->getPositionX() < width || s->isVisible())) continue;
            // Our first soldier to reach a quarter of the map calls the enemy's army: on a layer
            // 2000 wide that is x = 500. The started check keeps later soldiers from calling it
            // again.
            if (side == eBattleGroupOur && armyMayStart && s->getPositionX() >= 0.25f * width &&
                army->hasArmySoldiersGroup(eBattleGroupEnemy) &&
                !army->isArmySoldiersStarted(eBattleGroupEnemy))
                army->startArmySoldiers(eBattleGroupEnemy);
            s->update(dt);
            // Death is noticed after the soldier's own step. From then on the state check above
            // skips it, so the effect plays once.
            if (s->isDead() && s->getStateMachine()) {
                s->getStateMachine()->setCurStateById(eStateSoldierDead);
                s->playDeadEffect();
            }
        }
    }
}

void BSoldiersManager::updateColdTime(float dt) {
    BattleEngine* engine = BattleEngine::getInstance();
    // Nothing counts down before the clock is set up (the opening animation) or after the result.
    if (!engine->isBattleTimeExist() || engine->getBattleResult() != eBattleResultNone) return;
    // Drawn before the timers run, so the first wait already loses this frame's dt.
    if (!batchDrawn_) drawBatch();
    if (enemyWait_ > 0) enemyWait_ = std::max(enemyWait_ - dt, 0.0f);
    if (enemyGap_ > 0) enemyGap_ = std::max(enemyGap_ - dt, 0.0f);
    for (auto& side : infos_)
        for (BSoldierInfo* info : side)
            if (info->coolDownLeft > 0) info->coolDownLeft = std::max(info->coolDownLeft - dt, 0.0f);
    // Comes after the countdown, so a timer that reaches 0 in this frame already allows a
    // deployment.
    deployEnemy();
}

void BSoldiersManager::deployEnemy() {
    // Soldiers still playing their death count too: 14 in the list allow one more, 15 block it.
    if (static_cast<int>(soldiers_[eBattleGroupEnemy].size()) >= kMaxEnemyAlive) return;
    if (enemyGap_ > 0 || enemyWait_ > 0 || batchCount_ >= batchSize_) return;
    // Candidates in record order; the pick is an index among them.
    candidates_.clear();
    const std::vector<BSoldierInfo*>& infos = infos_[eBattleGroupEnemy];
    for (int j = 0; j < static_cast<int>(infos.size()); ++j)
        if (infos[j]->coolDownLeft <= 0 && infos[j]->deployed < infos[j]->count &&
            getHiddenSoldiersNum(eBattleGroupEnemy, j) > 0)
            candidates_.push_back(j);
    // Leaves before the draw, so a frame without candidates uses no random number and the batch
    // stays open.
    if (candidates_.empty()) return;
    // The draw picks a place in the list, not a record: with records 0, 2 and 3 ready, a draw of 1
    // sends record 2.
    const int pick = candidates_[BattleRandom::draw(static_cast<int>(candidates_.size()))];
    enemyGap_ = static_cast<float>(TableConstant::getInstance()->getNumById(kConstGap));
    deploySoldier(pick, eBattleGroupEnemy);
    // The batch's last soldier draws the next batch at once. Its wait then runs alongside the gap,
    // and the longer of the two decides.
    if (++batchCount_ >= batchSize_) drawBatch();
}

void BSoldiersManager::drawBatch() {
    TableConstant* c = TableConstant::getInstance();
    batchDrawn_ = true;
    // Wait first, then size: both come from the battle's seeded source, so swapping them would
    // change the battle a seed gives.
    enemyWait_ =
        static_cast<float>(BattleRandom::draw(c->getNumById(kConstWaitMin), c->getNumById(kConstWaitMax)));
    batchSize_ = BattleRandom::draw(c->getNumById(kConstBatchMin), c->getNumById(kConstBatchMax));
    batchCount_ = 0;
    if (batchSize_ < 1) {
        // A constant table without the batch sizes would stop the enemy for good.
        gLogAlwaysf("FAILED @ [BSoldiersManager] --- enemy batch size {} from the constants; 1 instead",
                    batchSize_);
        batchSize_ = 1;
    }
    if (enemyWait_ < 0) enemyWait_ = 0;
}

// Reaches the live lists only; pooled soldiers are left as they are.
void BSoldiersManager::pauseAll() {
    for (auto& side : soldiers_)
        for (Soldier* s : side) s->pause();
}

void BSoldiersManager::resumeAll() {
    for (auto& side : soldiers_)
        for (Soldier* s : side) s->resume();
}
