// The packaged sample data set, loaded the way start-up loads it, is complete and consistent:
// every table has rows, every constant the game reads is there and sensible, every reference
// from one table to another resolves, and every text the code asks for exists in both languages.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TableTestSupport.h"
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
#include "Utils/LanguageManager.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace {

// Also fixes which constants are read for buildings: 78 + type runs from 78 to 88.
constexpr int kBuildingTypes = 11;  // BuildingType 0..10
// Qualities count from 1, and the maximum level of each is constant 10 + quality, so 11 to 15.
constexpr int kHeroQualities = 5;

// The sixteen search paths of the application, in its order.
std::vector<std::string> applicationSearchPaths(const std::string& writable) {
    // Four of the entries lie under writable. Their names are appended without a separator, so
    // writable must end with a slash.
    return {"1024_768/",
            "1024_768/ani/",
            "1024_768/fonts/",
            "1024_768/scene/",
            "1024_768/scene/HomeMap/",
            "1024_768/scene/HomeMap2/",
            "1024_768/scene/BattleMap/",
            "1024_768/script/",
            "1024_768/3rdPics/",
            writable + "downloads/",
            writable + "downloads/" + "tables/",
            "1024_768/sounds_android/",
            "1024_768/pics/pvr_android/",
            writable + "downloads/pic/pvr_android/",
            writable + "downloads/pics/pvr_android/",
            "1024_768/particles/"};
}

// An empty string is refused explicitly, since the loop would otherwise accept it without having
// looked at a character. Comparing with '0' and '9' keeps the result independent of the locale.
bool isDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char ch : s)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// The whole suite shares one load of the data: SetUpTestSuite runs once before the first test, and
// the tests then read the same table singletons. A test must therefore leave the tables as it
// found them and put back the language if it changes it.
class SampleDataTest : public ::testing::Test {
  protected:
    // The order matters. The key is ensured before files are read, the old FileUtils settings are
    // saved before they are overwritten, and the root and search paths are in place before loadAll
    // looks for the tables.
    static void SetUpTestSuite() {
        tabletest::ensureScrambleKey();
        auto* files = engine::FileUtils::getInstance();
        // Copies, not references: the setters below change the values these getters report, and
        // TearDownTestSuite needs the old ones.
        savedRoot_ = new std::string(files->getResourceRoot());
        savedPaths_ = new std::vector<std::string>(files->getSearchPaths());
        savedWritable_ = new std::string(files->getWritablePath());
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder. The slash at the end is required by the search paths built from it.
        writable_ = new std::string(
            (std::filesystem::temp_directory_path() / ("sample_data_" + std::to_string(::getpid())))
                .string() +
            "/");
        std::filesystem::create_directories(*writable_);
        files->setWritablePath(*writable_);
        files->setResourceRoot(GAME_PACKAGED_DIR);
        files->setSearchPaths(applicationSearchPaths(files->getWritablePath()));
        // Opened before the load so that its messages are caught. The capture ends with this
        // function, so the lines are copied to loadLog_ for the test that examines them.
        engine::LogCapture log;
        // The result is stored instead of checked here; EveryTableLoadsWithRows reports it as a
        // test of its own. The callback loads the Chinese texts as part of the sequence.
        loaded_ = TableRegistry::loadAll([] { LanguageManager::getInstance()->setLanguageType(1); });
        loadLog_ = new std::vector<std::string>(log.lines());
    }
    // FileUtils is shared by the whole test process, so the root, search paths and writable path
    // go back to what they were, or later suites would look for their files in the packaged data.
    static void TearDownTestSuite() {
        TableRegistry::releaseAll();
        LanguageManager::release();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(*savedRoot_);
        files->setSearchPaths(*savedPaths_);
        files->setWritablePath(*savedWritable_);
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the suite.
        std::filesystem::remove_all(*writable_, ec);
        // The pointers are not cleared, because SetUpTestSuite allocates each of them anew if the
        // suite is repeated in the same process.
        delete savedRoot_;
        delete savedPaths_;
        delete savedWritable_;
        delete writable_;
        delete loadLog_;
    }

