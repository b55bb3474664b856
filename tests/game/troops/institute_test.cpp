// The soldier institute and the soldier sheet, opened as a player opens them and played against
// the development server: the grid, a research started, sped up and cancelled, the maximum
// level, the sheet's formats and its way back to the institute or the barracks.

#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableConstant.h"
#include "TroopFixture.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/Dialogs/SoldiersInfoDialog.h"
#include "Views/Dialogs/SoldiersInstituteDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"

namespace troops {
namespace {

// Plays the institute dialog and the soldier sheet through taps, with the commands going to the
// development server. The set-up puts an institute and a barracks into the server's world, so it
// has to run before enterHome loads the city. A test then opens a dialog, taps, waits until the
// command has been sent, settles so that the reply is taken in, and only then compares the dialog
// and the client's managers with what is expected or with the server's world.
class SoldiersInstituteDialogTest : public TroopScreensTest {
  protected:
    void SetUp() override {
        TroopScreensTest::SetUp();
        institute = worldBuilding(kInstituteType, 2);
        barracks = worldBuilding(kBarracksType, 2);
        // Within the storage caps the profile gives, so the client and the server hold the same.
        for (const char* kind : {"gold", "crystal", "magic"}) resource(kind, 6000);
    }
    SoldiersInstituteDialog* open() {
        use(institute);
        return current<SoldiersInstituteDialog>();
    }
    // Searches below the home scene by node name and gives null when nothing matches, which some
    // tests use to show that a control is absent.
    engine::Node* named(const std::string& name) const { return driver->findByName(name, home); }
    // The cast gives null for a missing node as well as for one that is not a label, so both read
    // as an empty string.
    std::string textOf(const std::string& name) const {
        auto* l = dynamic_cast<engine::LabelTTF*>(named(name));
        return l ? l->getString() : "";
    }
    // The count runs from the start of the test, so a second command of the same kind is awaited
    // with n = 2 or with an earlier count plus 1. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    void waitSent(int cmd, std::size_t n) {
        ASSERT_TRUE(stepUntil([&] { return sent(cmd) >= n; }));
    }

    long long institute = -1;
    long long barracks = -1;
};

TEST_F(SoldiersInstituteDialogTest, TheGridAndAResearchStartedOnTheSelectedType) {
    enterHome();
    SoldiersInstituteDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getCurSoldierBuildingsID(), institute);
    const std::size_t types = SoldiersManager::getInstance()->getSoldierOpenList().size();
    ASSERT_EQ(types, 8u);
    EXPECT_EQ(d->getTypeCells().size(), types);
    engine::Node* placeholder = named("SoldiersInstitutePlaceholder");
    ASSERT_NE(placeholder, nullptr);
    // Nine slots in three rows: the placeholder is the third of the third row.
    const float B = 130.0f * 3 - 50 - 80;
    // Taking half the size from the position gives the lower left corner. B is 130 * 3 - 50 - 80 =
    // 260 and the third row lies two rows of 130 lower, so the expected y is 0.
    EXPECT_FLOAT_EQ(placeholder->getPosition().x - placeholder->getContentSize().width / 2, 230);
    EXPECT_FLOAT_EQ(placeholder->getPosition().y - placeholder->getContentSize().height / 2, B - 260);
    EXPECT_EQ(d->getSelectedType(), 0);
    EXPECT_EQ(d->getStatusLabel()->getString(), txt(1160));
    EXPECT_TRUE(d->getResearchButton()->isEnabled());

    tap(d->getResearchButton());
    waitSent(1026, 1);
    // Sent does not mean answered: the research type and the gold checked below depend on the
    // reply.
    settle();
    EXPECT_EQ(lastSent(1026)["type"].asInt(), 0);
    EXPECT_EQ(d->getResearchType(), 0);
    // The price is not worked out here; the client's gold just has to equal what the server holds
    // after taking it.
    const Json::Value world = server->call("world_player", {{"name", "mayor"}});
    EXPECT_EQ(finance(eFinancesGold), world["resources"]["gold"].asInt()) << "the reply's amounts";
    EXPECT_FALSE(d->getStartLayer()->isVisible());
    EXPECT_TRUE(d->getResearchLayer()->isVisible());
    ASSERT_NE(d->getCellBar(), nullptr);
    const float at = d->getCellBar()->getPercentage();
    driver->advance(2);
    EXPECT_LT(d->getCellBar()->getPercentage(), at) << "the researching cell's bar shrinks";

