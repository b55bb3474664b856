#pragma once
// The bottom layer of the home scene: the player's base from the camp's editor scene file, inside
// the pan-and-pinch scroller. It hands the tiled map and the scroller to the home-city model, puts
// the buildings, the birds, the area plates and the new-hero marker on the map, routes single
// touches first to the buildings and then to the home map's state machine, collects every full
// producer on a shake, and scrolls to a point when the tutorial asks.

#include "Views/Supports/Layer.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

class FDScrollView;
namespace engine {
class Sprite;
class TMXTiledMap;
}  // namespace engine

inline constexpr const char* kHomeMapLayerName = "HomeMapLayer";
inline constexpr int kHomeMapTouchPriority = -50;
inline constexpr int kHomeMapTiledMapTag = 10003;
inline constexpr int kHomeMapSkyTag = 10012;
inline constexpr int kHomeMapBirds = 5;
inline constexpr float kHomeMapDeadZone = 10.0f;
inline constexpr int kHomeMapScrollStep = 3;
inline constexpr double kHomeMapShakeThreshold = 1.6;
inline constexpr float kHomeMapZoomPauseSeconds = 0.3f;
inline constexpr const char* kHomeMapNewHeroFrame = "NEW/000.png";
inline constexpr const char* kHomeMapPlateFrame = "frame/frame_152.png";

class HomeMapLayer : public Layer {
  public:
    static HomeMapLayer* create();
    using Layer::init;
    bool init() override;

    void MoveTo(int x, int y);
    void ackBuildingDetailById(long long id);
    bool isNewHero() const;

    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    void didAccelerate(const engine::Acceleration& sample) override;
    void touchesBegan(const engine::TouchSet& touches) override;
    void touchesMoved(const engine::TouchSet& touches) override;
    void touchesEnded(const engine::TouchSet& touches) override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    FDScrollView* getScrollView() const { return scrollView.get(); }
    engine::TMXTiledMap* getTiledMap() const { return tiledMap.get(); }
    engine::Sprite* getNewHeroMarker() const { return newHeroMarker.get(); }
    bool isMoving() const { return moving; }
    bool isZoomPaused() const { return zoomPause; }
    bool isMapMoved() const { return mapMoved; }
    bool isBuildingTouched() const { return buildingTouched; }

    HomeMapLayer();

  private:
    void addLabelToMap();
    void addHeroNewMark();
    engine::Node* createLabel(int textId);
    void scrollViewDelayUpdate();
    void moveStep();
    // The touch is ours: no modal dialog, no scripted scroll; the idle counter is reset.
    bool takeTouch();
    engine::Vec2 mapPoint(const engine::Vec2& location) const;
    static void unTint();

    engine::WeakRef<engine::TMXTiledMap> tiledMap;
    engine::WeakRef<FDScrollView> scrollView;
    bool buildingTouched = false;
    bool mapMoved = false;
    bool pinching = false;
    engine::Vec2 savedOffset;
    bool zoomPause = false;
    int zoomPauseFrames = 0;
    engine::Vec2 touchStart{-20, -20};
    bool moving = false;
    int targetX = 0;
    int targetY = 0;
    engine::WeakRef<engine::Sprite> newHeroMarker;
    bool hasSample = false;
    double prevX = 0, prevY = 0, prevZ = 0;
    long long lastShakeSeconds = 0;
};
