// The headless client against the development server: the road from launch to the login
// hand-over as the transcript and the pictures tell it, and the host's own parsing.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HostFixture.h"
#include "HostRun.h"
#include "InputScript.h"
#include "Net/ZQSocketManager.h"
#include "Platform/NativeMessageBox.h"
#include "Transcript.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/FileUtils.h"
#include "platform/HostConfig.h"

namespace {

using namespace e2e;

// With no script and no target scene set, only the time limit ends this run, so the login has to
// come about without a tap.
TEST_F(HostRunTest, SplashHandsOverToTheLoginSceneWhichLogsInThroughThePlugInAndIsPictured) {
    options.snapshotDir = (dir / "shots").string();
    // Overrides the ten seconds of the fixture. The stop reason prints this number with two
    // decimals, so the text expected below changes with it.
    options.seconds = 5;
    const host::HostResult r = run();

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stopReason, "5.00 s of play run");
    EXPECT_EQ(r.lastScene, kSceneLogin);
    EXPECT_TRUE(hasLine(r.transcript, "scene: SplashScene"));
    EXPECT_TRUE(hasLine(r.transcript, "plug-in: user.callFuncWithParam(\"hideToolBar\")"));
    EXPECT_TRUE(
        hasLine(r.transcript, "wire: connect 127.0.0.1:" + std::to_string(server.loginPort()) + " accepted"));
    // Each line is looked for on its own, so this loop proves that the steps happened but not
    // their order. The road test further down checks order with firstMissingInOrder.
    for (const char* line : {"scene: LoginScene", "plug-in: user.login()", "logged in", "wire: -> cmd 11",
                             "wire: -> cmd 1", "wire: <- cmd 4 result 0"})
        EXPECT_TRUE(hasLine(r.transcript, line)) << line << "\n" << printed;
    // Position 0 means that the printed text starts with this line: the splash scene is the first
    // thing told, at time zero.
    EXPECT_EQ(printed.find("[   0.00s] scene: SplashScene"), 0u) << printed;

    // The checks below read the first picture as the splash and the last as the login scene. With
    // a single picture both would read the same file, and with none the indexing would be out of
    // range.
    ASSERT_GE(r.snapshots.size(), 2u);
    const std::string splash = readFile(dir / "shots" / r.snapshots[0]);
    // rfind with start 0 can match only at the very beginning, which makes it a prefix test.
    EXPECT_EQ(splash.rfind("<svg", 0), 0u);
    EXPECT_NE(splash.find("SplashBackground"), std::string::npos);
    EXPECT_NE(splash.find("fill=\"rgb(255,255,255)\""), std::string::npos);
    EXPECT_NE(splash.find("TeachLayer"), std::string::npos);
    EXPECT_NE(splash.find("</svg>"), std::string::npos);
    EXPECT_NE(readFile(dir / "shots" / r.snapshots.back()).find("LoginStartButton"), std::string::npos);
    // SetUp creates only the test's own folder, so the run itself has to make the writable folder
    // before it can log there.
    EXPECT_TRUE(fs::exists(dir / "writable" / "game.log"));

    // The plug-in's account login: its uid, name and token, marked as a plug-in login.
    const std::vector<Json::Value> logins = server.received(1, "login");
    // Must stop the test on failure, since the next line takes element 0.
    ASSERT_EQ(logins.size(), 1u);
    const Json::Value& login = logins[0]["message"];
    EXPECT_EQ(login["isAnySdk"].asInt(), 1);
    EXPECT_TRUE(login["uid"].isIntegral());
    EXPECT_FALSE(login["name"].asString().empty());
    // isMember asks whether the key is there at all; reading it with [] would give null both for a
    // missing key and for a null value.
    EXPECT_FALSE(login.isMember("channel"));
}

