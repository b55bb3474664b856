// The boss dialog over the development server: the attack and clear-cool-down buttons by the
// cool-down with its live price, hearten through the shared box and its limit, attack inside and
// outside the window, the automatic refresh (also after a refused one), the bar without hit
// points, and the top of the ranking with the player's own row.

#include <utility>
#include "BossFixture.h"

#include "Utils/GlobalHelpers.h"
#include "engine/ProgressTimer.h"

using namespace boss;

namespace {

// Enters a boss from the list and checks its dialog both by what is drawn and by what the server
// was sent. Tests and dialog work on one boss object, the manager's current one, so a value
// written to it shows on the next frame. An answer has to be set before the tap that asks for it,
// and one set with answer() lasts until it is replaced or set back to normal. Request counts run
// over the whole test, so they are compared with a count taken earlier or a known total.
class WorldBossNameDialogTest : public BossScreensTest {
  protected:
    WorldBoss* curBoss() const { return WorldBossManager::getInstance()->getCurWorldBoss(); }
    int runes() const { return FinancesManager::getInstance()->getResouceNum(eFinancesRune); }
};

TEST_F(WorldBossNameDialogTest, CoolDownSwapsAttackForItsClearButtonAtTheLivePrice) {
    WorldBossNameDialog* dialog = enterBoss(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(curBoss()->cd, 0);
    EXPECT_TRUE(dialog->getAttackButton()->isVisible());
    EXPECT_FALSE(dialog->getClearCdButton()->isVisible());

    // The price follows the shared formula: whole seconds as a fraction of minutes, times three.
    for (const auto& [cd, price] : {std::pair<double, const char*>{60.5, "3"}, {90.5, "4"}}) {
        // The half second is a margin for the frame stepped next: 60.5 still holds 60 whole
        // seconds, one minute, price 3. From an even 60 the frame could leave 59 seconds and a
        // lower price. 90 seconds are 1.5 minutes, 4.5, shown as 4.
        curBoss()->cd = cd;
        driver->step();
        EXPECT_FALSE(dialog->getAttackButton()->isVisible());
        EXPECT_TRUE(dialog->getClearCdButton()->isVisible());
        EXPECT_EQ(dialog->getCdCostLabel()->getString(), price) << cd;
        // Expected from the cool-down as it stands after the frame, cut to whole milliseconds,
        // because the value written above may already have moved.
        EXPECT_EQ(dialog->getCdTimeLabel()->getString(),
                  gTimeToStr(static_cast<float>(static_cast<long long>(curBoss()->cd * 1000))));
    }
    tap(dialog->getClearCdButton());
    driver->step(30);
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1258));
    // Compared with the dialog's label and not with a fixed number, since the price follows the
    // running cool-down.
    EXPECT_EQ(box()->getCostLabel()->getString(), dialog->getCdCostLabel()->getString());

    Json::Value cleared(Json::objectValue);
    // The answer carries no cool-down, so the zero checked below is the client's own doing on a
    // successful clear. The rune field is the new balance, not the amount spent: 77 is what the
    // player then holds.
    cleared["bid"] = Json::Int64(curBoss()->id);
    cleared["rune"] = 77;
    answer(2052, cleared);
    pressBox(true);
    ASSERT_EQ(sent(2052), 1u);
    EXPECT_EQ(server->received(2052).back()["message"]["bid"].asInt64(), curBoss()->id);
    EXPECT_EQ(curBoss()->cd, 0);
    EXPECT_EQ(runes(), 77);
    EXPECT_TRUE(dialog->getAttackButton()->isVisible());
    EXPECT_FALSE(dialog->getClearCdButton()->isVisible());
}

