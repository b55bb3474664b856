#pragma once
// The root node of a screen. Fills the window and ignores its anchor for positioning.

#include "engine/Node.h"

namespace engine {

class SceneNode : public Node {
  public:
    static SceneNode* create();
    bool init() override;

  protected:
    SceneNode();
};

}  // namespace engine
