#include "Logic/Base/GameObj.h"

#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"

namespace {
// Tells the armature to use the easing stored in the animation data.
constexpr int kTweenEasingFromData = 10000;
}  // namespace

GameObj::GameObj() = default;

GameObj::~GameObj() {
    // An object destroyed without ever leaving the tree still owns its machine; its states are
    // not ended here, as the subclass they drive is already gone.
    delete stateMachine;
    stateMachine = nullptr;
}

bool GameObj::init(std::string aniName) {
    if (!engine::Node::init()) return false;
    if (!aniName.empty()) {
        name = aniName;
        gLogf(eLogGameObj, "OK @ [GameObj] --- {} is initializing! ", name);
        ResHelper::getInstance()->loadAniResByName(name);
        if (engine::Armature* a = engine::Armature::create(name)) {
            addChild(a, 1);
            armature = a;
        }
    }
    gLogf(eLogGameObj, "OK @ [GameObj] --- {} is onEnter!", name);
    return true;
}

void GameObj::showAni(std::string movement) {
    engine::Armature* a = getAni();
    if (!a) return;
    engine::ArmatureAnimation* animation = a->getAnimation();
    if (animation->getCurrentMovementID() == movement) return;
    animation->play(movement, -1, -1, -1, kTweenEasingFromData);
}

void GameObj::pauseAni() {
    if (engine::Armature* a = getAni()) a->getAnimation()->pause();
}

void GameObj::resumAni() {
    if (engine::Armature* a = getAni()) a->getAnimation()->resume();
}

void GameObj::setAniMovementEventCallFunc(engine::Ref* target, engine::SEL_MovementEventCallFunc selector) {
    if (engine::Armature* a = getAni()) a->getAnimation()->setMovementEventCallFunc(target, selector);
}

void GameObj::setAniFramEventCallFunc(engine::Ref* target, engine::SEL_FrameEventCallFunc selector) {
    if (engine::Armature* a = getAni()) a->getAnimation()->setFrameEventCallFunc(target, selector);
}

void GameObj::update(float dt) {
    if (stateMachine) stateMachine->update(dt);
}

void GameObj::onExit() {
    gLogf(eLogGameObj, "OK @ [GameObj] --- {} is onExit!", name);
    if (stateMachine) {
        if (State* current = stateMachine->getCurState()) current->onExit();
        // Cleared before deleting, so nothing reached from the states' destructors sees it.
        StateMachine* machine = stateMachine;
        stateMachine = nullptr;
        delete machine;
    }
    removeAllChildrenWithCleanup(true);
    armature = nullptr;
    engine::Node::onExit();
}