TEST_F(WorldBossNameDialogTest, HeartenRaisesTheBonusUntilTheLimit) {
    const long long now = kServerDay + 12 * kHour;
    struct Case {
        // Rates and steps are fractions of one, while the texts are percentages: 0.1 plus 0.05
        // reads 10% before and 15% after. The step is kept as bare digits because it is put into a
        // formatted text.
        double rate, add;
        const char *before, *step, *after;
    };
    // 0.08 + 0.02 as floats is 0.099999994: the bonus still reads 10 %.
    const std::vector<Case> cases = {{0.1, 0.05, "10%", "5", "15%"}, {0.08, 0.02, "8%", "2", "10%"}};
    Json::Value list(Json::arrayValue);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Case i belongs to card i and to boss id i + 1, which the hearten request and its answer
        // use as bid.
        list.append(bossEntry(static_cast<long long>(i) + 1, now - 60000, now + kHour));
        list[static_cast<int>(i)]["hurtRate"] = cases[i].rate;
        list[static_cast<int>(i)]["hurtAdd"] = cases[i].add;
        list[static_cast<int>(i)]["heartenCost"] = 20;
    }
    answerList(now, list);
    ASSERT_NE(openList(), nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].after);
        tapAndSettle(card(static_cast<int>(i))->enterButton);
        WorldBossNameDialog* dialog = current<WorldBossNameDialog>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getBonusLabel()->getString(), cases[i].before);
        EXPECT_EQ(dialog->getBonusStepLabel()->getString(),
                  LanguageManager::formatText(txt(1255), {std::stoi(cases[i].step)}));
        EXPECT_EQ(dialog->getHeartenCostLabel()->getString(), "20");
        ASSERT_TRUE(dialog->getHeartenButton()->isVisible());
        EXPECT_FALSE(dialog->getMaxLabel()->isVisible());
        tap(dialog->getHeartenButton());
        driver->step(30);
        ASSERT_TRUE(box()->isVisible());
        EXPECT_EQ(box()->getMessageLabel()->getString(), txt(1008));
        EXPECT_EQ(box()->getCostLabel()->getString(), "20");

        // The last hearten: the red limit text takes the button's place.
        Json::Value done(Json::objectValue);
        // The answer gives no new bonus, so the raised percentage has to come from the rate and
        // step of the list. A nextHearten of 0 means that no further hearten can be bought.
        done["bid"] = static_cast<int>(i) + 1;
        done["rune"] = 480;
        done["nextHearten"] = 0;
        answer(2051, done);
        pressBox(true);
        // Both cases run in one test and the count is not reset, so the second pass expects 2.
        ASSERT_EQ(sent(2051), i + 1);
        EXPECT_EQ(server->received(2051).back()["message"]["bid"].asInt64(), static_cast<long long>(i) + 1);
        EXPECT_EQ(dialog->getBonusLabel()->getString(), cases[i].after);
        EXPECT_EQ(runes(), 480);
        EXPECT_FALSE(dialog->getHeartenButton()->isVisible());
        EXPECT_TRUE(dialog->getMaxLabel()->isVisible());
        EXPECT_EQ(dialog->getMaxLabel()->getString(), txt(1256));
        EXPECT_EQ(dialog->getMaxLabel()->getColor(), engine::Color3B(255, 0, 0));
        // Back to the list, since the next pass takes its card from there.
        tapAndSettle(dialog->getBackButton());
        ASSERT_NE(current<WorldBossDialog>(), nullptr);
    }
    // Opened again with no further hearten: the limit from the start.
    tapAndSettle(card(0)->enterButton);
    WorldBossNameDialog* again = current<WorldBossNameDialog>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->getHeartenButton()->isVisible());
    EXPECT_TRUE(again->getMaxLabel()->isVisible());
    // The list answer still says 0.1, so 15% shows that the raised bonus was kept with the boss
    // and outlived the first dialog.
    EXPECT_EQ(again->getBonusLabel()->getString(), "15%");
}

// No answer is replaced here: the server itself takes the cost and returns the balance. The 100
// runes are given before the boss is entered. The first hearten costs 10, which leaves 90, adds
// 10% and raises the next cost to 20.
TEST_F(WorldBossNameDialogTest, HeartenThroughTheServerSpendsRunesAndTheWorldJudgesIt) {
    server->call("world_resource", {{"name", "mayor"}, {"kind", "rune"}, {"amount", 100}});
    WorldBossNameDialog* dialog = enterBoss(0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getBonusLabel()->getString(), "0%");
    tap(dialog->getHeartenButton());
    pressBox(true);
    EXPECT_EQ(runes(), 90);
    EXPECT_EQ(dialog->getBonusLabel()->getString(), "10%");
    EXPECT_EQ(dialog->getHeartenCostLabel()->getString(), "20");
}

TEST_F(WorldBossNameDialogTest, AttackOpensTheSetUpInBossModeOnlyInsideTheWindow) {
    const long long now = kServerDay + 12 * kHour;
    Json::Value list(Json::arrayValue);
    list.append(bossEntry(1, now - 60000, now + kHour));
    // Three seconds leave time to enter this boss while it runs; the 3.5 seconds passed below then
    // carry it beyond its end with the dialog still open.
    list.append(bossEntry(2, now - 60000, now + 3000));
    answerList(now, list);

    WorldBossNameDialog* dialog = enterBoss(1);
    ASSERT_NE(dialog, nullptr);
    pass(3.5);
    tap(dialog->getAttackButton());
    driver->step(30);
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), errorText(-75));
    pressBox(true);
    // The same pointer as before: the refused attack leaves the dialog in place instead of closing
    // or rebuilding it.
    EXPECT_EQ(current<WorldBossNameDialog>(), dialog);

    tapAndSettle(dialog->getBackButton());
    // The first boss has an hour to run, so the same button now gets through to the battle set-up.
    tapAndSettle(card(0)->enterButton);
    dialog = current<WorldBossNameDialog>();
    ASSERT_NE(dialog, nullptr);
    tapAndSettle(dialog->getAttackButton());
    auto* setUp = current<HomeBattleConfigDialog>();
    ASSERT_NE(setUp, nullptr);
    EXPECT_EQ(setUp->getBattleConfigMode(), eWorldBossBattleConfig);
}

