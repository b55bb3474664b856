#pragma once
// Shader programs as named registry entries. Nothing is compiled: a program keeps its sources, its
// bound attributes and whether it was linked, so code that switches a node's program can be checked.
//
// A context loss is simulated by reloadDefaultShaders(): every program loses its link, the standard
// programs are rebuilt in place (same objects, so nodes holding them stay valid) and then the reload
// hooks run, in registration order, so that programs added by the game are rebuilt after them.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

// Keys of the standard programs.
inline constexpr const char* kShaderPositionTextureColor = "ShaderPositionTextureColor";
inline constexpr const char* kShaderPositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
inline constexpr const char* kShaderPositionColor = "ShaderPositionColor";
inline constexpr const char* kShaderPositionTexture = "ShaderPositionTexture";

// Standard attribute names and slots.
inline constexpr const char* kAttributeNamePosition = "a_position";
inline constexpr const char* kAttributeNameColor = "a_color";
inline constexpr const char* kAttributeNameTexCoord = "a_texCoord";
inline constexpr int kVertexAttribPosition = 0;
inline constexpr int kVertexAttribColor = 1;
inline constexpr int kVertexAttribTexCoords = 2;

class GLProgram : public Ref {
  public:
    static GLProgram* create(const std::string& vertexSource, const std::string& fragmentSource);

    bool initWithSources(const std::string& vertexSource, const std::string& fragmentSource);
    void addAttribute(const std::string& name, int slot);
    bool link();
    void updateUniforms();
    void use() {}
    // Drops the link and attributes, as a lost context does.
    void reset();

    const std::string& getVertexSource() const { return vertex_; }
    const std::string& getFragmentSource() const { return fragment_; }
    const std::map<std::string, int>& getAttributes() const { return attributes_; }
    bool isLinked() const { return linked_; }
    bool uniformsUpdated() const { return uniformsUpdated_; }
    // Changes every time the program is linked; a stale number means it was not rebuilt.
    unsigned getProgram() const { return programId_; }

  private:
    std::string vertex_;
    std::string fragment_;
    std::map<std::string, int> attributes_;
    bool linked_ = false;
    bool uniformsUpdated_ = false;
    unsigned programId_ = 0;
};

class ShaderCache {
  public:
    static ShaderCache* getInstance();
    static void destroyInstance();

    // Builds the standard programs (once) and runs the reload hooks.
    void loadDefaultShaders();
    // After a context loss: relinks the standard programs in place, then runs the hooks.
    void reloadDefaultShaders();

    GLProgram* programForKey(const std::string& key) const;  // null when not registered
    GLProgram* getProgram(const std::string& key) const { return programForKey(key); }
    void addProgram(GLProgram* program, const std::string& key);
    void removeProgram(const std::string& key);
    std::vector<std::string> keys() const;

    // Run after the standard programs are loaded and after every reload.
    int addReloadHook(std::function<void()> hook);
    void removeReloadHook(int id);
    int getReloadCount() const { return reloadCount_; }

  private:
    ShaderCache() = default;
    void buildDefaults(bool reload);
    void runHooks();

    std::map<std::string, RefPtr<GLProgram>> programs_;
    std::vector<std::pair<int, std::function<void()>>> hooks_;
    int nextHookId_ = 1;
    bool loaded_ = false;
    int reloadCount_ = 0;
};

namespace gl {
// Stand-in for the GL error query: the pending error (0 = none), cleared by the read.
unsigned getError();
// Lets tests queue an error for the next getError().
void setPendingError(unsigned code);
}  // namespace gl

// Sources of the standard programs, for programs that reuse the standard vertex stage.
const char* standardPositionTextureColorVertexSource();
const char* standardPositionTextureColorFragmentSource();

}  // namespace engine
