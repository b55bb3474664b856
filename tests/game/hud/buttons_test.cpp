// The HUD's buttons: their checks, requests, dialogs and the notices the chains wait for.

#include <algorithm>

#include "HudFixture.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Platform/PluginChannel.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/TeachManager.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "platform/PluginFramework.h"

namespace hud {
namespace {

// Text of the first notice label among the HUD's direct children, or an empty string if no notice
// is showing.
std::string noticeText(HomeUILayer* hud) {
    for (const auto& child : hud->getChildren())
        if (auto* n = dynamic_cast<NoticeLabel*>(child)) return n->getString();
    return "";
}

TEST_F(HudTest, RaidAndCampaignActOnlyWhileTheBattleMenuIsOpen) {
    build();
    connect();
    // With the menu still closed, both handlers must return without doing anything, even though
    // they are called directly and not through their buttons.
    hud->onButton_PK_PVE(nullptr);
    hud->onButton_PK_PVP(nullptr);
    EXPECT_EQ(scene->pveShown, 0);
    hud->onButton_PK(hud->getBattleButton());
    EXPECT_TRUE(hud->isBattleMenuOpen());
    // Gives the opening movement time to finish. The raid button then rests exactly 110 to the
    // left of the battle button.
    driver->advance(0.5);
    EXPECT_EQ(hud->getRaidButton()->getPosition().x, hud->getBattleButton()->getPosition().x - 110);
    hud->onButton_PK_PVE(nullptr);
    EXPECT_EQ(scene->pveShown, 1);
    // The same handler closes the menu on the second press and disables the buttons it had
    // revealed.
    hud->onButton_PK(hud->getBattleButton());
    EXPECT_FALSE(hud->isBattleMenuOpen());
    EXPECT_FALSE(hud->getRaidButton()->isEnabled());
    hud->onButton_PK_PVP(nullptr);
    // A count of zero means something only after the flush, because a wrongly sent request would
    // arrive before the marker.
    flushRequests();
    EXPECT_EQ(sent(HomeUILayer::kCmdFindRival), 0u);
}

TEST_F(HudTest, RaidOverCoolDownKnownRivalAndProtection) {
    // One press of the raid button: the state before it, then the number of requests it adds,
    // whether it asks about protection and whether it opens the battle panel.
    struct Case {
        const char* name;
        float coolDown;
        long long rival;
        int status;
        std::size_t requests;
        bool asks;
        bool panel;
    };
    // A cool-down of -1 stands for none running, and a rival id of 0 for none known. Only a
    // running cool-down together with a known rival opens the panel. A known rival alone still
    // starts a new search.
    const Case cases[] = {
        {"no cool-down, unprotected", -1, 0, 0, 1, false, false},
        {"no cool-down, known rival, unprotected", -1, 7, 0, 1, false, false},
        {"cool-down, no rival, unprotected", 5000, 0, 0, 1, false, false},
        {"cool-down and known rival", 5000, 7, 0, 0, false, true},
        {"no cool-down, protected", -1, 0, 1, 0, true, false},
    };
    build();
    connect();
    hud->onButton_PK(nullptr);
    // The server's count grows over the whole loop, so expectations are summed up: 1, 2, 3, 3, 3
    // over the five cases.
    std::size_t total = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleConfigurationManager* config = BattleConfigurationManager::getInstance();
        config->setFindRivalCDRollBackTime(c.coolDown);
        config->getRivalDetail().id = c.rival;
        setProtected(c.status, c.status ? 600'000 : 0);
        // The ask type and the dialog of the case before would otherwise pass for results of this
        // one.
        hud->setAskType(ASK_TYPE_NONE);
        scene->hideDialogWithNoDelay();
        hud->onButton_PK_PVP(nullptr);
        flushRequests();
        total += c.requests;
        EXPECT_EQ(sent(HomeUILayer::kCmdFindRival), total);
        // Comparing two booleans checks both directions: the question must appear when expected
        // and must be absent when not.
        EXPECT_EQ(hud->getAskType() == ASK_TYPE_FIND_RIVAL, c.asks);
        EXPECT_EQ(dialogName() == kHomePvpBattleConfigDialog, c.panel);
        if (c.requests) {
            // In the cases that begin at -1, a positive value can only have been set by the search
            // itself.
            EXPECT_GT(config->getFindRivalCDRollBackTime(), 0) << "the search starts the cool-down";
        }
    }
    EXPECT_EQ(server->received(HomeUILayer::kCmdFindRival).back()["message"]["type"].asInt(), 0);
}

TEST_F(HudTest, ProtectedPlayerConfirmingTheRaidLosesProtectionAndSearchesOnlyAfterTheCoolDown) {
    setProtected(1, 600'000);
    build();
    connect();
    EXPECT_TRUE(hud->getProtectPlate()->isVisible());
    BattleConfigurationManager* config = BattleConfigurationManager::getInstance();
    // The running cool-down comes first because the count is cumulative: 0 requests after the
    // first pass, 1 after the second. In the other order the first request would still be counted
    // in the second pass.
    for (float coolDown : {3000.0f, -1.0f}) {
        SCOPED_TRACE(coolDown);
        // The OK of the pass before removed the protection, so it has to be put back.
        setProtected(1, 600'000);
        config->setFindRivalCDRollBackTime(coolDown);
        hud->setAskType(ASK_TYPE_FIND_RIVAL);
        // The ask type is not set again before the OK below, so a cancel must leave the question
        // open as well as keep the protection.
        hud->onInfoBoxButtonClick(eInfoBoxButtonCancel);
        EXPECT_EQ(UserManager::getInstance()->getUserStateData().status, 1) << "cancel keeps it";
        hud->onInfoBoxButtonClick(eInfoBoxButtonOk);
        EXPECT_EQ(UserManager::getInstance()->getUserStateData().status, 0);
        EXPECT_FALSE(hud->getProtectPlate()->isVisible());
        flushRequests();
        EXPECT_EQ(sent(HomeUILayer::kCmdFindRival), coolDown < 0 ? 1u : 0u);
    }
}

TEST_F(HudTest, TaskRewardIsClaimedOnlyWhenTheTaskIsDone) {
    build();
    connect();
    TaskManager* tasks = TaskManager::getInstance();
    // A reference to the manager's own task, so the edits below are what the HUD reads on the next
    // press.
    TaskInfo& task = tasks->getCurTask();
    task.id = 41;
    task.complated = 4;
    task.target = 5;
    // With 4 of 5 done the press must neither send a request nor mark a claim as pending, as a
    // pending claim holds back the next task.
    hud->OnGetAwardButton(nullptr);
    flushRequests();
    EXPECT_EQ(sent(HomeUILayer::kCmdTaskReward), 0u);
    EXPECT_FALSE(tasks->isClaimPending());

    task.complated = 5;
    // The scripted world has no task 41: the answer is scripted too.
    server->call("reply_mode", {{"cmd", HomeUILayer::kCmdTaskReward}, {"mode", "result"}, {"result", 0}});
    hud->OnGetAwardButton(nullptr);
    // No frame has run since the press, so the flag was set by sending the claim and not by its
    // answer.
    EXPECT_TRUE(tasks->isClaimPending());
    ASSERT_TRUE(server->waitReceived(HomeUILayer::kCmdTaskReward, 1));
    EXPECT_EQ(server->received(HomeUILayer::kCmdTaskReward)[0]["message"]["id"].asInt64(), 41);
    // Frames are stepped while waiting, since a reply reaches the scene's handler only as the
    // driver runs.
    ASSERT_TRUE(waitUntil([&] { return !scene->taskReplies.empty(); }, 10000, [&] { driver->step(); }));
    EXPECT_EQ(scene->taskReplies[0], HomeUILayer::kCmdTaskReward) << "answered to the scene's task handler";
}

TEST_F(HudTest, WorldBossChainOpensTheListAtOnceOrAfterTheLastAwardReply) {
    build();
    Json::Value empty(Json::objectValue);
    empty["result"] = 0;
    empty["bossList"] = Json::Value(Json::arrayValue);
    // With an empty list there is no award reply to wait for, so the dialog has to open at once.
    // This part works without a connection because nothing is sent.
    hud->responseJumpButton(HomeUILayer::kCmdWorldBossList, empty);
    EXPECT_EQ(dialogName(), kWorldBossDialog);
    scene->hideDialogWithNoDelay();

    connect();
    Json::Value list = empty;
    list["curTime"] = Json::Int64(0);
    for (long long id : {101, 102, 103}) {
        Json::Value boss(Json::objectValue);
        boss["id"] = Json::Int64(id);
        list["bossList"].append(boss);
    }
    hud->responseJumpButton(HomeUILayer::kCmdWorldBossList, list);
    // One award reply is awaited per boss, so three bosses make three.
    EXPECT_EQ(hud->getWorldBossPending(), 3);
    ASSERT_TRUE(server->waitReceived(HomeUILayer::kCmdWorldBossAward, 3));
    std::vector<long long> trendIds, awardIds;
    for (const auto& m : server->received(HomeUILayer::kCmdWorldBossTrend))
        trendIds.push_back(m["message"]["id"].asInt64());
    for (const auto& m : server->received(HomeUILayer::kCmdWorldBossAward))
        awardIds.push_back(m["message"]["id"].asInt64());
    EXPECT_EQ(trendIds, (std::vector<long long>{101, 102, 103}));
    // Both requests go out for the same bosses in list order, and none twice.
    EXPECT_EQ(awardIds, trendIds);

    Json::Value trend(Json::objectValue);
    trend["result"] = 0;
    trend["id"] = Json::Int64(102);
    trend["hp"] = Json::Int64(40);
    trend["hp_max"] = Json::Int64(100);
    // A trend reply updates the boss but does not count towards the pending three, so the dialog
    // stays closed after it.
    hud->responseJumpButton(HomeUILayer::kCmdWorldBossTrend, trend);
    EXPECT_EQ(WorldBossManager::getInstance()->getWorldBossById(102)->hp, 40);
    // The replies are fed by hand and no frame is stepped here. Each award lowers the pending
    // count from 3 to 2 to 1 to 0, and only the last one may open the dialog.
    for (long long id : {101, 102, 103}) {
        EXPECT_EQ(dialogName(), "") << "still waiting before " << id;
        Json::Value award(Json::objectValue);
        award["result"] = 0;
        award["id"] = Json::Int64(id);
        hud->responseJumpButton(HomeUILayer::kCmdWorldBossAward, award);
    }
    EXPECT_EQ(dialogName(), kWorldBossDialog);
    EXPECT_EQ(hud->getWorldBossPending(), 0);
}

TEST_F(HudTest, WorldBossButtonRunsTheChainAgainstTheServer) {
    build();
    connect();
    hud->onButtonWorldBoss(nullptr);
    ASSERT_TRUE(waitUntil([&] { return dialogName() == kWorldBossDialog; }, 10000, [&] { driver->step(); }));
    const std::size_t bosses = WorldBossManager::getInstance()->getBossList().size();
    EXPECT_GT(bosses, 0u);
    // One award request per boss in the server's own list, whose length the test does not fix.
    EXPECT_EQ(sent(HomeUILayer::kCmdWorldBossAward), bosses);
}

TEST_F(HudTest, ReportAndRankingOpenThroughTheirNotices) {
    build();
    connect();
    BattleReportManager::getInstance()->setisShowHint(true);
    hud->getReportMarker()->setVisible(true);
    // The handler gets the node that carries the marker, as a real press would pass its button.
    engine::Node* reportButton = hud->getReportMarker()->getParent();
    hud->onbattleResultPushDownButton(reportButton);
    EXPECT_FALSE(hud->getReportMarker()->isVisible());
    // Two round trips lie behind this: the first list reply posts a notice that makes the HUD ask
    // for the second list, and the notice after that one opens the dialog.
    ASSERT_TRUE(
        waitUntil([&] { return dialogName() == kHomeBattleReportDialog; }, 10000, [&] { driver->step(); }));
    const auto lists = server->received(HomeUILayer::kCmdBattleReportList);
    // Exactly two lists, type 0 and then type 1. A third would mean that an observer had fired
    // again.
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[0]["message"]["type"].asInt(), 0);
    EXPECT_EQ(lists[1]["message"]["type"].asInt(), 1);
    ASSERT_TRUE(server->waitReceived(HomeUILayer::kCmdBattleReportHint, 1));
    // The hint was showing when the button was pressed, and the server is told about it with
    // status 1.
    EXPECT_EQ(server->received(HomeUILayer::kCmdBattleReportHint)[0]["message"]["status"].asInt(), 1);
    // The observers are gone: a further notice opens nothing.
    scene->hideDialogWithNoDelay();
    engine::NotificationCenter::getInstance()->postNotification(kNoticeShowReport2);
    EXPECT_EQ(dialogName(), "");

    hud->onRankButton(nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return dialogName() == kHomeRankingDialog; }, 10000, [&] { driver->step(); }));
    EXPECT_EQ(sent(HomeUILayer::kCmdRankingList), 1u);
}

TEST_F(HudTest, ObserversLeaveWithTheHudAlsoWithoutAReply) {
    build();
    // No server is connected, so no reply can end these chains and the observers are still
    // registered when the HUD goes.
    hud->onRankButton(nullptr);
    hud->onbattleResultPushDownButton(nullptr);
    scene->removeChild(hud, true);
    driver->step();
    auto* centre = engine::NotificationCenter::getInstance();
    // An observer left behind would be called on a HUD that no longer exists, or would open a
    // dialog that the last check finds.
    for (const char* notice : {kNoticeShowRank, kNoticeShowReport1, kNoticeShowReport2})
        centre->postNotification(notice);
    EXPECT_EQ(dialogName(), "");
}

TEST_F(HudTest, MenusStayAsTheyAreWhileTheCampaignMapIsOpen) {
    build();
    // Fixes the number of menus, so the loops below cannot pass on an empty or shortened list.
    ASSERT_EQ(hud->getAllMenus().size(), 17u);
    scene->pveOpen = true;
    hud->enableAllMenus(false);
    for (engine::Menu* m : hud->getAllMenus()) EXPECT_TRUE(m->isEnabled());
    // While the campaign map is open the call is dropped as a whole: the map's touch keeps its
    // value along with the menus.
    EXPECT_TRUE(scene->mapTouch);
    scene->pveOpen = false;
    hud->enableAllMenus(false);
    for (engine::Menu* m : hud->getAllMenus()) EXPECT_FALSE(m->isEnabled());
    EXPECT_FALSE(scene->mapTouch);
    EXPECT_FALSE(hud->isTouchEnabled());
    hud->enableAllMenus(true);
    for (engine::Menu* m : hud->getAllMenus()) EXPECT_TRUE(m->isEnabled());
}

TEST_F(HudTest, ButtonRectsForTheTutorial) {
    build();
    engine::Rect r;
    hud->getButtonRect(r, DIALOG_BUT_PK);
    EXPECT_EQ(r, TeachManager::getNodeWorldRect(hud->getBattleButton()));
    // Without a real width, the comparison above would also hold for two empty rectangles.
    EXPECT_GT(r.size.width, 0);
    hud->getButtonRect(r, DIALOG_BUT_PVE);
    EXPECT_EQ(r, TeachManager::getNodeWorldRect(hud->getCampaignButton()));
    hud->getButtonRect(r, DIALOG_TASK_BG);
    EXPECT_EQ(r, TeachManager::getNodeWorldRect(hud->getTaskPanel()));
    // The rectangle still holds the task panel's area from the last call, so an unknown id must
    // actively write zero and not just return.
    hud->getButtonRect(r, 9);
    EXPECT_EQ(r, engine::Rect::ZERO);
}

TEST_F(HudTest, BackKeyExitsThroughThePlugInOnlyOnThePlugInBuild) {
    // Both builds run on one HUD, which is created in the first pass and kept for the second.
    for (bool pluginBuild : {true, false}) {
        SCOPED_TRACE(pluginBuild);
        // Works on a copy that only takes effect through setCurrent(). The plug-ins are loaded
        // again after that, so that they follow the new setting.
        auto config = platform::HostConfig::current();
        config.pluginBuild = pluginBuild;
        platform::HostConfig::setCurrent(config);
        platform::plugin::PluginAgent::getInstance()->setSetup({});
        PluginChannel::getInstance()->loadPlugins();
        // Without clearing, the exit recorded in the first pass would be found again in the
        // second.
        platform::plugin::PluginRecorder::clear();
        if (!hud) build();
        driver->backKey();
        const auto texts = platform::plugin::PluginRecorder::texts();
        // Looks for the word with its quotes, so a longer word that merely contains it does not
        // match.
        const bool exited = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("\"exit\"") != std::string::npos;
        });
        EXPECT_EQ(exited, pluginBuild);
    }
}

