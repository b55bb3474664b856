// The battle reports, the losses notice and the ranking over the development server: the real home
// scene entered on the server's city, the lists asked as the HUD asks them and answered by the
// scene's own dispatch, the reports written into the server's world.

#include <algorithm>
#include <string>
#include <vector>

#include "../homescene/ServerCityFixture.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/RankingManager.h"
#include "Tables/TableRegistry.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBattleReportDialog.h"
#include "Views/Dialogs/HomeRankingDialog.h"
#include "Views/Dialogs/HomeResurgenceDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/TeachManager.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using test_support::centreOf;

namespace {

// Walks the tree depth first and lists a node before its own descendants. The root itself is not
// tested, a match is still searched for further matches inside it, and a null root gives an empty
// list.
std::vector<engine::Node*> named(engine::Node* root, const std::string& name) {
    std::vector<engine::Node*> out;
    if (!root) return out;
    for (engine::Node* c : root->getChildren()) {
        if (c->getName() == name) out.push_back(c);
        for (engine::Node* d : named(c, name)) out.push_back(d);
    }
    return out;
}

// Sorts the matches by tag, so that index i in a test means the i-th row whatever order the panel
// holds its children in. Tags have to differ, as std::sort leaves equal ones in no set order.
std::vector<engine::Node*> rows(engine::Node* panel, const char* name) {
    std::vector<engine::Node*> out = named(panel, name);
    std::sort(out.begin(), out.end(),
              [](engine::Node* a, engine::Node* b) { return a->getTag() < b->getTag(); });
    return out;
}

// Gives an empty string for a null node or one that is not a sprite, so a comparison with a frame
// name then fails instead of crashing.
std::string frameOf(engine::Node* n) {
    auto* s = dynamic_cast<engine::Sprite*>(n);
    return s ? s->getDisplayFrameName() : "";
}

// Takes the first match in tree order. Null means that no such node exists or that it is no
// LabelTTF, and the ranking tests compare with null to state that a label is absent.
engine::LabelTTF* labelNamed(engine::Node* root, const std::string& name) {
    auto all = named(root, name);
    return all.empty() ? nullptr : dynamic_cast<engine::LabelTTF*>(all.front());
}

bool sameColour(const engine::Color3B& a, const engine::Color3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

class ReportScreensTest : public homescene::ServerCityTest {
  protected:
    // The base SetUp has to come first, because the calls below go through `server`. The player's
    // uid is read here since the report rows are addressed by uid and not by account name.
    void SetUp() override {
        ServerCityTest::SetUp();
        // The login scene loads these sheets ahead of the home screen.
        for (const char* sheet :
             {"newHeroHeadIconsSmall1.plist", "newSoldierHeadIconsSmall1.plist", "newHomeUI1.plist"})
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        me = server->call("world_player", {{"name", "mayor"}})["uid"].asInt64();
        Json::Value set(Json::objectValue);
        set["nick"] = "Mayor";
        set["honor"] = 100;
        server->call("world_player", {{"name", "mayor"}, {"set", set}});
    }
    // Makes the account, then finds the player by the uid from the reply to set nick and honour.
    // The uid is returned because report rows, armies and guards refer to a player by it.
    long long rival(const std::string& account, const std::string& nick, int honor = 200) {
        const long long uid = server->call("world_account", {{"name", account}})["uid"].asInt64();
        Json::Value set(Json::objectValue);
        set["nick"] = nick;
        set["honor"] = honor;
        server->call("world_player", {{"uid", Json::Int64(uid)}, {"set", set}});
        return uid;
    }
    // Report rows written into the world as raids leave them.
    void putReports(const std::vector<Json::Value>& reports) {
        // Reads the whole world, appends the rows and loads it back, so what earlier calls wrote
        // stays in place. The tests do this before enterHome. A failing ASSERT leaves only this
        // helper, not the test that called it.
        Json::Value world = server->call("snapshot")["world"];
        for (const Json::Value& r : reports) world["reports"].append(r);
        ASSERT_TRUE(server->call("load", {{"world", world}})["ok"].asBool());
    }
    // Builds a row owned by `uid` with `other` as the opponent. Kind 0 lands in the defence list
    // and kind 1 in the attack list. The defaults describe a won fight with one star, no support
    // (use_icon -1) and, for defence, an open revenge. Soldiers and heroes are JSON kept as text,
    // not nested arrays.
    static Json::Value report(long long id, long long uid, int kind, long long other) {
        Json::Value r(Json::objectValue);
        r["id"] = Json::Int64(id);
        r["uid"] = Json::Int64(uid);
        r["kind"] = kind;
        r["other"] = Json::Int64(other);
        r["at"] = 0;
        r["star"] = 1;
        r["status"] = 1;
        r["revenge"] = kind == 0 ? 1 : 0;
        r["use_icon"] = -1;
        r["soldiers"] = "[]";
        r["heroes"] = "[]";
        return r;
    }
    // The HUD's chain: both lists asked, answered by the scene, the dialog shown on the defence tab.
    HomeBattleReportDialog* openReports() {
        // Type 0 asks for the defence list and type 1 for the attack list. Both replies have to be
        // handled before the dialog is shown, hence settle() ahead of showDialog().
        for (int type : {0, 1}) {
            ZQSocketManager::getInstance()->AddCmd(2011)->AddParam("type", type);
            ZQSocketManager::getInstance()->SendCommand(home, &HomeScene::responseEvent, false);
        }
        settle();
        home->showDialog(kHomeBattleReportDialogName);
        // The cast gives null when the dialog is missing or of another class. The helper still
        // returns it, and the tests assert on the pointer before using it.
        auto* d = dynamic_cast<HomeBattleReportDialog*>(home->getDialogByName(kHomeBattleReportDialogName));
        if (d) d->InHomeBattleReportDialog();
        driver->step(30);
        return d;
    }
    // The uid of the account "mayor", filled in by SetUp and used as the owner of the report rows.
    long long me = 0;
};

class HomeBattleReportDialogTest : public ReportScreensTest {};
class HomeResurgenceDialogTest : public ReportScreensTest {};

TEST_F(HomeBattleReportDialogTest, RowsShowWhatEachReportHolds) {
    const long long bob = rival("bob", "Bob");
    // Four heroes on purpose: the row is expected to draw three of them, which shows the limit on
    // hero icons.
    const char* fourHeroes =
        R"([{"heroType":0,"heroLevel":3,"heroQuality":1},{"heroType":1,"heroLevel":1,"heroQuality":2},)"
        R"({"heroType":2,"heroLevel":1,"heroQuality":1},{"heroType":3,"heroLevel":1,"heroQuality":1}])";
    auto soldiers = [](int n) {
        // Builds the JSON text for n equal soldier entries, with a comma before each one but the
        // first. For n = 0 the result is "[]", the same as a report without soldiers.
        std::string s = "[";
        for (int j = 0; j < n; ++j)
            s += (j ? "," : "") + std::string(R"({"soldierType":0,"soldierLevel":1,"soldierCount":4})");
        return s + "]";
    };
    // The first six fields go into the report row, the last three say what the dialog has to draw
    // for it.
    struct Case {
        const char* heroes;
        int soldierEntries;
        int useIcon;
        int star;
        int status;
        int revenge;
        int heroIcons;
        int soldierIcons;
        const char* revengeNode;  // the control at the revenge place, "" none
    };
    // The second case goes over both limits: 4 heroes give 3 icons and 7 soldier entries give 6.
    // The revenge values 0, 1 and 2 each have their own control, and the 7 in the last case shows
    // that another value draws none.
    const Case cases[] = {
        {"[]", 0, -1, 0, 0, 0, 0, 0, "ReportNoRevenge"},
        {fourHeroes, 7, 3, 3, 1, 1, 3, 6, "ReportRevenge"},
        {R"([{"heroType":0,"heroLevel":2,"heroQuality":1}])", 6, -1, 2, 1, 2, 1, 6, "ReportRevenged"},
        {"[]", 1, 5, 1, 0, 7, 0, 1, ""},
    };
    std::vector<Json::Value> put;
    long long id = 100;
    for (const Case& c : cases) {
        // The cases get ids 100, 99, 98 and 97, so the newest-first list puts case 0 in row 0 and
        // cases[i] can be compared with row i.
        Json::Value r = report(id--, me, 0, bob);  // higher ids first: the list comes newest first
        r["heroes"] = c.heroes;
        r["soldiers"] = soldiers(c.soldierEntries);
        r["use_icon"] = c.useIcon;
        r["star"] = c.star;
        r["status"] = c.status;
        r["revenge"] = c.revenge;
        put.push_back(r);
    }
    putReports(put);
    // Bob fights in an army: its icon stands for the support in defence reports.
    Json::Value world = server->call("snapshot")["world"];
    // An army takes two records: the army itself and a member row that ties Bob's uid to army_id
    // 1. The snapshot above was taken after putReports, so loading it back keeps the reports.
    Json::Value army(Json::objectValue), member(Json::objectValue);
    army["id"] = 1;
    army["name"] = "Wolves";
    army["icon"] = 3;
    army["leader"] = Json::Int64(bob);
    army["created_at"] = 0;
    world["armies"].append(army);
    member["uid"] = Json::Int64(bob);
    member["army_id"] = 1;
    world["army_members"].append(member);
    ASSERT_TRUE(server->call("load", {{"world", world}})["ok"].asBool());
    enterHome();
    HomeBattleReportDialog* d = openReports();
    ASSERT_NE(d, nullptr);
    const auto defence = rows(d->getDefendPanel(), "ReportRow");
    // Has to be an ASSERT, since the loop below uses the row index to read from `cases`.
    ASSERT_EQ(defence.size(), std::size(cases));
    for (std::size_t i = 0; i < defence.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        engine::Node* row = defence[i];
        EXPECT_EQ(labelNamed(row, "ReportName")->getString(), "Bob");
        EXPECT_EQ(labelNamed(row, "ReportPartyName")->getString(), "Wolves");
        EXPECT_EQ(named(row, "ReportPartyIcon").size(), 1u);
        EXPECT_EQ(named(row, "ReportHero").size(), static_cast<std::size_t>(c.heroIcons));
        EXPECT_EQ(named(row, "ReportSoldier").size(), static_cast<std::size_t>(c.soldierIcons));
        auto support = named(row, "ReportSupport");
        // A support icon exists only when use_icon is not -1. The ASSERT also guards the access to
        // support[0].
        ASSERT_EQ(support.size(), c.useIcon == -1 ? 0u : 1u);
        if (!support.empty()) {
            // The place follows the number of soldier entries in the report, not the icons drawn.
            // With 7 entries x is 204 + 364 = 568 although only 6 icons are shown; with 1 entry it
            // is 256.
            EXPECT_FLOAT_EQ(support[0]->getPosition().x, 204 + 52.0f * c.soldierEntries);
        }
        int lit = 0;
        // Other ReportStar nodes may show a different frame, so only those with the lit frame are
        // counted. For a report with star 0 the count has to stay 0.
        for (engine::Node* s : named(row, "ReportStar")) lit += frameOf(s) == "icon/icon_007.png";
        EXPECT_EQ(lit, c.star);
        engine::LabelTTF* result = labelNamed(row, "ReportResult");
        // Status 0 is a defeat in the defence list, with text 644 in red. Status 1 takes text 643
        // in green.
        EXPECT_EQ(result->getString(), txt(c.status == 0 ? 644 : 643));
        EXPECT_TRUE(sameColour(result->getColor(),
                               c.status == 0 ? engine::Color3B(173, 41, 12) : engine::Color3B(97, 141, 38)));
        // The three controls exclude each other: the one named by the case is there once and the
        // others not at all. An empty name equals none of them, so the last case requires all
        // three to be absent.
        for (const char* control : {"ReportNoRevenge", "ReportRevenge", "ReportRevenged"})
            EXPECT_EQ(named(row, control).size(), std::string(control) == c.revengeNode ? 1u : 0u) << control;
    }
    // The defence tab is chosen on opening and both views start at their top.
    EXPECT_TRUE(d->getDefendView()->isVisible());
    EXPECT_FALSE(d->getAttackView()->isVisible());
    // The tab of the list on show is the disabled one, so the other tab is the one that can be
    // tapped.
    EXPECT_FALSE(d->getDefendTab()->isEnabled());
    EXPECT_TRUE(d->getAttackTab()->isEnabled());
    // The offset is that of the content's lower edge, so the top is reached at view height minus
    // content height. A view of 400 over a content of 1000 would start at -600.
    for (ScrollView* v : {d->getDefendView(), d->getAttackView()})
        EXPECT_FLOAT_EQ(v->getContentOffset().y, v->getViewSize().height - v->getContentSize().height);
}

TEST_F(HomeBattleReportDialogTest, AttackListHasItsOwnTextsAndNoRevenge) {
    const long long bob = rival("bob", "Bob");
    // Kind 1 makes this an attack by the player. Id 2 is above id 1, so the lost fight comes first
    // in the list and is attack[0] below.
    Json::Value lost = report(2, me, 1, bob);
    lost["status"] = 0;
    lost["use_icon"] = 4;  // army support, but the player has no army record: no icon
    // An open revenge is set to show that the attack list ignores it. In the defence list the same
    // value would draw a ReportRevenge button.
    lost["revenge"] = 1;
    Json::Value won = report(1, me, 1, bob);
    putReports({lost, won});
    enterHome();
    HomeBattleReportDialog* d = openReports();
    ASSERT_NE(d, nullptr);
    // Empty defence list: an empty panel over the full content height.
    EXPECT_TRUE(rows(d->getDefendPanel(), "ReportRow").empty());
    // With no rows the content does not shrink to nothing but keeps the list height.
    EXPECT_FLOAT_EQ(d->getDefendView()->getContentSize().height, HomeBattleReportDialog::kListHeight);
    tap(d->getAttackTab());
    EXPECT_TRUE(d->getAttackView()->isVisible());
    EXPECT_FALSE(d->getDefendView()->isVisible());
    const auto attack = rows(d->getAttackPanel(), "ReportRow");
    ASSERT_EQ(attack.size(), 2u);
    // The attack list has its own pair of texts: 648 for the defeat with status 0 and 647 for the
    // victory, whose status 1 comes from report().
    EXPECT_EQ(labelNamed(attack[0], "ReportResult")->getString(), txt(648));
    EXPECT_EQ(labelNamed(attack[1], "ReportResult")->getString(), txt(647));
    for (engine::Node* row : attack) {
        EXPECT_TRUE(named(row, "ReportSupport").empty());
        for (const char* control : {"ReportNoRevenge", "ReportRevenge", "ReportRevenged"})
            EXPECT_TRUE(named(row, control).empty()) << control;
    }
}

// Follows one tap through two requests. Command 2012 carries the report id to the server first.
// Only when that has been answered, and the player has agreed to a question if one is asked, does
// 2007 go out for the rival.
TEST_F(HomeBattleReportDialogTest, RevengeAsksTheServerThenTheRival) {
    const long long bob = rival("bob", "Bob");
    putReports({report(7, me, 0, bob)});
    enterHome();
    // A user state of 1 brings up a question before the attack; `confirm` picks the button tapped
    // in it. With state 0 no box is expected, so `confirm` has no effect there.
    struct Case {
        int userState;
        bool confirm;
        bool sent;
    };
    for (const Case c : {Case{0, false, true}, Case{1, false, false}, Case{1, true, true}}) {
        // Gives the traces 0, 10 and 11, so a failure names both the state and the answer.
        SCOPED_TRACE(c.userState * 10 + c.confirm);
        // The server's record grows over the three rounds, so each round compares with the count
        // at its own start.
        const std::size_t before = server->received(2007).size();
        Json::Value state(Json::objectValue);
        state["status"] = c.userState;
        // The state and the cleared report id are set before the tap. Without the reset to 0, the
        // id 7 kept by the first round would still be there when the cancelled round expects 0.
        UserManager::getInstance()->setUserStateData(state);
        BattleConfigurationManager::getInstance()->setRevengeReportId(0);
        HomeBattleReportDialog* d = openReports();
        ASSERT_NE(d, nullptr);
        auto buttons = named(d->getDefendPanel(), "ReportRevenge");
        ASSERT_EQ(buttons.size(), 1u);
        tap(buttons[0]);
        settle();
        // The first request goes out in all three rounds, even in the one where the player then
        // cancels.
        ASSERT_EQ(server->received(2012).back()["message"]["id"].asInt64(), 7);
        if (c.userState == 1) {
            ASSERT_TRUE(box()->isVisible());
            EXPECT_EQ(box()->getMessageLabel()->getString(), txt(650));
            driver->step(30);
            // The cast gives both branches the common type engine::Node*, which the conditional
            // operator needs when the two buttons have different classes.
            tap(c.confirm ? static_cast<engine::Node*>(box()->getOkButton()) : box()->getCancelButton());
            settle();
        }
        const auto asked = server->received(2007);
        // A confirmed revenge adds exactly one 2007, a cancelled one leaves the count as it was.
        ASSERT_EQ(asked.size(), before + (c.sent ? 1 : 0));
        if (!c.sent) {
            EXPECT_EQ(BattleConfigurationManager::getInstance()->getRevengeReportId(), 0);
        } else {
            // The request is marked with type 1 and names the report, not the rival's uid. The
            // manager keeps the same report id for later.
            EXPECT_EQ(asked.back()["message"]["type"].asInt(), 1);
            EXPECT_EQ(asked.back()["message"]["id"].asInt64(), 7);
            EXPECT_EQ(BattleConfigurationManager::getInstance()->getRevengeReportId(), 7);
            // The scene goes on to the rival's line-up: the raid panel names the attacker.
            EXPECT_TRUE(stepUntil(
                [&] { return BattleConfigurationManager::getInstance()->getRivalDetail().id == bob; }));
        }
        // The dialog is closed and given frames and time to go before the next round opens it
        // again on the same scene.
        home->hideDialog();
        driver->step(40);
        driver->advance(1.0);
    }
}

TEST_F(HomeBattleReportDialogTest, RefusedOrStaleRevengeSendsNothingMore) {
    const long long bob = rival("bob", "Bob");
    putReports({report(7, me, 0, bob)});
    // A guard row with status 3 on Bob makes the server refuse the revenge. It is loaded before
    // the home scene is entered and after the report was written, so both are in the world.
    Json::Value guard(Json::objectValue);
    Json::Value world = server->call("snapshot")["world"];
    guard["uid"] = Json::Int64(bob);
    guard["status"] = 3;
    world["raid_guards"].append(guard);
    ASSERT_TRUE(server->call("load", {{"world", world}})["ok"].asBool());
    enterHome();
    HomeBattleReportDialog* d = openReports();
    ASSERT_NE(d, nullptr);
    auto buttons = named(d->getDefendPanel(), "ReportRevenge");
    ASSERT_EQ(buttons.size(), 1u);
    tap(buttons[0]);
    settle();
    // The refusal ends the chain after the first request: 2012 was received once and no 2007
    // follows it.
    ASSERT_EQ(server->received(2012).size(), 1u);
    EXPECT_TRUE(server->received(2007).empty());
    // The central reaction tells the guard's text.
    EXPECT_TRUE(box()->isVisible());
    // A row no longer in the list: the manager's list emptied under the dialog.
    Json::Value none(Json::objectValue);
    none["type"] = 0;
    none["report"] = Json::Value(Json::arrayValue);
    // The reply-shaped value with an empty array clears the manager's defence list, while the
    // dialog still holds the button built from the old one.
    BattleReportManager::getInstance()->setByJsonDataInDefendList(none);
    // The handler gets the old button directly. It finds no report for that row any more, so the
    // count of 2012 has to stay at the 1 from before.
    d->onRecruitButtonDown(buttons[0]);
    settle();
    EXPECT_EQ(server->received(2012).size(), 1u);
}

TEST_F(HomeResurgenceDialogTest, ShowsTheChangesWhileAway) {
    enterHome();
    // The dialog is fetched by name and filled by hand, so this test depends on neither a losses
    // reply nor the dialog being the current one.
    auto* d = dynamic_cast<HomeResurgenceDialog*>(home->getDialogByName(kHomeResurgenceDialogName));
    ASSERT_NE(d, nullptr);
    Json::Value reply(Json::objectValue);
    reply["gold"] = -1200;
    reply["magicCrystal"] = 15;
    // Five thousand million does not fit in 32 bits, so the label is right only if the value is
    // read and printed as a 64-bit number.
    reply["honor"] = Json::Int64(5000000000LL);
    d->setResurgenceInfo(reply);  // no "crystal"
    // The colour follows the sign: red for a loss, black for zero and the light tone for a gain.
    // The missing "crystal" counts as zero and is therefore black.
    const engine::Color3B red(255, 0, 0), black(0, 0, 0), light(254, 237, 191);
    const struct {
        engine::LabelTTF* label;
        const char* text;
        engine::Color3B colour;
    } cases[] = {{d->getGoldLabel(), "-1200", red},
                 {d->getCrystalLabel(), "0", black},
                 {d->getMagicLabel(), "15", light},
                 {d->getHonorLabel(), "5000000000", light}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.label->getString(), c.text);
        EXPECT_TRUE(sameColour(c.label->getColor(), c.colour)) << c.text;
    }
}

// Here the dialog is not filled by the test: the losses stored in the world have to bring it up by
// themselves after the home scene is entered.
TEST_F(HomeResurgenceDialogTest, FollowsTheLossesReplyAndAsksTheHint) {
    const long long bob = rival("bob", "Bob");
    Json::Value world = server->call("snapshot")["world"];
    // The row uses the key "magic", while the value passed to setResurgenceInfo in the test above
    // uses "magicCrystal". Only the gold is compared below.
    Json::Value away(Json::objectValue);
    away["uid"] = Json::Int64(me);
    away["gold"] = -300;
    away["crystal"] = 0;
    away["magic"] = -20;
    away["honor"] = -20;
    world["away_changes"].append(away);
    ASSERT_TRUE(server->call("load", {{"world", world}})["ok"].asBool());
    // putReports takes a new snapshot, so the away row loaded just above is kept along with the
    // report.
    putReports({report(3, me, 0, bob)});
    enterHome();
    ASSERT_TRUE(stepUntil([&] { return curDialog() == kHomeResurgenceDialogName; }));
    auto* d = dynamic_cast<HomeResurgenceDialog*>(home->getCurDialog());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->getGoldLabel()->getString(), "-300");
    // Looks through all the received 2013 messages and not just the last, as others may come
    // before or after the one with type 1 and status 0.
    ASSERT_TRUE(stepUntil([&] {
        for (const Json::Value& m : server->received(2013))
            if (m["message"]["type"].asInt() == 1 && m["message"]["status"].asInt() == 0) return true;
        return false;
    }));
    settle();
    // The settle() before this lets the reply be handled; the hint flag is read only after that.
    EXPECT_TRUE(BattleReportManager::getInstance()->getisShowHint());
    driver->step(30);
    tap(driver->findByName("ResurgenceOk"));
    EXPECT_TRUE(stepUntil([&] { return curDialog().empty(); }));
}

