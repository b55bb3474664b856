/*
 * Shows the player's own army: a header, leave and edit buttons, and a scrolling member list with
 * a popup to promote, demote or expel. createJoinArmy rebuilds the whole panel from ArmyManager's
 * record. A tap on a row checks both roles, stores the member in selectedPid and places the popup,
 * whose commands then send that pid. Leaving and expelling first go through an info box, whose
 * answer returns in onInfoBoxButtonClick. After a successful change the panel does not edit its
 * own data but asks the parent dialog to load the army again.
 */
#include "Views/Dialogs/ArmyPanelMine.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"

using namespace engine;

namespace {
// The row positions, content height and scroll offset all build on this step.
constexpr float kRowHeight = 82;

// Wraps the button in a menu of its own, which carries the touch priority. The menu sits at the
// origin, so p is in the parent's coordinates.
Button* popupButton(Node* parent, int text, const Vec2& p, ArmyPanelMine* owner,
                    void (ArmyPanelMine::*fn)(Ref*), const char* name) {
    Button* b =
        Button::createButtonWithFrameName("button/button_normal_002.png", "button/button_press_002.png",
                                          "button/button_press_002.png", owner, fn, p, 0);
    b->setText(dialogkit::text(text).c_str(), 18, Color3B::WHITE);
    b->setName(name);
    Menu* menu = Menu::create(b);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    parent->addChild(menu);
    return b;
}
}  // namespace

ArmyPanelMine* ArmyPanelMine::create() {
    auto* p = new ArmyPanelMine();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ArmyPanelMine::init() {
    if (!Layer::init()) return false;
    armyviews::loadFrames();
    background = armyviews::drawPanelBackground(this);
    // The popup has to exist before initList, which adds it to the list's container.
    initEditView();
    initList();
    return true;
}

void ArmyPanelMine::setParent(Dialog* dialog) {
    parent = dynamic_cast<ArmyDialog*>(dialog);
}

// Builds the popup hidden and without a parent. Promote and demote share one position because
// onButton_showEdit shows just one of them at a time; expel sits below and is there in both cases.
void ArmyPanelMine::initEditView() {
    editView = Node::create();
    editView->setName("ArmyMemberPopup");
    Scale9Sprite* plate = armyviews::nine("frame/frame_156.png", Rect(15, 15, 30, 30), Size(120, 75));
    plate->setAnchorPoint(Vec2(0.5f, 0.5f));
    plate->setPosition(Vec2(0, 16));
    editView->addChild(plate);
    promoteButton =
        popupButton(editView, 886, Vec2(0, 30), this, &ArmyPanelMine::onButton_promote, "ArmyPromote");
    demoteButton =
        popupButton(editView, 887, Vec2(0, 30), this, &ArmyPanelMine::onButton_demote, "ArmyDemote");
    expelButton = popupButton(editView, 888, Vec2(0, 0), this, &ArmyPanelMine::onButton_expel, "ArmyExpel");
    editView->setPosition(Vec2(0, 0));
    editView->setVisible(false);
}

void ArmyPanelMine::initList() {
    listPanel = ScrollViewPanel::createScrollViewPanel();
    listView = ::ScrollView::createScrollView(Size(940, 430), Size(940, 430), ScrollViewDirection::VERTICAL,
                                              this, listPanel);
    listView->setName("ArmyMineList");
    listView->setPosition(Vec2(0, 5));
    background->addChild(listView);
    // As a child of the scrolling container, the popup uses the same coordinates as the rows, so
    // showEditView can copy a row's position. The high z-order keeps it drawn above them.
    listView->getContainer()->addChild(editView, 999999);
}

// Finds the player's role by looking up the own uid among the members. Without an army record, or
// when the uid is not in it, the answer is a plain member, so the edit button stays hidden and no
// popup opens.
int ArmyPanelMine::ownRole() const {
    const sArmyInfo* own = ArmyManager::getInstance()->getOwnArmyInfo();
    const long long uid = UserManager::getInstance()->getUid();
    if (own)
        for (const sArmyMemberInfo* m : own->members)
            if (m && m->pid == uid) return m->role;
    return eRoleMember;
}

// Needs an existing own-army record, since it is dereferenced without a check; createJoinArmy
// tests for it before calling.
void ArmyPanelMine::initArmyInfoDate() {
    const sArmyInfo* own = ArmyManager::getInstance()->getOwnArmyInfo();
    // This also removes the old list, popup and buttons, so initEditView and initList must run
    // again to point the fields at new objects before anything uses them.
    background->removeAllChildrenWithCleanup(true);
    background->setPreferredSize(Size(940, 630));
    initEditView();
    initList();
    armyviews::drawArmyHeader(background, *own);
    leaveButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_normal_002.png", "button/button_normal_002.png", this,
        &ArmyPanelMine::onButton_buttonExit, Vec2(0, 0), 0);
    leaveButton->setText(dialogkit::text(884).c_str(), 20, Color3B::WHITE);
    leaveButton->setName("ArmyLeave");
    Menu* leaveMenu = Menu::create(leaveButton);
    // The button is at the origin of its menu, so the menu's position is what places it on the
    // panel.
    leaveMenu->setPosition(Vec2(805, 500));
    leaveMenu->setTouchPriority(kDialogMenuTouchPriority);
    background->addChild(leaveMenu);
    editButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_normal_002.png", "button/button_normal_002.png", this,
        &ArmyPanelMine::onButton_buttonEdit, Vec2(0, 0), 0);
    editButton->setText(dialogkit::text(885).c_str(), 20, Color3B::WHITE);
    editButton->setName("ArmyEdit");
    // Visible to a deputy and the leader, hidden from plain members.
    editButton->setVisible(ownRole() != eRoleMember);
    Menu* editMenu = Menu::create(editButton);
    editMenu->setPosition(Vec2(805, 572));
    editMenu->setTouchPriority(kDialogMenuTouchPriority);
    background->addChild(editMenu);
    armyviews::label(background, dialogkit::text(945), Color3B::WHITE, Vec2(54, 438));
}

