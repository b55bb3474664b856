#pragma once
// The water-crystal drop an enemy unit leaves: it falls from the unit's body, lies for a second of
// running battle clock, plays its collect movement and then credits its crystal to the HUD.

#include <string>

#include "Logic/Battle/BattleObj.h"

class Drop : public BattleObj {
  public:
    static constexpr float kLyingTime = 1.0f;

    static Drop* create();

    using BattleObj::init;
    bool init() override;
    GameObjType getGameObjType() override { return eGameObjDrop; }
    // The battle object's frame, then the lying time grows, held at one second.
    void update(float dt) override;

    // The fall has ended: it lies on the ground.
    void dropOver();
    // Starts the collect movement; the crystal is credited when it completes.
    void collect();
    void animationEvent(engine::Armature* armature, engine::MovementEventType type,
                        const std::string& movement);

    void setWaterCrystalNum(int n) { crystal_ = n; }
    int getWaterCrystalNum() const { return crystal_; }
    float getLyingTime() const { return lying_; }
    bool isCollected() const { return collected_; }

  protected:
    Drop() = default;

    float lying_ = 0;
    int crystal_ = 0;
    bool collected_ = false;
};