TEST_F(WorldBossNameDialogTest, RefreshAsksStateThenRankingEveryPeriodAlsoAfterARefusal) {
    WorldBossNameDialog* dialog = enterBoss(0);
    ASSERT_NE(dialog, nullptr);
    const double period = TableConstant::getInstance()->getNumById(157);
    // The waits below are period - 2 and then 3 seconds, so the period must be well above 2 for
    // the first to mean anything. Together they end one second after the refresh is due.
    ASSERT_GT(period, 10);
    // Counted after entering, because opening the list and the boss has already asked for states.
    const std::size_t trends = sent(2056);
    const std::size_t ranks = sent(2054);
    pass(period - 2);
    // Nothing yet, two seconds short: the frames stepped while the dialog opened may already count
    // towards the period.
    EXPECT_EQ(sent(2056), trends);

    // The state answer of this refresh has no hit points at all; the ranking is refused.
    Json::Value empty(Json::objectValue);
    empty["id"] = Json::Int64(curBoss()->id);
    empty["hp"] = 0;
    empty["hp_max"] = 0;
    empty["cd"] = 0;
    answer(2056, empty);
    // Refused once and then answered as usual, so the next refresh gets a ranking again without a
    // reset.
    server->call("reply_mode", {{"cmd", 2054}, {"mode", "result"}, {"result", -5}, {"times", 1}});
    pass(3);
    // The refresh goes out on the frames after it was asked.
    ASSERT_TRUE(serverGets(2054, ranks + 1));
    settle();
    ASSERT_EQ(sent(2056), trends + 1);
    ASSERT_EQ(sent(2054), ranks + 1);
    const std::vector<Json::Value> all = server->received();
    std::vector<int> order;
    for (const Json::Value& m : all)
        if (m["cmd"].asInt() == 2056 || m["cmd"].asInt() == 2054) order.push_back(m["cmd"].asInt());
    // The last two entries are this refresh. The counts checked above ensure that there are at
    // least two.
    EXPECT_EQ(std::vector<int>(order.end() - 2, order.end()), (std::vector<int>{2056, 2054}));
    EXPECT_EQ(dialog->getHpLabel()->getString(), "0/0");
    // With a maximum of 0 a plain division would be 0/0, which is not a number; the bar has to
    // read empty.
    EXPECT_EQ(dialog->getHpBar()->getPercentage(), 0);

    // The refused ranking did not end the refreshing.
    answerNormally(2056);
    // A full period from here reaches the second refresh but not a third, hence exactly one more
    // of each request.
    pass(period);
    ASSERT_TRUE(serverGets(2054, ranks + 2));
    settle();
    EXPECT_EQ(sent(2056), trends + 2);
    EXPECT_EQ(sent(2054), ranks + 2);
    // The state is answered normally again, so real hit points replace the 0/0.
    EXPECT_NE(dialog->getHpLabel()->getString(), "0/0");
}

TEST_F(WorldBossNameDialogTest, RankingShowsTheTopTenAndThePlayersOwnRowBelowThem) {
    struct Case {
        const char* what;
        int entries;   // before the player's own entry
        int ownPlace;  // the own entry's index
        std::vector<std::string> rowsDrawn;
    };
    const std::vector<Case> cases = {
        {"ten and the player's own as eleventh",
         10,
         14,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        {"the player fifth and last", 4, 5, {"1", "2", "3", "4", "11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Json::Value rank(Json::objectValue);
        rank["bid"] = 1;
        Json::Value rows(Json::arrayValue);
        for (int i = 0; i < c.entries; ++i) rows.append(rankEntry(i + 1, 1000 + i, 900 - i));
        // A damage of 7 occurs in no other entry (the others have 900 downwards), so it identifies
        // the own row.
        rows.append(rankEntry(c.ownPlace, uid(), 7));
        rank["ranking"] = rows;
        answer(2054, rank);
        WorldBossNameDialog* dialog = enterBoss(0);
        ASSERT_NE(dialog, nullptr);
        engine::Node* content = dialog->getRankView()->getContainer();
        std::vector<std::string> drawn;
        // Each slot is looked up by name, so a gap such as 4 to 11 shows in the result.
        for (int r = 1; r <= 11; ++r)
            if (driver->findByName("WorldBossRankRow" + std::to_string(r), content))
                drawn.push_back(std::to_string(r));
        EXPECT_EQ(drawn, c.rowsDrawn);
        engine::Node* own = driver->findByName("WorldBossRankRow11", content);
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(texts("WorldBossRankHurt", own), std::vector<std::string>{"7"});
        // The height is the same in both cases: the own row does not move up when fewer rows stand
        // above it.
        const float y = WorldBossNameDialog::kRankViewHeight - 355;
        EXPECT_FLOAT_EQ(own->getChildren().front()->getPositionY(), y);
        // Medals for the first three places, numbers after.
        EXPECT_EQ(count("WorldBossMedal", content), 3u);
        EXPECT_EQ(texts("WorldBossRankIndex", driver->findByName("WorldBossRankRow4", content)),
                  std::vector<std::string>{"4"});
        // Closed so that the next pass opens the list afresh from the HUD and asks for the next
        // ranking.
        dialog->onCloseButton(nullptr);
        driver->step(30);
    }
}

}  // namespace
