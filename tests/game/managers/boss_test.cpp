// World bosses: timers from the server's clock, the HUD's show-time window and the boss a dialog
// works on across a new list.

#include <limits>

#include "ManagersFixture.h"
#include "Tables/TableEquipAttribute.h"

namespace managers_test {
namespace {

// Start and end are milliseconds on the same clock as curTime in list(). The casts to Json::Int64
// settle which Json::Value constructor is used, as a bare long long can be ambiguous.
Json::Value boss(long long id, long long start, long long end) {
    return obj({{"id", Json::Int64(id)},
                {"name", "魔王"},
                {"level", 3},
                {"start", Json::Int64(start)},
                {"end", Json::Int64(end)},
                {"hurtRate", 0.5},
                {"heartenCost", 20},
                {"rewards", arr({obj({{"type", 8}, {"typeId", 12}, {"count", 1}})})}});
}

// curTime is the server's present moment, and each boss's timers are measured from it, not from
// the device's clock.
Json::Value list(long long curTime, std::initializer_list<Json::Value> bosses) {
    Json::Value v = obj({{"curTime", Json::Int64(curTime)}});
    v["bossList"] = arr(bosses);
    return v;
}

class BossTest : public ManagersTest {
  protected:
    static WorldBossManager* wb() { return WorldBossManager::getInstance(); }
};

TEST_F(BossTest, TimersComeFromTheServerClockAndRunOnTheFakeClock) {
    // Milliseconds become seconds: (1600000 - 1000000) / 1000 gives 600 to the start, and (4600000
    // - 1000000) / 1000 gives 3600 to the end.
    wb()->setBossListByJson(list(1000000, {boss(9000000001LL, 1600000, 4600000)}));
    WorldBoss* b = wb()->getWorldBossById(9000000001LL);
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->timeToStart, 600.0);
    EXPECT_DOUBLE_EQ(b->timeLeft, 3600.0);
    EXPECT_EQ(b->getExtraAwardList().size(), 1u);
    // Cleared by hand so that a later true can only come from the frames run below.
    wb()->setRefresh(false);

    startHome();
    // One second short of the start, so the flag must still be down. The 0.02 tolerance absorbs
    // what summing frame steps adds or loses.
    driver->advance(599.0);
    EXPECT_NEAR(b->timeToStart, 1.0, 0.02);
    EXPECT_FALSE(wb()->isRefresh());
    // 601 seconds have now passed. The start timer stops at exactly 0 instead of going to -1,
    // while the end timer has been running all along: 3600 - 601 = 2999.
    driver->advance(2.0);
    EXPECT_EQ(b->timeToStart, 0.0);
    EXPECT_NEAR(b->timeLeft, 2999.0, 0.02);
    EXPECT_TRUE(wb()->isRefresh()) << "the boss appeared";
}

TEST_F(BossTest, ExtremeTimesGiveFarTimersWithoutOverflow) {
    constexpr long long kMax = std::numeric_limits<long long>::max();
    constexpr long long kMin = std::numeric_limits<long long>::min();
    struct Case {
        long long curTime, start, end;
        bool startsLater, endsLater;
    };
    // The first two cases have a difference that does not fit in long long. Wrapped, kMin - kMax
    // would come out as 1, a start just ahead, instead of one far in the past.
    for (const Case& c : {Case{kMin, 1700000600000LL, 1700004200000LL, true, true},
                          Case{kMax, kMin, 0, false, false}, Case{0, kMax, kMin, true, false}}) {
        SCOPED_TRACE(c.curTime);
        wb()->setBossListByJson(list(c.curTime, {boss(1, c.start, c.end)}));
        WorldBoss* b = wb()->getWorldBossById(1);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->timeToStart > 1e9, c.startsLater);
        EXPECT_EQ(b->timeLeft > 1e9, c.endsLater);
        // No frames run here, so a start in the past keeps its negative value straight from the
        // list.
        EXPECT_EQ(b->timeToStart < -1e9, !c.startsLater);
    }
}

