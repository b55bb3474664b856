/*
 * Holds one fixed list of accessors for the table singletons, and walks it to load or release
 * them. Each entry carries function pointers instead of an object, so building the list creates no
 * table. The position in the list is the load order, which loadAll also uses to place the callback
 * for the texts.
 */
#include "Tables/TableRegistry.h"

#include "Tables/TableBattleBuildProperty.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableBossTemplete.h"
#include "Tables/TableBuffState.h"
#include "Tables/TableBuffStateDetail.h"
#include "Tables/TableConstant.h"
#include "Tables/TableEquipAttribute.h"
#include "Tables/TableEquipDetails.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableHomeBuildProperty.h"
#include "Tables/TablePassiveSkillAttribute.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableSceneBattleMaps.h"
#include "Tables/TableSkillAttribute.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Tables/TableYHeroDetail.h"
#include "Tables/TableYSoldiersDetails.h"

namespace TableRegistry {
namespace {

template <class T>
Entry entry(const char* name) {
    // Lambdas without captures convert to the plain function pointers in Entry; T is used inside
    // them, so no state has to be stored.
    return Entry{name, [] { return static_cast<TableBase*>(T::getInstance()); }, [] { T::release(); }};
}

}  // namespace

const std::array<Entry, kTableCount>& entries() {
    // Keep the number of entries equal to kTableCount: extra ones do not compile, while missing
    // ones would leave null function pointers that loadAll and releaseAll call.
    static const std::array<Entry, kTableCount> list = {
        entry<TableHomeBuildProperty>("TableHomeBuildProperty"),
        entry<TableSoldiersInstitute>("TableSoldiersInstitute"),
        entry<TableHeroProperty>("TableHeroProperty"),
        entry<TableBossTemplete>("TableBossTemplete"),
        entry<TableSkillAttribute>("TableSkillAttribute"),
        entry<TablePassiveSkillAttribute>("TablePassiveSkillAttribute"),
        entry<TableConstant>("TableConstant"),
        entry<TableBattleBuildProperty>("TableBattleBuildProperty"),
        entry<TableSceneBattleMaps>("TableSceneBattleMaps"),
        entry<TableBuffState>("TableBuffState"),
        entry<TableEquipAttribute>("TableEquipAttribute"),
        entry<TableHeroDetail>("TableHeroDetail"),
        entry<TableSoldiersDetails>("TableSoldiersDetails"),
        entry<TableEquipDetails>("TableEquipDetails"),
        entry<TableSkillDetails>("TableSkillDetails"),
        entry<TableYHeroDetail>("TableYHeroDetail"),
        entry<TableBuffStateDetail>("TableBuffStateDetail"),
        entry<TableYSoldiersDetails>("TableYSoldiersDetails"),
        entry<TableBossDetail>("TableBossDetail"),
        entry<TablePassiveSkillDetails>("TablePassiveSkillDetails"),
    };
    return list;
}

bool loadAll(const std::function<void()>& afterTextsPoint) {
    bool allLoaded = true;
    const auto& list = entries();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // With kTextsAfter at 8, this runs when i is 8, before TableSceneBattleMaps and after
        // indexes 0 to 7 were tried, even if some failed.
        if (i == kTextsAfter && afterTextsPoint) afterTextsPoint();
        // A failure is remembered but does not stop the loop, so the remaining tables still load.
        if (!list[i].table()->LoadTableFromJsonFile()) allLoaded = false;
    }
    return allLoaded;
}

void releaseAll() {
    for (const Entry& e : entries()) e.release();
}

}  // namespace TableRegistry
