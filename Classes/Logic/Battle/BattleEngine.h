#pragma once
// The rule book and clock of the running battle: the clock per battle type, the result (decided
// once), the tutorial switches, auto battle, the world-boss damage bonus and the side held still;
// and the rules every unit calls: damage and healing, target searches, explosion collection, the
// boss's collectors, loot and screen shake. Released with the battle scene, so every battle starts
// from the initial values.

#include <cstdint>
#include <string>
#include <vector>

#include "Logic/Battle/BattleTypes.h"
#include "Utils/Singleton.h"

class BattleObj;
class BattleBuilding;
class SkillObj;
class Hero;
class Soldier;
struct BBossInfo;

class BattleEngine : public Singleton<BattleEngine> {
  public:
    BattleEngine();
    virtual ~BattleEngine();

    // ---- running and clock
    // Seeds the battle's random source once per battle (with the seed set before, else a fresh
    // one from the shared generator). The battle scene calls it before the map's first draw.
    void seedRandom();
    // Starts the battle, seeding it first when that was not done yet.
    void start();
    void stop() { running_ = false; }
    bool isRuning() const { return running_; }
    // The seed of the next start(); a replay sets the recorded one.
    void setRandomSeed(uint64_t seed) {
        seed_ = seed;
        seedSet_ = true;
        seeded_ = false;
    }
    uint64_t getRandomSeed() const { return seed_; }

    void initBattleTime();
    void setBattleTimeExist(bool exist);
    bool isBattleTimeExist() const { return timeExist_; }
    void setBattleTime(float seconds);
    float getBattleTime() const { return timeExist_ ? battleTime_ : 0.0f; }
    void startBattleTime() { counting_ = true; }
    void pauseBattleTime() { counting_ = false; }
    bool isBattleTimeCounting() const { return counting_; }
    float getTotalTimes() const { return totalTimes_; }

    // ---- frame and result
    void update(float dt);
    void procOurBattleResult(bool quit);
    int getBattleResult() const { return result_; }
    bool isGroupTypeWin(int side) const {
        return (result_ == eBattleResultWin && side == eBattleGroupOur) ||
               (result_ == eBattleResultLose && side == eBattleGroupEnemy);
    }
    void setAlreadySentBattleResult(bool sent) { resultSent_ = sent; }
    bool isAlreadySentBattleResult() const { return resultSent_; }

    // ---- switches
    void setPauseBattle(int held) { held_ = held; }
    int getPauseBattle() const { return held_; }
    void setTeachListenRange(int range) { listenRange_ = range; }
    int getTeachListenRange() const { return listenRange_; }
    void setAtkEnemy(bool on) { atkEnemy_ = on; }
    bool getAtkEnemy() const { return atkEnemy_; }
    void setAtkWall(bool on) { atkWall_ = on; }
    bool getAtkWall() const { return atkWall_; }
    void setAtkStore(bool on) { atkStore_ = on; }
    bool getAtkStore() const { return atkStore_; }
    void setCanDead(bool on) { canDead_ = on; }
    bool getCanDead() const { return canDead_; }
    void setCanPressSkill(bool on) { canPressSkill_ = on; }
    bool getCanPressSkill() const { return canPressSkill_; }
    void setCanColdSkill(bool on) { canColdSkill_ = on; }
    bool getCanColdSkill() const { return canColdSkill_; }
    void setCanPressSoldier(bool on) { canPressSoldier_ = on; }
    bool getCanPressSoldier() const { return canPressSoldier_; }
    void setAutoBattleExist(bool on) { autoExist_ = on; }
    bool isAutoBattleExist() const { return autoExist_; }
    void setAutoBattle(bool on) { auto_ = on; }
    bool getAutoBattle() const { return auto_; }
    void setDamageAdditionPercent(float p) { damageBonus_ = p; }
    float getDamageAdditionPercent() const { return damageBonus_; }

    // ---- damage and healing
    int calculateDamage(BattleObj* attacker, BattleObj* target, int manifestation);
    // The damage step of a released skill over the units its explosion listed, in list order.
    void damageTargetsOfSkill(SkillObj* skill, const std::vector<BattleObj*>& targets);
    void calculateDamageFromBoss(int skillIndex, BattleObj* target);
    // What a side's units dealt (damage) and restored (healing) so far in this battle.
    long long getDamageTotal(int side) const;
    long long getHealTotal(int side) const;

