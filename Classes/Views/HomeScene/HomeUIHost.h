#pragma once
// What the home HUD needs of the scene that holds it. The home scene implements it; the HUD finds
// it as its owner and does nothing (with a log line) under a scene that is not one.

#include "Net/ZQSocket.h"

class HomeUIHost {
  public:
    virtual ~HomeUIHost() = default;

    // The scene's reply handlers for the requests the HUD sends with the scene as owner: the
    // general one (rival search, report lists, report hint, ranking) and the task one (reward).
    virtual ReplyCallback hudSceneReplyHandler() const = 0;
    virtual ReplyCallback hudTaskReplyHandler() const = 0;

    // Opens the campaign map.
    virtual void showPVELayer() = 0;
    // While the campaign map is open the HUD keeps its menus as they are.
    virtual bool isPVEOpen() const = 0;
    // The online-reward claim (1117) and the refresh of its state (1116).
    virtual void cmdGetActivity_getOnlineReward() = 0;
    virtual void cmdGetActivity_onlineRewardInfo() = 0;
    // Redraws the campaign map's stamina bar after a stamina change.
    virtual void refreshPowerBar() = 0;
    // Touch of the home map below the HUD.
    virtual void setHomeMapTouchEnabled(bool on) = 0;
};
