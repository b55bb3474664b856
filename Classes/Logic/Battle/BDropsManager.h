#pragma once
// The water-crystal drops of a battle: one made per enemy soldier and enemy hero before the
// battle, handed out as enemy units leave, timed while they lie and collected after a second.
// The drops are children of the battle layer; the manager keeps the spare ones alive until they
// are on the map and only observes the active ones.

#include <vector>

#include "Logic/Battle/Drop.h"
#include "Utils/Singleton.h"
#include "engine/Ref.h"

class BDropsManager : public Singleton<BDropsManager> {
  public:
    BDropsManager();
    virtual ~BDropsManager() = default;

    // As many spare drops as the enemy has soldiers in its line-up, then one per enemy hero.
    void createDropsList();
    void addDropsToMap();
    // The last spare drop, placed on the departing unit and falling; null when none is left.
    Drop* popDrop(BattleObj* unit);
    // Where the unit managers hand over a departing enemy hero or soldier, before it leaves the
    // battle layer: it leaves a drop carrying its crystal. Our units and army support soldiers
    // leave none.
    Drop* leaveDropForUnit(BattleObj* unit);

    // Only while the battle clock runs: lying drops age and those that lay a second are collected.
    void update(float dt);
    void pauseAll();
    void resumeAll();

    std::vector<Drop*> getUnDrops() const;
    std::vector<Drop*> getActiveDrops() const;

  private:
    std::vector<engine::RefPtr<Drop>> spare_;
    std::vector<engine::WeakRef<Drop>> active_;
};
