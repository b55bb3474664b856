/*
 * Runs the soldier production dialog of one barracks: a grid of soldier kinds to order from, a row
 * of queued kinds to cancel from, and the time, population and speed-up price. A tap only sends a
 * request, whose reply goes to HomeScene; the mirror vector is the dialog's own copy of the queue,
 * grouped by kind, and widgets holds the buttons for its first entries at the same indexes. Every
 * frame update reads the managers, redraws the totals and takes finished soldiers off the head of
 * the mirror. Most methods look up the barracks by _nBarracksId, which has to be set before they
 * are used.
 */
#include "Views/Dialogs/SoldierProductDialog.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/BuildingDetail.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Script/ScriptConstants.h"
#include "Net/ZQSocketManager.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/SoldiersInfoDialog.h"
#include "Views/Dialogs/TroopLooks.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CCColorUtil.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {
constexpr int kTitleText = 164;
constexpr int kNoFreePopulationText = 171;
constexpr int kNoRoomText = 172;
constexpr int kPopulationCaption = 1167;
constexpr int kTimeCaption = 1168;
constexpr int kSpeedUpCaption = 1169;
constexpr int kDoesNotFitText = 1310;
constexpr int kSpeedUpTitle = 3521;
constexpr int kNoticeZ = 999;
// Two rows of six. Cells beyond the number of soldier kinds are drawn as disabled fillers.
constexpr int kGridCells = 12;
// The script's button numbers.
constexpr int kTutorialSpeedUp = 2;
constexpr int kTutorialClose = 6;
// This is the name the observer is registered under, so it must match the posted notification
// letter for letter.
constexpr const char* kNoRoomNotice = "no enough room";
const Color3B kTimeColour(255, 255, 0);
// Indexed by cost kind in the order gold, crystal, magic crystal, rune, the same order as the
// costs array in initSoldierListDataWithInfo.
const char* const kCostIcons[4] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png",
                                   "icon/icon_018.png"};
const char* const kSpendNames[3] = {"士兵制造消耗黄金（折算成符石）", "士兵制造消耗水晶（折算成符石）",
                                    "士兵制造消耗魔晶（折算成符石）"};

// Looks the row up at the kind's current level, so prices and times follow the level of now, not
// the one held when a soldier was queued. The result can be null, and callers test for it.
SoldiersDetailsInfo* detailsNow(int kind) {
    SoldiersManager* s = SoldiersManager::getInstance();
    return s->getSoldierInfo(kind, s->getSoldierCurLevel(kind));
}

// Subtracts the standing army only; soldiers still in a queue are not counted. With a maximum of
// 100 and an army of 60 it returns 40, however many are being produced.
int freePopulationBesidesArmy() {
    return FinancesManager::getInstance()->getResouceMax(eFinancesPopulation) -
           SoldiersManager::getInstance()->getSoldierTotalPopulationNumFromArmy();
}

LabelTTF* addLabel(Node* parent, const std::string& s, float size, const Vec2& at, const Vec2& anchor,
                   const Color3B& colour = Color3B::WHITE) {
    LabelTTF* l = dialogkit::label(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l);
    return l;
}

engine::Sprite* addSprite(Node* parent, const char* frame, const Vec2& at, int z = 0) {
    engine::Sprite* s = dialogkit::sprite(frame);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}
}  // namespace

