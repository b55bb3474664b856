// Soldiers: a barracks queue worked soldier by soldier on the fake clock, cancel and speed-up, and
// a research from start to the level rise.

#include "ManagersFixture.h"
#include "Tables/TableSoldiersDetails.h"

namespace managers_test {
namespace {

constexpr long long kBarracks = 7000000001LL;  // server ids are 64-bit
constexpr long long kOtherBarracks = 7000000002LL;
constexpr long long kInstitute = 8000000001LL;

// The queues and the research belong to the fixture and the managers are given their addresses, so
// a test can read from the object what a manager did to it. SoldiersManager and BarracksManager
// work on the same queues, reached by building id.
class SoldiersTest : public ManagersTest {
  protected:
    void SetUp() override {
        ManagersTest::SetUp();
        // Foot: 2 s a soldier, 1 place; Hunter: 3 s, 2 places. Research 10 s, then 20 s.
        soldierRow(eSoldierFoot, 1, 2, 1, 10);
        soldierRow(eSoldierFoot, 2, 2, 1, 20);
        soldierRow(eSoldierHunter, 1, 3, 2, 10);
        sm()->insertBarracksBuilding(kBarracks, &barracks);
        sm()->insertBarracksBuilding(kOtherBarracks, &other);
        sm()->insertSoldiersInstituteBuilding(kInstitute, &institute);
        const Json::Value trainable =
            obj({{"soldiers", arr({obj({{"type", 0}, {"level", 1}}), obj({{"type", 1}, {"level", 1}})})}});
        // Both barracks may train Foot (0) and Hunter (1) at level 1; they are registered first
        // because the lists name them by id.
        sm()->initBarrackSoldierList(kBarracks, trainable);
        sm()->initBarrackSoldierList(kOtherBarracks, trainable);
    }

    // Times are whole seconds in the table and milliseconds in the queues, so a timeMake of 2
    // reads back as 2000. timeResearch is the time to reach the row's level, not to leave it.
    static void soldierRow(int type, int level, int makeSeconds, int taken, int researchSeconds) {
        addRow(TableSoldiersDetails::getInstance(), obj({{"id", pairId(type, level)},
                                                         {"timeMake", makeSeconds},
                                                         {"taken", taken},
                                                         {"timeResearch", researchSeconds}}));
    }

    static SoldiersManager* sm() { return SoldiersManager::getInstance(); }
    static BarracksManager* bm() { return BarracksManager::getInstance(); }

    // Queues 3 Foot, then 2 Hunter. With remain 0 the Foot in front has no time left, so it is
    // finished by the first frame that runs.
    void queueFootAndHunter() {
        sm()->initSoldierCDCreatingList(
            kBarracks,
            obj({{"bid", Json::Int64(kBarracks)},
                 {"make", arr({obj({{"type", 0}, {"count", 3}}), obj({{"type", 1}, {"count", 2}})})},
                 {"remain", 0}}));
    }

    // Soldiers still to make, one number per queued type, in the same order as
    // getCDCreatingSoldiersType.
    std::vector<int> counts() { return barracks.getCDCreatingSoldiersNum(); }

