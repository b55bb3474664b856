#pragma once
// The first-purchase offer: the rewards of the first recharge, a pay button that leads to the rune
// shop while nothing is bought and a claim button once the purchase is made. Built empty; the
// first-purchase info (1099), asked by the HUD's button with this dialog as owner, fills it.

#include <json/value.h>

#include <vector>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

namespace engine {
class LabelTTF;
class Scale9Sprite;
class Sprite;
}  // namespace engine
class Button;
class ScrollView;
struct FirstPayInfo;

inline constexpr const char* kActivityFirstPayDialogName = "ActivityFirstPayDialog";

// Loads the atlas of the activity screens and the HUD's first-purchase button (once per cache).
void loadActivityFrames();

class ActivityFirstPayDialog : public Dialog, public InfoBoxListener {
  public:
    static constexpr int kCmdFirstPayInfo = 1099;
    static constexpr int kCmdFirstPayReward = 1100;

    static ActivityFirstPayDialog* create();
    using Dialog::init;
    bool init() override;
    void onCloseButton(engine::Ref* sender) override;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;

    void responseEvent(int cmd, const Json::Value& reply);
    void createFirstPayUi();
    void onSpeedPayButton(engine::Ref* sender);
    void onClaimButton(engine::Ref* sender);

    engine::Scale9Sprite* getFrame() const { return frame; }
    Button* getPayButton() const { return payButton; }
    Button* getClaimButton() const { return claimButton; }
    Button* getCloseButton() const { return closeButton; }
    // Per reward: its icon and its count (or rate) label, null for a hero.
    const std::vector<engine::Sprite*>& getRewardIcons() const { return icons; }
    const std::vector<engine::LabelTTF*>& getRewardLabels() const { return labels; }

    void onExit() override;

  private:
    engine::Scale9Sprite* frame = nullptr;
    engine::Node* content = nullptr;
    Button* payButton = nullptr;
    Button* claimButton = nullptr;
    Button* closeButton = nullptr;
    std::vector<engine::Sprite*> icons;
    std::vector<engine::LabelTTF*> labels;
    FirstPayInfo* info = nullptr;
};
