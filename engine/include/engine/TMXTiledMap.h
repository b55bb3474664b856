#pragma once
// Tiled maps from the TMX subset in engine/FORMATS.md: orthogonal maps, tilesets with per-tile
// properties, tile layers (CSV, <tile> elements or uncompressed base64) with visibility, opacity
// and properties, and the map's own properties.
//
// Tile coordinates count columns from the left and rows from the top, as in the file; node
// positions have y up, so tile (x, y) has its lower-left corner at (x * tw, (rows - 1 - y) * th).

#include <map>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

using PropertyMap = std::map<std::string, std::string>;

class TMXLayer : public Node {
  public:
    const std::string& getLayerName() const { return layerName_; }
    const Size& getLayerSize() const { return layerSize_; }
    const Size& getMapTileSize() const { return tileSize_; }
    // 0 for an empty tile or a coordinate outside the layer.
    unsigned tileGIDAt(const Vec2& tileCoord) const;
    void setTileGID(unsigned gid, const Vec2& tileCoord);
    void removeTileAt(const Vec2& tileCoord) { setTileGID(0, tileCoord); }
    Vec2 positionAt(const Vec2& tileCoord) const;
    const PropertyMap& getProperties() const { return properties_; }
    std::string getProperty(const std::string& name) const;
    const std::vector<unsigned>& getTiles() const { return tiles_; }

    TMXLayer() = default;

  private:
    friend class TMXTiledMap;
    std::string layerName_;
    Size layerSize_;
    Size tileSize_;
    std::vector<unsigned> tiles_;
    PropertyMap properties_;
};

class TMXTiledMap : public Node {
  public:
    // Null (and a log line) when the file is missing, broken or not orthogonal.
    static TMXTiledMap* create(const std::string& tmxFile);
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& resourcePath);
    virtual bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& xml, const std::string& resourcePath);

    const Size& getMapSize() const { return mapSize_; }
    const Size& getTileSize() const { return tileSize_; }
    // Null when there is no layer of that name.
    TMXLayer* getLayer(const std::string& name) const;
    TMXLayer* layerNamed(const std::string& name) const { return getLayer(name); }
    std::vector<TMXLayer*> getLayers() const;
    const PropertyMap& getProperties() const { return properties_; }
    std::string getProperty(const std::string& name) const;
    // Properties of a tile by global id; null when the tile has none.
    const PropertyMap* getPropertiesForGID(unsigned gid) const;
    const std::string& getFileName() const { return file_; }

    // Tile under a point in the map's node space (rows from the top; may lie outside the map).
    Vec2 tileCoordForPosition(const Vec2& point) const;
    // Lower-left corner of a tile in node space.
    Vec2 positionForTileCoord(const Vec2& tileCoord) const;

    TMXTiledMap() = default;

  private:
    std::string file_;
    Size mapSize_;
    Size tileSize_;
    PropertyMap properties_;
    std::map<unsigned, PropertyMap> tileProperties_;
};

}  // namespace engine
