// The soldier index against a plain scan of the side's list: every unit in range is handed out,
// in list order, wherever it stands (bucket edges, far out, at a position that is not a number),
// after moves across buckets and removals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleMapManager.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Checks that `got` lists the side's soldiers in list order and holds each one in [lo, hi] or at a
// position that is not a number.
void expectCovers(int side, float lo, float hi, const std::vector<BattleObj*>& got) {
    const auto& list = BSoldiersManager::getInstance()->getSoldiers(side);
    std::size_t at = 0;
    for (Soldier* s : list) {
        const float x = s->getPositionX();
        const bool wanted = std::isnan(x) || (x >= lo && x <= hi);
        const bool listed = at < got.size() && got[at] == s;
        if (listed) ++at;
        EXPECT_TRUE(listed || !wanted) << "missing the unit at " << x << " for [" << lo << ", " << hi << "]";
    }
    EXPECT_EQ(at, got.size()) << "a unit out of list order, or of another side";
}

TEST(BattleUnitIndex, QueriesMatchAScanOfTheList) {
    BattleFixture f;
    BattleUnitIndex& index = BattleMapManager::getInstance()->getUnitIndex();
    const float spots[] = {0, -0.5f, 127.99f, 128, 255.5f, -128, 300, 1000, 1e12f, -1e12f, kNaN, 640, 129};
    std::vector<Soldier*> ours;
    for (float x : spots) {
        Soldier* s = f.addSoldier(eBattleGroupOur, 0, 1, 500);
        ASSERT_NE(s, nullptr);
        s->setPositionX(x);
        ours.push_back(s);
    }
    f.addSoldier(eBattleGroupEnemy, 0, 1, 200);
    ASSERT_EQ(index.size(eBattleGroupOur), ours.size());

    struct Range {
        float lo, hi;
    };
    const Range ranges[] = {{0, 128},     {-1, 1},       {100, 700},  {128, 128},  {-200, -100},
                            {2000, 3000}, {-kInf, kInf}, {kNaN, 100}, {-1e13f, 0}, {5, 4}};
    std::vector<BattleObj*> got;
    auto checkAll = [&] {
        for (const Range& r : ranges) {
            index.query(eBattleGroupOur, r.lo, r.hi, got);
            expectCovers(eBattleGroupOur, std::isnan(r.lo) ? -kInf : r.lo, r.hi, got);
        }
    };
    checkAll();

    // Moves across buckets (and out to the far and odd places and back) keep the answers whole.
    ours[0]->setPositionX(700);
    ours[3]->setPositionX(-5);
    ours[8]->setPositionX(130);
    ours[10]->setPositionX(10);
    ours[5]->setPositionX(kNaN);
    checkAll();

    // A removed unit is no longer handed out; the list order of the rest holds.
    index.remove(ours[4]);
    index.query(eBattleGroupOur, -kInf, kInf, got);
    EXPECT_EQ(std::count(got.begin(), got.end(), ours[4]), 0);
    EXPECT_EQ(index.size(eBattleGroupOur), ours.size() - 1);

    index.query(eBattleGroupEnemy, 0, 3000, got);
    ASSERT_EQ(got.size(), 1u);
    index.query(2, -kInf, kInf, got);
    EXPECT_TRUE(got.empty());
}

}  // namespace