    // Gives just the number, not whether the row exists. Ids used through it belong in the list of
    // EveryConstantTheGameReadsIsPresentAndSensible, which checks for the row itself.
    static int constant(int id) { return TableConstant::getInstance()->getNumById(id); }

    // Static because the suite set-up and tear-down run without a fixture object. The strings and
    // vectors are held by pointer so that their lifetime is bounded by those two functions and not
    // by program exit.
    static inline bool loaded_ = false;
    static inline std::vector<std::string>* loadLog_ = nullptr;
    static inline std::string* savedRoot_ = nullptr;
    static inline std::vector<std::string>* savedPaths_ = nullptr;
    static inline std::string* savedWritable_ = nullptr;
    static inline std::string* writable_ = nullptr;
};

TEST_F(SampleDataTest, EveryTableLoadsWithRows) {
    EXPECT_TRUE(loaded_);
    // Walks the registry instead of a list of its own, so a newly registered table is covered
    // without a change here.
    for (const auto& entry : TableRegistry::entries())
        EXPECT_GT(entry.table()->getRowCount(), 0u)
            << entry.className << " (" << entry.table()->GetJasonFileName() << ")";
    // Every key a row reader asks for is in the data, with its type, and every copied name resolves.
    for (const std::string& line : *loadLog_) {
        // These four checks expect text to be absent, so the fragments must be kept in step with
        // the wording of the log messages; a reworded message would no longer be noticed.
        EXPECT_EQ(line.find("missing keys"), std::string::npos) << line;
        EXPECT_EQ(line.find("of a wrong type"), std::string::npos) << line;
        EXPECT_EQ(line.find("row(s))"), std::string::npos) << line;
        EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
    }
}

TEST_F(SampleDataTest, EveryConstantTheGameReadsIsPresentAndSensible) {
    // Constants that stand alone; the loops below add those that form runs.
    std::vector<int> ids = {0,   1,   5,   17,  36,  37,  46,  47,  48,  49,  50,  52,  110, 111, 114,
                            115, 116, 136, 153, 157, 166, 173, 174, 175, 177, 178, 179, 180, 181};
    // Maximum hero level for qualities 1 to 5, read elsewhere as constant 10 + quality.
    for (int id = 11; id <= 15; ++id) ids.push_back(id);
    // Maximum level of building types 0 to 10, read as constant 78 + type.
    for (int id = 78; id <= 88; ++id) ids.push_back(id);
    // Starts with the maximum levels of the soldiers, read as constant 95 + type. The soldier test
    // admits types up to 11, so it reaches 106, inside this run.
    for (int id = 95; id <= 109; ++id) ids.push_back(id);
    for (int id = 138; id <= 149; ++id) ids.push_back(id);
    for (int id = 154; id <= 156; ++id) ids.push_back(id);
    // Includes both triples compared below, 182 to 184 and 192 to 194.
    for (int id = 182; id <= 205; ++id) ids.push_back(id);
    sConstantInfo* row = nullptr;
    for (int id : ids)
        EXPECT_TRUE(TableConstant::getInstance()->TryGetTableItemByID(id, &row)) << "constant " << id;

    EXPECT_GT(constant(46), constant(47));
    // Together with the next line this makes 48 positive too, as it must exceed 49, which must
    // exceed 0.
    EXPECT_GT(constant(48), constant(49));
    EXPECT_GT(constant(49), 0);
    // Only zero is refused here; a negative value would pass, unlike for the constants below.
    EXPECT_NE(constant(177), 0);
    EXPECT_GT(constant(1), 0);
    EXPECT_GT(constant(17), 0);
    EXPECT_GT(constant(180), 0);
    // Each base starts three consecutive constants that must rise strictly: 182 < 183 < 184 and
    // 192 < 193 < 194. Equal neighbours fail.
    for (int base : {182, 192}) {
        EXPECT_LT(constant(base), constant(base + 1)) << base;
        EXPECT_LT(constant(base + 1), constant(base + 2)) << base;
    }
    // Compares each quality's maximum level with the next one's, so the last pair is 14 and 15 and
    // the loop stops before 15. A better quality must allow more levels.
    for (int star = 11; star < 15; ++star) EXPECT_LT(constant(star), constant(star + 1)) << star;
}

