/*
 * Presents one hero in a full-screen overlay: an effect plays behind, the figure, name and plate
 * grow in after two seconds, and the close button appears later. setHeroType has to come before
 * show, because it creates the figure and shrinks everything to zero, and show starts the actions
 * that enlarge them. Closing removes the effect, hides the button and then calls the stored
 * target, which may set up the same dialog for another hero. All parts hang from one background
 * sprite and are positioned relative to it.
 */
#include "Views/Dialogs/UnlockHeroDialog.h"

#include "Tables/TableHeroProperty.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HeroScreens.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

UnlockHeroDialog* UnlockHeroDialog::create() {
    auto* d = new UnlockHeroDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool UnlockHeroDialog::init() {
    if (!UnModalDialog::init(kUnlockHeroDialogName)) return false;
    heroscreens::loadFrames();
    // Lower numbers are served first, so the menu at -2012 gets a touch before this dialog takes
    // it at -1500.
    setTouchPriority(kTouchPriority);
    setSwallowsTouches(true);
    engine::Sprite* back = heroscreens::sprite("icon/icon_007.png");
    back->setPosition(VisibleRect::center());
    back->setVisible(false);
    addChild(back);
    bg = back;
    const Size s = back->getContentSize();
    plate = heroscreens::sprite("frame/frame_148.png");
    plate->setPosition(Vec2(s.width / 2, 265));
    back->addChild(plate, 100);
    title = LabelTTF::create("", kDefaultFontName, 30, Size(0, 0), TextHAlignment::CENTER);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setColor(Color3B(143, 91, 8));
    // A negative y puts the title below the background's lower edge; the close button sits further
    // down at -300.
    title->setPosition(Vec2(s.width / 2, -150));
    back->addChild(title, 100);
    // The cast makes the target's type match the class named in the member pointer. onCloseButton
    // is virtual, so a press still reaches the override in this class.
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", nullptr,
        static_cast<UnModalDialog*>(this), &UnModalDialog::onCloseButton, Vec2(s.width / 2, -300), 0);
    closeButton->setName("UnlockHeroClose");
    closeButton->setText(dialogkit::text(469).c_str(), 20, Color3B::WHITE);
    // Hidden until showCloseButton's delay has run out, so the presentation cannot be cut short by
    // a press.
    closeButton->setVisible(false);
    Menu* menu = Menu::create(closeButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kMenuTouchPriority);
    back->addChild(menu, 100);
    return true;
}

void UnlockHeroDialog::setHeroType(int heroType) {
    // The dialog can be reused for several heroes, so the previous figure is stopped and taken off
    // before a new one is made.
    if (figure) {
        figure->getAnimation()->stop();
        figure->removeFromParentAndCleanup(true);
        figure = nullptr;
    }
    const HeroProperty* look = heroscreens::look(heroType);
    const std::string name = heroscreens::figureName(look, 1);
    if (!name.empty() && bg) {
        // Sheet and animation files are loaded first, because the armature is created by name from
        // them.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(heroscreens::figureSheet(name));
        ResHelper::getInstance()->loadAniResByName(name);
        figure = Armature::create(name);
        if (figure) {
            const Size s = bg->getContentSize();
            figure->setName("UnlockHeroFigure");
            figure->setPosition(Vec2(s.width / 2, s.height / 2 - 80));
            // Starts invisible at scale zero; playAction_heroIcon enlarges it. Title and plate get
            // the same treatment below.
            figure->setScale(0);
            bg->addChild(figure, 100);
        }
    }
    // A hero without a look row gets an empty title.
    setTitleLabel(look ? dialogkit::text(look->heroName).c_str() : "");
    if (title) title->setScale(0);
    if (plate) plate->setScale(0);
}

// The requested point is ignored, since the dialog is placed at the centre of the visible area.
void UnlockHeroDialog::show(const Vec2&) {
    UnModalDialog::show(VisibleRect::center());
    playActionBG();
    playAction_heroIcon();
    showCloseButton();
}

