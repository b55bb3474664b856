#pragma once
// What the battle rules ask of the battle HUD. The HUD screen implements it and registers itself
// while it lives; without one every call is skipped, so the rules run headless.

#include "engine/LabelTTF.h"
#include "engine/Node.h"

class SkillObj;

class BattleHudPort {
  public:
    virtual ~BattleHudPort() = default;

    // The clock: its panel (the minute label's parent) and its three labels.
    virtual engine::Node* getTimePanel() = 0;
    virtual engine::LabelTTF* getMinuteLabel() = 0;
    virtual engine::LabelTTF* getSecondLabel() = 0;
    virtual engine::LabelTTF* getTimeSignalLabel() = 0;

    virtual void setQuitButtonEnabled(bool enabled) = 0;
    virtual void setHeroButtonSilenceEnable(int buttonIndex, bool enabled) = 0;
    virtual void showSkillBar(SkillObj* skill) = 0;

    // Lootable maxima of the raid (for the storages' share) and the remaining totals.
    virtual int getGoldTotalMaxNum() = 0;
    virtual int getWaterCrystalTotalMaxNum() = 0;
    virtual int getMagicCrystalTotalMaxNum() = 0;
    virtual int getGoldTotalNum() = 0;
    virtual int getWaterCrystalTotalNum() = 0;
    virtual int getMagicCrystalTotalNum() = 0;
    // Moves loot from the totals to the player's take.
    virtual void moveGold(int amount) = 0;
    virtual void moveWaterCrystal(int amount) = 0;
    virtual void moveMagicCrystal(int amount) = 0;

    // Crystal collected from a drop joins the player's take (the HUD caps the running total).
    virtual void addWaterCrystalGetNum(int amount) {}

    // The boss's bar (percent of its maximum HP).
    virtual void setBossBloodPercent(float percent) = 0;

    // Our hero's bar on its button (percent of its maximum HP).
    virtual void setHeroBloodBarPercent(int buttonIndex, float percent) {}
    // Our hero's skill button shows the ready animation ("Default2") and is visible.
    virtual bool isHeroSkillButtonReady(int buttonIndex) { return false; }
    virtual void showBloodWarning(int buttonIndex) {}
    virtual void hideBloodWarning(int buttonIndex) {}

    // A hero's special-skill banner is playing; the skill state clears the flag when it ends.
    virtual bool isSkillBarShowing() { return false; }
    virtual void setSkillBarShowing(bool showing) {}
    // Our hero cast its special: the button's ready mark hides and its cool-down bar runs from
    // where it stands to full over `seconds`, then the button's cool-down-over handler runs.
    virtual void runHeroSkillCoolDown(int buttonIndex, float seconds) {}
    virtual void enableAllMenus(bool enabled) {}
    // Our hero died: its button is covered and its marks change.
    virtual void showHeroButtonDead(int buttonIndex) {}
};

namespace BattleHud {
// The live HUD or null.
BattleHudPort* current();
void setCurrent(BattleHudPort* hud);
}  // namespace BattleHud