TEST_F(SampleDataTest, HomeBuildingsHaveNamesPositionsAndPerLevelLooks) {
    for (int type = 0; type < kBuildingTypes; ++type) {
        sHomeBuildItemInfo* b = nullptr;
        // An assertion that ends the test, because b stays null when the row is missing and is
        // dereferenced right after.
        ASSERT_TRUE(TableHomeBuildProperty::getInstance()->TryGetTableItemByID(type, &b))
            << "building " << type;
        EXPECT_FALSE(b->pos0.empty()) << "building " << type;
        EXPECT_FALSE(b->pos1.empty()) << "building " << type;
        EXPECT_GT(b->areaSize, 0) << "building " << type;
        int maxLevel = constant(78 + type);
        EXPECT_GT(maxLevel, 0) << "building " << type;
        // The looks are stored for kLevelCount levels, so a higher maximum would let a building
        // reach a level that has no look.
        EXPECT_LE(maxLevel, sHomeBuildItemInfo::kLevelCount) << "building " << type;
        // Levels count from 1, and both the animation and the icon must be named at each level
        // that can be reached. Raising a building's maximum constant therefore needs new names in
        // its row.
        for (int level = 1; level <= maxLevel; ++level) {
            EXPECT_NE(sHomeBuildItemInfo::atLevel(b->resAniNames, level), "")
                << "building " << type << " level " << level;
            EXPECT_NE(sHomeBuildItemInfo::atLevel(b->picIconNames, level), "")
                << "building " << type << " level " << level;
        }
    }
}

TEST_F(SampleDataTest, EverySoldierTypeHasRowsUpToItsMaximumLevelPlusOne) {
    const auto& types = TableSoldiersInstitute::getInstance()->getRows();
    // The number of soldier types is fixed here, so adding or removing one in the data means
    // changing this line too.
    EXPECT_EQ(types.size(), 8u);
    for (const auto& look : types) {
        const int type = look->type;
        // The type is about to be used as an offset into the constants. Outside 0 to 11 it would
        // pick up an unrelated constant as the maximum level, so the test stops first.
        ASSERT_GE(type, 0);
        ASSERT_LT(type, 12);
        const int maxLevel = constant(95 + type);
        EXPECT_GT(maxLevel, 0) << "soldier type " << type;
        // Goes one past the maximum: a type whose maximum is 10 needs rows 1 to 11.
        for (int level = 1; level <= maxLevel + 1; ++level) {
            const SoldiersDetailsInfo* s =
                TableSoldiersDetails::getInstance()->TryGetTableItemByID(type, level);
            ASSERT_NE(s, nullptr) << "soldier " << type << " level " << level;
            // The name is stored in both tables as a text id, and the copies must agree at each
            // level.
            EXPECT_EQ(s->name, look->name);
            EXPECT_GT(s->hp, 0.0f) << "soldier " << type << " level " << level;
            EXPECT_GT(s->taken, 0) << "soldier " << type << " level " << level;
        }
        // Ends at the smaller of the two limits, since names are stored for kLevelCount levels and
        // only reachable levels need one.
        for (int level = 1; level <= SoldiersInstituteInfo::kLevelCount && level <= maxLevel; ++level) {
            const std::string& ani = SoldiersInstituteInfo::atLevel(look->aniResNames, level);
            // Characters 7 to 9 of the name must be a three-digit number, so at least ten
            // characters are needed. With nine, substr would return two characters and the digit
            // check could still pass; with fewer than seven it would throw.
            ASSERT_GE(ani.size(), 10u) << "soldier " << type << " level " << level;
            EXPECT_TRUE(isDigits(ani.substr(7, 3))) << ani;
        }
    }
    // Enemy soldiers have a detail table of their own but take their looks from the same table as
    // the player's, so each enemy type must be found there.
    for (const auto& s : TableYSoldiersDetails::getInstance()->getRows())
        EXPECT_NE(TableSoldiersInstitute::getInstance()->TryGetTableItemByID(s->type), nullptr)
            << "enemy soldier " << s->type;
}

