/*
 * Draws the research screen of a soldier institute and drives research through the server.
 * createSoldierInstituteUi builds the list cells and then the info sheet, both from what
 * SoldiersManager holds. Buttons send a command, or first open a question box whose answer arrives
 * in onInfoBoxButtonClick; local state changes when responseEventCD sees a successful reply.
 * update moves the countdown along and asks for a new research list when a refresh is due. The
 * handlers share selectedType, the type shown on the sheet, and researchType, the type being
 * researched or -1, so the list has to be drawn before the sheet.
 */
#include "Views/Dialogs/SoldiersInstituteDialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableConstant.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/SoldierProductDialog.h"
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
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {
constexpr int kTitleText = 7;
constexpr int kSpeedUpText = 21;
constexpr int kSpeedUpTitle = 24;
constexpr int kResearchText = 444;
constexpr int kCancelCaption = 896;
constexpr int kCancelText = 490;
constexpr int kCancelTitle = 1220;
constexpr int kInfoCaption = 1159;
constexpr int kMayResearchText = 1160;
constexpr int kOtherResearchingText = 1161;
constexpr int kNotNowText = 1162;
constexpr int kCostCaption = 1163;
constexpr int kTimeCaption = 1164;
constexpr int kMaxLevelText = 1222;
// An id in TableConstant, not the refund itself; onClickConcel looks the number up and puts it
// into the cancel question.
constexpr int kRefundConstant = 52;
constexpr const char* kCellSound = "ui_sounds/button_icons_click.mp3";
const Size kListSize(340, 380);
const Color3B kYellow(255, 255, 0);
const Color3B kGreen(0, 255, 0);
// Touch area of the animation in bg's own coordinates: x from 60 to 260 and y from 260 to 470. It
// surrounds the point (150, 268) where loadAniRes places the figure.
const Rect kStage(60, 260, 200, 210);
// Analytics names, indexed by resource number like kAmountKeys. The first three say that the
// amount is converted to runes, which is why responseEventCD passes those through gToRune and
// reports the fourth as it is.
const char* const kSpendNames[4] = {"士兵研究消耗黄金（折算成符石）", "士兵研究消耗水晶（折算成符石）",
                                    "士兵研究消耗魔晶（折算成符石）", "士兵研究消耗符石"};
// Reply fields that carry the player's new balances. The position is the resource number given to
// getResouceNum and setResouceNum, so the order must stay in step with those numbers and with
// kSpendNames.
const char* const kAmountKeys[4] = {"gold", "crystal", "magicCrystal", "rune"};

// Adds the label to the parent and hands it back, so a caller can name it or keep the pointer. The
// parent owns it from then on; a kept pointer dies when the parent's children are removed.
LabelTTF* put(Node* parent, LabelTTF* l, const Vec2& at, const Vec2& anchor = Vec2(0.5f, 0.5f), int z = 0) {
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, z);
    return l;
}

engine::Sprite* putSprite(Node* parent, const char* frame, const Vec2& at, int z = 0) {
    engine::Sprite* s = dialogkit::sprite(frame);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}

// Wraps one button in its own menu. The menu carries the position and the button stays at (0, 0)
// inside it, unlike speedUpMenu, which sits at (0, 0) and holds two buttons with their own
// positions.
Menu* menuOf(Node* parent, Button* b, const Vec2& at) {
    Menu* m = Menu::create(b);
    m->setPosition(at);
    m->setTouchPriority(kDialogMenuTouchPriority);
    parent->addChild(m);
    return m;
}

// A horizontal bar: the midpoint at x 0 pins the left edge and the change rate (1, 0) varies the
// width alone. At 25 percent the left quarter of the frame is visible.
ProgressTimer* bar(const char* frame) {
    ProgressTimer* p = ProgressTimer::create(dialogkit::sprite(frame));
    p->setType(ProgressTimerType::BAR);
    p->setMidpoint(Vec2(0, 0));
    p->setBarChangeRate(Vec2(1, 0));
    return p;
}

}  // namespace

