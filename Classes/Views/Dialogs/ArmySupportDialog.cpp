/*
 * Lists the army's requests for soldiers, lets the player post one, and opens a picker over the
 * list to give soldiers to a chosen request. Commands sent with this dialog as target are answered
 * in responseEvent, which stores the data in ArmyManager and then redraws from there. A gift
 * changes the local troop count and asks for the list again, and that reply refreshes both rows
 * and picker. chosenPid and chosenType carry the player's choice from the tap to the reply.
 * Clearing the cool-down is the exception: its reply goes to HomeScene.
 */
#include "Views/Dialogs/ArmySupportDialog.h"

#include <fmt/format.h>

#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableSoldiersDetails.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/TroopLooks.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CCColorUtil.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {
constexpr float kRowHeight = 130;
constexpr float kListHeight = 561;
constexpr float kListWidth = 933;
// Where the hidden picker is kept: besides being invisible it is moved 2000 up, away from the
// dialog.
const Vec2 kParked(0, 2000);
const Color3B kText(254, 237, 191);
// Tags count up from 301, so kFlash is 308, kRowNode 311 and kRowFrame 312. onPickerClose walks
// row, node, frame and flash label by these tags, so the nesting built in rebuildRows must match
// that path.
enum RowTag : int {
    kName = 301,
    kRole,
    kDec,
    kBarBack,
    kBar,
    kCount,
    kHelped,
    kFlash,
    kGive,
    kTime,
    kRowNode,
    kRowFrame,
};
constexpr int kCellNode = 400, kCellPicture = 402, kCellCount = 403, kCellEmpty = 404;

// Creates a label and hands it to parent, which keeps it alive; the returned pointer is for
// further styling. A negative tag leaves the label untagged.
LabelTTF* text(Node* parent, const std::string& s, float size, const Color3B& colour, const Vec2& p,
               int tag = -1, const Vec2& anchor = Vec2(0.5f, 0.5f)) {
    LabelTTF* l = armyviews::ttf(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    if (tag >= 0) l->setTag(tag);
    parent->addChild(l);
    return l;
}

// Adds the background first so that the fill is drawn over it.
ProgressTimer* bar(Node* parent, const char* back, const char* front, const Vec2& centre, int backTag,
                   int tag) {
    engine::Sprite* b = dialogkit::sprite(back);
    b->setPosition(centre);
    b->setTag(backTag);
    parent->addChild(b);
    ProgressTimer* t = ProgressTimer::create(dialogkit::sprite(front));
    t->setType(ProgressTimerType::BAR);
    // Midpoint x 0 with a change rate of (1, 0) makes the bar grow from the left edge in width
    // only.
    t->setMidpoint(Vec2(0, 0));
    t->setBarChangeRate(Vec2(1, 0));
    t->setPosition(centre);
    t->setTag(tag);
    t->setPercentage(0);
    parent->addChild(t);
    return t;
}

// Whole percent, rounded down. Multiplying first matters in integer arithmetic: 7 of 30 gives 700
// / 30 = 23, while 7 / 30 * 100 would give 0. A maximum of zero or less yields 0 and avoids the
// division.
int housingPercent(int populace, int maxPopulace) {
    return maxPopulace > 0 ? populace * 100 / maxPopulace : 0;
}

// Finds a request by its player, skipping null entries, or returns null. The result points into
// the manager's list, so callers keep the pid and look it up again after a new list has arrived.
const ArmySupportInfo* requestOf(long long pid) {
    for (const ArmySupportInfo* s : ArmyManager::getInstance()->getSupportList())
        if (s && s->pid == pid) return s;
    return nullptr;
}
}  // namespace

