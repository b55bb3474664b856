// What the HUD's controls do: the checks, the requests, the dialogs they open and the notices the
// report and ranking chains wait for.

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingDetail.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/ZQSocketManager.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Dialogs/HomeBattleReportDialog.h"
#include "Views/HomeScene/HomeUIDialogHooks.h"
#include "Views/HomeScene/HomeUIHost.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/Sprite.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/SimpleAudio.h"
#include "engine/UserDefault.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {

constexpr const char* kShrinkSound = "ui_sounds/button_shrink.mp3";
constexpr const char* kNoticeFont = "LiHei Pro.ttf";
constexpr float kNoticeSize = 35;
constexpr int kNoticeZ = 10000;

// The function-local static is built on first use, so the hooks are ready whatever order the
// program's source files initialise their own statics in.
HomeUIDialogHooks& dialogHooks() {
    static HomeUIDialogHooks hooks;
    return hooks;
}
// The reset assigns a default-constructed set, which drops what was installed before. The hooks
// then have to be set again through setHomeUIDialogHooks.
GAME_JOIN_RESET("HomeUILayer.dialogs", [] { dialogHooks() = HomeUIDialogHooks(); });

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

// The result is null when no scene runs, and also when the running scene is not derived from the
// game's own Scene class.
Scene* runningScene() {
    return dynamic_cast<Scene*>(Director::getInstance()->getRunningScene());
}

void playShrink() {
    SimpleAudio::getInstance()->playEffect(kShrinkSound, false);
}

}  // namespace

// The whole set is replaced, not merged: a hook left empty in the argument is empty afterwards,
// even if an earlier call had supplied it.
void setHomeUIDialogHooks(HomeUIDialogHooks hooks) {
    dialogHooks() = std::move(hooks);
}

// Cross-casts the owner to the home scene's interface and returns null if there is no owner or it
// does not implement it. A failure writes a log line, so callers only need to skip their work.
HomeUIHost* HomeUILayer::host() const {
    auto* h = dynamic_cast<HomeUIHost*>(getOwner());
    if (!h) gLogAlwaysf("FAILED @ [HomeUILayer] --- not held by the home scene; the request is dropped");
    return h;
}

// Sends the command that the caller has just put together with AddCmd and AddParam, so those calls
// must come directly before this one. The flag picks which of the scene's two reply handlers gets
// the answer.
void HomeUILayer::sendToScene(bool taskHandler) {
    ZQSocketManager* net = ZQSocketManager::getInstance();
    HomeUIHost* h = host();
    if (!h) {
        // Without a host there is no handler to name, so SendCommand gets neither a target nor a
        // reply method.
        net->SendCommand(nullptr, nullptr, false);
        return;
    }
    net->SendCommand(getOwner(), taskHandler ? h->hudTaskReplyHandler() : h->hudSceneReplyHandler(), false);
}

// Like sendToScene, this needs the command added beforehand, but the reply comes back to
// responseJumpButton, which tells the requests apart by their number. The world-boss requests go
// this way.
void HomeUILayer::sendToSelf() {
    ZQSocketManager::getInstance()->SendCommand(this, &HomeUILayer::responseJumpButton, false);
}

// Does nothing while the layer has no owner, so the button handlers can call it without a check.
void HomeUILayer::showDialogNamed(const char* name) {
    if (Scene* scene = getOwner()) scene->showDialog(name);
}

// ---------------------------------------------------------------------------------------------
// The layer's own slots

void HomeUILayer::onShopButton(Ref*) {
    UserDefault::getInstance()->flush();
    gLogf(eLogLayer, "OK @ [HomeUILayer] --- onShopButton");
}

void HomeUILayer::RoleButton(Ref*) {
    gLogf(eLogLayer, "OK @ [HomeUILayer] --- RoleButton");
}

void HomeUILayer::onActivityButton(Ref*) {
    showDialogNamed(kActivityDialog);
}

