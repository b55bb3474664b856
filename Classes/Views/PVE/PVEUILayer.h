#pragma once
// The campaign map of the home screen: four chapter pages of ten levels, the player's stamina
// with its regeneration countdown and purchase button, and one reward button per chapter. It
// waits above the top of the screen (and out of sight, which the HUD reads as closed) until
// showLayer slides it in on the page of the furthest open level.
//
// Counts the server may get wrong are bounded here: at most forty levels and four chapters are
// drawn (fewer when the lists are shorter), and a maximum stamina of 0 or less shows an empty bar
// and no countdown.

#include <vector>

#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Layer.h"
#include "engine/Geometry.h"

namespace engine {
class LabelTTF;
class LayerColor;
class Menu;
class MenuItem;
class ProgressTimer;
class Sprite;
}  // namespace engine
class Button;
class PVELevelNode;
class Scene;

inline constexpr const char* kPVEUILayerName = "PVEUILayer";
inline constexpr int kPveLevelsPerPage = 10;
inline constexpr int kPvePages = 4;
inline constexpr int kPveLevelCount = kPveLevelsPerPage * kPvePages;
inline constexpr int kPveChapterButtonTagBase = 200;
inline constexpr int kPveChapterGlowTag = 201;
inline constexpr int kPveChapterMenuTouchPriority = -120;
// Minutes per stamina point, and the runes one purchase costs.
inline constexpr int kPowerRegenMinutesConstant = 174;
inline constexpr int kBuyPowerCostConstant = 175;
// Tutorial position types and codes this layer answers.
inline constexpr int kPosTypeLayerPveUI = 11;
inline constexpr int kPosTypeNodePve = 12;
inline constexpr int kPveCloseButtonCode = 6;

class PVEUILayer : public ::Layer, public InfoBoxListener {
  public:
    static PVEUILayer* create();
    using ::Layer::init;
    bool init() override;

    // Show and hide.
    void showLayer();
    void onButton_close(engine::Ref* sender);
    void callBackShowed();
    void callBackClosed();

    // Built from the campaign manager on the level list reply.
    void initLevelButton();
    void initChaptersButton();

    // Paging.
    void onButton_pveLeftBtn(engine::Ref* sender);
    void onButton_pveRightBtn(engine::Ref* sender);
    void refreshPVEUILayer_action();
    void refreshPveNode();
    void refreshButtonControl();
    void playAction_titleAndProgress();

    // Chapter rewards.
    void onButton_chapters(engine::Ref* sender);
    void onButton_chaptersGetReward(engine::Ref* sender);
    // After a successful 2060 reply: the chapter asked for turns grey and its rewards are shown.
    void getChapterReward();

    // Stamina.
    void onButton_buyPower(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    // The stamina purchase question, asked by the map and the level dialog with their own texts,
    // and its answer: passed to the running scene first; OK sends 1513 with the home scene as
    // owner.
    static void askBuyPower(InfoBoxListener* asker, int capTextId, int titleTextId);
    static void answerBuyPower(InfoBoxListener* asker, Scene* owner, InfoBoxButtonType button);
    void initPowerCDTime(long long ms) { powerElapsedMs = ms; }
    void refrelsh_powerLabelValue_powerProgressBar();

    void refrelshAllMenu(PVELevelNode* node) {}
    virtual void onBattleButton(engine::Ref* sender);
    virtual void onBattleConfigButton(engine::Ref* sender);
    bool pveIsOpen() const { return open; }

    void getButtoRect(int posType, engine::Rect& out, int n) const;
    void enableAllMenus(bool on) override;
    void update(float dt) override;
    bool touchBegan(engine::Touch* touch) override;
    void onExit() override;

    int getPage() const { return page; }
    long long getPowerElapsedMs() const { return powerElapsedMs; }
    const std::vector<PVELevelNode*>& getLevelNodes() const { return levelNodes; }
    const std::vector<engine::MenuItem*>& getChapterButtons() const { return chapterButtons; }
    engine::Sprite* getMap() const { return map; }
    engine::Node* getChapterLayer(int page) const;
    engine::LabelTTF* getTitle() const { return title; }
    engine::LabelTTF* getPowerLabel() const { return powerLabel; }
    engine::LabelTTF* getPowerTimerLabel() const { return powerTimerLabel; }
    engine::ProgressTimer* getPowerProgress() const { return powerProgress; }
    Button* getLeftButton() const { return leftButton; }
    Button* getRightButton() const { return rightButton; }
    Button* getCloseButton() const { return closeButton; }
    Button* getBuyPowerButton() const { return buyPowerButton; }
    engine::LayerColor* getTouchCatcher() const { return touchCatcher; }

    // The main building's maximum stamina; 0 when it is not known yet.
    static int maxPower();

  protected:
    PVEUILayer() = default;
    ~PVEUILayer() override = default;

  private:
    void initLevelPosition();
    void turnPage(int step);
    void removeLevelNodes();
    void removeChapterButtons();
    // The HUD leaves its menus alone while the map is in sight, so the map steps out of sight for
    // the call.
    void setHudMenus(bool on);
    void notice(int textId);
    // The chapter of a chapter button (its tag less the base); -1 for a sender that is none.
    static int chapterOf(engine::Ref* sender);

    std::vector<engine::Vec2> levelPositions;
    std::vector<PVELevelNode*> levelNodes;
    std::vector<engine::MenuItem*> chapterButtons;
    std::vector<engine::Menu*> chapterMenus;
    engine::Node* chapterLayers[kPvePages] = {};
    int page = -1;
    engine::Sprite* map = nullptr;
    engine::LayerColor* touchCatcher = nullptr;
    engine::LabelTTF* title = nullptr;
    engine::Sprite* powerBar = nullptr;
    Button* leftButton = nullptr;
    Button* rightButton = nullptr;
    Button* closeButton = nullptr;
    Button* buyPowerButton = nullptr;
    engine::Menu* mainMenu = nullptr;
    engine::LabelTTF* powerLabel = nullptr;
    engine::LabelTTF* powerTimerLabel = nullptr;
    engine::ProgressTimer* powerProgress = nullptr;
    long long powerElapsedMs = 0;
    bool open = false;
    // The chapter whose reward was asked for last; -1 when none is outstanding.
    int askedChapter = -1;
};
