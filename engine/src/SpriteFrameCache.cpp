/*
 * Reads atlas property lists into sprite frames that are looked up by name. The XML is first
 * turned into a JSON tree, then the loader picks a texture, reads each frame by the atlas format
 * and stores it. Two tables are kept: the frames by name, and the list of names each atlas file
 * gave. They can drift apart when frames are purged or removed one by one, and loading the atlas
 * again uses the lists to add back what is missing.
 */
#include "engine/SpriteFrameCache.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "JsonFields.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

SpriteFrameCache* gFrameCache = nullptr;

// Declared ahead because readDict and readNode call each other.
bool readNode(const pugi::xml_node& node, Json::Value& out, std::string* error, int depth);

// Deeper nesting than any atlas or particle file has; stops a hostile file from exhausting the stack.
constexpr int kMaxPlistDepth = 64;

// A property list puts keys and values side by side as siblings, so each key is held until the
// next element supplies its value. When a key repeats, the later value wins. On failure out may be
// partly filled.
bool readDict(const pugi::xml_node& dict, Json::Value& out, std::string* error, int depth) {
    out = Json::Value(Json::objectValue);
    std::string key;
    bool haveKey = false;
    for (pugi::xml_node child = dict.first_child(); child; child = child.next_sibling()) {
        // Skips comments and stray text between the elements.
        if (child.type() != pugi::node_element) continue;
        std::string tag = child.name();
        if (tag == "key") {
            key = child.text().get();
            haveKey = true;
            continue;
        }
        if (!haveKey) {
            if (error) *error = "value without a key in <dict>";
            return false;
        }
        Json::Value v;
        if (!readNode(child, v, error, depth + 1)) return false;
        out[key] = v;
        // The key is used up, so a second value straight after it is reported as an error.
        haveKey = false;
    }
    return true;
}

bool readNode(const pugi::xml_node& node, Json::Value& out, std::string* error, int depth) {
    // The top element has depth 0, so depth 64 still passes and 65 fails.
    if (depth > kMaxPlistDepth) {
        if (error) *error = "nested too deeply";
        return false;
    }
    std::string tag = node.name();
    if (tag == "dict") return readDict(node, out, error, depth);
    if (tag == "array") {
        out = Json::Value(Json::arrayValue);
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            Json::Value v;
            if (!readNode(child, v, error, depth + 1)) return false;
            out.append(v);
        }
        return true;
    }
    // Dates and data blocks are kept as their raw text, not decoded.
    if (tag == "string" || tag == "date" || tag == "data") {
        out = std::string(node.text().get());
        return true;
    }
    if (tag == "integer") {
        // Text that does not start with a number gives 0, and strtoll limits values too large for
        // 64 bits to the nearest bound.
        out = static_cast<Json::Int64>(std::strtoll(node.text().get(), nullptr, 10));
        return true;
    }
    if (tag == "real") {
        out = std::strtod(node.text().get(), nullptr);
        return true;
    }
    if (tag == "true" || tag == "false") {
        out = (tag == "true");
        return true;
    }
    // One unknown element fails the whole parse, because each caller passes the false result up.
    if (error) *error = "unknown element <" + tag + ">";
    return false;
}

// Reads the numbers of "{a,b}" or "{{a,b},{c,d}}" in order.
std::vector<float> numbersOf(const std::string& text) {
    // strtof consumes each number and everything else is skipped one character at a time, so
    // "{{2,3},{10,20}}" gives 2, 3, 10, 20.
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot is not a number and strtof does not move; without this step the
            // loop would never end.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

// Atlas tools write numbers as <real>, <integer> or, in older files, as <string>.
float num(const Json::Value& v, const char* key) {
    const Json::Value& x = jsonfields::field(v, key);
    // Text without a leading number reads as 0, the same result the fallback below gives.
    if (x.isString()) return std::strtof(x.asCString(), nullptr);
    return jsonfields::number(v, key, 0.0f);
}

std::string str(const Json::Value& v, const char* key) {
    return jsonfields::text(v, key);
}

bool flag(const Json::Value& v, const char* key) {
    const Json::Value& x = jsonfields::field(v, key);
    // Only a real boolean counts; a flag written as a string or a number reads as false.
    return x.isBool() ? x.asBool() : false;
}

std::string directoryOf(const std::string& path) {
    // The slash is kept so a file name can be appended directly: "ui/hero.plist" gives "ui/", and
    // a bare name gives an empty string.
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool parsePropertyList(const std::string& xml, Json::Value& out, std::string* error) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
    if (!r) {
        if (error) *error = r.description();
        return false;
    }
    pugi::xml_node root = doc.child("plist");
    if (!root) {
        if (error) *error = "no <plist> element";
        return false;
    }
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        // Only the first element under <plist> is read; anything after it is ignored.
        if (child.type() == pugi::node_element) return readNode(child, out, error, 0);
    }
    if (error) *error = "empty <plist>";
    return false;
}

