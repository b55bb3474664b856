// The barracks production replies: the queue the managers keep, the building, the resources and
// what the production dialog is told.

#include "HomeSceneFixture.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Net/NetCommands.h"
#include "Tables/TableSoldiersDetails.h"

namespace homescene {
namespace {

constexpr long long kBarracks = 60;

class ProductionTest : public HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        ASSERT_TRUE(TableSoldiersDetails::getInstance()->LoadTableFromJsonFile());
        Scene::registerDialog(kSoldierProductDialog, []() -> Dialog* {
            return homecity::NamedDialog::create(kSoldierProductDialog);
        });
        HomeSceneSeams::Dialogs dialogs = HomeSceneSeams::dialogs();
        HomeSceneSeams::SoldierProduct& p = dialogs.soldierProduct;
        p.taps = [this](Dialog*) { return &taps; };
        auto note = [this](const char* what) { return [this, what](Dialog*) { calls.push_back(what); }; };
        auto noteInt = [this](const char* what) {
            return [this, what](Dialog*, int v) { calls.push_back(what + (" " + std::to_string(v))); };
        };
        p.initSoldierListDataWithInfo = note("grid");
        p.updateCurProductingSoldierInfoForAccelerate = note("current");
        p.createProductingSoldierList = [this](Dialog*, BarracksQueue*) { calls.push_back("mirror"); };
        p.refreshSoldierProductView = note("view");
        p.JugeCanProductType = note("kinds");
        p.initProductAccelerateData = noteInt("read-outs");
        p.changeSoldierProductResNum = noteInt("cost");
        p.changeSoldierProductResNumWhenCancle = [this](Dialog*, const Json::Value& r) {
            calls.push_back("refund " + std::to_string(r["gold"].asInt()));
        };
        p.addSoldierProduct = noteInt("add");
        p.subSoldierProduct = noteInt("sub");
        p.cLearBufferPooldataForAccelate = note("buffers");
        p.addSpeedSoldierProduct = note("army counts");
        HomeSceneSeams::setDialogs(dialogs);
        taps.barracksId = static_cast<int>(kBarracks);
    }
    void TearDown() override {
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
        for (int t = 0; t < 8; ++t) levels["soldiers"].append(json(R"({"level":1})"))["type"] = t;
        SoldiersManager::getInstance()->setSoldiersResearchList(levels);
        calls.clear();
    }
    static BarracksQueue* queue(long long id = kBarracks) {
        return SoldiersManager::getInstance()->getBarracks(id);
    }
    static std::vector<int> types(long long id = kBarracks) {
        std::vector<int> out;
        for (SoldierType t : queue(id)->getCDCreatingSoldiersType()) out.push_back(t);
        return out;
    }
    static std::vector<int> counts(long long id = kBarracks) { return queue(id)->getCDCreatingSoldiersNum(); }
    static int inArmy(int type) { return SoldiersManager::getInstance()->getSoldierNumFromArmy(type); }
    static int rune() { return FinancesManager::getInstance()->getResouceNum(eFinancesRune); }
    void product(int cmd, const std::string& text) {
        reply(cmd, json(text), &HomeScene::responseEvent_SoldierProduct);
    }
    // Frames of the fake clock, with the scene's per-frame production step.
    void run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / engine::testing::Driver::kFrame); ++i) driver->step();
    }

    HomeSceneSeams::SoldierProductTaps taps;
};

TEST_F(ProductionTest, ProductionListFillsTheQueueShowsTheDialogAndTheQueueRunsDown) {
    enterWithBarracks();
    product(CMD_BARRACKS_PRODUCTION_LIST,
            R"({"bid":60,"make":[{"type":0,"count":2},{"type":1,"count":1}],"remain":1000})");
    EXPECT_EQ(types(), (std::vector<int>{0, 1}));
    EXPECT_EQ(counts(), (std::vector<int>{2, 1}));
    EXPECT_FLOAT_EQ(queue()->getCurCDCreatingRemainTime(), 1000);
    EXPECT_EQ(calls, (std::vector<std::string>{"mirror", "view", "kinds", "read-outs 0"}));
    EXPECT_EQ(curDialog(), kSoldierProductDialog);
    EXPECT_TRUE(types(kBarracks + 1).empty()) << "the other barracks keeps its queue";

    const int before = inArmy(0);
    run(0.9);
    EXPECT_EQ(inArmy(0), before);
    run(0.2);
    EXPECT_EQ(inArmy(0), before + 1) << "the soldier in work joins the army when its time runs out";
    EXPECT_EQ(counts(), (std::vector<int>{1, 1}));

    // An empty list tells the dialog about the idle barracks instead of building its queue.
    calls.clear();
    product(CMD_BARRACKS_PRODUCTION_LIST, R"({"bid":60,"make":[],"remain":0})");
    EXPECT_TRUE(types().empty());
    EXPECT_EQ(calls, (std::vector<std::string>{"current", "kinds", "read-outs 0"}));
}

