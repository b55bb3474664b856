// The result dialog over a finished battle: what it reads from the reply, the HUD and the
// managers, and what its sequence shows, for raids, campaigns and world bosses, won and lost.

#include <json/reader.h>

#include <sstream>

#include "BattleHudFixture.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleBuilding.h"
#include "Logic/Battle/Boss.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Views/BattleScene/BattleResultDialog.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/SimpleAudio.h"
#include "platform/Analytics.h"

using namespace battlehud;

namespace {

// The parse result is not checked here, so the text passed in has to be valid JSON; a slip in it
// would surface later as missing keys.
Json::Value json(const std::string& text) {
    Json::Value v;
    Json::CharReaderBuilder b;
    std::string errors;
    std::istringstream in(text);
    Json::parseFromStream(b, in, &v, &errors);
    return v;
}

// The battle screen stand-in the dialog shows over (its dialogs and switches are the framework's).
class ResultScreen : public Scene {
  public:
    static ResultScreen* create() {
        auto* s = new ResultScreen();
        if (!s->init(kSceneBattle)) {
            delete s;
            return nullptr;
        }
        // The screen is handed over autoreleased, so the scene it is added to keeps it alive.
        s->autorelease();
        return s;
    }
};

// Experience is counted towards upLevelExp, so 50 of 200 shows a bar at 25 percent. An upLevelExp
// of 0 means there is no next level to count towards.
struct HeroRecord {
    int type, level, quality, exp, upLevelExp;
};

// Every test goes the same way: battle() prepares a decided battle, show() hands the reply to the
// dialog, and playOut() runs its sequence. The order matters, because the dialog reads the
// managers, the HUD and the result when it gets its parameters.
class ResultDialogTest : public BattleHudTest {
  protected:
    // Our battle heroes, the HUD with its loot taken, and the battle's result.
    void battle(BattleType type, int result, const std::vector<HeroRecord>& heroes) {
        start(type);
        registerBattleDialogs();
        for (const HeroRecord& h : heroes) {
            auto r = std::make_unique<HeroInfo>();
            r->id = 100 + h.type;
            r->type = h.type;
            r->level = h.level;
            r->quality = h.quality;
            r->exp = h.exp;
            r->upLevelExp = h.upLevelExp;
            // The manager takes over the record, so it must not be used after the move. A failed
            // assertion leaves only this function, not the test that called it.
            ASSERT_TRUE(BHerosManager::getInstance()->addBattleHeroInfo(eBattleGroupOur, std::move(r)));
        }
        // The totals are well above the amounts moved below, so no bound changes the figures the
        // dialog should show.
        BBuildingsManager::getInstance()->setLootTotals(5000, 3000, 1000);
        // Over the fixture's battle map, which must outlive the dialog.
        screen = ResultScreen::create();
        f->driver().runningScene()->addChild(screen);
        hud = BattleUILayer::creat();
        // The HUD goes under the screen, not under the running scene as build() does it, so it
        // belongs to the screen the dialog opens on.
        screen->addChild(hud);
        hud->moveGold(1200);
        hud->moveWaterCrystal(800);
        hud->moveMagicCrystal(90);
        if (result == eBattleResultWin) {
            f->addBuildings();
            ASSERT_NE(BBuildingsManager::getInstance()->getEnemyWall(), nullptr);
            // The damage is far beyond any blood the wall has, so it falls in one blow and the
            // battle counts as won. Without this step nothing is destroyed and the result is a
            // loss.
            BBuildingsManager::getInstance()->getEnemyWall()->loseBloodValue(1e9f);
        }
        BattleEngine::getInstance()->procOurBattleResult(true);
    }

    BattleResultDialog* show(const Json::Value& reply) {
        screen->showDialog(kBattleResultDialog);
        auto* d = dynamic_cast<BattleResultDialog*>(screen->getCurDialog());
        // The function returns a value, so it cannot use a fatal assertion. It may return null,
        // and the caller has to check that itself.
        EXPECT_NE(d, nullptr);
        if (d) d->initParams(reply);
        return d;
    }
    // Runs the sequence until the return button pulses and the counters have ended.
    void playOut(BattleResultDialog* d) {
        // The return button does not exist until late in the sequence, so its pointer marks the
        // end. The further 300 frames, five seconds, let the running figures reach their last
        // value.
        ASSERT_TRUE(f->stepUntil([&] { return d->getReturnButton() != nullptr; }, 600));
        f->step(300);
    }

