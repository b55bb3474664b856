#pragma once
// Kinds and statuses of the home buildings, and the commands the home city sends about them.

#include "Net/NetCommands.h"

// Published to the tutorial script under these names.
enum BuildingType {
    eBuildingNew = -1,
    eBuildingMainCamp = 0,
    eBuildingHouses = 1,
    eBuildingStorage = 2,
    eBuildingGold = 3,
    eBuildingWaterCrystal = 4,
    eBuildingMagicCrystal = 5,
    eBuildingBarracks = 6,
    eBuildingSoldiersInstitute = 7,
    eBuildingLegionCamp = 8,
    eBuildingHeroHouse = 9,
    eBuildingWeaponsFactory = 10,
    eBuildingTypeTotalNum = 11,
};

inline bool isBuildingType(int kind) {
    return kind >= eBuildingMainCamp && kind < eBuildingTypeTotalNum;
}
// The three producers; each yields the resource of the same number minus 3.
inline bool isProducerType(int kind) {
    return kind == eBuildingGold || kind == eBuildingWaterCrystal || kind == eBuildingMagicCrystal;
}
// FinancesType of a producer's resource; -1 for any other kind.
inline int producerResource(int kind) {
    return isProducerType(kind) ? kind - eBuildingGold : -1;
}

enum BuildingStatus {
    eBuildingStatus_unknown = -1,
    eBuildingStatus_normal = 0,
    eBuildingStatus_create = 1,
    eBuildingStatus_update = 2,
    eBuildingStatus_lock = 3,
    eBuildingStatus_unlock = 4,
    eBuildingStatus_output = 5,
    eBuildingStatus_research = 6,
    eBuildingStatus_Product = 7,
    eBuildingStatus_application = 8,
};

enum HomeCityCommand {
    CMD_BUILDING_DETAIL = 1004,
    CMD_GET_MAIN_BUILDING_DETAIL = 1005,
    CMD_BUILDING_UPGRADE = 1006,
    CMD_BUILDING_SPEED_UP = 1007,
    CMD_BUILDING_CANCEL = 1008,
    CMD_COLLECT_RESOURCE = 1020,
    CMD_ARMY_GET_WELFARE = 1087,
    CMD_SUPPORT_SOLDIER_CDTIME = 1096,
    CMD_CHECK_HAVE_ARMY = 1097,
    CMD_MINE_GROUP_SUPPORT_INFO = 1098,
    CMD_GET_FIGHT_CONFIGURATION = 2002,
};

inline constexpr const char* kHomeBuildingInfoDialog = "HomeBuildingInfoDialog_new";
inline constexpr const char* kHeroListDialog = "HeroListDialog";
