/*
 * Runs the purchase of a worker from button to updated resources. init lays out the nodes with an
 * empty price, and onEnter fills it in from the finances manager. A tap sends the command and
 * starts observing the max-workers notice. The reply, the notice and leaving the scene each remove
 * that observer. Only a reply with result 0 changes the resources and closes the dialog.
 */
#include "Views/Dialogs/BuildingQueueDialog.h"

#include <fmt/format.h>
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/FinancesType.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"

#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;
using namespace JsonAccess;

// The object is deleted by hand on failure because autorelease has not taken it over yet.
BuildingQueueDialog* BuildingQueueDialog::create() {
    auto* d = new BuildingQueueDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool BuildingQueueDialog::init() {
    if (!Dialog::init(kBuildingQueueDialogName)) return false;
    dialogkit::loadFrames();
    bg = dialogkit::sprite("commonFrame/frame_085.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    const Size s = bg->getContentSize();
    LabelTTF* title = dialogkit::label(dialogkit::text(1219), kDialogTitleFontSize, kDialogTitleColour);
    title->setPosition(Vec2(s.width / 2, s.height - 15 - 11));
    bg->addChild(title);
    LabelTTF* line = dialogkit::label(dialogkit::text(1313), 20);
    line->setPosition(Vec2(s.width / 2, s.height / 2));
    bg->addChild(line);
    Button* buy = Button::createButtonWithFrameName(
        "button/button_normal_004.png", "button/button_press_004.png", nullptr, this,
        &BuildingQueueDialog::onBuyButton, Vec2(s.width / 2, 40), 0);
    buy->setName("QueueBuy");
    const Size bs = buy->getContentSize();
    engine::Sprite* rune = dialogkit::sprite("icon/icon_018.png");
    rune->setPosition(Vec2(30, 28));
    buy->addChild(rune);
    // Left blank until onEnter, which reads the cost each time the dialog enters the scene.
    price = dialogkit::label("", 20);
    price->setName("QueuePrice");
    price->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Moved 30 right of the button's centre to leave room for the rune icon on the left.
    price->setPosition(Vec2(bs.width / 2 + 30, bs.height / 2));
    buy->addChild(price, 10);
    // The cast gives the target the same class as the handler, which is a member of Dialog.
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    close->setName("QueueClose");
    Menu* menu = Menu::create(buy, close);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(menu);
    return true;
}

void BuildingQueueDialog::onEnter() {
    Dialog::onEnter();
    price->setString(fmt::format("{}", FinancesManager::getInstance()->getNextWorkerCost()));
}

void BuildingQueueDialog::onExit() {
    // The notification center does not own its observers, so one left registered would be called
    // on a destroyed dialog.
    NotificationCenter::getInstance()->removeObserver(this, kMaxWorkersNotice);
    Dialog::onExit();
}

void BuildingQueueDialog::onBuyButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(homecmd::CMD_BUY_WORKER);
    ZQSocketManager::getInstance()->SendCommand(this, &BuildingQueueDialog::responseEvent, false);
    NotificationCenter::getInstance()->addObserver(this, callfuncO_fn(&BuildingQueueDialog::doMaxWorkers),
                                                   kMaxWorkersNotice);
}

// Shows the message and leaves the dialog open; the next tap on the buy button registers the
// observer again.
void BuildingQueueDialog::doMaxWorkers(Ref*) {
    NotificationCenter::getInstance()->removeObserver(this, kMaxWorkersNotice);
    dialogkit::notice(this, dialogkit::text(1143));
}

void BuildingQueueDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (cmd != homecmd::CMD_BUY_WORKER) return;
    NotificationCenter::getInstance()->removeObserver(this, kMaxWorkersNotice);
    // On a refusal the dialog stays open with the resources untouched, while the observer is
    // already gone.
    if (getInt(reply, "result") != 0) return;
    if (UserManager::getInstance()->isOuterNet()) TDCCTalkingDataGA::onEvent("建筑", {{"购买工人次数", "1"}});
    FinancesManager* f = FinancesManager::getInstance();
    // The rune balance is taken as an absolute value from the reply, but the worker figures are
    // raised locally by one: 2 of 2 becomes 3 of 3. Handling the same reply twice would therefore
    // count a worker twice.
    f->setResouceNum(eFinancesRune, getInt(reply, "rune"));
    f->setResouceMaxNum(eFinancesWorker, f->getResouceMax(eFinancesWorker) + 1);
    f->setResouceNum(eFinancesWorker, f->getResouceNum(eFinancesWorker) + 1);
    f->setNextWorkerCost(getInt(reply, "nextWorkerCost"));
    // Comes last, after the managers hold the new values, because it closes this dialog.
    Dialog::onCloseButton(this);
}
