/*
 * Offers missing resources for runes and carries out the purchase. init builds only the panel and
 * its close button; initResourcesBuyInfo later fills a separate content node with either the offer
 * or a plain notice, and sets buyType, which decides what the lower button does. For an offer,
 * onOKButton sends the amounts that were read from it, and responseNet closes the dialog, stores
 * the new totals and refreshes the dialog that led here. The four resources keep one index order
 * through keys, icons and amounts.
 */
#include "Views/Dialogs/ResourcesBuyDialog.h"

#include <fmt/format.h>
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/FinancesType.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"

#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;
using namespace JsonAccess;

namespace {
// The menus sit one step below the dialog's own priority, so their buttons are offered a touch
// before the dialog swallows it.
constexpr int kTouchPriority = -3000;
constexpr int kMenuTouchPriority = -3001;
// kKeys, kIcons and the amounts array share one index, so an entry moved in one must move in the
// others. The keys serve both to read the offer and to name the parameters of the buy request.
constexpr const char* kKeys[4] = {"gold", "crystal", "magicCrystal", "skillPoint"};
constexpr const char* kIcons[4] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png",
                                   "icon/icon_056.png"};
}  // namespace

ResourcesBuyDialog* ResourcesBuyDialog::create() {
    auto* d = new ResourcesBuyDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool ResourcesBuyDialog::init() {
    if (!UnModalDialog::init(kResourcesBuyDialogName)) return false;
    dialogkit::loadFrames();
    setTouchPriority(kTouchPriority);
    bg = dialogkit::sprite("commonFrame/frame_085.png");
    bg->setAnchorPoint(Vec2(0.5f, 0.5f));
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    // The way out exists before the offer arrives: an offer that never comes leaves no trap.
    const Size s = bg->getContentSize();
    // This button hangs on bg and not on content, so refilling the dialog does not remove it. The
    // cast gives the target the same class as the method pointer beside it.
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr,
        static_cast<UnModalDialog*>(this), &UnModalDialog::onCloseButton, Vec2(s.width - 36, s.height - 26),
        0);
    close->setName("ResourcesBuyClose");
    Menu* menu = Menu::create(close);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kMenuTouchPriority);
    bg->addChild(menu);
    return true;
}

// May be called again: the old content node is removed with everything on it and built anew. Any
// type other than eResourcesBuyNotice is laid out as an offer. A notice leaves amounts as they
// were, and onOKButton does not send them in that case.
void ResourcesBuyDialog::initResourcesBuyInfo(int type, const Json::Value& offer) {
    buyType = type;
    push = offer;
    if (content) content->removeFromParentAndCleanup(true);
    content = Node::create();
    bg->addChild(content);
    entryXs.clear();
    const Size s = bg->getContentSize();
    auto addTitle = [&](int id) {
        LabelTTF* t = dialogkit::label(dialogkit::text(id), kDialogTitleFontSize, kDialogTitleColour);
        t->setAnchorPoint(Vec2(0.5f, 0.5f));
        t->setPosition(Vec2(s.width * 0.5f, s.height - t->getContentSize().height * 0.5f - 11));
        content->addChild(t);
    };
    Button* second = nullptr;
    if (type != eResourcesBuyNotice) {
        addTitle(1063);
        LabelTTF* line = dialogkit::label(dialogkit::text(1064), 20);
        line->setAnchorPoint(Vec2(0.5f, 0.5f));
        line->setPosition(Vec2(222, 190));
        content->addChild(line);
        // The entries are counted before any is placed, because the x of the first depends on how
        // many will be shown.
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            if (getInt(offer, kKeys[i]) != 0) ++shown;
        // Centres entries that stand 110 apart, rounded down to a whole pixel. On a panel 444
        // wide, one entry gives (444 - 50) / 2 + 25 = 222, the middle; two give 142 + 25 = 167 and
        // then 277, which lie evenly around 222.
        float x = static_cast<float>(static_cast<int>((s.width - (110 * shown - 60)) * 0.5f) + 25);
        for (int i = 0; i < 4; ++i) {
            // Stored before the zero test, so a resource that is not offered also overwrites the
            // amount left by an earlier offer.
            amounts[i] = getInt(offer, kKeys[i]);
            if (amounts[i] == 0) continue;
            engine::Sprite* icon = dialogkit::sprite(kIcons[i]);
            icon->setName(std::string("ResourcesBuyIcon_") + kKeys[i]);
            icon->setPosition(Vec2(x, 120));
            content->addChild(icon);
            LabelTTF* amount = dialogkit::label(fmt::format("{}", amounts[i]), 20);
            amount->setAnchorPoint(Vec2(0.5f, 0.5f));
            amount->setPosition(Vec2(x, 80));
            content->addChild(amount);
            entryXs.push_back(x);
            x += 110;
        }
        second = Button::createButtonWithFrameName(
            "button/button_normal_004.png", "button/button_press_004.png", "button/button_disable_002.png",
            this, &ResourcesBuyDialog::onOKButton, Vec2(222, 40), 1);
        second->setText(fmt::format("{}", getInt(offer, "rune")).c_str(), 20, Color3B::WHITE);
        engine::Sprite* rune = dialogkit::sprite("icon/icon_018.png");
        rune->setScale(0.8f);
        rune->setPosition(Vec2(25, second->getContentSize().height * 0.5f));
        second->addChild(rune);
    } else {
        addTitle(1061);
        LabelTTF* line = dialogkit::label(dialogkit::text(1062), 20);
        line->setAnchorPoint(Vec2(0.5f, 0.5f));
        line->setPosition(Vec2(222, 140));
        content->addChild(line);
        second = Button::createButtonWithFrameName("button/button_normal_002.png",
                                                   "button/button_press_002.png", nullptr, this,
                                                   &ResourcesBuyDialog::onOKButton, Vec2(222, 40), 1);
        second->setText(dialogkit::text(961).c_str(), 20, Color3B::WHITE);
    }
    second->setName("ResourcesBuyOk");
    Menu* menu = Menu::create(second);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kMenuTouchPriority);
    content->addChild(menu);
}

