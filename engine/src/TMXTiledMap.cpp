/*
 * Loads orthogonal TMX maps into a tree of layer nodes and answers questions about tiles,
 * coordinates and properties. Loading from a file resolves the path and reads the text, then joins
 * the same XML parser that loading from a string uses. The parser checks the map header first,
 * then gathers properties per tileset tile, then turns each layer element into a child node with a
 * flat, row-major array of gids. Row 0 is the top row in tile coordinates while node positions
 * grow upwards, so the conversions between the two flip y. Gids are stored with their flip flags
 * and masked when read or used as a key.
 */
#include "engine/TMXTiledMap.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

// A value may stand in the "value" attribute or, when that is absent, as the text of the element,
// which is how long or multi-line values are written. An owner without a properties element yields
// an empty map, and when a name occurs twice the last one wins.
PropertyMap readProperties(const pugi::xml_node& owner) {
    PropertyMap out;
    for (pugi::xml_node p : owner.child("properties").children("property")) {
        out[p.attribute("name").as_string()] = p.attribute("value").as_string(p.text().get());
    }
    return out;
}

// Each character adds 6 bits to acc, and a byte is emitted whenever at least 8 are waiting. For
// "TWFu" the count goes 6, 12 (emit, 4 left), 10 (emit, 2 left), 8 (emit, 0 left), giving "Man".
std::string base64Decode(const std::string& in) {
    auto val = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    int bits = 0, acc = 0;
    for (char c : in) {
        int v = val(c);
        // Characters outside the alphabet are passed over, so the line breaks and indentation
        // around the data, and the '=' padding at its end, need no separate handling.
        if (v < 0) continue;
        acc = (acc << 6) | v;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    return out;
}

// Flip flags live in the top bits of a gid; properties are keyed by the plain id.
constexpr unsigned kGidMask = 0x1fffffffu;

// Far more tiles than any map of the game has, over all its layers together.
constexpr long long kMaxTiles = 16'000'000;

// Index of a tile coordinate in a layer's row-major tiles, or npos when it lies outside. The range
// is checked on the floats: a coordinate computed from a far-off point must not reach an int cast.
std::size_t tileIndex(const Vec2& c, const Size& layerSize, std::size_t count) {
    constexpr std::size_t npos = static_cast<std::size_t>(-1);
    // Written as a negated "inside" test so that NaN, for which every comparison is false, also
    // counts as outside.
    if (!(c.x >= 0 && c.y >= 0 && c.x < layerSize.width && c.y < layerSize.height)) return npos;
    // Fractions are cut off, so any point within a tile gives that tile: (3.7, 2.0) in a layer 10
    // wide is 2 * 10 + 3 = 23. The check against count then covers a layer whose array is shorter
    // than its size says.
    std::size_t i = static_cast<std::size_t>(c.y) * static_cast<std::size_t>(layerSize.width) +
                    static_cast<std::size_t>(c.x);
    return i < count ? i : npos;
}

}  // namespace

// Returns 0, the gid of an empty cell, for coordinates outside the layer. The npos from tileIndex
// is larger than any array size, so one comparison covers every failure.
unsigned TMXLayer::tileGIDAt(const Vec2& c) const {
    std::size_t i = tileIndex(c, layerSize_, tiles_.size());
    return i < tiles_.size() ? (tiles_[i] & kGidMask) : 0;
}

// Stores the gid as given, flip flags included; tileGIDAt strips them on reading. Coordinates
// outside the layer are ignored.
void TMXLayer::setTileGID(unsigned gid, const Vec2& c) {
    std::size_t i = tileIndex(c, layerSize_, tiles_.size());
    if (i < tiles_.size()) tiles_[i] = gid;
}

// Gives the lower left corner of the tile. In a layer 10 rows high with 32-unit tiles, row 0 lies
// at y = 9 * 32 = 288 and row 9 at y = 0.
Vec2 TMXLayer::positionAt(const Vec2& c) const {
    return Vec2(c.x * tileSize_.width, (layerSize_.height - 1 - c.y) * tileSize_.height);
}

