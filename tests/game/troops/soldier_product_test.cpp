// A barracks' production dialog, opened by the building dialog's use button and played against
// the development server: the trainable kinds, production and its queue, the population checks,
// cancel, the speed-up box and the read-outs.

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Tables/SoldiersDetailsTable.h"
#include "TroopFixture.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CCColorUtil.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/LabelTTF.h"
#include "engine/ProgressTimer.h"

namespace troops {
namespace {

// Plays the production dialog through real taps and compares what each tap leaves behind: the
// requests counted by command number, the dialog's queue mirror, its queue widgets and the
// managers' amounts. SetUp places the buildings first; a test then calls enterHome() and open(),
// in that order, and works on the dialog it gets. produce() taps and waits for the request, so the
// checks after it see the queue once things have settled. Expected prices and populations come
// from row(), the table row at the player's current level, not from fixed numbers.
class SoldierProductDialogTest : public TroopScreensTest {
  protected:
    void SetUp() override {
        TroopScreensTest::SetUp();
        // Level 2 trains Foot and Hunter; twenty of room in the houses.
        barracks = worldBuilding(kBarracksType, 2);
        worldBuilding(kHousesType, 1);
    }
    // The result can be null when another dialog, or none, is current, so each test asserts it
    // before the first use.
    SoldierProductDialog* open() {
        use(barracks);
        return current<SoldierProductDialog>();
    }
    // One tap asks for one unit: produce(d, 1, 3) sends three requests and settles after each, so
    // no tap meets a reply still under way. A failed wait leaves this helper only; the calling
    // test goes on to its own checks.
    void produce(SoldierProductDialog* d, int kind, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // Counted before the tap, so an earlier 1028 cannot satisfy the wait.
            const std::size_t before = sent(1028);
            tap(d->getSoldierCell(kind));
            ASSERT_TRUE(stepUntil([&] { return sent(1028) > before; }));
            settle();
        }
    }
    // Reduces the entries to (type, count) pairs that compare with a literal list. The order is
    // kept, so a comparison also checks the order of the queue.
    static std::vector<std::pair<int, int>> mirror(SoldierProductDialog* d) {
        std::vector<std::pair<int, int>> out;
        for (const soldierProductInfo& e : d->getQueueMirror()) out.emplace_back(e.type, e.count);
        return out;
    }
    // A missing child or one of another type gives an empty string, so the comparison fails
    // instead of the test crashing.
    static std::string countOn(Button* w) {
        auto* l = dynamic_cast<engine::LabelTTF*>(w->getChildByTag(SoldierProductDialog::kQueueCountTag));
        return l ? l->getString() : "";
    }
    // A missing label gives -1, which cannot be taken for an army of 0.
    static int armyShown(SoldierProductDialog* d, int kind) {
        auto* l = dynamic_cast<engine::LabelTTF*>(d->getSoldierCell(kind)->getChildByTag(123));
        return l ? std::atoi(l->getString().c_str()) : -1;
    }
    // Callers use the row without a null check, so the kind must have one at its current level.
    static SoldiersDetailsInfo* row(int kind) {
        SoldiersManager* s = SoldiersManager::getInstance();
        return s->getSoldierInfo(kind, s->getSoldierCurLevel(kind));
    }

    long long barracks = -1;
};

TEST_F(SoldierProductDialogTest, OpensOnTheBarracksAndQueuesWhatItTrains) {
    enterHome();
    SoldierProductDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->_nBarracksId, barracks);
    EXPECT_EQ(lastSent(1027)["bid"].asInt64(), barracks) << "1022, then the queue of this barracks";
    EXPECT_TRUE(d->getScrollView()->isVisible());
    // Kinds this barracks does not train are grey and answer no tap.
    for (int kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(kind);
        const bool trains = kind < 2;
        // Compares two booleans, so a trainable kind shown grey fails just as an untrainable one
        // shown in colour does.
        EXPECT_EQ(d->getSoldierCell(kind)->getShaderProgramKey() == CCColorUtil::kGrayShaderKey, !trains);
    }
    const std::size_t before = sent(1028);
    tap(d->getSoldierCell(3));
    settle();
    EXPECT_EQ(sent(1028), before) << "an untrainable kind sends nothing";