void HomeUILayer::onRechargeButton(Ref*) {
    gLogf(eLogLayer, "OK @ [HomeUILayer] --- onRechargeButton");
    Scene* scene = getOwner();
    // Both conditions must hold for the store to open. A closed store and a layer without an owner
    // both end at the notice below.
    if (UserManager::getInstance()->getOpenStore() != 0 && scene) {
        scene->showDialog(kHomePayStoreDialog);
        Dialog* store = scene->getDialogByName(kHomePayStoreDialog);
        // The hook runs after showDialog here and is skipped if the dialog cannot be found by name
        // or no hook is installed.
        if (store && dialogHooks().initPayStoreUi) dialogHooks().initPayStoreUi(store);
        return;
    }
    InfoBoxManager::getInstance()->showInfoBoxEx(text(1088), "", runningScene(), ASK_TYPE_NOTICE, false, -1,
                                                 false, eFinancesRune);
}

void HomeUILayer::onTaskButton(Ref*) {
    gLogf(eLogLayer, "OK @ [HomeUILayer] --- onTaskButton");
}

void HomeUILayer::onBattleButton(Ref*) {
    gLogf(eLogLayer, "OK @ [HomeUILayer] --- onBattleButton");
    // onButton_PK_PVE also ends here after its own checks. Outside the home scene host() logs the
    // failure and nothing opens.
    if (HomeUIHost* h = host()) h->showPVELayer();
}

void HomeUILayer::onFirstPayButton(Ref*) {
    gLogf(eLogJson, "OK @ [HomeUILayer] --- onFirstPayButton");
    Scene* scene = getOwner();
    if (!scene) return;
    // The dialog has to be shown before the request goes out, because getCurDialog below supplies
    // the target for the reply.
    scene->showDialog(kActivityFirstPayDialog);
    ZQSocketManager::getInstance()->AddCmd(kCmdFirstPayInfo);
    ZQSocketManager::getInstance()->SendCommand(scene->getCurDialog(), dialogHooks().firstPayReplyHandler,
                                                false);
}

void HomeUILayer::onLuckyTurningButton(Ref*) {
    gLogf(eLogJson, "OK @ [HomeUILayer] --- onLuckyTurningButton");
}

// ---------------------------------------------------------------------------------------------
// Menus and keys

void HomeUILayer::enableAllMenus(bool on) {
    // The cast is written out instead of calling host(), so switching the menus without a home
    // scene leaves no failure line in the log.
    HomeUIHost* h = dynamic_cast<HomeUIHost*>(getOwner());
    // While the PVE layer is open the call is ignored in both directions: menus, home map, layer
    // touch and chat panel all keep their present state. A later call is needed to change them
    // once that layer has closed.
    if (h && h->isPVEOpen()) return;
    for (Menu* menu : ui.allMenus)
        if (menu) menu->setEnabled(on);
    if (h) h->setHomeMapTouchEnabled(on);
    setTouchEnabled(on);
    if (ui.chatPanel) {
        // An empty std::function tests as false, so the chat panel is left alone when no hooks
        // were installed.
        if (const auto& enable = HomeUILayer::chatPanelMenuHook()) enable(ui.chatPanel, on);
    }
}

void HomeUILayer::keyBackClicked() {
    // On platforms other than Android the back key has no effect here.
    if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->Exit();
}

void HomeUILayer::getButtonRect(Rect& out, int code) const {
    // Starting from null gives one result for two cases: an unlisted code, such as 9, and a listed
    // code whose node does not exist both produce Rect::ZERO.
    const Node* node = nullptr;
    switch (code) {
        case DIALOG_BUT_PK:
            node = ui.battleButton;
            break;
        case DIALOG_BUT_PVE:
            node = ui.campaignButton;
            break;
        case DIALOG_TASK_BG:
            node = ui.taskPanel;
            break;
        default:
            break;
    }
    out = node ? TeachManager::getNodeWorldRect(node) : Rect::ZERO;
}

// ---------------------------------------------------------------------------------------------
// Top row, resources, workers

void HomeUILayer::onButton_vip(Ref*) {
    addChild(NoticeLabel::create(text(3526).c_str(), kNoticeFont, kNoticeSize), kNoticeZ);
}

