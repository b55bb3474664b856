// The army search, the ranking and the applications against the development server.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ArmyFixture.h"
#include "Views/Dialogs/ArmyPanelApplication.h"
#include "Views/Dialogs/ArmyPanelSearch.h"
#include "Views/Dialogs/TopArmyPanel.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using army::ArmyTest;

namespace {
// It is just above the signed 32-bit range. It serves as an army id and, together with kBig + 1,
// as the ids of two applicants.
constexpr long long kBig = (1LL << 31) + 7;

// Direct children alone are counted, and classes derived from T count too. A label nested inside a
// button therefore does not add to the number of labels on a page.
template <class T>
int countOf(engine::Node* parent) {
    int n = 0;
    for (engine::Node* c : parent->getChildren())
        if (dynamic_cast<T*>(c)) ++n;
    return n;
}

// The texts come back in child order, so comparing the whole vector checks the wording and that
// exactly one notice is floating.
std::vector<std::string> noticesIn(engine::Node* parent) {
    std::vector<std::string> out;
    for (engine::Node* c : parent->getChildren())
        if (auto* n = dynamic_cast<NoticeLabel*>(c)) out.push_back(n->getString());
    return out;
}

// A null node and a node that is no sprite both give the placeholder text. A missing arrow then
// fails as a readable mismatch instead of ending the test run.
std::string frameOf(engine::Node* n) {
    auto* s = dynamic_cast<engine::Sprite*>(n);
    return s ? s->getDisplayFrameName() : std::string("(no sprite)");
}

Json::Value applicant(const std::string& name, long long jid) {
    Json::Value a(Json::objectValue);
    a["name"] = name;
    a["jid"] = Json::Int64(jid);
    return a;
}

// The keys use the spelling of the server's world, such as open_status, which differs from
// openStatus in the messages. If a key is given twice, the later value stays.
Json::Value settings(std::initializer_list<std::pair<const char*, Json::Value>> kv) {
    Json::Value e(Json::objectValue);
    for (const auto& [k, v] : kv) e[k] = v;
    return e;
}
}  // namespace

using ArmyPanelSearchTest = ArmyTest;

TEST_F(ArmyPanelSearchTest, ATabChosenTwiceStartsOneFreshPageAndAMissFloatsTheNotice) {
    standUp("wolves", list({member("lupa", 2)}));
    openArmyDialog();
    tapTab(3);
    ArmyPanelSearch* search = dialog()->getSearchPanel();
    ASSERT_NE(search, nullptr);
    // The leftover text marks the old page. After the second tap the box must be empty and there
    // must be one label, one edit box and one menu, which shows that the page was replaced and not
    // built on top of the first.
    search->getNameBox()->setText("left over");
    tapTab(3);
    engine::Node* page = search->getSearchPage();
    EXPECT_EQ(countOf<engine::LabelTTF>(page), 1);
    EXPECT_EQ(countOf<engine::EditBox>(page), 1);
    EXPECT_EQ(countOf<engine::Menu>(page), 1);
    EXPECT_EQ(search->getNameBox()->getText(), "");
    // The army is called wolves, so wolf is only the start of a name. The server reports a miss
    // for it, which floats text 875 over the panel and must not open the notice box as well.
    search->getNameBox()->setText("wolf");
    tap(search->getSearchButton());
    EXPECT_EQ(lastSent(1091)["name"].asString(), "wolf");
    EXPECT_EQ(noticesIn(search->getBackground()), std::vector<std::string>{txt(875)});
    EXPECT_FALSE(box()->isVisible());
    EXPECT_TRUE(search->getSearchPage()->isVisible());
    EXPECT_FALSE(search->getResultPage()->isVisible());
}

