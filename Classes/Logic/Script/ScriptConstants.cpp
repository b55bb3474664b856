/*
 * Builds a read-only table that pairs names with numbers under a group name, and hands it out as a
 * span. Most entries go through SC, which takes both the text and the number from one enumerator
 * of the game's own enums; GUIDEDATA and DIALOG_BUT go through SN, where the number is written by
 * hand. The table is put together at compile time, so there is nothing to initialise or free, and
 * no other call has to come before scriptConstants().
 */
#include "Logic/Script/ScriptConstants.h"

#include <array>

#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BattleTypes.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/HeroInfo.h"
#include "Logic/Home/Managers/SoldiersManager.h"

namespace {

// The name is the enumerator's own spelling, so a renamed enumerator fails to compile here.
#define SC(group, e) \
    ScriptConstant { \
        group, #e, e \
    }
// Groups whose enumerators are only ever numbers for the script and the screens that answer it.
#define SN(group, e, v) \
    ScriptConstant {    \
        group, #e, v    \
    }

// Each row is group, name, number: SC("BattleType", ePveBattleType) becomes "BattleType",
// "ePveBattleType" and that enumerator's value. Renumbering an enum therefore changes its SC rows
// on the next build, while SN numbers stay put until edited here. A number has meaning only inside
// its group: 4 is GUIDEDATA_COLLECT_RES under GUIDEDATA and COMMON_BUT_YES under DIALOG_BUT. The
// group cannot be worked out from the name either, as COMMON_BUT_NO and DIALOG_TASK_BG show. The
// None and TotalNum rows sit among the others, so code that walks a group meets them too.
constexpr std::array kConstants = {
    SC("EVENT_TYPE", EVENT_TYPE_ANY),
    SC("EVENT_TYPE", EVENT_TYPE_DIALOG_SHOW),
    SC("EVENT_TYPE", EVENT_TYPE_DIALOG_CLOSE),
    SC("EVENT_TYPE", EVENT_TYPE_REQ_CMD_NAME),
    SC("EVENT_TYPE", EVENT_TYPE_REQ_CMD_CAMP),
    SC("EVENT_TYPE", EVENT_TYPE_ENTER_BATTLE_SCENE),
    SC("EVENT_TYPE", EVENT_TYPE_BATTLE_END),
    SC("EVENT_TYPE", EVENT_TYPE_MAP_MOVE_END),
    SC("EVENT_TYPE", EVENT_TYPE_PRESS_OBJECT),
    SC("EVENT_TYPE", EVENT_TYPE_BUILD_UPDATE_COMPLETE),
    SC("EVENT_TYPE", EVENT_TYPE_REQ_SOLDIER_CREATE),
    SC("EVENT_TYPE", EVENT_TYPE_SOLDIER_PRODUCT_COMPLETE),
    SC("EVENT_TYPE", EVENT_TYPE_REQ_HERO_UPLEVEL),
    SC("EVENT_TYPE", EVENT_TYPE_PK_ACTION_END),
    SC("EVENT_TYPE", EVENT_TYPE_REQ_HERO_CONFIG),
    SC("EVENT_TYPE", EVENT_TYPE_PRESS_GUIDE),
    SC("EVENT_TYPE", EVENT_TYPE_REQ_BUILD_UPDATE),
    SC("EVENT_TYPE", EVENT_TYPE_DESTORY_BUILD),
    SC("EVENT_TYPE", EVENT_TYPE_SOLDIERS_CD_LIST),
    SC("EVENT_TYPE", EVENT_TYPE_IN_ATK_RANGE),
    SC("EVENT_TYPE", EVENT_TYPE_STORY_OVER),
    SC("EVENT_TYPE", EVENT_TYPE_TOUCH_MOVE_RIGHT),
    SC("EVENT_TYPE", EVENT_TYPE_TOUCH_MOVE_LEFT),
    SC("EVENT_TYPE", EVENT_TYPE_HERO_SKILL_END),
    SC("EVENT_TYPE", EVENT_TYPE_UNLOCK_HERO_END),

    SC("POS_TYPE", POS_TYPE_NONE),
    SC("POS_TYPE", POS_TYPE_HOME_BUILDING),
    SC("POS_TYPE", POS_TYPE_BATTLE_BUILDING_OUR),
    SC("POS_TYPE", POS_TYPE_BATTLE_BUILDING_ENEMY),
    SC("POS_TYPE", POS_TYPE_DIALOG_BUILDINFO),
    SC("POS_TYPE", POS_TYPE_DIALOG_COMMON),
    SC("POS_TYPE", POS_TYPE_SCROLLVIEW_SOLDIER_PRODUCT),
    SC("POS_TYPE", POS_TYPE_DIALOG_SOLDIER_PRODUCT),
    SC("POS_TYPE", POS_TYPE_SCROLLVIEW_HERO_LIST),
    SC("POS_TYPE", POS_TYPE_DIALOG_HEROINFO),
    SC("POS_TYPE", POS_TYPE_DIALOG_HEROLIST),
    SC("POS_TYPE", POS_TYPE_LAYER_HOME_UI),
    SC("POS_TYPE", POS_TYPE_LAYER_PVE_UI),
    SC("POS_TYPE", POS_TYPE_NODE_PVE),
    SC("POS_TYPE", POS_TYPE_DIALOG_PVE_INFO),
    SC("POS_TYPE", POS_TYPE_SCROLLVIEW_HERO_CONFIG),
    SC("POS_TYPE", POS_TYPE_SCROLLVIEW_SOLDIER_CONFIG),
    SC("POS_TYPE", POS_TYPE_DIALOG_CONFIG),
    SC("POS_TYPE", POS_TYPE_HOME_MAP),
    SC("POS_TYPE", POS_TYPE_BATTLE_MAP),
    SC("POS_TYPE", POS_TYPE_BATTLE_HERO),
    SC("POS_TYPE", POS_TYPE_BATTLE_SOLDIER),
    SC("POS_TYPE", POS_TYPE_LAYER_BATTLE_UI_SKILL),
    SC("POS_TYPE", POS_TYPE_LAYER_BATTLE_UI_SOLDIER),
    SC("POS_TYPE", POS_TYPE_BATTLE_MAP_MOVE),
    SC("POS_TYPE", POS_TYPE_BATTLE_HERO_OUR),

    SN("GUIDEDATA", GUIDEDATA_SOLDIER_PRODUCT, 0),
    SN("GUIDEDATA", GUIDEDATA_HERO_LVUP, 1),
    SN("GUIDEDATA", GUIDEDATA_EQUIP_BUY, 2),
    SN("GUIDEDATA", GUIDEDATA_EQUIP_UPDATE, 3),
    SN("GUIDEDATA", GUIDEDATA_COLLECT_RES, 4),
    SN("GUIDEDATA", GUIDEDATA_TASK_TIP, 5),
    SN("GUIDEDATA", GUIDEDATA_PVE_4, 6),

    SN("DIALOG_BUT", DIALOG_BUT_CREATE, 0),
    SN("DIALOG_BUT", DIALOG_BUT_UPDATE, 1),
    SN("DIALOG_BUT", DIALOG_BUT_SPEED, 2),
    SN("DIALOG_BUT", DIALOG_BUT_USE, 3),
    SN("DIALOG_BUT", COMMON_BUT_YES, 4),
    SN("DIALOG_BUT", COMMON_BUT_NO, 5),
    SN("DIALOG_BUT", DIALOG_BUT_CLOSE, 6),
    SN("DIALOG_BUT", DIALOG_BUT_PK, 7),
    SN("DIALOG_BUT", DIALOG_BUT_PVE, 8),
    SN("DIALOG_BUT", DIALOG_BUT_NEXT, 9),
    SN("DIALOG_BUT", DIALOG_TASK_BG, 10),

    SC("BATTLE_PASUE", BATTLE_PASUE_NONE),
    SC("BATTLE_PASUE", BATTLE_PASUE_OUR),
    SC("BATTLE_PASUE", BATTLE_PASUE_ENEMY),
    SC("BATTLE_PASUE", BATTLE_PASUE_ALL),

    SC("BuildingType", eBuildingNew),
    SC("BuildingType", eBuildingMainCamp),
    SC("BuildingType", eBuildingHouses),
    SC("BuildingType", eBuildingStorage),
    SC("BuildingType", eBuildingGold),
    SC("BuildingType", eBuildingWaterCrystal),
    SC("BuildingType", eBuildingMagicCrystal),
    SC("BuildingType", eBuildingBarracks),
    SC("BuildingType", eBuildingSoldiersInstitute),
    SC("BuildingType", eBuildingLegionCamp),
    SC("BuildingType", eBuildingHeroHouse),
    SC("BuildingType", eBuildingWeaponsFactory),
    SC("BuildingType", eBuildingTypeTotalNum),

    SC("BuildingStatus", eBuildingStatus_unknown),
    SC("BuildingStatus", eBuildingStatus_normal),
    SC("BuildingStatus", eBuildingStatus_create),
    SC("BuildingStatus", eBuildingStatus_update),
    SC("BuildingStatus", eBuildingStatus_lock),
    SC("BuildingStatus", eBuildingStatus_unlock),
    SC("BuildingStatus", eBuildingStatus_output),
    SC("BuildingStatus", eBuildingStatus_research),
    SC("BuildingStatus", eBuildingStatus_Product),
    SC("BuildingStatus", eBuildingStatus_application),

    SC("HeroType", eHeroNone),
    SC("HeroType", eHeroSworder1),
    SC("HeroType", eHeroManager),
    SC("HeroType", eHeroWomanKiller),
    SC("HeroType", eHeroWomanMage),
    SC("HeroType", eHeroAxesHander),
    SC("HeroType", eHeroFlyCutter),
    SC("HeroType", eHeroSliceCutter),
    SC("HeroType", eHeroNinja),
    SC("HeroType", eHeroHandKnifer),
    SC("HeroType", eHeroBigSworder),
    SC("HeroType", eHeroCannoneer),
    SC("HeroType", eHeroNinjaCutter),
    SC("HeroType", eHeroLighter),
    SC("HeroType", eHeroFooter),
    SC("HeroType", eHeroLamper),
    SC("HeroType", eHeroSworder2),
    SC("HeroType", eHeroSticker),
    SC("HeroType", eHeroBlowArrower),
    SC("HeroType", eHeroThrower),
    SC("HeroType", eHeroFireBallHander),
    SC("HeroType", eHeroTypeTotalNum),

    SC("SoldierType", eSoldierNone),
    SC("SoldierType", eSoldierFoot),
    SC("SoldierType", eSoldierHunter),
    SC("SoldierType", eSoldierFlyMonster),
    SC("SoldierType", eSoldierDemoMan),
    SC("SoldierType", eSoldierRider),
    SC("SoldierType", eSoldierMage),
    SC("SoldierType", eSoldierClergy),
    SC("SoldierType", eSoldierFlyDragon),
    SC("SoldierType", eSoldierTypeTotalNum),

    SC("BattleBuildingType", eBattleBuildingNone),
    SC("BattleBuildingType", eBattleBuildingCamp),
    SC("BattleBuildingType", eBattleBuildingWall),
    SC("BattleBuildingType", eBattleBuildingStorage),
    SC("BattleBuildingType", eBattleBuildingArmyGroup),
    SC("BattleBuildingType", eBattleBuildingTypeTotalNum),

    SC("BattleGroupType", eBattleGroupNone),
    SC("BattleGroupType", eBattleGroupOur),
    SC("BattleGroupType", eBattleGroupEnemy),
    SC("BattleGroupType", eBattleGroupTypeTotalNum),

    SC("BattleType", eNullBattleType),
    SC("BattleType", ePvpBattleType),
    SC("BattleType", ePveBattleType),
    SC("BattleType", eWorldBossBattleType),
};

#undef SC
#undef SN

// The twelve groups, in table order, add up as 25 + 26 + 7 + 11 + 4 + 13 + 10 + 22 + 10 + 6 + 4 +
// 4 = 142. Adding or dropping a row stops the build until this number is changed as well; one more
// soldier row, say, gives 143. Only the count is checked: a row swapped for another, or filed
// under a different group, still compiles, so compare the rows themselves when the table changes.
static_assert(kConstants.size() == 142, "the script's constant set");

}  // namespace

// The span points straight at the static table and copies nothing, so it stays valid for the whole
// run and callers may keep it. Its elements are const, which leaves the table above as the one
// place to change a constant. Rows come in the order written there, so a lookup has to compare
// group and name and must not use a constant's number as an index: index 0 is EVENT_TYPE_ANY, and
// index 51, after 25 EVENT_TYPE and 26 POS_TYPE rows, is GUIDEDATA_SOLDIER_PRODUCT, whose number
// is 0.
std::span<const ScriptConstant> scriptConstants() {
    return kConstants;
}