TEST_F(SampleDataTest, EveryHeroTypeHasDetailRowsForEveryQualityAndLevel) {
    const auto& heroes = TableHeroProperty::getInstance()->getRows();
    EXPECT_GE(heroes.size(), 2u);
    for (const auto& [type, look] : heroes) {
        // Unlike the hero detail rows, looks depend on the level step alone, not on quality, and
        // each of the kAniCount steps must be filled.
        for (int level = 1; level <= HeroProperty::kAniCount; ++level) {
            const std::string& ani = look->getAniResName(level);
            // Here the number sits in characters 4 to 6, so the name needs at least seven
            // characters.
            ASSERT_GE(ani.size(), 7u) << "hero " << type << " level " << level;
            EXPECT_TRUE(isDigits(ani.substr(4, 3))) << ani;
        }
        for (int quality = 1; quality <= kHeroQualities; ++quality) {
            // Quality 1 reads constant 11 and quality 5 reads constant 15. Raising one of these
            // constants calls for more detail rows for each hero.
            const int maxLevel = constant(10 + quality);
            // Missing rows are reported without stopping, so one run lists all the gaps.
            for (int level = 1; level <= maxLevel; ++level)
                EXPECT_NE(TableHeroDetail::getInstance()->getTableItem(type, quality, level), nullptr)
                    << "hero " << type << " quality " << quality << " level " << level;
        }
    }
    // Enemy heroes also share the player's look table, so a type that is only in the enemy table
    // would have no look.
    for (const auto& h : TableYHeroDetail::getInstance()->getRows()) {
        HeroProperty* look = nullptr;
        EXPECT_TRUE(TableHeroProperty::getInstance()->TryGetTableItemByID(h->type, &look))
            << "enemy hero " << h->type;
    }
}

TEST_F(SampleDataTest, EveryHeroTypeTheGameNamesHasItsRows) {
    constexpr int kHeroTypeCount = 20;  // HeroType 0..19
    // The test above starts from the rows present, so a hero type missing altogether would escape
    // it. Counting the types from 0 to 19 catches that.
    for (int type = 0; type < kHeroTypeCount; ++type) {
        HeroProperty* look = nullptr;
        EXPECT_TRUE(TableHeroProperty::getInstance()->TryGetTableItemByID(type, &look))
            << "hero type " << type;
        // Quality 1, level 1 is enough for the player's table, because the test above covers the
        // remaining rows of each type it finds. For the enemy table this one row is all that is
        // required.
        EXPECT_NE(TableHeroDetail::getInstance()->getTableItem(type, 1, 1), nullptr) << "hero type " << type;
        EXPECT_NE(TableYHeroDetail::getInstance()->getTableItem(type, 1, 1), nullptr)
            << "enemy hero type " << type;
    }
}

TEST_F(SampleDataTest, SkillEffectsAreNamedAndBulletsFly) {
    // Types 0 (animation) and 1 (particles) build an effect from the name; any other type has
    // none. An empty name is no effect, so a type 0 or 1 entry must name its file.
    int bullets = 0;
    for (const auto& a : TableSkillAttribute::getInstance()->getRows()) {
        const std::string who = "skill " + std::to_string(a->id) + " level " + std::to_string(a->level);
        // Pairs each effect type with a pointer to its name inside the row, so one loop can check
        // the three effects without copying strings. The pointers are valid as long as the row is.
        const std::pair<int, const std::string*> effects[] = {{a->preEffectType, &a->preEffect},
                                                              {a->bulletEffectType, &a->bulletEffect},
                                                              {a->bombEffectType, &a->bombEffect}};
        for (const auto& [type, name] : effects) {
            if (type == 0 || type == 1) {
                EXPECT_NE(*name, "") << who << " effect of type " << type;
            }
        }
        // A bullet counts only if its type builds an effect and its name is not empty. A nameless
        // one has already been reported by the loop above and needs no speed.
        if ((a->bulletEffectType == 0 || a->bulletEffectType == 1) && !a->bulletEffect.empty()) {
            ++bullets;
            // The look of a bullet and its speed are in different tables, joined by the same skill
            // id and level.
            const SkillDetailsInfo* d =
                TableSkillDetails::getInstance()->TryGetTableItemByID(a->id, a->level);
            ASSERT_NE(d, nullptr) << who;
            EXPECT_GT(d->bulletSpeed, 0) << who << " has a bullet that does not move";
        }
    }
    // Without this the test would pass on data that has no bullets at all, having never compared a
    // speed.
    EXPECT_GT(bullets, 0);
}

