#pragma once
// Values for the whole process: the type of the battle being prepared or played, and the
// campaign map's positions.

#include "Utils/Singleton.h"

enum BattleType {
    eNullBattleType = -1,
    ePvpBattleType = 0,
    ePveBattleType = 1,
    eWorldBossBattleType = 2,
};

class GlobleManager : public Singleton<GlobleManager> {
  public:
    GlobleManager() = default;
    virtual ~GlobleManager() = default;

    void setBattleType(BattleType type) { battleType = type; }
    BattleType getBattleType() const { return battleType; }

    // Index of the chosen level in the campaign level list; written by the campaign screens.
    int m_curPVELevel = 0;
    int getCurPVELevel() const { return m_curPVELevel; }
    void setCurPVELevel(int level) { m_curPVELevel = level; }

    // The furthest open level: each open level node writes its id while the map is built, so the
    // last one wins.
    int getMaxOpenPVELevel() const { return maxOpenPVELevel; }
    void setMaxOpenPVELevel(int level) { maxOpenPVELevel = level; }

    // Set when a campaign battle ends; the campaign map clears it once it has been shown again.
    bool isShowPVEAfterBattle() const { return showPVEAfterBattle; }
    void setShowPVEAfterBattle(bool flag) { showPVEAfterBattle = flag; }

  private:
    BattleType battleType = eNullBattleType;
    int maxOpenPVELevel = 0;
    bool showPVEAfterBattle = false;
};
