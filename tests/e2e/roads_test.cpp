// The roads that ./run.sh plays, run by the host against the development server: waits in the
// input script, and a campaign battle from the home screen, fought to a win that the transcript
// tells, and back home for a new player (who first finishes the home part of the tutorial) and
// for the same player returning.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "InputScript.h"
#include "Views/Supports/Scene.h"

namespace {

using namespace e2e;

TEST(HostInputScript, WaitsTakeTheirTextAndTimeOutAndDragsTheirEnds) {
    const host::InputScript ok = host::InputScript::parse(
        "1 wait-scene HomeScene 30\n"
        "2 wait-line? dialog shown: X 2.5\n"
        "3 wait-node PveInfoPlay 4\n"
        "4 drag 1 2 3 4\n"
        "5 tap-highlight\n");
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    ASSERT_EQ(ok.actions.size(), 5u);
    EXPECT_EQ(ok.actions[0].node, "HomeScene");
    EXPECT_FALSE(ok.actions[0].optional);
    EXPECT_DOUBLE_EQ(ok.actions[0].timeout, 30);
    EXPECT_EQ(ok.actions[1].verb, "wait-line");
    EXPECT_EQ(ok.actions[1].node, "dialog shown: X");
    EXPECT_TRUE(ok.actions[1].optional);
    EXPECT_DOUBLE_EQ(ok.actions[1].timeout, 2.5);
    EXPECT_TRUE(host::isWait(ok.actions[2]));
    EXPECT_FLOAT_EQ(ok.actions[3].toY, 4);
    EXPECT_FALSE(host::isWait(ok.actions[4]));
    for (const char* bad : {"1 wait-node PveInfoPlay\n", "1 wait-node 5\n", "1 wait-scene Home 0\n",
                            "1 wait-node Two Words 3\n", "1 wait-scene Home soon\n", "1 drag 1 2 3\n"})
        EXPECT_NE(host::InputScript::parse(bad).error.find("is missing its arguments"), std::string::npos)
            << bad;
    EXPECT_EQ(host::InputScript::parse("1 wait-for X 3\n").error, "line 1: unknown action \"wait-for\"");
    EXPECT_NE(host::InputScript::parse("1 skip-if-scene HomeScene\n").error.find("is missing its arguments"),
              std::string::npos);
    EXPECT_NE(host::InputScript::parse("1 label\n").error.find("is missing its arguments"),
              std::string::npos);
}

TEST_F(HostRunTest, ASkipOnTheNamedSceneGoesToItsLabelAndOnAnyOtherSceneGoesOn) {
    // The splash scene runs at the start; the skip on it leaves out the first tap and the wait.
    std::ofstream(dir / "road.txt") << "0.1 skip-if-scene NoSuchScene there\n0.2 tap 1 1\n"
                                       "0.3 skip-if-scene SplashScene there\n0.4 tap 2 2\n"
                                       "0.5 wait-node NoSuchNode 60\n5.0 label there\n5.5 tap 3 3\n";
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    const host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    EXPECT_EQ(
        firstMissingInOrder(r.transcript, {"input: tap at (1, 1)", "input: on SplashScene, skipping to there",
                                           "input: tap at (3, 3)"}),
        "")
        << printed;
    EXPECT_FALSE(hasLine(r.transcript, "input: tap at (2, 2)")) << printed;
    // Times after the label count from the skip: the last tap came half a second after it.
    EXPECT_LT(r.seconds, 2.0) << printed;
}

// In the background the clock stands still and the script plays on its own; a skip steers it
// there too.
TEST_F(HostRunTest, ASkipInTheBackgroundGoesToItsLabel) {
    std::ofstream(dir / "road.txt") << "0.2 background\n0.3 skip-if-scene SplashScene back\n0.4 tap 2 2\n"
                                       "2.0 label back\n2.0 foreground\n2.5 tap 3 3\n";
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    const host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    EXPECT_EQ(firstMissingInOrder(r.transcript,
                                  {"app: entered the background", "input: on SplashScene, skipping to back",
                                   "app: back in the foreground", "input: tap at (3, 3)"}),
              "")
        << printed;
    EXPECT_FALSE(hasLine(r.transcript, "input: tap at (2, 2)")) << printed;
}

// A road asks for a picture where no new dialog shows (a tab of one): named as asked, made safe
// for a file name.
TEST_F(HostRunTest, ASnapshotActionPicturesTheScreenUnderItsName) {
    EXPECT_NE(host::InputScript::parse("1 snapshot\n").error.find("is missing its arguments"),
              std::string::npos);
    std::ofstream(dir / "road.txt") << "1.0 snapshot army/top\n1.5 tap 1 1\n";
    options.scriptPath = (dir / "road.txt").string();
    options.snapshotDir = (dir / "shots").string();
    options.untilScriptEnd = true;
    const host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    EXPECT_TRUE(hasLine(r.transcript, "input: snapshot army-top")) << printed;
    const auto shot = std::find_if(r.snapshots.begin(), r.snapshots.end(), [](const std::string& name) {
        return name.find("-army-top.svg") != std::string::npos;
    });
    ASSERT_NE(shot, r.snapshots.end()) << printed;
    EXPECT_EQ(readFile(dir / "shots" / *shot).rfind("<svg", 0), 0u);
}

TEST_F(HostRunTest, AnOptionalWaitGoesOnAndAHardOneEndsTheRun) {
    std::ofstream(dir / "road.txt")
        << "0.5 wait-scene? NoSuchScene 1\n1.0 tap 1 1\n1.0 wait-node NoSuchNode 2\n";
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    const host::HostResult r = run();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.stopReason, "input script line 3: wait-node NoSuchNode timed out after 2.00 s") << printed;
    // The tap came once the optional wait gave up, half a second of play after it; the hard wait
    // started then and ran its two seconds.
    EXPECT_EQ(firstMissingInOrder(r.transcript, {"input: wait-scene NoSuchScene not met in 1.00 s, going on",
                                                 "input: tap at (1, 1)"}),
              "")
        << printed;
    EXPECT_NEAR(r.seconds, 4.0, 0.05);
}

