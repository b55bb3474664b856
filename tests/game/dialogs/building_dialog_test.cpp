// The building information dialog over the home city of the development server's player.

#include "../home/HomeCityFixture.h"
#include "Logic/Home/Buildings/BuildingDetail.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Tables/TableHomeBuildProperty.h"
#include "Tables/TableSoldiersDetails.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/Armature.h"
#include "engine/LabelTTF.h"
#include "engine/NotificationCenter.h"
#include "engine/SpriteFrameCache.h"

using namespace homecity;
using dialogkit::textColon;

namespace {

// Drives the building information dialog over a real home scene connected to the development
// server. A test calls city(), then load() with the buildings it needs, then open(), which hands
// the building to the dialog through BuildingsManager. From there it changes the building's status
// or detail, calls the dialog's handlers directly and compares labels, buttons, strip icons,
// notices or the requests the server recorded. Managers and buildings are shared by all cases of a
// test, so loops put the status back where it matters, hide the dialog and step a frame before the
// next open().
class BuildingDialogTest : public HomeCityTest {
  protected:
    void SetUp() override {
        HomeCityTest::SetUp();
        ASSERT_TRUE(TableConstant::getInstance()->getRowCount() > 0);
        registerHomeDialogs();
        // The login scene loads these sheets ahead of the home screen.
        for (const char* sheet : {"newBuildingIcons1.plist", "newSoldierHeadIconsSmall1.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    }
    // Connected, the map built, and the scene's entry fade over (the scene updates its dialogs
    // from then on).
    void city() {
        // The order matters: the map is built over an open connection, and the wait for the fade
        // needs the scene that building leaves behind.
        connect();
        buildMap();
        driver->stepUntil([&] { return !scene->isSwitching(); }, 120);
    }
    // showDialog gets only a name, so the building must be set as the current one first. The frame
    // lets the dialog come up before it is read back. The result is null when no dialog is current
    // or the current one is of another type.
    HomeBuildingInfoDialog_new* open(Building* b) {
        BuildingsManager::getInstance()->setCurBuilding(b);
        scene->showDialog(kHomeBuildingInfoDialog);
        frames(1);
        return dynamic_cast<HomeBuildingInfoDialog_new*>(scene->getCurDialog());
    }
    // Texts of the notices now in the scene, in the order findAll meets them. Tests that read
    // back() as the latest notice rely on older ones coming first.
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
            out.push_back(static_cast<NoticeLabel*>(n)->getString());
        return out;
    }
    // Overwrites all three values at once. A call without nextGold puts it back to 0, so a gold
    // price set earlier does not linger.
    static void detail(Building* b, int nextRune, int nextOpenLevel, int nextGold = 0) {
        b->getDetail()->nextRune = nextRune;
        b->getDetail()->nextOpenLevel = nextOpenLevel;
        b->getDetail()->nextGold = nextGold;
    }
    static std::string txt(int id) { return dialogkit::text(id); }
    // The kind is padded to two digits and the level is not: head(3, 2) gives
    // soldierHead/head_03_2.png.
    static std::string head(int type, int level) {
        return fmt::format("soldierHead/head_{:02d}_{}.png", type, level);
    }
    // Returns an empty string for a type without a row or an index past the row's icons, so a test
    // should check the result before using it as an expected name.
    static std::string buildIcon(int type, int index) {
        sHomeBuildItemInfo* r = nullptr;
        if (!TableHomeBuildProperty::getInstance()->TryGetTableItemByID(type, &r) || !r ||
            index >= static_cast<int>(r->picIconNames.size()))
            return "";
        return r->picIconNames[index];
    }
    // The icons of the shown strip, in order; empty while the strip is hidden.
    static std::vector<std::string> strip(HomeBuildingInfoDialog_new* d) {
        std::vector<std::string> out;
        if (!d->getStripView()->isVisible()) return out;
        for (engine::Node* n : d->getStripPanel()->getChildren()) out.push_back(n->getName());
        return out;
    }
    // Null when the strip has fewer than i + 1 items, so that a short strip fails an assertion
    // rather than reading past the end.
    static engine::Node* stripItem(HomeBuildingInfoDialog_new* d, std::size_t i) {
        const auto& c = d->getStripPanel()->getChildren();
        return i < c.size() ? c[i] : nullptr;
    }
};

// One row of the view table. The button names may stand in any order, since both sides are sorted
// before they are compared, while the strip icons must match in order. The caption is checked only
// for rows that expect a strip. upgradeView picks the way in: the update handler when true, a
// plain rebuild when false.
struct ViewCase {
    BuildingType type;
    BuildingStatus status;
    bool upgradeView;
    int rows;
    std::vector<std::string> shown;  // buttons shown, besides close
    std::vector<std::string> strip = {};
    std::string caption = "";
};

// Opens the dialog afresh for each table row over one loaded city, so a view is checked as a
// player finds it on opening and not as a leftover of the previous case.
TEST_F(BuildingDialogTest, RowsAndButtonsByTypeStatusAndView) {
    city();
    // Houses and the weapons factory open with main camp level 4.
    load({item(1, eBuildingMainCamp, 3, 0), item(2, eBuildingHouses, 1, 0, 0, 4),
          item(3, eBuildingStorage, 1, 0), item(4, eBuildingGold, 1, 0), item(5, eBuildingBarracks, 1, 0),
          item(6, eBuildingSoldiersInstitute, 1, 0), item(7, eBuildingHeroHouse, 1, 0),
          item(8, eBuildingLegionCamp, 1, 0), item(9, eBuildingWeaponsFactory, 1, 0, 0, 4)});
    building(3)->getDetail()->capacity = {100, 0, 50};
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    // Kind 3 goes in before kind 0, yet the barracks row expects head(0, 1) before head(3, 2): the
    // strip follows the kinds, not the order of insertion.
    soldiers->setSoldierCurLevel(3, 2);
    soldiers->insertSoldiersToArmy(3, 2, 5);
    soldiers->setSoldierCurLevel(0, 1);
    soldiers->insertSoldiersToArmy(0, 1, 7);
    // This assigns to the institute's own list. The normal view then expects one head per entry
    // with the entry's level: head(1, 3) for the hunter and head(5, 1) for the mage.
    dynamic_cast<InstituteResearch*>(building(6))->getSoldiersList() = {{eSoldierHunter, 3},
                                                                        {eSoldierMage, 1}};
    // Detail replies may land while the dialog opens: the strips' details are set on the open dialog.
    const auto dress = [&] {
        // The main camp's unlock row expects just this building's icon, while its upgrade row
        // ignores the list and shows what the next camp level opens.
        building(1)->getDetail()->openIds = {eBuildingGold};
        // The barracks' next level opens kinds 1 and 2 besides the 0 it has.
        building(5)->getDetail()->openIds = {0};
        // The upgrade view shows nextOpenIds without the kinds already in openIds: {0, 1, 2} less
        // {0} leaves heads 1 and 2. The unlock view shows openIds itself, so it expects head 0
        // alone.
        building(5)->getDetail()->nextOpenIds = {0, 1, 2};
        // dress runs for every case on the same building. Without the check each run could add
        // another entry, and the upgrade strip would show more than the one head(4, 2).
        if (building(6)->getDetail()->nextSoldiers.empty())
            building(6)->getDetail()->nextSoldiers.push_back(new BuildSoldierInfo{4, 2});
    };
    // The main camp is loaded at level 3, so its upgrade view looks at level 4, the level at which
    // both of these open. The two icons are looked up in the table here and checked below, because
    // an empty name would make the expected strip meaningless.
    const std::string campIcon2 = buildIcon(eBuildingHouses, 2),
                      factoryIcon2 = buildIcon(eBuildingWeaponsFactory, 2);
    ASSERT_FALSE(campIcon2.empty());
    ASSERT_FALSE(factoryIcon2.empty());
    const std::vector<ViewCase> cases = {
        {eBuildingMainCamp, eBuildingStatus_normal, false, 4, {"BuildingUpdate"}},
        {eBuildingMainCamp,
         eBuildingStatus_normal,
         true,
         4,
         {"BuildingCreate", "BuildingBack"},
         {campIcon2, factoryIcon2},
         txt(902)},
        {eBuildingMainCamp,
         eBuildingStatus_unlock,
         false,
         4,
         {"BuildingCreate"},
         {buildIcon(eBuildingGold, 2)},
         txt(902)},
        {eBuildingHouses, eBuildingStatus_normal, false, 1, {"BuildingUpdate"}},
        {eBuildingStorage, eBuildingStatus_normal, false, 3, {"BuildingUpdate"}},
        {eBuildingGold, eBuildingStatus_normal, false, 2, {"BuildingUpdate", "BuildingUse"}},
        {eBuildingGold, eBuildingStatus_update, false, 2, {"BuildingUpdate", "BuildingSpeed"}},
        {eBuildingGold, eBuildingStatus_unlock, false, 2, {"BuildingCreate"}},
        {eBuildingBarracks,
         eBuildingStatus_normal,
         false,
         1,
         {"BuildingUpdate", "BuildingUse"},
         {head(0, 1), head(3, 2)},
         textColon(1155)},
        {eBuildingBarracks,
         eBuildingStatus_normal,
         true,
         0,
         {"BuildingCreate", "BuildingBack"},
         {head(1, 1), head(2, 1)},
         textColon(1152)},
        {eBuildingBarracks,
         eBuildingStatus_unlock,
         false,
         0,
         {"BuildingCreate"},
         {head(0, 1)},
         textColon(1152)},
        {eBuildingSoldiersInstitute,
         eBuildingStatus_normal,
         false,
         0,
         {"BuildingUpdate", "BuildingUse"},
         {head(1, 3), head(5, 1)},
         textColon(1154)},
        {eBuildingSoldiersInstitute,
         eBuildingStatus_normal,
         true,
         0,
         {"BuildingCreate", "BuildingBack"},
         {head(4, 2)},
         textColon(1153)},
        {eBuildingHeroHouse, eBuildingStatus_normal, false, 0, {"BuildingUpdate"}},
        {eBuildingLegionCamp, eBuildingStatus_normal, false, 1, {"BuildingUpdate", "BuildingUse"}},
        {eBuildingWeaponsFactory, eBuildingStatus_normal, false, 0, {"BuildingUpdate", "BuildingUse"}},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "type " << c.type << " status " << c.status << " up " << c.upgradeView);
        Building* b = BuildingsManager::getInstance()->getBuildingByBuildType(c.type);
        ASSERT_NE(b, nullptr);
        // The status goes in before open(), so the dialog is built for it from the start.
        b->setBuildingStatus(c.status, false);
        // Leaves plenty of time on the clock, so a building in the update status does not finish
        // while its case is being checked.
        b->setRemainTime(5000);
        HomeBuildingInfoDialog_new* d = open(b);
        ASSERT_NE(d, nullptr);
        // The dialog was already built once inside open(), from whatever detail the building had
        // then. The new detail shows only after the rebuild that either branch below causes.
        dress();
        if (c.upgradeView)
            d->onUpdateItem(nullptr);
        else
            d->setShowInfo();
        EXPECT_EQ(d->getVisibleRowCount(), c.rows);
        std::vector<std::string> shown;
        for (Button* btn : {d->getUpdateButton(), d->getUseButton(), d->getSpeedButton(),
                            d->getCreateButton(), d->getBackButton(), d->getSupportButton()})
            if (btn->isVisible()) shown.push_back(btn->getName());
        // The buttons are collected in a fixed order that differs from the table's, so both lists
        // are sorted and compared as sets of names.
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> want = c.shown;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(shown, want);
        EXPECT_EQ(strip(d), c.strip);
        if (!c.strip.empty()) {
            EXPECT_EQ(d->getStripTitle()->getString(), c.caption);
        }
        if (c.status == eBuildingStatus_update) {
            // While a build runs, the update button carries text 181 and shares the row with the
            // speed button, each 150 from the centre on its own side.
            EXPECT_EQ(d->getUpdateCaption()->getString(), txt(181));
            const float W = d->getBg()->getContentSize().width;
            EXPECT_FLOAT_EQ(d->getUpdateButton()->getPositionX(), W / 2 - 150);
            EXPECT_FLOAT_EQ(d->getSpeedButton()->getPositionX(), W / 2 + 150);
        }
        // Several rows use the same building, so it goes back to normal before the next row.
        // Hiding without delay and stepping a frame clears the old dialog before another is
        // opened.
        b->setBuildingStatus(eBuildingStatus_normal, false);
        scene->hideDialogWithNoDelay();
        frames(1);
    }
}

// The animation index is the shown level less one. Houses at level 1 use index 0, their upgrade
// view shows level 2 and uses index 1, and the main camp at level 2 uses index 1. Only the main
// camp is expected to have an action running on its armature.
TEST_F(BuildingDialogTest, TheBuildingPlaysItsArmatureOfTheShownLevelAndTheMainCampBobs) {
    city();
    load({item(1, eBuildingMainCamp, 2, 0), item(2, eBuildingHouses, 1, 0)});
    struct Case {
        long long id;
        bool upgradeView;
        int index;  // into the row's animation names
        bool bobs;
    };
    for (const Case& c : {Case{2, false, 0, false}, Case{2, true, 1, false}, Case{1, false, 1, true}}) {
        HomeBuildingInfoDialog_new* d = open(building(c.id));
        ASSERT_NE(d, nullptr);
        if (c.upgradeView) d->onUpdateItem(nullptr);
        sHomeBuildItemInfo* row = nullptr;
        ASSERT_TRUE(TableHomeBuildProperty::getInstance()->TryGetTableItemByID(
            building(c.id)->getBuildingType(), &row));
        auto* armature = dynamic_cast<engine::Armature*>(d->getBuildingAnimation());
        ASSERT_NE(armature, nullptr) << c.id << " " << c.upgradeView;
        EXPECT_EQ(armature->getName(), row->resAniNames[static_cast<std::size_t>(c.index)]);
        // A matching name alone would not show that the skeleton was loaded; an armature with
        // bones does.
        EXPECT_FALSE(armature->getBones().empty());
        frames(2);
        EXPECT_TRUE(armature->getAnimation()->isPlaying());
        // The bob is an action on the node itself, separate from the armature's own animation,
        // which plays in every case.
        EXPECT_EQ(armature->getNumberOfRunningActions() > 0, c.bobs);
        scene->hideDialogWithNoDelay();
        frames(1);
    }
}

// Any army id other than -1 counts as being in an army. The id is set before open(), so the first
// build of the dialog already includes the support button. Compare the legion camp row of the view
// table, where there is no army and only update and use are shown.
TEST_F(BuildingDialogTest, LegionCampInAnArmyAddsTheSupportButton) {
    city();
    load({item(8, eBuildingLegionCamp, 1, 0)});
    ArmyManager::getInstance()->insertArmyId(44);
    HomeBuildingInfoDialog_new* d = open(building(8));
    ASSERT_NE(d, nullptr);
    const float W = d->getBg()->getContentSize().width;
    EXPECT_TRUE(d->getSupportButton()->isVisible());
    EXPECT_FLOAT_EQ(d->getSupportButton()->getPositionX(), W / 2 + 150);
    EXPECT_FLOAT_EQ(d->getUseButton()->getPositionX(), W / 2);
    EXPECT_EQ(d->getUseCaption()->getString(), txt(852));
}

// The population is the lent count times the soldier row's taken value. With 4 lent and a taken of
// 2, for example, the row would read 8/50, where 50 is the building's value. The 9 soldiers of
// unknown kind 42 add nothing.
TEST_F(BuildingDialogTest, SupportStripAndRowCountTheLentSoldiersByTheirPopulation) {
    city();
    load({item(8, eBuildingLegionCamp, 1, 0)});
    ArmyManager* army = ArmyManager::getInstance();
    army->insertArmyId(44);
    // The rows must be loaded before getSoldierInfo is asked for one below; the expected
    // population is worked out from that row rather than written as a fixed number.
    ASSERT_TRUE(TableSoldiersDetails::getInstance()->LoadTableFromJsonFile());
    SoldiersManager::getInstance()->setSoldierCurLevel(2, 3);
    army->getMineGroupSupportList().push_back(new sArmyMineGroupSupportInfo{2, 3, 4});
    // A kind with no look row: logged and left out of the strip, no population.
    army->getMineGroupSupportList().push_back(new sArmyMineGroupSupportInfo{42, 1, 9});
    const SoldiersDetailsInfo* row = SoldiersManager::getInstance()->getSoldierInfo(2, 3);
    ASSERT_NE(row, nullptr);
    HomeBuildingInfoDialog_new* d = open(building(8));
    ASSERT_NE(d, nullptr);
    // Set on the open dialog and followed by a rebuild, so that a detail reply landing during
    // open() cannot leave another limit in the label.
    building(8)->getDetail()->value = 50;
    d->setShowInfo();
    EXPECT_EQ(d->getArmySoldierTotalNum(), 4 * row->taken);
    EXPECT_EQ(d->getValueLabel(0)->getString(), textColon(1047) + fmt::format("{}/50", 4 * row->taken));
    EXPECT_EQ(strip(d), std::vector<std::string>{head(2, 3)});
    EXPECT_EQ(d->getStripTitle()->getString(), textColon(1156));
    engine::Node* cell = stripItem(d, 0);
    ASSERT_NE(cell, nullptr);
    // The cell carries two labels. The child at kIconLevelTag holds the number of soldiers lent,
    // here 4, and not their level, which has its own tag.
    EXPECT_NE(cell->getChildByTag(kSoldierLevelTag), nullptr);
    auto* count = dynamic_cast<Label*>(cell->getChildByTag(kIconLevelTag));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "4");
    // One small cell: the view is only as wide as the cell.
    EXPECT_FLOAT_EQ(d->getStripView()->getViewSize().width, cell->getContentSize().width);
    // Out of the army: no strip.
    army->insertArmyId(-1);
    // The test leaves the support list alone and changes only the army id, then rebuilds, since
    // the strip does not follow the id by itself.
    d->setShowInfo();
    EXPECT_TRUE(strip(d).empty());
}

// Covers two strips: the institute's before it is built, and the barracks' when the player goes
// back and forth between views.
TEST_F(BuildingDialogTest, InstituteStripsAndRebuildsStartFromEmpty) {
    city();
    load({item(6, eBuildingSoldiersInstitute, 0, eBuildingStatus_unlock), item(5, eBuildingBarracks, 1, 0)});
    HomeBuildingInfoDialog_new* d = open(building(6));
    ASSERT_NE(d, nullptr);
    auto& next = building(6)->getDetail()->nextSoldiers;
    // None of the kinds 5 to 7 nor level 4 turns up in the expected strip, so before the institute
    // is built the icons follow an entry's position and not its contents.
    for (int t : {5, 6, 7}) next.push_back(new BuildSoldierInfo{t, 4});
    d->setShowInfo();
    // Not built yet: the first two kinds, the later entries all kind 1, all at level 2.
    EXPECT_EQ(strip(d), (std::vector<std::string>{head(0, 2), head(1, 2), head(1, 2)}));
    EXPECT_EQ(d->getStripTitle()->getString(), textColon(1153));
    scene->hideDialogWithNoDelay();
    frames(1);

    // Update, back, update: each view rebuilds its strip from empty.
    building(5)->getDetail()->openIds = {0};
    building(5)->getDetail()->nextOpenIds = {0, 1, 99};  // 99 names no soldier: left out
    d = open(building(5));
    ASSERT_NE(d, nullptr);
    // Set a second time because a detail reply may have replaced the lists while the dialog was
    // opening.
    building(5)->getDetail()->openIds = {0};
    building(5)->getDetail()->nextOpenIds = {0, 1, 99};
    // Taking the open kind 0 from {0, 1, 99} leaves 1 and 99, and 99 has no soldier, so one head
    // remains. A rebuild that kept old items would show two after the second update.
    d->onUpdateItem(nullptr);
    EXPECT_EQ(strip(d), std::vector<std::string>{head(1, 1)});
    d->onBackItem(nullptr);
    d->onUpdateItem(nullptr);
    EXPECT_EQ(strip(d), std::vector<std::string>{head(1, 1)});
    EXPECT_EQ(d->getStripPanel()->getChildren().size(), 1u);
}

// The dialog does not watch the army. It rebuilds the strip when BarracksManager holds a pending
// finished soldier, then clears that entry, so one finished soldier does not cause a rebuild on
// every later frame.
TEST_F(BuildingDialogTest, AFinishedSoldierRebuildsTheBarracksStripOnce) {
    city();
    load({item(5, eBuildingBarracks, 1, 0)});
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    soldiers->setSoldierCurLevel(0, 1);
    soldiers->insertSoldiersToArmy(0, 1, 2);
    HomeBuildingInfoDialog_new* d = open(building(5));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(strip(d), std::vector<std::string>{head(0, 1)});
    soldiers->setSoldierCurLevel(4, 2);
    soldiers->insertSoldiersToArmy(4, 2, 1);
    frames(1);
    EXPECT_EQ(strip(d).size(), 1u);  // nothing finished: the strip stays
    // This is a reference into the manager, so the assignment below is what the dialog finds on
    // its next frame.
    BarracksManager::FinishedSoldier& f = BarracksManager::getInstance()->getFinishedSoldier();
    f = {5, 1, 4, true};
    frames(1);
    EXPECT_EQ(strip(d), (std::vector<std::string>{head(0, 1), head(4, 2)}));
    // The entry is used up: pending is off and the barracks id is back to -1.
    EXPECT_FALSE(BarracksManager::getInstance()->getFinishedSoldier().pending);
    EXPECT_EQ(BarracksManager::getInstance()->getFinishedSoldier().barracksId, -1);
}

TEST_F(BuildingDialogTest, UseButtonByBuildingType) {
    city();
    load({item(4, eBuildingGold, 1, 0), item(5, eBuildingBarracks, 1, 0),
          item(6, eBuildingSoldiersInstitute, 1, 0), item(8, eBuildingLegionCamp, 1, 0),
          item(9, eBuildingWeaponsFactory, 1, 0), item(2, eBuildingHouses, 1, 0)});
    const std::vector<std::string> opened = {"ArmySupportDialog", "ArmyDialog", "HomeEquipDialog"};
    // Plain named dialogs take the place of these three, as only the name asked for is checked.
    // The soldier production dialog is not replaced, because the test reads the barracks id from
    // the real one.
    for (const std::string& name : opened)
        Scene::registerDialog(name, [name]() -> Dialog* { return NamedDialog::create(name); });
    long long productionBarracks = -1;
    ArmyManager::getInstance()->insertArmyId(44);

    // One press and what it should lead to. A cmd of 0 means that neither of the two requests
    // counted below may be sent.
    struct Case {
        long long id;
        bool support;        // the support button rather than the use button
        std::string dialog;  // the dialog asked for; "" keeps this one
        int cmd;             // the request sent, or 0
    };
    const std::vector<Case> cases = {
        {4, false, "", CMD_COLLECT_RESOURCE},
        {5, false, "HomeSoldierProductInfoDialog", homecmd::CMD_SOLDIER_RESEARCH_LIST},
        {6, false, "", homecmd::CMD_SOLDIER_RESEARCH_LIST},
        {8, false, "ArmyDialog", 0},
        {8, true, "ArmySupportDialog", 0},
        {9, false, "HomeEquipDialog", 0},
        {2, false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "building " << c.id << " support " << c.support);
        // The gold building has something to collect only in the output status; the others are
        // pressed in the normal one.
        building(c.id)->setBuildingStatus(c.id == 4 ? eBuildingStatus_output : eBuildingStatus_normal, false);
        HomeBuildingInfoDialog_new* d = open(building(c.id));
        ASSERT_NE(d, nullptr);
        // Cleared after open(), since opening may send requests of its own and only those caused
        // by the press should count.
        server->clearRecords();
        d->onUseItem(c.support ? d->getSupportButton() : d->getUseButton());
        // A marker request: everything sent before it has reached the server.
        ZQSocketManager::getInstance()->AddCmd(7);
        ZQSocketManager::getInstance()->SendCommand(nullptr, nullptr, false);
        ASSERT_TRUE(server->waitReceived(7, 1));
        // Both commands are counted in every case, so a wrong request fails as well as a missing
        // one. For building 5 the research list must have arrived once and the collect request not
        // at all.
        for (int cmd :
             {static_cast<int>(CMD_COLLECT_RESOURCE), static_cast<int>(homecmd::CMD_SOLDIER_RESEARCH_LIST)})
            EXPECT_EQ(server->received(cmd).size(), cmd == c.cmd ? 1u : 0u) << cmd;
        if (c.cmd == CMD_COLLECT_RESOURCE) {
            EXPECT_EQ(server->received(c.cmd)[0]["message"]["id"].asInt64(), c.id);
        }
        Dialog* cur = scene->getCurDialog();
        ASSERT_NE(cur, nullptr);
        EXPECT_EQ(cur->getName(), c.dialog.empty() ? std::string(kHomeBuildingInfoDialog) : c.dialog);
        // The id is copied out now because the dialog is hidden at the end of this case.
        if (auto* product = dynamic_cast<SoldierProductDialog*>(cur))
            productionBarracks = product->_nBarracksId;
        scene->hideDialogWithNoDelay();
        frames(1);
    }
    // These outlast the loop: collecting put building 4 back to normal, the production dialog was
    // given barracks 5, and the press on building 6 made it the current institute.
    EXPECT_EQ(building(4)->getBuildingStatus(), eBuildingStatus_normal);
    EXPECT_EQ(productionBarracks, 5);
    EXPECT_EQ(SoldiersManager::getInstance()->getCurInstituteId(), 6);
    // The registry belongs to Scene and not to this fixture, so the names are taken out again
    // before other tests run.
    for (const std::string& name : opened) Scene::unregisterDialog(name);
}

// Walks the create button through its checks in order. The player has 5 runes and a level 1 main
// camp, so a price of 10 runes and a required level of 3 are both out of reach.
TEST_F(BuildingDialogTest, CreateChecksRunesBeforeLevelAndSendsWithoutAFreeWorker) {
    city();
    load({item(1, eBuildingMainCamp, 1, 0), item(2, eBuildingHouses, 1, 0)});
    FinancesManager* f = FinancesManager::getInstance();
    f->setResouceNum(eFinancesRune, 5);
    HomeBuildingInfoDialog_new* d = open(building(2));
    ASSERT_NE(d, nullptr);
    // Create is pressed from the upgrade view, so the dialog is brought there first.
    d->onUpdateItem(nullptr);
    server->clearRecords();

    detail(building(2), 10, 3);  // both short: the rune box wins
    d->onCreateItem(nullptr);
    // The rune question goes through an info box with the scene as its listener, not through a
    // notice.
    EXPECT_EQ(InfoBoxManager::getInstance()->getInfoBoxListener(), scene);
    EXPECT_TRUE(notices().empty());

    detail(building(2), 0, 3);  // level short: the -6 text with the level, nothing sent
    d->onCreateItem(nullptr);
    ASSERT_EQ(notices().size(), 1u);
    EXPECT_EQ(notices()[0],
              LanguageManager::formatText(LanguageManager::getInstance()->getStrErrorByID(-6), {3}));
    // No percent sign may be left, which shows that the level was filled into the text's
    // placeholder.
    EXPECT_EQ(notices()[0].find('%'), std::string::npos);

    // No runes needed and level 1 is met, so only the worker is lacking. The client still sends
    // the request and leaves the refusal to the server.
    detail(building(2), 0, 1);
    f->setResouceNum(eFinancesWorker, 0);
    d->onCreateItem(nullptr);
    ASSERT_TRUE(server->waitReceived(CMD_BUILDING_UPGRADE, 1));
    EXPECT_EQ(server->received(CMD_BUILDING_UPGRADE)[0]["message"]["id"].asInt64(), 2);
    // Sending leaves one observer for the worker notice. Posting the notice by hand shows text 64
    // and removes the observer, so a second post would not show it again.
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount(kNotEnoughWorkerNotice), 1);
    engine::NotificationCenter::getInstance()->postNotification(kNotEnoughWorkerNotice);
    EXPECT_EQ(notices().back(), txt(64));
    EXPECT_EQ(engine::NotificationCenter::getInstance()->observerCount(kNotEnoughWorkerNotice), 0);
    EXPECT_EQ(server->received(1006).size(), 1u);
}

