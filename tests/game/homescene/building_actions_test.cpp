// The building information dialog's requests on the home scene wired as at launch: the player taps
// a building and a button, the server answers, and the scene's handler applies the answer to the
// building, the resources, the analytics and the raid state.

#include "HomeSceneFixture.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Utils/GlobalHelpers.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/HomeScene/HomeWiring.h"
#include "engine/Director.h"
#include "engine/Slider.h"
#include "platform/Analytics.h"

namespace homescene {
namespace {

// Runs the dialog's actions end to end. A test enters a city, taps a building through the driver,
// queues one prepared server answer, calls the dialog's own button handler, then checks what the
// reply did. The answer has to be queued before the handler runs, because the handler's request is
// what uses it up. The managers and the analytics recorder are reached through static access and
// outlive a single step, so worker counts are compared with a value read beforehand, not with a
// fixed number. The last test queues nothing and lets the development server decide.
class BuildingActionsTest : public HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        HomeWiring::wireAll();
        // The name is cleared before it is registered again, so whatever the wiring put there
        // gives way to the real dialog class that the tests cast to and call handlers on.
        Scene::unregisterDialog(kHomeBuildingInfoDialog);
        Scene::registerDialog(kHomeBuildingInfoDialog,
                              []() -> Dialog* { return HomeBuildingInfoDialog_new::create(); });
        // The tests look at this panel by name alone, through curDialog(), so a plain named dialog
        // is enough and the real panel's data is not needed.
        Scene::registerDialog(kPvpBattleConfigDialog, []() -> Dialog* {
            return homecity::NamedDialog::create(kPvpBattleConfigDialog);
        });
        // The recorder is static. Calls left from an earlier test would break the exact counts,
        // such as the four purchases expected after a build.
        platform::AnalyticsRecorder::clear();
        connect();
    }
    void TearDown() override {
        // The dialog registry is static too, so the named panel is taken out before the next
        // fixture can pick it up.
        Scene::unregisterDialog(kPvpBattleConfigDialog);
        HomeSceneTest::TearDown();
    }

    // The city entered and its entry batch answered.
    void city(std::vector<Json::Value> items) {
        enter(std::move(items));
        // A request that has reached the server is not yet an answer that has been applied, so the
        // scene's switch and then the spinner are waited for as well. Tapping earlier could hit a
        // map that does not take touches.
        ASSERT_TRUE(waitFor(1501, 1));
        ASSERT_TRUE(stepUntil([&] { return !home->isSwitching(); }));
        settled();
    }
    // The spinner gone: no request is waiting for its answer, so the map takes taps again.
    void settled() {
        // A loading layer that was never created counts as gone, hence the null check before
        // asking whether it is visible.
        ASSERT_TRUE(
            stepUntil([&] { return !home->getLoadingLayer() || !home->getLoadingLayer()->isVisible(); }));
    }
    // The building tapped on the screen; its information dialog.
    HomeBuildingInfoDialog_new* tap(Building* b) {
        // A dialog that is closing takes the taps until it is gone.
        stepUntil([&] { return driver->findType<Dialog>() == nullptr; });
        const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
        FDScrollView* view = HomeScene::_pHomeMapLayer->getScrollView();
        // The offset that brings the building to the middle is the screen's middle minus the
        // building's centre. With a 960 by 640 screen and a centre at (1000, 700) it is (-520,
        // -380), and adding it back gives the tap point (480, 320). The offset is read back from
        // the view, so the tap still lands on the building if the view settled on another value.
        view->setContentOffset(engine::Vec2(visible.width / 2, visible.height / 2) - centre(b));
        const engine::Vec2 at = centre(b) + view->getContentOffset();
        driver->tap(at);
        driver->step();
        // Null when the tap opened nothing or opened another dialog, so callers assert on the
        // result before using it.
        return dynamic_cast<HomeBuildingInfoDialog_new*>(home->getCurDialog());
    }
    // The server's next answer to cmd, as given.
    void answer(int cmd, const std::string& extra) {
        // With times at 1 the prepared answer serves one request of cmd. The extra text must be
        // valid JSON. A failed ASSERT in a helper like this leaves the helper but not the test
        // that called it.
        ASSERT_TRUE(server
                        ->call("reply_mode", {{"cmd", cmd},
                                              {"mode", "result"},
                                              {"result", 0},
                                              {"times", 1},
                                              {"extra", json(extra)}})["ok"]
                        .asBool());
    }
    // Frames until the server has n requests of cmd and the client has had time for the answer.
    void answered(int cmd, std::size_t n = 1) {
        // The count is cumulative, not the number of new requests. A second request of the same
        // command in one test must be awaited with n = 2, or the wait ends at once on the first.
        ASSERT_TRUE(stepUntil([&] { return received(cmd).size() >= n; })) << cmd;
        settled();
    }
    static int workers() { return FinancesManager::getInstance()->getResouceNum(eFinancesWorker); }
    // The not-built markers on the building, shown or not.
    static std::vector<engine::Node*> markers(Building* b) {
        std::vector<engine::Node*> out;
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            // Matched by the sprite's frame name anywhere below the building. Hidden sprites are
            // returned too, so a test can tell a hidden marker from a doubled one and has to check
            // visibility itself.
            if (auto* s = dynamic_cast<engine::Sprite*>(n);
                s && s->getDisplayFrameName() == "icon/icon_060.png")
                out.push_back(n);
            for (engine::Node* c : n->getChildren()) walk(c);
        };
        walk(b);
        return out;
    }
    static std::vector<std::string> analytics(const std::string& api) {
        std::vector<std::string> out;
        // One string per call: the first argument, then the third after a space when there is one.
        // Arguments "a", "1", "40" give "a 40". The second argument is dropped, and a call without
        // arguments gives an empty string.
        for (const auto& call : platform::AnalyticsRecorder::callsOf(api))
            out.push_back(
                call.args.empty() ? "" : call.args[0] + (call.args.size() > 2 ? " " + call.args[2] : ""));
        return out;
    }
};