    // ---- targets
    BattleObj* findNearestUnFavouriteTarget(BattleObj* searcher, int manifestation);
    BattleObj* findNearestFavouriteTarget(BattleObj* searcher, int manifestation);
    BattleObj* ourHeroFindFrontNearestUnFavouriteTarget(BattleObj* searcher, int manifestation);
    BattleObj* ourHeroFindFrontNearestFavouriteTarget(BattleObj* searcher, int manifestation);
    // The favourite search and then the general one, in one pass over the candidates: what the two
    // calls in that order leave behind.
    BattleObj* findNearestFavouriteThenAnyTarget(BattleObj* searcher, int manifestation);
    void findTargetsForSkillsExplode(SkillObj* skill, std::vector<BattleObj*>& out);
    void bossFindAndDamageTargetsInAreaBySkillIndex(int skillIndex);
    void bossFindAndDamageTargetsWithBulletBySkillIndex(int skillIndex);
    void bossFindAndDamageTargetsWithPhysicsBySkillIndex(int skillIndex);
    bool isAnyOneInBossSkillView(int skillIndex);
    // The boss collectors' candidates (our heroes, soldiers, visible army soldiers, alive).
    std::vector<BattleObj*> bossCandidates() const;

    bool isTargetInGenSkillWarningRange(BattleObj* unit);
    bool isTargetInHeroDerSkill1WarningRange(BattleObj* unit);
    bool isTargetInHeroDerSkill2WarningRange(BattleObj* unit);
    void refreshDirectionAccordingToTarget(BattleObj* unit);
    void refreshTargetWithCantChangeDirection(BattleObj* unit);

    // ---- loot and effects
    int calculateEnemyHeroDropedWaterCrystalNum(Hero* hero);
    int calculateEnemySoldierDropedWaterCrystalNum(Soldier* soldier);
    int calculateEnemyStorageDropedGoldNum(BattleObj* storage, int damage);
    int calculateEnemyStorageDropedWaterCrystalNum(BattleObj* storage, int damage);
    int calculateEnemyStorageDropedMagicCrystalNum(BattleObj* storage, int damage);
    void shakeScreen(int strength, int times);
    void stopShakeScreen();
    void showSkillBar(SkillObj* skill);

  private:
    struct SearchForm {
        bool ourHeroOnly;
        bool favourite;
        bool frontOnlyBuildings;
    };
    // The nearest favourite and the nearest of any kind; `settled` when the search ended before
    // looking at anyone (with what it returns in `early`).
    struct Found {
        bool settled = false;
        BattleObj* early = nullptr;
        BattleObj* favourite = nullptr;
        BattleObj* any = nullptr;
    };
    Found scanTargets(BattleObj* searcher, int manifestation, bool ourHeroOnly, bool frontOnlyBuildings);
    BattleObj* search(BattleObj* searcher, int manifestation, const SearchForm& form);
    bool favouriteMatches(const BattleObj* searcher, const BattleObj* candidate) const;
    void applyPassiveTrigger(BattleObj* unit);
    void applyBuffInfliction(BattleObj* unit, const std::string& buffName, BattleObj* source);
    int applyDamageUp(BattleObj* dealer, int amount) const;
    void setResult(int result, bool quit);
    void writeClockLabels();
    void countDamage(BattleObj* dealer, int amount, bool heal);
    int storageShare(BattleObj* storage, int damage, int lootMax) const;

    bool running_ = false;
    bool timeExist_ = false;
    float battleTime_ = 0;
    bool counting_ = false;
    int result_ = eBattleResultNone;
    bool resultSent_ = false;
    float totalTimes_ = 0;
    int held_ = BATTLE_PASUE_NONE;
    int listenRange_ = 0;
    bool atkEnemy_ = true;
    bool atkWall_ = true;
    bool atkStore_ = true;
    bool canDead_ = true;
    bool canPressSkill_ = true;
    bool canColdSkill_ = true;
    bool canPressSoldier_ = true;
    bool autoExist_ = true;
    bool auto_ = false;
    float damageBonus_ = 0;
    uint64_t seed_ = 0;
    bool seedSet_ = false;
    bool seeded_ = false;
    long long damageTotal_[2] = {0, 0};
    long long healTotal_[2] = {0, 0};
};