ArmySupportDialog* ArmySupportDialog::create() {
    auto* d = new ArmySupportDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// Builds every node once, with the picker hidden. Rows and cells are added later, when replies
// arrive or a request is chosen.
bool ArmySupportDialog::init() {
    if (!Dialog::init(kArmySupportDialogName)) return false;
    armyviews::loadFrames();
    trooplooks::loadFrames();
    setTouchEnabled(true);
    engine::Sprite* back = dialogkit::sprite("frame/frame_001.png");
    back->setPosition(VisibleRect::center());
    addChild(back);
    bg = back;
    const Size s = back->getContentSize();

    picker = Layer::create();
    picker->setTouchEnabled(true);
    // Lower numbers get touches first. In the picker the cells at -2040 come before its scroll
    // view at -2035, then the close menu at -2001 and this layer at -2000, all ahead of the
    // dialog's text box at -10 and list at -1.
    picker->setTouchPriority(-2000);
    picker->setVisible(false);
    picker->setPosition(kParked);
    addChild(picker, 100);
    pickerFrame = dialogkit::sprite("frame/frame_002.png");
    pickerFrame->setPosition(VisibleRect::center());
    picker->addChild(pickerFrame);

    text(back, dialogkit::text(956), 30, kText, Vec2(s.width / 2, 743));
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", "button/button_press_001.png", this,
        &ArmySupportDialog::onCloseButton, Vec2(0, 0), 0);
    closeButton->setName("ArmySupportClose");
    const Size cs = closeButton->getContentSize();
    closeButton->setPosition(Vec2(s.width - cs.width / 2, s.height - cs.height / 2));
    Menu* closeMenu = Menu::create(closeButton);
    closeMenu->setPosition(Vec2(0, 0));
    closeMenu->setTouchPriority(kDialogMenuTouchPriority);
    back->addChild(closeMenu);

    const Size boxSize(572, 59);
    textBox = EditBox::create(boxSize, armyviews::nine("frame/frame_042.png", Rect(15, 15, 30, 30), boxSize),
                              armyviews::nine("frame/frame_042.png", Rect(15, 15, 30, 30), boxSize));
    textBox->setName("ArmySupportText");
    textBox->setPosition(Vec2(443, 648));
    textBox->setInputMode(EditBoxInputMode::SINGLE_LINE);
    textBox->setInputFlag(EditBoxInputFlag::SENSITIVE);
    textBox->setPlaceHolder(dialogkit::text(957));
    textBox->setFont(armyviews::kFont, 20);
    textBox->setPlaceholderFont(armyviews::kFont, 20);
    // Filled in beforehand, so a player who asks without typing sends this text.
    textBox->setText(dialogkit::text(1136));
    textBox->setMaxLength(25);
    textBox->setTouchPriority(-10);
    textBox->setFontColor(kText);
    textBox->setPlaceholderFontColor(kText);
    back->addChild(textBox);
    // Starts empty and hidden; update fills and shows it while a cool-down runs.
    coolDownLabel = text(back, "", 15, kText, Vec2(843, 615));
    coolDownLabel->setName("ArmySupportCoolDown");
    coolDownLabel->setVisible(false);

    // Each entry names the member that receives the button, its pictures, text, handler and node
    // name. All three buttons share one position and start hidden; which are shown depends on the
    // cool-down and on how full the camp is.
    const struct {
        Button** out;
        const char* normal;
        const char* pressed;
        int textId;
        void (ArmySupportDialog::*fn)(Ref*);
        const char* name;
    } buttons[] = {
        {&askButton, "button/button_normal_002.png", "button/button_press_002.png", 890,
         &ArmySupportDialog::onAskButton, "ArmySupportAsk"},
        {&speedUpButton, "button/button_normal_002.png", "button/button_press_002.png", 1198,
         &ArmySupportDialog::onSpeedUpButton, "ArmySupportSpeedUp"},
        {&busyButton, "button/button_press_002.png", "button/button_press_002.png", 171,
         &ArmySupportDialog::onBusyButton, "ArmySupportBusy"},
    };
    Menu* row = Menu::create();
    row->setPosition(Vec2(0, 0));
    row->setTouchPriority(kDialogMenuTouchPriority);
    back->addChild(row);
    for (const auto& b : buttons) {
        Button* button =
            Button::createButtonWithFrameName(b.normal, b.pressed, b.pressed, this, b.fn, Vec2(843, 648), 0);
        button->setText(dialogkit::text(b.textId).c_str(), 18, Color3B::WHITE);
        button->setName(b.name);
        button->setVisible(false);
        row->addChild(button);
        *b.out = button;
    }
    // Until the support info reply arrives, the cool-down is the only state known here, so only
    // the speed-up button can appear at first.
    if (LegionCampBuilding* c = camp(); c && c->getCDTime() > 0) speedUpButton->setVisible(true);

    // Positions inside a row's frame, used by index in rebuildRows: name, role, request text, bar,
    // count, helped label, flash label, give button, time. Entries 3 and 4 are equal so that the
    // count lies over the middle of the bar.
    rowPoints = {Vec2(36, 82),  Vec2(36, 44),  Vec2(418, 75), Vec2(418, 51), Vec2(418, 51),
                 Vec2(418, 33), Vec2(418, 15), Vec2(743, 55), Vec2(813, 26)};
    // Offsets from a cell's centre: picture, empty label, then the badge together with its number.
    cellPoints = {Vec2(0, 0), Vec2(11, 71), Vec2(39, -25)};
    listPanel = ScrollViewPanel::createScrollViewPanel();
    // The leading :: selects the global ScrollView; under using namespace engine the bare name
    // could also mean engine::ScrollView.
    listView = ::ScrollView::createScrollView(Size(kListWidth, kListHeight), Size(kListWidth, kListHeight),
                                              ScrollViewDirection::VERTICAL, this, listPanel);
    listView->setName("ArmySupportList");
    listView->setPosition(Vec2(48, 43));
    listView->setTouchEnabled(true);
    listView->setTouchPriority(-1);
    back->addChild(listView);

    const Size fs = pickerFrame->getContentSize();
    pickerPanel = ScrollViewPanel::createScrollViewPanel();
    pickerView = ::ScrollView::createScrollView(Size(700, 317), Size(700, 317),
                                                ScrollViewDirection::HORIZONTAL, this, pickerPanel);
    pickerView->setPosition(Vec2(60, 55));
    pickerView->setTouchPriority(-2035);
    pickerFrame->addChild(pickerView);
    pickerTitle = text(pickerFrame, "", 25, kText, Vec2(fs.width / 2, 574));
    pickerTitle->setName("ArmySupportPickerTitle");
    pickerHint = text(pickerFrame, dialogkit::text(943), 17, kText, Vec2(fs.width / 2, 502));
    // Tags 304 and 305 equal kBarBack and kBar, but they sit under pickerFrame and not under a row
    // frame, so tag lookups do not collide.
    pickerBar = bar(pickerFrame, "bar/bar_016.png", "bar/bar_015.png", Vec2(fs.width / 2, 445), 304, 305);
    pickerCapacity = text(pickerFrame, "", 17, kText, Vec2(fs.width / 2, 446));
    // Keeps the figures above the bar they overlap.
    pickerCapacity->setZOrder(100);
    pickerCapacity->setName("ArmySupportPickerCapacity");
    pickerClose = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", "button/button_press_001.png", this,
        &ArmySupportDialog::onPickerClose, Vec2(0, 0), 0);
    pickerClose->setName("ArmySupportPickerClose");
    const Size ps = pickerClose->getContentSize();
    pickerClose->setPosition(Vec2(fs.width - ps.width / 2, fs.height - ps.height / 2));
    Menu* pickerMenu = Menu::create(pickerClose);
    pickerMenu->setPosition(Vec2(0, 0));
    pickerMenu->setTouchPriority(-2001);
    pickerFrame->addChild(pickerMenu);
    // Without this update would not run each frame and the cool-down label would never change.
    scheduleUpdate();
    return true;
}

