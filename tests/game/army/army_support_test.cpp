// The soldier support dialog against the development server, opened from the army camp's support
// button.

#include <array>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ArmyFixture.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Tables/TableSoldiersDetails.h"
#include "Views/Dialogs/ArmySupportDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"

using army::ArmyTest;

namespace {
// The pids are fixed so that support requests can be stored under them and recognised in the
// messages. The player's own pid comes from the fixture as uid.
constexpr long long kLupa = 7001, kRemo = 7002;
}

// The helpers prepare the server's world first, and openSupport then walks the client to the
// dialog and stores it in support. World changes belong before openSupport, because the dialog
// shows what it was told when it asked.
class ArmySupportDialogTest : public ArmyTest {
  protected:
    // The player's army: the player, lupa (leader) and remo.
    void army() {
        standUp("wolves", list({member("mayor", 0), member("lupa", 2, kLupa), member("remo", 0, kRemo)}));
    }
    // Rows the world file holds of one table, replaced by filter, then the file loaded again.
    void edit(const std::function<void(Json::Value&)>& change) {
        // The whole world is read, changed and loaded back, so whatever the change does not touch
        // survives and several edits in a row add up.
        Json::Value world = server->call("snapshot")["world"];
        change(world);
        Json::Value args(Json::objectValue);
        args["world"] = world;
        // A failed ASSERT leaves this helper but not the test that called it, so the checks in the
        // test still run afterwards.
        ASSERT_TRUE(server->call("load", args)["ok"].asBool());
    }
    // The row is appended and does not replace one with the same key, so a key should be set once
    // per test. The value is stored as text, even where it holds JSON.
    void meta(const std::string& key, const std::string& value) {
        edit([&](Json::Value& w) {
            Json::Value row(Json::objectValue);
            row["key"] = key;
            row["value"] = value;
            w["meta"].append(row);
        });
    }
    // The request is stored under the pid of the member asking. The givers get ids counting up
    // from 9000, so two of them give the list 9000,9001 and none gives an empty list.
    void request(long long pid, int max, int populace, int givers) {
        std::string list;
        for (int i = 0; i < givers; ++i) list += (i ? "," : "") + std::to_string(9000 + i);
        meta(fmt::format("army_support:{}", pid),
             fmt::format(R"({{"dec": "help", "max": {}, "populace": {}, "givers": [{}], "at": 0}})", max,
                         populace, list));
    }
    // The soldiers belong to the player at level 1. The empty Json::Value is written as null, so
    // no research time is set for the row.
    void soldiers(int type, int count) {
        edit([&](Json::Value& w) {
            Json::Value row(Json::objectValue);
            row["uid"] = Json::Int64(uid);
            row["type"] = type;
            row["level"] = 1;
            row["count"] = count;
            row["research_until"] = Json::Value();
            w["soldiers"].append(row);
        });
    }
    // As a player does: the army dialog tells the client the army, then the camp's support button.
    void openSupport(int campLevel = 3) {
        openArmyDialog(campLevel);
        tap(dialog()->getCloseButton());
        driver->step(60);
        home->showDialog(kHomeBuildingInfoDialog);
        settle();
        driver->step(30);
        auto* info = dynamic_cast<HomeBuildingInfoDialog_new*>(home->getCurDialog());
        ASSERT_NE(info, nullptr);
        ASSERT_TRUE(info->getSupportButton()->isVisible());
        // The records are cleared just before the tap, so the counts in the tests start with what
        // the support dialog itself sends and leave out the traffic of the army dialog.
        server->clearRecords();
        tap(info->getSupportButton());
        driver->step(30);
        support = dynamic_cast<ArmySupportDialog*>(home->getCurDialog());
        ASSERT_NE(support, nullptr);
    }
    // The row's parts lie two containers deep, under tags 311 and 312. Both must exist, since the
    // chain goes through them without a check, while an unknown last tag comes back as null.
    static engine::Node* part(ScrollViewItem* row, int tag) {
        return row->getChildByTag(311)->getChildByTag(312)->getChildByTag(tag);
    }
    static Button* giveButton(ScrollViewItem* row) {
        return dynamic_cast<Button*>(part(row, 309)->getChildByName("ArmySupportGive"));
    }
    // A null node or one of another kind gives a placeholder, so a missing label shows up as a
    // wrong text in the failure message.
    static std::string textOf(engine::Node* n) {
        auto* l = dynamic_cast<engine::LabelTTF*>(n);
        return l ? l->getString() : std::string("(no label)");
    }
    // The camp is looked up on each call, so the checks read its present status and cool-down and
    // do not hold on to an earlier building object.
    LegionCampBuilding* campBuilding() const {
        return dynamic_cast<LegionCampBuilding*>(
            BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingLegionCamp));
    }
    // It stays null until openSupport has run. A test that opens the dialog again has to set it
    // anew.
    ArmySupportDialog* support = nullptr;
};

