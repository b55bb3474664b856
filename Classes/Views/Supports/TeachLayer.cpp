/*
 * Draws the tutorial overlay and decides which taps reach the screen below. init builds the story,
 * shade, highlight and guide box hidden, and the show methods then fill and reveal them. The story
 * runs through storyState: 0 idle, 1 scrolling, 2 title playing. For a highlight, touchRect is
 * both the hole in the shade and the area where taps pass through; other taps are swallowed while
 * it shows. Progress is reported as events through EventManager: story over, object pressed, guide
 * pressed.
 */
#include "Views/Supports/TeachLayer.h"

#include <cmath>

#include "Logic/Base/EventManager.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"

namespace {

constexpr const char* kTeachFont = "LiHei Pro.ttf";

engine::Scale9Sprite* nineSlice(const char* frame) {
    engine::Scale9Sprite* s = engine::Scale9Sprite::createWithSpriteFrameName(frame);
    // Without its picture the overlay must still work: an empty box keeps every rule intact.
    return s ? s : engine::Scale9Sprite::create();
}

// A missing picture gives a blank sprite, so callers can use the result without a null test.
engine::Sprite* frameSprite(const char* frame) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
    return s ? s : engine::Sprite::create();
}

std::string guideText(int id) {
    return LanguageManager::getInstance()->getStrGuideById(id);
}

// Edges of a rectangle of no area hold no point: a highlight pushed off screen takes no tap.
bool holds(const engine::Rect& r, const engine::Vec2& p) {
    return r.size.width > 0 && r.size.height > 0 && r.containsPoint(p);
}

}  // namespace

TeachLayer::TeachLayer() = default;

TeachLayer::~TeachLayer() {
    // Skipped when there is no director left, as can happen at shutdown.
    if (engine::Director::peekInstance()) unschedule(engine::schedule_fn(&TeachLayer::nextPositionIndex));
}

