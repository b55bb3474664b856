// The home scene against the development server: the entry batch, pushes, notices, replies.

#include "HomeSceneFixture.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Net/NetCommands.h"

namespace homescene {
namespace {

using homecity::HomeCityTest;

// Builds the whole expected batch: 18 commands that are the same for every visit, one 1027 per
// barracks, then 9 closing ones. No barracks gives 27 entries and three give 30. 1501 stays last,
// which lets the test wait for it alone.
std::vector<int> entryOrder(int barracks) {
    std::vector<int> order = {1005, 1005, 1005, 1031, 1097, 1116, 1045, 1045, 1045,
                              2011, 2011, 2013, 1057, 1075, 1070, 2002, 1022, 2000};
    for (int i = 0; i < barracks; ++i) order.push_back(1027);
    for (int cmd : {2050, 1103, 1118, 1099, 1106, 1109, 1110, 1113, 1501}) order.push_back(cmd);
    return order;
}

// One entry scenario. With mainAtMax the main camp is raised to its top level, so the "next level"
// request has to be clamped.
struct EntryCase {
    int barracks;
    bool mainAtMax;
};

class EntryBatchTest : public HomeSceneTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EntryBatchTest, ArrivesInOrderWithTheMainCampTripletAndOneQueuePerBarracks) {
    ASSERT_NO_FATAL_FAILURE(connect());
    // Drops what the server recorded while connecting, so the comparison below starts with the
    // entry itself.
    server->clearRecords();
    const EntryCase c = GetParam();
    // The level the main camp will have; its maximum is only known once the list is read.
    std::vector<Json::Value> items = {item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)};
    // At most two barracks come from the building list, with ids 60 and 61. The case with three
    // gets its last one, id 62, in the callback below.
    for (int i = 0; i < std::min(c.barracks, 2); ++i)
        items.push_back(item(60 + i, eBuildingBarracks, 1, eBuildingStatus_normal));
    ASSERT_NO_FATAL_FAILURE(enter(items, [&] {
        BuildingsManager* m = BuildingsManager::getInstance();
        // The sample map has two barracks places; a third is made by hand.
        if (c.barracks == 3) {
            ASSERT_NE(m->createBuilding(62, eBuildingBarracks, 1), nullptr);
        }
        // Done inside the callback because the expected 1005 levels further down are read from the
        // camp as it stands after this change.
        if (c.mainAtMax) building(1)->setLevel(m->getMaxLevel(eBuildingMainCamp));
    }));
    const std::vector<int> order = entryOrder(c.barracks);
    ASSERT_TRUE(waitFor(1501, 1));
    // The map's buildings ask their details as they are placed, before the batch.
    std::vector<int> sent;
    // Building detail requests are filtered out rather than counted, as their number depends on
    // what the map places and not on the batch.
    for (int cmd : sentCmds())
        if (cmd != CMD_BUILDING_DETAIL) sent.push_back(cmd);
    // Cuts off requests that follow the batch. The min matters: resizing a list that is too short
    // up to the expected size would pad it with zeros and blur the failure message.
    sent.resize(std::min(sent.size(), order.size()));
    EXPECT_EQ(sent, order);
    const int level = BuildingsManager::getInstance()->getMainCampLevel();
    const int top = BuildingsManager::getInstance()->getMaxLevel(eBuildingMainCamp);
    // A top level above 2 guarantees that a camp at level 2 has a next level, so the ordinary
    // cases really differ from the one at the maximum.
    ASSERT_GT(top, 2);
    std::vector<int> levels;
    for (const auto& m : received(1005)) levels.push_back(m["message"]["mainLevel"].asInt());
    // The three 1005 requests carry the current level, the next one and the top. With a top of 10,
    // for example, level 2 gives 2, 3, 10, and a camp already at 10 gives 10, 10, 10.
    EXPECT_EQ(levels, (std::vector<int>{level, std::min(level + 1, top), top}));
    std::vector<long long> bids;
    for (const auto& m : received(1027)) bids.push_back(m["message"]["bid"].asInt64());
    EXPECT_EQ(bids, home->getBarracksIds());
    // The comparison above would also pass if both lists lacked a barracks, so the number is
    // checked on its own.
    EXPECT_EQ(static_cast<int>(bids.size()), c.barracks);
}