// Returns null if init fails. On success the dialog is autoreleased, so the caller must retain it
// or add it to a parent if it is to outlive the current pool.
SoldiersInstituteDialog* SoldiersInstituteDialog::create() {
    auto* d = new SoldiersInstituteDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// Makes just the empty background. createSoldierInstituteUi has to follow before there is a list
// or a sheet, and it relies on bg existing.
bool SoldiersInstituteDialog::init() {
    if (!Dialog::init(kSoldiersInstituteDialog)) return false;
    trooplooks::loadFrames();
    bg = dialogkit::sprite("frame/frame_002.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    return true;
}

long long SoldiersInstituteDialog::getCurSoldierBuildingsID() const {
    return SoldiersManager::getInstance()->getCurInstituteId();
}

// Rebuilds statusCopy from the institute on each call, so the answer follows the manager's present
// state. If no institute is found the copy stays empty and the type counts as locked.
int SoldiersInstituteDialog::getSoldiersInstStateByType(int type) {
    statusCopy.clear();
    if (InstituteResearch* i = SoldiersManager::getInstance()->getInstitute(getCurSoldierBuildingsID()))
        for (const auto& [t, s] : i->getSoldiersInstituteStatus()) statusCopy[t] = s;
    auto it = statusCopy.find(static_cast<SoldierType>(type));
    // A type the institute does not list is drawn as locked.
    return it == statusCopy.end() ? eInstituteLock : it->second;
}

// Null means that no further research exists, and createSoldierInfoUi takes it as the sign to draw
// the maximum-level sheet. With a maximum of 10, level 9 gives the row of level 10 and level 10
// gives null.
SoldiersDetailsInfo* SoldiersInstituteDialog::nextRow(int type, int level) const {
    SoldiersManager* s = SoldiersManager::getInstance();
    if (level >= s->getSoldierMaxLevelByType(type)) return nullptr;
    return s->getSoldierInfo(type, level + 1);
}

// Seconds left, read from the building currently selected in BuildingsManager. Gives 0 when that
// building is not an institute, which update treats the same way as a finished research.
float SoldiersInstituteDialog::remainingResearch() const {
    auto* i = dynamic_cast<InstituteResearch*>(BuildingsManager::getInstance()->getCurBuilding());
    return i ? i->getCurCDInsitutingRemainTime() : 0;
}

// Rebuilds the whole dialog from nothing, so it can run again on a dialog that was already filled.
// Needs bg from init.
void SoldiersInstituteDialog::createSoldierInstituteUi() {
    // A stale refresh (a research that ended while the dialog was closed) asks nothing more.
    SoldiersManager::getInstance()->takeInstituteRefresh();
    refresh = false;
    freeAniRes();
    bg->removeAllChildrenWithCleanup(true);
    // The animation, the cells and the countdown nodes hung below bg and went with its children.
    // Their pointers are dropped here so that update and loadAniRes do not touch destroyed nodes.
    animation = nullptr;
    typeCells.clear();
    cellBar = nullptr;
    cellTimeLabel = nullptr;
    const Size s = bg->getContentSize();
    put(bg, dialogkit::label(dialogkit::text(kTitleText), kDialogTitleFontSize, kDialogTitleColour),
        Vec2(s.width / 2, 573));
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", "button/button_press_001.png",
        static_cast<Dialog*>(this), &Dialog::onCloseButton, Vec2(0, 0), 0);
    close->setName("SoldiersInstituteClose");
    closeMenu = menuOf(bg, close, Vec2(s.width - 30, s.height - 28));
    if (Sprite9* frame = Sprite9::createWithSprite9FrameName("frame/frame_171.png", Rect(0, 0, 0, 0))) {
        frame->setContentSize(Size(359, 442));
        frame->setAnchorPoint(Vec2(0.5f, 0.5f));
        frame->setPosition(Vec2(560, 278));
        bg->addChild(frame);
    }
    listPanel = ScrollViewPanel::createScrollViewPanel();
    listView =
        ::ScrollView::createScrollView(kListSize, kListSize, ScrollViewDirection::VERTICAL, this, listPanel);
    listView->setName("SoldiersInstituteList");
    listView->setPosition(Vec2(395, 90));
    bg->addChild(listView, 1);
    // Must come before createSoldierInfoUi: drawing the cells chooses selectedType and finds
    // researchType, and the sheet reads both.
    createSoldierListView();
    infoPanel = dialogkit::sprite("frame/frame_018.png");
    const Size ps = infoPanel->getContentSize();
    infoPanel->setPosition(Vec2(ps.width / 2 + 44, ps.height / 2 + 43));
    bg->addChild(infoPanel);
    createSoldierInfoUi();
}

// Lays the open types out three to a row and adds one disabled placeholder after the last. The
// first open type is selected to begin with, but drawing a cell under research moves the selection
// to that type. With no open type selectedType is -1 and the sheet stays blank.
void SoldiersInstituteDialog::createSoldierListView() {
    const std::vector<SoldierType> open = SoldiersManager::getInstance()->getSoldierOpenList();
    const int n = static_cast<int>(open.size());
    selectedType = n > 0 ? open.front() : -1;
    // Rounds n + 1 up to full rows, the extra one being the placeholder. Four types give (4 + 3) /
    // 3 = 2 rows, and three types also give 2, since the placeholder then starts a new row.
    const int rows = (n + 1 + 2) / 3;
    // A row takes 130, less 50 over the total. Two rows give H = 210 and B = 130, so the first row
    // stands at y 130 and the last at y 0.
    const float H = 130.0f * static_cast<float>(rows) - 50;
    listView->setContentSize(Size(kListSize.width, H));
    // Lines the top of the content up with the top of the view: for H = 210 the offset is 380 -
    // 210 = 170, and for taller lists it becomes negative.
    listView->setContentOffset(Vec2(0, kListSize.height - H), true);
    const float B = H - 80;
    for (int k = 0; k < n; ++k) {
        const float x = k % 3 == 0 ? 15.0f : (k % 3 == 1 ? 120.0f : 230.0f);
        const Vec2 at(x, B - 130.0f * static_cast<float>(k / 3));
        ScrollViewItem* cell = ScrollViewItem::createScrollViewItemWithFrameName("frame/frame_016.png", at);
        // If the cell frame cannot be made, a plain 95 by 95 item takes its place, so the type can
        // still be tapped and the indexes in typeCells stay in step with the open list.
        if (!cell) {
            cell = ScrollViewItem::create();
            cell->setContentSize(Size(95, 95));
            cell->setPosition(at);
        }
        // The tag is the index in the open list; touchScrollViewListItem turns it back into a
        // type.
        cell->setTag(k);
        cell->setName(
            fmt::format("SoldiersInstituteCell{}", static_cast<int>(open[static_cast<std::size_t>(k)])));
        cell->addTouchEventListener(this, &SoldiersInstituteDialog::touchScrollViewListItem);
        // Stored before the contents are drawn, because createSoldierListViewItemByIndex finds the
        // cell through typeCells and returns at once if index k is not there yet.
        typeCells.push_back(cell);
        listPanel->addChild(cell);
        createSoldierListViewItemByIndex(k);
    }
    // Takes the slot of index n, for example the first column of the second row when n is 3. It is
    // disabled and kept out of typeCells, so it stands for no type.
    ScrollViewItem* placeholder = ScrollViewItem::createScrollViewItemWithFrameName(
        "frame/frame_127.png",
        Vec2(10.0f + 110.0f * static_cast<float>(n % 3), B - 130.0f * static_cast<float>(n / 3)));
    if (placeholder) {
        placeholder->setEnabled(false);
        placeholder->setName("SoldiersInstitutePlaceholder");
        listPanel->addChild(placeholder);
    }
}

// Fills an existing cell with its icon and, for a type under research, the countdown. It has side
// effects beyond drawing: such a type becomes both researchType and selectedType. It does not
// clear the cell first, so a redraw has to remove the old children beforehand.
void SoldiersInstituteDialog::createSoldierListViewItemByIndex(int k) {
    const std::vector<SoldierType> open = SoldiersManager::getInstance()->getSoldierOpenList();
    if (k < 0 || k >= static_cast<int>(open.size()) || k >= static_cast<int>(typeCells.size())) return;
    ScrollViewItem* cell = typeCells[static_cast<std::size_t>(k)];
    const int t = open[static_cast<std::size_t>(k)];
    const int status = getSoldiersInstStateByType(t);
    const int level = SoldiersManager::getInstance()->getSoldierCurLevel(t);
    const Size cs = cell->getContentSize();
    engine::Sprite* icon = nullptr;
    const std::string head = trooplooks::headIcon(t, level);
    // The icon is left out when there is no name or its frame is not loaded. The code below then
    // centres the countdown on the cell and skips the greying.
    if (!head.empty() && SpriteFrameCache::getInstance()->getSpriteFrameByName(head)) {
        icon = dialogkit::sprite(head.c_str());
        icon->setPosition(Vec2(cs.width / 2, cs.height / 2));
        cell->addChild(icon);
        setSoldierIconInfo(icon, level, -1, nullptr);
    }
    if (status == eInstituteResearch) {
        researchType = t;
        selectedType = t;
        const SoldiersDetailsInfo* next = SoldiersManager::getInstance()->getSoldierInfo(t, level + 1);
        // Full duration of the running research, taken from the row of the level being researched.
        // update divides the remaining time by it; 0 stands for a missing row and yields an empty
        // bar.
        researchTotal = next ? static_cast<float>(next->timeResearch) : 0;
        const float x = icon ? icon->getContentSize().width / 2 : cs.width / 2;
        putSprite(cell, "bar/bar_041.png", Vec2(x, -15), 1);
        // cellBar and cellTimeLabel are set together and cleared together, which is why update
        // tests the bar alone before it uses both.
        cellBar = bar("bar/bar_042.png");
        cellBar->setPosition(Vec2(x, -15));
        cellBar->setPercentage(100);
        cell->addChild(cellBar, 1);
        cellTimeLabel = put(cell, dialogkit::label("", 16, kYellow), Vec2(x, -15), Vec2(0.5f, 0.5f), 1);
    } else if (status == eInstituteLock && icon) {
        CCColorUtil::addGray(icon);
    }
}

// Redraws the sheet for selectedType. It can be called repeatedly: the old children go first and
// the pointers to them are nulled, so whatever is not rebuilt below stays null for update and
// enableAllMenus to test.
void SoldiersInstituteDialog::createSoldierInfoUi() {
    if (!infoPanel) return;
    infoPanel->removeAllChildrenWithCleanup(true);
    startLayer = researchLayer = nullptr;
    infoBar = nullptr;
    infoTimeLabel = nullptr;
    statusLabel = nullptr;
    speedUpCost = nullptr;
    researchButton = nullptr;
    researchMenu = speedUpMenu = infoMenu = nullptr;
    if (selectedType < 0) return;
    const int t = selectedType;
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    const int level = soldiers->getSoldierCurLevel(t);
    const SoldiersDetailsInfo* cur = soldiers->getSoldierInfo(t, level);
    const SoldiersDetailsInfo* next = nextRow(t, level);
    const int status = getSoldiersInstStateByType(t);
    const Size ps = infoPanel->getContentSize();
    // The animation is a child of bg, not of infoPanel, so clearing the panel leaves it in place;
    // loadAniRes removes the old one itself.
    loadAniRes();
    if (status == eInstituteResearch) putSprite(infoPanel, "frame/frame_078.png", Vec2(222, 380));
    if (const SoldiersInstituteInfo* row = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(t))
        put(infoPanel, dialogkit::label(dialogkit::text(row->name), 22, kYellow), Vec2(120, ps.height - 55));
    put(infoPanel, dialogkit::label(fmt::format("lv {}", level), 22, kYellow), Vec2(21, ps.height - 55));
    put(infoPanel, dialogkit::label(dialogkit::text(kCostCaption), 18), Vec2(21, 122), Vec2(0, 0.5f));
    put(infoPanel, dialogkit::label(dialogkit::text(kTimeCaption), 18), Vec2(21, 74), Vec2(0, 0.5f));
    if (next) {
        const int costs[3] = {next->goldResearch, next->crystalResearch, next->magicCrystalResearch};
        const char* icons[3] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png"};
        // Shows one cost, the first that is not zero, in the order gold, crystal, magic crystal.
        // Costs of 0, 300 and 0 select index 1 and show 300 with icon_003. If all three are zero,
        // the magic crystal icon appears with 0.
        const int k = costs[0] != 0 ? 0 : (costs[1] != 0 ? 1 : 2);
        put(infoPanel, dialogkit::label(fmt::format("{}", costs[k]), 20), Vec2(190, 78))
            ->setName("SoldiersInstituteCost");
        putSprite(infoPanel, icons[k], Vec2(145, 88))->setScale(0.7f);
    }
    Button* info = Button::createButtonWithFrameName(
        "button/button_normal_029.png", "button/button_press_029.png", "button/button_press_029.png", this,
        &SoldiersInstituteDialog::onClickSoldierInfo, Vec2(0, 0), 0);
    info->setName("SoldiersInstituteInfo");
    info->setText(dialogkit::text(kInfoCaption).c_str(), 20, Color3B::WHITE);
    infoMenu = menuOf(infoPanel, info, Vec2(245, 445));

    struct Value {
        const char* icon;
        int now;
        int gain;
    };
    // Present value and the gain of the next level. An hp of 120 now and 135 at the next level
    // shows 120 and +15. Without a current row the values are 0 and the loop below draws no
    // numbers; without a next row the gain is omitted.
    const Value values[3] = {
        {"icon/icon_005.png", cur ? static_cast<int>(cur->hp) : 0,
         cur && next ? static_cast<int>(next->hp - cur->hp) : 0},
        {"icon/icon_009.png", cur ? cur->attack : 0, cur && next ? next->attack - cur->attack : 0},
        {"icon/icon_015.png", cur ? static_cast<int>(cur->defend) : 0,
         cur && next ? static_cast<int>(next->defend - cur->defend) : 0}};
    for (int i = 0; i < 3; ++i) {
        // The strips enter one after another at 0.05, 0.10 and 0.15 seconds, each sliding 200 to
        // the left from x 450 to 250 while it fades in.
        const float delay = 0.05f * static_cast<float>(i + 1);
        engine::Sprite* strip =
            putSprite(infoPanel, "frame/frame_023.png", Vec2(450, 284.0f - 40.0f * static_cast<float>(i)));
        strip->setName(fmt::format("SoldiersInstituteValue{}", i));
        strip->setOpacity(0);
        strip->runAction(Sequence::create(
            DelayTime::create(delay),
            Spawn::create(EaseSineInOut::create(MoveBy::create(0.3f, Vec2(-200, 0))), FadeIn::create(0.3f))));
        const float h = strip->getContentSize().height / 2;
        putSprite(strip, values[i].icon, Vec2(25, h))->setScale(0.7f);
        if (!cur) continue;
        std::vector<LabelTTF*> texts = {put(strip,
                                            dialogkit::label(fmt::format("{}", values[i].now), 20, kYellow),
                                            Vec2(64, h), Vec2(0, 0.5f))};
        if (next)
            texts.push_back(put(strip, dialogkit::label(fmt::format("+{}", values[i].gain), 20, kGreen),
                                Vec2(110, h), Vec2(0, 0.5f)));
        texts.front()->setName("SoldiersInstituteNow");
        if (texts.size() > 1) texts.back()->setName("SoldiersInstituteGain");
        // The numbers start invisible and fade in by themselves, with the same delay and duration
        // as their strip, so that they appear together with it.
        for (LabelTTF* l : texts) {
            l->setOpacity(0);
            l->runAction(Sequence::create(DelayTime::create(delay), FadeIn::create(0.3f)));
        }
    }

    // Two layers share the lower part of the sheet: one for starting a research, one for the
    // running countdown. Both exist even at the maximum level, where they stay empty, so update
    // can switch them without a further case.
    startLayer = Layer::create();
    researchLayer = Layer::create();
    infoPanel->addChild(startLayer);
    infoPanel->addChild(researchLayer);
    researchLayer->setVisible(false);
    // At the maximum level the sheet ends here. The buttons, menus, infoBar and statusLabel remain
    // null, so code that uses them later has to check first.
    if (!next) {
        put(infoPanel, dialogkit::label(dialogkit::text(kMaxLevelText), 20), Vec2(ps.width / 2, 50))
            ->setName("SoldiersInstituteMaxLevel");
        engine::Sprite* plate = putSprite(infoPanel, "frame/frame_130.png", Vec2(198, 120));
        put(plate, dialogkit::label("--", 20),
            Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
        return;
    }
    researchButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png", this,
        &SoldiersInstituteDialog::onClickUpLevel, Vec2(0, 0), 0);
    researchButton->setName("SoldiersInstituteResearch");
    researchButton->setText(dialogkit::text(kResearchText).c_str(), 22, Color3B::WHITE);
    researchMenu = menuOf(startLayer, researchButton, Vec2(225, 47));
    engine::Sprite* plate = putSprite(startLayer, "frame/frame_130.png", Vec2(198, 120));
    plate->setAnchorPoint(Vec2(0.5f, 0));
    put(startLayer, dialogkit::label(gTimeToStr(static_cast<float>(next->timeResearch)), 18), Vec2(200, 122),
        Vec2(0.5f, 0))
        ->setName("SoldiersInstituteTime");
    statusLabel = put(startLayer, dialogkit::label("", 15), Vec2(15, 47), Vec2(0, 0.5f));
    statusLabel->setName("SoldiersInstituteStatus");

    Button* speedUp = Button::createButtonWithFrameName(
        "button/button_normal_004.png", "button/button_press_004.png", "button/button_disable_002.png", this,
        &SoldiersInstituteDialog::onClickSpeedUp, Vec2(89, 47), 0);
    speedUp->setName("SoldiersInstituteSpeedUp");
    const Size ss = speedUp->getContentSize();
    putSprite(speedUp, "icon/icon_018.png", Vec2(25, ss.height / 2))->setScale(0.8f);
    // The price is worked out once, from the time left when the sheet is drawn; update does not
    // change this label.
    speedUpCost =
        put(speedUp,
            dialogkit::label(
                fmt::format("{}", gGetRunestoneByTime(static_cast<long long>(remainingResearch()))), 20),
            Vec2(ss.width / 2 + 10, ss.height / 2));
    Button* cancel = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png", this,
        &SoldiersInstituteDialog::onClickConcel, Vec2(225, 47), 0);
    cancel->setName("SoldiersInstituteCancel");
    cancel->setText(dialogkit::text(kCancelCaption).c_str(), 22, Color3B::WHITE);
    speedUpMenu = Menu::create(speedUp, cancel);
    speedUpMenu->setPosition(Vec2(0, 0));
    speedUpMenu->setTouchPriority(kDialogMenuTouchPriority);
    researchLayer->addChild(speedUpMenu);
    putSprite(researchLayer, "bar/bar_016.png", Vec2(198, 133));
    // Starts empty and without a time; update fills both in while a research runs. They are
    // created whichever type is selected, but can be seen only when researchLayer is shown.
    infoBar = bar("bar/bar_015.png");
    infoBar->setPosition(Vec2(198, 133));
    infoBar->setPercentage(0);
    researchLayer->addChild(infoBar);
    infoTimeLabel = put(researchLayer, dialogkit::label("", 16, kYellow), Vec2(198, 133));

    // One research at a time: a type that could be researched has its button enabled only while
    // researchType is negative, otherwise the label says that another research is running. The
    // type under research swaps the layers instead, and other states get a disabled button.
    if (status == eInstituteNormal) {
        researchButton->setEnabled(researchType < 0);
        statusLabel->setString(dialogkit::text(researchType < 0 ? kMayResearchText : kOtherResearchingText));
    } else if (status == eInstituteResearch) {
        startLayer->setVisible(false);
        researchLayer->setVisible(true);
    } else {
        statusLabel->setString(dialogkit::text(kNotNowText));
        researchButton->setEnabled(false);
    }
}

