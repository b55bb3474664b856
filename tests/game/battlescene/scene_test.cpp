// The battle scene: its frame order around a big skill's cut-in, the one result message of each
// battle type (kept while the link is down), the answer to it, and the way home.

#include <set>

#include "BattleSceneFixture.h"
#include "Logic/Battle/Boss.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "platform/Analytics.h"

namespace battlescene {
namespace {

// A set drops the order, so comparing two of these catches a missing key as well as an extra one.
// A null value has no member names and gives an empty set, so a message that was not received
// fails the key comparison instead of crashing it.
std::set<std::string> keysOf(const Json::Value& v) {
    std::set<std::string> keys;
    for (const std::string& k : v.getMemberNames()) keys.insert(k);
    return keys;
}

Json::Value entry(int type, int count) {
    Json::Value e(Json::objectValue);
    e["soldierType"] = type;
    e["soldierCount"] = count;
    return e;
}

// The value starts as an explicit array, so an empty list stays [] and does not become null. Json
// equality compares arrays element by element, so the order of items passed here is part of what a
// test expects.
Json::Value array(std::initializer_list<Json::Value> items) {
    Json::Value a(Json::arrayValue);
    for (const Json::Value& i : items) a.append(i);
    return a;
}

// The exact key set of a raid's result. A quiet raid, a raid with losses and a raid sent after a
// reconnection are all held to it, so a list with nothing in it must still be sent.
const std::set<std::string> kRaidKeys = {
    "cmd",      "tarDieSoldier", "tarSoldier",  "tarHero",     "tarWall",     "tarStorage",
    "tarStoHp", "tarStoFallHp",  "tarHome",     "hero",        "dieSoldier",  "soldier",
    "home",     "reportId",      "attackParty", "defendParty", "partySoldier"};

// Shared steps for tests that read the result message. The line-ups must be filled before
// playToTheMessage, which connects and enters the battle itself. Tests that change the server's
// reply or drop the link connect on their own and use arrived and messages directly, because they
// have to act between those steps.
class ResultMessageTest : public BattleSceneTest {
  protected:
    // Connected, the battle entered, its clock run out, and the one message of cmd received.
    Json::Value playToTheMessage(BattleType type, int cmd, const std::function<void()>& beforeEnd = nullptr) {
        connect();
        scene = enterBattle(type);
        // The null value returned here makes the caller's key comparison fail, so a battle that
        // could not be entered is still reported.
        if (!scene) return Json::Value();
        // The hook runs after the scene is entered and before the clock ends, so the deployed and
        // dead counts it sets are in place when the result is built.
        if (beforeEnd) beforeEnd();
        runOutTheClock();
        EXPECT_TRUE(arrived(cmd));
        // Whatever the engine reports afterwards, nothing more goes out.
        driver->step(30);
        const std::vector<Json::Value> got = messages(cmd);
        // ASSERT macros need a function that returns void, so a wrong count is only recorded here
        // and the empty list is handled by hand on the next line. With two messages the first is
        // returned and the test has already failed.
        EXPECT_EQ(got.size(), 1u);
        return got.empty() ? Json::Value() : got.front();
    }
    // The requests of cmd the server decoded, as the client wrote them.
    std::vector<Json::Value> messages(int cmd) const {
        std::vector<Json::Value> out;
        for (const Json::Value& r : server->received(cmd)) out.push_back(r["message"]);
        return out;
    }
    // Frames run until the server has one request of cmd.
    bool arrived(int cmd) {
        // This stops at the first request and passes at once if one is already there. It says
        // nothing about duplicates; tests that care step more frames and count afterwards.
        return stepUntil([&] { return !server->received(cmd).empty(); });
    }
    // A plain pointer that does not keep the scene alive. After the way home has been taken it
    // must not be read.
    BattleScene* scene = nullptr;
};

TEST_F(ResultMessageTest, AQuietRaidSendsEveryKeyWithEmptyArraysAndItsAnswerOpensTheResultDialog) {
    fillLineUps();
    const Json::Value m = playToTheMessage(ePvpBattleType, CMD_PVP_RESULT);
    EXPECT_EQ(keysOf(m), kRaidKeys);
    for (const char* list :
         {"tarDieSoldier", "tarSoldier", "tarHero", "hero", "dieSoldier", "soldier", "partySoldier"}) {
        // The type is checked apart from the size because a null Json value also has size 0.
        EXPECT_TRUE(m[list].isArray()) << list;
        EXPECT_EQ(m[list].size(), 0u) << list;
    }
    EXPECT_EQ(m["reportId"].asInt64(), 0);
    EXPECT_EQ(m["tarStoHp"].asInt(), 4000);
    EXPECT_EQ(m["tarHome"].asInt(), 0);
    EXPECT_TRUE(BattleEngine::getInstance()->isAlreadySentBattleResult());
    EXPECT_FALSE(BattleEngine::getInstance()->isBattleTimeCounting());

    ASSERT_TRUE(stepUntil([&] { return !dialogReplies.empty(); }));
    EXPECT_EQ(dialogNames, std::vector<std::string>{kBattleResultDialog});
    EXPECT_EQ(dialogReplies.front()["cmd"].asInt(), CMD_PVP_RESULT);
    ASSERT_NE(scene->getCurDialog(), nullptr);
    EXPECT_EQ(scene->getCurDialog()->getName(), kBattleResultDialog);
    EXPECT_EQ(events.count(EVENT_TYPE_BATTLE_END), 1);
}

TEST_F(ResultMessageTest, ARaidReportsBothSidesLossesInListOrderAndItsRevengeId) {
    fillLineUps();
    // The id has to be stored before the battle is built, since the scene takes it when it is
    // created. The value is above 4294967295, so a step that narrowed it to 32 bits would change
    // it and fail the check below.
    BattleConfigurationManager::getInstance()->setRevengeReportId(9876543210LL);
    const Json::Value m = playToTheMessage(ePvpBattleType, CMD_PVP_RESULT, [] {
        BSoldiersManager* s = BSoldiersManager::getInstance();
        // Our type 0 has 3 deployed and 2 dead, and our type 1 has 4 deployed and none dead. Both
        // appear in "soldier", but "dieSoldier" holds just the pair 0 and 2, because a count of
        // zero is left out.
        s->getOneBSoldierInfo(eBattleGroupOur, 0)->deployed = 3;
        s->getOneBSoldierInfo(eBattleGroupOur, 0)->dead = 2;
        s->getOneBSoldierInfo(eBattleGroupOur, 1)->deployed = 4;
        s->getOneBSoldierInfo(eBattleGroupEnemy, 1)->deployed = 5;
        s->getOneBSoldierInfo(eBattleGroupEnemy, 1)->dead = 5;
        // Heroes are marked by their index in the line-up, while the message carries their ids:
        // enemy index 1 is expected as 2001 and our index 0 as 1000.
        BHerosManager::getInstance()->addDeleteHeroIndex(eBattleGroupEnemy, 1);
        BHerosManager::getInstance()->addDeleteHeroIndex(eBattleGroupOur, 0);
        BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
        // One struct is changed and added twice. The first soldiers, type 3 with 4 dead, must
        // reach "partySoldier" with that 4 as their count; the second, type 4 with none dead, must
        // be left out, so the list has size 1.
        BSoldierInfo lent;
        lent.type = 3;
        lent.level = 2;
        lent.dead = 4;
        army->addArmySoldierInfo(eBattleGroupEnemy, lent);
        lent.type = 4;
        lent.dead = 0;
        army->addArmySoldierInfo(eBattleGroupEnemy, lent);
        // The army is started for the enemy side alone, which is why "defendParty" is expected to
        // be 1 and "attackParty" 0.
        army->startArmySoldiers(eBattleGroupEnemy);
    });
    EXPECT_EQ(keysOf(m), kRaidKeys);
    EXPECT_EQ(m["soldier"], array({entry(0, 3), entry(1, 4)}));
    EXPECT_EQ(m["dieSoldier"], array({entry(0, 2)}));
    EXPECT_EQ(m["tarSoldier"], array({entry(1, 5)}));
    EXPECT_EQ(m["tarDieSoldier"], array({entry(1, 5)}));
    EXPECT_EQ(m["hero"], array({Json::Int64(1000)}));
    EXPECT_EQ(m["tarHero"], array({Json::Int64(2001)}));
    EXPECT_EQ(m["reportId"].asInt64(), 9876543210LL);
    EXPECT_EQ(m["attackParty"].asInt(), 0);
    EXPECT_EQ(m["defendParty"].asInt(), 1);
    ASSERT_EQ(m["partySoldier"].size(), 1u);
    EXPECT_EQ(m["partySoldier"][0]["soldierType"].asInt(), 3);
    EXPECT_EQ(m["partySoldier"][0]["soldierLevel"].asInt(), 2);
    EXPECT_EQ(m["partySoldier"][0]["soldierCount"].asInt(), 4);
}

// A campaign message has no dead lists, no heroes and no enemy soldiers. Type 1 has 2 deployed and
// is listed; type 0 was not deployed and is left out. The level is set before the battle is
// entered and comes back as "fb".
TEST_F(ResultMessageTest, ACampaignLevelSendsItsLevelAndOurDeployedSoldiers) {
    fillLineUps();
    GlobleManager::getInstance()->setCurPVELevel(7);
    const Json::Value m = playToTheMessage(ePveBattleType, CMD_PVE_RESULT, [] {
        BSoldiersManager::getInstance()->getOneBSoldierInfo(eBattleGroupOur, 1)->deployed = 2;
    });
    EXPECT_EQ(keysOf(m), (std::set<std::string>{"cmd", "fb", "tarWall", "tarStorage", "tarStoHp",
                                                "tarStoFallHp", "tarHome", "soldier", "party"}));
    EXPECT_EQ(m["fb"].asInt(), 7);
    EXPECT_EQ(m["soldier"], array({entry(1, 2)}));
    EXPECT_EQ(m["party"].asInt(), 0);
}

// One state of the boss at the end of the battle. isKill is a number because the message carries 0
// or 1, not a Json boolean.
struct BossCase {
    const char* name;
    float hpLeftShare;  // of the boss's starting HP
    int isKill;
};

class WorldBossResultTest : public ResultMessageTest, public ::testing::WithParamInterface<BossCase> {};

TEST_P(WorldBossResultTest, SendsTheBossIdTheDamageDealtAndWhetherItDied) {
    const BossCase c = GetParam();
    fillLineUps(true);
    BattleSceneSeams::Units units;
    // The two functions take over the making of the boss and its place on the map. They are
    // installed before the battle is entered, because the units are built on the way in.
    units.createBoss = [] {
        BBossManager* m = BBossManager::getInstance();
        m->getBossInfo()->curHp = m->getBossInfo()->hp;
        m->setBoss(Boss::create(m->getBossInfo(), "bossLong1"));
    };
    units.addBossToMap = [] {
        Boss* boss = BBossManager::getInstance()->getBoss();
        // If no boss was made, nothing is added here and the ASSERT in the hook below reports it.
        if (boss) BattleMapManager::getInstance()->getLayer(eBMapLayerBattle)->addChild(boss, 800);
    };
    BattleSceneSeams::setUnits(units);
    float start = 0;
    const Json::Value m = playToTheMessage(eWorldBossBattleType, CMD_WORLD_BOSS_RESULT, [&] {
        Boss* boss = BBossManager::getInstance()->getBoss();
        // ASSERT works here because the lambda returns void. A failure leaves the lambda alone,
        // not the whole test.
        ASSERT_NE(boss, nullptr);
        start = boss->getStartBloodValue();
        // The extra half point makes the damage a fraction. With a start of 1000, a share of 0.75
        // sets 749.5, so 250.5 was dealt and "hurt" must be 250. A share of 0 sets a value below
        // zero, which covers a boss hit for more than it had left.
        boss->setBloodValue(start * c.hpLeftShare - 0.5f);
        BSoldiersManager::getInstance()->getOneBSoldierInfo(eBattleGroupOur, 0)->deployed = 1;
    });
    EXPECT_EQ(keysOf(m), (std::set<std::string>{"cmd", "bid", "soldier", "hurt", "party", "isKill"}));
    EXPECT_EQ(m["bid"].asInt64(), BBossManager::getInstance()->getBossInfo()->id);
    const Boss* boss = BBossManager::getInstance()->getBoss();
    // The damage is cut towards zero, not rounded. It is worked out from what the boss reports
    // now, so the check holds even if the boss adjusted the value it was given.
    EXPECT_EQ(m["hurt"].asInt(), static_cast<int>(boss->getStartBloodValue() - boss->getBloodValue()));
    EXPECT_GT(m["hurt"].asInt(), 0);
    EXPECT_EQ(m["isKill"].asInt(), c.isKill);
    EXPECT_EQ(m["soldier"], array({entry(0, 1)}));
}

INSTANTIATE_TEST_SUITE_P(Cases, WorldBossResultTest,
                         ::testing::Values(BossCase{"wounded", 0.75f, 0}, BossCase{"killed", 0.0f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With guide step 1 a raid does not report its result. It sends step 2 instead, and the answer
// raises the battle end event without opening the result dialog. The step is set before the battle
// is entered.
TEST_F(ResultMessageTest, TheScriptedFirstBattleSendsOnlyTheNextGuideStepAndItsAnswerEndsTheBattle) {
    fillLineUps();
    UserManager::getInstance()->setGuideStep(1);
    const Json::Value m = playToTheMessage(ePvpBattleType, CMD_SET_GUIDE_STEP);
    EXPECT_EQ(keysOf(m), (std::set<std::string>{"cmd", "guideStep"}));
    EXPECT_EQ(m["guideStep"].asInt(), 2);
    ASSERT_TRUE(stepUntil([&] { return events.count(EVENT_TYPE_BATTLE_END) == 1; }));
    EXPECT_TRUE(server->received(CMD_PVP_RESULT).empty());
    EXPECT_TRUE(dialogReplies.empty());
    EXPECT_EQ(scene->getCurDialog(), nullptr);
}

TEST_F(ResultMessageTest, WhileTheLinkIsDownTheMessageWaitsAndGoesOutOnceWhenTheReconnectionIsAnswered) {
    fillLineUps();
    connect();
    scene = enterBattle(ePvpBattleType);
    ASSERT_NE(scene, nullptr);
    // The reconnection's answer is held, so the link is back but not yet logged in again.
    server->call("reply_mode", {{"cmd", 9}, {"mode", "hold"}});
    // The hold must be in place before the drop, or the reconnection could be answered at once and
    // the message would have no time to wait.
    server->call("drop", {{"listener", "game"}});
    ASSERT_TRUE(stepUntil([&] { return scene->isReconnecting(); }));
    runOutTheClock();
    // The engine's flag turns true although the server has received nothing. It means the result
    // was handed to the scene, not that it was delivered; the pending message below shows where it
    // is kept.
    ASSERT_TRUE(
        driver->stepUntil([] { return BattleEngine::getInstance()->isAlreadySentBattleResult(); }, 60));
    driver->step(30);
    EXPECT_TRUE(server->received(CMD_PVP_RESULT).empty());
    EXPECT_FALSE(scene->getPendingMessage().isNull());

    server->call("release", {{"cmd", 9}});
    ASSERT_TRUE(arrived(CMD_PVP_RESULT));
    EXPECT_TRUE(scene->getPendingMessage().isNull());
    ASSERT_TRUE(stepUntil([&] { return !dialogReplies.empty(); }));
    // The extra frames after the dialog give a second copy of the kept message time to show up
    // before the count is checked.
    driver->step(30);
    EXPECT_EQ(server->received(CMD_PVP_RESULT).size(), 1u);
    EXPECT_EQ(keysOf(messages(CMD_PVP_RESULT).front()), kRaidKeys);
}

TEST_F(ResultMessageTest, AnAnswerLostWithTheLinkComesAfterTheReconnectionAndOpensTheDialogOnce) {
    fillLineUps();
    connect();
    scene = enterBattle(ePvpBattleType);
    ASSERT_NE(scene, nullptr);
    // The silence covers a single request. The server gets the message but the client gets no
    // answer, so the scene goes on waiting for one, unlike the test above where the message had
    // not been sent.
    server->call("reply_mode", {{"cmd", CMD_PVP_RESULT}, {"mode", "silent"}, {"times", 1}});
    runOutTheClock();
    ASSERT_TRUE(arrived(CMD_PVP_RESULT));
    EXPECT_TRUE(scene->isAwaitingResultReply());
    // This has to come after the first request arrived. Any earlier, that request would be
    // accepted and no answer would be lost.
    acceptResults();  // the silent answer took the accepting one's place
    server->call("drop", {{"listener", "game"}});
    // The reconnection sends the unanswered text again: the same message, not a new one.
    ASSERT_TRUE(stepUntil([&] { return !dialogReplies.empty(); }));
    driver->step(30);
    const std::vector<Json::Value> sent = messages(CMD_PVP_RESULT);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], sent[1]);
    EXPECT_EQ(dialogReplies.size(), 1u);
    EXPECT_EQ(events.count(EVENT_TYPE_BATTLE_END), 1);
    EXPECT_FALSE(scene->isAwaitingResultReply());
}

// A result of 0 leaves the server's accepting reply as it is; any other value is sent back as the
// result code. dialogClass tells whether the result dialog is registered, and dialogShown which of
// the two endings is expected.
struct AnswerCase {
    const char* name;
    int result;
    bool dialogClass;
    bool dialogShown;
};

class ResultAnswerTest : public ResultMessageTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ResultAnswerTest, EitherTheResultDialogOrTheWayHomeNeverAStuckBattle) {
    const AnswerCase c = GetParam();
    fillLineUps();
    if (!c.dialogClass) Scene::unregisterDialog(kBattleResultDialog);
    connect();
    if (c.result != 0)
        server->call("reply_mode", {{"cmd", CMD_PVP_RESULT}, {"mode", "result"}, {"result", c.result}});
    scene = enterBattle(ePvpBattleType);
    ASSERT_NE(scene, nullptr);
    runOutTheClock();
    ASSERT_TRUE(arrived(CMD_PVP_RESULT));
    // When the dialog opens, 60 more frames must pass without a login reload. In the other two
    // cases the reload is asked exactly once and no battle end event is raised.
    if (c.dialogShown) {
        ASSERT_TRUE(stepUntil([&] { return !dialogReplies.empty(); }));
        driver->step(60);
        EXPECT_TRUE(loginReloads.empty());
        return;
    }
    ASSERT_TRUE(stepUntil([&] { return !loginReloads.empty(); }));
    EXPECT_EQ(loginReloads, std::vector<bool>{true});
    EXPECT_TRUE(dialogReplies.empty());
    EXPECT_EQ(events.count(EVENT_TYPE_BATTLE_END), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResultAnswerTest,
                         ::testing::Values(AnswerCase{"accepted", 0, true, true},
                                           AnswerCase{"refused", -5, true, false},
                                           AnswerCase{"no_dialog_class", 0, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The shared box every scene reached by a switch carries (these tests build the scene directly).
CommonDialog* giveBox(Scene* scene) {
    // A box that could not be made is returned as null, so the caller's ASSERT reports it.
    CommonDialog* box = CommonDialog::create();
    InfoBoxManager::pCommonDialog = box;
    if (box) scene->addChild(box, kCommonDialogZOrder);
    return box;
}

// Asks the quit question as the HUD does.
struct QuitAsker : InfoBoxListener {
    // Counts a click on whichever button, so 0 proves that the question was closed without an
    // answer of any kind.
    int answers = 0;
    void onInfoBoxButtonClick(InfoBoxButtonType) override { ++answers; }
};

TEST_F(ResultMessageTest, ARefusedResultsBoxStaysUntilThePlayerClosesItThenTheWayHome) {
    fillLineUps();
    connect();
    server->call("reply_mode", {{"cmd", CMD_PVP_RESULT}, {"mode", "result"}, {"result", -5}});
    scene = enterBattle(ePvpBattleType);
    ASSERT_NE(scene, nullptr);
    engine::RefPtr<CommonDialog> box(giveBox(scene));  // read after the scene may be gone
    ASSERT_NE(box.get(), nullptr);
    runOutTheClock();
    ASSERT_TRUE(arrived(CMD_PVP_RESULT));
    ASSERT_TRUE(stepUntil([&] { return box->isVisible(); }));
    // The refused case of ResultAnswerTest adds no box and goes home by itself. With a box on
    // screen the scene must wait, so 120 frames pass without a reload until the button handler is
    // called.
    driver->step(120);
    EXPECT_TRUE(box->isVisible()) << "the refusal is read before anything else happens";
    EXPECT_TRUE(loginReloads.empty());
    box->onButtonOk(nullptr);
    ASSERT_TRUE(stepUntil([&] { return !loginReloads.empty(); }));
    EXPECT_EQ(loginReloads, std::vector<bool>{true});
    EXPECT_TRUE(dialogReplies.empty());
}

TEST_F(BattleSceneTest, TheQuitQuestionClosesUnansweredWhenTheBattleIsDecided) {
    fillLineUps();
    BattleScene* scene = enterBattle(ePvpBattleType);
    ASSERT_NE(scene, nullptr);
    engine::RefPtr<CommonDialog> box(giveBox(scene));  // read after the scene may be gone
    ASSERT_NE(box.get(), nullptr);
    QuitAsker hud;
    hud.setAskType(ASK_TYPE_EXIT_BATTLE);
    InfoBoxManager::getInstance()->showInfoBoxEx("quit?", "", &hud, ASK_TYPE_EXIT_BATTLE, true, -1, false,
                                                 eFinancesGold);
    // The question must be seen open first, or the later check that it is hidden would pass
    // without it having been shown.
    ASSERT_TRUE(stepUntil([&] { return box->isVisible(); }));
    runOutTheClock();
    ASSERT_TRUE(stepUntil([] { return BattleEngine::getInstance()->isAlreadySentBattleResult(); }));
    EXPECT_TRUE(stepUntil([&] { return !box->isVisible(); }));
    EXPECT_EQ(hud.answers, 0) << "closed, not answered";
}

TEST_F(BattleSceneTest, DuringACutInOnlyTheEngineAndSkillsMoveAndTheResultWaitsForItsEnd) {
    fillLineUps();
    BattleScene* scene = enterBattle(ePvpBattleType);
    ASSERT_NE(scene, nullptr);
    // The boss's remaining time serves as a probe: it counts down when the managers are updated,
    // so an unchanged 100 shows that they stood still.
    BBossManager::getInstance()->setBossRemainTime(100);
    presenting = true;
    BattleEngine* e = BattleEngine::getInstance();
    e->initBattleTime();
    e->setBattleTime(0.25f);
    e->startBattleTime();
    driver->step(30);
    // The engine ran out its clock and decided; the managers behind the cut-in stood still.
    EXPECT_NE(e->getBattleResult(), eBattleResultNone);
    EXPECT_FLOAT_EQ(e->getBattleTime(), 0);
    EXPECT_FLOAT_EQ(BBossManager::getInstance()->getBossRemainTime(), 100);
    // The battle is decided but its result is held back: neither the flag nor a pending message
    // may be there while the cut-in lasts.
    EXPECT_FALSE(e->isAlreadySentBattleResult());
    EXPECT_TRUE(scene->getPendingMessage().isNull());

    presenting = false;
    // A single frame after the cut-in is enough for both: the managers move again and the held
    // result goes out.
    driver->step();
    EXPECT_LT(BBossManager::getInstance()->getBossRemainTime(), 100);
    EXPECT_TRUE(e->isAlreadySentBattleResult());
    // No connection here: the message is kept.
    EXPECT_EQ(scene->getPendingMessage()["cmd"].asInt(), CMD_PVP_RESULT);
}

// The builder returns null for a type it does not know, and sendResultInfo must then leave no
// trace: nothing kept for later and no answer awaited, which would otherwise start a resend.
TEST_F(BattleSceneTest, ABattleTypeOutsideTheThreeSendsNothing) {
    EXPECT_TRUE(BattleScene::buildResultMessage(eNullBattleType, 0, 0).isNull());
    EXPECT_TRUE(BattleScene::buildResultMessage(3, 0, 0).isNull());
    BattleScene* scene = enterBattle(eNullBattleType);
    ASSERT_NE(scene, nullptr);
    scene->sendResultInfo();
    EXPECT_TRUE(scene->getPendingMessage().isNull());
    EXPECT_FALSE(scene->isAwaitingResultReply());
}

TEST_F(BattleSceneTest, ARevengeIdGoesWithTheOneBattleBuiltAfterItAndOnlyARaidCarriesIt) {
    struct Step {
        BattleType type;
        long long stored;  // -1: nothing stored before this battle
        long long carried;
    };
    // The first raid takes 42 and empties the store, so the second carries 0. The campaign carries
    // 0 but still empties the stored 43, so the raid after it must not pick up 43.
    const Step steps[] = {
        {ePvpBattleType, 42, 42}, {ePvpBattleType, -1, 0}, {ePveBattleType, 43, 0}, {ePvpBattleType, -1, 0}};
    for (const Step& s : steps) {
        if (s.stored >= 0) BattleConfigurationManager::getInstance()->setRevengeReportId(s.stored);
        GlobleManager::getInstance()->setBattleType(s.type);
        // The scene is created but not run, which shows that the id is taken at creation. The
        // reference ends with each pass, before the next scene is built.
        engine::RefPtr<BattleScene> scene(BattleScene::create());
        ASSERT_NE(scene.get(), nullptr);
        EXPECT_EQ(scene->getReportId(), s.carried);
        EXPECT_EQ(BattleConfigurationManager::getInstance()->getRevengeReportId(), 0);
    }
}

TEST_F(BattleSceneTest, AnAutoSwitchLeftByALaunchThatNeverBecameABattleDoesNotReachTheNextOne) {
    const std::pair<BattleType, bool> cases[] = {
        {ePvpBattleType, true}, {eWorldBossBattleType, true}, {ePveBattleType, false}};
    for (auto [type, offered] : cases) {
        if (type == eWorldBossBattleType) BBossManager::getInstance()->setBossInfo(bossId());
        // The switch is turned off before each scene is built, so a true afterwards can come only
        // from building it. Raids and world boss battles turn it on; a campaign level must leave
        // it off.
        BattleEngine::getInstance()->setAutoBattleExist(false);
        GlobleManager::getInstance()->setBattleType(type);
        engine::RefPtr<BattleScene> scene(BattleScene::create());
        ASSERT_NE(scene.get(), nullptr);
        EXPECT_EQ(BattleEngine::getInstance()->isAutoBattleExist(), offered) << type;
    }
}

TEST_F(BattleSceneTest, TheWayHomeIsTheLoginReloadWithEveryBattleSingletonReleased) {
    fillLineUps();
    BattleScene* scene = enterBattle(ePvpBattleType);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(BattleScene::_pBattleScene, scene);
    EXPECT_NE(BattleScene::_pBattleMapLayer, nullptr);
    // Asking for the manager makes sure it exists, so its release at the end is really tested.
    BattleConfigurationManager::getInstance();
    EventLog entered = events;
    EXPECT_EQ(entered.count(EVENT_TYPE_ENTER_BATTLE_SCENE), 1);
    EXPECT_EQ(engine::SimpleAudio::getInstance()->getBackgroundMusic(), kBattleMusic);
    scene->toNextScene(kSceneLogin);
    ASSERT_TRUE(driver->stepUntil([&] { return !loginReloads.empty(); }, 120));
    driver->step();
    EXPECT_EQ(loginReloads, std::vector<bool>{true});
    expectBattleReleased();
}

TEST_F(BattleSceneTest, EnteringPlaysTheMusicRaisesTheEntryAndBeginsTheMissionOfTheType) {
    // The mission names expected at entry. An unknown battle type begins none, and neither does a
    // raid with the outer net flag off.
    struct Case {
        BattleType type;
        bool analytics;
        std::vector<std::string> missions;
    };
    const Case cases[] = {{ePveBattleType, true, {"PVE第7关战斗"}},
                          {ePvpBattleType, true, {"PVP战斗"}},
                          {eWorldBossBattleType, true, {"BOSS战斗"}},
                          {eNullBattleType, true, {}},
                          {ePvpBattleType, false, {}}};
    GlobleManager::getInstance()->setCurPVELevel(7);
    for (const Case& c : cases) {
        if (c.type == eWorldBossBattleType) BBossManager::getInstance()->setBossInfo(bossId());
        UserManager::getInstance()->setOuterNet(c.analytics);
        // Both records grow from battle to battle. Without clearing them, the second pass would
        // see the first one's mission and count two entry events.
        platform::AnalyticsRecorder::clear();
        events.events.clear();
        ASSERT_NE(enterBattle(c.type), nullptr);
        std::vector<std::string> missions;
        for (const auto& call : platform::AnalyticsRecorder::callsOf("TDCCMission::onBegin"))
            missions.push_back(call.args.at(0));
        EXPECT_EQ(missions, c.missions) << c.type;
        EXPECT_EQ(events.count(EVENT_TYPE_ENTER_BATTLE_SCENE), 1);
        EXPECT_EQ(engine::SimpleAudio::getInstance()->getBackgroundMusic(), kBattleMusic);
        EXPECT_EQ(driver->director().getSceneStackSize(), 0u);
    }
}

}  // namespace
}  // namespace battlescene