// Covers an empty 1027 section, a single barracks, more barracks than the map has places for, and
// the clamped next level.
INSTANTIATE_TEST_SUITE_P(Barracks, EntryBatchTest,
                         ::testing::Values(EntryCase{0, false}, EntryCase{1, false}, EntryCase{3, false},
                                           EntryCase{1, true}));

TEST_F(HomeSceneTest, AfterAWorldBossBattleTheListIsAskedTwiceAndTheTypeIsReset) {
    ASSERT_NO_FATAL_FAILURE(connect());
    GlobleManager::getInstance()->setBattleType(eWorldBossBattleType);
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    EXPECT_TRUE(home->isFromWorldBoss());
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), eNullBattleType);
    // The ordinary batch already holds one 2050, so only a second one shows the extra request made
    // after a world boss battle.
    ASSERT_TRUE(stepUntil([&] { return received(2050).size() >= 2; }));
}

TEST_F(HomeSceneTest, AfterACampaignBattleTheTypeStaysAndTheLevelListReopensTheMap) {
    ASSERT_NO_FATAL_FAILURE(connect());
    GlobleManager::getInstance()->setBattleType(ePveBattleType);
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    EXPECT_FALSE(home->isFromWorldBoss());
    // The map is reopened by a reply that arrives some frames after entering, hence the wait. The
    // type is read only afterwards, to show that reopening does not reset it either.
    ASSERT_TRUE(stepUntil([&] { return std::count(calls.begin(), calls.end(), "campaign map") == 1; }));
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), ePveBattleType);
}

TEST_F(HomeSceneTest, TaskPushesApplyOnePerFrameAndProgressOfAnotherTaskIsDropped) {
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    // The server's own first task must be in place before anything is pushed, otherwise its late
    // reply could replace a pushed task.
    ASSERT_TRUE(stepUntil([&] { return TaskManager::getInstance()->getCurTask().id == 1; }));
    ZQSocket* socket = ZQSocketManager::getInstance()->getSocket();
    Json::Value pushes(Json::arrayValue);
    pushes.append(json(R"({"cmd":1072,"result":0,"id":5,"complated":0,"target":3})"));
    pushes.append(json(R"({"cmd":1072,"result":0,"id":6,"complated":1,"target":3})"));
    Json::Value args(Json::objectValue);
    args["messages"] = pushes;
    server->call("push", args);
    ASSERT_TRUE(stepUntil([&] { return !socket->getRecvNewTaskDatas().empty(); }));
    // Wait until both are queued without applying them: the frame applies one at a time.
    TaskManager::getInstance()->setClaimPending(true);
    // A frame may already have applied task 5 before the pause took hold. Both pushes are
    // accounted for either way: two queued plus 0, or one queued plus 1 for the current task being
    // 5.
    ASSERT_TRUE(stepUntil([&] {
        return socket->getRecvNewTaskDatas().size() + (TaskManager::getInstance()->getCurTask().id == 5) >= 2;
    }));
    TaskManager::getInstance()->setClaimPending(false);
    // This is 1 if nothing was applied before the pause, or 5 if one frame got in first. The
    // checks below hold for both.
    const long long before = TaskManager::getInstance()->getCurTask().id;
    home->upDateTask();
    EXPECT_NE(TaskManager::getInstance()->getCurTask().id, before);
    // Starting from task 1, the call applies 5 and leaves 6 queued. Starting from task 5, it
    // applies 6 and leaves nothing.
    EXPECT_EQ(socket->getRecvNewTaskDatas().size(), before == 5 ? 0u : 1u);
    // Takes task 6 if it is still queued. If the queue is already empty, the call must leave the
    // current task alone, so both paths end at 6.
    home->upDateTask();
    EXPECT_EQ(TaskManager::getInstance()->getCurTask().id, 6);
    EXPECT_EQ(TaskManager::getInstance()->getShownProgress(), 1);

    // The current task is 6, so progress for task 9 must not touch it: the value stays at the 1
    // that came with the task.
    server->call("push", {{"message", json(R"({"cmd":1073,"id":9,"complated":3})")}});
    ASSERT_TRUE(stepUntil(
        [&] { return socket->getRecvFirstTaskProcessNotifyDatas().empty() && !server->received().empty(); }));
    EXPECT_EQ(TaskManager::getInstance()->getCurTask().complated, 1);
    // Forgets the calls made by the earlier pushes, so the final comparison sees only what the
    // matching progress causes.
    calls.clear();
    server->call("push", {{"message", json(R"({"cmd":1073,"id":6,"complated":3})")}});
    ASSERT_TRUE(stepUntil([&] { return TaskManager::getInstance()->getCurTask().complated == 3; }));
    // Progress 3 meets the target of 3, and the display is updated before the tip is switched on.
    EXPECT_EQ(calls, (std::vector<std::string>{"progress", "tip on"}));
}