void HomeUILayer::showResourceTip(Ref* sender, int kind) {
    // These tables and the places below are indexed by kind, which must therefore be 0, 1 or 2.
    // Kind 1, for example, adds up the buildings of type 4, takes its name from text 478 and puts
    // the tip 555 left of the right edge.
    static constexpr int kProducer[3] = {3, 4, 5};
    static constexpr int kNameText[3] = {477, 478, 479};
    const Size vs = Director::getInstance()->getVisibleSize();
    // Places are measured from the top right corner so that they follow the screen width. With a
    // visible width of 1136 the three x values are 446, 581 and 716.
    const Vec2 place[3] = {Vec2(vs.width - 690, vs.height - 80), Vec2(vs.width - 555, vs.height - 80),
                           Vec2(vs.width - 420, vs.height - 80)};
    FinancesManager* f = FinancesManager::getInstance();
    long long production = 0;
    // Buildings at level 0 and those without a detail record add nothing. Two producers with
    // values 300 and 450 and a third at level 0 give 750.
    for (Building* b : BuildingsManager::getInstance()->getAllBuildingByBuildType(kProducer[kind]))
        if (b && b->getLevel() > 0 && b->getDetail()) production += b->getDetail()->value;
    // The tip has three lines: the maximum, the amount held, and the summed production followed by
    // a slash and its unit text.
    const std::string tip =
        fmt::format("{}    {}\n{}    {}\n{}    {}/{}", text(1145), f->getResouceMax(kind),
                    text(kNameText[kind]), f->getResouceNum(kind), text(1146), production, text(23));
    const Size size(220, 70);
    const Color3B white(255, 255, 255);
    // The leading :: is needed because the engine namespace, opened above, has a Sprite of its
    // own. The sender may be either the plate or the number label, and each has its own
    // showNoteInfo.
    if (auto* bar = dynamic_cast<::Sprite*>(sender)) {
        bar->showNoteInfo(note, tip, size, eNoteLocationNone, white);
    } else if (auto* label = dynamic_cast<::Label*>(sender)) {
        label->showNoteInfo(note, tip, size, eNoteLocationNone, white);
    }
    // The position is set after showNoteInfo, so the fixed place for this kind is the one that
    // counts.
    if (note) note->setPosition(place[kind]);
}

void HomeUILayer::onButton_goldInfo(Ref* sender) {
    showResourceTip(sender, eFinancesGold);
}

void HomeUILayer::onButton_crystalInfo(Ref* sender) {
    showResourceTip(sender, eFinancesCrystal);
}

void HomeUILayer::onButton_magicCrystalInfo(Ref* sender) {
    showResourceTip(sender, eFinancesMagicCrystal);
}

void HomeUILayer::onButton_shop(Ref*) {
    Scene* scene = getOwner();
    if (UserManager::getInstance()->getOpenStore() != 0 && scene) {
        Dialog* store = scene->getDialogByName(kHomePayStoreDialog);
        // The store is prepared before it is shown on this path, whereas onRechargeButton runs the
        // hook afterwards.
        if (store && dialogHooks().initPayStoreUi) dialogHooks().initPayStoreUi(store);
        scene->showDialog(kHomePayStoreDialog);
        return;
    }
    InfoBoxManager::getInstance()->showInfoBoxEx(text(1088), "", runningScene(), ASK_TYPE_NOTICE, false, -1,
                                                 false, eFinancesRune);
}

void HomeUILayer::onButtonAddWorker(Ref*) {
    FinancesManager* f = FinancesManager::getInstance();
    // The current worker maximum is compared with the highest it may reach, not with the number of
    // busy workers. At 2 of 5 the queue dialog opens; at 5 of 5 only the notice appears.
    if (f->getResouceMax(eFinancesWorker) < f->getMaxWoker()) {
        showDialogNamed(kBuildingQueueDialog);
        return;
    }
    addChild(NoticeLabel::create(text(1143).c_str(), kNoticeFont, kNoticeSize), kNoticeZ);
}

// ---------------------------------------------------------------------------------------------
// Task panel