TEST_F(HostRunTest, CampaignRoadWinsItsBattleByFightingAndGoesBackHomeForANewAndAReturningPlayer) {
    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt") << readFile(roads + "campaign.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 600;
    const std::vector<std::string> campaign = {
        "input: tap on HudCampaignButton",
        "dialog shown: PVEInfoDialog",
        "input: tap on PveInfoPlay",
        "dialog shown: HomeBattleConfigDialog.cpp",
        "wire: -> cmd 2003",
        "input: tap on BattleConfigStart",
        "wire: -> cmd 2004",
        "wire: -> cmd 1502",
        "scene: BattleTransferScene",
        "scene: BattleScene",
        "battle: campaign level 0 begins | ours: 1 heroes, 0 soldiers | "
        "theirs: 1 heroes, 2 soldiers, camp 300 HP",
        "battle: 5 s | ours: 1 heroes,",
        "wire: -> cmd 2010",
        "battle: ends after",
        "dialog shown: BattleResultDialog",
        "battle result: won, 3 stars",
        "input: tap on BattleResultReturn",
        "scene: LoginScene",
        "scene: HomeScene",
        "input: wait-scene HomeScene after"};

    // A new player: the camp, then the home part of the tutorial (the main camp's upgrade ends it).
    host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    std::vector<std::string> first = {"dialog shown: LoginCampDialog", "scene: HomeScene",
                                      "tutorial: highlight (", "wire: -> cmd 1006",
                                      "tutorial: highlight closed"};
    first.insert(first.end(), campaign.begin(), campaign.end());
    EXPECT_EQ(firstMissingInOrder(r.transcript, first), "") << printed;
    EXPECT_EQ(server.received(2010).size(), 1u);
    const Json::Value player =
        server.call("world_player", {{"name", server.received(1, "login")[0]["message"]["name"]}});
    EXPECT_EQ(player["player"]["guide_step"].asInt(), 8) << player;

    // The same player again: straight home, no tutorial, the same battle.
    server.clearRecords();
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    EXPECT_FALSE(hasLine(r.transcript, "dialog shown: LoginCampDialog"));
    EXPECT_FALSE(hasLine(r.transcript, "] tutorial: highlight (")) << printed;
    EXPECT_EQ(firstMissingInOrder(r.transcript, campaign), "") << printed;
    EXPECT_EQ(server.received(2010).size(), 1u);
}

}  // namespace

