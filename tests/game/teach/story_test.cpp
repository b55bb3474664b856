// The opening story: its height from the text's lines, the per-frame scroll window, the title and
// the story-over event.

#include <gtest/gtest.h>

#include "TeachFixture.h"
#include "engine/testing/ViewProbes.h"

using namespace teach_test;

namespace {

// Rolls the teach overlay's story forward frame by frame and checks its height, its scroll and its
// end. Tests that need story text write it before building the overlay, because the height is read
// straight afterwards. showStory then starts the roll: the state is 1 while the text scrolls, 2
// once the title is up and 0 again when the story ends. The end also arrives as an event in the
// list the fixture shares with the tests.
struct HeightCase {
    const char* name;
    // The doubled backslash leaves a backslash and an n in the JSON, which its parser turns into a
    // line break.
    const char* json;  // guide text 0 as written in the file
    int height;
};

class StoryHeightTest : public TeachTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(StoryHeightTest, HeightIsThirtyEightPointsPerLine) {
    writeGuideWords({{0, GetParam().json}});
    TeachLayer* layer = addOverlay();
    EXPECT_EQ(layer->getStoryHeight(), GetParam().height);
    EXPECT_EQ(layer->getStoryLabel()->getDimensions().height, GetParam().height);
}

// A final break opens no further line but a blank line inside counts, so both give 3 * 38 = 114. A
// lone break still makes one line of 38.
INSTANTIATE_TEST_SUITE_P(Texts, StoryHeightTest,
                         ::testing::Values(HeightCase{"ThreeLines", "one\\ntwo\\nthree", 114},
                                           HeightCase{"ThreeLinesFinalBreak", "one\\ntwo\\nthree\\n", 114},
                                           HeightCase{"Empty", "", 0}, HeightCase{"OneLine", "one", 38},
                                           HeightCase{"OnlyABreak", "\\n", 38},
                                           HeightCase{"BlankLineInside", "one\\n\\nthree", 114}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TeachTest, MissingStoryTextGivesNoLines) {
    writeGuideWords({{5, "other"}});
    EXPECT_EQ(addOverlay()->getStoryHeight(), 0);
}

TEST_F(TeachTest, StoryRollsThroughAFixedWindowThenShowsTheTitleOnceAndEnds) {
    writeGuideWords({{0, "one\\ntwo\\nthree"}});
    TeachLayer* layer = addOverlay();
    EXPECT_FALSE(layer->getStoryNode()->isVisible());
    layer->showStory();
    EXPECT_TRUE(layer->getStoryNode()->isVisible());
    EXPECT_EQ(engine::testing::spriteFrameName(layer->getStoryBg()), "Novice/storyBg.png");

    driver.step(10);
    // Each frame adds 1.3, so ten give 13. The window's origin follows the scroll while its size
    // stays fixed.
    EXPECT_NEAR(layer->getStoryScroll(), 13.0f, 1e-3);
    const engine::Rect window = layer->getStoryLabel()->getTextureRect();
    EXPECT_NEAR(window.origin.y, 13.0f, 1e-3);
    EXPECT_FLOAT_EQ(window.size.height, 200);
    EXPECT_FLOAT_EQ(window.size.width, 2 * 1024 / 3.0f);
    EXPECT_EQ(layer->getStoryState(), 1);

    // 87 frames reach 113.1 (still inside 114); the 88th passes it.
    driver.step(77);
    EXPECT_EQ(layer->getStoryState(), 1);
    EXPECT_TRUE(layer->getStoryBg()->getChildren().empty());
    driver.step(1);
    EXPECT_EQ(layer->getStoryState(), 2);
    ASSERT_EQ(layer->getStoryBg()->getChildrenCount(), 1u);
    // More frames in state 2 must not add a second title.
    driver.step(5);
    EXPECT_EQ(layer->getStoryBg()->getChildrenCount(), 1u);

    engine::Node* title = layer->getStoryBg()->getChildren()[0];
    EXPECT_EQ(engine::testing::spriteFrameName(title), "loginSceneSmallPics/logintitle.png");
    EXPECT_TRUE(title->getPosition().fuzzyEquals(engine::Vec2(512, 384), 0.01f));

    // Grows to 1.5 over 2 s, holds 2 s, then the story ends.
    driver.advance(3.0);
    EXPECT_NEAR(title->getScale(), 1.5f, 1e-3);
    EXPECT_TRUE(events.empty());
    // The 3 s so far end inside the hold; 1.2 s more passes the 4 s of growing and holding.
    driver.advance(1.2);
    EXPECT_EQ(events, std::vector<int>{EVENT_TYPE_STORY_OVER});
    EXPECT_EQ(layer->getStoryState(), 0);
    EXPECT_FALSE(layer->getStoryNode()->isVisible());
}

TEST_F(TeachTest, EmptyStoryShowsTheTitleOnTheFirstFrame) {
    TeachLayer* layer = addOverlay();
    layer->showStory();
    // No story text is written here, so the first frame's 1.3 already passes the end.
    driver.step(1);
    EXPECT_EQ(layer->getStoryState(), 2);
    EXPECT_EQ(layer->getStoryBg()->getChildrenCount(), 1u);
}

TEST_F(TeachTest, ScrollIsPerFrameWhateverTheFrameLasts) {
    writeGuideWords({{0, "one\\ntwo\\nthree"}});
    TeachLayer* layer = TeachLayer::create();
    scene->addChild(layer, kTeachLayerZOrder);
    layer->showStory();
    // Updates are called by hand with very unequal times, and no driver frame runs. Two calls
    // still give 2 * 1.3 = 2.6.
    layer->update(0.5f);
    layer->update(0.001f);
    EXPECT_NEAR(layer->getStoryScroll(), 2.6f, 1e-4);
}

TEST_F(TeachTest, StoryStopsAtOnceWhenTheTutorialEnds) {
    writeGuideWords({{0, "one\\ntwo\\nthree"}});
    TeachLayer* layer = addOverlay();
    layer->showStory();
    driver.step(2);
    const float scrolled = layer->getStoryScroll();
    setGuideStep(8);
    // Far more than the 88 frames this text needs, so an unchanged scroll and state 1 mean the
    // roll froze rather than finished.
    driver.step(200);
    EXPECT_FLOAT_EQ(layer->getStoryScroll(), scrolled);
    EXPECT_EQ(layer->getStoryState(), 1);
}

}  // namespace
