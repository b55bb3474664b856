/*
 * Shows the players who applied to join the army and sends the accept or refuse decision for one
 * of them. cmd_JoinList_ARMY asks the server for the list, responseEvent stores the reply in
 * ArmyManager, and createBuildArmyJoinList redraws the whole list from there. A press on a row's
 * button goes through decide, which turns the button's tag into a jid and sends it. A successful
 * decision removes that application from ArmyManager and redraws without asking the server for the
 * list again.
 */
#include "Views/Dialogs/ArmyPanelApplication.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"

using namespace engine;

namespace {
constexpr float kRowHeight = 82;
const Color3B kBrown(92, 54, 21);
}  // namespace

ArmyPanelApplication* ArmyPanelApplication::create() {
    auto* p = new ArmyPanelApplication();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ArmyPanelApplication::init() {
    if (!Layer::init()) return false;
    armyviews::loadFrames();
    background = armyviews::drawPanelBackground(this);
    return true;
}

void ArmyPanelApplication::cmd_JoinList_ARMY() {
    ZQSocketManager::getInstance()->AddCmd(CMD_JOINLIST_ARMY);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelApplication::responseEvent, false);
}

// Rebuilds the list from nothing on each call. The old rows are destroyed with the background's
// children, so rows and rowJids are emptied in the same step; otherwise rows would hold dead
// pointers and old tags would lead to the wrong jids.
void ArmyPanelApplication::createBuildArmyJoinList() {
    background->removeAllChildrenWithCleanup(true);
    rows.clear();
    rowJids.clear();
    const float bw = background->getContentSize().width;
    listPanel = ScrollViewPanel::createScrollViewPanel();
    listView = ::ScrollView::createScrollView(Size(876, 585), Size(876, 585), ScrollViewDirection::VERTICAL,
                                              this, listPanel);
    listView->setName("ArmyApplicationList");
    listView->setPosition(Vec2((bw - 876) * 0.5f, 23));
    background->addChild(listView);
    const std::vector<sArmyApplicationInfo>& list = ArmyManager::getInstance()->getArmyApplicationList();
    const int n = applicationCount = static_cast<int>(list.size());
    // The y axis points up, so the first application gets the highest position: with three rows
    // the positions are 164, 82 and 0.
    for (int i = 0; i < n; ++i) {
        const sArmyApplicationInfo& a = list[i];
        ScrollViewItem* row = ScrollViewItem::createScrollViewItemWithFrameName(
            "frame/frame_137.png", Vec2(0, (n - 1 - i) * kRowHeight));
        if (!row) continue;
        row->setName(fmt::format("ArmyApplicationRow{}", i));
        armyviews::label(row, a.nickyName, Color3B(85, 123, 162), Vec2(95, 41), 22.5f, Vec2(0.5f, 0))
            ->setName("ArmyApplicationName");
        armyviews::label(row, dialogkit::text(867), kBrown, Vec2(95, 10), 20, Vec2(0.5f, 0));
        armyviews::sprite(row, "icon/icon_022.png", Vec2(489, 41));
        armyviews::label(row, fmt::format("{}", a.honor), Color3B::WHITE, Vec2(520, 41), 20, Vec2(0, 0.5f));
        // The tag is the index the jid is about to take in rowJids, not i. If a row could not be
        // created and was skipped, i runs ahead, but tag and jid still match.
        const int tag = static_cast<int>(rowJids.size());
        rowJids.push_back(a.jid);
        const struct {
            int text;
            float x;
            void (ArmyPanelApplication::*fn)(Ref*);
            const char* name;
        } buttons[] = {{892, 670, &ArmyPanelApplication::onArrayBtEvent, "ArmyApplicationAccept"},
                       {895, 794, &ArmyPanelApplication::onRefuseBtEvent, "ArmyApplicationRefuse"}};
        for (const auto& b : buttons) {
            Button* button = Button::createButtonWithFrameName(
                "button/button_normal_002.png", "button/button_press_002.png",
                "button/button_disable_002.png", this, b.fn, Vec2(0, 0), tag);
            button->setText(dialogkit::text(b.text).c_str(), 20, Color3B::WHITE);
            button->setName(b.name);
            Menu* menu = Menu::create(button);
            menu->setPosition(Vec2(b.x, 41));
            menu->setTouchPriority(kDialogMenuTouchPriority);
            row->addChild(menu);
        }
        listPanel->addChild(row);
        rows.push_back(row);
    }
    // The offset puts the top row at the top edge of the 585 high view. It equals 585 minus the
    // content height: three rows give 503 - 164 = 339, ten rows give 503 - 738 = -235.
    listView->setContentSize(Size(listView->getViewSize().width, n * kRowHeight));
    listView->setContentOffset(Vec2(0, 503 - (n - 1) * kRowHeight), true);
}

void ArmyPanelApplication::onArrayBtEvent(Ref* sender) {
    decide(sender, 1);
}

void ArmyPanelApplication::onRefuseBtEvent(Ref* sender) {
    decide(sender, 0);
}

void ArmyPanelApplication::decide(Ref* sender, int decision) {
    auto* button = dynamic_cast<Node*>(sender);
    const int i = button ? button->getTag() : -1;
    // A sender that is not a node yields -1 and stops here, as does a tag with no entry in
    // rowJids, so nothing is sent for an unknown row.
    if (i < 0 || i >= static_cast<int>(rowJids.size())) return;
    ZQSocketManager::getInstance()
        ->AddCmd(CMD_ARMY_APPLICATION_DECIDE)
        ->AddParam("jid", rowJids[i])
        ->AddParam("decision", decision);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelApplication::responseEvent, true);
}

void ArmyPanelApplication::responseEvent(int cmd, const Json::Value& reply) {
    const bool failed = JsonAccess::getInt(reply, "result") != 0;
    if (cmd == CMD_JOINLIST_ARMY) {
        if (failed) return;
        ArmyManager::getInstance()->setArmyApplicationByJsonData(reply);
        createBuildArmyJoinList();
    } else if (cmd == CMD_ARMY_APPLICATION_DECIDE) {
        // A refused decision (the army full, say) keeps the application: the list is asked anew.
        if (failed) {
            cmd_JoinList_ARMY();
            return;
        }
        // The jid is taken from the reply and not from the pressed button, so the right
        // application goes even if the list was redrawn in between.
        ArmyManager::getInstance()->deleteArmyApplicationInfoByJid(JsonAccess::getInt64(reply, "jid"));
        createBuildArmyJoinList();
    }
}
