#pragma once
// The logo on white: the first screen's only layer.

#include "Views/Supports/Layer.h"

namespace engine {
class Armature;
class LayerColor;
}  // namespace engine

inline constexpr const char* kSplashLayerName = "SplashLayer";
inline constexpr const char* kSplashLogoAnimation = "SplashLogo";

class SplashLayer : public Layer {
  public:
    static SplashLayer* create();
    using Layer::init;
    bool init() override;

    // Null when the logo animation is missing (the screen is then plain white).
    engine::Armature* getLogo() const { return logo; }
    engine::LayerColor* getBackground() const { return background; }

  private:
    SplashLayer() = default;
    engine::Armature* logo = nullptr;
    engine::LayerColor* background = nullptr;
};
