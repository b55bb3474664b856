/*
 * Plays an animation, turns touches into a camp number and sends that number to the server.
 * stratAnimation hides the login screen and starts the movement; its end calls startCall_Bcak,
 * which preselects a camp, adds the confirm button and turns touches on. Each pick goes through
 * setCAMPimgState, which keeps the stored index and the pictures in step, and onButtonCamp reads
 * that index back. The layer hides itself at the end, so a later stratAnimation reuses the same
 * armature and button.
 */
#include "Views/LoginScene/CampLayer.h"

#include <cmath>

#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"
#include "Views/LoginScene/LoginDialogs.h"
#include "Views/LoginScene/LoginLayer.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

Size windowSize() {
    return Director::getInstance()->getWinSize();
}

// Replaces display 0 of the bone with the picture and shows it.
void showOnBone(Armature* armature, const char* bone, const char* frame) {
    Bone* b = armature ? armature->getBone(bone) : nullptr;
    if (!b) {
        gLogf(eLogLayer, "FAILED @ [Layer] --- the camp animation has no bone {}", bone);
        return;
    }
    Sprite* picture = Sprite::createWithSpriteFrameName(frame);
    if (!picture) {
        gLogf(eLogLayer, "FAILED @ [Layer] --- {} is missing!", frame);
        // An empty sprite stands in for a missing frame, so the bone does not keep showing the
        // picture of the other choice.
        picture = Sprite::create();
    }
    b->addDisplay(picture, 0);
    b->changeDisplayWithIndex(0, true);
}

}  // namespace

CampLayer* CampLayer::create() {
    auto* layer = new CampLayer();
    if (!layer->init()) {
        // The layer is not yet in the autorelease pool here, so a failed init has to delete it
        // directly.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool CampLayer::init() {
    if (!engine::Layer::init()) return false;
    setName("CampLayer");
    setTouchEnabled(false);
    setTouchPriority(kCampTouchPriority);
    setSwallowsTouches(true);
    // The resources are loaded first because Armature::create looks the animation up by this name.
    ResHelper::getInstance()->loadAniResByName(kCampAnimation);
    armature = Armature::create(kCampAnimation);
    if (!armature) {
        gLogf(eLogLayer, "FAILED @ [Layer] --- the armature {} could not be made", kCampAnimation);
        // An empty armature keeps the member non-null, as stratAnimation uses it without a check.
        armature = Armature::create();
    }
    armature->setVisible(false);
    addChild(armature);
    setPosition(Vec2(0, 0));
    setAnchorPoint(Vec2(0, 0));
    return true;
}

void CampLayer::stratAnimation() {
    setVisible(true);
    LoginScene* scene = LoginScene::running();
    if (scene) {
        // Kept (not destroyed): a refused choice shows it again with the same nickname.
        if (Dialog* dialog = scene->getDialogByName(kLoginCampDialogName)) dialog->setVisible(false);
        if (LoginLayer* layer = scene->getLoginLayer()) layer->setVisible(false);
    }
    const Size win = windowSize();
    armature->setVisible(true);
    armature->setPosition(Vec2(win.width / 2, win.height / 2));
    ArmatureAnimation* animation = armature->getAnimation();
    if (!animation || animation->getMovementCount() == 0) {
        // Without the intro the choice starts at once, rather than never.
        gLogf(eLogLayer, "FAILED @ [Layer] --- the camp animation has no movement; choosing without it");
        // The arguments imitate a finished movement, which gets the call past the check at the top
        // of startCall_Bcak.
        startCall_Bcak(armature, MovementEventType::COMPLETE, "");
        return;
    }
    // The callback is set before playback starts, so the end of the movement cannot be missed.
    animation->setMovementEventCallFunc(this, movement_event_fn(&CampLayer::startCall_Bcak));
    animation->playByIndex(0);
}

void CampLayer::overAnimation() {
    setVisible(false);
}

void CampLayer::startCall_Bcak(Armature* source, MovementEventType type, const std::string&) {
    if (source != armature || type != MovementEventType::COMPLETE) return;
    // Picking camp 1 before touches and the button are ready means a confirmation without any
    // touch sends 1, not the initial -1.
    setCAMPimgState(1);
    // On a repeated run the button already exists. Only touches are switched back on, and no
    // second menu is stacked over the first.
    if (getChildByTag(kCampConfirmMenuTag)) {
        setTouchEnabled(true);
        return;
    }
    Sprite* normal = Sprite::createWithSpriteFrameName("loginSceneSmallPics/Campbt1.png");
    Sprite* selected = Sprite::createWithSpriteFrameName("loginSceneSmallPics/Campbt2.png");
    MenuItemSprite* confirm =
        MenuItemSprite::create(normal ? normal : Sprite::create(), selected ? selected : Sprite::create(),
                               this, menu_fn(&CampLayer::onButtonCamp));
    confirm->setName("CampConfirm");
    confirm->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.8f, 1.2f), ScaleTo::create(0.8f, 1.0f))));
    Menu* menu = Menu::create(confirm);
    const Size win = windowSize();
    // In a window of 1000 by 1000 this gives x = 1000 * 0.5 * 0.88 = 440 and y = 1000 * 0.3 * 0.88
    // = 264.
    menu->setPosition(Vec2(win.width * 0.5f * 0.88f, win.height * 0.3f * 0.88f));
    menu->setScale(0.88f);
    addChild(menu, 999, kCampConfirmMenuTag);
    // Opacity starts at zero so the button does not flash before the fade. Touches are enabled
    // right away, without waiting for the three seconds.
    menu->setOpacity(0);
    menu->runAction(FadeIn::create(3.0f));
    setTouchEnabled(true);
}

