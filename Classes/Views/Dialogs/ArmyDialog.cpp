/*
 * Runs the tabbed army window, building each tab's panel on first use and filling it from server
 * replies. Entering the dialog asks whether the player has an army; the answer leads either to a
 * request for that army and the member tabs, or to the join list and the tabs for players without
 * one. mount caches panels in a map and leaves them hidden, so callers decide which one shows.
 * responseEvent stores each reply in ArmyManager before the panel redraws, and replySeen keeps the
 * close button inactive until the opening exchange has ended.
 */
#include "Views/Dialogs/ArmyDialog.h"

#include <fmt/format.h>

#include <array>
#include <set>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyPanelApplication.h"
#include "Views/Dialogs/ArmyPanelAward.h"
#include "Views/Dialogs/ArmyPanelCreat.h"
#include "Views/Dialogs/ArmyPanelJoin.h"
#include "Views/Dialogs/ArmyPanelMine.h"
#include "Views/Dialogs/ArmyPanelSearch.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/TopArmyPanel.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr int kPanelZ = 9999;
constexpr const char* kTabSound = "ui_sounds/button_hover.mp3";

// Makes one face of a tab toggle. It has no handler of its own because the toggle that holds it
// takes the click. The caption is text 853 plus the tab number, so the caption texts must stay in
// tab order.
Button* tabImage(const char* frame, int tab, const Color3B& colour) {
    Button* b = Button::createButtonWithFrameName(frame, frame, frame, static_cast<Ref*>(nullptr), nullptr,
                                                  Vec2(0, 0), tab);
    b->setSound(kTabSound);
    LabelTTF* l = armyviews::ttf(dialogkit::text(853 + tab), 15, colour);
    l->setPosition(Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
    b->addChild(l);
    return b;
}
}  // namespace

