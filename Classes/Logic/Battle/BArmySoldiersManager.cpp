/*
 * Turns support records into hidden soldiers, reveals them over time and removes the dead. Records
 * must be filled before loadAllArmySoldiersBeforeAndAddToMap runs, since it creates soldiers from
 * their counts. Each frame may auto-start our side, then advances the reveal timers, then updates
 * the visible soldiers. The soldier lists and the map's unit index describe the same units, so
 * adding or removing a soldier has to touch both.
 */
#include "Logic/Battle/BArmySoldiersManager.h"

#include <algorithm>

#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldierDeploy.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Director.h"

namespace {
// Per 10000 seconds between two army soldiers entering the battle.
constexpr int kConstRevealInterval = 181;

void releaseArmy() {
    Singleton<BArmySoldiersManager>::release();
}
GAME_JOIN_RESET("BArmySoldiersManager", releaseArmy);
const std::vector<Soldier*> kNone;
const std::vector<BSoldierInfo*> kNoInfos;
}  // namespace

BArmySoldiersManager::BArmySoldiersManager() {
    SceneRegistry::joinRelease("BArmySoldiersManager", releaseArmy);
}

BArmySoldiersManager::~BArmySoldiersManager() {
    // The index would otherwise keep pointers from a manager that is gone. The exists() check
    // keeps teardown from calling getInstance() when the map manager has already been released.
    if (Singleton<BattleMapManager>::exists())
        for (auto& side : soldiers_)
            for (Soldier* s : side) BattleMapManager::getInstance()->getUnitIndex().forget(s);
    for (int side = 0; side < 2; ++side) freeRecords(side);
}

double BArmySoldiersManager::revealInterval() {
    // A table value of 5000 gives half a second between reveals.
    return TableConstant::getInstance()->getNumById(kConstRevealInterval) / 10000.0;
}

// ---- records

void BArmySoldiersManager::freeRecords(int side) {
    for (BSoldierInfo* info : infos_[side]) delete info;
    infos_[side].clear();
}

void BArmySoldiersManager::addRecord(int side, int type, int level, int count) {
    BSoldierInfo info;
    info.type = type;
    info.level = level;
    // A negative count becomes 0, but the record is still added, so callers may read back() right
    // after this call.
    info.count = std::max(count, 0);
    if (const SoldiersDetailsInfo* row =
            TableSoldiersDetails::getInstance()->TryGetTableItemByID(type, level))
        info.coolDownTime = row->cd;
    else
        gLogAlwaysf("FAILED @ [BArmySoldiersManager] --- army soldier type {} level {} has no row", type,
                    level);
    addArmySoldierInfo(side, info);
}

void BArmySoldiersManager::initArmySoldierInfos(const Json::Value& reply, int side) {
    using namespace JsonAccess;
    if (!isBattleSide(side)) {
        gLogAlwaysf("FAILED @ [BArmySoldiersManager] --- army soldier records for side {}", side);
        return;
    }
    freeRecords(side);
    long long total = 0;
    for (const Json::Value& e : getArray(reply, "soldiers")) {
        addRecord(side, getInt(e, "type"), getInt(e, "level"), getInt(e, "count"));
        // Sums the stored count rather than the reply's, so a negative entry adds 0. The total is
        // kept in 64 bits and capped at the largest int when stored.
        total += infos_[side].back()->count;
    }
    // An empty list is no army: no army button, no army in the result.
    hasGroup_[side] = !infos_[side].empty();
    if (side == eBattleGroupOur) ourTotal_ = static_cast<int>(std::min<long long>(total, 0x7fffffff));
    setArmyIconID(side, getInt(reply, "icon", -1));
}

void BArmySoldiersManager::initEnemyArmySoldierInfos(const Json::Value& reply) {
    initArmySoldierInfos(reply, eBattleGroupEnemy);
}