// The same OK answer sends a different request for each status: 1007 while upgrading, 1095 for an
// army application and 1024 for research. The ask type is set directly, in place of pressing the
// speed button and going through the box.
TEST_F(BuildingDialogTest, SpeedUpOkSendsByStatusAndEveryOkCloses) {
    city();
    load({item(2, eBuildingHouses, 1, 0), item(6, eBuildingSoldiersInstitute, 1, 0),
          item(8, eBuildingLegionCamp, 1, 0)});
    struct Case {
        long long id;
        BuildingStatus status;
        int cmd;
    };
    for (const Case& c :
         {Case{2, eBuildingStatus_update, 1007}, Case{8, eBuildingStatus_application, 1095}}) {
        HomeBuildingInfoDialog_new* d = open(building(c.id));
        ASSERT_NE(d, nullptr);
        // The time is set before the status, so the building still has something to speed up when
        // OK is answered.
        building(c.id)->setRemainTime(100000);
        building(c.id)->setBuildingStatus(c.status, false);
        d->setAskType(ASK_TYPE_SPEED_UP);
        d->onInfoBoxButtonClick(eInfoBoxButtonOk);
        ASSERT_TRUE(server->waitReceived(c.cmd, 1)) << c.cmd;
        // Closing may take several frames, so these are stepped before asking whether any dialog
        // is left.
        frames(40);
        EXPECT_EQ(scene->getCurDialog(), nullptr);
        building(c.id)->setBuildingStatus(eBuildingStatus_normal, false);
    }
    // Research speed-up names the first soldier of the queue.
    auto* institute = dynamic_cast<SoldiersInstituteBuilding*>(building(6));
    ASSERT_NE(institute, nullptr);
    // The queue is filled before the dialog opens; its first entry, 2, is the type that request
    // 1024 must carry.
    institute->getCDInstitutingSoldiers().push_back(static_cast<SoldierType>(2));
    HomeBuildingInfoDialog_new* d = open(institute);
    ASSERT_NE(d, nullptr);
    // The institute's own update keeps its status from its queue; set it for the answer.
    institute->setBuildingStatus(eBuildingStatus_research, false);
    d->setAskType(ASK_TYPE_SPEED_UP);
    d->onInfoBoxButtonClick(eInfoBoxButtonOk);
    ASSERT_TRUE(server->waitReceived(1024, 1));
    EXPECT_EQ(server->received(1024)[0]["message"]["type"].asInt(), 2);
}

