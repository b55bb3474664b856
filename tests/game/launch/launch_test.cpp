// The battle launch chains from the home scene against the development server: the requests of
// each mode in order, one hero detail per battle hero, the switch only after the last detail.

#include "LaunchFixture.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/WorldBoss.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/CommonDialog.h"

namespace launch {
namespace {

// Reads one integer field out of each recorded request's "message" object, in the order the server
// received them. JsonCpp turns a missing key into 0, so a request without the field looks the same
// as one that carries id 0.
std::vector<long long> ids(const std::vector<Json::Value>& messages, const char* key) {
    std::vector<long long> out;
    for (const auto& m : messages) out.push_back(m["message"][key].asInt64());
    return out;
}

// Copies the ids out in slot order, so a list taken before a launch still holds that line-up when
// it is compared afterwards.
std::vector<long long> lineupIds() {
    std::vector<long long> out;
    for (const auto& h : BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().heroes)
        out.push_back(h.id);
    return out;
}

// Main camp level 5 gives 1 + (5 - 1) / 2 = 3 heroes, enough to fill the three slots. That makes
// the count of waiting details worth following: 3, then 1, then the switch.
TEST_F(LaunchTest, CampaignAsksEachHeroOnceAndSwitchesOnlyAfterTheLastDetail) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}, 5));
    ASSERT_NO_FATAL_FAILURE(enterHome(3));
    const std::vector<long long> lineup = lineupIds();
    HomeBattleConfigDialog* d = openSetup(ePveBattleConfig);
    ASSERT_NE(d, nullptr);
    // Held back only after the home entry, which asks for 1502 itself. While the replies are held
    // the count of waiting heroes stands still at 3 and can be checked.
    server->call("reply_mode", {{"cmd", 1502}, {"mode", "hold"}});
    ASSERT_NO_FATAL_FAILURE(nextThenStart(d));
    ASSERT_TRUE(stepUntil([&] { return received(1502).size() == 3 && home->getWaitHeroInfoNum() == 3; }));
    // The order follows the two pages: 2003 saves the heroes on page 1, 2004 saves the soldiers on
    // page 2, and then the chain asks 1098, 2002 and one 1502 for each hero in the line-up.
    EXPECT_EQ(launchCmds(), (std::vector<int>{2003, 2004, 1098, 2002, 1502, 1502, 1502}));
    // The player's own side is asked for with id 0, not with the uid; the raid test shows the
    // rival going out under his real uid.
    EXPECT_EQ(ids(received(2002), "id"), (std::vector<long long>{0}));
    EXPECT_EQ(ids(received(1502), "hid"), lineup);
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), ePveBattleType);

    // Two of three replies leave the count at 3 - 2 = 1. A scene that switched on the first or
    // second detail would be caught by the check below.
    server->call("release", {{"cmd", 1502}, {"count", 2}});
    ASSERT_TRUE(stepUntil([&] { return home->getWaitHeroInfoNum() == 1; }));
    EXPECT_FALSE(switched());
    server->call("release", {{"cmd", 1502}});
    ASSERT_TRUE(stepUntil([&] { return switched(); }));
    // Group 0 is the player's side. Index 2 is the last of its three heroes, so the group has to
    // be complete by the time of the switch.
    ASSERT_EQ(BHerosManager::getInstance()->getBattleHeroSizeByType(0), 3);
    EXPECT_EQ(BHerosManager::getInstance()->getBattleHeroInfoByIndex(0, 2)->level, 1);
    EXPECT_EQ(battle, (std::vector<std::string>{"army 0 id 0", "soldiers 0", "no army"}));
    // switched() looks just at the name of the next scene, so the build of that scene is waited
    // for on its own.
    ASSERT_TRUE(stepUntil([&] { return transferBuilds == 1; }));
}

