#pragma once
// A battle without its screens: the sample tables loaded from their plain files, a battle map
// with its four layers, a HUD stand-in that records what the rules ask of it, and units built
// from table rows. The battle advances frame by frame on the fake clock (1/60 s per frame) and
// draws from its own source seeded at start, so a run replays exactly.
//
//   BattleFixture f({.battleType = ePvpBattleType, .seed = 7});
//   Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
//   f.startClock();
//   f.step(60);

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/Boss.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Battle/Skill.h"
#include "Logic/Battle/SkillObj.h"
#include "Logic/Battle/Soldier.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "engine/Node.h"
#include "engine/ParallaxNode.h"
#include "engine/Ref.h"
#include "engine/testing/Driver.h"

// Records what the rules ask of the HUD; the clock labels are real labels in a real panel.
class FakeBattleHud : public BattleHudPort {
  public:
    explicit FakeBattleHud(engine::Node* parent);

    engine::Node* getTimePanel() override { return panel; }
    engine::LabelTTF* getMinuteLabel() override { return minute; }
    engine::LabelTTF* getSecondLabel() override { return second; }
    engine::LabelTTF* getTimeSignalLabel() override { return signal; }
    void setQuitButtonEnabled(bool enabled) override { quitEnabled = enabled; }
    void setHeroButtonSilenceEnable(int index, bool enabled) override { skillButtons[index] = enabled; }
    void showSkillBar(SkillObj*) override { ++skillBars; }
    int getGoldTotalMaxNum() override { return goldMax; }
    int getWaterCrystalTotalMaxNum() override { return crystalMax; }
    int getMagicCrystalTotalMaxNum() override { return magicMax; }
    int getGoldTotalNum() override { return goldLeft; }
    int getWaterCrystalTotalNum() override { return crystalLeft; }
    int getMagicCrystalTotalNum() override { return magicLeft; }
    void moveGold(int n) override { goldLeft -= n, goldTaken += n; }
    void moveWaterCrystal(int n) override { crystalLeft -= n, crystalTaken += n; }
    void moveMagicCrystal(int n) override { magicLeft -= n, magicTaken += n; }
    void setBossBloodPercent(float percent) override { bossPercent = percent; }
    void setHeroBloodBarPercent(int index, float percent) override { heroBars[index] = percent; }
    bool isHeroSkillButtonReady(int index) override { return skillReady[index]; }
    void showBloodWarning(int index) override { bloodWarning[index] = true; }
    void hideBloodWarning(int index) override { bloodWarning[index] = false; }
    void setLoot(int gold, int crystal, int magic);

    engine::Node* panel = nullptr;
    engine::LabelTTF* minute = nullptr;
    engine::LabelTTF* second = nullptr;
    engine::LabelTTF* signal = nullptr;
    bool quitEnabled = true;
    std::map<int, bool> skillButtons;
    int skillBars = 0;
    int goldMax = 0, crystalMax = 0, magicMax = 0;
    int goldLeft = 0, crystalLeft = 0, magicLeft = 0;
    int goldTaken = 0, crystalTaken = 0, magicTaken = 0;
    float bossPercent = -1;
    std::map<int, float> heroBars;
    std::map<int, bool> skillReady;
    std::map<int, bool> bloodWarning;

    // ---- a hero's special skill and death on its button
    bool isSkillBarShowing() override { return skillBarShowing; }
    void setSkillBarShowing(bool showing) override { skillBarShowing = showing; }
    // The ready mark hides with the cool-down's start.
    void runHeroSkillCoolDown(int index, float seconds) override {
        coolDowns[index].push_back(seconds);
        skillReady[index] = false;
    }
    void enableAllMenus(bool enabled) override { menusEnabled = enabled; }
    void showHeroButtonDead(int index) override { deadButtons[index] = true; }
    bool skillBarShowing = false;
    bool menusEnabled = false;
    std::map<int, std::vector<float>> coolDowns;
    std::map<int, bool> deadButtons;
};

class BattleFixture {
  public:
    struct Options {
        BattleType battleType = ePvpBattleType;
        uint64_t seed = 7;
        float mapWidth = 3000;
        bool hud = true;
        // Units fight on their own: search, walk, general attack through the battle rules.
        bool brawl = false;
        // The largest line-ups are built as the battle builds them: hero records with their
        // computed attributes, units from their look rows, real skill objects whose uses the
        // brawl starts.
        bool realUnits = false;
    };
    struct Buildings {
        int campLevel = 5, campHp = 5000, campDef = 20;
        int wallHp = 3000, wallDef = 30;
        int storageHp = 2000, storageDef = 10;  // each storage
        int enemyCampLevel = 5;
        bool wall = true;
        bool storages = true;
    };

    BattleFixture();
    explicit BattleFixture(const Options& options);
    ~BattleFixture();
    BattleFixture(const BattleFixture&) = delete;
    BattleFixture& operator=(const BattleFixture&) = delete;

    engine::testing::Driver& driver() { return *driver_; }
    FakeBattleHud* hud() { return hud_.get(); }
    engine::Node* battleLayer() const { return layers_[0]; }
    engine::ParallaxNode* sceneMap() const { return map_; }
    const Options& options() const { return options_; }

