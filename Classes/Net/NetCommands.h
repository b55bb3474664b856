#pragma once
// Command ids the connection itself treats specially, and those more than one area sends.

enum NetCommand {
    CMD_LOGIN_ACCOUNT = 1,
    CMD_GAME_LOGIN = 6,
    CMD_PING = 7,
    CMD_PUSH_USER_STATE = 8,
    CMD_RECONNECT = 9,
    CMD_PUSH_RELOGIN = 10,
    CMD_ASK_BUILDING_LIST = 1003,
    CMD_CANCEL_SOLDIER = 1029,
    CMD_PUSH_NEW_TASK = 1072,
    CMD_PUSH_TASK_PROGRESS = 1073,
    CMD_NOTICE = 1075,
    CMD_ARMY_SEARCH = 1091,
    CMD_PUSH_CHARGE = 1105,
    CMD_PUSH_RESOURCES_BUY = 1107,
    CMD_QUE_NEXT = 1119,
    CMD_PUSH_WORLD_BOSS_RANK_REWARD = 2058,
    CMD_PUSH_CHAT = 3002,
};
