/*
 * Puts a new tutorial overlay on a scene and keeps a weak reference to it, through which touch
 * switching goes. The rectangle helpers and the step lookup are static and use none of that state.
 */
#include "Views/Supports/TeachManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Logic/Home/Managers/UserManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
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
    // Reached only once the layer hangs in the scene, so a failed build leaves the former overlay
    // current.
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

engine::Rect TeachManager::getNodeWorldRect(const engine::Node* node, const engine::Node* look) {
    const engine::Rect own = getNodeWorldRect(node);
    // A zero width or height, or a negative one from a mirroring scale, sends the measurement to
    // the look.
    if (!node || !look || (own.size.width > 0 && own.size.height > 0)) return own;
    const engine::Rect box = look->boundingBox();
    const engine::Vec2 a = node->convertToWorldSpace(box.origin);
    // The look's box is in the node's space, so both corners pass through the node's transform.
    // Mirroring can swap them: a.x 300 and c.x 220 give x 220 and width 80.
    const engine::Vec2 c = node->convertToWorldSpace(engine::Vec2(box.getMaxX(), box.getMaxY()));
    return engine::Rect(std::min(a.x, c.x), std::min(a.y, c.y), std::abs(c.x - a.x), std::abs(c.y - a.y));
}

int TeachManager::getGuideStep() {
    return UserManager::getInstance()->getGuideStep();
}

GAME_JOIN_RESET("TeachManager", [] { Singleton<TeachManager>::release(); });