TEST_F(SampleDataTest, EverySkillAndBuffThatIsNamedExists) {
    // A skill level is spread over two tables, and it exists only if both have a row for the same
    // id and level.
    auto activeExists = [](int id, int level) {
        return TableSkillAttribute::getInstance()->getTableItem(id, level) != nullptr &&
               TableSkillDetails::getInstance()->TryGetTableItemByID(id, level) != nullptr;
    };
    // Passive skills have their own pair of tables, so an id that is known only as an active skill
    // does not count here.
    auto passiveExists = [](int id, int level) {
        return TablePassiveSkillAttribute::getInstance()->getTableItem(id, level) != nullptr &&
               TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(id, level) != nullptr;
    };
    // The casts bring both tables to their common base, since a braced list in a range-for needs
    // elements of one type. Player and enemy rows then go through the same checks.
    for (const HeroDetailTable* table : {static_cast<HeroDetailTable*>(TableHeroDetail::getInstance()),
                                         static_cast<HeroDetailTable*>(TableYHeroDetail::getInstance())}) {
        for (const auto& h : table->getRows()) {
            // Builds a label such as "hero 3_2_10 (enemy)" for type 3, quality 2, level 10.
            const std::string who = "hero " + std::to_string(h->type) + "_" + std::to_string(h->quality) +
                                    "_" + std::to_string(h->level) + (h->isEnemy ? " (enemy)" : "");
            // The four skill slots have no exception for an unused one: each must name a skill
            // that exists, at a level that exists.
            EXPECT_TRUE(activeExists(h->commonSkillId, h->commonSkillLevel)) << who << " common skill";
            EXPECT_TRUE(activeExists(h->derSkill1Id, h->derSkill1Level)) << who << " derived skill 1";
            EXPECT_TRUE(activeExists(h->derSkill2Id, h->derSkill2Level)) << who << " derived skill 2";
            EXPECT_TRUE(passiveExists(h->passSkillId, h->passSkillLevel)) << who << " passive skill";
        }
    }
    // The same cast to a common base as for the heroes, here for the two soldier tables.
    for (const SoldiersDetailsTable* table :
         {static_cast<SoldiersDetailsTable*>(TableSoldiersDetails::getInstance()),
          static_cast<SoldiersDetailsTable*>(TableYSoldiersDetails::getInstance())})
        for (const auto& s : table->getRows())
            EXPECT_TRUE(activeExists(s->skillId, s->skillLevel))
                << "soldier " << s->type << " level " << s->level;

    // Collects the buff keys from skills, passive skills and bosses first. The set drops repeats,
    // so a missing buff is reported once and not for each row that names it.
    std::set<std::string> buffKeys;
    for (const auto& k : TableSkillDetails::getInstance()->getRows()) {
        EXPECT_NE(k->icon, "") << "skill " << k->id << " level " << k->level;
        // An empty key means the skill has no buff, so it must not be looked up.
        if (!k->buff.empty()) buffKeys.insert(k->buff);
    }
    for (const auto& p : TablePassiveSkillDetails::getInstance()->getRows())
        if (!p->buff.empty()) buffKeys.insert(p->buff);
    // A boss carries several buff keys, and unused places among them are empty and are passed
    // over.
    for (const auto& b : TableBossDetail::getInstance()->getRows())
        for (const std::string& key : b->buff)
            if (!key.empty()) buffKeys.insert(key);
    for (const std::string& key : buffKeys)
        EXPECT_NE(TableBuffStateDetail::getInstance()->getDetailByString(key), nullptr) << "buff " << key;

    EXPECT_EQ(TableBuffState::getInstance()->getRowCount(), 9u);
    // Follows the chain one step further: a key leads to a detail row, and the typeId of that row
    // must lead to one of the nine kinds. Details that no skill or boss names are checked too.
    for (const auto& [key, detail] : TableBuffStateDetail::getInstance()->getRows()) {
        BuffStateInfo* kind = nullptr;
        EXPECT_TRUE(TableBuffState::getInstance()->TryGetTableItemByID(detail->typeId, &kind))
            << "buff " << key;
    }
}