SoldierProductDialog* SoldierProductDialog::create() {
    auto* d = new SoldierProductDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool SoldierProductDialog::init() {
    if (!Dialog::init(kSoldierProductDialog)) return false;
    initUIView();
    return true;
}

// Builds the fixed parts once. The texts set here are placeholders that the update overwrites, and
// the grid cells get their heads and costs later, from initSoldierListDataWithInfo.
void SoldierProductDialog::initUIView() {
    trooplooks::loadFrames();
    bg = dialogkit::sprite("frame/frame_002.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    const Size s = bg->getContentSize();

    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, this,
        &SoldierProductDialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    closeButton->setName("SoldierProductClose");
    Menu* closeMenu = Menu::create(closeButton);
    closeMenu->setPosition(Vec2(0, 0));
    closeMenu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(closeMenu);
    addLabel(bg, dialogkit::text(kTitleText), kDialogTitleFontSize, Vec2(s.width / 2, s.height - 26),
             Vec2(0.5f, 0.5f), kDialogTitleColour);

    engine::Sprite* population = addSprite(bg, "frame/frame_020.png", Vec2(643, 485));
    addSprite(population, "icon/icon_006.png", Vec2(30, 20));
    addLabel(population, dialogkit::text(kPopulationCaption), 17, Vec2(53, 43), Vec2(0, 0.5f));
    populationLabel = addLabel(population, "0/0", 20, Vec2(93, 4), Vec2(0, 0));
    populationLabel->setName("SoldierProductPopulation");
    engine::Sprite* time = addSprite(bg, "frame/frame_020.png", Vec2(643, 432));
    addSprite(time, "icon/icon_021.png", Vec2(30, 20));
    addLabel(time, dialogkit::text(kTimeCaption), 17, Vec2(53, 43), Vec2(0, 0.5f));
    timeLabel = addLabel(time, "100/100", 20, Vec2(93, 4), Vec2(0, 0));
    timeLabel->setName("SoldierProductTime");

    speedUpButton = Button::createButtonWithFrameName(
        "button/button_normal_004.png", "button/button_press_004.png", nullptr, this,
        &SoldierProductDialog::onAccelerateBtn, Vec2(611, 380), 0);
    speedUpButton->setName("SoldierProductSpeedUp");
    speedUpButton->setText("500", 30, Color3B::WHITE);
    addSprite(speedUpButton, "icon/icon_018.png", Vec2(30, 28));
    speedUpCaption =
        addLabel(speedUpButton, dialogkit::text(kSpeedUpCaption), 17, Vec2(53, 50), Vec2(0, 0.5f));
    Menu* speedMenu = Menu::create(speedUpButton);
    speedMenu->setPosition(Vec2(0, 0));
    speedMenu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(speedMenu);

    addSprite(bg, "frame/frame_129.png", Vec2(s.width / 2, 310));
    addSprite(bg, "frame/frame_128.png", Vec2(401, 192));

    panel = ScrollViewPanel::createScrollViewPanel();
    view = ::ScrollView::createScrollView(Size(681, 251), Size(681, 251), ScrollViewDirection::VERTICAL, this,
                                          panel);
    view->setName("SoldierProductGrid");
    view->setPosition(Vec2(54, 60));
    // The grid stays hidden until JugeCanProductType has decided which kinds can be tapped.
    view->setVisible(false);
    bg->addChild(view);
    for (int i = 0; i < kGridCells; ++i) {
        // Column from i % 6 and row from i / 6: cell 0 is at (62, 196), cell 5 at (622, 196), cell
        // 6 starts the lower row at (62, 76).
        const Vec2 centre(62 + 112 * (i % 6), 196 - 120 * (i / 6));
        const char* frame = i < eSoldierTypeTotalNum ? "bar/null.png" : "frame/frame_127.png";
        ScrollViewItem* cell = ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(frame, centre);
        // If the frame cannot be loaded, a bare cell of fixed size takes its place, so each kind
        // still has a cell to hold its tag, its cost and its touches.
        if (!cell) {
            cell = ScrollViewItem::create();
            cell->setContentSize(Size(100, 100));
            cell->setPosition(centre);
        }
        gridCells.push_back(cell);
        panel->addChild(cell);
        if (i >= eSoldierTypeTotalNum) {
            cell->setEnabled(false);
            continue;
        }
        // The tag is the soldier kind, and onScrollItem reads it back to know what to produce. The
        // info button below carries the same number for onButton_soldierInfo.
        cell->setTag(i);
        cell->setName(fmt::format("SoldierProductCell{}", i));
        cells[i] = cell;
        Button* info = Button::createButtonWithFrameName(
            "button/button_normal_080.png", "button/button_press_080.png", nullptr, this,
            &SoldierProductDialog::onButton_soldierInfo, Vec2(70, 70), i);
        info->setName(fmt::format("SoldierProductInfo{}", i));
        Menu* infoMenu = Menu::create(info);
        infoMenu->setPosition(Vec2(0, 0));
        infoMenu->setTouchPriority(kDialogMenuTouchPriority);
        cell->addChild(infoMenu, 2);
        // Soldier cells come first and in order, so the index in infoButtons equals the kind;
        // getButtonRect relies on this.
        infoButtons.push_back(info);
        engine::Sprite* holder = addSprite(cell, "frame/frame_126.png", Vec2(42, -16));
        holder->setTag(kCostHolderTag);
        const Size hs = holder->getContentSize();
        engine::Sprite* icon =
            addSprite(holder, "icon/icon_002.png", Vec2(0.2f * hs.width, 0.5f * hs.height));
        icon->setScale(0.6f);
        icon->setTag(kCostIconTag);
        LabelTTF* cost = addLabel(holder, "", 18, Vec2(0.9f * hs.width, 0.5f * hs.height), Vec2(1, 0.5f));
        cost->setTag(kCostLabelTag);
    }

    Sprite9* queue = Sprite9::createWithSprite9FrameName("frame/frame_042.png", Rect(15, 15, 30, 30));
    if (queue) {
        queue->setAnchorPoint(Vec2(0, 0));
        queue->setPosition(Vec2(58, 365));
        queue->setContentSize(Size(469, 137));
        bg->addChild(queue);
    }
    // Places for the queue widgets, 110 apart. refreshSoldierProductView indexes this list by
    // widget, so kQueueSlots must not exceed its length.
    slots = {Vec2(124, 438), Vec2(234, 438), Vec2(344, 438), Vec2(454, 438)};
}

ScrollViewItem* SoldierProductDialog::getSoldierCell(int kind) const {
    auto it = cells.find(kind);
    return it == cells.end() ? nullptr : it->second;
}

// Fills each cell with the head, the army count and the cost at the current level, and rebuilds
// kinds. A kind that the institute table lacks is logged and left out. Run it before
// JugeCanProductType, since it would replace the level 1 head that method gives to closed kinds.
void SoldierProductDialog::initSoldierListDataWithInfo() {
    kinds.clear();
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    for (const auto& [kind, cell] : cells) {
        const int level = soldiers->getSoldierCurLevel(kind);
        const SoldiersDetailsInfo* details = soldiers->getSoldierInfo(kind, level);
        const int army = soldiers->getSoldierNumFromArmy(kind);
        if (!TableSoldiersInstitute::getInstance()->TryGetTableItemByID(kind)) {
            gLog(eLogJson, "no has this soldier data");
            continue;
        }
        dialogkit::setFrame(cell, trooplooks::headIcon(kind, level));
        setSoldierIconInfo(cell, level, army, nullptr);
        if (details) {
            const int costs[4] = {details->goldMake, details->crystalMake, details->magicCrystalMake,
                                  details->runeMake};
            Node* holder = cell->getChildByTag(kCostHolderTag);
            for (int k = 0; k < 4 && holder; ++k) {
                // Only the first positive cost is shown, because a cell has one icon and one
                // label. Costs of 0 gold, 40 crystal and 5 runes show the crystal icon with 40.
                if (costs[k] <= 0) continue;
                dialogkit::setFrame(dynamic_cast<engine::Sprite*>(holder->getChildByTag(kCostIconTag)),
                                    kCostIcons[k]);
                if (auto* l = dynamic_cast<LabelTTF*>(holder->getChildByTag(kCostLabelTag)))
                    l->setString(fmt::format("{}", costs[k]));
                break;
            }
        } else {
            // No row at this level (before the kind has one): the cell shows no cost.
            if (Node* holder = cell->getChildByTag(kCostHolderTag))
                if (auto* l = dynamic_cast<LabelTTF*>(holder->getChildByTag(kCostLabelTag))) l->setString("");
        }
        kinds.push_back({level, static_cast<SoldierType>(kind), 0});
    }
}

// Lets open kinds be tapped and greys out the closed ones, which show their level 1 head and lose
// any listener. Without a matching barracks it returns early and does not reveal the grid.
void SoldierProductDialog::JugeCanProductType() {
    auto* barracks =
        dynamic_cast<BarracksBuilding*>(BuildingsManager::getInstance()->getBuildingByBuildId(_nBarracksId));
    if (!barracks) {
        gLogf(eLogHomeSoldier, "FAILED @ [SoldierProductDialog] --- no barracks {}", _nBarracksId);
        return;
    }
    for (const auto& [kind, cell] : cells) {
        if (barracks->getSoldierOpenState(kind)) {
            cell->addTouchEventListener(this, &SoldierProductDialog::onScrollItem);
        } else {
            dialogkit::setFrame(cell, trooplooks::headIcon(kind, 1));
            CCColorUtil::addGray(cell);
            cell->addTouchEventListener(nullptr, nullptr);
        }
    }
    view->setVisible(true);
}

// Adds one soldier to the mirror. A kind has at most one entry: adding kinds 2, 2 and 5 gives 2
// with a count of two, then 5 with a count of one. A new kind goes to the end at its current level
// and gets a widget if a slot is free.
void SoldierProductDialog::addSoldierProduct(int kind) {
    if (!isSoldierType(kind)) return;
    for (soldierProductInfo& e : mirror) {
        if (e.type == kind) {
            ++e.count;
            return;
        }
    }
    mirror.push_back(
        {SoldiersManager::getInstance()->getSoldierCurLevel(kind), static_cast<SoldierType>(kind), 1});
    refreshSoldierProductView();
}

// An index without a widget is ignored, which happens for mirror entries beyond the shown slots.
// The pointer leaves the vector before the node is removed, since removal can free the button.
// Each widget has a menu of its own, so removing the menu takes the button with it.
void SoldierProductDialog::removeWidgetAt(std::size_t i) {
    if (i >= widgets.size()) return;
    Button* w = widgets[i];
    widgets.erase(widgets.begin() + static_cast<std::ptrdiff_t>(i));
    if (Node* menu = w->getParent()) menu->removeFromParentAndCleanup(true);
}

// Takes one soldier of the kind off. When its count reaches zero, the entry and the widget at the
// same index go together, which keeps the two lists aligned. The labels and positions are not
// redrawn here; the caller follows with refreshSoldierProductView.
void SoldierProductDialog::subSoldierProduct(int kind) {
    for (std::size_t i = 0; i < mirror.size(); ++i) {
        if (mirror[i].type != kind) continue;
        if (--mirror[i].count <= 0) {
            mirror.erase(mirror.begin() + static_cast<std::ptrdiff_t>(i));
            removeWidgetAt(i);
        }
        return;
    }
}

void SoldierProductDialog::refreshSoldierProductView() {
    // The first four entries have widgets; an entry past them takes the slot one frees.
    while (widgets.size() < mirror.size() && widgets.size() < static_cast<std::size_t>(kQueueSlots)) {
        // widgets always matches the front of the mirror, so its size is the index of the first
        // entry without a button. With five kinds queued and four shown, finishing the first
        // leaves three widgets, and the former fifth entry, now at index 3, gets one.
        const soldierProductInfo& e = mirror[widgets.size()];
        const std::string head = trooplooks::headIcon(e.type, e.level);
        Button* w = Button::createButtonWithFrameName(head.c_str(), head.c_str(), head.c_str(), this,
                                                      &SoldierProductDialog::onButton_cancelSoldier,
                                                      Vec2(0, 0), e.type);
        w->setName(fmt::format("SoldierProductQueue{}", static_cast<int>(e.type)));
        const Size ws = w->getContentSize();
        engine::Sprite* countFrame = addSprite(w, "frame/frame_158.png", Vec2(ws.width, 0));
        countFrame->setAnchorPoint(Vec2(1, 0));
        countFrame->setTag(kQueueCountFrameTag);
        addLabel(w, "0", 18, Vec2(73, 10), Vec2(0.5f, 0.5f))->setTag(kQueueCountTag);
        addSprite(w, "button/button_normal_020.png", Vec2(80, 80));
        engine::Sprite* barFrame = addSprite(w, "bar/bar_041.png", Vec2(40, -10));
        barFrame->setTag(kQueueBarFrameTag);
        ProgressTimer* bar = ProgressTimer::create(dialogkit::sprite("bar/bar_042.png"));
        bar->setType(ProgressTimerType::BAR);
        bar->setAnchorPoint(Vec2(0, 0));
        bar->setPosition(Vec2(0, 0));
        // Midpoint at the left with change along x only: the bar keeps its left end and shortens
        // from the right as the percentage falls.
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setPercentage(100);
        bar->setTag(kQueueBarTag);
        barFrame->addChild(bar);
        // The bar and this time label share a tag but have different parents: the bar is a child
        // of barFrame, the label of the button. setSoldierIsProductProgress depends on that to
        // find each.
        addLabel(w, "", 17, Vec2(40, -11), Vec2(0.5f, 0.5f), kTimeColour)->setTag(kQueueBarTag);
        Menu* menu = Menu::create(w);
        menu->setPosition(Vec2(0, 0));
        menu->setTouchPriority(kDialogMenuTouchPriority);
        bg->addChild(menu, 1);
        widgets.push_back(w);
    }
    if (mirror.size() > static_cast<std::size_t>(kQueueSlots))
        gLogf(eLogHomeSoldier,
              "OK @ [SoldierProductDialog] --- {} kinds queued; the queue shows the first {}", mirror.size(),
              kQueueSlots);
    // All widgets are placed again, not just new ones, so the row closes up after one in the
    // middle has gone.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        widgets[i]->setPosition(slots[i]);
        if (auto* l = dynamic_cast<LabelTTF*>(widgets[i]->getChildByTag(kQueueCountTag)))
            l->setString(fmt::format("{}", mirror[i].count));
    }
}

// Rebuilds the mirror from the barracks' queue. A null barracks or an empty queue returns before
// anything is cleared, so the old mirror stays. Types {1, 3} with counts {2, 1} are added as 1, 1,
// 3; the loop stops at the shorter of the two lists.
void SoldierProductDialog::createProductingSoldierList(BarracksQueue* barracks) {
    if (!barracks || barracks->getCDCreatingSoldiersType().empty() ||
        barracks->getCDCreatingSoldiersNum().empty())
        return;
    mirror.clear();
    while (!widgets.empty()) removeWidgetAt(widgets.size() - 1);
    const std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    const std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i)
        for (int k = 0; k < counts[i]; ++k) addSoldierProduct(types[i]);
    initProductAccelerateData(0);
}

