#pragma once
// The current task of the home screen, the progress shown for it and whether a reward claim
// waits for its answer (pushed new tasks wait in the connection's queue meanwhile).

#include <json/value.h>

#include "Logic/Home/Managers/TaskInfo.h"
#include "Utils/Singleton.h"

class TaskManager : public Singleton<TaskManager> {
  public:
    TaskInfo& getCurTask() { return task; }

    int getShownProgress() const { return shownProgress; }
    void setShownProgress(int progress) { shownProgress = progress; }

    bool isClaimPending() const { return claimPending; }
    void setClaimPending(bool pending) { claimPending = pending; }

    // A progress push: taken when its "id" is the current task's; true when taken.
    bool setTaskProgressByJson(const Json::Value& push);
    // The current task's progress has reached its target.
    bool isTaskComplete() const { return task.id >= 0 && task.complated == task.target; }

  private:
    TaskInfo task;
    int shownProgress = -1;
    bool claimPending = false;
};
