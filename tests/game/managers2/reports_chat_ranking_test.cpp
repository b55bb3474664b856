/*
 * Checks three managers that turn server replies into lists: battle reports, chat messages and the
 * player ranking. Each has its own rule for what a reply does to the stored data: a report reply
 * replaces one of two separate lists, a chat message is added to a list of limited length, and a
 * ranking reply rebuilds the rows with extra section rows among them. Two small builders make the
 * chat and ranking replies. The steps inside a test share the manager's state and depend on their
 * order.
 */
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/RankingManager.h"
#include "ManagersFixture.h"
#include "fmt/format.h"

namespace managers2 {
namespace {

using ReportsTest = ManagersTest;
using ChatTest = ManagersTest;
using RankingTest = ManagersTest;

TEST_F(ReportsTest, EachReportIsAFreshRecordAndTheListsStayApart) {
    BattleReportManager* m = BattleReportManager::getInstance();
    // The first id is 2^53 + 1, which a double cannot hold; read through one it would come out one
    // lower.
    m->setByJsonDataInAttackList(json(R"({"type": 1, "report": [
        {"id": 9007199254740993, "pid": 7, "nickyName": "a", "useIcon": -1, "time": 3600000,
         "soldier": [{"soldierType": 1, "soldierLevel": 2, "soldierCount": 3},
                     {"soldierType": 4, "soldierLevel": 5, "soldierCount": 6}],
         "hero": [{"heroType": 2, "heroLevel": 10, "heroQuality": 3}]},
        {"id": 2, "soldier": [{"soldierType": 8, "soldierLevel": 1, "soldierCount": 9}]}]})"));
    m->setByJsonDataInDefendList(json(R"({"type": 0, "report": [{"id": 5, "partyIcon": 4}]})"));

    // A copy, so the replies sent further down do not change what is checked here.
    const auto attacks = m->getAttackLists();
    ASSERT_EQ(attacks.size(), 2u);
    EXPECT_EQ(attacks[0].id, 9007199254740993LL);
    EXPECT_EQ(attacks[0].soldier.size(), 2u);
    EXPECT_EQ(attacks[0].hero.size(), 1u);
    EXPECT_EQ(attacks[0].useIcon, -1);
    EXPECT_EQ(attacks[0].time, 3600000);
    // The second report has one soldier and no hero. A record carried over from the first would
    // show three soldiers and a hero.
    ASSERT_EQ(attacks[1].soldier.size(), 1u);
    EXPECT_EQ(attacks[1].soldier[0].soldierCount, 9);
    EXPECT_TRUE(attacks[1].hero.empty());
    // Keys missing from a report read as 0, not as the fresh record's -1.
    EXPECT_EQ(attacks[1].useIcon, 0);
    EXPECT_EQ(attacks[1].nickyName, "");

    ASSERT_EQ(m->getDefendLists().size(), 1u);
    EXPECT_EQ(m->getDefendLists()[0].partyIcon, 4);