// An absent property and one with an empty value both come back as an empty string.
std::string TMXLayer::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? std::string() : it->second;
}

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    auto* m = makeAutoreleased<TMXTiledMap>();
    return m->initWithTMXFile(tmxFile) ? m : nullptr;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& resourcePath) {
    auto* m = makeAutoreleased<TMXTiledMap>();
    return m->initWithXML(xml, resourcePath) ? m : nullptr;
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(tmxFile);
    if (full.empty()) {
        log("TMXTiledMap: map \"" + tmxFile + "\" not found");
        return false;
    }
    // Set before parsing because the parser's log messages name the map by file_.
    file_ = full;
    return initWithXML(files->getStringFromFile(full), full.substr(0, full.find_last_of('/') + 1));
}

bool TMXTiledMap::initWithXML(const std::string& xml, const std::string&) {
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        log("TMXTiledMap: map \"" + file_ + "\" is not valid XML");
        return false;
    }
    pugi::xml_node map = doc.child("map");
    if (!map) {
        log("TMXTiledMap: map \"" + file_ + "\" has no <map>");
        return false;
    }
    // A map that states no orientation is taken as orthogonal.
    std::string orientation = map.attribute("orientation").as_string("orthogonal");
    if (orientation != "orthogonal") {
        log("TMXTiledMap: map \"" + file_ + "\" is " + orientation + "; only orthogonal maps are read");
        return false;
    }
    // Kept as ints: a layer's default size read back from the float could pass the int range.
    const int mapWidth = map.attribute("width").as_int();
    const int mapHeight = map.attribute("height").as_int();
    mapSize_ = Size(static_cast<float>(mapWidth), static_cast<float>(mapHeight));
    tileSize_ = Size(static_cast<float>(map.attribute("tilewidth").as_int()),
                     static_cast<float>(map.attribute("tileheight").as_int()));
    // Missing or non-numeric attributes read as 0, so this one test rejects them along with zero
    // and negative sizes. Later code divides by the tile size and relies on it being positive.
    if (mapSize_.width <= 0 || mapSize_.height <= 0 || tileSize_.width <= 0 || tileSize_.height <= 0) {
        log("TMXTiledMap: map \"" + file_ + "\" has no size");
        return false;
    }
    properties_ = readProperties(map);
    for (pugi::xml_node ts : map.children("tileset")) {
        unsigned first = ts.attribute("firstgid").as_uint(1);
        for (pugi::xml_node tile : ts.children("tile")) {
            PropertyMap props = readProperties(tile);
            // Tile ids in a tileset are local; adding firstgid gives the id used in layers, so
            // local id 4 in a tileset starting at 101 is stored under 105. Tiles without
            // properties get no entry, which lets getPropertiesForGID answer null for them.
            if (!props.empty()) tileProperties_[first + tile.attribute("id").as_uint()] = props;
        }
    }
    setContentSize(Size(mapSize_.width * tileSize_.width, mapSize_.height * tileSize_.height));

    // Advances only when a layer is added, so layers stack in document order and a skipped one
    // leaves no gap.
    int z = 0;
    // Over all layers: many large layers in a small file must not take the memory.
    long long tilesLeft = kMaxTiles;
    for (pugi::xml_node ln : map.children("layer")) {
        auto* layer = makeAutoreleased<TMXLayer>();
        layer->layerName_ = ln.attribute("name").as_string();
        int w = ln.attribute("width").as_int(mapWidth);
        int h = ln.attribute("height").as_int(mapHeight);
        // The product is formed in long long because an int could wrap: 65536 * 65536 would become
        // 0 in 32 bits and pass. The limit is shared, so a 4000 x 4000 layer uses up all
        // 16,000,000 tiles and any layer after it is skipped.
        if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > tilesLeft) {
            log("TMXTiledMap: layer \"" + layer->layerName_ + "\" has a bad size; skipped");
            continue;
        }
        tilesLeft -= static_cast<long long>(w) * h;
        layer->layerSize_ = Size(static_cast<float>(w), static_cast<float>(h));
        layer->tileSize_ = tileSize_;
        layer->properties_ = readProperties(ln);
        layer->setName(layer->layerName_);
        layer->setVisible(ln.attribute("visible").as_int(1) != 0);
        float opacity = ln.attribute("opacity").as_float(1.0f);
        opacity = opacity >= 0 ? std::min(opacity, 1.0f) : 0.0f;  // NaN reads as 0 too
        // Rounds to the nearest step: 0.5 gives 127.5 and is stored as 128. The clamp above keeps
        // the result within 0 to 255.
        layer->setOpacity(static_cast<uint8_t>(std::lround(255 * opacity)));
        layer->setContentSize(Size(w * tileSize_.width, h * tileSize_.height));
        std::vector<unsigned> tiles;
        pugi::xml_node data = ln.child("data");
        std::string encoding = data.attribute("encoding").as_string();
        if (encoding == "csv") {
            const char* p = data.text().get();
            while (*p) {
                char* end = nullptr;
                unsigned long v = std::strtoul(p, &end, 10);
                // No number starts here, as at a comma, so step over one character; without this
                // the loop would never advance. Leading white space is skipped by strtoul itself.
                if (end == p) {
                    ++p;
                    continue;
                }
                tiles.push_back(static_cast<unsigned>(v));
                p = end;
            }
        } else if (encoding == "base64") {
            if (data.attribute("compression")) {
                log("TMXTiledMap: layer \"" + layer->layerName_ + "\" is compressed; left empty");
            } else {
                std::string bytes = base64Decode(data.text().get());
                // Four bytes make one gid; an incomplete group at the end is dropped.
                for (std::size_t i = 0; i + 3 < bytes.size(); i += 4) {
                    // The bytes are little-endian: 01 00 00 80 gives 0x80000001, tile 1 with a
                    // flip flag. The unsigned char casts stop bytes from 0x80 up from
                    // sign-extending over the others, and the top byte is widened to unsigned
                    // because shifting it by 24 could overflow an int.
                    unsigned v = static_cast<unsigned char>(bytes[i]) |
                                 (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                 (static_cast<unsigned char>(bytes[i + 2]) << 16) |
                                 (static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 3])) << 24);
                    tiles.push_back(v);
                }
            }
        } else {
            for (pugi::xml_node t : data.children("tile")) tiles.push_back(t.attribute("gid").as_uint());
        }
        // Makes the array exactly w * h long, which the row arithmetic in tileIndex depends on.
        // Short data is filled up with empty cells, surplus entries are cut, and a layer left
        // undecoded becomes all zeros.
        tiles.resize(static_cast<std::size_t>(w) * h, 0);
        layer->tiles_ = std::move(tiles);
        addChild(layer, z++);
    }
    return true;
}