// Null when there is no such building or it has another type, so callers test the result.
LegionCampBuilding* ArmySupportDialog::camp() {
    return dynamic_cast<LegionCampBuilding*>(
        BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingLegionCamp));
}

// The base class handles the close first; if the dialog still counts as shown, its owner scene
// hides it, or the running scene when there is no owner.
void ArmySupportDialog::onCloseButton(Ref* sender) {
    Dialog::onCloseButton(sender);
    if (isShown())
        if (Scene* scene = getOwner() ? getOwner() : SceneReactions::runningScene())
            scene->hideDialogWithNoDelay();
}

bool ArmySupportDialog::isPickerOpen() const {
    return picker && picker->isVisible();
}

// Claims a touch only while the picker is open; otherwise the dialog itself lets it pass.
bool ArmySupportDialog::touchBegan(Touch*) {
    return isPickerOpen();
}

void ArmySupportDialog::onExit() {
    // Has to come before the children are removed, because it goes through the cell pointers to
    // unregister them.
    dropCellDelegates();
    removeAllChildrenWithCleanup(true);
    bg = nullptr;
    // isPickerOpen tests this pointer, so after leaving the scene the picker reads as closed.
    picker = nullptr;
    Dialog::onExit();
}

// Reads the remaining time from the camp each frame instead of counting down itself. Without a
// camp the time is 0 and the label is hidden.
void ArmySupportDialog::update(float dt) {
    Dialog::update(dt);
    if (!coolDownLabel) return;
    LegionCampBuilding* c = camp();
    const float cd = c ? c->getCDTime() : 0;
    coolDownLabel->setVisible(cd > 0);
    if (cd > 0) coolDownLabel->setString(fmt::format("{}{}", dialogkit::text(1279), gTimeToStr(cd)));
}