namespace {

// A new account from the story through the scripted first battle and the home part of the
// tutorial to the campaign, against a server that starts new accounts at the first step.
TEST_F(HostRunTest, ANewAccountPlaysTheWholeTutorialThenTheCampaign) {
    DevServer fresh;
    ASSERT_TRUE(fresh.ok()) << fresh.error();
    Json::Value config;
    {
        std::ifstream in(options.configPath);
        Json::CharReaderBuilder reader;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(reader, in, &config, &errors)) << errors;
    }
    config["loginServer"]["port"] = fresh.loginPort();
    std::ofstream(options.configPath) << Json::writeString(Json::StreamWriterBuilder(), config);

    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "tutorial.txt") << readFile(roads + "campaign.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 600;
    host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    EXPECT_EQ(
        firstMissingInOrder(
            r.transcript,
            {"dialog shown: LoginCampDialog", "scene: BattleTransferScene", "scene: BattleScene",
             "battle: the scripted first battle begins", "input: drag from", "tutorial: highlight closed",
             "input: tap on the tutorial's highlight at (884, 76)",
             "input: tap on the tutorial's highlight at (71, 76)", "wire: -> cmd 1010", "scene: LoginScene",
             "scene: HomeScene", "wire: -> cmd 1006", "input: tap on HudCampaignButton", "wire: -> cmd 2010",
             "dialog shown: BattleResultDialog", "battle result: won", "scene: HomeScene"}),
        "")
        << printed;
    // The scripted battle reports only the next step; the campaign battle its one result.
    EXPECT_TRUE(fresh.received(2009).empty());
    EXPECT_EQ(fresh.received(2010).size(), 1u);
    const Json::Value player =
        fresh.call("world_player", {{"name", fresh.received(1, "login")[0]["message"]["name"]}});
    EXPECT_EQ(player["player"]["guide_step"].asInt(), 8) << player;

    // The same player again: home, and the road skips the tutorial to the campaign.
    fresh.clearRecords();
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    EXPECT_EQ(
        firstMissingInOrder(r.transcript, {"scene: HomeScene", "input: on HomeScene, skipping to campaign",
                                           "input: tap on HudCampaignButton", "wire: -> cmd 2010",
                                           "dialog shown: BattleResultDialog", "scene: HomeScene"}),
        "")
        << printed;
    EXPECT_FALSE(hasLine(r.transcript, "input: the tutorial highlights nothing")) << printed;
    EXPECT_EQ(fresh.received(2010).size(), 1u);
}

// With pictures asked for, each dialog is pictured once its pop-in has played, not only each scene.
TEST_F(HostRunTest, DialogsArePicturedOnceTheyHavePoppedIn) {
    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.snapshotDir = (dir / "shots").string();
    options.untilScene = "HomeScene";
    options.seconds = 120;
    const host::HostResult r = run();
    ASSERT_EQ(r.lastScene, "HomeScene") << printed;
    ASSERT_TRUE(hasLine(r.transcript, "dialog shown: LoginCampDialog")) << printed;
    const auto shot = std::find_if(r.snapshots.begin(), r.snapshots.end(), [](const std::string& name) {
        return name.find("-LoginCampDialog.svg") != std::string::npos;
    });
    ASSERT_NE(shot, r.snapshots.end()) << printed;
    EXPECT_NE(readFile(dir / "shots" / *shot).find("LoginCampDialog"), std::string::npos);
}

// After the campaign, the sign-in calendar signs today and its reward comes, a gift code of the
// server's world is redeemed, and the first-purchase offer answers its pay button; the same player
// returning on the same server day finds the sign done and the code used.
TEST_F(HostRunTest, ActivitiesRoadSignsRedeemsAndShowsTheFirstPurchaseForANewAndAReturningPlayer) {
    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt") << readFile(roads + "campaign.txt")
                                    << readFile(roads + "activities2.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 600;
    const std::vector<std::string> opening = {
        "input: tap on HudSignInButton", "dialog shown: ActivitySignInDialog", "input: tap on SignInSign"};
    const std::vector<std::string> offer = {"input: tap on HudFirstPayButton", "wire: -> cmd 1099",
                                            "dialog shown: ActivityFirstPayDialog",
                                            "input: tap on FirstPayPay", "box:  | "};

    host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    std::vector<std::string> first = opening;
    for (const char* line : {"wire: -> cmd 1111", "wire: <- cmd 1111 result 0", "input: tap on ResourceGet",
                             "dialog shown: ActivityCodeDialog", "wire: -> cmd 1121",
                             "wire: <- cmd 1121 result 0", "input: tap on ResourceGet"})
        first.push_back(line);
    first.insert(first.end(), offer.begin(), offer.end());
    EXPECT_EQ(firstMissingInOrder(r.transcript, first), "") << printed;

    server.clearRecords();
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    std::vector<std::string> again = opening;
    for (const char* line : {"dialog shown: ActivityCodeDialog", "wire: <- cmd 1121 result -111", "box: "})
        again.push_back(line);
    again.insert(again.end(), offer.begin(), offer.end());
    EXPECT_EQ(firstMissingInOrder(r.transcript, again), "") << printed;
    EXPECT_TRUE(server.received(1111).empty()) << "the sign button is off once signed today";
}

}  // namespace

namespace {

// The fighting value the HUD shows on its last line before `upTo` that names one (-1: none).
int hudFightingBefore(const std::vector<std::string>& lines, size_t upTo) {
    int value = -1;
    for (size_t i = 0; i < upTo && i < lines.size(); ++i) {
        const size_t at = lines[i].find("| fighting value ");
        if (lines[i].find("] hud: ") != std::string::npos && at != std::string::npos)
            value = std::atoi(lines[i].c_str() + at + 17);
    }
    return value;
}

size_t indexOf(const std::vector<std::string>& lines, const std::string& fragment, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(fragment) != std::string::npos) return i;
    return lines.size();
}