    // Read before the first unit, so the difference below covers all five.
    const int gold = finance(eFinancesGold);
    produce(d, 0, 2);
    produce(d, 1, 3);
    EXPECT_EQ(lastSent(1028)["bid"].asInt64(), barracks);
    EXPECT_EQ(lastSent(1028)["count"].asInt(), 1);
    // Five taps give two entries: units of the same kind add to one count, and the kinds stand in
    // the order they were first tapped.
    EXPECT_EQ(mirror(d), (std::vector<std::pair<int, int>>{{0, 2}, {1, 3}}));
    ASSERT_EQ(d->getQueueWidgets().size(), 2u);
    EXPECT_EQ(countOn(d->getQueueWidgets()[0]), "2");
    EXPECT_EQ(countOn(d->getQueueWidgets()[1]), "3");
    EXPECT_EQ(finance(eFinancesGold), gold - 2 * row(0)->goldMake - 3 * row(1)->goldMake)
        << "the unit costs taken when each reply succeeds";
    // Read-outs: population queued here over the room beside the army, and the price of the queue.
    const int taken = 2 * row(0)->taken + 3 * row(1)->taken;
    // Only the army is taken off the cap here. The queued units are the number left of the slash,
    // so taking them off as well would count them twice.
    const int room = FinancesManager::getInstance()->getResouceMax(eFinancesPopulation) -
                     SoldiersManager::getInstance()->getSoldierTotalPopulationNumFromArmy();
    EXPECT_EQ(d->getPopulationLabel()->getString(), fmt::format("{}/{}", taken, room));
    EXPECT_TRUE(d->getSpeedUpButton()->isVisible());
    EXPECT_EQ(d->getSpeedUpButton()->getLabel()->getString(),
              fmt::format("{}", 2 * row(0)->speedUpRuneMake + 3 * row(1)->speedUpRuneMake));
}

TEST_F(SoldierProductDialogTest, PopulationRefusalsSendNothing) {
    enterHome();
    SoldierProductDialog* d = open();
    ASSERT_NE(d, nullptr);
    FinancesManager* f = FinancesManager::getInstance();
    SoldiersManager* s = SoldiersManager::getInstance();
    // An army that fills more than a smaller cap would hold (one came home from a battle, say).
    s->insertSoldiersToArmy(0, s->getSoldierCurLevel(0), 3);
    const int army = s->getSoldierTotalPopulationNumFromArmy();
    struct Case {
        const char* what;
        int capAboveArmy;  // population cap minus the army's
        int text;          // the notice, 0 for a request
    };
    // Free room exactly 0 is refused even with room beside this barracks' queue; below 0 only
    // when the kind does not fit beside that queue.
    for (const Case& c : {Case{"no free population at all", 0, 171}, Case{"overfull", -1, 1310}}) {
        SCOPED_TRACE(c.what);
        // The cap is set relative to the army: army + 0 leaves free room of exactly 0, army - 1
        // leaves -1. The two cases must give different notices.
        f->setResouceMaxNum(eFinancesPopulation, army + c.capAboveArmy);
        const std::size_t before = sent(1028);
        tap(d->getSoldierCell(0));
        settle();
        EXPECT_EQ(sent(1028), before);
        // The text may stand anywhere in the list; it need not be the latest notice.
        const std::vector<std::string> shown = notices();
        EXPECT_NE(std::find(shown.begin(), shown.end(), txt(c.text)), shown.end());
    }
}

TEST_F(SoldierProductDialogTest, FinishedUnitsJoinTheArmyOneByOne) {
    enterHome();
    SoldierProductDialog* d = open();
    ASSERT_NE(d, nullptr);
    produce(d, 0, 2);
    const int before = armyShown(d, 0);
    BarracksQueue* q = SoldiersManager::getInstance()->getBarracks(barracks);
    ASSERT_NE(q, nullptr);
    // The head unit's time runs out on the client's clock.
    q->setCurCDCreatingRemainTime(50);
    driver->step(6);
    EXPECT_EQ(armyShown(d, 0), before + 1);
    EXPECT_EQ(mirror(d), (std::vector<std::pair<int, int>>{{0, 1}}));
    // The second unit is the head now and needs shortening in its turn.
    q->setCurCDCreatingRemainTime(50);
    driver->step(6);
    EXPECT_EQ(armyShown(d, 0), before + 2);
    EXPECT_TRUE(d->getQueueWidgets().empty()) << "the widget goes with its last unit";
    EXPECT_EQ(d->getTimeLabel()->getString(), "0");
    EXPECT_FALSE(d->getSpeedUpButton()->isVisible());
}

