#pragma once
// Draws a sprite grey (luminance, alpha kept) and back, through a program the game adds to the
// engine's shader cache.

namespace engine {
class Sprite;
class GLProgram;
}  // namespace engine

class CCColorUtil {
  public:
    static constexpr const char* kGrayShaderKey = "ShaderPositionTextureGray";

    static void addGray(engine::Sprite* sprite);
    static void removeGray(engine::Sprite* sprite);

    // Registers the grey program with the shader cache and hooks it to the cache's loads, so a
    // re-created GL context rebuilds it right after the standard programs. Safe to call again.
    static void registerGrayShader();
    // The fragment stage of the grey program.
    static const char* grayFragmentSource();

  private:
    static void buildGrayProgram();
    static void applyProgram(engine::Sprite* sprite, engine::GLProgram* program);
};
