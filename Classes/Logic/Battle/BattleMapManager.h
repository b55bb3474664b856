#pragma once
// The battle map's registry: the four parallax layers, the node holding them (which the screen
// shake moves) and the heights of the three ground and three air lanes.

#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/BattleUnitIndex.h"
#include "Utils/Singleton.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/ParallaxNode.h"

class BattleMapManager : public Singleton<BattleMapManager> {
  public:
    static constexpr int kLaneCount = 3;

    BattleMapManager();
    virtual ~BattleMapManager();

    void setBattleSceneMap(engine::ParallaxNode* map) { sceneMap_ = map; }
    engine::ParallaxNode* getBattleSceneMap() const { return sceneMap_; }

    // Stores the layer with its current position; an index outside the four is ignored.
    void setLayer(int layerType, engine::Node* layer);
    engine::Node* getLayer(int layerType) const;
    float getLayerPosX(int layerType) const;
    float getLayerPosY(int layerType) const;
    void setLayerWidth(int layerType, float width);
    float getLayerWidth(int layerType) const;

    // (0, lane height - int(battle layer y)) for lanes 0..2, (0, 0) for any other lane.
    engine::Vec2 getGroundYLinePosOnBattleLayer(int lane) const;
    engine::Vec2 getAirYLinePosOnBattleLayer(int lane) const;
    // The lane heights as read from the map table.
    int getGroundLaneY(int lane) const;
    int getAirLaneY(int lane) const;

    void update(float dt) {}

    // Where the soldiers of each side stand (the target searches read it).
    BattleUnitIndex& getUnitIndex() { return unitIndex_; }

  private:
    static bool validLayer(int layerType) { return layerType >= 0 && layerType < eBMapLayerTotalNum; }
    engine::Vec2 lanePoint(const int (&lanes)[kLaneCount], int lane) const;

    engine::ParallaxNode* sceneMap_ = nullptr;
    engine::Node* layers_[eBMapLayerTotalNum] = {nullptr, nullptr, nullptr, nullptr};
    float layerX_[eBMapLayerTotalNum] = {0, 0, 0, 0};
    float layerY_[eBMapLayerTotalNum] = {0, 0, 0, 0};
    float layerWidth_[eBMapLayerTotalNum] = {0, 0, 0, 0};
    int groundLanes_[kLaneCount] = {0, 0, 0};
    int airLanes_[kLaneCount] = {0, 0, 0};
    BattleUnitIndex unitIndex_;
};