    // A plain pointer to a node owned by the running scene; each call of battle() replaces it.
    ResultScreen* screen = nullptr;
};

const std::vector<HeroRecord> kTwoHeroes = {{0, 3, 2, 50, 200}, {1, 5, 3, 30, 0}};

}  // namespace

TEST_F(ResultDialogTest, AWonRaidShowsTheReplysFiguresTheHudsLootAndOurSpentSoldiers) {
    battle(ePvpBattleType, eBattleResultWin, kTwoHeroes);
    addRecord(0, 5);
    addRecord(1, 3);
    addRecord(2, 4);
    auto& records = BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur);
    records[0]->deployed = 5;
    records[2]->deployed = 2;
    ASSERT_EQ(BattleEngine::getInstance()->getBattleResult(), eBattleResultWin);
    // The reply brings stars, honor, skill points and hero experience but no loot; the gold and
    // crystals have to come from the HUD's take.
    BattleResultDialog* d = show(json(R"({"star": 3, "honor": 25, "skillPoint": 4,
        "heros": [{"addLevel": 0, "exp": 120, "expRate": 0.75}, {"addLevel": 1, "exp": 130, "expRate": 0.1}]})"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getResult(), eBattleResultWin);
    EXPECT_EQ(d->getStars(), 3);
    EXPECT_EQ(d->getHonor(), 25);
    EXPECT_EQ(d->getSkillPoints(), 4);
    EXPECT_EQ(d->getGold(), 1200);
    EXPECT_EQ(d->getWaterCrystal(), 800);
    EXPECT_EQ(d->getMagicCrystal(), 90);
    // The value is the last entry's 130, neither the sum of 250 nor the first hero's 120.
    EXPECT_EQ(d->getExp(), 130) << "the last hero entry's experience";
    ASSERT_EQ(d->getHeroCount(), 2);
    // The old bar comes from our record, 50 / 200 = 25 percent, and the new one from the reply's
    // rate, 0.75 = 75 percent.
    EXPECT_FLOAT_EQ(d->getHeroCard(0).oldExpPercent, 25);
    EXPECT_FLOAT_EQ(d->getHeroCard(0).newExpPercent, 75);
    // Searching backwards from position 0 finds the text only at the very start, so this is a test
    // for a prefix.
    EXPECT_EQ(d->getHeroCard(0).aniName.rfind("hero000_", 0), 0u) << "the look of its type at its level";
    EXPECT_FLOAT_EQ(d->getHeroCard(1).oldExpPercent, 0) << "no next level's need: no division by zero";
    EXPECT_EQ(d->getHeroCard(1).stars, 3);
    ASSERT_EQ(d->getSoldierCount(), 2) << "kinds with nobody deployed are left out";
    EXPECT_EQ(d->getSoldierCard(0).type, 0);
    EXPECT_EQ(d->getSoldierCard(0).deployed, 5);
    // Record 1 had nobody deployed, so the second card belongs to record 2. Card and record
    // indices therefore differ.
    EXPECT_EQ(d->getSoldierCard(1).type, 2);
    EXPECT_EQ(d->getSoldierCard(1).deployed, 2);
    EXPECT_TRUE(d->getSoulStoneFrames().empty());

    EXPECT_EQ(d->getTitle(), nullptr) << "the title waits for the last star";
    ASSERT_TRUE(f->stepUntil([&] { return d->getTitle() != nullptr; }, 300));
    // The title comes only after the third star has landed, so all three hits are already counted
    // when it appears.
    EXPECT_EQ(d->getStarHits(), 3);
    playOut(d);
    EXPECT_EQ(d->getFigureLabel(BattleResultDialog::eGold)->getString(), "1200");
    EXPECT_EQ(d->getFigureLabel(BattleResultDialog::eWaterCrystal)->getString(), "800");
    EXPECT_EQ(d->getFigureLabel(BattleResultDialog::eMagicCrystal)->getString(), "90");
    EXPECT_EQ(d->getFigureLabel(BattleResultDialog::eHonor)->getString(), "25");
    EXPECT_EQ(d->getExpLabel()->getString(), "130");
    EXPECT_EQ(d->getSkillPointLabel()->getString(), "4");
    EXPECT_EQ(d->getSoldierIcons().size(), 2u);
    EXPECT_TRUE(d->getTipIcons().empty());
    EXPECT_FLOAT_EQ(d->getExpBar(0)->getPercentage(), 75);
    EXPECT_FLOAT_EQ(d->getExpBar(1)->getPercentage(), 10);
    EXPECT_EQ(d->getHeroCard(1).level, 6) << "one level gained";
    // The button's height is relative to its parent, so the two are added before comparing with
    // the screen's centre.
    EXPECT_FLOAT_EQ(d->getReturnButton()->getParent()->getPositionY() + d->getReturnButton()->getPositionY(),
                    VisibleRect::center().y - 334);
}