TEST_F(HomeSceneTest, NoticeOfFiftyBytesShowsTwentySecondsAndRepollsAfterTheConstantPlusTwenty) {
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    reply(CMD_NOTICE, json(R"({"id":4,"content":""})"));
    // An empty notice still stores its id, but nothing is shown and the interval stays at zero.
    EXPECT_EQ(home->getNoticeInterval(), 0);
    EXPECT_EQ(UserManager::getInstance()->getNoticeID(), 4);
    EXPECT_TRUE(calls.empty());
    Json::Value notice(Json::objectValue);
    notice["id"] = 5;
    notice["content"] = std::string(50, 'n');
    reply(CMD_NOTICE, notice);
    // The wait before the next poll is the table constant plus the 20 seconds for which this
    // notice is on show, so the two never overlap.
    const float expected = static_cast<float>(TableConstant::getInstance()->getNumById(110)) + 20.0f;
    EXPECT_FLOAT_EQ(home->getNoticeInterval(), expected);
    // std::to_string prints six decimals, so the recorded call reads "notice 50 20.000000".
    EXPECT_EQ(calls, (std::vector<std::string>{"notice 50 " + std::to_string(20.0f)}));
}

TEST_F(HomeSceneTest, UpgradeSpeedUpAndCancelRepliesUpdateStateAndWorkers) {
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
                                   item(30, eBuildingHouses, 1, eBuildingStatus_normal),
                                   item(31, eBuildingHouses, 0, eBuildingStatus_unlock)}));
    FinancesManager* f = FinancesManager::getInstance();
    // Reads the free workers afresh at each call. Every step below compares them with the count at
    // the start, so a worker lost or returned twice shows up at once.
    auto workers = [&] { return f->getResouceNum(eFinancesWorker); };
    const int start = workers();

    // A cost time above zero leaves the building under construction and keeps one worker busy. The
    // amounts in the reply are new balances rather than prices: gold becomes 50.
    reply(CMD_BUILDING_UPGRADE,
          json(R"({"id":30,"costTime":3000,"gold":50,"crystal":60,"magicCrystal":70,"rune":80})"));
    EXPECT_EQ(building(30)->getBuildingStatus(), eBuildingStatus_update);
    EXPECT_EQ(f->getResouceNum(eFinancesGold), 50);
    EXPECT_EQ(workers(), start - 1);

    // Finishing early does three things at once: the level goes from 1 to 2, the status returns to
    // normal and the worker is free again.
    reply(CMD_BUILDING_SPEED_UP, json(R"({"id":30,"rune":40})"));
    EXPECT_EQ(building(30)->getLevel(), 2);
    EXPECT_EQ(building(30)->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(f->getResouceNum(eFinancesRune), 40);
    EXPECT_EQ(workers(), start);

    // With a cost time of 0 there is no construction phase, so the level goes from 2 to 3 within
    // this one reply.
    reply(CMD_BUILDING_UPGRADE,
          json(R"({"id":30,"costTime":0,"gold":40,"crystal":60,"magicCrystal":70,"rune":40})"));
    EXPECT_EQ(building(30)->getLevel(), 3);
    EXPECT_EQ(building(30)->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(workers(), start) << "an instant build gives its worker back";

    reply(CMD_BUILDING_UPGRADE,
          json(R"({"id":31,"costTime":3000,"gold":30,"crystal":60,"magicCrystal":70,"rune":40})"));
    // Building 31 began at level 0 in the unlock state. A cancel has to bring it back there and
    // not to normal, which would make it look built.
    reply(CMD_BUILDING_CANCEL, json(R"({"id":31,"gold":40,"crystal":61,"magicCrystal":71,"rune":41})"));
    EXPECT_EQ(building(31)->getBuildingStatus(), eBuildingStatus_unlock);
    EXPECT_EQ(f->getResouceNum(eFinancesCrystal), 61);
    EXPECT_EQ(workers(), start);

    // A building this visit does not have: nothing changes.
    reply(CMD_BUILDING_SPEED_UP, json(R"({"id":999,"rune":1})"));
    reply(CMD_BUILDING_CANCEL, json(R"({"id":999,"gold":1,"crystal":1,"magicCrystal":1,"rune":1})"));
    // The ignored replies carry a rune balance of 1, so the 41 left by the earlier cancel proves
    // that even their balances were not applied.
    EXPECT_EQ(f->getResouceNum(eFinancesRune), 41);
    EXPECT_EQ(workers(), start);
}

TEST_F(HomeSceneTest, ArmyChainAsksTheArmyOnlyForAMember) {
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    // 1501 closes the entry batch. Clearing the records before it has arrived would let batch
    // commands slip into the exact list compared below.
    ASSERT_TRUE(waitFor(1501, 1));
    server->clearRecords();
    ChatManager::getInstance()->setByJsonDataInChatDetailList(json(R"({"id":3,"channel":1,"content":"hi"})"));
    ASSERT_EQ(ChatManager::getInstance()->getChatListsSizeforCorps(), 1);
    const int changes = ChatManager::getInstance()->getmisChangeCorps();
    // An id of 0 means no army: the corps chat is emptied and its change counter goes up by one.
    reply(CMD_CHECK_HAVE_ARMY, json(R"({"parid":0})"));
    EXPECT_EQ(ChatManager::getInstance()->getChatListsSizeforCorps(), 0);
    EXPECT_EQ(ChatManager::getInstance()->getmisChangeCorps(), changes + 1) << "the army table is told";
    reply(CMD_CHECK_HAVE_ARMY, json(R"({"parid":77})"));
    ASSERT_TRUE(waitFor(1096, 1));
    // The list is exact, so it also shows that the earlier reply with id 0 sent nothing.
    EXPECT_EQ(sentCmds(), (std::vector<int>{1079, 1098, 1096}));
    EXPECT_EQ(received(1079)[0]["message"]["parid"].asInt64(), 77);
    EXPECT_EQ(ArmyManager::getInstance()->getArmyId(), 77);
}

TEST_F(HomeSceneTest, OutOfRunesAnswerOpensTheShopOrTheClosedNotice) {
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    UserManager::getInstance()->setOpenStore(1);
    home->setAskType(ASK_TYPE_NO_RUNE);
    home->onInfoBoxButtonClick(static_cast<InfoBoxButtonType>(0));
    EXPECT_EQ(curDialog(), kHomePayStoreDialog);
    EXPECT_EQ(calls, (std::vector<std::string>{"pay store ui"}));
    EXPECT_EQ(home->getAskType(), ASK_TYPE_NONE);

    // Closes the shop at once, since a dialog still open from the first half would spoil the check
    // that it stays shut.
    home->hideDialogWithNoDelay();
    UserManager::getInstance()->setOpenStore(0);
    // The first answer reset the ask type to none, so the question has to be set up again before
    // each further answer.
    home->setAskType(ASK_TYPE_NO_RUNE);
    home->onInfoBoxButtonClick(static_cast<InfoBoxButtonType>(0));
    // With the store closed, the answer leads to another question box, so the ask type moves on to
    // the notice instead of going back to none.
    EXPECT_EQ(home->getAskType(), ASK_TYPE_NOTICE);
    EXPECT_NE(curDialog(), kHomePayStoreDialog);

    home->setAskType(ASK_TYPE_NO_RUNE);
    home->onInfoBoxButtonClick(static_cast<InfoBoxButtonType>(1));
    EXPECT_EQ(home->getAskType(), ASK_TYPE_NONE);
}

TEST_F(HomeSceneTest, DestroyingTheSceneClearsTheLayerPointers) {
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    EXPECT_NE(HomeScene::_pHomeMapLayer, nullptr);
    // Destroying the driver destroys the running scene as well. The fixture's own pointer is
    // cleared next because it would otherwise dangle.
    driver.reset();
    home = nullptr;
    EXPECT_EQ(HomeScene::_pHomeMapLayer, nullptr);
}

}  // namespace
}  // namespace homescene
