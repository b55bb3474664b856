#pragma once
// The loading screen between the home side and a battle: a picture with a progress bar while the
// battle's sprite sheets load one step per frame, then the battle scene is built ahead of time
// (kept by ResAsyncManager) and the switch to it is asked. On its way out it releases the
// player-state managers of the home side, which the battle does not read and the home side
// reloads after it.

#include "Views/Supports/Layer.h"
#include "Views/Supports/Scene.h"

// Tag of the loading layer's progress bar.
inline constexpr int kTransferBarTag = 1111;
// Load steps 0..10; the bar shows step / 10 of the way.
inline constexpr int kTransferLastStep = 10;

class BattleTransferLayer : public Layer {
  public:
    static BattleTransferLayer* create();
    using Layer::init;
    bool init() override;

  protected:
    BattleTransferLayer() = default;
};

class BattleTransferScene : public Scene {
  public:
    static BattleTransferScene* create();
    using Scene::init;
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // The next load step.
    void addResStep();
    int getStep() const { return step; }
    BattleTransferLayer* getLoadingLayer() const { return loadingLayer.get(); }

    // The title's distance from the top right corner at a visible width.
    static int titleMargin(float visibleWidth);

  protected:
    BattleTransferScene();

  private:
    void loadSheet(const char* plist);

    engine::WeakRef<BattleTransferLayer> loadingLayer;
    int step = 0;
};