TEST_F(ResultDialogTest, LostBattlesZeroACampaignButKeepARaidAndBothShowFourTips) {
    struct Case {
        BattleType type;
        bool zeroed;
    };
    // The same reply is given to both. A lost campaign throws its figures away, while a lost raid
    // keeps what was taken and what the reply grants.
    for (const Case& c : {Case{ePveBattleType, true}, Case{ePvpBattleType, false}}) {
        SCOPED_TRACE(c.type);
        battle(c.type, eBattleResultLose, kTwoHeroes);
        addRecord(0, 5);
        BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur)[0]->deployed = 3;
        BattleResultDialog* d = show(json(R"({"star": 2, "honor": 10, "skillPoint": 3, "soul": 0,
            "heros": [{"addLevel": 2, "exp": 90, "expRate": 0.9}]})"));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->getResult(), eBattleResultLose);
        EXPECT_EQ(d->getGold(), c.zeroed ? 0 : 1200);
        EXPECT_EQ(d->getHonor(), c.zeroed ? 0 : 10);
        EXPECT_EQ(d->getSkillPoints(), c.zeroed ? 0 : 3);
        EXPECT_EQ(d->getStars(), c.zeroed ? 0 : 2);
        EXPECT_EQ(d->getExp(), c.zeroed ? 0 : 90);
        EXPECT_TRUE(d->getSoulStoneFrames().empty()) << "a lost battle wins no soul stone";
        EXPECT_EQ(d->getSoldierCount(), 1);
        if (c.zeroed) {
            // The reply lists one hero with two new levels, but a lost campaign does not use it:
            // both heroes of the line-up appear, with no level gained and their bars unmoved.
            ASSERT_EQ(d->getHeroCount(), 2) << "every hero of the line-up, whatever the reply lists";
            for (int i = 0; i < 2; ++i) {
                EXPECT_FLOAT_EQ(d->getHeroCard(i).levelsGained, 0);
                EXPECT_FLOAT_EQ(d->getHeroCard(i).newExpPercent, d->getHeroCard(i).oldExpPercent);
            }
        }
        playOut(d);
        EXPECT_EQ(d->getTipIcons().size(), 4u);
        EXPECT_TRUE(d->getSoulStoneIcons().empty());
        EXPECT_EQ(d->getFigureLabel(BattleResultDialog::eGold)->getString(), c.zeroed ? "0" : "1200");
        EXPECT_EQ(d->getFullStars().size(), c.zeroed ? 0u : 2u);
        // The pointer is dropped here because the next round tears down the scene that owns this
        // HUD.
        hud = nullptr;
    }
}

TEST_F(ResultDialogTest, AWonCampaignShowsItsSoulStone) {
    battle(ePveBattleType, eBattleResultWin, kTwoHeroes);
    BattleResultDialog* d = show(json(R"({"star": 1, "honor": 0, "skillPoint": 2, "soul": 1,
        "heros": [{"addLevel": 0, "exp": 10, "expRate": 0.3}, {"addLevel": 0, "exp": 10, "expRate": 0.3}]})"));
    ASSERT_NE(d, nullptr);
    // The frames and the counts are parallel lists, so one stone means one entry in each at the
    // same index.
    ASSERT_EQ(d->getSoulStoneFrames().size(), 1u);
    EXPECT_EQ(d->getSoulStoneCounts()[0], 1);
    EXPECT_EQ(d->getSoulStoneFrames()[0].rfind("heroSoul/", 0), 0u);
    playOut(d);
    EXPECT_EQ(d->getSoulStoneIcons().size(), 1u);
    EXPECT_TRUE(d->getTipIcons().empty());
}

