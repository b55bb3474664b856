// The army dialog against the development server, driven through the army camp's use button.

#include <gtest/gtest.h>

#include "ArmyFixture.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"

using army::ArmyTest;

namespace {
// The value is 2147483655, above the largest signed 32-bit number. An id cut to 32 bits anywhere
// between client and server would come back as -2147483641 and miss the comparisons below.
constexpr long long kBig = (1LL << 31) + 7;
using Tabs = std::vector<int>;
}  // namespace

using ArmyDialogTest = ArmyTest;

TEST_F(ArmyDialogTest, WithoutAnArmyTheNoArmyTabsShowTheRecommendedList) {
    // The member list names lupa but not mayor, the player, so the army exists on the server while
    // the player belongs to none.
    standUp("wolves", list({member("lupa", 2)}));
    openArmyDialog();
    EXPECT_EQ(shownTabs(), (Tabs{0, 1, 2, 3}));
    EXPECT_EQ(selectedTab(), 0);
    ArmyPanelJoin* join = dialog()->getJoinPanel();
    ASSERT_EQ(join->getListRows().size(), 1u);
    EXPECT_TRUE(join->isVisible());
    // Opening without an own army asks for 1097 and 1080 once apiece. A second request for either
    // would mean the dialog loads itself twice.
    EXPECT_EQ(sent(1097), 1u);
    EXPECT_EQ(sent(1080), 1u);
    tap(dialog()->getCloseButton());
    driver->step(60);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(ArmyDialogTest, TheRoleChoosesTheTabSet) {
    // Role 0 has no tab 4, while roles 1 and 2 have it. Tab 5, the own army, is the one opened for
    // all three.
    const struct {
        int role;
        Tabs tabs;
    } cases[] = {{0, {2, 3, 5, 6}}, {1, {2, 3, 4, 5, 6}}, {2, {2, 3, 4, 5, 6}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        Json::Value members(Json::arrayValue);
        // With role 2 the player leads the army, so lupa, who also has role 2, is left out and the
        // army keeps a single leader.
        if (c.role != 2) members.append(member("lupa", 2));
        members.append(member("mayor", c.role));
        standUp("wolves", members);
        // The first case opens the home scene and the dialog. Later cases find both still open, so
        // the new army has to reach the client through a tap on tab 5, and the tab set must change
        // in place.
        if (!home)
            openArmyDialog();
        else {
            tapTab(5);
        }
        EXPECT_EQ(shownTabs(), c.tabs);
        EXPECT_EQ(selectedTab(), 5);
        EXPECT_TRUE(dialog()->getMinePanel()->isVisible());
    }
}

TEST_F(ArmyDialogTest, AMemberMissingFromTheListGetsTheMemberTabs) {
    // On the server the player is the leader, which would give five tabs. The forged 1079 answer
    // below has the right army id but an empty player list, so the client cannot find the player's
    // role and must fall back to the four tabs of a plain member.
    const long long id = standUp("wolves", list({member("mayor", 2)}));
    Json::Value reply(Json::objectValue);
    reply["cmd"] = 1079;
    reply["result"] = 0;
    reply["parid"] = Json::Int64(id);
    reply["name"] = "wolves";
    reply["players"] = Json::Value(Json::arrayValue);
    // The forged answer has to be in place before the dialog opens, because the tabs follow from
    // the first 1079 answer.
    server->call("reply_mode", {{"cmd", 1079}, {"mode", "message"}, {"message", reply}});
    openArmyDialog();
    EXPECT_EQ(shownTabs(), (Tabs{2, 3, 5, 6}));
    EXPECT_EQ(selectedTab(), 5);
}

TEST_F(ArmyDialogTest, AFailedOrEmptyAnswerLeavesTheDialogClosable) {
    openArmyDialog();
    ASSERT_EQ(dialog()->getJoinPanel()->getListRows().size(), 0u);
    // The pass with 0 forces no failure and covers a plain reopening with no army on the server.
    // The other passes let one named command fail. A pass starts by closing the dialog left by the
    // one before it.
    for (int cmd : {0, 1097, 1080, 1079}) {
        SCOPED_TRACE(cmd);
        // An error result also shows the connection layer's notice box; the player dismisses it.
        if (box()->isVisible()) pressBox(true);
        if (dialog()) {
            tap(dialog()->getCloseButton());
            driver->step(60);
        }
        ASSERT_EQ(dialog(), nullptr);
        // The player gets an army just before the 1079 pass, so the dialog has an army of its own
        // to ask about when it opens.
        if (cmd == 1079) standUp("wolves", list({member("mayor", 2)}));
        // The failure is limited to one answer, so it is used up in its own pass and does not leak
        // into the next one.
        if (cmd) server->call("reply_mode", {{"cmd", cmd}, {"mode", "result"}, {"result", -1}, {"times", 1}});
        home->showDialog(kArmyDialogName);
        settle();
        driver->step(30);
        ASSERT_NE(dialog(), nullptr);
        // A failed answer counts as seen too. Without that the dialog would go on waiting for a
        // reply that has already come.
        EXPECT_TRUE(dialog()->isReplySeen());
    }
    // The last pass leaves its dialog open, perhaps under a notice box, so the box goes first and
    // the close button is tried once more.
    if (box()->isVisible()) pressBox(true);
    tap(dialog()->getCloseButton());
    driver->step(60);
    EXPECT_EQ(dialog(), nullptr);
}

using ArmyPanelJoinTest = ArmyTest;

TEST_F(ArmyPanelJoinTest, ARowShowsTheDetailAndJoiningLeadsToTheOwnArmy) {
    // The third argument overrides fields of the army on the server. The lambda is called on the
    // spot and sets the id to kBig, so the id runs through the list, the detail request and the
    // join at full width.
    const long long id = standUp("wolves", list({member("lupa", 2), member("remo", 0)}), [] {
        Json::Value e(Json::objectValue);
        e["id"] = Json::Int64(kBig);
        return e;
    }());
    openArmyDialog();
    ArmyPanelJoin* join = dialog()->getJoinPanel();
    ASSERT_EQ(join->getListRows().size(), 1u);
    tap(join->getListRows()[0]);
    EXPECT_EQ(lastSent(1079)["parid"].asInt64(), kBig);
    EXPECT_TRUE(join->getDetailPage()->isVisible());
    EXPECT_EQ(join->getDetailRows().size(), 2u);
    // Going back and tapping the same row again shows that the list page still works after a
    // detail has been shown, and the join below then starts from the second visit.
    tap(join->getReturnButton());
    EXPECT_TRUE(join->getListPage()->isVisible());
    tap(join->getListRows()[0]);
    ASSERT_NE(join->getJoinButton(), nullptr);
    EXPECT_TRUE(join->getJoinButton()->isEnabled());
    tap(join->getJoinButton());
    EXPECT_EQ(lastSent(1081)["parid"].asInt64(), kBig);
    EXPECT_EQ(ArmyManager::getInstance()->getArmyId(), kBig);
    // This ties the name mayor on the server to the uid the fixture holds for the player, so the
    // row count below is about the right person.
    EXPECT_EQ(server->call("world_player", {{"name", "mayor"}})["uid"].asInt64(), uid);
    EXPECT_EQ(selectedTab(), 5);
    // Lupa and remo were there before, and the player who has just joined makes three.
    EXPECT_EQ(dialog()->getMinePanel()->getRows().size(), 3u);
    (void)id;
}

TEST_F(ArmyPanelJoinTest, AnApplicationReturnsToTheList) {
    Json::Value extra(Json::objectValue);
    // With open_status 1 a join is an application: the player stays without an army and goes back
    // to the list instead of moving to tab 5.
    extra["open_status"] = 1;
    standUp("asks", list({member("lupa", 2)}), extra);
    openArmyDialog();
    ArmyPanelJoin* join = dialog()->getJoinPanel();
    tap(join->getListRows()[0]);
    tap(join->getJoinButton());
    EXPECT_TRUE(join->getListPage()->isVisible());
    EXPECT_EQ(selectedTab(), 0);
    // The one 1079 comes from tapping the row. The application must not ask for the army's details
    // again.
    EXPECT_EQ(sent(1079), 1u);
}

TEST_F(ArmyPanelJoinTest, TheJoinButtonFollowsRoomStatusHonourAndMembership) {
    openArmyDialog();
    // The member limit is read from table row 114, so the cases sit just below, at and just above
    // it whatever the table holds.
    const int cap = TableConstant::getInstance()->getNumById(114);
    const struct {
        // The fields give the member count, the open status, the honour the army asks for, the
        // honour the player has and the player's army id, where -1 means none. Honour equal to the
        // demand is enough: 50 against 50 passes and 49 fails.
        int members, open;
        long long needs, honour, ownArmy;
        bool enabled;
    } cases[] = {
        {cap - 1, 2, 0, 0, -1, true}, {cap, 2, 0, 0, -1, false}, {cap + 1, 2, 0, 0, -1, false},
        {1, 0, 0, 0, -1, false},      {1, 1, 50, 49, -1, false}, {1, 1, 50, 50, -1, true},
        {1, 2, 0, 0, 9, false},
    };
    for (const auto& c : cases) {
        Json::Value army(Json::objectValue);
        // The cases share id 77, so the data of one case must fully replace that of the case
        // before. The rule is called directly on the managers' data and no server answer is
        // involved.
        army["parid"] = 77;
        army["openStatus"] = c.open;
        army["honor"] = Json::Int64(c.needs);
        army["players"] = Json::Value(Json::arrayValue);
        // Empty objects are enough here, since the number of players is what the rule looks at.
        for (int i = 0; i < c.members; ++i) army["players"].append(Json::Value(Json::objectValue));
        ArmyManager::getInstance()->setArmyInfoByJsonData(army);
        ArmyManager::getInstance()->insertArmyId(c.ownArmy);
        Json::Value profile(Json::objectValue);
        profile["honor"] = Json::Int64(c.honour);
        UserManager::getInstance()->setUserInfoByJson(profile);
        EXPECT_EQ(ArmyPanelJoin::canJoin(*ArmyManager::getInstance()->getArmyInfoById(77)), c.enabled)
            << c.members << " members, open " << c.open << ", needs " << c.needs << ", has " << c.honour;
    }
}

using ArmyPanelMineTest = ArmyTest;

TEST_F(ArmyPanelMineTest, ThePopUpFollowsTheRolesAndChangesCarryTheFullPid) {
    standUp("wolves", list({member("mayor", 2), member("dep", 1), member("mem", 0, kBig), member("m4", 0)}));
    openArmyDialog();
    ArmyPanelMine* mine = dialog()->getMinePanel();
    ASSERT_EQ(mine->getRows().size(), 4u);
    EXPECT_TRUE(mine->getEditButton()->isVisible());
    // The place node appears on the fourth row and is absent on the third, so these two rows pin
    // the border between them.
    EXPECT_NE(driver->findByName("ArmyRowPlace", mine->getRows()[3]), nullptr);
    EXPECT_EQ(driver->findByName("ArmyRowPlace", mine->getRows()[2]), nullptr);
    EXPECT_FALSE(driver->findByName("ArmyRowChange", mine->getRows()[0])->isVisible());
    // Leader: own row hides, deputy demote, member promote; 40 under the first row, 20 under others.
    tap(mine->getRows()[0]);
    // A tap on the own row still moves the selection to the player although the pop-up stays
    // hidden, so a visible pop-up is no test for whether a row is selected.
    EXPECT_FALSE(mine->getEditView()->isVisible());
    EXPECT_EQ(mine->getSelectedPid(), uid);
    tap(mine->getRows()[1]);
    EXPECT_TRUE(mine->getEditView()->isVisible());
    EXPECT_TRUE(mine->getDemoteButton()->isVisible());
    EXPECT_FALSE(mine->getPromoteButton()->isVisible());
    EXPECT_FLOAT_EQ(mine->getEditView()->getPositionY(), mine->getRows()[1]->getPositionY() - 20);
    tap(mine->getRows()[2]);
    EXPECT_TRUE(mine->getPromoteButton()->isVisible());
    EXPECT_EQ(mine->getSelectedPid(), kBig);
    tap(mine->getPromoteButton());
    EXPECT_EQ(lastSent(1085)["pid"].asInt64(), kBig);
    EXPECT_EQ(lastSent(1085)["up"].asInt(), 1);
    // The change makes the dialog ask for the army again, the second 1079 after the one on
    // opening. The panel is fetched anew and its pop-up must be closed by then.
    mine = dialog()->getMinePanel();
    EXPECT_EQ(sent(1079), 2u);
    EXPECT_FALSE(mine->getEditView()->isVisible());
    tap(mine->getRows()[3]);
    tap(mine->getExpelButton());
    pressBox(false);
    EXPECT_EQ(sent(1086), 0u);
    // The row is not tapped again after the refusal, so cancelling the box has to keep both the
    // selection and the pop-up with its expel button.
    tap(mine->getExpelButton());
    pressBox(true);
    EXPECT_EQ(sent(1086), 1u);
    EXPECT_EQ(dialog()->getMinePanel()->getRows().size(), 3u);
}

TEST_F(ArmyPanelMineTest, APlainMemberHasNoPopUpAndNoEditButton) {
    standUp("wolves", list({member("lupa", 2), member("mayor", 0)}));
    openArmyDialog();
    ArmyPanelMine* mine = dialog()->getMinePanel();
    EXPECT_FALSE(mine->getEditButton()->isVisible());
    tap(mine->getRows()[0]);
    EXPECT_FALSE(mine->getEditView()->isVisible());
}

TEST_F(ArmyPanelMineTest, LeavingAsksFirstThenShowsTheNoArmyTabs) {
    standUp("wolves", list({member("lupa", 2), member("mayor", 0)}));
    openArmyDialog();
    // One line is put into the corps chat beforehand. Otherwise the check for an empty chat after
    // leaving would pass without anything having been cleared.
    ChatDetail line;
    ChatManager::getInstance()->getChatListsforCorps().push_back(line);
    tap(dialog()->getMinePanel()->getLeaveButton());
    pressBox(false);
    EXPECT_EQ(sent(1082), 0u);
    tap(dialog()->getMinePanel()->getLeaveButton());
    pressBox(true);
    EXPECT_EQ(sent(1082), 1u);
    EXPECT_EQ(shownTabs(), (Tabs{0, 1, 2, 3}));
    EXPECT_EQ(selectedTab(), 0);
    ArmyPanelCreat* creat = dialog()->getCreatPanel();
    ASSERT_NE(creat, nullptr);
    // After leaving, the creation panel has to stand in creation mode on its intro page, since the
    // player no longer has an army to edit.
    EXPECT_EQ(creat->getMode(), ArmyPanelCreat::eCreat);
    EXPECT_TRUE(creat->getIntroPage()->isVisible());
    EXPECT_EQ(ChatManager::getInstance()->getChatListsSizeforCorps(), 0u);
    EXPECT_EQ(ArmyManager::getInstance()->getArmyId(), -1);
}

using ArmyPanelCreatTest = ArmyTest;

TEST_F(ArmyPanelCreatTest, ACampBelowLevelThreeShowsTheNoticeWithoutNext) {
    openArmyDialog(2);
    tapTab(1);
    ArmyPanelCreat* creat = dialog()->getCreatPanel();
    EXPECT_FALSE(creat->getNextButton()->isVisible());
    EXPECT_TRUE(creat->getCampNotice()->isVisible());
    EXPECT_EQ(creat->getCampNotice()->getString(), txt(994));
}

TEST_F(ArmyPanelCreatTest, FoundingAnArmyTakesThePriceAndOpensTheOwnArmy) {
    openArmyDialog();
    tapTab(1);
    ArmyPanelCreat* creat = dialog()->getCreatPanel();
    tap(creat->getNextButton());
    EXPECT_TRUE(creat->getFormPage()->isVisible());
    // No name has been entered yet, so the form must stop on the client: a notice box appears and
    // no 1078 goes out.
    tap(creat->getConfirmButton());
    EXPECT_EQ(sent(1078), 0u);
    EXPECT_EQ(box()->isVisible(), true);
    pressBox(true);
    // The arrows stop at their ends.
    for (int i = 0; i < 3; ++i) tap(driver->findByName("ArmyOpenLeft", creat));
    EXPECT_EQ(creat->getOpenStatus(), 2);
    for (int i = 0; i < 3; ++i) tap(driver->findByName("ArmyOpenRight", creat));
    EXPECT_EQ(creat->getOpenStatus(), 0);
    tap(driver->findByName("ArmyHonourLeft", creat));
    EXPECT_EQ(creat->getHonourOption(), 116);
    // The option is a table row id. The options start at row 116 and their count stands in row
    // 115, so a count of 4 would make row 119 the last.
    const int last = 115 + TableConstant::getInstance()->getNumById(115);
    for (int i = 0; i < 8; ++i) tap(driver->findByName("ArmyHonourRight", creat));
    EXPECT_EQ(creat->getHonourOption(), last);
    // One step back from the end makes the option last - 1, which tells a value really taken from
    // the arrows apart from one stuck at the end.
    tap(driver->findByName("ArmyHonourLeft", creat));
    // The picker: OK before any click keeps the icon, cancel keeps it, OK takes the clicked one.
    tap(driver->findByName("ArmyCreatIcon", creat));
    EXPECT_TRUE(creat->getPicker()->isVisible());
    // While the picker is open the panel claims touches, so the form beneath does not get them.
    // Once the picker has closed it must let them through again.
    EXPECT_TRUE(creat->touchBegan(nullptr));
    tap(driver->findByName("ArmyIconOk", creat));
    EXPECT_EQ(creat->getIcon(), 1);
    EXPECT_FALSE(creat->touchBegan(nullptr));
    tap(driver->findByName("ArmyCreatIcon", creat));
    tap(driver->findByName("ArmyIconPick4", creat));
    tap(driver->findByName("ArmyIconCancel", creat));
    EXPECT_EQ(creat->getIcon(), 1);
    tap(driver->findByName("ArmyCreatIcon", creat));
    tap(driver->findByName("ArmyIconPick9", creat));
    tap(driver->findByName("ArmyIconOk", creat));
    EXPECT_EQ(creat->getIcon(), 9);
    creat->getNameBox()->setText("bears");
    // The runes are read just before confirming, so the difference afterwards is the founding
    // price alone.
    const int runes = FinancesManager::getInstance()->getResouceNum(3);
    tap(creat->getConfirmButton());
    const Json::Value asked = lastSent(1078);
    EXPECT_EQ(asked["name"].asString(), "bears");
    EXPECT_EQ(asked["icon"].asInt(), 9);
    EXPECT_EQ(asked["openStatus"].asInt(), 0);
    // The message carries the honour number stored in the chosen table row, not the row id the
    // arrows step through.
    EXPECT_EQ(asked["honor"].asInt(), TableConstant::getInstance()->getNumById(last - 1));
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(3),
              runes - TableConstant::getInstance()->getNumById(166));
    EXPECT_EQ(selectedTab(), 5);
    ASSERT_EQ(dialog()->getMinePanel()->getRows().size(), 1u);
    // Editing: the name as a label, text 899, no price, the back button to tab 5; no runes taken.
    tap(dialog()->getMinePanel()->getEditButton());
    EXPECT_EQ(creat->getMode(), ArmyPanelCreat::eEdit);
    EXPECT_TRUE(creat->getNameLabel()->isVisible());
    EXPECT_EQ(creat->getNameLabel()->getString(), "bears");
    EXPECT_FALSE(creat->getNameBox()->isVisible());
    EXPECT_FALSE(creat->getPriceIcon()->isVisible());
    EXPECT_EQ(creat->getConfirmButton()->getLabel()->getString(), txt(899));
    EXPECT_EQ(creat->getIcon(), 9);
    // Editing uses the same command 1078 as founding, so the count goes to two, but the runes must
    // stay as they are read here.
    const int before = FinancesManager::getInstance()->getResouceNum(3);
    tap(creat->getConfirmButton());
    EXPECT_EQ(sent(1078), 2u);
    EXPECT_EQ(FinancesManager::getInstance()->getResouceNum(3), before);
    // Confirming has led back to the own army, so the form is opened once more to leave it by the
    // back button instead.
    tap(dialog()->getMinePanel()->getEditButton());
    tap(creat->getBackButton());
    EXPECT_EQ(selectedTab(), 5);
    EXPECT_TRUE(dialog()->getMinePanel()->isVisible());
}
