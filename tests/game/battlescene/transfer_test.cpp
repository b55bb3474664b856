// The loading scene between home and battle: one load step per frame once its fade-in is over,
// the battle scene built ahead and switched to, the home-side managers gone once it is left.

#include "BattleSceneFixture.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Views/Supports/ResAsyncManager.h"
#include "engine/Director.h"
#include "engine/ProgressTimer.h"

namespace battlescene {
namespace {

// The sheets are compared as a list, so the order in which they are recorded counts too.
struct SheetCase {
    BattleType type;
    std::vector<std::string> sheets;
};

class TransferStepsTest : public BattleSceneTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(TransferStepsTest, LoadsOneStepPerFrameAfterTheFadeAndAsksTheSwitchAtTheEleventh) {
    const SheetCase c = GetParam();
    fillLineUps(c.type == eWorldBossBattleType);
    GlobleManager::getInstance()->setBattleType(c.type);
    // What the last battle left behind is not this battle's.
    UserManager::getInstance()->addBattleResouce("stale.plist");
    Scene* scene = SceneRegistry::create(kSceneBattleTransfer);
    ASSERT_NE(scene, nullptr);
    auto* transfer = dynamic_cast<BattleTransferScene*>(scene);
    ASSERT_NE(transfer, nullptr);
    // Creating the loading scene is enough to clear the old list; this is checked before the scene
    // runs.
    EXPECT_TRUE(UserManager::getInstance()->getBattleResouce().empty());
    driver->run(transfer);

    ASSERT_TRUE(driver->stepUntil([&] { return transfer->getFadeLayer()->getOpacity() == 0; }, 120));
    // The step is still 0 on the frame the fade ends, so the loop below can count its frames from
    // the first load step.
    EXPECT_EQ(transfer->getStep(), 0);
    auto* bar =
        dynamic_cast<engine::ProgressTimer*>(transfer->getLoadingLayer()->getChildByTag(kTransferBarTag));
    ASSERT_NE(bar, nullptr);

    std::vector<int> percents;
    std::vector<std::string> sheets;
    // The bar runs one step behind the counter: after frame 1 the step is 1 and the bar shows 0,
    // after frame 11 the step is 11 and the bar shows 100. The battle scene is kept from frame 10
    // on, and the switch is asked one frame later, so there is already a scene to switch to.
    for (int frame = 1; frame <= 11; ++frame) {
        driver->step();
        // The units built at step 9 record their own sheets after these.
        if (frame == 9) sheets = UserManager::getInstance()->getBattleResouce();
        percents.push_back(static_cast<int>(bar->getPercentage()));
        EXPECT_EQ(transfer->getStep(), frame);
        // exists() is asked first so that the check does not itself create the manager through
        // getInstance().
        EXPECT_EQ(ResAsyncManager::exists() && ResAsyncManager::getInstance()->hasKeptScene(), frame >= 10)
            << "frame " << frame;
        EXPECT_EQ(transfer->getNextSceneName() == kSceneBattle, frame == 11) << "frame " << frame;
    }
    EXPECT_EQ(percents, (std::vector<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(sheets, c.sheets);
    EXPECT_NE(BattleScene::_pBattleScene, nullptr);
}

const std::vector<std::string> kNine = {"newEquip1.plist",
                                        "newBattleAni1.plist",
                                        "newBattleAni2.plist",
                                        "newHeroHeadIconsSmall1.plist",
                                        "newHeroHeadIconsMiddle1.plist",
                                        "newSoldierHeadIconsSmall1.plist",
                                        "newArmyIcon1.plist",
                                        "newHeroSoulStone.plist",
                                        "newBattleUI1.plist"};

std::vector<std::string> withBoss() {
    std::vector<std::string> s = kNine;
    // Position 7 puts the boss sheet after newArmyIcon1.plist and before newHeroSoulStone.plist.
    // The list is a copy, so kNine keeps its nine entries for the other two types.
    s.insert(s.begin() + 7, "newBossLong1.plist");
    return s;
}

std::string typeName(const ::testing::TestParamInfo<SheetCase>& info) {
    // The battle type is used directly as the index, so this order must match the enum's values. A
    // type outside these three would read past the end.
    static const char* const kNames[] = {"Raid", "Campaign", "WorldBoss"};
    return kNames[info.param.type];
}

INSTANTIATE_TEST_SUITE_P(Types, TransferStepsTest,
                         ::testing::Values(SheetCase{ePvpBattleType, kNine}, SheetCase{ePveBattleType, kNine},
                                           SheetCase{eWorldBossBattleType, withBoss()}),
                         typeName);

TEST_F(BattleSceneTest, TheSwitchShowsTheBattleBuiltAheadAndLeavesNoHomeManagerBehind) {
    fillLineUps();
    GlobleManager::getInstance()->setBattleType(ePvpBattleType);
    // The managers are brought to life first; otherwise the checks that they are gone would pass
    // without anything having been released.
    BuildingsManager::getInstance();
    FinancesManager::getInstance();
    SoldiersManager::getInstance();
    ChatManager::getInstance();
    BattleConfigurationManager::getInstance();
    Scene* scene = SceneRegistry::create(kSceneBattleTransfer);
    ASSERT_NE(scene, nullptr);
    driver->run(scene);
    ASSERT_TRUE(driver->stepUntil([&] { return BattleScene::_pBattleScene != nullptr; }, 200));
    // The pointer is kept from before the switch, so the wait below succeeds only if that same
    // scene starts to run, not a second one built in its place.
    BattleScene* built = BattleScene::_pBattleScene;
    ASSERT_TRUE(driver->stepUntil([&] { return driver->runningScene() == built; }, 200));

    EXPECT_FALSE(BuildingsManager::exists());
    EXPECT_FALSE(FinancesManager::exists());
    EXPECT_FALSE(SoldiersManager::exists());
    EXPECT_FALSE(ChatManager::exists());
    // The battle still reads these.
    EXPECT_TRUE(UserManager::exists());
    EXPECT_TRUE(GlobleManager::exists());
    EXPECT_TRUE(BattleConfigurationManager::exists());
    // The units were built before the switch, by the preloaded scene.
    EXPECT_EQ(BHerosManager::getInstance()->getHerosTotalNum(eBattleGroupOur), 2);
    EXPECT_NE(BBuildingsManager::getInstance()->getCamp(eBattleGroupEnemy), nullptr);
}

TEST(BattleTransferMargin, NeverDividesByZero) {
    // The expected margins fit 30 divided by the number of whole 1024s in the width, with a
    // divisor of at least 1. 800 holds none and still gives 30, 2047 holds one and gives 30, 2048
    // holds two and gives 15, and 3072 holds three and gives 10. The widths sit on both sides of
    // each change.
    const std::vector<std::pair<float, int>> cases = {{800, 30},  {1023, 30}, {1024, 30}, {2047, 30},
                                                      {2048, 15}, {3071, 15}, {3072, 10}};
    for (auto [width, margin] : cases) EXPECT_EQ(BattleTransferScene::titleMargin(width), margin) << width;
}

}  // namespace
}  // namespace battlescene