// The cancel question is answered after the building has already gone back to normal. The OK must
// then send no 1008, but still close the dialog.
TEST_F(BuildingDialogTest, CancelWhenNoLongerUpgradingSendsNothingButCloses) {
    city();
    load({item(2, eBuildingHouses, 1, 0)});
    HomeBuildingInfoDialog_new* d = open(building(2));
    server->clearRecords();
    d->setAskType(ASK_TYPE_BUILD_UPDATE);
    d->onInfoBoxButtonClick(eInfoBoxButtonOk);
    frames(40);
    EXPECT_EQ(scene->getCurDialog(), nullptr);
    // An empty record could also mean that a request is still on its way. Once the later command 7
    // has arrived, a 1008 sent before it would have arrived too.
    ZQSocketManager::getInstance()->AddCmd(7);
    ZQSocketManager::getInstance()->SendCommand(nullptr, nullptr, false);
    ASSERT_TRUE(server->waitReceived(7, 1));
    EXPECT_TRUE(server->received(1008).empty());
    EXPECT_EQ(building(2)->getBuildingStatus(), eBuildingStatus_normal);
}

// Each busy status refuses the upgrade with its own text: research 1214, production 1213 and
// application 1215.
TEST_F(BuildingDialogTest, UpdateWhileBusyShowsItsNoticeAndKeepsTheView) {
    city();
    load({item(5, eBuildingBarracks, 1, 0), item(6, eBuildingSoldiersInstitute, 1, 0),
          item(8, eBuildingLegionCamp, 1, 0)});
    struct Case {
        long long id;
        BuildingStatus status;
        int text;
    };
    for (const Case& c : {Case{6, eBuildingStatus_research, 1214}, Case{5, eBuildingStatus_Product, 1213},
                          Case{8, eBuildingStatus_application, 1215}}) {
        HomeBuildingInfoDialog_new* d = open(building(c.id));
        ASSERT_NE(d, nullptr);
        building(c.id)->setBuildingStatus(c.status, false);
        // Counted after open() has done its own builds, so an unchanged number shows that the
        // refused press rebuilt nothing.
        const int before = d->getRebuildCount();
        d->onUpdateItem(nullptr);
        EXPECT_FALSE(d->isUpgradeView());
        EXPECT_EQ(d->getRebuildCount(), before);
        ASSERT_FALSE(notices().empty());
        // Notices of earlier cases may still be on screen, so only the last one is compared.
        EXPECT_EQ(notices().back(), txt(c.text));
        scene->hideDialogWithNoDelay();
        frames(1);
    }
}

