#pragma once
// A new player's camp choice: the intro animation, then a touch left or right of the centre
// picks camp 1 or 2 (camp 1 preselected), and the pulsing confirm button sends the choice with
// the nickname of the nickname dialog. Touches stay off until the intro has played.

#include <string>

#include "engine/Armature.h"
#include "engine/Layer.h"

inline constexpr const char* kCampAnimation = "Camp";
inline constexpr int kCampTouchPriority = -8;
inline constexpr int kCampConfirmMenuTag = 9;
inline constexpr float kCampBandPerWidthStep = 70;

class CampLayer : public engine::Layer {
  public:
    static CampLayer* create();
    bool init() override;

    virtual void stratAnimation();
    virtual void overAnimation();
    virtual int getCAMPindex() const { return campIndex; }
    virtual void setCAMPindex(int camp) { campIndex = camp; }
    virtual void setCAMPimgState(int camp);
    virtual void isTouchCAMP(engine::Touch* touch);
    virtual bool intersect_RayTriangle(engine::Touch* touch);
    void onButtonCamp(engine::Ref* sender);
    void startCall_Bcak(engine::Armature* armature, engine::MovementEventType type, const std::string& name);

    bool touchBegan(engine::Touch* touch) override;
    void touchEnded(engine::Touch* touch) override;

    engine::Armature* getArmature() const { return armature; }

  private:
    CampLayer() = default;

    engine::Armature* armature = nullptr;
    int campIndex = -1;
};