Vec2 parsePlistPoint(const std::string& text) {
    auto n = numbersOf(text);
    // With fewer than two numbers the result is zero, so malformed text cannot be told from a real
    // zero. The size and rect readers below work the same way.
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2(0, 0);
}

Size parsePlistSize(const std::string& text) {
    auto n = numbersOf(text);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size(0, 0);
}

Rect parsePlistRect(const std::string& text) {
    auto n = numbersOf(text);
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect(0, 0, 0, 0);
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect) {
    // Describes an untrimmed frame: not rotated, no offset, and an original size equal to the
    // rect.
    return create(textureFile, rect, false, Vec2(0, 0), rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& textureFile, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    auto* f = new SpriteFrame();
    // The caller does not own the result and must retain it, as the cache does, to keep it.
    f->autorelease();
    f->textureFile_ = textureFile;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    return f;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!gFrameCache) gFrameCache = new SpriteFrameCache();
    return gFrameCache;
}

void SpriteFrameCache::destroyInstance() {
    delete gFrameCache;
    gFrameCache = nullptr;
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // An empty texture name makes the loader take it from the atlas itself.
    return addSpriteFramesWithFile(plist, std::string());
}

int SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    auto* files = FileUtils::getInstance();
    // The resolved path is the key in atlases_, so different spellings that lead to the same file
    // count as one atlas.
    std::string full = files->fullPathForFilename(plist);
    if (full.empty() || !files->isFileExist(full)) {
        log("SpriteFrameCache: atlas \"" + plist + "\" not found");
        return 0;
    }
    // Loaded before: unless a purge of unused frames took some of its frames, nothing to do; if it
    // did, the missing ones are added again and the frames still in use stay as they are.
    const bool refill = atlases_.count(full) != 0;
    if (refill) {
        bool whole = true;
        for (const auto& n : atlases_[full]) whole = whole && frames_.count(n);
        // Returns the number of names the atlas gave, just as the first load did.
        if (whole) return static_cast<int>(atlases_[full].size());
    }

    Json::Value root;
    std::string error;
    // The error text stays empty when the list parses but its top element is not a dictionary.
    if (!parsePropertyList(files->getStringFromFile(full), root, &error) || !root.isObject()) {
        log("SpriteFrameCache: atlas \"" + plist + "\" is broken: " + error);
        return 0;
    }
    const Json::Value& meta = jsonfields::field(root, "metadata");
    const float formatNumber = num(meta, "format");
    // The range is checked before the cast, because converting a NaN or an oversized float to int
    // is undefined. Such values, and a missing format, are treated as format 0.
    const int format = formatNumber >= 0 && formatNumber <= 100 ? static_cast<int>(formatNumber) : 0;

    // The texture path is chosen in order: the argument as given, textureFileName,
    // realTextureFileName, then the plist's own name. All but the argument are placed in the
    // plist's directory, so "ui/hero.plist" without metadata leads to hero.png beside it.
    std::string texturePath = textureFile;
    if (texturePath.empty()) {
        std::string name = meta.isObject() ? str(meta, "textureFileName") : std::string();
        if (name.empty()) name = str(meta, "realTextureFileName");
        // In the name fallback, a plist without a slash makes find_last_of return npos, and npos +
        // 1 wraps to 0, so the whole name is kept.
        if (name.empty()) {
            // Fall back to the plist's name with the image extension.
            name = plist.substr(plist.find_last_of('/') + 1);
            auto dot = name.find_last_of('.');
            name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".png";
        }
        texturePath = directoryOf(full) + name;
    }
    // A texture already cached under this path is reused, then the image file is tried. If neither
    // works, a texture is registered under the path with the size from the metadata, so the frames
    // can still be built without the image.
    Texture2D* texture = TextureCache::getInstance()->textureForKey(texturePath);
    if (!texture) {
        if (files->isFileExist(texturePath)) texture = TextureCache::getInstance()->addImage(texturePath);
        if (!texture) {
            Size atlasSize = meta.isObject() ? parsePlistSize(str(meta, "size")) : Size(0, 0);
            texture = TextureCache::getInstance()->addTexture(texturePath, atlasSize);
        }
    }

    const Json::Value& frames = jsonfields::field(root, "frames");
    // Returning here, or on a parse error above, leaves atlases_ untouched, so a first load that
    // failed is tried in full next time.
    if (!frames.isObject()) {
        log("SpriteFrameCache: atlas \"" + plist + "\" has no frames");
        return 0;
    }
    std::vector<std::string> names;
    for (const auto& name : frames.getMemberNames()) {
        const Json::Value& d = frames[name];
        // An entry that is not a dictionary is skipped and not counted.
        if (!d.isObject()) continue;
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        // Format 0 stores each coordinate as a number of its own.
        if (format == 0) {
            rect = Rect(num(d, "x"), num(d, "y"), num(d, "width"), num(d, "height"));
            offset = Vec2(num(d, "offsetX"), num(d, "offsetY"));
            original = Size(num(d, "originalWidth"), num(d, "originalHeight"));
        } else if (format == 3) {
            // Format 3 takes the size from spriteSize and only the origin from textureRect:
            // "{{10,20},{30,40}}" with a spriteSize of "{30,40}" gives a 30x40 rect at 10,20.
            Size spriteSize = parsePlistSize(str(d, "spriteSize"));
            Rect tr = parsePlistRect(str(d, "textureRect"));
            rect = Rect(tr.origin.x, tr.origin.y, spriteSize.width, spriteSize.height);
            offset = parsePlistPoint(str(d, "spriteOffset"));
            original = parsePlistSize(str(d, "spriteSourceSize"));
            rotated = flag(d, "textureRotated");
        } else {
            // All other formats pack their values into strings; without a "rotated" entry the
            // frame counts as unrotated.
            rect = parsePlistRect(str(d, "frame"));
            offset = parsePlistPoint(str(d, "offset"));
            original = parsePlistSize(str(d, "sourceSize"));
            rotated = flag(d, "rotated");
        }
        // A missing or empty original size means the frame is treated as untrimmed.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        names.push_back(name);
        // The name is recorded before this check, so the atlas list stays complete on a refill.
        // Surviving frames keep their objects, so sprites showing them still match. On a first
        // load, a frame of the same name from another atlas is replaced.
        if (refill && frames_.count(name)) continue;
        SpriteFrame* frame = SpriteFrame::create(texturePath, rect, rotated, offset, original);
        frame->setTexture(texture);
        addSpriteFrame(frame, name);
    }
    atlases_[full] = names;
    return static_cast<int>(names.size());
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    frame->setName(name);
    // Replaces the cached frame of that name; whoever holds a reference to the old one keeps it.
    frames_[name] = RefPtr<SpriteFrame>(frame);
}

