// The campaign map on the real home scene, wired as at launch and fed by the development server:
// the level list builds it, the HUD's menus rest while it shows, a chapter chest is claimed
// through the scene and lands in the reward dialog, and a level tap asks the server.

#include "../homescene/HomeSceneFixture.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/HomeScene/HomeWiring.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/PVE/PVELevelNode.h"
#include "Views/PVE/PVEUILayer.h"
#include "Views/PVE/PVEWiring.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/LabelTTF.h"
#include "engine/MenuItem.h"

namespace homescene {
namespace {

class CampaignOnHomeTest : public HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        HomeWiring::wireAll();
        PVEWiring::wireAll();
        Scene::registerUnModalDialog(kResourceDialogName,
                                     []() -> UnModalDialog* { return ResourceDialog::create(); });
    }
    void TearDown() override {
        Scene::unregisterUnModalDialog(kResourceDialogName);
        Scene::unregisterDialog(kPVEInfoDialogName);
        HomeSceneTest::TearDown();
    }
    // Levels 0 to last won in the server's world.
    void winUpTo(int last) {
        const Json::Value uid = server->call("world_player", {{"name", "mayor"}})["uid"];
        Json::Value world = server->call("snapshot")["world"];
        world["campaign"] = Json::Value(Json::arrayValue);
        for (int i = 0; i <= last; ++i) {
            Json::Value row(Json::objectValue);
            row["uid"] = uid;
            row["level_id"] = i;
            row["stars"] = 3;
            world["campaign"].append(row);
        }
        Json::Value args(Json::objectValue);
        args["world"] = world;
        ASSERT_TRUE(server->call("load", args)["ok"].asBool());
    }
    PVEUILayer* map() const { return HomeScene::_pPVEUILayer; }
};

TEST_F(CampaignOnHomeTest, LevelListBuildsTheMapAndItsChestIsClaimedThroughTheScene) {
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(winUpTo(22));
    ASSERT_NO_FATAL_FAILURE(enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal)}));
    ASSERT_NE(map(), nullptr);
    EXPECT_EQ(HomeScene::getPveLayer(), map());
    ASSERT_TRUE(stepUntil([&] { return map()->getLevelNodes().size() == 40; }));
    EXPECT_EQ(GlobleManager::getInstance()->getMaxOpenPVELevel(), 23);
    EXPECT_FALSE(home->isPVEOpen());

    home->showPVELayer();
    EXPECT_TRUE(home->isPVEOpen());
    EXPECT_EQ(map()->getPage(), 3);
    // The HUD's menus and the home map rest while the campaign map shows.
    EXPECT_FALSE(HomeScene::_pHomeMapLayer->isTouchEnabled());
    driver->advance(1.0);
    EXPECT_FALSE(HomeScene::_pHomeMapLayer->isTouchEnabled());

    // Chapters 1 and 2 are won; chapter 2's chest is claimed from its page.
    map()->onButton_pveLeftBtn(nullptr);
    driver->advance(1.2);
    ASSERT_EQ(map()->getPage(), 2);
    ASSERT_EQ(map()->getChapterButtons().size(), 4u);
    ASSERT_TRUE(settle());
    driver->tap(test_support::centreOf(map()->getChapterButtons()[1]));
    ASSERT_TRUE(waitFor(2060, 1));
    EXPECT_EQ(received(2060)[0]["message"]["id"].asInt(), 1);
    UnModalDialog* rewards = nullptr;
    ASSERT_TRUE(stepUntil([&] {
        rewards = home->getUnModalDialogs()[kResourceDialogName];
        return rewards && rewards->isVisible();
    }));
    auto* dialog = dynamic_cast<ResourceDialog*>(rewards);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getResources().size(), 2u);
    EXPECT_EQ(PVEManager::getInstance()->getChapterList()[1].status, 2);
    dialog->onButton_getResource(nullptr);
    driver->advance(1.0);

    // A level tap asks the server with the scene as owner.
    ASSERT_TRUE(settle());
    driver->tap(test_support::centreOf(map()->getLevelNodes()[14]->getButton()));
    ASSERT_TRUE(waitFor(2001, 1));
    EXPECT_EQ(received(2001)[0]["message"]["fb"].asInt(), 14);

    // The stamina the scene is told of shows on the bar.
    UserManager::getInstance()->setCurPower(7);
    home->refreshPowerBar();
    EXPECT_EQ(map()->getPowerLabel()->getString().substr(0, 2), "7/");

    map()->onButton_close(nullptr);
    EXPECT_TRUE(HomeScene::_pHomeMapLayer->isTouchEnabled());
    driver->advance(0.5);
    EXPECT_FALSE(home->isPVEOpen());
}

}  // namespace
}  // namespace homescene
