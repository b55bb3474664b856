// A raid from launch to home against the development server: the battle managers filled from
// fixture line-ups the way the launch fills them, the loading scene, the battle played to its
// result, exactly one result message with every key, the result dialog on the answer, and the
// way home through the login scene's reload with every battle singleton released. Then battles
// won by fighting: every attacking unit of the sample data hurts the buildings it reaches, and a
// strong line-up played by the host wins a weak campaign level, told by the transcript.

#include <set>

#include <fmt/format.h>

#include "../game/battlescene/BattleSceneFixture.h"
#include "HostFixture.h"
#include "Logic/Battle/BattleBuilding.h"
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
    const Json::Value captain = server->call("world_player", {{"name", "captain"}, {"set", set}});
    ASSERT_TRUE(captain["ok"].asBool()) << captain;
    // The server judges this raid itself, against the rival whose raid was started (2008, which
    // the set-up dialog sends before the launch this test skips to).
    const Json::Value rival = server->call("world_account", {{"name", "rival"}});
    ASSERT_TRUE(rival["ok"].asBool()) << rival;
    Json::Value world = server->call("snapshot")["world"];
    Json::Value target(Json::objectValue);
    target["uid"] = captain["uid"];
    target["rival"] = rival["uid"];
    world["raid_targets"].append(target);
    ASSERT_TRUE(server->call("load", {{"world", world}})["ok"].asBool());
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

// Every attacking unit of the sample data, alone on our side against an enemy without units whose
// buildings have 10 HP, damages a building by fighting: its attack reaches what it stands before.
struct Fighter {
    const char* name;
    bool hero;
    int type;
};

void PrintTo(const Fighter& f, std::ostream* os) {
    *os << f.name;
}

class SampleFighterTest : public BattleSceneTest, public ::testing::WithParamInterface<Fighter> {};

TEST_P(SampleFighterTest, DamagesAnEnemyBuildingWithinAMinute) {
    const Fighter f = GetParam();
    if (f.hero) {
        auto r = std::make_unique<HeroInfo>();
        r->id = 1;
        r->type = f.type;
        r->quality = 5;
        r->level = 25;
        for (int k = 0; k < 4; ++k) r->skills.push_back(new SkillBaseInfo);
        BHerosManager::getInstance()->addBattleHeroInfo(eBattleGroupOur, std::move(r));
    } else {
        BSoldierInfo info;
        info.type = f.type;
        info.level = 1;
        info.count = 3;
        BSoldiersManager::getInstance()->addBSoldierInfo(eBattleGroupOur, info);
    }
    BHerosManager::getInstance()->countAttriAndSetToBattlObj(false);
    BBuildingsManager* b = BBuildingsManager::getInstance();
    b->setBattleBuildingInfo(eBattleGroupOur, eBattleBuildingCamp, {1, 5000, 0});
    for (int kind : {eBattleBuildingCamp, eBattleBuildingWall, eBattleBuildingStorage})
        b->setBattleBuildingInfo(eBattleGroupEnemy, kind, {1, 10, 0});
    ASSERT_NE(enterBattle(ePveBattleType), nullptr);
    // What "ReadyGo" starts; auto battle sends the soldiers.
    BattleEngine* engine = BattleEngine::getInstance();
    engine->initBattleTime();
    engine->startBattleTime();
    engine->setAutoBattle(true);
    BHerosManager::getInstance()->bothOurAndEnemyHerosStartGo();
    auto damaged = [&] {
        for (BattleBuilding* building : {b->getCamp(eBattleGroupEnemy), b->getEnemyWall()})
            if (building && building->getBloodValue() < 10) return true;
        return b->getEnemyStoragesTotalLoseBlood() > 0;
    };
    int frames = 0;
    while (!damaged() && frames < 60 * 60) {
        driver->step();
        ++frames;
    }
    EXPECT_TRUE(damaged()) << f.name << " did not hurt a building in 60 s";
}

