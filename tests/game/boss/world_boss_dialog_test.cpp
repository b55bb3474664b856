// The world-boss list over the development server: its cards by boss count, each card's state from
// the boss timers (and the change on the frame a timer crosses), the local time window, and the
// enter and rank buttons with the dialogs their answers open.

#include "BossFixture.h"

using namespace boss;

namespace {

class WorldBossDialogTest : public BossScreensTest {};

TEST_F(WorldBossDialogTest, CardsAreTheBossesPlusPlaceholdersAtLeastThree) {
    const long long now = kServerDay + 12 * kHour;
    // The state and award answers name no listed boss: each card keeps what the list gave.
    answer(2056, Json::Value(Json::objectValue));
    answer(2057, Json::Value(Json::objectValue));
    struct Case {
        int bosses;
        std::size_t cards;
    };
    for (const Case c : {Case{0, 3}, Case{1, 3}, Case{2, 3}, Case{3, 4}}) {
        SCOPED_TRACE(c.bosses);
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < c.bosses; ++i) list.append(bossEntry(i + 1, now - 1000, now + kHour));
        answerList(now, list);
        WorldBossDialog* dialog = openList();
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->getCards().size(), c.cards);
        EXPECT_EQ(dialog->getBossUiInfos().size(), static_cast<std::size_t>(c.bosses));
        const std::vector<std::string> placeholders = texts("WorldBossPlaceholder", dialog);
        EXPECT_EQ(placeholders.size(), c.cards - static_cast<std::size_t>(c.bosses));
        for (const std::string& p : placeholders) EXPECT_EQ(p, txt(973));
        // Three cards fill the strip; a fourth starts beyond its right edge.
        const float stripWidth = dialog->getCardStrip()->getViewSize().width;
        EXPECT_FLOAT_EQ(dialog->getCards()[2]->getPositionX() + WorldBossDialog::kCardWidth, stripWidth);
        if (c.cards == 4) {
            EXPECT_GE(dialog->getCards()[3]->getPositionX(), stripWidth);
        }
        dialog->onCloseButton(nullptr);
        driver->step(30);
    }
}