// Empties the mirror and its widgets together, since clearing one alone would break their shared
// indexes, then resets the pending request. onCloseButton uses it too.
void SoldierProductDialog::updateCurProductingSoldierInfoForAccelerate() {
    mirror.clear();
    while (!widgets.empty()) removeWidgetAt(widgets.size() - 1);
    updateCurProductingSoldierInfo();
}

// Forgets the request in progress; -1 stands for no kind. The resource changes in
// changeSoldierProductResNum are worked out from these fields.
void SoldierProductDialog::updateCurProductingSoldierInfo() {
    _nProductSoldierType = -1;
    _nProductSoldierNum = 0;
    _nWillBeCancleProductSoldierNum = 0;
    requestCount = 0;
}

// Runes needed to finish the whole queue: three soldiers at 2 and five at 4 cost 26. The sum runs
// in 64 bits and is clamped to the int range, so a large queue cannot overflow. An unknown
// barracks costs 0, and a kind without details adds nothing. The button label and the confirmation
// box both take their price from here.
int SoldierProductDialog::queuePrice() const {
    BarracksQueue* barracks = SoldiersManager::getInstance()->getBarracks(_nBarracksId);
    if (!barracks) return 0;
    std::int64_t price = 0;
    const std::vector<SoldierType>& types = barracks->getCDCreatingSoldiersType();
    const std::vector<int>& counts = barracks->getCDCreatingSoldiersNum();
    for (std::size_t i = 0; i < types.size() && i < counts.size(); ++i)
        if (const SoldiersDetailsInfo* d = detailsNow(types[i]))
            price += static_cast<std::int64_t>(counts[i]) * d->speedUpRuneMake;
    return static_cast<int>(std::clamp<std::int64_t>(price, 0, INT32_MAX));
}