TEST_F(ArmyPanelSearchTest, TheOwnArmyFoundCannotBeJoined) {
    standUp("wolves", list({member("mayor", 2), member("remo", 0)}));
    openArmyDialog();
    tapTab(3);
    ArmyPanelSearch* search = dialog()->getSearchPanel();
    search->getNameBox()->setText("wolves");
    tap(search->getSearchButton());
    ASSERT_TRUE(search->getResultPage()->isVisible());
    EXPECT_TRUE(search->getReturnButton()->isVisible());
    EXPECT_EQ(search->getDetailRows().size(), 2u);
    // The button is present but disabled for the player's own army, so both facts are checked: it
    // must exist, and it must not be enabled.
    ASSERT_NE(search->getJoinButton(), nullptr);
    EXPECT_FALSE(search->getJoinButton()->isEnabled());
    tap(search->getReturnButton());
    EXPECT_TRUE(search->getSearchPage()->isVisible());
}

TEST_F(ArmyPanelSearchTest, AnApplicationReturnsToTheSearchAndAJoinOpensTheOwnArmy) {
    // Bears takes applications and has an id above 32 bits, while wolves below keeps the default
    // settings, under which a join succeeds at once. One search panel is taken through both
    // outcomes.
    const long long byApplication = standUp("bears", list({member("ursa", 2)}),
                                            settings({{"open_status", 1}, {"id", Json::Int64(kBig)}}));
    const long long open = standUp("wolves", list({member("lupa", 2)}));
    openArmyDialog();
    tapTab(3);
    ArmyPanelSearch* search = dialog()->getSearchPanel();
    search->getNameBox()->setText("bears");
    tap(search->getSearchButton());
    EXPECT_EQ(search->getFoundArmyId(), byApplication);
    ASSERT_TRUE(search->getJoinButton()->isEnabled());
    tap(search->getJoinButton());
    EXPECT_EQ(lastSent(1081)["parid"].asInt64(), kBig);
    // An application leaves the player without an army, so the panel returns to the search page,
    // hides the way back and keeps the tabs for players with no army.
    EXPECT_TRUE(search->getSearchPage()->isVisible());
    EXPECT_FALSE(search->getResultPage()->isVisible());
    EXPECT_FALSE(search->getReturnButton()->isVisible());
    EXPECT_EQ(shownTabs(), (std::vector<int>{0, 1, 2, 3}));
    search->getNameBox()->setText("wolves");
    tap(search->getSearchButton());
    tap(search->getJoinButton());
    // This join takes effect at once: the client holds the id of wolves, and the dialog moves on
    // to tab 5.
    EXPECT_EQ(ArmyManager::getInstance()->getArmyId(), open);
    EXPECT_EQ(selectedTab(), 5);
    EXPECT_TRUE(dialog()->getMinePanel()->isVisible());
}

using TopArmyPanelTest = ArmyTest;

TEST_F(TopArmyPanelTest, AnEmptyRankingKeepsItsMargin) {
    Json::Value empty(Json::objectValue);
    empty["cmd"] = 1090;
    empty["result"] = 0;
    empty["parties"] = Json::Value(Json::arrayValue);
    // The ranking is forged as a valid answer with no armies, so this covers an empty list and not
    // a failed request.
    server->call("reply_mode", {{"cmd", 1090}, {"mode", "message"}, {"message", empty}});
    openArmyDialog();
    tapTab(2);
    TopArmyPanel* top = dialog()->getTopPanel();
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(top->getListRows().empty());
    // With no rows the content is still 14 high. Together with the offset of 586 this makes 600,
    // so the short content sits at the top of the view and does not drop to the bottom.
    EXPECT_FLOAT_EQ(top->getListView()->getContentSize().height, 14);
    EXPECT_FLOAT_EQ(top->getListView()->getContentOffset().y, 586);
}

