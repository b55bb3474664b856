#pragma once
// The home base's tiled map: the map node taken from the home map's scene file (observed, it
// belongs to the home map layer's scene), its block layer hidden, and the conversion between
// map points and tiles. Every home visit starts without a map.

#include "Utils/Singleton.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {
class TMXTiledMap;
}

class TiledMapManager : public Singleton<TiledMapManager> {
  public:
    static constexpr const char* kBlockLayer = "BlockLayer";

    TiledMapManager() = default;
    virtual ~TiledMapManager() = default;

    void setMapNode(engine::TMXTiledMap* map);
    engine::TMXTiledMap* getMapNode() const;

    // Hides the block layer; false without a map.
    bool initMapAttrisFromLocal();
    void setBlockVisible(bool visible);

    // (0, 0) without a map.
    engine::Size getTileSize() const;
    engine::Size getMapSize() const;
    engine::Size getMapPixelSize() const;

    // Point in the unzoomed map's own coordinates -> (column, row from the top). Rows above the
    // map read 0; columns are not clamped. Without a map or with empty tiles: (0, 0).
    engine::Vec2 convertCoordGLToTile(const engine::Vec2& point) const;

  private:
    engine::WeakRef<engine::TMXTiledMap> mapNode;
};
