/*
 * Builds a scrolling two-column grid of hero cards and presents newly unlocked heroes on top of
 * it. The layout is built once in init, from the hero list as it stands then, and each card
 * remembers a hero id instead of a pointer. New heroes form a chain: checkNewHero takes one id off
 * the manager's queue, shows the unlock dialog and registers itself as that dialog's callback,
 * until the queue is empty and the end event is raised. The server hears of the presentation once
 * per opening, and only if a hero was really shown.
 */
#include "Views/Dialogs/HeroListDialog.h"

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HeroInfoDialog.h"
#include "Views/Dialogs/HeroScreens.h"
#include "Views/Dialogs/UnlockHeroDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"

using namespace engine;
using heroscreens::kBrown;

namespace {
// The guide step at which cmd_showNewHero also moves the guide on to step 8.
constexpr int kGuideStepPresenting = 7;

// Turns the unlock rule into the card's red line. Type 1 needs a second lookup: the requirement is
// an offset into a run of texts, so unlockReq 3 inserts text 801 (798 + 3) into text 1184. An
// unknown type gives an empty string, and the card is still built with a blank line.
std::string unlockText(const HeroInfo& hero) {
    LanguageManager* lang = LanguageManager::getInstance();
    switch (hero.unlockType) {
        case 0:
            return lang->getStrByIDFormatted(1183, {lang->getStrByID(0), hero.unlockReq});
        case 1:
            return lang->getStrByIDFormatted(1184, {lang->getStrByID(798 + hero.unlockReq)});
        case 2:
            return lang->getStrByIDFormatted(1185, {hero.unlockReq});
        case 3:
            return lang->getStrByID(1251);
        default:
            return "";
    }
}

// Centres the label on p and returns it, so that a caller can chain setName.
LabelTTF* addLabel(Node* parent, const std::string& s, float size, const Vec2& p,
                   const Color3B& colour = Color3B::WHITE) {
    LabelTTF* l = heroscreens::label(s, size, colour);
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->setPosition(p);
    parent->addChild(l);
    return l;
}
}  // namespace

