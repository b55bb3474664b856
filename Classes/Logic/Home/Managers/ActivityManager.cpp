/*
 * Turns activity replies into records that callers read through pointers, and runs the
 * online-reward countdown. A setter frees or overwrites what the previous reply of its kind left,
 * so a pointer to a reward entry lasts only until the next one. The sign-in record is filled by
 * two replies, the days by one and the consecutive rewards by the other, in either order. The
 * online, question and first-purchase records exist from construction, while the login, sign-in
 * and quiz records stay null until a reply creates them.
 */
#include "Logic/Home/Managers/ActivityManager.h"

#include "Tables/TableHeroProperty.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

GAME_JOIN_RESET("ActivityManager", [] { Singleton<ActivityManager>::release(); });
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("ActivityManager", [] { Singleton<ActivityManager>::release(); });

namespace {

template <class T>
void freeAll(std::vector<T*>& list) {
    // Deleting and clearing go together, so no dangling pointer stays behind and the list can be
    // refilled at once.
    for (T* p : list) delete p;
    list.clear();
}

// Rewards {"type", "typeId", "count"} and, where the reply has it, "rate".
void readRewards(const Json::Value& list, std::vector<ResourceDetails*>& out, bool withRate) {
    using namespace JsonAccess;
    freeAll(out);
    // A value that is not an array counts as an empty list: the old rewards are gone and none
    // replace them.
    for (const Json::Value& v : list.isArray() ? list : emptyArray()) {
        auto* r = new ResourceDetails();
        r->type = getInt(v, "type");
        r->typeId = getInt(v, "typeId");
        r->count = getInt(v, "count");
        if (withRate) r->rate = getFloat(v, "rate");
        out.push_back(r);
    }
}

// A calendar day is done for any non-zero status, and its status field stays -1. A consecutive
// reward keeps its status and is done only at 2, so status 1 means done for a day but not for a
// consecutive reward.
void readSignInfos(const Json::Value& list, std::vector<SignInInfo*>& out, bool consecutive) {
    using namespace JsonAccess;
    freeAll(out);
    for (const Json::Value& v : list.isArray() ? list : emptyArray()) {
        auto* s = new SignInInfo();
        const int status = getInt(v, "status");
        if (consecutive) {
            s->status = status;
            s->done = status == 2;
        } else {
            s->done = status != 0;
        }
        s->type = getInt(v, "type");
        s->count = getInt(v, "count");
        s->typeId = getInt(v, "typeId");
        out.push_back(s);
    }
}

}  // namespace

LoginRewardInfo::~LoginRewardInfo() {
    freeAll(rewards);
}
LoginRewardDetail::~LoginRewardDetail() {
    freeAll(days);
}
SignInDetail::~SignInDetail() {
    freeAll(signs);
    freeAll(continues);
}
OnlineReward::~OnlineReward() {
    freeAll(items);
}
OnlineRewardResult::~OnlineRewardResult() {
    freeAll(steps);
}
FirstPayInfo::~FirstPayInfo() {
    freeAll(rewards);
}

int SignInDetail::getSignedNum() const {
    int n = 0;
    for (const SignInInfo* s : signs)
        if (s->done) ++n;
    return n;
}

// The 0-based day equals the number of days before today, and today counts only once it is signed.
// On the tenth (9), signed today and with 7 days done, 9 + 1 - 7 leaves 3. An unknown day (-1)
// ends at 0.
int SignInDetail::getReSignedNum() const {
    const int n = today + (signedToday ? 1 : 0) - getSignedNum();
    return n > 0 ? n : 0;
}

