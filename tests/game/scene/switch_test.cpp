// The frame loop and the three ways away from a screen: a switch by name, the way back to login,
// and the full restart from the shared box.

#include "SceneFixture.h"
#include "engine/SimpleAudio.h"

#include <set>

using namespace scene_test;

namespace {

// What the screen looks like from outside: its kind of children.
struct Furniture {
    int boxes;
    int overlays;
};
Furniture furnitureOf(engine::Node* scene) {
    return {countChildren<CommonDialog>(scene), countChildren<TeachLayer>(scene)};
}

}  // namespace

// Replies first, then the dialog, the layers and the non-modal dialogs in name order, then the
// script timer, the shared box, and last the way back to login.
TEST_F(SceneTest, FrameRunsItsStepsInOrder) {
    TestScreen* s = launch("TestScene");
    s->addLayer(TraceLayer::create("LayerB"), 1);
    s->addLayer(TraceLayer::create("LayerA"), 2);
    Scene::registerDialog("HomeRankingDialog", [] { return TraceDialog::create("HomeRankingDialog"); });
    Scene::registerUnModalDialog(kResourcesBuyDialogName,
                                 [] { return TestOffer::create(kResourcesBuyDialogName); });
    s->showDialog("HomeRankingDialog");
    s->showUnModalDialog(kResourcesBuyDialogName);
    TraceBox* traced = TraceBox::create();
    s->addChild(traced, kCommonDialogZOrder + 1);
    InfoBoxManager::pCommonDialog = traced;
    traced->setVisible(true);

    send(1003);
    ASSERT_TRUE(waitUntil([] { return sock()->getFilledCount() == 1; }));
    s->setBackToLogin(true);
    engine::RefPtr<TeachLayer> overlay(TeachManager::getInstance()->getTeachLayer());
    ASSERT_NE(overlay.get(), nullptr);
    overlay->showStory();
    trace().clear();
    driver->step();
    if (overlay->isBuilt()) {
        EXPECT_EQ(overlay->getStoryScroll(), kStoryScrollPerFrame) << "the overlay is driven once";
    }

    const std::vector<std::string> expected = {"reply 1003",
                                               "dialog HomeRankingDialog",
                                               "layer LayerA",
                                               "layer LayerB",
                                               std::string("unmodal ") + kResourcesBuyDialogName,
                                               "script",
                                               "box",
                                               "create LoginScene"};
    EXPECT_EQ(trace(), expected);
}

// A reply whose handler switches away ends the old screen's frame there: nothing more runs on the
// torn-down screen, not even a pending return to login.
TEST_F(SceneTest, SwitchFromAReplyEndsTheFrame) {
    bool released = false;
    SceneRegistry::joinRelease("FinancesManager", [&] { released = true; });
    TestScreen* splash = launch(kSceneSplash);
    splash->addLayer(TraceLayer::create("SplashLayer"), 0);
    splash->afterReply = [splash](int) { splash->toNextScene(kSceneLogin); };
    send(1003);
    ASSERT_TRUE(waitUntil([] { return sock()->getFilledCount() == 1; }));
    splash->setBackToLogin(true);
    trace().clear();
    driver->step();
    EXPECT_EQ(trace(), (std::vector<std::string>{"reply 1003", "create LoginScene"}));
    driver->step();
    EXPECT_FALSE(released);
    ASSERT_EQ(running()->getName(), kSceneLogin);
    EXPECT_EQ(furnitureOf(running()).boxes, 1);
}

TEST_F(SceneTest, LoadingCircleTurnsWhileShown) {
    TestScreen* s = launch("TestScene");
    engine::Sprite* circle = s->getLoadingCircle();
    ASSERT_NE(circle, nullptr);
    EXPECT_FALSE(s->getLoadingLayer()->isVisible());
    EXPECT_EQ(s->getLoadingLayer()->getZOrder(), kLoadingLayerZOrder);
    driver->step(3);
    EXPECT_EQ(circle->getRotation(), 0);

    circle->setRotation(357);
    s->setLoadingVisible(true);
    driver->step(2);
    EXPECT_EQ(circle->getRotation(), 7);
}

