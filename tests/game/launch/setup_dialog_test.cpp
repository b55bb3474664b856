// The battle set-up dialog's line-up rules, saves and page-and-mode table, and the raid rival
// panel, over the home scene of the development server's player.

#include "LaunchFixture.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/TeachManager.h"
#include "engine/LabelTTF.h"
#include "engine/ScrollView.h"

namespace launch {
namespace {

// Adds what the set-up dialog tests share: reading the notices on screen, tapping list items
// through the driver, setting up the player's army on the server, and waiting for a save reply by
// comparing a count taken before the action with the dialog's current one.
class SetupDialogTest : public LaunchTest {
  protected:
    // Collects the text of each notice still in the node tree. A notice stays in the result until
    // its label is removed, so a test that expects the same text twice has to remove the first one
    // in between.
    std::vector<std::string> notices() const {
        std::vector<std::string> out;
        for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
            out.push_back(static_cast<NoticeLabel*>(n)->getString());
        return out;
    }
    bool hasNotice(int text) const {
        const auto all = notices();
        return std::find(all.begin(), all.end(), dialogkit::text(text)) != all.end();
    }
    // A tap once touches are on: the scene's own periodic requests turn them off while unanswered.
    void tap(engine::Node* item) {
        // Waits first, because a tap made while touches are off would be lost and the test would
        // then fail on a missing effect.
        ASSERT_TRUE(touchesOn());
        // Taps the middle of the item: half its size in its own coordinates, turned into world
        // coordinates, so the list's scroll position and the frame's place are taken into account.
        // An item of 80 by 60 is tapped at its own (40, 30).
        driver->tap(item->convertToWorldSpace(
            engine::Vec2(item->getContentSize().width / 2, item->getContentSize().height / 2)));
    }
    // Sets the server's army of the player (level 1), read by the home entry's army list.
    void giveArmy(long long uid, const std::vector<int>& types) {
        // Works on a copy of the whole world: the rows of other players are kept, the player's own
        // are replaced by the given types, and the world is loaded back. Call it before enterHome,
        // since the dialog's soldier list comes from what the entry reads.
        Json::Value world = server->call("snapshot")["world"];
        Json::Value kept(Json::arrayValue);
        for (const auto& r : world["soldiers"])
            if (r["uid"].asInt64() != uid) kept.append(r);
        for (int t : types)
            kept.append(json("{\"uid\": " + std::to_string(uid) + ", \"type\": " + std::to_string(t) +
                             ", \"level\": 1, \"count\": 4, \"research_until\": null}"));
        world["soldiers"] = kept;
        server->call("load", {{"world", world}});
    }
    // The save reply is handled: its first step always sets the HUD's fight value.
    bool saveHandled() const { return dialog && dialog->getAnsweredSaves() > saves; }
    // Call this before the button that saves. It notes the number of replies handled so far, and
    // saveHandled() turns true once that number has grown; noted afterwards, a quick reply could
    // already be included and the wait would not end.
    void expectSave(HomeBattleConfigDialog* d) {
        dialog = d;
        saves = d->getAnsweredSaves();
    }
    // A plain pointer that keeps nothing alive, so the dialog must outlive the wait.
    HomeBattleConfigDialog* dialog = nullptr;
    int saves = 0;
};

// Main camp level 7 gives 1 + (7 - 1) / 2 = 4 heroes for three slots, the smallest number at which
// one hero is left over. The full line-up, the free slot and the question about an empty slot can
// all be shown with it.
TEST_F(SetupDialogTest, HeroLineupRulesAndTheConfirmation) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}, 7));
    ASSERT_NO_FATAL_FAILURE(enterHome(4));
    HomeBattleConfigDialog* d = openSetup(eNoneBattleConfig);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getHeroItems().size(), 4u);
    // Reads the live line-up on each call, so it shows what the last tap did.
    auto slotId = [](int k) {
        return BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().heroes[k].id;
    };
    const long long fourth = HerosManager::getInstance()->getOwnHeroInfo()[3]->id;
    // The first three heroes fill the slots on entry, so the fourth is the one without a marker.
    EXPECT_FALSE(d->getHeroMarkers()[3]->isVisible());
    EXPECT_TRUE(d->getHeroMarkers()[0]->isVisible());

    // All slots full: a new hero gives notice 3517; a chosen one leaves its slot.
    ASSERT_NO_FATAL_FAILURE(tap(d->getHeroItems()[3]));
    EXPECT_TRUE(hasNotice(3517));
    ASSERT_NO_FATAL_FAILURE(tap(d->getHeroItems()[0]));
    // A slot is emptied by setting its id to 0; the heroes behind it do not move up.
    EXPECT_EQ(slotId(0), 0);
    EXPECT_FALSE(d->getHeroMarkers()[0]->isVisible());
    // A free slot takes the next tapped hero; its slot view comes once the icon has flown in.
    d->touchScrollViewListItem(d->getHeroItems()[3], eWidgetTouchBegan);
    EXPECT_EQ(slotId(0), 0) << "only a finished tap counts";
    ASSERT_NO_FATAL_FAILURE(tap(d->getHeroItems()[3]));
    EXPECT_EQ(slotId(0), fourth);
    EXPECT_TRUE(d->getHeroMarkers()[3]->isVisible());
    // The slot's view is the node that takes the removing tap, and it is missing while the icon is
    // still flying, so it is waited for before use.
    ASSERT_TRUE(stepUntil([&] { return driver->findByName("BattleConfigHeroSlot", d->getHeroSlots()[0]); }));
    // Tapping it while a slot is free removes it again (no second copy).
    d->onFightHeroOrSoldierButton(driver->findByName("BattleConfigHeroSlot", d->getHeroSlots()[0]));
    EXPECT_EQ(slotId(0), 0);

    // One empty slot with four heroes owned: the box asks first, and cancel saves nothing.
    d->onNextButton(nullptr);
    EXPECT_EQ(InfoBoxManager::pCommonDialog->getMessageLabel()->getString(), dialogkit::text(3523));
    EXPECT_EQ(InfoBoxManager::pCommonDialog->getTitleLabel()->getString(), dialogkit::text(3525));
    d->onInfoBoxButtonClick(eInfoBoxButtonCancel);
    // The flush makes sure that a save sent by the cancel would have arrived before the list is
    // checked.
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_TRUE(received(2003).empty());
    d->onInfoBoxButtonClick(eInfoBoxButtonOk);
    ASSERT_TRUE(stepUntil([&] { return d->getPage() == 2; }));
    ASSERT_EQ(received(2003).size(), 1u);
    const Json::Value setting = received(2003)[0]["message"]["setting"];
    // The list keeps the slot positions: the emptied first slot goes out as 0 and the second hero
    // stays at index 1.
    ASSERT_EQ(setting.size(), 3u) << "three ids, the empty slot as 0";
    EXPECT_EQ(setting[0].asInt64(), 0);
    EXPECT_EQ(setting[1].asInt64(), slotId(1));
}