TEST_F(TopArmyPanelTest, RowsGoByHonourWithTheirChangeSinceTheLastRanking) {
    const char* names[] = {"ants", "bees", "cats", "dogs"};
    std::vector<long long> ids;
    // The armies get 100, 90, 80 and 70 honour, so the first ranking has the order of the names
    // array. Their leaders have different names, since the army name is part of the member name.
    for (int i = 0; i < 4; ++i)
        ids.push_back(standUp(names[i], list({member(std::string(names[i]) + "1", 2)}),
                              settings({{"honor", 100 - 10 * i}})));
    openArmyDialog();
    // This first ranking sets the places that the next one is compared with, so it has to come
    // before dogs gains honour.
    tapTab(2);
    // dogs climbs from fourth to first; the others fall one place each.
    standUp("dogs", list({member("dogs1", 2)}), settings({{"honor", 500}, {"id", Json::Int64(ids[3])}}));
    tapTab(2);
    TopArmyPanel* top = dialog()->getTopPanel();
    const auto& rows = top->getListRows();
    ASSERT_EQ(rows.size(), 4u);
    // The change is the old place minus the new one: dogs goes from 4 to 1 and shows 3, ants goes
    // from 1 to 2 and shows -1. A climb is red and a fall is green.
    const struct {
        const char* name;
        const char* arrow;
        std::string change;
        engine::Color3B colour;
    } want[] = {{"dogs", "icon/icon_045.png", "3", engine::Color3B(255, 0, 0)},
                {"ants", "icon/icon_040.png", "-1", engine::Color3B(0, 255, 0)},
                {"bees", "icon/icon_040.png", "-1", engine::Color3B(0, 255, 0)},
                {"cats", "icon/icon_040.png", "-1", engine::Color3B(0, 255, 0)}};
    // The running top edge starts at the content height. Rows are placed by their centre, so with
    // a height of 300 and a first row of 100 the centre is at 250 and the next row starts at 200.
    float top_y = top->getListView()->getContentSize().height;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        auto* name = dynamic_cast<engine::LabelTTF*>(rows[i]->getChildByName("ArmyTopName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getString(), want[i].name);
        EXPECT_EQ(frameOf(rows[i]->getChildByName("ArmyTopArrow")), want[i].arrow);
        auto* change = dynamic_cast<engine::LabelTTF*>(rows[i]->getChildByName("ArmyTopChange"));
        ASSERT_NE(change, nullptr);
        EXPECT_EQ(change->getString(), want[i].change);
        EXPECT_EQ(change->getColor(), want[i].colour);
        // Stacked from the top without gaps; the first row is the taller picture.
        const float h = rows[i]->getContentSize().height;
        EXPECT_FLOAT_EQ(rows[i]->getPosition().y, top_y - h / 2);
        top_y -= h;
    }
    EXPECT_GT(rows[0]->getContentSize().height, rows[1]->getContentSize().height);
    EXPECT_EQ(frameOf(rows[0]), "frame/frame_140.png");
    // Nothing has moved since the second ranking, so the first row loses its change label and gets
    // a different arrow. The change is measured against the last ranking and not against the first
    // one.
    tapTab(2);
    EXPECT_EQ(top->getListRows()[0]->getChildByName("ArmyTopChange"), nullptr);
    EXPECT_EQ(frameOf(top->getListRows()[0]->getChildByName("ArmyTopArrow")), "icon/icon_041.png");
}

TEST_F(TopArmyPanelTest, TheTabAgainLeavesTheDetailAndAnApplicationHidesTheWayBack) {
    const long long id = standUp("bears", list({member("ursa", 2)}),
                                 settings({{"open_status", 1}, {"id", Json::Int64(kBig)}}));
    openArmyDialog();
    tapTab(2);
    TopArmyPanel* top = dialog()->getTopPanel();
    ASSERT_EQ(top->getListRows().size(), 1u);
    tap(top->getListRows()[0]);
    EXPECT_EQ(lastSent(1079)["parid"].asInt64(), id);
    EXPECT_TRUE(top->getDetailPage()->isVisible());
    EXPECT_TRUE(top->getReturnButton()->isVisible());
    // The detail page is open at this point. Choosing the same tab again must ask for the ranking
    // a second time and bring back the list.
    tapTab(2);
    EXPECT_EQ(sent(1090), 2u);
    EXPECT_TRUE(top->getListPage()->isVisible());
    EXPECT_FALSE(top->getDetailPage()->isVisible());
    tap(top->getListRows()[0]);
    ASSERT_TRUE(top->getJoinButton()->isEnabled());
    tap(top->getJoinButton());
    EXPECT_EQ(lastSent(1081)["parid"].asInt64(), kBig);
    // Unlike the join and search panels, this one stays on the detail page after an application
    // and takes the return button away. Tapping the tab again is then the way back to the list.
    EXPECT_TRUE(top->getDetailPage()->isVisible());
    EXPECT_FALSE(top->getReturnButton()->isVisible());
    tapTab(2);
    EXPECT_TRUE(top->getListPage()->isVisible());
}

using ArmyPanelApplicationTest = ArmyTest;

TEST_F(ArmyPanelApplicationTest, AcceptingOrRefusingRemovesTheRowByItsFullJid) {
    standUp("wolves", list({member("mayor", 1), member("lupa", 2)}),
            settings({{"applicants", [] {
                           Json::Value a(Json::arrayValue);
                           // Both applicants have ids above 32 bits. The decision has to carry the
                           // full jid, and only the row with that jid may go.
                           a.append(applicant("remo", kBig));
                           a.append(applicant("romo", kBig + 1));
                           return a;
                       }()}}));
    openArmyDialog();
    tapTab(4);
    ArmyPanelApplication* apps = dialog()->getApplicationPanel();
    ASSERT_NE(apps, nullptr);
    ASSERT_EQ(apps->getRows().size(), 2u);
    const struct {
        const char* button;
        long long jid;
        int decision;
    } steps[] = {{"ArmyApplicationAccept", kBig, 1}, {"ArmyApplicationRefuse", kBig + 1, 0}};
    std::size_t left = 2;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.button);
        engine::Node* menu = nullptr;
        // The buttons are not direct children of the row. The loop finds the child that holds the
        // wanted button, and the tap then goes to the button inside it.
        for (engine::Node* c : apps->getRows()[0]->getChildren())
            if (c->getChildByName(s.button)) menu = c;
        ASSERT_NE(menu, nullptr);
        tap(menu->getChildByName(s.button));
        const Json::Value asked = lastSent(1084);
        EXPECT_EQ(asked["jid"].asInt64(), s.jid);
        EXPECT_EQ(asked["decision"].asInt(), s.decision);
        // The first row is used in both steps: once remo has been accepted, romo moves up into his
        // place. The expected count goes from 2 to 1 and then to 0.
        EXPECT_EQ(apps->getRows().size(), --left);
    }
    EXPECT_EQ(apps->getApplicationCount(), 0);
}