// One detail of three fails, so the count stops at 1 and the switch does not come. The second
// start has to count from 3 again: if it added to the leftover, 1 + 3 - 3 would stay at 1 and the
// launch would hang.
TEST_F(LaunchTest, AFailedHeroDetailDoesNotBlockTheNextLaunch) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}, 5));
    ASSERT_NO_FATAL_FAILURE(enterHome(3));
    HomeBattleConfigDialog* d = openSetup(ePveBattleConfig);
    ASSERT_NE(d, nullptr);
    // "times" limits the failure to one reply, so the other two details of this start and the
    // three of the next one are answered normally.
    server->call("reply_mode", {{"cmd", 1502}, {"mode", "result"}, {"result", -5}, {"times", 1}});
    ASSERT_NO_FATAL_FAILURE(nextThenStart(d));
    ASSERT_TRUE(stepUntil([&] { return received(1502).size() == 3 && home->getWaitHeroInfoNum() == 1; }));
    EXPECT_FALSE(switched());
    // The dialog is still on its start page: the player starts again.
    d->onNextButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return switched(); }));
    // The records are not cleared between the two starts, so the total is 3 + 3.
    EXPECT_EQ(received(1502).size(), 6u);
    EXPECT_EQ(home->getWaitHeroInfoNum(), 0);
}

// The last name stays connected, so mayor is the player and bob, uids[0], the rival. Level 5
// applies to both accounts, which gives each side three heroes and the launch six details.
TEST_F(LaunchTest, RaidFillsBothGroupsAndAsksOwnHeroesThenTheRivals) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"bob", "mayor"}, 5));
    const long long bob = uids[0];
    server->call("world_player", {{"uid", Json::Int64(bob)}, {"set", json(R"({"nick": "Bob"})")}});
    ASSERT_NO_FATAL_FAILURE(enterHome(3));
    // The search is sent by hand with the scene's own handler as its target, so the panel that
    // opens is the work of the real reply path.
    ZQSocketManager::getInstance()->AddCmd(CMD_FIND_RIVAL)->AddParam("type", 0);
    ZQSocketManager::getInstance()->SendCommand(home, &HomeScene::responseEvent, false);
    ASSERT_TRUE(stepUntil([&] { return curDialog() == kHomePvpBattleConfigDialogName; }));
    auto* panel = dynamic_cast<HomePvpBattleConfigDialog*>(home->getCurDialog());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(BattleConfigurationManager::getInstance()->getRivalDetail().id, bob);
    auto* nick = dynamic_cast<engine::LabelTTF*>(driver->findByName("RivalValue", panel));
    ASSERT_NE(nick, nullptr);
    EXPECT_EQ(nick->getString(), "Bob");

    // The two support replies tell their group by "id", whatever their order.
    for (const auto& order : {std::vector<long long>{0, bob}, std::vector<long long>{bob, 0}}) {
        battle.clear();
        for (long long id : order)
            home->responseEvent_Battle_PVP(1098, json("{\"result\": 0, \"id\": " + std::to_string(id) + "}"));
        // The two passes record the groups in opposite order. After sorting, one expected list
        // serves both, and what is checked is the pairing: id 0 with group 0, bob's id with group
        // 1.
        std::sort(battle.begin(), battle.end());
        EXPECT_EQ(battle, (std::vector<std::string>{"army 0 id 0", "army 1 id " + std::to_string(bob)}));
    }
    // Drops what the hand-fed replies recorded and the search request, so the lists below hold
    // just the launch.
    battle.clear();
    server->clearRecords();

    panel->toTouchAttack(nullptr);
    auto* d = dynamic_cast<HomeBattleConfigDialog*>(home->getCurDialog());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getBattleConfigMode(), ePvpBattleConfig);
    // Sets the search cool-down running, so that the negative value checked at the end has to come
    // from the accepted raid.
    BattleConfigurationManager::getInstance()->startFindRivalCDRollBackTime();
    const std::vector<long long> own = lineupIds();
    ASSERT_NO_FATAL_FAILURE(nextThenStart(d));
    ASSERT_TRUE(stepUntil([&] { return switched(); }));
    // A raid puts 2008 before the rest of the chain and asks 1098 and 2002 once for each side,
    // which makes 3 + 3 hero details.
    EXPECT_EQ(launchCmds(), (std::vector<int>{2003, 2004, 2008, 1098, 1098, 2002, 2002, 1502, 1502, 1502,
                                              1502, 1502, 1502}));
    EXPECT_EQ(ids(received(1098), "id"), (std::vector<long long>{0, bob}));
    EXPECT_EQ(ids(received(2002), "id"), (std::vector<long long>{0, bob}));
    std::vector<long long> asked = ids(received(1502), "hid");
    // Asserted, not just expected, because the iterators and indices below reach up to asked[5].
    ASSERT_EQ(asked.size(), 6u);
    EXPECT_EQ(std::vector<long long>(asked.begin(), asked.begin() + 3), own);
    // The rival's half is compared with group 1 slot by slot: asked[3] belongs to index 0,
    // asked[5] to index 2.
    ASSERT_EQ(BHerosManager::getInstance()->getBattleHeroSizeByType(1), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(asked[3 + i], BHerosManager::getInstance()->getBattleHeroInfoByIndex(1, i)->id);
    EXPECT_EQ(BHerosManager::getInstance()->getBattleHeroInfoByIndex(1, 0)->level, 1)
        << "the rival's detail arrived";
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), ePvpBattleType);
    EXPECT_LT(BattleConfigurationManager::getInstance()->getFindRivalCDRollBackTime(), 0)
        << "accepted raid ends it";
    // Sorted because the check is about which calls were made for which group, not about their
    // sequence.
    std::sort(battle.begin(), battle.end());
    EXPECT_EQ(battle, (std::vector<std::string>{"army 0 id 0", "army 1 id " + std::to_string(bob), "no army",
                                                "soldiers 0", "soldiers 1"}));
}