void HomeUILayer::onButton_target(Ref* sender) {
    auto* toggle = dynamic_cast<MenuItemToggle*>(sender);
    // A call with no sender, or with one that is not a toggle, falls back on the HUD's own task
    // toggle.
    if (!toggle) toggle = ui.taskToggle;
    if (!toggle) return;
    // A non-zero index opens the panel and index 0 closes it. Closing only scales the panel to
    // nothing; the node stays in place for the next opening.
    if (toggle->getSelectedIndex() != 0) {
        init_target(toggle);
        if (ui.taskPanel) ui.taskPanel->runAction(ScaleTo::create(0.2f, 1.0f));
    } else if (ui.taskPanel) {
        ui.taskPanel->runAction(ScaleTo::create(0.2f, 0.0f));
    }
}

void HomeUILayer::OnGetAwardButton(Ref*) {
    TaskManager* tasks = TaskManager::getInstance();
    const TaskInfo& task = tasks->getCurTask();
    // A reward can be claimed only for a real task whose progress equals its target exactly: 5 of
    // 5 passes, 4 of 5 returns without a request.
    if (task.id < 0 || task.complated != task.target) return;
    ZQSocketManager::getInstance()->AddCmd(kCmdTaskReward)->AddParam("id", task.id);
    // Passing true sends the reply to the scene's task handler rather than its general one.
    sendToScene(true);
    tasks->setClaimPending(true);
}

// ---------------------------------------------------------------------------------------------
// Battle menu

void HomeUILayer::openBattleMenu() {
    const Vec2 centre = ui.battleButton->getPosition();
    for (Button* b : {ui.raidButton, ui.campaignButton}) {
        b->stopAllActions();
        b->setScale(0);
        b->setPosition(centre);
        b->setEnabled(true);
    }
    // A short wait, a growth to 1.1 and a settling back to 1.0, together 0.4 seconds.
    auto pop = [] {
        return Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.2f, 1.1f),
                                ScaleTo::create(0.1f, 1.0f));
    };
    // The raid button starts sliding at once and ends 110 to the left, while its growth waits 0.1
    // seconds.
    ui.raidButton->runAction(Spawn::create(MoveBy::create(0.2f, Vec2(-110, 0)), pop()));
    // The campaign button ends 110 above the centre. Its callback closes the longer branch, 0.1 +
    // 0.2 + 0.1 = 0.4 seconds in, when the raid button has finished too. Closing the menu earlier
    // stops these actions, and the end event is then not raised.
    ui.campaignButton->runAction(Spawn::create(
        Sequence::create(DelayTime::create(0.1f), MoveBy::create(0.2f, Vec2(0, 110))),
        Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.1f, 1.0f),
                         CallFunc::create([this] { callBackPKActionEnd(); }))));
}

// Sends both buttons back with MoveTo, whose target is absolute, so closing also works from the
// middle of the opening movement.
void HomeUILayer::closeBattleMenu() {
    const Vec2 centre = ui.battleButton->getPosition();
    ui.raidButton->stopAllActions();
    ui.raidButton->runAction(
        Spawn::create(Sequence::create(DelayTime::create(0.1f), MoveTo::create(0.2f, centre)),
                      ScaleTo::create(0.2f, 0.0f)));
    // The button is disabled at once, not when the movement ends, so it takes no taps while it
    // shrinks. openBattleMenu enables it again.
    ui.raidButton->setEnabled(false);
    ui.campaignButton->stopAllActions();
    ui.campaignButton->runAction(
        Spawn::create(Sequence::create(DelayTime::create(0.1f), MoveTo::create(0.2f, centre)),
                      Sequence::create(DelayTime::create(0.1f), ScaleTo::create(0.2f, 0.0f))));
    ui.campaignButton->setEnabled(false);
}

void HomeUILayer::onButton_PK(Ref*) {
    // The press is reported before anything is checked, so it is raised for opening and closing
    // alike.
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    if (!ui.battleButton) return;
    if (!battleMenuOpen) {
        openBattleMenu();
    } else {
        closeBattleMenu();
    }
    // The flag changes with the tap and does not wait for the animation. The raid and campaign
    // handlers rely on it to refuse presses while the menu is closed or closing.
    battleMenuOpen = !battleMenuOpen;
}

void HomeUILayer::callBackPKActionEnd() {
    EventManager::getInstance()->onEvent(EVENT_TYPE_PK_ACTION_END);
}

