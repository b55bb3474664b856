/*
 * Runs the one message box a scene reuses for its questions. A caller fills it with setAskInfo and
 * then calls show, which turns off the menus beneath; an answer goes to the listener held by
 * InfoBoxManager, and onClose then counts the open down. At zero the listener is cleared and
 * hideOver turns the menus on again. A timed question is counted down in update, and running out
 * takes the same path as pressing cancel. Show and hide both finish through a callback action on
 * the frame, so starting one cancels the other if it is still pending.
 */
#include "Views/Supports/CommonDialog.h"

#include <cmath>

#include "Logic/Base/EventManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/DialogBG.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/UnModalDialog.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
constexpr const char* kFrameImage = "commonFrame/frame_085.png";
constexpr const char* kCloseNormal = "commonButton/button_normal_001.png";
constexpr const char* kClosePressed = "commonButton/button_press_001.png";
constexpr const char* kButtonNormal = "commonButton/button_normal_002.png";
constexpr const char* kButtonPressed = "commonButton/button_press_002.png";

constexpr int kTextOk = 961;
constexpr int kTextCancel = 896;
constexpr int kButtonFontSize = 20;
constexpr float kButtonOffset = 80;

// Text ids for the two buttons, and whether the corner close button is offered as well.
struct Relabel {
    int ok;
    int cancel;
    bool closeShown;
};

// Some questions carry their own button words.
Relabel relabelFor(int askType) {
    switch (askType) {
        case ASK_TYPE_PVE_PLAY:
            return {464, 787, true};
        case ASK_TYPE_ARMY_EXIT:
            return {894, 897, false};
        case ASK_TYPE_NO_RUNE:
            return {1050, 1051, false};
        default:
            return {kTextOk, kTextCancel, false};
    }
}

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

// Null stands for both no manager and no listener, so callers need one check.
InfoBoxListener* currentListener() {
    return InfoBoxManager::exists() ? InfoBoxManager::getInstance()->getInfoBoxListener() : nullptr;
}

void raise(EVENT_TYPE e) {
    EventManager::getInstance()->onEvent(e);
}
}  // namespace

CommonDialog* CommonDialog::create() {
    auto* box = new CommonDialog();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    // The caller gets no reference of its own: the box must be added to a parent or retained
    // before the pool is drained.
    box->autorelease();
    return box;
}

CommonDialog::~CommonDialog() {
    // The manager's pointer is a plain one; never leave it pointing at a box that is gone.
    if (InfoBoxManager::pCommonDialog == this) InfoBoxManager::pCommonDialog = nullptr;
}