TEST_F(ArmyPanelApplicationTest, ARefusedDecisionKeepsTheRowAndAsksTheListAgain) {
    const int cap = TableConstant::getInstance()->getNumById(114);
    Json::Value members = list({member("mayor", 2)});
    // The leader and the cap - 1 members added here fill the army exactly. With a limit of 3 these
    // would be the mayor, m1 and m2. The server then has no room for the applicant and refuses the
    // decision.
    for (int i = 1; i < cap; ++i) members.append(member(fmt::format("m{}", i), 0));
    Json::Value applicants(Json::arrayValue);
    applicants.append(applicant("remo", 5));
    standUp("wolves", members, settings({{"applicants", applicants}}));
    openArmyDialog();
    tapTab(4);
    ArmyPanelApplication* apps = dialog()->getApplicationPanel();
    ASSERT_EQ(apps->getRows().size(), 1u);
    // The count is taken after the tab has loaded its list, so the one extra request below can
    // only come from the refused decision.
    const std::size_t asked = sent(1083);
    engine::Node* accept = nullptr;
    for (engine::Node* c : apps->getRows()[0]->getChildren())
        if (engine::Node* b = c->getChildByName("ArmyApplicationAccept")) accept = b;
    tap(accept);
    EXPECT_EQ(sent(1083), asked + 1);
    EXPECT_EQ(apps->getRows().size(), 1u);
    // The manager's list is checked as well as the row, because a row kept on screen with its data
    // already gone would vanish on the next refresh.
    EXPECT_EQ(ArmyManager::getInstance()->getArmyApplicationList().size(), 1u);
    if (box()->isVisible()) pressBox(true);
}