TEST_F(ResultDialogTest, AtMostOurThreeHeroesWhateverTheReplyLists) {
    battle(ePvpBattleType, eBattleResultWin, {{0, 1, 1, 0, 100}, {1, 1, 1, 0, 100}, {2, 1, 1, 0, 100}});
    BattleResultDialog* d = show(json(R"({"star": 0, "heros": [{"exp": 1}, {"exp": 2}, {"exp": 3}, {"exp": 4},
        {"exp": 5}]})"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getHeroCount(), 3);
    // Five entries are listed but only three heroes fought. The experience is that of the third
    // entry, so the extra two are left out of the figures as well as of the cards.
    EXPECT_EQ(d->getExp(), 3);
    EXPECT_EQ(d->getStars(), 0);
    // Five frames are too few for a star to play, so the title cannot be waiting for one.
    ASSERT_TRUE(f->stepUntil([&] { return d->getTitle() != nullptr; }, 5)) << "no star: the title at once";
    playOut(d);
    for (int i = 0; i < 3; ++i) EXPECT_NE(d->getHeroHead(i), nullptr);
}

TEST_F(ResultDialogTest, MissingAndOutOfRangeKeysReadSafely) {
    battle(ePvpBattleType, eBattleResultWin, kTwoHeroes);
    // Four faults in one reply: too many stars, a rate above 1, missing keys, and an entry that is
    // a string instead of an object. Each must turn into a bounded value or 0.
    BattleResultDialog* d = show(json(R"({"star": 9, "heros": [{"expRate": 4.5}, "junk"]})"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getStars(), 3) << "stars are bounded";
    EXPECT_EQ(d->getHonor(), 0);
    EXPECT_EQ(d->getSkillPoints(), 0);
    EXPECT_FLOAT_EQ(d->getHeroCard(0).newExpPercent, 100);
    EXPECT_FLOAT_EQ(d->getHeroCard(1).newExpPercent, 0);
    playOut(d);
}

// The bar goes from 60 to 100 for level 5, from 0 to 100 for level 6, and from 0 to 20 for the
// remainder: two levels need three fills.
TEST_F(ResultDialogTest, AHeroWithTwoLevelsFillsItsBarThreeTimesAndGainsBoth) {
    battle(ePvpBattleType, eBattleResultWin, {{0, 4, 2, 60, 100}});
    BattleResultDialog* d =
        show(json(R"({"star": 0, "heros": [{"addLevel": 2, "exp": 500, "expRate": 0.2}]})"));
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(f->stepUntil([&] { return d->getExpBar(0) != nullptr; }, 120));
    ASSERT_TRUE(f->stepUntil([&] { return d->getHeroCard(0).level == 5; }, 200));
    // The limit of 80 frames is counted from the moment level 5 appeared, which leaves a small
    // margin over the 60 frames of one fill.
    EXPECT_TRUE(f->stepUntil([&] { return d->getHeroCard(0).level == 6; }, 80)) << "one second per fill";
    f->step(90);
    EXPECT_FLOAT_EQ(d->getExpBar(0)->getPercentage(), 20);
}

// The levels shown stop at the top level of the hero's stars in its table (5 for one star in the
// sample), however many the reply names.
TEST_F(ResultDialogTest, TheLevelsShownStopAtTheTopOfTheHerosStars) {
    // With a top level of 5, the levels shown are the smaller of addLevel and 5 - level: level 3
    // with 5 offered shows 2, and level 5 with 1 offered shows 0.
    struct Case {
        int level;
        // The huge count would need one fill per level if it were not cut, and the sequence would
        // practically never end.
        long long addLevel;
        int shown;
    } cases[] = {{3, 5, 2}, {3, 2000000000, 2}, {5, 1, 0}, {3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addLevel);
        battle(ePvpBattleType, eBattleResultWin, {{0, c.level, 1, 60, 100}});
        Json::Value reply = json(R"({"star": 0, "heros": [{"exp": 500, "expRate": 0.2}]})");
        // The number is set after parsing because it changes with the case; the cast picks the
        // 64-bit constructor of Json::Value.
        reply["heros"][0]["addLevel"] = Json::Int64(c.addLevel);
        BattleResultDialog* d = show(reply);
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(d->getHeroCard(0).levelsGained, static_cast<float>(c.shown));
        ASSERT_TRUE(f->stepUntil([&] { return d->getExpBar(0) != nullptr; }, 120));
        // A fill takes 60 frames and there are shown + 1 of them, so this leaves three seconds to
        // spare. For 2 levels that is 360 frames for 180 of filling.
        f->step(60 * (c.shown + 4));
        EXPECT_EQ(d->getHeroCard(0).level, c.level + c.shown);
        EXPECT_FLOAT_EQ(d->getExpBar(0)->getPercentage(), 20);
        // No action may be left on the bar; a matching percentage alone could be a fill just
        // passing 20.
        EXPECT_EQ(d->getExpBar(0)->getNumberOfRunningActions(), 0u);
    }
}

TEST_F(ResultDialogTest, AWorldBossShowsTimeAndDamageWithoutStarsAndTheReturnGoesHomeThroughLogin) {
    battle(eWorldBossBattleType, eBattleResultLose, kTwoHeroes);
    BattleResultDialog* d = show(json(R"({"heros": [{"addLevel": 0, "exp": 40, "expRate": 0.5}]})"));
    ASSERT_NE(d, nullptr);
    // The battle is set up as lost, yet the dialog reports a win, so for a boss the shown result
    // does not tell how the fight went.
    EXPECT_EQ(d->getResult(), eBattleResultWin) << "a boss fight always shows its own title";
    EXPECT_NE(d->getTitle(), nullptr) << "the title follows the lines at once";
    EXPECT_TRUE(d->getFullStars().empty());
    playOut(d);
    EXPECT_EQ(d->getSkillPointLabel(), nullptr);
    EXPECT_TRUE(d->getTipIcons().empty());
    // The button stands 224 below the centre here, against 334 after a raid.
    EXPECT_FLOAT_EQ(d->getReturnButton()->getParent()->getPositionY() + d->getReturnButton()->getPositionY(),
                    VisibleRect::center().y - 224);

    engine::SimpleAudio::getInstance()->playBackgroundMusic("battle.mp3", true);
    d->onReturnButtonCallBack(d->getReturnButton());
    EXPECT_EQ(screen->getNextSceneName(), kSceneLogin);
}

TEST_F(ResultDialogTest, AnalyticsCountEverySpentSoldierAndOneSoulStoneEventPerResult) {
    struct Case {
        BattleType type;
        int deployed;
        const char* perType;
    };
    for (const Case& c : {Case{ePvpBattleType, 3, "PVP士兵消耗"}, Case{ePveBattleType, 0, "PVE士兵消耗"}}) {
        SCOPED_TRACE(c.type);
        battle(c.type, eBattleResultWin, kTwoHeroes);
        UserManager::getInstance()->setOuterNet(true);
        addRecord(0, 5);
        BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur)[0]->deployed = c.deployed;
        // Setting up the battle may have recorded calls of its own, so the recorder is emptied
        // right before the dialog gets its reply.
        platform::AnalyticsRecorder::clear();
        ASSERT_NE(show(json(R"({"star": 1, "skillPoint": 2, "heros": []})")), nullptr);
        // Reading a missing key from the map gives 0, which is what the campaign case with nobody
        // deployed relies on.
        std::map<std::string, int> events;
        for (const platform::AnalyticsCall& call :
             platform::AnalyticsRecorder::callsOf("TDCCTalkingDataGA::onEvent"))
            if (!call.args.empty()) ++events[call.args[0]];
        EXPECT_EQ(events["英雄魂石"], 1);
        // There is one event for each soldier, not one for each kind: three deployed soldiers of
        // one kind give three events under both names.
        EXPECT_EQ(events["士兵"], c.deployed);
        EXPECT_EQ(events[c.perType], c.deployed);
        int rewards = 0;
        for (const platform::AnalyticsCall& call :
             platform::AnalyticsRecorder::callsOf("TDCCVirtualCurrency::onReward"))
            rewards += call.args.size() > 1 && call.args[1].find("掠夺") != std::string::npos;
        EXPECT_EQ(rewards, 3) << "the three loot rewards";
        hud = nullptr;
    }
}
