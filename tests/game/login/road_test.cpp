// The login road on the own-account build against the development server: refusals, the
// maintenance box, the game login's error, the tutorial's branches at the profile, reload mode,
// the ping and the notice, and a new player's nickname and camp on the way to the home scene
// with its analytics.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableRegistry.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Utils/SettingsKeys.h"
#include "ViewFixtures.h"
#include "Views/LoginScene/CampLayer.h"
#include "Views/LoginScene/LoginDialogs.h"
#include "Views/LoginScene/LoginLayer.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/KeepAlive.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/SimpleAudio.h"
#include "engine/testing/Driver.h"
#include "platform/Analytics.h"
#include "platform/HostConfig.h"

namespace {

using test_support::centreOf;

// Drives LoginScene frame by frame against a scripted server with a "login" and a "game" listener,
// and checks both what the player sees and what the server received. A test sets the replies
// first, then starts the scene or taps start, then runs frames until a message, a box or a state
// appears. The scene registered here takes the place of the real home scene, so arriving home
// shows as the name of the running scene. The server belongs to the fixture and outlives the
// engine, so a test that rebuilds the rest in a loop keeps the server's records and reply modes
// until it clears or replaces them.
class HomeStandIn : public Scene {
  public:
    // A failed init is deleted by hand because nothing owns the object yet; after autorelease the
    // engine's reference counting does. The name passed to init is the one the tests compare with
    // the running scene.
    static HomeStandIn* create() {
        auto* s = new HomeStandIn();
        if (!s->init(std::string(kSceneHome))) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
};

// Starts from an object value, so an empty member list gives {} and not null. If a key is
// repeated, the later value wins.
Json::Value obj(std::initializer_list<std::pair<const char*, Json::Value>> members) {
    Json::Value v(Json::objectValue);
    for (const auto& [k, val] : members) v[k] = val;
    return v;
}

// The waiting helpers all rest on frameUntil(), which steps the driver between checks. Without
// those steps the scene would not handle replies, and no condition that depends on them could come
// true.
class LoginRoadTest : public ::testing::Test {
  protected:
    // The server is checked first because prepare() puts its login port into the configuration.
    void SetUp() override {
        ASSERT_TRUE(server.ok()) << server.error();
        prepare();
    }
    // Kept apart from SetUp so that a test can call TearDown() and prepare() to begin again
    // against the same server. Nothing here clears the server's records or reply modes, nor the
    // teachSteps count.
    void prepare() {
        ResetRegistry::resetAll();
        // Drops the connection of an earlier run, so that start() opens its own.
        Singleton<ZQSocketManager>::release();
        SceneRegistry::clearScenes();
        // LOGIN_TEST_LOG=1 writes every log line.
        LogHelper::getInstance()->setLevel(std::getenv("LOGIN_TEST_LOG") ? 0 : 1);
        // Analytics calls are recorded globally; cleared here, later queries see the calls of this
        // run.
        platform::AnalyticsRecorder::clear();
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig config = loaded.config;
        config.pluginBuild = false;
        // The port comes from this fixture's server and replaces the one in the configuration
        // file.
        config.loginServer = {"127.0.0.1", server.loginPort()};
        platform::HostConfig::setCurrent(config);
        driver = std::make_unique<engine::testing::Driver>();
        engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
        engine::FileUtils::getInstance()->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/"});
        LanguageManager::getInstance()->setLanguageType(1);
        registerLoginDialogs();
        SceneRegistry::registerScene(kSceneHome, []() -> Scene* { return HomeStandIn::create(); });
        // Counts the tutorial steps in place of running them. The lambda holds this, so it must
        // not be called once the fixture is gone.
        LoginScene::setTeachStepRunner([this] { ++teachSteps; });
    }
    void TearDown() override {
        // The receive thread goes before the engine it posts to.
        Singleton<ZQSocketManager>::release();
        driver.reset();
        ResetRegistry::resetAll();
        SceneRegistry::clearScenes();
        platform::HostConfig::clearCurrent();
    }

    // The scene as the splash hands over: connected to the entry server, with the shared box.
    void start(bool reload = false, const std::string& storedName = "alice", int port = 0) {
        // With a stored account the scene logs in without a tap. With an empty name nothing is
        // saved, and the scene opens the account dialog instead.
        if (!storedName.empty()) UserManager::getInstance()->saveUsersLoginInfo(storedName, "secret");
        net()->CreateSocket();
        // Port 0 stands for the entry server. Reload mode passes the game port, since it resumes
        // on a game server.
        ASSERT_TRUE(net()->Connect("127.0.0.1", static_cast<unsigned>(port ? port : server.loginPort())));
        scene = LoginScene::create(reload, false);
        ASSERT_NE(scene, nullptr);
        CommonDialog* box = CommonDialog::create();
        InfoBoxManager::pCommonDialog = box;
        scene->addChild(box, kCommonDialogZOrder);
        driver->run(scene);
        driver->step(2);
    }
    // Logged in on the entry server with the server list shown.
    void startLoggedIn() {
        start();
        // The current server is set once the server list has been handled, so this one check
        // covers both the account reply and the list reply.
        ASSERT_TRUE(frameUntil([] { return UserManager::getInstance()->getCurServerInfo() != nullptr; }));
    }