// Only the splash screen hands over to login at once; every other switch fades for 0.5 s first.
TEST_F(SceneTest, SwitchesFadeExceptSplashToLogin) {
    struct Case {
        const char* from;
        const char* to;
        bool fades;
    };
    const Case cases[] = {{kSceneSplash, kSceneLogin, false},
                          {kSceneSplash, kSceneHome, true},
                          {kSceneHome, kSceneBattleTransfer, true},
                          {kSceneBattle, kSceneLogin, true}};
    std::vector<int> toolBars;
    SceneRegistry::setToolBarHook([&](int place) { toolBars.push_back(place); });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        toolBars.clear();
        TestScreen* from = launch(c.from);
        driver->advance(0.6);  // the entry fade is over
        from->toNextScene(c.to);
        EXPECT_EQ(from->getNextSceneName(), c.to);
        if (c.fades) {
            EXPECT_EQ(driver->director().getNextScene(), nullptr);
            driver->advance(0.45);
            EXPECT_EQ(running(), from);
            EXPECT_GT(from->getFadeLayer()->getOpacity(), 200);
            driver->advance(0.1);
        } else {
            ASSERT_NE(driver->director().getNextScene(), nullptr);
        }
        driver->step();
        ASSERT_NE(running(), from);
        EXPECT_EQ(running()->getName(), c.to);
        EXPECT_TRUE(running()->isSwitching() == false);
        const Furniture f = furnitureOf(running());
        EXPECT_EQ(f.boxes, 1);
        EXPECT_EQ(f.overlays, 1);
        EXPECT_EQ(box()->getParent(), running());
        EXPECT_EQ(toolBars, (std::vector<int>{1, 1})) << "each screen shows the tool bar as it is set up";
    }
}

TEST_F(SceneTest, UnknownNamesCreateNothing) {
    TestScreen* s = launch(kSceneHome);
    EXPECT_EQ(s->createScene("NoSuchScene"), nullptr);
    SceneRegistry::registerScene(kSceneBattle, nullptr);
    EXPECT_EQ(s->createScene(kSceneBattle), nullptr);

    // Without a next name the switch does nothing at all.
    s->toScene();
    driver->step();
    EXPECT_EQ(running(), s);
    EXPECT_FALSE(s->isSwitching());
}

// The login and battle-loading screens hand over the scene they built ahead: it gets exactly one
// box and one overlay, and starts opaque.
TEST_F(SceneTest, PreloadedSceneGetsOneBoxAndOneOverlay) {
    for (const char* from : {kSceneLogin, kSceneBattleTransfer}) {
        SCOPED_TRACE(from);
        TestScreen* s = launch(from);
        TestScreen* next = TestScreen::create(from == std::string(kSceneLogin) ? kSceneHome : kSceneBattle);
        ResAsyncManager::getInstance()->loadSceneTemporary(next);
        trace().clear();
        s->toNextScene(next->getName());
        driver->advance(0.55);
        driver->step();
        ASSERT_EQ(running(), next);
        for (const std::string& line : trace()) EXPECT_NE(line.rfind("create", 0), 0u) << line;
        EXPECT_FALSE(ResAsyncManager::getInstance()->hasKeptScene());
        const Furniture f = furnitureOf(next);
        EXPECT_EQ(f.boxes, 1);
        EXPECT_EQ(f.overlays, 1);
        EXPECT_EQ(box()->getParent(), next);
        EXPECT_EQ(TeachManager::getInstance()->getTeachLayer()->getParent(), next);
        EXPECT_GT(next->getFadeLayer()->getOpacity(), 200);
        driver->advance(0.6);
        EXPECT_EQ(next->getFadeLayer()->getOpacity(), 0);
    }
}