    // Units from table rows, placed on battle layer 0 at x on a lane and facing the enemy; null
    // when the row does not exist.
    Hero* addHero(int side, int type, int quality, int level, float x, int lane = 0);
    Soldier* addSoldier(int side, int type, int level, float x, int lane = 0);
    Soldier* addArmySoldier(int side, int type, int level, float x, bool visible = true);
    // Gives the unit a skill of the table (or a copy of `row`) in the slot of its manifestation.
    SkillObj* giveSkill(BattleObj* unit, int manifestation, int skillId, int level);
    SkillObj* giveSkill(BattleObj* unit, int manifestation, const SkillDetailsInfo& row);
    // A skill row the caller owns for the fixture's life (its values set by `edit`).
    SkillDetailsInfo* makeSkillRow(const std::function<void(SkillDetailsInfo&)>& edit);
    // Adds a row to the buff table (found by name like the sample rows) and returns it.
    BuffStateDetail* addBuffRow(const BuffStateDetail& row);
    PassiveSkillDetailsInfo* makePassiveRow(const std::function<void(PassiveSkillDetailsInfo&)>& edit);

    // Both camps, the enemy wall and the two enemy storages, from line-up values.
    void addBuildings(const Buildings& b);
    void addBuildings() { addBuildings(Buildings{}); }
    // The largest line-ups the tables allow on both sides: three heroes of the highest quality
    // and level, six soldier types at their maximum level with `perType` soldiers each, spread
    // over the lanes, plus the buildings. Returns the number of units.
    int addLargestLineUps(int perType);

    // The boss of the row with that id, at the right end of the map.
    Boss* addBoss(long long id, int curHp = -1);

    // The battle starts (seeded), its clock is set for the battle type and starts counting.
    void startClock();
    void step(int frames = 1);
    bool stepUntil(const std::function<bool()>& done, int maxFrames);

    // Every unit of both sides, alive or not yet removed.
    std::vector<BattleObj*> units() const;

    // Armature descriptions written for the names the fixture uses (width x height body).
    void ensureArmature(const std::string& name, float width, float height);
    // A skill effect: "Default" of `frames` frames (looping when `loop`), with the frame event
    // "effect" at `effectFrame` (none when -1).
    void ensureEffectArmature(const std::string& name, int frames, bool loop, int effectFrame);

    // A real skill object (state machine and effects) for the unit, from a look row the fixture
    // adds (edited by `look`, keys as in the skill look table) and a detail row (edited by
    // `detail`); registered with the skills manager in the unit's slot and put on the map.
    Skill* makeSkill(BattleObj* unit, int manifestation, const std::function<void(Json::Value&)>& look,
                     const std::function<void(SkillDetailsInfo&)>& detail);

    // ---- soldier deployment
    // Overrides a tuning constant for this fixture's life (the tables reload with the next one).
    void setConstant(int id, int value);
    // A soldier record of the side with its count and cool-down, as a line-up reply would make.
    BSoldierInfo* addSoldierRecord(int side, int type, int level, int count, float coolDown = 0);
    // An army support record of the side.
    BSoldierInfo* addArmyRecord(int side, int type, int level, int count);

  private:
    void loadTables();
    void buildMap();
    void place(BattleObj* unit, int side, float x, float y);
    int addRealLineUps(int perType, int heroLevel);
    void brawl(float dt);
    void unitBrawl(BattleObj* unit, float dt);

    Options options_;
    std::unique_ptr<engine::testing::Driver> driver_;
    engine::SceneNode* scene_ = nullptr;
    engine::ParallaxNode* map_ = nullptr;
    engine::Node* layers_[4] = {nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<FakeBattleHud> hud_;
    std::string aniRoot_;
    std::map<std::string, bool> armatures_;
    std::vector<engine::RefPtr<SkillObj>> skills_;
    std::vector<std::unique_ptr<SkillDetailsInfo>> skillRows_;
    std::vector<std::unique_ptr<PassiveSkillDetailsInfo>> passiveRows_;
    std::map<BattleObj*, float> attackTimers_;
    int nextSkillId_ = 990000;

  public:
    // ---- units with their behaviour states
    // A unit armature with the movements the unit states play: "Idle", "Run" and "Cheer"
    // looping; "Attack", "Attack1", "Attack2", "Skill2", "Skill3" of `attackFrames` and "Skill1"
    // of `skillFrames` frames, each with the frame event "effect" at its middle frame.
    void ensureFighterArmature(const std::string& name, int attackFrames = 20, int skillFrames = 30);
    // A copy of a table row, changed by `edit`, that the fixture owns; null without the row.
    HeroDetail* makeHeroRow(int type, int quality, int level, const std::function<void(HeroDetail&)>& edit);
    SoldiersDetailsInfo* makeSoldierRow(int type, int level,
                                        const std::function<void(SoldiersDetailsInfo&)>& edit);
    // A unit of the row drawn with the fighter armature "FixtureFighter", placed on its lane facing
    // the enemy, without skills (give them with makeSkill or giveSkill).
    Hero* addFighter(int side, const HeroDetail* row, float x, int lane = 0);
    Soldier* addFighter(int side, const SoldiersDetailsInfo* row, float x, int lane = 0);

  private:
    std::vector<std::unique_ptr<HeroDetail>> heroRows_;
    std::vector<std::unique_ptr<SoldiersDetailsInfo>> soldierRows_;
};