// A failed init is deleted here because the object is not yet in the autorelease pool.
ArmyDialog* ArmyDialog::create() {
    auto* d = new ArmyDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool ArmyDialog::init() {
    if (!Dialog::init(kArmyDialogName)) return false;
    armyviews::loadFrames();
    engine::Sprite* back = dialogkit::sprite("frame/frame_001.png");
    back->setPosition(VisibleRect::center());
    addChild(back);
    bg = back;
    const Size s = back->getContentSize();
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", "button/button_press_001.png", this,
        &ArmyDialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    closeButton->setName("ArmyClose");
    Menu* closeMenu = Menu::create(closeButton);
    closeMenu->setPosition(Vec2(0, 0));
    closeMenu->setTouchPriority(kDialogMenuTouchPriority);
    back->addChild(closeMenu);
    // Has to run before the tab loop, which reads tabPositions; a tab without an entry there falls
    // back to the corner at 0, 0.
    initCheckBoxPosition();
    LabelTTF* title = armyviews::ttf(dialogkit::text(852), 30, kDialogTitleColour);
    title->setPosition(Vec2(s.width * 0.5f, s.height * 0.965f));
    back->addChild(title);
    for (int i = 0; i < kTabCount; ++i) {
        Button* normal = tabImage("button/button_normal_043.png", i, kDialogTitleColour);
        Button* selected = tabImage("button/button_press_043.png", i, Color3B::WHITE);
        // The order of the two images fixes the meaning of the index used throughout: 0 is the
        // normal face and 1 the selected one.
        MenuItemToggle* toggle =
            MenuItemToggle::createWithTarget(this, menu_fn(&ArmyDialog::onButton_checkBox), normal, selected);
        // onButton_checkBox learns which tab was clicked from this tag alone, so it must equal the
        // key in tabs.
        toggle->setTag(i);
        toggle->setName(fmt::format("ArmyTab{}", i));
        toggle->setPosition(i < static_cast<int>(tabPositions.size()) ? tabPositions[i] : Vec2(0, 0));
        toggle->setSelectedIndex(0);
        Menu* menu = Menu::create(toggle);
        menu->setPosition(Vec2(0, 0));
        menu->setTag(i);
        menu->setTouchPriority(kDialogMenuTouchPriority);
        back->addChild(menu);
        tabs[i] = toggle;
    }
    container = Node::create();
    container->setPosition(Vec2(512, 350));
    back->addChild(container);
    refreshCheckBox();
    // The join panel is built up front because initFirstCheckBoxState_NoArmy and the join reply
    // use it without mounting it. It stays hidden until the player is found to have no army.
    mount(kTabJoin);
    return true;
}

void ArmyDialog::initCheckBoxPosition() {
    tabPositions.clear();
    // Tabs 5 and 6 reuse the places of tabs 0 and 1. This works because army_no and army_own never
    // show both tabs of a pair, a rule any new tab set must keep.
    for (float x : {140.f, 318.f, 496.f, 674.f, 852.f, 140.f, 318.f}) tabPositions.emplace_back(x, 685.f);
}

// Returns the panel of a tab, building it on the first call. A new panel is hidden and centred on
// the container. A failed build returns null and is not cached, so the next call tries again.
Node* ArmyDialog::mount(int tab) {
    auto found = panels.find(tab);
    if (found != panels.end()) return found->second;
    Node* panel = nullptr;
    switch (tab) {
        case kTabJoin:
            if ((joinPanel = ArmyPanelJoin::create())) joinPanel->setParent(this);
            panel = joinPanel;
            break;
        case kTabCreat:
            if ((creatPanel = ArmyPanelCreat::create())) creatPanel->setParent(this);
            panel = creatPanel;
            break;
        case kTabTop:
            if ((topPanel = TopArmyPanel::create())) topPanel->setParent(this);
            panel = topPanel;
            break;
        case kTabSearch:
            if ((searchPanel = ArmyPanelSearch::create())) searchPanel->setParent(this);
            panel = searchPanel;
            break;
        case kTabApplications:
            panel = applicationPanel = ArmyPanelApplication::create();
            break;
        case kTabMine:
            if ((minePanel = ArmyPanelMine::create())) minePanel->setParent(this);
            panel = minePanel;
            break;
        case kTabWelfare:
            panel = awardPanel = ArmyPanelAward::create();
            break;
        default: {
            // Static, so each unknown tab is logged once per run of the program and not once per
            // click or per dialog.
            static std::set<int> told;
            if (told.insert(tab).second)
                gLogf(eLogDialog, "[ArmyDialog] --- tab {} has no panel in this build; it shows nothing",
                      tab);
            return nullptr;
        }
    }
    if (!panel) {
        gLogf(eLogDialog, "FAILED @ [ArmyDialog] --- the panel of tab {} could not be built", tab);
        return nullptr;
    }
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(Vec2(0, 0));
    panel->setVisible(false);
    container->addChild(panel, kPanelZ);
    panels[tab] = panel;
    return panel;
}

MenuItemToggle* ArmyDialog::getTab(int tab) const {
    auto it = tabs.find(tab);
    return it == tabs.end() ? nullptr : it->second;
}

Node* ArmyDialog::getPanel(int tab) const {
    auto it = panels.find(tab);
    return it == panels.end() ? nullptr : it->second;
}

// The check goes out on each entry, and its reply chooses the tabs and the first panel.
void ArmyDialog::onEnter() {
    Dialog::onEnter();
    cmd_CHECK_HAVE_ARMY();
}

// What init built hangs under bg, so removing it takes the tabs, container and panels along.
// Nulling bg keeps a second exit from removing it again.
void ArmyDialog::onExit() {
    if (bg) {
        bg->removeAllChildrenWithCleanup(true);
        bg->removeFromParentAndCleanup(true);
        bg = nullptr;
    }
    Dialog::onExit();
}

// A click is ignored until replySeen is set. If the base handler leaves the dialog shown, it is
// hidden through its owner scene or, without an owner, through the running scene.
void ArmyDialog::onCloseButton(Ref* sender) {
    if (!replySeen) return;
    Dialog::onCloseButton(sender);
    if (isShown())
        if (Scene* scene = getOwner() ? getOwner() : SceneReactions::runningScene())
            scene->hideDialogWithNoDelay();
}

void ArmyDialog::refreshCheckBox() {
    for (auto& [tab, toggle] : tabs) toggle->setSelectedIndex(0);
    for (auto& [tab, panel] : panels) panel->setVisible(false);
}

// Sets the visibility of every tab, so a tab left out of the list is hidden. Panels and selection
// are not touched.
void ArmyDialog::showTabs(std::initializer_list<int> shown) {
    for (auto& [tab, toggle] : tabs)
        toggle->setVisible(std::find(shown.begin(), shown.end(), tab) != shown.end());
}

// Mounts first, because init does not build this panel and getPanel would otherwise give null on
// the first reply.
void ArmyDialog::initFirstCheckBoxState_HaveArmy() {
    mount(kTabMine);
    if (MenuItemToggle* t = getTab(kTabMine)) t->setSelectedIndex(1);
    if (Node* p = getPanel(kTabMine)) p->setVisible(true);
}

void ArmyDialog::initFirstCheckBoxState_NoArmy() {
    refreshCheckBox();
    if (MenuItemToggle* t = getTab(kTabJoin)) t->setSelectedIndex(1);
    if (Node* p = getPanel(kTabJoin)) p->setVisible(true);
}

void ArmyDialog::army_no() {
    showTabs({0, 1, 2, 3});
    initFirstCheckBoxState_NoArmy();
}

// Chooses the tabs by the player's role, found by matching the user id in the stored member list.
// A plain member gets 2, 3, 5 and 6, and any other role also gets 4. The army info must therefore
// be stored before this call.
void ArmyDialog::army_own() {
    const sArmyInfo* own = ArmyManager::getInstance()->getOwnArmyInfo();
    const long long uid = UserManager::getInstance()->getUid();
    const sArmyMemberInfo* me = nullptr;
    if (own)
        for (const sArmyMemberInfo* m : own->members)
            if (m && m->pid == uid) me = m;
    if (me && me->role == eRoleMember) {
        showTabs({2, 3, 5, 6});
    } else if (me) {
        showTabs({2, 3, 4, 5, 6});
    } else {
        // A member the list does not name still is one: the member tabs, and no rights.
        gLogf(eLogDialog, "[ArmyDialog] --- the army's member list does not name player {}", uid);
        showTabs({2, 3, 5, 6});
    }
    initFirstCheckBoxState_HaveArmy();
}

void ArmyDialog::cmd_CHECK_HAVE_ARMY() {
    ZQSocketManager::getInstance()->AddCmd(CMD_CHECK_HAVE_ARMY);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyDialog::responseEvent, true);
}