void ArmyPanelMine::createJoinArmy() {
    background->setVisible(true);
    // Both vectors are emptied together because a row's tag indexes each of them. After the early
    // return below, no tag passes the range checks any more.
    rows.clear();
    rowPids.clear();
    const sArmyInfo* own = ArmyManager::getInstance()->getOwnArmyInfo();
    if (!own) {
        gLogf(eLogDialog, "[ArmyPanelMine] --- no record of the own army {} to show",
              ArmyManager::getInstance()->getArmyId());
        return;
    }
    initArmyInfoDate();
    const int n = static_cast<int>(own->members.size());
    for (int i = 0; i < n; ++i) {
        const sArmyMemberInfo* m = own->members[i];
        if (!m) continue;
        // Positions count up from the bottom, so the first member gets the highest y: with three
        // members the rows sit at 164, 82 and 0.
        ScrollViewItem* row = ScrollViewItem::createScrollViewItemWithFrameName(
            "frame/frame_137.png", Vec2(30, (n - 1 - i) * kRowHeight));
        if (!row) continue;
        // The tag is the row's index; the member's full pid is kept beside it.
        row->setTag(static_cast<int>(rows.size()));
        row->setName(fmt::format("ArmyMineRow{}", rows.size()));
        row->setEnabled(true);
        row->addTouchEventListener(this, &ArmyPanelMine::onButton_supportSoldier);
        rows.push_back(row);
        rowPids.push_back(m->pid);
        listPanel->addChild(row);
        armyviews::drawMemberRow(row, i, *m);
    }
    listView->setContentSize(Size(listView->getViewSize().width, n * kRowHeight));
    // Brings the first member into view. With ten members the offset is 350 - 738 = -388, so the
    // first row, at 738 in the container, appears at 350 and reaches the top of the 430-high view.
    listView->setContentOffset(Vec2(0, 350 - (n - 1) * kRowHeight), true);
    editView->setVisible(false);
}

// The popup belongs to the row that was tapped, so any scrolling closes it.
void ArmyPanelMine::scrollViewDidScroll(engine::ScrollView*) {
    if (editView) editView->setVisible(false);
}

void ArmyPanelMine::onButton_supportSoldier(Ref* sender, widgetTouchType type) {
    if (type == eWidgetTouchEnded) onButton_showEdit(sender);
}

// Opens the popup only for roles that may act on the tapped member. A deputy or the leader gets
// promote and expel on a plain member, and the leader gets demote and expel on a deputy. Other
// pairs, such as a deputy tapping a deputy or anyone tapping the leader, close it. This also rules
// out acting on oneself.
void ArmyPanelMine::onButton_showEdit(Ref* sender) {
    auto* row = dynamic_cast<Node*>(sender);
    const int i = row ? row->getTag() : -1;
    engine::log(fmt::format("onButton_showEdit  {}", i));
    if (i < 0 || i >= static_cast<int>(rowPids.size())) return;
    const int own = ownRole();
    if (own != eroleTempRegimental && own != eRoleRegimental) return;
    const sArmyInfo* army = ArmyManager::getInstance()->getOwnArmyInfo();
    const sArmyMemberInfo* tapped = nullptr;
    // The member is looked up again by pid, so the role tested is the one in the current record
    // and not the one seen when the row was drawn.
    if (army)
        for (const sArmyMemberInfo* m : army->members)
            if (m && m->pid == rowPids[i]) tapped = m;
    if (!tapped) return;
    // The promote, demote and expel commands all send this pid, and it must last while the expel
    // question is open.
    selectedPid = tapped->pid;
    const bool leader = own == eRoleRegimental;
    if (tapped->role == eRoleMember) {
        promoteButton->setVisible(true);
        demoteButton->setVisible(false);
        showEditView(i);
    } else if (leader && tapped->role == eroleTempRegimental) {
        promoteButton->setVisible(false);
        demoteButton->setVisible(true);
        showEditView(i);
    } else {
        editView->setVisible(false);
    }
}

