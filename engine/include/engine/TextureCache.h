#pragma once
// Textures without pixels: a texture is a key (its full path) and a size. The size comes from the
// image header when the file is a PNG that can be read, otherwise from whoever adds it.

#include <map>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Texture2D : public Ref {
  public:
    static Texture2D* create(const std::string& key, const Size& pixelSize);

    const std::string& getKey() const { return key_; }
    const Size& getContentSize() const { return size_; }
    float getPixelsWide() const { return size_.width; }
    float getPixelsHigh() const { return size_.height; }
    // Nearest-pixel (aliased) filtering instead of smoothing.
    void setAliasTexParameters() { aliased_ = true; }
    void setAntiAliasTexParameters() { aliased_ = false; }
    bool isAliased() const { return aliased_; }

  private:
    Texture2D(std::string key, const Size& size) : key_(std::move(key)), size_(size) {}
    std::string key_;
    Size size_;
    bool aliased_ = false;
};

class TextureCache {
  public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // Looks the file up through the search paths; null (and a log line) when it does not exist.
    Texture2D* addImage(const std::string& file);
    // Registers a texture under a key without a file (atlas pages, generated images).
    Texture2D* addTexture(const std::string& key, const Size& size);
    Texture2D* textureForKey(const std::string& key) const;
    Texture2D* getTextureForKey(const std::string& key) const { return textureForKey(key); }
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops the textures that only the cache still holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // After a context loss: every texture is uploaded again (here: counted).
    void reloadAllTextures() { ++reloadCount_; }
    int getReloadCount() const { return reloadCount_; }
    // Writes one line per texture and a total to the engine log.
    void dumpCachedTextureInfo() const;
    std::vector<std::string> keys() const;

  private:
    TextureCache() = default;
    std::string resolve(const std::string& file) const;
    std::map<std::string, RefPtr<Texture2D>> textures_;
    int reloadCount_ = 0;
};

// Width and height from a PNG header; false when the bytes are not a PNG.
bool readPngSize(const std::string& bytes, Size& out);

}  // namespace engine
