#pragma once
// Base of every animated object of the game: a node with a name, the skeletal animation of that
// name and the state machine that decides what it does each frame.

#include <string>

#include "Logic/Base/StateMachine.h"
#include "engine/Armature.h"
#include "engine/Node.h"
#include "engine/Ref.h"

enum GameObjType {
    eGameObjBuilding = 0,
    eGameObjPerson = 1,
    eGameObjBattleUnit = 2,
    eGameObjSkill = 3,
    eGameObjBattleBuilding = 4,
    eGameObjDrop = 5,
};

class GameObj : public engine::Node {
  public:
    GameObj();
    ~GameObj() override;

    // Loads the animation of that name and adds it as a child; an empty name makes an object
    // without animation.
    virtual bool init(std::string name);
    virtual GameObjType getGameObjType() = 0;
    // Plays the movement unless it is already the current one.
    virtual void showAni(std::string name);
    virtual void pauseAni();
    virtual void resumAni();

    // Null once the animation has left the object, by whatever path.
    engine::Armature* getAni() const {
        engine::Armature* a = armature.get();
        return a && a->getParent() == this ? a : nullptr;
    }
    std::string getName() const { return name; }
    StateMachine* getStateMachine() const { return stateMachine; }

    void setAniMovementEventCallFunc(engine::Ref* target, engine::SEL_MovementEventCallFunc selector);
    void setAniFramEventCallFunc(engine::Ref* target, engine::SEL_FrameEventCallFunc selector);

    void update(float dt) override;
    // Ends the current state, deletes the machine and the children.
    void onExit() override;

  protected:
    using engine::Node::init;
    // Swaps in another animation that the object already holds as a child (a new look by level).
    void setAni(engine::Armature* a) { armature = a; }

    std::string name = "NoneGameObj";

  private:
    // Observed, not owned: the object holds it as a child. Read through getAni().
    engine::WeakRef<engine::Armature> armature;

  protected:
    // Read on every frame's update: kept last, beside the subclass's own first fields.
    StateMachine* stateMachine = nullptr;
};
