/*
 * Draws one campaign level's details and starts the fight from them. Creation builds the fixed
 * frame first and then the enemy and reward lists, which hang on that frame; a refresh drops both
 * lists and builds new ones from the managers. The index of the current level comes from
 * GlobleManager and is read again where it is needed, so no copy can go stale here. A press on the
 * play button weighs stamina against the level's cost and leads to the battle set-up dialog, a
 * purchase offer or a notice. Pointers to child nodes are borrowed from the node tree and cleared
 * on exit.
 */
#include "Views/PVE/PVEInfoDialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/PVE/PVELevelNode.h"
#include "Views/PVE/PVEUILayer.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr const char* kFont = "LiHei Pro.ttf";
constexpr const char* kItemFrame = "frame/frame_077.png";
constexpr const char* kAmountPlateFrame = "frame/frame_073.png";
constexpr int kPlayText = 527;
// Base of a run of text ids, one for each level: level 0 reads text 798 and level 12 reads text
// 810. The map in PVEUILayer.cpp uses the same base, so the two must change together.
constexpr int kLevelNameText = 798;
constexpr int kNoRuneTitleText = 1048;
constexpr int kBuyPowerText = 1210;
constexpr int kNoPurchasesLeftText = 1212;
constexpr int kEnemyHeaderText = 1216;
constexpr int kRewardHeaderText = 1217;
constexpr int kCostText = 1218;
constexpr int kEnemySide = 1;
// Serves both as the visible width of a list and as the least width of its content.
constexpr float kListWidth = 710;
constexpr float kHeroStep = 84;
constexpr float kRewardStep = 92;
constexpr int kNoticeZ = 100000;

// The hook lives in a function-local static, so it is built on first use whatever the order in
// which static objects start up. Returning a reference lets the setter and the reset below write
// to the same object.
PVEInfoDialog::BattleConfigModeHook& modeHook() {
    static PVEInfoDialog::BattleConfigModeHook hook;
    return hook;
}
GAME_JOIN_RESET("PVEInfoDialog.battleConfigMode", [] { modeHook() = nullptr; });

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

// Gives callers a sprite they can place and add without a null test: a missing frame is logged and
// replaced by an empty sprite, so one lost picture doesn't stop the dialog from being built.
Sprite* frameSprite(const std::string& frame) {
    if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    gLogf(eLogDialog, "FAILED @ [PVEInfoDialog] --- frame {} is missing", frame);
    return Sprite::create();
}

LabelTTF* label(const std::string& s, float size, const Color3B& colour = Color3B::WHITE) {
    LabelTTF* l = LabelTTF::create(s, kFont, size);
    l->setColor(colour);
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    return l;
}

// The fallback item has to be positioned by hand, because the plain create takes no origin.
// Without its frame picture the item may have another size, which is why callers centre their
// icons on the size they read back.
ScrollViewItem* listItem(const Vec2& p) {
    if (ScrollViewItem* item = ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(kItemFrame, p))
        return item;
    gLogf(eLogDialog, "FAILED @ [PVEInfoDialog] --- frame {} is missing", kItemFrame);
    ScrollViewItem* item = ScrollViewItem::create();
    item->setPosition(p);
    return item;
}

// One enemy of the list: its head icon centred on an item; the icon is returned for its marks.
Sprite* addEnemy(ScrollViewPanel* panel, const std::string& name, float x, const std::string& head) {
    ScrollViewItem* item = listItem(Vec2(x, 48));
    item->setName(name);
    // An empty name means that no table row was found for this unit. It gets an empty sprite
    // without a log line, and the quality and level marks can still be attached to it.
    Sprite* icon = head.empty() ? Sprite::create() : frameSprite(head);
    const Size is = item->getContentSize();
    icon->setPosition(Vec2(is.width / 2, is.height / 2));
    item->addChild(icon);
    panel->addChild(item);
    return icon;
}

