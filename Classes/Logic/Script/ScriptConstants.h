#pragma once
// The integer globals the tutorial script reads: every enumerator it may name, in twelve groups,
// with the client's values. The battle's lookup kinds for targets are declared here because only
// the script host and the screens answering it use them.

#include <span>

enum POS_TYPE {
    POS_TYPE_NONE = -1,
    POS_TYPE_HOME_BUILDING = 0,
    POS_TYPE_BATTLE_BUILDING_OUR = 1,
    POS_TYPE_BATTLE_BUILDING_ENEMY = 2,
    POS_TYPE_DIALOG_BUILDINFO = 3,
    POS_TYPE_DIALOG_COMMON = 4,
    POS_TYPE_SCROLLVIEW_SOLDIER_PRODUCT = 5,
    POS_TYPE_DIALOG_SOLDIER_PRODUCT = 6,
    POS_TYPE_SCROLLVIEW_HERO_LIST = 7,
    POS_TYPE_DIALOG_HEROINFO = 8,
    POS_TYPE_DIALOG_HEROLIST = 9,
    POS_TYPE_LAYER_HOME_UI = 10,
    POS_TYPE_LAYER_PVE_UI = 11,
    POS_TYPE_NODE_PVE = 12,
    POS_TYPE_DIALOG_PVE_INFO = 13,
    POS_TYPE_SCROLLVIEW_HERO_CONFIG = 14,
    POS_TYPE_SCROLLVIEW_SOLDIER_CONFIG = 15,
    POS_TYPE_DIALOG_CONFIG = 16,
    POS_TYPE_HOME_MAP = 17,
    POS_TYPE_BATTLE_MAP = 18,
    POS_TYPE_BATTLE_HERO = 19,
    POS_TYPE_BATTLE_SOLDIER = 20,
    POS_TYPE_LAYER_BATTLE_UI_SKILL = 21,
    POS_TYPE_LAYER_BATTLE_UI_SOLDIER = 22,
    POS_TYPE_BATTLE_MAP_MOVE = 23,
    POS_TYPE_BATTLE_HERO_OUR = 24,
};

struct ScriptConstant {
    const char* group;
    const char* name;
    int value;
};

// All 142, group by group, each group in value order.
std::span<const ScriptConstant> scriptConstants();
