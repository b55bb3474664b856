#pragma once
// Sprite frames from XML property-list atlases. A frame is a named rectangle of a texture; only the
// names, rectangles and sizes matter here. A frame lookup that fails returns null.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/TextureCache.h"

namespace engine {

class SpriteFrame : public Ref {
  public:
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect, bool rotated,
                               const Vec2& offset, const Size& originalSize);

    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getTextureFile() const { return textureFile_; }
    Texture2D* getTexture() const { return texture_.get(); }
    void setTexture(Texture2D* texture) { texture_.reset(texture); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    // Size of the untrimmed image; what a sprite of this frame measures.
    const Size& getOriginalSize() const { return originalSize_; }

  private:
    SpriteFrame() = default;
    std::string name_;
    std::string textureFile_;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
  public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // Adds every frame of an atlas; the texture is the atlas's own metadata file name (next to the
    // plist) unless one is given. A missing or broken file adds nothing and logs. Returns the count.
    int addSpriteFramesWithFile(const std::string& plist);
    int addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Removes the frames that came from this atlas.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrameByName(const std::string& name);
    // Removes frames that nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

    SpriteFrame* spriteFrameByName(const std::string& name) const;  // null when unknown
    SpriteFrame* getSpriteFrameByName(const std::string& name) const { return spriteFrameByName(name); }
    bool hasFrame(const std::string& name) const { return frames_.count(name) != 0; }
    bool isAtlasLoaded(const std::string& plist) const;
    std::size_t frameCount() const { return frames_.size(); }
    std::vector<std::string> frameNames() const;

  private:
    SpriteFrameCache() = default;
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    // Full plist path -> names of the frames it added.
    std::map<std::string, std::vector<std::string>> atlases_;
};

// Parses an XML property list (dict, array, string, integer, real, true, false, date, data) into a
// JSON value; false with a message on broken input.
bool parsePropertyList(const std::string& xml, Json::Value& out, std::string* error = nullptr);
// "{1,2}" -> (1, 2); "{{1,2},{3,4}}" -> rect; garbage reads as zero.
Vec2 parsePlistPoint(const std::string& text);
Size parsePlistSize(const std::string& text);
Rect parsePlistRect(const std::string& text);

}  // namespace engine