TeachLayer* TeachLayer::create() {
    auto* layer = new TeachLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Counts a last line without a newline, but adds none after a closing one: "a\nb" gives 2, "a\n"
// gives 1, "a\n\nb" gives 3.
int TeachLayer::countLines(const std::string& text) {
    if (text.empty()) return 0;
    int lines = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        ++lines;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

bool TeachLayer::init() {
    if (!engine::Layer::init()) return false;
    // built stays false here and the child nodes are not created, which is why the show methods
    // test built before touching them.
    if (!TeachManager::isTeachRunning()) return true;  // tutorial over: an empty, inert layer

    built = true;
    const float w = VisibleRect::width();
    const float h = VisibleRect::height();

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Novice.plist");
    // Priority and swallowing are set before touch is turned on, so the registration can use them.
    setTouchPriority(kTeachTouchPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    storyNode = engine::Node::create();
    storyNode->setPosition(engine::Vec2(0, 0));
    storyNode->setVisible(false);
    storyBg = engine::Sprite::create();
    storyBg->setPosition(engine::Vec2(w / 2, h / 2));
    storyNode->addChild(storyBg);
    storyState = 0;
    storyScroll = 0;

    const std::string story = guideText(0);
    // Serves twice: as the height of the label, so that the text fits, and as the scroll distance
    // at which update ends the story.
    storyHeight = countLines(story) * kStoryLineHeight;
    storyLabel = engine::LabelTTF::create(story, kTeachFont, 30,
                                          engine::Size(2 * w / 3, static_cast<float>(storyHeight)),
                                          engine::TextHAlignment::CENTER);
    storyLabel->setPosition(VisibleRect::center());
    storyNode->addChild(storyLabel);
    addChild(storyNode, 0);

    shadowLayer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), w, h);
    shadowStencil = nineSlice("Novice/clip.png");
    shadowClip = engine::ClippingNode::create(shadowStencil);
    // Inverted, the shade is drawn everywhere but under the stencil, which leaves a clear hole
    // over the highlight. The alpha threshold of 0 keeps fully transparent stencil pixels from
    // cutting the hole.
    shadowClip->setInverted(true);
    shadowClip->setAlphaThreshold(0);
    shadowClip->addChild(shadowLayer);
    shadowClip->setVisible(false);
    addChild(shadowClip, 0);

    // Its colour is fully transparent: it serves as the parent that moves box, tip and hand
    // together, with child positions counted from the highlight's lower-left corner.
    rectNode = engine::LayerColor::create(engine::Color4B(255, 255, 255, 0));
    rectNode->setVisible(false);
    teachBox = nineSlice("Novice/teachBox.png");
    rectNode->addChild(teachBox);
    tipLabel = engine::LabelTTF::create("", kTeachFont, 24, engine::Size(0, 0),
                                        engine::TextHAlignment::CENTER, engine::TextVAlignment::BOTTOM);
    tipLabel->setColor(engine::Color3B(255, 255, 0));
    rectNode->addChild(tipLabel);
    hand = frameSprite("Novice/hand.png");
    rectNode->addChild(hand);
    addChild(rectNode, 0);

    guideBox = nineSlice("Novice/guideBg.png");
    guideBox->setPreferredSize(engine::Size(w, 200));
    guideBox->setContentSize(engine::Size(w, 200));
    guideBox->setPosition(engine::Vec2(w / 2, 100));
    guideBox->setVisible(false);
    guideLabel = engine::LabelTTF::create("", kTeachFont, 30, engine::Size(w - 400, 150),
                                          engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    guideLabel->setColor(engine::Color3B(0, 0, 0));
    guideLabel->setPosition(engine::Vec2(w / 2, 100));
    guideBox->addChild(guideLabel);
    guidePortrait = engine::Sprite::create();
    guideBox->addChild(guidePortrait);
    addChild(guideBox, 0);
    return true;
}

void TeachLayer::showStory() {
    if (!built) return;
    storyBg->setSpriteFrame("Novice/storyBg.png");
    storyNode->setVisible(true);
    storyState = 1;
}

void TeachLayer::update(float) {
    if (!TeachManager::isTeachRunning() || storyState != 1) return;
    // Per frame, not per second: the scroll speed is tied to the fixed frame rate.
    storyScroll += kStoryScrollPerFrame;
    // Slides a window of fixed height down the text. With a text height of 300, a scroll of 300
    // still moves the window and the first value above it starts the title.
    if (storyScroll <= static_cast<float>(storyHeight)) {
        storyLabel->setTextureRect(
            engine::Rect(0, storyScroll, storyLabel->getDimensions().width, kStoryWindowHeight));
        return;
    }
    engine::Sprite* title = frameSprite("loginSceneSmallPics/logintitle.png");
    title->setScale(0.1f);
    const engine::Size& bg = storyBg->getContentSize();
    title->setPosition(engine::Vec2(bg.width / 2, bg.height / 2));
    storyBg->addChild(title);
    // The title grows from 0.1 to 1.5 in two seconds; the second action has the same target and so
    // just holds it there for two more before the callback.
    title->runAction(engine::Sequence::create(
        engine::ScaleTo::create(2.0f, 1.5f), engine::ScaleTo::create(2.0f, 1.5f),
        engine::CallFunc::create(this, engine::callfunc_fn(&TeachLayer::callBackStory))));
    // Leaving state 1 keeps the next frame from adding a second title.
    storyState = 2;
}

void TeachLayer::callBackStory() {
    // State and picture are reset before the event goes out, so a listener finds the story already
    // closed.
    storyState = 0;
    if (storyNode) storyNode->setVisible(false);
    EventManager::getInstance()->onEvent(EVENT_TYPE_STORY_OVER);
}

void TeachLayer::showGuideWord(int wordId, int heroType, bool rightSide) {
    if (!built) return;
    guideBox->setVisible(true);
    guideLabel->setString(guideText(wordId));
    // -1 picks a fixed portrait in the lower-left corner, without a table lookup; rightSide has no
    // effect on it.
    if (heroType == -1) {
        guidePortrait->setSpriteFrame("Novice/shiyi.png");
        const engine::Size& p = guidePortrait->getContentSize();
        guidePortrait->setPosition(engine::Vec2(p.width / 2, p.height / 2));
        return;
    }
    HeroProperty* row = nullptr;
    // Without a row the box and its new text stay up and the portrait is left unchanged.
    if (!TableHeroProperty::getInstance()->TryGetTableItemByID(heroType, &row) || row == nullptr) {
        gLogAlwaysf("showGuideWord: no HeroProperty row for hero type {}", heroType);
        return;
    }
    guidePortrait->setSpriteFrame(row->picHeadIconNameMax);
    const engine::Size& p = guidePortrait->getContentSize();
    const float boxWidth = guideBox->getContentSize().width;
    // Half the picture's width keeps it inside the box: with a box of 1000 and a picture of 200
    // the centre is at 900 on the right or 100 on the left.
    guidePortrait->setPosition(
        engine::Vec2(rightSide ? boxWidth - p.width / 2 : p.width / 2, p.height / 2 + 2));
    // Turned about the vertical axis: a mirror image facing into the box from the right.
    guidePortrait->setFlipX(rightSide);
}

void TeachLayer::closeGuide() {
    if (guideBox) guideBox->setVisible(false);
}

// Clips touchRect to the screen. The left and bottom edges go first, because the right and top
// tests use the corrected origin. On a width of 960, x -20 with width 100 becomes x 0, width 80,
// and x 900 with width 100 becomes width 60. A rectangle wholly outside can end with a negative
// size, which holds() refuses.
void TeachLayer::adjustTouchRect() {
    const float w = VisibleRect::width();
    const float h = VisibleRect::height();
    engine::Rect& r = touchRect;
    if (r.origin.x < 0) {
        r.size.width -= std::trunc(std::fabs(r.origin.x));
        r.origin.x = 0;
    }
    if (r.origin.y < 0) {
        r.size.height -= std::trunc(std::fabs(r.origin.y));
        r.origin.y = 0;
    }
    if (r.origin.x + r.size.width > w) r.size.width = w - r.origin.x;
    if (r.origin.y + r.size.height > h) r.size.height = h - r.origin.y;
}

void TeachLayer::setShadowArea(bool show) {
    if (shadowClip) shadowClip->setVisible(show);
}

void TeachLayer::startHandPulse() {
    hand->stopAllActions();
    // A pulse stopped halfway leaves an odd scale, and ScaleBy multiplies the current one, so it
    // must start from 1: down to 0.5, then back to 1.
    hand->setScale(1.0f);
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleBy::create(0.5f, 0.5f), engine::ScaleTo::create(0.2f, 1.0f))));
}

