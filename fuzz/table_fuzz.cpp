// Broken rows of one sample table through the tables' loading path (scrambled bytes, parse,
// rows), then the lookups the game makes: each row by its own key, keys that name nothing, and
// the tables that copy names and icons from the broken one. Every other table stays valid.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "TableMutator.h"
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
#include "Tables/TableRegistry.h"
#include "Tables/TableSceneBattleMaps.h"
#include "Tables/TableSkillAttribute.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Tables/TableYHeroDetail.h"
#include "Tables/TableYSoldiersDetails.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "platform/HostConfig.h"

namespace {

using tablefuzz::Bytes;

// Large tables are cut to a window of rows around the chosen place: the loading path is the
// same and a run stays short.
constexpr Json::ArrayIndex kWindow = 96;

// Because it is volatile, each write to it counts as a visible effect, so the lookups that feed it
// cannot be optimised away. Its value is never checked.
volatile std::size_t gSink = 0;

// Reads the string's length through the reference, which is enough to make the returned string
// object be used. The characters stay unread.
void touch(const std::string& s) {
    gSink = gSink + s.size();
}

// Takes the result of a row lookup, found or not: it only compares the pointer with null and does
// not follow it. A string argument goes to the other overload, since it cannot match a pointer
// parameter.
template <class T>
void touch(const T* row) {
    gSink = gSink + (row != nullptr);
}

// The names are gathered once, in registry order, so a table's number in TableRegistry::entries()
// is also its place here. The number must be below the count of entries; the reference stays good
// for the whole process.
const std::string& fileOf(std::size_t table) {
    static std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& e : TableRegistry::entries()) out.emplace_back(e.table()->GetJasonFileName());
        return out;
    }();
    return names[table];
}

// An unregistered table gives list.size(). The callers use the result as an index straight away,
// so each table named in dependentsOf() has to be in the registry.
std::size_t indexOf(TableBase* table) {
    const auto& list = TableRegistry::entries();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].table() == table) return i;
    return list.size();
}

// Tables whose rows copy from the table at `i`.
std::vector<std::size_t> dependentsOf(std::size_t i) {
    // Tables are told apart by the address of their single instance. When another table starts
    // copying rows, it needs a case here; otherwise it is not reloaded after its source was
    // broken, and the source is not put back before the next input.
    TableBase* t = TableRegistry::entries()[i].table();
    if (t == TableSoldiersInstitute::getInstance())
        return {indexOf(TableSoldiersDetails::getInstance()), indexOf(TableYSoldiersDetails::getInstance())};
    if (t == TableEquipAttribute::getInstance()) return {indexOf(TableEquipDetails::getInstance())};
    if (t == TableSkillAttribute::getInstance()) return {indexOf(TableSkillDetails::getInstance())};
    // For the remaining tables the empty list also keeps them off the restore list in
    // LLVMFuzzerTestOneInput.
    return {};
}

// Loads the whole sample, unchanged, from JSON that is already parsed. This is the short way in,
// without the scrambling and parsing that the broken table goes through.
void loadValid(std::size_t i) {
    TableRegistry::entries()[i].table()->loadFromJson(tablefuzz::sampleTable(fileOf(i)));
}

// Values around zero and at both ends of int. A mutated row may happen to carry one of them, so
// the lookups accept a hit as well as a miss and nothing is asserted about the result.
const int kMissingIds[] = {-1, 0, 1, 99999, INT_MAX, INT_MIN};

// The keys are read from the rows as they were loaded, so a mutated key is looked up in its
// mutated form. Two rows with equal keys are fine: the row that comes back is not compared with
// the one that gave the key.
void lookUpHeroes(const HeroDetailTable& t) {
    for (const auto& r : t.getRows()) touch(t.getTableItem(r->type, r->quality, r->level));
    for (int id : kMissingIds) touch(t.getTableItem(id, id, id));
}

