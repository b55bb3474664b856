#pragma once
// The battle's upper layer: loot panel, clock, boss bar, our heroes' heads with their health and
// skill bars and skill buttons, the soldier deploy buttons with their cool-down clocks, the army
// button and its bubble, the auto switch, the quit button, the "ReadyGo" opening and the big-skill
// cut-in. Taps become calls on the battle engine and managers; the battle rules drive its bars and
// labels through BattleHudPort and its soldier and army buttons through SoldierButtonsPort (it
// registers itself as both while it exists).

#include <array>
#include <string>
#include <vector>

#include "Logic/Battle/BSoldierDeploy.h"
#include "Logic/Battle/BattleHud.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Layer.h"
#include "engine/Armature.h"
#include "engine/Geometry.h"

namespace engine {
class Menu;
class ProgressTimer;
class Sprite;
}  // namespace engine
class Button;
class Label;

// Kinds of getButtonRect (the tutorial host's position kinds).
inline constexpr int POS_TYPE_LAYER_BATTLE_UI_SKILL = 21;
inline constexpr int POS_TYPE_LAYER_BATTLE_UI_SOLDIER = 22;

inline constexpr int kBattleUiTouchPriority = -100;
inline constexpr int kHudHeroSlots = 3;
inline constexpr int kHudSoldierSlots = 6;

class BattleUILayer : public Layer, public InfoBoxListener, public BattleHudPort, public SoldierButtonsPort {
  public:
    enum Loot { eLootGold = 0, eLootWaterCrystal = 1, eLootMagicCrystal = 2, eLootKinds = 3 };

    // So spelled by its callers. Registers the layer as the live HUD before its set-up runs.
    static BattleUILayer* creat();
    // The live HUD layer, or null.
    static BattleUILayer* current();

    using Layer::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    bool touchBegan(engine::Touch* touch) override { return false; }
    void keyBackClicked() override;

    // ---- BattleHudPort
    engine::Node* getTimePanel() override;
    engine::LabelTTF* getMinuteLabel() override;
    engine::LabelTTF* getSecondLabel() override;
    engine::LabelTTF* getTimeSignalLabel() override;
    void setQuitButtonEnabled(bool enabled) override;
    void setHeroButtonSilenceEnable(int index, bool enable) override;
    void showSkillBar(SkillObj* skill) override;
    int getGoldTotalMaxNum() override { return maximum_[eLootGold]; }
    int getWaterCrystalTotalMaxNum() override { return maximum_[eLootWaterCrystal]; }
    int getMagicCrystalTotalMaxNum() override { return maximum_[eLootMagicCrystal]; }
    int getGoldTotalNum() override { return remaining_[eLootGold]; }
    int getWaterCrystalTotalNum() override { return remaining_[eLootWaterCrystal]; }
    int getMagicCrystalTotalNum() override { return remaining_[eLootMagicCrystal]; }
    // From the enemy's storages to our take.
    void moveGold(int amount) override;
    void moveWaterCrystal(int amount) override;
    void moveMagicCrystal(int amount) override;
    void setBossBloodPercent(float percent) override;
    void setHeroBloodBarPercent(int index, float percent) override;
    // The ready animation plays its second movement and the button shows.
    bool isHeroSkillButtonReady(int index) override;
    void showBloodWarning(int index) override;
    void hideBloodWarning(int index) override;
    // The skill-presentation flag: set by showSkillBar, cleared by the hero skill state.
    bool isSkillBarShowing() override { return skillPresentation_; }
    void setSkillBarShowing(bool showing) override { skillPresentation_ = showing; }
    void runHeroSkillCoolDown(int index, float seconds) override;
    void showHeroButtonDead(int index) override;

    // ---- SoldierButtonsPort
    bool isSoldierButtonReady(int index) override;
    void onSoldierDeployed(int index, int level, int remaining, float coolDown) override;
    void pressArmyButton() override;
    bool isShowingArmyPaopao() override;
    void hideArmyPaopao() override;