// Redraws the cell of the selected type and then the sheet from the manager's present data,
// leaving the other cells alone. The manager therefore has to be updated before this is called.
void SoldiersInstituteDialog::setStartSoldiersState() {
    const std::vector<SoldierType> open = SoldiersManager::getInstance()->getSoldierOpenList();
    auto it = std::find(open.begin(), open.end(), static_cast<SoldierType>(selectedType));
    if (it != open.end()) {
        const auto k = static_cast<std::size_t>(it - open.begin());
        if (k < typeCells.size()) {
            // The countdown may belong to the cell that is about to be emptied. Its pointers are
            // cleared first, otherwise update would write to removed nodes; if it belongs to
            // another cell, it keeps running.
            if (cellBar && cellBar->getParent() == typeCells[k]) {
                cellBar = nullptr;
                cellTimeLabel = nullptr;
            }
            typeCells[k]->removeAllChildrenWithCleanup(true);
            const int keep = selectedType;
            createSoldierListViewItemByIndex(static_cast<int>(k));
            selectedType = keep;
        }
    }
    freeAniRes();
    createSoldierInfoUi();
}

void SoldiersInstituteDialog::setConcelSoldiersState() {
    setStartSoldiersState();
}

// Replaces the figure with that of selectedType at its current level and starts a movement. With
// no type selected the old figure is just removed, and if none can be made animation stays null,
// which the movement methods check.
void SoldiersInstituteDialog::loadAniRes() {
    if (animation) animation->removeFromParentAndCleanup(true);
    animation = nullptr;
    if (selectedType < 0) return;
    animationName = trooplooks::animationName(
        selectedType, SoldiersManager::getInstance()->getSoldierCurLevel(selectedType));
    animation = trooplooks::addAnimation(bg, animationName, 150, 268, atlasNumber);
    if (animation) {
        animation->setName("SoldiersInstituteAnimation");
        changeLoopAction();
    }
}