// Reaching the login scene ends the run, so every script action, the last at 2.6 s, has to be
// played while the splash is still up. The tap on a node that does not exist is only noted in the
// transcript: the run goes on and still exits with 0.
TEST_F(HostRunTest, StopsWhenTheNamedSceneIsReachedAndPlaysItsScript) {
    std::ofstream(dir / "input.txt") << "# a short road\n"
                                        "1.0 background\n"
                                        "1.0 foreground\n"
                                        "1.5 surface\n"
                                        "2.0 tap 512 384\n"
                                        "2.5 tap-node SplashBackground\n"
                                        "2.6 tap-node NoSuchNode\n";
    options.scriptPath = (dir / "input.txt").string();
    options.untilScene = kSceneLogin;
    const host::HostResult r = run();

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.stopReason, "LoginScene reached");
    EXPECT_EQ(r.lastScene, kSceneLogin);
    for (const char* line :
         {"app: entered the background", "app: back in the foreground", "app: GL surface re-created",
          "input: tap at (512, 384)", "input: tap on SplashBackground at (512, 384)",
          "input: no visible node named NoSuchNode", "scene: LoginScene"})
        EXPECT_TRUE(hasLine(r.transcript, line)) << line << "\n" << printed;
}

// The road of ./run.sh: a new player through gateway, game login, nickname and camp to the
// home scene; run again on the same world, the same platform account comes back.
TEST_F(HostRunTest, LoginRoadReachesTheHomeSwitchAndTheSamePlayerComesBack) {
    options.scriptPath = std::string(GAME_SOURCE_DIR) + "/host/roads/login.txt";
    options.seconds = 30;
    options.untilScene = kSceneHome;
    host::HostResult r = run();
    EXPECT_EQ(r.stopReason, "HomeScene reached") << printed;
    // The second connection, to the game port, shows that the client left the gateway for the game
    // server. The port is asked from the server, as the login port is in SetUp.
    const std::string game = "wire: connect 127.0.0.1:" + std::to_string(server.gamePort()) + " accepted";
    // Fragments are matched as parts of lines and other lines may stand between them, so new
    // traffic does not break the list as long as these steps keep their order.
    std::vector<std::string> road = {"wire: <- cmd 4 result 0",
                                     "input: tap on LoginStartButton",
                                     "wire: -> cmd 5",
                                     "wire: <- cmd 5 result 0",
                                     game,
                                     "wire: -> cmd 6",
                                     "wire: -> cmd 1000",
                                     "dialog shown: LoginCampDialog",
                                     "wire: <- cmd 3 result 0",
                                     "wire: -> cmd 1002",
                                     "input: tap on CampConfirm",
                                     "wire: -> cmd 1001",
                                     "wire: <- cmd 1001 result 0",
                                     "wire: -> cmd 1003",
                                     "scene: HomeScene"};
    // Returns the first step not found, so a failed comparison with "" names the place where the
    // road broke off.
    auto inOrder = [](const host::HostResult& result, const std::vector<std::string>& lines) {
        return firstMissingInOrder(result.transcript, lines);
    };
    EXPECT_EQ(inOrder(r, road), "") << printed;
    const std::vector<Json::Value> camps = server.received(1001);
    ASSERT_EQ(camps.size(), 1u);
    EXPECT_EQ(camps[0]["message"]["side"].asInt(), 1);
    // Kept now because clearRecords below drops the login message it is read from; the last check
    // compares the second run's uid with it.
    const long long uid = server.received(1, "login")[0]["message"]["uid"].asInt64();
    const Json::Value player =
        server.call("world_player", {{"name", server.received(1, "login")[0]["message"]["name"]}});
    ASSERT_TRUE(player["ok"].asBool()) << player;
    EXPECT_EQ(player["player"]["side"].asInt(), 1);
    // Compares what the server stored with what the client sent, so the test need not know which
    // nickname was chosen.
    EXPECT_EQ(player["player"]["nick"].asString(), camps[0]["message"]["nickyName"].asString());

    // Only the records go; the world keeps its player. Without this the first run's camp message
    // would still be counted, and the login count below would be 2 instead of 1.
    server.clearRecords();
    // Both runs share one process, so the connection and the registered state of the first are
    // dropped here as in SetUp. The writable folder stays, as it would between two launches.
    Singleton<ZQSocketManager>::release();
    ResetRegistry::resetAll();
    r = run();
    EXPECT_EQ(r.stopReason, "HomeScene reached") << printed;
    // The shorter road of a known player: 1002 and 1001, sent in the first run around the camp
    // choice, are left out.
    EXPECT_EQ(inOrder(r, {"input: tap on LoginStartButton", "wire: -> cmd 5", "wire: -> cmd 6",
                          "wire: -> cmd 1000", "wire: -> cmd 1003", "scene: HomeScene"}),
              "")
        << printed;
    EXPECT_FALSE(hasLine(r.transcript, "dialog shown: LoginCampDialog"));
    EXPECT_TRUE(server.received(1001).empty());
    ASSERT_EQ(server.received(1, "login").size(), 1u);
    EXPECT_EQ(server.received(1, "login")[0]["message"]["uid"].asInt64(), uid);
}

