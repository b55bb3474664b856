// The scene's own share of a frame: its per-frame update over a screen with six layers, a modal
// dialog, three non-modal dialogs, the shared box and the tutorial overlay, without a connection.

#include <benchmark/benchmark.h>

#include <string>

#include "Utils/LogHelper.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/testing/Driver.h"

namespace {

class BenchScene : public Scene {
  public:
    static BenchScene* create() {
        // The new scene is autoreleased, so the caller must get it retained, here by driver.run,
        // or it goes away with the pool. The layer and dialogs below are made the same way.
        auto* s = engine::makeAutoreleased<BenchScene>();
        s->init("BenchScene");
        return s;
    }
};

class BenchLayer : public Layer {
  public:
    static BenchLayer* create(const std::string& name) {
        auto* l = engine::makeAutoreleased<BenchLayer>();
        l->init(name);
        return l;
    }
};

class BenchDialog : public Dialog {
  public:
    static BenchDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<BenchDialog>();
        d->init(name);
        return d;
    }
};

class BenchUnModal : public UnModalDialog {
  public:
    static BenchUnModal* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<BenchUnModal>();
        d->init(name);
        return d;
    }
};

// Builds the whole screen untimed, warms it, then times update alone. The benchmark library may
// call this function several times while it settles on an iteration count, so each call must leave
// no shared state behind for the next.
void BM_SceneUpdate(benchmark::State& state) {
    LogHelper::getInstance()->setLevel(1);
    engine::testing::Driver driver;
    BenchScene* scene = BenchScene::create();
    CommonDialog* box = CommonDialog::create();
    // This static pointer outlives the function, so it is set to null again after the loop;
    // otherwise it would keep naming a box from an earlier call.
    InfoBoxManager::pCommonDialog = box;
    scene->addChild(box, kCommonDialogZOrder);
    TeachManager::getInstance()->addTeachLayerToScene(scene);
    for (int i = 0; i < 6; ++i) scene->addLayer(BenchLayer::create("Layer" + std::to_string(i)), i);
    scene->addDialog(BenchDialog::create("HomeRankingDialog"));
    // The dialog is looked up by name, so this string must match the one given to create() above.
    scene->showDialog("HomeRankingDialog");
    for (int i = 0; i < 3; ++i) scene->addUnModalDialog(BenchUnModal::create("UnModal" + std::to_string(i)));
    driver.run(scene);
    for (int i = 0; i < 10; ++i) scene->update(1.0f / 60);  // warm

    // Calls update directly instead of stepping the driver, so the rest of a frame stays out of
    // the figure. The step is fixed at 1/60 s, whatever time really passes.
    for (auto _ : state) scene->update(1.0f / 60);
    InfoBoxManager::pCommonDialog = nullptr;
    Singleton<InfoBoxManager>::release();
    Singleton<TeachManager>::release();
}
BENCHMARK(BM_SceneUpdate);

}  // namespace

BENCHMARK_MAIN();