TEST_F(ArmySupportDialogTest, AGiftTakesOneSoldierRefreshesAndFlashesOnClose) {
    army();
    // Lupa asks for 20 of housing with none of it filled and no givers yet, which is where the
    // 0/20 and (0/5) below come from.
    request(kLupa, 20, 0, 0);
    soldiers(0, 3);
    openSupport();
    EXPECT_EQ(sent(1093), 1u);
    EXPECT_EQ(sent(1098), 1u);
    ASSERT_EQ(support->getRows().size(), 1u);
    ScrollViewItem* row = support->getRows()[0];
    EXPECT_EQ(textOf(part(row, 302)), ArmyManager::getInstance()->getArmyRoleStringByType(2));
    EXPECT_EQ(textOf(part(row, 306)), "0/20");
    EXPECT_FALSE(part(row, 307)->isVisible());
    EXPECT_NE(textOf(part(row, 310)).find(txt(786)), std::string::npos);
    const int owned = SoldiersManager::getInstance()->getSoldierNumFromArmy(0);
    ASSERT_EQ(owned, 3);
    tap(giveButton(row));
    ASSERT_TRUE(support->isPickerOpen());
    EXPECT_EQ(support->getPickerTitle()->getString(), txt(907) + "(0/5)");
    EXPECT_EQ(support->getPickerCapacity()->getString(), "0/20");
    ASSERT_EQ(support->getCells().size(), 8u);
    // A cell's tag is the soldier type. The player owns type 0 alone, so that is the one cell out
    // of eight that may be enabled.
    for (ScrollViewItem* cell : support->getCells())
        EXPECT_EQ(cell->isEnabled(), cell->getTag() == 0) << cell->getTag();
    tap(support->getCells()[0]);
    const Json::Value gift = lastSent(1094);
    EXPECT_EQ(gift["pid"].asInt64(), kLupa);
    EXPECT_EQ(gift["type"].asInt(), 0);
    EXPECT_EQ(SoldiersManager::getInstance()->getSoldierNumFromArmy(0), owned - 1);
    // The gift makes the dialog ask for the list again. The picker must stay open through this
    // refresh, and its count of givers goes from 0 to 1.
    EXPECT_EQ(sent(1093), 2u);
    ASSERT_TRUE(support->isPickerOpen());
    EXPECT_EQ(support->getPickerTitle()->getString(), txt(907) + "(1/5)");
    // The refresh may have rebuilt the list, so the row is fetched again before its parts are
    // read.
    row = support->getRows()[0];
    EXPECT_TRUE(part(row, 307)->isVisible());
    EXPECT_EQ(textOf(part(row, 307)), txt(942));
    // The total is read while the picker is open, because closing it is what puts the number on
    // the row, between texts 919 and 920.
    const int given = support->getGivenTotal();
    EXPECT_GT(given, 0);
    tap(support->getPickerCloseButton());
    EXPECT_FALSE(support->isPickerOpen());
    EXPECT_EQ(textOf(part(support->getRows()[0], 308)), txt(919) + std::to_string(given) + txt(920));
}

TEST_F(ArmySupportDialogTest, TheGiveButtonSkipsTheOwnRequestAndOneWithAllItsGivers) {
    army();
    openSupport();
    // A pid of 0 stands for the player's own uid, which is filled in below. The cases cover the
    // own request, one with all five givers and one with a place left for a fifth.
    const struct {
        long long pid;
        int acceptCount;
        bool give;
    } cases[] = {{0, 0, false}, {kLupa, 5, false}, {kRemo, 4, true}};
    Json::Value answer(Json::objectValue);
    answer["cmd"] = 1093;
    answer["result"] = 0;
    answer["helpList"] = Json::Value(Json::arrayValue);
    for (const auto& c : cases) {
        Json::Value r(Json::objectValue);
        r["pid"] = Json::Int64(c.pid ? c.pid : uid);
        r["nickyName"] = "x";
        r["populace"] = 0;
        r["maxPopulace"] = 0;
        r["time"] = 1000;
        r["dec"] = "d";
        r["acceptCount"] = c.acceptCount;
        answer["helpList"].append(r);
    }
    server->call("reply_mode", {{"cmd", 1093}, {"mode", "message"}, {"message", answer}, {"times", 1}});
    // The list is asked for directly, so the forged answer, which holds for one reply, is taken by
    // this request.
    support->cmd_application_support_list();
    settle();
    ASSERT_EQ(support->getRows().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(giveButton(support->getRows()[i])->isVisible(), cases[i].give);
        // maxPopulace 0 draws an empty bar rather than dividing by zero.
        EXPECT_EQ(textOf(part(support->getRows()[i], 306)), "0/0");
    }
    // The open picker closes once its request has all five givers.
    tap(giveButton(support->getRows()[2]));
    ASSERT_TRUE(support->isPickerOpen());
    // Entry 2 is remo's, the request the picker is open for. Its givers go from 4 to 5, so the
    // picker has nothing left to offer and must close by itself.
    answer["helpList"][2]["acceptCount"] = 5;
    server->call("reply_mode", {{"cmd", 1093}, {"mode", "message"}, {"message", answer}, {"times", 1}});
    support->cmd_application_support_list();
    settle();
    EXPECT_FALSE(support->isPickerOpen());
}

