// The barracks production replies: the queue the managers keep, the building, the resources and
// what the production dialog is told.

#include "HomeSceneFixture.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Net/NetCommands.h"
#include "Tables/TableSoldiersDetails.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/Supports/ScrollView.h"

namespace homescene {
namespace {

// Feeds production replies to the scene's handlers and compares three views of the result: the
// queue held by the soldiers manager, the dialog's own copy of it, and the army, building status
// and resources. Most tests hand the reply to the handler directly, without a server; the last one
// connects to see which requests the scene sends by itself. Two barracks are entered, with this id
// and the next one, so a reply applied to the wrong queue shows up. Queues run down as the driver
// steps frames.
constexpr long long kBarracks = 60;

class ProductionTest : public HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        // The soldiers' details come from a table file, and the tests cannot go on without it.
        ASSERT_TRUE(TableSoldiersDetails::getInstance()->LoadTableFromJsonFile());
        Scene::registerDialog(kSoldierProductDialog,
                              []() -> Dialog* { return SoldierProductDialog::create(); });
    }
    void TearDown() override {
        // One test has already unregistered the dialog by now, so unregistering a name twice has
        // to stay harmless.
        Scene::unregisterDialog(kSoldierProductDialog);
        HomeSceneTest::TearDown();
    }
    void enterWithBarracks() {
        enter({item(1, eBuildingMainCamp, 3, eBuildingStatus_normal),
               item(kBarracks, eBuildingBarracks, 1, eBuildingStatus_normal),
               item(kBarracks + 1, eBuildingBarracks, 1, eBuildingStatus_normal)});
        ASSERT_NE(queue(), nullptr);
        // Every kind researched to level 1, as the entry batch's research list would say.
        Json::Value levels = json(R"({"soldiers":[]})");
        // append returns the new element, which lets its type be set in the same statement. The
        // kinds run from 0 to 7, which is why the refusal test uses 8 and -1 as types that do not
        // exist.
        for (int t = 0; t < 8; ++t) levels["soldiers"].append(json(R"({"level":1})"))["type"] = t;
        SoldiersManager::getInstance()->setSoldiersResearchList(levels);
        calls.clear();
    }
    static BarracksQueue* queue(long long id = kBarracks) {
        // The helpers below use the result without a null check, so they are for the two barracks
        // entered above and not for an id such as 99.
        return SoldiersManager::getInstance()->getBarracks(id);
    }
    static std::vector<int> types(long long id = kBarracks) {
        std::vector<int> out;
        // Kinds and counts are parallel lists: the entry at one index in types() belongs to the
        // entry at the same index in counts().
        for (SoldierType t : queue(id)->getCDCreatingSoldiersType()) out.push_back(t);
        return out;
    }
    static std::vector<int> counts(long long id = kBarracks) { return queue(id)->getCDCreatingSoldiersNum(); }
    static int inArmy(int type) { return SoldiersManager::getInstance()->getSoldierNumFromArmy(type); }
    static int rune() { return FinancesManager::getInstance()->getResouceNum(eFinancesRune); }
    // The production dialog, opened on our barracks as the building dialog's use button does.
    SoldierProductDialog* dialog() {
        auto* d = dynamic_cast<SoldierProductDialog*>(home->getDialogByName(kSoldierProductDialog));
        // Set on every call, so the dialog belongs to our barracks before a reply comes in.
        // Replies for another id must then leave it alone. Null when the dialog is not registered.
        if (d) d->_nBarracksId = kBarracks;
        return d;
    }
    // The dialog's queue mirror as (kind, count) pairs.
    std::vector<std::pair<int, int>> mirror() {
        std::vector<std::pair<int, int>> out;
        // Empty both for an empty queue and for a missing dialog, so a test expecting an empty
        // mirror first asserts that the dialog exists.
        if (SoldierProductDialog* d = dialog())
            for (const soldierProductInfo& e : d->getQueueMirror()) out.emplace_back(e.type, e.count);
        return out;
    }
    void product(int cmd, const std::string& text) {
        reply(cmd, json(text), &HomeScene::responseEvent_SoldierProduct);
    }
    // Frames of the fake clock, with the scene's per-frame production step.
    void run(double seconds) {
        // The frame count is cut down to a whole number, so a run may fall a little short of the
        // time asked for. Tests keep a margin around the moment they check.
        for (int i = 0; i < static_cast<int>(seconds / engine::testing::Driver::kFrame); ++i) driver->step();
    }
};