void ArmySupportDialog::cmd_application_support_list() {
    ZQSocketManager::getInstance()->AddCmd(CMD_APPLICATION_SUPPORT_LIST);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmySupportDialog::responseEvent, false);
}

// The reply decides which of the ask, speed-up and busy buttons is shown.
void ArmySupportDialog::cmd_mineGroupSupportInfo() {
    ZQSocketManager::getInstance()->AddCmd(CMD_MINE_GROUP_SUPPORT_INFO)->AddParam("id", 0);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmySupportDialog::responseEvent, false);
}

void ArmySupportDialog::cmd_application_support() {
    ZQSocketManager::getInstance()->AddCmd(CMD_APPLICATION_SUPPORT)->AddParam("dec", textBox->getText());
    ZQSocketManager::getInstance()->SendCommand(this, &ArmySupportDialog::responseEvent, false);
}

// Names only the receiver and the soldier type. One command stands for one soldier, which the
// reply handler then takes from the local army.
void ArmySupportDialog::cmd_support_soldier(int type) {
    ZQSocketManager::getInstance()
        ->AddCmd(CMD_SUPPORT_SOLDIER)
        ->AddParam("pid", chosenPid)
        ->AddParam("type", type);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmySupportDialog::responseEvent, false);
}

// Compares the housing taken by received soldiers with the camp's capacity. Four soldiers taking 5
// each hold 20, which fills a capacity of 20. Without a camp or its details the capacity is 0, so
// the result is true and refreshBtn_support offers no request.
bool ArmySupportDialog::isFullArmy() const {
    long long held = 0;
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    for (const sArmyMineGroupSupportInfo* s : ArmyManager::getInstance()->getMineGroupSupportList()) {
        if (!s) continue;
        // Size is looked up at the player's own current level for the type; a type without a table
        // entry adds nothing.
        const SoldiersDetailsInfo* d = TableSoldiersDetails::getInstance()->TryGetTableItemByID(
            s->type, soldiers->getSoldierCurLevel(s->type));
        // Widened before the multiplication so the product cannot overflow int.
        if (d) held += static_cast<long long>(d->taken) * s->count;
    }
    LegionCampBuilding* c = camp();
    const int capacity = c && c->getDetail() ? c->getDetail()->value : 0;
    return held >= capacity;
}

void ArmySupportDialog::refreshBtn_support() {
    const bool full = isFullArmy();
    askButton->setVisible(!full);
    speedUpButton->setVisible(false);
    busyButton->setVisible(full);
    // A running cool-down overrides the choice above: asking is hidden even when there is room.
    if (LegionCampBuilding* c = camp(); c && c->getCDTime() > 0) {
        askButton->setVisible(false);
        speedUpButton->setVisible(true);
    }
}

// Unregisters the cells from the dispatcher but leaves them in the tree and in the cells vector.
// Call it while those pointers are still alive, that is, before the picker panel is emptied.
void ArmySupportDialog::dropCellDelegates() {
    TouchDispatcher* dispatcher = Director::getInstance()->getTouchDispatcher();
    for (ScrollViewItem* cell : cells)
        if (cell && dispatcher) dispatcher->removeDelegate(cell);
}