    static ZQSocketManager* net() { return ZQSocketManager::getInstance(); }
    bool frameUntil(const std::function<bool()>& pred) {
        return waitUntil(pred, 10000, [this] { driver->step(); });
    }
    // Frames until the server has received count messages of cmd.
    bool got(int cmd, std::size_t count, const std::string& listener = "game") {
        // At least count, so surplus messages pass too; tests that need an exact number compare
        // the size themselves. The count runs from the last clearRecords().
        return frameUntil([&] { return server.received(cmd, listener).size() >= count; });
    }
    // Every reply owed has arrived and been handled.
    bool settled() {
        return frameUntil([] {
            ZQSocket* s = net()->getSocket();
            // A missing socket owes nothing and counts as settled.
            return !s || s->getSentTexts().empty();
        });
    }
    // args is taken by value so that the command number can be added. Set the mode before the step
    // that sends the command, or the reply may already have gone out.
    void replyMode(int cmd, Json::Value args) {
        args["cmd"] = cmd;
        ASSERT_TRUE(server.call("reply_mode", args)["ok"].asBool());
    }
    // Goes through real touch dispatch, so a disabled menu or a dialog on top matters here, unlike
    // in a direct call of onStartButton.
    void tapStart() {
        Button* start = scene->getLoginLayer()->getStartButton();
        ASSERT_NE(start, nullptr);
        driver->tap(centreOf(start));
    }
    int gameAccepted() { return server.call("status")["listeners"]["game"]["accepted"].asInt(); }
    std::string boxText() const {
        CommonDialog* box = InfoBoxManager::pCommonDialog;
        return box && box->isVisible() && box->getMessageLabel() ? box->getMessageLabel()->getString() : "";
    }
    static std::string text(int id) { return LanguageManager::getInstance()->getStrByID(id); }

