// The campaign level dialog: its title, enemy and reward lists drawn from the managers, the play
// button's three outcomes, and the soul reward the campaign manager reads from the level reply.

#include <memory>

#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "PveFixture.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"

namespace pve {
namespace {

class LevelDialogTest : public PveTest {
  protected:
    // The base set-up runs first because it resets the process state and creates the driver;
    // frames and dialogs registered earlier could be lost to that reset.
    void SetUp() override {
        PveTest::SetUp();
        for (const char* frame : {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_055.png",
                                  "icon/icon_056.png", "heroSoul/soul_00.png", "heroSoul/soul_02.png"})
            test_support::addFrame(frame, 50, 50);
        Scene::registerDialog(kPVEInfoDialogName, []() -> Dialog* { return PVEInfoDialog::create(); });
        Scene::registerDialog(kHomeBattleConfigDialogName,
                              []() -> Dialog* { return NamedDialog::create(kHomeBattleConfigDialogName); });
        // The dialog pointer is reduced to its name at once, so the record stays readable after
        // the dialog is hidden.
        PVEInfoDialog::setBattleConfigModeHook(
            [this](Dialog* d, int mode) { hookCalls.emplace_back(d ? d->getName() : "", mode); });
    }
    void TearDown() override {
        Scene::unregisterDialog(kPVEInfoDialogName);
        Scene::unregisterDialog(kHomeBattleConfigDialogName);
        PveTest::TearDown();
    }

    // Level `level` chosen, its reply stored, the dialog shown as the level reply's handler does.
    PVEInfoDialog* show(int level, const std::string& reply) {
        // The level and its reply must be in the managers before the dialog is refreshed, since
        // the refresh draws the lists from them. The heroes and soldiers of a test are likewise
        // added before this call.
        GlobleManager::getInstance()->setCurPVELevel(level);
        PVEManager::getInstance()->setPVERewardInfo(json(reply));
        scene->showDialog(kPVEInfoDialogName);
        auto* d = dynamic_cast<PVEInfoDialog*>(scene->getDialogByName(kPVEInfoDialogName));
        EXPECT_NE(d, nullptr);
        // A function that returns a value cannot use ASSERT, so a missing dialog is recorded as a
        // failure and returned as null for the caller to check.
        if (d) d->refreshScrollView();
        driver->step();
        return d;
    }
    // (icon frame, x, amount) of every reward shown, in order.
    std::vector<std::tuple<std::string, float, std::string>> rewards(PVEInfoDialog* d) const {
        std::vector<std::tuple<std::string, float, std::string>> out;
        // Items are looked up by running number and the walk ends at the first gap, so a skipped
        // number would hide the rewards after it.
        for (int k = 0;; ++k) {
            engine::Node* item = driver->findByName("PveReward_" + std::to_string(k), d->getRewardPanel());
            if (!item) break;
            auto* icon = dynamic_cast<engine::Sprite*>(driver->findByName("PveRewardIcon", item));
            auto* amount = dynamic_cast<engine::LabelTTF*>(driver->findByName("PveRewardAmount", item));
            // A missing icon or label gives an empty string, which shows up as a difference in the
            // comparison.
            out.emplace_back(icon ? icon->getDisplayFrameName() : "", item->getPositionX(),
                             amount ? amount->getString() : "");
        }
        return out;
    }
    // An empty name means that no dialog is showing.
    std::string curDialog() const {
        Dialog* d = scene->getCurDialog();
        return d ? d->getName() : "";
    }

