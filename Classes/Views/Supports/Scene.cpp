#include "Views/Supports/Scene.h"

#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/UnModalDialog.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
std::map<std::string, Scene::DialogFactory>& dialogFactories() {
    static std::map<std::string, Scene::DialogFactory> table;
    return table;
}
std::map<std::string, Scene::UnModalDialogFactory>& unModalDialogFactories() {
    static std::map<std::string, Scene::UnModalDialogFactory> table;
    return table;
}

void resetConnectionCounters() {
    if (!ZQSocketManager::exists()) return;
    if (ZQSocket* socket = ZQSocketManager::getInstance()->getSocket()) {
        socket->setSilenceSeconds(0);
        socket->setIdleSeconds(0);
    }
}
}  // namespace

void Scene::registerDialog(const std::string& name, DialogFactory factory) {
    dialogFactories()[name] = std::move(factory);
}
void Scene::registerUnModalDialog(const std::string& name, UnModalDialogFactory factory) {
    unModalDialogFactories()[name] = std::move(factory);
}
void Scene::unregisterDialog(const std::string& name) {
    dialogFactories().erase(name);
}
void Scene::unregisterUnModalDialog(const std::string& name) {
    unModalDialogFactories().erase(name);
}

Scene::Scene() {
    setName("NoneScene");
}

Scene::~Scene() = default;

bool Scene::init(std::string sceneName) {
    if (!SceneNode::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newCommon.plist");
    setName(sceneName);
    gLogf(eLogScene, "OK @ [Scene] --- {} is initializing! ", sceneName);
    nextSceneName = "NoneScene";
    return true;
}

void Scene::onEnter() {
    SceneNode::onEnter();
    gLogf(eLogScene, "OK @ [Scene] --- {} is onEnter!", getName());
    scheduleUpdate();
    if (!dimLayer) {
        dimLayer = LayerColor::create(Color4B(0, 0, 0, 255));
        dimLayer->setOpacity(0);
        addChild(dimLayer, kDimLayerZOrder);
    }
    switching = false;
}

void Scene::onExit() {
    gLogf(eLogScene, "OK @ [Scene] --- {} is onExit!", getName());
    unscheduleAllSelectors();
    unscheduleUpdate();
    removeAllChildrenWithCleanup(true);
    // The registries only point at children; none of them is ours any more.
    curDialog = nullptr;
    dimLayer = nullptr;
    dialogs.clear();
    layers.clear();
    unModalDialogs.clear();
    SceneNode::onExit();
}

void Scene::update(float dt) {
    if (ZQSocketManager::exists()) {
        if (ZQSocket* socket = ZQSocketManager::getInstance()->getSocket()) socket->PopCallFunc();
    }
    updateScratch.clear();
    if (curDialog) updateScratch.emplace_back(curDialog);
    const std::size_t dialogEnd = updateScratch.size();
    for (auto& [name, layer] : layers)
        if (layer) updateScratch.emplace_back(layer);
    const std::size_t layerEnd = updateScratch.size();
    for (auto& [name, dialog] : unModalDialogs)
        if (dialog) updateScratch.emplace_back(dialog);
    // Each node is updated while it still belongs to this scene; one removed by an earlier update
    // this frame is skipped.
    for (std::size_t i = 0; i < updateScratch.size(); ++i) {
        Node* n = updateScratch[i].get();
        if (n->getParent() != this) continue;
        if (i < dialogEnd) {
            static_cast<Dialog*>(n)->update(dt);
        } else if (i < layerEnd) {
            static_cast<::Layer*>(n)->update(dt);
        } else {
            static_cast<UnModalDialog*>(n)->update(dt);
        }
    }
    updateScratch.clear();
}

void Scene::dimTo(uint8_t opacity, float seconds) {
    if (!dimLayer) return;
    dimLayer->stopAllActions();
    dimLayer->runAction(EaseSineInOut::create(FadeTo::create(seconds, opacity)));
}

void Scene::enableLayerMenus(bool on) {
    for (auto& [name, layer] : layers)
        if (layer) layer->enableAllMenus(on);
}

void Scene::showDialog(std::string name) {
    resetConnectionCounters();
    auto it = dialogs.find(name);
    if (it == dialogs.end()) {
        addDialogByName(name);
        it = dialogs.find(name);
        if (it == dialogs.end()) return;
    }
    Dialog* found = it->second;
    const Vec2 centre = VisibleRect::center();
    RefPtr<Scene> keepScene(this);
    if (found == curDialog) {
        if (!found->isShown()) {
            dimTo(kDimOpacity, 1.0f);
            found->show(centre);
        }
        gLogf(eLogScene, "OK @ [Scene] --- {}'s {} has already showed!", getName(), name);
    } else {
        gLogf(eLogScene, "OK @ [Scene] --- {}'s {} is found!", getName(), name);
        if (curDialog) {
            curDialog->enableAllMenus(false);
            hideDialogWithNoDelay();
            dimTo(kDimOpacity, 1.0f);
            curDialog = found;
            found->showWithNoDelay(centre);
        } else {
            if (name != kLoginAnnouncementDialogName) dimTo(kDimOpacity, 1.0f);
            curDialog = found;
            found->show(centre);
        }
    }
    enableLayerMenus(false);
}

Dialog* Scene::getDialogByName(const std::string& name) {
    auto it = dialogs.find(name);
    if (it == dialogs.end()) {
        addDialogByName(name);
        it = dialogs.find(name);
    }
    return it == dialogs.end() ? nullptr : it->second;
}

void Scene::addDialogByName(const std::string& name) {
    auto& table = dialogFactories();
    auto it = table.find(name);
    if (it == table.end() || !it->second) {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} has no dialog class!", name);
        return;
    }
    Dialog* dialog = it->second();
    if (dialog) addDialog(dialog);
}

