#pragma once
// The home screen's heads-up layer over the home map: name, VIP, honour and fighting value, the
// four resource bars, workers, the raid-protection countdown, the notice line, the task panel and
// its pop-ups, the battle menu, the activity menu with its timers and prompts, and the chat panel.
// The home scene adds it under the name "HomeUILayer"; while it is on screen the finances push
// their changes into it. Its buttons' behaviour lives in HomeUILayerButtons.cpp.

#include <json/value.h>

#include <functional>
#include <string>
#include <vector>

#include "Logic/Home/Managers/FinancesType.h"
#include "Views/HomeScene/HomeDialogNames.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Layer.h"
#include "engine/Geometry.h"

namespace engine {
class LabelBMFont;
class LabelTTF;
class Menu;
class MenuItem;
class MenuItemToggle;
class ProgressTimer;
}  // namespace engine
class Button;
class HomeUIHost;
class Label;
class Sprite;

inline constexpr const char* kHomeUILayerName = "HomeUILayer";
// Dialogs the HUD opens by name.
inline constexpr const char* kBuildingQueueDialog = "BuildingQueueDialog";
inline constexpr const char* kHomePvpBattleConfigDialog = "HomePvpBattleConfigDialog";
inline constexpr const char* kWorldBossDialog = "WorldBossDialog";
inline constexpr const char* kHomeBattleReportDialog = "HomeBattleReportDialog";
inline constexpr const char* kHomeRankingDialog = "HomeRankingDialog";
inline constexpr const char* kActivitySignInDialog = "ActivitySignInDialog";
inline constexpr const char* kActivityCodeDialog = "ActivityCodeDialog";
inline constexpr const char* kActivityFirstPayDialog = "ActivityFirstPayDialog";
inline constexpr const char* kResourceDialog = "ResourceDialog";
// Notices the home scene's reply handling posts for the HUD.
inline constexpr const char* kNoticeShowRank = "show rank";
inline constexpr const char* kNoticeShowReport1 = "show report1";
inline constexpr const char* kNoticeShowReport2 = "show report2";

// Tutorial lookup codes the HUD answers.
enum HomeUIButtonCode {
    DIALOG_BUT_PK = 7,
    DIALOG_BUT_PVE = 8,
    DIALOG_TASK_BG = 10,
};

class HomeUILayer : public Layer, public InfoBoxListener {
  public:
    // Requests the HUD sends.
    static constexpr int kCmdRankingList = 1057;
    static constexpr int kCmdTaskReward = 1071;
    static constexpr int kCmdFirstPayInfo = 1099;
    static constexpr int kCmdFindRival = 2007;
    static constexpr int kCmdBattleReportList = 2011;
    static constexpr int kCmdBattleReportHint = 2013;
    static constexpr int kCmdWorldBossList = 2050;
    static constexpr int kCmdWorldBossTrend = 2056;
    static constexpr int kCmdWorldBossAward = 2057;

    static constexpr int kRaidTag = 700;
    static constexpr int kCampaignTag = 701;
    static constexpr int kReportMarkerTag = 10000;
    static constexpr float kPopupSpacing = 3.8f;
    static constexpr long long kProtectionEndMs = 499;

    // The chat panel comes from the chat screen; without these hooks the HUD has none.
    struct ChatPanelHooks {
        std::function<engine::Node*(HomeUILayer*)> create;
        std::function<void(engine::Node* panel, bool on)> setMenuTouchEnabled;
    };
    static void setChatPanelHooks(ChatPanelHooks hooks);
    static const std::function<void(engine::Node*, bool)>& chatPanelMenuHook();

    static HomeUILayer* create();
    using Layer::init;
    bool init() override;

