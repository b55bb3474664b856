/*
 * Keeps one shared texture object per image, so that repeated requests for a file return the same
 * one. Files are stored under their resolved path, and most lookups try the name as given before
 * resolving it. No pixels are decoded here: a texture gets its size from the PNG header alone. The
 * cache holds a counted reference to each entry, so removing one only drops that reference, and
 * the texture lives on while others hold it.
 */
#include "engine/TextureCache.h"

#include <cstdio>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
TextureCache* gTextureCache = nullptr;

// Reads four bytes, most significant first: 00 00 01 00 is 256. The caller must make sure that at
// + 3 is within the string. The inner casts keep bytes from 0x80 up from sign-extending.
unsigned be32(const std::string& b, std::size_t at) {
    return (static_cast<unsigned>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<unsigned>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<unsigned>(static_cast<unsigned char>(b[at + 3]));
}
}  // namespace

bool readPngSize(const std::string& bytes, Size& out) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // The 24 bytes are the 8-byte signature, the first chunk's length and type (4 each), and the
    // width and height (4 each). This puts the type at 12, the width at 16 and the height at 20.
    // On failure out is left untouched.
    if (bytes.size() < 24 || bytes.compare(0, 8, kSignature, 8) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return false;
    out = Size(static_cast<float>(be32(bytes, 16)), static_cast<float>(be32(bytes, 20)));
    return true;
}

Texture2D* Texture2D::create(const std::string& key, const Size& pixelSize) {
    auto* t = new Texture2D(key, pixelSize);
    t->autorelease();
    return t;
}

TextureCache* TextureCache::getInstance() {
    if (!gTextureCache) gTextureCache = new TextureCache();
    return gTextureCache;
}

// A later getInstance starts again with an empty cache.
void TextureCache::destroyInstance() {
    delete gTextureCache;
    gTextureCache = nullptr;
}

std::string TextureCache::resolve(const std::string& file) const {
    return FileUtils::getInstance()->fullPathForFilename(file);
}

Texture2D* TextureCache::addImage(const std::string& file) {
    if (file.empty()) return nullptr;
    // Tried before resolving: it finds textures registered by addTexture under a plain key and
    // spares the path search when a full path is given. The second lookup, by resolved path, lets
    // different spellings of one file share a texture.
    if (auto it = textures_.find(file); it != textures_.end()) return it->second.get();
    std::string full = resolve(file);
    if (auto it = textures_.find(full); it != textures_.end()) return it->second.get();
    auto* files = FileUtils::getInstance();
    if (full.empty() || !files->isFileExist(full)) {
        log("TextureCache: image \"" + file + "\" not found");
        return nullptr;
    }
    Size size;
    // A file whose header cannot be read as PNG is still cached, with size 0 x 0.
    if (!readPngSize(files->getStringFromFile(full), size)) size = Size(0, 0);
    Texture2D* t = Texture2D::create(full, size);
    textures_[full] = RefPtr<Texture2D>(t);
    return t;
}

// An existing entry wins and the size passed in is then ignored. The key is stored as it is,
// without resolving.
Texture2D* TextureCache::addTexture(const std::string& key, const Size& size) {
    if (auto it = textures_.find(key); it != textures_.end()) return it->second.get();
    Texture2D* t = Texture2D::create(key, size);
    textures_[key] = RefPtr<Texture2D>(t);
    return t;
}

Texture2D* TextureCache::textureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second.get();
    it = textures_.find(resolve(key));
    return it == textures_.end() ? nullptr : it->second.get();
}

// Entries are keyed by name, so finding one by pointer takes a walk over all of them. The walk
// ends at the erase, which invalidates the iterator.
void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    // The resolved path is tried only when nothing was stored under the exact key.
    if (textures_.erase(key) == 0) textures_.erase(resolve(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means that the cache's own reference is the last. erase returns the
        // following entry, so the iterator is stepped by hand only when the entry stays.
        it = (it->second && it->second->getReferenceCount() == 1) ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

void TextureCache::dumpCachedTextureInfo() const {
    double totalKb = 0;
    for (const auto& [key, t] : textures_) {
        // An estimate at 4 bytes per pixel: 256 x 256 gives 256 KB.
        double kb = t->getPixelsWide() * t->getPixelsHigh() * 4 / 1024.0;
        totalKb += kb;
        char line[96];
        // Only the part after the key goes through the fixed buffer, so a long path is not cut
        // off.
        std::snprintf(line, sizeof line, "\" rc=%u size=%.0fx%.0f => %.0f KB", t->getReferenceCount(),
                      t->getPixelsWide(), t->getPixelsHigh(), kb);
        log("TextureCache: \"" + key + line);
    }
    char line[96];
    std::snprintf(line, sizeof line, "TextureCache: %zu textures, %.0f KB (%.2f MB)", textures_.size(),
                  totalKb, totalKb / 1024.0);
    log(line);
}

std::vector<std::string> TextureCache::keys() const {
    std::vector<std::string> out;
    for (const auto& [k, t] : textures_) out.push_back(k);
    return out;
}

}  // namespace engine
