#pragma once
// The heroes of both sides in a battle: the battle hero records received before it, the units
// built from them, and the attributes of every unit computed once from the tables, the heroes'
// passive skills and their equipment. A hero that leaves the battle leaves a null slot, so the
// indices (the HUD's buttons) stay stable.

#include <json/value.h>

#include <memory>
#include <vector>

#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Home/Managers/HeroInfo.h"
#include "Utils/Singleton.h"

class BHerosManager : public Singleton<BHerosManager> {
  public:
    // One record per hero button.
    static constexpr int kMaxHeroSlots = 3;

    BHerosManager();
    virtual ~BHerosManager();

    // ---- records, before the battle
    // Replaces the side's records with one per non-zero "id" of "heros" (at most three; more are
    // dropped with a log line).
    void initBattleHero(const Json::Value& reply, int side);
    // A hero detail reply ("hid") fills the first record of either side with that id.
    void setHeroInfoByJson(const Json::Value& reply);
    // Enemy records of a campaign level, from "heroList" and the enemy hero table.
    void initEnemyBattleHeros_PVE(const Json::Value& reply);
    // Appends a record the caller filled (tests, the scripted first battle); false when full.
    bool addBattleHeroInfo(int side, std::unique_ptr<HeroInfo> record);
    HeroInfo* getBattleHeroInfoByIndex(int side, int i) const;
    int getBattleHeroSizeByType(int side) const;

    // The final fifteen attributes of every hero record and soldier record of both sides.
    void countAttriAndSetToBattlObj(bool enemyFromCampaignTables);

    // ---- units
    // Builds the side's units from its records (look row, record, id, side, button index).
    void createHerosList(int side);
    // Puts every hero on the battle layer: drawing order by button, y on its lane, x at its camp
    // (ours), the layer's right end (enemy) or half its width (world boss).
    void addHerosToMap();
    // Every hero sets off (when "ReadyGo" ends).
    void bothOurAndEnemyHerosStartGo();
    // x of the side's first hero; false when the side has none.
    bool getHeroPos(int& x, int side) const;
    void resumeOurHeroByIndex(int i);

    // Places a created hero on the side (its slot index is its button index).
    void addHero(int side, Hero* hero);
    // Asked by every target search.
    const std::vector<Hero*>& getHeros(int side) const {
        return isBattleSide(side) ? heros_[side] : kNoHeros;
    }
    Hero* getHeroByIndex(int side, int i) const;
    int getHerosTotalNum(int side) const;
    // Every slot of the side is empty (also when the side has no heroes).
    bool isAllHerosDead(int side) const;
    const std::vector<long long>& getDeadHeroIDs(int side) const;
    int getEnemyAllHerosWaterCrystalNum() const { return enemyCrystal_; }

    // Queues a hero for removal in the next update; an index already queued is queued once.
    void addDeleteHeroIndex(int side, int index);

    // Adds a passive skill's amount to the unit's attribute. A passive naming an attribute outside
    // the fifteen does nothing (logged). False when nothing was added.
    static bool applyPassiveAttribute(BattleObj* unit, const PassiveSkillDetailsInfo* passive);

    // Works only while the battle clock is shown: heroes step, a hero whose HP ran out turns dead,
    // and the queued heroes leave the battle.
    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    void removeQueued(int side);

    std::vector<std::unique_ptr<HeroInfo>> records_[2];
    static inline const std::vector<Hero*> kNoHeros;
    std::vector<Hero*> heros_[2];
    std::vector<int> removals_[2];
    std::vector<long long> deadIds_[2];
    int enemyCrystal_ = 0;
};
