/*
 * Lets the player choose a resource kind and one of six amounts to donate to the army, and sends
 * that choice to the server. The arrow callbacks move the two indexes kind and option, and the
 * labels, the icon and the command are all derived from them. The owner supplies the row to donate
 * to and is told of the choice and the reply; the layer works without one. After a submit it
 * closes itself when kSubmitSuccessNotice is posted, not when the reply arrives.
 */
#include "Views/Dialogs/NewBuildOrSoldierLayer.h"

#include <fmt/format.h>
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"

#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Note.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
// kind is used as an index into kKindIcons, as the resource number asked of FinancesManager and as
// the "type" of the command, so the order of the icons must match both.
constexpr int kKinds = 2;
// The donate amounts and contributions must each hold at least this many entries, because option
// runs from 0 to 5 and indexes both.
constexpr int kOptions = 6;
constexpr const char* kKindIcons[kKinds] = {"icon/icon_002.png", "icon/icon_003.png"};
const Color3B kRed(255, 0, 0);

int amountOf(int option) {
    return ArmyManager::getInstance()->getDonateNums()[static_cast<std::size_t>(option)];
}
}  // namespace

NewBuildOrSoldierLayer* NewBuildOrSoldierLayer::create() {
    auto* l = new NewBuildOrSoldierLayer();
    if (!l->init()) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

// The layer swallows touches so that they do not fall through to what lies beneath it, and it
// schedules update to keep the amount colour current.
bool NewBuildOrSoldierLayer::init() {
    if (!Layer::init()) return false;
    dialogkit::loadFrames();
    setTouchPriority(kDialogTouchPriority);
    setSwallowsTouches(true);
    initDonateArmyInfo();
    scheduleUpdate();
    return true;
}

void NewBuildOrSoldierLayer::initDonateArmyInfo() {
    frame = dialogkit::sprite("commonFrame/frame_085.png");
    frame->setName("DonateFrame");
    // The frame starts hidden, and nothing in these methods makes it visible again; that is left
    // to whoever opens the layer.
    frame->setVisible(false);
    addChild(frame);
    const Size s = frame->getContentSize();
    LabelTTF* title = dialogkit::label(dialogkit::text(950) + "  " + dialogkit::text(901),
                                       kDialogTitleFontSize, Color3B(255, 239, 192));
    title->setPosition(Vec2(s.width / 2, s.height - 26));
    frame->addChild(title);
    auto caption = [&](int id, float y) {
        LabelTTF* l = dialogkit::label(dialogkit::text(id), 20);
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(Vec2(30, y));
        frame->addChild(l);
    };
    // One picture serves both directions: a mirrored arrow is the same button flipped by a
    // negative x scale.
    auto arrow = [&](float x, float y, void (NewBuildOrSoldierLayer::*fn)(Ref*), bool mirrored,
                     const char* name) {
        Button* b = Button::createButtonWithFrameName(
            "button/button_normal_038.png", "button/button_press_038.png", nullptr, this, fn, Vec2(x, y), 0);
        b->setName(name);
        if (mirrored) b->setScaleX(-1);
        return b;
    };
    caption(953, 185);
    caption(954, 125);
    icon = dialogkit::sprite(kKindIcons[0]);
    icon->setName("DonateIcon");
    icon->setPosition(Vec2(270, 185));
    frame->addChild(icon);
    // Placeholder text, like the "3" below; ShowDonateArmyInfo writes the real values.
    amountLabel = dialogkit::label("1000", 20);
    amountLabel->setName("DonateAmount");
    amountLabel->setPosition(Vec2(270, 125));
    frame->addChild(amountLabel);
    LabelTTF* earn = dialogkit::label(dialogkit::text(947), 20);
    earn->setPosition(Vec2(s.width / 2 - 10, 70));
    frame->addChild(earn);
    contributionLabel = dialogkit::label("3", 20);
    contributionLabel->setName("DonateContribution");
    contributionLabel->setAnchorPoint(Vec2(0, 0.5f));
    // Placed from the measured width of the caption, so it follows the length of the text. A
    // caption 120 wide centred on 200 puts the number at 200 + 60 + 5 = 265.
    contributionLabel->setPosition(Vec2(earn->getPositionX() + earn->getContentSize().width / 2 + 5, 70));
    frame->addChild(contributionLabel);
    Button* submit = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", nullptr, this,
        &NewBuildOrSoldierLayer::menuCallback_Submit, Vec2(s.width / 2 - 10, 30), 0);
    submit->setName("DonateSubmit");
    // Submit is anchored on its right edge and cancel on its left, 10 either side of the middle,
    // which leaves a gap of 20 whatever the button width.
    submit->setAnchorPoint(Vec2(1, 0.5f));
    submit->setText(dialogkit::text(901).c_str(), 20, Color3B::WHITE);
    Button* cancel = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", nullptr, this,
        &NewBuildOrSoldierLayer::menuCallback_Cancle, Vec2(s.width / 2 + 10, 30), 0);
    cancel->setName("DonateCancel");
    cancel->setAnchorPoint(Vec2(0, 0.5f));
    cancel->setText(dialogkit::text(896).c_str(), 20, Color3B::WHITE);
    Menu* menu = Menu::create(
        arrow(160, 185, &NewBuildOrSoldierLayer::menuCallback_Left, false, "DonateKindLeft"),
        arrow(380, 185, &NewBuildOrSoldierLayer::menuCallback_right, true, "DonateKindRight"),
        arrow(160, 125, &NewBuildOrSoldierLayer::menuCallback_Left_Res, false, "DonateAmountLeft"),
        arrow(380, 125, &NewBuildOrSoldierLayer::menuCallback_right_Res, true, "DonateAmountRight"), submit,
        cancel);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu);
}