// One reward of the list: its icon and the amount on a plate.
void addReward(ScrollViewPanel* panel, int index, const std::string& icon, float scale, int amount) {
    // Slots are 92 apart starting at 45, so index 0 sits at x 45 and index 2 at 229.
    ScrollViewItem* item = listItem(Vec2(45 + kRewardStep * static_cast<float>(index), 65));
    item->setName(fmt::format("PveReward_{}", index));
    const Size s = item->getContentSize();
    Sprite* pic = frameSprite(icon);
    pic->setName("PveRewardIcon");
    pic->setScale(scale);
    pic->setPosition(Vec2(s.width / 2, s.height / 2));
    item->addChild(pic);
    Sprite* plate = frameSprite(kAmountPlateFrame);
    plate->setPosition(Vec2(29, -15));
    // Drawn one level above the icon, since the plate overlaps its lower part.
    item->addChild(plate, 1);
    LabelTTF* count = label(fmt::format("{}", amount), 12);
    count->setName("PveRewardAmount");
    const Size ps = plate->getContentSize();
    count->setPosition(Vec2(ps.width / 2, ps.height / 2));
    plate->addChild(count);
    panel->addChild(item);
}
}  // namespace

// Replaces the hook held so far. An empty function is accepted and counts as unset.
void PVEInfoDialog::setBattleConfigModeHook(BattleConfigModeHook hook) {
    modeHook() = std::move(hook);
}

// Two-step creation: a dialog whose init fails is deleted at once and the caller gets null. On
// success the object is autoreleased, so a caller that wants to keep it must add it to the scene
// or retain it.
PVEInfoDialog* PVEInfoDialog::create() {
    auto* d = new PVEInfoDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool PVEInfoDialog::init() {
    if (!Dialog::init(kPVEInfoDialogName)) return false;
    // Has to come before the lists, because addList attaches them to the frame made here.
    initDialogView();
    // The level reply has filled the managers before the dialog is shown, so the lists are drawn
    // at once; refreshScrollView draws them again from fresh data.
    refreshScrollView();
    return true;
}

// Builds the parts that stay the same while the dialog is open. Title and cost are written here
// once; refreshScrollView doesn't touch them.
void PVEInfoDialog::initDialogView() {
    bg = frameSprite("bar/null.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);

    Sprite9* panelFrame = Sprite9::createWithSprite9FrameName("frame/frame_043.png", Rect(15, 15, 30, 30));
    // Without its picture the frame becomes a plain node of the same size. The children are placed
    // from that size, so the layout holds and just the background is lost.
    frame = panelFrame ? static_cast<Node*>(panelFrame) : static_cast<Node*>(Node::create());
    if (!panelFrame) gLogf(eLogDialog, "FAILED @ [PVEInfoDialog] --- frame frame/frame_043.png is missing");
    frame->setContentSize(Size(770, 600));
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(Vec2(0, 0));
    bg->addChild(frame);
    const Size s = frame->getContentSize();
    const int level = GlobleManager::getInstance()->getCurPVELevel();

    Sprite* top = frameSprite("frame/frame_115.png");
    top->setPosition(Vec2(s.width / 2, s.height));
    frame->addChild(top);
    Sprite* bottom = frameSprite("frame/frame_116.png");
    bottom->setAnchorPoint(Vec2(0.5f, 0));
    bottom->setPosition(Vec2(s.width / 2, 0));
    frame->addChild(bottom);
    Sprite* rule = frameSprite("frame/frame_125.png");
    rule->setPosition(Vec2(s.width / 2, 507));
    frame->addChild(rule);
    Sprite* titlePlate = frameSprite("frame/frame_129.png");
    titlePlate->setPosition(Vec2(s.width / 2, s.height));
    frame->addChild(titlePlate, 2);
    Sprite* titleInner = frameSprite("frame/frame_131.png");
    const Size ts = titlePlate->getContentSize();
    titleInner->setPosition(Vec2(ts.width / 2, ts.height / 2));
    titlePlate->addChild(titleInner);
    title = label(text(kLevelNameText + level), kDialogTitleFontSize, Color3B::BLACK);
    const Size is = titleInner->getContentSize();
    title->setPosition(Vec2(is.width / 2, is.height / 2));
    titleInner->addChild(title);

    // onCloseButton belongs to Dialog, so the target is passed as a Dialog to match the type of
    // the method pointer.
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 40), 0);
    closeButton->setName("PveInfoClose");
    // Its height on the frame is derived from the close button's size, so the close button must be
    // created first.
    playButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", nullptr, this,
        &PVEInfoDialog::onButton_playPVE, Vec2(s.width * 0.87f, closeButton->getContentSize().height / 2 - 5),
        0);
    playButton->setName("PveInfoPlay");
    playButton->setText(text(kPlayText).c_str(), 20, Color3B::WHITE);
    // Both buttons share one menu, which lets enableAllMenus switch them together.
    menu = Menu::create(closeButton, playButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu, 3);

    costLabel = label(text(kCostText) + fmt::format("{}", PVEManager::getInstance()->getPVE_costPower()), 18);
    costLabel->setPosition(Vec2(s.width * 0.13f, s.height * 0.05f));
    frame->addChild(costLabel, 1);
    Sprite* powerIcon = frameSprite("icon/icon_059.png");
    powerIcon->setScale(0.6f);
    powerIcon->setPosition(Vec2(s.width * 0.23f, s.height * 0.05f));
    frame->addChild(powerIcon, 1);

    // Text id and height of each section header: enemies above, rewards below.
    const std::pair<int, float> headers[] = {{kEnemyHeaderText, 462}, {kRewardHeaderText, 240}};
    for (const auto& [id, y] : headers) {
        Sprite* header = frameSprite("frame/frame_132.png");
        header->setPosition(Vec2(184, y));
        frame->addChild(header, 1);
        LabelTTF* h = label(text(id), 22);
        const Size hs = header->getContentSize();
        h->setPosition(Vec2(hs.width / 2, hs.height / 2));
        header->addChild(h);
    }
    for (float y : {366.0f, 141.0f}) {
        Sprite9* back = Sprite9::createWithSprite9FrameName("frame/frame_042.png", Rect(15, 15, 30, 30));
        // The backing is decoration. The lists are attached to the frame and not to it, so a
        // missing picture can be passed over.
        if (!back) continue;
        back->setContentSize(Size(720, 150));
        back->setAnchorPoint(Vec2(0.5f, 0.5f));
        back->setPosition(Vec2(s.width / 2, y));
        frame->addChild(back);
    }
}

