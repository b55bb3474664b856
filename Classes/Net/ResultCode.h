#pragma once
// Values of a reply's "result" that get a central reaction; 0 is success.

enum ResultCode {
    RESULT_OK = 0,
    RESULT_LACK_RESOURCE_1 = -7,
    RESULT_LACK_RESOURCE_2 = -8,
    RESULT_LACK_RESOURCE_3 = -9,
    RESULT_LACK_RUNE = -10,
    RESULT_STORAGE_FULL = -12,
    RESULT_NO_NOTICE = -16,
    RESULT_NO_ROOM = -24,
    RESULT_UNDER_ATTACK = -44,
    RESULT_RESTART_REQUIRED = -55,
    RESULT_SHOW_NOTICE = -81,
    RESULT_NOT_ENOUGH_WORKER = -89,
    RESULT_MAX_WORKERS = -90,
    RESULT_LACK_RESOURCE_4 = -93,
};
