/*
 * Switches a sprite between a luminance-only program and the engine's standard textured one. Both
 * directions look a program up in the shared cache by key and pass it to applyProgram, which sets
 * it on the sprite and links it again. The grey program is built at registration, or by the first
 * addGray if nothing registered it, and once more whenever the cache runs its reload hook. The
 * sprites share that one cached object, so it is rebuilt in place and not replaced.
 */
#include "Views/Supports/CCColorUtil.h"

#include "Utils/LogHelper.h"
#include "engine/ShaderCache.h"
#include "engine/Sprite.h"

namespace {

// The three weights add up to 1, so white stays 1.0 while pure red becomes 0.299. Only the texture
// sample feeds the result; v_fragmentColor is declared but takes no part in it.
const char* const kGrayFragment =
    "#ifdef GL_ES\n"
    "precision mediump float;\n"
    "#endif\n"
    "varying vec4 v_fragmentColor;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main()\n"
    "{\n"
    "    vec4 color = texture2D(u_texture, v_texCoord);\n"
    "    float grey = dot(color.rgb, vec3(0.299, 0.587, 0.114));\n"
    "    gl_FragColor = vec4(grey, grey, grey, color.a);\n"
    "}\n";

void checkGlError(const char* file, const char* function, int line) {
    unsigned error = engine::gl::getError();
    if (error) gLogAlwaysf("OpenGL error 0x{:04X} in {} {} {}\n", error, file, function, line);
}

// A macro so that the file, function and line are those of the calling place, not of checkGlError.
#define CHECK_GL_ERROR() checkGlError(__FILE__, __func__, __LINE__)

// Has to run before link(): GL applies attribute locations only when a program is linked.
void bindStandardAttributes(engine::GLProgram* program) {
    program->addAttribute(engine::kAttributeNamePosition, engine::kVertexAttribPosition);
    program->addAttribute(engine::kAttributeNameColor, engine::kVertexAttribColor);
    program->addAttribute(engine::kAttributeNameTexCoord, engine::kVertexAttribTexCoords);
}

}  // namespace

const char* CCColorUtil::grayFragmentSource() {
    return kGrayFragment;
}

void CCColorUtil::buildGrayProgram() {
    engine::ShaderCache* cache = engine::ShaderCache::getInstance();
    // Rebuilt in place when it exists: sprites that are grey hold this very object.
    engine::GLProgram* program = cache->programForKey(kGrayShaderKey);
    if (program) {
        // Drops the old GL state but keeps the object, so pointers held by sprites stay valid.
        program->reset();
        program->initWithSources(engine::standardPositionTextureColorVertexSource(), kGrayFragment);
    } else {
        program =
            engine::GLProgram::create(engine::standardPositionTextureColorVertexSource(), kGrayFragment);
        if (!program) {
            // Nothing is cached on this path, so addGray finds no program afterwards and leaves
            // its sprite as it was.
            gLogf(eLogRes, "FAILED @ [Res] --- {} could not be built!", kGrayShaderKey);
            return;
        }
        cache->addProgram(program, kGrayShaderKey);
    }
    bindStandardAttributes(program);
    program->link();
    program->updateUniforms();
}

void CCColorUtil::registerGrayShader() {
    engine::ShaderCache* cache = engine::ShaderCache::getInstance();
    // A cached program means the hook is already in place, so repeated calls add no further hook.
    if (cache->programForKey(kGrayShaderKey)) return;
    // No grey program: a cache that has not been hooked yet. An id kept from an earlier cache
    // would name some other hook in this one, so none is kept; a second hook on the same cache
    // (its program removed by hand) only rebuilds the same program twice.
    cache->addReloadHook([] { buildGrayProgram(); });
    // The hook only serves later loads; the program for the current context is built here.
    buildGrayProgram();
}

void CCColorUtil::applyProgram(engine::Sprite* sprite, engine::GLProgram* program) {
    sprite->setShaderProgram(program);
    bindStandardAttributes(program);
    CHECK_GL_ERROR();
    program->link();
    CHECK_GL_ERROR();
    // Linking resets a program's uniforms, so they are set again after each link.
    program->updateUniforms();
    CHECK_GL_ERROR();
}

void CCColorUtil::addGray(engine::Sprite* sprite) {
    if (!sprite) return;
    engine::ShaderCache* cache = engine::ShaderCache::getInstance();
    if (!cache->programForKey(kGrayShaderKey)) registerGrayShader();
    // Looked up again because the build inside registerGrayShader can fail.
    engine::GLProgram* program = cache->programForKey(kGrayShaderKey);
    if (!program) return;
    applyProgram(sprite, program);
}

// Sets the engine's standard position-texture-colour program, whatever program the sprite had
// before addGray.
void CCColorUtil::removeGray(engine::Sprite* sprite) {
    if (!sprite) return;
    engine::GLProgram* program =
        engine::ShaderCache::getInstance()->programForKey(engine::kShaderPositionTextureColor);
    if (!program) {
        engine::ShaderCache::getInstance()->loadDefaultShaders();
        program = engine::ShaderCache::getInstance()->programForKey(engine::kShaderPositionTextureColor);
    }
    if (!program) return;
    applyProgram(sprite, program);
}
