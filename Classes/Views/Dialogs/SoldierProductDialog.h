#pragma once
// A barracks' production: the eight soldier kinds with level, army count and unit cost, the
// queue as four widgets over the barracks' own queue (compared with it every frame), cancel one
// soldier per tap, and the speed-up of the whole queue for runes. Registered under
// "HomeSoldierProductInfoDialog"; the home scene's production handler feeds it the replies.

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include "Logic/Home/Managers/SoldiersManager.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Widget.h"
#include "engine/Geometry.h"

namespace engine {
class LabelTTF;
class Menu;
}  // namespace engine
class Button;
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;

// The troop screens' own requests (the home scene names the ones it answers too).
namespace troopcmd {
enum : int {
    CMD_RESEARCH_CANCEL = 1025,
    CMD_RESEARCH_START = 1026,
    CMD_CANCEL_SOLDIER = 1029,
};
}  // namespace troopcmd

// One kind as the dialog shows it: its level when the entry was made and, in the queue mirror,
// how many of it are queued.
struct soldierProductInfo {
    int level = 0;
    SoldierType type = eSoldierNone;
    int count = 0;
};

enum sProductingSoldierResChangeType {
    eProductingSoldierResGiveBack = 0,
    eProductingSoldierResTake = 1,
};

class SoldierProductDialog : public Dialog, public InfoBoxListener {
  public:
    static constexpr int kQueueSlots = 4;
    static constexpr int kCostHolderTag = 991;
    static constexpr int kQueueBarFrameTag = 992;
    static constexpr int kQueueBarTag = 993;
    static constexpr int kQueueCountFrameTag = 994;
    static constexpr int kQueueCountTag = 995;
    static constexpr int kCostLabelTag = 996;
    static constexpr int kCostIconTag = 997;

    static SoldierProductDialog* create();
    using Dialog::init;
    bool init() override;

    void initUIView();
    void initSoldierListDataWithInfo();
    void JugeCanProductType();
    void createProductingSoldierList(BarracksQueue* barracks);
    void addSoldierProduct(int kind);
    void subSoldierProduct(int kind);
    void refreshSoldierProductView();
    void updateCurProductingSoldierInfoForAccelerate();
    void updateCurProductingSoldierInfo();
    void initProductAccelerateData(float unused);
    void clearProductAccelerateData(float unused);
    void UpdateSoldierProductList(float dt);
    void setSoldierIsProductProgress(float remainMs);
    void refreshSoldierInfo(int kind, int delta);
    void changeSoldierProductResNum(int change);
    void changeSoldierProductResNumWhenCancle(const Json::Value& reply);
    void cLearBufferPooldataForAccelate() {}
    void addSpeedSoldierProduct();
    virtual void updateCreateSoldierResInfo() {}

    void onScrollItem(engine::Ref* sender, widgetTouchType type);
    void onButton_cancelSoldier(engine::Ref* sender);
    void onAccelerateBtn(engine::Ref* sender);
    void onButton_soldierInfo(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void onCloseButton(engine::Ref* sender) override;
    void hideOver() override;
    void freshData() override {}
    void scrollViewDidScroll(engine::ScrollView* view) override {}
    void scrollViewDidZoom(engine::ScrollView* view) override {}

    void setCmdErrorNotice(engine::Ref* sender);
    void getCmdErrorNotice(engine::Ref* sender);

    // Tutorial hooks.
    void getButtonRect(int posType, engine::Rect& out, int n);
    void setScrollviewEnable(bool on);

    static int getCreateSoldierNumByTime(float t);
    static void splitString(const char* name, std::string& out);

    void update(float dt) override;
    void onExit() override;

    // The barracks shown (64-bit, as the server names it); -1 until the opener writes it.
    long long _nBarracksId = -1;
    int _nProductSoldierType = -1;
    int _nProductSoldierNum = 0;
    int _nWillBeCancleProductSoldierNum = 0;
    int requestCount = 0;
    int _nCancleSoldierNum = 0;
    int _nCancleSoldierType = -1;

    const std::vector<soldierProductInfo>& getQueueMirror() const { return mirror; }
    const std::vector<Button*>& getQueueWidgets() const { return widgets; }
    ScrollViewItem* getSoldierCell(int kind) const;
    ScrollView* getScrollView() const { return view; }
    engine::LabelTTF* getTimeLabel() const { return timeLabel; }
    engine::LabelTTF* getPopulationLabel() const { return populationLabel; }
    Button* getSpeedUpButton() const { return speedUpButton; }

  private:
    SoldierProductDialog() = default;
    friend engine::Ref;
    int queuePrice() const;
    void removeWidgetAt(std::size_t i);
    bool listensNoRoom = false;

    std::map<int, ScrollViewItem*> cells;
    ScrollView* view = nullptr;
    ScrollViewPanel* panel = nullptr;
    std::vector<soldierProductInfo> kinds;
    std::vector<engine::Vec2> slots;
    std::vector<soldierProductInfo> mirror;
    std::vector<Button*> widgets;
    engine::LabelTTF* timeLabel = nullptr;
    engine::LabelTTF* populationLabel = nullptr;
    Button* speedUpButton = nullptr;
    engine::LabelTTF* speedUpCaption = nullptr;
    Button* closeButton = nullptr;
    std::vector<ScrollViewItem*> gridCells;
    std::vector<Button*> infoButtons;
};
