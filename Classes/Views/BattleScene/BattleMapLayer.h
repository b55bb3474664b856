#pragma once
// The battlefield under the HUD: the background as four picture layers in a parallax node, every
// unit and building of the battle put on it through the battle managers, sideways scrolling by
// drag, the scripted move of the tutorial, the world-boss opening pan and the dark veil of a
// hero's big skill. All battle code reaches it through BattleScene::_pBattleMapLayer.

#include "Views/Supports/Layer.h"
#include "engine/LayerColor.h"
#include "engine/ParallaxNode.h"
#include "engine/Sprite.h"

// Steps of the scripted move, in points per frame.
inline constexpr int kMapMoveStep = 18;
// Whole points a locked drag must cover before it counts (right, left).
inline constexpr int kMapDragRightDistance = 80;
inline constexpr int kMapDragLeftDistance = 100;
inline constexpr int kMapDimZOrder = 20000;

class BattleMapLayer : public Layer {
  public:
    // So spelled: the one way to build it; publishes the layer before its set-up runs, so unit
    // creation finds it.
    static BattleMapLayer* creat();

    engine::Sprite* getBattleLayer() const { return battleLayer; }
    engine::ParallaxNode* getSceneMap() const { return sceneMap; }
    int getBackgroundId() const { return backgroundId; }

    void setMapScrollEnable(bool on) { scrollEnabled = on; }
    bool isMapScrollEnable() const { return scrollEnabled; }
    // Moves the scroll position to x at kMapMoveStep a frame, held inside the battlefield.
    void MoveTo(int x);
    bool isMoving() const { return moveActive; }
    int getMoveTarget() const { return moveTarget; }

    void bossMapMove1stStep(engine::Node* node);
    void bossMapMove2ndStep(engine::Node* node);

    void update(float dt) override;
    void onEnter() override;
    void touchesMoved(const engine::TouchSet& touches) override;

    // The veil the hero skill states fade in and out.
    engine::LayerColor* dimLayer = nullptr;
    // -1 none; 0 only drags to the right count, 1 only drags to the left (the tutorial's hint).
    int dragDirectionLock = -1;
    int dragDistance = 0;

  protected:
    BattleMapLayer() = default;
    ~BattleMapLayer() override;
    using Layer::init;
    bool init() override;

  private:
    int chooseBackground() const;
    void buildPictures(int id);
    void createUnits(bool worldBoss);
    float scrollMin() const;

    engine::ParallaxNode* sceneMap = nullptr;
    engine::Sprite* battleLayer = nullptr;
    bool scrollEnabled = true;
    bool moveActive = false;
    int moveTarget = 0;
    int backgroundId = 0;
};
