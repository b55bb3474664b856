#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Log.h"
#include "engine/Scale9Sprite.h"
#include "views_support.h"

namespace {

using engine::LabelTTF;
using engine::Rect;
using engine::Size;
using views_test::ViewsTest;

TEST(TextMetrics, WidthsAndWrapping) {
    struct Case {
        std::string text;
        float size;
        float maxWidth;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"hello world", 20, 0, {"hello world"}},
        {"hello world", 20, 60, {"hello", "world"}},     // 5 x 10 = 50 fits, the space breaks
        {"abcdefghij", 20, 40, {"abcd", "efgh", "ij"}},  // a word wider than the box is cut
        {"\xE4\xBD\xA0\xE5\xA5\xBD\xE5\x90\x97", 20, 45, {"\xE4\xBD\xA0\xE5\xA5\xBD", "\xE5\x90\x97"}},
        {"one\ntwo", 20, 0, {"one", "two"}},
        {"a  b", 10, 5, {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::TextMetrics::wrap(c.text, c.size, c.maxWidth), c.lines);
    }
    EXPECT_FLOAT_EQ(engine::TextMetrics::width("ab", 20), 20);
    EXPECT_FLOAT_EQ(engine::TextMetrics::width("\xE4\xBD\xA0"
                                               "a",
                                               20),
                    30);
    EXPECT_EQ(engine::utf8Length("\xE4\xBD\xA0"
                                 "a\xFF"),
              3u);  // a stray byte counts as one
}

TEST_F(ViewsTest, BubbleSizedFromItsLabelFitsTheWrappedText) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas/ui.plist");
    // A tooltip: a 9-slice plate grown around a label that wraps at 200 points.
    auto* label = LabelTTF::create("press the big button to start", "LiHei Pro.ttf", 20, Size(200, 0),
                                   engine::TextHAlignment::LEFT);
    ASSERT_EQ(label->getLines(), (std::vector<std::string>{"press the big button", "to start"}));
    EXPECT_EQ(label->getContentSize(), Size(200, 48));  // two lines of 24
    EXPECT_EQ(label->getTextSize(), Size(200, 48));

    auto* plate =
        engine::Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png", Rect(15, 15, 30, 30));
    ASSERT_NE(plate, nullptr);
    const float pad = 12;
    plate->setPreferredSize(
        Size(label->getContentSize().width + 2 * pad, label->getContentSize().height + 2 * pad));
    EXPECT_EQ(plate->getContentSize(), Size(224, 72));
    const auto& s = plate->getSliceRects();
    EXPECT_EQ(s[0], Rect(0, 57, 15, 15));    // top-left corner keeps its size
    EXPECT_EQ(s[4], Rect(15, 15, 194, 42));  // the centre takes the rest
    EXPECT_EQ(s[8], Rect(209, 0, 15, 15));   // bottom-right

    // Shorter text: the label and so the plate shrink to one line.
    label->setString("ok");
    EXPECT_EQ(label->getContentSize(), Size(200, 24));
    EXPECT_EQ(label->getTextSize(), Size(20, 24));
    plate->setPreferredSize(
        Size(label->getTextSize().width + 2 * pad, label->getTextSize().height + 2 * pad));
    EXPECT_EQ(plate->getSliceRects()[4], Rect(15, 15, 14, 18));
}

TEST_F(ViewsTest, NineSliceCapsShrinkWhenTheBoxIsSmallerThanThem) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas/ui.plist");
    auto* plate =
        engine::Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png", Rect(15, 15, 30, 30));
    plate->setPreferredSize(Size(20, 60));
    EXPECT_EQ(plate->getSliceRects()[3], Rect(0, 15, 10, 30));
    EXPECT_EQ(plate->getSliceRects()[4].size.width, 0);
    // No insets given: the middle third stretches.
    auto* plain = engine::Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png");
    EXPECT_EQ(plain->getCapInsets(), Rect(20, 20, 20, 20));
    EXPECT_EQ(engine::Scale9Sprite::createWithSpriteFrameName("nope.png", Rect::ZERO), nullptr);
}

TEST_F(ViewsTest, LabelDimensionsAlignLinesInsideTheBox) {
    auto* label = LabelTTF::create("ab\nabcd", "Arial", 10, Size(100, 50), engine::TextHAlignment::RIGHT,
                                   engine::TextVAlignment::CENTER);
    auto rects = label->getLineRects();
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_EQ(label->getContentSize(), Size(100, 50));
    EXPECT_EQ(rects[0], Rect(90, 25, 10, 12));  // two lines of 12 centred in 50
    EXPECT_EQ(rects[1], Rect(80, 13, 20, 12));
    label->setTextureRect(Rect(0, 0, 40, 12));
    EXPECT_EQ(label->getContentSize(), Size(40, 12));
}

TEST_F(ViewsTest, BitmapFontUsesTheFileAdvancesAndFallsBackOtherwise) {
    auto* label = engine::LabelBMFont::create("-10", "fonts/digits.fnt");
    ASSERT_TRUE(label->hasFontFile());
    // '-' 16 + '1' 18 + kerning(1,0) -2 + '0' 24
    EXPECT_EQ(label->getContentSize(), Size(56, 40));
    label->setString("1x");  // 'x' is not in the font: half the font size
    EXPECT_EQ(label->getContentSize(), Size(34, 40));
    // Wrapping measures with the font too: "1111" is 72 wide and "0000" 96, so inside 80 the zeros
    // are cut (half-size metrics alone would fit both words on two lines).
    label->setWidth(80);
    label->setString("1111 0000");
    EXPECT_EQ(label->getContentSize(), Size(80, 3 * 40));

    engine::LogCapture logs;
    auto* missing = engine::LabelBMFont::create("12", "fonts/none.fnt");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->hasFontFile());
    EXPECT_EQ(missing->getContentSize(), Size(32, 38.4f));
    EXPECT_TRUE(logs.contains("fonts/none.fnt"));
}

}  // namespace
