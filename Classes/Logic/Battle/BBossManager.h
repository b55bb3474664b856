#pragma once
// The boss of a world-boss battle: its table row, the unit and the fight time left.

#include "Logic/Battle/Boss.h"
#include "Utils/Singleton.h"
#include "engine/Ref.h"

class BBossManager : public Singleton<BBossManager> {
  public:
    BBossManager();
    virtual ~BBossManager() = default;

    // Selects the row of the id (none when absent).
    void setBossInfo(long long id);
    // The world boss's hit points left (from its last state reply) become the row's current hit
    // points, which the boss starts from; held within 0 and the row's maximum.
    void setBossCurrentHp(long long hp);
    BBossInfo* getBossInfo() const { return info_; }
    Boss* getBoss() const { return boss_.get(); }
    // Takes a boss created elsewhere (tests build one from their own look).
    void setBoss(Boss* boss) { boss_ = boss; }

    // Creates the boss from the row and the look of its type, once; without either there is no
    // boss and the battle runs on without one.
    void createBoss();
    // Battle layer 0 at z 800, at the right end of the layer on ground lane 1.
    void addBossToMap();

    void setBossRemainTime(float seconds) { remain_ = seconds; }
    float getBossRemainTime() const { return remain_; }

    // The boss's frame, then the fight time goes down, held at 0.
    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    BBossInfo* info_ = nullptr;
    // Observed: the battle layer owns the boss once it is on the map.
    engine::WeakRef<Boss> boss_;
    // Holds a created boss until it is on the map.
    engine::RefPtr<Boss> created_;
    float remain_ = 0;
};