    // Another type while one is under research: text 1161, research disabled.
    tap(d->getTypeCells()[1]);
    // Selecting a cell changes what the dialog offers, not the research that is running for type
    // 0.
    EXPECT_EQ(d->getSelectedType(), 1);
    ASSERT_NE(d->getStatusLabel(), nullptr);
    EXPECT_EQ(d->getStatusLabel()->getString(), txt(1161));
    EXPECT_FALSE(d->getResearchButton()->isEnabled());
}

TEST_F(SoldiersInstituteDialogTest, SpeedUpAndCancelGoThroughTheirBoxes) {
    enterHome();
    SoldiersInstituteDialog* d = open();
    ASSERT_NE(d, nullptr);
    tap(d->getResearchButton());
    waitSent(1026, 1);
    settle();
    driver->step(30);

    // The cancel box names the share given back; its cancel sends nothing.
    tap(named("SoldiersInstituteCancel"));
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(box()->getMessageLabel()->getString(),
              LanguageManager::formatText(txt(490), {TableConstant::getInstance()->getNumById(52)}));
    // False presses the box's cancel, so the research goes on and is still there for the speed-up
    // below.
    pressBox(false);
    settle();
    EXPECT_EQ(sent(1025), 0u);

    // The speed-up box asks the price of the time left.
    driver->advance(0.6);
    tap(named("SoldiersInstituteSpeedUp"));
    ASSERT_TRUE(box()->isVisible());
    // Read while the box is open, so that the time matches the price shown. The cast drops the
    // part of a second before the price is worked out.
    const float left = dynamic_cast<InstituteResearch*>(BuildingsManager::getInstance()->getCurBuilding())
                           ->getCurCDInsitutingRemainTime();
    EXPECT_EQ(box()->getCostLabel()->getString(),
              fmt::format("{}", gGetRunestoneByTime(static_cast<long long>(left))));
    const int level = SoldiersManager::getInstance()->getSoldierCurLevel(0);
    // Lists have been asked for before this point, so the check after the speed-up counts from
    // here.
    const std::size_t lists = sent(1022);
    pressBox(true);
    waitSent(1024, 1);
    settle();
    EXPECT_EQ(SoldiersManager::getInstance()->getSoldierCurLevel(0), level + 1);
    waitSent(1022, lists + 1);  // the next frame asks the institute again
    settle();
    EXPECT_EQ(d->getResearchType(), -1);

    // A second research, of the next type, cancelled: the share back, no research any more.
    resource("gold", 6000);
    // resource changes the server's amount and this line the client's. Both must start from the
    // same gold, or the comparison at the end would fail whatever the cancel gives back.
    FinancesManager::getInstance()->setResouceNum(eFinancesGold, 6000);
    tap(d->getTypeCells()[1]);
    driver->step(30);
    tap(d->getResearchButton());
    // The first research already counted as one, so this waits for the second.
    waitSent(1026, 2);
    settle();
    driver->step(30);
    tap(named("SoldiersInstituteCancel"));
    pressBox(true);
    waitSent(1025, 1);
    settle();
    EXPECT_EQ(lastSent(1025)["type"].asInt(), 1);
    EXPECT_EQ(d->getResearchType(), -1);
    const Json::Value world = server->call("world_player", {{"name", "mayor"}});
    EXPECT_EQ(finance(eFinancesGold), world["resources"]["gold"].asInt());
}

TEST_F(SoldiersInstituteDialogTest, ATypeAtItsMaximumLevelHasNoResearch) {
    enterHome();
    const int top = SoldiersManager::getInstance()->getSoldierMaxLevelByType(0);
    ASSERT_GT(top, 1);
    // Set after enterHome has loaded the player and before the dialog opens, because the dialog
    // picks its controls by the level it finds.
    SoldiersManager::getInstance()->setSoldierCurLevel(0, top);
    SoldiersInstituteDialog* d = open();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getSelectedType(), 0);
    EXPECT_EQ(textOf("SoldiersInstituteMaxLevel"), txt(1222));
    // At the top level the button is not merely disabled but never made, so both the getter and
    // the search by name give null.
    EXPECT_EQ(d->getResearchButton(), nullptr);
    EXPECT_EQ(named("SoldiersInstituteResearch"), nullptr);
}

