/*
 * Builds a white layer with a centred logo that plays its first movement; SplashScene makes it
 * through create, adds it, and needs nothing more from it.
 */
#include "Views/LoginScene/SplashLayer.h"

#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Armature.h"
#include "engine/LayerColor.h"

SplashLayer* SplashLayer::create() {
    auto* layer = new SplashLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool SplashLayer::init() {
    if (!Layer::init(std::string(kSplashLayerName))) return false;
    background = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255));
    background->setName("SplashBackground");
    addChild(background);

    // The animation's data must be loaded before an armature can be made from its name.
    ResHelper::getInstance()->loadAniResByName(kSplashLogoAnimation);
    logo = engine::Armature::create(kSplashLogoAnimation);
    if (!logo) {
        gLogf(eLogLayer, "FAILED @ [Layer] --- {} has no logo animation {}", kSplashLayerName,
              kSplashLogoAnimation);
        // Still a success: false would make create delete the layer, background included.
        return true;
    }
    logo->setName(kSplashLogoAnimation);
    if (logo->getAnimation() && logo->getAnimation()->getMovementCount() > 0)
        logo->getAnimation()->playWithIndex(0);
    logo->setPosition(VisibleRect::center());
    background->addChild(logo);
    return true;
}
