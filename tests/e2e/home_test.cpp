// The home screen as one piece, run by the host against the development server: a returning
// player's entry batch on the wire, the HUD over the city with the profile's values, a task
// pushed by the server reaching the HUD's task panel, and the city's overlays as drawn.

#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "HostFixture.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Views/Supports/Scene.h"

namespace {

using namespace e2e;

TEST_F(HostRunTest, ReturningPlayerSeesTheHudOverTheCityAndAPushedTaskReachesItsPanel) {
    options.scriptPath = std::string(GAME_SOURCE_DIR) + "/host/roads/login.txt";
    options.seconds = 30;
    options.untilScene = kSceneHome;
    // The first run makes the player.
    ASSERT_EQ(run().stopReason, "HomeScene reached") << printed;
    // The account is named by the plug-in's user name; its id is the server's own.
    const Json::Value before =
        server.call("world_player", {{"name", server.received(1, "login")[0]["message"]["name"]}});
    ASSERT_TRUE(before["ok"].asBool()) << before;
    const long long uid = before["uid"].asInt64();
    const std::string nick = before["player"]["nick"].asString();
    int barracks = 0;
    for (const Json::Value& b : before["buildings"])
        if (b["type"].asInt() == eBuildingBarracks) ++barracks;
    // Past the tutorial (the task panel shows), with amounts of its own.
    Json::Value set(Json::objectValue);
    set["guide_step"] = 10;
    ASSERT_TRUE(server.call("world_player", {{"uid", Json::Int64(uid)}, {"set", set}})["ok"].asBool());
    for (const auto& [kind, amount] : std::vector<std::pair<const char*, int>>{
             {"gold", 1234}, {"crystal", 1500}, {"magic", 90}, {"rune", 77}})
        ASSERT_TRUE(
            server
                .call("world_resource", {{"uid", Json::Int64(uid)}, {"kind", kind}, {"amount", amount}})["ok"]
                .asBool());

    server.clearRecords();
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    // The first hero detail is held: once the client asks it, every reply of the entry batch
    // (the current task's among them) has been applied, so the pushes come after it.
    ASSERT_TRUE(server.call("reply_mode", {{"cmd", 1502}, {"mode", "hold"}, {"times", 1}})["ok"].asBool());
    bool pushed = false;
    std::thread pusher([&] {
        if (!server.waitReceived(1502, 1, 30000)) return;
        Json::Value task(Json::objectValue);
        task["cmd"] = 1072;
        task["result"] = 0;
        task["id"] = 7;
        task["mid"] = "m7";
        task["name"] = "";
        task["dec"] = "Build a barracks";
        task["reward"].append(300);
        task["reward"].append(0);
        task["reward"].append(0);
        task["reward"].append(0);
        task["heroSoul"] = -1;
        task["soulCount"] = 0;
        task["complated"] = 1;
        task["target"] = 3;
        Json::Value progress(Json::objectValue);
        progress["cmd"] = 1073;
        progress["result"] = 0;
        progress["id"] = 7;
        progress["complated"] = 2;
        Json::Value messages(Json::arrayValue);
        messages.append(task);
        messages.append(progress);
        Json::Value push(Json::objectValue);
        push["messages"] = messages;
        pushed = server.call("push", push)["sent"].asInt() == 1;
        server.call("release", {{"cmd", 1502}});
    });
    options.stay = 3;
    options.snapshotDir = (dir / "shots").string();
    const host::HostResult r = run();
    pusher.join();
    EXPECT_TRUE(pushed);
    EXPECT_EQ(r.stopReason, "HomeScene reached, then 3.00 s in it") << printed;
    EXPECT_FALSE(hasLine(r.transcript, "dialog shown: LoginCampDialog"));

    // The entry batch, whole and in its order, as the server received it.
    std::vector<int> cmds;
    for (const Json::Value& m : server.received()) cmds.push_back(m["message"]["cmd"].asInt());
    std::vector<int> batch = {1005, 1005, 1005, 1031, 1097, 1116, 1045, 1045, 1045,
                              2011, 2011, 2013, 1057, 1075, 1070, 2002, 1022, 2000};
    batch.insert(batch.end(), static_cast<std::size_t>(barracks), 1027);
    for (int cmd : {2050, 1103, 1118, 1099, 1106, 1109, 1110, 1113, 1501}) batch.push_back(cmd);
    const auto first = std::find(cmds.begin(), cmds.end(), 1005);
    ASSERT_GE(cmds.end() - first, static_cast<long>(batch.size())) << printed;
    EXPECT_EQ(std::vector<int>(first, first + static_cast<long>(batch.size())), batch);

    // The HUD over the city: the profile's name and amounts, then the pushed task and its progress.
    EXPECT_EQ(firstMissingInOrder(r.transcript, {"scene: HomeScene", "city: ", "hud: " + nick + " | VIP 0",
                                                 "gold 1234 crystal 1500 magic crystal 90 rune 77",
                                                 "wire: -> cmd 1502", "hud task: \"Build a barracks\" 2/3"}),
              "")
        << printed;
    EXPECT_FALSE(hasLine(r.transcript, "box: ")) << printed;
    const std::string log = readFile(dir / "writable" / "game.log");
    EXPECT_EQ(log.find("unwired: the home HUD"), std::string::npos);
    EXPECT_EQ(log.find("not held by the home scene"), std::string::npos);
    ASSERT_FALSE(r.snapshots.empty());
    const std::string picture = readFile(dir / "shots" / r.snapshots.back());
    for (const std::string& part : {std::string("HomeMapLayer"), std::string("HomeUILayer"), nick})
        EXPECT_NE(picture.find(part), std::string::npos) << part;
}

TEST_F(HostRunTest, CityDrawsTheTimerOfABuildUnderWayTheMarkerOfAnUnbuiltPlaceAndTheBirds) {
    options.scriptPath = std::string(GAME_SOURCE_DIR) + "/host/roads/login.txt";
    options.seconds = 30;
    options.untilScene = kSceneHome;
    ASSERT_EQ(run().stopReason, "HomeScene reached") << printed;
    // The account's id is the server's: found by the plug-in account's name.
    const Json::Value player =
        server.call("world_player", {{"name", server.received(1, "login")[0]["message"]["name"]}});
    ASSERT_TRUE(player["ok"].asBool()) << player;
    const long long uid = player["uid"].asInt64();
    ASSERT_EQ(player["player"]["side"].asInt(), 1) << player;
    // A fresh city: the main camp at level 1, every other place unbuilt. The houses go under way
    // for ten minutes; the first gold mine stays unbuilt and may be built.
    const Json::Value houses = server.call(
        "world_building", {{"uid", Json::Int64(uid)}, {"type", eBuildingHouses}, {"remain_ms", 600000}});
    ASSERT_TRUE(houses["ok"].asBool()) << houses;

    server.clearRecords();
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    options.stay = 1;
    options.snapshotDir = (dir / "shots").string();
    const host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "HomeScene reached, then 1.00 s in it") << printed;
    ASSERT_FALSE(r.snapshots.empty());
    const std::string picture = readFile(dir / "shots" / r.snapshots.back());
    // The build's timer bar with its clock badge and the time left, counting down from ten minutes.
    for (const char* frame : {"bar/bar_033.png", "bar/bar_032.png", "icon/icon_021.png"})
        EXPECT_NE(picture.find(std::string(">") + frame + "<"), std::string::npos) << frame;
    EXPECT_NE(picture.find(">9分"), std::string::npos) << "the time left is drawn";
    // The not-built marker over the places that may be built.
    EXPECT_NE(picture.find(">icon/icon_060.png<"), std::string::npos);
    // Camp 1's sky with its birds.
    EXPECT_NE(picture.find(">homeMap/sky.png<"), std::string::npos);
    EXPECT_NE(picture.find(">Birds/"), std::string::npos);
}

