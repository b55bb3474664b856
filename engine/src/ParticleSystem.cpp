/*
 * Models a particle system by its particle count over time, without tracking single particles.
 * While active, update derives the count from elapsed time; after stopSystem the count is held for
 * one lifespan and then drops to zero. A plain system that is stopped, empty and not set to remove
 * itself puts its scheduler entry to sleep, and resetSystem wakes it. The batch node accepts only
 * particle systems as children.
 */
#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "JsonFields.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

namespace {
float num(const Json::Value& v, const char* key, float fallback = 0) {
    return jsonfields::number(v, key, fallback);
}
}  // namespace

ParticleSystem::ParticleSystem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    auto* p = makeAutoreleased<ParticleSystem>();
    // After a failed init the caller gets null and the autorelease pool disposes of the object.
    return p->initWithFile(plistFile) ? p : nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* p = makeAutoreleased<ParticleSystem>();
    return p->initWithTotalParticles(count) ? p : nullptr;
}

bool ParticleSystem::initWithTotalParticles(int count) {
    totalParticles_ = std::max(0, count);
    life_ = 1;
    // With a lifespan of 1 the rate equals the count, so the system is full after one second.
    emissionRate_ = static_cast<float>(totalParticles_) / life_;
    resetSystem();
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plistFile);
    if (full.empty()) {
        log("ParticleSystem: file \"" + plistFile + "\" not found");
        return false;
    }
    Json::Value d;
    std::string error;
    // Both failure exits come before the first field is written, so a failed load leaves the
    // system as it was.
    if (!parsePropertyList(files->getStringFromFile(full), d, &error) || !d.isObject()) {
        log("ParticleSystem: file \"" + plistFile + "\" is broken: " + error);
        return false;
    }
    file_ = full;
    totalParticles_ = std::max(0, jsonfields::integer(d, "maxParticles"));
    duration_ = num(d, "duration", kDurationInfinity);
    life_ = std::max(0.0f, num(d, "particleLifespan", 1));
    speed_ = num(d, "speed");
    angle_ = num(d, "angle");
    posVar_ = Vec2(num(d, "sourcePositionVariancex"), num(d, "sourcePositionVariancey"));
    int pt = jsonfields::integer(d, "positionType");
    // Values other than 1 and 2, including a missing one, mean FREE.
    positionType_ = pt == 1 ? PositionType::RELATIVE : pt == 2 ? PositionType::GROUPED : PositionType::FREE;
    // Without an explicit rate, the system is to fill up in exactly one lifespan: 100 particles
    // living 2 seconds give 50 per second. A zero lifespan gives rate 0 instead of a division by
    // zero.
    emissionRate_ = d.isMember("emissionRate")
                        ? num(d, "emissionRate")
                        : (life_ > 0 ? static_cast<float>(totalParticles_) / life_ : 0);
    std::string texture = jsonfields::text(d, "textureFileName");
    if (!texture.empty()) {
        // "fx/fire.plist" gives "fx/". With no slash, npos + 1 wraps to 0 and the directory is
        // empty.
        std::string dir = full.substr(0, full.find_last_of('/') + 1);
        Texture2D* t = nullptr;
        // The particle file's own directory comes first, then the general search paths. If neither
        // yields a texture, an entry of size zero is registered under the expected path.
        if (files->isFileExist(dir + texture)) t = TextureCache::getInstance()->addImage(dir + texture);
        if (!t && !files->fullPathForFilename(texture).empty())
            t = TextureCache::getInstance()->addImage(texture);
        if (!t) t = TextureCache::getInstance()->addTexture(dir + texture, Size(0, 0));
        texture_.reset(t);
    }
    resetSystem();
    return true;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    stoppedFor_ = 0;
    particleCount_ = 0;
    refreshUpdateSleep();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    stoppedFor_ = 0;
    refreshUpdateSleep();
}

void ParticleSystem::onEnter() {
    // Must come first: it sets the running state, without which refreshUpdateSleep returns early.
    Node::onEnter();
    scheduleUpdate();
    // The entry may be new: it hears the system's state whatever it was told before.
    refreshUpdateSleep(true);
}

void ParticleSystem::refreshUpdateSleep(bool force) {
    // A subclass's own update may have work of its own.
    const bool idle =
        !active_ && particleCount_ == 0 && !autoRemove_ && typeid(*this) == typeid(ParticleSystem);
    // The scheduler is told only about changes, unless forced. Outside a running tree nothing is
    // sent, and onEnter catches up.
    if ((idle == updateAsleep_ && !force) || !isRunning()) return;
    updateAsleep_ = idle;
    getScheduler()->setUpdateAsleep(this, idle);
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void ParticleSystem::update(float dt) {
    if (active_) {
        elapsed_ += dt;
        // Particles older than one lifespan are gone, so the count stops growing there. At 50 per
        // second and a lifespan of 2, it is 25 after half a second and stays at 100 from 2 seconds
        // on.
        double alive = std::min<double>(elapsed_, life_);
        // The small addition keeps a product just below a whole number from losing a particle.
        double emitted = std::floor(static_cast<double>(emissionRate_) * alive + 1e-6);
        // The limit is compared before the cast, so a huge value never reaches the int conversion;
        // the negated test also turns NaN into 0.
        particleCount_ = !(emitted > 0)               ? 0
                         : emitted >= totalParticles_ ? totalParticles_
                                                      : static_cast<int>(emitted);
        if (duration_ != kDurationInfinity && elapsed_ + 1e-6 >= duration_) stopSystem();
        return;
    }
    if (particleCount_ > 0) {
        stoppedFor_ += dt;
        // The count doesn't shrink gradually: it stays until a full lifespan has passed since the
        // stop.
        particleCount_ = stoppedFor_ + 1e-6 >= life_ ? 0 : particleCount_;
        if (particleCount_ == 0) refreshUpdateSleep();
    }
    // Kept last, as it detaches this node from inside its own update. Node::detachChild keeps the
    // object alive until the frame ends.
    if (particleCount_ == 0 && autoRemove_ && getParent()) removeFromParentAndCleanup(true);
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& imageFile, int capacity) {
    Texture2D* t = TextureCache::getInstance()->addImage(imageFile);
    if (!t) t = TextureCache::getInstance()->addTexture(imageFile, Size(0, 0));
    return createWithTexture(t, capacity);
}

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* b = makeAutoreleased<ParticleBatchNode>();
    b->texture_.reset(texture);
    b->capacity_ = std::max(0, capacity);
    return b;
}

void ParticleBatchNode::addChild(Node* child, int zOrder, int tag) {
    // The cast yields null for a null child too, so that is refused here as well.
    if (!dynamic_cast<ParticleSystem*>(child)) {
        log("ParticleBatchNode: only particle systems can be added");
        return;
    }
    Node::addChild(child, zOrder, tag);
}

}  // namespace engine
