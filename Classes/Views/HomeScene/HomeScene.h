#pragma once
// The player's base and the network hub of the home screen. It owns the home map, the HUD and the
// campaign map (published through the three statics while it exists), sends the entry batch that
// loads the player's state on every entry, applies the queued task pushes, charge notices and
// purchase offers every frame, polls the scrolling notice, and handles the replies of the
// requests the home screen sends with it as owner.
//
// The HUD, the campaign map, the dialogs' own set-up calls and the battle side are reached
// through HomeSceneSeams.

#include <json/value.h>

#include <string>
#include <vector>

#include "Views/HomeScene/HomeDialogNames.h"
#include "Views/HomeScene/HomeUIHost.h"
#include "Views/Supports/Scene.h"

class Building;
class HomeMapLayer;
class HomeUILayer;
class PVEUILayer;

// The requests and replies of the home scene besides those of the home city and the connection.
enum HomeSceneCommand {
    CMD_SOLDIER_RESEARCH_LIST = 1022,
    CMD_RESEARCH_SPEED_UP = 1024,
    CMD_BARRACKS_PRODUCTION_LIST = 1027,
    CMD_PRODUCE_SOLDIER = 1028,
    CMD_PRODUCTION_SPEED_UP = 1030,
    CMD_SOLDIERS_ARMY_LIST = 1031,
    CMD_EQUIP_LIST = 1045,
    CMD_RANKING_LIST = 1057,
    CMD_RESURGENCE = 1058,
    CMD_GET_CUR_TASK = 1070,
    CMD_TASK_REWARD = 1071,
    CMD_MINE_ARMY = 1079,
    CMD_CLEAR_SUPPORT_CD = 1095,
    CMD_FIRST_PAY_INFO = 1099,
    CMD_LOGIN_REWARD_INFO = 1103,
    CMD_PAY_STORE_INFO = 1106,
    CMD_ACTIVITY_RACE_INFO = 1109,
    CMD_SIGN_IN_INFO = 1110,
    CMD_SIGN_IN_CONTINUES_INFO = 1113,
    CMD_ONLINE_REWARD_INFO = 1116,
    CMD_ONLINE_REWARD_GET = 1117,
    CMD_QUE_AND_ANS_INFO = 1118,
    CMD_HERO_LIST = 1501,
    CMD_ASK_HERO_INFO = 1502,
    CMD_BUY_POWER = 1513,
    CMD_PVE_LEVEL_LIST = 2000,
    CMD_FIND_RIVAL = 2007,
    CMD_BATTLE_REPORT_LIST = 2011,
    CMD_BATTLE_REPORT_HINT = 2013,
    CMD_WORLD_BOSS_LIST = 2050,
    CMD_GET_PVE_CHAPTER_REWARD = 2060,
};

inline constexpr const char* kHomeResurgenceDialog = "HomeResurgenceDialog";
inline constexpr const char* kSoldiersInstituteDialog = "SoldiersInstituteDialog";
inline constexpr const char* kSoldierProductDialog = "HomeSoldierProductInfoDialog";
inline constexpr const char* kArmySupportDialog = "ArmySupportDialog";
inline constexpr const char* kPvpBattleConfigDialog = "HomePvpBattleConfigDialog";
inline constexpr int kNoRuneStoreClosedText = 1088;
inline constexpr int kNoticeIntervalConstant = 110;
inline constexpr int kBuyPowerRuneConstant = 175;
// Seconds of marquee per byte of notice text.
inline constexpr float kNoticeSecondsPerByte = 0.4f;

class HomeScene : public Scene, public HomeUIHost {
  public:
    static HomeMapLayer* _pHomeMapLayer;
    static HomeUILayer* _pHomeUILayer;
    static PVEUILayer* _pPVEUILayer;
    // The layers behind the last two as the scene added them (null with their pointers).
    static Layer* getHudLayer();
    static Layer* getPveLayer();

    static HomeScene* create();
    using Scene::init;
    bool init() override;

