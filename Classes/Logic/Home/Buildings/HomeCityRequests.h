#pragma once
// The requests the home city sends and the handler of their replies. Owned by BuildingsManager
// and the owner of every reply it asks for, so a reply that comes after the manager was
// released is dropped by the connection. Replies with a result other than 0 change nothing.
//
// Replies applied (keys read):
//   1004 building detail   "id" and the detail keys (BuildingDetail::setByJsonData)
//   1005 main camp stats   "mainLevel", "mainHP", "mainDF", "wallHP", "wallDF", "resHP", "resDF",
//                          "heroUpLevelCost", "heroGainExp", "maxPower"
//   1006 build / upgrade   "id", "costTime" (ms), "gold", "crystal", "magicCrystal", "rune"
//   1007 speed-up          "id", "rune"
//   1008 cancel            "id", "gold", "crystal", "magicCrystal", "rune"
//   1020 collect           "id", "value" (collected), "remain" (left in the producer)
//   1097 has an army       "parid" (int64, 0 none) -> 1087 welfare -> 1098 support list
//                          {"id": 0} -> 1096 cool-down, then the building dialog opens
// 2002 and 1096 are passed to the home scene's hook (BuildingsManager::HomeHooks::sceneReply).
//
// The line-up (2002) and main camp stats (1005) asked after a main camp level-up are sent by the
// home scene itself while it runs (SceneRequests), so that its own handler takes the replies: the
// scene alone knows whether its next 2002 reply is the raid rival's line-up or the player's.

#include <json/value.h>

#include <functional>

#include "engine/Ref.h"

class HomeCityRequests : public engine::Ref {
  public:
    // Each returns false when there is no home scene to send it; the city sends it then.
    struct SceneRequests {
        std::function<bool()> selfFightConfiguration;
        std::function<bool(int level)> mainBuildingDetail;
    };
    static void setSceneRequests(SceneRequests requests);

    static HomeCityRequests* create();

    void ackBuildingDetailById(long long id);
    void cmdGetMainBuildingDetail(int level);
    void cmdGetSelfFightConfiguration();
    void cmdGetSupportSoldier_CDTime();
    void cmdCollectResource(long long id);
    // Starts the legion camp's army chain: 1097, then 1087 and 1098 for a player with an army.
    void cmdCheckHaveArmy();
    bool isArmyChainRunning() const { return armyChain; }
    // The next 2002 reply is the player's own line-up.
    bool isSelfFightConfigurationPending() const { return selfFightConfiguration; }

    void responseEvent(int cmd, const Json::Value& reply);

    HomeCityRequests() = default;

  private:
    void send(bool deliverOnError);
    void onDetail(const Json::Value& reply);
    void onMainBuildingDetail(const Json::Value& reply);
    void onUpgrade(const Json::Value& reply);
    void onSpeedUp(const Json::Value& reply);
    void onCancel(const Json::Value& reply);
    void onCollect(const Json::Value& reply);
    void onArmyChain(int cmd, const Json::Value& reply);
    static void openBuildingDialog();

    bool armyChain = false;
    bool selfFightConfiguration = false;
};