    // Declared first and so destroyed last: the server is still there while the driver goes.
    DevServer server;
    std::unique_ptr<engine::testing::Driver> driver;
    LoginScene* scene = nullptr;
    int teachSteps = 0;
};

// The reply is set before start() because the stored account logs in without a tap. The refusal
// then has two stages: a box with no dialog beneath it, and after OK the account dialog. The ask
// type is what tells this box from the others.
TEST_F(LoginRoadTest, RefusedAccountLoginShowsTheAccountBoxAndReopensTheDialog) {
    replyMode(1, obj({{"mode", "result"}, {"result", -3}}));
    start();
    ASSERT_TRUE(got(1, 1, "login"));
    const Json::Value login = server.received(1, "login")[0]["message"];
    EXPECT_EQ(login["name"].asString(), "alice");
    EXPECT_EQ(login["pass"].asString(), "secret");
    ASSERT_TRUE(frameUntil([&] { return !boxText().empty(); }));
    EXPECT_EQ(boxText(), LanguageManager::getInstance()->getStrErrorByID(-3));
    EXPECT_EQ(scene->getAskType(), ASK_TYPE_LOGIN_ACCOUNT);
    EXPECT_EQ(scene->getCurDialog(), nullptr);

    driver->tap(centreOf(InfoBoxManager::pCommonDialog->getOkButton()));
    driver->step(2);
    auto* dialog = dynamic_cast<LoginAccountDialog*>(scene->getCurDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->getCloseButton()->isVisible());
    // The road stopped at the account, so no server list was handled.
    EXPECT_EQ(UserManager::getInstance()->getCurServerInfo(), nullptr);
}

TEST_F(LoginRoadTest, NewPlayerLogsInThroughTheAccountDialogAndTheAccountIsKept) {
    start(false, "");
    EXPECT_EQ(scene->getAskType(), 0);
    auto* dialog = dynamic_cast<LoginAccountDialog*>(scene->getCurDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->getCloseButton()->isVisible());
    // Time for a stray login to reach the server, so that the empty record below means something.
    driver->step(30);
    EXPECT_TRUE(server.received(1, "login").empty());

    dialog->getNameBox()->setText("newcomer");
    dialog->getPasswordBox()->setText("secret99");
    dialog->onStartButton(nullptr);
    ASSERT_TRUE(frameUntil([] { return UserManager::getInstance()->getCurServerInfo() != nullptr; }));
    const Json::Value login = server.received(1, "login").at(0)["message"];
    EXPECT_EQ(login["name"].asString(), "newcomer");
    EXPECT_EQ(login["pass"].asString(), "secret99");
    EXPECT_EQ(scene->getCurDialog(), nullptr);
    EXPECT_EQ(scene->getLoginLayer()->getAccountLabel()->getString(), "newcomer");
    EXPECT_EQ(scene->getLoginLayer()->getServerNameLabel()->getString(), "Development");
    CCUserdefaultBase64* settings = CCUserdefaultBase64::getInstance();
    // The name and the password are read through different accessors, one for Base64 text and one
    // for secrets. Both must hold what was typed.
    EXPECT_EQ(settings->getStringForKey_Base64(SettingsKeys::kAccountName), "newcomer");
    EXPECT_EQ(settings->getSecretForKey(SettingsKeys::kPassword), "secret99");
}

// The account dialog's start with the entry server unreachable: the network box and nothing
// sent (the connect runs off the frame); once the server answers again the same start logs in.
TEST_F(LoginRoadTest, AnAccountStartWithTheEntryServerUnreachableShowsTheNetworkBox) {
    start(false, "");
    auto* dialog = dynamic_cast<LoginAccountDialog*>(scene->getCurDialog());
    ASSERT_NE(dialog, nullptr);
    // A port nobody listens on: taken, then let go.
    unsigned closed = 0;
    {
        // The zeroed address has port 0, which makes bind pick a free port; getsockname then tells
        // which one. Closing the socket leaves a port number that refuses connections.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size), 0);
        closed = ntohs(at.sin_port);
        ::close(fd);
    }
    // Kept so that the second half can point the manager back at the real entry server.
    const std::string entryAddress = net()->getGameAddress();
    const unsigned entryPort = net()->getGamePort();
    net()->setGameServer("127.0.0.1", closed);
    dialog->getNameBox()->setText("newcomer");
    dialog->getPasswordBox()->setText("secret99");
    dialog->onStartButton(nullptr);
    // Read straight after the press: the connect is still under way and has not held up the frame.
    EXPECT_TRUE(scene->isConnectPending());
    ASSERT_TRUE(frameUntil([&] { return !boxText().empty(); }));
    EXPECT_EQ(boxText(), text(kNetworkFailureTextId));
    EXPECT_FALSE(scene->isConnectPending());
    // The dialog stays open with its text, so the second start below needs no typing.
    EXPECT_EQ(scene->getCurDialog(), dialog);
    EXPECT_TRUE(server.received(1, "login").empty());

    net()->setGameServer(entryAddress, entryPort);
    dialog->onStartButton(nullptr);
    ASSERT_TRUE(frameUntil([] { return UserManager::getInstance()->getCurServerInfo() != nullptr; }));
    // Exactly one: the failed start left no login waiting to be sent after the reconnect.
    ASSERT_EQ(server.received(1, "login").size(), 1u);
    EXPECT_EQ(server.received(1, "login")[0]["message"]["name"].asString(), "newcomer");
}

// The listed server has status 0 but a port that really listens. If the scene tried to connect it
// would succeed and raise the accepted count, so an unchanged count proves that the status alone
// stopped it.
TEST_F(LoginRoadTest, ServerInMaintenanceShowsItsBoxAndSendsNothing) {
    Json::Value list = obj({{"cmd", 4}, {"result", 0}});
    list["servers"].append(
        obj({{"ip", "127.0.0.1"}, {"port", server.gamePort()}, {"name", "Down"}, {"status", 0}}));
    replyMode(4, obj({{"mode", "message"}, {"message", list}}));
    startLoggedIn();
    EXPECT_EQ(scene->getLoginLayer()->getServerNameLabel()->getString(), "Down");
    const int accepted = gameAccepted();
    // Clears the account login and the list request, so the checks at the end cover just what
    // follows the tap.
    server.clearRecords();
    tapStart();
    driver->step(30);
    EXPECT_EQ(boxText(), text(1123));
    EXPECT_EQ(scene->getAskType(), ASK_TYPE_SERVER_MAINTENANCE);
    EXPECT_EQ(gameAccepted(), accepted);
    EXPECT_TRUE(server.received(-1, "login").empty());
    EXPECT_TRUE(server.received(-1, "game").empty());
}

// Command 6 is the game login. Its refusal has to undo the tap, which switched the menu off, and
// must end the road there: no ping (7) and no profile request (1000).
TEST_F(LoginRoadTest, RefusedGameLoginGivesTheMenuBackAndStartsNoPing) {
    replyMode(6, obj({{"mode", "result"}, {"result", -44}}));
    startLoggedIn();
    tapStart();
    EXPECT_FALSE(scene->getLoginLayer()->getMenu()->isEnabled());
    ASSERT_TRUE(got(6, 1));
    ASSERT_TRUE(frameUntil([&] { return scene->getLoginLayer()->getMenu()->isEnabled(); }));
    // One second past the ping interval, so a ping started by mistake would have gone out by now.
    driver->advance(KeepAlive::kPingSeconds + 1);
    EXPECT_TRUE(server.received(7).empty());
    EXPECT_TRUE(server.received(1000).empty());
}

// The road has two connects that can fail. In the first pass the list itself names port 1, so
// command 5 is never sent. In the second the list names the working game port and the reply to
// command 5 names port 1, so exactly one such message arrives before the failure. Neither pass
// gets as far as command 6.
TEST_F(LoginRoadTest, AGameServerThatCannotBeReachedGivesTheStartButtonBack) {
    // Nobody listens on port 1: first the listed server, then the address the gateway names.
    for (const bool atGateway : {false, true}) {
        SCOPED_TRACE(atGateway);
        if (atGateway) {
            // The second pass needs a new scene and connection, while the server stays. Its reply
            // modes are set again below.
            TearDown();
            prepare();
        }
        Json::Value list = obj({{"cmd", 4}, {"result", 0}});
        list["servers"].append(obj({{"ip", "127.0.0.1"},
                                    {"port", atGateway ? server.gamePort() : 1},
                                    {"name", "Far"},
                                    {"status", 1}}));
        replyMode(4, obj({{"mode", "message"}, {"message", list}}));
        replyMode(5, obj({{"mode", "message"},
                          {"message", obj({{"cmd", 5}, {"result", 0}, {"ip", "127.0.0.1"}, {"port", 1}})}}));
        startLoggedIn();
        server.clearRecords();
        tapStart();
        ASSERT_TRUE(frameUntil([&] { return !boxText().empty(); }));
        EXPECT_EQ(boxText(), text(kNetworkFailureTextId));
        EXPECT_FALSE(text(kNetworkFailureTextId).empty());
        if (atGateway) {
            EXPECT_EQ(server.received(5).size(), 1u);
        } else {
            EXPECT_TRUE(server.received(5).empty());
        }
        EXPECT_TRUE(server.received(6).empty());
        // Closed, the box leaves the start button usable.
        driver->tap(centreOf(InfoBoxManager::pCommonDialog->getOkButton()));
        ASSERT_TRUE(frameUntil([&] { return boxText().empty(); }));
        EXPECT_TRUE(scene->getLoginLayer()->getMenu()->isEnabled());
    }
}

TEST_F(LoginRoadTest, NoticeShownUntilTheProfileAndThePingStartsAfterGameLogin) {
    startLoggedIn();
    EXPECT_TRUE(engine::SimpleAudio::getInstance()->isBackgroundMusicPlaying());
    // Held: hiding takes it out of the scene.
    engine::RefPtr<UnModalDialog> notice(scene->getUnModalDialogByName(kLoginAnnouncementDialogName));
    ASSERT_NE(notice.get(), nullptr);
    // Both parts are needed: a hidden notice is taken out of its parent, and the reference held
    // above keeps the object readable after that.
    const auto noticeShown = [&] { return notice->isVisible() && notice->getParent() != nullptr; };

    // An empty notice shows nothing.
    replyMode(11, obj({{"mode", "message"}, {"message", obj({{"cmd", 11}, {"result", 0}, {"notice", ""}})}}));
    scene->showAnnouncement();
    ASSERT_TRUE(got(11, 1, "login"));
    // That nothing is shown can be judged only after the reply has been handled; before that the
    // check would pass for the wrong reason.
    ASSERT_TRUE(settled());
    driver->step(10);
    EXPECT_FALSE(noticeShown());

    replyMode(11, obj({{"mode", "message"},
                       {"message", obj({{"cmd", 11}, {"result", 0}, {"notice", "Maintenance at noon"}})}}));
    scene->showAnnouncement();
    ASSERT_TRUE(frameUntil(noticeShown));

    // No ping on the entry server before the game login.
    driver->advance(KeepAlive::kPingSeconds + 1);
    EXPECT_TRUE(server.received(7, "login").empty());
    EXPECT_TRUE(server.received(7, "game").empty());

    // A new player on the tutorial's first step: the profile hides the notice. (The notice
    // takes the taps meant for the screen below it, so the start button is pressed directly.)
    ASSERT_TRUE(server.call("world_player", obj({{"name", "alice"}, {"set", obj({{"guide_step", 0}})}}))["ok"]
                    .asBool());
    scene->getLoginLayer()->onStartButton(nullptr);
    // The profile request. Its reply carries guide step 0, set on the server just before the
    // press.
    ASSERT_TRUE(got(1000, 1));
    ASSERT_TRUE(settled());
    ASSERT_TRUE(frameUntil([&] { return !noticeShown(); }));
    EXPECT_EQ(UserManager::getInstance()->getGuideStep(), 0);
    // One run of the tutorial step, and no nickname dialog yet even though the player is new.
    EXPECT_EQ(teachSteps, 1);
    ASSERT_NE(TeachManager::getInstance()->getTeachLayer(), nullptr);
    EXPECT_EQ(TeachManager::getInstance()->getTeachLayer()->getParent(), scene);
    EXPECT_EQ(scene->getCurDialog(), nullptr);

    // The same wait as before the login now does bring a ping, this time on the game listener.
    driver->advance(KeepAlive::kPingSeconds + 1);
    EXPECT_TRUE(got(7, 1));
}

// Feeds profile replies straight into a scene that is still connected to the entry server, so
// whatever a profile triggers is recorded at the "login" listener. Guide step and side together
// choose between the tutorial overlay, the nickname dialog and the building list, the last being
// the way home.
TEST_F(LoginRoadTest, TutorialStepAndCampDecideWhatFollowsTheProfile) {
    startLoggedIn();
    struct Case {
        int guide, side;
        bool teach, campDialog, buildingList;
    };
    int barriers = 0;
    // Side -1 means no camp. At step 0 the tutorial runs alone, whatever the side. At step 1 it
    // runs, and without a camp the nickname dialog joins it. At step 2 the tutorial is over:
    // without a camp the dialog comes alone, and with side 1 the building list is asked for.
    for (const Case& c :
         {Case{0, -1, true, false, false}, Case{0, 1, true, false, false}, Case{1, -1, true, true, false},
          Case{1, 2, true, false, false}, Case{2, -1, false, true, false}, Case{2, 1, false, false, true}}) {
        SCOPED_TRACE(fmt::format("guide {} side {}", c.guide, c.side));
        // Removes the dialog of the previous row, which would otherwise be read as this row's
        // result.
        scene->hideDialogWithNoDelay();
        driver->step(2);
        server.clearRecords();
        // teachSteps runs on across the rows, so the difference is what gets checked.
        const int steps = teachSteps;
        TeachLayer* before = TeachManager::getInstance()->getTeachLayer();
        // The extra reference keeps the old overlay alive while the scene replaces it. Without it
        // the parent check below could read freed memory, and a new overlay could even sit at the
        // same address. It is released once the checks are done.
        if (before) before->retain();
        scene->responseEvent(CMD_ASK_USER_INFO,
                             obj({{"result", 0}, {"guideStep", c.guide}, {"side", c.side}}));
        driver->step(2);
        EXPECT_EQ(teachSteps - steps, c.teach ? 1 : 0);
        TeachLayer* after = TeachManager::getInstance()->getTeachLayer();
        if (c.teach) {
            // A fresh overlay on this scene; the old one is gone from it.
            ASSERT_NE(after, nullptr);
            EXPECT_NE(after, before);
            EXPECT_EQ(after->getParent(), scene);
            if (before) {
                EXPECT_EQ(before->getParent(), nullptr);
            }
        }
        if (before) before->release();
        EXPECT_EQ(scene->getCurDialog() != nullptr &&
                      scene->getCurDialog() == scene->getDialogByName(kLoginCampDialogName),
                  c.campDialog);
        // Whatever the profile sent reaches the server before this marker.
        net()->AddCmd(7);
        net()->SendCommand(static_cast<engine::Ref*>(nullptr), ReplyCallback{nullptr}, false);
        // Messages on one connection arrive in order, so once this ping is recorded, a missing
        // building list or nickname request was truly not sent.
        ASSERT_TRUE(got(7, 1, "login")) << ++barriers;
        EXPECT_EQ(server.received(CMD_ASK_BUILDING_LIST, "login").size(), c.buildingList ? 1u : 0u);
        // Command 3 asks for a random nickname, which the nickname dialog does as it opens.
        EXPECT_EQ(server.received(3, "login").size(), c.campDialog ? 1u : 0u);
        // Replies still on their way would otherwise reach the scene during the next row.
        ASSERT_TRUE(settled());
    }
}

// Connects to the game port from the start and sends the profile request without a tap. There is
// no camp choice, no dialog and no music, and neither listener sees an account login.
TEST_F(LoginRoadTest, ReloadModeAsksTheProfileAtOnceAndNothingElse) {
    start(true, "alice", server.gamePort());
    ASSERT_TRUE(got(1000, 1));
    EXPECT_FALSE(engine::SimpleAudio::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(scene->getCampLayer(), nullptr);
    EXPECT_EQ(scene->getCurDialog(), nullptr);
    ASSERT_NE(scene->getLoginLayer(), nullptr);
    EXPECT_TRUE(scene->getLoginLayer()->isReloadMode());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(server.received(1, "game").empty());
    EXPECT_TRUE(server.received(1, "login").empty());
}

// Follows one new player from the start button to the home scene, with the first camp choice
// refused so that the way back to the nickname dialog is walked too. At the end the result is
// compared from three sides: the client's user data, the server's own record and the recorded
// analytics calls.
TEST_F(LoginRoadTest, NewPlayerNamesChoosesACampAndReachesHomeWithItsAnalytics) {
    // The expected rewards at the end are worked out from the constants table, so the tables must
    // be loaded.
    ASSERT_TRUE(TableRegistry::loadAll());
    // Analytics depend on this flag; with it off no account is reported.
    UserManager::getInstance()->setOuterNet(true);
    startLoggedIn();
    const long long uid = UserManager::getInstance()->getUid();
    ASSERT_GT(uid, 0);
    // Past the tutorial's naming steps, without a camp: the nickname dialog comes at the profile.
    ASSERT_TRUE(server.call("world_player", obj({{"name", "alice"}, {"set", obj({{"guide_step", 2}})}}))["ok"]
                    .asBool());
    // The first camp choice is refused once.
    replyMode(1001, obj({{"mode", "result"}, {"result", -4}, {"times", 1}, {"listener", "game"}}));
    tapStart();

    auto* dialog = dynamic_cast<LoginCampDialog*>(scene->getDialogByName(kLoginCampDialogName));
    ASSERT_NE(dialog, nullptr);
    // The dialog can be open before its name has arrived, so the wait covers both.
    ASSERT_TRUE(
        frameUntil([&] { return scene->getCurDialog() == dialog && !dialog->getNickText().empty(); }));
    // The random nickname round trip: the server's name in the box, sent back as typed.
    EXPECT_EQ(server.received(3).size(), 1u);
    const std::string nick = dialog->getNickText();
    EXPECT_EQ(UserManager::getInstance()->getNickName(), nick);

    CampLayer* camp = scene->getCampLayer();
    ASSERT_NE(camp, nullptr);
    // The refusal is set for one time, so the first attempt fails at the camp and the second goes
    // through. Records are not cleared in between, which is why the expected message counts equal
    // the attempt number.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        dialog->onButtonUse(nullptr);
        ASSERT_TRUE(got(1002, attempt));
        EXPECT_EQ(server.received(1002).back()["message"]["nickyName"].asString(), nick);
        // The tap needs the camp layer visible, its touches enabled and the dialog out of the way.
        // Any one of these can come frames later than the others.
        ASSERT_TRUE(
            frameUntil([&] { return camp->isVisible() && camp->isTouchEnabled() && !dialog->isVisible(); }));
        // Confirm without touching a camp: the preselected side 1.
        engine::Node* confirm = driver->findByName("CampConfirm");
        ASSERT_NE(confirm, nullptr);
        driver->tap(centreOf(confirm));
        ASSERT_TRUE(got(1001, attempt));
        const Json::Value choice = server.received(1001).back()["message"];
        EXPECT_EQ(choice["side"].asInt(), 1);
        EXPECT_EQ(choice["nickyName"].asString(), nick);
        if (attempt == 1) {
            // Refused: the nickname dialog again, with the same name.
            ASSERT_TRUE(frameUntil([&] { return scene->getCurDialog() == dialog && dialog->isVisible(); }));
            EXPECT_EQ(dialog->getNickText(), nick);
            // Still false after a refusal and true once home is reached, so the flag follows the
            // accepted choice and not the attempt.
            EXPECT_FALSE(UserManager::getInstance()->isNewAccount());
            // The refusal's reason, closed by the player.
            EXPECT_EQ(boxText(), LanguageManager::getInstance()->getStrErrorByID(-4));
            driver->tap(centreOf(InfoBoxManager::pCommonDialog->getOkButton()));
            // The box must be gone before the second attempt, which taps the screen again.
            ASSERT_TRUE(frameUntil([&] { return boxText().empty(); }));
        }
    }
    ASSERT_TRUE(got(CMD_ASK_BUILDING_LIST, 1));
    ASSERT_TRUE(frameUntil(
        [&] { return driver->runningScene() && driver->runningScene()->getName() == kSceneHome; }));
    EXPECT_TRUE(UserManager::getInstance()->isNewAccount());
    EXPECT_EQ(UserManager::getInstance()->getUserCampType(), 1);
    // Asks the server for its own record, so the check does not rest on what the client believes.
    const Json::Value world = server.call("world_player", obj({{"name", "alice"}}));
    EXPECT_EQ(world["player"]["nick"].asString(), nick);
    EXPECT_EQ(world["player"]["side"].asInt(), 1);

    // The analytics account: uid, the level of the first type-0 building, the server's name.
    int level = -1;
    // Takes the first building of type 0 and stops there. The starting value -1 marks "none
    // found", which the assertion after the loop turns into a failure.
    for (const Json::Value& b : world["buildings"]) {
        if (b["type"].asInt() == 0) {
            level = b["level"].asInt();
            break;
        }
    }
    ASSERT_GE(level, 0);
    const TDCCAccount* account = TDCCAccount::current();
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->accountId(), std::to_string(uid));
    EXPECT_EQ(account->accountName(), "alice");
    EXPECT_EQ(account->level(), level);
    EXPECT_EQ(account->gameServer(), "Development");

