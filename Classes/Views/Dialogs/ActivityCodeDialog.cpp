/*
 * Takes a typed gift code to the server and hands the rewards over. init builds the panel,
 * onSendButton checks the text and sends it, and responseEvent acts on an accepted code. It stores
 * the reply in ActivityManager, passes copies of the records to the ResourceDialog found in the
 * owning scene, hides the code button on the home HUD and closes the dialog.
 */
#include "Views/Dialogs/ActivityCodeDialog.h"

#include <vector>

#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ActivityFirstPayDialog.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {
const Color3B kTitleColour(254, 237, 191);
const Color3B kInputColour(253, 194, 171);
}  // namespace

// Returns nullptr if init fails, after deleting the object. A successful dialog is autoreleased,
// so the caller must add it to a parent or retain it.
ActivityCodeDialog* ActivityCodeDialog::create() {
    auto* d = new ActivityCodeDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool ActivityCodeDialog::init() {
    if (!Dialog::init(kActivityCodeDialogName)) return false;
    loadActivityFrames();
    bg = dialogkit::sprite("commonFrame/frame_085.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    const Size s = bg->getContentSize();
    content = Node::create();
    bg->addChild(content);
    spare = Node::create();
    bg->addChild(spare);

    // The same frame serves all three states, so this button looks the same when pressed. Its
    // callback is bound through Dialog and, being virtual, arrives at the override in this class.
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_normal_001.png", "button/button_normal_001.png",
        static_cast<Dialog*>(this), &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    closeButton->setName("CodeClose");
    sendButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", nullptr, this,
        &ActivityCodeDialog::onSendButton, Vec2(s.width / 2, 40), 0);
    sendButton->setName("CodeSend");
    sendButton->setText(dialogkit::text(785).c_str(), 20, Color3B::WHITE);
    Menu* menu = Menu::create(closeButton, sendButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    content->addChild(menu);

    LabelTTF* title = dialogkit::label(dialogkit::text(1109), 30, kTitleColour);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The title is centred on its anchor, so half its height is taken off to leave a gap of 11
    // above it. A title 36 high has its centre 18 + 11 = 29 below the top edge.
    title->setPosition(Vec2(s.width / 2, s.height - title->getContentSize().height / 2 - 11));
    content->addChild(title);
    LabelTTF* prompt = dialogkit::label(dialogkit::text(1110), 20);
    prompt->setPosition(Vec2(40, 190));
    content->addChild(prompt);
    LabelTTF* note = dialogkit::label(dialogkit::text(1112), 20);
    note->setAnchorPoint(Vec2(0.5f, 0));
    note->setPosition(Vec2(s.width / 2, 85));
    content->addChild(note);

    Scale9Sprite* field =
        Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png", Rect(15, 15, 30, 30));
    // The edit box is given a background in either case: a missing frame is logged and replaced by
    // an empty sprite, leaving the field usable but without its frame.
    if (!field) {
        gLogAlwaysf("FAILED @ [ActivityCodeDialog] --- sprite frame frame/frame_042.png is missing!");
        field = Scale9Sprite::create();
    }
    editBox = EditBox::create(Size(400, 59), field);
    editBox->setName("CodeEditBox");
    editBox->setPosition(Vec2(s.width / 2, 140));
    editBox->setInputMode(EditBoxInputMode::SINGLE_LINE);
    // The hint in the empty field is the same text as the dialog's title.
    editBox->setPlaceHolder(dialogkit::text(1109));
    editBox->setFontColor(kInputColour);
    editBox->setPlaceholderFontColor(kInputColour);
    editBox->setFont("LiHei Pro.ttf", 24);
    editBox->setTouchPriority(-10);
    content->addChild(editBox);
    return true;
}

// Text that cannot be sent whole is stopped here with a notice, before any request is made. An
// empty code passes this check and is sent as it is, so the server's result decides about it.
void ActivityCodeDialog::onSendButton(Ref*) {
    const std::string code = editBox ? editBox->getText() : std::string();
    if (!code.empty() && !gCanSendWhole(code)) {
        // Kept in the box, so the player can change what the server's charset cannot carry.
        dialogkit::notice(this, dialogkit::text(kTextNotSendable));
        return;
    }
    ZQSocketManager::getInstance()->AddCmd(kCmdGetCodeReward)->AddParam("code", code);
    ZQSocketManager::getInstance()->SendCommand(this, &ActivityCodeDialog::responseEvent, false);
}

// Replies to other commands and refused codes are dropped at once, before any reward, button or
// dialog is touched.
void ActivityCodeDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (cmd != kCmdGetCodeReward || JsonAccess::getInt(reply, "result") != 0) return;
    if (UserManager::getInstance()->isOuterNet()) TDCCTalkingDataGA::onEvent("激活码", {{"激活数", "1"}});
    ActivityManager* activities = ActivityManager::getInstance();
    // The records have to be parsed into the manager first, since the copies below are made from
    // its list.
    activities->setCodeRewardDataByJsonData(reply);
    Scene* scene = getOwner();
    // list can be set only when scene is, so the branch below may use scene without checking it
    // again. A dialog of another type under that name counts as missing.
    auto* list =
        scene ? dynamic_cast<ResourceDialog*>(scene->getUnModalDialogByName(kResourceDialogName)) : nullptr;
    if (list) {
        // The manager keeps its records; the reward list gets copies it applies and frees.
        std::vector<ResourceDetails*> copies;
        for (const ResourceDetails* r : activities->getCodeRewardDate())
            copies.push_back(new ResourceDetails(*r));
        // Ownership of the copies moves to the list along with the vector, so they must not be
        // freed or used here afterwards. The list is filled before it is shown.
        list->setResource(std::move(copies));
        scene->showUnModalDialog(kResourceDialogName);
    } else {
        gLogAlwaysf("FAILED @ [ActivityCodeDialog] --- no reward dialog for the gift code");
    }
    // This runs even when no reward dialog was found, because the code has been redeemed by then.
    // The HUD pointer is null when there is no home layer, and the button may be absent too.
    if (HomeUILayer* hud = HomeScene::_pHomeUILayer)
        if (Button* button = hud->getCodeButton()) button->setVisible(false);
    onCloseButton(this);
}

// Adds nothing to the base behaviour; the close button and responseEvent both arrive here.
void ActivityCodeDialog::onCloseButton(Ref* sender) {
    Dialog::onCloseButton(sender);
}
