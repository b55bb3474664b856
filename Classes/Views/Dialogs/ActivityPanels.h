#pragma once
// The panels of the activity dialog: the login rewards' seven-day track with its claim, the
// transcript's description and the quiz entry with its start button. Each shares the same
// information block of four key / value rows.

#include <json/value.h>

#include <string>
#include <vector>

#include "engine/Layer.h"

class ActivityDialog;
class Button;
namespace engine {
class LabelBMFont;
class LabelTTF;
class Node;
class Scale9Sprite;
class Sprite;
}  // namespace engine

namespace activitypanels {
inline constexpr float kWidth = 600;
inline constexpr float kHeight = 518;
inline constexpr const char* kFont = "LiHei Pro.ttf";
// Loads the activity screens' atlases (again after a purge took their frames).
void loadFrames();
// Adds the four rows of key texts 1036-1039 and the given values to the panel's centre node;
// answers the value labels.
std::vector<engine::LabelTTF*> addInformation(engine::Node* centre, const std::string& v0,
                                              const std::string& v1, const std::string& v2,
                                              const std::string& v3, float v1Width = 160);
}  // namespace activitypanels

class ActivityPanelLogin : public engine::Layer {
  public:
    enum : int { CMD_LOGIN_REWARD_GET = 1104 };
    static constexpr int kSlots = 4;
    static constexpr int kDays = 7;
    static constexpr int kIconTag = 100;
    static constexpr int kCountTag = 300;

    static ActivityPanelLogin* create();
    bool init() override;

    void setParentNode(ActivityDialog* dialog) { owner = dialog; }
    // Shows day i (0-based) of the track: its rewards, and the claim button when it is today's
    // open reward.
    void setCurItem(int dayIndex);
    void onDayButton(engine::Ref* sender);
    void onClaimButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    Button* getClaimButton() const { return claimButton; }
    const std::vector<Button*>& getDayButtons() const { return dayButtons; }
    // Slot k: its back plate, holding the icon (tag 100) and the count label (tag 300).
    const std::vector<engine::Sprite*>& getSlots() const { return slots; }
    engine::Scale9Sprite* getRewardFrame() const { return rewardFrame; }
    int getCurItem() const { return curItem; }

  private:
    std::vector<engine::LabelTTF*> values;
    engine::Scale9Sprite* rewardFrame = nullptr;
    std::vector<Button*> dayButtons;
    Button* claimButton = nullptr;
    std::vector<engine::Sprite*> slots;
    ActivityDialog* owner = nullptr;
    int curItem = -1;
};

class ActivityPanelTranscript : public engine::Layer {
  public:
    static ActivityPanelTranscript* create();
    bool init() override;
};

class ActivityPanelQueAndAns : public engine::Layer {
  public:
    enum : int { CMD_QUE_NEXT = 1119 };

    static ActivityPanelQueAndAns* create();
    bool init() override;

    // Rebuilt from the quiz record; nothing while there is none.
    void setQueAndAnsUiInfo();
    void onStartButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);
    // Local "%02d:%02d" of a time in ms.
    static std::string dateTimeToStr(long long ms);

    Button* getStartButton() const { return startButton; }
    const std::vector<engine::LabelTTF*>& getValues() const { return values; }
    engine::LabelTTF* getRulesLabel() const { return rules; }
    engine::LabelTTF* getRemainLabel() const { return remainLabel; }
    engine::LabelBMFont* getPoolLabel() const { return pool; }

  private:
    std::vector<engine::LabelTTF*> values;
    engine::LabelTTF* rules = nullptr;
    engine::LabelTTF* remainLabel = nullptr;
    engine::LabelBMFont* pool = nullptr;
    Button* startButton = nullptr;
};