    // ---- loot
    void loseGoldTotalNum(int n) { lose(eLootGold, n); }
    void loseWaterCrystalTotalNum(int n) { lose(eLootWaterCrystal, n); }
    void loseMagicCrystalTotalNum(int n) { lose(eLootMagicCrystal, n); }
    void addGoldGetNum(int n) { gain(eLootGold, n); }
    void addWaterCrystalGetNum(int n) override { gain(eLootWaterCrystal, n); }
    void addMagicCrystalGetNum(int n) { gain(eLootMagicCrystal, n); }
    int getGoldGetNum() const { return gained_[eLootGold]; }
    int getWaterCrystalGetNum() const { return gained_[eLootWaterCrystal]; }
    int getMagicCrystalGetNum() const { return gained_[eLootMagicCrystal]; }
    Label* getRemainingLabel(int kind) const {
        return kind >= 0 && kind < eLootKinds ? remainLabels_[kind] : nullptr;
    }
    Label* getGainedLabel(int kind) const {
        return kind >= 0 && kind < eLootKinds ? gainLabels_[kind] : nullptr;
    }

    // ---- boss, army bubble
    engine::ProgressTimer* getBossBloodBar() const { return bossBar_; }
    engine::ProgressTimer* getBossBloodCacheBar() const { return bossTrail_; }
    void showArmyPaopao();

    // ---- the opening, the cut-in, the menus
    void InitReadyGoInfo();
    void enableAllMenus(bool on) override;
    bool isSkillPresentation() const { return skillPresentation_; }
    int getCutInHeroIndex() const { return cutInHero_; }
    // Ends the cut-in's hold at once (what the cut-in's 1.5 s wait runs).
    void showSkillBarOver();
    // The hero's big skill has ended: menus back, the flag cleared, every manager's objects resume
    // (what the hero skill state does at the skill's end).
    void endSkillPresentation();

    // ---- tutorial
    void setBattleUiVisible(bool visible);
    void getButtonRect(int kind, engine::Rect& rect, std::vector<int>& offsets);

    // ---- button handlers
    void onSkillCallBack(engine::Ref* sender);
    void onSoldierCallBack(engine::Ref* sender);
    void onArmySoldierCallBack(engine::Ref* sender);
    void onAutoBattleCallBack(engine::Ref* sender);
    void onExitGameCallBack(engine::Ref* sender);
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;
    // A soldier button's clock ran full: its button takes presses again.
    void onSoldierCDOverCallBack(engine::Node* clock);
    // Skill button `index`'s cool-down bar ran full.
    void onSkillCDOver(int index);

    // ---- animation handlers
    void readyGoOver(engine::Armature* a, engine::MovementEventType type, const std::string& id);
    void skillCDOverAnimationEvent(engine::Armature* a, engine::MovementEventType type,
                                   const std::string& id);
    void bigSkillAnimationEvent(engine::Armature* a, engine::MovementEventType type, const std::string& id);

    // ---- nodes the battle rules and tests reach
    const std::vector<Button*>& getSkillButtons() const { return skillButtons_; }
    const std::vector<Button*>& getSoldierButtons() const { return soldierButtons_; }
    const std::vector<engine::ProgressTimer*>& getSoldierCDClocks() const { return soldierClocks_; }
    const std::vector<engine::Sprite*>& getHeroHeads() const { return heroHeads_; }
    const std::vector<engine::Sprite*>& getDeadOverlays() const { return deadOverlays_; }
    const std::vector<engine::Sprite*>& getSilenceOverlays() const { return silenceOverlays_; }
    const std::vector<engine::Sprite*>& getBloodWarnings() const { return bloodWarnings_; }
    const std::vector<engine::ProgressTimer*>& getSkillCDBars() const { return skillCDBars_; }
    const std::vector<engine::ProgressTimer*>& getHeroBloodBars() const { return bloodBars_; }
    const std::vector<engine::ProgressTimer*>& getHeroBloodTrailBars() const { return bloodTrails_; }
    const std::vector<engine::Armature*>& getSkillReadyAnimations() const { return skillReady_; }
    const std::array<engine::Vec2, kHudSoldierSlots>& getSoldierSlots() const { return slots_; }
    engine::Menu* getSwitchMenu() const { return switchMenu_; }
    engine::Menu* getSkillMenu() const { return skillMenu_; }
    engine::Menu* getSoldierMenu() const { return soldierMenu_; }
    engine::Menu* getArmyMenu() const { return armyMenu_; }
    engine::Menu* getQuitMenu() const { return quitMenu_; }
    Button* getAutoButton() const { return autoButton_; }
    Button* getOperateButton() const { return operateButton_; }
    Button* getQuitButton() const { return quitButton_; }
    Button* getArmyButton() const { return armyButton_; }
    engine::Sprite* getArmyBubble() const { return armyBubble_; }
    engine::Armature* getReadyGo() const { return readyGo_; }
    engine::Armature* getCutIn() const { return cutIn_; }
    bool isOpened() const { return opened_; }