// Drops the sprite frames of the current figure; atlasNumber 7 means newSoldier007.plist. A
// negative number means that nothing is held, and resetting it to -1 makes a second call harmless.
// It is called before another figure is loaded, while atlasNumber still names the old file.
void SoldiersInstituteDialog::freeAniRes() {
    if (atlasNumber < 0) return;
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(
        fmt::format("newSoldier{:03d}.plist", atlasNumber));
    atlasNumber = -1;
}

// Goes on to the next movement and listens for its end, when animationEvent returns the figure to
// Idle. Successive touches thus step through the movements for as long as the figure has not gone
// back to Idle in between.
void SoldiersInstituteDialog::changeLoopAction() {
    if (!animation) return;
    animationIndex = trooplooks::nextMovement(animationIndex);
    idle = false;
    animation->getAnimation()->play(trooplooks::movementName(animationIndex), -1, -1, -1, 10000);
    animation->getAnimation()->setMovementEventCallFunc(
        this, movement_event_fn(&SoldiersInstituteDialog::animationEvent));
}

// Plays Idle and sets animationIndex back to 0, so the next touch starts the round of movements
// from the beginning.
void SoldiersInstituteDialog::changeUnLoopAction() {
    if (!animation) return;
    animation->getAnimation()->play("Idle", -1, -1, -1, 10000);
    animation->getAnimation()->setMovementEventCallFunc(
        this, movement_event_fn(&SoldiersInstituteDialog::animationEvent));
    idle = true;
    animationIndex = 0;
}