// After the campaign the heroes road: the hero house's roster, the first hero presented to a new
// player, its information dialog with two trainings, skill points and a skill; for the same
// player returning an hour later the same dialogs without the presentation.
TEST_F(HostRunTest, HeroesRoadTrainsAndRaisesTheFirstHeroForANewAndAReturningPlayer) {
    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt") << readFile(roads + "campaign.txt")
                                    << readFile(roads + "heroes.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 600;
    const std::vector<std::string> opening = {"battle result: won", "scene: HomeScene",
                                              "input: tap on HomeBuilding9", "dialog shown: HeroListDialog"};
    const std::vector<std::string> info = {"input: tap on HeroCard0",
                                           "dialog shown: HeroInfoDialog",
                                           "wire: -> cmd 1503",
                                           "wire: -> cmd 1503",
                                           "input: tap on HeroAddSkillPoint",
                                           "box: ",
                                           "input: tap on InfoBoxOk",
                                           "wire: -> cmd 1512",
                                           "box closed"};
    const std::vector<std::string> closing = {"input: tap on HeroInfoBack", "dialog shown: HeroListDialog",
                                              "input: tap on HeroListClose", "dialog closed: HeroListDialog"};
    host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    // The skill's limit notice (the run's texts are gone with it).
    const std::string limit = "notice: ";
    std::vector<std::string> first = opening;
    for (const char* line :
         {"panel shown: UnlockHeroDialog", "input: tap on UnlockHeroClose", "panel closed: UnlockHeroDialog"})
        first.push_back(line);
    first.insert(first.end(), info.begin(), info.begin() + 4);
    // The second training raises the level: the detail, then the skill and its limit.
    for (const char* line : {"wire: -> cmd 1502", "wire: <- cmd 1502", "input: tap on HeroAddSkillPoint",
                             "wire: -> cmd 1512", "wire: -> cmd 1511", "wire: <- cmd 1511"})
        first.push_back(line);
    first.push_back(limit);
    first.insert(first.end(), closing.begin(), closing.end());
    EXPECT_EQ(firstMissingInOrder(r.transcript, first), "") << printed;
    EXPECT_EQ(server.received(1506).size(), 1u);
    EXPECT_EQ(server.received(1503).size(), 2u);
    EXPECT_EQ(server.received(1511).size(), 1u);
    // The HUD's fighting value follows the new level and the raised skill.
    const size_t roster = indexOf(r.transcript, "dialog shown: HeroListDialog");
    const size_t detail = indexOf(r.transcript, "wire: <- cmd 1502", roster);
    const size_t skill = indexOf(r.transcript, "wire: <- cmd 1511", roster);
    ASSERT_LT(skill, r.transcript.size()) << printed;
    const int before = hudFightingBefore(r.transcript, detail);
    const int levelled = hudFightingBefore(r.transcript, skill);
    EXPECT_GT(before, 0) << printed;
    EXPECT_GT(levelled, before) << printed;
    EXPECT_GT(hudFightingBefore(r.transcript, r.transcript.size()), levelled) << printed;

    // An hour later the cool-down is gone: the same player trains twice again; nothing is presented
    // and the skill, at the hero's level, shows its limit at once.
    server.clearRecords();
    server.call("clock", {{"advance", 3600 * 1000}});
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    std::vector<std::string> again = opening;
    again.insert(again.end(), info.begin(), info.end());
    again.push_back(limit);
    again.insert(again.end(), closing.begin(), closing.end());
    EXPECT_EQ(firstMissingInOrder(r.transcript, again), "") << printed;
    EXPECT_TRUE(server.received(1506).empty());
    EXPECT_FALSE(hasLine(r.transcript, "panel shown: UnlockHeroDialog")) << printed;
    EXPECT_EQ(server.received(1503).size(), 2u);
    EXPECT_TRUE(server.received(1511).empty());
}

// After the reports road the world-boss road, the neighbourhood fighting the boss that has just
// appeared: the list, the boss dialog with a hearten bought through the box, the boss battle to its
// result and home to the list again, the ranking with the neighbours' and the player's damage;
// for a new player and for the same player returning the next day, when the boss appears anew.
TEST_F(HostRunTest, BossRoadHeartensFightsTheBossAndShowsItsRankingForANewAndAReturningPlayer) {
    DevServer world{DevServer::Options{"", {"--new-account-guide-step", "2", "--neighbours", "3"}}};
    ASSERT_TRUE(world.ok()) << world.error();
    {
        Json::Value config;
        std::ifstream in(dir / "host.json");
        Json::CharReaderBuilder reader;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(reader, in, &config, &errors)) << errors;
        config["loginServer"]["port"] = world.loginPort();
        in.close();
        std::ofstream(dir / "host.json") << Json::writeString(Json::StreamWriterBuilder(), config);
    }
    constexpr long long kDay = 24LL * 3600 * 1000;
    // Just after the first boss's appearance of a server day (12:00).
    long long start = 200 * kDay + 12 * 3600 * 1000;
    world.call("clock", {{"set", Json::Int64(start + 1000)}});
    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    // In place of the campaign, heroes and reports roads: the home part of the tutorial, the day's
    // login reward, and the activity menu opened as the reports road leaves it.
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt")
                                    << "9.0 wait-scene HomeScene 60\n9.0 wait-line? tutorial: highlight ( 3\n"
                                       "9.5 tap-highlight\n9.5 wait-line? tutorial: highlight ( 3\n"
                                       "10.0 tap-highlight\n10.5 tap-highlight\n"
                                       "10.5 wait-line? tutorial: highlight ( 5\n11.0 tap-highlight\n"
                                       "11.0 wait-line? tutorial: highlight closed 3\n"
                                       "12.0 wait-node? ActivityClaim 3\n12.0 tap-node ActivityClaim\n"
                                       "12.0 wait-node? ResourceGet 3\n12.4 tap-node ResourceGet\n"
                                       "12.7 tap-node ActivityClose\n13.5 tap-node HudActivityToggle\n"
                                    << readFile(roads + "boss.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 600;
    const std::vector<std::string> road = {"input: tap on HudWorldBossButton",
                                           "wire: -> cmd 2050",
                                           "wire: -> cmd 2056",
                                           "wire: -> cmd 2057",
                                           "dialog shown: WorldBossDialog",
                                           "input: tap on WorldBossEnter",
                                           "dialog shown: WorldBossNameDialog",
                                           "wire: <- cmd 2054 result 0",
                                           "input: tap on WorldBossHearten",
                                           "box: ",
                                           "input: tap on InfoBoxOk",
                                           "wire: <- cmd 2051 result 0",
                                           "input: tap on WorldBossAttack",
                                           "dialog shown: HomeBattleConfigDialog.cpp",
                                           "input: tap on BattleConfigStart",
                                           "wire: <- cmd 2053 result 0",
                                           "scene: BattleScene",
                                           "wire: <- cmd 2055 result 0",
                                           "input: tap on BattleResultReturn",
                                           "scene: HomeScene",
                                           "dialog shown: WorldBossDialog",
                                           "input: tap on WorldBossRank",
                                           "dialog shown: WorldBossRankDialog",
                                           "input: tap on WorldBossRankBack",
                                           "dialog shown: WorldBossDialog",
                                           "input: tap on WorldBossDialogClose",
                                           "dialog closed: WorldBossDialog"};
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE(visit == 0 ? "new player" : "returning player");
        const host::HostResult r = run();
        ASSERT_EQ(r.stopReason, "input script played") << printed;
        EXPECT_EQ(firstMissingInOrder(r.transcript, road), "") << printed;
        // The world judged the hearten and counted the battle's damage beside the three neighbours'
        // (the rows the ranking is drawn from).
        Json::Value where(Json::objectValue);
        where["start"] = Json::Int64(start);
        Json::Value args(Json::objectValue);
        args["table"] = "boss_players";
        args["where"] = where;
        const Json::Value rows = world.call("world_rows", args)["rows"];
        std::size_t neighbours = 0;
        bool mine = false;
        for (const Json::Value& row : rows) {
            if (row["hearten"].asInt() == 1 && row["hurt"].asInt() > 0) mine = true;
            if (row["hearten"].asInt() == 0 && row["hurt"].asInt() > 0) ++neighbours;
        }
        EXPECT_TRUE(mine) << Json::writeString(Json::StreamWriterBuilder(), rows);
        EXPECT_EQ(neighbours, 3u);

        // The next day the boss appears anew.
        world.clearRecords();
        start += kDay;
        world.call("clock", {{"set", Json::Int64(start + 1000)}});
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
    }
}

}  // namespace