void Scene::addDialog(Dialog* dialog) {
    if (!dialog) {
        gAssertLog("Scene::addDialog( Dialog * pDialog )'s pDialog must be non-nil", __FILE__, __func__,
                   __LINE__);
        return;
    }
    const std::string key = dialog->getName();
    auto it = dialogs.find(key);
    if (it != dialogs.end() && it->second != dialog) {
        if (it->second == curDialog) curDialog = nullptr;
        removeChild(it->second, true);
    }
    dialogs[key] = dialog;
    if (dialog->getParent() != this) addChild(dialog, kDialogZOrder);
    dialog->setVisible(false);
    gLogf(eLogScene, "OK @ [Scene] --- {} is added to {}!", key, getName());
}

void Scene::removeDialogByName(const std::string& nameArg) {
    const std::string name = nameArg;
    auto it = dialogs.find(name);
    if (it == dialogs.end()) {
        gLogf(eLogScene, "OK @ [Scene] --- {} is not exist in {}!", name, getName());
        return;
    }
    Dialog* dialog = it->second;
    dialogs.erase(it);
    // Never leave the current slot pointing at a dialog that is on its way out.
    if (dialog == curDialog) curDialog = nullptr;
    removeChild(dialog, true);
    gLogf(eLogScene, "OK @ [Scene] --- {} is removed from {}!", name, getName());
}

void Scene::hideDialog() {
    if (!curDialog) return;
    RefPtr<Dialog> dialog(curDialog);
    dialog->enableAllMenus(false);
    dimTo(0, 0.5f);
    dialog->hide();
    curDialog = nullptr;
    enableLayerMenus(true);
}

void Scene::hideDialogWithNoDelay() {
    if (dimLayer) {
        dimLayer->stopAllActions();
        dimLayer->setOpacity(0);
    }
    if (curDialog) {
        RefPtr<Dialog> dialog(curDialog);
        dialog->hideOver();
    }
    curDialog = nullptr;
    enableLayerMenus(true);
}

void Scene::showUnModalDialog(const std::string& nameArg) {
    const std::string name = nameArg;
    UnModalDialog* dialog = getUnModalDialogByName(name);
    if (!dialog) return;
    dialog->show(VisibleRect::center());
    if (name != kLoginAnnouncementDialogName) dimTo(kDimOpacity, 1.0f);
    if (curDialog) {
        curDialog->enableAllMenus(false);
    } else {
        enableLayerMenus(false);
    }
}

UnModalDialog* Scene::getUnModalDialogByName(const std::string& name) {
    auto it = unModalDialogs.find(name);
    if (it == unModalDialogs.end()) {
        addUnModalDialogByName(name);
        it = unModalDialogs.find(name);
    }
    return it == unModalDialogs.end() ? nullptr : it->second;
}

void Scene::addUnModalDialogByName(const std::string& name) {
    auto& table = unModalDialogFactories();
    auto it = table.find(name);
    if (it == table.end() || !it->second) {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} has no dialog class!", name);
        return;
    }
    UnModalDialog* dialog = it->second();
    if (dialog) addUnModalDialog(dialog);
}

void Scene::addUnModalDialog(UnModalDialog* dialog) {
    if (!dialog) {
        gAssertLog("Scene::addUnModalDialog( UnModalDialog * pDialog )'s pDialog must be non-nil", __FILE__,
                   __func__, __LINE__);
        return;
    }
    const std::string key = dialog->getName();
    auto it = unModalDialogs.find(key);
    if (it != unModalDialogs.end() && it->second != dialog) removeChild(it->second, true);
    unModalDialogs[key] = dialog;
    if (dialog->getParent() != this)
        addChild(dialog, kUnModalDialogZBase + static_cast<int>(unModalDialogs.size()));
    dialog->setVisible(false);
    gLogf(eLogScene, "OK @ [Scene] --- {} is added to {}!", key, getName());
}

void Scene::hideUnModalDialog(const std::string& nameArg) {
    const std::string name = nameArg;
    auto it = unModalDialogs.find(name);
    if (it == unModalDialogs.end()) return;
    RefPtr<UnModalDialog> dialog(it->second);
    dialog->hide();
    if (!curDialog) dimTo(0, 0.5f);
    if (curDialog) {
        curDialog->enableAllMenus(true);
    } else {
        enableLayerMenus(true);
    }
}

void Scene::hideAllUnModalDialogs() {
    std::vector<std::string> names;
    for (auto& [name, dialog] : unModalDialogs) names.push_back(name);
    for (const std::string& name : names) hideUnModalDialog(name);
}

void Scene::removeUnModalDialogByName(const std::string& nameArg) {
    const std::string name = nameArg;
    auto it = unModalDialogs.find(name);
    if (it == unModalDialogs.end()) {
        gLogf(eLogScene, "OK @ [Scene] --- {} is not exist in {}!", name, getName());
        return;
    }
    UnModalDialog* dialog = it->second;
    unModalDialogs.erase(it);
    removeChild(dialog, true);
    gLogf(eLogScene, "OK @ [Scene] --- {} is removed from {}!", name, getName());
}

void Scene::addLayer(::Layer* layer, int z) {
    if (!layer) {
        gAssertLog("Scene::addLayer( Layer * pLayer )'s pLayer must be non-nil", __FILE__, __func__,
                   __LINE__);
        return;
    }
    const std::string key = layer->getName();
    auto it = layers.find(key);
    if (it != layers.end() && it->second != layer) removeChild(it->second, true);
    layers[key] = layer;
    if (layer->getParent() != this) addChild(layer, z + kLayerZBase);
    gLogf(eLogScene, "OK @ [Scene] --- {} is added to {}!", key, getName());
}