bool CampLayer::touchBegan(Touch* touch) {
    gLogf(eLogTouch, "ccTouchBegan");
    const float half = windowSize().width / 2;
    // The floor makes the band grow in whole steps: a visible width of 1024 to 2047 gives 70, 2048
    // gives 140, and below 1024 it is 0, so no touch is ignored. With window and visible width
    // both 2048, x between 884 and 1164 picks nothing.
    const float k = kCampBandPerWidthStep * std::floor(VisibleRect::width() / 1024.0f);
    const float x = touch->getLocation().x;
    // The band of the confirm button picks nothing.
    if (x > half - k && x < half + k) return true;
    isTouchCAMP(touch);
    // The touch is claimed whether or not it picked a camp; as the layer swallows touches, it does
    // not reach what lies beneath.
    return true;
}

void CampLayer::touchEnded(Touch*) {
    gLogf(eLogTouch, "ccTouchEnded");
}

bool CampLayer::intersect_RayTriangle(Touch* touch) {
    // Only x counts. A touch exactly on the centre is not left of it and so picks camp 2.
    return touch->getLocation().x < windowSize().width / 2;
}

void CampLayer::isTouchCAMP(Touch* touch) {
    setCAMPimgState(intersect_RayTriangle(touch) ? 1 : 2);
}

void CampLayer::setCAMPimgState(int camp) {
    // The index is stored for any value, but only 1 and 2 change pictures. Both bones are set each
    // time, so one camp is shown as chosen and the other as not.
    setCAMPindex(camp);
    if (camp == 1) {
        showOnBone(armature, "Layer21", "CampSelect2048/Camp5.png");
        showOnBone(armature, "Layer19", "CampSelect2048/Camp4-1.png");
    } else if (camp == 2) {
        showOnBone(armature, "Layer21", "CampSelect2048/Camp5-1.png");
        showOnBone(armature, "Layer19", "CampSelect2048/Camp4.png");
    }
    gLogf(eLogLayer, "CAMP = {} ", camp);
}

void CampLayer::onButtonCamp(Ref*) {
    LoginScene* scene = LoginScene::running();
    // The nickname stays empty when there is no running scene or no such dialog, and the choice is
    // sent all the same.
    std::string nick;
    if (scene)
        if (auto* dialog = dynamic_cast<LoginCampDialog*>(scene->getDialogByName(kLoginCampDialogName)))
            nick = dialog->getNickText();
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    manager->AddCmd(CMD_CHOOSE_CAMP)->AddParam("side", getCAMPindex())->AddParam("nickyName", nick);
    if (scene) {
        // The scene, not this layer, is the reply target, so its responseEvent handles the answer.
        manager->SendCommand(scene, &LoginScene::responseEvent, true);
    } else {
        // Without a scene the command still goes out, with no target and no handler for the reply.
        manager->SendCommand(static_cast<Ref*>(nullptr), ReplyCallback{nullptr}, true);
    }
    setTouchEnabled(false);
    overAnimation();
    // The login layer hidden by stratAnimation comes back at once, before any reply has arrived.
    if (scene)
        if (LoginLayer* layer = scene->getLoginLayer()) layer->setVisible(true);
}