void SoldiersInstituteDialog::animationEvent(Armature* a, MovementEventType type, const std::string&) {
    if (type != MovementEventType::COMPLETE || !a) return;
    // Unhooked before the next movement is started; changeUnLoopAction hooks it up again. If Idle
    // itself reports COMPLETE, the same path plays it once more.
    a->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
    changeUnLoopAction();
}

// Claims a touch on the figure and plays its next movement. The point is converted to bg's
// coordinates because kStage is given in them; elsewhere, or without a figure, false leaves the
// touch unclaimed.
bool SoldiersInstituteDialog::touchBegan(Touch* touch) {
    if (!bg || !touch || !animation) return false;
    if (!kStage.containsPoint(bg->convertToNodeSpace(touch->getLocation()))) return false;
    changeLoopAction();
    return true;
}

void SoldiersInstituteDialog::update(float dt) {
    Dialog::update(dt);
    // The manager's request is moved into refresh, which the speed-up reply also sets, so both
    // causes lead to one list request.
    if (SoldiersManager::getInstance()->takeInstituteRefresh()) refresh = true;
    if (refresh) {
        refresh = false;
        // Forgotten until the list is known again; drawing a cell whose state is research sets it
        // anew. The countdown is skipped for this frame.
        researchType = -1;
        ZQSocketManager::getInstance()->AddCmd(CMD_SOLDIER_RESEARCH_LIST);
        ZQSocketManager::getInstance()->SendCommand(this, &SoldiersInstituteDialog::responseEventCD, false);
        return;
    }
    const float R = remainingResearch();
    auto* institute = SoldiersManager::getInstance()->getInstitute(getCurSoldierBuildingsID());
    const bool queued = institute && !institute->getCDInstitutingSoldiers().empty();
    if (R > 0 && queued && cellBar) {
        // The share that is left, so the bars shrink: 30 seconds of 120 give 25 percent. A total
        // of 0 gives 0 rather than a division by zero.
        const float percent = researchTotal > 0 ? R / researchTotal * 100 : 0;
        cellTimeLabel->setString(gTimeToStr(R));
        cellBar->setPercentage(percent);
        if (infoBar) infoBar->setPercentage(percent);
        if (infoTimeLabel) infoTimeLabel->setString(gTimeToStr(R));
    } else if (R <= 0 && startLayer && researchLayer) {
        startLayer->setVisible(true);
        researchLayer->setVisible(false);
    }
}