TEST_F(BossTest, ShowTimeWindowIsOpenBelowHalfAnHourAndWhileRunning) {
    struct Case {
        long long start, end;
        bool shown;
    };
    // With curTime 0 the numbers are milliseconds to go. 1800000 is exactly half an hour and stays
    // hidden, while 1799500 is shown. A boss that has started is shown while it has time left, and
    // an end of 0 closes the window.
    for (const Case& c : {Case{1800000, 4000000, false}, Case{1799500, 4000000, true},
                          Case{-5000, 1000, true}, Case{-5000, 0, false}}) {
        SCOPED_TRACE(c.start);
        wb()->setBossListByJson(list(0, {boss(1, c.start, c.end)}));
        EXPECT_EQ(wb()->getShowTimeBoss() != nullptr, c.shown);
    }
}

TEST_F(BossTest, CurrentBossIsFoundAgainByIdInANewList) {
    wb()->setBossListByJson(list(0, {boss(1, 10, 20), boss(2, 30, 40)}));
    wb()->setCurWorldBoss(wb()->getWorldBossById(2));
    wb()->setBossListByJson(list(5, {boss(2, 30, 40), boss(3, 50, 60)}));
    ASSERT_NE(wb()->getCurWorldBoss(), nullptr);
    // The current boss has to be the entry of the new list, the same object the lookup by id
    // returns.
    EXPECT_EQ(wb()->getCurWorldBoss(), wb()->getWorldBossById(2));
    // Id 2 is gone from this list, so the current boss becomes null and callers must check for it.
    wb()->setBossListByJson(list(5, {boss(3, 50, 60)}));
    EXPECT_EQ(wb()->getCurWorldBoss(), nullptr);
}

TEST_F(BossTest, RankListAndTrendOfTheCurrentBoss) {
    UserManager::getInstance()->setUid(9000000004LL);
    wb()->setBossListByJson(list(0, {boss(1, 10, 20)}));
    WorldBoss* b = wb()->getWorldBossById(1);
    // selfIsInRankList takes no boss, so the current one has to be set before it is asked.
    wb()->setCurWorldBoss(b);
    Json::Value ranking(Json::arrayValue);
    for (long long pid = 9000000001LL; pid <= 9000000004LL; ++pid)
        ranking.append(obj({{"pid", Json::Int64(pid)}}));
    b->setRankListByJsonData(obj({{"ranking", ranking}}));
    // The player's uid is the last of four ranked pids: outside the first 3, inside the first 4. A
    // limit of 40, longer than the list, is accepted too.
    EXPECT_FALSE(wb()->selfIsInRankList(3));
    EXPECT_TRUE(wb()->selfIsInRankList(4));
    EXPECT_TRUE(wb()->selfIsInRankList(40));
    // Both hit point values exceed 32 bits, so a narrower field would fail the check below.
    b->setTrendInfoByJson(
        obj({{"hp", Json::Int64(5000000000LL)}, {"hp_max", Json::Int64(6000000000LL)}, {"cd", 30}}));
    EXPECT_EQ(b->hp, 5000000000LL);
    EXPECT_DOUBLE_EQ(b->cd, 30.0);
}

TEST_F(BossTest, AwardIcons) {
    AwardInfo award;
    award.type = 7;
    EXPECT_EQ(WorldBossManager::getResIconByAward(&award), "icon/icon_059.png");
    // The icon for type 8 comes from the table row whose ID equals typeId, so the row must exist
    // before the lookup.
    addRow(TableEquipAttribute::getInstance(),
           obj({{"ID", 12}, {"NAME", 5}, {"ICON", "equip/equip_012.png"}}));
    award.type = 8;
    award.typeId = 12;
    EXPECT_EQ(WorldBossManager::getResIconByAward(&award), "equip/equip_012.png");
    // typeId is still 12 here, yet type 10 gives an empty path: the type decides whether the table
    // is consulted.
    award.type = 10;
    EXPECT_EQ(WorldBossManager::getResIconByAward(&award), "");
}

}  // namespace
}  // namespace managers_test
