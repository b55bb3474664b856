// Buildings on the home map against the development server: timers, production, taps, shake,
// the legion camp's chain, placement and unlocking.

#include "HomeCityFixture.h"
#include "Logic/Home/Buildings/BuildingStateMachine.h"
#include "Logic/Home/Buildings/HomeMapStateMachine.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Slider.h"
#include "platform/Analytics.h"

using namespace homecity;

namespace {
// One list is shared by the whole test binary and outlives each test, so a test that reads it has
// to clear it first.
std::vector<int>& raised() {
    static std::vector<int> r;
    return r;
}
// The callback captures nothing and writes through raised(), so it stays valid after this function
// returns. It sets done on its own listener once the first event has been recorded.
void listen(EVENT_TYPE e) {
    EventManager::getInstance()->addEventListener(e, nullptr, [](EVENT_TYPE ev, EventListener* l) {
        raised().push_back(ev);
        l->done = true;
    });
}
}  // namespace

// Follows one upgrade through the end of its countdown. At 60 frames a second, 89 frames cover
// about 1483 ms and 90 cover 1500 ms, so the 1490 left on the timer runs out on the ninetieth
// frame, and level, worker, status, state and effects are all checked right after it.
TEST_F(HomeCityTest, TimerRunningOutRaisesLevelFreesWorkerPlaysLevelUpAndAsksDetail) {
    connect();
    buildMap();
    load({item(11, eBuildingHouses, 2, eBuildingStatus_update, 1490)});
    Building* house = building(11);
    ASSERT_NE(house, nullptr);
    // Drops what connecting and loading sent, so the messages found below come from the level-up
    // alone.
    server->clearRecords();
    // The first frame is run alone to see the progress bar while the timer is still counting; the
    // other 89 complete the 90.
    frames(1);
    EXPECT_TRUE(house->getProgressBar()->isVisible());
    frames(89);
    EXPECT_EQ(house->getLevel(), 3);
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesWorker), 3);
    EXPECT_EQ(house->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(house->getStateMachine()->getCurState()->getId(), eStateBuildingIdle);
    EXPECT_TRUE(house->getLevelUpEffect()->isVisible());
    EXPECT_EQ(house->getLevelUpEffect()->getAnimation()->getCurrentMovementID(), "Default");
    EXPECT_FALSE(house->getProgressBar()->isVisible());
    ASSERT_TRUE(server->waitReceived(1004, 1));
    EXPECT_EQ(server->received(1004).back()["message"]["id"].asInt64(), 11);
    // An ordinary building sends no 2002. The main camp test below expects that message, so the
    // two tests together pin down which kind of building causes it.
    EXPECT_TRUE(server->received(2002).empty());
}

// The last argument of item() is the main camp level at which a locked building opens. The camp
// goes from 1 to 2 here, so building 2 (opens at 2) must unlock on the same level-up, while
// building 3 (opens at 3) must stay locked.
TEST_F(HomeCityTest, MainCampLevelUpAsksLineUpAndTwoStatRecordsAndUnlocksBuildings) {
    connect();
    buildMap();
    load({item(1, eBuildingMainCamp, 1, eBuildingStatus_update, 1490),
          item(2, eBuildingGold, 0, eBuildingStatus_lock, 0, 2),
          item(3, eBuildingBarracks, 0, eBuildingStatus_lock, 0, 3)});
    ASSERT_EQ(building(2)->getBuildingStatus(), eBuildingStatus_lock);
    // The marker exists only from the unlock on. Checking that it is absent first proves that the
    // one found later was made by the level-up.
    EXPECT_EQ(building(2)->getNotBuiltMarker(), nullptr);
    server->clearRecords();
    frames(90);
    EXPECT_EQ(building(1)->getLevel(), 2);
    ASSERT_TRUE(server->waitReceived(1005, 2));
    ASSERT_TRUE(server->waitReceived(2002, 1));
    const auto details = server->received(1005);
    // The two 1005 requests go out in a fixed order: first the level just reached, 2, then the one
    // after it, 3.
    EXPECT_EQ(details[0]["message"]["mainLevel"].asInt(), 2);
    EXPECT_EQ(details[1]["message"]["mainLevel"].asInt(), 3);
    EXPECT_EQ(building(2)->getBuildingStatus(), eBuildingStatus_unlock);
    ASSERT_NE(building(2)->getNotBuiltMarker(), nullptr);
    EXPECT_EQ(building(2)->getAni()->getAnimation()->getCurrentMovementID(), "Unlock");
    EXPECT_EQ(building(3)->getBuildingStatus(), eBuildingStatus_lock);  // opens at 3
}

