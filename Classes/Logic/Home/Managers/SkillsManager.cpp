/*
 * Passes skill lookups on to four tables, keyed by id and level, and keeps no data of its own.
 * Active and passive skills have separate tables, and each kind has an attribute table and a
 * details table, so the caller picks the method by the kind of skill.
 */
#include "Logic/Home/Managers/SkillsManager.h"

#include "Tables/TablePassiveSkillAttribute.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableSkillAttribute.h"
#include "Tables/TableSkillDetails.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseSkillsManager() {
    Singleton<SkillsManager>::release();
}
GAME_JOIN_RESET("SkillsManager", releaseSkillsManager);
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("SkillsManager", releaseSkillsManager);
}  // namespace

// The table is asked anew on each call, so no row is remembered here between calls.
SkillAttribute* SkillsManager::getSkillAttribute(int id, int level) const {
    return TableSkillAttribute::getInstance()->getTableItem(id, level);
}

PassiveSkillAttribute* SkillsManager::getPassiveSkillAttribute(int id, int level) const {
    return TablePassiveSkillAttribute::getInstance()->getTableItem(id, level);
}

// Takes ids of active skills; a passive skill's id belongs in getPassiveSkillDetail, which
// searches another table.
SkillDetailsInfo* SkillsManager::getSkillDetail(int id, int level) const {
    return TableSkillDetails::getInstance()->TryGetTableItemByID(id, level);
}

PassiveSkillDetailsInfo* SkillsManager::getPassiveSkillDetail(int id, int level) const {
    return TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(id, level);
}