// A soldier's cell is offered while the player owns one, it fits the housing left and the
// request has room for one more giver; the open picker closes when its request goes.
TEST_F(ArmySupportDialogTest, ThePickerOffersOwnedSoldiersThatFitAndClosesWhenTheRequestGoes) {
    army();
    soldiers(0, 3);
    openSupport();
    const SoldiersDetailsInfo* d = TableSoldiersDetails::getInstance()->TryGetTableItemByID(0, 1);
    ASSERT_NE(d, nullptr);
    // Each triple becomes one request from remo with its maximum, the housing already filled and
    // the givers so far. The refresh is part of the helper, and an empty list stands for a request
    // that has gone.
    auto answer = [&](std::initializer_list<std::array<int, 3>> rows) {
        Json::Value a(Json::objectValue);
        a["cmd"] = 1093;
        a["result"] = 0;
        a["helpList"] = Json::Value(Json::arrayValue);
        for (const auto& [max, populace, accepted] : rows) {
            Json::Value r(Json::objectValue);
            r["pid"] = Json::Int64(kRemo);
            r["nickyName"] = "remo";
            r["populace"] = populace;
            r["maxPopulace"] = max;
            r["time"] = 1000;
            r["dec"] = "d";
            r["acceptCount"] = accepted;
            a["helpList"].append(r);
        }
        server->call("reply_mode", {{"cmd", 1093}, {"mode", "message"}, {"message", a}, {"times", 1}});
        support->cmd_application_support_list();
        settle();
    };
    // The middle cases sit on either side of the limit. If a soldier took 1 of housing, 19 filled
    // would leave just enough for 20, while 20 filled would need 21. The first case has four
    // givers, so a fifth may still give.
    const struct {
        int max, populace, accepted;
        bool offered;
    } cases[] = {
        {20, 0, 4, true}, {20, 20 - d->taken, 0, true}, {20, 21 - d->taken, 0, false}, {20, 20, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.max << " " << c.populace << " " << c.accepted);
        answer({{c.max, c.populace, c.accepted}});
        ASSERT_EQ(support->getRows().size(), 1u);
        tap(giveButton(support->getRows()[0]));
        ASSERT_TRUE(support->isPickerOpen());
        ASSERT_FALSE(support->getCells().empty());
        EXPECT_EQ(support->getCells()[0]->isEnabled(), c.offered);
        EXPECT_FALSE(support->getCells()[1]->isEnabled()) << "not owned";
        // The picker is closed at the end of each pass, so the next one opens it afresh on the new
        // request.
        tap(support->getPickerCloseButton());
        EXPECT_FALSE(support->isPickerOpen());
    }
    answer({{20, 0, 0}});
    tap(giveButton(support->getRows()[0]));
    ASSERT_TRUE(support->isPickerOpen());
    // The open picker belongs to the request that this empty answer removes, so the picker has to
    // close and the row has to go with it.
    answer({});
    EXPECT_FALSE(support->isPickerOpen());
    EXPECT_TRUE(support->getRows().empty());
}

