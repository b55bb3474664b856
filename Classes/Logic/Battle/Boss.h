#pragma once
// The world boss as a battle unit: its table row, its state machine (idle, attack, cheer, dead,
// roar, dizzy) choosing among three skills on cool-downs, and the fire-sea and wind effects those
// skills are measured from.

#include <string>
#include <vector>

#include "Logic/Base/StateMachine.h"
#include "Logic/Battle/BattleObj.h"
#include "Tables/TableBossDetail.h"
#include "Tables/TableBossTemplete.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"

class Boss : public BattleObj {
  public:
    static constexpr int kSkillFireSea = 0;
    static constexpr int kSkillWind = 1;
    static constexpr int kSkillForepast = 2;
    // Damage of the fire and the wind lands on every 15th frame they last.
    static constexpr int kDamageEveryFrames = 15;

    // Null when the row or its look is missing or the animation does not load.
    static Boss* create(BBossInfo* row, BossTempleteInfo* look);
    static Boss* create(BBossInfo* row, const std::string& armatureName);

    using BattleObj::init;
    virtual bool init(BBossInfo* row, const std::string& armatureName);
    GameObjType getGameObjType() override { return eGameObjBattleUnit; }
    // The battle object's frame (its machine and buff), then the fire sea, then the wind.
    void update(float dt) override;
    void loseBloodValue(float amount) override;
    void initBuffEffects() override;
    void onEnter() override;
    void onExit() override;

    BBossInfo* getInfo() const { return row_; }

    void useSkillFireSea0();
    void useSkillWind1();
    void useSkillForepast2();

    // Where the fire sea burns and where the wind is (children of the battle layer once the boss
    // is on it). A test may put its own node in their place; null puts the boss's own back.
    engine::Node* getFireSeaNode() const { return fireSea_ ? fireSea_ : fireBatch_.get(); }
    void setFireSeaNode(engine::Node* node) { fireSea_ = node; }
    engine::Node* getBulletNode() const { return bullet_ ? bullet_ : windBatch_.get(); }
    void setBulletNode(engine::Node* node) { bullet_ = node; }

    bool isFireSpreading() const { return fire_.spreading; }
    bool isFireBurning() const { return fire_.burning; }
    float getFireBurnTime() const { return fire_.burnTime; }
    int getFireSpreadWidth() const { return fire_.width; }
    int getFireSpreadSpeed() const { return fire_.speed; }
    bool isWindBlowing() const { return wind_.blowing; }

  protected:
    Boss() = default;
    void createEffects();
    void fireStep(float dt);
    void windStep();
    void fireArrived();
    void windArrived();

    struct FireSea {
        bool spreading = false;
        bool burning = false;
        float burnTime = 0;
        int frame = 0;
        int width = -64;
        int speed = 0;
        unsigned sound = 0;
    };
    struct Wind {
        bool blowing = false;
        int frame = 0;
        unsigned sound = 0;
    };

    BBossInfo* row_ = nullptr;
    engine::Node* fireSea_ = nullptr;
    engine::Node* bullet_ = nullptr;
    engine::RefPtr<engine::ParticleBatchNode> fireBatch_;
    engine::RefPtr<engine::ParticleSystem> fireParticles_;
    engine::RefPtr<engine::ParticleBatchNode> windBatch_;
    engine::RefPtr<engine::ParticleSystem> windParticles_;
    FireSea fire_;
    Wind wind_;
};

// The boss's behaviour: six states, three skill cool-downs and their interval counters, and the
// bleed the boss suffers while it carries that buff. Frozen while the battle clock stands.
class BossStateMachine : public StateMachine {
  public:
    BossStateMachine(Boss* boss, StateID initial);

    void update(float dt) override;
    void procCurBossSkillsIntervals(float dt);
    bool isBossSkillCDOverByIndex(int i) const;
    void clearBossSkillIntervalByIndex(int i);
    float getBossSkillInterval(int i) const;

    Boss* getBoss() const { return boss_; }
    // The first skill ready in the order 0, 1, 2 (only skill 2 while silenced); -1 for none.
    int chooseSkill() const;

  private:
    Boss* boss_;
    std::vector<float> cds_;
    std::vector<float> intervals_;
};
