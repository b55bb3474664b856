#include "Views/Supports/TeachManager.h"

#include <utility>

#include "Logic/Home/Managers/UserManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachLayer.h"

void TeachManager::addTeachLayerToScene(Scene* scene) {
    if (scene == nullptr) {
        gLogAlways("Assert failed: TeachManager::addTeachLayerToScene needs a scene");
        return;
    }
    TeachLayer* layer = TeachLayer::create();
    if (layer == nullptr) {
        gLogAlways("FAILED to build the tutorial layer");
        return;
    }
    scene->addChild(layer, kTeachLayerZOrder);
    teachLayer = layer;
}

void TeachManager::setTouchEnable(bool flag) {
    if (TeachLayer* layer = getTeachLayer()) layer->setTouchEnable(flag);
}

engine::Rect TeachManager::getNodeWorldRect(const engine::Node* node) {
    if (node == nullptr) return engine::Rect::ZERO;
    engine::Vec2 origin = node->convertToWorldSpace(engine::Vec2(0, 0));
    const engine::Size& size = node->getContentSize();
    return engine::Rect(origin,
                        engine::Size(size.width * node->getScaleX(), size.height * node->getScaleY()));
}

int TeachManager::getGuideStep() {
    return UserManager::getInstance()->getGuideStep();
}
