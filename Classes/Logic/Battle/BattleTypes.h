#pragma once
// Numberings shared by the battle's units, rules and screens.

enum BattleGroupType {
    eBattleGroupNone = -1,
    eBattleGroupOur = 0,
    eBattleGroupEnemy = 1,
    eBattleGroupTypeTotalNum = 2,
};

// A side number from data or a caller that can index the per-side lists.
inline bool isBattleSide(int side) {
    return side == eBattleGroupOur || side == eBattleGroupEnemy;
}

enum BattleObjType {
    eBattleObjNone = -1,
    eBattleObjHeroLand = 0,
    eBattleObjHeroSky = 1,
    eBattleObjSoldierLand = 2,
    eBattleObjSoldierSky = 3,
    eBattleObjUnused = 4,
    eBattleObjBuilding = 5,
    eBattleObjBoss = 6,
};

enum BattleDirection {
    eBattleDirectionNone = 0,
    eBattleDirectionRight = 1,
    eBattleDirectionLeft = -1,
};

enum SkillDirection {
    eSkillDirectionNone = 0,
    eSkillDirectionRight = 1,
    eSkillDirectionLeft = -1,
};

enum AttriType {
    eAttriHP = 0,
    eAttriAtk = 1,
    eAttriDef = 2,
    eAttriMagicResist = 3,
    eAttriAbilityPower = 4,
    eAttriCriticalChance = 5,
    eAttriLifeSteal = 6,
    eAttriSpellVamp = 7,
    eAttriArmorPenetration = 8,
    eAttriMagicPenetration = 9,
    eAttriAttackSpeed = 10,
    eAttriPercentDamage = 11,
    eAttriSpeSkillCD = 12,
    eAttriDerSkill1CD = 13,
    eAttriDerSkill2CD = 14,
    eAttriTypeTotalNum = 15,
    // The player-state spellings of the first three.
    eAttriHp = eAttriHP,
    eAttriAttack = eAttriAtk,
    eAttriDefend = eAttriDef,
};

enum SkillManifestationType {
    eSkillManiNone = -1,
    eSkillManiGeneral = 0,
    eSkillManiSpecial = 1,
    eSkillManiDerived1 = 2,
    eSkillManiDerived2 = 3,
};

enum UnitSiteKind {
    eUnitSiteNone = -1,
    eUnitSiteLand = 0,
    eUnitSiteSky = 1,
    eUnitSiteBoth = 2,  // target site kind only
};

enum BattleBuildingType {
    eBattleBuildingNone = -1,
    eBattleBuildingCamp = 0,
    eBattleBuildingWall = 1,
    eBattleBuildingStorage = 2,
    eBattleBuildingArmyGroup = 3,
    eBattleBuildingTypeTotalNum = 4,
};

enum BATTLE_PASUE {
    BATTLE_PASUE_NONE = 0,
    BATTLE_PASUE_OUR = 1,
    BATTLE_PASUE_ENEMY = 2,
    BATTLE_PASUE_ALL = 3,
};

enum BMapLayerType {
    eBMapLayerBattle = 0,
    eBMapLayerVision = 1,
    eBMapLayerMiddle = 2,
    eBMapLayerShort = 3,
    eBMapLayerTotalNum = 4,
};

// Buff kinds ("typeId" of a buff detail).
enum BuffKind {
    eBuffNone = -1,
    eBuffCantTurn = 0,
    eBuffBleed = 1,
    eBuffRegenerate = 2,
    eBuffChaos = 3,
    eBuffImmune = 4,
    eBuffSilence = 5,
    eBuffStun = 6,
    eBuffDamageUp = 7,
    eBuffBeatBack = 8,
    eBuffKindTotalNum = 9,
};

// Battle results.
enum BattleResult {
    eBattleResultNone = 0,
    eBattleResultWin = 1,
    eBattleResultLose = 2,
};

// The battle kinds as the battle reads them; the process-wide value lives with the player state.
enum BattleKind {
    eBattleKindNone = -1,
    eBattleKindRaid = 0,
    eBattleKindCampaign = 1,
    eBattleKindWorldBoss = 2,
};
