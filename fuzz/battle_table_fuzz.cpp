// Broken rows of the tables the battle reads (units, skills, buffs, buildings, boss, constants),
// then a short battle over them: the largest line-ups (or heroes against the world boss) fight a
// few hundred frames, so that damage, targeting, buffs, effects, bullets, view ranges and
// cool-downs all meet the broken values. The rows the line-ups use are broken most often.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "TableMutator.h"
#include "Tables/TableBattleBuildProperty.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableBossTemplete.h"
#include "Tables/TableBuffState.h"
#include "Tables/TableBuffStateDetail.h"
#include "Tables/TableConstant.h"
#include "Tables/TableField.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableSkillAttribute.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableSoldiersDetails.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Tables/TableYHeroDetail.h"
#include "Tables/TableYSoldiersDetails.h"
#include "Utils/LogHelper.h"

namespace {

using tablefuzz::Bytes;

// A battle clock of five seconds: units meet, shoot, cast and buff on the short map.
constexpr int kMaxFrames = 300;
// Also selects a constant: the hero level is read from id 10 + 5 = 15, here and when the boss
// battle adds its heroes.
constexpr int kMaxQuality = 5;

// The tables are resolved anew for each run: the fixture's reset releases every table.
template <class T>
TableBase* tableOf() {
    return T::getInstance();
}
using TableGetter = TableBase* (*)();
// The first input byte picks an entry modulo the 15 here, so 17 gives index 2,
// TableSoldiersDetails. Reordering or adding entries changes what saved inputs do.
const TableGetter kBattleTables[] = {
    tableOf<TableHeroDetail>,          tableOf<TableYHeroDetail>,  tableOf<TableSoldiersDetails>,
    tableOf<TableYSoldiersDetails>,    tableOf<TableSkillDetails>, tableOf<TableSkillAttribute>,
    tableOf<TableBuffStateDetail>,     tableOf<TableBuffState>,    tableOf<TableBossDetail>,
    tableOf<TableBossTemplete>,        tableOf<TableConstant>,     tableOf<TableBattleBuildProperty>,
    tableOf<TablePassiveSkillDetails>, tableOf<TableHeroProperty>, tableOf<TableSoldiersInstitute>,
};

// Reads the unbroken sample and not the loaded TableConstant, so a broken constant cannot shift
// the focus rows or the level of the heroes in the boss battle. An id that is not found gives 0.
int constant(int id) {
    for (const Json::Value& r : tablefuzz::sampleTable("constant.json"))
        if (TableField::readInt(r, "ID") == id) return TableField::readInt(r, "Numerical");
    return 0;
}

// Indexes of the sample rows that the line-ups of the fixture use, per table file.
struct Focus {
    // The indexes fit the sample arrays as loaded; they no longer match once rows have been
    // removed.
    std::vector<Json::ArrayIndex> heroes, soldiers, skills, skillLooks, passives;
};

const Focus& focus() {
    static const Focus f = [] {
        Focus out;
        const int heroLevel = constant(10 + kMaxQuality);
        std::set<std::pair<int, int>> skills, passives;
        const Json::Value& heroes = tablefuzz::sampleTable("HeroDetailInfo.json");
        for (Json::ArrayIndex i = 0; i < heroes.size(); ++i) {
            int id[3];
            TableField::readComposite(heroes[i], "heroId", id, 3);
            // Keeps rows whose id parts are a number below 6, quality 5 and the level from
            // constant 15. Parts 2 and 5 with that level stay; 2 and 4, or 6 and 5, are passed
            // over.
            if (id[0] >= 6 || id[1] != kMaxQuality || id[2] != heroLevel) continue;
            out.heroes.push_back(i);
            int pair[2];
            for (const char* key : {"heroCommonSkill", "heroDerSkill1", "heroDerSkill2"}) {
                TableField::readComposite(heroes[i], key, pair, 2);
                // A set, because several units may share a skill; the pairs are matched against
                // the skill tables further down.
                skills.insert({pair[0], pair[1]});
            }
            TableField::readComposite(heroes[i], "heroPassKill", pair, 2);
            passives.insert({pair[0], pair[1]});
        }
        const Json::Value& soldiers = tablefuzz::sampleTable("soldier_iphone.json");
        for (Json::ArrayIndex i = 0; i < soldiers.size(); ++i) {
            int id[2];
            TableField::readComposite(soldiers[i], "id", id, 2);
            // Each soldier kind has its own level constant, ids 95 to 100: kind 3 is kept only at
            // the level given by constant 98. The range test comes first, so no other id is looked
            // up.
            if (id[0] < 0 || id[0] >= 6 || id[1] != constant(95 + id[0])) continue;
            out.soldiers.push_back(i);
            int pair[2];
            TableField::readComposite(soldiers[i], "skillId", pair, 2);
            skills.insert({pair[0], pair[1]});
        }
        // Finds the rows of a table whose first two id parts are among the wanted pairs, which
        // turns skill ids into row indexes.
        auto matching = [](const char* file, const char* key, const std::set<std::pair<int, int>>& ids) {
            std::vector<Json::ArrayIndex> rows;
            const Json::Value& table = tablefuzz::sampleTable(file);
            for (Json::ArrayIndex i = 0; i < table.size(); ++i) {
                int pair[2];
                TableField::readComposite(table[i], key, pair, 2);
                if (ids.count({pair[0], pair[1]})) rows.push_back(i);
            }
            return rows;
        };
        out.skills = matching("ActiveSkillDetail.json", "SkillId", skills);
        out.skillLooks = matching("SkillAttribute.json", "ID", skills);
        out.passives = matching("PassiveSkillDetail.json", "SkillId", passives);
        return out;
    }();
    return f;
}

// Compares with the current instances, so it has to be called after the fixture has reset the
// tables. A table without a list gets an empty one, and mutateRows then picks from all of its
// rows.
const std::vector<Json::ArrayIndex>& focusOf(TableBase* t) {
    static const std::vector<Json::ArrayIndex> none;
    const Focus& f = focus();
    // The hero indexes come from HeroDetailInfo.json and serve the twin table too; mutateRows
    // ignores an index beyond the end of a shorter table.
    if (t == TableHeroDetail::getInstance() || t == TableYHeroDetail::getInstance()) return f.heroes;
    if (t == TableSoldiersDetails::getInstance() || t == TableYSoldiersDetails::getInstance())
        return f.soldiers;
    if (t == TableSkillDetails::getInstance()) return f.skills;
    if (t == TableSkillAttribute::getInstance()) return f.skillLooks;
    if (t == TablePassiveSkillDetails::getInstance()) return f.passives;
    return none;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once, on the first input, so the samples behind focus() are parsed before any battle is
    // set up.
    static const bool ready = [] {
        LogHelper::getInstance()->setLevel(1);
        focus();
        return true;
    }();
    // Three bytes choose the table, the shape and the seed. An input of exactly three leaves
    // nothing for mutateRows, which then makes no edit, so the battle runs on unbroken rows.
    if (!ready || size < 3) return 0;
    Bytes in(data, size);
    const TableGetter pickTable = kBattleTables[in.next() % std::size(kBattleTables)];
    // Bits 0-1 ask for real units unless both are clear, bits 2-4 all clear mean a boss battle,
    // bit 5 picks PvE over PvP, and the top two bits choose the boss or line-up. For example, 0x65
    // gives real units in a PvE battle with line-up 1 + 1 % 3 = 2.
    const uint8_t shape = in.next();
    const uint8_t seed = in.next();
    const bool realUnits = (shape & 3) != 0;
    const bool boss = (shape & 0x1c) == 0;
    const BattleType type = boss ? eWorldBossBattleType : (shape & 0x20) ? ePveBattleType : ePvpBattleType;

    // Must come before the tables are touched: its reset releases them, and rows loaded earlier
    // would be lost.
    BattleFixture f({.battleType = type,
                     .seed = seed,
                     .mapWidth = 1600,
                     .hud = true,
                     .brawl = !realUnits,
                     .realUnits = realUnits});
    TableBase* table = pickTable();
    // A copy, so the cached sample stays whole for the next input.
    Json::Value rows = tablefuzz::sampleTable(table->GetJasonFileName());
    tablefuzz::mutateRows(rows, in, focusOf(table));
    // Loaded before the units are added below, so that they are set up from the broken rows.
    table->loadFromJson(rows);
    // The tables that copy from a broken look table read it as it now is.
    if (table == TableSoldiersInstitute::getInstance()) {
        // These rows come from the plain samples, since each run edits a single table; only what
        // they copy from the institute is broken.
        TableSoldiersDetails::getInstance()->loadFromJson(tablefuzz::sampleTable("soldier_iphone.json"));
        TableYSoldiersDetails::getInstance()->loadFromJson(tablefuzz::sampleTable("Ysoldier_iphone.json"));
    } else if (table == TableSkillAttribute::getInstance()) {
        TableSkillDetails::getInstance()->loadFromJson(tablefuzz::sampleTable("ActiveSkillDetail.json"));
    }

    if (boss) {
        for (int i = 0; i < 3; ++i)
            f.addHero(eBattleGroupOur, i, kMaxQuality, constant(10 + kMaxQuality), 200.0f + 30 * i, i);
        // Top bits 0 to 3 give boss 1, 2, 1, 2; the line-up choice below gives 1, 2, 3, 1.
        f.addBoss(1 + (shape >> 6) % 2);
    } else {
        f.addLargestLineUps(1 + (shape >> 6) % 3);
    }
    f.startClock();
    if (realUnits && !boss) BHerosManager::getInstance()->bothOurAndEnemyHerosStartGo();
    BattleEngine* e = BattleEngine::getInstance();
    // Stops at the first result, or after kMaxFrames when the broken values keep either side from
    // winning.
    for (int frame = 0; frame < kMaxFrames && e->getBattleResult() == eBattleResultNone; ++frame) f.step();
    // The battle's outcome is not checked: an input counts as a failure only when it crashes,
    // hangs or trips a sanitizer.
    return 0;
}