    std::vector<std::pair<std::string, int>> hookCalls;
};

using Reward = std::tuple<std::string, float, std::string>;

TEST_F(LevelDialogTest, RewardsListOnlyWhatTheLevelGivesInTheirOrder) {
    build();
    fill(levelList(40, 39));  // level 0: gold 100, crystal 0; level 4: gold 500, crystal 40
    struct Case {
        int level;
        const char* reply;
        std::vector<Reward> shown;
    };
    // Rewards stand 92 apart from x = 45, and one that is absent leaves no gap: the soul is at 413
    // as the fifth item but at 137 as the second. The soul's number picks the icon, as in soul_02
    // for 2, and the amount shown for it is 1.
    const Case cases[] = {
        {4,
         R"({"skillPoint": 3, "exp": 20, "soul": 2, "costPower": 6})",
         {{"icon/icon_002.png", 45, "500"},
          {"icon/icon_003.png", 137, "40"},
          {"icon/icon_056.png", 229, "3"},
          {"icon/icon_055.png", 321, "20"},
          {"heroSoul/soul_02.png", 413, "1"}}},
        // No gold and no crystal (a level outside the list) but experience: experience first.
        {45, R"({"exp": 30, "costPower": 6})", {{"icon/icon_055.png", 45, "30"}}},
        // A soul of hero type 0 is a reward; no soul key is none.
        {0,
         R"({"soul": 0, "costPower": 5})",
         {{"icon/icon_002.png", 45, "100"}, {"heroSoul/soul_00.png", 137, "1"}}},
        {0, R"({"soul": -1, "costPower": 5})", {{"icon/icon_002.png", 45, "100"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        PVEInfoDialog* d = show(c.level, c.reply);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(rewards(d), c.shown);
        // The title comes from the level number alone, so level 45, outside the filled list, still
        // reads text 843.
        EXPECT_EQ(d->getTitle()->getString(), str(798 + c.level));
        EXPECT_EQ(d->getCostLabel()->getString(),
                  str(1218) + std::to_string(PVEManager::getInstance()->getPVE_costPower()));
        // The dialog is hidden without delay so that the next case shows it anew and not on top of
        // a closing one.
        scene->hideDialogWithNoDelay();
        driver->step();
    }
}

TEST_F(LevelDialogTest, EnemyHeroesThenSoldiersInOneList) {
    build();
    fill(levelList(40, 5));
    for (int k = 0; k < 2; ++k) {
        auto hero = std::make_unique<HeroInfo>();
        hero->type = k;
        hero->level = 4;
        hero->quality = 2;
        // The manager takes ownership of the hero through the moved pointer, so the test must not
        // touch it afterwards. The soldier below is an ordinary local value.
        ASSERT_TRUE(BHerosManager::getInstance()->addBattleHeroInfo(1, std::move(hero)));
    }
    BSoldierInfo soldier;
    soldier.type = 3;
    soldier.level = 2;
    soldier.iconLevel = 1;
    BSoldiersManager::getInstance()->addBSoldierInfo(1, soldier);
    PVEInfoDialog* d = show(2, R"({"costPower": 5})");
    ASSERT_NE(d, nullptr);
    std::vector<float> xs;
    for (const char* name : {"PveEnemyHero_0", "PveEnemyHero_1", "PveEnemySoldier_0"}) {
        engine::Node* item = driver->findByName(name, d->getHeroPanel());
        ASSERT_NE(item, nullptr) << name;
        xs.push_back(item->getPositionX());
    }
    // Heroes are 84 apart, 45 and 129, and the first soldier follows 109 after the last hero. All
    // three are found under the hero panel.
    EXPECT_EQ(xs, (std::vector<float>{45, 129, 238}));
    // A second refresh replaces the lists rather than adding to them.
    d->refreshScrollView();
    // Counts the nodes whose name starts with PveEnemy, leaving out the list that holds them. Two
    // heroes and one soldier make 3; a refresh that kept the old items would give 6.
    EXPECT_EQ(driver
                  ->findAll(
                      [](engine::Node* n) {
                          return n->getName().rfind("PveEnemy", 0) == 0 && n->getName() != "PveEnemyList";
                      },
                      d->getHeroPanel())
                  .size(),
              3u);
}

TEST_F(LevelDialogTest, PlayOpensTheSetUpDialogInCampaignModeWhenTheStaminaIsEnough) {
    build();
    fill(levelList(40, 5, 3));  // levels 0-4 have three stars, level 5 none
    // Level 2 costs 6 with exactly 6 stamina, so an equal amount is enough. Its three stars allow
    // auto battle, while level 5, the furthest open one, has no stars and does not.
    for (auto [level, power, autoBattle] : {std::tuple{2, 6, true}, {5, 7, false}}) {
        SCOPED_TRACE(level);
        hookCalls.clear();
        UserManager::getInstance()->setCurPower(power);
        // The flag is set to the opposite of the expected value first, so a play button that left
        // it alone would fail in both cases.
        BattleEngine::getInstance()->setAutoBattleExist(!autoBattle);
        PVEInfoDialog* d = show(level, R"({"costPower": 6})");
        ASSERT_NE(d, nullptr);
        d->onButton_playPVE(nullptr);
        EXPECT_EQ(curDialog(), kHomeBattleConfigDialogName);
        // The hook is called once per press, with the dialog just opened and mode 2.
        EXPECT_EQ(hookCalls, (std::vector<std::pair<std::string, int>>{{kHomeBattleConfigDialogName, 2}}));
        EXPECT_EQ(BattleEngine::getInstance()->isAutoBattleExist(), autoBattle);
        scene->hideDialogWithNoDelay();
        driver->step();
    }
    // Without the set-up dialog's own hook it still opens.
    PVEInfoDialog::setBattleConfigModeHook(nullptr);
    // The stamina of 7 from the last case is still there and covers the cost of 1.
    show(1, R"({"costPower": 1})")->onButton_playPVE(nullptr);
    EXPECT_EQ(curDialog(), kHomeBattleConfigDialogName);
}

TEST_F(LevelDialogTest, ShortOfStaminaOffersAPurchaseOrANotice) {
    connect();
    build();
    fill(levelList(40, 5));
    // The level costs 6, so the player is one point short.
    UserManager::getInstance()->setCurPower(5);
    UserManager::getInstance()->setBuyPowerCount(1);
    PVEInfoDialog* d = show(1, R"({"costPower": 6})");
    ASSERT_NE(d, nullptr);
    d->onButton_playPVE(nullptr);
    driver->step();
    // The level dialog stays the current one while the shared box asks its question on top.
    EXPECT_EQ(curDialog(), kPVEInfoDialogName);
    ASSERT_TRUE(box->isVisible());
    // The first line uses text 1210, and the title is 1048; the same purchase asked from the map
    // uses 1209 and 3522. The second line, with the purchases left, is the same text in both.
    EXPECT_EQ(box->getMessageLabel()->getString(), LanguageManager::formatText(str(1210), {kMaxPower}) +
                                                       "\n" + LanguageManager::formatText(str(1211), {1}));
    EXPECT_EQ(box->getTitleLabel()->getString(), str(1048));
    // The answer is given straight to the dialog, which sends the purchase request itself.
    d->onInfoBoxButtonClick(eInfoBoxButtonOk);
    flushRequests();
    EXPECT_EQ(sent(1513).size(), 1u);

    UserManager::getInstance()->setBuyPowerCount(0);
    d->onButton_playPVE(nullptr);
    EXPECT_EQ(notices(d), std::vector<std::string>{str(1212)});
    flushRequests();
    // The count is still the one request from the earlier OK, so the notice sent nothing. The
    // empty hook record shows that neither press reached the set-up dialog.
    EXPECT_EQ(sent(1513).size(), 1u);
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(LevelDialogTest, TutorialRectIsThePlayButtonOnly) {
    build();
    PVEInfoDialog* d = show(0, R"({"costPower": 1})");
    ASSERT_NE(d, nullptr);
    engine::Rect r;
    d->getButtonRect(r, kPveInfoPlayButtonCode);
    EXPECT_GT(r.size.width, 0);
    // The rectangle still has the play button's width, so the zero shows that an unknown code
    // clears it.
    d->getButtonRect(r, 6);
    EXPECT_EQ(r.size.width, 0);
}

// This test uses no fixture and needs neither scene nor driver, so it resets the managers itself
// before and after.
TEST(PveSoulReward, MissingOrUnknownSoulReadsAsNone) {
    ResetRegistry::resetAll();
    PVEManager* m = PVEManager::getInstance();
    EXPECT_EQ(m->getRewardNumByType(ePVERewardSoul), kNoSoulReward);
    // Zero is a real hero type and must stay distinct from kNoSoulReward. A number written as a
    // string is not converted, and null counts as absent.
    for (auto [reply, soul] : {std::pair{R"({"soul": 3})", 3},
                               {R"({"soul": 0})", 0},
                               {R"({"exp": 5})", kNoSoulReward},
                               {R"({"soul": "2"})", kNoSoulReward},
                               {R"({"soul": null})", kNoSoulReward}}) {
        // The replies go into the same manager without a reset between them. The reply without a
        // soul follows one with soul 0, so a value left over from the earlier reply would be
        // noticed.
        m->setPVERewardInfo(json(reply));
        EXPECT_EQ(m->getRewardNumByType(ePVERewardSoul), soul) << reply;
        // A missing skill point count reads as 0, unlike a missing soul, which has its own marker.
        EXPECT_EQ(m->getRewardNumByType(ePVERewardSkillPoint), 0) << reply;
    }
    ResetRegistry::resetAll();
}

}  // namespace
}  // namespace pve