// Shows the totals of a running queue. The time arrives in milliseconds and is printed without
// leading zeros: 3725000 gives 3725 seconds, shown as 1:2:5. The population reads as what this
// barracks has queued against the room the army leaves.
void SoldierProductDialog::initProductAccelerateData(float) {
    const float total = BarracksManager::getInstance()->getCDCreatingSoldiersTotalTime(_nBarracksId);
    const auto s = static_cast<long long>(total * 0.001);
    timeLabel->setString(fmt::format("{}:{}:{}", s / 3600, (s % 3600) / 60, s % 60));
    populationLabel->setString(fmt::format(
        "{}/{}", SoldiersManager::getInstance()->getCDCreatingSoldiersPopulaceTotalNum(_nBarracksId),
        freePopulationBesidesArmy()));
    speedUpButton->setText(fmt::format("{}", queuePrice()).c_str(), 30, Color3B::WHITE);
    speedUpButton->setVisible(true);
    speedUpCaption->setVisible(true);
}

// The idle counterpart of initProductAccelerateData. Its free population also subtracts the queues
// of all barracks and is held at zero, so a shortfall is not shown as a negative number.
void SoldierProductDialog::clearProductAccelerateData(float) {
    timeLabel->setString("0");
    const int free = freePopulationBesidesArmy() -
                     SoldiersManager::getInstance()->getAllBarracksBuildingCDCreateSoldiersPopulaceNum();
    populationLabel->setString(fmt::format("0/{}", std::max(0, free)));
    speedUpButton->setText("0", 30, Color3B::WHITE);
    speedUpButton->setVisible(false);
    speedUpCaption->setVisible(false);
}

