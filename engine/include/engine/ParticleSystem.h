#pragma once
// Particle systems from their property-list file. No particle is simulated one by one: the system
// keeps its settings, whether it is emitting, how long it has run and an estimate of the live
// particle count (emission rate x time alive, capped by the total).

#include <string>

#include "engine/Node.h"
#include "engine/TextureCache.h"

namespace engine {

enum class PositionType { FREE = 0, RELATIVE = 1, GROUPED = 2 };

class ParticleSystem : public Node {
  public:
    static constexpr float kDurationInfinity = -1.0f;

    // Null (and a log line) when the file is missing or broken.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);
    virtual bool initWithFile(const std::string& plistFile);
    virtual bool initWithTotalParticles(int count);

    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    bool isFull() const { return particleCount_ >= totalParticles_; }
    int getParticleCount() const { return particleCount_; }
    double getElapsed() const { return elapsed_; }

    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setPositionType(PositionType t) { positionType_ = t; }
    PositionType getPositionType() const { return positionType_; }
    void setTotalParticles(int n) { totalParticles_ = n < 0 ? 0 : n; }
    int getTotalParticles() const { return totalParticles_; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setLife(float l) { life_ = l; }
    float getLife() const { return life_; }
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }
    void setAngle(float a) { angle_ = a; }
    float getAngle() const { return angle_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setAutoRemoveOnFinish(bool on) {
        autoRemove_ = on;
        refreshUpdateSleep();
    }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* t) { texture_.reset(t); }
    const std::string& getFile() const { return file_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    ParticleSystem();

  private:
    // A stopped system with no particle left and nothing to remove has nothing to step: its
    // per-node update sleeps until it is reset.
    void refreshUpdateSleep(bool force = false);

    std::string file_;
    RefPtr<Texture2D> texture_;
    float duration_ = kDurationInfinity;
    PositionType positionType_ = PositionType::FREE;
    int totalParticles_ = 0;
    float emissionRate_ = 0;
    float life_ = 1;
    float speed_ = 0;
    float angle_ = 0;
    Vec2 posVar_;
    bool autoRemove_ = false;
    bool active_ = true;
    double elapsed_ = 0;
    double stoppedFor_ = 0;
    int particleCount_ = 0;
    bool updateAsleep_ = false;  // as last told to the scheduler
};

// A batch node holds particle systems that share one texture, up to a capacity.
class ParticleBatchNode : public Node {
  public:
    static ParticleBatchNode* create(const std::string& imageFile, int capacity = 500);
    static ParticleBatchNode* createWithTexture(Texture2D* texture, int capacity = 500);
    int getCapacity() const { return capacity_; }
    Texture2D* getTexture() const { return texture_.get(); }
    // Only particle systems are taken.
    void addChild(Node* child, int zOrder, int tag) override;
    using Node::addChild;

    ParticleBatchNode() = default;

  private:
    RefPtr<Texture2D> texture_;
    int capacity_ = 500;
};

}  // namespace engine
