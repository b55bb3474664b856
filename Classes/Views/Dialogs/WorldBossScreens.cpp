/*
 * Builds the parts the world-boss dialogs have in common and registers those dialogs with Scene. A
 * dialog calls buildFrame first: it loads the sprite sheets, puts the background on the dialog and
 * hangs a menu, close button and title on it. The returned Frame is then passed to addBackButton,
 * which reads the background's height and adds to the same menu. Text, labels and named sprites go
 * through dialogkit, so these helpers keep no state of their own.
 */
#include "Views/Dialogs/WorldBossScreens.h"

#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/WorldBossDialog.h"
#include "Views/Dialogs/WorldBossNameDialog.h"
#include "Views/Dialogs/WorldBossRankDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace bossscreens {

// One frame of each sheet stands for the whole sheet: if the cache has it, the plist is not read
// again. Repeated calls are therefore cheap, and a sheet whose probe frame has left the cache is
// loaded anew.
void loadFrames() {
    dialogkit::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->getSpriteFrameByName("frame/frame_166.png"))
        cache->addSpriteFramesWithFile("newWorldBoss.plist");
    if (!cache->getSpriteFrameByName("frame/frame_048.png"))
        cache->addSpriteFramesWithFile("newHomeUI1.plist");
    if (!cache->getSpriteFrameByName("bossIcon/half_01.png"))
        cache->addSpriteFramesWithFile("newBossIcons1.plist");
    // Frames the boss screens share with other screens: the medals and rows, and the limit plate.
    if (!cache->getSpriteFrameByName("frame/frame_028.png"))
        cache->addSpriteFramesWithFile("newReportDialogs.plist");
    if (!cache->getSpriteFrameByName("frame/frame_092.png"))
        cache->addSpriteFramesWithFile("newActivity.plist");
}

std::string text(int id) {
    return dialogkit::text(id);
}

LabelTTF* label(const std::string& s, float size, const Color3B& colour) {
    return dialogkit::label(s, size, colour);
}

LabelTTF* addLabel(Node* parent, const std::string& s, float size, const Vec2& p, const Color3B& colour,
                   const Vec2& anchor) {
    LabelTTF* l = label(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    parent->addChild(l);
    return l;
}

// An empty name never reaches dialogkit; the caller still gets a node it can position and add.
engine::Sprite* sprite(const std::string& frame) {
    if (frame.empty()) return engine::Sprite::create();
    return dialogkit::sprite(frame.c_str());
}

// The scale is uniform, so height follows width: a 200 wide node asked for 100 gets scale 0.5 on
// both axes. A node with no width keeps its scale, which avoids dividing by zero.
void scaleToWidth(Node* n, float w) {
    const float cw = n->getContentSize().width;
    if (cw > 0) n->setScale(w / cw);
}

void scaleToHeight(Node* n, float h) {
    const float ch = n->getContentSize().height;
    if (ch > 0) n->setScale(h / ch);
}

// The start is inclusive and the end exclusive: (0, 5) is open, (10, 50) has not begun, and (-20,
// 0) is over.
bool inWindow(double timeToStart, double timeLeft) {
    return timeToStart <= 0 && timeLeft > 0;
}

void showClosedBox() {
    InfoBoxManager::getInstance()->showInfoBox(
        LanguageManager::getInstance()->getStrErrorByID(kResultBossClosed), text(kBoxTitle));
}

Frame buildFrame(Dialog* dialog, const std::string& title) {
    loadFrames();
    Frame f;
    f.back = sprite("frame/frame_002.png");
    f.back->setPosition(Vec2(VisibleRect::width() / 2, VisibleRect::height() / 2));
    dialog->addChild(f.back);
    const Size s = f.back->getContentSize();
    f.close = Button::createButtonWithFrameName("button/button_normal_001.png", "button/button_press_001.png",
                                                nullptr, dialog, &Dialog::onCloseButton,
                                                Vec2(s.width - 30, s.height - 28), 0);
    // The dialog's name is read here, so it must be set before buildFrame for the button to carry
    // it.
    f.close->setName(dialog->getName() + "Close");
    f.menu = Menu::create(f.close);
    // With the menu at the background's origin, button positions are plain background coordinates.
    f.menu->setPosition(Vec2(0, 0));
    f.menu->setTouchPriority(kDialogMenuTouchPriority);
    f.back->addChild(f.menu);
    f.title =
        addLabel(f.back, title, kDialogTitleFontSize, Vec2(s.width / 2, s.height - 27), kDialogTitleColour);
    return f;
}

Button* addBackButton(const Frame& frame, Ref* target, SEL_MenuHandler selector) {
    Button* b = Button::createButtonWithFrameName(
        "button/button_normal_038.png", "button/button_press_038.png", nullptr, target, selector, Vec2(), 0);
    const Size bs = b->getContentSize();
    // The position is the button's centre, so its size is needed first. An 80x60 button on a 600
    // high background lands at (40, 570), flush with the left and top edges.
    b->setPosition(Vec2(bs.width / 2, frame.back->getContentSize().height - bs.height / 2));
    frame.menu->addChild(b);
    return b;
}

}  // namespace bossscreens

void registerWorldBossDialogs() {
    Scene::registerDialog(kWorldBossDialogName, []() -> Dialog* { return WorldBossDialog::create(); });
    Scene::registerDialog(kWorldBossNameDialogName,
                          []() -> Dialog* { return WorldBossNameDialog::create(); });
    Scene::registerDialog(kWorldBossRankDialogName,
                          []() -> Dialog* { return WorldBossRankDialog::create(); });
}
