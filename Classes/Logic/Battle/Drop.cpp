/*
 * Runs a water-crystal drop from landing to credit. Its update counts the lying time, collect
 * starts the closing movement, and that movement's end pays the HUD and removes the drop.
 */
#include "Logic/Battle/Drop.h"

#include <algorithm>

#include "Logic/Battle/BattleHud.h"
#include "Utils/LogHelper.h"

Drop* Drop::create() {
    auto* drop = new Drop();
    if (!drop->init()) {
        delete drop;
        return nullptr;
    }
    drop->autorelease();
    return drop;
}

bool Drop::init() {
    if (!BattleObj::init("Drop")) return false;
    if (engine::Armature* a = getAni()) {
        a->setScale(1.0f);
        a->getAnimation()->setMovementEventCallFunc(this, engine::movement_event_fn(&Drop::animationEvent));
    } else {
        // Without its art the drop still times out and credits its crystal, only unseen.
        gLogf(eLogGameObj, "FAILED @ [Drop] --- the drop animation is missing");
    }
    return true;
}

void Drop::update(float dt) {
    BattleObj::update(dt);
    // Held at the limit: 0.98 plus a 0.05 frame gives 1.0.
    lying_ = std::min(lying_ + dt, kLyingTime);
}

void Drop::dropOver() {
    showAni("Drop");
}

void Drop::collect() {
    if (getAni()) {
        showAni("DropCollect");
        return;
    }
    // With no animation to report its end, the completion is reported by hand.
    animationEvent(nullptr, engine::MovementEventType::COMPLETE, "DropCollect");
}

void Drop::animationEvent(engine::Armature*, engine::MovementEventType type, const std::string& movement) {
    // The collected_ flag makes the credit land once.
    if (type != engine::MovementEventType::COMPLETE || movement != "DropCollect" || collected_) return;
    collected_ = true;
    if (BattleHudPort* hud = BattleHud::current()) hud->addWaterCrystalGetNum(crystal_);
    stopAllActions();
    // Comes last, since it may free the drop.
    removeFromParent();
}