// Main camp level 5 gives exactly three heroes, so no owned hero is left over once the slots are
// full. That is the difference from the test above, where four were owned and the box asked.
TEST_F(SetupDialogTest, NoHeroGivesNotice1221AndThreeOwnedHeroesSaveAtOnce) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}, 5));
    ASSERT_NO_FATAL_FAILURE(enterHome(3));
    HomeBattleConfigDialog* d = openSetup(eNoneBattleConfig);
    ASSERT_NE(d, nullptr);
    // A slot whose hero is not among the owned ones is left as it is, line-up included.
    auto& slots = BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().heroes;
    // Kept so the real hero can be put back; otherwise slot 2 could not be emptied by the loop
    // below.
    const long long kept = slots[2].id;
    slots[2].id = 987654;
    d->removeBattleHeroByIndex(2);
    EXPECT_EQ(slots[2].id, 987654);
    slots[2].id = kept;
    // With all three slots at 0 the next button must stop at the notice and send no save.
    for (int k = 0; k < 3; ++k) d->removeBattleHeroByIndex(k);
    d->onNextButton(nullptr);
    EXPECT_TRUE(hasNotice(1221));
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_TRUE(received(2003).empty());
    // One hero of three owned: no question, the save goes out.
    ASSERT_NO_FATAL_FAILURE(tap(d->getHeroItems()[1]));
    d->onNextButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return d->getPage() == 2; }));
    ASSERT_EQ(received(2003).size(), 1u);
    const Json::Value setting = received(2003)[0]["message"]["setting"];
    EXPECT_EQ(setting.size(), 3u);
    // The tapped hero takes the first free slot, so its id is at index 0, and the list still has
    // three entries although one hero was chosen.
    EXPECT_EQ(setting[0].asInt64(), HerosManager::getInstance()->getOwnHeroInfo()[1]->id);
}

