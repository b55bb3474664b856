/*
 * Calls the analytics facades and compares what they leave in the shared AnalyticsRecorder. A
 * recorded call holds the facade's name, its arguments as text in order, and a map of event
 * parameters. Because the recorder is static, the fixture clears it before each test, and the
 * tests can then compare the whole list, order included.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Analytics.h"

using platform::AnalyticsCall;
using platform::AnalyticsRecorder;

namespace {

class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override { AnalyticsRecorder::clear(); }
};

}  // namespace

TEST_F(AnalyticsTest, EveryFacadeKeepsNamesByteForByteAndAmountsExactly) {
    TDCCItem::onPurchase("升星消耗黄金（折算成符石）", 1, 40);
    // Passing a std::string here and a literal above covers both ways of giving a name; the
    // recorded text must be the same.
    TDCCItem::onUse(std::string("升星消耗黄金（折算成符石）"), 1);
    TDCCVirtualCurrency::onReward(2.5, "战斗获得技能点（折算成符石）");
    TDCCVirtualCurrency::onChargeSuccess("order-17");
    TDCCVirtualCurrency::onChargeRequest("order-18", "iap", 6, "CNY", 60, "alipay");
    TDCCMission::onBegin("PVE第3关战斗");
    TDCCMission::onCompleted("PVP战斗");
    TDCCMission::onFailed("PVE第3关战斗", "点击了退出战斗按钮");
    TDCCTalkingDataGA::onEvent("英雄魂石", {{"战斗获得魂石次数", "1"}});
    // An event without parameters is recorded with an empty map.
    TDCCTalkingDataGA::onEvent("空事件");

    std::vector<AnalyticsCall> expected = {
        {"TDCCItem::onPurchase", {"升星消耗黄金（折算成符石）", "1", "40"}, {}},
        {"TDCCItem::onUse", {"升星消耗黄金（折算成符石）", "1"}, {}},
        {"TDCCVirtualCurrency::onReward", {"2.5", "战斗获得技能点（折算成符石）"}, {}},
        {"TDCCVirtualCurrency::onChargeSuccess", {"order-17"}, {}},
        {"TDCCVirtualCurrency::onChargeRequest", {"order-18", "iap", "6", "CNY", "60", "alipay"}, {}},
        {"TDCCMission::onBegin", {"PVE第3关战斗"}, {}},
        {"TDCCMission::onCompleted", {"PVP战斗"}, {}},
        {"TDCCMission::onFailed", {"PVE第3关战斗", "点击了退出战斗按钮"}, {}},
        {"TDCCTalkingDataGA::onEvent", {"英雄魂石"}, {{"战斗获得魂石次数", "1"}}},
        {"TDCCTalkingDataGA::onEvent", {"空事件"}, {}},
    };
    EXPECT_EQ(AnalyticsRecorder::calls(), expected);
    // The exact UTF-8 bytes of one name, so a re-encoding cannot slip through.
    EXPECT_EQ(AnalyticsRecorder::calls()[5].args[0],
              "PVE\xE7\xAC\xAC"
              "3\xE5\x85\xB3\xE6\x88\x98\xE6\x96\x97");
    EXPECT_EQ(AnalyticsRecorder::callsOf("TDCCMission::onCompleted").size(), 1u);
}

TEST_F(AnalyticsTest, AccountObjectIsKeptAcrossLoginsSoAHeldPointerStaysValid) {
    TDCCAccount* first = TDCCAccount::setAccount("10001");
    first->setAccountType(0);
    first->setAccountName("玩家");
    first->setLevel(3);
    first->setGameServer("一区");
    // Logging in again reuses the object but resets its fields, so the level of 3 set above is
    // gone.
    TDCCAccount* second = TDCCAccount::setAccount(std::string("10002"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(TDCCAccount::current(), second);
    EXPECT_EQ(second->accountId(), "10002");
    EXPECT_EQ(second->level(), 0) << "a new account starts afresh";
    second->setLevel(4);

    // Setter calls carry the account id as their first argument, which shows which login they
    // belong to even though the object is shared.
    std::vector<AnalyticsCall> expected = {
        {"TDCCAccount::setAccount", {"10001"}, {}},
        {"TDCCAccount::setAccountType", {"10001", "0"}, {}},
        {"TDCCAccount::setAccountName", {"10001", "玩家"}, {}},
        {"TDCCAccount::setLevel", {"10001", "3"}, {}},
        {"TDCCAccount::setGameServer", {"10001", "一区"}, {}},
        {"TDCCAccount::setAccount", {"10002"}, {}},
        {"TDCCAccount::setLevel", {"10002", "4"}, {}},
    };
    EXPECT_EQ(AnalyticsRecorder::calls(), expected);

    // This comes last because it drops the current account; the pointers above are not used after
    // it.
    TDCCTalkingDataGA::onKill();
    EXPECT_EQ(TDCCAccount::current(), nullptr);
}

TEST_F(AnalyticsTest, NullTextsAreRecordedEmptyNotACrash) {
    // The casts give the null pointers the type const char*, as a caller holding an unset C string
    // would pass them.
    TDCCMission::onFailed(static_cast<const char*>(nullptr), static_cast<const char*>(nullptr));
    ASSERT_EQ(AnalyticsRecorder::calls().size(), 1u);
    EXPECT_EQ(AnalyticsRecorder::calls()[0].args, (std::vector<std::string>{"", ""}));
}