void lookUpSoldiers(const SoldiersDetailsTable& t) {
    for (const auto& r : t.getRows()) touch(t.TryGetTableItemByID(r->type, r->level));
    for (int id : kMissingIds) touch(t.TryGetTableItemByID(id, id));
}

// The branches of lookUp() rest on this address comparison, and so do the downcasts there.
template <class Table>
bool is(TableBase* t) {
    return t == Table::getInstance();
}

// The lookups the game makes of one table, by present and by absent keys.
void lookUp(TableBase* t) {
    // The first matching branch is the only one that runs, and a table without a branch gets no
    // lookups at all. A newly registered table therefore needs its own branch here.
    if (is<TableHomeBuildProperty>(t)) {
        for (const auto& [type, r] : TableHomeBuildProperty::getInstance()->getRows()) {
            sHomeBuildItemInfo* found = nullptr;
            TableHomeBuildProperty::getInstance()->TryGetTableItemByID(type, &found);
            // The levels sit on and just past both ends of the range. With a count of 5 they would
            // be 0, 1, 5, 6 and -1.
            for (int level : {0, 1, sHomeBuildItemInfo::kLevelCount, sHomeBuildItemInfo::kLevelCount + 1, -1})
                touch(sHomeBuildItemInfo::atLevel(r->resAniNames, level));
            gSink = gSink + r->pos0.size() + r->pos1.size();
        }
    } else if (is<TableSoldiersInstitute>(t)) {
        for (const auto& r : TableSoldiersInstitute::getInstance()->getRows()) {
            touch(TableSoldiersInstitute::getInstance()->TryGetTableItemByID(r->type));
            for (int level :
                 {0, 1, SoldiersInstituteInfo::kLevelCount, SoldiersInstituteInfo::kLevelCount + 1})
                touch(SoldiersInstituteInfo::atLevel(r->aniResNames, level));
        }
        for (int id : kMissingIds) touch(TableSoldiersInstitute::getInstance()->TryGetTableItemByID(id));
    } else if (is<TableHeroProperty>(t)) {
        for (const auto& [type, r] : TableHeroProperty::getInstance()->getRows()) {
            HeroProperty* found = nullptr;
            TableHeroProperty::getInstance()->TryGetTableItemByID(type, &found);
            // The two extreme values are here for index arithmetic: a step such as level - 1
            // overflows at INT_MIN, while small numbers would never show it.
            for (int level :
                 {INT_MIN, -1, 0, 1, HeroProperty::kAniCount, HeroProperty::kAniCount + 1, INT_MAX})
                touch(r->getAniResName(level));
        }
    } else if (is<TableBossTemplete>(t)) {
        for (const auto& [type, r] : TableBossTemplete::getInstance()->getRows())
            touch(TableBossTemplete::getInstance()->TryGetTableItemByID(type));
        for (int id : kMissingIds) touch(TableBossTemplete::getInstance()->TryGetTableItemByID(id));
    } else if (is<TableSkillAttribute>(t)) {
        for (const auto& r : TableSkillAttribute::getInstance()->getRows())
            touch(TableSkillAttribute::getInstance()->getTableItem(r->id, r->level));
        for (int id : kMissingIds) touch(TableSkillAttribute::getInstance()->getTableItem(id, id));
    } else if (is<TablePassiveSkillAttribute>(t)) {
        for (const auto& r : TablePassiveSkillAttribute::getInstance()->getRows())
            touch(TablePassiveSkillAttribute::getInstance()->getTableItem(r->id, r->level));
    } else if (is<TableConstant>(t)) {
        // Both ways of reading a constant get the same id. The value starts at 0 so that it is
        // defined even if the first lookup leaves it alone.
        for (int id : {0, 10, 15, 95, 100, -1, INT_MAX}) {
            float value = 0;
            TableConstant::getInstance()->TryGetConstVariableByID(id, value);
            gSink = gSink + static_cast<std::size_t>(TableConstant::getInstance()->getNumById(id) != 0);
        }
    } else if (is<TableBattleBuildProperty>(t)) {
        for (const auto& [type, r] : TableBattleBuildProperty::getInstance()->getRows()) {
            sBattleBuildItemInfo* found = nullptr;
            TableBattleBuildProperty::getInstance()->TryGetTableItemByID(type, &found);
            for (const auto& s : r->resAniNames) touch(s);
        }
    } else if (is<TableSceneBattleMaps>(t)) {
        for (const auto& [id, r] : TableSceneBattleMaps::getInstance()->getRows()) {
            SceneBattleMapsInfo* found = nullptr;
            TableSceneBattleMaps::getInstance()->TryGetTableItemByID(id, &found);
            touch(r->battleMap);
        }
    } else if (is<TableBuffState>(t)) {
        for (const auto& [kind, r] : TableBuffState::getInstance()->getRows()) {
            BuffStateInfo* found = nullptr;
            TableBuffState::getInstance()->TryGetTableItemByID(kind, &found);
        }
    } else if (is<TableEquipAttribute>(t)) {
        for (const auto& r : TableEquipAttribute::getInstance()->getRows())
            touch(TableEquipAttribute::getInstance()->getTableItem(r->id));
        for (int id : kMissingIds) touch(TableEquipAttribute::getInstance()->getTableItem(id));
    } else if (is<TableHeroDetail>(t) || is<TableYHeroDetail>(t)) {
        // The cast holds because the branch has just shown that t is one of two singletons, both
        // derived from HeroDetailTable. The soldier tables below use the same pattern.
        lookUpHeroes(*static_cast<HeroDetailTable*>(t));
    } else if (is<TableSoldiersDetails>(t) || is<TableYSoldiersDetails>(t)) {
        lookUpSoldiers(*static_cast<SoldiersDetailsTable*>(t));
    } else if (is<TableEquipDetails>(t)) {
        for (const auto& r : TableEquipDetails::getInstance()->getRows())
            touch(TableEquipDetails::getInstance()->TryGetTableItemByID(r->id, r->level));
        for (int id : kMissingIds) touch(TableEquipDetails::getInstance()->TryGetTableItemByID(id, id));
    } else if (is<TableSkillDetails>(t)) {
        for (const auto& r : TableSkillDetails::getInstance()->getRows())
            touch(TableSkillDetails::getInstance()->TryGetTableItemByID(r->id, r->level));
        for (int id : kMissingIds) touch(TableSkillDetails::getInstance()->TryGetTableItemByID(id, id));
    } else if (is<TableBuffStateDetail>(t)) {
        for (const auto& [type, r] : TableBuffStateDetail::getInstance()->getRows())
            touch(TableBuffStateDetail::getInstance()->getDetailByString(type));
        touch(TableBuffStateDetail::getInstance()->getDetailByString(""));
    } else if (is<TableBossDetail>(t)) {
        for (const auto& r : TableBossDetail::getInstance()->getRows())
            touch(TableBossDetail::getInstance()->getBossDetailById(r->id));
        for (int id : kMissingIds) touch(TableBossDetail::getInstance()->getBossDetailById(id));
    } else if (is<TablePassiveSkillDetails>(t)) {
        for (const auto& r : TablePassiveSkillDetails::getInstance()->getRows())
            touch(TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(r->id, r->level));
        for (int id : kMissingIds)
            touch(TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(id, id));
    }
}