// Fills the earliest gap and leaves signedToday alone, so each success lowers getReSignedNum by
// one until that reaches 0.
int SignInDetail::setAddSigned() {
    for (std::size_t i = 0; i < signs.size(); ++i) {
        if (!signs[i]->done) {
            signs[i]->done = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

ActivityManager::ActivityManager()
    : onlineReward(new OnlineRewardResult()), curQue(new CurQueInfo()), firstPay(new FirstPayInfo()) {}

ActivityManager::~ActivityManager() {
    delete loginReward;
    delete signIn;
    delete onlineReward;
    delete quiz;
    delete curQue;
    delete firstPay;
    freeAll(codeRewards);
}

void ActivityManager::setLoginRewardDetailByJson(const Json::Value& reply) {
    using namespace JsonAccess;
    // The old record goes before the check, so a rejected reply leaves no login reward at all and
    // getOpenActivityList omits activity 0. Day 0 is accepted, and getActivityLoginIsOpen then
    // returns false.
    delete loginReward;
    loginReward = nullptr;
    const Json::Value& days = getArray(reply, "days");
    const int lastLogin = getInt(reply, "lastLogin", -1);
    if (lastLogin < 0 || lastLogin > static_cast<int>(days.size())) {
        gLogf(eLogJson, "FAILED @ [Activity] login day {} outside the {} days; no login reward", lastLogin,
              days.size());
        return;
    }
    loginReward = new LoginRewardDetail();
    loginReward->lastLogin = lastLogin;
    for (const Json::Value& d : days) {
        auto* day = new LoginRewardInfo();
        day->status = getInt(d, "status");
        readRewards(getArray(d, "rewards"), day->rewards, false);
        loginReward->days.push_back(day);
    }
}

void ActivityManager::setSignInInfoByJson(const Json::Value& reply) {
    using namespace JsonAccess;
    if (!signIn) signIn = new SignInDetail();
    signIn->resignCost = getInt(reply, "resignCost");
    signIn->signedToday = getInt(reply, "signed") != 0 || getBool(reply, "signed");
    // A month or day that names no day of the calendar is left unknown (-1).
    const int month = getInt(reply, "month", -1);
    const int today = getInt(reply, "today", -1);
    if (month < 0 || month > 11 || today < 0 || today > 30)
        gLogf(eLogJson, "FAILED @ [Activity] sign-in month {} day {} outside the calendar, left unknown",
              month, today);
    // The reply's month is 0-based and stored 1-based (0 becomes 1, 11 becomes 12), while the day
    // stays 0-based, as getReSignedNum expects.
    signIn->month = month >= 0 && month <= 11 ? month + 1 : -1;
    signIn->today = today >= 0 && today <= 30 ? today : -1;
    readSignInfos(getArray(reply, "signs"), signIn->signs, false);
}

void ActivityManager::setContinuesInfoByJson(const Json::Value& reply) {
    if (!signIn) signIn = new SignInDetail();
    readSignInfos(JsonAccess::getArray(reply, "rewards"), signIn->continues, true);
}

void ActivityManager::setOnlineRewardDetailByJson(const Json::Value& reply) {
    using namespace JsonAccess;
    // The new record is complete before it replaces the old one, so onlineReward is never null;
    // update and isTimeOver rely on that.
    auto* fresh = new OnlineRewardResult();
    fresh->curIndex = getInt(reply, "curIndex");
    fresh->remain = getInt(reply, "remain");
    fresh->status = getInt(reply, "status");
    for (const Json::Value& s : getArray(reply, "online")) {
        auto* step = new OnlineReward();
        step->time = getInt(s, "time");
        for (const Json::Value& r : getArray(s, "reward")) {
            auto* item = new OnlineRewardInfo();
            item->type = getInt(r, "type");
            item->count = getInt(r, "count");
            item->typeId = getInt(r, "typeId");
            step->items.push_back(item);
        }
        fresh->steps.push_back(step);
    }
    delete onlineReward;
    onlineReward = fresh;
    // The countdown runs on its own copy, so remain keeps the value from the reply.
    onlineCountdown = static_cast<float>(fresh->remain);
}

void ActivityManager::setQueAndAnsInfoByJson(const Json::Value& reply) {
    using namespace JsonAccess;
    if (!quiz) quiz = new QueAndAnsInfo();
    quiz->start = getInt64(reply, "start");
    quiz->end = getInt64(reply, "end");
    quiz->open = getInt(reply, "open");
    quiz->sum = getInt(reply, "sum");
    quiz->remain = getInt(reply, "remain");
    quiz->sumRune = getInt(reply, "sumRune");
    quiz->curRune = getInt(reply, "curRune");
    quiz->time = getInt(reply, "time");
}

void ActivityManager::setCurQueInfoByJson(const Json::Value& reply) {
    using namespace JsonAccess;
    curQue->index = getInt(reply, "index");
    curQue->reward = getInt(reply, "reward");
    curQue->content = getString(reply, "content");
}

void ActivityManager::setFistyPayInfoByJson(const Json::Value& reply) {
    firstPay->status = JsonAccess::getInt(reply, "status");
    readRewards(JsonAccess::getArray(reply, "reward"), firstPay->rewards, true);
}

void ActivityManager::setCodeRewardDataByJsonData(const Json::Value& reply) {
    readRewards(JsonAccess::getArray(reply, "reward"), codeRewards, false);
}

bool ActivityManager::markFirstPayBought() {
    if (firstPay->status != 0) return false;
    firstPay->status = 1;
    return true;
}

// The login day is 1-based: day 3 looks at days[2]. Open means that this day's reward is not yet
// claimed.
bool ActivityManager::getActivityLoginIsOpen() const {
    if (!loginReward) return false;
    const int day = loginReward->lastLogin;
    if (day < 1 || day > static_cast<int>(loginReward->days.size())) return false;
    return loginReward->days[static_cast<std::size_t>(day - 1)]->status != 1;
}

void ActivityManager::getOpenActivityList(std::vector<int>& out) const {
    out.clear();
    if (loginReward) out.push_back(0);
    out.push_back(1);
    out.push_back(2);
}

// Only activity 2, the quiz, can raise a tip; 0 and 1 give false.
bool ActivityManager::getActivityIsTip(int activity) const {
    if (activity != 2 || !quiz) return false;
    return quiz->open == 0 && quiz->remain >= 1;
}

bool ActivityManager::isHaveTip() const {
    return getActivityIsTip(0) || getActivityIsTip(1) || getActivityIsTip(2);
}

std::string ActivityManager::getResPathByType(int type, int heroType) {
    switch (type) {
        case 0:
            return "icon/icon_002.png";
        case 1:
            return "icon/icon_003.png";
        case 2:
            return "icon/icon_004.png";
        case 3:
            return "icon/icon_018.png";
        case 4: {
            HeroProperty* row = nullptr;
            if (TableHeroProperty::getInstance()->TryGetTableItemByID(heroType, &row) && row)
                return row->herosoul;
            gLogf(eLogJson, "FAILED @ [Activity] hero type {} has no soul-stone picture", heroType);
            return "";
        }
        default:
            return "";
    }
}

// The countdown can fall below 0 in setUpdateRemainTime; this cut keeps callers from reading a
// negative time.
float ActivityManager::getRemainTime() {
    if (quizCountdown < 10.0f) quizCountdown = 0.0f;
    return quizCountdown;
}

void ActivityManager::update(float dt) {
    if (onlineReward->status != 0) return;
    // The check comes before the subtraction, so the reward falls due on the call after the
    // countdown runs out. With 20 ms left and dt 0.016, two calls reach 4 and then -12, and the
    // third sets status 1.
    if (onlineCountdown <= 0.0f) {
        onlineReward->status = 1;
        return;
    }
    onlineCountdown -= dt * 1000.0f;
}