void ArmyPanelMine::showEditView(int i) {
    if (i < 0 || i >= static_cast<int>(rows.size())) return;
    const Vec2 p = rows[i]->getPosition();
    // The first row's popup is set 40 below the row's position, the others 20. With three members,
    // row 0 at 164 puts it at 124 and row 1 at 82 puts it at 62.
    editView->setPosition(Vec2(p.x, p.y - (i == 0 ? 40 : 20)));
    editView->setVisible(true);
}

void ArmyPanelMine::onButton_promote(Ref*) {
    cmd_EditRoot(1);
}

void ArmyPanelMine::onButton_demote(Ref*) {
    cmd_EditRoot(0);
}

// Sends nothing yet. The ask type passed here is what later tells onInfoBoxButtonClick that the
// question was about expelling and not about leaving.
void ArmyPanelMine::onButton_expel(Ref*) {
    InfoBoxManager::getInstance()->showInfoBoxEx(dialogkit::text(967), dialogkit::text(888), this,
                                                 ASK_TYPE_ARMY_EDIT_EXIT, true, -1, true, eFinancesRune);
}

void ArmyPanelMine::onButton_buttonExit(Ref*) {
    InfoBoxManager::getInstance()->showInfoBoxEx(dialogkit::text(912), dialogkit::text(905), this,
                                                 ASK_TYPE_ARMY_EXIT, true, -1, true, eFinancesRune);
}

void ArmyPanelMine::onButton_buttonEdit(Ref*) {
    if (parent) parent->onButton_editArmyView();
}

// The running scene is told of every button, including a cancel, before this panel reacts. Only OK
// goes further, and the ask type then selects the command to send.
void ArmyPanelMine::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk) return;
    if (getAskType() == ASK_TYPE_ARMY_EXIT) cmd_Army_Exit();
    if (getAskType() == ASK_TYPE_ARMY_EDIT_EXIT) cmd_EditRoot_Exit();
}

void ArmyPanelMine::cmd_Army_Exit() {
    ZQSocketManager::getInstance()->AddCmd(CMD_ARMY_EXIT);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelMine::responseEvent, false);
}

// up is 1 to promote and 0 to demote. The target is selectedPid, so a row must have been tapped
// first.
void ArmyPanelMine::cmd_EditRoot(int up) {
    ZQSocketManager::getInstance()->AddCmd(CMD_EDIT_ROOT)->AddParam("pid", selectedPid)->AddParam("up", up);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelMine::responseEvent, false);
}

void ArmyPanelMine::cmd_EditRoot_Exit() {
    ZQSocketManager::getInstance()->AddCmd(CMD_EDIT_ROOT_EXIT)->AddParam("pid", selectedPid);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelMine::responseEvent, false);
}

void ArmyPanelMine::responseEvent(int cmd, const Json::Value& reply) {
    // On a refusal nothing changes: the popup stays as it was and the army id is kept.
    if (JsonAccess::getInt(reply, "result") != 0) return;
    ArmyManager* army = ArmyManager::getInstance();
    if (cmd == CMD_ARMY_EXIT) {
        // -1 stands for no army, in line with ArmyPanelJoin::canJoin, which takes any id of 0 or
        // below that way. It is set before the parent's calls, so they run after the membership
        // has been dropped.
        army->insertArmyId(-1);
        if (parent) {
            parent->onButton_exitArmy();
            parent->refreshCheckBox();
            parent->army_no();
            parent->cmd_Join_ARMY();
        }
        ChatManager* chat = ChatManager::getInstance();
        // The corps chat belongs to the army just left, so its entries are cleared if there are
        // any.
        if (chat->getChatListsSizeforCorps() > 0) chat->clearCorpsChat();
    } else if (cmd == CMD_EDIT_ROOT || cmd == CMD_EDIT_ROOT_EXIT) {
        editView->setVisible(false);
        // Roles and members are not patched locally; the parent requests the army again by its id.
        if (parent) parent->cmd_MINE_ARMY(army->getArmyId());
    }
}