TEST_F(ArmySupportDialogTest, AskingStartsTheCoolDownAndClearingItPaysRunesOnly) {
    army();
    openSupport();
    ASSERT_TRUE(support->getAskButton()->isVisible());
    // The worker count is kept so that the end of the test can show that clearing the cool-down
    // took no workers.
    const int workers = FinancesManager::getInstance()->getResouceNum(eFinancesWorker);
    tap(support->getAskButton());
    EXPECT_EQ(lastSent(1092)["dec"].asString(), txt(1136));
    EXPECT_GE(sent(1096), 1u);
    EXPECT_FALSE(support->getAskButton()->isVisible());
    EXPECT_TRUE(support->getSpeedUpButton()->isVisible());
    EXPECT_EQ(campBuilding()->getBuildingStatus(), eBuildingStatus_application);
    // A cool-down above zero is required here, or the check for zero after clearing it would prove
    // nothing.
    ASSERT_GT(campBuilding()->getCDTime(), 0);
    // The cool-down label is brought up to date while the driver runs, so one step is taken before
    // it is read.
    driver->step();
    EXPECT_TRUE(support->getCoolDownLabel()->isVisible());
    // Searching backwards from position 0 can only match at the very start, so this checks that
    // the label begins with text 1279 and leaves the time after it open.
    EXPECT_EQ(support->getCoolDownLabel()->getString().rfind(txt(1279), 0), 0u);
    // Clearing the cool-down works on the current building, so the camp has to be made that
    // building before the button is tapped.
    BuildingsManager::getInstance()->setCurBuilding(campBuilding());
    tap(support->getSpeedUpButton());
    pressBox(true);
    EXPECT_EQ(sent(1095), 1u);
    EXPECT_FLOAT_EQ(campBuilding()->getCDTime(), 0);
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesWorker), workers);
    // The runes are compared with the server's own figure and not with a computed price, so the
    // test holds at whatever the cool-down costs when it is cleared.
    const Json::Value world = server->call("world_player", {{"name", "mayor"}});
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(eFinancesRune),
              world["resources"]["rune"].asInt());
    EXPECT_TRUE(support->getAskButton()->isVisible());
    EXPECT_FALSE(support->getSpeedUpButton()->isVisible());
    EXPECT_FALSE(support->getCoolDownLabel()->isVisible());
}

TEST_F(ArmySupportDialogTest, SoldiersExactlyAtTheCapacityShowTheBusyButton) {
    army();
    const SoldiersDetailsInfo* d = TableSoldiersDetails::getInstance()->TryGetTableItemByID(0, 1);
    ASSERT_NE(d, nullptr);
    ASSERT_GT(d->taken, 0);
    // A camp of level 3 holds 30 of housing.
    ASSERT_EQ(30 % d->taken, 0);
    // The received soldiers are stored as a map from type to count, here type 0 alone, under the
    // player's uid.
    meta(fmt::format("army_received:{}", uid), fmt::format(R"({{"0": {}}})", 30 / d->taken));
    openSupport(3);
    // Exactly at the capacity already counts as full, so the busy button has to replace the ask
    // button without any soldier over the limit.
    EXPECT_TRUE(support->isFullArmy());
    EXPECT_TRUE(support->getBusyButton()->isVisible());
    EXPECT_FALSE(support->getAskButton()->isVisible());
}

// The building dialog offers no support button on a camp being upgraded; the support handler
// reached all the same shows only the busy button, with its text.
TEST_F(ArmySupportDialogTest, ACampBeingUpgradedShowsOnlyTheBusyButton) {
    army();
    openSupport(3);
    // The ask button is visible before the upgrade, so its absence at the end can be put down to
    // the upgrade and not to a full camp or a running cool-down.
    ASSERT_TRUE(support->getAskButton()->isVisible());
    for (const char* kind : {"gold", "crystal", "magic"}) resource(kind, 1000000);
    Json::Value set(Json::objectValue);
    set["level"] = 10;
    ASSERT_TRUE(
        server->call("world_building", {{"name", "mayor"}, {"type", 0}, {"idx", 0}, {"set", set}})["ok"]
            .asBool());
    settle();
    // The upgrade as the building dialog sends it, answered through the home scene.
    ZQSocketManager::getInstance()->AddCmd(CMD_BUILDING_UPGRADE)->AddParam("id", campBuilding()->getId());
    ZQSocketManager::getInstance()->SendCommand(home, &HomeScene::responseEvent, false);
    // The status changes once the server's answer has been handled, so the replies are let through
    // before it is checked.
    settle();
    ASSERT_EQ(campBuilding()->getBuildingStatus(), eBuildingStatus_update);
    BuildingsManager::getInstance()->setCurBuilding(campBuilding());
    home->showDialog(kHomeBuildingInfoDialog);
    settle();
    driver->step(30);
    auto* info = dynamic_cast<HomeBuildingInfoDialog_new*>(home->getCurDialog());
    ASSERT_NE(info, nullptr);
    EXPECT_FALSE(info->getSupportButton()->isVisible());
    // The button is hidden and cannot be tapped, so its handler is called directly with the button
    // as the sender.
    info->onUseItem(info->getSupportButton());
    settle();
    driver->step(30);
    // This is a new dialog. The pointer from the first opening must not be used any more, so
    // support is set again before the checks.
    support = dynamic_cast<ArmySupportDialog*>(home->getCurDialog());
    ASSERT_NE(support, nullptr);
    EXPECT_TRUE(support->getBusyButton()->isVisible());
    ASSERT_NE(support->getBusyButton()->getLabel(), nullptr);
    EXPECT_EQ(support->getBusyButton()->getLabel()->getString(), txt(171));
    EXPECT_FALSE(support->getAskButton()->isVisible());
    EXPECT_FALSE(support->getSpeedUpButton()->isVisible());
}
