/*
 * Holds the state and widget pointers of one dialog whose list, list cells and info panel are
 * built by separate create methods. The type under research and the selected type are two fields,
 * so a player can look at one type while another is being researched. Button handlers sit beside
 * responseEventCD, which takes a command number with its JSON reply, and the InfoBoxListener base
 * lets an info box report its pressed button back here. The widget pointers are raw and start
 * null, so their getters can return null until the widgets are made.
 */
#pragma once
// The soldier institute: a grid of the types the player can see and, for the selected type, its
// animation, level, three combat values with the next level's gain, and the research controls
// (start, speed up for runes, cancel). One type at a time is under research. Built by the home
// scene's answer to the research list (1022).

#include <json/value.h>

#include <map>
#include <string>
#include <vector>

#include "Logic/Home/Managers/SoldiersManager.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Widget.h"

namespace engine {
class Armature;
class Layer;
class LabelTTF;
class Menu;
class ProgressTimer;
class Sprite;
// Declared without its values, which is enough for passing it by value in a signature. The
// underlying type is int by default, and the full definition has to agree with that.
enum class MovementEventType;
}  // namespace engine
// These four live in the global namespace. The engine has a ScrollView of its own, so the two must
// not be mixed up where both are visible.
class Button;
class ScrollView;
class ScrollViewItem;
class ScrollViewPanel;

class SoldiersInstituteDialog : public Dialog, public InfoBoxListener {
  public:
    static SoldiersInstituteDialog* create();
    using Dialog::init;
    // Overriding this one overload would hide the other init overloads of Dialog, which is why the
    // using line above brings them back.
    bool init() override;

    void createSoldierInstituteUi();
    void createSoldierListView();
    void createSoldierListViewItemByIndex(int index);
    void createSoldierInfoUi();
    void setStartSoldiersState();
    void setConcelSoldiersState();
    int getSoldiersInstStateByType(int type);
    long long getCurSoldierBuildingsID() const;

    void loadAniRes();
    void freeAniRes();
    void changeLoopAction();
    void changeUnLoopAction();
    void animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& name);

    void touchScrollViewListItem(engine::Ref* sender, widgetTouchType type);
    void onClickUpLevel(engine::Ref* sender);
    void onClickSpeedUp(engine::Ref* sender);
    void onClickConcel(engine::Ref* sender);
    void onClickSoldierInfo(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    void responseEventCD(int cmd, const Json::Value& reply);
    void enableAllMenus(bool on) override;

    void update(float dt) override;
    bool touchBegan(engine::Touch* touch) override;
    void onExit() override;

    int getResearchType() const { return researchType; }
    int getSelectedType() const { return selectedType; }
    bool isRefreshDue() const { return refresh; }
    // Hands out a reference to the member itself, so a caller sees later changes to the cells and
    // must not keep iterators across a rebuild.
    const std::vector<ScrollViewItem*>& getTypeCells() const { return typeCells; }
    engine::Sprite* getInfoPanel() const { return infoPanel; }
    engine::Layer* getStartLayer() const { return startLayer; }
    engine::Layer* getResearchLayer() const { return researchLayer; }
    engine::ProgressTimer* getCellBar() const { return cellBar; }
    engine::LabelTTF* getCellTimeLabel() const { return cellTimeLabel; }
    engine::LabelTTF* getStatusLabel() const { return statusLabel; }
    Button* getResearchButton() const { return researchButton; }
    engine::Armature* getAnimation() const { return animation; }
    ScrollView* getListView() const { return listView; }

  private:
    // The next level's row, or null at the type's maximum research level.
    SoldiersDetailsInfo* nextRow(int type, int level) const;
    float remainingResearch() const;

    bool refresh = false;
    engine::Sprite* infoPanel = nullptr;
    ScrollViewPanel* listPanel = nullptr;
    ScrollView* listView = nullptr;
    // Both type fields start at -1 rather than 0, so the starting value cannot be confused with a
    // type numbered 0.
    int researchType = -1;
    int selectedType = -1;
    std::map<SoldierType, int> statusCopy;
    std::vector<ScrollViewItem*> typeCells;
    engine::Armature* animation = nullptr;
    int atlasNumber = -1;
    std::string animationName;
    engine::Layer* startLayer = nullptr;
    engine::Layer* researchLayer = nullptr;
    engine::ProgressTimer* cellBar = nullptr;
    engine::LabelTTF* cellTimeLabel = nullptr;
    engine::ProgressTimer* infoBar = nullptr;
    engine::LabelTTF* infoTimeLabel = nullptr;
    engine::LabelTTF* statusLabel = nullptr;
    engine::LabelTTF* speedUpCost = nullptr;
    Button* researchButton = nullptr;
    float researchTotal = 0;
    engine::Menu* closeMenu = nullptr;
    engine::Menu* researchMenu = nullptr;
    engine::Menu* speedUpMenu = nullptr;
    engine::Menu* infoMenu = nullptr;
    bool idle = false;
    int animationIndex = -1;
};