namespace {

// After the heroes road the equipment road (the weapons factory built, its first weapon bought, put
// on and upgraded) and the troops road (a house, a barracks and an institute built, production, the
// soldier sheet, a research sped up), for a new player and the same player returning.
TEST_F(HostRunTest, EquipmentAndTroopsRoadsBuildTheirBuildingsAndUseThemForANewAndAReturningPlayer) {
    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt") << readFile(roads + "campaign.txt")
                                    << readFile(roads + "heroes.txt") << readFile(roads + "equipment.txt")
                                    << readFile(roads + "troops.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 900;
    const std::vector<std::string> equipment = {
        "input: tap on HomeBuilding10", "dialog shown: HomeBuildingInfoDialog_new",
        "input: tap on BuildingUse",    "dialog shown: HomeEquipDialog",
        "input: tap on EquipClose",     "dialog closed: HomeEquipDialog"};
    const std::vector<std::string> troops = {"input: tap on BuildingUse",
                                             "dialog shown: HomeSoldierProductInfoDialog",
                                             "wire: <- cmd 1027",
                                             "input: tap on SoldierProductInfo0",
                                             "dialog shown: SoldiersInfoDialog",
                                             "input: tap on SoldiersInfoReturn",
                                             "wire: -> cmd 1022",
                                             "wire: -> cmd 1027",
                                             "dialog shown: HomeSoldierProductInfoDialog",
                                             "dialog closed: HomeSoldierProductInfoDialog",
                                             "input: tap on HomeBuilding7",
                                             "wire: -> cmd 1022",
                                             "dialog shown: SoldiersInstituteDialog",
                                             "wire: <- cmd 1026 result 0",
                                             "input: tap on SoldiersInstituteSpeedUp",
                                             "box: ",
                                             "wire: <- cmd 1024 result 0",
                                             "wire: -> cmd 1022",
                                             "dialog shown: SoldiersInfoDialog",
                                             "dialog shown: SoldiersInstituteDialog",
                                             "dialog closed: SoldiersInstituteDialog"};
    auto built = [&](int type) {
        const Json::Value world =
            server.call("world_player", {{"name", server.received(1, "login")[0]["message"]["name"]}});
        for (const Json::Value& b : world["buildings"])
            if (b["type"].asInt() == type && b["level"].asInt() > 0) return true;
        return false;
    };
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            server.clearRecords();
            server.call("clock", {{"advance", 3600 * 1000}});
            Singleton<ZQSocketManager>::release();
            ResetRegistry::resetAll();
        }
        const host::HostResult r = run();
        ASSERT_EQ(r.stopReason, "input script played") << printed;
        std::vector<std::string> lines = equipment;
        if (round == 0) {
            // A new player builds each building: create (through the offer where the gold is
            // short; the day's login reward may have paid for it), speed-up through its box.
            lines = {"input: tap on HomeBuilding10", "wire: <- cmd 1006 result 0",
                     "box: ", "wire: <- cmd 1007 result 0"};
            lines.insert(lines.end(), equipment.begin() + 1, equipment.end());
        }
        // A returning player's next research level asks more of the institute: its start may be
        // refused, and the road then goes on to the sheet.
        if (round == 0) {
            // Foot soldiers queued (the offer first where the gold is short), one cancelled, the
            // rest sped up through the box.
            lines.insert(lines.end(), troops.begin(), troops.begin() + 3);
            for (const char* line :
                 {"input: tap on SoldierProductCell0", "wire: <- cmd 1028 result 0",
                  "input: tap on SoldierProductQueue0", "wire: <- cmd 1029 result 0",
                  "input: tap on SoldierProductSpeedUp", "box: ", "wire: <- cmd 1030 result 0"})
                lines.push_back(line);
            lines.insert(lines.end(), troops.begin() + 3, troops.end());
        } else
            lines.insert(lines.end(), troops.begin(), troops.begin() + 13);
        EXPECT_EQ(firstMissingInOrder(r.transcript, lines), "") << "round " << round << "\n" << printed;
        // Bought once: at once, or refused for the gold and bought after the offer.
        if (round == 0) {
            EXPECT_GE(server.received(1046).size(), 1u);
            EXPECT_LE(server.received(1046).size(), 2u);
        } else {
            EXPECT_TRUE(server.received(1046).empty());
        }
        EXPECT_EQ(server.received(1047).size(), round == 0 ? 1u : 0u);
        // A returning player's buy button upgrades the weapon it owns already.
        EXPECT_GE(server.received(1049).size(), round == 0 ? 2u : 1u) << "the upgrade, through the offer";
        if (round == 0) {
            EXPECT_GE(server.received(1006).size(), 4u);
        } else {
            EXPECT_TRUE(server.received(1006).empty());
        }
        for (int type : {1, 6, 7, 10}) EXPECT_TRUE(built(type)) << "type " << type;
        // The HUD's fighting value rises by the weapon once the dialog closes.
        const size_t opened = indexOf(r.transcript, "dialog shown: HomeEquipDialog");
        const size_t closed = indexOf(r.transcript, "dialog closed: HomeEquipDialog", opened);
        ASSERT_LT(closed, r.transcript.size()) << printed;
        if (round == 0) {
            EXPECT_GT(hudFightingBefore(r.transcript, closed + 3), hudFightingBefore(r.transcript, opened));
        }
    }
}