    // The running home scene, or null.
    static HomeScene* running();

    // What the HUD asks of the scene that holds it.
    ReplyCallback hudSceneReplyHandler() const override;
    ReplyCallback hudTaskReplyHandler() const override;
    void showPVELayer() override;
    bool isPVEOpen() const override;
    void refreshPowerBar() override;
    void setHomeMapTouchEnabled(bool on) override;
    void showBattlePower(int value);
    void showLoginDialog();
    void cmdResurgence();
    void cmdGetMainBuildingDetail(int level);
    void cmdGetSelfFightConfiguration();
    void cmdGetSupportSoldier_CDTime();
    void cmdGetActivity_onlineRewardInfo() override;
    void cmdGetActivity_getOnlineReward() override;
    void cmdGetPVE_chapterReward(int id);
    void callNoticeServer();

    // Reply handlers.
    void responseEvent(int cmd, const Json::Value& reply);
    void responseEvent_PVE(int cmd, const Json::Value& reply);
    void responseEvent_PVE_Reward(int cmd, const Json::Value& reply);
    void responseEvent_Task(int cmd, const Json::Value& reply);
    void responseEvent_Activity(int cmd, const Json::Value& reply);
    void responseEvent_Other(int cmd, const Json::Value& reply);
    // The barracks production dialog's requests and the two that fill it.
    void responseEvent_SoldierProduct(int cmd, const Json::Value& reply);
    // The battle launch chains (HomeBattleLaunch.cpp).
    void responseEvent_Battle_PVE(int cmd, const Json::Value& reply);
    void responseEvent_Battle_PVP(int cmd, const Json::Value& reply);
    void responseEvent_Battle_BOSS(int cmd, const Json::Value& reply);
    int getWaitHeroInfoNum() const { return _nWaitHeroInfoNum; }

    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Applies at most one queued new task and one queued progress push.
    void upDateTask();

    bool isFromWorldBoss() const { return _bFromWorldBoss; }
    bool isRequestEnemyConfig() const { return _bRequestEnemyConfig; }
    float getNoticeInterval() const { return _fNoticeInterval; }
    const std::vector<long long>& getBarracksIds() const { return _vBarracksIds; }
    engine::Node* getBattlePowerNoteTip() const { return _pBattlePowerNoteTip; }

    HomeScene();
    ~HomeScene() override;

  private:
    void sendEntryBatch();
    void send(void (HomeScene::*handler)(int, const Json::Value&));
    void actionCallNoticeServer(float dt);
    void onNotice(const Json::Value& reply);

    // Replies about one building: those the city applies itself go to its handler, with the
    // scene's follow-ups around it.
    void onBuildingReply(int cmd, const Json::Value& reply);
    void onUpgradeStarted(Building* b, const Json::Value& reply);
    void onSpeedUpFinished(Building* b, const Json::Value& reply);
    void onArmyReply(int cmd, const Json::Value& reply);
    void onResearchSpeedUp(const Json::Value& reply);
    void onFindRival(const Json::Value& reply);
    void onFightConfiguration(const Json::Value& reply);
    void onBuyPower(const Json::Value& reply);
    // Asks for the production list of the selected building when it is a barracks.
    void requestSelectedBarracksList();
    Dialog* dialogNamed(const char* name);
    // Battle launch steps (HomeBattleLaunch.cpp).
    void battleOwnLineup(const Json::Value& reply);
    void askBattleHeroes(int group, void (HomeScene::*handler)(int, const Json::Value&));
    void battleHeroDetail(const Json::Value& reply, int battleType, bool campaignEnemy);
    void battleLevelInfo(const Json::Value& reply);

    engine::Node* _pBattlePowerNoteTip = nullptr;
    bool _bRequestEnemyConfig = false;
    std::vector<long long> _vBarracksIds;
    float _fNoticeInterval = 0;
    bool _bFromWorldBoss = false;
    int _nWaitHeroInfoNum = 0;
};