void HomeUILayer::onButton_PK_PVE(Ref* sender) {
    if (!battleMenuOpen) return;
    playShrink();
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    onBattleButton(sender);
}

void HomeUILayer::sendFindRival() {
    // Callers decide whether a search is allowed; this method sends it without checks and starts
    // the cool-down right away, before any reply has come.
    ZQSocketManager::getInstance()->AddCmd(kCmdFindRival)->AddParam("type", 0);
    sendToScene(false);
    BattleConfigurationManager::getInstance()->startFindRivalCDRollBackTime();
}

void HomeUILayer::onButton_PK_PVP(Ref*) {
    if (!battleMenuOpen) return;
    BattleConfigurationManager* config = BattleConfigurationManager::getInstance();
    // A new search is made when the cool-down has run out or no rival is stored. With 12 left and
    // rival id 0 it searches; with 12 left and id 37 it shows that rival again below.
    if (config->getFindRivalCDRollBackTime() <= 0 || config->getRivalDetail().id <= 0) {
        if (UserManager::getInstance()->getUserStateData().status == 1) {
            // Passing this as the listener brings the answer to onInfoBoxButtonClick, where the
            // ask type identifies the question. No request goes out before the player has
            // answered.
            InfoBoxManager::getInstance()->showInfoBoxEx(text(650), "", this, ASK_TYPE_FIND_RIVAL, true, -1,
                                                         false, eFinancesRune);
        } else {
            sendFindRival();
        }
        return;
    }
    // The cool-down still runs: the last rival again, without a request.
    Scene* scene = getOwner();
    if (!scene) return;
    Dialog* panel = scene->getDialogByName(kHomePvpBattleConfigDialog);
    // The dialog is given its content before it is shown.
    if (panel && dialogHooks().initPvpBattleConfigUi) dialogHooks().initPvpBattleConfigUi(panel);
    scene->showDialog(kHomePvpBattleConfigDialog);
}

void HomeUILayer::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The running scene hears of every click first, including those on boxes that this layer did
    // not ask for. Only OK on the find-rival question goes further.
    if (Scene* scene = runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk || askType != ASK_TYPE_FIND_RIVAL) return;
    // Attacking gives the protection up at once.
    Json::Value state(Json::objectValue);
    // Status 0 with time 0 overwrites the stored state, so the status check in onButton_PK_PVP no
    // longer asks on the next raid.
    state["status"] = 0;
    state["time"] = Json::Int64(0);
    UserManager::getInstance()->setUserStateData(state);
    if (ui.protectPlate) ui.protectPlate->setVisible(false);
    if (BattleConfigurationManager::getInstance()->getFindRivalCDRollBackTime() < 0) sendFindRival();
}

// ---------------------------------------------------------------------------------------------
// Activity menu

void HomeUILayer::onButton_activity(Ref*) {
    playShrink();
    if (!ui.activityToggle) return;
    // The width of one button is read from its sprite frame. If the frame is missing it counts as
    // 0, and the toggle then only makes the small swing.
    const float w = [] {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName("button/button_press_067.png");
        return s ? s->getContentSize().width : 0.0f;
    }();
    const auto n = static_cast<float>(ui.activityMenus.size());
    if (!activityMenuOpen) {
        activityMenuOpen = true;
        // The toggle moves right by one button width per menu, then swings 20 back and 20 forward,
        // so the end point is exact: 5 menus of width 80 move it 400.
        ui.activityToggle->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(n * w, 0)),
                                                      MoveBy::create(0.1f, Vec2(-20, 0)),
                                                      MoveBy::create(0.1f, Vec2(20, 0))));
    } else {
        activityMenuOpen = false;
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName("button/button_normal_040.png");
        const float half = s ? s->getContentSize().width / 2 : 0.0f;
        // Closing goes to a fixed place, half the button's width from the left edge and 63 up,
        // instead of undoing the opening move. Repeated use therefore adds up no offset.
        ui.activityToggle->runAction(MoveTo::create(0.2f, Vec2(half, 63)));
    }
}