void SoldierProductDialog::update(float dt) {
    Dialog::update(dt);
    UpdateSoldierProductList(dt);
}

// Called every frame. An empty queue shows the idle values and stops. Otherwise the totals and the
// head's bar are redrawn, and once the head's time has run out, one soldier moves from the mirror
// to the count in the grid.
void SoldierProductDialog::UpdateSoldierProductList(float) {
    BarracksManager* production = BarracksManager::getInstance();
    if (production->getCDCreatingSoldiersTotalNum(_nBarracksId) < 1) {
        clearProductAccelerateData(0);
        return;
    }
    initProductAccelerateData(0);
    BarracksQueue* barracks = SoldiersManager::getInstance()->getBarracks(_nBarracksId);
    if (!barracks) return;
    const float remain = barracks->getCurCDCreatingRemainTime();
    setSoldierIsProductProgress(remain);
    // Each frame that passes this test takes one soldier off the mirror, so the barracks has to
    // give the next soldier a fresh time before the next frame.
    if (remain > 0 || mirror.empty()) return;
    const int head = mirror.front().type;
    // The kind is copied from the head first because subSoldierProduct may erase that entry. The
    // redraw comes last, when mirror and widgets agree again.
    refreshSoldierInfo(head, 1);
    subSoldierProduct(head);
    refreshSoldierProductView();
    // Not a one-time step: every soldier finished here while the army counts more than four raises
    // the whole series again, in this order.
    if (SoldiersManager::getInstance()->getSoldierTotalNumFromArmy() > 4) {
        EventManager* events = EventManager::getInstance();
        for (EVENT_TYPE e : {EVENT_TYPE_PRESS_OBJECT, EVENT_TYPE_DIALOG_SHOW, EVENT_TYPE_PRESS_OBJECT,
                             EVENT_TYPE_DIALOG_SHOW, EVENT_TYPE_PRESS_OBJECT, EVENT_TYPE_DIALOG_SHOW,
                             EVENT_TYPE_PRESS_OBJECT, EVENT_TYPE_SOLDIER_PRODUCT_COMPLETE})
            events->onEvent(e);
    }
}