// Seven types for six slots, so that one tap has to be refused. The army is set before the home
// entry, which is what brings it to the client.
TEST_F(SetupDialogTest, SoldierLineupTakesSixTypesOnceAndSavesOnlyRealTypes) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}));
    giveArmy(uids[0], {0, 1, 2, 3, 4, 5, 6});
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    // enterHome does not wait for the army list, and the dialog's seven items depend on it.
    ASSERT_TRUE(stepUntil(
        [&] { return BattleConfigurationManager::getInstance()->getNewSoldiersMessage().size() == 7; }));
    HomeBattleConfigDialog* d = openSetup(eNoneBattleConfig);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->getSoldierItems().size(), 7u);
    d->onNextButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return d->getPage() == 2; }));
    // Tapped out of order on purpose: slot 0 gets type 5 and slots 1 to 5 get types 0 to 4. The
    // saved list can then be told from one that was sorted by type.
    for (int i : {5, 0, 1, 2, 3, 4}) ASSERT_NO_FATAL_FAILURE(tap(d->getSoldierItems()[i]));
    EXPECT_FALSE(hasNotice(3518));
    ASSERT_NO_FATAL_FAILURE(tap(d->getSoldierItems()[6]));
    EXPECT_TRUE(hasNotice(3518)) << "a seventh type";
    // The old 3518 notice has to go, or the second check for the same text would pass without a
    // new one. Removing nodes here does not disturb the loop, which runs over a list already
    // collected.
    for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
        n->removeFromParent();
    // The slot views come once the icons have flown in; a chosen type leaves by its slot.
    ASSERT_TRUE(
        stepUntil([&] { return driver->findByName("BattleConfigSoldierSlot", d->getSoldierSlots()[5]); }));
    // Slot 5 holds type 4, the last one tapped. With it gone there is a free slot, so the refusal
    // of type 5 below can only come from its being chosen already in slot 0.
    d->onFightHeroOrSoldierButton(driver->findByName("BattleConfigSoldierSlot", d->getSoldierSlots()[5]));
    ASSERT_NO_FATAL_FAILURE(tap(d->getSoldierItems()[5]));
    EXPECT_TRUE(hasNotice(3518)) << "a type already chosen";
    // Type 4 has left the line-up, and the marker in the list has to follow.
    EXPECT_FALSE(d->getSoldierMarkers()[4]->isVisible());
    expectSave(d);
    d->onNextButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return saveHandled(); }));
    ASSERT_EQ(received(2004).size(), 1u);
    const Json::Value setting = received(2004)[0]["message"]["setting"];
    // Five entries, not six: the empty slot is left out. The hero save can write an empty slot as
    // 0, but here 0 is a real soldier type.
    EXPECT_EQ(setting, json("[5, 0, 1, 2, 3]"));

    // With no soldier chosen the save carries an empty list, and mode 0 launches nothing.
    for (int k = 4; k >= 0; --k)
        d->onFightHeroOrSoldierButton(driver->findByName("BattleConfigSoldierSlot", d->getSoldierSlots()[k]));
    // Taken anew, because the count from the first save has already been passed.
    expectSave(d);
    d->onNextButton(nullptr);
    ASSERT_TRUE(stepUntil([&] { return saveHandled(); }));
    ASSERT_EQ(received(2004).size(), 2u);
    // The comparison also covers the JSON type: an empty array is expected, and null would not be
    // equal to it.
    EXPECT_EQ(received(2004)[1]["message"]["setting"], Json::Value(Json::arrayValue));
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    // Both soldier saves were answered on page 2, yet no launch request follows in this mode.
    EXPECT_EQ(launchCmds(), (std::vector<int>{2003, 2004, 2004}));
}