TEST_F(SceneTest, BattleToLoginReleasesLineUpsAndReloads) {
    std::vector<std::string> released;
    SceneRegistry::joinRelease("BattleConfigurationManager", [&] { released.push_back("lineups"); });
    TestScreen* battle = launch(kSceneBattle);
    battle->toNextScene(kSceneLogin);
    driver->advance(0.55);
    driver->step();
    auto* login = dynamic_cast<TestScreen*>(running());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->getName(), kSceneLogin);
    EXPECT_TRUE(login->reloadMode());
    EXPECT_EQ(released, std::vector<std::string>{"lineups"});
    // Reload mode fades in from black.
    EXPECT_GT(login->getFadeLayer()->getOpacity(), 200);

    // From any other screen the login screen is the plain one and asks whether to update.
    UserManager::getInstance()->setNeedUpdate(true);
    login->toNextScene(kSceneHome);
    driver->advance(0.55);
    driver->step();
    Scene* home = running();
    ASSERT_EQ(home->getName(), kSceneHome);
    home->toNextScene(kSceneLogin);
    driver->advance(0.55);
    driver->step();
    login = dynamic_cast<TestScreen*>(running());
    ASSERT_NE(login, nullptr);
    EXPECT_FALSE(login->reloadMode());
    EXPECT_TRUE(login->needUpdate);
    EXPECT_EQ(login->getFadeLayer()->getOpacity(), 0);
    EXPECT_EQ(released.size(), 1u);
}

// An account switch takes the client back to a plain login screen on a fresh connection, after
// the managers of the old account are gone; the login screen itself ignores the flag.
TEST_F(SceneTest, BackToLoginRenewsTheConnection) {
    std::vector<std::string> released;
    for (const char* name :
         {"FinancesManager", "BattleConfigurationManager", "UserManager", "ActivityManager"})
        SceneRegistry::joinRelease(name, [&released, name] { released.push_back(name); });

    TestScreen* login = launch(kSceneLogin);
    login->setBackToLogin(true);
    driver->step(5);
    EXPECT_EQ(running(), login);
    EXPECT_TRUE(login->isBackToLogin());
    EXPECT_TRUE(released.empty());

    engine::RefPtr<TestScreen> home(launch(kSceneHome));
    server->clearRecords();
    home->setBackToLogin(true);
    driver->step(2);
    auto* next = dynamic_cast<TestScreen*>(running());
    ASSERT_NE(next, home.get());
    EXPECT_EQ(next->getName(), kSceneLogin);
    EXPECT_FALSE(next->reloadMode());
    EXPECT_FALSE(next->needUpdate);
    EXPECT_FALSE(home->isBackToLogin());
    // The user stays known on the way back to login.
    EXPECT_EQ(released,
              (std::vector<std::string>{"FinancesManager", "BattleConfigurationManager", "ActivityManager"}));
    EXPECT_TRUE(manager()->IsConnected());
    EXPECT_TRUE(
        waitUntil([&] { return server->call("status")["listeners"]["login"]["accepted"].asInt() >= 1; }));
}

