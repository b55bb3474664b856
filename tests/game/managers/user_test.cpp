// The player's profile and session: servers, store goods, the reply cache, the tutorial step
// report and the remembered login.

#include "ManagersFixture.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/SettingsKeys.h"
#include "engine/UserDefault.h"

namespace managers_test {
namespace {

// UserManager is one shared object, so the tests talk to it directly and need no members of their
// own.
class UserTest : public ManagersTest {
  protected:
    static UserManager* user() { return UserManager::getInstance(); }
};

TEST_F(UserTest, ReplyCacheKeepsTheFirstReplyUntilTaken) {
    user()->insertCmdData(1003, obj({{"n", 1}}));
    // The second reply for the same command is dropped, not stored over the first or queued behind
    // it.
    user()->insertCmdData(1003, obj({{"n", 2}}));
    EXPECT_EQ(user()->getAndCleanCmdData(1003)["n"].asInt(), 1);
    // Taking a reply empties its place, so a repeated take gets a null value, just as a command
    // that never had a reply does.
    EXPECT_TRUE(user()->getAndCleanCmdData(1003).isNull());
    EXPECT_TRUE(user()->getAndCleanCmdData(1000).isNull());
    // Once the place is empty a new reply is accepted again.
    user()->insertCmdData(1003, obj({{"n", 3}}));
    EXPECT_EQ(user()->getAndCleanCmdData(1003)["n"].asInt(), 3);
}

TEST_F(UserTest, StoreReplyWithEightItemsNamesSixAndKeepsAll) {
    Json::Value items(Json::arrayValue);
    // Numbers grow with the index, so a mixed-up order would show: item 7 has 60 * 7 = 420 rune
    // and costs 6.5 * 7 = 45.5.
    for (int i = 0; i < 8; ++i)
        items.append(
            obj({{"itemid", i}, {"rune", 60 * i}, {"cost", 6.5 * i}, {"cost_d", 1.5}, {"addition", i}}));
    user()->setPayStoreInfo(obj({{"items", items}}));
    const std::vector<PayStoreInfo>& goods = user()->getPayStoreInfo();
    ASSERT_EQ(goods.size(), 8u);
    ASSERT_EQ(user()->getStoreItemNames().size(), 6u);
    // Names are given by position from a list of six; goods from index 6 on are kept but stay
    // unnamed.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(goods[i].name, user()->getStoreItemNames()[i]);
    EXPECT_EQ(goods[6].name, "");
    EXPECT_EQ(goods[7].rune, 420);
    EXPECT_DOUBLE_EQ(goods[7].cost, 45.5);

    // An empty reply clears the goods instead of leaving the old eight on sale.
    user()->setPayStoreInfo(obj({{"items", arr({})}}));
    EXPECT_TRUE(user()->getPayStoreInfo().empty());
}

TEST_F(UserTest, ServerListReplacesTheOldAndMakesTheFirstCurrent) {
    user()->setServersInfo(
        obj({{"servers", arr({obj({{"ip", "10.0.0.1"}, {"port", 9000}, {"name", "一区"}, {"status", 1}}),
                              obj({{"ip", "10.0.0.2"}, {"port", 9001}, {"name", "二区"}})})}}));
    ASSERT_NE(user()->getCurServerInfo(), nullptr);
    EXPECT_EQ(user()->getCurServerInfo()->ip, "10.0.0.1");
    EXPECT_EQ(user()->getServersInfo().size(), 2u);
    // With no servers left there is no current one either, so getCurServerInfo can return null and
    // has to be checked.
    user()->setServersInfo(obj({{"servers", arr({})}}));
    EXPECT_EQ(user()->getCurServerInfo(), nullptr);
    EXPECT_TRUE(user()->getServersInfo().empty());
}

TEST_F(UserTest, GuideStepIsReportedOnlyOnTheOuterNetwork) {
    user()->setGuideStep(3);
    EXPECT_TRUE(platform::AnalyticsRecorder::callsOf("TDCCTalkingDataGA::onEvent").empty());
    user()->setOuterNet(true);
    user()->setGuideStep(5);
    const auto events = platform::AnalyticsRecorder::callsOf("TDCCTalkingDataGA::onEvent");
    // Step 3 was set while the outer network was off; it is not kept back and sent later, so step
    // 5 is the only event.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, std::vector<std::string>{"新手引导"});
    EXPECT_EQ(events[0].params, (std::map<std::string, std::string>{{"新手引导步数", "5"}}));
    EXPECT_EQ(user()->getGuideStep(), 5);
}

TEST_F(UserTest, LoginIsRememberedWithThePasswordOutOfTheSettingsStore) {
    // It has to exist before the login is saved, so that the settings are written to its folder.
    engine::testing::Driver fresh;  // a writable folder of its own
    user()->saveUsersLoginInfo("alice", "s3cret-pass");
    CCUserdefaultBase64* settings = CCUserdefaultBase64::getInstance();
    EXPECT_EQ(settings->getStringForKey_Base64(SettingsKeys::kAccountName), "alice");
    EXPECT_EQ(settings->getSecretForKey(SettingsKeys::kPassword), "s3cret-pass");
    // Looks under the same key in the plain store to show that the password was not written there
    // as well.
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey(SettingsKeys::kPassword), "");
}

TEST_F(UserTest, NewBuildingNotesCountOnlyWithTextAndIcon) {
    EXPECT_FALSE(user()->IsHadNewBuildOrSoldierInfo());
    // Text without an icon is not enough to make the note count.
    user()->addNewBuildOrSoldierInfo("兵营", "");
    EXPECT_FALSE(user()->IsHadNewBuildOrSoldierInfo());
    user()->addNewBuildOrSoldierInfo("兵营", "icon/icon_002.png");
    EXPECT_TRUE(user()->IsHadNewBuildOrSoldierInfo());
}

}  // namespace
}  // namespace managers_test