void PVEInfoDialog::refreshScrollView() {
    initHeroScrollView();
    initRewardScrollView();
}

// Lays out the enemy side from left to right, heroes first and soldiers after them, and sizes the
// scroll content to the number of places used.
void PVEInfoDialog::initHeroScrollView() {
    // The old view is taken off the frame before a new one is made; otherwise each refresh would
    // stack another list on top of the last.
    if (heroView) heroView->removeFromParentAndCleanup(true);
    heroPanel = ScrollViewPanel::createScrollViewPanel();
    BHerosManager* heroes = BHerosManager::getInstance();
    // A negative size is treated as an empty list, because the count also enters the soldiers'
    // positions and the width below.
    const int heroCount = std::max(heroes->getBattleHeroSizeByType(kEnemySide), 0);
    for (int k = 0; k < heroCount; ++k) {
        const HeroInfo* hero = heroes->getBattleHeroInfoByIndex(kEnemySide, k);
        // A missing record is passed over but keeps its place: positions follow k, and the
        // soldiers start after heroCount places.
        if (!hero) continue;
        HeroProperty* look = nullptr;
        std::string head;
        // The table is asked only when it already exists. If it doesn't, or has no row for the
        // type, head stays empty and the hero is shown with its quality and level but no portrait.
        if (TableHeroProperty::exists() &&
            TableHeroProperty::getInstance()->TryGetTableItemByID(hero->type, &look) && look)
            head = look->picHeadIconNameMin;
        Sprite* icon = addEnemy(heroPanel, fmt::format("PveEnemyHero_{}", k),
                                45 + kHeroStep * static_cast<float>(k), head);
        Sprite* quality =
            frameSprite(fmt::format("newHeroHeadIconsSmall1/button_hero_qual_{}_normal.png", hero->quality));
        quality->setScale(0.95f);
        quality->setPosition(Vec2(41, 41));
        icon->addChild(quality);
        setHeroIconInfo(icon, hero->level, hero->quality, nullptr);
    }
    // Counts the soldiers drawn, not the records read, so a null record leaves no gap, unlike in
    // the hero row.
    int j = 0;
    for (const BSoldierInfo* info : BSoldiersManager::getInstance()->getBSoldierInfos(kEnemySide)) {
        if (!info) continue;
        std::string head;
        // The portrait depends on a level: iconLevel is used when it is zero or more, and a
        // negative value falls back to the soldier's own level.
        if (TableSoldiersInstitute::exists())
            if (SoldiersInstituteInfo* row =
                    TableSoldiersInstitute::getInstance()->TryGetTableItemByID(info->type))
                head = SoldiersInstituteInfo::atLevel(row->picHeadIconNames,
                                                      info->iconLevel >= 0 ? info->iconLevel : info->level);
        // Soldiers start at 70 instead of 45, which sets them apart from the heroes. With three
        // heroes the last one stands at 213 and the first soldier at 70 + 84 * 3 = 322, a distance
        // of 109 where neighbours otherwise have 84.
        Sprite* icon = addEnemy(heroPanel, fmt::format("PveEnemySoldier_{}", j),
                                70 + kHeroStep * static_cast<float>(heroCount + j), head);
        setSoldierIconInfo(icon, info->level, -1, nullptr);
        ++j;
    }
    // The content never gets narrower than the view. Seven enemies need 84 * 7 + 45 = 633, so 710
    // is used; eight need 717, and from there on the list has something to scroll.
    const float width = std::max(kListWidth, kHeroStep * static_cast<float>(heroCount + j) + 45);
    heroView = addList(heroPanel, "PveEnemyList", Size(width, 110), Vec2(32, 319));
}