// The entry server refusing keeps the screen and its managers: one attempt per request to go back,
// the flag cleared, touches given back, the lost game link left to the keep-alive; the next
// request tries again.
TEST_F(SceneTest, BackToLoginFailingStaysUntilAskedAgain) {
    bool released = false;
    SceneRegistry::joinRelease("FinancesManager", [&] { released = true; });
    TestScreen* home = launch(kSceneHome);
    replyMode(1003, "silent");
    replyMode(9, "silent");
    send(1003);
    ASSERT_TRUE(server->waitReceived(1003, 1));
    server->clearRecords();
    const int entryPort = config.loginServer.port;
    const unsigned gamePort = sessionPort();
    setEntryPort(kRefusedPort);
    // The game server is away too at first, so that the keep-alive's own wait stays out of the way.
    UserManager::getInstance()->setConnectPORT(kRefusedPort);
    home->setBackToLogin(true);
    driver->step();
    EXPECT_EQ(running(), home);
    EXPECT_FALSE(home->isBackToLogin());
    EXPECT_FALSE(released);
    EXPECT_FALSE(home->isSwitching());
    // What was awaited went with the old connection: the screen is not left blocked.
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    EXPECT_FALSE(home->getLoadingLayer()->isVisible());

    // The entry server is back, but nobody asked again: no further attempt.
    setEntryPort(entryPort);
    driver->step(3);
    EXPECT_EQ(running(), home);
    EXPECT_EQ(server->call("status")["listeners"]["login"]["accepted"].asInt(), 0);
    // The game link lost on the way is the keep-alive's, as any lost link.
    EXPECT_TRUE(frameUntil([&] { return home->getReconnectAttempts() >= 1; }));
    UserManager::getInstance()->setConnectPORT(gamePort);
    EXPECT_TRUE(frameUntil([&] { return !server->received(9).empty(); }));
    EXPECT_TRUE(home->isReconnecting());

    home->setBackToLogin(true);
    driver->step(2);
    ASSERT_NE(running(), home);
    EXPECT_EQ(running()->getName(), kSceneLogin);
    EXPECT_TRUE(released);
}

// The server forces a re-login: the connection is dropped, box 944 asks, and its OK starts the
// client over at the splash screen with a new connection manager, one box and one overlay.
TEST_F(SceneTest, ForcedReLoginRestartsAtSplash) {
    std::vector<std::string> released;
    bool reLoginFlagLeft = true;
    for (const char* name : {"UserManager", "InfoBoxManager", "EventManager"})
        SceneRegistry::joinRelease(name, [&, name] {
            released.push_back(name);
            if (std::string(name) == "UserManager") reLoginFlagLeft = sock() && sock()->checkReLogin();
            if (std::string(name) == "InfoBoxManager") Singleton<InfoBoxManager>::release();
            if (std::string(name) == "EventManager") Singleton<EventManager>::release();
        });
    TestScreen* home = launch(kSceneHome);
    home->addLayer(TraceLayer::create("HomeMap"), 0);
    engine::SimpleAudio::getInstance()->playBackgroundMusic("home.mp3", true);
    send(1003);  // still outstanding when the push comes
    replyMode(1003, "silent");

    ASSERT_TRUE(server->call("push", {{"message", obj({{"cmd", 10}})}})["sent"].asInt() == 1);
    ASSERT_TRUE(frameUntil([&] { return home->isReLoginShown(); }));
    EXPECT_FALSE(manager()->IsConnected());
    CommonDialog* question = box();
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->getMessageLabel()->getString(), text(kReLoginTextId));
    EXPECT_EQ(InfoBoxManager::getInstance()->getInfoBoxListener(), home);
    EXPECT_EQ(home->getAskType(), ASK_TYPE_RELOGIN);
    EXPECT_FALSE(question->getCancelButton()->isVisible());
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    EXPECT_FALSE(home->getLoadingLayer()->isVisible());
    driver->step(10);
    EXPECT_EQ(countChildren<CommonDialog>(home), 1) << "asked once";

    driver->advance(0.6);
    trace().clear();
    driver->tap(centreOf(question->getOkButton()));
    EXPECT_TRUE(home->isRestartPending());
    EXPECT_FALSE(home->isReLoginShown());
    EXPECT_FALSE(ZQSocketManager::exists());
    EXPECT_FALSE(engine::SimpleAudio::getInstance()->isBackgroundMusicPlaying());
    EXPECT_EQ(released, (std::vector<std::string>{"UserManager", "InfoBoxManager", "EventManager"}));
    EXPECT_FALSE(reLoginFlagLeft) << "the OK clears the connection's re-login flag first";
    EXPECT_EQ(trace(), (std::vector<std::string>{"create SplashScene", "load teach.lua"}));

    driver->step(3);
    Scene* splash = running();
    ASSERT_EQ(splash->getName(), kSceneSplash);
    const Furniture f = furnitureOf(splash);
    EXPECT_EQ(f.boxes, 1);
    EXPECT_EQ(f.overlays, 1);
    EXPECT_EQ(box()->getParent(), splash);
    EXPECT_FALSE(box()->isVisible());
    EXPECT_FALSE(splash->isReLoginShown());
}