TEST_F(ProductionTest, ProductionListFillsTheQueueShowsTheDialogAndTheQueueRunsDown) {
    enterWithBarracks();
    ASSERT_NE(dialog(), nullptr);
    // The remaining time is in milliseconds and belongs to the soldier in work, the first of the
    // two of kind 0.
    product(CMD_BARRACKS_PRODUCTION_LIST,
            R"({"bid":60,"make":[{"type":0,"count":2},{"type":1,"count":1}],"remain":1000})");
    EXPECT_EQ(types(), (std::vector<int>{0, 1}));
    EXPECT_EQ(counts(), (std::vector<int>{2, 1}));
    EXPECT_FLOAT_EQ(queue()->getCurCDCreatingRemainTime(), 1000);
    EXPECT_EQ(mirror(), (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}}));
    EXPECT_EQ(dialog()->getQueueWidgets().size(), 2u);
    EXPECT_TRUE(dialog()->getScrollView()->isVisible()) << "the trainable kinds were judged";
    EXPECT_EQ(curDialog(), kSoldierProductDialog);
    EXPECT_TRUE(types(kBarracks + 1).empty()) << "the other barracks keeps its queue";

    const int before = inArmy(0);
    // The soldier needs 1000 ms. After 0.9 seconds it is still in work, and after another 0.2,
    // about 1.1 in total, it has joined the army and the first count drops from 2 to 1.
    run(0.9);
    EXPECT_EQ(inArmy(0), before);
    run(0.2);
    EXPECT_EQ(inArmy(0), before + 1) << "the soldier in work joins the army when its time runs out";
    EXPECT_EQ(counts(), (std::vector<int>{1, 1}));

    EXPECT_EQ(mirror(), (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}})) << "the dialog follows the queue";

    // An empty list empties the dialog's queue instead of building it.
    product(CMD_BARRACKS_PRODUCTION_LIST, R"({"bid":60,"make":[],"remain":0})");
    // The list replaces the queue and is not added to it: the two soldiers still waiting are gone,
    // and so are their widgets.
    EXPECT_TRUE(types().empty());
    EXPECT_TRUE(mirror().empty());
    EXPECT_TRUE(dialog()->getQueueWidgets().empty());
}

TEST_F(ProductionTest, EntryBatchListFillsOnlyABarracksWeHave) {
    enterWithBarracks();
    reply(CMD_BARRACKS_PRODUCTION_LIST, json(R"({"bid":61,"make":[{"type":6,"count":1}],"remain":200})"),
          &HomeScene::responseEvent_Other);
    // No barracks has id 99, so this list must be dropped and not land in one of the two we have.
    // The check on our own empty queue below covers that.
    reply(CMD_BARRACKS_PRODUCTION_LIST, json(R"({"bid":99,"make":[{"type":7,"count":1}],"remain":200})"),
          &HomeScene::responseEvent_Other);
    EXPECT_EQ(types(kBarracks + 1), (std::vector<int>{6}));
    EXPECT_TRUE(types().empty());
    EXPECT_EQ(curDialog(), "") << "the entry batch opens no dialog";
    const int before = inArmy(6);
    // 0.3 seconds is past the 200 ms left on the single soldier, so the queue runs down even
    // though its dialog was never opened.
    run(0.3);
    EXPECT_EQ(inArmy(6), before + 1);
}

