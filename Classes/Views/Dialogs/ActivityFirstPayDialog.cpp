/*
 * Shows the first-purchase offer, claims it and passes the rewards on to the reward list. The
 * frame stays empty until a successful info reply reaches responseEvent, which stores the record
 * in ActivityManager and has createFirstPayUi draw from it. Pay opens the rune shop; claim sends
 * the reward command, whose successful reply shows copies of the rewards, hides the HUD's button
 * and closes the dialog. Both steps read the manager's record, so it has to be filled first.
 */
#include "Views/Dialogs/ActivityFirstPayDialog.h"

#include <fmt/format.h>
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomePayStoreDialog.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
constexpr const char* kAtlas = "newActivityDialogs.plist";
constexpr int kHeroReward = 9;
constexpr int kRuneReward = 3;
constexpr int kSoulReward = 4;
const Rect kFrameInsets(15, 15, 30, 30);
}  // namespace

// Asks the cache for one frame of the atlas instead of keeping a loaded flag, so a call after a
// purge loads it again and a repeated call costs only the lookup.
void loadActivityFrames() {
    dialogkit::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->getSpriteFrameByName("frame/frame_093.png")) cache->addSpriteFramesWithFile(kAtlas);
}

ActivityFirstPayDialog* ActivityFirstPayDialog::create() {
    auto* d = new ActivityFirstPayDialog();
    // A failed init is deleted directly, as nothing else holds the object yet; a good one goes to
    // the autorelease pool, so the caller must add or retain it.
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool ActivityFirstPayDialog::init() {
    if (!Dialog::init(kActivityFirstPayDialogName)) return false;
    loadActivityFrames();
    bg = dialogkit::sprite("bar/null.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    // If the picture is missing, an empty sprite takes its place, so the sizing below and
    // createFirstPayUi still have a node to work on.
    frame = Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png", kFrameInsets);
    if (!frame) {
        gLogAlwaysf("FAILED @ [ActivityFirstPayDialog] --- sprite frame frame/frame_042.png is missing!");
        frame = Scale9Sprite::create();
    }
    frame->setPreferredSize(Size(700, 400));
    frame->setPosition(Vec2(bg->getContentSize().width / 2, bg->getContentSize().height / 2));
    frame->setName("FirstPayFrame");
    bg->addChild(frame);
    return true;
}

void ActivityFirstPayDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "result") != 0) return;
    switch (cmd) {
        case kCmdFirstPayInfo:
            ActivityManager::getInstance()->setFistyPayInfoByJson(reply);
            createFirstPayUi();
            break;
        case kCmdFirstPayReward: {
            Scene* scene = getOwner();
            auto* rewards =
                scene ? dynamic_cast<ResourceDialog*>(scene->getUnModalDialogByName(kResourceDialogName))
                      : nullptr;
            FirstPayInfo* pay = ActivityManager::getInstance()->getFistyPayInfo();
            if (rewards && pay) {
                // The manager keeps its records; the reward list gets copies it applies and frees.
                std::vector<ResourceDetails*> copies;
                for (const ResourceDetails* r : pay->rewards) copies.push_back(new ResourceDetails(*r));
                rewards->setResource(std::move(copies));
                scene->showUnModalDialog(kResourceDialogName);
            } else {
                gLogAlwaysf("FAILED @ [ActivityFirstPayDialog] --- no reward dialog for the first purchase");
            }
            // Runs even when no reward list could be shown, since the server has already accepted
            // the claim by then.
            if (HomeUILayer* hud = HomeScene::_pHomeUILayer) hud->hideFirstPayButton();
            Dialog::onCloseButton(this);
            break;
        }
        default:
            break;
    }
}