// Shows the rewards that are present, in a fixed order: gold, crystal, skill points, experience,
// soul.
void PVEInfoDialog::initRewardScrollView() {
    if (rewardView) rewardView->removeFromParentAndCleanup(true);
    rewardPanel = ScrollViewPanel::createScrollViewPanel();
    PVEManager* pve = PVEManager::getInstance();
    const int level = GlobleManager::getInstance()->getCurPVELevel();
    int items = 0;
    // The slot number advances with each reward added and not with each kind tested, so absent
    // rewards leave no holes: without gold, crystal moves to slot 0.
    auto add = [&](const std::string& icon, float scale, int amount) {
        addReward(rewardPanel, items++, icon, scale, amount);
    };
    // Gold and crystal are looked up by level, while the rewards below are looked up by type
    // alone.
    if (const int gold = pve->getGoldNumByID(level); gold > 0) add("icon/icon_002.png", 1.0f, gold);
    if (const int crystal = pve->getCrystalNumByID(level); crystal > 0)
        add("icon/icon_003.png", 1.0f, crystal);
    if (const int points = pve->getRewardNumByType(ePVERewardSkillPoint); points > 0)
        add("icon/icon_056.png", 1.0f, points);
    if (const int exp = pve->getRewardNumByType(ePVERewardExp); exp > 0) add("icon/icon_055.png", 1.0f, exp);
    // The soul reward names a hero type; kNoSoulReward (-1) when the level gives none.
    if (const int soul = pve->getRewardNumByType(ePVERewardSoul); soul >= 0) {
        HeroProperty* look = nullptr;
        std::string icon;
        if (TableHeroProperty::exists() &&
            TableHeroProperty::getInstance()->TryGetTableItemByID(soul, &look) && look)
            icon = look->herosoul;
        // The reward is still added after the log line, with an empty picture, so the player sees
        // that there is one more item.
        if (icon.empty())
            gLogf(eLogDialog, "FAILED @ [PVEInfoDialog] --- soul reward of hero type {} that no table holds",
                  soul);
        // The value read is a hero type and not a quantity, so the plate shows a fixed 1.
        add(icon, 0.55f, 1);
    }
    // Five kinds at most can be added, which needs 45 + 92 * 5 = 505, so the width stays at 710
    // unless more kinds or a wider step come in.
    const float width = std::max(kListWidth, 45 + kRewardStep * static_cast<float>(items));
    rewardView = addList(rewardPanel, "PveRewardList", Size(width, 100), Vec2(32, 88));
}