TEST_F(ProductionTest, ProduceCancelAndSpeedUpUpdateQueueBuildingAndResources) {
    enterWithBarracks();
    ASSERT_NE(dialog(), nullptr);
    Building* b = building(kBarracks);
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":2,"count":1,"gold":10,"rune":5})");
    // A second order for the kind already at the end of the queue raises its count, while another
    // kind opens a new entry: 2, 2, 3 becomes kinds {2, 3} with counts {2, 1}.
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":2,"count":1,"gold":10,"rune":5})");
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":3,"count":1,"gold":10,"rune":5})");
    EXPECT_EQ(types(), (std::vector<int>{2, 3}));
    EXPECT_EQ(counts(), (std::vector<int>{2, 1}));
    EXPECT_EQ(mirror(), (std::vector<std::pair<int, int>>{{2, 2}, {3, 1}}));

    // The dialog remembers the cancel it asked for. The reply must reset this to -1 and 0, or it
    // would still point at a soldier no longer in the queue.
    dialog()->_nCancleSoldierType = 3;
    dialog()->_nCancleSoldierNum = 1;
    product(CMD_CANCEL_SOLDIER,
            R"({"bid":60,"type":3,"count":1,"gold":70,"crystal":1,"magicCrystal":2,"rune":9})");
    EXPECT_EQ(types(), (std::vector<int>{2}));
    EXPECT_EQ(mirror(), (std::vector<std::pair<int, int>>{{2, 2}}));
    // Amounts in a reply are set as they stand, neither added nor subtracted: gold becomes 70
    // whatever it was before. The runes of the speed-up below work the same way and become 33.
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesGold), 70) << "the reply's amounts";
    EXPECT_EQ(dialog()->_nCancleSoldierType, -1);
    EXPECT_EQ(dialog()->_nCancleSoldierNum, 0);

    // The speed-up puts the whole queue into the army and leaves the barracks idle.
    b->setBuildingStatus(eBuildingStatus_Product, false);
    const int before = inArmy(2);
    product(CMD_PRODUCTION_SPEED_UP, R"({"bid":60,"rune":33})");
    // Both soldiers of kind 2 that were still queued join at once, so the army grows by two
    // without any frame being run.
    EXPECT_EQ(inArmy(2), before + 2);
    EXPECT_TRUE(types().empty());
    EXPECT_FLOAT_EQ(queue()->getCurCDCreatingRemainTime(), 0);
    EXPECT_EQ(b->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(rune(), 33);
    EXPECT_TRUE(mirror().empty());
    EXPECT_TRUE(dialog()->getQueueWidgets().empty());

    // Cancelling the last queued soldier, too, leaves it idle.
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":4,"count":1})");
    b->setBuildingStatus(eBuildingStatus_Product, false);
    // The dialog's cancel fields were not filled this time, so the queue has to follow the kind
    // and count in the reply.
    product(CMD_CANCEL_SOLDIER, R"({"bid":60,"type":4,"count":1,"gold":1})");
    EXPECT_TRUE(types().empty());
    EXPECT_EQ(b->getBuildingStatus(), eBuildingStatus_normal);
}

TEST_F(ProductionTest, RepliesForAnotherBarracksLeaveTheDialogAlone) {
    enterWithBarracks();
    ASSERT_NE(dialog(), nullptr);
    product(CMD_PRODUCE_SOLDIER, R"({"bid":61,"type":1,"count":1})");
    // The order goes to barracks 61 while the dialog shows 60: the manager takes it, and the
    // dialog's copy must not.
    EXPECT_EQ(types(kBarracks + 1), (std::vector<int>{1}));
    EXPECT_TRUE(types().empty());
    EXPECT_TRUE(mirror().empty());
}

TEST_F(ProductionTest, UnknownBarracksBadTypesAndRefusalsChangeNothing) {
    enterWithBarracks();
    ASSERT_NE(dialog(), nullptr);
    // One soldier is queued first, so that a reply wrongly applied has something to change. An
    // empty queue would hide a wrong cancel or speed-up.
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":0,"count":1})");
    FinancesManager::getInstance()->setResouceNum(eFinancesRune, 50);
    const int army = SoldiersManager::getInstance()->getSoldierTotalNumFromArmy();
    struct Case {
        int cmd;
        const char* reply;
    };
    // What the cases break: an id no barracks has (99), the main camp's id (1), kinds outside 0 to
    // 7, a kind or an id sent as text, and a count of 0. Those with runes say 1 while the player
    // holds 50, so an amount applied before the check would show.
    for (const Case& c : {Case{CMD_BARRACKS_PRODUCTION_LIST, R"({"bid":99,"make":[{"type":1,"count":3}]})"},
                          Case{CMD_PRODUCE_SOLDIER, R"({"bid":99,"type":1,"count":1})"},
                          Case{CMD_PRODUCE_SOLDIER, R"({"bid":1,"type":1,"count":1})"},
                          Case{CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":8,"count":1})"},
                          Case{CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":-1,"count":1})"},
                          Case{CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":"two","count":1})"},
                          Case{CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":1,"count":0})"},
                          Case{CMD_CANCEL_SOLDIER, R"({"bid":99,"type":0,"count":1,"rune":1})"},
                          Case{CMD_CANCEL_SOLDIER, R"({"bid":60,"type":9,"count":1,"rune":1})"},
                          Case{CMD_PRODUCTION_SPEED_UP, R"({"bid":99,"rune":1})"},
                          Case{CMD_PRODUCTION_SPEED_UP, R"({"bid":"60","rune":1})"}}) {
        // The cases share the same checks, so the reply's text in the trace tells which one
        // failed.
        SCOPED_TRACE(c.reply);
        product(c.cmd, c.reply);
        EXPECT_EQ(types(), (std::vector<int>{0}));
        EXPECT_EQ(counts(), (std::vector<int>{1}));
        EXPECT_TRUE(types(kBarracks + 1).empty());
        EXPECT_EQ(rune(), 50);
        EXPECT_EQ(SoldiersManager::getInstance()->getSoldierTotalNumFromArmy(), army);
        EXPECT_EQ(mirror(), (std::vector<std::pair<int, int>>{{0, 1}}));
    }
    // A refused speed-up is only logged.
    Json::Value refused = json(R"({"bid":60,"rune":1})");
    // The body is the one of a valid speed-up, so the result code alone must stop it. The handler
    // is called directly to pass this code along.
    refused["result"] = -10;
    home->responseEvent_SoldierProduct(CMD_PRODUCTION_SPEED_UP, refused);
    EXPECT_EQ(types(), (std::vector<int>{0}));
    EXPECT_EQ(rune(), 50);
}

