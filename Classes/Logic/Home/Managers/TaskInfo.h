#pragma once
// The player's current task: what it asks, its reward and its progress.

#include <json/value.h>

#include <string>
#include <vector>

class TaskInfo {
  public:
    // A task reply or a pushed new task. Only a "result" of 0 is taken; true when it was.
    bool setTaskInfo(const Json::Value& value);
    // No task: after its reward was claimed.
    void ClearTaskInfo();

    long long id = -1;  // negative: no task
    std::string mid;
    std::string name;
    std::string dec;
    std::vector<int> reward;  // gold, crystal, magic crystal, rune
    int heroSoul = -1;        // hero type of the soul-stone reward
    int soulCount = -1;
    int complated = -1;  // progress
    int target = -1;     // progress needed
};