// The sound plays when the finger goes down, the selection changes when it is lifted. Tapping the
// type already shown does nothing, which spares reloading its figure.
void SoldiersInstituteDialog::touchScrollViewListItem(Ref* sender, widgetTouchType type) {
    auto* cell = dynamic_cast<Node*>(sender);
    if (!cell) return;
    if (type == eWidgetTouchBegan) {
        SimpleAudio::getInstance()->playEffect(kCellSound, false);
        return;
    }
    if (type != eWidgetTouchEnded) return;
    const std::vector<SoldierType> open = SoldiersManager::getInstance()->getSoldierOpenList();
    const int k = cell->getTag();
    if (k < 0 || k >= static_cast<int>(open.size())) return;
    if (open[static_cast<std::size_t>(k)] == selectedType) return;
    freeAniRes();
    selectedType = open[static_cast<std::size_t>(k)];
    createSoldierInfoUi();
}

// Sends the request and changes nothing locally; the costs and the new state are applied when
// responseEventCD receives a successful reply.
void SoldiersInstituteDialog::onClickUpLevel(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(troopcmd::CMD_RESEARCH_START)->AddParam("type", selectedType);
    ZQSocketManager::getInstance()->SendCommand(this, &SoldiersInstituteDialog::responseEventCD, false);
}