void BArmySoldiersManager::initOurArmySoldierInfos() {
    freeRecords(eBattleGroupOur);
    long long total = 0;
    for (const sArmyMineGroupSupportInfo* e : ArmyManager::getInstance()->getMineGroupSupportList()) {
        if (!e) continue;
        addRecord(eBattleGroupOur, e->type, e->level, e->count);
        total += infos_[eBattleGroupOur].back()->count;
    }
    // Follows the same rule as the reply path: one record is enough to make a group, even with a
    // count of 0. The icon is left as it was.
    hasGroup_[eBattleGroupOur] = !infos_[eBattleGroupOur].empty();
    ourTotal_ = static_cast<int>(std::min<long long>(total, 0x7fffffff));
}

void BArmySoldiersManager::addArmySoldierInfo(int side, const BSoldierInfo& info) {
    if (isBattleSide(side)) infos_[side].push_back(new BSoldierInfo(info));
}

const std::vector<BSoldierInfo*>& BArmySoldiersManager::getArmySoldierInfos(int side) const {
    // An invalid side gets a shared empty list, so callers can loop over the result without
    // checking the side first.
    return isBattleSide(side) ? infos_[side] : kNoInfos;
}

void BArmySoldiersManager::setArmyIconID(int side, int icon) {
    if (isBattleSide(side)) icon_[side] = icon;
}

void BArmySoldiersManager::countDeath(Soldier* soldier) {
    if (!soldier) return;
    for (BSoldierInfo* info : getArmySoldierInfos(soldier->getBattleGroupType()))
        if (info->type == soldier->getType() && info->level == soldier->getLevel()) ++info->dead;
}

// ---- soldiers

void BArmySoldiersManager::loadAllArmySoldiersBeforeAndAddToMap() {
    for (int side = 0; side < 2; ++side) {
        for (BSoldierInfo* info : infos_[side]) {
            SoldiersInstituteInfo* look =
                TableSoldiersInstitute::getInstance()->TryGetTableItemByID(info->type);
            SoldiersDetailsInfo* row =
                TableSoldiersDetails::getInstance()->TryGetTableItemByID(info->type, info->level);
            // Both rows are needed to build a soldier. A record lacking either is skipped with a
            // log line, and the remaining records still load.
            if (!look || !row) {
                gLogAlwaysf(
                    "FAILED @ [BArmySoldiersManager] --- army soldier type {} level {} has no look or "
                    "numbers row",
                    info->type, info->level);
                continue;
            }
            for (int k = 0; k < info->count; ++k) {
                Soldier* s = Soldier::create(look, row, info);
                // A failed creation or placement gives up on the rest of this record only; the
                // outer loop goes on to the next one.
                if (!s) break;
                if (icon_[side] != -1) s->setArmyGroupIconOnHead(icon_[side]);
                if (!SoldierDeploy::placeHiddenOnRandomLane(s, *row, side)) break;
                // Registration comes after successful placement, so a soldier that found no lane
                // never enters the list or the unit index.
                addArmySoldier(side, s, false);
                BSkillsManager::getInstance()->createGenSkillsListForSoldiers(side, s, row);
            }
        }
    }
}

void BArmySoldiersManager::addArmySoldier(int side, Soldier* soldier, bool visible) {
    if (!isBattleSide(side) || !soldier) return;
    soldier->setBattleGroupType(static_cast<BattleGroupType>(side));
    soldier->setVisible(visible);
    soldiers_[side].push_back(soldier);
    // The counter is shared by both sides and only grows, so army soldiers get distinct,
    // increasing sequence numbers in the order they were added.
    BattleMapManager::getInstance()->getUnitIndex().insert(soldier, side,
                                                           BattleUnitIndex::kArmySeqBase + nextSeq_++);
}

const std::vector<Soldier*>& BArmySoldiersManager::getArmySoldiers(int side) const {
    return isBattleSide(side) ? soldiers_[side] : kNone;
}

bool BArmySoldiersManager::isArmySoldier(const Soldier* soldier) const {
    for (const auto& side : soldiers_)
        if (std::find(side.begin(), side.end(), soldier) != side.end()) return true;
    return false;
}

// ---- frame

void BArmySoldiersManager::update(float dt) {
    updateIfOutOurArmySoldiers();
    updateArmyCD(dt);
    updateArmySoldiers(dt);
}

