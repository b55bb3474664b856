#pragma once
// Who is playing and where: the account, the chosen game server and the address to reconnect to,
// the profile of the user-profile reply, the tutorial step, the session switches, the recharge
// goods, a cache of whole replies by command number and the battle sprite sheets to unload.
// Main thread only.

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include "Utils/Singleton.h"

class TDCCAccount;

enum ServerStatus {
    eServerMaintenance = 0,
    eServerGreen = 1,
    eServerRed = 2,
    eServerWhite = 3,
};

struct ServerInfo {
    std::string ip;
    int port = 0;
    std::string name;
    int status = eServerMaintenance;
};

struct PayStoreInfo {
    int itemId = -1;
    std::string name;
    int rune = -1;
    double cost = -1.0;
    double cost_d = -1.0;
    int addition = -1;
};

// One pending note of a new building or soldier for the home HUD.
struct NewBuildOrSoldierInfo {
    std::string text;
    std::string icon;
    bool flag = false;
};

struct UserStateData {
    int status = 0;
    long long time = 0;
};

class UserManager : public Singleton<UserManager> {
  public:
    static constexpr int kStoreItemNameCount = 6;

    UserManager();
    virtual ~UserManager();
    UserManager(const UserManager&) = delete;
    UserManager& operator=(const UserManager&) = delete;

    // Account and connection.
    void setUid(long long uid);
    long long getUid() const { return uid; }
    void setName(const std::string& value) { name = value; }
    const std::string& getName() const { return name; }
    void setPassword(const std::string& value) { password = value; }
    const std::string& getPassword() const { return password; }
    void setConnectIP(const std::string& ip) { connectIP = ip; }
    const std::string& getConnectIP() const { return connectIP; }
    void setConnectPORT(unsigned port) { connectPort = port; }
    unsigned getConnectPORT() const { return connectPort; }

    // Frees the old list, one record per element of "servers", the first one current.
    void setServersInfo(const Json::Value& reply);
    std::vector<ServerInfo> getServersInfo() const;
    ServerInfo* getCurServerInfo() const { return curServer; }
    // Only a record of the list (or null) can become current.
    void setCurServerInfo(ServerInfo* server);
    // The record at that place of the list becomes current; false (nothing changes) outside it.
    bool setCurServerByIndex(int index);

    // Name in the settings store, password in the protected credential store.
    void saveUsersLoginInfo(const std::string& account, const std::string& pass);

    // Profile.
    void setUserCampType(int camp) { campType = camp; }
    int getUserCampType() const { return campType; }
    void setNickName(const std::string& value) { nickName = value; }
    const std::string& getNickName() const { return nickName; }
    void setHonor(long long value) { honor = value; }
    long long getHonor() const { return honor; }
    void setRanking(long long value) { ranking = value; }
    long long getRanking() const { return ranking; }
    void setRankingChange(int value) { rankingChange = value; }
    int getRankingChange() const { return rankingChange; }
    // Reports "新手引导" first when analytics are on.
    void setGuideStep(int step);
    int getGuideStep() const { return guideStep; }
    void setCode(int value) { code = value; }
    int getCode() const { return code; }
    // Never below 0.
    void setFreeRandomSkillTimes(int n) { freeRandomSkillTimes = n < 0 ? 0 : n; }
    int getFreeRandomSkillTimes() const { return freeRandomSkillTimes; }
    void setBaseHeroRecruitNum(int value) { baseHeroRecruitNum = value; }
    int getBaseHeroRecruitNum() const { return baseHeroRecruitNum; }
    void setHighHeroRecruitNum(int value) { highHeroRecruitNum = value; }
    int getHighHeroRecruitNum() const { return highHeroRecruitNum; }
    void setHeroSkillConstNum(int value) { heroSkillConstNum = value; }
    int getHeroSkillConstNum() const { return heroSkillConstNum; }
    // The recharge store opens only while this is non-zero.
    void setOpenStore(int value) { openStore = value; }
    int getOpenStore() const { return openStore; }
    void setCurPower(int value) { curPower = value; }
    int getCurPower() const { return curPower; }
    void setPower_moreTime(long long ms) { powerMoreTime = ms; }
    long long getPower_moreTime() const { return powerMoreTime; }
    void setVip(int value) { vip = value; }
    int getVip() const { return vip; }
    void setBuyPowerCount(int value) { buyPowerCount = value; }
    int getBuyPowerCount() const { return buyPowerCount; }
    void setFightValue(int value) { fightValue = value; }
    int getFightValue() const { return fightValue; }
    void setAttackStatus(bool value) { attackStatus = value; }
    bool getAttackStatus() const { return attackStatus; }
    // "status" and "time" of the user-state push.
    void setUserStateData(const Json::Value& push);
    const UserStateData& getUserStateData() const { return userState; }
    // A raid of one's own ends any protection.
    void clearUserStateStatus() { userState.status = 0; }
    void setLevel(int value) { level = value; }
    int getLevel() const { return level; }
    void setNoticeID(int value) { noticeID = value; }
    int getNoticeID() const { return noticeID; }