// The rune shop opened from the HUD's rune plate shows its goods under their names in the
// language the client loaded (the user data is made before the texts are read).
TEST_F(HostRunTest, RuneShopGoodsCarryTheirNames) {
    options.scriptPath = std::string(GAME_SOURCE_DIR) + "/host/roads/login.txt";
    options.seconds = 30;
    options.untilScene = kSceneHome;
    ASSERT_EQ(run().stopReason, "HomeScene reached") << printed;
    const Json::Value name = server.received(1, "login")[0]["message"]["name"];
    Json::Value open(Json::objectValue);
    open["open_store"] = 1;
    open["guide_step"] = 8;  // past the tutorial, whose layer takes every other touch
    const Json::Value player = server.call("world_player", {{"name", name}, {"set", open}});
    ASSERT_EQ(player["player"]["open_store"].asInt(), 1) << player;

    server.clearRecords();
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    // The shop button sits at the right end of the rune plate, top right.
    std::ofstream(dir / "road.txt") << readFile(options.scriptPath)
                                    << "9.0 wait-scene HomeScene 30\n12.0 tap 1005 742\n"
                                       "12.0 wait-line dialog shown: HomePayStoreDialog 10\n13.0 label end\n";
    options.scriptPath = (dir / "road.txt").string();
    options.untilScene.clear();
    options.untilScriptEnd = true;
    options.snapshotDir = (dir / "shots").string();
    const host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    const auto shot = std::find_if(r.snapshots.begin(), r.snapshots.end(), [](const std::string& name) {
        return name.find("-HomePayStoreDialog.svg") != std::string::npos;
    });
    ASSERT_NE(shot, r.snapshots.end()) << printed;
    const std::string picture = readFile(dir / "shots" / *shot);

    Json::Value texts;
    std::ifstream file(std::string(GAME_SOURCE_DIR) + "/Resources/1024_768/tables/LanguagesFont_CN.json");
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), file, &texts, nullptr));
    int named = 0;
    for (const Json::Value& row : texts) {
        const int id = row["ID"].asInt();
        if (id < 1053 || id > 1058) continue;
        ++named;
        EXPECT_NE(picture.find(">" + row["Value"].asString() + "<"), std::string::npos) << id;
    }
    EXPECT_EQ(named, 6);
}

}  // namespace

TEST_F(HostRunTest, AHomeEntryInAWorldOfThreeHundredPlayersGetsItsRankingAnswered) {
    // Every account a first login would make, each with its city: the ranking has more rows than
    // one frame carries.
    for (int i = 0; i < 300; ++i)
        ASSERT_TRUE(server.call("world_account", {{"name", "neighbour" + std::to_string(i)}})["ok"].asBool());
    options.scriptPath = std::string(GAME_SOURCE_DIR) + "/host/roads/login.txt";
    options.seconds = 20;
    const host::HostResult r = run();
    EXPECT_EQ(firstMissingInOrder(r.transcript,
                                  {"wire: -> cmd 1057", "scene: HomeScene", "wire: <- cmd 1057 result 0"}),
              "")
        << printed;
}