TEST_F(BuildingActionsTest, AnInstantBuildIsDoneAtOnceAndKeepsItsWorker) {
    city({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
          item(30, eBuildingHouses, 0, eBuildingStatus_unlock)});
    Building* houses = building(30);
    const int before = workers();
    HomeBuildingInfoDialog_new* d = tap(houses);
    ASSERT_NE(d, nullptr);
    // A costTime of 0 makes the build instant: the house goes from level 0 to 1 and straight to
    // normal, without a countdown or a visible progress bar.
    answer(CMD_BUILDING_UPGRADE,
           R"({"id":30,"costTime":0,"gold":100,"crystal":100,"magicCrystal":100,"rune":0})");
    d->onCreateItem(nullptr);
    answered(CMD_BUILDING_UPGRADE);
    EXPECT_EQ(curDialog(), "");
    EXPECT_EQ(houses->getLevel(), 1);
    EXPECT_EQ(houses->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_FALSE(houses->getProgressBar()->isVisible());
    EXPECT_EQ(workers(), before);
    // The extra frames give a leftover countdown time to fire. If one had been started, the level
    // would reach 2 or the worker count would change.
    for (int i = 0; i < 600; ++i) driver->step();
    EXPECT_EQ(houses->getLevel(), 1) << "no timer finishes it a second time";
    EXPECT_EQ(workers(), before);
}

TEST_F(BuildingActionsTest, ABuildHidesTheMarkerReportsItsSpendingAndACancelPutsBackOneMarker) {
    UserManager::getInstance()->setOuterNet(true);
    city({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
          item(30, eBuildingHouses, 0, eBuildingStatus_unlock)});
    Building* houses = building(30);
    FinancesManager* f = FinancesManager::getInstance();
    // Runes are set here because the reported spending is the difference between this amount and
    // the one in the reply.
    f->setResouceNum(eFinancesRune, 10);
    const int before = workers();
    ASSERT_EQ(markers(houses).size(), 1u);
    HomeBuildingInfoDialog_new* d = tap(houses);
    ASSERT_NE(d, nullptr);
    // The reply carries what the player has left, not the price. Runes go from 10 to 7, so 3 is
    // reported. Gold falls to 60 and 40 is reported, so the city started with 100. Crystal and
    // magic crystal stay at 100 and report 0.
    answer(CMD_BUILDING_UPGRADE,
           R"({"id":30,"costTime":600000,"gold":60,"crystal":100,"magicCrystal":100,"rune":7})");
    d->onCreateItem(nullptr);
    answered(CMD_BUILDING_UPGRADE);
    EXPECT_EQ(curDialog(), "");
    EXPECT_EQ(houses->getBuildingStatus(), eBuildingStatus_update);
    EXPECT_TRUE(houses->getProgressBar()->isVisible());
    EXPECT_EQ(workers(), before - 1);
    // Passes whether the marker was hidden or removed. The check after the cancel is the one that
    // insists on exactly one.
    for (engine::Node* m : markers(houses)) EXPECT_FALSE(m->isVisible()) << "hidden while it is built";
    const std::vector<std::string> spent = analytics("TDCCItem::onPurchase");
    ASSERT_EQ(spent.size(), 4u);
    // The expected figure goes through gToRune as well, so a change of the exchange rate does not
    // break the test, while a wrong amount of gold still does.
    EXPECT_EQ(spent[0], "建筑【建造/升级】消耗黄金（折算成符石） " + fmt::format("{}", gToRune(0, 40)));
    EXPECT_EQ(spent[1], "建筑【建造/升级】消耗水晶（折算成符石） 0");
    EXPECT_EQ(spent[2], "建筑【建造/升级】消耗魔晶（折算成符石） 0");
    EXPECT_EQ(spent[3], "建筑【建造/升级】消耗符石 3");
    EXPECT_EQ(analytics("TDCCItem::onUse").size(), 4u);

    // Cancelled from the dialog: the place is unbuilt again with one marker showing.
    d = tap(houses);
    ASSERT_NE(d, nullptr);
    answer(CMD_BUILDING_CANCEL, R"({"id":30,"gold":100,"crystal":100,"magicCrystal":100,"rune":10})");
    // On a building under construction this handler leads to the cancel, which waits for the box's
    // OK, given directly on the next line. On an idle building the same handler switches to the
    // upgrade view, as the last test uses it.
    d->onUpdateItem(nullptr);
    d->onInfoBoxButtonClick(eInfoBoxButtonOk);
    answered(CMD_BUILDING_CANCEL);
    EXPECT_EQ(houses->getBuildingStatus(), eBuildingStatus_unlock);
    EXPECT_EQ(workers(), before);
    // The cancel must bring one marker back. Adding a new one beside the hidden one would give two
    // here.
    ASSERT_EQ(markers(houses).size(), 1u);
    EXPECT_TRUE(markers(houses)[0]->isVisible());
}

TEST_F(BuildingActionsTest, SpeedUpsReportTheRunesAndAFirstStorageBobsAndAFirstBarracksLeavesItsNote) {
    UserManager::getInstance()->setOuterNet(true);
    city({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
          item(40, eBuildingStorage, 0, eBuildingStatus_create, 600000),
          item(50, eBuildingBarracks, 0, eBuildingStatus_create, 600000)});
    // The replies below hold the runes left after each speed-up: 20 to 15 reports 5, then 15 to 12
    // reports 3. The second figure depends on the first reply having been applied, so the order of
    // the cases matters.
    FinancesManager::getInstance()->setResouceNum(eFinancesRune, 20);
    const int before = workers();
    struct Case {
        long long id;
        const char* reply;
    };
    for (const Case& c : {Case{40, R"({"id":40,"rune":15})"}, Case{50, R"({"id":50,"rune":12})"}}) {
        HomeBuildingInfoDialog_new* d = tap(building(c.id));
        ASSERT_NE(d, nullptr) << c.id;
        answer(CMD_BUILDING_SPEED_UP, c.reply);
        d->onSpeedItem(nullptr);
        d->onInfoBoxButtonClick(eInfoBoxButtonOk);
        // Both rounds send the same command, so the second one waits for a total of two requests.
        answered(CMD_BUILDING_SPEED_UP, c.id == 40 ? 1 : 2);
        EXPECT_EQ(building(c.id)->getLevel(), 1) << c.id;
    }
    // The starting count was read while both buildings were under construction. Finishing them
    // frees one worker each.
    EXPECT_EQ(workers(), before + 2);
    EXPECT_EQ(
        analytics("TDCCItem::onPurchase"),
        (std::vector<std::string>{"建筑【建造/升级】加速消耗符石 5", "建筑【建造/升级】加速消耗符石 3"}));
    EXPECT_GT(building(40)->getNumberOfRunningActions(), 0u) << "the new storage bobs";
    const auto& notes = UserManager::getInstance()->getNewBuildOrSoldierInfo();
    // Two buildings reached level 1 but one note is expected: the storage must leave none.
    ASSERT_EQ(notes.size(), 1u);
    const SoldiersInstituteInfo* row = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(notes[0].text, LanguageManager::getInstance()->getStrByID(row->des));
    EXPECT_EQ(notes[0].icon, SoldiersInstituteInfo::atLevel(row->picHeadIconNames, 1));
}

TEST_F(BuildingActionsTest, AMainCampLevelUpAfterARaidSearchOpensNoRivalPanel) {
    city({item(1, eBuildingMainCamp, 2, eBuildingStatus_create, 600000)});
    // The raid search: the rival's line-up opens the panel.
    answer(CMD_FIND_RIVAL, R"({"id":77,"name":"rival","level":3})");
    answer(CMD_GET_FIGHT_CONFIGURATION, R"({"id":77})");
    // Both answers are queued before this request goes out, because the scene asks for the line-up
    // itself as soon as the rival is found.
    ZQSocketManager::getInstance()->AddCmd(CMD_FIND_RIVAL)->AddParam("type", 0);
    ZQSocketManager::getInstance()->SendCommand(home, &HomeScene::responseEvent, false);
    // The total is 2 because one such request is already counted before the search. The level-up
    // further down makes it 3.
    answered(CMD_GET_FIGHT_CONFIGURATION, 2);
    ASSERT_EQ(curDialog(), kPvpBattleConfigDialog);
    home->hideDialogWithNoDelay();
    driver->step();

    HomeBuildingInfoDialog_new* d = tap(building(1));
    ASSERT_NE(d, nullptr);
    // Finishing the main camp makes the scene ask for a fight configuration again, the same
    // command the raid search used. Its answer must not be taken for a rival's line-up.
    answer(CMD_BUILDING_SPEED_UP, R"({"id":1,"rune":0})");
    d->onSpeedItem(nullptr);
    d->onInfoBoxButtonClick(eInfoBoxButtonOk);
    answered(CMD_BUILDING_SPEED_UP);
    answered(CMD_GET_FIGHT_CONFIGURATION, 3);
    // The search was about rival 77, while the request after the level-up carries id 0. A missing
    // id would read as 0 as well.
    EXPECT_EQ(received(CMD_GET_FIGHT_CONFIGURATION).back()["message"]["id"].asInt64(), 0);
    EXPECT_EQ(curDialog(), "");
    // Were this mark still set, the next configuration answer could open the rival panel with no
    // search behind it.
    EXPECT_FALSE(home->isRequestEnemyConfig());
}

TEST_F(BuildingActionsTest, AnUpgradeOfThePlayersOwnMainCampClosesTheDialogAndCountsDown) {
    // The player's own city as the server holds it, kept as the login keeps it.
    struct Catch : engine::Ref {
        Json::Value list;
        bool got = false;
        void on(int, const Json::Value& v) {
            list = v;
            got = true;
        }
    };
    engine::RefPtr<Catch> c(new Catch());
    // The RefPtr keeps its own reference, so the one that came from new is given back and the
    // object goes away with the pointer.
    c->release();
    // A scene delivers the replies; the login scene is the one that runs at this point.
    driver->run(homecity::HomeTestScene::create());
    ZQSocketManager::getInstance()->AddCmd(CMD_ASK_BUILDING_LIST);
    ZQSocketManager::getInstance()->SendCommand(c.get(), &Catch::on, false);
    ASSERT_TRUE(stepUntil([&] { return c->got; }));
    std::vector<Json::Value> items(c->list["buildings"].begin(), c->list["buildings"].end());
    city(items);
    Building* camp = BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingMainCamp);
    ASSERT_NE(camp, nullptr);
    // Either field changing shows that the server's detail for the camp has arrived. The upgrade
    // is not tried before that.
    ASSERT_TRUE(stepUntil([&] { return camp->getDetail()->value >= 0 || camp->getDetail()->nextGold != 0; }));
    // Plenty of runes, so that a shortage does not stand in the way of the upgrade.
    FinancesManager::getInstance()->setResouceNum(eFinancesRune, 1000);
    const int level = camp->getLevel();
    HomeBuildingInfoDialog_new* d = tap(camp);
    ASSERT_NE(d, nullptr);
    d->onUpdateItem(nullptr);
    ASSERT_TRUE(d->isUpgradeView());
    // No answer was prepared for this request, so the server judges it by its own city. That is
    // why the buildings were taken from its list and not made up with item().
    d->onCreateItem(nullptr);
    answered(CMD_BUILDING_UPGRADE);
    EXPECT_EQ(camp->getBuildingStatus(), eBuildingStatus_update);
    EXPECT_EQ(curDialog(), "");
    const float remain = camp->getRemainTime();
    driver->step(30);
    // The exact build time is the server's choice, so the test asks only that the remaining time
    // falls while the level stays put.
    EXPECT_LT(camp->getRemainTime(), remain);
    EXPECT_EQ(camp->getLevel(), level);
}

}  // namespace
}  // namespace homescene