  protected:
    BattleUILayer() = default;
    ~BattleUILayer() override;

  private:
    void buildFixed();
    void buildLoot(float W, float H);
    void buildClock(float W, float H);
    void buildBoss(float W, float H);
    void buildCutIn(float W, float H);
    void setUpHeroes();
    void setUpSoldiers();
    void setUpArmy();
    void lose(int kind, int n);
    void gain(int kind, int n);
    void unregister();
    void runSkillCD(int index, float from, float seconds);
    void runSoldierCD(int index, float coolDown);
    int indexOf(const std::vector<Button*>& list, engine::Ref* sender) const;

    std::vector<engine::Sprite*> heroHeads_;
    std::vector<Button*> skillButtons_;
    std::vector<engine::Sprite*> silenceOverlays_;
    std::vector<engine::Sprite*> deadOverlays_;
    std::vector<engine::Sprite*> cdBacks_;
    std::vector<engine::ProgressTimer*> skillCDBars_;
    std::vector<engine::Sprite*> bloodBacks_;
    std::vector<engine::ProgressTimer*> bloodBars_;
    std::vector<engine::ProgressTimer*> bloodTrails_;
    std::vector<Button*> soldierButtons_;
    std::vector<engine::ProgressTimer*> soldierClocks_;
    std::vector<engine::Armature*> skillReady_;
    std::vector<engine::Sprite*> bloodWarnings_;
    std::array<engine::Node*, eLootKinds> lootPanels_{};
    std::array<Label*, eLootKinds> remainLabels_{};
    std::array<Label*, eLootKinds> gainLabels_{};
    std::array<int, eLootKinds> maximum_{};
    std::array<int, eLootKinds> remaining_{};
    std::array<int, eLootKinds> gained_{};
    Button* armyButton_ = nullptr;
    std::array<engine::Vec2, kHudSoldierSlots> slots_{};
    engine::Sprite* timePanel_ = nullptr;
    Label* minuteLabel_ = nullptr;
    Label* colonLabel_ = nullptr;
    Label* secondLabel_ = nullptr;
    engine::Armature* readyGo_ = nullptr;
    engine::Sprite* armyBubble_ = nullptr;
    engine::ProgressTimer* bossBar_ = nullptr;
    engine::ProgressTimer* bossTrail_ = nullptr;
    engine::Sprite* bossFrame_ = nullptr;
    std::array<engine::Node*, kHudHeroSlots> deadCovers_{};
    Button* autoButton_ = nullptr;
    Button* operateButton_ = nullptr;
    engine::Menu* skillMenu_ = nullptr;
    engine::Menu* soldierMenu_ = nullptr;
    engine::Menu* armyMenu_ = nullptr;
    engine::Menu* quitMenu_ = nullptr;
    engine::Menu* switchMenu_ = nullptr;
    engine::Armature* cutIn_ = nullptr;
    engine::Sprite* cutInMask_ = nullptr;
    engine::Sprite* cutInFace_ = nullptr;
    engine::Sprite* cutInLight_ = nullptr;
    engine::Sprite* cutInName_ = nullptr;
    int cutInHero_ = -1;
    bool skillPresentation_ = false;
    bool opened_ = false;  // "ReadyGo" has ended
    Button* quitButton_ = nullptr;
};