// Feeds the ranking dialog with lists of a chosen length. The server is told to answer 1057 with a
// made-up message, so no world with that many players is needed, yet the request and the scene's
// dispatch are the real ones.
class HomeRankingDialogTest : public ReportScreensTest {
  protected:
    // n players named P1..Pn by falling honour, the player among them as "Mayor" at place `own`.
    HomeRankingDialog* openRanking(int n, int own) {
        Json::Value reply(Json::objectValue);
        reply["players"] = Json::Value(Json::arrayValue);
        for (int k = 1; k <= n; ++k) {
            Json::Value p(Json::objectValue);
            p["pid"] = k;
            // The place k starts at 1, so an `own` of 0 leaves the player out. The own entry
            // differs from the others only by its name.
            p["name"] = k == own ? "Mayor" : "P" + std::to_string(k);
            // Odd places belong to an army and even ones do not, so neighbouring rows show both
            // forms.
            p["partyName"] = k % 2 ? "Wolves" : "";
            p["partyIcon"] = k % 2 ? 2 : 0;
            // Honour stands in for the place: 1000 - k can be turned back into k, which is what
            // shown() does.
            p["honor"] = 1000 - k;
            p["pvpCount"] = k;
            p["winRate"] = 0.57;
            p["ranking"] = k;
            // Place 2 fell by 3, place 3 rose by 2 and the rest did not move, which gives one row
            // for each kind of change icon.
            p["rankingChange"] = k == 2 ? -3 : k == 3 ? 2 : 0;
            reply["players"].append(p);
        }
        reply["cmd"] = 1057;
        reply["result"] = 0;
        // The answer has to be set before the command is sent, otherwise the server would reply
        // from its own world.
        server->call("reply_mode", {{"cmd", 1057}, {"mode", "message"}, {"message", reply}});
        ZQSocketManager::getInstance()->AddCmd(1057);
        ZQSocketManager::getInstance()->SendCommand(home, &HomeScene::responseEvent, false);
        settle();
        home->showDialog(kHomeRankingDialogName);
        driver->step(30);
        return dynamic_cast<HomeRankingDialog*>(home->getCurDialog());
    }
    // The ranking each strip shows: 0 for a blank strip.
    static std::vector<int> shown(HomeRankingDialog* d) {
        // Reads the place back from the honour label: 989 gives 11. A separator has no such label
        // and counts as 0, a value no real place can have.
        std::vector<int> out;
        for (engine::Node* row : rows(d->getListPanel(), "RankRow")) {
            engine::LabelTTF* honour = labelNamed(row, "RankHonor");
            out.push_back(honour ? 1000 - std::stoi(honour->getString()) : 0);
        }
        return out;
    }
};

