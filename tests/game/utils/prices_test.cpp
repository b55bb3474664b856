/*
 * Checks the rune prices for skipping timers and for buying resources. Timer prices depend on the
 * milliseconds passed in, so those tests call the helpers directly. Resource prices come from rows
 * of TableConstant, which a test must load before it calls gToRune; the fixture resets shared
 * state afterwards.
 */
#include <gtest/gtest.h>
#include <json/value.h>

#include <climits>
#include <initializer_list>
#include <utility>

#include "Tables/TableConstant.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/ResetRegistry.h"

namespace {

struct PriceCase {
    long long ms;
    int runes;
};

// Builds the table in its JSON form, one object per id and value. A failed ASSERT here leaves just
// this helper, and the calling test goes on.
void loadConstants(std::initializer_list<std::pair<int, int>> rows) {
    Json::Value table(Json::arrayValue);
    for (const auto& [id, value] : rows) {
        Json::Value row;
        row["ID"] = id;
        row["Numerical"] = value;
        table.append(row);
    }
    ASSERT_TRUE(TableConstant::getInstance()->loadFromJson(table));
}

class RuneTable : public ::testing::Test {
  protected:
    void TearDown() override { ResetRegistry::resetAll(); }
};

}  // namespace

TEST(Prices, FinishingATimer) {
    // The first hour costs half a rune per minute, rounded up, with a minimum of 1: 3 minutes give
    // 1.5, so 2. Later hours of the first day add 10 each, so 24 hours cost 30 + 23 x 10 = 260.
    // After that an hour adds 5, and 48 hours cost 260 + 24 x 5 = 380.
    const PriceCase cases[] = {
        {-5, 1},       {0, 1},          {1, 1},          {60000, 1},      {120000, 1},
        {119999, 1},   {180000, 2},     {3600000, 30},   {3600001, 31},   {5400000, 35},
        {7200000, 40}, {86400000, 260}, {86400001, 260}, {90000000, 265}, {172800000, 380},
    };
    for (const auto& c : cases) EXPECT_EQ(gGetRunestoneByTime(c.ms), c.runes) << c.ms << " ms";
}

TEST(Prices, ArmySupportCoolDown) {
    // One rune per full 20 seconds up to five minutes, then 2 per minute: 600000 ms costs 15 + 5 x
    // 2 = 25. Zero and negative times cost 1, although 10000 ms costs 0.
    const PriceCase cases[] = {
        {0, 1},     {-1, 1},      {10000, 0},   {19999, 0},   {20000, 1},
        {60000, 3}, {300000, 15}, {360000, 17}, {600000, 25},
    };
    for (const auto& c : cases) EXPECT_EQ(gGetRunestoneByTime_ArmyCDTime(c.ms), c.runes) << c.ms << " ms";
}

TEST(Prices, WorldBossAttackCoolDown) {
    // Same rates as the army cool-down, but less than a second is free and from 1000 ms the price
    // is at least 1.
    const PriceCase cases[] = {
        {0, 0},     {500, 0},     {999, 0},     {1000, 1},    {20000, 1},
        {60000, 3}, {300000, 15}, {420000, 19}, {600000, 25},
    };
    for (const auto& c : cases) EXPECT_EQ(gGetRunestoneByTime_BossAtk(c.ms), c.runes) << c.ms << " ms";
}

TEST_F(RuneTable, ResourceBandsUseSinglePrecisionLikeTheServer) {
    // Gold and crystal: 182..191; magic crystal: 192..201.
    loadConstants({{182, 1000},  {183, 10000}, {184, 100000},                //
                   {185, 1300},  {186, 5000},  {187, 2500},   {188, 1250},   //
                   {189, 10},    {190, 100},   {191, 1000},                  //
                   {192, 10},    {193, 20},    {194, 30},                    //
                   {195, 10000}, {196, 20000}, {197, 30000},  {198, 40000},  //
                   {199, 1},     {200, 2},     {201, 3},                     //
                   {177, 5},     {178, 20}});
    struct Case {
        int type, amount, runes;
    };
    // 900 x 0.13f truncates to 116 in float (117 in exact or double arithmetic).
    const Case cases[] = {
        {0, 0, 0},        {0, 900, 116},     {0, 999, 129},      {0, 1000, 510},       {0, 9999, 5009},
        {0, 10000, 2600}, {0, 99999, 25099}, {0, 100000, 13500}, {0, 2000000, 251000}, {1, 900, 116},
        {1, 1000, 510},   {2, 5, 5},         {2, 10, 21},        {2, 20, 62},          {2, 30, 123},
        {6, 10, 40},      {6, 0, 0},         {3, 1000, 0},       {4, 1000, 0},         {-1, 1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gToRune(c.type, c.amount), c.runes) << "type " << c.type << " amount " << c.amount;
}

TEST_F(RuneTable, MissingConstantsPriceAtZero) {
    loadConstants({{178, 20}});
    EXPECT_EQ(gToRune(6, 10), 0) << "no skill-point bundle size: no division by zero";
    EXPECT_EQ(gToRune(0, 5000), 0) << "zero thresholds put every amount in the last band, at rate 0";
    // A size stored as 0 must be handled like an absent one.
    loadConstants({{177, 0}, {178, 20}});
    EXPECT_EQ(gToRune(6, 10), 0);
}

TEST(Prices, TimersFromOutsideThatOverflowAnIntStayBounded) {
    // A server timer far beyond any real one must not wrap to a negative price.
    for (long long ms : {LLONG_MAX, 1LL << 62}) {
        // The price is capped at INT_MAX instead of being cut down to its low bits.
        EXPECT_EQ(gGetRunestoneByTime(ms), INT_MAX) << ms;
        EXPECT_EQ(gGetRunestoneByTime_ArmyCDTime(ms), INT_MAX) << ms;
        EXPECT_EQ(gGetRunestoneByTime_BossAtk(ms), INT_MAX) << ms;
    }
    // The lower end keeps each helper's own minimum: 1 here, 0 for the boss timer.
    EXPECT_EQ(gGetRunestoneByTime(LLONG_MIN), 1);
    EXPECT_EQ(gGetRunestoneByTime_BossAtk(LLONG_MIN), 0);
    EXPECT_EQ(gGetRunestoneByTime_BossAtk(-120000), 0) << "an expired cool-down has no negative price";
}