// A cancel, or OK on any other question, is not a restart; ASK_TYPE 4 is.
TEST_F(SceneTest, OnlyOkOnARestartQuestionRestarts) {
    struct Case {
        int ask;
        InfoBoxButtonType button;
        bool restarts;
    };
    const Case cases[] = {{ASK_TYPE_ERROR_RESTART, eInfoBoxButtonCancel, false},
                          {ASK_TYPE_NO_RUNE, eInfoBoxButtonOk, false},
                          {ASK_TYPE_ERROR_RESTART, eInfoBoxButtonOk, true},
                          {4, eInfoBoxButtonOk, true},
                          {ASK_TYPE_RELOGIN, eInfoBoxButtonOk, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ask);
        engine::RefPtr<TestScreen> s(launch(kSceneBattle));
        s->setAskType(c.ask);
        s->onInfoBoxButtonClick(c.button);
        driver->step(2);
        EXPECT_EQ(s->isRestartPending(), c.restarts);
        EXPECT_EQ(running()->getName(), c.restarts ? kSceneSplash : kSceneBattle);
    }
}

// Both release sequences in their fixed order; the way back to login keeps the player, the texts
// of the box, the event bus and the log switch.
TEST(SceneReleases, RunInTheirFixedOrder) {
    const std::vector<std::string> restart = {"ResHelper",
                                              "SceneReader",
                                              "LogHelper",
                                              "FinancesManager",
                                              "UserManager",
                                              "ResAsyncManager",
                                              "SoldiersManager",
                                              "SkillsManager",
                                              "HerosManager",
                                              "InfoBoxManager",
                                              "BuildingsManager",
                                              "PersonsManager",
                                              "TiledMapManager",
                                              "BattleConfigurationManager",
                                              "BattleMapManager",
                                              "BBuildingsManager",
                                              "BDropsManager",
                                              "BHerosManager",
                                              "BSkillsManager",
                                              "BSoldiersManager",
                                              "BArmySoldiersManager",
                                              "BBossManager",
                                              "BuffStatesManager",
                                              "BattleEngine",
                                              "EquipManager",
                                              "ArmyManager",
                                              "WorldBossManager",
                                              "RankingManager",
                                              "CCUserdefaultBase64",
                                              "ChatManager",
                                              "EventManager",
                                              "TaskManager",
                                              "BattleReportManager",
                                              "BarracksManager",
                                              "PVEManager",
                                              "GlobleManager",
                                              "ActivityManager"};
    const std::set<std::string> kept = {"LogHelper", "UserManager", "InfoBoxManager", "EventManager"};
    std::vector<std::string> backToLogin;
    for (const std::string& name : restart)
        if (!kept.count(name)) backToLogin.push_back(name);

    std::vector<std::string> ran;
    for (const std::string& name : restart)
        ASSERT_TRUE(SceneRegistry::joinRelease(name, [&ran, name] { ran.push_back(name); })) << name;
    EXPECT_FALSE(SceneRegistry::joinRelease("LanguageManager", [] {}));

    SceneRegistry::runReleases(SceneRegistry::Sequence::Restart);
    EXPECT_EQ(ran, restart);
    ran.clear();
    SceneRegistry::runReleases(SceneRegistry::Sequence::BackToLogin);
    EXPECT_EQ(ran, backToLogin);
    SceneRegistry::resetReleases();
}