// Asks before spending. The ask type given here is what getAskType returns in
// onInfoBoxButtonClick, where the command is sent; the remaining time goes along to the box.
void SoldiersInstituteDialog::onClickSpeedUp(Ref*) {
    InfoBoxManager::getInstance()->showInfoBoxEx(
        dialogkit::text(kSpeedUpText), dialogkit::text(kSpeedUpTitle), this, ASK_TYPE_RESEARCH_SPEED_UP, true,
        static_cast<long long>(remainingResearch()), false, eFinancesRune);
}

void SoldiersInstituteDialog::onClickConcel(Ref*) {
    const std::string text = LanguageManager::getInstance()->getStrByIDFormatted(
        kCancelText, {TableConstant::getInstance()->getNumById(kRefundConstant)});
    InfoBoxManager::getInstance()->showInfoBoxEx(text, dialogkit::text(kCancelTitle), this,
                                                 ASK_TYPE_CANCEL_RESEARCH, true, -1, true, eFinancesRune);
}

// The running scene is told of the button first, whichever it was. After that, only OK goes
// further, and the ask type decides between the cancel and the speed-up command.
void SoldiersInstituteDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk) return;
    ZQSocketManager* m = ZQSocketManager::getInstance();
    if (getAskType() == ASK_TYPE_CANCEL_RESEARCH && researchType >= 0) {
        m->AddCmd(troopcmd::CMD_RESEARCH_CANCEL)->AddParam("type", researchType);
        m->SendCommand(this, &SoldiersInstituteDialog::responseEventCD, false);
    } else if (getAskType() == ASK_TYPE_RESEARCH_SPEED_UP) {
        m->AddCmd(CMD_RESEARCH_SPEED_UP)->AddParam("type", researchType);
        m->SendCommand(this, &SoldiersInstituteDialog::responseEventCD, false);
    }
}

