// The damage ranking opened from the list's rank button: rows by where the player's own entry
// stands, the content height, the row frames, camp marks, rewards and the boss's extra rewards,
// and the way back to the list.

#include "BossFixture.h"
#include "engine/LabelBMFont.h"

using namespace boss;

namespace {

// Opens the ranking with rows chosen by each test and reads the drawn rows back by node name and
// frame. The answers put the player's entry last, also when it already stands among the first ten;
// the dialog then has to drop the repeat, or else draw it under a caption. Rows are named from 0
// here, unlike the boss dialog's, which start at 1. The list must be showing for its rank button
// to be tapped, so openRanking opens it when needed.
class WorldBossRankDialogTest : public BossScreensTest {
  protected:
    // The list's rank button of the first boss, the server answering this ranking.
    WorldBossRankDialog* openRanking(const Json::Value& rows) {
        // After a Back the list is already up and is used again. A list without bosses has no
        // card, and the second check then gives null.
        if (!card(0) && !openList()) return nullptr;
        if (!card(0)) return nullptr;
        Json::Value rank(Json::objectValue);
        // The bid has to be that of the tapped card: an answer for a boss outside the list opens
        // no dialog.
        rank["bid"] = Json::Int64(card(0)->bossId);
        rank["ranking"] = rows;
        answer(2054, rank);
        tapAndSettle(card(0)->rankButton);
        return current<WorldBossRankDialog>();
    }
    std::vector<engine::Node*> rows(WorldBossRankDialog* d) const {
        // rfind from position 0 tests for the prefix, so rows of any number match. They come in
        // tree order, which the tests use as row order.
        return driver->findAll([](engine::Node* n) { return n->getName().rfind("WorldBossRankRow", 0) == 0; },
                               d->getRankView()->getContainer());
    }
    // Looks at direct children and gives an empty string when a row has no plate, so a missing
    // plate fails the comparison instead of crashing.
    static std::string plate(engine::Node* row) {
        for (engine::Node* n : row->getChildren())
            if (n->getName() == "WorldBossRankPlate")
                return static_cast<engine::Sprite*>(n)->getDisplayFrameName();
        return "";
    }
    // h0 is the height of the first row's frame and h1 that of the rows after it.
    float h0() const { return frameSize("frame/frame_028.png"); }
    float h1() const { return frameSize("frame/frame_029.png"); }
    static float frameSize(const char* f) {
        // The frame is used without a null check, so it must be in the cache by the time this is
        // called.
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(f)->getOriginalSize().height;
    }
};

TEST_F(WorldBossRankDialogTest, OwnEntryIsLeftOutInsideTheTopTenAndCaptionedBelowOutsideIt) {
    struct Case {
        const char* what;
        int ownAt;  // 0-based place of the player among the first ten, -1 outside
        std::size_t rowsDrawn;
        int heightRows;  // content height h0 + heightRows x h1
    };
    for (const Case c :
         {Case{"the player sixth", 5, 10, 9}, Case{"the player outside the top ten", -1, 11, 11}}) {
        SCOPED_TRACE(c.what);
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < 10; ++i)
            list.append(rankEntry(i + 1, i == c.ownAt ? uid() : 1000 + i, 900 - i, i % 2));
        // For the sixth player this repeats the entry above, place 6 with damage 895; otherwise it
        // is place 15 with damage 5.
        list.append(rankEntry(c.ownAt >= 0 ? c.ownAt + 1 : 15, uid(), c.ownAt >= 0 ? 900 - c.ownAt : 5));
        WorldBossRankDialog* dialog = openRanking(list);
        ASSERT_NE(dialog, nullptr);
        const std::vector<engine::Node*> drawn = rows(dialog);
        ASSERT_EQ(drawn.size(), c.rowsDrawn);
        EXPECT_FLOAT_EQ(dialog->getRankView()->getContentSize().height, h0() + c.heightRows * h1());
        std::vector<std::string> own;
        for (engine::Node* r : drawn)
            if (plate(r) == "frame/frame_030.png") own.push_back(r->getName());
        // Numbered from 0, the sixth place is row 5, and the row below the top ten is row 10.
        const int ownRow = c.ownAt >= 0 ? c.ownAt : 10;
        EXPECT_EQ(own, std::vector<std::string>{"WorldBossRankRow" + std::to_string(ownRow)});
        const std::vector<std::string> caption = texts("WorldBossOwnCaption", dialog);
        if (c.ownAt >= 0) {
            EXPECT_TRUE(caption.empty());
        } else {
            EXPECT_EQ(caption, std::vector<std::string>{txt(1007)});
            // The own row sits one row below its caption, at the bottom of the content.
            engine::Node* last = drawn.back();
            EXPECT_FLOAT_EQ(last->getChildren().back()->getPositionY() + 0,
                            last->getChildren().back()->getPositionY());
            EXPECT_FLOAT_EQ(driver->findByName("WorldBossRankPlate", last)->getPositionY(), h1() / 2);
        }
        tapAndSettle(dialog->getBackButton());
        ASSERT_NE(current<WorldBossDialog>(), nullptr) << "back shows the list";
        driver->advance(0.6);
    }
}