TEST_F(ProductionTest, EntryBatchListFillsOnlyABarracksWeHave) {
    enterWithBarracks();
    reply(CMD_BARRACKS_PRODUCTION_LIST, json(R"({"bid":61,"make":[{"type":6,"count":1}],"remain":200})"),
          &HomeScene::responseEvent_Other);
    reply(CMD_BARRACKS_PRODUCTION_LIST, json(R"({"bid":99,"make":[{"type":7,"count":1}],"remain":200})"),
          &HomeScene::responseEvent_Other);
    EXPECT_EQ(types(kBarracks + 1), (std::vector<int>{6}));
    EXPECT_TRUE(types().empty());
    EXPECT_TRUE(calls.empty()) << "the entry batch opens no dialog";
    EXPECT_EQ(curDialog(), "");
    const int before = inArmy(6);
    run(0.3);
    EXPECT_EQ(inArmy(6), before + 1);
}

TEST_F(ProductionTest, ProduceCancelAndSpeedUpUpdateQueueBuildingAndResources) {
    enterWithBarracks();
    Building* b = building(kBarracks);
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":2,"count":1,"gold":10,"rune":5})");
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":2,"count":1,"gold":10,"rune":5})");
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":3,"count":1,"gold":10,"rune":5})");
    EXPECT_EQ(types(), (std::vector<int>{2, 3}));
    EXPECT_EQ(counts(), (std::vector<int>{2, 1}));
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"cost 1", "read-outs 0", "add 2", "view"}));

    calls.clear();
    taps.cancelType = 3;
    taps.cancelNum = 1;
    product(CMD_CANCEL_SOLDIER,
            R"({"bid":60,"type":3,"count":1,"gold":70,"crystal":1,"magicCrystal":2,"rune":9})");
    EXPECT_EQ(types(), (std::vector<int>{2}));
    EXPECT_EQ(calls, (std::vector<std::string>{"refund 70", "sub 3", "view"}));
    EXPECT_EQ(taps.cancelType, -1);
    EXPECT_EQ(taps.cancelNum, 0);

    // The speed-up puts the whole queue into the army and leaves the barracks idle.
    b->setBuildingStatus(eBuildingStatus_Product, false);
    const int before = inArmy(2);
    calls.clear();
    product(CMD_PRODUCTION_SPEED_UP, R"({"bid":60,"rune":33})");
    EXPECT_EQ(inArmy(2), before + 2);
    EXPECT_TRUE(types().empty());
    EXPECT_FLOAT_EQ(queue()->getCurCDCreatingRemainTime(), 0);
    EXPECT_EQ(b->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(rune(), 33);
    EXPECT_EQ(calls, (std::vector<std::string>{"buffers", "army counts", "current"}));

    // Cancelling the last queued soldier, too, leaves it idle.
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":4,"count":1})");
    b->setBuildingStatus(eBuildingStatus_Product, false);
    product(CMD_CANCEL_SOLDIER, R"({"bid":60,"type":4,"count":1,"gold":1})");
    EXPECT_TRUE(types().empty());
    EXPECT_EQ(b->getBuildingStatus(), eBuildingStatus_normal);
}

TEST_F(ProductionTest, RepliesForAnotherBarracksLeaveTheDialogAlone) {
    enterWithBarracks();
    product(CMD_PRODUCE_SOLDIER, R"({"bid":61,"type":1,"count":1})");
    EXPECT_EQ(types(kBarracks + 1), (std::vector<int>{1}));
    EXPECT_TRUE(types().empty());
    EXPECT_TRUE(calls.empty());
}