using SoldiersInfoDialogTest = SoldiersInstituteDialogTest;

TEST_F(SoldiersInfoDialogTest, TheSheetsFormatsAndItsWayBackToTheInstitute) {
    enterHome();
    SoldiersDetailsInfo* row = SoldiersManager::getInstance()->getSoldierInfo(
        0, SoldiersManager::getInstance()->getSoldierCurLevel(0));
    ASSERT_NE(row, nullptr);
    // row points at the manager's own entry, not a copy, so these values reach the sheet. They are
    // set before it opens because its labels are checked too.
    row->hp = 123.9f;
    row->attackInterval = 0.8f;
    row->speed = 2;
    row->hobbyType = -1;
    row->attackMode = 7;
    SoldiersInstituteDialog* d = open();
    ASSERT_NE(d, nullptr);
    tap(named("SoldiersInstituteInfo"));
    auto* sheet = current<SoldiersInfoDialog>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getReturnType(), eSoldiersInfoReturnInstitute);
    struct Case {
        int row;
        std::string shown;
    };
    // 123.9 is cut to 123, not rounded. An interval of 0.8 is shown as a rate, 1 / 0.8 = 1.25, and
    // the speed 2 gets two decimals. The type -1 has its own text, and the mode 7 falls back to
    // dashes.
    for (const Case& c :
         {Case{1, "123"}, Case{7, "1.25"}, Case{8, "2.00"}, Case{5, txt(492)}, Case{6, "--"}}) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(sheet->rowValue(c.row), c.shown);
        engine::Node* strip = named(fmt::format("SoldiersInfoRow{}", c.row));
        ASSERT_NE(strip, nullptr);
        // The rows share this name for their value labels, so the search has to start at the row's
        // strip and not at the home scene.
        auto* value = dynamic_cast<engine::LabelTTF*>(driver->findByName("SoldiersInfoValue", strip));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->getString(), c.shown);
    }
    // An interval of 0 has no rate, so dashes stand in for the division. The change shows at once
    // because rowValue reads the entry on each call.
    row->attackInterval = 0;
    EXPECT_EQ(sheet->rowValue(7), "--");
    driver->step(30);
    tap(named("SoldiersInfoReturn"));
    driver->step(30);
    EXPECT_NE(current<SoldiersInstituteDialog>(), nullptr);
}

TEST_F(SoldiersInfoDialogTest, BackToABarracksAsksItsListAgain) {
    enterHome();
    use(barracks);
    auto* product = current<SoldierProductDialog>();
    ASSERT_NE(product, nullptr);
    tap(named("SoldierProductInfo0"));
    auto* sheet = current<SoldiersInfoDialog>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getReturnType(), eSoldiersInfoReturnBarracks);
    driver->step(30);

    // Another building selected: the return button does nothing.
    BuildingsManager* buildings = BuildingsManager::getInstance();
    Building* b = buildings->getBuildingByBuildId(barracks);
    // The sheet was opened from the barracks; with the institute selected, the return must neither
    // ask for a list nor close the sheet.
    buildings->setCurBuilding(buildings->getBuildingByBuildId(institute));
    const std::size_t lists = sent(1022);
    tap(named("SoldiersInfoReturn"));
    settle();
    EXPECT_EQ(sent(1022), lists);
    EXPECT_EQ(current<SoldiersInfoDialog>(), sheet);

    // The way back has to work for a barracks that is producing as well as for an idle one.
    for (BuildingStatus status : {eBuildingStatus_Product, eBuildingStatus_normal}) {
        SCOPED_TRACE(static_cast<int>(status));
        buildings->setCurBuilding(b);
        b->setBuildingStatus(status, false);
        driver->advance(0.6);
        // Taken anew in each pass, since the pass before has already added a request.
        const std::size_t before = sent(1022);
        tap(named("SoldiersInfoReturn"));
        waitSent(1022, before + 1);
        settle();
        driver->step(30);
        auto* back = current<SoldierProductDialog>();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->_nBarracksId, barracks);
        // The first pass ends in the product dialog, so the sheet is opened again to give the
        // second pass a return button to tap. The last pass needs no sheet.
        if (status == eBuildingStatus_Product) {
            tap(named("SoldierProductInfo0"));
            ASSERT_NE(current<SoldiersInfoDialog>(), nullptr);
            driver->step(30);
        }
    }
}

}  // namespace
}  // namespace troops
