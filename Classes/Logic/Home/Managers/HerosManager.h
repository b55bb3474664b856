#pragma once
// The player's heroes as the server describes them, the queue of heroes that have just become
// available, the hero the hero dialogs show, the numbers the hero screens show and the training
// cool-downs counted every frame. Main thread only.

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "Logic/Home/Managers/HeroInfo.h"
#include "Utils/Singleton.h"

namespace engine {
class Node;
}
struct HeroProperty;

class HerosManager : public Singleton<HerosManager> {
  public:
    static constexpr int kStarLevels = 5;

    HerosManager();
    virtual ~HerosManager();
    HerosManager(const HerosManager&) = delete;
    HerosManager& operator=(const HerosManager&) = delete;

    // The hero-list reply: every old record is deleted (the current hero with them).
    void setHeroInfoByJson(const Json::Value& reply);
    const std::vector<HeroInfo*>& getHeroList() const { return heroes; }
    HeroInfo* getHeroInfoById(long long id) const;
    HeroInfo* getHeroInfoByType(int type) const;
    // The owned heroes (status 1), in list order.
    std::vector<HeroInfo*>& getOwnHeroInfo();

    // Heroes that have just become available, front first; the hero list dialog removes what it shows.
    std::vector<long long>& getNewHeroList() { return newHeroes; }

    // Locked heroes unlocked by main-camp level become owned and join the new-hero queue.
    void updateHeroStatus();
    void updateHeroStatus(int mainCampLevel);
    // Counts every training cool-down down by dt seconds of real time (the fractions of a
    // millisecond add up across frames), never below 0.
    void update(float dt);

    HeroInfo* getCurHeroInfo() const { return curHero; }
    void setCurHeroInfo(HeroInfo* hero) { curHero = hero; }

    // Star level 1-5; 0 outside it.
    int getHeroMaxLevByHeroStarLev(int star) const;
    // The row of the player's table, or of the enemies' table when enemy is non-zero.
    HeroDetail* getHeroDetail(int type, int quality, int level, int enemy) const;
    HeroProperty* getHeroBaseInfoByType(int type) const;
    std::string getResFrameName(int resourceKind, int heroType) const;
    static int getResType(int costType);
    static void addStarToNode(engine::Node* node, int lit, int dx);

    // Attributes and fighting values of every hero of the list.
    void countAttriValue();
    // The same for the line-up heroes, with the passives that act on the whole side.
    void countConfigHeroAttriValue();
    void countConfigHeroAttriValue(const std::vector<HeroInfo*>& lineUp);
    // Sum over the owned line-up heroes of ability plus the fighting value of their equipment.
    int countAllConfigHeroFighting();

    // Where the framework's neighbours come in until their managers are wired: the main camp's
    // level and the line-up's hero ids by slot (0 = empty). Each logs once when used unwired.
    static void setMainCampLevelSource(std::function<int()> source);
    static void setLineUpSource(std::function<std::vector<long long>()> source);

  private:
    void clearHeroes();
    std::vector<HeroInfo*> lineUpHeroes() const;

    std::vector<int> maxLevelByStar;
    std::vector<HeroInfo*> heroes;
    std::vector<long long> newHeroes;
    // The part of a millisecond the cool-downs have not yet been moved by, carried to the next frame.
    double cdCarryMs = 0;
    std::vector<HeroInfo*> ownHeroes;
    HeroInfo* curHero = nullptr;
};