// After the reports road the armies road: the army camp built where it is missing, the
// neighbour's open army joined from the recommended list and left again; then the activities
// road: the day's quiz answered to its finished box. For the same player a day later the camp
// stands and the next day's quiz is played again.
TEST_F(HostRunTest, ArmiesAndActivitiesRoadsJoinTheNeighboursArmyAndPlayTheQuizForANewAndAReturningPlayer) {
    DevServer world{DevServer::Options{"", {"--new-account-guide-step", "2", "--neighbours", "4"}}};
    ASSERT_TRUE(world.ok()) << world.error();
    Json::Value config;
    {
        std::ifstream in(options.configPath);
        Json::CharReaderBuilder reader;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(reader, in, &config, &errors)) << errors;
    }
    config["loginServer"]["port"] = world.loginPort();
    std::ofstream(options.configPath) << Json::writeString(Json::StreamWriterBuilder(), config);

    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt") << readFile(roads + "campaign.txt")
                                    << readFile(roads + "heroes.txt") << readFile(roads + "reports.txt")
                                    << readFile(roads + "armies.txt") << readFile(roads + "activities.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 900;
    const std::vector<std::string> build = {
        "input: tap on HomeBuilding8",  "dialog shown: HomeBuildingInfoDialog_new",
        "input: tap on BuildingCreate", "wire: <- cmd 1006 result 0",
        "input: tap on BuildingSpeed",  "box: ",
        "wire: <- cmd 1007 result 0"};
    // Joined: the ranking, the search, the welfare page with a donation and the day's claim; the
    // camp's support dialog with a neighbour's request, the player's own; then the leave.
    const std::vector<std::string> armies = {"input: tap on BuildingUse",
                                             "dialog shown: ArmyDialog",
                                             "wire: <- cmd 1080 result 0",
                                             "input: tap on ArmyJoinRow0",
                                             "wire: <- cmd 1079 result 0",
                                             "input: tap on ArmyJoinButton",
                                             "wire: <- cmd 1081 result 0",
                                             "wire: <- cmd 1079 result 0",
                                             "input: tap on ArmyTab2",
                                             "wire: <- cmd 1090 result 0",
                                             "input: tap on ArmyTab3",
                                             "characters typed into ArmySearchName",
                                             "input: tap on ArmySearchButton",
                                             "wire: <- cmd 1091 result 0",
                                             "input: tap on ArmyTab6",
                                             "wire: <- cmd 1087 result 0",
                                             "input: tap on ArmyWelfareDonate",
                                             "input: tap on DonateSubmit",
                                             "wire: <- cmd 1088 result 0",
                                             "box: ",
                                             "input: tap on ArmyWelfareDaily",
                                             "wire: <- cmd 1089 result 0",
                                             "box: ",
                                             "dialog closed: ArmyDialog",
                                             "input: tap on BuildingSupport",
                                             "wire: <- cmd 1093 result 0",
                                             "wire: <- cmd 1098 result 0",
                                             "input: tap on ArmySupportGive",
                                             "input: tap on ArmySupportPickerClose",
                                             "input: tap on ArmySupportAsk",
                                             "wire: <- cmd 1092 result 0",
                                             "wire: <- cmd 1096 result 0",
                                             "dialog closed: ArmySupportDialog",
                                             "input: tap on BuildingUse",
                                             "dialog shown: ArmyDialog",
                                             "input: tap on ArmyLeave",
                                             "box: ",
                                             "input: tap on InfoBoxOk",
                                             "wire: <- cmd 1082 result 0",
                                             "dialog closed: ArmyDialog"};
    // Before them the reports road: the neighbour's raid during the campaign battle as a defence
    // report, its revenge naming that neighbour, and the ranking.
    const std::vector<std::string> reports = {
        "input: tap on HudReportButton",  "dialog shown: HomeBattleReportDialog",
        "input: tap on ReportRevenge",    "wire: <- cmd 2012 result 0",
        "wire: <- cmd 2007 result 0",     "dialog shown: HomePvpBattleConfigDialog",
        "input: tap on HudRankButton",    "wire: <- cmd 1057 result 0",
        "dialog shown: HomeRankingDialog"};
    std::vector<std::string> quiz = {
        "input: tap on HudActivityButton", "dialog shown: ActivityDialog",
        "input: tap on ActivityTab2",      "input: tap on ActivityQuizStart",
        "wire: <- cmd 1119 result 0",      "dialog shown: ActivityAnswerDialog.cpp"};
    for (int i = 0; i < 4; ++i)
        for (const char* line : {"wire: <- cmd 1120 result 0", "wire: <- cmd 1119 result 0"})
            quiz.push_back(line);
    for (const char* line : {"wire: <- cmd 1120 result 0", "box: ", "input: tap on InfoBoxOk",
                             "dialog closed: ActivityAnswerDialog.cpp"})
        quiz.push_back(line);
    // The neighbour's army the road joins, its leader a neighbour, and the player out of it again.
    auto check = [&](const Json::Value& player) {
        const std::vector<Json::Value> joins = world.received(1081);
        ASSERT_EQ(joins.size(), 1u);
        const long long parid = joins[0]["message"]["parid"].asInt64();
        EXPECT_GT(parid, 1LL << 31);
        const Json::Value armies = world.call("world_rows", {{"table", "armies"}});
        const Json::Value rows = armies["rows"];
        bool found = false;
        for (const Json::Value& army : rows)
            if (army["id"].asInt64() == parid) {
                found = true;
                EXPECT_NE(army["leader"].asInt64(), player["uid"].asInt64());
            }
        EXPECT_TRUE(found) << armies;
        Json::Value where;
        where["uid"] = player["uid"];
        const Json::Value mine = world.call("world_rows", {{"table", "army_members"}, {"where", where}});
        EXPECT_TRUE(mine["rows"].empty()) << mine;
        EXPECT_FALSE(world.received(1097).empty());
        EXPECT_EQ(world.received(1082).size(), 1u);
        EXPECT_EQ(world.received(1120).size(), 5u);
        // The search named the neighbour's army; the player's own request left with it.
        const std::vector<Json::Value> searches = world.received(1091);
        ASSERT_EQ(searches.size(), 1u);
        EXPECT_EQ(searches[0]["message"]["name"].asString(), "Riverguard");
        EXPECT_EQ(world.received(1092).size(), 1u);
        Json::Value key;
        key["key"] = "army_support:" + std::to_string(player["uid"].asInt64());
        EXPECT_TRUE(world.call("world_rows", {{"table", "meta"}, {"where", key}})["rows"].empty());
    };
    // The neighbours' open requests as the world holds them: requester, housing given.
    auto requests = [&] {
        std::map<long long, int> out;
        const Json::Value meta = world.call("world_rows", {{"table", "meta"}});
        for (const Json::Value& row : meta["rows"]) {
            const std::string k = row["key"].asString();
            if (k.rfind("army_support:", 0) != 0) continue;
            Json::Value req;
            std::istringstream in(row["value"].asString());
            Json::CharReaderBuilder reader;
            std::string errors;
            if (Json::parseFromStream(reader, in, &req, &errors))
                out[std::stoll(k.substr(13))] = req["populace"].asInt();
        }
        return out;
    };

    host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    // Its replies may come in the frame the dialog shows, before the transcript notes it.
    EXPECT_TRUE(hasLine(r.transcript, "dialog shown: ArmySupportDialog")) << printed;
    std::vector<std::string> first = reports;
    first.insert(first.end(), build.begin(), build.end());
    first.insert(first.end(), armies.begin(), armies.end());
    first.insert(first.end(), quiz.begin(), quiz.end());
    EXPECT_EQ(firstMissingInOrder(r.transcript, first), "") << printed;
    const std::string name = world.received(1, "login")[0]["message"]["name"].asString();
    Json::Value player = world.call("world_player", {{"name", name}});
    int camp = 0;
    for (const Json::Value& b : player["buildings"])
        if (b["type"].asInt() == 8) camp = std::max(camp, b["level"].asInt());
    EXPECT_EQ(camp, 1) << player;
    check(player);
    // Without a soldier of its own the player's picker stays grey: nothing given.
    EXPECT_TRUE(world.received(1094).empty());
    const std::map<long long, int> asked = requests();
    EXPECT_FALSE(asked.empty());
    for (const auto& [who, given] : asked) EXPECT_EQ(given, 0) << who;

    // A day later, with soldiers trained: the camp stands, so the road goes straight to its use
    // button; the neighbour's army is joined again, one soldier given to the first request, and
    // the new day's quiz played.
    {
        Json::Value snapshot = world.call("snapshot")["world"];
        Json::Value kept(Json::arrayValue);
        for (const Json::Value& s : snapshot["soldiers"])
            if (s["uid"].asInt64() != player["uid"].asInt64() || s["type"].asInt() != 0) kept.append(s);
        snapshot["soldiers"] = kept;
        Json::Value row(Json::objectValue);
        row["uid"] = player["uid"];
        row["type"] = 0;
        row["level"] = 1;
        row["count"] = 5;
        row["research_until"] = Json::Value();
        snapshot["soldiers"].append(row);
        Json::Value args(Json::objectValue);
        args["world"] = snapshot;
        ASSERT_TRUE(world.call("load", args)["ok"].asBool());
    }
    world.clearRecords();
    world.call("clock", {{"advance", 24 * 3600 * 1000}});
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    // The day's new defence report and the ranking (a revenge may meet the rival's raid guard).
    std::vector<std::string> again = {reports[0], reports[1], reports[6], reports[7], reports[8]};
    again.insert(again.end(), armies.begin(), armies.end());
    again.insert(again.end(), quiz.begin(), quiz.end());
    EXPECT_EQ(firstMissingInOrder(r.transcript, again), "") << printed;
    EXPECT_TRUE(world.received(1006).empty());
    player = world.call("world_player", {{"name", name}});
    check(player);
    const std::vector<Json::Value> gifts = world.received(1094);
    ASSERT_EQ(gifts.size(), 1u) << printed;
    const long long to = gifts[0]["message"]["pid"].asInt64();
    EXPECT_NE(to, player["uid"].asInt64());
    EXPECT_GT(requests()[to], 0);
    EXPECT_NE(indexOf(r.transcript, "wire: <- cmd 1094 result 0"), r.transcript.size());
}

}  // namespace