void UnlockHeroDialog::playActionBG() {
    ResHelper::getInstance()->loadAniResByName("UnlockHeroAni");
    // A burst that is still there is kept as it is, so repeated calls of show do not stack
    // effects. onCloseButton clears it, and the next show then makes a new one.
    if (burst || !bg) return;
    burst = Armature::create("UnlockHeroAni");
    if (!burst) {
        gLogf(eLogDialog, "FAILED @ [UnlockHeroDialog] --- no armature UnlockHeroAni");
        return;
    }
    const Size s = bg->getContentSize();
    burst->setScale(2.0f);
    burst->setPosition(Vec2(s.width / 2, s.height / 2));
    burst->getAnimation()->setMovementEventCallFunc(this,
                                                    movement_event_fn(&UnlockHeroDialog::callBack_play));
    burst->getAnimation()->play("Default1");
    // Added without a z order, so it is drawn behind the figure, plate and title, which were added
    // at 100.
    bg->addChild(burst);
}

void UnlockHeroDialog::callBack_play(Armature* armature, MovementEventType type, const std::string&) {
    // Default1 is the opening movement; when it completes, Default2 takes over. A completion
    // reported for Default2 starts it again.
    if (type == MovementEventType::COMPLETE && armature) armature->getAnimation()->play("Default2");
}

void UnlockHeroDialog::playAction_heroIcon() {
    if (figure) {
        figure->getAnimation()->play("Idle");
        // After 2 seconds the figure grows to 1.7 and settles at 1.5, so it is finished at 2.6
        // seconds. Title and plate follow the same timing, going to 1.2 and back to 1.0.
        figure->runAction(Sequence::create(DelayTime::create(2.0f), ScaleTo::create(0.5f, 1.7f),
                                           ScaleTo::create(0.1f, 1.5f)));
    }
    for (Node* n : {static_cast<Node*>(title), static_cast<Node*>(plate)})
        if (n)
            n->runAction(Sequence::create(DelayTime::create(2.0f), ScaleTo::create(0.5f, 1.2f),
                                          ScaleTo::create(0.1f, 1.0f)));
}

void UnlockHeroDialog::showCloseButton() {
    if (!closeButton) return;
    // Drops a countdown left from an earlier show, so the button's delay starts afresh.
    closeButton->stopAllActions();
    closeButton->runAction(Sequence::create(DelayTime::create(kCloseDelay),
                                            CallFunc::create([this] { setCloseBtuuonVisible(); })));
}

void UnlockHeroDialog::setTitleLabel(const char* text) {
    if (title) title->setString(text ? text : "");
}

void UnlockHeroDialog::setCloseBtuuonVisible() {
    if (closeButton) closeButton->setVisible(true);
}

void UnlockHeroDialog::onCloseButton(Ref*) {
    // Closing or the target's call may release the dialog; this reference keeps its members valid
    // to the end of the method.
    RefPtr<UnlockHeroDialog> keep(this);
    UnModalDialog::onCloseButton(this);
    // Tested after the base call because closing may run onExit, which sets burst and closeButton
    // to null.
    if (burst) {
        burst->removeFromParentAndCleanup(true);
        burst = nullptr;
    }
    if (closeButton) closeButton->setVisible(false);
    if (closeTarget) {
        // Called through a copy, because the target may set a new close target and so replace the
        // function while it is running.
        auto target = closeTarget;
        target(this);
    }
}

bool UnlockHeroDialog::touchBegan(Touch* touch) {
    if (!isVisible() || !touch) return false;
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    const Size size = Director::getInstance()->getVisibleSize();
    // A visible dialog claims a touch anywhere in the visible area, not just on its background,
    // which keeps it from what lies underneath.
    return Rect(origin.x, origin.y, size.width, size.height).containsPoint(touch->getLocation());
}

void UnlockHeroDialog::onExit() {
    UnModalDialog::onExit();
    setTouchEnabled(false);
    // The pointers are not owned, so they are cleared once the dialog leaves the scene. The null
    // checks in the other methods then skip the missing parts.
    plate = nullptr;
    title = nullptr;
    closeButton = nullptr;
    burst = nullptr;
    figure = nullptr;
}