TEST_F(SoldierProductDialogTest, CancelTakesOneSoldierAndARefusalChangesNothing) {
    enterHome();
    SoldierProductDialog* d = open();
    ASSERT_NE(d, nullptr);
    produce(d, 1, 2);
    Building* b = BuildingsManager::getInstance()->getBuildingByBuildId(barracks);
    tap(d->getQueueWidgets()[0]);
    ASSERT_TRUE(stepUntil([&] { return sent(1029) == 1; }));
    settle();
    EXPECT_EQ(lastSent(1029)["type"].asInt(), 1);
    EXPECT_EQ(lastSent(1029)["count"].asInt(), 1);
    EXPECT_EQ(mirror(d), (std::vector<std::pair<int, int>>{{1, 1}}));
    // Compared with the server's own figure, so the test holds no refund rule of its own.
    EXPECT_EQ(finance(eFinancesGold),
              server->call("world_player", {{"name", "mayor"}})["resources"]["gold"].asInt())
        << "the reply's amounts";

    // From here the server answers each cancel with result -5. The request still goes out, so the
    // wait below reaches 2 and only the outcome differs.
    ASSERT_TRUE(
        server->call("reply_mode", {{"cmd", 1029}, {"mode", "result"}, {"result", -5}})["ok"].asBool());
    driver->advance(0.6);  // past the button's guard against a second click
    tap(d->getQueueWidgets()[0]);
    ASSERT_TRUE(stepUntil([&] { return sent(1029) == 2; }));
    settle();
    EXPECT_EQ(mirror(d), (std::vector<std::pair<int, int>>{{1, 1}})) << "a refused cancel keeps the soldier";

    // Without the return to normal replies the third cancel would be refused as well.
    ASSERT_TRUE(server->call("reply_mode", {{"cmd", 1029}, {"mode", "normal"}})["ok"].asBool());
    driver->advance(0.6);
    tap(d->getQueueWidgets()[0]);
    ASSERT_TRUE(stepUntil([&] { return sent(1029) == 3; }));
    settle();
    EXPECT_TRUE(mirror(d).empty());
    EXPECT_EQ(b->getBuildingStatus(), eBuildingStatus_normal)
        << "the last one returns the barracks to normal";
}

TEST_F(SoldierProductDialogTest, SpeedUpAsksItsPriceAndFinishesTheQueue) {
    enterHome();
    SoldierProductDialog* d = open();
    ASSERT_NE(d, nullptr);
    // Nothing queued: no box.
    tap(d->getSpeedUpButton());
    EXPECT_FALSE(box()->isVisible());
    produce(d, 0, 3);
    // Taken after the units are queued and before they are finished, so the gain of 3 below is the
    // speed-up's alone.
    const int before = armyShown(d, 0);
    tap(d->getSpeedUpButton());
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getCostLabel()->getString(), fmt::format("{}", 3 * row(0)->speedUpRuneMake));
    pressBox(false);
    settle();
    // The settle() before this gives a wrongly sent request time to be counted.
    EXPECT_EQ(sent(1030), 0u) << "cancel sends nothing";
    tap(d->getSpeedUpButton());
    pressBox(true);
    ASSERT_TRUE(stepUntil([&] { return sent(1030) == 1; }));
    settle();
    EXPECT_EQ(lastSent(1030)["bid"].asInt64(), barracks);
    EXPECT_TRUE(mirror(d).empty());
    EXPECT_TRUE(d->getQueueWidgets().empty());
    EXPECT_EQ(armyShown(d, 0), before + 3);
    EXPECT_EQ(finance(eFinancesRune),
              server->call("world_player", {{"name", "mayor"}})["resources"]["rune"].asInt());
}

TEST_F(SoldierProductDialogTest, ReadOutsAndAFifthKind) {
    enterHome();
    SoldierProductDialog* d = open();
    ASSERT_NE(d, nullptr);
    produce(d, 0);
    // The time read-out: hours, minutes and seconds, unpadded.
    SoldiersManager::getInstance()->getBarracks(barracks)->setCurCDCreatingRemainTime(3725400);
    BarracksManager::getInstance()->updateCDCreatingRemainTotalTime(barracks);
    d->initProductAccelerateData(0);
    EXPECT_EQ(d->getTimeLabel()->getString(), "1:2:5");
    d->updateCurProductingSoldierInfoForAccelerate();

    // Five kinds: four widgets, the fifth waits for the slot the head frees.
    for (int kind = 0; kind < 5; ++kind) d->addSoldierProduct(kind);
    d->refreshSoldierProductView();
    EXPECT_EQ(d->getQueueMirror().size(), 5u);
    ASSERT_EQ(d->getQueueWidgets().size(), 4u);
    d->subSoldierProduct(0);
    d->refreshSoldierProductView();
    ASSERT_EQ(d->getQueueWidgets().size(), 4u);
    // The widget's tag is its kind: index 3 held kind 3 while 0 to 3 were shown, and holds 4 once
    // the head is gone.
    EXPECT_EQ(d->getQueueWidgets()[3]->getTag(), 4) << "the fifth kind takes the freed slot";
}

}  // namespace
}  // namespace troops