// One refused start: the state the server is put in and the text id the box must show for it.
struct Refusal {
    int status;   // the rival's raid guard; -1: the id names no player
    int message;  // text of the box
};

// The dialog is opened in raid mode without a search, so each pass writes the rival's id itself. A
// refused start leaves the dialog on page 2, which lets the loop press start again for the next
// row.
TEST_F(LaunchTest, RefusedRaidStartsShowTheirBoxAndSendNothing) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"bob", "mayor"}));
    const long long bob = uids[0];
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    HomeBattleConfigDialog* d = openSetup(ePvpBattleConfig);
    ASSERT_NE(d, nullptr);
    d->onNextButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return d->getPage() == 2; }));
    int starts = 0;
    for (const Refusal& c : {Refusal{1, 655}, Refusal{2, 657}, Refusal{3, 656}, Refusal{-1, 654}}) {
        SCOPED_TRACE(c.status);
        Json::Value world = server->call("snapshot")["world"];
        // Emptied on each pass, or the guard of the row before would still apply. The -1 row adds
        // no guard and uses id 999 instead.
        world["raid_guards"] = Json::Value(Json::arrayValue);
        if (c.status > 0)
            world["raid_guards"].append(
                json("{\"uid\": " + std::to_string(bob) + ", \"status\": " + std::to_string(c.status) + "}"));
        server->call("load", {{"world", world}});
        BattleConfigurationManager::getInstance()->getRivalDetail().id = c.status > 0 ? bob : 999;
        // Cleared so that the wait below can end only on a text set by this start.
        InfoBoxManager::pCommonDialog->getMessageLabel()->setString("");
        d->onNextButton(nullptr);
        ++starts;
        ASSERT_TRUE(stepUntil([&] {
            return InfoBoxManager::pCommonDialog->getMessageLabel()->getString() ==
                   dialogkit::text(c.message);
        }));
        EXPECT_EQ(InfoBoxManager::pCommonDialog->getTitleLabel()->getString(), dialogkit::text(653));
        // Without the flush, an empty list of 1098 could just mean that the request had not
        // arrived yet.
        ASSERT_NO_FATAL_FAILURE(flushRequests());
        // The records run on through the loop, so the fourth pass expects four 2008 requests and
        // still no 1098.
        EXPECT_EQ(received(2008).size(), static_cast<std::size_t>(starts));
        EXPECT_TRUE(received(1098).empty());
        EXPECT_EQ(curDialog(), kHomeBattleConfigDialogName);
    }
}