    // A new account's four starting resources, as runes.
    const TableConstant* constants = TableConstant::getInstance();
    const auto rune = [](double amount) { return fmt::format("{}", amount); };
    // Gold, crystal and magic crystal are converted to runes first. The fourth amount, constant
    // 205, is in runes already and goes in as it stands.
    std::vector<std::vector<std::string>> expected = {
        {rune(gToRune(eFinancesGold, constants->getNumById(202))), "新账户默认黄金（折算成符石）"},
        {rune(gToRune(eFinancesCrystal, constants->getNumById(203))), "新账户默认水晶（折算成符石）"},
        {rune(gToRune(eFinancesMagicCrystal, constants->getNumById(204))), "新账户默认魔晶（折算成符石）"},
        {rune(constants->getNumById(205)), "新账户默认符石"}};
    std::vector<std::vector<std::string>> rewards;
    for (const platform::AnalyticsCall& call :
         platform::AnalyticsRecorder::callsOf("TDCCVirtualCurrency::onReward"))
        rewards.push_back(call.args);
    // Whole lists are compared, so the order, the number of rewards and the texts all have to
    // match.
    EXPECT_EQ(rewards, expected);
}

// Both passes reach home the same way, with a finished tutorial and a camp already chosen, so no
// camp choice is sent and no starting rewards are reported. They differ in the analytics flag
// alone, which decides whether an account is reported.
TEST_F(LoginRoadTest, AReturningPlayerGetsTheAnalyticsAccountWithoutRewardsAndNoneWithAnalyticsOff) {
    for (const bool analytics : {true, false}) {
        SCOPED_TRACE(analytics);
        if (!analytics) {
            TearDown();
            prepare();
        }
        ASSERT_TRUE(TableRegistry::loadAll());
        startLoggedIn();
        // After the connection manager, which turns analytics on for every session.
        UserManager::getInstance()->setOuterNet(analytics);
        // Guide step 5 with side 2 skips both the tutorial and the nickname dialog. It is set
        // before the tap because the profile is read after the game login.
        ASSERT_TRUE(server
                        .call("world_player",
                              obj({{"name", "alice"},
                                   {"set", obj({{"guide_step", 5}, {"side", 2}, {"nick", "Al"}})}}))["ok"]
                        .asBool());
        tapStart();
        ASSERT_TRUE(frameUntil(
            [&] { return driver->runningScene() && driver->runningScene()->getName() == kSceneHome; }));
        EXPECT_TRUE(server.received(1001).empty());
        EXPECT_EQ(UserManager::getInstance()->getUserCampType(), 2);
        EXPECT_TRUE(platform::AnalyticsRecorder::callsOf("TDCCVirtualCurrency::onReward").empty());
        const TDCCAccount* account = TDCCAccount::current();
        if (analytics) {
            ASSERT_NE(account, nullptr);
            EXPECT_EQ(account->accountId(), std::to_string(UserManager::getInstance()->getUid()));
            EXPECT_EQ(account->gameServer(), "Development");
        } else {
            // prepare() cleared the recorder, so an account reported in the first pass does not
            // show up here.
            EXPECT_TRUE(platform::AnalyticsRecorder::callsOf("TDCCAccount::setAccount").empty());
        }
    }
}

// Silences one step of the road at a time and expects the same end for each: the network box, no
// spinner, touches accepted again and a live start button. An unanswered request ends by timeout,
// a dropped connection as soon as the loss is noticed.
TEST_F(LoginRoadTest, ARoadStepLostOrUnansweredGivesTheStartButtonBackWithTheNetworkBox) {
    struct Case {
        const char* what;
        int cmd;
        const char* listener;
        bool dropped;  // the server drops the connection instead of staying silent
    };
    for (const Case& c :
         {Case{"account login unanswered", 1, "login", false}, Case{"account login lost", 1, "login", true},
          Case{"server list unanswered", 4, "login", false}, Case{"gateway unanswered", 5, "game", false},
          Case{"gateway lost", 5, "game", true}, Case{"game login unanswered", 6, "game", false}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        prepare();
        // The server still holds the previous row's silent mode; without this reset two steps
        // would be silent at once.
        for (int cmd : {1, 4, 5, 6}) replyMode(cmd, obj({{"mode", "normal"}}));
        server.clearRecords();
        replyMode(c.cmd, obj({{"mode", "silent"}, {"listener", c.listener}}));
        // Commands 1 and 4 follow from the stored account without a tap. Commands 5 and 6 need the
        // server list and a tap on start.
        const bool onStart = c.cmd == 5 || c.cmd == 6;
        if (onStart) {
            startLoggedIn();
            tapStart();
        } else {
            start();
        }
        ASSERT_TRUE(got(c.cmd, 1, c.listener));
        // The command was set to silent here as well, so no reply can arrive ahead of the drop.
        if (c.dropped) {
            server.call("drop", obj({{"listener", c.listener}}));
            ASSERT_TRUE(frameUntil([&] { return !boxText().empty(); }));
        } else {
            // Stops one second short of the limit, where the box must not be up yet. The next 1.5
            // seconds end half a second past it.
            driver->advance(kRoadReplySeconds - 1);
            EXPECT_EQ(boxText(), "");
            EXPECT_TRUE(scene->getLoadingLayer()->isVisible()) << "the spinner while the reply is awaited";
            driver->advance(1.5);
        }
        EXPECT_EQ(boxText(), text(kNetworkFailureTextId));
        EXPECT_FALSE(scene->getLoadingLayer()->isVisible());
        EXPECT_TRUE(engine::Director::getInstance()->getTouchDispatcher()->isDispatchEvents());
        // The road ended at the broken step and did not go on to the profile.
        EXPECT_EQ(server.received(CMD_ASK_USER_INFO).size(), 0u);
        driver->tap(centreOf(InfoBoxManager::pCommonDialog->getOkButton()));
        ASSERT_TRUE(frameUntil([&] { return boxText().empty(); }));
        EXPECT_TRUE(scene->getLoginLayer()->getMenu()->isEnabled());
        // Commands 1 and 4 fail before a server is chosen, so the second tap is tried just for the
        // steps after start.
        if (!onStart) continue;

        // The server answers again: half a second later the player starts once more.
        replyMode(c.cmd, obj({{"mode", "normal"}}));
        driver->step(30);
        tapStart();
        ASSERT_TRUE(got(CMD_ASK_USER_INFO, 1));
    }
}

// A list that succeeds but holds no servers leaves the current server null. The start button then
// opens the server dialog with its "no server" label, and command 5 is not sent.
TEST_F(LoginRoadTest, AnEmptyServerListGivesTheMenuBackAndTheListBoxSaysThereIsNoServer) {
    replyMode(
        4, obj({{"mode", "message"},
                {"message", obj({{"cmd", 4}, {"result", 0}, {"servers", Json::Value(Json::arrayValue)}})}}));
    start();
    ASSERT_TRUE(got(4, 1, "login"));
    // With no current server to wait for, the handled reply is the sign that the list has come in.
    ASSERT_TRUE(settled());
    driver->step(2);
    EXPECT_EQ(UserManager::getInstance()->getCurServerInfo(), nullptr);
    tapStart();
    driver->step(2);
    auto* list = dynamic_cast<LoginServersDialog*>(scene->getCurDialog());
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->getNoServerLabel(), nullptr);
    EXPECT_TRUE(list->getNoServerLabel()->isVisible());
    EXPECT_EQ(list->getNoServerLabel()->getString(), text(kNoServerTextId));
    // Guards the comparison above, which two empty strings would also pass.
    EXPECT_FALSE(text(kNoServerTextId).empty());
    EXPECT_TRUE(server.received(5).empty());
    // Closed, the box leaves a live menu.
    engine::Node* close = driver->findByName("LoginServersClose", list);
    ASSERT_NE(close, nullptr);
    driver->tap(centreOf(close));
    // The dialog closes over some frames, so the menu is checked after it has gone.
    ASSERT_TRUE(frameUntil([&] { return scene->getCurDialog() == nullptr; }));
    EXPECT_TRUE(scene->getLoginLayer()->getMenu()->isEnabled());
}

// The replies say result 0 yet lack the uid or a usable name, so success must not be judged by the
// result alone. They are treated as error -1, the road stops before the list request and the
// stored account stays as it was.
TEST_F(LoginRoadTest, AnAccountReplyWithoutUidOrNameIsAFailedLoginAndChangesNothingStored) {
    struct Case {
        const char* what;
        Json::Value reply;
        bool typed;  // sent from the account dialog instead of from the stored account
    };
    // The foreign values are there to be found if they leak: "mallory" would replace the stored
    // name, and 77 would show up as the uid.
    const Json::Value noUid = obj({{"cmd", 1}, {"result", 0}, {"name", "mallory"}, {"pass", "x"}});
    const Json::Value noName = obj({{"cmd", 1}, {"result", 0}, {"uid", 77}, {"pass", "x"}});
    const Json::Value emptyName = obj({{"cmd", 1}, {"result", 0}, {"uid", 77}, {"name", ""}, {"pass", "x"}});
    for (const Case& c :
         {Case{"no uid", noUid, false}, Case{"no name", noName, false}, Case{"empty name", emptyName, false},
          Case{"no uid, typed in the dialog", noUid, true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        prepare();
        server.clearRecords();
        replyMode(1, obj({{"mode", "message"}, {"message", c.reply}, {"listener", "login"}}));
        // A typed row starts with nothing stored, so afterwards the stored name and password must
        // still be empty. The other rows must still hold "alice" and "secret".
        start(false, c.typed ? "" : "alice");
        if (c.typed) {
            auto* dialog = dynamic_cast<LoginAccountDialog*>(scene->getCurDialog());
            ASSERT_NE(dialog, nullptr);
            dialog->getNameBox()->setText("newcomer");
            dialog->getPasswordBox()->setText("secret99");
            dialog->onStartButton(nullptr);
        }
        ASSERT_TRUE(got(1, 1, "login"));
        ASSERT_TRUE(frameUntil([&] { return !boxText().empty(); }));
        EXPECT_EQ(boxText(), LanguageManager::getInstance()->getStrErrorByID(-1));
        EXPECT_EQ(scene->getAskType(), ASK_TYPE_LOGIN_ACCOUNT);
        ASSERT_TRUE(settled());
        // Checked after settled(), so a list request sent in answer to the bad reply would have
        // been recorded.
        EXPECT_TRUE(server.received(4, "login").empty());
        CCUserdefaultBase64* settings = CCUserdefaultBase64::getInstance();
        EXPECT_EQ(settings->getStringForKey_Base64(SettingsKeys::kAccountName), c.typed ? "" : "alice");
        EXPECT_EQ(settings->getSecretForKey(SettingsKeys::kPassword), c.typed ? "" : "secret");
        EXPECT_NE(UserManager::getInstance()->getUid(), 77);
        EXPECT_EQ(UserManager::getInstance()->getName(), c.typed ? "" : "alice");
    }
}

}  // namespace