// A failed plug-in login: the native box, no account login, and the start button to try again.
TEST_F(HostRunTest, PlugInLoginFailuresShowTheNativeBoxAndTheStartButtonTriesAgain) {
    for (int code : {3, 5, 6}) {
        SCOPED_TRACE(code);
        server.clearRecords();
        // Each round starts without the files the round before left behind, since that round ended
        // logged in.
        fs::remove_all(dir / "writable");
        // The failure is set at time 0, ahead of the client's own login attempt, and the tap at
        // 4.0 s makes the second one. The temporary stream closes at the end of the statement, so
        // the file is complete before run() reads it.
        std::ofstream(dir / "input.txt")
            << "0 plugin-login-fails " << code << "\n4.0 tap-node LoginStartButton\n";
        options.scriptPath = (dir / "input.txt").string();
        // Leaves two seconds after the tap for the second login to go through.
        options.seconds = 6;
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        // The boxes are static state shared by the rounds, so they are emptied before each one.
        NativeMessageBox::clear();
        const host::HostResult r = run();
        EXPECT_TRUE(hasLine(r.transcript, "native box: 提示 | 呀！登录失败了，再试下吧亲!")) << printed;
        EXPECT_TRUE(hasLine(r.transcript, "plug-in user: login answered with " + std::to_string(code)));
        EXPECT_TRUE(hasLine(r.transcript, "input: tap on LoginStartButton")) << printed;
        EXPECT_TRUE(hasLine(r.transcript, "logged in")) << printed;
        // The failed attempt sends nothing and the retry sends one message. A count of 2 would
        // mean that the failure had reached the server as a login.
        EXPECT_EQ(server.received(1, "login").size(), 1u);
    }
}

TEST(HostOptions, ParsingNamesTheFaultyOption) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The three required options. Cases built on them add a single fault, so the expected error
    // cannot come from a missing option.
    const std::vector<std::string> base = {"--config", "c.json", "--writable", "w", "--resources", "r"};
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> v = base;
        v.insert(v.end(), extra.begin(), extra.end());
        return v;
    };
    // The whole error text is compared. The "soon" case also names a scene, so that --stay is
    // allowed there and only its value is wrong. --help comes back through the error string too,
    // as "help", without the required options.
    for (const Case& c :
         {Case{base, ""}, Case{{"--writable", "w", "--resources", "r"}, "--config is required"},
          Case{with({"--frame", "huge"}), "--frame takes WIDTHxHEIGHT in pixels, e.g. 1920x1080"},
          Case{with({"--frames", "-3"}), "--frames takes a whole number"},
          Case{with({"--seconds"}), "--seconds needs a value"},
          Case{with({"--stay", "3"}), "--stay needs --until-scene or --until-script-end"},
          Case{with({"--until-script-end"}), "--until-script-end needs a --script and no --until-scene"},
          Case{with({"--until-scene", "HomeScene", "--stay", "soon"}), "--stay takes a number of seconds"},
          Case{with({"--fast"}), "unknown option --fast"}, Case{{"--help"}, "help"}}) {
        std::string error;
        const host::HostOptions o = host::HostOptions::parse(c.args, error);
        EXPECT_EQ(error, c.error);
        // Only the plain base case has options worth reading; 1024 is the width used when --frame
        // is not given.
        if (c.error.empty()) {
            EXPECT_EQ(o.frameWidth, 1024);
        }
    }
    std::string error;
    const host::HostOptions o =
        host::HostOptions::parse(with({"--frame", "1920x1080", "--until-scene", "HomeScene"}), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(o.frameWidth, 1920);
    EXPECT_EQ(o.frameHeight, 1080);
    EXPECT_EQ(o.untilScene, "HomeScene");
}