void ArmyDialog::cmd_Join_ARMY() {
    ZQSocketManager::getInstance()->AddCmd(CMD_JOIN_ARMY);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyDialog::responseEvent, true);
}

void ArmyDialog::cmd_Top_ARMY() {
    ZQSocketManager::getInstance()->AddCmd(CMD_TOP_ARMY);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyDialog::responseEvent, false);
}

// The id stays 64 bits wide from the reply to this parameter; a narrower type could cut it short.
void ArmyDialog::cmd_MINE_ARMY(long long parid) {
    ZQSocketManager::getInstance()->AddCmd(CMD_MINE_ARMY)->AddParam("parid", parid);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyDialog::responseEvent, true);
}

// Puts the shared create panel back into create mode at its first view, which matters after
// onButton_editArmyView has used it for editing. It neither shows the panel nor changes the tabs.
void ArmyDialog::onButton_exitArmy() {
    mount(kTabCreat);
    if (creatPanel) {
        creatPanel->refreshViewRoot(ArmyPanelCreat::eCreat);
        creatPanel->showView1();
    }
}

// Editing borrows the create tab's panel in edit mode and shows it in place of the army panel. The
// tab selection stays as it was, and choosing another tab hides the panel again.
void ArmyDialog::onButton_editArmyView() {
    mount(kTabCreat);
    if (!creatPanel) return;
    creatPanel->refreshViewRoot(ArmyPanelCreat::eEdit);
    creatPanel->showView2();
    if (minePanel) minePanel->setVisible(false);
    creatPanel->setVisible(true);
}