// Draws the time left on the first widget, since only the head of the queue is in production. The
// bar shows what remains, not what is done: 3000 ms left of 12000 gives 25. A missing or zero
// production time gives 0 instead of a division by zero.
void SoldierProductDialog::setSoldierIsProductProgress(float remainMs) {
    if (mirror.empty() || widgets.empty()) return;
    Button* w = widgets.front();
    const SoldiersDetailsInfo* d = detailsNow(mirror.front().type);
    const float total = d ? d->timeMake : 0;
    if (Node* frame = w->getChildByTag(kQueueBarFrameTag))
        if (auto* bar = dynamic_cast<ProgressTimer*>(frame->getChildByTag(kQueueBarTag)))
            bar->setPercentage(total > 0 ? remainMs * 100 / total : 0);
    if (auto* l = dynamic_cast<LabelTTF*>(w->getChildByTag(kQueueBarTag))) l->setString(gTimeToStr(remainMs));
}

// Changes the army count on a cell by delta without asking the army. The present count is read
// back from the text of the label under kIconLevelTag; text that is no number, or no label, counts
// as 0. A label of 7 with a delta of 1 becomes 8.
void SoldierProductDialog::refreshSoldierInfo(int kind, int delta) {
    ScrollViewItem* cell = getSoldierCell(kind);
    if (!cell) return;
    int count = 0;
    if (auto* l = dynamic_cast<LabelTTF*>(cell->getChildByTag(kIconLevelTag)))
        count = std::atoi(l->getString().c_str());
    setSoldierIconInfo(cell, SoldiersManager::getInstance()->getSoldierCurLevel(kind), count + delta,
                       nullptr);
}

// Applies the cost of the pending request to the local gold, crystal and magic crystal.
// onScrollItem and onButton_cancelSoldier must have set the kind and number first; without details
// for the kind nothing changes.
void SoldierProductDialog::changeSoldierProductResNum(int change) {
    const SoldiersDetailsInfo* d = detailsNow(_nProductSoldierType);
    if (!d) return;
    FinancesManager* f = FinancesManager::getInstance();
    const int unit[3] = {d->goldMake, d->crystalMake, d->magicCrystalMake};
    // Negative when taking, positive when giving back. At 50 gold each, producing one turns 1000
    // into 950, and cancelling one turns 1000 into 1050.
    const int n =
        change == eProductingSoldierResTake ? -_nProductSoldierNum : _nWillBeCancleProductSoldierNum;
    for (int kind = 0; kind < 3; ++kind) {
        if (unit[kind] == 0) continue;
        const int before = f->getResouceNum(kind);
        // Worked out in 64 bits and then clamped, so a large price times a large number cannot
        // overflow the int that is stored.
        const std::int64_t after =
            static_cast<std::int64_t>(before) + static_cast<std::int64_t>(unit[kind]) * n;
        const int now = static_cast<int>(std::clamp<std::int64_t>(after, INT32_MIN, INT32_MAX));
        if (UserManager::getInstance()->isOuterNet()) {
            TDCCItem::onPurchase(kSpendNames[kind], 1, gToRune(kind, before - now));
            TDCCItem::onUse(kSpendNames[kind], 1);
        }
        f->setResouceNum(kind, now);
    }
}

// Stores the totals the reply carries instead of adding a refund to the local ones. The position
// of a key in the list is the finance type it is stored under, so the order matters.
void SoldierProductDialog::changeSoldierProductResNumWhenCancle(const Json::Value& reply) {
    FinancesManager* f = FinancesManager::getInstance();
    const char* keys[4] = {"gold", "crystal", "magicCrystal", "rune"};
    for (int kind = 0; kind < 4; ++kind) f->setResouceNum(kind, JsonAccess::getInt(reply, keys[kind]));
}

// Moves the whole queue into the army counts of the grid: entries of three of kind 1 and two of
// kind 4 raise those cells by 3 and 2. The mirror is swapped out first, so it is already empty
// while the cells are updated.
void SoldierProductDialog::addSpeedSoldierProduct() {
    while (!widgets.empty()) removeWidgetAt(widgets.size() - 1);
    std::vector<soldierProductInfo> done;
    done.swap(mirror);
    for (const soldierProductInfo& e : done) refreshSoldierInfo(e.type, e.count);
}