    // Buttons (HomeUILayerButtons.cpp), in the order of the layer's own virtual slots.
    virtual void onShopButton(engine::Ref* sender);
    virtual void RoleButton(engine::Ref* sender);
    virtual void onActivityButton(engine::Ref* sender);
    virtual void onRechargeButton(engine::Ref* sender);
    virtual void onTaskButton(engine::Ref* sender);
    virtual void onRankButton(engine::Ref* sender);
    virtual void onbattleResultPushDownButton(engine::Ref* sender);
    virtual void onbattleResultButton(engine::Ref* sender);
    virtual void onBattleButton(engine::Ref* sender);
    virtual void onFirstPayButton(engine::Ref* sender);
    virtual void onLuckyTurningButton(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void enableAllMenus(bool on) override;

    void onButton_vip(engine::Ref* sender);
    void onButton_goldInfo(engine::Ref* sender);
    void onButton_crystalInfo(engine::Ref* sender);
    void onButton_magicCrystalInfo(engine::Ref* sender);
    void onButton_shop(engine::Ref* sender);
    void onButtonAddWorker(engine::Ref* sender);
    void onButton_target(engine::Ref* sender);
    void OnGetAwardButton(engine::Ref* sender);
    void onButton_PK(engine::Ref* sender);
    void onButton_PK_PVP(engine::Ref* sender);
    void onButton_PK_PVE(engine::Ref* sender);
    void onButton_activity(engine::Ref* sender);
    void onButtonOnline(engine::Ref* sender);
    void onButtonSign(engine::Ref* sender);
    void onButtonWorldBoss(engine::Ref* sender);
    void onButtonCode(engine::Ref* sender);
    void ShowRank(engine::Ref* sender);
    void onbattleReport(engine::Ref* sender);
    void callBackPKActionEnd();
    // The world-boss chain: 2050, then 2056 and 2057 per boss; the dialog opens after the last.
    void responseJumpButton(int cmd, const Json::Value& reply);
    // After the online-reward claim reply: shows the step's rewards and refreshes the state.
    void getOnlineReward();

    // Live values pushed in by the finances and the home scene.
    void UpdateResValueByType(FinancesType type, int change = 0);
    void initResByType(FinancesType type, const std::string& names = "");
    void refreshFightValue(int value);
    void reSetNoticeLabel(const char* text, float seconds);
    void setVisible_NoticeImg();
    void refreshActivityMenuButton();
    // The first-purchase button: shown while the offer is open (status 0 or 1), hidden once taken.
    void showFirstPayButton();
    void hideFirstPayButton();
    void setActivityAnimateIsVisable(bool visible);
    void refreshOnlineReward(bool visible);
    void updateTaskProcess();
    void updateContentFontColor(bool done);
    void setGetAwardTip(bool tip);
    void showTaskInfoOnHome();
    void getProtectTime(float dt);
    void magicResShow(bool) {}
    void setNemSoliderInfoOrBuilding(int) {}
    void setBattleHintVisiable(bool) {}

    // Tutorial lookup: the world rectangle of the node of a code, empty for any other code.
    void getButtonRect(engine::Rect& out, int code) const;

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;
    void keyBackClicked() override;
    void keyMenuClicked() override {}

    // State and nodes, for the home scene and for tests.
    bool isBattleMenuOpen() const { return battleMenuOpen; }
    bool isActivityMenuOpen() const { return activityMenuOpen; }
    int getPopupCount() const { return popupCount; }
    long long getProtectRemaining() const { return static_cast<long long>(protectRemaining); }
    float getMarqueeOffset() const { return marqueeOffset; }
    int getWorldBossPending() const { return worldBossPending; }
    const std::vector<engine::Menu*>& getActivityMenus() const { return ui.activityMenus; }
    // The seventeen menus in the order enableAllMenus switches them.
    const std::vector<engine::Menu*>& getAllMenus() const { return ui.allMenus; }
    engine::MenuItemToggle* getTaskToggle() const { return ui.taskToggle; }
    engine::MenuItemToggle* getActivityToggle() const { return ui.activityToggle; }
    engine::Node* getTaskPanel() const { return ui.taskPanel; }
    engine::Node* getPopupHolder() const { return ui.popupHolder; }
    engine::Node* getProtectPlate() const { return ui.protectPlate; }
    engine::LabelTTF* getProtectLabel() const { return ui.protectLabel; }
    engine::Node* getNoticePlate() const { return ui.noticePlate; }
    engine::LabelTTF* getNoticeLabel() const { return ui.noticeLabel; }
    engine::Node* getBossPlate() const { return ui.bossPlate; }
    engine::LabelTTF* getBossLabel() const { return ui.bossLabel; }
    engine::Node* getBossPrompt() const { return ui.bossPrompt; }
    engine::Node* getOnlinePlate() const { return ui.onlinePlate; }
    engine::LabelTTF* getOnlineLabel() const { return ui.onlineLabel; }
    engine::Node* getOnlinePrompt() const { return ui.onlinePrompt; }
    engine::Node* getActivityPrompt() const { return ui.activityPrompt; }
    engine::Node* getSignPrompt() const { return ui.signPrompt; }
    engine::Node* getActivitySparkle() const { return ui.activitySparkle; }
    engine::Node* getTaskSparkle() const { return ui.taskSparkle; }
    engine::Node* getReportMarker() const { return ui.reportMarker; }
    Button* getBattleButton() const { return ui.battleButton; }
    Button* getRaidButton() const { return ui.raidButton; }
    Button* getCampaignButton() const { return ui.campaignButton; }
    Button* getRewardButton() const { return ui.rewardButton; }
    Button* getShopButton() const { return ui.shopButton; }
    Button* getAddWorkerButton() const { return ui.addWorkerButton; }
    Button* getVipButton() const { return ui.vipButton; }
    Button* getFirstPayButton() const { return ui.firstPayButton; }
    Button* getCodeButton() const { return ui.codeButton; }
    engine::LabelTTF* getNameLabel() const { return ui.nameLabel; }
    engine::LabelTTF* getVipLabel() const { return ui.vipLabel; }
    engine::LabelTTF* getHonorLabel() const { return ui.honorLabel; }
    engine::LabelBMFont* getFightLabel() const { return ui.fightLabel; }
    Label* getResLabel(int kind) const;
    engine::ProgressTimer* getResBar(int kind) const;
    Label* getRuneLabel() const { return ui.runeLabel; }
    engine::LabelTTF* getWorkersLabel() const { return ui.workersLabel; }
    engine::LabelTTF* getTaskTextLabel() const { return ui.taskText; }
    engine::LabelTTF* getTaskProgressLabel() const { return ui.taskProgress; }
    engine::Node* getTaskRewardIcon(int slot) const {
        return slot == 0 || slot == 1 ? ui.rewardIcon[slot] : nullptr;
    }
    engine::LabelTTF* getTaskRewardLabel(int slot) const {
        return slot == 0 || slot == 1 ? ui.rewardLabel[slot] : nullptr;
    }

    HomeUILayer() = default;
    ~HomeUILayer() override;

  private:
    // The nodes the HUD writes to; all children of the layer, forgotten when it leaves the scene.
    struct Widgets {
        engine::LabelTTF* nameLabel = nullptr;
        Button* vipButton = nullptr;
        engine::LabelTTF* vipLabel = nullptr;
        engine::LabelTTF* honorLabel = nullptr;
        engine::LabelBMFont* fightLabel = nullptr;
        Sprite* resPlate[3] = {};
        engine::ProgressTimer* resBar[3] = {};
        Label* resLabel[3] = {};
        Label* runeLabel = nullptr;
        Button* shopButton = nullptr;
        engine::MenuItemToggle* taskToggle = nullptr;
        engine::Node* taskSparkle = nullptr;
        engine::Node* taskPanel = nullptr;
        engine::LabelTTF* taskText = nullptr;
        engine::Node* rewardIcon[2] = {};
        engine::LabelTTF* rewardLabel[2] = {};
        engine::LabelTTF* taskProgress = nullptr;
        Button* rewardButton = nullptr;
        Button* battleButton = nullptr;
        Button* raidButton = nullptr;
        Button* campaignButton = nullptr;
        engine::MenuItemToggle* activityToggle = nullptr;
        engine::Node* activitySparkle = nullptr;
        engine::Node* activityBacking = nullptr;
        std::vector<engine::Menu*> activityMenus;
        engine::Node* activityPrompt = nullptr;
        engine::Node* onlinePlate = nullptr;
        engine::LabelTTF* onlineLabel = nullptr;
        engine::Node* onlinePrompt = nullptr;
        engine::Node* signPrompt = nullptr;
        engine::Node* bossPlate = nullptr;
        engine::LabelTTF* bossLabel = nullptr;
        engine::Node* bossPrompt = nullptr;
        engine::Node* reportMarker = nullptr;
        engine::Node* noticePlate = nullptr;
        engine::LabelTTF* noticeLabel = nullptr;
        engine::LabelTTF* workersLabel = nullptr;
        Button* addWorkerButton = nullptr;
        Button* firstPayButton = nullptr;
        Button* codeButton = nullptr;
        engine::Node* protectPlate = nullptr;
        engine::LabelTTF* protectLabel = nullptr;
        engine::Node* chatPanel = nullptr;
        engine::Node* popupHolder = nullptr;
        std::vector<engine::Menu*> allMenus;
    };

    // Layout (HomeUILayer.cpp).
    void buildTopRow();
    void buildResources();
    void buildTaskToggle();
    void buildBattleMenu();
    void buildActivityMenu();
    void buildPlates();
    void buildFirstPayButton();
    void init_target(engine::MenuItemToggle* toggle);
    engine::Node* addSparkle(engine::Node* target, const std::vector<engine::Vec2>& path,
                             const engine::Vec2& start);
    engine::Menu* addMenu(engine::Node* parent, engine::MenuItem* item, int z = 0, int tag = -1);
    // Fills one reward slot of the panel or a pop-up: the icon frame and "X<count>".
    static void fillRewardSlot(engine::Node* icon, engine::LabelTTF* label, const std::string& frame,
                               int count, float scale);
    void fillTaskRewards(engine::Node* icons[2], engine::LabelTTF* labels[2], float soulScale);
    void updateMarquee();
    void updateWorldBoss();
    void updateOnlineReward();
    void updateActivityTips();
    void installFinancesHook();

    // Buttons (HomeUILayerButtons.cpp).
    HomeUIHost* host() const;
    void sendFindRival();
    void showResourceTip(engine::Ref* sender, int kind);
    void sendToScene(bool taskHandler);
    void sendToSelf();
    void openBattleMenu();
    void closeBattleMenu();
    void showDialogNamed(const char* name);

    Widgets ui;
    bool battleMenuOpen = false;
    bool activityMenuOpen = false;
    int popupCount = 0;
    float marqueeOffset = -1900.0f;
    // Milliseconds; kept fractional so 1/60 s steps do not drift.
    double protectRemaining = 0;
    int worldBossPending = 0;
};
