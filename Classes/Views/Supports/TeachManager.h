#pragma once
// Gives every scene its tutorial overlay, remembers the newest one for the tutorial script, and
// measures nodes in world space so screens can report where a button is.
//
// The tutorial step is the one of the player's profile.

#include "Utils/Singleton.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Ref.h"

class Scene;
class TeachLayer;

inline constexpr int kTeachLayerZOrder = 30100;
// The last tutorial step with a live overlay; past it the overlay builds nothing and ignores
// touches and frames.
inline constexpr int kTeachLastGuideStep = 7;

class TeachManager : public Singleton<TeachManager> {
  public:
    TeachManager() = default;
    ~TeachManager() = default;
    TeachManager(const TeachManager&) = delete;
    TeachManager& operator=(const TeachManager&) = delete;

    // A fresh overlay at z 30100 becomes the current one; the previous leaves with its scene.
    // A null scene adds nothing and keeps the current overlay.
    void addTeachLayerToScene(Scene* scene);
    // The newest overlay; null before the first scene and once its scene has been destroyed.
    TeachLayer* getTeachLayer() const { return teachLayer.get(); }
    // The current overlay's touchEnable; nothing without one.
    void setTouchEnable(bool flag);

    // Origin: the node's local (0, 0) in world space; size: the content size times the node's own
    // scale (the parents' scales are not applied). A null node gives a zero rectangle.
    static engine::Rect getNodeWorldRect(const engine::Node* node);
    // The node's own rect, or where its look (a child) is drawn when the node has no size.
    static engine::Rect getNodeWorldRect(const engine::Node* node, const engine::Node* look);

    static int getGuideStep();
    static bool isTeachRunning() { return getGuideStep() <= kTeachLastGuideStep; }

  private:
    engine::WeakRef<TeachLayer> teachLayer;
};