enum Action { kNext, kReturn, kClose };

// One row of the table: the mode, the page and the button pressed there, then the dialog and page
// that must follow.
struct PageModeCase {
    int mode;
    int page;  // where the action is taken
    Action action;
    std::string dialog;  // current dialog afterwards ("" none)
    // 0 means that the set-up dialog is no longer showing, and the page is then not checked.
    int pageAfter;
};

// Walks the three buttons through pages and modes on one home scene. Return on page 2 goes back to
// page 1; on page 1 it leads to the dialog that belongs to the mode, or stays put when there is
// none. Close brings back a dialog in the world boss row alone.
TEST_F(SetupDialogTest, PageAndModeTable) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}));
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    std::vector<Dialog*> refreshed;
    HomeBattleLaunch::setLevelDialogRefresh([&](Dialog* level) { refreshed.push_back(level); });
    const std::string setup = kHomeBattleConfigDialogName;
    const std::vector<PageModeCase> cases = {
        {ePveBattleConfig, 1, kNext, setup, 2},
        {ePveBattleConfig, 2, kReturn, setup, 1},
        {ePveBattleConfig, 1, kReturn, kPVEInfoDialogName, 0},
        {eWorldBossBattleConfig, 1, kReturn, kWorldBossNameDialog, 0},
        {ePvpBattleConfig, 1, kReturn, kHomePvpBattleConfigDialogName, 0},
        {eNoneBattleConfig, 1, kReturn, setup, 1},
        {eWorldBossBattleConfig, 2, kClose, kWorldBossNameDialog, 0},
        {ePveBattleConfig, 1, kClose, "", 0},
        {ePvpBattleConfig, 2, kClose, "", 0},
    };
    for (const PageModeCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " page " << c.page << " action " << c.action);
        refreshed.clear();
        // Clears away the dialog of the row before, and the step lets the scene finish that before
        // the set-up dialog is opened again.
        home->hideDialogWithNoDelay();
        driver->step();
        HomeBattleConfigDialog* d = openSetup(c.mode);
        ASSERT_NE(d, nullptr);
        // Return and close can take the dialog off the scene, while its save count and page are
        // still read afterwards. The reference keeps it alive until the end of the row.
        engine::RefPtr<HomeBattleConfigDialog> keep(d);
        if (c.page == 2) {
            d->onNextButton(nullptr);
            ASSERT_TRUE(stepUntil([&] { return d->getPage() == 2; }));
        }
        // Noted after page 2 has been reached, so that the hero save made on the way there is not
        // taken for the save of the action itself.
        expectSave(d);
        if (c.action == kNext) d->onNextButton(nullptr);
        if (c.action == kReturn) d->onReturnButton(nullptr);
        if (c.action == kClose) d->onCloseButton(nullptr);
        // Waited for in every row: return and close save the line-up too, not just next.
        ASSERT_TRUE(stepUntil([&] { return saveHandled(); }));
        ASSERT_TRUE(stepUntil([&] { return curDialog() == c.dialog; })) << curDialog();
        if (c.pageAfter) {
            EXPECT_EQ(d->getPage(), c.pageAfter);
        }
        // The level dialog is refreshed once when return brings it back, and in no other row.
        EXPECT_EQ(refreshed.size(), c.dialog == kPVEInfoDialogName ? 1u : 0u);
        if (c.dialog == kHomePvpBattleConfigDialogName) {
            auto* panel = dynamic_cast<HomePvpBattleConfigDialog*>(home->getCurDialog());
            ASSERT_NE(panel, nullptr);
            EXPECT_NE(panel->getContent(), nullptr) << "rebuilt before it is shown";
        }
    }
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    // No row presses start on page 2, so the two saves are the only launch commands that may
    // appear.
    for (int cmd : launchCmds()) EXPECT_TRUE(cmd == 2003 || cmd == 2004) << cmd;
}

