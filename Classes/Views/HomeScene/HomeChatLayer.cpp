/*
 * Builds the sliding chat panel and runs its tabs, edit box and server traffic. Tapping the toggle
 * slides the panel and sends 1097. The reply settles the army id in ArmyManager and then sends
 * 3001 with the open flag and the front message id of each list. Both send buttons end in one send
 * routine, and every reply comes back to the same handler, which goes on to a further request
 * after 1097 alone. The message lists live in ChatManager; the two table views read them there, so
 * nothing here puts text into a list.
 */
#include "Views/HomeScene/HomeChatLayer.h"

#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/HomeScene/HomeChatList.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scale9Sprite.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kFont = "LiHei Pro.ttf";
constexpr const char* kShrinkSound = "ui_sounds/button_shrink.mp3";
constexpr const char* kHoverSound = "ui_sounds/button_hover.mp3";
constexpr const char* kToggleFrame = "button/button_normal_041.png";
constexpr const char* kToggleFramePressed = "button/button_press_041.png";
// The active tab sits two points lower than the inactive one, 426 against 428. Tab creation and
// channel switching share these four points and must keep using the same pair for each state.
const Vec2 kPublicTabActive(107, 426);
const Vec2 kPublicTabInactive(107, 428);
const Vec2 kCorpsTabActive(240, 426);
const Vec2 kCorpsTabInactive(240, 428);

// Makes a sprite just to measure it, so the frames must be loaded first; initChatNode does that in
// its first line.
float frameWidth(const char* frame) {
    return dialogkit::sprite(frame)->getContentSize().width;
}

// A nine-slice of the frame; a plain node of the size when the frame is missing.
Node* nineSlice(const char* frame, const Size& size) {
    // The Rect marks the stretchable middle of the frame: it starts 15 points in and is 30 by 30,
    // so the corners keep their shape at whatever size is asked for.
    if (Sprite9* s = Sprite9::createWithSprite9FrameName(frame, Rect(15, 15, 30, 30))) {
        s->setPreferredSize(size);
        return s;
    }
    gLogf(eLogLayer, "FAILED @ [HomeChatLayer] --- {} is missing!", frame);
    Node* n = Node::create();
    n->setContentSize(size);
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    return n;
}

// Carries no target or callback, because these buttons are the faces of a MenuItemToggle and the
// toggle reports the tap.
Button* plainButton(const char* normal, const char* pressed) {
    return Button::createButtonWithFrameName(normal, pressed, nullptr, nullptr, nullptr, Vec2(0, 0), 0);
}

void addAt(Node* parent, const char* frame, const Vec2& at, int z = 0) {
    engine::Sprite* s = dialogkit::sprite(frame);
    s->setPosition(at);
    parent->addChild(s, z);
}

}  // namespace