// Base of the other two highlight calls. It first drops any running list of hand positions, then
// places everything from the clipped rectangle, not from the one passed in.
void TeachLayer::showTouchRect(const engine::Rect& rect, bool anywhere, int tipWordId, bool showHand) {
    if (!built) return;
    unschedule(engine::schedule_fn(&TeachLayer::nextPositionIndex));
    handXs.clear();
    tapAnywhere = anywhere;
    touchRect = rect;
    adjustTouchRect();

    rectNode->setContentSize(touchRect.size);
    rectNode->setPosition(touchRect.origin);
    rectNode->setVisible(true);
    const engine::Size& size = rectNode->getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2);

    teachBox->setPreferredSize(size);
    teachBox->setContentSize(size);
    teachBox->setPosition(centre);

    shadowStencil->setPreferredSize(size);
    shadowStencil->setContentSize(size);
    // The stencil is not a child of rectNode, so the highlight's origin is added: origin (100, 50)
    // and size 200 x 80 give (200, 90).
    shadowStencil->setPosition(rectNode->getPosition() + teachBox->getPosition());
    setShadowArea(true);

    tipLabel->setString(guideText(tipWordId));
    tipLabel->setPosition(engine::Vec2(teachBox->getPositionX(), teachBox->getContentSize().height + 20));

    hand->setPosition(centre);
    hand->setVisible(showHand);
    startHandPulse();
}