// A notice or an unfilled dialog just closes. An offer sends all four amounts, zeros included, and
// stays open until the reply arrives.
void ResourcesBuyDialog::onOKButton(Ref*) {
    if (buyType == eResourcesBuyNotice || buyType == eResourcesBuyUnfilled) {
        onCloseButton(this);
        return;
    }
    ZQSocketManager* m = ZQSocketManager::getInstance();
    m->AddCmd(homecmd::CMD_RESOURCES_BUY);
    for (int i = 0; i < 4; ++i) m->AddParam(kKeys[i], amounts[i]);
    m->SendCommand(this, &ResourcesBuyDialog::responseNet, false);
}

// A reply to another command or one with a non-zero result changes nothing and leaves the dialog
// open. The values in a good reply are new totals, not gains.
void ResourcesBuyDialog::responseNet(int cmd, const Json::Value& reply) {
    if (cmd != homecmd::CMD_RESOURCES_BUY || getInt(reply, "result") != 0) return;
    // Closing may drop the last reference to this dialog, and its members are still read below, so
    // one is held until the method returns. The owner scene is fetched before the close for the
    // same reason.
    RefPtr<ResourcesBuyDialog> keep(this);
    Scene* scene = getOwner();
    onCloseButton(this);
    FinancesManager* f = FinancesManager::getInstance();
    if (UserManager::getInstance()->isOuterNet()) {
        // The reports need the old totals, so they must run before the setResouceNum calls below.
        // With 500 runes held and 380 in the reply, the spend is 120; gold going from 1500 to 2000
        // is reported as a gain of 500, converted to runes.
        TDCCItem::onPurchase("资源兑换消耗符石", 1, f->getResouceNum(eFinancesRune) - getInt(reply, "rune"));
        TDCCItem::onUse("资源兑换消耗符石", 1);
        TDCCVirtualCurrency::onReward(gToRune(0, getInt(reply, "gold") - f->getResouceNum(eFinancesGold)),
                                      "资源兑换获得黄金（折算成符石）");
        TDCCVirtualCurrency::onReward(
            gToRune(1, getInt(reply, "crystal") - f->getResouceNum(eFinancesCrystal)),
            "资源兑换获得水晶（折算成符石）");
        TDCCVirtualCurrency::onReward(
            gToRune(2, getInt(reply, "magicCrystal") - f->getResouceNum(eFinancesMagicCrystal)),
            "资源兑换获得魔晶（折算成符石）");
        TDCCTalkingDataGA::onEvent("资源兑换", {{"资源兑换次数", "1"}});
    }
    // Totals are stored before freshData is called, so the dialog being refreshed can read the new
    // ones.
    f->setResouceNum(eFinancesGold, getInt(reply, "gold"));
    f->setResouceNum(eFinancesCrystal, getInt(reply, "crystal"));
    f->setResouceNum(eFinancesMagicCrystal, getInt(reply, "magicCrystal"));
    f->setResouceNum(eFinancesRune, getInt(reply, "rune"));
    f->setResouceNum(eFinancesSkillPoint, getInt(reply, "skillPoint"));
    if (preRefDialogName.empty()) return;
    // Only a dialog still open is refreshed; asking the scene by name would build a new one.
    Dialog* previous = scene ? scene->getCurDialog() : nullptr;
    if (previous && previous->getName() == preRefDialogName) previous->freshData();
}