TEST_F(HomeRankingDialogTest, ListsTheTopAndTheTail) {
    enterHome();
    // Builds the same sequence by rule: a blank strip follows place 10 when there are more than 10
    // players and place 50 when there are more than 50. So 30 players take 31 strips and 52
    // players take 54.
    auto expected = [](int players) {
        std::vector<int> out;
        for (int k = 1; k <= std::min(players, 10); ++k) out.push_back(k);
        if (players > 10) out.push_back(0);
        for (int k = 11; k <= std::min(players, 50); ++k) out.push_back(k);
        if (players > 50) out.push_back(0);
        for (int k = 51; k <= players; ++k) out.push_back(k);
        return out;
    };
    // The lengths cover an empty list, one below the first separator, one between the two, and the
    // start of the tail with 51, 52 and 57 players.
    for (int players : {0, 5, 30, 51, 52, 57}) {
        SCOPED_TRACE(players);
        HomeRankingDialog* d = openRanking(players, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(shown(d), expected(players));
        ScrollView* v = d->getListView();
        EXPECT_FLOAT_EQ(v->getContentOffset().y, v->getViewSize().height - v->getContentSize().height);
        const auto strips = rows(d->getListPanel(), "RankRow");
        // The empty list has no strips to index, so the medal and number checks are left out for
        // it.
        if (players >= 5) {
            const struct {
                const char* frame;
                float scale;
            } medals[] = {{"icon/icon_042.png", 1}, {"icon/icon_044.png", 0.9f}, {"icon/icon_043.png", 0.8f}};
            for (int i = 0; i < 3; ++i) {
                auto medal = named(strips[static_cast<std::size_t>(i)], "RankMedal");
                ASSERT_EQ(medal.size(), 1u);
                EXPECT_EQ(frameOf(medal[0]), medals[i].frame);
                EXPECT_FLOAT_EQ(medal[0]->getScale(), medals[i].scale);
            }
            // The first place without a medal, 4, shows its number instead.
            auto number = named(strips[3], "RankNumber");
            ASSERT_EQ(number.size(), 1u);
            EXPECT_EQ(dynamic_cast<engine::LabelBMFont*>(number[0])->getString(), "4");
        }
        home->hideDialog();
        driver->step(40);
    }
}

TEST_F(HomeRankingDialogTest, RowPartsOwnStripChangesAndArmies) {
    // The own strip can only be found by name, since openRanking gives the own entry no other
    // mark. The name is therefore set before the scene and the dialog are built.
    UserManager::getInstance()->setNickName("Mayor");
    enterHome();
    for (int own : {1, 4}) {
        SCOPED_TRACE(own);
        HomeRankingDialog* d = openRanking(12, own);
        ASSERT_NE(d, nullptr);
        // With 12 players, strips 0 to 9 hold places 1 to 10, strip 10 is the separator and strips
        // 11 and 12 hold the last two places.
        const auto strips = rows(d->getListPanel(), "RankRow");
        auto ownStrips = named(d->getListPanel(), "RankOwnStrip");
        // Never on row 0; row 4 holds ranking 4 here.
        ASSERT_EQ(ownStrips.size(), own == 1 ? 0u : 1u);
        if (own == 4) {
            EXPECT_EQ(ownStrips[0]->getParent(), strips[3]);
        }
        EXPECT_EQ(named(strips[10], "RankOwnStrip").size(), 0u);  // the separator carries row 0's data
        // Changes: -3 green under the fall icon, +2 red, 0 no number.
        EXPECT_EQ(frameOf(named(strips[1], "RankChangeIcon")[0]), "icon/icon_040.png");
        EXPECT_EQ(labelNamed(strips[1], "RankChange")->getString(), "-3");
        EXPECT_TRUE(sameColour(labelNamed(strips[1], "RankChange")->getColor(), engine::Color3B(0, 255, 0)));
        EXPECT_EQ(frameOf(named(strips[2], "RankChangeIcon")[0]), "icon/icon_045.png");
        EXPECT_TRUE(sameColour(labelNamed(strips[2], "RankChange")->getColor(), engine::Color3B(255, 0, 0)));
        EXPECT_EQ(frameOf(named(strips[0], "RankChangeIcon")[0]), "icon/icon_041.png");
        // A change of 0 still draws its icon; only the number label is left out.
        EXPECT_EQ(labelNamed(strips[0], "RankChange"), nullptr);
        // An army shows its icon and name; without one neither.
        EXPECT_EQ(labelNamed(strips[0], "RankArmyName")->getString(), "Wolves");
        EXPECT_EQ(named(strips[0], "RankArmyIcon").size(), 1u);
        EXPECT_EQ(labelNamed(strips[1], "RankArmyName"), nullptr);
        EXPECT_TRUE(named(strips[1], "RankArmyIcon").empty());
        // The share 0.57 is shown as a whole percentage behind the text 476.
        EXPECT_EQ(labelNamed(strips[0], "RankWinRate")->getString(), txt(476) + "57%");
        home->hideDialog();
        driver->step(40);
    }
}

TEST_F(HomeRankingDialogTest, TitleFollowsTheCamp) {
    enterHome();
    // Camps 1 and 2 have their own titles, while -1 leaves the label in place but empty.
    for (const auto& [camp, text] :
         {std::pair{1, txt(3519)}, std::pair{2, txt(3520)}, std::pair{-1, std::string()}}) {
        // The side changes on the server while the home scene stays up, so the title has to follow
        // at the next opening without entering the scene again.
        Json::Value side(Json::objectValue);
        side["side"] = camp;
        server->call("world_player", {{"name", "mayor"}, {"set", side}});
        HomeRankingDialog* d = openRanking(1, 0);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(labelNamed(d, "RankTitle")->getString(), text);
        home->hideDialog();
        driver->step(40);
    }
}

}  // namespace
