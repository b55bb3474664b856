#pragma once
// Tab 6 of the army dialog: the army's three welfare properties (honour, resource, experience),
// each raised by the members' donations through the donation picker, and the daily and weekly
// rewards. The group-skill and army-instance areas show a placeholder.

#include <json/value.h>

#include <array>

#include "Views/Dialogs/NewBuildOrSoldierLayer.h"
#include "Views/Supports/InfoBoxManager.h"
#include "engine/Layer.h"

class Button;
namespace engine {
class LabelTTF;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
}  // namespace engine

class ArmyPanelAward : public engine::Layer, public InfoBoxListener, public DonationOwner {
  public:
    enum : int { CMD_ARMY_GET_WELFARE = 1087, CMD_ARMY_DONATE = 1088, CMD_ARMY_GET_AWARD = 1089 };
    static constexpr int kProperties = 3;
    static constexpr int kSlots = 3;

    static ArmyPanelAward* create();
    bool init() override;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;

    void cmd_ARMY_Get_welfare();
    void cmd_ARMY_Get_AWARD(int type);
    void updateAwardInfo();
    void updatePropertyInfo();
    void onDonateButton(engine::Ref* sender);
    void onDailyButton(engine::Ref* sender);
    void onWeeklyButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);

    // The picker's side.
    engine::Ref* donationTarget() override { return this; }
    int donationRow() const override { return chosenProperty; }
    void donationChosen(int kind, int amount) override;
    void donationReply(int cmd, const Json::Value& reply) override { responseEvent(cmd, reply); }

    struct PropertyRow {
        engine::ProgressTimer* bar = nullptr;
        engine::LabelTTF* value = nullptr;
        engine::LabelTTF* bonus = nullptr;
        Button* donate = nullptr;
    };
    struct Slot {
        engine::Sprite* back = nullptr;
        engine::Sprite* icon = nullptr;
        engine::LabelTTF* amount = nullptr;
    };
    const PropertyRow& getProperty(int i) const { return properties[static_cast<std::size_t>(i)]; }
    const Slot& getSlot(int set, int i) const { return slots[static_cast<std::size_t>(set * kSlots + i)]; }
    Button* getClaimButton(int set) const { return set == 0 ? dailyButton : weeklyButton; }
    NewBuildOrSoldierLayer* getPicker() const { return picker; }

  private:
    engine::Scale9Sprite* background = nullptr;
    std::array<PropertyRow, kProperties> properties{};
    Button* dailyButton = nullptr;
    Button* weeklyButton = nullptr;
    std::array<Slot, 2 * kSlots> slots{};
    NewBuildOrSoldierLayer* picker = nullptr;
    int chosenProperty = 0;
    int donatedKind = -1;
    int donatedAmount = 0;
    int lastClaimType = -1;
    // Kept for the group skill the server can describe; no screen here asks for it.
    std::array<int, 7> groupSkill{-1, -1, -1, -1, -1, -1, -1};
};
