#pragma once
// The modal dialog that closes every battle. It reads the server's result reply, the HUD's loot
// and the battle managers once, then plays its timed sequence: rays and bars, the stars falling
// onto their slots (raid and campaign), the title, and at once the loot (or the boss fight's time
// and damage) counting up, our heroes' experience filling, the soldiers spent, the soul stones or
// the four tips of a lost battle, and the pulsing return button that starts the way home.
//
// Reply keys read: "star" (0..3), "honor", "skillPoint", "heros" [{"addLevel", "exp", "expRate"
// (0..1)}] in line-up order, "soul" (campaign: hero type of the soul stone won, -1 none).

#include <json/value.h>

#include <array>
#include <string>
#include <vector>

#include "Views/Supports/Dialog.h"
#include "engine/Armature.h"

namespace engine {
class ProgressTimer;
class Sprite;
}  // namespace engine
class Button;
class Label;

// Registers the dialog under its name with the scene framework's dialog factory.
void registerBattleDialogs();

class BattleResultDialog : public Dialog {
  public:
    static constexpr int kHeroCards = 3;
    static constexpr int kSoldierCards = 6;

    struct HeroCard {
        std::string aniName;
        int stars = 0;
        int level = 0;
        float oldExpPercent = 0;
        float levelsGained = 0;  // at most what the hero can still gain at its stars
        float newExpPercent = 0;
        int refillsLeft = 0;  // bar refills still to run, one after another
    };
    struct SoldierCard {
        int type = -1;
        int level = 0;
        int deployed = 0;
    };
    // The number labels of the loot column, in order gold, water crystal, magic crystal, honour.
    enum Figure { eGold = 0, eWaterCrystal, eMagicCrystal, eHonor, eFigureKinds };

    static BattleResultDialog* create();
    using Dialog::init;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    void initParams(const Json::Value& reply);

    // ---- sequence steps
    void showLine();
    void showStar();
    void starHitDesk();
    void showResultWords();
    void showResoureces();
    void showHeroInfo();
    void showSoldierInfo();
    void showHeroSoulStoneInfo();
    void showReturnButton();
    void showReturnButtonOver();
    void addExpAni(engine::Node* head);
    void addLevAni(engine::Node* bar);
    // One level gained on the bar: the level-up look, then the next refill or the final fill.
    void refillDone(engine::Node* bar);
    void animationEvent(engine::Armature* a, engine::MovementEventType type, const std::string& id);
    void onReturnButtonCallBack(engine::Ref* sender);

    // ---- what was read
    int getResult() const { return result_; }
    int getStars() const { return stars_; }
    int getGold() const { return gold_; }
    int getWaterCrystal() const { return crystal_; }
    int getMagicCrystal() const { return magic_; }
    int getHonor() const { return honor_; }
    int getArmyGold() const { return armyGold_; }
    int getArmyWaterCrystal() const { return armyCrystal_; }
    int getArmyMagicCrystal() const { return armyMagic_; }
    int getArmyHonor() const { return armyHonor_; }
    int getExp() const { return exp_; }
    int getArmyExp() const { return armyExp_; }
    int getSkillPoints() const { return skillPoints_; }
    int getHeroCount() const { return heroCount_; }
    const HeroCard& getHeroCard(int i) const { return heroes_[i < 0 || i >= kHeroCards ? 0 : i]; }
    int getSoldierCount() const { return soldierCount_; }
    const SoldierCard& getSoldierCard(int i) const { return soldiers_[i < 0 || i >= kSoldierCards ? 0 : i]; }
    int getArmyIconId() const { return armyIcon_; }
    int getArmySoldierCount() const { return armySoldiers_; }
    const std::vector<std::string>& getSoulStoneFrames() const { return soulFrames_; }
    const std::vector<int>& getSoulStoneCounts() const { return soulCounts_; }
    int getStarHits() const { return starHits_; }

    // ---- what is shown
    Button* getReturnButton() const { return returnButton_; }
    engine::Sprite* getHeroHead(int i) const { return i >= 0 && i < kHeroCards ? heads_[i] : nullptr; }
    engine::ProgressTimer* getExpBar(int i) const { return i >= 0 && i < kHeroCards ? expBars_[i] : nullptr; }
    Label* getFigureLabel(int kind) const {
        return kind >= 0 && kind < eFigureKinds ? figures_[kind] : nullptr;
    }
    Label* getExpLabel() const { return expLabel_; }
    Label* getSkillPointLabel() const { return skillPointLabel_; }
    const std::vector<engine::Sprite*>& getFullStars() const { return fullStars_; }
    const std::vector<engine::Sprite*>& getTipIcons() const { return tips_; }
    const std::vector<engine::Sprite*>& getSoldierIcons() const { return soldierIcons_; }
    const std::vector<engine::Sprite*>& getSoulStoneIcons() const { return soulIcons_; }
    engine::Sprite* getTitle() const { return title_; }

  protected:
    BattleResultDialog() = default;
    ~BattleResultDialog() override = default;

  private:
    void readHero(int i);
    // addLevel bounded by the levels left below the top of the hero's stars in its table.
    int levelsWithin(int i, int addLevel) const;
    void readHeroes(const Json::Value& heros);
    void collectSoldiersAndArmy();
    void zeroLostCampaign();
    void report() const;
    bool isBoss() const;
    bool isArmyColumnShown() const;

    int type_ = 0;
    int result_ = 1;
    int stars_ = 0;
    int gold_ = 0, crystal_ = 0, magic_ = 0;
    int honor_ = 0;
    int armyGold_ = 0, armyCrystal_ = 0, armyMagic_ = 0, armyHonor_ = 0;
    int exp_ = 0;
    int armyExp_ = 0;
    int skillPoints_ = 0;
    int heroCount_ = 0;
    std::array<HeroCard, kHeroCards> heroes_{};
    int soldierCount_ = 0;
    std::array<SoldierCard, kSoldierCards> soldiers_{};
    int armyIcon_ = -1;
    int armySoldiers_ = 0;
    std::vector<std::string> soulFrames_;
    std::vector<int> soulCounts_;
    Button* returnButton_ = nullptr;
    std::array<engine::Sprite*, kHeroCards> heads_{};
    std::array<engine::ProgressTimer*, kHeroCards> expBars_{};
    int starHits_ = 0;

    std::array<Label*, eFigureKinds> figures_{};
    Label* expLabel_ = nullptr;
    Label* skillPointLabel_ = nullptr;
    std::vector<engine::Sprite*> fullStars_;
    std::vector<engine::Sprite*> tips_;
    std::vector<engine::Sprite*> soldierIcons_;
    std::vector<engine::Sprite*> soulIcons_;
    engine::Sprite* title_ = nullptr;
    bool started_ = false;
};