// Red means the player holds less of the chosen kind than the amount; holding exactly the amount
// stays white.
void NewBuildOrSoldierLayer::refreshAmount() {
    const int amount = amountOf(option);
    amountLabel->setString(fmt::format("{}", amount));
    amountLabel->setColor(FinancesManager::getInstance()->getResouceNum(kind) < amount ? kRed
                                                                                       : Color3B::WHITE);
}

// Resets the choice and everything drawn from it, and should run each time the layer is opened. It
// neither shows the layer or its frame nor enables touches, which menuCallback_Cancle switched
// off.
void NewBuildOrSoldierLayer::ShowDonateArmyInfo() {
    kind = 0;
    option = 0;
    refreshAmount();
    contributionLabel->setString(gNumToStr(ArmyManager::getInstance()->getDonateContributions()[0]));
    dialogkit::setFrame(icon, kKindIcons[0]);
}

void NewBuildOrSoldierLayer::menuCallback_Left(Ref*) {
    // kKinds is added first because the remainder of a negative number is negative in C++: from 0
    // this gives (0 + 2 - 1) % 2 = 1, not -1. The contribution depends on option alone, so it
    // needs no update here.
    kind = (kind + kKinds - 1) % kKinds;
    dialogkit::setFrame(icon, kKindIcons[kind]);
    refreshAmount();
}

void NewBuildOrSoldierLayer::menuCallback_right(Ref*) {
    kind = (kind + 1) % kKinds;
    dialogkit::setFrame(icon, kKindIcons[kind]);
    refreshAmount();
}

void NewBuildOrSoldierLayer::menuCallback_Left_Res(Ref*) {
    // Wraps the same way: from 0 it goes to (0 + 6 - 1) % 6 = 5.
    option = (option + kOptions - 1) % kOptions;
    refreshAmount();
    contributionLabel->setString(
        gNumToStr(ArmyManager::getInstance()->getDonateContributions()[static_cast<std::size_t>(option)]));
}

void NewBuildOrSoldierLayer::menuCallback_right_Res(Ref*) {
    option = (option + 1) % kOptions;
    refreshAmount();
    contributionLabel->setString(
        gNumToStr(ArmyManager::getInstance()->getDonateContributions()[static_cast<std::size_t>(option)]));
}

void NewBuildOrSoldierLayer::menuCallback_Submit(Ref*) {
    ZQSocketManager* m = ZQSocketManager::getInstance();
    m->AddCmd(homecmd::CMD_ARMY_DONATE)
        ->AddParam("index", owner ? owner->donationRow() : 0)
        ->AddParam("type", kind)
        ->AddParam("resIndex", option);
    m->SendCommand(this, &NewBuildOrSoldierLayer::responseEvent, false);
    // Registered only once a donation has been sent, so a notice posted before that does not close
    // the layer. The cancel callback serves as the handler and removes the observer again.
    NotificationCenter::getInstance()->addObserver(
        this, callfuncO_fn(&NewBuildOrSoldierLayer::menuCallback_Cancle), kSubmitSuccessNotice);
    // The owner gets the amount itself, while the server gets only its index.
    if (owner) owner->donationChosen(kind, amountOf(option));
}

void NewBuildOrSoldierLayer::responseEvent(int cmd, const Json::Value& reply) {
    if (owner) owner->donationReply(cmd, reply);
}

// Runs for the cancel button and for the success notice. The icon and the contribution keep their
// old look while hidden, until ShowDonateArmyInfo resets them.
void NewBuildOrSoldierLayer::menuCallback_Cancle(Ref*) {
    NotificationCenter::getInstance()->removeObserver(this, kSubmitSuccessNotice);
    setTouchEnabled(false);
    kind = 0;
    option = 0;
    setVisible(false);
}

void NewBuildOrSoldierLayer::update(float) {
    // Repeated every frame because the player's resources can change while the layer is open,
    // which may turn the amount red or white without a click.
    if (amountLabel) refreshAmount();
}

void NewBuildOrSoldierLayer::onExit() {
    // The layer can leave the scene while still waiting for the notice; without this the centre
    // would keep an entry for a layer that may be gone.
    NotificationCenter::getInstance()->removeObserver(this, kSubmitSuccessNotice);
    Layer::onExit();
}
