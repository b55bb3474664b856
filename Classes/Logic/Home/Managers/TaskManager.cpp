/*
 * Holds the home screen's current task: a reply fills it, progress pushes advance it and a claim
 * resets it. An id below 0 means no task, and both the progress push and the completion test check
 * this first.
 */
#include "Logic/Home/Managers/TaskManager.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/UserManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "platform/Analytics.h"

GAME_JOIN_RESET("TaskManager", [] { Singleton<TaskManager>::release(); });
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("TaskManager", [] { Singleton<TaskManager>::release(); });

bool TaskInfo::setTaskInfo(const Json::Value& value) {
    using namespace JsonAccess;
    // A reply without "result" reads -1 and is refused like an error, before any field is written,
    // so the previous task stays intact.
    const int result = getInt(value, "result", -1);
    if (result != 0) {
        gLogf(eLogJson, "FAILED @ [Task] task reply with result {} ignored", result);
        return false;
    }
    id = getInt64(value, "id");
    mid = getString(value, "mid");
    name = getString(value, "name");
    dec = getString(value, "dec");
    reward.clear();
    for (const Json::Value& r : getArray(value, "reward")) reward.push_back(toInt(r));
    heroSoul = getInt(value, "heroSoul");
    soulCount = getInt(value, "soulCount");
    complated = getInt(value, "complated");
    target = getInt(value, "target");
    if (UserManager::getInstance()->isOuterNet())
        TDCCMission::onBegin(fmt::format("任务Mid＝{}_Id＝{}", mid, id));
    return true;
}

void TaskInfo::ClearTaskInfo() {
    *this = TaskInfo();
}

bool TaskManager::setTaskProgressByJson(const Json::Value& push) {
    // The test for a negative id comes first because a push without "id" reads -1, which would
    // otherwise match a cleared task.
    if (task.id < 0 || JsonAccess::getInt64(push, "id", -1) != task.id) return false;
    task.complated = JsonAccess::getInt(push, "complated");
    shownProgress = task.complated;
    return true;
}