TEST_F(SampleDataTest, BossesMapsAndEquipmentResolve) {
    // Receives the rows found below; the tests look only at the return value, not at the map
    // itself.
    SceneBattleMapsInfo* map = nullptr;
    EXPECT_TRUE(TableSceneBattleMaps::getInstance()->TryGetTableItemByID(0, &map));
    EXPECT_GE(TableSceneBattleMaps::getInstance()->getSceneBattleMapsSize(), 3);
    for (const auto& b : TableBossDetail::getInstance()->getRows()) {
        // A boss refers to two other tables, by type to its template and by map number to the
        // battle map.
        EXPECT_NE(TableBossTemplete::getInstance()->TryGetTableItemByID(b->type), nullptr)
            << "boss " << b->id;
        EXPECT_TRUE(TableSceneBattleMaps::getInstance()->TryGetTableItemByID(b->map, &map))
            << "boss " << b->id;
        EXPECT_GT(b->hp, 0) << "boss " << b->id;
    }
    EXPECT_FALSE(TableBattleBuildProperty::getInstance()->getRows().empty());
    for (const auto& [type, building] : TableBattleBuildProperty::getInstance()->getRows()) {
        // Only the first animation name is required; the later ones may be empty.
        EXPECT_NE(building->resAniNames[0], "") << "battle building " << type;
    }
    for (const auto& e : TableEquipAttribute::getInstance()->getRows()) {
        // The level 1 row supplies maxLevel for the whole item, so nothing more can be checked if
        // it is missing.
        const EquipDetailsInfo* first = TableEquipDetails::getInstance()->TryGetTableItemByID(e->id, 1);
        ASSERT_NE(first, nullptr) << "equipment " << e->id;
        // A maximum of 0 would skip the loop below and leave the item unchecked without a word.
        EXPECT_GT(first->maxLevel, 0);
        for (int level = 1; level <= first->maxLevel; ++level) {
            const EquipDetailsInfo* row = TableEquipDetails::getInstance()->TryGetTableItemByID(e->id, level);
            ASSERT_NE(row, nullptr) << "equipment " << e->id << " level " << level;
            // Name and icon are repeated in the detail row of each level and must match the
            // attribute row.
            EXPECT_EQ(row->name, e->name);
            EXPECT_EQ(row->icon, e->icon);
        }
        // The rows must end exactly at the maximum: with maxLevel 5, levels 1 to 5 exist and 6
        // does not. A level added to the data without raising maxLevel fails here.
        EXPECT_EQ(TableEquipDetails::getInstance()->TryGetTableItemByID(e->id, first->maxLevel + 1), nullptr);
    }
}

