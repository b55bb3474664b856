/*
 * Fills a ScriptScreens table with lookups into the live screens and hands it to ScriptManager. A
 * request arrives as a kind number; a switch picks the screen that owns it, the screen is found
 * through the running scene or a static of the battle classes, and the call is passed on. No
 * screen pointer is kept between calls, so a dialog closed since the last request ends in a null
 * check and not in a stale object.
 */
#include "Logic/Script/ScriptScreensWiring.h"

#include <map>
#include <string>

#include "Logic/Script/ScriptManager.h"
#include "Utils/LogHelper.h"
#include "Views/BattleScene/BattleMapLayer.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/BattleScene/BattleUILayer.h"
#include "Views/Dialogs/HeroInfoDialog.h"
#include "Views/Dialogs/HeroListDialog.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/PVE/PVEUILayer.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Scene.h"
#include "engine/Director.h"

namespace {

// The kinds the answers below tell apart (the script host's numbering).
constexpr int kScrollSoldierProduct = 5;
constexpr int kPosSoldierProductList = 5;
constexpr int kPosSoldierProductDialog = 6;
constexpr int kScrollBattleMap = 18;

// The cast gives null both when no scene is running and when the running one is not a Scene, so
// callers have a single null test to make.
Scene* runningScene() {
    return dynamic_cast<Scene*>(engine::Director::getInstance()->getRunningScene());
}

Dialog* currentDialog() {
    Scene* scene = runningScene();
    return scene ? scene->getCurDialog() : nullptr;
}

// The campaign layer lives in whichever scene shows it; found among the running scene's layers.
PVEUILayer* campaignLayer() {
    Scene* scene = runningScene();
    if (!scene) return nullptr;
    // The first layer of the matching class wins, in the order getLayers() yields them; the name
    // plays no part.
    for (const auto& [name, layer] : scene->getLayers())
        if (auto* pve = dynamic_cast<PVEUILayer*>(layer)) return pve;
    return nullptr;
}

BattleMapLayer* battleMap() {
    return BattleScene::_pBattleMapLayer;
}

// A target counts as found when both sides are positive: 120 by 0 is refused just like an empty
// rectangle.
bool nonEmpty(const engine::Rect& r) {
    return r.size.width > 0 && r.size.height > 0;
}

// Success is judged by the rectangle left behind, not by what the getters return. A null screen,
// or one that writes nothing to rect, gives false.
bool targetRect(int kind, int arg, engine::Rect& rect, std::vector<int>& xs) {
    // Cleared before the lookup because the caller's rectangle may still hold an earlier target,
    // which nonEmpty would then report as found.
    rect = engine::Rect();
    xs.clear();
    switch (kind) {
        case POS_TYPE_LAYER_BATTLE_UI_SKILL:
        case POS_TYPE_LAYER_BATTLE_UI_SOLDIER:
            // These two kinds also pass xs on; for the others it stays empty.
            if (BattleUILayer* hud = BattleUILayer::current()) hud->getButtonRect(kind, rect, xs);
            break;
        case kPosTypeLayerPveUI:
        case kPosTypeNodePve:
            if (PVEUILayer* pve = campaignLayer()) pve->getButtoRect(kind, rect, arg);
            break;
        case kPosTypeDialogPveInfo:
            if (auto* info = dynamic_cast<PVEInfoDialog*>(currentDialog())) info->getButtonRect(rect, arg);
            break;
        case HomeBattleConfigDialog::kPosHeroList:
        case HomeBattleConfigDialog::kPosSoldierList:
        case HomeBattleConfigDialog::kPosDialogButton:
            if (auto* config = dynamic_cast<HomeBattleConfigDialog*>(currentDialog()))
                config->getButtonRect(kind, rect, arg);
            break;
        case kPosSoldierProductList:
        case kPosSoldierProductDialog:
            if (auto* product = dynamic_cast<SoldierProductDialog*>(currentDialog()))
                product->getButtonRect(kind, rect, arg);
            break;
        case HeroListDialog::kPosHeroList:
        case HeroListDialog::kPosDialog:
            if (auto* list = dynamic_cast<HeroListDialog*>(currentDialog()))
                list->getButtonRect(kind, rect, arg);
            break;
        case HeroInfoDialog::kPosDialog:
            if (auto* info = dynamic_cast<HeroInfoDialog*>(currentDialog())) info->getButtonRect(rect, arg);
            break;
        default:
            gLogAlwaysf("WARNING @ [ScriptScreens] --- no screen answers tap target kind {} ({})", kind, arg);
            return false;
    }
    return nonEmpty(rect);
}

// A known kind whose dialog is not the current one is dropped without a log line; the warning is
// kept for kinds that have no case here.
void scrollSwitch(int kind, bool on) {
    switch (kind) {
        case kScrollBattleMap:
            if (BattleMapLayer* map = battleMap()) map->setMapScrollEnable(on);
            return;
        case HomeBattleConfigDialog::kPosHeroList:
        case HomeBattleConfigDialog::kPosSoldierList:
            if (auto* config = dynamic_cast<HomeBattleConfigDialog*>(currentDialog()))
                config->setScrollviewEnable(kind, on);
            return;
        case HeroListDialog::kPosHeroList:
            if (auto* list = dynamic_cast<HeroListDialog*>(currentDialog())) list->setScrollviewEnable(on);
            return;
        case kScrollSoldierProduct:
            if (auto* product = dynamic_cast<SoldierProductDialog*>(currentDialog()))
                product->setScrollviewEnable(on);
            return;
        default:
            gLogAlwaysf("WARNING @ [ScriptScreens] --- no list answers scroll kind {}", kind);
            return;
    }
}

}  // namespace

namespace ScriptScreensWiring {

void wireAll() {
    ScriptScreens screens;
    screens.targetRect = targetRect;
    screens.scrollSwitch = scrollSwitch;
    screens.battleMapMoveTo = [](int x) {
        if (BattleMapLayer* map = battleMap()) map->MoveTo(x);
    };
    screens.battleMapDragDirection = [](int direction) {
        if (BattleMapLayer* map = battleMap()) {
            // A new direction starts from zero distance, so movement counted for an earlier drag
            // is not carried into it.
            map->dragDirectionLock = direction;
            map->dragDistance = 0;
        }
    };
    screens.battleUiVisible = [](bool visible) {
        if (BattleUILayer* hud = BattleUILayer::current()) hud->setBattleUiVisible(visible);
    };
    ScriptManager::setScreens(std::move(screens));
}

}  // namespace ScriptScreensWiring