void HomeUILayer::onButtonOnline(Ref*) {
    ActivityManager* activities = ActivityManager::getInstance();
    // The tap is ignored while there is no reward state or its countdown is still running.
    if (!activities->getOnlineRewardDetail() || !activities->isTimeOver()) return;
    if (HomeUIHost* h = host()) h->cmdGetActivity_getOnlineReward();
}

void HomeUILayer::onButtonSign(Ref*) {
    showDialogNamed(kActivitySignInDialog);
}

void HomeUILayer::onButtonWorldBoss(Ref*) {
    // First link of the world-boss chain; responseJumpButton takes over when the list arrives.
    ZQSocketManager::getInstance()->AddCmd(kCmdWorldBossList);
    sendToSelf();
}

void HomeUILayer::onButtonCode(Ref*) {
    showDialogNamed(kActivityCodeDialog);
}

void HomeUILayer::getOnlineReward() {
    OnlineRewardResult* online = ActivityManager::getInstance()->getOnlineRewardDetail();
    // The index must point into the steps: with 4 steps, 0 to 3 are accepted. A missing state and
    // an index out of range both skip the display but still reach the refresh at the end.
    if (!online || online->curIndex < 0 || online->curIndex >= static_cast<int>(online->steps.size())) {
        gLogAlwaysf("FAILED @ [HomeUILayer] --- no online-reward step {} to show",
                    online ? online->curIndex : -1);
    } else {
        const OnlineReward* step = online->steps[static_cast<std::size_t>(online->curIndex)];
        // These are raw records that this method owns until a dialog takes them over.
        std::vector<ResourceDetails*> rewards;
        for (const OnlineRewardInfo* item : step->items) {
            auto* r = new ResourceDetails();
            r->type = item->type;
            r->typeId = item->typeId;
            r->count = item->count;
            r->rate = -1.0f;
            rewards.push_back(r);
        }
        Scene* scene = getOwner();
        UnModalDialog* dialog = scene ? scene->getUnModalDialogByName(kResourceDialog) : nullptr;
        // The vector is moved only inside this branch, so the other branch still holds every
        // record and can delete it.
        if (dialog && dialogHooks().setResource) {
            // The dialog owns the records from here on.
            dialogHooks().setResource(dialog, std::move(rewards));
            scene->showUnModalDialog(kResourceDialog);
        } else {
            gLogAlwaysf("FAILED @ [HomeUILayer] --- no reward dialog for the online reward");
            for (ResourceDetails* r : rewards) delete r;
        }
        // The analytics event is sent for any valid step, whether or not the reward dialog could
        // be shown.
        if (UserManager::getInstance()->isOuterNet()) {
            TDCCTalkingDataGA::EventParamMap params;
            params[fmt::format("时间段{}领取人数", step->time)] = "1";
            TDCCTalkingDataGA::onEvent("在线奖励", params);
        }
    }
    if (HomeUIHost* h = host()) h->cmdGetActivity_onlineRewardInfo();
}