void ArmySupportDialog::rebuildRows() {
    // The cells of dropped rows must not keep taking touches.
    rows.clear();
    listPanel->removeAllChildrenWithCleanup(true);
    const std::vector<ArmySupportInfo*>& list = ArmyManager::getInstance()->getSupportList();
    const int n = static_cast<int>(list.size());
    // The content is never shorter than the view: 3 rows need 390 but get 561, while 5 rows get
    // 650.
    const float h = std::max(kListHeight, n * kRowHeight);
    const sArmyInfo* own = ArmyManager::getInstance()->getOwnArmyInfo();
    const long long me = UserManager::getInstance()->getUid();
    for (int i = 0; i < n; ++i) {
        const ArmySupportInfo* info = list[static_cast<std::size_t>(i)];
        if (!info) continue;
        // Rows are placed by their centre, counted down from the top. With 5 requests h is 650, so
        // row 0 sits at y 585 and row 4 at 65.
        ScrollViewItem* row = ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(
            "bar/null.png", Vec2(kListWidth / 2, h - (65 + kRowHeight * i)));
        if (!row) continue;
        row->setTag(i);
        row->setName(fmt::format("ArmySupportRow{}", i));
        Node* node = Node::create();
        node->setTag(kRowNode);
        row->addChild(node);
        Scale9Sprite* frame = armyviews::nine("frame/frame_042.png", Rect(15, 15, 30, 30), Size(848, 102));
        frame->setAnchorPoint(Vec2(0.5f, 0.5f));
        frame->setTag(kRowFrame);
        node->addChild(frame);
        const std::vector<Vec2>& p = rowPoints;
        text(frame, info->nickyName, 25, Color3B(255, 249, 158), p[0], kName, Vec2(0, 0.5f));
        // The request carries no role, so it is looked up among the own army's members by pid. It
        // stays empty if there is no own army or no such member.
        std::string role;
        if (own)
            for (const sArmyMemberInfo* m : own->members)
                if (m && m->pid == info->pid)
                    role = ArmyManager::getInstance()->getArmyRoleStringByType(m->role);
        text(frame, role, 20, kText, p[1], kRole, Vec2(0, 0.5f));
        text(frame, info->dec, 18, kText, p[2], kDec);
        engine::Sprite* back = dialogkit::sprite("bar/bar_025.png");
        back->setPosition(p[3]);
        back->setTag(kBarBack);
        frame->addChild(back);
        ProgressTimer* fill = ProgressTimer::create(dialogkit::sprite("bar/bar_026.png"));
        fill->setType(ProgressTimerType::BAR);
        fill->setMidpoint(Vec2(0, 0));
        fill->setBarChangeRate(Vec2(1, 0));
        fill->setAnchorPoint(Vec2(0, 0.5f));
        // The fill is anchored at its left middle, so it is shifted by half the background's width
        // to start at the background's left edge.
        fill->setPosition(Vec2(p[3].x - back->getContentSize().width / 2, p[3].y));
        fill->setTag(kBar);
        fill->setPercentage(static_cast<float>(housingPercent(info->populace, info->maxPopulace)));
        frame->addChild(fill);
        text(frame, fmt::format("{}/{}", info->populace, info->maxPopulace), 10, kText, p[4], kCount);
        LabelTTF* helped = text(frame, dialogkit::text(942), 20, kText, p[5], kHelped);
        helped->setScale(0.8f);
        LabelTTF* flash = text(frame, "", 20, kText, p[6], kFlash);
        flash->setScale(0.8f);
        // Transparent and empty until onPickerClose writes the number given and fades it in.
        flash->setOpacity(0);
        if (info->acceptCount < 1) {
            helped->setVisible(false);
            flash->setVisible(false);
        }
        // The last argument, i, is the tag that onGiveButton reads back as an index into the
        // support list.
        Button* give = Button::createButtonWithFrameName(
            "button/button_normal_002.png", "button/button_press_002.png", "button/button_press_002.png",
            this, &ArmySupportDialog::onGiveButton, Vec2(0, 0), i);
        give->setText(dialogkit::text(956).c_str(), 18, Color3B::WHITE);
        give->setName("ArmySupportGive");
        // Never offered on the player's own request nor on one with all its givers.
        give->setVisible(info->pid != me && info->acceptCount < kMaxGivers);
        Menu* menu = Menu::create(give);
        // The lookup tag goes on the menu, since the button's own tag already holds the index.
        menu->setTag(kGive);
        menu->setPosition(p[7]);
        menu->setTouchPriority(kDialogMenuTouchPriority);
        frame->addChild(menu);
        // Anchored at the top right, so longer times grow to the left and stay inside the frame.
        text(frame, gTimeToStr(static_cast<float>(info->time)) + dialogkit::text(786), 15, Color3B::WHITE,
             p[8], kTime, Vec2(1, 1));
        listPanel->addChild(row);
        rows.push_back(row);
    }
    listView->setContentSize(Size(kListWidth, h));
    // Set after the size, and puts the top of the content at the top of the view: with h 650 the
    // offset is 561 - 650 = -89. As this runs on each list reply, the list also returns to its
    // first row then.
    listView->setContentOffset(Vec2(0, kListHeight - h), false);
}