TEST_F(ProductionTest, UnknownBarracksBadTypesAndRefusalsChangeNothing) {
    enterWithBarracks();
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":0,"count":1})");
    calls.clear();
    FinancesManager::getInstance()->setResouceNum(eFinancesRune, 50);
    const int army = SoldiersManager::getInstance()->getSoldierTotalNumFromArmy();
    struct Case {
        int cmd;
        const char* reply;
    };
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
        SCOPED_TRACE(c.reply);
        product(c.cmd, c.reply);
        EXPECT_EQ(types(), (std::vector<int>{0}));
        EXPECT_EQ(counts(), (std::vector<int>{1}));
        EXPECT_TRUE(types(kBarracks + 1).empty());
        EXPECT_EQ(rune(), 50);
        EXPECT_EQ(SoldiersManager::getInstance()->getSoldierTotalNumFromArmy(), army);
        EXPECT_TRUE(calls.empty());
    }
    // A refused speed-up is only logged.
    Json::Value refused = json(R"({"bid":60,"rune":1})");
    refused["result"] = -10;
    home->responseEvent_SoldierProduct(CMD_PRODUCTION_SPEED_UP, refused);
    EXPECT_EQ(types(), (std::vector<int>{0}));
    EXPECT_EQ(rune(), 50);
}

TEST_F(ProductionTest, WithoutTheDialogTheQueueStillFollowsTheReplies) {
    Scene::unregisterDialog(kSoldierProductDialog);
    enterWithBarracks();
    product(CMD_BARRACKS_PRODUCTION_LIST, R"({"bid":60,"make":[{"type":1,"count":2}],"remain":500})");
    product(CMD_PRODUCE_SOLDIER, R"({"bid":60,"type":0,"count":1})");
    EXPECT_EQ(types(), (std::vector<int>{1, 0}));
    // The research list goes to the selected barracks.
    BuildingsManager::getInstance()->setCurBuilding(building(kBarracks + 1));
    product(CMD_SOLDIER_RESEARCH_LIST, R"({"soldiers":[{"type":3,"level":2,"status":0}]})");
    EXPECT_EQ(queue(kBarracks + 1)->getSoldiersList(),
              (std::map<SoldierType, int>{{static_cast<SoldierType>(3), 2}}));
    EXPECT_TRUE(queue()->getSoldiersList().empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(curDialog(), "");
}

TEST_F(ProductionTest, ResearchListAndArmyListAskTheSelectedBarracksQueueFromTheServer) {
    connect();
    enterWithBarracks();
    ASSERT_TRUE(waitFor(1501, 1));
    server->clearRecords();
    // The server's world has barracks of its own ids; this answer stands for one of ours.
    Json::Value mode = json(R"({"cmd":1027,"mode":"result","result":0,
                              "extra":{"bid":60,"make":[{"type":5,"count":2}],"remain":300}})");
    ASSERT_TRUE(server->call("reply_mode", mode)["ok"].asBool());
    BuildingsManager::getInstance()->setCurBuilding(building(kBarracks));
    product(CMD_SOLDIER_RESEARCH_LIST, R"({"soldiers":[{"type":0,"level":1,"status":0}]})");
    EXPECT_EQ(calls.front(), "grid");
    ASSERT_TRUE(waitFor(CMD_BARRACKS_PRODUCTION_LIST, 1));
    EXPECT_EQ(received(CMD_BARRACKS_PRODUCTION_LIST)[0]["message"]["bid"].asInt64(), kBarracks);
    // The development server's answer comes back here and opens the dialog.
    ASSERT_TRUE(stepUntil([&] { return curDialog() == kSoldierProductDialog; }));
    EXPECT_EQ(types(), (std::vector<int>{5}));

    product(CMD_SOLDIERS_ARMY_LIST, R"({"soldiers":[{"type":0,"level":1,"count":4}]})");
    EXPECT_EQ(inArmy(0), 4);
    ASSERT_TRUE(waitFor(CMD_BARRACKS_PRODUCTION_LIST, 2));

    // Something other than a barracks selected: nothing is asked.
    BuildingsManager::getInstance()->setCurBuilding(building(1));
    product(CMD_SOLDIERS_ARMY_LIST, R"({"soldiers":[]})");
    run(0.2);
    EXPECT_EQ(received(CMD_BARRACKS_PRODUCTION_LIST).size(), 2u);
}

}  // namespace
}  // namespace homescene
