// The home scene wired as at launch: its replies reach the real HUD, the HUD's requests come back
// to the scene's handlers, and the HUD's dialogs and the city's hooks reach what is built.

#include "HomeSceneFixture.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Net/NetCommands.h"
#include "Views/Dialogs/HomePayStoreDialog.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/HomeScene/HomeWiring.h"
#include "Views/Supports/Button.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"

namespace homescene {
namespace {

constexpr const char* kRanking = kHomeRankingDialog;

class WiredHomeSceneTest : public HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        HomeWiring::wireAll();
        Scene::registerDialog(kRanking, []() -> Dialog* { return homecity::NamedDialog::create(kRanking); });
    }
    void TearDown() override {
        Scene::unregisterDialog(kRanking);
        HomeSceneTest::TearDown();
    }
    HomeUILayer* hud() const { return HomeScene::_pHomeUILayer; }
};

TEST_F(WiredHomeSceneTest, SceneRepliesReachTheHud) {
    UserManager::getInstance()->setGuideStep(10);
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)});
    ASSERT_NE(hud(), nullptr);
    ASSERT_EQ(HomeScene::getHudLayer(), hud());
    EXPECT_EQ(hud()->getOwner(), home);

    reply(CMD_GET_CUR_TASK,
          json(R"({"id":3,"mid":"m3","dec":"Collect gold","reward":[100,0,0,0],"heroSoul":-1,
                   "complated":1,"target":2})"),
          &HomeScene::responseEvent_Task);
    EXPECT_EQ(hud()->getTaskToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(hud()->getTaskTextLabel()->getString(), "Collect gold");
    EXPECT_EQ(hud()->getTaskProgressLabel()->getString(), "1/2");
    EXPECT_FALSE(hud()->getRewardButton()->isVisible());

    reply(CMD_BATTLE_REPORT_HINT, json(R"({"status":0})"));
    EXPECT_TRUE(hud()->getReportMarker()->isVisible());
    reply(CMD_NOTICE, json(R"({"id":8,"content":"Server maintenance at noon"})"));
    EXPECT_TRUE(hud()->getNoticePlate()->isVisible());
    EXPECT_EQ(hud()->getNoticeLabel()->getString(), "Server maintenance at noon");
    reply(CMD_ONLINE_REWARD_INFO, json(R"({"steps":[]})"), &HomeScene::responseEvent_Activity);
    EXPECT_FALSE(hud()->getOnlineLabel()->isVisible());

    reply(CMD_GET_CUR_TASK, json(R"({"id":-1})"), &HomeScene::responseEvent_Task);
    EXPECT_FALSE(hud()->getTaskToggle()->isVisible());
    EXPECT_FALSE(hud()->getTaskPanel()->isVisible());
}

TEST_F(WiredHomeSceneTest, HudRequestsComeBackToTheSceneAndItsDialogsAreTheBuiltOnes) {
    connect();
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)});
    ASSERT_TRUE(waitFor(1501, 1));
    ASSERT_NE(hud(), nullptr);
    // The ranking goes out with the scene as owner; its reply posts the notice the HUD waits for.
    hud()->onRankButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return curDialog() == kRanking; }));
    home->hideDialog();

    // The menus off also turn the map's touch off; the campaign map is not built, so not open.
    EXPECT_FALSE(home->isPVEOpen());
    hud()->enableAllMenus(false);
    EXPECT_FALSE(HomeScene::_pHomeMapLayer->isTouchEnabled());
    hud()->enableAllMenus(true);
    EXPECT_TRUE(HomeScene::_pHomeMapLayer->isTouchEnabled());

    // The HUD's shop button opens the real rune shop, filled.
    Scene::unregisterDialog(kHomePayStoreDialog);
    Scene::registerDialog(kHomePayStoreDialog, []() -> Dialog* { return HomePayStoreDialog::create(); });
    ASSERT_TRUE(stepUntil([] { return !UserManager::getInstance()->getPayStoreInfo().empty(); }));
    UserManager::getInstance()->setOpenStore(1);
    hud()->onButton_shop(nullptr);
    auto* store = dynamic_cast<HomePayStoreDialog*>(home->getDialogByName(kHomePayStoreDialog));
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getItems().size(), UserManager::getInstance()->getPayStoreInfo().size());

    // The city's hooks: the unlock tip goes to the HUD, a reply the city leaves to the scene
    // reaches the running one.
    const auto& city = BuildingsManager::homeHooks();
    ASSERT_TRUE(city.hudNode);
    EXPECT_EQ(city.hudNode(), HomeScene::getHudLayer());
    ASSERT_TRUE(city.sceneReply);
    city.sceneReply(CMD_NOTICE, json(R"({"result":0,"id":9,"content":"from the city"})"));
    EXPECT_EQ(hud()->getNoticeLabel()->getString(), "from the city");
}

}  // namespace
}  // namespace homescene