    // Reads the 31 keys of the user-profile reply in their order: the profile here, caps before
    // amounts into the finances.
    void setUserInfoByJson(const Json::Value& reply);

    // Session.
    void setOuterNet(bool flag) { outerNet = flag; }
    bool isOuterNet() const { return outerNet; }
    void setIsNewAccount(bool flag) { newAccount = flag; }
    bool isNewAccount() const { return newAccount; }
    void setNeedUpdate(bool flag) { needUpdate = flag; }
    bool getNeedUpdate() const { return needUpdate; }
    void setTalkgameAccount(TDCCAccount* account) { talkgameAccount = account; }
    TDCCAccount* getTalkgameAccount() const { return talkgameAccount; }

    // Recharge store: the six item names in the loaded language.
    std::vector<std::string> getStoreItemNames() const;
    // Replaces the goods from "items"; goods past the six names get an empty name.
    void setPayStoreInfo(const Json::Value& reply);
    const std::vector<PayStoreInfo>& getPayStoreInfo() const { return payStore; }

    // Reply cache: the first reply cached under a number stays until it is taken.
    void insertCmdData(int cmd, const Json::Value& reply);
    // The cached reply, removed; null when none.
    Json::Value getAndCleanCmdData(int cmd);

    // New-building-or-soldier notes; the HUD blanks and clears them.
    std::vector<NewBuildOrSoldierInfo>& getNewBuildOrSoldierInfo() { return newBuildOrSoldier; }
    void addNewBuildOrSoldierInfo(const std::string& text, const std::string& icon, bool flag = false);
    bool IsHadNewBuildOrSoldierInfo() const;

    // Battle sprite sheets (".plist") to unload when the login scene is entered after a battle.
    void addBattleResouce(const std::string& plist) { battleSheets.push_back(plist); }
    const std::vector<std::string>& getBattleResouce() const { return battleSheets; }
    void removeBattleResouce();

  private:
    long long uid = -1;
    std::string name;
    std::string password;
    std::string connectIP;
    unsigned connectPort = 0;
    std::vector<ServerInfo*> servers;
    ServerInfo* curServer = nullptr;

    int campType = -1;
    std::string nickName;
    long long honor = -1;
    long long ranking = -1;
    int rankingChange = -1;
    int guideStep = 0;
    int code = 0;
    int freeRandomSkillTimes = 0;
    int baseHeroRecruitNum = 0;
    int highHeroRecruitNum = 0;
    int heroSkillConstNum = 0;
    int openStore = 0;
    int curPower = 0;
    long long powerMoreTime = 0;
    int vip = 0;
    int buyPowerCount = 0;
    int fightValue = 0;
    bool attackStatus = false;
    UserStateData userState;
    int level = -1;
    int noticeID = 0;

    bool outerNet = false;
    bool newAccount = false;
    bool needUpdate = false;
    TDCCAccount* talkgameAccount = nullptr;

    std::vector<PayStoreInfo> payStore;
    std::map<int, Json::Value> cmdCache;
    std::vector<NewBuildOrSoldierInfo> newBuildOrSoldier;
    std::vector<std::string> battleSheets;
};