// Undoes what onGiveButton did to the picker and the list, including the list's touch, which is
// off while the picker is open.
void ArmySupportDialog::closePicker() {
    picker->setVisible(false);
    picker->setPosition(kParked);
    listView->setTouchEnabled(true);
}

// Rebuilds the picker from the current request, both on opening and after each list reply, so room
// and troop counts follow every gift.
void ArmySupportDialog::refreshSoldierView() {
    // Unregister first, then forget the pointers, then remove the nodes; in another order the
    // dispatcher could keep cells that are gone from the picker.
    dropCellDelegates();
    cells.clear();
    pickerPanel->removeAllChildrenWithCleanup(true);
    const ArmySupportInfo* info = requestOf(chosenPid);
    // The request may have vanished or found its last giver since the picker was opened; then
    // there is nothing to choose and the picker closes.
    if (!info || info->acceptCount == kMaxGivers) {
        closePicker();
        return;
    }
    pickerTitle->setString(fmt::format("{}({}/{})", dialogkit::text(907), info->acceptCount, kMaxGivers));
    pickerCapacity->setString(fmt::format("{}/{}", info->populace, info->maxPopulace));
    pickerBar->setPercentage(static_cast<float>(housingPercent(info->populace, info->maxPopulace)));
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    for (int type = 0; type < kCells; ++type) {
        const int level = soldiers->getSoldierCurLevel(type);
        // Level 0 is raised to 1, so a type the player has not reached is still looked up with a
        // valid level.
        const SoldiersDetailsInfo* d = soldiers->getSoldierInfo(type, std::max(level, 1));
        const int owned = soldiers->getSoldierNumFromArmy(type);
        // Types fill two lines column by column, even ones above and odd ones below, with columns
        // 168 apart. Type 5 gives 5 - 1 = 4, so x is 93 + 336 = 429 and y is 145.1.
        const float x = 93 + 84.f * (type - type % 2);
        const float y = type % 2 == 0 ? 271.9f : 145.1f;
        // A type can be given only if the player has one, its details exist and it fits the
        // remaining room. With 27 of 30 taken, a soldier needing 3 fits and one needing 5 does
        // not.
        const bool usable =
            owned > 0 && d && info->maxPopulace - info->populace >= d->taken && info->acceptCount <= 4;
        const std::string picture = trooplooks::headIcon(type, usable ? std::max(level, 1) : 1);
        ScrollViewItem* cell =
            ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(picture.c_str(), Vec2(x, y));
        // If the head picture cannot make a cell, a blank one takes its place so the type keeps
        // its position.
        if (!cell)
            cell =
                ScrollViewItem::createScrollViewItemWithFrameName_orginPosition("bar/null.png", Vec2(x, y));
        if (!cell) continue;
        // onCellTouch reads the soldier type from this tag.
        cell->setTag(type);
        cell->setName(fmt::format("ArmySupportCell{}", type));
        Node* node = Node::create();
        node->setTag(kCellNode);
        cell->addChild(node);
        engine::Sprite* head = dialogkit::sprite(picture.c_str());
        head->setPosition(cellPoints[0]);
        head->setTag(kCellPicture);
        node->addChild(head);
        setSoldierIconInfo(head, std::max(level, 1), -1, nullptr);
        text(node, "", 18, Color3B::WHITE, cellPoints[1], kCellEmpty);
        engine::Sprite* badge = dialogkit::sprite("frame/frame_126.png");
        badge->setPosition(cellPoints[2]);
        node->addChild(badge);
        text(node, fmt::format("{}", owned), 18, Color3B::WHITE, cellPoints[2], kCellCount);
        // Only usable cells are registered for touches. The others are greyed, cell and head
        // separately because the head is its own sprite, and disabled.
        if (usable) {
            cell->addTouchEventListener(this, &ArmySupportDialog::onCellTouch);
            cell->addTouchDelegate(-2040);
        } else {
            CCColorUtil::addGray(cell);
            CCColorUtil::addGray(head);
            cell->setEnabled(false);
        }
        pickerPanel->addChild(cell);
        cells.push_back(cell);
    }
}

