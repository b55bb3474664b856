#pragma once
// The home scene's battle-power popup: a fighting value on a plate with a turning glow rises from
// below the screen, pauses and fades while rising further. A new call restarts it from below.

#include "engine/Layer.h"

namespace engine {
class LabelBMFont;
class Sprite;
}  // namespace engine

class BattlePowerNoteTip : public engine::Layer {
  public:
    // The z the home scene adds it at.
    static constexpr int kZOrder = 100000000;

    static BattlePowerNoteTip* createBattlePowerNote();
    bool init() override;
    void showPowerNoteTip(int value);

    engine::Sprite* getGlow() const { return glow; }
    engine::Sprite* getPlate() const { return plate; }
    engine::LabelBMFont* getNumber() const { return number; }

  private:
    engine::Sprite* glow = nullptr;
    engine::Sprite* plate = nullptr;
    engine::LabelBMFont* number = nullptr;
};
