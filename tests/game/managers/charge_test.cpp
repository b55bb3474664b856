// Purchase notices pushed by the server reach the resources one per frame, as the home scene
// polls them.

#include "Net/Charge.h"
#include "../net/NetFixture.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "engine/Log.h"

namespace {

class ChargeTest : public NetFixture {};

TEST_F(ChargeTest, TwoNoticesPushedAtOnceAreAppliedOnePerFrame) {
    EXPECT_TRUE(UserManager::getInstance()->isOuterNet()) << "the connection manager switches it on";
    FinancesManager* finances = FinancesManager::getInstance();
    finances->setResouceNum(eFinancesGold, 100);
    // Bought and bonus runes are added together, 60 + 6 = 66, and gold goes from 100 to 600.
    push(obj({{"cmd", 1105}, {"rune", 60}, {"rune_r", 6}, {"gold_r", 500}, {"crystal_r", 70}}));
    push(obj({{"cmd", 1105}, {"rune", 300}, {"rune_r", 45}, {"gold_r", 0}, {"crystal_r", 8}}));
    // Both notices must be waiting before the first poll, or the test could not tell one per frame
    // from one per arrival.
    ASSERT_TRUE(frameUntil([] { return sock()->getChargeNoticeCount() == 2; }));

    // No hook is set for the first notice, so it must leave this log line and still pay out its
    // resources.
    engine::LogCapture log;
    int firstPurchase = 0;
    // The home scene's per-frame poll.
    auto homeFrame = [&] {
        frame();
        sock()->procRecvChargeNotifyDatas();
    };
    homeFrame();
    EXPECT_EQ(finances->getResouceNum(eFinancesRune), 66);
    EXPECT_EQ(finances->getResouceNum(eFinancesGold), 600);
    EXPECT_EQ(finances->getResouceNum(eFinancesCrystal), 70);
    EXPECT_EQ(sock()->getChargeNoticeCount(), 1u);
    EXPECT_TRUE(log.contains("the first-purchase record is not wired"));

    // Set between the two polls, so the count of 1 belongs to the second notice alone; the first
    // is not reported afterwards.
    Charge::setFirstPurchaseHook([&] { ++firstPurchase; });
    homeFrame();
    EXPECT_EQ(finances->getResouceNum(eFinancesRune), 66 + 345);
    EXPECT_EQ(finances->getResouceNum(eFinancesGold), 600);
    EXPECT_EQ(finances->getResouceNum(eFinancesCrystal), 78);
    EXPECT_EQ(firstPurchase, 1);
    // A poll with nothing waiting must leave the total at 66 + 345 = 411.
    homeFrame();
    EXPECT_EQ(finances->getResouceNum(eFinancesRune), 411) << "nothing left to apply";
}

}  // namespace