// A building can arrive marked as upgrading with a remaining time of 0. It must settle to normal
// and idle but keep level 2, because no countdown ran out here; adding a level would put it ahead
// of the level it was loaded with.
TEST_F(HomeCityTest, BuildingLoadedUnderWayWithNoTimeLeftGoesIdleWithoutALevel) {
    buildMap();
    load({item(5, eBuildingStorage, 2, eBuildingStatus_update, 0)});
    frames(2);
    EXPECT_EQ(building(5)->getLevel(), 2);
    EXPECT_EQ(building(5)->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(building(5)->getStateMachine()->getCurState()->getId(), eStateBuildingIdle);
}

// Walks a producer from normal to output. The status changes first and the state machine follows a
// frame later, which is why the status and the state are checked on different frames.
TEST_F(HomeCityTest, ProducerHoldingResourcesReachesOutputAfterTheCheckPeriodWithItsBubble) {
    buildMap();
    load({item(7, eBuildingGold, 1, eBuildingStatus_normal)});
    Building* mine = building(7);
    giveDetail(mine, 3600, 2.0f);  // one unit a second
    // The check period comes from the constants table in seconds, and 60 frames make a second.
    // Reading it here keeps the test right when the table changes.
    const int period = TableConstant::getInstance()->getNumById(0) * 60;
    // Stops two frames short of the period, where the status must still be normal. The next three
    // frames end one past it, which leaves room for rounding in the summed frame times.
    frames(period - 2);
    EXPECT_EQ(mine->getBuildingStatus(), eBuildingStatus_normal);
    frames(3);
    EXPECT_EQ(mine->getBuildingStatus(), eBuildingStatus_output);
    frames(1);
    EXPECT_EQ(mine->getStateMachine()->getCurState()->getId(), eStateBuildingOutput);
    ASSERT_NE(mine->getCollectFrame(), nullptr);
    EXPECT_TRUE(mine->getCollectFrame()->isVisible());
    EXPECT_FALSE(mine->getFullFrame()->isVisible());
    EXPECT_TRUE(mine->getResourceIcon()->isVisible());
    // The player's store filling up turns the bubble into the full frame.
    FinancesManager::getInstance()->setResouceNum(eFinancesGold, 9999);
    // The bubble is refreshed by the frame update, so the new gold amount shows only after a frame
    // has run.
    frames(1);
    EXPECT_FALSE(mine->getCollectFrame()->isVisible());
    EXPECT_TRUE(mine->getFullFrame()->isVisible());
}

// Covers the two ways the time per unit can become 0, an output of 0 and an output too large for a
// whole number, since that time is also a divisor.
TEST_F(HomeCityTest, ProductionFiguresAreGuardedAgainstZeroValues) {
    buildMap();
    load({item(7, eBuildingGold, 1, eBuildingStatus_normal)});
    Building* mine = building(7);
    giveDetail(mine, 0, 2.0f, 4);
    mine->setLocalProductionClock(100000);
    EXPECT_EQ(mine->PerProductNeedTime(), 0);
    EXPECT_EQ(mine->CalculateResProductPerHour(), 0);  // capped by value x cache time = 0
    giveDetail(mine, 1000000000, 10.0f, 4);            // a per-unit time that truncates to 0
    // An hour is 3600000 ms, and divided by 1000000000 units that is 0.0036, which becomes 0 as an
    // integer. Nothing can then be added for elapsed time, so the 4 handed to giveDetail comes
    // back unchanged.
    EXPECT_EQ(mine->PerProductNeedTime(), 0);
    EXPECT_EQ(mine->CalculateResProductPerHour(), 4);
}

// Building 40 is loaded before 30, so the tap going to 30 cannot be explained by load order; the
// lower id decides.
TEST_F(HomeCityTest, OverlappingFootprintsGiveTheTapToTheLowerId) {
    buildMap();
    load({item(40, eBuildingGold, 1, eBuildingStatus_normal),
          item(30, eBuildingGold, 1, eBuildingStatus_normal)});
    // Both on one point.
    building(40)->setPosition(building(30)->getPosition());
    const engine::Vec2 p = centre(building(30));
    BuildingsManager* m = BuildingsManager::getInstance();
    EXPECT_TRUE(m->touchesBegan(p));
    EXPECT_EQ(m->getTouchBeganBuilding(), building(30));
    // The pressed building is darkened to 150 per channel while the finger is down. Selection and
    // the dialog wait for touchesEnded.
    EXPECT_EQ(building(30)->getAni()->getColor(), engine::Color3B(150, 150, 150));
    EXPECT_TRUE(m->touchesEnded(p));
    EXPECT_EQ(m->getCurBuilding(), building(30));
    EXPECT_EQ(dialogName(), kHomeBuildingInfoDialog);
}

// A move of 30 points turns the press into a map drag. touchesMoved forgets the pressed building
// and returns false, so the touchesEnded that follows finds nothing to open or select.
TEST_F(HomeCityTest, DragStartedOnABuildingOpensNothing) {
    buildMap();
    load({item(30, eBuildingHouses, 1, eBuildingStatus_normal)});
    BuildingsManager* m = BuildingsManager::getInstance();
    const engine::Vec2 p = centre(building(30));
    ASSERT_TRUE(m->touchesBegan(p));
    EXPECT_FALSE(m->touchesMoved(p + engine::Vec2(30, 0)));
    EXPECT_EQ(m->getTouchBeganBuilding(), nullptr);
    EXPECT_FALSE(m->touchesEnded(p));
    EXPECT_EQ(dialogName(), "");
    EXPECT_EQ(m->getCurBuilding(), nullptr);
}

TEST_F(HomeCityTest, LockedBuildingShowsItsTipRaisesPressAndSelectsNothing) {
    buildMap();
    load({item(30, eBuildingBarracks, 0, eBuildingStatus_lock, 0, 4)});
    // The list may still hold events from an earlier test, so it is emptied before the listener is
    // added.
    raised().clear();
    listen(EVENT_TYPE_PRESS_OBJECT);
    BuildingsManager* m = BuildingsManager::getInstance();
    const engine::Vec2 p = centre(building(30));
    ASSERT_TRUE(m->touchesBegan(p));
    // A locked building keeps its plain colour, unlike an open one, which darkens under the
    // finger.
    EXPECT_EQ(building(30)->getAni()->getColor(), engine::Color3B(255, 255, 255));
    const std::string tip = LanguageManager::getInstance()->getStrByIDFormatted(62, {4});
    // The tip is not reachable through the building, so the node tree is searched for a label with
    // exactly the text built above: string 62 with the opening level 4 filled in.
    EXPECT_NE(driver->findIf([&](engine::Node* n) {
        auto* label = dynamic_cast<engine::LabelTTF*>(n);
        return label && label->getString() == tip;
    }),
              nullptr)
        << tip;
    // The press was accepted but the release is not, so the locked building is never selected and
    // no dialog opens.
    EXPECT_FALSE(m->touchesEnded(p));
    EXPECT_EQ(raised(), std::vector<int>{EVENT_TYPE_PRESS_OBJECT});
    EXPECT_EQ(m->getCurBuilding(), nullptr);
    EXPECT_EQ(dialogName(), "");
}

// One shake sends a separate collect request for each producer that holds resources. The crystal
// store is full, so building 22 is passed over and keeps its output status, while 21 and 23 are
// collected in id order.
TEST_F(HomeCityTest, ShakeCollectsFromEveryHoldingProducerWhoseStoreHasRoom) {
    connect();
    buildMap();
    load({item(21, eBuildingGold, 1, eBuildingStatus_output),
          item(22, eBuildingWaterCrystal, 1, eBuildingStatus_output),
          item(23, eBuildingMagicCrystal, 1, eBuildingStatus_output)});
    FinancesManager::getInstance()->setResouceNum(eFinancesCrystal, 10000);  // full
    server->clearRecords();
    BuildingsManager::getInstance()->SendInfoForShakeCollectAllRes();
    ASSERT_TRUE(server->waitReceived(1020, 2));
    std::vector<long long> ids;
    for (const auto& m : server->received(1020)) ids.push_back(m["message"]["id"].asInt64());
    EXPECT_EQ(ids, (std::vector<long long>{21, 23}));
    EXPECT_EQ(building(21)->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(building(22)->getBuildingStatus(), eBuildingStatus_output);
    EXPECT_EQ(building(23)->getBuildingStatus(), eBuildingStatus_normal);
}

// Taps a producer with a full store and then one with room. The first falls back to the ordinary
// info dialog; the second collects without selecting anything.
TEST_F(HomeCityTest, ProducerTappedInOutputCollectsAtOnceUnlessItsStoreIsFull) {
    connect();
    buildMap();
    load({item(21, eBuildingGold, 1, eBuildingStatus_output),
          item(22, eBuildingWaterCrystal, 1, eBuildingStatus_output)});
    FinancesManager::getInstance()->setResouceNum(eFinancesCrystal, 10000);
    // Gives the state machines a frame to follow the loaded output status before the first tap.
    frames(1);
    server->clearRecords();
    BuildingsManager* m = BuildingsManager::getInstance();

    ASSERT_TRUE(m->touchesBegan(centre(building(22))));
    EXPECT_TRUE(m->touchesEnded(centre(building(22))));
    EXPECT_EQ(dialogName(), kHomeBuildingInfoDialog);
    EXPECT_EQ(building(22)->getBuildingStatus(), eBuildingStatus_output);
    // Closes the first tap's dialog so that it is not still open during the second tap.
    scene->hideDialogWithNoDelay();

    ASSERT_TRUE(m->touchesBegan(centre(building(21))));
    EXPECT_TRUE(m->touchesEnded(centre(building(21))));
    EXPECT_EQ(m->getCurBuilding(), nullptr);
    // Checked with no frame or wait since the release: the status and state change on the tap
    // itself, not on the server's reply.
    EXPECT_EQ(building(21)->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(building(21)->getStateMachine()->getCurState()->getId(), eStateBuildingIdle);
    EXPECT_FALSE(building(21)->getCollectFrame()->isVisible());
    ASSERT_TRUE(server->waitReceived(1020, 1));
    const auto sent = server->received(1020);
    // Exactly one request in the whole test also proves that tapping the full producer 22 sent
    // none.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["message"]["id"].asInt64(), 21);
}

TEST_F(HomeCityTest, ACollectRisesTheAmountItCollectedAndNothingWhenItCollectedNothing) {
    buildMap();
    load({item(21, eBuildingGold, 1, eBuildingStatus_normal)});
    Building* mine = building(21);
    // The numbers that rise over the producer during three seconds, each once.
    auto risen = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < 180; ++i) {
            frames(1);
            for (engine::Node* n : driver->findAll(
                     [](engine::Node* n) { return dynamic_cast<engine::LabelBMFont*>(n); }, mine)) {
                const std::string& text = static_cast<engine::LabelBMFont*>(n)->getString();
                // A label lives for many frames, so its text is kept only the first time it is
                // seen.
                if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
            }
        }
        return out;
    };
    // The collect effect plays once, hidden, when the producer is made; it has collected nothing.
    EXPECT_EQ(risen(), std::vector<std::string>{});
    struct Case {
        int value;
        std::vector<std::string> shown;
    };
    // The zero case runs first, while no number has been shown yet, so an empty result cannot be
    // confused by a label from the case with 7.
    for (const Case& c : {Case{0, {}}, Case{7, {"7"}}}) {
        Json::Value reply = json(R"({"result":0,"id":21,"remain":0})");
        reply["value"] = c.value;
        // The reply is handed straight to the response handler, so the test needs no connection
        // and controls the collected value exactly.
        BuildingsManager::getInstance()->requests()->responseEvent(CMD_COLLECT_RESOURCE, reply);
        // The effect plays in both cases; only the rising number depends on the value.
        ASSERT_TRUE(mine->getCollectEffect()->isVisible());
        EXPECT_EQ(risen(), c.shown) << c.value;
    }
}

TEST_F(HomeCityTest, LegionCampWithAnArmyAsksItsDataInOrderThenOpensTheDialog) {
    connect();
    buildMap();
    load({item(61, eBuildingLegionCamp, 1, eBuildingStatus_normal)});
    // The scripted reply to 1097 carries a non-zero parid, 77, which makes the client believe it
    // belongs to an army and go on to the later requests.
    ASSERT_TRUE(
        server
            ->call("reply_mode", {{"cmd", 1097},
                                  {"mode", "message"},
                                  {"message", json(R"({"cmd": 1097, "result": 0, "parid": 77})")}})["ok"]
            .asBool());
    // The server answers welfare to members only; the made-up army needs a made-up answer too.
    ASSERT_TRUE(
        server
            ->call("reply_mode", {{"cmd", 1087},
                                  {"mode", "message"},
                                  {"message", json(R"({"cmd": 1087, "result": 0, "additions": []})")}})["ok"]
            .asBool());
    server->clearRecords();
    BuildingsManager* m = BuildingsManager::getInstance();
    ASSERT_TRUE(m->touchesBegan(centre(building(61))));
    ASSERT_TRUE(m->touchesEnded(centre(building(61))));
    // Releasing the finger must not open the dialog yet; it appears only once the replies have
    // come in.
    EXPECT_EQ(dialogName(), "");
    // The replies come from a real server, so frames are run one by one until the dialog shows,
    // for at most ten seconds.
    ASSERT_TRUE(
        waitUntil([&] { return dialogName() == kHomeBuildingInfoDialog; }, 10000, [&] { frames(1); }));
    std::vector<int> chain;
    // Other commands may be sent in between, so only the four of this chain are kept before their
    // order is compared.
    for (int cmd : sentCmds())
        if (cmd == 1097 || cmd == 1087 || cmd == 1098 || cmd == 1096) chain.push_back(cmd);
    EXPECT_EQ(chain, (std::vector<int>{1097, 1087, 1098, 1096}));
    EXPECT_EQ(server->received(1098)[0]["message"]["id"].asInt(), 0);
}

// No reply is scripted here, so the server gives its own answer to 1097. Without an army the
// dialog opens with no 1087 being asked.
TEST_F(HomeCityTest, LegionCampWithoutAnArmyAsksOnlyWhetherThereIsOne) {
    connect();
    buildMap();
    load({item(61, eBuildingLegionCamp, 1, eBuildingStatus_normal)});
    server->clearRecords();
    BuildingsManager* m = BuildingsManager::getInstance();
    ASSERT_TRUE(m->touchesBegan(centre(building(61))));
    ASSERT_TRUE(m->touchesEnded(centre(building(61))));
    ASSERT_TRUE(
        waitUntil([&] { return dialogName() == kHomeBuildingInfoDialog; }, 10000, [&] { frames(1); }));
    EXPECT_TRUE(server->received(1087).empty());
    EXPECT_EQ(server->received(1097).size(), 1u);
}

// The parameter is the camp number, 1 or 2, which selects both the map and the list of places.
class PlacementTest : public HomeCityTest, public ::testing::WithParamInterface<int> {};

// Four buildings of one kind compete for three places. Ids 3, 4 and 5 take places 0, 1 and 2 in
// load order, and id 6 is left without one.
TEST_P(PlacementTest, KthBuildingOfAKindStandsAtTheKthPointOfItsCampsList) {
    const int camp = GetParam();
    buildMap(camp);
    load({item(3, eBuildingGold, 1, eBuildingStatus_normal),
          item(4, eBuildingGold, 1, eBuildingStatus_normal),
          item(5, eBuildingGold, 1, eBuildingStatus_normal),
          item(6, eBuildingGold, 1, eBuildingStatus_normal)});
    sHomeBuildItemInfo* row = nullptr;
    ASSERT_TRUE(TableHomeBuildProperty::getInstance()->TryGetTableItemByID(eBuildingGold, &row));
    const auto& places = camp == 1 ? row->pos0 : row->pos1;
    // The fourth building can only be refused if the list has exactly three places, so this is
    // settled before the loop.
    ASSERT_EQ(places.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        Building* b = building(3 + k);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getPosition(), places[k]) << k;
        EXPECT_EQ(b->getBaseRectSprite()->getPosition(), places[k]);
        // The base sprite hangs on the map itself, not on the building, so it has to be checked
        // separately and would stay behind if a refused building did not remove it.
        EXPECT_EQ(b->getBaseRectSprite()->getParent(), map);
    }
    // No place left: not created, nothing left on the map for it.
    EXPECT_EQ(building(6), nullptr);
    EXPECT_EQ(BuildingsManager::getInstance()->getBaseRectSprite(6), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Camps, PlacementTest, ::testing::Values(1, 2));

// Tries a taken id with a different kind, then a free id with type value 42. Both must return
// null, and the unchanged child count shows that no half-built sprite was left on the map.
TEST_F(HomeCityTest, DuplicateIdCreatesNothingAndLeavesNoMarker) {
    buildMap();
    load({item(3, eBuildingGold, 1, eBuildingStatus_normal)});
    const std::size_t children = map->getChildrenCount();
    EXPECT_EQ(BuildingsManager::getInstance()->createBuilding(3, eBuildingHouses, 1), nullptr);
    EXPECT_EQ(BuildingsManager::getInstance()->createBuilding(99, static_cast<BuildingType>(42), 1), nullptr);
    EXPECT_EQ(map->getChildrenCount(), children);
}

// The second tap runs with nothing selected, so clearing has to cope with an already empty
// selection.
TEST_F(HomeCityTest, TapOnEmptyGroundClearsTheSelectionOnce) {
    buildMap();
    load({item(30, eBuildingHouses, 1, eBuildingStatus_normal)});
    BuildingsManager::getInstance()->setCurBuilding(building(30));
    HomeMapStateMachine machine(scene, eStateHomeMapScroll);
    machine.getCurState()->touchesEnded(engine::Vec2(-500, -500));
    EXPECT_EQ(BuildingsManager::getInstance()->getCurBuilding(), nullptr);
    machine.getCurState()->touchesEnded(engine::Vec2(-500, -500));
    EXPECT_EQ(BuildingsManager::getInstance()->getCurBuilding(), nullptr);
}

TEST_F(HomeCityTest, TiledGridConvertsEdgesAndHidesTheBlockLayer) {
    buildMap();
    TiledMapManager* t = TiledMapManager::getInstance();
    EXPECT_FALSE(map->getLayer("BlockLayer")->isVisible());
    const engine::Size tiles = t->getMapSize();
    const float height = map->getContentSize().height;
    EXPECT_EQ(t->convertCoordGLToTile(engine::Vec2(0, 100)).x, 0);
    // Tile rows count down from the top while GL heights count up from the bottom, so height 0 is
    // the last row. Plain division would give tiles.height, one past the end, hence the limit to
    // tiles.height - 1.
    EXPECT_EQ(t->convertCoordGLToTile(engine::Vec2(100, 0)).y, tiles.height - 1);
    EXPECT_EQ(t->convertCoordGLToTile(engine::Vec2(100, height + 500)).y, 0);
    // Rows are held inside the map, but a point left of it keeps a negative column, so a caller
    // can tell that it lies outside.
    EXPECT_LT(t->convertCoordGLToTile(engine::Vec2(-200, 100)).x, 0);
}