// The refresh has two stages: near the end of the build it is only marked as pending, and the
// rebuild follows once the status has left the update. Rebuilding earlier would still show the
// building as upgrading.
TEST_F(BuildingDialogTest, BuildEndingRebuildsInTheNormalViewOnlyOnceTheBuildingLeavesTheBuild) {
    city();
    load({item(2, eBuildingHouses, 1, eBuildingStatus_update, 260)});
    HomeBuildingInfoDialog_new* d = open(building(2));
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isRefreshPending());
    // Starts from 260 and steps down to 200 or less, the range in which the refresh should be
    // pending. The status check ends the loop if the build finishes first.
    while (building(2)->getRemainTime() > 200 && building(2)->getBuildingStatus() == eBuildingStatus_update)
        frames(1);
    frames(1);
    const int before = d->getRebuildCount();
    // A frame may carry the build past its end, so the pending stage is checked only while the
    // building is still upgrading.
    if (building(2)->getBuildingStatus() == eBuildingStatus_update) {
        EXPECT_TRUE(d->isRefreshPending());
        EXPECT_EQ(d->getRebuildCount(), before);
    }
    // At most 120 frames, so a build that never ends fails the assertion below instead of hanging
    // the test.
    for (int i = 0; i < 120 && building(2)->getBuildingStatus() == eBuildingStatus_update; ++i) frames(1);
    ASSERT_NE(building(2)->getBuildingStatus(), eBuildingStatus_update);
    // One more frame lets the dialog notice the changed status and do the pending rebuild.
    frames(1);
    EXPECT_FALSE(d->isRefreshPending());
    EXPECT_GT(d->getRebuildCount(), before);
    EXPECT_FALSE(d->isUpgradeView());
}

}  // namespace