// Orders one soldier of the tapped kind, acting only when the touch ends. Nothing is charged or
// queued here; the kind and number are noted for changeSoldierProductResNum, and the reply is
// handled by HomeScene.
void SoldierProductDialog::onScrollItem(Ref* sender, widgetTouchType type) {
    if (type != eWidgetTouchEnded) return;
    auto* cell = dynamic_cast<Node*>(sender);
    if (!cell) return;
    gLogf(eLogHomeSoldier, "onScrollItem tag is :{}", cell->getTag());
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    const int kind = cell->getTag();
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    const int besidesArmy = freePopulationBesidesArmy();
    const int free =
        besidesArmy - BarracksManager::getInstance()->getAllBarracksBuildingCDCreateSoldiersPopulaceNum();
    const SoldiersDetailsInfo* d = detailsNow(kind);
    const int taken = d ? d->taken : 0;
    const int queuedHere = soldiers->getCDCreatingSoldiersPopulaceTotalNum(_nBarracksId);
    // Here the queues of all barracks count as well as the army: with a maximum of 100, an army of
    // 60 and 40 in queues, nothing is free and the notice is shown instead of a request being
    // sent.
    if (free == 0) {
        dialogkit::notice(this, dialogkit::text(kNoFreePopulationText), kNoticeZ);
        return;
    }
    if (taken > besidesArmy - queuedHere) {
        dialogkit::notice(this, dialogkit::text(kDoesNotFitText), kNoticeZ);
        return;
    }
    _nProductSoldierType = kind;
    requestCount = 1;
    _nProductSoldierNum = requestCount;
    requestCount = 0;
    gLogf(eLogHomeSoldier, "will be  product {}", kind);
    ZQSocketManager* m = ZQSocketManager::getInstance();
    m->AddCmd(CMD_PRODUCE_SOLDIER)
        ->AddParam("bid", _nBarracksId)
        ->AddParam("type", kind)
        ->AddParam("count", 1);
    if (auto* home = dynamic_cast<HomeScene*>(getOwner()))
        m->SendCommand(home, &HomeScene::responseEvent_SoldierProduct, false);
    else
        gLogf(eLogDialog, "FAILED @ [SoldierProductDialog] --- production needs the home scene");
    setCmdErrorNotice(this);
}

// Cancels one soldier per tap. The button's position in widgets gives its mirror entry, which
// works because both lists share their indexes; a sender that is not in the list is ignored. The
// mirror itself is left alone here.
void SoldierProductDialog::onButton_cancelSoldier(Ref* sender) {
    auto it = std::find(widgets.begin(), widgets.end(), dynamic_cast<Button*>(sender));
    if (it == widgets.end()) return;
    const soldierProductInfo& e = mirror[static_cast<std::size_t>(it - widgets.begin())];
    const int kind = e.type;
    _nProductSoldierType = kind;
    _nWillBeCancleProductSoldierNum = 1;
    _nCancleSoldierNum = 1;
    _nCancleSoldierType = kind;
    gLogf(eLogHomeSoldier, "soldier num is {} ", e.count);
    ZQSocketManager* m = ZQSocketManager::getInstance();
    m->AddCmd(troopcmd::CMD_CANCEL_SOLDIER)
        ->AddParam("bid", _nBarracksId)
        ->AddParam("type", kind)
        ->AddParam("count", 1);
    if (auto* home = dynamic_cast<HomeScene*>(getOwner()))
        m->SendCommand(home, &HomeScene::responseEvent_SoldierProduct, true);
    else
        gLogf(eLogDialog, "FAILED @ [SoldierProductDialog] --- a cancel needs the home scene");
    gLogf(eLogHomeSoldier, "_nCancleSoldierType = {},_nWillBeCancleProductSoldierNum = {}",
          _nCancleSoldierType, _nWillBeCancleProductSoldierNum);
}

// Asks before spending: the box shows the price of the whole queue, and the answer comes back
// through onInfoBoxButtonClick. With no production time left there is nothing to speed up, so no
// box opens.
void SoldierProductDialog::onAccelerateBtn(Ref*) {
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    if (BarracksManager::getInstance()->getCDCreatingSoldiersTotalTime(_nBarracksId) <= 0) return;
    InfoBoxManager::getInstance()->showInfoBoxEx(
        dialogkit::text(kSpeedUpCaption), dialogkit::text(kSpeedUpTitle), this, ASK_TYPE_PRODUCT_SPEED_UP,
        true, queuePrice(), true, eFinancesRune);
}

// The running scene hears of every button first. The dialog then acts only on OK, and only if the
// question was its own speed-up, because answers to other boxes may pass through here too.
void SoldierProductDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk || getAskType() != ASK_TYPE_PRODUCT_SPEED_UP) return;
    ZQSocketManager* m = ZQSocketManager::getInstance();
    m->AddCmd(CMD_PRODUCTION_SPEED_UP)->AddParam("bid", _nBarracksId);
    if (auto* home = dynamic_cast<HomeScene*>(getOwner()))
        m->SendCommand(home, &HomeScene::responseEvent_SoldierProduct, false);
    else
        gLogf(eLogDialog, "FAILED @ [SoldierProductDialog] --- a speed-up needs the home scene");
}

