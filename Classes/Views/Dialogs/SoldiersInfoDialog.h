#pragma once
// The sheet of one soldier type at its research level: name, level, description, a looping
// animation and nine stat rows. Opened from the institute or a barracks' production dialog; its
// return button goes back to the one it came from.

#include <string>

#include "Views/Supports/Dialog.h"

namespace engine {
class Armature;
enum class MovementEventType;
}  // namespace engine

inline constexpr const char* kSoldiersInfoDialog = "SoldiersInfoDialog";

enum SoldiersInfoReturnType {
    eSoldiersInfoReturnInstitute = 0,
    eSoldiersInfoReturnBarracks = 1,
};

class SoldiersInfoDialog : public Dialog {
  public:
    static SoldiersInfoDialog* create();
    using Dialog::init;
    bool init() override;

    void initSoldiersInfoUi(int type, int returnType);
    void createSoldiersInfoList();
    void loadAniRes();
    void changeLoopAction();
    void changeUnLoopAction();
    void animationEvent(engine::Armature* armature, engine::MovementEventType type, const std::string& name);
    void onReturnButton(engine::Ref* sender);
    bool touchBegan(engine::Touch* touch) override;

    // The text of a stat row's value as the sheet shows it (row 0-8), "--" where it has none.
    std::string rowValue(int row) const;
    int getSoldierType() const { return soldierType; }
    int getReturnType() const { return returnType; }
    engine::Armature* getAnimation() const { return animation; }
    int getAnimationIndex() const { return animationIndex; }

  private:
    int soldierType = -1;
    int returnType = eSoldiersInfoReturnInstitute;
    engine::Armature* animation = nullptr;
    int animationIndex = 0;
};