::ScrollView* PVEInfoDialog::addList(ScrollViewPanel* panel, const char* name, const Size& content,
                                     const Vec2& position) {
    ::ScrollView* view = ::ScrollView::createScrollView(Size(kListWidth, content.height), content,
                                                        ScrollViewDirection::HORIZONTAL, this, panel);
    view->setName(name);
    view->setContentSize(content);
    view->setTouchEnabled(true);
    // The lists take touches at the same priority as the dialog's own menu.
    view->setTouchPriority(kDialogMenuTouchPriority);
    view->setPosition(position);
    frame->addChild(view, 1);
    return view;
}

// Checks stamina against the cost but deducts nothing here; with enough of it the set-up dialog
// takes over.
void PVEInfoDialog::onButton_playPVE(Ref*) {
    // Holds a reference for the length of the call, because the event or the dialog change below
    // could release this dialog while the method is still running.
    RefPtr<PVEInfoDialog> keep(this);
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    UserManager* user = UserManager::getInstance();
    PVEManager* pve = PVEManager::getInstance();
    if (user->getCurPower() >= pve->getPVE_costPower()) {
        const int level = GlobleManager::getInstance()->getCurPVELevel();
        // Automatic battle is offered only on a level already won with three stars.
        BattleEngine::getInstance()->setAutoBattleExist(pve->getStartNumByID(level) == kPveMaxStars);
        Scene* scene = getOwner();
        // The set-up dialog is looked up by name in the owning scene. If there is no owner or no
        // such dialog, the press ends with a log line and this dialog stays as it is.
        Dialog* setUp = scene ? scene->getDialogByName(kHomeBattleConfigDialogName) : nullptr;
        if (!setUp) {
            gLogAlwaysf("FAILED @ [PVEInfoDialog] --- no battle set-up dialog to open for level {}", level);
            return;
        }
        // The mode has to be handed over before showDialog, so that the set-up dialog already
        // knows it fights a campaign level when it appears.
        HomeSceneSeams::call(modeHook(), "the battle set-up dialog's mode", setUp, ePveBattleConfig);
        scene->showDialog(kHomeBattleConfigDialogName);
        return;
    }
    if (user->getBuyPowerCount() > 0) {
        // This dialog is passed as the listener, so the player's answer comes back through
        // onInfoBoxButtonClick.
        PVEUILayer::askBuyPower(this, kBuyPowerText, kNoRuneTitleText);
        return;
    }
    addChild(NoticeLabel::create(text(kNoPurchasesLeftText).c_str(), kFont, 35), kNoticeZ);
}

// Shares its answer handling with the map layer. The extra reference keeps the dialog alive while
// the answer is also passed to the running scene.
void PVEInfoDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    RefPtr<PVEInfoDialog> keep(this);
    PVEUILayer::answerBuyPower(this, getOwner(), button);
}

// Reports where the play button is on screen. An unknown code, or a call after exit, gives the
// zero rectangle.
void PVEInfoDialog::getButtonRect(Rect& out, int n) const {
    out = n == kPveInfoPlayButtonCode && playButton ? TeachManager::getNodeWorldRect(playButton) : Rect::ZERO;
}

void PVEInfoDialog::enableAllMenus(bool on) {
    Dialog::enableAllMenus(on);
    // The menu is null before the view is built and after onExit, so the call is harmless at those
    // times.
    if (menu) menu->setEnabled(on);
}

// Removes the children first and then clears the pointers to them, so that the null tests in
// getButtonRect and enableAllMenus hold once the nodes are gone. The base class exits last, when
// there are no children left.
void PVEInfoDialog::onExit() {
    removeAllChildrenWithCleanup(true);
    bg = nullptr;
    dialogBg = nullptr;
    note = nullptr;
    frame = nullptr;
    title = nullptr;
    costLabel = nullptr;
    menu = nullptr;
    closeButton = nullptr;
    playButton = nullptr;
    heroPanel = nullptr;
    heroView = nullptr;
    rewardPanel = nullptr;
    rewardView = nullptr;
    Dialog::onExit();
}