    // A new defence list leaves the attacks alone, and the reverse; an empty list empties.
    m->setByJsonDataInDefendList(json(R"({"type": 0, "report": []})"));
    EXPECT_TRUE(m->getDefendLists().empty());
    EXPECT_EQ(m->getAttackLists().size(), 2u);
    m->setByJsonDataInAttackList(json(R"({"type": 1, "report": [{"id": 3}]})"));
    EXPECT_EQ(m->getAttackLists().size(), 1u);
    EXPECT_TRUE(m->getDefendLists().empty());
}

TEST_F(ReportsTest, HintFlagFollowsTheHintReply) {
    BattleReportManager* m = BattleReportManager::getInstance();
    EXPECT_FALSE(m->getisShowHint());
    // Status 0 turns the hint on and 1 turns it off; 7 acts like 0.
    m->setShowHintByJsonData(json(R"({"cmd": 2013, "result": 0, "status": 0})"));
    EXPECT_TRUE(m->getisShowHint());
    m->setShowHintByJsonData(json(R"({"cmd": 2013, "result": 0, "status": 7})"));
    EXPECT_TRUE(m->getisShowHint());
    m->setShowHintByJsonData(json(R"({"cmd": 2013, "result": 0, "status": 1})"));
    EXPECT_FALSE(m->getisShowHint());
    // A missing status is not read as 0, which would turn the hint on again.
    m->setShowHintByJsonData(json(R"({"cmd": 2013, "result": 0})"));
    EXPECT_FALSE(m->getisShowHint());
}

// Builds one chat message. The pid is 2^32 + 1, so that a cut to 32 bits would show as 1.
Json::Value chat(long long id, int channel, const std::string& content) {
    Json::Value v;
    v["cmd"] = 3002;
    v["id"] = Json::Int64(id);
    v["channel"] = channel;
    v["pid"] = Json::Int64(4294967297LL);
    v["content"] = content;
    return v;
}

TEST_F(ChatTest, ListsTrimToAHundredWithTheNewestFirst) {
    ChatManager* m = ChatManager::getInstance();
    // Ids 1 to 100 fill the public list exactly to its limit, so nothing is dropped yet.
    for (int i = 1; i <= 100; ++i) m->setByJsonDataInChatDetailList(chat(i, 0, fmt::format("m{}", i)));
    ASSERT_EQ(m->getChatListsSizeforPublic(), 100u);
    EXPECT_EQ(m->getmisChangePublic(), 100);

    m->setByJsonDataInChatDetailList(chat(101, 0, "m101"));
    const auto list = m->getChatListsforPublic();
    ASSERT_EQ(list.size(), 100u);
    EXPECT_EQ(list.front().id, 101);
    EXPECT_EQ(list.front().pid, 4294967297LL);
    EXPECT_EQ(list.back().id, 2);  // the oldest went first

    // An empty message still makes room but is not added.
    m->setByJsonDataInChatDetailList(chat(0, 0, ""));
    // The full list loses its oldest entry and gains none, so 100 becomes 99. The counter stays at
    // 101 because it counts the messages added, not the length of the list.
    EXPECT_EQ(m->getChatListsSizeforPublic(), 99u);
    EXPECT_EQ(m->getmisChangePublic(), 101);

    // Any channel but 0 is the army's and raises only its counter.
    m->setByJsonDataInChatDetailList(chat(200, 1, "army"));
    EXPECT_EQ(m->getChatListsSizeforCorps(), 1u);
    EXPECT_EQ(m->getChatListsforCorps().front().content, "army");
    EXPECT_EQ(m->getmisChangeCorps(), 1);
    EXPECT_EQ(m->getmisChangePublic(), 101);
    EXPECT_EQ(m->getChatListsSizeforPublic(), 99u);
}

// Builds a ranking reply of n players with rankings from 1 to n. The pids start at 2^53 + 1, so
// they too would change if read through a double.
Json::Value players(int n) {
    Json::Value reply;
    reply["cmd"] = 1057;
    reply["players"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < n; ++i) {
        Json::Value p;
        p["pid"] = Json::Int64(9007199254740993LL + i);
        p["ranking"] = i + 1;
        p["honor"] = 1000 - i;
        p["winRate"] = 0.5;
        reply["players"].append(p);
    }
    return reply;
}

TEST_F(RankingTest, SectionRowsFollowThePlayerCount) {
    // Each pair is the number of players sent and the rows expected. Up to 10 players there is no
    // extra row; one comes in from 11, a second from 51 and a third from 101, so 101 players give
    // 104 rows.
    const std::pair<int, std::size_t> cases[] = {{10, 10}, {11, 12},   {50, 51},
                                                 {51, 53}, {100, 102}, {101, 104}};
    RankingManager* m = RankingManager::getInstance();
    for (const auto& [count, rows] : cases) {
        m->setByJsonDataInRankDetailList(players(count));
        EXPECT_EQ(m->getRankListsSize(), rows) << count << " players";
        // Counts the players alone, without the section rows.
        EXPECT_EQ(m->getmRankingLevelEND(), count) << count << " players";
    }
    // The section rows are copies of the first row, ranking included.
    m->setByJsonDataInRankDetailList(players(101));
    EXPECT_EQ(m->getmRankDetailLists(0).pid, 9007199254740993LL);
    // The argument counts players from 0 and finds the row whose ranking is one higher, so 50
    // gives ranking 51. Using it as a plain row index would miss, because section rows stand in
    // between.
    EXPECT_EQ(m->getmRankDetailLists(50).pid, 9007199254740993LL + 50);
    EXPECT_EQ(m->getmRankDetailLists(100).ranking, 101);
    EXPECT_EQ(m->getmRankDetailLists(500).ranking, 1);  // no match: the first row
}

TEST_F(RankingTest, AnEmptyListAnswersWithADefaultRow) {
    RankingManager* m = RankingManager::getInstance();
    m->setByJsonDataInRankDetailList(json(R"({"players": []})"));
    EXPECT_EQ(m->getRankListsSize(), 0u);
    // There is no first row to fall back on here, so the answer is a row whose fields are -1.
    EXPECT_EQ(m->getmRankDetailLists(0).pid, -1);
    EXPECT_EQ(m->getmRankDetailLists(0).ranking, -1);
    EXPECT_EQ(m->getmRankingLevelEND(), 0);
}

}  // namespace
}  // namespace managers2