// Builds the whole node tree once; later questions only change texts, positions and visibility.
// The strings given to the labels here are placeholders that setAskInfo overwrites or hides.
bool CommonDialog::init() {
    if (!engine::Layer::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newCommon.plist");
    openCount = 0;
    savedScaleX = savedScaleY = 1.0f;
    setVisible(false);
    setTouchPriority(kCommonDialogTouchPriority);
    setSwallowsTouches(true);

    frame = Sprite::createWithSpriteFrameName(kFrameImage);
    if (!frame) {
        gLogAlwaysf("FAILED @ [CommonDialog] --- frame {} is missing, the box has no art", kFrameImage);
        // An empty sprite stands in, because the code below and the show and hide steps use frame
        // without a null check.
        frame = Sprite::create();
    }
    frame->setName("InfoBoxFrame");
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(Vec2(VisibleRect::width() * 0.5f, VisibleRect::height() * 0.5f));
    addChild(frame);
    const Size fs = frame->getContentSize();

    titleLabel = LabelTTF::create("1111", kDefaultFontName, 30);
    titleLabel->setName("InfoBoxTitle");
    titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    titleLabel->setColor(Color3B(254, 237, 191));
    // Half the 30 point font size plus 11 puts the title's centre 26 below the top edge, level
    // with the close button: in a frame 300 high, y is 274.
    titleLabel->setPosition(Vec2(fs.width * 0.5f, fs.height - 30 * 0.5f - 11));
    frame->addChild(titleLabel);

    closeButton =
        Button::createButtonWithFrameName(kCloseNormal, kClosePressed, nullptr, this, &CommonDialog::onClose,
                                          Vec2(fs.width - 36, fs.height - 26), 0);
    closeButton->setName("InfoBoxClose");
    okButton = Button::createButtonWithFrameName(kButtonNormal, kButtonPressed, nullptr, this,
                                                 &CommonDialog::onButtonOk, Vec2(0, 0), 1);
    okButton->setName("InfoBoxOk");
    okButton->setText(text(kTextOk).c_str(), kButtonFontSize, Color3B::WHITE);
    // Placed after creation because y is the button's own height. OK and cancel sit 80 either side
    // of the middle, so their centres are 160 apart.
    okButton->setPosition(Vec2(fs.width * 0.5f - kButtonOffset, okButton->getContentSize().height));
    cancelButton = Button::createButtonWithFrameName(kButtonNormal, kButtonPressed, nullptr, this,
                                                     &CommonDialog::onCloseButton, Vec2(0, 0), 2);
    cancelButton->setName("InfoBoxCancel");
    cancelButton->setText(text(kTextCancel).c_str(), kButtonFontSize, Color3B::WHITE);
    cancelButton->setPosition(Vec2(fs.width * 0.5f + kButtonOffset, cancelButton->getContentSize().height));
    menu = Menu::create(closeButton, okButton, cancelButton);
    menu->setPosition(Vec2(0, 0));
    // One lower than the box's own priority, so the buttons get a touch before the box swallows
    // it.
    menu->setTouchPriority(kCommonDialogMenuTouchPriority);
    frame->addChild(menu);

    content = Node::create();
    content->setVisible(true);
    content->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Children of content are placed relative to the middle of the frame, so the message at (0,
    // 30) sits a little above it.
    content->setPosition(Vec2(fs.width * 0.5f, fs.height * 0.5f));
    frame->addChild(content);

    messageLabel = LabelTTF::create("123456", kDefaultFontName, 20, Size(320, 100), TextHAlignment::CENTER,
                                    TextVAlignment::CENTER);
    messageLabel->setName("InfoBoxMessage");
    messageLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    messageLabel->setColor(Color3B::WHITE);
    messageLabel->setPosition(Vec2(0, 30));
    content->addChild(messageLabel);

    costIcon = Sprite::create();
    costIcon->setName("InfoBoxCostIcon");
    // Anchored by its right edge, so icons of different widths all end at x = -30.
    costIcon->setAnchorPoint(Vec2(1, 0.5f));
    costIcon->setPosition(Vec2(-30, -40));
    content->addChild(costIcon);

    costLabel = LabelTTF::create("100", kDefaultFontName, 25, Size(0, 0), TextHAlignment::LEFT);
    costLabel->setName("InfoBoxCost");
    costLabel->setAnchorPoint(Vec2(0, 0.5f));
    costLabel->setColor(Color3B::WHITE);
    costLabel->setPosition(Vec2(60, 20));
    // As a child of the icon, the number is hidden together with it; setAskInfo relies on this
    // when there is no cost.
    costIcon->addChild(costLabel);
    return true;
}

void CommonDialog::setAskInfo_ArmyCDTime(const std::string& message, const std::string& title, long long cost,
                                         bool costAsIs, const std::string& iconFrame, bool withCancel) {
    setAskInfo(message, title, cost, costAsIs, iconFrame, withCancel, true);
}

// The listener must be set before this call, since its ask type picks the button words and the
// pricing rule. A negative cost means no cost line. Otherwise cost is the number to show when
// costAsIs is true, and the remaining time in milliseconds when it is false.
void CommonDialog::setAskInfo(const std::string& message, const std::string& title, long long cost,
                              bool costAsIs, const std::string& iconFrame, bool withCancel, bool armyCdTime) {
    InfoBoxListener* listener = currentListener();
    const Relabel words = relabelFor(listener ? listener->getAskType() : ASK_TYPE_NONE);
    closeButton->setVisible(words.closeShown);
    content->setVisible(true);
    okButton->setText(text(words.ok).c_str(), kButtonFontSize, Color3B::WHITE);
    cancelButton->setText(text(words.cancel).c_str(), kButtonFontSize, Color3B::WHITE);

    // Clears a countdown left by an earlier question; otherwise the old timer would go on and
    // cancel the new one.
    countingDown = false;
    remainingMs = 0;
    pendingMs = 0;

    titleLabel->setString(title);
    messageLabel->setString(message);

    const float fw = frame->getContentSize().width;
    // Both branches set the positions, as the previous question may have used the other layout.
    // With a frame 400 wide, OK is at 120 and cancel at 280, or OK alone at 200.
    if (withCancel) {
        cancelButton->setVisible(true);
        cancelButton->setPosition(Vec2(fw * 0.5f + kButtonOffset, cancelButton->getContentSize().height));
        okButton->setPosition(Vec2(fw * 0.5f - kButtonOffset, okButton->getContentSize().height));
    } else {
        cancelButton->setVisible(false);
        okButton->setPosition(Vec2(fw * 0.5f, okButton->getContentSize().height));
    }

    // The armyCdTime flag wins over the listener's ask type.
    if (armyCdTime)
        pricing = Pricing::ArmyCdTime;
    else if (listener && listener->getAskType() == ASK_TYPE_BOSS_CD)
        pricing = Pricing::BossAtk;
    else
        pricing = Pricing::Normal;

    // Zero still shows the cost line. Given as a time, it runs out on the next update, which
    // closes the question as cancelled.
    if (cost < 0) {
        costIcon->setVisible(false);
    } else {
        costIcon->setVisible(true);
        if (iconFrame.empty() || !costIcon->setSpriteFrame(iconFrame)) {
            // No image for this kind (or the frame is missing): the number stands alone.
            costIcon->initWithTexture(nullptr, Rect());
        }
        if (costAsIs) {
            costLabel->setString(std::to_string(static_cast<int32_t>(cost)));
        } else {
            countingDown = true;
            remainingMs = cost;
            shownPrice = -1;
            refreshPrice();
        }
    }
    // A fill made while an earlier question is still open raises this to 2, and one close then
    // leaves the box up.
    ++openCount;
}

// Turns the remaining milliseconds into a price by the rule chosen in setAskInfo, and touches the
// label only when that price changes.
void CommonDialog::refreshPrice() {
    int price = 0;
    switch (pricing) {
        case Pricing::ArmyCdTime:
            price = gGetRunestoneByTime_ArmyCDTime(remainingMs);
            break;
        case Pricing::BossAtk:
            price = gGetRunestoneByTime_BossAtk(remainingMs);
            break;
        case Pricing::Normal:
            price = gGetRunestoneByTime(remainingMs);
            break;
    }
    // Prices move in whole runes; most frames leave the text as it is.
    if (price == shownPrice) return;
    shownPrice = price;
    costLabel->setString(std::to_string(price));
}

// Null when the box has no parent or its parent is not a Scene; show and hideOver then leave the
// menus alone.
Scene* CommonDialog::owningScene() const {
    return dynamic_cast<Scene*>(getParent());
}

void CommonDialog::show(const Vec2&) {
    if (Scene* scene = owningScene()) {
        // With a modal dialog up only that dialog is switched off; without one, the non-modal
        // dialogs and layers are. hideOver makes the same choice.
        if (Dialog* current = scene->getCurDialog()) {
            current->enableAllMenus(false);
        } else {
            for (auto& [name, dialog] : scene->getUnModalDialogs())
                if (dialog) dialog->enableAllMenus(false);
            for (auto& [name, layer] : scene->getLayers())
                if (layer) layer->enableAllMenus(false);
        }
    }
    setVisible(true);
    frame->setVisible(true);
    frame->setOpacity(255);
    // Also drops a hideOver still queued by closeInfoBox, which would otherwise hide the box just
    // shown.
    frame->stopAllActions();
    frame->runAction(CallFunc::create(this, callfunc_fn(&CommonDialog::callBackShowOver)));
}

// The buttons get their final state before the event goes out, so its handlers see what can be
// pressed. enableIndex is not reset by a new question; it holds until setEnableIndex changes it.
void CommonDialog::callBackShowOver() {
    setButtonsEnabled(true, true, true);
    // The tutorial may allow only the OK button.
    if (enableIndex == 0) setButtonsEnabled(true, false, false);
    raise(EVENT_TYPE_DIALOG_SHOW);
    setTouchEnabled(true);
}

void CommonDialog::setButtonsEnabled(bool ok, bool cancel, bool close) {
    okButton->setEnabled(ok);
    cancelButton->setEnabled(cancel);
    closeButton->setEnabled(close);
}

void CommonDialog::update(float dt) {
    engine::Layer::update(dt);
    if (!countingDown) return;
    // Whole milliseconds elapsed, carrying the fraction so no time is lost frame by frame.
    const double elapsed = static_cast<double>(dt) * 1000.0 + pendingMs;
    // At 60 frames a second dt is about 16.67 ms: the first frame takes off 16 and carries 0.67,
    // the next has 17.33, takes off 17 and carries 0.33.
    const double whole = std::floor(elapsed);
    pendingMs = elapsed - whole;
    remainingMs -= static_cast<int64_t>(whole);
    if (remainingMs > 0) {
        refreshPrice();
        return;
    }
    // Stop first: the listener's cancel handler may open a new timed question on this box.
    countingDown = false;
    remainingMs = 0;
    pendingMs = 0;
    // Running out counts as a refusal: the listener gets eInfoBoxButtonCancel, just as for a
    // press.
    onCloseButton(nullptr);
}

void CommonDialog::onButtonOk(Ref*) {
    // The listener may cause the scene, and this box with it, to be released; the extra reference
    // keeps the object alive until onClose returns.
    RefPtr<CommonDialog> keep(this);
    raise(EVENT_TYPE_PRESS_OBJECT);
    // Told before onClose, because closing clears the listener. If the handler asks a follow-up
    // question on this box, openCount goes from 1 to 2, onClose brings it back to 1, and the box
    // stays up with the new question.
    if (InfoBoxListener* listener = currentListener()) listener->onInfoBoxButtonClick(eInfoBoxButtonOk);
    onClose(nullptr);
}

void CommonDialog::onCloseButton(Ref*) {
    RefPtr<CommonDialog> keep(this);
    raise(EVENT_TYPE_PRESS_OBJECT);
    // The same order as for OK: answer first, then close, so a follow-up question asked here also
    // survives the close.
    if (InfoBoxListener* listener = currentListener()) listener->onInfoBoxButtonClick(eInfoBoxButtonCancel);
    onClose(nullptr);
}

// A null shared pointer does not count as retired; only a different live box does.
bool CommonDialog::isRetired() const {
    return InfoBoxManager::pCommonDialog && InfoBoxManager::pCommonDialog != this;
}

void CommonDialog::onClose(Ref*) {
    // A restart run from this box's own answer has already built the next scene with its own box,
    // bus and listener: closing this one must not reach into them.
    if (!isRetired()) raise(EVENT_TYPE_PRESS_OBJECT);
    // Stops at zero: a negative count would fail the test in closeInfoBox, and the box would stay
    // up.
    if (openCount > 0) --openCount;
    closeInfoBox();
}

void CommonDialog::closeInfoBox() {
    // A box opened twice stays until both opens are closed.
    if (openCount != 0) return;
    // A retired box leaves the listener alone, as it may belong to the new scene's question.
    if (!isRetired() && InfoBoxManager::exists()) InfoBoxManager::getInstance()->setInfoBoxListener(nullptr);
    frame->setVisible(true);
    frame->stopAllActions();
    frame->runAction(CallFunc::create(this, callfunc_fn(&CommonDialog::hideOver)));
    // Stops the box itself from taking touches while hideOver is still to come.
    setTouchEnabled(false);
    countingDown = false;
}

// Undoes what show did to the rest of the scene. The current dialog is read afresh, so if it
// changed while the box was up, the one current now gets its menus back.
void CommonDialog::hideOver() {
    if (!isRetired()) raise(EVENT_TYPE_DIALOG_CLOSE);
    setVisible(false);
    frame->setScale(savedScaleX, savedScaleY);
    Scene* scene = owningScene();
    // Without a scene there are no menus to turn back on, but the box is already hidden and the
    // close event raised.
    if (!scene) return;
    if (Dialog* current = scene->getCurDialog()) {
        if (DialogBG* catcher = current->getDialogBg()) catcher->setEnabled(true);
        current->enableAllMenus(true);
    } else {
        for (auto& [name, dialog] : scene->getUnModalDialogs())
            if (dialog) dialog->enableAllMenus(true);
        for (auto& [name, layer] : scene->getLayers())
            if (layer) layer->enableAllMenus(true);
    }
}

// Visibility is not checked here, so a cancel button hidden by the last question is still
// measured.
void CommonDialog::getButtonRect(int which, Rect& rect) const {
    const Button* b = which == kCommonDialogOkButtonRect       ? okButton
                      : which == kCommonDialogCancelButtonRect ? cancelButton
                                                               : nullptr;
    if (b) rect = TeachManager::getNodeWorldRect(b);
}

bool CommonDialog::touchBegan(Touch* touch) {
    // Nothing under the box may be touched while it is up; its buttons are asked first.
    return isVisible() && VisibleRect::getVisibleRect().containsPoint(touch->getLocation());
}
