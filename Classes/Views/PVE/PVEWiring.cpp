/*
 * Fills the home scene's campaign callbacks with lambdas that look the map up when they run, so
 * they can be installed before a map exists and do nothing while there is none.
 */
#include "Views/PVE/PVEWiring.h"

#include "Utils/LogHelper.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/PVE/PVEUILayer.h"
#include "Views/Supports/Scene.h"

namespace {

template <class Fn>
std::function<void()> onMap(Fn fn) {
    // The closure outlives this call, so fn is captured by value; the map pointer is read again on
    // each call, never captured, so a replaced map is picked up.
    return [fn] {
        if (PVEUILayer* map = HomeScene::_pPVEUILayer) fn(map);
    };
}

}  // namespace

void PVEWiring::wireAll() {
    HomeSceneSeams::Pve pve;
    pve.create = [] {
        PVEUILayer* map = PVEUILayer::create();
        return HomeSceneSeams::PveLayer{map, map};
    };
    pve.showLayer = onMap([](PVEUILayer* map) { map->showLayer(); });
    pve.initLevelAndChapterButtons = onMap([](PVEUILayer* map) {
        map->initLevelButton();
        map->initChaptersButton();
    });
    pve.refreshPower = onMap([](PVEUILayer* map) { map->refrelsh_powerLabelValue_powerProgressBar(); });
    pve.getChapterReward = onMap([](PVEUILayer* map) { map->getChapterReward(); });
    HomeSceneSeams::setPve(std::move(pve));
    Scene::registerDialog(kPVEInfoDialogName, []() -> Dialog* { return PVEInfoDialog::create(); });
}

void PVEWiring::refreshLevelDialog(Dialog* dialog) {
    // The cast also yields null for a null dialog, which then reaches the log line with an empty
    // name.
    if (auto* level = dynamic_cast<PVEInfoDialog*>(dialog)) {
        level->refreshScrollView();
        return;
    }
    gLogAlwaysf("FAILED @ [PVEWiring] --- the dialog named {} is not the level dialog",
                dialog ? dialog->getName() : std::string());
}
