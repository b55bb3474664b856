#pragma once
// One numbering for the states of every state machine in the game.

enum StateID {
    eStateNone = 0,

    // Home map
    eStateHomeMapScroll = 1,
    eStateHomeMapZoom = 2,

    // Home building
    eStateBuildingIdle = 3,
    eStateBuildingSelected = 4,
    eStateBuildingRelease = 5,
    eStateBuildingOutput = 6,
    eStateBuildingUpdate = 7,

    // Battle hero
    eStateHeroIdle = 10,
    eStateHeroMove = 11,
    eStateHeroAttack = 12,
    eStateHeroSkill = 13,
    eStateHeroDead = 14,
    eStateHeroCheer = 15,

    // Battle soldier
    eStateSoldierMove = 16,
    eStateSoldierAttack = 17,
    eStateSoldierDead = 18,
    eStateSoldierCheer = 19,
    eStateSoldierIdle = 20,

    // Skill
    eStateSkillIdle = 21,
    eStateSkillChant = 22,
    eStateSkillProcess = 23,
    eStateSkillRelease = 24,
    eStateSkillEnd = 25,

    // Boss
    eStateBossIdle = 26,
    eStateBossAttack = 27,
    eStateBossCheer = 28,
    eStateBossDead = 29,
    eStateBossRoar = 30,
    eStateBossDizzy = 31,

    // Battle building
    eStateBBuildingNormal = 32,
    eStateBBuildingDestroyed = 33,
};
