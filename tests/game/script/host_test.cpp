// What the script sees of the client: the functions in their order, the integer constants by
// group, and the one bound class.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Logic/Script/ScriptConstants.h"
#include "ScriptFixture.h"

using namespace script_test;

namespace {

// Checks the interface Lua scripts are given by comparing lists written out by hand with the
// host's own tables and with the live Lua globals. Constants are compared in both directions, from
// list to host and from host to list, so an entry added, dropped, renumbered or moved to another
// group on one side alone makes a test fail. Functions are compared as one ordered list and then
// looked up by name in the Lua host. The remaining tests run short scripts through the fixture and
// inspect what these leave behind: globals, the last error, the log and the registered listeners.
struct Group {
    // Must match the host's group text exactly. Scripts do not see it as a global; it serves the
    // group comparison and the failure messages.
    const char* name;
    // Name and value pairs. A name should appear in one group only: the reverse lookup overwrites
    // its result on each name match, so with a duplicate the last entry would decide.
    std::vector<std::pair<const char*, int>> constants;
};

// Written out from the client's enumerators as the script knows them.
const std::vector<Group> kGroups = {
    {"EVENT_TYPE",
     {{"EVENT_TYPE_ANY", -1},
      {"EVENT_TYPE_DIALOG_SHOW", 0},
      {"EVENT_TYPE_DIALOG_CLOSE", 1},
      {"EVENT_TYPE_REQ_CMD_NAME", 2},
      {"EVENT_TYPE_REQ_CMD_CAMP", 3},
      {"EVENT_TYPE_ENTER_BATTLE_SCENE", 4},
      {"EVENT_TYPE_BATTLE_END", 5},
      {"EVENT_TYPE_MAP_MOVE_END", 6},
      {"EVENT_TYPE_PRESS_OBJECT", 7},
      {"EVENT_TYPE_BUILD_UPDATE_COMPLETE", 8},
      {"EVENT_TYPE_REQ_SOLDIER_CREATE", 9},
      {"EVENT_TYPE_SOLDIER_PRODUCT_COMPLETE", 10},
      {"EVENT_TYPE_REQ_HERO_UPLEVEL", 11},
      {"EVENT_TYPE_PK_ACTION_END", 12},
      {"EVENT_TYPE_REQ_HERO_CONFIG", 13},
      {"EVENT_TYPE_PRESS_GUIDE", 14},
      {"EVENT_TYPE_REQ_BUILD_UPDATE", 15},
      {"EVENT_TYPE_DESTORY_BUILD", 16},
      {"EVENT_TYPE_SOLDIERS_CD_LIST", 17},
      {"EVENT_TYPE_IN_ATK_RANGE", 18},
      {"EVENT_TYPE_STORY_OVER", 19},
      {"EVENT_TYPE_TOUCH_MOVE_RIGHT", 20},
      {"EVENT_TYPE_TOUCH_MOVE_LEFT", 21},
      {"EVENT_TYPE_HERO_SKILL_END", 22},
      {"EVENT_TYPE_UNLOCK_HERO_END", 23}}},
    {"POS_TYPE",
     {{"POS_TYPE_NONE", -1},
      {"POS_TYPE_HOME_BUILDING", 0},
      {"POS_TYPE_BATTLE_BUILDING_OUR", 1},
      {"POS_TYPE_BATTLE_BUILDING_ENEMY", 2},
      {"POS_TYPE_DIALOG_BUILDINFO", 3},
      {"POS_TYPE_DIALOG_COMMON", 4},
      {"POS_TYPE_SCROLLVIEW_SOLDIER_PRODUCT", 5},
      {"POS_TYPE_DIALOG_SOLDIER_PRODUCT", 6},
      {"POS_TYPE_SCROLLVIEW_HERO_LIST", 7},
      {"POS_TYPE_DIALOG_HEROINFO", 8},
      {"POS_TYPE_DIALOG_HEROLIST", 9},
      {"POS_TYPE_LAYER_HOME_UI", 10},
      {"POS_TYPE_LAYER_PVE_UI", 11},
      {"POS_TYPE_NODE_PVE", 12},
      {"POS_TYPE_DIALOG_PVE_INFO", 13},
      {"POS_TYPE_SCROLLVIEW_HERO_CONFIG", 14},
      {"POS_TYPE_SCROLLVIEW_SOLDIER_CONFIG", 15},
      {"POS_TYPE_DIALOG_CONFIG", 16},
      {"POS_TYPE_HOME_MAP", 17},
      {"POS_TYPE_BATTLE_MAP", 18},
      {"POS_TYPE_BATTLE_HERO", 19},
      {"POS_TYPE_BATTLE_SOLDIER", 20},
      {"POS_TYPE_LAYER_BATTLE_UI_SKILL", 21},
      {"POS_TYPE_LAYER_BATTLE_UI_SOLDIER", 22},
      {"POS_TYPE_BATTLE_MAP_MOVE", 23},
      {"POS_TYPE_BATTLE_HERO_OUR", 24}}},
    {"GUIDEDATA",
     {{"GUIDEDATA_SOLDIER_PRODUCT", 0},
      {"GUIDEDATA_HERO_LVUP", 1},
      {"GUIDEDATA_EQUIP_BUY", 2},
      {"GUIDEDATA_EQUIP_UPDATE", 3},
      {"GUIDEDATA_COLLECT_RES", 4},
      {"GUIDEDATA_TASK_TIP", 5},
      {"GUIDEDATA_PVE_4", 6}}},
    {"DIALOG_BUT",
     {{"DIALOG_BUT_CREATE", 0},
      {"DIALOG_BUT_UPDATE", 1},
      {"DIALOG_BUT_SPEED", 2},
      {"DIALOG_BUT_USE", 3},
      {"COMMON_BUT_YES", 4},
      {"COMMON_BUT_NO", 5},
      {"DIALOG_BUT_CLOSE", 6},
      {"DIALOG_BUT_PK", 7},
      {"DIALOG_BUT_PVE", 8},
      {"DIALOG_BUT_NEXT", 9},
      {"DIALOG_TASK_BG", 10}}},
    {"BATTLE_PASUE",
     {{"BATTLE_PASUE_NONE", 0}, {"BATTLE_PASUE_OUR", 1}, {"BATTLE_PASUE_ENEMY", 2}, {"BATTLE_PASUE_ALL", 3}}},
    {"BuildingType",
     {{"eBuildingNew", -1},
      {"eBuildingMainCamp", 0},
      {"eBuildingHouses", 1},
      {"eBuildingStorage", 2},
      {"eBuildingGold", 3},
      {"eBuildingWaterCrystal", 4},
      {"eBuildingMagicCrystal", 5},
      {"eBuildingBarracks", 6},
      {"eBuildingSoldiersInstitute", 7},
      {"eBuildingLegionCamp", 8},
      {"eBuildingHeroHouse", 9},
      {"eBuildingWeaponsFactory", 10},
      {"eBuildingTypeTotalNum", 11}}},
    {"BuildingStatus",
     {{"eBuildingStatus_unknown", -1},
      {"eBuildingStatus_normal", 0},
      {"eBuildingStatus_create", 1},
      {"eBuildingStatus_update", 2},
      {"eBuildingStatus_lock", 3},
      {"eBuildingStatus_unlock", 4},
      {"eBuildingStatus_output", 5},
      {"eBuildingStatus_research", 6},
      {"eBuildingStatus_Product", 7},
      {"eBuildingStatus_application", 8}}},
    {"HeroType", {{"eHeroNone", -1},        {"eHeroSworder1", 0},    {"eHeroManager", 1},
                  {"eHeroWomanKiller", 2},  {"eHeroWomanMage", 3},   {"eHeroAxesHander", 4},
                  {"eHeroFlyCutter", 5},    {"eHeroSliceCutter", 6}, {"eHeroNinja", 7},
                  {"eHeroHandKnifer", 8},   {"eHeroBigSworder", 9},  {"eHeroCannoneer", 10},
                  {"eHeroNinjaCutter", 11}, {"eHeroLighter", 12},    {"eHeroFooter", 13},
                  {"eHeroLamper", 14},      {"eHeroSworder2", 15},   {"eHeroSticker", 16},
                  {"eHeroBlowArrower", 17}, {"eHeroThrower", 18},    {"eHeroFireBallHander", 19},
                  {"eHeroTypeTotalNum", 20}}},
    {"SoldierType",
     {{"eSoldierNone", -1},
      {"eSoldierFoot", 0},
      {"eSoldierHunter", 1},
      {"eSoldierFlyMonster", 2},
      {"eSoldierDemoMan", 3},
      {"eSoldierRider", 4},
      {"eSoldierMage", 5},
      {"eSoldierClergy", 6},
      {"eSoldierFlyDragon", 7},
      {"eSoldierTypeTotalNum", 8}}},
    {"BattleBuildingType",
     {{"eBattleBuildingNone", -1},
      {"eBattleBuildingCamp", 0},
      {"eBattleBuildingWall", 1},
      {"eBattleBuildingStorage", 2},
      {"eBattleBuildingArmyGroup", 3},
      {"eBattleBuildingTypeTotalNum", 4}}},
    {"BattleGroupType",
     {{"eBattleGroupNone", -1},
      {"eBattleGroupOur", 0},
      {"eBattleGroupEnemy", 1},
      {"eBattleGroupTypeTotalNum", 2}}},
    {"BattleType",
     {{"eNullBattleType", -1}, {"ePvpBattleType", 0}, {"ePveBattleType", 1}, {"eWorldBossBattleType", 2}}},
};

// Works in two passes. The first goes through the table and reads each name as a Lua global; the
// second goes through the host's list and looks each entry up in the table. Either pass alone
// would miss entries that exist on the other side only.
TEST_F(ScriptTest, EveryConstantIsAPlainGlobalWithItsValue) {
    std::size_t total = 0;
    for (const Group& g : kGroups) {
        // The lookup uses the bare name, with no group in front, because the constants are flat
        // globals. The group is printed on failure to help find the entry.
        for (const auto& [name, value] : g.constants) {
            EXPECT_EQ(global(name), value) << g.name << " " << name;
            ++total;
        }
    }
    // Every constant of the host is one of the table's and in the same group.
    std::size_t published = 0;
    // A constant that was added to the host but not to the table goes unnoticed by the first pass,
    // since that pass never asks for it. This loop finds it.
    for (const ScriptConstant& c : scriptConstants()) {
        bool found = false;
        // A name match assigns the result instead of merely setting it to true, so group and value
        // have to agree as well. COMMON_BUT_YES, for example, passes only with group DIALOG_BUT
        // and value 4, although its prefix differs from the group's name. The table's names are
        // turned into std::string so that text is compared and not addresses.
        for (const Group& g : kGroups)
            for (const auto& [name, value] : g.constants)
                if (std::string(name) == c.name) found = std::string(g.name) == c.group && value == c.value;
        EXPECT_TRUE(found) << c.group << " " << c.name;
        ++published;
    }
    // Once each published entry has been found in the table, equal totals also rule out a constant
    // listed twice by the host, which would push its count above the table's.
    EXPECT_EQ(published, total);
    // Lua yields nil for a global that was never set, so the expression is false only when neither
    // group name exists as a global.
    EXPECT_FALSE(boolean("EVENT_TYPE ~= nil or POS_TYPE ~= nil"));  // no module tables
}

// Covers two separate things: the order and completeness of the host's function table, and the
// presence of each function in the running Lua state. A new script function has to be added here
// at the same position as in the host's table.
TEST_F(ScriptTest, FunctionsAreRegisteredInTheirOrder) {
    // The order matters here, as vector equality compares element by element as well as by length.
    // Swapping two names fails the test even though both functions would still be callable.
    const std::vector<std::string> expected = {"wait_event",
                                               "pause_script",
                                               "show_story",
                                               "check_gateway",
                                               "open_camp_layer",
                                               "set_teach_step",
                                               "get_teach_step",
                                               "goto_config_battle",
                                               "enable_touch",
                                               "move_scene",
                                               "enable_scrollview_scroll",
                                               "object_touch_tip",
                                               "get_home_build_status",
                                               "get_soldier_num",
                                               "get_soldier_product_num",
                                               "exit_battle",
                                               "set_teach_layer_up",
                                               "is_config_hero",
                                               "is_config_soldier",
                                               "get_battle_type",
                                               "show_guide_word",
                                               "show_login_camp",
                                               "is_show_dialog",
                                               "close_dialog",
                                               "set_battle_pause",
                                               "set_can_atk_enemy",
                                               "set_can_atk_wall",
                                               "set_can_atk_store",
                                               "set_battle_ui_visible",
                                               "set_can_dead",
                                               "set_listen_distance",
                                               "set_task_visible",
                                               "get_hero_level",
                                               "set_can_cold_skill",
                                               "set_can_press_skill",
                                               "go_to_login_reward",
                                               "set_enable_close_teach",
                                               "set_can_press_soldier"};
    std::vector<std::string> names;
    // Keeps the table's own order; sorting the names here would hide a change of order.
    for (const ScriptFunction& f : scriptFunctions()) names.push_back(f.name);
    EXPECT_EQ(names, expected);
    // The comparison above covers the table alone. A function could be listed there and still not
    // be registered, so each name is also asked of the Lua host.
    for (const std::string& name : expected)
        EXPECT_TRUE(engine::LuaHost::getInstance()->hasGlobalFunction(name)) << name;
}

// In Lua, a colon call passes the object before the colon as a hidden first argument.
// LuaAPI:getV() therefore arrives with one argument, LuaAPI.getV() with none and
// LuaAPI.getV(LuaAPI, 1) with two. Only the first form is accepted.
TEST_F(ScriptTest, LuaApiAnswersItsVersionOnlyAsAClassCall) {
    // Fatal on failure, because the next check reads the global that this script sets.
    ASSERT_TRUE(lua("v = LuaAPI:getV()"));
    EXPECT_EQ(global("v"), 5);
    EXPECT_FALSE(lua("v = LuaAPI.getV()"));
    EXPECT_NE(lastError.find("error in function 'getV'."), std::string::npos) << lastError;
    // The class is passed correctly here, so it is the extra argument that makes the call fail.
    // Too many arguments are refused with the same message as too few.
    EXPECT_FALSE(lua("v = LuaAPI.getV(LuaAPI, 1)"));
    EXPECT_NE(lastError.find("error in function 'getV'."), std::string::npos) << lastError;
}

// Feeds numbers from outside the published ranges to functions that take an enumerator. The
// scripts must still run to their end, which is why the calls sit inside ASSERT_TRUE: a bad number
// gives a log line or a fallback value, not a Lua error.
TEST_F(ScriptTest, ValuesFromScriptsOutsideTheListsAreLoggedNotRead) {
    // Has to be in place before the script runs, since the checks below look for lines written
    // during those calls.
    engine::LogCapture log;
    // The published events run from -1 to 23. So -1 is valid, 24 is one past the last, 99 is far
    // beyond it and -7 lies below the lowest. No log line is checked for -7 by its number; the
    // listener count below covers it.
    ASSERT_TRUE(lua("wait_event(-1) wait_event(24) wait_event(99) wait_event(-7)"));
    EXPECT_TRUE(log.contains("wait------------------------EVENT_TYPE_ANY"));
    EXPECT_TRUE(log.contains("wait------------------------EVENT_TYPE_UNKNOWN"));
    EXPECT_TRUE(log.contains("wait_event(99): no such event"));
    // Only the listener for any event is registered: nothing raises the others.
    ASSERT_EQ(EventManager::getInstance()->getListeners().size(), 1u);
    // The size check before this is fatal, so the index is valid. Together they show that of the
    // four calls only wait_event(-1) left a listener.
    EXPECT_EQ(EventManager::getInstance()->getListeners()[0]->event, EVENT_TYPE_ANY);

    // No hero at 0 or -1 and no building of the type: 0 and eBuildingStatus_unknown.
    ASSERT_TRUE(
        lua("a = get_hero_level(0) b = get_hero_level(-1) c = get_home_build_status(eBuildingBarracks)"
            " d = get_home_build_status(99)"));
    // The fallbacks differ by function. A missing hero has level 0, while a missing building gives
    // -1, because 0 already means eBuildingStatus_normal. eBuildingBarracks is a valid type (6)
    // with no such building present and 99 is no type at all, yet both give -1.
    EXPECT_EQ(global("a"), 0);
    EXPECT_EQ(global("b"), 0);
    EXPECT_EQ(global("c"), -1);
    EXPECT_EQ(global("d"), -1);
}

}  // namespace