    BarracksQueue barracks;
    BarracksQueue other;
    InstituteResearch institute;
};

TEST_F(SoldiersTest, BarracksQueueRunsDownSoldierBySoldierOnTheFakeClock) {
    queueFootAndHunter();
    // These are times for a single soldier; the counts of 3 and 2 do not enter into them.
    EXPECT_EQ(barracks.getCDCreatingSoldiersTimes(),
              (std::map<SoldierType, int>{{eSoldierFoot, 2000}, {eSoldierHunter, 3000}}));
    EXPECT_EQ(sm()->getCDCreatingSoldiersPopulaceTotalNum(kBarracks), 3 * 1 + 2 * 2);
    bm()->insertCDCreatingSoldiers(kOtherBarracks, eSoldierFoot, 1);
    EXPECT_FLOAT_EQ(other.getCurCDCreatingRemainTime(), 2000.0f) << "an idle barracks starts at once";
    // Counts over both barracks: 3 + 2 here and 1 in the other.
    EXPECT_EQ(bm()->getCDCreatingSoldiersTotalNum(), 6);
    startHome();

    // Remaining 0: the first frame finishes one Foot and the next one starts.
    driver->step();
    EXPECT_EQ(sm()->getSoldierNumFromArmy(eSoldierFoot), 1);
    // The army is keyed by type and then by level, so the 1 inside at() is the level and the 1
    // compared with is the number of soldiers.
    EXPECT_EQ(sm()->getArmy().at(eSoldierFoot).at(1), 1);
    EXPECT_EQ(counts(), (std::vector<int>{2, 2}));
    EXPECT_NEAR(barracks.getCurCDCreatingRemainTime(), 2000.0f, 1.0f);
    // The total includes the soldier in work: 2 Foot at 2000 and 2 Hunter at 3000 give 10000.
    EXPECT_NEAR(bm()->getCDCreatingSoldiersTotalTime(kBarracks), 2 * 2000.0f + 2 * 3000.0f, 1.0f);
    EXPECT_TRUE(bm()->getFinishedSoldier().pending);
    EXPECT_EQ(bm()->getFinishedSoldier().barracksId, kBarracks);
    bm()->resetFinishedSoldier();

    // The totals fall with the clock.
    driver->advance(1.0);
    // One second off 10000. The tolerance of 40 allows for about two frames of 16.67 ms.
    EXPECT_NEAR(bm()->getCDCreatingSoldiersTotalTime(kBarracks), 9000.0f, 40.0f);

    // The last Foot: its entry goes, Hunter starts, Foot's unit time leaves this barracks only.
    ASSERT_TRUE(driver->stepUntil(
        [this] { return barracks.getCDCreatingSoldiersType().front() == eSoldierHunter; }, 60 * 10));
    EXPECT_EQ(barracks.getCDCreatingSoldiersType(), std::vector<SoldierType>{eSoldierHunter});
    EXPECT_EQ(counts(), std::vector<int>{2});
    // The new soldier starts with its full time; what the last frame ran past the end of the Foot
    // is not taken from the Hunter.
    EXPECT_FLOAT_EQ(barracks.getCurCDCreatingRemainTime(), 3000.0f);
    EXPECT_EQ(barracks.getCDCreatingSoldiersTimes().count(eSoldierFoot), 0u);
    EXPECT_EQ(barracks.getCDCreatingSoldiersTimes().count(eSoldierHunter), 1u);
    // Three from this barracks and one from the other, whose single Foot took 2 s while this queue
    // was running.
    EXPECT_EQ(sm()->getSoldierNumFromArmy(eSoldierFoot), 4) << "the other barracks added its Foot too";
    EXPECT_EQ(other.getCDCreatingSoldiersTimes().count(eSoldierFoot), 0u) << "its own Foot is done";

    // Run down to the end: the army holds everything, the barracks is idle.
    ASSERT_TRUE(driver->stepUntil([this] { return barracks.getCDCreatingSoldiersType().empty(); }, 60 * 10));
    EXPECT_EQ(sm()->getSoldierNumFromArmy(eSoldierHunter), 2);
    EXPECT_EQ(sm()->getSoldierTotalPopulationNumFromArmy(), 4 * 1 + 2 * 2);
    EXPECT_EQ(bm()->getCDCreatingSoldiersTotalTime(kBarracks), 0.0f);
    // Despite its name the call answers true for a barracks with nothing left to make.
    EXPECT_TRUE(bm()->isCreatingSoldierCurBarrackByBarracksBuilding(&barracks));
    EXPECT_EQ(sm()->getSoldierTypesInCurArmy(), (std::vector<SoldierType>{eSoldierFoot, eSoldierHunter}));
}

// Works on the queue without starting the clock, so the times change only through the calls made
// here.
TEST_F(SoldiersTest, CancelTakesSoldiersOffTheirEntryOnly) {
    queueFootAndHunter();
    bm()->updateCDCreatingRemainTotalTime(kBarracks);
    bm()->insertCDCreatingSoldiers(kBarracks, eSoldierFoot, 2);
    EXPECT_EQ(counts(), (std::vector<int>{5, 2})) << "a queued type grows its own entry";
    barracks.setCurCDCreatingRemainTime(1500);
    // The total is a stored value. After the remaining time is set by hand it has to be worked out
    // again, or the comparisons below would start from an old number.
    bm()->updateCDCreatingRemainTotalTime(kBarracks);
    const float total = barracks.getCDTotalTime();

    std::vector<SoldierType> removed;
    // Takes one of the two Hunters. The entry stays with a count of 1 and the total falls by one
    // Hunter's 3000.
    bm()->specialdeleteCDCreatingSoldiers(kBarracks, eSoldierHunter, removed, 1);
    EXPECT_EQ(counts(), (std::vector<int>{5, 1}));
    EXPECT_FLOAT_EQ(barracks.getCDTotalTime(), total - 3000.0f);
    bm()->specialdeleteCDCreatingSoldiers(kBarracks, eSoldierHunter, removed, 1);
    // A type is listed as removed when its last soldier goes, so two cancels leave Hunter in the
    // list once.
    EXPECT_EQ(removed, std::vector<SoldierType>{eSoldierHunter});
    EXPECT_FLOAT_EQ(barracks.getCDTotalTime(), total - 6000.0f);
    EXPECT_FLOAT_EQ(barracks.getCurCDCreatingRemainTime(), 1500.0f) << "the soldier in work is untouched";
    // The list of removed types is what tells this call which unit times to drop.
    bm()->deleteCDCreatingSoldiersCDTimeList(&barracks, removed);
    EXPECT_EQ(barracks.getCDCreatingSoldiersTimes().count(eSoldierHunter), 0u);

    removed.clear();
    // Rider was never queued: nothing is removed and the other entries keep their counts.
    bm()->specialdeleteCDCreatingSoldiers(kBarracks, eSoldierRider, removed, 1);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(counts(), std::vector<int>{5});
    // A type without a row is queued but not timed: the barracks stalls instead of guessing.
    bm()->insertCDCreatingSoldiers(kBarracks, eSoldierMage, 1);
    EXPECT_EQ(counts(), (std::vector<int>{5, 1}));
    EXPECT_EQ(barracks.getCDCreatingSoldiersTimes().count(eSoldierMage), 0u);
    // Taking all five Foot includes the one in work. Mage moves to the front, and having no unit
    // time it leaves the remaining time at 0 instead of inheriting Foot's 1500.
    bm()->specialdeleteCDCreatingSoldiers(kBarracks, eSoldierFoot, removed, 5);
    EXPECT_EQ(barracks.getCDCreatingSoldiersType(), std::vector<SoldierType>{eSoldierMage});
    EXPECT_EQ(barracks.getCurCDCreatingRemainTime(), 0.0f);
}

TEST_F(SoldiersTest, SpeedUpMovesTheWholeQueueIntoTheArmyAndIsReported) {
    // Without the outer network set, no event would be recorded for the check further down.
    UserManager::getInstance()->setOuterNet(true);
    queueFootAndHunter();
    // The order matters: this call reads the queue to fill the army, and the next one empties it.
    // Swapped, the five soldiers would be lost.
    sm()->insertAllCDSoldiersToArmy(kBarracks);
    bm()->clearAllCDCreatingSoldiersAndAllRemainTimes(kBarracks);
    EXPECT_EQ(sm()->getSoldierNumFromArmy(eSoldierFoot), 3);
    EXPECT_EQ(sm()->getSoldierNumFromArmy(eSoldierHunter), 2);
    EXPECT_TRUE(bm()->isCreatingSoldierCurBarrackByBarracksBuilding(&barracks));
    EXPECT_TRUE(barracks.getCDCreatingSoldiersTimes().empty());
    EXPECT_EQ(bm()->getCDCreatingSoldiersTotalTime(kBarracks), 0.0f);
    const auto events = platform::AnalyticsRecorder::callsOf("TDCCTalkingDataGA::onEvent");
    // One event for the whole speed-up, not one for each of the five soldiers, with the count sent
    // as text.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].args, std::vector<std::string>{"士兵"});
    EXPECT_EQ(events[0].params, (std::map<std::string, std::string>{{"加速造完士兵次数", "1"}}));
    // An unknown barracks answers -1, which keeps it apart from a known one that is idle and
    // answers 0.
    EXPECT_EQ(bm()->getCDCreatingSoldiersTotalTime(123), -1.0f);
}

TEST_F(SoldiersTest, ResearchStartsFinishesAndRaisesTheLevel) {
    // Takes any refresh request left from before, so that the one seen at the end can only come
    // from the finished research.
    sm()->takeInstituteRefresh();
    sm()->initInstituteSoldierListAndCDList(
        kInstitute, obj({{"soldiers", arr({obj({{"type", 1}, {"level", 1}, {"status", 0}}),
                                           obj({{"type", 0}, {"level", 1}, {"status", 0}})})}}));
    // The open list keeps the order of the reply, Hunter before Foot, and is not sorted by type.
    EXPECT_EQ(sm()->getSoldierOpenList(), (std::vector<SoldierType>{eSoldierHunter, eSoldierFoot}));
    sm()->insertCDInstitutingSoldiers(kInstitute, eSoldierFoot, 1);
    // Asking again for a type already in research must neither queue it twice nor restart it.
    sm()->insertCDInstitutingSoldiers(kInstitute, eSoldierFoot, 1);
    EXPECT_EQ(institute.getCDInstitutingSoldiers(), std::vector<SoldierType>{eSoldierFoot});
    EXPECT_EQ(institute.getSoldiersInstituteStatus()[eSoldierFoot], eInstituteResearch);
    // The time comes from the row of level 2 (20 s), not from the current level's row (10 s).
    EXPECT_FLOAT_EQ(institute.getCurCDInsitutingRemainTime(), 20000.0f) << "the research towards level 2";

    startHome();
    driver->advance(5.0);
    EXPECT_NEAR(institute.getCDTotalTime(), 15000.0f, 40.0f);
    EXPECT_EQ(sm()->getSoldierCurLevel(eSoldierFoot), 1);
    // About 15 s remain after the first five, and 1200 frames allow 20.
    ASSERT_TRUE(driver->stepUntil(
        [] { return SoldiersManager::getInstance()->getSoldierCurLevel(eSoldierFoot) == 2; }, 60 * 20));
    EXPECT_EQ(institute.getSoldiersInstituteStatus()[eSoldierFoot], eInstituteOver);
    EXPECT_EQ(institute.getCurCDInsitutingRemainTime(), 0.0f);
    EXPECT_EQ(institute.getCDTotalTime(), 0.0f);
    EXPECT_TRUE(institute.getCDInstitutingSoldiers().empty());
    EXPECT_TRUE(sm()->takeInstituteRefresh()) << "the institute's screen asks the list again";
    // Reading the request also clears it, so a second read finds nothing.
    EXPECT_FALSE(sm()->takeInstituteRefresh());
}

TEST_F(SoldiersTest, LevelsOnlyRiseAndServerTypesAreChecked) {
    sm()->setSoldierCurLevel(eSoldierRider, 5);
    sm()->setSoldierCurLevel(eSoldierRider, 3);
    EXPECT_EQ(sm()->getSoldierCurLevel(eSoldierRider), 5);
    // Type 4 is Rider. Types 99 and -4 have no place in the enum and are dropped with their
    // counts, which leaves a total of 3. Rider's level 2 in this reply must not pull the known
    // level 5 down.
    sm()->initSoldiersToArmy(obj({{"soldiers", arr({obj({{"type", 4}, {"level", 2}, {"count", 3}}),
                                                    obj({{"type", 99}, {"level", 1}, {"count", 3}}),
                                                    obj({{"type", -4}, {"level", 1}, {"count", 3}})})}}));
    EXPECT_EQ(sm()->getSoldierCurLevel(eSoldierRider), 5);
    EXPECT_EQ(sm()->getSoldierTotalNumFromArmy(), 3);
    // Taking 10 from 3 stops at 0 instead of going negative, and the emptied type leaves the
    // army's list.
    sm()->deleteSoldiersFromArmy(eSoldierRider, 2, 10);
    EXPECT_EQ(sm()->getSoldierNumFromArmy(eSoldierRider), 0);
    EXPECT_TRUE(sm()->getSoldierTypesInCurArmy().empty());
    for (int type : {-1, 12, 1000}) EXPECT_EQ(sm()->getSoldierMaxLevelByType(type), -1);
    // A type that does not exist gives -1 for a level and null for a row, so callers have to test
    // for both.
    EXPECT_EQ(sm()->getSoldierCurLevel(99), -1);
    EXPECT_EQ(sm()->getSoldierInfo(99, 1), nullptr);
}

TEST_F(SoldiersTest, ArmyTotalsSaturateInsteadOfWrapping) {
    // Foot level 1 takes 1 place, Hunter level 1 takes 2.
    sm()->initSoldiersToArmy(
        obj({{"soldiers", arr({obj({{"type", 0}, {"level", 1}, {"count", 2147483647}}),
                               obj({{"type", 0}, {"level", 2}, {"count", 3}}),
                               obj({{"type", 1}, {"level", 1}, {"count", 2000000000}})})}}));
    // 2147483647 is the largest 32-bit int; adding the 3 soldiers of level 2 would wrap to a
    // negative number.
    EXPECT_EQ(sm()->getSoldierNumFromArmy(eSoldierFoot), 2147483647);
    EXPECT_EQ(sm()->getSoldierTotalNumFromArmy(), 2147483647);
    // This call counts places, not heads: 2000000000 Hunters at 2 places are 4000000000, which is
    // capped. A plain head count would have fitted.
    EXPECT_EQ(sm()->getSoldierTotalNumBySoldierTypeFromArmy(eSoldierHunter), 2147483647);
    EXPECT_EQ(sm()->getSoldierTotalPopulationNumFromArmy(), 2147483647);
    // Three entries but two types, since both Foot levels count as one.
    EXPECT_EQ(sm()->getSoldierTypesInCurArmy().size(), 2u);
}

}  // namespace
}  // namespace managers_test