// wireEvent turns a line of the client's log into a transcript line and gives "" for one it does
// not tell.
TEST(HostTranscript, WireLinesCarryIdsAndCodesOnly) {
    EXPECT_EQ(host::Transcript::wireEvent("##SendCommand ack cmd = 1003"), "wire: -> cmd 1003");
    // The sign of the result is kept, so -24 stays apart from 24.
    EXPECT_EQ(host::Transcript::wireEvent("OK @ [Socket] Pop recieved cmd 4, result = -24"),
              "wire: <- cmd 4 result -24");
    EXPECT_EQ(host::Transcript::wireEvent("##Connect ip = 127.0.0.1, port = 9000"),
              "wire: connect 127.0.0.1:9000");
    EXPECT_EQ(
        host::Transcript::wireEvent("Failed @ ##Connect ip = 10.0.0.2, port = 9000 more than 10 times!!!"),
        "wire: connect 10.0.0.2:9000 refused");
    // A message body gives no line at all, which keeps the password in it out of the transcript.
    EXPECT_EQ(host::Transcript::wireEvent(R"(send {"cmd":1,"pass":"hunter2"})"), "");

    // A line repeated frame after frame is shown once with its count.
    std::ostringstream out;
    host::Transcript t(&out);
    // Notes at 0, 0.5, 1.0 and 1.5 s: the first is shown as it is, and the other three become one
    // count line stamped 1.50, the time of the last repeat.
    for (int i = 0; i < 4; ++i) t.note(i * 0.5, "wire: connect 1.2.3.4:9 refused");
    t.note(2.0, "scene: LoginScene");
    EXPECT_EQ(t.lines(), (std::vector<std::string>{"[   0.00s] wire: connect 1.2.3.4:9 refused",
                                                   "[   1.50s]   (the same 3 more times)",
                                                   "[   2.00s] scene: LoginScene"}));
}

// The comment and the blank line give no action. The rest, written at 3, 1.5 and 2 s, come out
// sorted as type, back, tap.
TEST(HostInputScript, ParsesActionsInTimeOrderAndNamesTheBadLine) {
    const host::InputScript ok =
        host::InputScript::parse("# road\n\n3 tap 1 2\n1.5 type Account alice smith\n2 back\n");
    ASSERT_TRUE(ok.error.empty()) << ok.error;
    ASSERT_EQ(ok.actions.size(), 3u);
    EXPECT_EQ(ok.actions[0].verb, "type");
    EXPECT_EQ(ok.actions[0].node, "Account");
    // The first word after the verb is the node and the remainder is the text, so spaces in the
    // typed text survive.
    EXPECT_EQ(ok.actions[0].text, "alice smith");
    EXPECT_EQ(ok.actions[2].verb, "tap");
    EXPECT_FLOAT_EQ(ok.actions[2].y, 2);
    for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
             {"1 tap 3\n", "line 1: \"tap\" is missing its arguments"},
             {"\nsoon tap 1 2\n", "line 2: expected a time and an action"},
             {"1 jump\n", "line 1: unknown action \"jump\""},
             {"-1 back\n", "line 1: expected a time and an action"}}) {
        EXPECT_EQ(host::InputScript::parse(text).error, error) << text;
    }
    // An unreadable file is reported in the same error field as a parse fault, so callers have one
    // place to check.
    EXPECT_EQ(host::InputScript::load("/no/such/file").error, "cannot read /no/such/file");
}

}  // namespace