TEST_F(HudTest, AddWorkerOpensTheQueueBelowTheMostWorkersOtherwiseANotice) {
    build();
    // SetUp allows two workers, one below this limit, so the first press opens the queue. Raising
    // the allowance to 3 reaches the limit and leaves only the notice.
    FinancesManager::getInstance()->setMaxWorker(3);
    hud->onButtonAddWorker(nullptr);
    EXPECT_EQ(dialogName(), kBuildingQueueDialog);
    // Closed without delay, as the next check expects no dialog to be open.
    scene->hideDialogWithNoDelay();
    FinancesManager::getInstance()->setResouceMaxNum(eFinancesWorker, 3);
    hud->onButtonAddWorker(nullptr);
    EXPECT_EQ(dialogName(), "");
    EXPECT_EQ(noticeText(hud), str(1143));
}

TEST_F(HudTest, ShopOpensTheStoreOrTheNoticeBox) {
    build();
    UserManager::getInstance()->setOpenStore(0);
    hud->onButton_shop(nullptr);
    EXPECT_EQ(dialogName(), "");
    // The ask type is read from the scene and not from the HUD, because the question belongs to
    // the scene that shows the box.
    EXPECT_EQ(scene->getAskType(), ASK_TYPE_NOTICE) << "box 1088 asked through the running scene";
    UserManager::getInstance()->setOpenStore(1);
    hud->onButton_shop(nullptr);
    EXPECT_EQ(dialogName(), kHomePayStoreDialog);
}

TEST_F(HudTest, OnlineRewardButtonClaimsOnlyWhenDue) {
    build();
    Json::Value reply(Json::objectValue);
    reply["status"] = 0;
    // The remaining time stays at 5000 in both replies. Only the status changes, so it alone
    // decides whether a press claims the reward.
    reply["remain"] = 5000;
    ActivityManager::getInstance()->setOnlineRewardDetailByJson(reply);
    hud->onButtonOnline(nullptr);
    EXPECT_EQ(scene->onlineClaims, 0);
    reply["status"] = 1;
    ActivityManager::getInstance()->setOnlineRewardDetailByJson(reply);
    // The count goes from 0 to 1, which shows both that this press claims and that the one before
    // did not.
    hud->onButtonOnline(nullptr);
    EXPECT_EQ(scene->onlineClaims, 1);
}

}  // namespace
}  // namespace hud
