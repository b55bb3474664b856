#pragma once
// The information dialog of the selected building: name and level, description, up to four value
// rows with bars, the build time, a strip of unlocked things, and the action buttons (build or
// upgrade, speed up, cancel, collect, the building type's own screen). Two views: normal, and the
// upgrade view entered through the update button.
//
// Building requests go to the home scene's reply handler, which applies their replies (and hides
// the dialog when a build or upgrade starts); the building changes only when the server has
// answered (a cancel too).

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

namespace engine {
class LabelTTF;
class Menu;
class ProgressTimer;
class Sprite;
}  // namespace engine
class Building;
class Button;
class ScrollView;
class ScrollViewPanel;

inline constexpr const char* kNotEnoughWorkerNotice = "not enough worker";

class HomeBuildingInfoDialog_new : public Dialog, public InfoBoxListener {
  public:
    struct Row {
        std::string name, icon, value, increase;
        float percent = 0, nextPercent = 0;
    };

    // One icon of the strip; a level of -1 adds no level mark, a count of -1 no count.
    struct StripItem {
        std::string icon;
        int level = -1, count = -1;
    };

    static HomeBuildingInfoDialog_new* create();
    using Dialog::init;
    bool init() override;

    void setShowInfo();
    void initButton();
    void onUpdateItem(engine::Ref* sender);
    void onBackItem(engine::Ref* sender);
    void onCreateItem(engine::Ref* sender);
    void onSpeedItem(engine::Ref* sender);
    void onUseItem(engine::Ref* sender);
    void doNotEnoughWorker(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void enableAllMenus(bool on) override;
    void freshData() override;
    void getButtonRect(int code, engine::Rect& out) const;

    void update(float dt) override;
    void onExit() override;

    // The rows the shown building and view give (also what the dialog lays out).
    std::vector<Row> collectRows() const;
    // The strip the shown building and view give, with its caption; framed items are unlock icons.
    std::vector<StripItem> collectStrip(std::string* caption, bool* framed) const;
    int getArmySoldierTotalNum() const;

    bool isUpgradeView() const { return upgradeView; }
    bool isRefreshPending() const { return refreshPending; }
    int getVisibleRowCount() const;
    engine::LabelTTF* getValueLabel(int row) const { return valueLabels[row]; }
    engine::LabelTTF* getIncreaseLabel(int row) const { return increaseLabels[row]; }
    engine::ProgressTimer* getCurBar(int row) const { return curBars[row]; }
    engine::ProgressTimer* getNextBar(int row) const { return nextBars[row]; }
    engine::LabelTTF* getTitle() const { return title; }
    // The building's armature for the shown level (an empty node when it has none).
    engine::Node* getBuildingAnimation() const { return animation; }
    engine::LabelTTF* getTimeLabel() const { return timeLabel; }
    engine::Sprite* getTimeBox() const { return timeBox; }
    engine::LabelTTF* getCostLabel() const { return costLabel; }
    engine::LabelTTF* getPriceLabel() const { return priceLabel; }
    engine::LabelTTF* getUseCaption() const { return useCaption; }
    engine::LabelTTF* getUpdateCaption() const { return updateCaption; }
    Button* getUpdateButton() const { return updateButton; }
    Button* getUseButton() const { return useButton; }
    Button* getSpeedButton() const { return speedButton; }
    Button* getCreateButton() const { return createButton; }
    Button* getBackButton() const { return backButton; }
    Button* getSupportButton() const { return supportButton; }
    ScrollView* getStripView() const { return stripView; }
    ScrollViewPanel* getStripPanel() const { return stripPanel; }
    engine::LabelTTF* getStripTitle() const { return stripTitle; }
    int getRebuildCount() const { return rebuilds; }

  private:
    Building* building() const;
    void fillStrip(const std::vector<StripItem>& items, const std::string& caption, bool framed);
    void rebuildStrip();
    // Sends the request being built with the home scene (the dialog's parent) as owner.
    void sendToHomeScene();
    void sendBuildingCommand(int cmd);
    void closeAfterOk();

    engine::LabelTTF* title = nullptr;
    engine::LabelTTF* description = nullptr;
    engine::Node* animation = nullptr;
    std::array<engine::ProgressTimer*, 4> curBars{};
    std::array<engine::ProgressTimer*, 4> nextBars{};
    std::array<engine::Sprite*, 4> barBacks{};
    std::array<engine::Sprite*, 4> rowIcons{};
    std::array<engine::LabelTTF*, 4> valueLabels{};
    std::array<engine::LabelTTF*, 4> increaseLabels{};
    engine::LabelTTF* timeLabel = nullptr;
    engine::Sprite* timeBox = nullptr;
    Button* updateButton = nullptr;
    engine::LabelTTF* updateCaption = nullptr;
    Button* useButton = nullptr;
    engine::LabelTTF* useCaption = nullptr;
    Button* speedButton = nullptr;
    engine::LabelTTF* priceLabel = nullptr;
    Button* createButton = nullptr;
    engine::Sprite* costIcon = nullptr;
    engine::LabelTTF* costLabel = nullptr;
    Button* backButton = nullptr;
    Button* supportButton = nullptr;
    engine::LabelTTF* stripTitle = nullptr;
    ScrollView* stripView = nullptr;
    ScrollViewPanel* stripPanel = nullptr;
    bool upgradeView = false;
    bool refreshPending = false;
    Button* closeButton = nullptr;
    engine::Menu* menu = nullptr;
    int rebuilds = 0;
};
