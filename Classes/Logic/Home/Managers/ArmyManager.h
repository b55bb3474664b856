#pragma once
// What the server reports about armies: the player's own army id and record, every army record
// looked at, the recommended armies, the top list, the join applications, welfare and donation,
// the members' support requests, the support soldiers lent to the player and the cool-down of the
// player's own support request. Owns every record it hands out by pointer.

#include <json/value.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Utils/Singleton.h"

enum ArmyOpenStatus { eArmyStatusClosed = 0, eArmyStatusOpen1 = 1, eArmyStatusOpen2 = 2 };
enum ArmyRole { eRoleMember = 0, eroleTempRegimental = 1, eRoleRegimental = 2 };
enum ArmyDonateIndex { eDonateHonor = 0, eDonateResource = 1, eDonateExp = 2 };

struct sArmyMemberInfo {
    long long pid = -1;
    std::string nickyName;
    int role = -1;  // ArmyRole
    long long honor = -1;
    int rankingChange = -1;
    int donation = -1;
};

struct sArmyInfo {
    sArmyInfo() = default;
    sArmyInfo(const sArmyInfo&) = delete;
    sArmyInfo& operator=(const sArmyInfo&) = delete;
    ~sArmyInfo();

    long long parid = -1;
    std::string name;
    int icon = -1;
    std::string dec;
    int openStatus = -1;   // ArmyOpenStatus
    long long honor = -1;  // honour needed to join
    long long curHonor = -1;
    int curPlayer = -1;
    std::vector<sArmyMemberInfo*> members;  // owned
};

struct sOneArmyInfo {
    long long parid = -1;
    std::string name;
    int openStatus = -1;
    int icon = -1;
    long long curHonor = -1;
    int curPlayer = -1;
    int change = -1;
    long long ranking = -1;
};

struct sArmyApplicationInfo {
    long long jid = -1;
    long long pid = -1;
    std::string nickyName;
    long long honor = -1;
};

struct eDonate {
    int level = -1;
    long long curDonation = -1;
    long long nextDonation = -1;
    float addPercent = 0.0f;
};

struct sArmyReward {
    int gold = 0;
    int crystal = 0;
    int magicCrystal = 0;
    int rune = 0;
};

struct sArmyAwardInfo {
    std::vector<eDonate> donates;  // by ArmyDonateIndex
    int everydayRewardStatus = -1;
    int everyweekRewardStatus = -1;
    sArmyReward everydayReward;
    sArmyReward everyweekReward;
};

struct ArmySupportInfo {
    long long pid = -1;
    std::string nickyName;
    int populace = -1;
    int maxPopulace = -1;
    long long time = -1;  // ms
    std::string dec;
    int acceptCount = -1;
};

struct sArmyMineGroupSupportInfo {
    int type = -1;  // SoldierType
    int level = -1;
    int count = -1;
};

class ArmyManager : public Singleton<ArmyManager> {
  public:
    // Reads the texts and constants: the language files and the constant table must be loaded.
    ArmyManager();
    virtual ~ArmyManager();
    ArmyManager(const ArmyManager&) = delete;
    ArmyManager& operator=(const ArmyManager&) = delete;

    // -1 after leaving; above 0 while in an army.
    void insertArmyId(long long parid) { ownArmyId = parid; }
    long long getArmyId() const { return ownArmyId; }

    // The own army or a searched one. Replaces (and frees) a stored record of the same parid;
    // the own-army pointer follows to the new record.
    void setArmyInfoByJsonData(const Json::Value& reply);
    void setRecommendArmyListByJsonData(const Json::Value& reply);
    void setTopArmyListByJsonData(const Json::Value& reply);
    void setArmyApplicationByJsonData(const Json::Value& reply);
    void deleteArmyApplicationInfoByJid(long long jid);
    void setAwardByJsonData(const Json::Value& reply);
    void setDonateByJsonData(const Json::Value& reply);
    void setSupportListByJsonData(const Json::Value& reply);
    void setMineGroupSupportSoldierListByJsonData(const Json::Value& reply);
    void setApplicationCDTimeByJsonData(const Json::Value& reply);

    sArmyInfo* getOwnArmyInfo() const { return ownArmy; }
    sArmyInfo* getArmyInfoById(long long parid) const;
    std::vector<sArmyInfo*> getAllArmyInfo() const { return recommended; }
    const std::vector<sOneArmyInfo>& getTopArmyList() const { return topList; }
    const std::vector<sArmyApplicationInfo>& getArmyApplicationList() const { return applications; }
    sArmyAwardInfo& getAwardInfo() { return award; }
    long long getDonation() const { return donation; }
    std::vector<ArmySupportInfo*>& getSupportList() { return supports; }
    std::vector<sArmyMineGroupSupportInfo*>& getMineGroupSupportList() { return mineSupports; }
    int getMineGroupSupportTotal() const { return mineSupportTotal; }
    // Low 32 bits of the cool-down in ms.
    int getApplicationCDTime() const { return static_cast<int>(supportCD); }
    // A support cool-down cleared for runes.
    void clearApplicationCDTime() { supportCD = 0; }
    int getApplicationCDPrice() const { return supportCDPrice; }

    static std::string getArmyIconStringByType(int icon);
    // "" (and a log line) outside 0-2.
    std::string getArmyStateStringByType(int openStatus) const;
    std::string getArmyRoleStringByType(int role) const;
    std::string getDonateNameByIndex(int index) const;
    std::string getDonateAddNameByIndex(int index) const;

    // Writes into out[0..] the kinds (0 gold, 1 crystal, 2 magic crystal, 3 rune) of the daily
    // (set 0) or weekly (set 1) reward whose amount is not 0, in that order; returns how many.
    // out needs room for 4. Any other set writes nothing and returns 0.
    int getAwardIconInfo(int* out, int set) const;

    const std::array<int, 6>& getDonateNums() const { return donateNums; }
    const std::array<int, 6>& getDonateContributions() const { return donateContributions; }
    const std::array<int, 3>& getArmyThresholds() const { return thresholds; }

    // The battle's army-soldier manager takes the support icon of the player's side (group 0).
    // Until it is wired the icon is dropped with one log line.
    static void setArmyIconHook(std::function<void(int group, int icon)> hook);

  private:
    void freeArmies();

    long long ownArmyId = -1;
    sArmyInfo* ownArmy = nullptr;
    std::vector<sArmyInfo*> armies;
    std::vector<sArmyInfo*> recommended;
    std::vector<sOneArmyInfo> topList;
    std::vector<sArmyApplicationInfo> applications;
    sArmyAwardInfo award;
    long long donation = 0;
    std::vector<ArmySupportInfo*> supports;
    std::vector<sArmyMineGroupSupportInfo*> mineSupports;
    int mineSupportTotal = 0;
    long long supportCD = 0;
    int supportCDPrice = 0;

    std::array<std::string, 3> stateTexts;
    std::array<std::string, 3> roleTexts;
    std::array<std::string, 3> donateNames;
    std::array<std::string, 3> donateAddNames;
    std::array<int, 6> donateNums{};
    std::array<int, 6> donateContributions{};
    std::array<int, 3> thresholds{};
};