// Returns an autoreleased layer, so the caller has to add it to a parent or retain it. A failed
// set-up deletes the half-built layer and gives null.
HomeChatLayer* HomeChatLayer::createwithLayout(Node* owner) {
    auto* layer = new HomeChatLayer();
    if (!layer->initwithLayout(owner)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool HomeChatLayer::initwithLayout(Node* o) {
    if (!Layer::init("HomeChatLayer")) return false;
    owner = o;
    open = false;
    initChatNode();
    // initChatNode leaves this label visible, but the panel starts on the public tab, where army
    // membership does not matter.
    noArmyLabel->setVisible(false);
    return true;
}

// Index 0 is the inactive face and index 1 the lit one, and the tab handler relies on that order.
// The lit face uses the same two frames swapped, with green text. Both faces report to
// onButton_chatChangeChannel, which tells the tabs apart by the sender pointer.
MenuItemToggle* HomeChatLayer::makeTab(int textId, const Vec2& at, bool active) {
    Button* inactive = plainButton("button/button_normal_079.png", "button/button_press_079.png");
    inactive->setText(dialogkit::text(textId).c_str(), 15, Color3B::WHITE);
    inactive->setSound(kHoverSound);
    Button* lit = plainButton("button/button_press_079.png", "button/button_normal_079.png");
    lit->setText(dialogkit::text(textId).c_str(), 15, Color3B(0, 255, 0));
    lit->setSound(kHoverSound);
    MenuItemToggle* tab = MenuItemToggle::createWithTarget(
        this, menu_fn(&HomeChatLayer::onButton_chatChangeChannel), inactive, lit);
    tab->setSelectedIndex(active ? 1 : 0);
    tab->setPosition(at);
    return tab;
}

void HomeChatLayer::initChatNode() {
    dialogkit::loadFrames();
    const float vh = VisibleRect::height();

    Button* closed = plainButton(kToggleFrame, kToggleFramePressed);
    Button* opened = plainButton("button/button_normal_040.png", "button/button_press_040.png");
    opened->setRotation(180);
    // Closed is index 0 and opened is index 1; onButton_chat reads the index to decide which way
    // to slide.
    toggle = MenuItemToggle::createWithTarget(this, menu_fn(&HomeChatLayer::onButton_chat), closed, opened);
    toggle->setName("ChatToggle");
    toggle->setPosition(Vec2(frameWidth(kToggleFrame) * 0.4f, vh * 0.5f));
    toggleMenu = Menu::create(toggle);
    toggleMenu->setPosition(Vec2(0, 0));
    addChild(toggleMenu);

    panel = nineSlice("frame/frame_043.png", Size(kPanelWidth, kPanelHeight));
    panel->setName("ChatPanel");
    // Anchored by its right edge and placed at x -5, the panel rests wholly beyond the left screen
    // edge. onButton_chat returns it to this same point when it closes.
    panel->setAnchorPoint(Vec2(1, 0.5f));
    panel->setPosition(Vec2(-5, vh * 0.5f));
    addChild(panel);
    const float w = kPanelWidth;
    const float h = kPanelHeight;

    addAt(panel, "frame/frame_124.png", Vec2(w * 0.5f, h * 0.96f));
    engine::Sprite* titlePlate = dialogkit::sprite("frame/frame_109.png");
    titlePlate->setPosition(Vec2(w * 0.5f, h + 10));
    panel->addChild(titlePlate, 10);
    LabelTTF* title = dialogkit::label(dialogkit::text(3516), 22, Color3B(254, 237, 191));
    title->setPosition(
        Vec2(titlePlate->getContentSize().width * 0.5f - 4, titlePlate->getContentSize().height * 0.3f));
    titlePlate->addChild(title);
    addAt(panel, "frame/frame_121.png", Vec2(w * 0.5f, h), 5);
    addAt(panel, "frame/frame_122.png", Vec2(w * 0.5f, 0), 5);
    addAt(panel, "frame/frame_123.png", Vec2(10, h * 0.5f), 5);
    addAt(panel, "frame/frame_123.png", Vec2(w, h * 0.5f), 5);

    const Size innerSize(661, 395);
    Node* inner = nineSlice("frame/frame_042.png", innerSize);
    inner->setPosition(Vec2(w * 0.5f, h * 0.43f));
    panel->addChild(inner);
    addAt(inner, "frame/frame_125.png", Vec2(innerSize.width * 0.5f, 295));

    publicTab = makeTab(1200, kPublicTabActive, true);
    publicTab->setName("ChatPublicTab");
    corpsTab = makeTab(1201, kCorpsTabInactive, false);
    corpsTab->setName("ChatCorpsTab");

    editBox = EditBox::create(Size(504, 53), Scale9Sprite::createWithSpriteFrameName("frame/frame_045.png"),
                              Scale9Sprite::createWithSpriteFrameName("frame/frame_087.png"));
    editBox->setName("ChatEditBox");
    editBox->setFont(kFont, 20);
    editBox->setMaxLength(kMaxChatLength);
    editBox->setPosition(Vec2(306, 364));
    // Ranks the box ahead of the layer itself, which takes -100 at the end of this method and
    // swallows touches.
    editBox->setTouchPriority(-102);
    panel->addChild(editBox);

    // Both send buttons occupy the same spot, and the tab handler shows one at a time. The army
    // button starts hidden to match the public tab being lit.
    publicSend = Button::createButtonWithFrameName("button/button_normal_002.png",
                                                   "button/button_press_002.png", nullptr, this,
                                                   &HomeChatLayer::onPublicSendButton, Vec2(615, 364), 0);
    publicSend->setText(dialogkit::text(1224).c_str(), 20, Color3B::WHITE);
    publicSend->setName("ChatPublicSend");
    corpsSend = Button::createButtonWithFrameName("button/button_normal_002.png",
                                                  "button/button_press_002.png", nullptr, this,
                                                  &HomeChatLayer::onCorpsSendButton, Vec2(615, 364), 0);
    corpsSend->setText(dialogkit::text(1224).c_str(), 20, Color3B::WHITE);
    corpsSend->setName("ChatCorpsSend");
    corpsSend->setVisible(false);
    Menu* menu = Menu::create(publicTab, corpsTab, publicSend, corpsSend);
    menu->setPosition(Vec2(0, 0));
    panel->addChild(menu, 1);

    publicTable = HomeTableView::createwithLayout(Size(649, 280), HomeTableView::kPublic);
    publicTable->setPosition(Vec2(20, 25));
    panel->addChild(publicTable, 1);
    corpsTable = HomeTableView::createwithLayout(Size(649, 280), HomeTableView::kCorps);
    corpsTable->setPosition(Vec2(20, 25));
    // Like the army send button, this list waits hidden until its tab is chosen; both tables share
    // one position and size.
    corpsTable->setVisible(false);
    panel->addChild(corpsTable, 1);

    noArmyLabel = LabelTTF::create(dialogkit::text(636), kFont, 24);
    noArmyLabel->setName("ChatNoArmy");
    noArmyLabel->setPosition(Vec2(w * 0.5f, h * 0.5f));
    panel->addChild(noArmyLabel, 2);

    setTouchPriority(-100);
    setSwallowsTouches(true);
    setTouchEnabled(true);
}

// Covers the slide toggle alone. The tabs and send buttons sit in a separate menu inside the panel
// and keep their state.
void HomeChatLayer::setChatMenuTouchEnabled(bool on) {
    if (toggleMenu) toggleMenu->setEnabled(on);
}

void HomeChatLayer::onButton_chat(Ref*) {
    SimpleAudio::getInstance()->playEffect(kShrinkSound, false);
    const float vh = VisibleRect::height();
    // A second tap may come while the last slide is still running, and two sets of moves on one
    // node would add up.
    toggle->stopAllActions();
    panel->stopAllActions();
    if (toggle->getSelectedIndex() != 0) {
        // The panel travels 690 + 25 = 715 points, then swings 20 back and 20 forward. Its right
        // edge goes from -5 to 710, which puts the left edge at 20. The toggle makes the same
        // moves and so stays beside the panel.
        for (Node* n : {static_cast<Node*>(toggle), panel})
            n->runAction(Sequence::create(MoveBy::create(0.15f, Vec2(kPanelWidth + 25, 0)),
                                          MoveBy::create(0.1f, Vec2(-20, 0)),
                                          MoveBy::create(0.1f, Vec2(20, 0))));
        open = true;
    } else {
        // Closing moves to fixed points instead of by a distance, so it ends at the resting place
        // even when it interrupts the opening slide.
        toggle->runAction(MoveTo::create(0.2f, Vec2(frameWidth(kToggleFramePressed) * 0.4f, vh * 0.5f)));
        panel->runAction(MoveTo::create(0.2f, Vec2(-5, vh * 0.5f)));
        open = false;
    }
    // Sent after the open flag has changed, because the reply handler copies that flag into the
    // status it reports with 3001.
    ZQSocketManager::getInstance()->AddCmd(kCmdCheckHaveArmy);
    ZQSocketManager::getInstance()->SendCommand(this, &HomeChatLayer::responseEvent, false);
}

// Repeats the membership question without moving the panel, so the 3001 that follows reports the
// current open state again.
void HomeChatLayer::onChatStateButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(kCmdCheckHaveArmy);
    ZQSocketManager::getInstance()->SendCommand(this, &HomeChatLayer::responseEvent, false);
}

void HomeChatLayer::onButton_chatChangeChannel(Ref* sender) {
    if (sender == publicTab) {
        // The toggle has already flipped when this runs, so index 0 means the lit tab was tapped
        // again. It is lit once more and nothing else changes; otherwise no tab would be lit.
        if (publicTab->getSelectedIndex() == 0) {
            publicTab->setSelectedIndex(1);
            return;
        }
        corpsTab->setSelectedIndex(0);
        onPublicLabelButton();
        publicSend->setVisible(true);
        corpsSend->setVisible(false);
        publicTab->setPosition(kPublicTabActive);
        corpsTab->setPosition(kCorpsTabInactive);
    } else if (sender == corpsTab) {
        if (corpsTab->getSelectedIndex() == 0) {
            corpsTab->setSelectedIndex(1);
            return;
        }
        publicTab->setSelectedIndex(0);
        onCorpsLabelButton();
        publicSend->setVisible(false);
        corpsSend->setVisible(true);
        corpsTab->setPosition(kCorpsTabActive);
        publicTab->setPosition(kPublicTabInactive);
    }
}

// The edit box is enabled again here because a visit to the army tab without an army leaves it
// disabled.
void HomeChatLayer::onPublicLabelButton() {
    publicTable->setTouchEnabled(true);
    publicTable->setVisible(true);
    noArmyLabel->setVisible(false);
    corpsTable->setTouchEnabled(false);
    corpsTable->setVisible(false);
    editBox->setEnabled(true);
}

void HomeChatLayer::onCorpsLabelButton() {
    publicTable->setTouchEnabled(false);
    publicTable->setVisible(false);
    corpsTable->setTouchEnabled(true);
    corpsTable->setVisible(true);
    // Must follow the lines that show the army table: the check can hide the table but does not
    // show it.
    isNotCorps();
}

// An id above 0 counts as membership; responseEvent stores -1 for a player without an army. In
// that case the notice replaces the list and both the edit box and the army send button are
// locked.
bool HomeChatLayer::isNotCorps() {
    if (ArmyManager::getInstance()->getArmyId() > 0) {
        noArmyLabel->setVisible(false);
        editBox->setEnabled(true);
        corpsSend->setEnabled(true);
        return true;
    }
    noArmyLabel->setVisible(true);
    editBox->setEnabled(false);
    corpsSend->setEnabled(false);
    corpsTable->setVisible(false);
    clearCorpsChat();
    return false;
}

// Leaves the table alone; HomeTableView redraws from its own update once ChatManager's corps
// change count is above zero.
void HomeChatLayer::clearCorpsChat() {
    ChatManager::getInstance()->clearCorpsChat();
}

void HomeChatLayer::onCorpsSeekButton(Ref*) {
    gLogf(eLogLayer, "[HomeChatLayer] --- army search is not offered here");
}

void HomeChatLayer::onPublicSendButton(Ref*) {
    send(0);
}

void HomeChatLayer::onCorpsSendButton(Ref*) {
    send(1);
}

// Channel 0 is public, 1 the army.
void HomeChatLayer::send(int channel) {
    const std::string text = editBox->getText();
    // A leading space matters on the army channel alone: " hi" goes out on channel 0 but is
    // dropped on channel 1. The box is emptied in both cases, and only text the charset check
    // refuses stays in it.
    const bool wanted = !text.empty() && (channel == 0 || text.front() != ' ');
    if (wanted && !gCanSendWhole(text)) {
        // Kept in the box, so the player can change what the server's charset cannot carry.
        dialogkit::notice(this, dialogkit::text(kTextNotSendable));
        return;
    }
    if (wanted) {
        ZQSocketManager::getInstance()
            ->AddCmd(kCmdChatSend)
            ->AddParam("channel", channel)
            ->AddParam("chat", text);
        ZQSocketManager::getInstance()->SendCommand(this, &HomeChatLayer::responseEvent, false);
    }
    editBox->setText("");
}

// Receives the replies to 1097, 3000 and 3001. A non-zero result stops the chain, so a failed 1097
// leaves the stored army id as it was and no 3001 follows.
void HomeChatLayer::responseEvent(int cmd, const Json::Value& reply) {
    using namespace JsonAccess;
    if (getInt(reply, "result") != 0) {
        gLogf(eLogLayer, "FAILED @ [HomeChatLayer] --- {} answered {}", cmd, getInt(reply, "result"));
        return;
    }
    // Without this return the reply to 3001 would run the code below and send 3001 again, without
    // end.
    if (cmd != kCmdCheckHaveArmy) {
        gLogf(eLogLayer, "OK @ [HomeChatLayer] --- {} answered", cmd);
        return;
    }
    const long long parid = getInt64(reply, "parid");
    if (parid != 0) {
        ArmyManager::getInstance()->insertArmyId(parid);
    } else {
        ArmyManager::getInstance()->insertArmyId(-1);
        // Done before the lists are read below, so a player who has left an army does not report a
        // message id from it.
        clearCorpsChat();
    }
    ChatManager* chat = ChatManager::getInstance();
    const std::list<ChatDetail> publicList = chat->getChatListsforPublic();
    const std::list<ChatDetail>& corpsList = chat->getChatListsforCorps();
    // The front entry is the one the table shows at the top, and 0 stands for an empty list.
    const long long id0 = publicList.empty() ? 0 : publicList.front().id;
    const long long id1 = corpsList.empty() ? 0 : corpsList.front().id;
    ZQSocketManager::getInstance()
        ->AddCmd(kCmdChatState)
        ->AddParam("status", open ? 1 : 0)
        ->AddParam("id0", id0)
        ->AddParam("id1", id1);
    ZQSocketManager::getInstance()->SendCommand(this, &HomeChatLayer::responseEvent, false);
}

// Hands the HUD two functions and creates no panel yet. The HUD holds the panel as a plain Node,
// hence the cast back; a null or foreign node is ignored.
void registerHomeChatPanel() {
    HomeUILayer::ChatPanelHooks hooks;
    hooks.create = [](HomeUILayer* hud) -> Node* { return HomeChatLayer::createwithLayout(hud); };
    hooks.setMenuTouchEnabled = [](Node* panel, bool on) {
        if (auto* chat = dynamic_cast<HomeChatLayer*>(panel)) chat->setChatMenuTouchEnabled(on);
    };
    HomeUILayer::setChatPanelHooks(std::move(hooks));
}