TEST_F(ProductionTest, WithoutTheDialogTheQueueStillFollowsTheReplies) {
    // Done before the city is entered, so the scene finds no dialog to show. The handlers must
    // then update the queue without one.
    Scene::unregisterDialog(kSoldierProductDialog);
    enterWithBarracks();
    product(CMD_BARRACKS_PRODUCTION_LIST, R"({"bid":60,"make":[{"type":1,"count":2}],"remain":500})");
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":0,"count":1})");
    // The new kind goes behind the one already queued, so the order is that of arrival and not of
    // the kind's number.
    EXPECT_EQ(types(), (std::vector<int>{1, 0}));
    // The research list goes to the selected barracks.
    BuildingsManager::getInstance()->setCurBuilding(building(kBarracks + 1));
    // This reply names no barracks, so the selected one receives it as a map from kind to level,
    // here {3: 2}. The other barracks keeps an empty list.
    product(CMD_SOLDIER_RESEARCH_LIST, R"({"soldiers":[{"type":3,"level":2,"status":0}]})");
    EXPECT_EQ(queue(kBarracks + 1)->getSoldiersList(),
              (std::map<SoldierType, int>{{static_cast<SoldierType>(3), 2}}));
    EXPECT_TRUE(queue()->getSoldiersList().empty());
    EXPECT_EQ(curDialog(), "");
}

TEST_F(ProductionTest, ResearchListAndArmyListAskTheSelectedBarracksQueueFromTheServer) {
    connect();
    enterWithBarracks();
    ASSERT_TRUE(waitFor(1501, 1));
    // Requests made while entering are forgotten, so the counts of 1 and 2 below are those caused
    // by the two lists.
    server->clearRecords();
    // The server's world has barracks of its own ids; this answer stands for one of ours.
    Json::Value mode = json(R"({"cmd":1027,"mode":"result","result":0,
                              "extra":{"bid":60,"make":[{"type":5,"count":2}],"remain":300}})");
    // The command number written in the text must stay that of CMD_BARRACKS_PRODUCTION_LIST, or
    // the scene's request gets the server's own answer, which does not know barracks 60.
    ASSERT_TRUE(server->call("reply_mode", mode)["ok"].asBool());
    BuildingsManager::getInstance()->setCurBuilding(building(kBarracks));
    ASSERT_NE(dialog(), nullptr);
    // Handling the research list makes the scene ask for the production queue of the selected
    // barracks. The dialog comes up only with the answer to that second request.
    product(CMD_SOLDIER_RESEARCH_LIST, R"({"soldiers":[{"type":0,"level":1,"status":0}]})");
    ASSERT_TRUE(waitFor(CMD_BARRACKS_PRODUCTION_LIST, 1));
    EXPECT_EQ(received(CMD_BARRACKS_PRODUCTION_LIST)[0]["message"]["bid"].asInt64(), kBarracks);
    // The development server's answer comes back here and opens the dialog.
    ASSERT_TRUE(stepUntil([&] { return curDialog() == kSoldierProductDialog; }));
    EXPECT_EQ(types(), (std::vector<int>{5}));
    EXPECT_EQ(mirror(), (std::vector<std::pair<int, int>>{{5, 2}}));

    product(CMD_SOLDIERS_ARMY_LIST, R"({"soldiers":[{"type":0,"level":1,"count":4}]})");
    // The army takes the count from the list. The same handler then asks for the queue again,
    // which brings the total to 2.
    EXPECT_EQ(inArmy(0), 4);
    ASSERT_TRUE(waitFor(CMD_BARRACKS_PRODUCTION_LIST, 2));

    // Something other than a barracks selected: nothing is asked.
    BuildingsManager::getInstance()->setCurBuilding(building(1));
    product(CMD_SOLDIERS_ARMY_LIST, R"({"soldiers":[]})");
    // A request that should not be sent cannot be waited for, so a few frames pass before the
    // count is checked to be still 2.
    run(0.2);
    EXPECT_EQ(received(CMD_BARRACKS_PRODUCTION_LIST).size(), 2u);
}

}  // namespace
}  // namespace homescene