void ArmySupportDialog::onGiveButton(Ref* sender) {
    auto* b = dynamic_cast<Node*>(sender);
    const int r = b ? b->getTag() : -1;
    const std::vector<ArmySupportInfo*>& list = ArmyManager::getInstance()->getSupportList();
    // The tag was set when the row was built, so it is checked against the list as it is now.
    if (r < 0 || r >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(r)]) return;
    // Counts the gifts of one opening of the picker, so it restarts here.
    givenTotal = 0;
    chosenRow = r;
    // Kept in place of the pointer or the index, because list replies during giving can replace or
    // reorder the requests.
    chosenPid = list[static_cast<std::size_t>(r)]->pid;
    picker->setVisible(true);
    picker->setPosition(Vec2(0, 0));
    listView->setTouchEnabled(false);
    // Comes last because it may close the picker again; run earlier, its closing would be undone
    // by the lines that show the picker.
    refreshSoldierView();
}

void ArmySupportDialog::onCellTouch(Ref* sender, widgetTouchType type) {
    static const char* const kPhases[] = {"WIDGET_TOUCH_BEGAN", "WIDGET_TOUCH_MOVED", "WIDGET_TOUCH_ENDED",
                                          "WIDGET_TOUCH_CANCELED"};
    // The range check guards the index into the four phase names.
    if (type >= 0 && type < 4) gLogf(eLogDialog, "{}********************", kPhases[type]);
    if (type != eWidgetTouchEnded) return;
    auto* cell = dynamic_cast<Node*>(sender);
    if (!cell) return;
    // Remembered for the reply handler, which removes a soldier of this type once the server
    // accepts.
    chosenType = cell->getTag();
    cmd_support_soldier(chosenType);
}

// Closes the picker and then reports on the receiver's row how much was given in this session.
void ArmySupportDialog::onPickerClose(Ref*) {
    closePicker();
    if (const ArmySupportInfo* info = requestOf(chosenPid)) {
        const auto& list = ArmyManager::getInstance()->getSupportList();
        for (std::size_t i = 0; i < list.size() && i < rows.size(); ++i) {
            if (list[i] != info) continue;
            Node* frame = rows[i]->getChildByTag(kRowNode)->getChildByTag(kRowFrame);
            if (auto* flash = dynamic_cast<LabelTTF*>(frame->getChildByTag(kFlash))) {
                flash->setString(
                    fmt::format("{}{}{}", dialogkit::text(919), givenTotal, dialogkit::text(920)));
                // rebuildRows hides this label on requests nobody has helped yet, so it has to be
                // shown again.
                flash->setVisible(true);
                // Stops a fade still running from an earlier close; otherwise two sequences would
                // drive the opacity at once.
                flash->stopAllActions();
                flash->setOpacity(0);
                // Three seconds in all: half a second in, two seconds steady, half a second out.
                // The closing nullptr ends the argument list.
                flash->runAction(Sequence::create(FadeIn::create(0.5f), DelayTime::create(2.0f),
                                                  FadeOut::create(0.5f), nullptr));
            }
        }
    }
    dropCellDelegates();
}

void ArmySupportDialog::onAskButton(Ref*) {
    // Refuses text that cannot be sent whole before any command is started.
    if (!gCanSendWhole(textBox->getText())) {
        dialogkit::notice(this, dialogkit::text(kTextNotSendable));
        return;
    }
    cmd_application_support();
}