// One hero and one soldier type make index 0 valid in each list, and index 1 or -1 already out of
// range.
TEST_F(SetupDialogTest, TutorialRectanglesAndListSwitches) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}));
    giveArmy(uids[0], {0});
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    HomeBattleConfigDialog* d = openSetup(eNoneBattleConfig);
    ASSERT_NE(d, nullptr);
    struct RectCase {
        int posType, n;
        engine::Node* node;  // null: an empty rectangle
    };
    const RectCase cases[] = {
        {HomeBattleConfigDialog::kPosHeroList, 0, d->getHeroItems()[0]},
        {HomeBattleConfigDialog::kPosHeroList, 1, nullptr},
        {HomeBattleConfigDialog::kPosSoldierList, 0, d->getSoldierItems()[0]},
        {HomeBattleConfigDialog::kPosSoldierList, -1, nullptr},
        {HomeBattleConfigDialog::kPosDialogButton, HomeBattleConfigDialog::kButStart, d->getStartButton()},
        {HomeBattleConfigDialog::kPosDialogButton, HomeBattleConfigDialog::kButNext, d->getNextButton()},
        {HomeBattleConfigDialog::kPosDialogButton, 8, nullptr},
        {13, 0, nullptr},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.posType << " " << c.n);
        // Starts as a non-empty rectangle, so a call that leaves it untouched for an unknown
        // position fails against the expected empty one.
        engine::Rect r(1, 1, 1, 1);
        d->getButtonRect(c.posType, r, c.n);
        const engine::Rect want = c.node ? TeachManager::getNodeWorldRect(c.node) : engine::Rect();
        EXPECT_EQ(r.origin.x, want.origin.x);
        EXPECT_EQ(r.size.width, want.size.width);
        EXPECT_EQ(r.size.height, want.size.height);
        if (c.node) {
            // Without this, the comparison would also pass if both rectangles were empty.
            EXPECT_GT(r.size.width, 0);
        }
    }
    auto* heroes = dynamic_cast<engine::ScrollView*>(driver->findByName("BattleConfigHeroList", d));
    auto* soldiers = dynamic_cast<engine::ScrollView*>(driver->findByName("BattleConfigSoldierList", d));
    ASSERT_TRUE(heroes && soldiers);
    d->setScrollviewEnable(HomeBattleConfigDialog::kPosHeroList, false);
    // An unknown list type must leave both lists alone, as the two checks below show.
    d->setScrollviewEnable(13, false);
    EXPECT_FALSE(heroes->isTouchEnabled());
    EXPECT_TRUE(soldiers->isTouchEnabled());
    // The switches are set the other way round, which shows that each list is turned on and off by
    // itself.
    d->setScrollviewEnable(HomeBattleConfigDialog::kPosSoldierList, false);
    d->setScrollviewEnable(HomeBattleConfigDialog::kPosHeroList, true);
    EXPECT_TRUE(heroes->isTouchEnabled());
    EXPECT_FALSE(soldiers->isTouchEnabled());
}

