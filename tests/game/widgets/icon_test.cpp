/*
 * Calls the hero and soldier icon helpers on a bare 96 x 96 node and checks the marks they leave
 * by tag, text and position. The fixture hangs the node in the scene. The tests repeat calls on
 * the same node and count children per tag, because a helper that adds without removing would pile
 * up duplicates.
 */
#include <gtest/gtest.h>

#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/Label.h"
#include "WidgetsFixture.h"

using namespace widgets_test;

namespace {

class IconTest : public WidgetsTest {
  protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        icon = engine::Node::create();
        icon->setContentSize(engine::Size(96, 96));
        scene->addChild(icon);
    }
    int childrenWithTag(int tag) const {
        int n = 0;
        // The comparison adds 0 or 1. Counting matters because getChildByTag returns a single node
        // and would hide a duplicate.
        for (engine::Node* c : icon->getChildren()) n += c->getTag() == tag;
        return n;
    }
    engine::Node* icon = nullptr;
};

TEST_F(IconTest, HeroMarksAreReplacedByASecondCall) {
    setHeroIconInfo(icon, 3, 4, nullptr);
    setHeroIconInfo(icon, 7, 2, nullptr);
    ASSERT_EQ(childrenWithTag(kIconStarRowTag), 1);
    ASSERT_EQ(childrenWithTag(kIconLevelTag), 1);
    engine::Node* row = icon->getChildByTag(kIconStarRowTag);
    EXPECT_EQ(row->getChildrenCount(), 2u);
    // Two stars of 16 points centred on a width of 96: (96 - 32) / 2 = 32.
    EXPECT_EQ(row->getPosition(), engine::Vec2((96 - 2 * 16) / 2.0f, 3));
    auto* level = dynamic_cast<Label*>(icon->getChildByTag(kIconLevelTag));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->getString(), "Lv.7");
    EXPECT_EQ(level->getColor(), engine::Color3B(255, 240, 0));
    EXPECT_FALSE(level->isSwallowTouch());
    EXPECT_EQ(level->getPosition(), engine::Vec2(2, 72));
}

TEST_F(IconTest, HeroStarsOutOfRangeChangeNothing) {
    // A rejected star count must also suppress the level label, so the icon stays without
    // children.
    for (int stars : {0, 6, -1}) setHeroIconInfo(icon, 1, stars, nullptr);
    setHeroIconInfo(nullptr, 1, 3, nullptr);
    EXPECT_EQ(icon->getChildrenCount(), 0u);
}

TEST_F(IconTest, SoldierMarksWithAndWithoutCount) {
    Label* own = Label::createLabel("mine", engine::Color3B(1, 1, 1));
    setSoldierIconInfo(icon, 5, 12, own);
    // The same label comes in again while it is already a child, so removing the old marks must
    // not destroy it.
    setSoldierIconInfo(icon, 5, 12, own);
    EXPECT_EQ(childrenWithTag(kSoldierLevelTag), 1);
    EXPECT_EQ(icon->getChildByTag(kSoldierLevelTag), own);
    EXPECT_EQ(own->getString(), "mine");
    EXPECT_EQ(childrenWithTag(kSoldierCountBgTag), 1);
    // The soldier count uses kIconLevelTag, the tag that holds the level text on a hero icon.
    auto* count = dynamic_cast<Label*>(icon->getChildByTag(kIconLevelTag));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "12");
    EXPECT_EQ(count->getPosition(), engine::Vec2(73, 10));
    EXPECT_EQ(icon->getChildByTag(kSoldierCountBgTag)->getPosition(), engine::Vec2(96, 0));

    // A count of -1 takes away both the number and its background, and a null label makes the
    // helper supply its own "Lv.9" text.
    setSoldierIconInfo(icon, 9, -1, nullptr);
    EXPECT_EQ(icon->getChildByTag(kSoldierCountBgTag), nullptr);
    EXPECT_EQ(icon->getChildByTag(kIconLevelTag), nullptr);
    EXPECT_EQ(dynamic_cast<Label*>(icon->getChildByTag(kSoldierLevelTag))->getString(), "Lv.9");
    driver.step();
}

}  // namespace