bool SpriteFrameCache::isAtlasLoaded(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    // Tells whether the atlas is remembered, not whether all its frames are still cached.
    return atlases_.count(full) != 0;
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    auto it = atlases_.find(full);
    if (it == atlases_.end()) return;
    for (const auto& name : it->second) {
        // A name another loaded atlas also gives stays: that atlas still expects to serve it.
        bool shared = false;
        for (const auto& [other, names] : atlases_) {
            // If two loaded atlases both list "ok.png", removing one leaves the frame, and
            // removing the second erases it.
            if (other != full && std::find(names.begin(), names.end(), name) != names.end()) shared = true;
        }
        if (!shared) frames_.erase(name);
    }
    atlases_.erase(it);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    // The atlas list still holds the name, so loading that atlas again brings the frame back.
    frames_.erase(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means that only the cache itself still refers to the frame.
        if (it->second && it->second->getReferenceCount() == 1) {
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    // An atlas whose frames are all gone is forgotten; one that lost some is filled again when it
    // is next loaded.
    for (auto it = atlases_.begin(); it != atlases_.end();) {
        bool any = false;
        for (const auto& n : it->second) any = any || frames_.count(n);
        // Both branches give the next valid iterator, since erase returns the one after the
        // removed entry. An atlas that listed no names is dropped too.
        it = any ? std::next(it) : atlases_.erase(it);
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // Both tables are cleared together; otherwise the atlases would still be reported as loaded
    // without their frames.
    frames_.clear();
    atlases_.clear();
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    // The pointer is not retained for the caller, who must hold a reference if it has to outlast
    // the frame's removal from the cache.
    return it == frames_.end() ? nullptr : it->second.get();
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    std::vector<std::string> out;
    for (const auto& [n, f] : frames_) out.push_back(n);
    return out;
}

}  // namespace engine