void TeachLayer::showTouchMove(const engine::Rect& rect, bool anywhere, int tipWordId, bool showHand,
                               int direction) {
    if (!built) return;
    showTouchRect(rect, anywhere, tipWordId, showHand);
    // showTouchRect has just started the pulse; it must stop before the hand can slide at full
    // size.
    hand->stopAllActions();
    hand->setScale(1.0f);
    const engine::Size& size = rectNode->getContentSize();
    const engine::Vec2 left(0.375f * size.width, size.height / 2);
    const engine::Vec2 right(0.625f * size.width, size.height / 2);
    if (direction != 0 && direction != 1) return;  // a still hand at the centre
    // Direction 0 sweeps left to right, 1 right to left. On a width of 400 the hand moves between
    // 150 and 250, and Place jumps it back for the next round.
    const engine::Vec2 from = direction == 0 ? left : right;
    const engine::Vec2 to = direction == 0 ? right : left;
    hand->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::Place::create(from), engine::MoveTo::create(0.8f, to))));
}

void TeachLayer::showTouchRectList(const engine::Rect& rect, bool anywhere, int tipWordId, bool showHand,
                                   const std::vector<int>& xs) {
    if (!built) return;
    showTouchRect(rect, anywhere, tipWordId, showHand);
    // Set after showTouchRect, which clears the list. The values count from the highlight's left
    // edge, since the hand is a child of rectNode; its height stays at the centre.
    handXs = xs;
    handIndex = 0;
    if (!handXs.empty()) hand->setPositionX(static_cast<float>(handXs[0]));
    schedule(engine::schedule_fn(&TeachLayer::nextPositionIndex), 1.0f);
}

void TeachLayer::nextPositionIndex(float) {
    if (handXs.empty() || hand == nullptr) return;
    ++handIndex;
    // Wraps to the start: three positions are visited as 0, 1, 2, 0, one step a second.
    if (handIndex < 0 || handIndex >= static_cast<int>(handXs.size())) handIndex = 0;
    hand->setPositionX(static_cast<float>(handXs[static_cast<std::size_t>(handIndex)]));
}

// Ends a highlight step, and hides the guide box too, so both can be closed with one call.
void TeachLayer::closeTouchRect() {
    if (!built) return;
    rectNode->setVisible(false);
    handXs.clear();
    setShadowArea(false);
    unschedule(engine::schedule_fn(&TeachLayer::nextPositionIndex));
    closeGuide();
}

// True claims the tap and keeps it from the screen below; false lets it through. The order
// matters: with touchEnable off everything is blocked, and an open guide box or a tap-anywhere
// step claims even a tap on the highlighted button.
bool TeachLayer::touchBegan(engine::Touch* touch) {
    if (!TeachManager::isTeachRunning()) return false;
    if (!touchEnable) return true;
    if (guideBox && guideBox->isVisible()) return true;
    if (tapAnywhere) return true;
    if (holds(touchRect, touch->getLocation())) return false;  // the highlighted button gets it
    return rectNode && rectNode->isVisible();
}

void TeachLayer::touchEnded(engine::Touch*) {
    if (!TeachManager::isTeachRunning() || !touchEnable) return;
    if (tapAnywhere) {
        // Cleared before the event, so one tap reports once and a listener that starts a new
        // tap-anywhere step keeps its own setting.
        tapAnywhere = false;
        EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    } else if (guideBox && guideBox->isVisible()) {
        EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_GUIDE);
    }
}
