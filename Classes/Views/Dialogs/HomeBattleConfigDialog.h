#pragma once
// The battle set-up dialog: page 1 chooses up to three heroes, page 2 up to six soldier types.
// Leaving a page saves it (2003 heroes, 2004 soldiers) and moves only once the save is answered;
// the save of page 2 starts the battle launch of the dialog's mode (campaign, raid, world boss),
// which the home scene's battle handlers carry on.

#include <json/value.h>

#include <functional>
#include <vector>

#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Widget.h"

class Button;
class HeroInfo;
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;
namespace engine {
class Sprite;
}

inline constexpr const char* kHomeBattleConfigDialogName = "HomeBattleConfigDialog.cpp";
inline constexpr const char* kWorldBossNameDialog = "WorldBossNameDialog";

enum BattleConfigMode {
    eNoneBattleConfig = 0,
    ePvpBattleConfig = 1,
    ePveBattleConfig = 2,
    eWorldBossBattleConfig = 3,
};

// What the next save reply is for.
enum BattleConfigAction {
    eConfigActionNone = -1,
    eConfigActionReturn = 0,
    eConfigActionNext = 1,
    eConfigActionClose = 2,
};

class HomeBattleConfigDialog : public Dialog, public InfoBoxListener {
  public:
    static constexpr int kHeroSlots = 3;
    static constexpr int kSoldierSlots = 6;
    // Tutorial codes of getButtonRect / setScrollviewEnable.
    static constexpr int kPosHeroList = 14;
    static constexpr int kPosSoldierList = 15;
    static constexpr int kPosDialogButton = 16;
    static constexpr int kButStart = 7;
    static constexpr int kButNext = 9;

    static HomeBattleConfigDialog* create();
    using Dialog::init;
    bool init() override;

    // Read when a save reply arrives, so an opener may set it after the build.
    void setBattleConfigMode(int mode) { mode_ = mode; }
    int getBattleConfigMode() const { return mode_; }
    // The campaign level dialog's opening call: mode and the level it launches.
    void setModeAndLevel(int mode, int levelId) {
        mode_ = mode;
        levelId_ = levelId;
    }
    int getLevelId() const { return levelId_; }

    void onNextButton(engine::Ref* sender);
    void onReturnButton(engine::Ref* sender);
    void onCloseButton(engine::Ref* sender) override;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void touchScrollViewListItem(engine::Ref* sender, widgetTouchType type);
    void onFightHeroOrSoldierButton(engine::Ref* sender);
    void setFightConfigDataByIndex(int index);
    void removeBattleHeroByIndex(int slot);
    void createHeroFightInfoByIndex(int slot);
    void initSoldiersBattleConfigFightData();
    void saveHeroAndSoldierBattleConfig();
    void responseEventForCloseBt(int cmd, const Json::Value& reply);
    int getAllConfigHeroTempFighting();

    bool getButtonRect(int posType, engine::Rect& out, int n) const;
    void setScrollviewEnable(int posType, bool enabled);

    bool touchBegan(engine::Touch* touch) override { return true; }
    void onEnter() override;
    void onExit() override;

    int getPage() const { return page_; }
    int getPendingAction() const { return pending_; }
    // Save replies (2003, 2004) handled so far.
    int getAnsweredSaves() const { return answeredSaves_; }
    engine::Node* getHeroPage() const { return heroPage_; }
    engine::Node* getSoldierPage() const { return soldierPage_; }
    Button* getNextButton() const { return nextButton_; }
    Button* getStartButton() const { return startButton_; }
    const std::vector<ScrollViewItem*>& getHeroItems() const { return heroItems_; }
    const std::vector<ScrollViewItem*>& getSoldierItems() const { return soldierItems_; }
    const std::vector<engine::Sprite*>& getHeroMarkers() const { return heroMarkers_; }
    const std::vector<engine::Sprite*>& getSoldierMarkers() const { return soldierMarkers_; }
    const std::vector<engine::Sprite*>& getHeroSlots() const { return heroSlots_; }
    const std::vector<engine::Sprite*>& getSoldierSlots() const { return soldierSlots_; }

  private:
    void buildHeroList();
    void buildSoldierList();
    void showPage(int page);
    void noticeText(int textId);
    void flyIcon(engine::Sprite* icon, engine::Node* item, engine::Sprite* slot, std::function<void()> then);
    void riseAndFade(engine::Sprite* icon, engine::Sprite* slot);
    engine::Sprite* heroIcon(const HeroInfo& hero);
    engine::Sprite* soldierIcon(const sPrewarSoldiersInfo& soldier, int count);
    void refreshLineupSoldiers();
    void launch();
    void onPvpStart(const Json::Value& reply);

    engine::Node* heroPage_ = nullptr;
    engine::Node* soldierPage_ = nullptr;
    Button* returnButton_ = nullptr;
    Button* nextButton_ = nullptr;
    Button* startButton_ = nullptr;
    int page_ = 1;
    int pending_ = eConfigActionNone;
    int mode_ = eNoneBattleConfig;
    int levelId_ = -1;
    int answeredSaves_ = 0;
    ScrollView* heroView_ = nullptr;
    ScrollViewPanel* heroPanel_ = nullptr;
    std::vector<ScrollViewItem*> heroItems_;
    std::vector<engine::Sprite*> heroSlots_;
    std::vector<HeroInfo*> ownHeroes_;
    std::vector<engine::Sprite*> heroMarkers_;
    std::vector<sPrewarHeroInfo> lineupHeroes_;
    ScrollView* soldierView_ = nullptr;
    ScrollViewPanel* soldierPanel_ = nullptr;
    std::vector<ScrollViewItem*> soldierItems_;
    std::vector<engine::Sprite*> soldierSlots_;
    std::vector<sPrewarSoldiersInfo> available_;
    std::vector<sPrewarSoldiersInfo> lineupSoldiers_;
    std::vector<engine::Sprite*> soldierMarkers_;
};

// Loads the atlas of the set-up dialog's and the rival panel's own frames (once per cache).
void loadBattleFrontFrames();

// Registers the set-up dialog and the raid rival panel under their names.
void registerBattleFrontDialogs();