void ArmyDialog::onButton_checkBox(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    const int chosen = node->getTag();
    // mount may add to panels inside this loop, but the loop walks tabs, a separate map, so the
    // iteration is not disturbed.
    for (auto& [tab, toggle] : tabs) {
        if (tab != chosen) {
            toggle->setSelectedIndex(0);
            if (Node* p = getPanel(tab)) p->setVisible(false);
            continue;
        }
        // Read before mount, which would make it true in every case. Only a top panel from an
        // earlier visit has to return from where it was left; a new one skips that.
        const bool existed = getPanel(tab) != nullptr;
        mount(tab);
        switch (tab) {
            case kTabJoin:
                cmd_Join_ARMY();
                break;
            case kTabCreat:
                if (creatPanel) creatPanel->showView1();
                break;
            case kTabTop:
                if (existed && topPanel) topPanel->onReturnButton(nullptr);
                cmd_Top_ARMY();
                break;
            case kTabSearch:
                if (searchPanel) searchPanel->createArmySearchUi();
                break;
            case kTabApplications:
                if (applicationPanel) applicationPanel->cmd_JoinList_ARMY();
                break;
            case kTabMine:
                // Asks about membership again instead of requesting the army directly, so a player
                // who has since lost the army is moved to the tabs without one.
                cmd_CHECK_HAVE_ARMY();
                break;
            case kTabWelfare:
                if (awardPanel) awardPanel->cmd_ARMY_Get_welfare();
                break;
            default:
                break;
        }
        // Set explicitly, so clicking the tab that is already chosen leaves it selected.
        toggle->setSelectedIndex(1);
        if (Node* p = getPanel(tab)) p->setVisible(true);
    }
}

// A successful membership check does not set replySeen, because it sends a second request whose
// reply does. Closing is therefore possible only after that second answer or after a failure.
void ArmyDialog::responseEvent(int cmd, const Json::Value& reply) {
    ArmyManager* army = ArmyManager::getInstance();
    if (JsonAccess::getInt(reply, "result") != 0) {
        // An answer that failed still lets the player close the dialog.
        if (cmd == CMD_CHECK_HAVE_ARMY || cmd == CMD_MINE_ARMY || cmd == CMD_JOIN_ARMY) replySeen = true;
        return;
    }
    switch (cmd) {
        case CMD_CHECK_HAVE_ARMY: {
            const long long parid = JsonAccess::getInt64(reply, "parid");
            // A zero parid means no army: the stored id becomes -1, the corps chat is cleared and
            // the join list is requested. Any other value is stored and used to request that army.
            if (parid != 0) {
                army->insertArmyId(parid);
                cmd_MINE_ARMY(parid);
            } else {
                army->insertArmyId(-1);
                ChatManager::getInstance()->clearCorpsChat();
                cmd_Join_ARMY();
                army_no();
            }
            break;
        }
        case CMD_MINE_ARMY:
            // The order matters: army_own reads the info stored here and mounts the army panel, so
            // minePanel can still be null before that call and would miss its first fill.
            army->setArmyInfoByJsonData(reply);
            army_own();
            if (minePanel) minePanel->createJoinArmy();
            replySeen = true;
            break;
        case CMD_JOIN_ARMY:
            army->setRecommendArmyListByJsonData(reply);
            if (joinPanel) joinPanel->createBuildArmyJoinList();
            replySeen = true;
            break;
        case CMD_TOP_ARMY:
            // replySeen is left alone here, since this list is requested by a tab click and is not
            // part of the opening exchange.
            army->setTopArmyListByJsonData(reply);
            if (topPanel) topPanel->createTopArmyUI();
            break;
        default:
            break;
    }
}
