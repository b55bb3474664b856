#pragma once
// The shared message box of a scene: title, message, OK, optional cancel and an optional cost
// line whose price can count down with a running timer. Not a Dialog: a plain layer that blocks
// every touch under it while visible and stays out of the scene's dialog registry.
// Z in the scene kCommonDialogZOrder; touch priority -2010, its button menu -2011.

#include <cstdint>
#include <string>

#include "engine/Geometry.h"
#include "engine/Layer.h"

namespace engine {
class LabelTTF;
class Menu;
class Sprite;
}  // namespace engine
class Button;
class Scene;

inline constexpr int kCommonDialogZOrder = 30200;
inline constexpr int kCommonDialogTouchPriority = -2010;
inline constexpr int kCommonDialogMenuTouchPriority = -2011;

// Which button getButtonRect reports.
inline constexpr int kCommonDialogOkButtonRect = 4;
inline constexpr int kCommonDialogCancelButtonRect = 5;

class CommonDialog : public engine::Layer {
  public:
    static CommonDialog* create();
    bool init() override;

    // Fills the box for one question; nested fills are counted and need as many closes.
    void setAskInfo(const std::string& message, const std::string& title, long long cost, bool costAsIs,
                    const std::string& iconFrame, bool withCancel, bool armyCdTime);
    void setAskInfo_ArmyCDTime(const std::string& message, const std::string& title, long long cost,
                               bool costAsIs, const std::string& iconFrame, bool withCancel);
    // The point is not used: the frame sits at the centre of the visible area.
    void show(const engine::Vec2& point);
    // Counts a timed price down; the scene calls it every frame while the box is visible.
    void update(float dt) override;

    void onButtonOk(engine::Ref* sender);
    // Cancel and the time-out: the listener hears eInfoBoxButtonCancel.
    void onCloseButton(engine::Ref* sender);
    // The top-right close button: closes without a listener call.
    void onClose(engine::Ref* sender);

    // World rectangle of the OK (4) or cancel (5) button; any other value leaves rect unchanged.
    void getButtonRect(int which, engine::Rect& rect) const;
    int getCountDialog() const { return openCount; }
    // 0: only OK may be pressed; any other value: all buttons.
    void setEnableIndex(int index) { enableIndex = index; }
    int getEnableIndex() const { return enableIndex; }

    bool isCountingDown() const { return countingDown; }
    int64_t getRemainingMs() const { return remainingMs; }

    engine::Sprite* getFrame() const { return frame; }
    engine::LabelTTF* getTitleLabel() const { return titleLabel; }
    engine::LabelTTF* getMessageLabel() const { return messageLabel; }
    engine::LabelTTF* getCostLabel() const { return costLabel; }
    engine::Sprite* getCostIcon() const { return costIcon; }
    Button* getOkButton() const { return okButton; }
    Button* getCancelButton() const { return cancelButton; }
    Button* getCloseButton() const { return closeButton; }

    bool touchBegan(engine::Touch* touch) override;

    CommonDialog() = default;
    ~CommonDialog() override;

  private:
    enum class Pricing { Normal, ArmyCdTime, BossAtk };

    void closeInfoBox();
    void callBackShowOver();
    void hideOver();
    void refreshPrice();
    void setButtonsEnabled(bool ok, bool cancel, bool close);
    Scene* owningScene() const;
    // Another scene's box has become the shared one since this box opened.
    bool isRetired() const;

    float savedScaleX = 1.0f;
    float savedScaleY = 1.0f;
    bool countingDown = false;
    int64_t remainingMs = 0;
    int openCount = 0;
    int enableIndex = -1;
    engine::Sprite* frame = nullptr;
    engine::LabelTTF* titleLabel = nullptr;
    Button* closeButton = nullptr;
    Button* okButton = nullptr;
    Button* cancelButton = nullptr;
    engine::Menu* menu = nullptr;
    engine::Node* content = nullptr;
    engine::LabelTTF* messageLabel = nullptr;
    engine::Sprite* costIcon = nullptr;
    engine::LabelTTF* costLabel = nullptr;

    Pricing pricing = Pricing::Normal;
    // Fraction of a millisecond carried between frames so the countdown loses no time.
    double pendingMs = 0.0;
    // The price the cost label shows while counting down; -1 forces the next refresh.
    int shownPrice = -1;
};
