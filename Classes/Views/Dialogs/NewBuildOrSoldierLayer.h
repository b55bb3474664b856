#pragma once
// The army donation picker of the welfare panel: gold or crystal, one of six amounts with the
// contribution it earns, and the donation request (1088). It closes itself on "sumbit success";
// the listening ends with cancel and with the layer.
// Touch: priority -1000, swallowing every touch while on.

#include <json/value.h>

#include "engine/Layer.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine

inline constexpr const char* kSubmitSuccessNotice = "sumbit success";

// What the picker needs of its owner: the donation row it sends, the callback of the reply, and
// where it writes the chosen kind and amount back.
class DonationOwner {
  public:
    virtual ~DonationOwner() = default;
    virtual engine::Ref* donationTarget() = 0;
    virtual int donationRow() const = 0;
    virtual void donationChosen(int kind, int amount) = 0;
    virtual void donationReply(int cmd, const Json::Value& reply) = 0;
};

class NewBuildOrSoldierLayer : public engine::Layer {
  public:
    static NewBuildOrSoldierLayer* create();
    bool init() override;
    void initDonateArmyInfo();
    void ShowDonateArmyInfo();
    void setOwner(DonationOwner* o) { owner = o; }

    void menuCallback_Left(engine::Ref* sender);
    void menuCallback_right(engine::Ref* sender);
    void menuCallback_Left_Res(engine::Ref* sender);
    void menuCallback_right_Res(engine::Ref* sender);
    void menuCallback_Submit(engine::Ref* sender);
    void menuCallback_Cancle(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    bool touchBegan(engine::Touch* touch) override { return isTouchEnabled(); }
    void update(float dt) override;
    void onExit() override;

    int getResourceKind() const { return kind; }
    int getAmountOption() const { return option; }
    engine::Sprite* getDonateFrame() const { return frame; }
    engine::Sprite* getResourceIcon() const { return icon; }
    engine::LabelTTF* getAmountLabel() const { return amountLabel; }
    engine::LabelTTF* getContributionLabel() const { return contributionLabel; }

  private:
    void refreshAmount();
    engine::Sprite* frame = nullptr;
    int kind = 0;
    int option = 0;
    DonationOwner* owner = nullptr;
    engine::Sprite* icon = nullptr;
    engine::LabelTTF* amountLabel = nullptr;
    engine::LabelTTF* contributionLabel = nullptr;
};
