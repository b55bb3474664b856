/*
 * Keeps shader programs by key and rebuilds the standard ones when the graphics context is lost. A
 * table pairs each standard key with its sources and attributes, and setUp takes a program through
 * sources, attributes, link and uniforms in that order. The program methods here only track state
 * and make no GL calls. A reload resets every cached program, sets up the standard ones again in
 * the same objects, so pointers to them stay good, and then runs the hooks so that owners can
 * restore their own.
 */
#include "engine/ShaderCache.h"

#include <algorithm>

namespace engine {

namespace {

ShaderCache* gShaderCache = nullptr;
unsigned gNextProgramId = 1;
unsigned gPendingError = 0;

const char* kVertexPTC = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* kFragmentPTC = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_fragmentColor * texture2D(u_texture, v_texCoord);
}
)";

// The test uses the texture's alpha before the vertex color is applied, so fading a sprite through
// its color does not change which pixels are discarded. A texel whose alpha equals u_alpha_value
// is discarded too.
const char* kFragmentPTCAlphaTest = R"(varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alpha_value;
void main() {
    vec4 texColor = texture2D(u_texture, v_texCoord);
    if (texColor.a <= u_alpha_value) discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

const char* kVertexPC = R"(attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_MVPMatrix;
varying vec4 v_fragmentColor;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

const char* kFragmentPC = R"(varying vec4 v_fragmentColor;
void main() { gl_FragColor = v_fragmentColor; }
)";

const char* kVertexPT = R"(attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* kFragmentPT = R"(varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)";

// The two flags must agree with the attributes the vertex source declares, because setUp binds
// color and texture coordinate slots by them alone.
struct StandardProgram {
    const char* key;
    const char* vertex;
    const char* fragment;
    bool color;
    bool texture;
};

const StandardProgram kStandard[] = {
    {kShaderPositionTextureColor, kVertexPTC, kFragmentPTC, true, true},
    {kShaderPositionTextureColorAlphaTest, kVertexPTC, kFragmentPTCAlphaTest, true, true},
    {kShaderPositionColor, kVertexPC, kFragmentPC, true, false},
    {kShaderPositionTexture, kVertexPT, kFragmentPT, false, true},
};

// Attributes are added before link because in OpenGL a bound location takes effect only at the
// next link. The uniforms come last, since updateUniforms records nothing for an unlinked program.
void setUp(GLProgram* p, const StandardProgram& s) {
    p->initWithSources(s.vertex, s.fragment);
    p->addAttribute(kAttributeNamePosition, kVertexAttribPosition);
    if (s.color) p->addAttribute(kAttributeNameColor, kVertexAttribColor);
    if (s.texture) p->addAttribute(kAttributeNameTexCoord, kVertexAttribTexCoords);
    p->link();
    p->updateUniforms();
}

}  // namespace

const char* standardPositionTextureColorVertexSource() {
    return kVertexPTC;
}
const char* standardPositionTextureColorFragmentSource() {
    return kFragmentPTC;
}

GLProgram* GLProgram::create(const std::string& vertexSource, const std::string& fragmentSource) {
    auto* p = makeAutoreleased<GLProgram>();
    p->initWithSources(vertexSource, fragmentSource);
    return p;
}

bool GLProgram::initWithSources(const std::string& vertexSource, const std::string& fragmentSource) {
    vertex_ = vertexSource;
    fragment_ = fragmentSource;
    linked_ = false;
    uniformsUpdated_ = false;
    // The sources are stored even when one is empty; the false result warns that link will refuse
    // them.
    return !vertex_.empty() && !fragment_.empty();
}

void GLProgram::addAttribute(const std::string& name, int slot) {
    attributes_[name] = slot;
}

bool GLProgram::link() {
    if (vertex_.empty() || fragment_.empty()) return false;
    linked_ = true;
    // Every successful link takes a fresh id, a relink included, so the id changes when a program
    // is rebuilt. Ids start at 1.
    programId_ = gNextProgramId++;
    return true;
}

void GLProgram::updateUniforms() {
    // Calling this before a successful link leaves the flag false.
    uniformsUpdated_ = linked_;
}

void GLProgram::reset() {
    // Sources and id survive a reset but attributes do not, so they must be added again before the
    // next link.
    attributes_.clear();
    linked_ = false;
    uniformsUpdated_ = false;
}

ShaderCache* ShaderCache::getInstance() {
    if (!gShaderCache) {
        gShaderCache = new ShaderCache();
        gShaderCache->loadDefaultShaders();
    }
    return gShaderCache;
}

void ShaderCache::destroyInstance() {
    delete gShaderCache;
    gShaderCache = nullptr;
}

void ShaderCache::buildDefaults(bool reload) {
    for (const auto& s : kStandard) {
        auto it = programs_.find(s.key);
        // A program already stored under a standard key is kept on a first load, even one put
        // there through addProgram. On a reload it is given the standard sources instead.
        if (it == programs_.end() || !it->second) {
            RefPtr<GLProgram> p(makeAutoreleased<GLProgram>());
            programs_[s.key] = p;
            setUp(p.get(), s);
        } else if (reload) {
            it->second->reset();
            setUp(it->second.get(), s);
        }
    }
}

void ShaderCache::runHooks() {
    // Copy: a hook may add or remove hooks. One removed by an earlier hook is skipped, since its
    // owner may be gone.
    auto hooks = hooks_;
    for (auto& [id, fn] : hooks) {
        // Copied to a plain variable because a lambda cannot capture a structured binding before
        // C++20.
        const int key = id;
        bool live =
            std::any_of(hooks_.begin(), hooks_.end(), [key](const auto& h) { return h.first == key; });
        if (live && fn) fn();
    }
}

void ShaderCache::loadDefaultShaders() {
    // The programs are built once; later calls only run the hooks again.
    if (!loaded_) {
        loaded_ = true;
        buildDefaults(false);
    }
    runHooks();
}

void ShaderCache::reloadDefaultShaders() {
    // Every program of the old context is gone; only what is rebuilt below works again.
    for (auto& [key, p] : programs_) {
        if (p) p->reset();
    }
    buildDefaults(true);
    // The count is already raised while the hooks run.
    ++reloadCount_;
    runHooks();
}

GLProgram* ShaderCache::programForKey(const std::string& key) const {
    auto it = programs_.find(key);
    return it == programs_.end() ? nullptr : it->second.get();
}

void ShaderCache::addProgram(GLProgram* program, const std::string& key) {
    // Adding null under a key means removing that key.
    if (!program) {
        programs_.erase(key);
        return;
    }
    programs_[key] = RefPtr<GLProgram>(program);
}

void ShaderCache::removeProgram(const std::string& key) {
    programs_.erase(key);
}

std::vector<std::string> ShaderCache::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, p] : programs_) out.push_back(k);
    return out;
}

int ShaderCache::addReloadHook(std::function<void()> hook) {
    // Ids come from a running counter and not from positions, so removing one hook leaves the
    // other ids valid.
    int id = nextHookId_++;
    hooks_.emplace_back(id, std::move(hook));
    return id;
}

void ShaderCache::removeReloadHook(int id) {
    hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const auto& h) { return h.first == id; }),
                 hooks_.end());
}

namespace gl {
// Reading clears the code, as glGetError does. Only one code is held, so setting a second before a
// read replaces the first.
unsigned getError() {
    unsigned e = gPendingError;
    gPendingError = 0;
    return e;
}
void setPendingError(unsigned code) {
    gPendingError = code;
}
}  // namespace gl

}  // namespace engine
