/*
 * Registers the battle map's layers and answers where the lanes lie. The constructor reads the
 * lane heights from the table once; the scene then hands in its layers, and lanePoint() combines
 * both into positions on the battle layer. Layer pointers are stored without taking ownership.
 */
#include "Logic/Battle/BattleMapManager.h"

#include "Tables/TableSceneBattleMaps.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseBattleMap() {
    Singleton<BattleMapManager>::release();
}
GAME_JOIN_RESET("BattleMapManager", releaseBattleMap);
}  // namespace

BattleMapManager::BattleMapManager() {
    SceneRegistry::joinRelease("BattleMapManager", releaseBattleMap);
    // Whatever map the battle shows, the lanes come from row 0. The table's labels count the
    // lanes from the front; the battle counts them from the back (lane 0 is drawn first), so its
    // lane i is the table's line 2 - i. This is the one place that turns one into the other.
    SceneBattleMapsInfo* row = nullptr;
    // On failure the lane arrays keep their zeros, so lane queries still work but put every lane
    // at height 0.
    if (!TableSceneBattleMaps::getInstance()->TryGetTableItemByID(0, &row) || !row) {
        gLogAlwaysf("FAILED @ [BattleMapManager] --- battle map row 0 is missing, lanes stay at 0");
        return;
    }
    for (int lane = 0; lane < kLaneCount; ++lane) {
        groundLanes_[lane] = row->groundLineY[kLaneCount - 1 - lane];
        airLanes_[lane] = row->airLineY[kLaneCount - 1 - lane];
    }
}

BattleMapManager::~BattleMapManager() {
    unitIndex_.clear();
}

// The position is copied at this moment: getLayerPosX() and getLayerPosY() keep returning it after
// the layer scrolls, until the layer is set again. A null layer clears the entry and its position.
void BattleMapManager::setLayer(int layerType, engine::Node* layer) {
    if (!validLayer(layerType)) {
        gLogAlwaysf("FAILED @ [BattleMapManager] --- layer {} is not a battle map layer", layerType);
        return;
    }
    layers_[layerType] = layer;
    layerX_[layerType] = layer ? layer->getPositionX() : 0;
    layerY_[layerType] = layer ? layer->getPositionY() : 0;
}

engine::Node* BattleMapManager::getLayer(int layerType) const {
    return validLayer(layerType) ? layers_[layerType] : nullptr;
}

float BattleMapManager::getLayerPosX(int layerType) const {
    return validLayer(layerType) ? layerX_[layerType] : 0;
}

float BattleMapManager::getLayerPosY(int layerType) const {
    return validLayer(layerType) ? layerY_[layerType] : 0;
}

void BattleMapManager::setLayerWidth(int layerType, float width) {
    if (validLayer(layerType)) layerWidth_[layerType] = width;
}

float BattleMapManager::getLayerWidth(int layerType) const {
    return validLayer(layerType) ? layerWidth_[layerType] : 0;
}

// Converts a lane height into the battle layer's own coordinates. It reads the layer's live y
// rather than the copy made by setLayer(), so it follows a moved layer.
engine::Vec2 BattleMapManager::lanePoint(const int (&lanes)[kLaneCount], int lane) const {
    if (lane < 0 || lane >= kLaneCount) return engine::Vec2(0, 0);
    const engine::Node* battle = layers_[eBMapLayerBattle];
    // The cast drops the fraction: with a lane at 200 and the layer at 50.9, the result is 200 -
    // 50 = 150. Without a battle layer the table height comes back unchanged.
    const int layerY = battle ? static_cast<int>(battle->getPositionY()) : 0;
    return engine::Vec2(0, static_cast<float>(lanes[lane] - layerY));
}

engine::Vec2 BattleMapManager::getGroundYLinePosOnBattleLayer(int lane) const {
    return lanePoint(groundLanes_, lane);
}

engine::Vec2 BattleMapManager::getAirYLinePosOnBattleLayer(int lane) const {
    return lanePoint(airLanes_, lane);
}

// Unlike the position getters above, this ignores where the battle layer stands.
int BattleMapManager::getGroundLaneY(int lane) const {
    return lane >= 0 && lane < kLaneCount ? groundLanes_[lane] : 0;
}

int BattleMapManager::getAirLaneY(int lane) const {
    return lane >= 0 && lane < kLaneCount ? airLanes_[lane] : 0;
}