void HomeUILayer::responseJumpButton(int cmd, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "result") != 0) return;
    WorldBossManager* bosses = WorldBossManager::getInstance();
    switch (cmd) {
        case kCmdWorldBossList: {
            // The list is stored before the requests below go out, because the trend and award
            // replies look up their boss by id in the manager.
            bosses->setBossListByJson(reply);
            // Starting again from 0 discards what an earlier, unfinished round had left in the
            // count.
            worldBossPending = 0;
            const Json::Value list = JsonAccess::getArray(reply, "bossList");
            for (const Json::Value& boss : list) {
                const long long id = JsonAccess::getInt64(boss, "id");
                ZQSocketManager::getInstance()->AddCmd(kCmdWorldBossTrend)->AddParam("id", id);
                sendToSelf();
                // Two requests go out per boss but only the award is counted: three bosses make
                // six requests and a count of 3.
                ++worldBossPending;
                ZQSocketManager::getInstance()->AddCmd(kCmdWorldBossAward)->AddParam("id", id);
                sendToSelf();
            }
            // An empty list brings no award replies, so the dialog has to be opened from here.
            if (worldBossPending == 0) showDialogNamed(kWorldBossDialog);
            break;
        }
        case kCmdWorldBossTrend: {
            const long long id = JsonAccess::getInt64(reply, "id");
            if (WorldBoss* boss = bosses->getWorldBossById(id)) {
                // The trend is stored without touching the count; opening the dialog depends on
                // the award replies alone.
                boss->setTrendInfoByJson(reply);
            } else {
                gLogAlwaysf("FAILED @ [HomeUILayer] --- trend of unknown world boss {}", id);
            }
            break;
        }
        case kCmdWorldBossAward: {
            const long long id = JsonAccess::getInt64(reply, "id");
            if (WorldBoss* boss = bosses->getWorldBossById(id)) {
                boss->setAwardListByJsonData(reply);
            } else {
                gLogAlwaysf("FAILED @ [HomeUILayer] --- awards of unknown world boss {}", id);
            }
            // A stray award reply after the dialog opened must not open it again.
            if (worldBossPending <= 0) break;
            // Awards for an unknown boss count as well, so one bad id does not keep the dialog
            // closed. With three bosses the count runs 2, 1, 0 and the third reply opens it.
            if (--worldBossPending == 0) showDialogNamed(kWorldBossDialog);
            break;
        }
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Reports and ranking

void HomeUILayer::onbattleResultPushDownButton(Ref* sender) {
    if (auto* item = dynamic_cast<Node*>(sender)) {
        // The marker is hidden as soon as the button is pressed, without waiting for the reports.
        if (Node* marker = item->getChildByTag(kReportMarkerTag)) marker->setVisible(false);
    }
    // The observer is in place before the request is sent, so the notice cannot be missed. The
    // chain runs from the type 0 list through "show report1" and the type 1 list to "show
    // report2", which opens the dialog.
    NotificationCenter::getInstance()->addObserver(this, callfuncO_fn(&HomeUILayer::onbattleReport),
                                                   kNoticeShowReport1);
    ZQSocketManager::getInstance()->AddCmd(kCmdBattleReportList)->AddParam("type", 0);
    sendToScene(false);
}

void HomeUILayer::onbattleReport(Ref*) {
    NotificationCenter* centre = NotificationCenter::getInstance();
    // Each link removes its own observer first, so a later notice of the same name does not run
    // this step again.
    centre->removeObserver(this, kNoticeShowReport1);
    centre->addObserver(this, callfuncO_fn(&HomeUILayer::onbattleResultButton), kNoticeShowReport2);
    ZQSocketManager::getInstance()->AddCmd(kCmdBattleReportList)->AddParam("type", 1);
    sendToScene(false);
}

void HomeUILayer::onbattleResultButton(Ref*) {
    // Last link of the report chain. The observer goes even if there is no scene to show the
    // dialog in.
    NotificationCenter::getInstance()->removeObserver(this, kNoticeShowReport2);
    Scene* scene = getOwner();
    if (!scene) return;
    scene->showDialog(kHomeBattleReportDialog);
    Dialog* reports = scene->getDialogByName(kHomeBattleReportDialog);
    // The list is entered only after showDialog, and only if the dialog found under that name
    // really is the report dialog.
    if (auto* list = dynamic_cast<HomeBattleReportDialog*>(reports)) list->InHomeBattleReportDialog();
    // The hint request is sent only while the report manager still has a hint to show.
    if (BattleReportManager::getInstance()->getisShowHint()) {
        ZQSocketManager::getInstance()
            ->AddCmd(kCmdBattleReportHint)
            ->AddParam("type", 1)
            ->AddParam("status", 1);
        sendToScene(false);
    }
}

void HomeUILayer::onRankButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(kCmdRankingList);
    sendToScene(false);
    // ShowRank waits for the notice instead of the reply itself, which goes to the scene's general
    // handler.
    NotificationCenter::getInstance()->addObserver(this, callfuncO_fn(&HomeUILayer::ShowRank),
                                                   kNoticeShowRank);
}

void HomeUILayer::ShowRank(Ref*) {
    // Removing the observer ties the dialog to a press of the ranking button; a later notice does
    // not open it unasked.
    NotificationCenter::getInstance()->removeObserver(this, kNoticeShowRank);
    showDialogNamed(kHomeRankingDialog);
}
