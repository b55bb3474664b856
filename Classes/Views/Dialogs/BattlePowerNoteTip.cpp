/*
 * Animates a number popup from three nodes: a glow, a plate and a bitmap-font label. init builds
 * them once and hides them; showPowerNoteTip then resets and replays them for each value. The same
 * nodes serve every call, so all that an earlier run changed has to be put back first.
 */
#include "Views/Dialogs/BattlePowerNoteTip.h"

#include <fmt/format.h>

#include "Views/Dialogs/HeroScreens.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
// The first move of 400 brings the nodes from here to y 150, and the second to 250.
constexpr float kStartY = -250;
}  // namespace

BattlePowerNoteTip* BattlePowerNoteTip::createBattlePowerNote() {
    auto* tip = new BattlePowerNoteTip();
    if (!tip->init()) {
        delete tip;
        return nullptr;
    }
    tip->autorelease();
    return tip;
}

bool BattlePowerNoteTip::init() {
    if (!Layer::init()) return false;
    heroscreens::loadFrames();
    glow = heroscreens::sprite("UnlockEffectPics/guang3.png");
    glow->setScale(2.0f);
    plate = heroscreens::sprite("frame/frame_167.png");
    number = LabelBMFont::create("0", "numbertime.fnt");
    // Falls back to an empty label when the font cannot be loaded, since the code below uses
    // number unchecked.
    if (!number) number = LabelBMFont::create();
    for (Node* n : {static_cast<Node*>(glow), static_cast<Node*>(plate), static_cast<Node*>(number)}) {
        n->setVisible(false);
        addChild(n);
    }
    return true;
}

void BattlePowerNoteTip::showPowerNoteTip(int value) {
    const float x = Director::getInstance()->getVisibleSize().width / 2;
    glow->setAnchorPoint(Vec2(0.5f, 0.5f));
    plate->setAnchorPoint(Vec2(1.0f, 0.5f));
    number->setAnchorPoint(Vec2(0.0f, 0.5f));
    number->setString(fmt::format("{}", value));
    // Stopping old actions matters because relative moves from an unfinished run would add to the
    // new ones. Opacity is restored because the last run faded it to 0.
    for (Node* n : {static_cast<Node*>(glow), static_cast<Node*>(plate), static_cast<Node*>(number)}) {
        n->setPosition(Vec2(x, kStartY));
        n->setVisible(true);
        n->stopAllActions();
        n->setOpacity(255);
    }
    glow->runAction(RepeatForever::create(RotateBy::create(0.4f, 35)));
    for (Node* n : {static_cast<Node*>(glow), static_cast<Node*>(plate), static_cast<Node*>(number)}) {
        // One run lasts 0.3 + 0.8 + 0.3 = 1.4 seconds.
        n->runAction(Sequence::create(
            EaseBackInOut::create(MoveBy::create(0.3f, Vec2(0, 400))), DelayTime::create(0.8f),
            EaseSineInOut::create(Spawn::create(MoveBy::create(0.3f, Vec2(0, 100)), FadeOut::create(0.3f)))));
    }
}
