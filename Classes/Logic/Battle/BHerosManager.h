#pragma once
// The heroes of both sides in a battle. A hero that leaves the battle leaves a null slot, so the
// indices (the HUD's buttons) stay stable.

#include <vector>

#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/Hero.h"
#include "Utils/Singleton.h"

class BHerosManager : public Singleton<BHerosManager> {
  public:
    BHerosManager();
    virtual ~BHerosManager() = default;

    // Places a created hero on the side (its slot index is its button index).
    void addHero(int side, Hero* hero);
    const std::vector<Hero*>& getHeros(int side) const;
    Hero* getHeroByIndex(int side, int i) const;
    int getHerosTotalNum(int side) const;
    // Every slot of the side is empty (also when the side has no heroes).
    bool isAllHerosDead(int side) const;

    // Adds a passive skill's amount to the unit's attribute. A passive naming an attribute outside
    // the fifteen does nothing (logged). False when nothing was added.
    static bool applyPassiveAttribute(BattleObj* unit, const PassiveSkillDetailsInfo* passive);

    // Works only while the battle clock is shown: a hero whose HP ran out turns dead, and a dead
    // hero leaves the battle on the next frame.
    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    std::vector<Hero*> heros_[2];
};