// Sets up the information dialog for the kind in the button's tag before showing it, and tells it
// to return to the barracks.
void SoldierProductDialog::onButton_soldierInfo(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    Scene* scene = getOwner();
    if (!node || !scene) return;
    auto* info = dynamic_cast<SoldiersInfoDialog*>(scene->getDialogByName(kSoldiersInfoDialog));
    if (!info) return;
    info->initSoldiersInfoUi(node->getTag(), eSoldiersInfoReturnBarracks);
    scene->showDialog(kSoldiersInfoDialog);
}

// Listens for the notice of missing room. The flag keeps repeated taps from registering the
// observer twice, which could show the text more than once. The listener stays until the notice
// comes or the dialog exits.
void SoldierProductDialog::setCmdErrorNotice(Ref*) {
    if (listensNoRoom) return;
    listensNoRoom = true;
    NotificationCenter::getInstance()->addObserver(
        this, callfuncO_fn(&SoldierProductDialog::getCmdErrorNotice), kNoRoomNotice);
}

// Works once per registration: the observer is removed and the flag cleared, so the next order can
// listen again. The text goes on the dialog the scene knows by name, or on this one if there is
// none.
void SoldierProductDialog::getCmdErrorNotice(Ref*) {
    NotificationCenter::getInstance()->removeObserver(this, kNoRoomNotice);
    listensNoRoom = false;
    Scene* scene = getOwner();
    Dialog* d = scene ? scene->getDialogByName(kSoldierProductDialog) : nullptr;
    dialogkit::notice(d ? d : this, dialogkit::text(kNoRoomText), kNoticeZ);
}

// Gives the tutorial the screen area of a control. An unknown position type, number or kind leaves
// an empty rectangle. Asking for a grid cell has a side effect: its info button is disabled, so
// that a press on the highlighted cell cannot open the information dialog instead.
void SoldierProductDialog::getButtonRect(int posType, Rect& out, int n) {
    out = Rect();
    if (posType == POS_TYPE_SCROLLVIEW_SOLDIER_PRODUCT) {
        ScrollViewItem* cell = getSoldierCell(n);
        if (!cell) return;
        if (n >= 0 && n < static_cast<int>(infoButtons.size()))
            infoButtons[static_cast<std::size_t>(n)]->setEnabled(false);
        out = TeachManager::getNodeWorldRect(cell);
    } else if (posType == POS_TYPE_DIALOG_SOLDIER_PRODUCT) {
        if (n == kTutorialSpeedUp)
            out = TeachManager::getNodeWorldRect(speedUpButton);
        else if (n == kTutorialClose)
            out = TeachManager::getNodeWorldRect(closeButton);
    }
}

void SoldierProductDialog::setScrollviewEnable(bool on) {
    view->setTouchEnabled(on);
}

int SoldierProductDialog::getCreateSoldierNumByTime(float t) {
    const int s = static_cast<int>(t);
    if (s < 2) return 2;
    if (s < 5) return 3;
    if (s <= 6) return 5;
    return 10;
}

// Keeps what stands before the first underscore, at most 127 characters: "12_detail" gives "12".
// Without an underscore, find returns a huge value and the limit of 127 applies. A null name gives
// an empty string.
void SoldierProductDialog::splitString(const char* name, std::string& out) {
    const std::string text = name ? name : "";
    out = text.substr(0, std::min<std::size_t>(text.find('_'), 127));
    gLogf(eLogHomeSoldier, "detailBtn Name = {} -> {}", text, out);
}

// The mirror and its widgets are dropped before the base class closes the dialog, so an old queue
// is not left over for the next opening.
void SoldierProductDialog::onCloseButton(Ref* sender) {
    updateCurProductingSoldierInfoForAccelerate();
    Dialog::onCloseButton(sender);
}

void SoldierProductDialog::hideOver() {
    Dialog::hideOver();
}

// Ends a pending notice listener, so the notification centre does not call a dialog that has left
// the scene. The vectors and the map hold plain pointers to child nodes, so they are emptied along
// with the children; otherwise a later lookup such as getSoldierCell could return a freed cell.
void SoldierProductDialog::onExit() {
    if (listensNoRoom) NotificationCenter::getInstance()->removeObserver(this, kNoRoomNotice);
    listensNoRoom = false;
    removeAllChildrenWithCleanup(true);
    widgets.clear();
    cells.clear();
    gridCells.clear();
    infoButtons.clear();
    Dialog::onExit();
}