// Text ids named by the tables, plus the list of ids the code asks for (kept with the data
// tool), exist in Chinese and in English.
TEST_F(SampleDataTest, EveryTextIdExistsInBothLanguages) {
    // Names and descriptions in the tables are ids of the font texts, not texts. They are gathered
    // in a set, as rows for different levels may share an id.
    std::set<int> fontIds;
    for (const auto& [type, b] : TableHomeBuildProperty::getInstance()->getRows()) {
        fontIds.insert(b->buildName);
        fontIds.insert(b->description);
    }
    for (const auto& [type, h] : TableHeroProperty::getInstance()->getRows()) {
        fontIds.insert(h->heroName);
        fontIds.insert(h->description);
    }
    for (const auto& s : TableSoldiersInstitute::getInstance()->getRows()) {
        fontIds.insert(s->name);
        fontIds.insert(s->des);
    }
    for (const auto& k : TableSkillAttribute::getInstance()->getRows()) {
        fontIds.insert(k->name);
        fontIds.insert(k->desc);
    }
    for (const auto& p : TablePassiveSkillAttribute::getInstance()->getRows()) {
        fontIds.insert(p->name);
        fontIds.insert(p->desc);
    }
    for (const auto& e : TableEquipAttribute::getInstance()->getRows()) fontIds.insert(e->name);

    Json::Value asked;
    std::string listPath = std::string(GAME_SOURCE_DIR) + "/tools/datatool/text_ids.json";
    // Stops if the list cannot be read or parsed, since the lookups below would then cover just
    // the ids from the tables.
    ASSERT_TRUE(Json::Reader().parse(tabletest::readFile(listPath), asked)) << listPath;
    // A key missing from the JSON gives a null value, and looping over that adds nothing instead
    // of failing. The check on errorIds below guards against this for the error list.
    for (const Json::Value& id : asked["LanguagesFont"]) fontIds.insert(id.asInt());
    std::set<int> errorIds, guideIds;
    for (const Json::Value& id : asked["ErrorCode"]) errorIds.insert(id.asInt());
    for (const Json::Value& id : asked["TeachGuideWord"]) guideIds.insert(id.asInt());
    EXPECT_FALSE(errorIds.empty());

    LanguageManager* texts = LanguageManager::getInstance();
    // The ids are the same for both languages, so each set is looked up twice, after the language
    // switch has replaced the texts. An id present in one language only is reported with the
    // number of the other.
    for (int language : {1, 2}) {
        texts->setLanguageType(language);
        for (int id : fontIds)
            EXPECT_NE(texts->getStrByID(id), "") << "text " << id << " language " << language;
        for (int id : errorIds)
            EXPECT_NE(texts->getStrErrorByID(id), "") << "error " << id << " language " << language;
        for (int id : guideIds)
            EXPECT_NE(texts->getStrGuideById(id), "") << "guide " << id << " language " << language;
    }
    // The manager is shared by the suite, which loaded it with type 1, so the test order would
    // matter if English stayed on.
    texts->setLanguageType(1);
}

// The sample atlases are readable by the engine through the search paths, with the sizes the
// list gives, and hold the frames the tables name.
TEST_F(SampleDataTest, EverySampleAtlasLoadsThroughTheSearchPaths) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    // This full path serves only to list the atlases. Loading uses the bare file name, so it
    // succeeds only if the search paths lead to the file.
    const std::filesystem::path folder =
        std::filesystem::path(GAME_PACKAGED_DIR) / "1024_768/pics/pvr_android";
    int atlases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Only the .plist files describe atlases; whatever else is in the folder is passed over.
        if (entry.path().extension() != ".plist") continue;
        ++atlases;
        EXPECT_GT(cache->addSpriteFramesWithFile(entry.path().filename().string()), 0) << entry.path();
    }
    // An empty folder would otherwise pass, with the loop never entered.
    EXPECT_GT(atlases, 0);
    // The slash belongs to the frame's name inside an atlas; it is a key in the cache, not a path
    // to a file.
    const engine::SpriteFrame* circle = cache->getSpriteFrameByName("commonBar/loadingCircle.png");
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->getOriginalSize().width, 64);
    EXPECT_EQ(circle->getOriginalSize().height, 64);
    // Runs after the loop has loaded all the atlases, so a frame may come from whichever atlas
    // holds it.
    for (const auto& [type, h] : TableHeroProperty::getInstance()->getRows())
        EXPECT_TRUE(cache->hasFrame(h->picHeadIconNameMin)) << h->picHeadIconNameMin;
    for (const auto& k : TableSkillAttribute::getInstance()->getRows())
        EXPECT_TRUE(cache->hasFrame(k->icon)) << k->icon;
    for (const auto& [type, b] : TableHomeBuildProperty::getInstance()->getRows())
        EXPECT_TRUE(cache->hasFrame(b->buildNotOpenIcon)) << b->buildNotOpenIcon;
    // The caches are process-wide, so they are dropped here to keep the sample frames out of later
    // tests. Draining the pool comes last, to let go of objects it still holds from the loading
    // above.
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::AutoreleasePool::current().drain();
}

}  // namespace