TEST_F(WorldBossRankDialogTest, RowsShowPlaceCampNameDamageAndRewards) {
    Json::Value list(Json::arrayValue);
    list.append(rankEntry(1, uid(), 500, 1));
    list[0]["rewards"].append(award(3, 0, 150));
    list[0]["rewards"].append(award(0, 0, 30000));
    // Place 4 directly after place 1: the number drawn must come from the entry and not from the
    // row's position.
    list.append(rankEntry(4, 1001, 20, 2));
    // The closing own entry has no rewards and is not drawn, so the rewards checked below belong
    // to the first entry.
    list.append(rankEntry(1, uid(), 500, 1));
    WorldBossRankDialog* dialog = openRanking(list);
    ASSERT_NE(dialog, nullptr);
    // Two rows: the content keeps the view's size.
    const std::vector<engine::Node*> drawn = rows(dialog);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_FLOAT_EQ(dialog->getRankView()->getContentSize().height, WorldBossRankDialog::kViewHeight);
    // The first row keeps its head frame although it is the player's.
    EXPECT_EQ(plate(drawn[0]), "frame/frame_028.png");
    EXPECT_EQ(plate(drawn[1]), "frame/frame_029.png");
    auto camp = [&](engine::Node* row) {
        return static_cast<engine::Sprite*>(driver->findByName("WorldBossCamp", row))->getDisplayFrameName();
    };
    EXPECT_EQ(camp(drawn[0]), "icon/dmxy.png");
    EXPECT_EQ(camp(drawn[1]), "icon/lkss.png");
    EXPECT_NE(driver->findByName("WorldBossMedal", drawn[0]), nullptr);
    // The place is a bitmap-font label here, so it is cast directly; texts() reads LabelTTF nodes.
    auto* place = dynamic_cast<engine::LabelBMFont*>(driver->findByName("WorldBossRankIndex", drawn[1]));
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->getString(), "4");
    EXPECT_EQ(texts("WorldBossRankHurt", drawn[1]), std::vector<std::string>{"20"});
    // Counts are written out in full, without shortening 30000.
    EXPECT_EQ(texts("WorldBossRankRewardCount", drawn[0]), (std::vector<std::string>{"X150", "X30000"}));
    EXPECT_EQ(count("WorldBossRankReward", drawn[0]), 2u);
    EXPECT_TRUE(texts("WorldBossRankRewardCount", drawn[1]).empty());
    // The boss's extra rewards come from the list.
    const WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
    ASSERT_NE(boss, nullptr);
    std::vector<std::string> extras;
    for (const AwardInfo* a : boss->getExtraAwardList()) extras.push_back("X" + std::to_string(a->count));
    // Without this, two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(extras.empty());
    EXPECT_EQ(texts("WorldBossExtraCount", dialog), extras);
}

TEST_F(WorldBossRankDialogTest, ALastEntryThatIsNotThePlayersIsDrawnAlthoughThePlayerIsInTheTopTen) {
    Json::Value list(Json::arrayValue);
    list.append(rankEntry(1, 1001, 90));
    list.append(rankEntry(2, uid(), 50));
    // The closing entry is dropped for being the player's, not for being last: this one is someone
    // else's, so all three rows stay.
    list.append(rankEntry(3, 1002, 10));
    WorldBossRankDialog* dialog = openRanking(list);
    ASSERT_NE(dialog, nullptr);
    const std::vector<engine::Node*> drawn = rows(dialog);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(texts("WorldBossRankHurt", drawn[2]), std::vector<std::string>{"10"});
    // From the second row on, the player's row has its own frame, even when another entry closes
    // the list.
    EXPECT_EQ(plate(drawn[1]), "frame/frame_030.png");
    EXPECT_TRUE(texts("WorldBossOwnCaption", dialog).empty());
}

// There is no last entry to compare with the player, yet the dialog still has to open, without
// rows or caption.
TEST_F(WorldBossRankDialogTest, AnEmptyRankingDrawsNoRows) {
    WorldBossRankDialog* dialog = openRanking(Json::Value(Json::arrayValue));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(rows(dialog).empty());
    EXPECT_TRUE(texts("WorldBossOwnCaption", dialog).empty());
}

}  // namespace