// Children that are not layers are passed over. If several layers share the name, the first in
// child order is returned; null means there is none.
TMXLayer* TMXTiledMap::getLayer(const std::string& name) const {
    for (Node* c : getChildren()) {
        auto* l = dynamic_cast<TMXLayer*>(c);
        if (l && l->getLayerName() == name) return l;
    }
    return nullptr;
}

std::vector<TMXLayer*> TMXTiledMap::getLayers() const {
    std::vector<TMXLayer*> out;
    for (Node* c : getChildren())
        if (auto* l = dynamic_cast<TMXLayer*>(c)) out.push_back(l);
    return out;
}

std::string TMXTiledMap::getProperty(const std::string& name) const {
    auto it = properties_.find(name);
    return it == properties_.end() ? std::string() : it->second;
}

// Accepts a gid with flip flags still set. The pointer refers to the map's own storage, so it must
// not outlive the map.
const PropertyMap* TMXTiledMap::getPropertiesForGID(unsigned gid) const {
    auto it = tileProperties_.find(gid & kGidMask);
    return it == tileProperties_.end() ? nullptr : &it->second;
}

// Uses floor, not a cast, so a point just left of the map gives column -1 and not 0; the result is
// not clamped. With 10 rows of 32, y = 300 gives floor(20 / 32) = row 0, while a point on the edge
// between two rows, such as y = 288, belongs to the lower one, row 1.
Vec2 TMXTiledMap::tileCoordForPosition(const Vec2& p) const {
    return Vec2(std::floor(p.x / tileSize_.width),
                std::floor((getContentSize().height - p.y) / tileSize_.height));
}

Vec2 TMXTiledMap::positionForTileCoord(const Vec2& c) const {
    return Vec2(c.x * tileSize_.width, (mapSize_.height - 1 - c.y) * tileSize_.height);
}

}  // namespace engine
