/*
 * Creates sprites from image files, atlas frames or bare textures and tracks what each one
 * displays. The create functions make an autoreleased sprite, run the matching init and return
 * null if it fails. The inits all end up in initWithTexture, which clears the earlier display
 * state; the frame variants then apply the frame's own data through setDisplayFrame.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    program_.reset(ShaderCache::getInstance()->programForKey(kShaderPositionTextureColor));
}

Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    auto* s = makeAutoreleased<Sprite>();
    s->init();
    return s;
}

Sprite* Sprite::create(const std::string& file) {
    auto* s = makeAutoreleased<Sprite>();
    // On failure the sprite is simply left to the autorelease pool.
    return s->initWithFile(file) ? s : nullptr;
}

Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    auto* s = makeAutoreleased<Sprite>();
    if (!s->initWithFile(file)) return nullptr;
    // Replaces the whole-image rect that initWithFile has just set.
    s->setTextureRect(rect);
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto* s = makeAutoreleased<Sprite>();
    return s->initWithSpriteFrameName(frameName) ? s : nullptr;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = makeAutoreleased<Sprite>();
    return s->initWithSpriteFrame(frame) ? s : nullptr;
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2(0, 0), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    auto* s = makeAutoreleased<Sprite>();
    return s->initWithTexture(texture, rect) ? s : nullptr;
}

bool Sprite::init() {
    // A null texture is accepted here, giving an empty sprite of size zero.
    return initWithTexture(nullptr, Rect(0, 0, 0, 0));
}

bool Sprite::initWithFile(const std::string& file) {
    // The image file is tried first, and a sprite frame only when no image loads.
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        // Callers hand frame names to the file constructor too.
        if (SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(file))
            return initWithSpriteFrame(f);
        log("Sprite: image \"" + file + "\" not found");
        return false;
    }
    if (!initWithTexture(t, Rect(Vec2(0, 0), t->getContentSize()))) return false;
    // Set after initWithTexture, which clears the file name.
    fileName_ = file;
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
    if (!f) {
        log("Sprite: sprite frame \"" + frameName + "\" not found");
        return false;
    }
    return initWithSpriteFrame(f);
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    if (!initWithTexture(frame->getTexture(), frame->getRect())) return false;
    // Restores the frame, its name and its rotation, which initWithTexture has cleared, and
    // changes the size from the trimmed rect to the original one.
    setDisplayFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    texture_.reset(texture);
    frame_.reset();
    frameName_.clear();
    fileName_.clear();
    rotated_ = false;
    flipX_ = flipY_ = false;
    setTextureRect(rect);
    return true;
}

bool Sprite::setDisplayFrame(SpriteFrame* frame) {
    if (!frame) return false;
    // Keeps the frame alive while frame_ is replaced.
    RefPtr<SpriteFrame> keep(frame);
    frame_ = keep;
    frameName_ = frame->getName();
    fileName_.clear();
    texture_.reset(frame->getTexture());
    rotated_ = frame->isRotated();
    // Assigned directly because setTextureRect would size the node to the trimmed rect. A 64x64
    // image trimmed to 40x30 must still measure 64x64 so that layouts do not shift.
    textureRect_ = frame->getRect();
    Node::setContentSize(frame->getOriginalSize());
    return true;
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
    if (!f) {
        log("Sprite: sprite frame \"" + frameName + "\" not found");
        return false;
    }
    return setDisplayFrame(f);
}

// Compares objects, not names: a frame loaded anew under the same name does not count as
// displayed.
bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    return frame && frame_.get() == frame;
}

void Sprite::setTexture(Texture2D* texture) {
    // The rect, size and frame stay as they were, so a texture of another size needs
    // setTextureRect as well.
    texture_.reset(texture);
}

void Sprite::setTextureRect(const Rect& rect) {
    textureRect_ = rect;
    Node::setContentSize(rect.size);
}

void Sprite::setShaderProgram(GLProgram* program) {
    program_.reset(program);
}

// Searches the cache for the same program object and returns the first key that holds it. The
// result is empty with no program or with one that is not cached.
std::string Sprite::getShaderProgramKey() const {
    if (!program_) return {};
    auto* cache = ShaderCache::getInstance();
    for (const auto& key : cache->keys()) {
        if (cache->programForKey(key) == program_.get()) return key;
    }
    return {};
}

}  // namespace engine