// Opens the confirmation with the remaining time in whole seconds, or 0 without a camp. The ask
// type passed here is what onInfoBoxButtonClick later checks to recognise the answer.
void ArmySupportDialog::onSpeedUpButton(Ref*) {
    LegionCampBuilding* c = camp();
    InfoBoxManager::getInstance()->showInfoBoxEx_ArmyCDTime(
        dialogkit::text(21), dialogkit::text(24), this, ASK_TYPE_SPEED_UP, true,
        c ? static_cast<long long>(c->getCDTime()) : 0, false, eFinancesRune);
}

void ArmySupportDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The running scene gets the click first, whatever this dialog then makes of it.
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
    Building* selected = BuildingsManager::getInstance()->getCurBuilding();
    // Goes on only for a confirmed speed-up while the currently selected building is in the
    // application status.
    if (button != eInfoBoxButtonOk || getAskType() != ASK_TYPE_SPEED_UP || !selected ||
        selected->getBuildingStatus() != eBuildingStatus_application)
        return;
    // The reply is handled by HomeScene, so that scene is needed as the target. The check stands
    // before AddCmd, so no command is started without a receiver.
    auto* home = dynamic_cast<HomeScene*>(getParent());
    if (!home) {
        gLogf(eLogDialog, "FAILED @ [ArmySupportDialog] --- no home scene to clear the cool-down with");
        return;
    }
    ZQSocketManager::getInstance()->AddCmd(CMD_CLEAR_SUPPORT_CD);
    ZQSocketManager::getInstance()->SendCommand(home, &HomeScene::responseEvent, false);
}

void ArmySupportDialog::responseEvent(int cmd, const Json::Value& reply) {
    // A refused command changes nothing here: no count is adjusted and no list is redrawn.
    if (JsonAccess::getInt(reply, "result") != 0) return;
    ArmyManager* army = ArmyManager::getInstance();
    switch (cmd) {
        case CMD_APPLICATION_SUPPORT_LIST:
            // Store first, since both redraws read the list back from ArmyManager.
            army->setSupportListByJsonData(reply);
            rebuildRows();
            refreshSoldierView();
            break;
        case CMD_MINE_GROUP_SUPPORT_INFO: {
            army->setMineGroupSupportSoldierListByJsonData(reply);
            Building* selected = BuildingsManager::getInstance()->getCurBuilding();
            // While the selected building is being upgraded, the busy button is shown regardless
            // of room or cool-down.
            if (selected && selected->getBuildingStatus() == eBuildingStatus_update) {
                askButton->setVisible(false);
                speedUpButton->setVisible(false);
                busyButton->setText(dialogkit::text(171).c_str(), 18, Color3B::WHITE);
                busyButton->setVisible(true);
            } else {
                refreshBtn_support();
            }
            break;
        }
        case CMD_APPLICATION_SUPPORT: {
            askButton->setVisible(false);
            speedUpButton->setVisible(true);
            if (auto* home = dynamic_cast<HomeScene*>(getParent())) home->cmdGetSupportSoldier_CDTime();
            // Puts the camp in the status that onInfoBoxButtonClick requires before it will clear
            // a cool-down.
            if (LegionCampBuilding* c = camp()) c->setBuildingStatus(eBuildingStatus_application, false);
            // Fetches the list again so that it reflects the request just accepted.
            cmd_application_support_list();
            break;
        }
        case CMD_SUPPORT_SOLDIER: {
            // The event is reported only for players on the outer net.
            if (UserManager::getInstance()->isOuterNet()) {
                TDCCTalkingDataGA::EventParamMap params;
                params.emplace("已支援他人士兵个数", "1");
                TDCCTalkingDataGA::onEvent("士兵", params);
            }
            // Adds up the donation figures of this picker session for the message shown on
            // closing.
            givenTotal += static_cast<int>(JsonAccess::getInt64(reply, "donation"));
            // Takes the one given soldier from the local army before the list is requested,
            // because the reply redraws the picker with the owned counts. A negative type means no
            // cell was chosen.
            if (chosenType >= 0)
                SoldiersManager::getInstance()->deleteSoldiersFromArmy(
                    chosenType, SoldiersManager::getInstance()->getSoldierCurLevel(chosenType), 1);
            cmd_application_support_list();
            break;
        }
        default:
            break;
    }
}