// False means the host configuration could not be loaded; every input is then turned away at once.
// The configuration is made current before any table is loaded.
bool setUp() {
    LogHelper::getInstance()->setLevel(1);
    auto config = platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
    if (!config.ok()) return false;
    platform::HostConfig::setCurrent(config.config);
    // All tables start out valid, so the first input already meets one broken table among good
    // ones.
    for (std::size_t i = 0; i < TableRegistry::kTableCount; ++i) loadValid(i);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Being a function-local static, the set-up runs once, on the first input, and its result is
    // kept for all later ones.
    static const bool ready = setUp();
    // Look tables left broken by an earlier run; the tables that copy from them read them valid.
    static std::set<std::size_t> brokenLooks;
    // The first byte picks the table and the second the mode, so a shorter input cannot say what
    // to do.
    if (!ready || size < 2) return 0;
    Bytes in(data, size);
    const std::size_t table = in.next() % TableRegistry::kTableCount;
    const uint8_t mode = in.next();

    // This has to come before the new table is broken. If TableSkillAttribute was broken last time
    // and TableSkillDetails is picked now, the details must copy from valid attributes, or the
    // outcome would depend on the earlier input.
    for (std::size_t i : brokenLooks) loadValid(i);
    brokenLooks.clear();

    std::string text;
    Json::ArrayIndex start = 0;
    // Of the eight remainders, 0 takes raw bytes, 1 swaps in a document of another shape, and 2 to
    // 7 mutate rows, so about three quarters of the mode bytes lead to mutated rows.
    if (mode % 8 == 0) {
        // The bytes themselves as the file.
        text = std::string(in.rest());
    } else {
        const Json::Value& sample = tablefuzz::sampleTable(fileOf(table));
        Json::Value rows(Json::arrayValue);
        const Json::ArrayIndex n = sample.size();
        // The + 1 makes the last full window reachable: with 100 rows the offset is taken modulo
        // 5, giving starts 0 to 4, and start 4 covers rows 4 to 99. A table of 96 rows or fewer
        // starts at 0 and uses up no input, which also keeps the unsigned subtraction from
        // wrapping.
        start = n > kWindow ? in.next16() % (n - kWindow + 1) : 0;
        for (Json::ArrayIndex i = start; i < n && i < start + kWindow; ++i) rows.append(sample[i]);
        if (mode % 8 == 1) {
            // A document of another shape.
            const Json::Value shapes[] = {Json::Value(Json::objectValue), Json::Value(3), Json::Value("rows"),
                                          Json::Value()};
            // Drops the rows for an empty object, a number, a string or null: well-formed JSON
            // that is not an array of rows.
            rows = shapes[in.next() % std::size(shapes)];
        } else {
            tablefuzz::mutateRows(rows, in, {});
        }
        text = tablefuzz::compactJson(rows);
    }
    // The loader expects scrambled bytes, so the text is scrambled in place first. Without this
    // step the parser would meet noise instead of the document prepared above.
    pXorCoding(text);
    TableBase* t = TableRegistry::entries()[table].table();
    t->loadFromScrambledBuffer(text.data(), text.size(), t->GetJasonFileName());
    // The lookups follow whatever the load made of the bytes, so they also cover a file that was
    // refused.
    lookUp(t);
    const std::vector<std::size_t> dependents = dependentsOf(table);
    if (!dependents.empty()) brokenLooks.insert(table);
    for (std::size_t d : dependents) {
        TableBase* copier = TableRegistry::entries()[d].table();
        // The same window of the copying table (the skill tables hold their rows in one order).
        const Json::Value& sample = tablefuzz::sampleTable(fileOf(d));
        Json::Value rows(Json::arrayValue);
        // The window found for the broken table is reused, so that the copying rows line up with
        // the broken ones. If the copying table is shorter than that, it starts from its first
        // row: start 200 in a table of 150 rows becomes 0.
        const Json::ArrayIndex from = start < sample.size() ? start : 0;
        for (Json::ArrayIndex i = from; i < sample.size() && i < from + kWindow; ++i) rows.append(sample[i]);
        // Loading comes after the source was broken, because the copying happens against the
        // source as it stands now. The rows of this table itself are valid.
        copier->loadFromJson(rows);
        lookUp(copier);
    }
    return 0;
}
