/*
 * Builds one marker of the campaign map and turns a tap on it into a request for that level's
 * details. While being built, an open marker also records its id as the furthest open level, which
 * the map reads after creating its markers in rising order. A tap stores the level as the current
 * one before the request goes out, because the level dialog reads it from there. The map is held
 * by a weak reference, so a marker neither keeps it alive nor depends on it still being there.
 */
#include "Views/PVE/PVELevelNode.h"

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/PVE/PVEUILayer.h"
#include "Views/Supports/Button.h"
#include "engine/Actions.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr const char* kOpenFrame = "icon/icon_53.png";
constexpr const char* kLockedFrame = "icon/icon_54.png";
constexpr const char* kStarFrame = "icon/icon_007.png";
constexpr const char* kNamePlateFrame = "frame/frame_141.png";
constexpr float kStarScale = 0.72f;
// One place for each possible star, left to right with the middle one lower. The array has
// kPveMaxStars entries, so the drawing loop must stay within that bound.
const Vec2 kStarOffsets[kPveMaxStars] = {Vec2(-10, -12), Vec2(0, -16), Vec2(10, -12)};
const Vec2 kNameOffset(0, 36);
constexpr float kNameFontSize = 15;
const Color3B kNameColour(255, 238, 178);
// Equal to the map's own fade time: markers of the old page reach zero just as the map swaps its
// pages.
constexpr float kFadeSeconds = 0.5f;

Sprite* frameSprite(const char* frame) {
    if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    gLogf(eLogLayer, "FAILED @ [PVELevelNode] --- frame {} is missing", frame);
    return Sprite::create();
}

// Goes to invisible and back to full opacity, one second in all.
void fadeOutIn(Node* n) {
    if (!n) return;
    n->runAction(Sequence::create(FadeTo::create(kFadeSeconds, 0), FadeTo::create(kFadeSeconds, 255)));
}
void fadeOut(Node* n) {
    if (n) n->runAction(FadeTo::create(kFadeSeconds, 0));
}
}  // namespace

PVELevelNode* PVELevelNode::create(int id, const char* name, const Vec2& position, int gold, int crystal,
                                   bool open, int stars, PVEUILayer* layer) {
    auto* node = new PVELevelNode();
    if (!node->initPVELevelNode(id, name, position, gold, crystal, open, stars, layer)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

// Stores the level's data, then builds the button, stars and name plate around the node's own
// origin. It is meant to run once per node: a second call would add a second set of children.
bool PVELevelNode::initPVELevelNode(int levelId, const char* levelName, const Vec2& position, int levelGold,
                                    int levelCrystal, bool isOpen, int starCount, PVEUILayer* owner) {
    if (!Node::init()) return false;
    // Passes the marker's opacity and colour on to its children, so a fade of the page reaches
    // them too.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    id = levelId;
    // A null name becomes an empty string, which keeps the label creation below valid.
    name = levelName ? levelName : "";
    gold = levelGold;
    crystal = levelCrystal;
    open = isOpen;
    stars = starCount;
    layer = owner;
    Button* b = nullptr;
    if (open) {
        // A side effect outside the node: with ids created in rising order, the last open marker
        // leaves its id as the furthest level.
        GlobleManager::getInstance()->setMaxOpenPVELevel(id);
        b = Button::createButtonWithFrameName(kOpenFrame, kOpenFrame, kOpenFrame, this,
                                              &PVELevelNode::onButtonUnlock, Vec2(0, 0), id);
        // Draws no more stars than there are places: a count of 5 draws three, and 0 or less draws
        // none. The stars member keeps the number as it was given.
        for (int k = 0; k < kPveMaxStars && k < stars; ++k) {
            Sprite* star = frameSprite(kStarFrame);
            star->setScale(kStarScale);
            star->setPosition(kStarOffsets[k]);
            addChild(star, 1);
            ++drawnStars;
        }
    } else {
        b = Button::createButtonWithFrameName(kLockedFrame, kLockedFrame, kLockedFrame, this,
                                              &PVELevelNode::onButtonLock, Vec2(0, 0), id);
    }
    // Named for scripted input: the first visible "PveLevelOpen" is the page's first open level.
    b->setName(open ? "PveLevelOpen" : "PveLevelLocked");
    button = b;
    menu = Menu::create(b);
    // With the menu at the origin, the button at (0, 0) is centred on the marker's position.
    menu->setPosition(Vec2(0, 0));
    menu->setTouchEnabled(true);
    menu->setTouchPriority(kPveLevelMenuTouchPriority);
    addChild(menu);
    namePlate = frameSprite(kNamePlateFrame);
    namePlate->setPosition(kNameOffset);
    addChild(namePlate);
    nameLabel = LabelTTF::create(name, "LiHei Pro.ttf", kNameFontSize);
    nameLabel->setColor(kNameColour);
    nameLabel->setPosition(kNameOffset);
    addChild(nameLabel, 1);
    setPosition(position);
    return true;
}

// Makes this the current level and asks the server about it. The dialog isn't opened here; that is
// left to the reply handler.
void PVELevelNode::onButtonUnlock(Ref*) {
    // The map or the event may drop this marker during the call, and id is still read afterwards.
    RefPtr<PVELevelNode> keep(this);
    // Must precede the request, since the dialog opened by the reply takes its title and rewards
    // from the current level.
    GlobleManager::getInstance()->setCurPVELevel(id);
    // Null once the map is gone. The home scene can't be found then either, so the request below
    // goes out without a handler.
    PVEUILayer* map = layer.get();
    if (map) map->refrelshAllMenu(this);
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    ZQSocketManager* net = ZQSocketManager::getInstance();
    net->AddCmd(kCmdPveLevelInfo)->AddParam("fb", id);
    if (HomeScene* home = map ? dynamic_cast<HomeScene*>(map->getOwner()) : nullptr) {
        net->SendCommand(home, &HomeScene::responseEvent_PVE, false);
        return;
    }
    // Off the home scene nobody can open the level dialog; the request still goes out.
    gLogf(eLogLayer, "FAILED @ [PVELevelNode] --- level {} asked outside the home scene; no reply handler",
          id);
    net->SendCommand(nullptr, nullptr, false);
}

// Sends nothing and leaves the current level alone; just the map is told of the tap.
void PVELevelNode::onButtonLock(Ref*) {
    if (PVEUILayer* map = layer.get()) map->refrelshAllMenu(this);
}

void PVELevelNode::playAction_fadeIn() {
    // The stars are not in the list; they appear and vanish with the page they belong to. After
    // onExit the pointers are null and the helper skips them.
    for (Node* n : {static_cast<Node*>(button), static_cast<Node*>(nameLabel), static_cast<Node*>(namePlate)})
        fadeOutIn(n);
}

void PVELevelNode::playAction_fadeOut() {
    for (Node* n : {static_cast<Node*>(button), static_cast<Node*>(nameLabel), static_cast<Node*>(namePlate)})
        fadeOut(n);
}

void PVELevelNode::enableMenu(bool on) {
    if (menu) menu->setEnabled(on);
}

// The children are removed here, so their pointers are cleared as well; enableMenu and the fades
// test for null and do nothing afterwards.
void PVELevelNode::onExit() {
    removeAllChildrenWithCleanup(true);
    button = nullptr;
    menu = nullptr;
    nameLabel = nullptr;
    namePlate = nullptr;
    Node::onExit();
}