TEST_F(WorldBossDialogTest, CardsFollowTheTimersAndChangeOnTheFrameTheyCross) {
    const long long now = localToday(12, 29) + 59000;
    Json::Value list(Json::arrayValue);
    // Starts in one second, 12:30 to 13:00 local time.
    list.append(bossEntry(1, now + 1000, now + 1000 + 30 * 60000));
    // Running for 1.5 s more, no hit points left.
    list.append(bossEntry(2, now - 60000, now + 1500));
    // Running, of an id without a look row.
    list.append(bossEntry(3, now - 60000, now + kHour));
    answerList(now, list);
    Json::Value trend(Json::objectValue);
    trend["id"] = 1;
    trend["hp"] = 500;
    trend["hp_max"] = 500;
    trend["cd"] = 0;
    answer(2056, trend);
    answer(2057, Json::Value(Json::objectValue));
    WorldBossDialog* dialog = openList();
    ASSERT_NE(dialog, nullptr);

    BossUiInfo* soon = card(0);
    BossUiInfo* ending = card(1);
    BossUiInfo* noLook = card(2);
    ASSERT_TRUE(soon && ending && noLook);
    EXPECT_EQ(texts("WorldBossWindow", dialog->getCards()[0]), std::vector<std::string>{"12:30--13:00"});
    EXPECT_FALSE(soon->enterButton->isVisible());
    EXPECT_FALSE(soon->rankButton->isVisible());
    EXPECT_TRUE(soon->notStartedLabel->isVisible());
    EXPECT_EQ(soon->notStartedLabel->getString(), txt(1069));
    EXPECT_FALSE(soon->defeatedMark->isVisible());
    EXPECT_TRUE(ending->enterButton->isVisible() && ending->enterButton->isEnabled());
    EXPECT_EQ(caption(ending->enterButton), txt(972));
    EXPECT_TRUE(ending->defeatedMark->isVisible()) << "hp 0 inside the window";
    EXPECT_EQ(noLook->picture->getDisplayFrameName(), "");
    EXPECT_EQ(soon->picture->getDisplayFrameName(), "bossIcon/half_01.png");

    // Entering a boss that has not started shows the closed box and asks nothing.
    const std::size_t trends = sent(2056);
    tap(soon->enterButton);
    settle();
    EXPECT_FALSE(box()->isVisible()) << "a hidden button takes no tap";

    // The frame the first timer crosses its start shows the buttons; the second's end follows.
    ASSERT_TRUE(driver->stepUntil([&] { return soon->enterButton->isVisible(); }, 90));
    EXPECT_TRUE(WorldBossManager::getInstance()->getBossList()[0]->timeToStart <= 0);
    EXPECT_FALSE(soon->notStartedLabel->isVisible());
    EXPECT_EQ(caption(soon->enterButton), txt(972));
    // The frame the second boss ends, before its card is redrawn, a tap on enter finds it closed:
    // the -75 box, nothing sent. The next frame disables the button.
    settle();
    WorldBoss* second = WorldBossManager::getInstance()->getBossList()[1];
    ASSERT_TRUE(driver->stepUntil([&] { return second->timeLeft <= 0; }, 60));
    EXPECT_TRUE(ending->enterButton->isEnabled());
    tap(ending->enterButton);
    EXPECT_FALSE(ending->enterButton->isEnabled());
    EXPECT_EQ(caption(ending->enterButton), txt(1068));
    EXPECT_TRUE(ending->rankButton->isVisible() && ending->rankButton->isEnabled());
    driver->step(30);
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(), errorText(-75));
    EXPECT_EQ(box()->getTitleLabel()->getString(), txt(26));
    pressBox(true);
    flushRequests();
    EXPECT_EQ(sent(2056), trends);
    EXPECT_NE(current<WorldBossDialog>(), nullptr);
}

TEST_F(WorldBossDialogTest, EnterAndRankAskTheServerAndTheirAnswersOpenTheirDialogs) {
    WorldBossDialog* dialog = openList();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(card(0), nullptr);
    const long long first = card(0)->bossId;

    tapAndSettle(card(0)->rankButton);
    ASSERT_EQ(sent(2054), 1u);
    EXPECT_EQ(server->received(2054).back()["message"]["bid"].asInt64(), first);
    ASSERT_NE(current<WorldBossRankDialog>(), nullptr);
    EXPECT_EQ(WorldBossManager::getInstance()->getCurWorldBoss()->id, first);
    // The server's answer ends with the player's own entry.
    EXPECT_EQ(WorldBossManager::getInstance()->getCurWorldBoss()->getRankList().back()->pid, uid());

    tapAndSettle(current<WorldBossRankDialog>()->getBackButton());
    ASSERT_NE(current<WorldBossDialog>(), nullptr);
    tapAndSettle(card(0)->enterButton);
    ASSERT_EQ(sent(2056), WorldBossManager::getInstance()->getBossList().size() + 1);
    EXPECT_EQ(server->received(2056).back()["message"]["id"].asInt64(), first);
    ASSERT_NE(current<WorldBossNameDialog>(), nullptr);
}

TEST_F(WorldBossDialogTest, AnAnswerNamingABossTheListDoesNotHoldOpensNothing) {
    ASSERT_NE(openList(), nullptr);
    Json::Value stray(Json::objectValue);
    stray["id"] = 99;
    stray["bid"] = 99;
    stray["hp"] = 1;
    stray["hp_max"] = 1;
    stray["cd"] = 0;
    stray["ranking"] = Json::Value(Json::arrayValue);
    answer(2056, stray);
    answer(2054, stray);
    tapAndSettle(card(0)->enterButton);
    EXPECT_NE(current<WorldBossDialog>(), nullptr);
    driver->advance(0.6);
    tapAndSettle(card(0)->rankButton);
    EXPECT_NE(current<WorldBossDialog>(), nullptr);
}

}  // namespace