TEST_F(LaunchTest, WorldBossAsksItsTrendBeforeTheLineup) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}));
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    ASSERT_TRUE(stepUntil([&] { return !WorldBossManager::getInstance()->getBossList().empty(); }));
    WorldBoss* boss = WorldBossManager::getInstance()->getBossList().front();
    // Moves the server's clock past the boss's start before the trend is asked for.
    server->call("clock", {{"set", Json::Int64(boss->start + 1000)}});
    WorldBossManager::getInstance()->setCurWorldBoss(boss);
    boss->hp = 777;  // the trend reply's value takes its place
    // The rate has to reach the battle engine unchanged, as the fraction 0.25.
    boss->hurtRate = 0.25f;
    HomeBattleConfigDialog* d = openSetup(eWorldBossBattleConfig);
    ASSERT_NE(d, nullptr);
    ASSERT_NO_FATAL_FAILURE(nextThenStart(d));
    ASSERT_TRUE(stepUntil([&] { return switched(); }));
    // The boss's 2053 and 2056 stand between the saves and the common part of the chain. Level 1
    // gives one hero, hence a single 1502.
    EXPECT_EQ(launchCmds(), (std::vector<int>{2003, 2004, 2053, 2056, 1098, 2002, 1502}));
    EXPECT_EQ(ids(received(2053), "bid"), (std::vector<long long>{boss->id}));
    EXPECT_EQ(ids(received(2056), "id"), (std::vector<long long>{boss->id}));
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), eWorldBossBattleType);
    EXPECT_FLOAT_EQ(BattleEngine::getInstance()->getDamageAdditionPercent(), 0.25f);
    // The boss's time left counts down with the frames since its trend was taken.
    EXPECT_GT(BBossManager::getInstance()->getBossRemainTime(), 0.0f);
    // The tolerance of 1 leaves room for the frames stepped between the trend reply and this
    // check.
    EXPECT_NEAR(BBossManager::getInstance()->getBossRemainTime(), static_cast<float>(boss->timeLeft), 1.0f);
    // The battle starts from the hit points the boss has left; its row keeps the maximum.
    const BBossInfo* row = BBossManager::getInstance()->getBossInfo();
    ASSERT_NE(row, nullptr);
    EXPECT_NE(boss->hp, 777);
    EXPECT_EQ(row->curHp, boss->hp);
    EXPECT_GE(row->hp, row->curHp);
}

TEST_F(LaunchTest, ABossChainWithoutACurrentBossOrAStrayHeroDetailLaunchesNothing) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}));
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    WorldBossManager::getInstance()->setCurWorldBoss(nullptr);
    for (int cmd : {2053, 2056}) home->responseEvent_Battle_BOSS(cmd, json(R"({"result": 0})"));
    // No launch is waiting here, so the detail must not pull the count below 0.
    home->responseEvent_Battle_PVE(1502, json(R"({"result": 0, "hid": 1})"));
    EXPECT_EQ(home->getWaitHeroInfoNum(), 0);
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_TRUE(launchCmds().empty());
    EXPECT_FALSE(switched());
}

TEST_F(LaunchTest, LevelInfoLoadsTheEnemySideBeforeTheLevelDialogShows) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}));
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    std::vector<Dialog*> refreshed;
    HomeBattleLaunch::setLevelDialogRefresh([&](Dialog* d) { refreshed.push_back(d); });
    // Starts from the pieces set in SetUp and adds two recorders, so the ones already there stay
    // in place; the changed set takes effect once it is handed back.
    HomeBattleLaunch::BattleSide side = HomeBattleLaunch::battleSide();
    side.initEnemyBSoldierInfos_PVE = [this](const Json::Value&) { battle.push_back("enemy soldiers"); };
    side.initBattleBuildingInfosForPVE = [this](int group, const Json::Value&) {
        battle.push_back("buildings " + std::to_string(group));
    };
    HomeBattleLaunch::setBattleSide(side);
    // The failed reply carries a cost as well, yet it must neither load a battle side nor open the
    // dialog.
    home->responseEvent_PVE(2001, json(R"({"result": -5, "costPower": 9})"));
    EXPECT_EQ(curDialog(), "");
    EXPECT_TRUE(battle.empty());
    home->responseEvent_PVE(2001, json(R"({"result": 0, "costPower": 6, "heroList": [
        {"type": 0, "quality": 1, "level": 1}, {"type": 1, "quality": 2, "level": 3}]})"));
    EXPECT_EQ(PVEManager::getInstance()->getPVE_costPower(), 6);
    // The level's heroes go into group 1, the enemy side, in the order of heroList: index 1 is the
    // second entry, with level 3.
    ASSERT_EQ(BHerosManager::getInstance()->getBattleHeroSizeByType(1), 2);
    EXPECT_EQ(BHerosManager::getInstance()->getBattleHeroInfoByIndex(1, 1)->level, 3);
    EXPECT_EQ(battle, (std::vector<std::string>{"enemy soldiers", "buildings 1"}));
    EXPECT_EQ(curDialog(), kPVEInfoDialogName);
    // Exactly one refresh, and for the dialog that is now showing.
    EXPECT_EQ(refreshed, (std::vector<Dialog*>{home->getCurDialog()}));
}

}  // namespace
}  // namespace launch
