#pragma once
// The tutorial overlay every scene carries above its dialogs: the opening story, the guide-word
// box with a portrait, the darkened screen with one highlighted rectangle framed by a box, a tip
// and a pulsing, sliding or stepping hand. It decides which touches reach the game below and
// which become tutorial events (EVENT_TYPE_PRESS_OBJECT, EVENT_TYPE_PRESS_GUIDE).
//
// Live only while the tutorial step is 7 or below: built at a later step it stays empty and
// registers for no touches, and at a later step every overlay ignores touches and frames.

#include <string>
#include <vector>

#include "engine/ClippingNode.h"
#include "engine/Geometry.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

inline constexpr int kTeachTouchPriority = -2000;
inline constexpr int kStoryLineHeight = 38;
inline constexpr float kStoryScrollPerFrame = 1.3f;
inline constexpr float kStoryWindowHeight = 200;

class TeachLayer : public engine::Layer {
  public:
    static TeachLayer* create();
    bool init() override;

    // Story: 0 idle, 1 scrolling, 2 title shown.
    void showStory();
    // Per-frame story scroll; the running scene calls it, the layer schedules nothing for it.
    void update(float dt) override;
    void callBackStory();

    // heroType -1 shows the tutorial guide's own portrait; rightSide mirrors the portrait at the
    // right end of the box.
    void showGuideWord(int wordId, int heroType, bool rightSide);
    void closeGuide();

    // Opens the highlight on rect (world points, clipped to the visible area). tapAnywhere makes
    // any tap the awaited press.
    void showTouchRect(const engine::Rect& rect, bool tapAnywhere, int tipWordId, bool showHand);
    // Direction 0 swipes the hand to the right, 1 to the left; any other keeps it still.
    void showTouchMove(const engine::Rect& rect, bool tapAnywhere, int tipWordId, bool showHand,
                       int direction);
    // The hand steps through xs (rectNode space), one entry a second.
    void showTouchRectList(const engine::Rect& rect, bool tapAnywhere, int tipWordId, bool showHand,
                           const std::vector<int>& xs);
    void closeTouchRect();
    void setShadowArea(bool show);
    void adjustTouchRect();

    // The hand-stepping timer.
    void nextPositionIndex(float dt);

    bool touchBegan(engine::Touch* touch) override;
    void touchMoved(engine::Touch* touch) override {}
    void touchEnded(engine::Touch* touch) override;

    // Counts the story lines: stretches ending at "\n" or at the end; an empty text has none.
    static int countLines(const std::string& text);

    // Read access for screens and tests.
    const engine::Rect& getTouchRect() const { return touchRect; }
    void setTouchRect(const engine::Rect& rect) { touchRect = rect; }
    bool isTouchEnable() const { return touchEnable; }
    void setTouchEnable(bool flag) { touchEnable = flag; }
    bool isTapAnywhere() const { return tapAnywhere; }
    bool isBuilt() const { return built; }
    int getStoryHeight() const { return storyHeight; }
    int getStoryState() const { return storyState; }
    float getStoryScroll() const { return storyScroll; }
    const std::vector<int>& getHandXs() const { return handXs; }
    int getHandIndex() const { return handIndex; }
    engine::Node* getStoryNode() const { return storyNode; }
    engine::Sprite* getStoryBg() const { return storyBg; }
    engine::LabelTTF* getStoryLabel() const { return storyLabel; }
    engine::ClippingNode* getShadowClip() const { return shadowClip; }
    engine::Scale9Sprite* getShadowStencil() const { return shadowStencil; }
    engine::LayerColor* getRectNode() const { return rectNode; }
    engine::Scale9Sprite* getTeachBox() const { return teachBox; }
    engine::LabelTTF* getTipLabel() const { return tipLabel; }
    engine::Sprite* getHand() const { return hand; }
    engine::Scale9Sprite* getGuideBox() const { return guideBox; }
    engine::LabelTTF* getGuideLabel() const { return guideLabel; }
    engine::Sprite* getGuidePortrait() const { return guidePortrait; }

    TeachLayer();
    ~TeachLayer() override;

  private:
    void startHandPulse();

    engine::Rect touchRect;
    bool touchEnable = true;
    bool tapAnywhere = false;
    bool built = false;
    engine::Node* storyNode = nullptr;
    engine::Sprite* storyBg = nullptr;
    engine::LabelTTF* storyLabel = nullptr;
    int storyHeight = 0;
    int storyState = 0;
    float storyScroll = 0;
    engine::ClippingNode* shadowClip = nullptr;
    engine::LayerColor* shadowLayer = nullptr;
    engine::Scale9Sprite* shadowStencil = nullptr;
    engine::LayerColor* rectNode = nullptr;
    engine::Scale9Sprite* teachBox = nullptr;
    engine::LabelTTF* tipLabel = nullptr;
    engine::Sprite* hand = nullptr;
    std::vector<int> handXs;
    int handIndex = 0;
    engine::Scale9Sprite* guideBox = nullptr;
    engine::LabelTTF* guideLabel = nullptr;
    engine::Sprite* guidePortrait = nullptr;
};