// Fills the info dialog before showing it and passes the institute as the place its return button
// leads back to. Does nothing if no type is selected or the scene has no such dialog.
void SoldiersInstituteDialog::onClickSoldierInfo(Ref*) {
    Scene* scene = getOwner();
    if (!scene || selectedType < 0) return;
    auto* info = dynamic_cast<SoldiersInfoDialog*>(scene->getDialogByName(kSoldiersInfoDialog));
    if (!info) return;
    info->initSoldiersInfoUi(selectedType, eSoldiersInfoReturnInstitute);
    scene->showDialog(kSoldiersInfoDialog);
}

// Receives the replies to the commands sent from this dialog. A result other than 0 leaves the
// local state as it was. Balances come from the reply rather than being computed here, so they
// follow the server.
void SoldiersInstituteDialog::responseEventCD(int cmd, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "result") != 0) return;
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    FinancesManager* f = FinancesManager::getInstance();
    const long long id = getCurSoldierBuildingsID();
    const auto setAmounts = [&] {
        for (int k = 0; k < 4; ++k) f->setResouceNum(k, JsonAccess::getInt(reply, kAmountKeys[k]));
    };
    switch (cmd) {
        case troopcmd::CMD_RESEARCH_START:
            researchType = selectedType;
            soldiers->insertCDInstitutingSoldiers(id, researchType, 1);
            // Has to run before setAmounts, since the amount spent is the old balance minus the
            // new one: 1000 gold before and 700 in the reply means 300 spent. Gold, crystal and
            // magic crystal are converted to runes for the report.
            if (UserManager::getInstance()->isOuterNet()) {
                for (int k = 0; k < 4; ++k) {
                    const int spent = f->getResouceNum(k) - JsonAccess::getInt(reply, kAmountKeys[k]);
                    TDCCItem::onPurchase(kSpendNames[k], 1, k < 3 ? gToRune(k, spent) : spent);
                    TDCCItem::onUse(kSpendNames[k], 1);
                }
            }
            setAmounts();
            setStartSoldiersState();
            break;
        case troopcmd::CMD_RESEARCH_CANCEL:
            // Needs researchType to name the entry to delete, so the field is cleared only at the
            // end of this case.
            soldiers->deleteCDInstitutingSoldiers(id, researchType, 1);
            soldiers->cancelCDInsitituting(id);
            setAmounts();
            researchType = -1;
            break;
        case CMD_RESEARCH_SPEED_UP: {
            InstituteResearch* institute = soldiers->getInstitute(id);
            if (institute && !institute->getCDInstitutingSoldiers().empty()) {
                // The finished type is read from the head of the queue and raised by one level
                // before the queue is emptied below; afterwards there would be nothing left to
                // tell which type it was.
                const SoldierType t = institute->getCDInstitutingSoldiers().front();
                soldiers->setSoldierCurLevel(t, soldiers->getSoldierCurLevel(t) + 1);
            }
            if (Building* b = BuildingsManager::getInstance()->getBuildingByBuildId(id))
                b->setSpriteclock(false, 1);
            soldiers->clearAllCDInstitutingSoldiersAndAllRemainTimes(id);
            if (institute) institute->clearAllCDSoldiersAndRemainTimes();
            if (UserManager::getInstance()->isOuterNet())
                TDCCTalkingDataGA::onEvent("士兵", {{"加速研究完士兵次数", "1"}});
            f->setResouceNum(eFinancesRune, JsonAccess::getInt(reply, "rune"));
            // Lets the next update ask for the research list, whose reply redraws the selected
            // cell and the sheet.
            refresh = true;
            break;
        }
        case CMD_SOLDIER_RESEARCH_LIST:
            // The manager takes in the reply first, because the redraw that follows reads states
            // and levels from it.
            soldiers->initInstituteSoldierListAndCDList(id, reply);
            setConcelSoldiersState();
            break;
        default:
            break;
    }
}

// Menus may be null, for instance researchMenu and speedUpMenu at the maximum level, and listView
// is null until the dialog is first built.
void SoldiersInstituteDialog::enableAllMenus(bool on) {
    if (listView) listView->setTouchEnabled(on);
    for (Menu* m : {closeMenu, researchMenu, speedUpMenu, infoMenu})
        if (m) m->setEnabled(on);
}

// Releases the figure's frames when the dialog leaves the scene; createSoldierInstituteUi loads
// them again when it rebuilds the sheet.
void SoldiersInstituteDialog::onExit() {
    freeAniRes();
    Dialog::onExit();
}