void ActivityFirstPayDialog::createFirstPayUi() {
    info = ActivityManager::getInstance()->getFistyPayInfo();
    if (!info || !frame) return;
    // Built once per reply: a second reply replaces the content of the first.
    if (content) content->removeFromParentAndCleanup(true);
    // The lists point at nodes that went with the old content, so they are emptied before the
    // rebuild. What follows hangs under one content node, which lets a later reply remove it in a
    // single call.
    icons.clear();
    labels.clear();
    content = Node::create();
    frame->addChild(content);
    const Size fs = frame->getContentSize();

    // The cast gives the target the same class as the member pointer. onCloseButton is virtual, so
    // a press still reaches this class's override.
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(fs.width - 30, fs.height - 28), 0);
    closeButton->setName("FirstPayClose");
    // Pay and claim share the spot at (570, 300); the status below picks the one to show: 0 for
    // pay, 1 for claim.
    payButton = Button::createButtonWithFrameName(
        "button/button_disable_022.png", "button/button_press_022.png", "button/button_press_022.png", this,
        &ActivityFirstPayDialog::onSpeedPayButton, Vec2(570, 300), 0);
    payButton->setName("FirstPayPay");
    claimButton = Button::createButtonWithFrameName(
        "button/button_disable_022.png", "button/button_disable_022.png", "button/button_disable_022.png",
        this, &ActivityFirstPayDialog::onClaimButton, Vec2(570, 300), 0);
    claimButton->setName("FirstPayClaim");
    Menu* menu = Menu::create(closeButton, payButton, claimButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    content->addChild(menu);
    if (info->status == 0) {
        payButton->setVisible(true);
        claimButton->setVisible(false);
    } else if (info->status == 1) {
        payButton->setVisible(false);
        claimButton->setVisible(true);
    }

    ScrollViewPanel* panel = ScrollViewPanel::createScrollViewPanel();
    // View and content are both 600 by 100 and touch is off, so the row stands still. Items start
    // every 94 points; the seventh begins at 564.
    auto* view = ::ScrollView::createScrollView(Size(600, 100), Size(600, 100),
                                                ScrollViewDirection::HORIZONTAL, this, panel);
    view->setName("FirstPayRewards");
    view->setPosition(Vec2(80, 30));
    view->setTouchEnabled(false);
    content->addChild(view);
    HerosManager* heroes = HerosManager::getInstance();
    for (std::size_t i = 0; i < info->rewards.size(); ++i) {
        const ResourceDetails* r = info->rewards[i];
        ScrollViewItem* item = ScrollViewItem::createScrollViewItemWithFrameName(
            "frame/frame_016.png", Vec2(94.0f * static_cast<float>(i), 0));
        // A skipped reward leaves its gap in the row and gets no entry in icons or labels: the two
        // lists stay in step with each other, but no longer with info->rewards.
        if (!item) continue;
        item->setEnabled(false);
        panel->addChild(item);
        engine::Sprite* icon = nullptr;
        if (r->type == kHeroReward) {
            const HeroProperty* row = heroes->getHeroBaseInfoByType(r->typeId);
            icon = dialogkit::sprite(row ? row->picHeadIconNameMin.c_str() : "");
            setHeroIconInfo(icon, 1, 1, nullptr);
        } else {
            icon = dialogkit::sprite(
                heroes->getResFrameName(r->type, r->type == kSoulReward ? r->typeId : -1).c_str());
        }
        icon->setPosition(Vec2(40, 40));
        item->addChild(icon);
        icons.push_back(icon);
        LabelTTF* count = nullptr;
        // The rate is cut, not rounded: 0.5 shows as 50%, while 0.125 gives 12.5 and shows as 12%.
        if (r->type != kHeroReward) {
            // Before the purchase the runes show their bonus rate instead of their count.
            const std::string shown = r->type == kRuneReward && info->status != 1
                                          ? fmt::format("{}{}", static_cast<int>(r->rate * 100), "%")
                                          : fmt::format("{}", r->count);
            count = dialogkit::label(shown, 20, Color3B(255, 0, 0));
            count->setAnchorPoint(Vec2(0.5f, 0.5f));
            count->setPosition(Vec2(40, 8));
            item->addChild(count);
        }
        // Pushed as null for a hero too, so that an index means the same reward in labels and
        // icons.
        labels.push_back(count);
    }
}

void ActivityFirstPayDialog::onSpeedPayButton(Ref*) {
    Scene* scene = getOwner();
    // The shop needs a nonzero open flag and an owner scene; without either, the notice box below
    // appears instead. With both, the method ends here even if the scene has no pay store dialog.
    if (UserManager::getInstance()->getOpenStore() != 0 && scene) {
        if (auto* store =
                dynamic_cast<HomePayStoreDialog*>(scene->getDialogByName(kHomePayStoreDialogName))) {
            store->initPayStoreUi();
            scene->showDialog(kHomePayStoreDialogName);
        }
        return;
    }
    InfoBoxManager::getInstance()->showInfoBoxEx(dialogkit::text(1088), "", SceneReactions::runningScene(),
                                                 ASK_TYPE_NOTICE, false, -1, false, eFinancesRune);
}

void ActivityFirstPayDialog::onClaimButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(kCmdFirstPayReward);
    ZQSocketManager::getInstance()->SendCommand(this, &ActivityFirstPayDialog::responseEvent, false);
}

void ActivityFirstPayDialog::onCloseButton(Ref* sender) {
    Dialog::onCloseButton(sender);
}

void ActivityFirstPayDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The running scene hears the click first, whichever button it was; after that only OK has an
    // effect here.
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk) return;
    if (getAskType() == ASK_TYPE_NO_RUNE)
        onSpeedPayButton(nullptr);
    else if (getAskType() == ASK_TYPE_FIRST_PAY_CLOSE)
        Dialog::onCloseButton(this);
}

void ActivityFirstPayDialog::onExit() {
    // These are plain pointers into the node tree, which owns the nodes. After the exit the button
    // getters answer null and the lists are empty until createFirstPayUi runs again.
    icons.clear();
    labels.clear();
    content = nullptr;
    payButton = claimButton = closeButton = nullptr;
    Dialog::onExit();
}