void BArmySoldiersManager::updateIfOutOurArmySoldiers() {
    BattleEngine* engine = BattleEngine::getInstance();
    if (engine->getBattleResult() != eBattleResultNone || !engine->getAutoBattle() ||
        !engine->isBattleTimeExist() || !hasArmySoldiersGroup(eBattleGroupOur) || started_[eBattleGroupOur])
        return;
    // Set before the button press and even when no buttons exist, so this automatic start is tried
    // once and the reveals go ahead without the button view.
    started_[eBattleGroupOur] = true;
    if (SoldierButtonsPort* buttons = SoldierButtons::current()) buttons->pressArmyButton();
}

void BArmySoldiersManager::updateArmyCD(float dt) {
    // After a result no more soldiers are revealed, though updateArmySoldiers still runs for those
    // already visible.
    if (BattleEngine::getInstance()->getBattleResult() != eBattleResultNone) return;
    const double interval = revealInterval();
    for (int side = 0; side < 2; ++side) {
        if (!started_[side]) continue;
        revealTimer_[side] += dt;
        // With an interval of 0.5 and frames of 0.2, the timer reads 0.2, 0.4, 0.6 and the third
        // frame reveals one soldier. The timer then restarts at 0, dropping the extra 0.1, so a
        // long frame never reveals two on one side.
        if (static_cast<double>(revealTimer_[side]) < interval) continue;
        for (Soldier* s : soldiers_[side]) {
            // Taking the first hidden soldier in list order keeps the visible ones ahead of the
            // hidden ones.
            if (s->isVisible() || s->getCurStateId() == eStateSoldierDead) continue;
            s->setVisible(true);
            // Reset only when someone was revealed. With nobody left to reveal the timer keeps
            // growing.
            revealTimer_[side] = 0;
            break;
        }
    }
}

void BArmySoldiersManager::updateArmySoldiers(float dt) {
    BattleMapManager* map = BattleMapManager::getInstance();
    for (auto& side : soldiers_) {
        for (auto it = side.begin(); it != side.end();) {
            Soldier* s = *it;
            // Leaves once its death animation has ended; army soldiers drop nothing.
            if (s->getCurStateId() == eStateSoldierDead && s->isDeathOver()) {
                // Counted while the soldier's side, type and level can still be read, then dropped
                // from the list and the index before leaveBattle, so neither still holds it during
                // that call.
                countDeath(s);
                it = side.erase(it);
                map->getUnitIndex().remove(s);
                s->leaveBattle();
                continue;
            }
            ++it;
        }
    }
    SoldierButtonsPort* buttons = SoldierButtons::current();
    // At a visible width of 960 the bubble goes away once one of our visible soldiers is past x =
    // 96 on screen.
    const float tenth = 0.1f * engine::Director::getInstance()->getVisibleSize().width;
    for (int side = 0; side < 2; ++side) {
        for (Soldier* s : soldiers_[side]) {
            // Skipping the dead state keeps the switch and death effect below from repeating each
            // frame while the death animation plays. Removal happens in the loop above, on a later
            // update at the earliest.
            if (!s->isVisible() || s->getCurStateId() == eStateSoldierDead) continue;
            if (side == eBattleGroupOur && buttons && buttons->isShowingArmyPaopao() &&
                s->getPositionInScreen().x > tenth)
                buttons->hideArmyPaopao();
            s->update(dt);
            if (s->isDead() && s->getStateMachine()) {
                s->getStateMachine()->setCurStateById(eStateSoldierDead);
                s->playDeadEffect();
            }
        }
        // Covers the case where our last soldier was removed before any passed the tenth of the
        // screen.
        if (side == eBattleGroupOur && soldiers_[side].empty() && buttons && buttons->isShowingArmyPaopao())
            buttons->hideArmyPaopao();
    }
}

void BArmySoldiersManager::pauseAll() {
    // Hidden soldiers are not updated by this manager, so only visible ones are paused.
    for (auto& side : soldiers_)
        for (Soldier* s : side)
            if (s->isVisible()) s->pause();
}

void BArmySoldiersManager::resumeAll() {
    for (auto& side : soldiers_)
        for (Soldier* s : side)
            if (s->isVisible()) s->resume();
}
