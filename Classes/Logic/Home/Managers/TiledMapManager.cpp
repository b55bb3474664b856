/*
 * Keeps an observed reference to the home map and answers tile questions from it. setMapNode has
 * to come first; each method then fetches the node again and falls back to false, zero or no
 * action when it is gone.
 */
#include "Logic/Home/Managers/TiledMapManager.h"

#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/TMXTiledMap.h"

GAME_JOIN_RESET("TiledMapManager", [] { Singleton<TiledMapManager>::release(); });

namespace {
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("TiledMapManager", [] { Singleton<TiledMapManager>::release(); });
}  // namespace

void TiledMapManager::setMapNode(engine::TMXTiledMap* map) {
    mapNode = map;
}
engine::TMXTiledMap* TiledMapManager::getMapNode() const {
    return mapNode.get();
}

bool TiledMapManager::initMapAttrisFromLocal() {
    if (!mapNode.get()) return false;
    setBlockVisible(false);
    return true;
}

void TiledMapManager::setBlockVisible(bool visible) {
    engine::TMXTiledMap* map = mapNode.get();
    if (!map) return;
    if (engine::TMXLayer* layer = map->getLayer(kBlockLayer)) layer->setVisible(visible);
}

engine::Size TiledMapManager::getTileSize() const {
    engine::TMXTiledMap* map = mapNode.get();
    return map ? map->getTileSize() : engine::Size();
}

engine::Size TiledMapManager::getMapSize() const {
    engine::TMXTiledMap* map = mapNode.get();
    return map ? map->getMapSize() : engine::Size();
}

engine::Size TiledMapManager::getMapPixelSize() const {
    const engine::Size tiles = getMapSize();
    const engine::Size tile = getTileSize();
    return engine::Size(tiles.width * tile.width, tiles.height * tile.height);
}

// The y axis is flipped because points count up from the bottom and rows count down from the top.
// With 32 x 32 tiles and a map 640 high, point (60, 600) is shifted to (65, 605): column 65 / 32 =
// 2, row (640 - 605) / 32 = 1. The size test also prevents a division by zero.
engine::Vec2 TiledMapManager::convertCoordGLToTile(const engine::Vec2& point) const {
    engine::TMXTiledMap* map = mapNode.get();
    const engine::Size tile = getTileSize();
    if (!map || tile.width <= 0 || tile.height <= 0) return engine::Vec2();
    const engine::Vec2 p(point.x + 5, point.y + 5);
    const int x = static_cast<int>(p.x / tile.width);
    int y = static_cast<int>((map->getContentSize().height - p.y) / tile.height);
    if (y < 0) y = 0;
    return engine::Vec2(static_cast<float>(x), static_cast<float>(y));
}
