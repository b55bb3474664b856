#pragma once
// The player's resource amounts and their caps, the worker cap and the price of the next worker.
// Every write of a shown kind refreshes the home HUD at once, through the hook the HUD installs
// while it exists. Main thread only.

#include <functional>
#include <map>

#include "Logic/Home/Managers/FinancesType.h"
#include "Utils/Singleton.h"

class FinancesManager : public Singleton<FinancesManager> {
  public:
    static constexpr int kDefaultCap = 999999999;
    static constexpr int kMagicCrystalCap = 999;

    FinancesManager();
    virtual ~FinancesManager();

    // Kinds outside 0-11 log "type is out of range" and read 0.
    int getResouceNum(int type) const;
    int getResouceMax(int type) const;

    // Stores the amount clamped into [0, cap]; refreshes the HUD for every kind but population.
    void setResouceNum(int type, int value);
    // Stores max(max, 0) as the cap; the amount is not clamped again until its next write.
    void setResouceMaxNum(int type, int max);
    // Adds delta, clamped. Kind 4 also adds to the soul stones of the owned hero of heroType,
    // kind 9 turns that hero from status 0 to owned; the HUD is refreshed for 0-3, 6, 7 and 11.
    void setResouceNumEx(int type, int delta, int heroType);
    void judgeResRange(int type);

    int getMaxWoker() const { return maxWorker; }
    void setMaxWorker(int value) { maxWorker = value; }
    int getNextWorkerCost() const { return nextWorkerCost; }
    void setNextWorkerCost(int value) { nextWorkerCost = value; }

    int getFightValue() const;
    // Shown on the HUD and stored in the profile; without a HUD nothing happens.
    void setFightValue(int value);

    // What the home HUD offers while it exists. updateResValue gets the kind and the change of
    // its amount (new minus old), so stamina reaches the HUD as the amount added.
    struct HudHook {
        std::function<void(FinancesType type, int change)> updateResValue;
        std::function<void(int value)> refreshFightValue;
    };
    // The HUD installs its hook on entry and an empty one on exit.
    static void setHudHook(HudHook hook);
    static bool hasHud();

  private:
    bool checkType(int type) const;
    void refreshHud(int type, int change) const;

    std::map<FinancesType, int> amounts;
    std::map<FinancesType, int> caps;
    int maxWorker = 0;
    int nextWorkerCost = 0;
};