INSTANTIATE_TEST_SUITE_P(EveryAttacker, SampleFighterTest,
                         ::testing::Values(Fighter{"Swordsman", true, 0}, Fighter{"Commander", true, 1},
                                           Fighter{"Assassin", true, 2}, Fighter{"Sorceress", true, 3},
                                           Fighter{"Footman", false, 0}, Fighter{"Hunter", false, 1},
                                           Fighter{"FlyMonster", false, 2},
                                           Fighter{"DemolitionMan", false, 3}, Fighter{"Rider", false, 4},
                                           Fighter{"Mage", false, 5}, Fighter{"FlyDragon", false, 7}),
                         [](const ::testing::TestParamInfo<Fighter>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace

namespace {

using namespace e2e;

// A player with a strong line-up, three heroes of five stars at level 25 and thirty soldiers,
// meets a first campaign level that the server gives no defenders and buildings of 10 HP.
class WinningBattleTest : public HostRunTest {
  protected:
    void SetUp() override {
        HostRunTest::SetUp();
        const Json::Value account = server.call("world_account", {{"name", "victor"}, {"password", "t0ken"}});
        ASSERT_TRUE(account["ok"].asBool()) << account;
        uid = account["uid"].asInt64();
        fs::create_directories(dir / "writable");
        Json::Value user;
        user["name"] = "victor";
        user["token"] = "t0ken";
        user["uid"] = Json::Int64(uid);
        std::ofstream(dir / "writable" / "plugin-user.json")
            << Json::writeString(Json::StreamWriterBuilder(), user);

        // A new player otherwise: the road takes it through its nickname, camp and the home part
        // of the tutorial first.
        Json::Value world = server.call("snapshot")["world"];
        for (int type = 0; type < 3; ++type) {
            Json::Value h;
            h["id"] = 900 + type;
            h["uid"] = Json::Int64(uid);
            h["type"] = type;
            h["star"] = 5;
            h["level"] = 25;
            h["status"] = 1;
            h["shown"] = 1;
            world["heroes"].append(h);
            Json::Value slot;
            slot["uid"] = Json::Int64(uid);
            slot["lineup"] = 0;
            slot["position"] = type;
            slot["hero_id"] = 900 + type;
            world["lineups"].append(slot);
        }
        for (int type = 0; type < 3; ++type) {
            Json::Value s;
            s["uid"] = Json::Int64(uid);
            s["type"] = type;
            s["level"] = 1;
            s["count"] = 10;
            world["soldiers"].append(s);
            Json::Value slot;
            slot["uid"] = Json::Int64(uid);
            slot["lineup"] = 1;
            slot["position"] = type;
            slot["soldier_type"] = type;
            world["lineups"].append(slot);
        }
        // Won before with three stars: the level offers auto battle.
        Json::Value won;
        won["uid"] = Json::Int64(uid);
        won["level_id"] = 0;
        won["stars"] = 3;
        world["campaign"].append(won);
        const Json::Value loaded = server.call("load", {{"world", world}});
        ASSERT_TRUE(loaded["ok"].asBool()) << loaded;

        Json::Value level(Json::objectValue);
        level["fb"] = 0;
        level["gold"] = 100;
        level["crystal"] = 50;
        level["skillPoint"] = 2;
        level["exp"] = 20;
        level["costPower"] = 5;
        level["heroList"] = Json::Value(Json::arrayValue);
        level["soldierList"] = Json::Value(Json::arrayValue);
        level["mainLevel"] = 1;
        for (const char* key : {"mainHP", "wallHP", "resHP"}) level[key] = 10;
        for (const char* key : {"mainDF", "wallDF", "resDF"}) level[key] = 0;
        const Json::Value mode =
            server.call("reply_mode", {{"cmd", 2001}, {"mode", "result"}, {"result", 0}, {"extra", level}});
        ASSERT_TRUE(mode["ok"].asBool()) << mode;
    }
    long long uid = 0;
};

TEST_F(WinningBattleTest, AStrongLineUpWinsAWeakLevelByFightingAndTheTranscriptTellsTheBattle) {
    const std::string roads = std::string(GAME_SOURCE_DIR) + "/host/roads/";
    std::ofstream(dir / "road.txt") << readFile(roads + "login.txt") << readFile(roads + "campaign.txt");
    options.scriptPath = (dir / "road.txt").string();
    options.untilScriptEnd = true;
    options.seconds = 600;
    const host::HostResult r = run();
    ASSERT_EQ(r.stopReason, "input script played") << printed;
    EXPECT_EQ(
        firstMissingInOrder(
            r.transcript,
            {"battle: campaign level 0 begins | ours: 3 heroes, 30 soldiers | theirs: 0 heroes, 0 soldiers",
             "input: tap on BattleAutoButton", "battle: 5 s | ours: 3 heroes,", "wire: -> cmd 2010",
             "battle: ends after", "dialog shown: BattleResultDialog", "battle result: won,"}),
        "")
        << printed;
    // Won by fighting: buildings fell, the soldiers went out, and the server gave a star for each
    // building the message names.
    const std::vector<Json::Value> sent = server.received(2010);
    ASSERT_EQ(sent.size(), 1u) << printed;
    const Json::Value& m = sent[0]["message"];
    const int destroyed = m["tarWall"].asInt() + m["tarStorage"].asInt() + m["tarHome"].asInt();
    EXPECT_GT(destroyed, 0) << m;
    EXPECT_FALSE(m["soldier"].empty()) << m;
    EXPECT_TRUE(hasLine(r.transcript, fmt::format("battle result: won, {} stars", destroyed))) << printed;
}

}  // namespace