TEST_F(SetupDialogTest, RivalPanelCoolDownFindButtonAndRebuild) {
    ASSERT_NO_FATAL_FAILURE(connectAs({"mayor"}));
    ASSERT_NO_FATAL_FAILURE(enterHome(1));
    BattleConfigurationManager* config = BattleConfigurationManager::getInstance();
    config->getRivalDetail().guildName = "";
    config->getRivalDetail().nickName = "Rival";
    auto* panel =
        dynamic_cast<HomePvpBattleConfigDialog*>(home->getDialogByName(kHomePvpBattleConfigDialogName));
    ASSERT_NE(panel, nullptr);
    // The expected number of troop items is heroes plus soldiers, plus one if the icon is not -1.
    // The second row gives 1 + 2 + 1 = 4, so icon 0 counts as a real one; the first gives 2 + 0 =
    // 2.
    struct TroopCase {
        int heroes, soldiers, icon;
        std::size_t items;
    };
    for (const TroopCase& c : {TroopCase{2, 0, -1, 2}, TroopCase{1, 2, 0, 4}, TroopCase{0, 1, 3, 2}}) {
        sBattleConfigurationInfo& enemy = config->getEnemyBattleConfigurationInfo();
        enemy.heroes.assign(static_cast<std::size_t>(c.heroes), sPrewarHeroInfo{7, 0, 1, 1});
        enemy.soldiers.assign(static_cast<std::size_t>(c.soldiers), sPrewarSoldiersInfo{0, 1, 3, "", 0});
        enemy.icon = c.icon;
        // The panel is filled again for each row and must drop its old items first: the second row
        // has to end with 4, not 2 + 4.
        panel->initPvpBattleConfigUi();
        EXPECT_EQ(driver->findAll([](engine::Node* n) { return n->getName() == "RivalTroop"; }, panel).size(),
                  c.items);
    }
    home->showDialog(kHomePvpBattleConfigDialogName);
    driver->step();
    // Built once more while it is on screen. The counts below would double if the rows, the
    // cool-down label or the find button of the earlier build were left behind.
    panel->initPvpBattleConfigUi();
    EXPECT_EQ(driver->findAll([](engine::Node* n) { return n->getName() == "RivalRow"; }, panel).size(), 8u);
    EXPECT_EQ(driver->findAll([](engine::Node* n) { return n->getName() == "RivalCoolDown"; }, panel).size(),
              1u);
    EXPECT_EQ(driver->findAll([](engine::Node* n) { return n->getName() == "RivalFind"; }, panel).size(), 1u);
    auto values = driver->findAll([](engine::Node* n) { return n->getName() == "RivalValue"; }, panel);
    // Asserted because values[1] is read next.
    ASSERT_EQ(values.size(), 8u);
    EXPECT_EQ(static_cast<engine::LabelTTF*>(values[1])->getString(), dialogkit::text(492));

    // The time is in milliseconds and shown in whole seconds, rounded down: 12999 gives "12S".
    // Starting just under 13 seconds leaves nearly a second for the frame to use up without
    // changing the text.
    config->setFindRivalCDRollBackTime(12999);
    driver->step();
    EXPECT_EQ(panel->getCoolDownLabel()->getString(), "12S");
    EXPECT_FALSE(panel->getFindButton()->isEnabled());
    // Called directly, past the disabled button, so the handler itself has to refuse while the
    // cool-down runs.
    panel->toTouchFindRival(nullptr);
    config->setFindRivalCDRollBackTime(-1);
    driver->step();
    EXPECT_TRUE(panel->getFindButton()->isEnabled());
    // With the cool-down below 0 the same call sends the search and starts the cool-down again.
    panel->toTouchFindRival(nullptr);
    // Constant 36 is in seconds and the cool-down in milliseconds, so a table value of 60 would
    // give 60000. It is read before another frame is stepped, while it still has its full length.
    EXPECT_FLOAT_EQ(config->getFindRivalCDRollBackTime(),
                    static_cast<float>(TableConstant::getInstance()->getNumById(36)) * 1000.0f);
    ASSERT_NO_FATAL_FAILURE(flushRequests());
    EXPECT_EQ(received(CMD_FIND_RIVAL).size(), 1u) << "only the search outside the cool-down";
}

}  // namespace
}  // namespace launch
