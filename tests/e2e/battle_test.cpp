// A raid from launch to home against the development server: the battle managers filled from
// fixture line-ups the way the launch fills them, the loading scene, the battle played to its
// result, exactly one result message with every key, the result dialog on the answer, and the
// way home through the login scene's reload with every battle singleton released.

#include <set>

#include "../game/battlescene/BattleSceneFixture.h"
#include "Platform/StartupSeams.h"
#include "Views/BattleScene/BattleResultDialog.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/Supports/ResAsyncManager.h"

namespace {

using battlescene::BattleSceneTest;

// The screen the launch leaves from.
class LaunchingScene : public Scene {
  public:
    static LaunchingScene* create() {
        auto* s = new LaunchingScene();
        s->init(kSceneHome);
        s->autorelease();
        return s;
    }
};

class BattleRoadTest : public BattleSceneTest {
  protected:
    void SetUp() override {
        BattleSceneTest::SetUp();
        // The client's own wiring: the real login scene, the home scene, the battle screens.
        StartupSeams::wireAll();
    }
    std::string running() const {
        auto* scene = dynamic_cast<Scene*>(driver->runningScene());
        return scene ? scene->getName() : "";
    }
};

TEST_F(BattleRoadTest, ARaidRunsToOneResultMessageItsDialogAndBackHomeWithTheBattleReleased) {
    connect();
    // A player past the camp choice and the tutorial, so the reload goes straight home.
    Json::Value set(Json::objectValue);
    set["side"] = 1;
    set["nick"] = "Captain";
    set["guide_step"] = 10;
    ASSERT_TRUE(server->call("world_player", {{"name", "captain"}, {"set", set}})["ok"].asBool());
    // The server judges this raid itself: it needs a rival in its world.
    ASSERT_TRUE(server->call("world_account", {{"name", "rival"}})["ok"].asBool());
    ASSERT_TRUE(server->call("reply_mode", {{"cmd", 2009}, {"mode", "normal"}})["ok"].asBool());
    fillLineUps();
    GlobleManager::getInstance()->setBattleType(ePvpBattleType);
    LaunchingScene* home = LaunchingScene::create();
    driver->run(home);
    driver->step();
    home->toNextScene(kSceneBattleTransfer);
    ASSERT_TRUE(stepUntil([&] { return running() == kSceneBattle; })) << running();
    BattleScene* battle = BattleScene::_pBattleScene;
    ASSERT_EQ(static_cast<engine::SceneNode*>(battle), driver->runningScene());
    EXPECT_FALSE(ResAsyncManager::exists() && ResAsyncManager::getInstance()->hasKeptScene());

    // What "ReadyGo" starts, with a clock that runs out at once.
    runOutTheClock();
    // The dialog shows with the server's answer (looking it up by name would build it, unshown).
    BattleResultDialog* shown = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        shown = dynamic_cast<BattleResultDialog*>(battle->getCurDialog());
        return shown != nullptr;
    }));
    driver->step(60);
    const std::vector<Json::Value> sent = server->received(CMD_PVP_RESULT);
    ASSERT_EQ(sent.size(), 1u);
    const Json::Value& m = sent.front()["message"];
    const std::vector<std::string> names = m.getMemberNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
              (std::set<std::string>{"cmd", "tarDieSoldier", "tarSoldier", "tarHero", "tarWall", "tarStorage",
                                     "tarStoHp", "tarStoFallHp", "tarHome", "hero", "dieSoldier", "soldier",
                                     "home", "reportId", "attackParty", "defendParty", "partySoldier"}));
    for (const char* list :
         {"tarDieSoldier", "tarSoldier", "tarHero", "hero", "dieSoldier", "soldier", "partySoldier"})
        EXPECT_EQ(m[list], Json::Value(Json::arrayValue)) << list;
    // The server's judgement of a raid that took nothing is what the result dialog shows.
    EXPECT_EQ(shown->getResult(), eBattleResultLose);
    EXPECT_EQ(shown->getStars(), 0);
    EXPECT_EQ(shown->getHonor(), 0);
    EXPECT_EQ(shown->getSkillPoints(), 0);
    EXPECT_EQ(shown->getGold(), 0);
    EXPECT_EQ(events.count(EVENT_TYPE_BATTLE_END), 1);

    // The dialog's return button.
    battle->toNextScene(kSceneLogin);
    ASSERT_TRUE(stepUntil([&] { return running() == kSceneLogin; })) << running();
    driver->step();
    expectBattleReleased();
    // The reload asks the profile again and goes on to the home scene.
    EXPECT_TRUE(stepUntil([&] { return running() == kSceneHome; }, 20000)) << running();
    EXPECT_EQ(server->received(CMD_PVP_RESULT).size(), 1u);
    // Each screen replaced the one before: nothing is left underneath.
    EXPECT_EQ(driver->director().getSceneStackSize(), 0u);
}

}  // namespace
