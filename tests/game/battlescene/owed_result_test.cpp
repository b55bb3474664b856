// A battle result the server never answers leaves no one in a finished battle for good: after
// 15 s of game time the reconnection sends it again once, and a second silence offers the way
// home (the network box, then the login scene's reload).

#include "BattleSceneFixture.h"
#include "Net/NetEngine.h"
#include "ViewFixtures.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "engine/LabelTTF.h"

namespace battlescene {
namespace {

struct OwedResult {
    const char* name;
    BattleType type;
    int cmd;
};

class OwedResultTest : public BattleSceneTest, public ::testing::WithParamInterface<OwedResult> {};

TEST_P(OwedResultTest, IsSentAgainOnceThenTheNetworkBoxLeadsHome) {
    const OwedResult& c = GetParam();
    fillLineUps();
    connect();
    ASSERT_TRUE(server->call("reply_mode", {{"cmd", c.cmd}, {"mode", "silent"}})["ok"].asBool());
    BattleScene* scene = enterBattle(c.type);
    ASSERT_NE(scene, nullptr);
    // The shared box every scene carries.
    CommonDialog* box = CommonDialog::create();
    InfoBoxManager::pCommonDialog = box;
    scene->addChild(box, kCommonDialogZOrder);

    runOutTheClock();
    ASSERT_TRUE(stepUntil([&] { return server->received(c.cmd).size() == 1; }));
    driver->advance(14);
    EXPECT_TRUE(server->received(9).empty());
    driver->advance(1.5);
    ASSERT_TRUE(stepUntil([&] { return server->received(c.cmd).size() == 2; }));
    EXPECT_EQ(server->received(9).size(), 1u);
    EXPECT_EQ(server->received(c.cmd)[1]["text"], server->received(c.cmd)[0]["text"]) << "the same message";

    ASSERT_TRUE(stepUntil([&] { return !scene->isReconnecting(); }));
    driver->advance(16);
    ASSERT_TRUE(scene->isNetworkBoxShown());
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->getMessageLabel()->getString(),
              LanguageManager::getInstance()->getStrByID(kNetworkBoxTextId));
    EXPECT_TRUE(NetEngine::isTouchDispatchOn());
    EXPECT_EQ(server->received(c.cmd).size(), 2u);
    EXPECT_TRUE(dialogReplies.empty());

    driver->tap(test_support::centreOf(box->getOkButton()));
    ASSERT_TRUE(stepUntil([&] { return !loginReloads.empty(); }));
    EXPECT_EQ(loginReloads, std::vector<bool>{true});
}

INSTANTIATE_TEST_SUITE_P(Results, OwedResultTest,
                         ::testing::Values(OwedResult{"Raid", ePvpBattleType, CMD_PVP_RESULT},
                                           OwedResult{"Campaign", ePveBattleType, CMD_PVE_RESULT}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battlescene