// Two-step creation: a dialog whose init fails is deleted here and the caller gets null, otherwise
// it is handed over autoreleased and the caller must retain it to keep it.
HeroListDialog* HeroListDialog::create() {
    auto* d = new HeroListDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool HeroListDialog::init() {
    if (!Dialog::init(kHeroListDialogName)) return false;
    heroscreens::loadFrames();
    // Cards print hero.ability once, while they are built, so whatever this recount changes has to
    // be in place before buildLayout.
    HerosManager::getInstance()->countAttriValue();
    buildLayout();
    // Cleared first because checkNewHero sets it only when it really opens the unlock dialog. The
    // later calls that come from that dialog do not pass through here, so the command goes out
    // once, not once per hero.
    shown = false;
    checkNewHero(this);
    if (shown) cmd_showNewHero();
    return true;
}

void HeroListDialog::buildLayout() {
    engine::Sprite* back = heroscreens::sprite("frame/frame_001.png");
    back->setPosition(VisibleRect::center());
    addChild(back);
    bg = back;
    const Size s = back->getContentSize();
    const float w = s.width, h = s.height;
    addLabel(back, dialogkit::text(119), kDialogTitleFontSize, Vec2(w / 2, h * 0.965f), kDialogTitleColour);
    // The cast makes the target type match the member pointer, which belongs to Dialog. The call
    // is still virtual and ends up in this class's override.
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(w - 30, h - 28), 0);
    closeButton->setName("HeroListClose");
    Menu* menu = Menu::create(closeButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    back->addChild(menu);

    const Size viewSize(w - 80, 620);
    const std::vector<HeroInfo*>& heroes = HerosManager::getInstance()->getHeroList();
    // Created only to measure a card; it is not added to the dialog.
    engine::Sprite* probe = heroscreens::sprite("frame/frame_009.png");
    const Size card = probe->getContentSize();
    const int n = static_cast<int>(heroes.size());
    // Integer division rounds the rows up: 5 heroes give (5 + 1) / 2 = 3 rows, 6 give 3 as well,
    // and an empty list gives a content height of 0.
    const float contentHeight = card.height * static_cast<float>((n + 1) / 2);
    if (Scale9Sprite* plate = Scale9Sprite::createWithSpriteFrameName("frame/frame_171.png")) {
        plate->setContentSize(Size(viewSize.width + 10, viewSize.height + 10));
        plate->setPosition(Vec2(55 + viewSize.width / 2, 60 + viewSize.height / 2));
        back->addChild(plate);
    }
    panel = ScrollViewPanel::createScrollViewPanel();
    view = ::ScrollView::createScrollView(viewSize, Size(viewSize.width, contentHeight),
                                          ScrollViewDirection::VERTICAL, this, panel);
    view->setName("HeroList");
    view->setPosition(Vec2(55, 60));
    // Lines the top of the content up with the top of the view. With a content height of 900 the
    // offset is 620 - 900 = -280; without it the list would open at its lower end.
    view->setContentOffset(Vec2(0, viewSize.height - contentHeight));
    back->addChild(view);
    for (int i = 0; i < n; ++i)
        if (heroes[i]) buildCard(i, *heroes[i], viewSize.width, contentHeight);
    heroscreens::addResourceBoxes(back, w);
}

void HeroListDialog::buildCard(int i, const HeroInfo& hero, float viewWidth, float contentHeight) {
    const bool owned = hero.status != 0;
    engine::Sprite* probe = heroscreens::sprite("frame/frame_009.png");
    const Size card = probe->getContentSize();
    // Even indices go left and odd ones go right, with rows counted down from the top of the
    // content. With cards 100 high in a content of 300, card 3 sits in the right column at y = 300
    // - 100 - 100 = 100.
    const Vec2 corner(i % 2 == 0 ? 0 : viewWidth - card.width,
                      contentHeight - card.height * (i / 2) - card.height);
    ScrollViewItem* item = ScrollViewItem::createScrollViewItemWithFrameName(
        owned ? "frame/frame_009.png" : "frame/frame_010.png", corner);
    if (!item) return;
    item->setTag(i);
    item->setName(fmt::format("HeroCard{}", i));
    item->addTouchEventListener(this, &HeroListDialog::touchScollView);
    panel->addChild(item);
    // The two vectors grow together, so cards[n] and cardHeroIds[n] belong to the same card.
    cards.push_back(item);
    cardHeroIds.push_back(hero.id);

    // The look row may be null. The card then gets an empty portrait, an empty name and no soul
    // icon, but its ability or unlock line and its soul count are still shown.
    const HeroProperty* look = heroscreens::look(hero.type);
    engine::Sprite* portrait =
        look ? heroscreens::sprite(look->picHeadIconNameMin) : engine::Sprite::create();
    portrait->setPosition(Vec2(67, 68));
    item->addChild(portrait);
    engine::Sprite* quality = heroscreens::sprite(
        fmt::format("newHeroHeadIconsSmall1/button_hero_qual_{}_normal.png", hero.quality));
    quality->setPosition(Vec2(67, 68));
    item->addChild(quality);
    Node* stars = Node::create();
    stars->setPosition(Vec2(305, 94));
    HerosManager::addStarToNode(stars, hero.quality, 25);
    item->addChild(stars);
    if (owned) {
        LabelTTF* level = heroscreens::label(fmt::format("Lv.{}", hero.level), 18);
        level->setAnchorPoint(Vec2(0, 1));
        level->setPosition(Vec2(0, portrait->getContentSize().height));
        portrait->addChild(level);
        addLabel(item, dialogkit::text(1182), 18, Vec2(165, 45), kBrown);
        addLabel(item, fmt::format("{}", hero.ability), 20, Vec2(255, 45))->setName("HeroCardAbility");
    } else {
        addLabel(item, unlockText(hero), 16, Vec2(222, 45), Color3B(175, 27, 17))->setName("HeroCardUnlock");
    }
    addLabel(item, look ? dialogkit::text(look->heroName) : std::string(), 20, Vec2(200, 92));
    if (look) {
        engine::Sprite* soul = heroscreens::sprite(look->herosoul);
        const float sw = soul->getContentSize().width;
        // Scales evenly to a width of 40, so art 80 wide gets 0.5. The test keeps an empty sprite
        // from dividing by zero.
        if (sw > 0) soul->setScale(40 / sw);
        soul->setPosition(Vec2(350, 46));
        item->addChild(soul);
    }
    addLabel(item, fmt::format("{}", hero.soul), 20, Vec2(410, 45));
}

void HeroListDialog::touchScollView(Ref* sender, widgetTouchType type) {
    if (type != eWidgetTouchEnded) return;
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    const int i = item->getTag();
    // Raised for every finished tap on a card, before it is known whether the card leads anywhere.
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    if (i < 0 || i >= static_cast<int>(cardHeroIds.size())) return;
    // Looked up again at tap time because the hero may have left the list since the card was
    // built; a stored pointer could not show that.
    HeroInfo* hero = HerosManager::getInstance()->getHeroInfoById(cardHeroIds[i]);
    if (!hero) {
        gLogf(eLogDialog, "FAILED @ [HeroListDialog] --- card {} shows hero {}, which is no longer listed", i,
              cardHeroIds[i]);
        return;
    }
    if (hero->status == 0) return;
    // Must precede showDialog, since the information dialog shows the manager's current hero.
    HerosManager::getInstance()->setCurHeroInfo(hero);
    if (Scene* scene = SceneReactions::runningScene()) scene->showDialog(kHeroInfoDialogName);
}

// Takes the front id off the manager's own queue, held here by reference, so a hero is presented
// once. The battle line-up dialog marks heroes as new from the same list, so an id taken here
// loses its mark there. An empty queue gives -1.
long long HeroListDialog::getNewOpenHeroID() {
    std::vector<long long>& queue = HerosManager::getInstance()->getNewHeroList();
    if (queue.empty()) return -1;
    const long long id = queue.front();
    queue.erase(queue.begin());
    return id;
}

// Serves both as the first call from init and as the unlock dialog's callback, which is why it
// takes a sender that it ignores.
void HeroListDialog::checkNewHero(Ref*) {
    long long id = getNewOpenHeroID();
    HeroInfo* hero = nullptr;
    // The assignment inside the condition is intended: ids that no longer resolve are logged and
    // dropped until one resolves or the queue gives -1.
    while (id != -1 && !(hero = HerosManager::getInstance()->getHeroInfoById(id))) {
        gLogf(eLogDialog, "FAILED @ [HeroListDialog] --- new hero {} is not listed; skipped", id);
        id = getNewOpenHeroID();
    }
    if (!hero) {
        EventManager::getInstance()->onEvent(EVENT_TYPE_UNLOCK_HERO_END);
        return;
    }
    // During init the dialog may not have an owner yet, so the running scene stands in.
    Scene* scene = getOwner() ? getOwner() : SceneReactions::runningScene();
    auto* unlock = scene
                       ? dynamic_cast<UnlockHeroDialog*>(scene->getUnModalDialogByName(kUnlockHeroDialogName))
                       : nullptr;
    if (!unlock) {
        gLogf(eLogDialog, "FAILED @ [HeroListDialog] --- no unlock dialog to present hero {}", id);
        // The end event is raised on this path too, so that a listener waiting for the
        // presentation to finish still gets it.
        EventManager::getInstance()->onEvent(EVENT_TYPE_UNLOCK_HERO_END);
        return;
    }
    // Type and callback are set before the dialog is shown; the callback is what brings up the
    // next hero.
    unlock->setHeroType(hero->type);
    unlock->setWithTarget(this, &HeroListDialog::checkNewHero);
    scene->showUnModalDialog(kUnlockHeroDialogName);
    shown = true;
    SimpleAudio::getInstance()->playEffect("Unlock.mp3");
}

void HeroListDialog::cmd_showNewHero() {
    ZQSocketManager* net = ZQSocketManager::getInstance();
    if (UserManager::getInstance()->getGuideStep() == kGuideStepPresenting) {
        net->AddCmd(CMD_SET_GUIDE_STEP)->AddParam("guideStep", 8);
        net->SendCommand(this, &HeroListDialog::responseEvent, false);
    }
    net->AddCmd(CMD_SHOW_NEW_HERO);
    net->SendCommand(this, &HeroListDialog::responseEvent, false);
}

void HeroListDialog::responseEvent(int cmd, const Json::Value& reply) {
    // The replies to 1010 and 1506 also arrive here and need no action.
    if (cmd == CMD_ARMY_GET_WELFARE) ArmyManager::getInstance()->setAwardByJsonData(reply);
}

void HeroListDialog::onCloseButton(Ref* sender) {
    Dialog::onCloseButton(sender);
}

void HeroListDialog::onEnter() {
    Dialog::onEnter();
    // An army id of -1 stands for no army, and then no welfare request is sent.
    if (ArmyManager::getInstance()->getArmyId() != -1) {
        ZQSocketManager::getInstance()->AddCmd(CMD_ARMY_GET_WELFARE);
        ZQSocketManager::getInstance()->SendCommand(this, &HeroListDialog::responseEvent, false);
    }
}

// Clears out first and reports success only for a rectangle with a real area, so an unknown code
// or an index past the last card gives false and an empty rectangle.
bool HeroListDialog::getButtonRect(int posType, Rect& out, int n) const {
    out = Rect();
    if (posType == kPosHeroList) {
        if (n >= 0 && n < static_cast<int>(cards.size())) out = TeachManager::getNodeWorldRect(cards[n]);
    } else if (posType == kPosDialog && n == kButClose && closeButton) {
        out = TeachManager::getNodeWorldRect(closeButton);
    }
    return out.size.width > 0 && out.size.height > 0;
}

void HeroListDialog::setScrollviewEnable(bool enabled) {
    if (view) view->setTouchEnabled(enabled);
}
