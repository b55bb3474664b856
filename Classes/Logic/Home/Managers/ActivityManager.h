#pragma once
// The daily activities as the server reports them: login rewards, the monthly sign-in, the online
// reward and its countdown, the quiz and its answer countdown, the first purchase and gift codes.
// Every record and reward entry it hands out by pointer belongs to it.

#include <json/value.h>

#include <string>
#include <vector>

#include "Utils/Singleton.h"
#include "Views/Dialogs/ResourceDetails.h"

struct LoginRewardInfo {
    LoginRewardInfo() = default;
    LoginRewardInfo(const LoginRewardInfo&) = delete;
    LoginRewardInfo& operator=(const LoginRewardInfo&) = delete;
    ~LoginRewardInfo();

    int status = -1;  // 1: claimed
    std::vector<ResourceDetails*> rewards;
};

struct LoginRewardDetail {
    LoginRewardDetail() = default;
    LoginRewardDetail(const LoginRewardDetail&) = delete;
    LoginRewardDetail& operator=(const LoginRewardDetail&) = delete;
    ~LoginRewardDetail();

    int lastLogin = -1;  // 1-based day of the cycle
    std::vector<LoginRewardInfo*> days;
};

struct SignInInfo {
    bool done = false;  // a day: signed; a consecutive reward: taken
    int status = -1;    // consecutive rewards only
    int type = -1;
    int count = -1;
    int typeId = -1;
};

struct SignInDetail {
    SignInDetail() = default;
    SignInDetail(const SignInDetail&) = delete;
    SignInDetail& operator=(const SignInDetail&) = delete;
    ~SignInDetail();

    int getSignedNum() const;
    // Days that can still be signed late, never below 0.
    int getReSignedNum() const;
    // Marks the first unsigned day and returns its index; -1 when every day is signed.
    int setAddSigned();

    int resignCost = 0;
    bool signedToday = false;
    int today = -1;  // 0-based
    int month = -1;  // 1-12
    std::vector<SignInInfo*> signs;
    std::vector<SignInInfo*> continues;
};

struct OnlineRewardInfo {
    int type = -1;
    int count = -1;
    int typeId = -1;
};

struct OnlineReward {
    OnlineReward() = default;
    OnlineReward(const OnlineReward&) = delete;
    OnlineReward& operator=(const OnlineReward&) = delete;
    ~OnlineReward();

    int time = -1;
    std::vector<OnlineRewardInfo*> items;
};

struct OnlineRewardResult {
    OnlineRewardResult() = default;
    OnlineRewardResult(const OnlineRewardResult&) = delete;
    OnlineRewardResult& operator=(const OnlineRewardResult&) = delete;
    ~OnlineRewardResult();

    int curIndex = -1;
    int status = 0;  // non-zero: the reward is due
    int remain = 0;  // ms at the time of the reply
    std::vector<OnlineReward*> steps;
};

struct QueAndAnsInfo {
    long long start = -1;
    long long end = -1;
    int open = -1;  // 0: the quiz can be played
    int sum = -1;
    int remain = -1;  // tries left
    int sumRune = -1;
    int curRune = -1;
    int time = -1;  // seconds per question
};

struct CurQueInfo {
    int index = -1;
    int reward = -1;
    std::string content;
};

struct FirstPayInfo {
    FirstPayInfo() = default;
    FirstPayInfo(const FirstPayInfo&) = delete;
    FirstPayInfo& operator=(const FirstPayInfo&) = delete;
    ~FirstPayInfo();

    int status = -1;  // 0 nothing bought, 1 bought and claimable, 2 taken
    std::vector<ResourceDetails*> rewards;
};

class ActivityManager : public Singleton<ActivityManager> {
  public:
    ActivityManager();
    virtual ~ActivityManager();
    ActivityManager(const ActivityManager&) = delete;
    ActivityManager& operator=(const ActivityManager&) = delete;

    void setLoginRewardDetailByJson(const Json::Value& reply);
    void setSignInInfoByJson(const Json::Value& reply);
    void setContinuesInfoByJson(const Json::Value& reply);
    void setOnlineRewardDetailByJson(const Json::Value& reply);
    void setQueAndAnsInfoByJson(const Json::Value& reply);
    void setCurQueInfoByJson(const Json::Value& reply);
    void setFistyPayInfoByJson(const Json::Value& reply);
    void setCodeRewardDataByJsonData(const Json::Value& reply);

    // A purchase notice: a first purchase not yet made (status 0) becomes claimable (1); any
    // other status stays. True when it changed.
    bool markFirstPayBought();

    LoginRewardDetail* getLoginRewardDetail() const { return loginReward; }
    SignInDetail* getSignInDetail() const { return signIn; }
    OnlineRewardResult* getOnlineRewardDetail() const { return onlineReward; }
    // Null until the first quiz reply.
    QueAndAnsInfo* getQueAndAnsInfo() const { return quiz; }
    CurQueInfo* getCurQueInfo() const { return curQue; }
    FirstPayInfo* getFistyPayInfo() const { return firstPay; }
    std::vector<ResourceDetails*> getCodeRewardDate() const { return codeRewards; }

    bool getActivityLoginIsOpen() const;
    void getOpenActivityList(std::vector<int>& out) const;
    bool getActivityIsTip(int activity) const;
    bool isHaveTip() const;
    void setActivityTip(int, bool) {}
    static std::string getResPathByType(int type, int heroType);

    float getOnlineRewardTime() const { return onlineCountdown; }
    bool isTimeOver() const { return onlineReward->status != 0; }

    // The quiz answer countdown in ms, written when a question is shown.
    void setRemainTime(float ms) { quizCountdown = ms; }
    // Below 10 ms reads (and becomes) 0.
    float getRemainTime();
    void setUpdateRemainTime(float dt) { quizCountdown -= dt * 1000.0f; }

    // The race activity: its switch and its rate, from the race reply.
    void setRaceInfo(bool open, float rate) {
        raceOpen = open;
        raceRate = rate;
    }
    bool isRaceOpen() const { return raceOpen; }
    float getRaceRate() const { return raceRate; }

    // The per-frame online-reward step (dt in seconds).
    virtual void update(float dt);

  private:
    LoginRewardDetail* loginReward = nullptr;
    SignInDetail* signIn = nullptr;
    OnlineRewardResult* onlineReward = nullptr;
    float onlineCountdown = 0.0f;
    QueAndAnsInfo* quiz = nullptr;
    CurQueInfo* curQue = nullptr;
    float quizCountdown = 0.0f;
    FirstPayInfo* firstPay = nullptr;
    std::vector<ResourceDetails*> codeRewards;
    bool raceOpen = false;
    float raceRate = 0.0f;
};
