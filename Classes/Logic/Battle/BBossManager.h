#pragma once
// The boss of a world-boss battle: its table row, the unit and the fight time left.

#include "Logic/Battle/Boss.h"
#include "Utils/Singleton.h"

class BBossManager : public Singleton<BBossManager> {
  public:
    BBossManager();
    virtual ~BBossManager() = default;

    // Selects the row of the id (none when absent).
    void setBossInfo(long long id);
    BBossInfo* getBossInfo() const { return info_; }
    Boss* getBoss() const { return boss_; }
    // Takes a created boss (the map layer creates it from the row's look).
    void setBoss(Boss* boss) { boss_ = boss; }

    void setBossRemainTime(float seconds) { remain_ = seconds; }
    float getBossRemainTime() const { return remain_; }

    // The boss's frame, then the fight time goes down, held at 0.
    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    BBossInfo* info_ = nullptr;
    Boss* boss_ = nullptr;
    float remain_ = 0;
};
