#pragma once
// A sprite keeps what a renderer would draw: its frame (or texture and rectangle), flips, colour,
// shader program and filtering. Its content size is the frame's original size.

#include <string>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/ShaderCache.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

namespace engine {

class Sprite : public Node {
  public:
    // An empty sprite (no texture), size 0 x 0 until setTextureRect or setContentSize.
    static Sprite* create();
    // From an image file through the search paths; null when the file does not exist.
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    // From a cached sprite frame; null (and a log line) when the frame is unknown.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);

    bool init() override;
    virtual bool initWithFile(const std::string& file);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);

    // Frame changes. A null or unknown frame leaves the sprite as it was and returns false.
    bool setDisplayFrame(SpriteFrame* frame);
    bool setSpriteFrame(const std::string& frameName);
    bool setSpriteFrame(SpriteFrame* frame) { return setDisplayFrame(frame); }
    bool isFrameDisplayed(SpriteFrame* frame) const;
    SpriteFrame* displayFrame() const { return frame_.get(); }
    // Name of the displayed frame; "" for sprites made from a file or texture.
    const std::string& getDisplayFrameName() const { return frameName_; }
    // File the sprite was made from; "" for frame sprites.
    const std::string& getFileName() const { return fileName_; }

    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // Window of the texture that is drawn; also becomes the content size.
    virtual void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setFlipX(bool flip) { flipX_ = flip; }
    void setFlipY(bool flip) { flipY_ = flip; }
    bool isFlipX() const { return flipX_; }
    bool isFlipY() const { return flipY_; }

    // Shader program from the shader cache; the key is what tests read.
    void setShaderProgram(GLProgram* program);
    GLProgram* getShaderProgram() const { return program_.get(); }
    std::string getShaderProgramKey() const;

    // Nearest-pixel filtering flag.
    void setAliasTexParameters() { aliased_ = true; }
    void setAntiAliasTexParameters() { aliased_ = false; }
    bool isAliased() const { return aliased_; }

    Sprite();
    ~Sprite() override;

  private:
    RefPtr<SpriteFrame> frame_;
    RefPtr<Texture2D> texture_;
    RefPtr<GLProgram> program_;
    std::string frameName_;
    std::string fileName_;
    Rect textureRect_;
    bool rotated_ = false;
    bool flipX_ = false;
    bool flipY_ = false;
    bool aliased_ = false;
};

}  // namespace engine
