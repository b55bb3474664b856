#pragma once
// Stand-in for the game-analytics SDK: the façades the game calls and a recorder that keeps every
// call with its exact names (byte for byte) and amounts. Nothing is read back by the game.

#include <map>
#include <string>
#include <vector>

namespace platform {

struct AnalyticsCall {
    std::string api;                // e.g. "TDCCItem::onPurchase"
    std::vector<std::string> args;  // texts as given; numbers in shortest decimal form ("40", "2.5")
    std::map<std::string, std::string> params;  // the event parameters of TDCCTalkingDataGA::onEvent

    bool operator==(const AnalyticsCall&) const = default;
};

// Thread-safe: the receive thread reports charges.
class AnalyticsRecorder {
  public:
    static void record(AnalyticsCall call);
    static std::vector<AnalyticsCall> calls();
    static std::vector<AnalyticsCall> callsOf(const std::string& api);
    static void clear();
};

}  // namespace platform

// The analytics account of the logged-in player. setAccount returns the one account object the
// SDK keeps for the whole process; a later setAccount reuses it, so a kept pointer never dangles.
class TDCCAccount {
  public:
    enum AccountType { kAccountAnonymous = 0, kAccountRegistered = 1 };

    static TDCCAccount* setAccount(const char* accountId);
    static TDCCAccount* setAccount(const std::string& accountId) { return setAccount(accountId.c_str()); }
    // The current account, or null before setAccount.
    static TDCCAccount* current();

    void setAccountName(const char* name);
    void setAccountName(const std::string& name) { setAccountName(name.c_str()); }
    void setAccountType(int type);
    void setLevel(int level);
    void setGameServer(const char* server);
    void setGameServer(const std::string& server) { setGameServer(server.c_str()); }

    const std::string& accountId() const { return id_; }
    const std::string& accountName() const { return name_; }
    int accountType() const { return type_; }
    int level() const { return level_; }
    const std::string& gameServer() const { return server_; }

  private:
    std::string id_;
    std::string name_;
    int type_ = 0;
    int level_ = 0;
    std::string server_;
};

class TDCCItem {
  public:
    static void onPurchase(const char* item, int number, double price);
    static void onPurchase(const std::string& item, int number, double price) {
        onPurchase(item.c_str(), number, price);
    }
    static void onUse(const char* item, int number);
    static void onUse(const std::string& item, int number) { onUse(item.c_str(), number); }
};

class TDCCVirtualCurrency {
  public:
    static void onChargeRequest(const char* orderId, const char* iapId, double currencyAmount,
                                const char* currencyType, double virtualCurrencyAmount,
                                const char* paymentType);
    static void onChargeSuccess(const char* orderId);
    static void onChargeSuccess(const std::string& orderId) { onChargeSuccess(orderId.c_str()); }
    static void onReward(double virtualCurrencyAmount, const char* reason);
    static void onReward(double virtualCurrencyAmount, const std::string& reason) {
        onReward(virtualCurrencyAmount, reason.c_str());
    }
};

class TDCCMission {
  public:
    static void onBegin(const char* missionId);
    static void onBegin(const std::string& missionId) { onBegin(missionId.c_str()); }
    static void onCompleted(const char* missionId);
    static void onCompleted(const std::string& missionId) { onCompleted(missionId.c_str()); }
    static void onFailed(const char* missionId, const char* cause);
    static void onFailed(const std::string& missionId, const std::string& cause) {
        onFailed(missionId.c_str(), cause.c_str());
    }
};

class TDCCTalkingDataGA {
  public:
    using EventParamMap = std::map<std::string, std::string>;

    static void onStart(const char* appId, const char* channelId);
    static void onEvent(const char* eventId, const EventParamMap* params = nullptr);
    static void onEvent(const std::string& eventId, const EventParamMap& params) {
        onEvent(eventId.c_str(), &params);
    }
    static void onKill();
};
