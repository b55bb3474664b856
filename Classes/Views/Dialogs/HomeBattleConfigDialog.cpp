/*
 * Lets the player choose heroes on one page and soldiers on a second, then saves the choice and
 * starts a battle. The line-up lives in BattleConfigurationManager; the dialog edits it there at
 * each tap and keeps copies for drawing. Next, Return and Close share one path: each stores its
 * intention in pending_ and sends the current page to the server, and only a successful reply
 * carries the intention out. page_ decides how taps, saves and replies are read, so it has to
 * agree with the page on screen. The launch itself depends on mode_ and hands most replies to
 * HomeScene.
 */
#include "Views/Dialogs/HomeBattleConfigDialog.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/HeroInfo.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/WorldBoss.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomePvpBattleConfigDialog.h"
#include "Views/HomeScene/HomeBattleLaunch.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/PVE/PVEInfoDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using namespace battlecmd;

namespace {
constexpr int kTitleText = 464;
constexpr int kNextText = 468;
constexpr int kStartText = 469;
constexpr int kFightingText = 1311;
constexpr int kNoHeroText = 1221;
constexpr int kHeroesFullText = 3517;
constexpr int kSoldierRefusedText = 3518;
constexpr int kConfirmText = 3523;
constexpr int kConfirmTitle = 3525;
constexpr int kRivalTitle = 653;
constexpr int kRivalOffline = 654;
constexpr int kListTouchPriority = -126;
constexpr int kDialogOwnTouchPriority = -125;
// Wide enough for two columns: the second starts at 360 and an item is 350 wide, so a row ends at
// 710.
const Size kListViewSize(711, 375);
const Vec2 kListViewPos(70, 143);
// The distance from one row to the next. Items are 86 high, which leaves 11 between hero rows and
// 10 between soldier rows.
constexpr float kHeroRow = 97;
constexpr float kSoldierRow = 96;
constexpr float kItemTop = 86;
constexpr float kSecondColumnX = 360;
constexpr float kSlotY = 83;
// Slot centres lie at X0 + step * k, so the first hero slots are at 110, 209 and 308, and the
// first soldier slots at 110, 201 and 292.
constexpr float kHeroSlotX0 = 110, kHeroSlotStep = 99;
constexpr float kSoldierSlotX0 = 110, kSoldierSlotStep = 91;
constexpr float kFlySeconds = 0.5f;
constexpr int kMarkerZ = 10;
constexpr int kIconZ = 3;
const Vec2 kFlyOffset(-26, 133);
const Color3B kNameColour(255, 239, 192);
const Color3B kCaptionColour(249, 196, 100);
const Color3B kLevelColour(255, 255, 0);
constexpr const char* kSlotFrame = "frame/frame_142.png";
constexpr const char* kMarkerFrame = "frame/frame_106.png";
constexpr const char* kItemFrame = "frame/frame_019.png";
const Size kItemSize(350, 86);
constexpr const char* kIconClickSound = "ui_sounds/button_icons_click.mp3";

std::string txt(int id) {
    return dialogkit::text(id);
}

// The state is the suffix of the frame name: quality 3 with "press" gives
// button_hero_qual_3_press.png.
std::string qualityFrame(int quality, const char* state) {
    return fmt::format("newHeroHeadIconsSmall1/button_hero_qual_{}_{}.png", quality, state);
}

std::string heroHeadFrame(int type) {
    HeroProperty* row = nullptr;
    // Both the return value and the pointer are tested, so a table hit without a row counts as
    // missing too. The caller then gets an empty frame name and the log names the type.
    if (TableHeroProperty::getInstance()->TryGetTableItemByID(type, &row) && row)
        return row->picHeadIconNameMin;
    gLogf(eLogDialog, "FAILED @ [HomeBattleConfigDialog] --- hero type {} has no look row", type);
    return "";
}

// Gives text id 0 for a type without a row and does not log it; heroHeadFrame already does that
// for the same hero when its icon is built.
int heroNameText(int type) {
    HeroProperty* row = nullptr;
    return TableHeroProperty::getInstance()->TryGetTableItemByID(type, &row) && row ? row->heroName : 0;
}

BattleConfigurationManager* config() {
    return BattleConfigurationManager::getInstance();
}

// The menu sits at the parent's origin, so a button's position can be given in the parent's
// coordinates. A menu made for a slot frame is a child of that frame and goes away with its other
// children when the slot is cleared.
Menu* slotMenu(Node* parent) {
    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    parent->addChild(menu);
    return menu;
}

// Items of a two-column list, lower-left corners from the top of the content.
Vec2 itemCorner(int i, float row, float contentHeight) {
    // The height is measured down from the top of the content. For item 5 of a hero list 291 high,
    // x is 360 and y is 291 - 86 - 97 * 2 = 11.
    return Vec2(i % 2 == 0 ? 0 : kSecondColumnX, contentHeight - kItemTop - row * static_cast<float>(i / 2));
}

// A list item on its frame; without the art, an empty item of the frame's size still takes taps.
ScrollViewItem* listItem(const Vec2& corner) {
    if (ScrollViewItem* item = ScrollViewItem::createScrollViewItemWithFrameName(kItemFrame, corner))
        return item;
    ScrollViewItem* item = ScrollViewItem::create();
    item->setContentSize(kItemSize);
    // The fallback item is placed by its centre, hence the half size added to the lower-left
    // corner.
    item->setPosition(Vec2(corner.x + kItemSize.width / 2, corner.y + kItemSize.height / 2));
    return item;
}

// For launches that cannot go on without the home scene: the miss is logged under the name given
// in what. Code that merely refreshes the power display asks HomeScene::running() itself and stays
// silent.
HomeScene* homeScene(const char* what) {
    HomeScene* home = HomeScene::running();
    if (!home) gLogf(eLogDialog, "FAILED @ [HomeBattleConfigDialog] --- {} outside the home scene", what);
    return home;
}
}  // namespace

// A dialog whose init fails is deleted here and reported as null; otherwise it is returned
// autoreleased.
HomeBattleConfigDialog* HomeBattleConfigDialog::create() {
    auto* d = new HomeBattleConfigDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// The order matters. The frames are loaded before the first sprite, the line-up is read before the
// lists that tick chosen entries, and the slot frames exist before anything is drawn into them by
// index.
bool HomeBattleConfigDialog::init() {
    if (!Dialog::init(kHomeBattleConfigDialogName)) return false;
    loadBattleFrontFrames();
    bg = dialogkit::sprite("frame/frame_002.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);

    // An index into ownHeroes_ is also the index into heroItems_ and heroMarkers_ and the tag of
    // the list item, so this vector must not be reordered while the dialog is open.
    ownHeroes_ = HerosManager::getInstance()->getOwnHeroInfo();
    // A copy taken for drawing. It has to be taken again after each change made through config(),
    // or the ticks and slots would follow an old line-up.
    lineupHeroes_ = config()->getBattleConfigurationInfo().heroes;
    available_ = config()->getNewSoldiersMessage();
    refreshLineupSoldiers();

    const Size s = bg->getContentSize();
    LabelTTF* title = dialogkit::label(txt(kTitleText), kDialogTitleFontSize, kDialogTitleColour);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(Vec2(s.width / 2, 573));
    bg->addChild(title);

    Menu* menu = slotMenu(bg);
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    close->setName("BattleConfigClose");
    menu->addChild(close);
    returnButton_ = Button::createButtonWithFrameName("button/button_normal_038.png",
                                                      "button/button_press_038.png", nullptr, this,
                                                      &HomeBattleConfigDialog::onReturnButton, Vec2(0, 0), 0);
    const Size rs = returnButton_->getContentSize();
    // Placed after creation because the position depends on the button's own size: half the size
    // in from the edges puts it flush in the top left corner.
    returnButton_->setPosition(Vec2(rs.width / 2, s.height - rs.height / 2));
    returnButton_->setName("BattleConfigReturn");
    menu->addChild(returnButton_);

    heroPage_ = Node::create();
    heroPage_->setName("BattleConfigHeroPage");
    // The pages get explicit orders 2 and 1, which keep them above the plates that are added to
    // the background later without one.
    bg->addChild(heroPage_, 2);
    soldierPage_ = Node::create();
    soldierPage_->setName("BattleConfigSoldierPage");
    soldierPage_->setVisible(false);
    bg->addChild(soldierPage_, 1);

    // The Next and Start buttons call the same handler. Each is on its own page, and the handler
    // tells them apart by page_.
    nextButton_ = Button::createButtonWithFrameName("button/button_normal_002.png",
                                                    "button/button_press_002.png", nullptr, this,
                                                    &HomeBattleConfigDialog::onNextButton, Vec2(682, 62), 0);
    nextButton_->setText(txt(kNextText).c_str(), 20, Color3B::WHITE);
    nextButton_->setName("BattleConfigNext");
    slotMenu(heroPage_)->addChild(nextButton_);
    startButton_ = Button::createButtonWithFrameName("button/button_normal_002.png",
                                                     "button/button_press_002.png", nullptr, this,
                                                     &HomeBattleConfigDialog::onNextButton, Vec2(682, 62), 0);
    startButton_->setText(txt(kStartText).c_str(), 20, Color3B::WHITE);
    startButton_->setName("BattleConfigStart");
    slotMenu(soldierPage_)->addChild(startButton_);

    if (Sprite9* listFrame = Sprite9::createWithSprite9FrameName("frame/frame_171.png", Rect())) {
        listFrame->setContentSize(Size(706, 392));
        listFrame->setPosition(Vec2(s.width / 2, 329));
        bg->addChild(listFrame);
    }
    if (Sprite9* slotFrame =
            Sprite9::createWithSprite9FrameName("frame/frame_042.png", Rect(15, 15, 30, 30))) {
        slotFrame->setContentSize(Size(706, 102));
        slotFrame->setPosition(Vec2(s.width / 2, 82));
        bg->addChild(slotFrame);
    }
    // Matches the visibility set above: the hero page is showing and the soldier page is hidden.
    page_ = 1;

    buildHeroList();
    for (int k = 0; k < kHeroSlots; ++k) {
        engine::Sprite* slot = dialogkit::sprite(kSlotFrame);
        slot->setPosition(Vec2(kHeroSlotX0 + kHeroSlotStep * static_cast<float>(k), kSlotY));
        heroPage_->addChild(slot);
        heroSlots_.push_back(slot);
    }
    // The stored line-up may be shorter or longer than the row of slots, so both limits are
    // tested. An id of 0 marks an empty slot.
    for (int k = 0; k < static_cast<int>(lineupHeroes_.size()) && k < kHeroSlots; ++k)
        if (lineupHeroes_[static_cast<std::size_t>(k)].id != 0) createHeroFightInfoByIndex(k);

    buildSoldierList();
    for (int k = 0; k < kSoldierSlots; ++k) {
        engine::Sprite* slot = dialogkit::sprite(kSlotFrame);
        slot->setPosition(Vec2(kSoldierSlotX0 + kSoldierSlotStep * static_cast<float>(k), kSlotY));
        soldierPage_->addChild(slot);
        soldierSlots_.push_back(slot);
    }
    initSoldiersBattleConfigFightData();

    setTouchPriority(kDialogOwnTouchPriority);
    setSwallowsTouches(true);
    return true;
}

// Returns an icon without a parent, with the quality frame centred on the head. The caller has to
// add it to a node; the list, the flight and the fade each use a new one.
engine::Sprite* HomeBattleConfigDialog::heroIcon(const HeroInfo& hero) {
    engine::Sprite* icon = dialogkit::sprite(heroHeadFrame(hero.type).c_str());
    engine::Sprite* quality = dialogkit::sprite(qualityFrame(hero.quality, "normal").c_str());
    const Size is = icon->getContentSize();
    quality->setPosition(Vec2(is.width / 2, is.height / 2));
    icon->addChild(quality);
    setHeroIconInfo(icon, hero.level, hero.quality, nullptr);
    return icon;
}

engine::Sprite* HomeBattleConfigDialog::soldierIcon(const sPrewarSoldiersInfo& soldier, int count) {
    engine::Sprite* icon = dialogkit::sprite(soldier.icon.c_str());
    setSoldierIconInfo(icon, soldier.level, count, nullptr);
    return icon;
}

void HomeBattleConfigDialog::buildHeroList() {
    heroPanel_ = ScrollViewPanel::createScrollViewPanel();
    const int n = static_cast<int>(ownHeroes_.size());
    // Half a row counts as a full one: 5 heroes give ceil(2.5) = 3 rows and a height of 97 * 3 =
    // 291.
    const float h = kHeroRow * std::ceil(static_cast<float>(n) / 2.0f);
    heroView_ = ::ScrollView::createScrollView(kListViewSize, Size(kListViewSize.width, h),
                                               ScrollViewDirection::VERTICAL, this, heroPanel_);
    heroView_->setName("BattleConfigHeroList");
    heroView_->setPosition(kListViewPos);
    heroView_->setTouchEnabled(true);
    heroView_->setTouchPriority(kListTouchPriority);
    heroPage_->addChild(heroView_);
    // The queue that HeroListDialog empties while it presents new heroes. It is only read here, so
    // a hero keeps its mark until that dialog has taken its id.
    const std::vector<long long>& fresh = HerosManager::getInstance()->getNewHeroList();
    for (int i = 0; i < n; ++i) {
        const HeroInfo& hero = *ownHeroes_[static_cast<std::size_t>(i)];
        ScrollViewItem* item = listItem(itemCorner(i, kHeroRow, h));
        // The tag is what a tap brings back, and setFightConfigDataByIndex uses it as the index
        // into ownHeroes_.
        item->setTag(i);
        item->setName("BattleConfigHeroItem");
        item->addTouchDelegate(kListTouchPriority);
        item->addTouchEventListener(this, widgettouch_fn(&HomeBattleConfigDialog::touchScrollViewListItem));
        engine::Sprite* icon = heroIcon(hero);
        const Size is = icon->getContentSize();
        icon->setPosition(Vec2(is.width / 2 + 9, is.height / 2 + 2));
        item->addChild(icon);
        engine::Sprite* marker = dialogkit::sprite(kMarkerFrame);
        marker->setPosition(Vec2(230, 40));
        bool chosen = false;
        // The test for 0 keeps empty slots out of the comparison, so they cannot tick a hero.
        for (const sPrewarHeroInfo& slot : lineupHeroes_)
            chosen = chosen || (slot.id != 0 && slot.id == hero.id);
        marker->setVisible(chosen);
        item->addChild(marker, kMarkerZ);
        heroMarkers_.push_back(marker);
        LabelTTF* name = dialogkit::label(txt(heroNameText(hero.type)), 20, kNameColour);
        name->setPosition(Vec2(140, 60));
        item->addChild(name);
        LabelTTF* caption = dialogkit::label(txt(kFightingText), 20, kCaptionColour);
        caption->setPosition(Vec2(103, 25));
        item->addChild(caption);
        LabelTTF* fighting = dialogkit::label(fmt::format("{}", hero.ability), 20);
        fighting->setPosition(Vec2(170, 25));
        item->addChild(fighting);
        if (std::find(fresh.begin(), fresh.end(), hero.id) != fresh.end()) {
            engine::Sprite* mark = dialogkit::sprite("NEW/000.png");
            mark->setScale(0.75f);
            mark->setAnchorPoint(Vec2(1, 1));
            mark->setPosition(Vec2(item->getContentSize().width, item->getContentSize().height));
            item->addChild(mark);
        }
        heroPanel_->addChild(item);
        heroItems_.push_back(item);
    }
    // Shows the list from its top. Ten heroes need 485, so the offset is 375 - 485 = -110; five
    // need only 291, and the offset of 84 pushes the short list up to the top edge.
    heroView_->setContentOffset(Vec2(0, kListViewSize.height - h));
}

// Follows the pattern of the hero list, with available_, soldierItems_ and soldierMarkers_ sharing
// one index. An entry counts as chosen when its type is in the line-up, because soldiers are
// matched by type and not by an id.
void HomeBattleConfigDialog::buildSoldierList() {
    soldierPanel_ = ScrollViewPanel::createScrollViewPanel();
    const int n = static_cast<int>(available_.size());
    const float h = kSoldierRow * std::ceil(static_cast<float>(n) / 2.0f);
    soldierView_ = ::ScrollView::createScrollView(kListViewSize, Size(kListViewSize.width, h),
                                                  ScrollViewDirection::VERTICAL, this, soldierPanel_);
    soldierView_->setName("BattleConfigSoldierList");
    soldierView_->setPosition(kListViewPos);
    soldierView_->setTouchEnabled(true);
    soldierView_->setTouchPriority(kListTouchPriority);
    soldierPage_->addChild(soldierView_);
    for (int i = 0; i < n; ++i) {
        const sPrewarSoldiersInfo& entry = available_[static_cast<std::size_t>(i)];
        ScrollViewItem* item = listItem(itemCorner(i, kSoldierRow, h));
        item->setTag(i);
        item->setName("BattleConfigSoldierItem");
        item->addTouchDelegate(kListTouchPriority);
        item->addTouchEventListener(this, widgettouch_fn(&HomeBattleConfigDialog::touchScrollViewListItem));
        engine::Sprite* icon = soldierIcon(entry, entry.count);
        const Size is = icon->getContentSize();
        icon->setPosition(Vec2(is.width / 2 + 9, is.width / 2 + 4));
        item->addChild(icon);
        const SoldiersInstituteInfo* row =
            TableSoldiersInstitute::getInstance()->TryGetTableItemByID(entry.type);
        // A soldier type without a table row keeps its place in the list with an empty name, so
        // the indices stay aligned.
        LabelTTF* name = dialogkit::label(row ? txt(row->name) : std::string(), 20, kNameColour);
        name->setPosition(Vec2(140, 60));
        item->addChild(name);
        LabelTTF* caption = dialogkit::label(txt(kFightingText), 20, kCaptionColour);
        caption->setPosition(Vec2(103, 25));
        item->addChild(caption);
        LabelTTF* fighting = dialogkit::label(fmt::format("{}", entry.fighting), 20);
        fighting->setPosition(Vec2(170, 25));
        item->addChild(fighting);
        engine::Sprite* marker = dialogkit::sprite(kMarkerFrame);
        marker->setPosition(Vec2(230, 40));
        bool chosen = false;
        for (const sPrewarSoldiersInfo& e : lineupSoldiers_) chosen = chosen || e.type == entry.type;
        marker->setVisible(chosen);
        item->addChild(marker, kMarkerZ);
        soldierMarkers_.push_back(marker);
        soldierPanel_->addChild(item);
        soldierItems_.push_back(item);
    }
    soldierView_->setContentOffset(Vec2(0, kListViewSize.height - h));
}

// Copies the chosen soldiers again. Slot buttons use positions in this copy as their tags, so the
// slots need a redraw whenever the copy changes.
void HomeBattleConfigDialog::refreshLineupSoldiers() {
    lineupSoldiers_ = config()->getBattleConfigurationInfo().soldiers;
}

// Changes page_ and the visible page together. Taps, Next, Return and saves are read by page_, so
// changing one without the other would apply them to the wrong list.
void HomeBattleConfigDialog::showPage(int page) {
    page_ = page;
    heroPage_->setVisible(page == 1);
    soldierPage_->setVisible(page == 2);
}

void HomeBattleConfigDialog::noticeText(int textId) {
    dialogkit::notice(this, txt(textId));
}

// Handles both lists. The tag carries only an index, and page_ decides later whether it means a
// hero or a soldier. Touch phases other than the end are ignored.
void HomeBattleConfigDialog::touchScrollViewListItem(Ref* sender, widgetTouchType type) {
    if (type != eWidgetTouchEnded) return;
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    setFightConfigDataByIndex(item->getTag());
}

// Sends a temporary icon from the list item to the slot and runs then when it arrives. The icon is
// added to the page, not to the slot, so clearing the slot during the flight does not remove it.
void HomeBattleConfigDialog::flyIcon(engine::Sprite* icon, Node* item, engine::Sprite* slot,
                                     std::function<void()> then) {
    Node* page = slot->getParent();
    // The slot's parent tells which list the item came from, and that list's scroll offset goes
    // into the starting point.
    const float scroll = (page == heroPage_ ? heroView_ : soldierView_)->getContentOffset().y;
    icon->setPosition(page->convertToNodeSpace(item->convertToWorldSpace(Vec2(0, 0))) + kFlyOffset +
                      Vec2(0, scroll));
    page->addChild(icon, kIconZ);
    // The callbacks passed as then use the dialog's plain this. The weak reference lets the flight
    // end without calling them once the dialog is gone.
    WeakRef<HomeBattleConfigDialog> self(this);
    icon->runAction(
        Sequence::create(EaseInOut::create(MoveTo::create(kFlySeconds, slot->getPosition()), 3.0f),
                         CallFunc::create([self, then = std::move(then)] {
                             if (self.get()) then();
                         }),
                         RemoveSelf::create()));
}

void HomeBattleConfigDialog::riseAndFade(engine::Sprite* icon, engine::Sprite* slot) {
    icon->setPosition(slot->getPosition());
    // Added beside the slot frame and not inside it: the callers clear the slot right afterwards,
    // which would otherwise take the fading icon with it.
    slot->getParent()->addChild(icon, kIconZ);
    icon->runAction(
        Sequence::create(Spawn::create(EaseSineOut::create(MoveBy::create(kFlySeconds, Vec2(0, 100))),
                                       FadeOut::create(kFlySeconds)),
                         RemoveSelf::create()));
}

// Applies a tap on a list entry. On the soldier page it adds the entry or shows a refusal. On the
// hero page it places the hero in a free slot, takes out a hero that is already placed, or reports
// a full line-up. An index that is negative or past the list is ignored.
void HomeBattleConfigDialog::setFightConfigDataByIndex(int index) {
    if (index < 0) return;
    if (page_ == 2) {
        if (index >= static_cast<int>(available_.size())) return;
        // The manager decides whether the soldier may join. The screen changes only after it has
        // accepted, so a refusal leaves marker and slots as they were.
        if (!config()->insertBattleSoldiersType(index)) {
            noticeText(kSoldierRefusedText);
            return;
        }
        refreshLineupSoldiers();
        soldierMarkers_[static_cast<std::size_t>(index)]->setVisible(true);
        // The new soldier is expected at the end of the line-up: with three chosen after the
        // insertion, the icon flies to slot 2. If that lies outside the row, the slots are redrawn
        // at once without a flight.
        const int slot = static_cast<int>(lineupSoldiers_.size()) - 1;
        if (slot < 0 || slot >= kSoldierSlots) {
            initSoldiersBattleConfigFightData();
            return;
        }
        const sPrewarSoldiersInfo& entry = available_[static_cast<std::size_t>(index)];
        flyIcon(soldierIcon(entry, entry.count), soldierItems_[static_cast<std::size_t>(index)],
                soldierSlots_[static_cast<std::size_t>(slot)],
                [this] { initSoldiersBattleConfigFightData(); });
        return;
    }
    if (index >= static_cast<int>(ownHeroes_.size())) return;
    HeroInfo* hero = ownHeroes_[static_cast<std::size_t>(index)];
    const std::vector<sPrewarHeroInfo>& slots = config()->getBattleConfigurationInfo().heroes;
    // free is the first empty slot and held the slot that already has this hero. With ids 7, 0, 9
    // a tap on hero 9 gives free = 1 and held = 2.
    int free = -1, held = -1;
    for (int k = 0; k < static_cast<int>(slots.size()) && k < kHeroSlots; ++k) {
        const long long id = slots[static_cast<std::size_t>(k)].id;
        if (id == 0 && free < 0) free = k;
        if (id != 0 && id == hero->id) held = k;
    }
    // A full line-up still allows a hero in it to be tapped out again; only a hero from outside
    // gets the notice.
    if (free < 0) {
        if (held < 0)
            noticeText(kHeroesFullText);
        else
            removeBattleHeroByIndex(held);
        return;
    }
    // The second way to tap a hero out: there is a free slot, but the manager refuses the hero and
    // the search found it already placed.
    if (!config()->insertBattleHeroType(hero->id)) {
        if (held >= 0) removeBattleHeroByIndex(held);
        return;
    }
    lineupHeroes_ = config()->getBattleConfigurationInfo().heroes;
    heroMarkers_[static_cast<std::size_t>(index)]->setVisible(true);
    // Found before the insertion, so the flight relies on the manager filling the first empty
    // slot. On arrival the slot is read again, so a hero taken out during the flight is not drawn
    // into it.
    const int slot = free;
    flyIcon(heroIcon(*hero), heroItems_[static_cast<std::size_t>(index)],
            heroSlots_[static_cast<std::size_t>(slot)], [this, slot] { createHeroFightInfoByIndex(slot); });
    if (HomeScene* home = HomeScene::running()) home->showBattlePower(getAllConfigHeroTempFighting());
}

// Empties a slot on screen and in the line-up. The id and the icon are taken first, since the slot
// no longer identifies its hero after the deletion.
void HomeBattleConfigDialog::removeBattleHeroByIndex(int slot) {
    const std::vector<sPrewarHeroInfo>& slots = config()->getBattleConfigurationInfo().heroes;
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || slot >= kHeroSlots) return;
    const long long id = slots[static_cast<std::size_t>(slot)].id;
    int owned = -1;
    for (int i = 0; i < static_cast<int>(ownHeroes_.size()); ++i)
        if (id != 0 && ownHeroes_[static_cast<std::size_t>(i)]->id == id) owned = i;
    // An empty slot, or one whose hero is not among the owned ones, ends here before anything has
    // changed.
    if (owned < 0) return;
    heroMarkers_[static_cast<std::size_t>(owned)]->setVisible(false);
    engine::Sprite* frame = heroSlots_[static_cast<std::size_t>(slot)];
    riseAndFade(heroIcon(*ownHeroes_[static_cast<std::size_t>(owned)]), frame);
    frame->removeAllChildren();
    config()->deleteBattleHeroType(slot);
    lineupHeroes_ = config()->getBattleConfigurationInfo().heroes;
    // The power shown by the home scene follows every change of the heroes, and the deletion has
    // to come first to be counted.
    if (HomeScene* home = HomeScene::running()) home->showBattlePower(getAllConfigHeroTempFighting());
}

// Draws one hero slot from the manager's current line-up. Without a hero for the slot it returns
// before touching the frame; removeBattleHeroByIndex clears the frame itself.
void HomeBattleConfigDialog::createHeroFightInfoByIndex(int slot) {
    const std::vector<sPrewarHeroInfo>& slots = config()->getBattleConfigurationInfo().heroes;
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || slot >= kHeroSlots) return;
    const long long id = slots[static_cast<std::size_t>(slot)].id;
    HeroInfo* hero = id > 0 ? HerosManager::getInstance()->getHeroInfoById(id) : nullptr;
    if (!hero) return;
    engine::Sprite* frame = heroSlots_[static_cast<std::size_t>(slot)];
    frame->removeAllChildren();
    const Size fs = frame->getContentSize();
    engine::Sprite* icon = dialogkit::sprite(heroHeadFrame(hero->type).c_str());
    icon->setPosition(Vec2(fs.width / 2, fs.height / 2));
    frame->addChild(icon);
    // The quality frame doubles as the button and lies over the head icon. Its tag is the slot
    // number, which onFightHeroOrSoldierButton hands to removeBattleHeroByIndex.
    Button* button = Button::createButtonWithFrameName(
        qualityFrame(hero->quality, "normal").c_str(), qualityFrame(hero->quality, "press").c_str(), nullptr,
        this, &HomeBattleConfigDialog::onFightHeroOrSoldierButton, Vec2(fs.width / 2, fs.height / 2), slot);
    button->setSound(kIconClickSound);
    button->setName("BattleConfigHeroSlot");
    slotMenu(frame)->addChild(button);
    setHeroIconInfo(icon, hero->level, hero->quality, nullptr);
}

// Redraws the whole soldier row instead of one slot, because each button's tag is its position in
// the line-up and taking one soldier out can shift those behind it. The copy is refreshed in the
// same call, so tags and entries agree.
void HomeBattleConfigDialog::initSoldiersBattleConfigFightData() {
    for (engine::Sprite* slot : soldierSlots_) slot->removeAllChildren();
    refreshLineupSoldiers();
    for (int k = 0; k < static_cast<int>(lineupSoldiers_.size()) && k < kSoldierSlots; ++k) {
        const sPrewarSoldiersInfo& entry = lineupSoldiers_[static_cast<std::size_t>(k)];
        engine::Sprite* frame = soldierSlots_[static_cast<std::size_t>(k)];
        const Size fs = frame->getContentSize();
        // Both states use the same icon, so pressing the button does not change its picture.
        Button* button = Button::createButtonWithFrameName(
            entry.icon.c_str(), entry.icon.c_str(), nullptr, this,
            &HomeBattleConfigDialog::onFightHeroOrSoldierButton, Vec2(fs.width / 2, fs.height / 2), k);
        button->setSound(kIconClickSound);
        button->setName("BattleConfigSoldierSlot");
        slotMenu(frame)->addChild(button);
        const Size bs = button->getContentSize();
        LabelTTF* level = dialogkit::label(fmt::format("Lv.{}", entry.level), 16, kLevelColour);
        level->setAnchorPoint(Vec2(0, 0));
        level->setPosition(Vec2(2, bs.height - 24));
        button->addChild(level);
        engine::Sprite* plate = dialogkit::sprite("frame/frame_158.png");
        plate->setAnchorPoint(Vec2(1, 0));
        plate->setPosition(Vec2(bs.width, 0));
        button->addChild(plate);
        LabelTTF* count = dialogkit::label(fmt::format("{}", entry.count), 18);
        count->setPosition(Vec2(73, 10));
        button->addChild(count);
    }
}

// Takes a tapped slot out of the line-up. The tag is a hero slot on page 1 and a position in
// lineupSoldiers_ on page 2.
void HomeBattleConfigDialog::onFightHeroOrSoldierButton(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    if (page_ == 1) {
        removeBattleHeroByIndex(tag);
        return;
    }
    if (tag < 0 || tag >= static_cast<int>(lineupSoldiers_.size())) return;
    // The slot knows only its place in the line-up, while the marker belongs to the full list, so
    // the type links the two.
    const int type = lineupSoldiers_[static_cast<std::size_t>(tag)].type;
    int found = -1;
    for (int i = 0; i < static_cast<int>(available_.size()); ++i)
        if (available_[static_cast<std::size_t>(i)].type == type) found = i;
    if (found < 0) return;
    // If the manager refuses, marker and slots stay as they are.
    if (!config()->deleteBattleSoldiersType(type)) return;
    const sPrewarSoldiersInfo& entry = available_[static_cast<std::size_t>(found)];
    // Must come before the redraw below; the slot's position is still that of the soldier being
    // taken out.
    riseAndFade(soldierIcon(entry, entry.count), soldierSlots_[static_cast<std::size_t>(tag)]);
    soldierMarkers_[static_cast<std::size_t>(found)]->setVisible(false);
    initSoldiersBattleConfigFightData();
}

int HomeBattleConfigDialog::getAllConfigHeroTempFighting() {
    HerosManager* heroes = HerosManager::getInstance();
    // Attributes are counted before the sum, so that the total reflects the line-up as it is now.
    heroes->countAttriValue();
    return heroes->countAllConfigHeroFighting();
}

// Moves on from either page. On the soldier page it saves at once; on the hero page it first
// judges how many slots are filled.
void HomeBattleConfigDialog::onNextButton(Ref*) {
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    if (page_ == 2) {
        pending_ = eConfigActionNext;
        saveHeroAndSoldierBattleConfig();
        return;
    }
    int filled = 0;
    for (const sPrewarHeroInfo& h : config()->getBattleConfigurationInfo().heroes)
        filled += h.id != 0 ? 1 : 0;
    // The min keeps the number of empty slots from going negative if the stored line-up is longer
    // than the row.
    const int empty = kHeroSlots - std::min(filled, kHeroSlots);
    if (empty == kHeroSlots) {
        noticeText(kNoHeroText);
        return;
    }
    // Asking makes sense only if the player could add someone. With 3 owned heroes and 1 placed it
    // saves at once; with 5 owned and a slot still empty it falls through to the question below.
    if (empty == 0 || ownHeroes_.size() < 4) {
        pending_ = eConfigActionNext;
        saveHeroAndSoldierBattleConfig();
        return;
    }
    InfoBoxManager::getInstance()->showInfoBoxEx(txt(kConfirmText), txt(kConfirmTitle), this,
                                                 ASK_TYPE_BATTLE_CONFIG_NEXT, true, -1, true, eFinancesRune);
}

void HomeBattleConfigDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The running scene hears of every answer first. The dialog then acts only on OK to its own
    // question, which the ask type identifies.
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk || getAskType() != ASK_TYPE_BATTLE_CONFIG_NEXT) return;
    pending_ = eConfigActionNext;
    saveHeroAndSoldierBattleConfig();
}

void HomeBattleConfigDialog::onReturnButton(Ref*) {
    // pending_ has to be set before the save, because the reply is carried out according to it.
    // Until then the page does not change.
    pending_ = eConfigActionReturn;
    saveHeroAndSoldierBattleConfig();
}

// Does not close by itself: the line-up is saved first, and the dialog closes when a successful
// reply arrives.
void HomeBattleConfigDialog::onCloseButton(Ref*) {
    pending_ = eConfigActionClose;
    saveHeroAndSoldierBattleConfig();
}

// Sends only the page on screen, so the soldiers are saved by their own Next, Return or Close. The
// hero array is positional, while the soldier array is a plain list of types.
void HomeBattleConfigDialog::saveHeroAndSoldierBattleConfig() {
    sBattleConfigurationInfo info;
    config()->getBattleInfo(info);
    Json::Value request(Json::objectValue);
    Json::Value setting(Json::arrayValue);
    if (page_ == 1) {
        // Always one id per slot, 0 for an empty one, whatever the stored line-up holds.
        for (int k = 0; k < kHeroSlots; ++k)
            setting.append(Json::Int64(
                k < static_cast<int>(info.heroes.size()) ? info.heroes[static_cast<std::size_t>(k)].id : 0));
        request["cmd"] = CMD_SAVE_HERO_CONFIG;
    } else {
        for (const sPrewarSoldiersInfo& s : info.soldiers)
            if (s.type >= 0) setting.append(s.type);
        request["cmd"] = CMD_SAVE_SOLDIER_CONFIG;
    }
    request["setting"] = setting;
    ZQSocketManager* net = ZQSocketManager::getInstance();
    // The request already contains its cmd field, so it is passed as a whole and not built with
    // AddCmd and AddParam as elsewhere in this class.
    net->SetParams(request);
    net->SendCommand(this, &HomeBattleConfigDialog::responseEventForCloseBt, false);
}

// Sends the requests that start the battle for the current mode. Replies for levels and bosses go
// to the home scene, so nothing is sent if that scene is not running.
void HomeBattleConfigDialog::launch() {
    HomeScene* home = homeScene("the battle launch");
    if (!home) return;
    ZQSocketManager* net = ZQSocketManager::getInstance();
    GlobleManager* globle = GlobleManager::getInstance();
    switch (mode_) {
        case ePveBattleConfig:
            globle->setBattleType(ePveBattleType);
            net->AddCmd(CMD_MINE_GROUP_SUPPORT_INFO)->AddParam("id", 0);
            net->SendCommand(home, &HomeScene::responseEvent_Battle_PVE, false);
            net->AddCmd(CMD_GET_FIGHT_CONFIGURATION)->AddParam("id", 0);
            net->SendCommand(home, &HomeScene::responseEvent_Battle_PVE, false);
            break;
        case eWorldBossBattleConfig: {
            WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
            // The boss may have gone since the dialog was opened. Its id is needed for the
            // request, so this case ends with a log line.
            if (!boss) {
                gLogf(eLogDialog,
                      "FAILED @ [HomeBattleConfigDialog] --- boss launch without a current world boss");
                break;
            }
            net->AddCmd(CMD_WORLD_BOSS_ATTACK)->AddParam("bid", boss->id);
            net->SendCommand(home, &HomeScene::responseEvent_Battle_BOSS, false);
            break;
        }
        case ePvpBattleConfig:
            globle->setBattleType(ePvpBattleType);
            gLogf(eLogDialog, "start Attack");
            net->AddCmd(CMD_PVP_START)->AddParam("id", config()->getRivalDetail().id);
            // The raid's first reply comes back to this dialog, because onPvpStart has to check
            // the rival's state before the home scene takes over.
            net->SendCommand(this, &HomeBattleConfigDialog::responseEventForCloseBt, false);
            break;
        default:
            gLogf(eLogDialog, "FAILED @ [HomeBattleConfigDialog] --- start in mode {} launches nothing",
                  mode_);
            break;
    }
}

// Decides whether the raid may start. An online value of 0 shows the offline text, 1 goes on to
// the status, and other values do nothing. Only status 0 goes through to the launch.
void HomeBattleConfigDialog::onPvpStart(const Json::Value& reply) {
    using namespace JsonAccess;
    const int online = getInt(reply, "online");
    const int status = getInt(reply, "status");
    if (online == 0) {
        InfoBoxManager::getInstance()->showInfoBox(txt(kRivalOffline), txt(kRivalTitle));
        return;
    }
    if (online != 1) return;
    // Indexed by status, and the texts are not in numerical order: status 2 shows text 657 and
    // status 3 shows 656. Entry 0 only fills the place, since status 0 shows no message.
    static constexpr int kStatusText[] = {0, 655, 657, 656};
    if (status >= 1 && status <= 3) {
        InfoBoxManager::getInstance()->showInfoBox(txt(kStatusText[status]), txt(kRivalTitle));
        return;
    }
    if (status != 0) return;
    HomeScene* home = homeScene("the raid launch");
    if (!home) return;
    GlobleManager::getInstance()->setBattleType(ePvpBattleType);
    config()->setFindRivalCDRollBackTime(-1);
    ZQSocketManager* net = ZQSocketManager::getInstance();
    // Support information is requested twice, with id 0 and then with the rival's id, before the
    // fight configuration. All three replies go to the same handler of the home scene.
    net->AddCmd(CMD_MINE_GROUP_SUPPORT_INFO)->AddParam("id", 0);
    net->SendCommand(home, &HomeScene::responseEvent_Battle_PVP, false);
    net->AddCmd(CMD_MINE_GROUP_SUPPORT_INFO)->AddParam("id", config()->getRivalDetail().id);
    net->SendCommand(home, &HomeScene::responseEvent_Battle_PVP, false);
    net->AddCmd(CMD_GET_FIGHT_CONFIGURATION)->AddParam("id", 0);
    net->SendCommand(home, &HomeScene::responseEvent_Battle_PVP, false);
}

// Receives the replies to both saves and to the raid start. A result other than 0 stops here, so
// the dialog stays open on the same page and the player can try again.
void HomeBattleConfigDialog::responseEventForCloseBt(int cmd, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "result") != 0) return;
    // Closing this dialog or showing another one below may drop the last outside reference, so
    // this one keeps the object alive until the method returns.
    RefPtr<HomeBattleConfigDialog> keep(this);
    HerosManager* heroes = HerosManager::getInstance();
    heroes->countAttriValue();
    // The stored fight value is brought up to date with each successful reply, before the command
    // is looked at.
    FinancesManager::getInstance()->setFightValue(heroes->countAllConfigHeroFighting());
    if (cmd == CMD_PVP_START) {
        onPvpStart(reply);
        return;
    }
    if (cmd != CMD_SAVE_HERO_CONFIG && cmd != CMD_SAVE_SOLDIER_CONFIG) return;
    ++answeredSaves_;
    Scene* scene = getOwner();
    switch (pending_) {
        case eConfigActionNext:
            EventManager::getInstance()->onEvent(EVENT_TYPE_REQ_HERO_CONFIG);
            // A saved hero page leads to the soldiers, and a saved soldier page starts the battle.
            if (page_ == 1)
                showPage(2);
            else
                launch();
            break;
        case eConfigActionClose:
            if (mode_ == eWorldBossBattleConfig) {
                if (scene) scene->showDialog(kWorldBossNameDialog);
            } else {
                // Calls the base version by name. This class's own onCloseButton would send
                // another save, and its reply would lead back here.
                Dialog::onCloseButton(this);
            }
            break;
        case eConfigActionReturn:
            // From the soldiers, Return goes back one page. Only from the heroes does it leave for
            // the dialog that belongs to the mode.
            if (page_ == 2) {
                showPage(1);
                break;
            }
            if (!scene) break;
            if (mode_ == ePveBattleConfig) {
                scene->showDialog(kPVEInfoDialogName);
                HomeBattleLaunch::refreshLevelDialog(scene->getDialogByName(kPVEInfoDialogName));
            } else if (mode_ == eWorldBossBattleConfig) {
                scene->showDialog(kWorldBossNameDialog);
            } else if (mode_ == ePvpBattleConfig) {
                // The rival dialog rebuilds its content from the saved line-up before it is shown,
                // while the level dialog above is refreshed after showDialog.
                if (auto* rival = dynamic_cast<HomePvpBattleConfigDialog*>(
                        scene->getDialogByName(kHomePvpBattleConfigDialogName)))
                    rival->initPvpBattleConfigUi();
                scene->showDialog(kHomePvpBattleConfigDialogName);
            }
            break;
        default:
            break;
    }
}

// Finds a list item or one of the two page buttons for a position code. It returns true whenever
// the widget exists, without checking that its page is visible, so the caller has to know which
// page is open.
bool HomeBattleConfigDialog::getButtonRect(int posType, Rect& out, int n) const {
    out = Rect();
    const Node* node = nullptr;
    if (posType == kPosHeroList && n >= 0 && n < static_cast<int>(heroItems_.size()))
        node = heroItems_[static_cast<std::size_t>(n)];
    else if (posType == kPosSoldierList && n >= 0 && n < static_cast<int>(soldierItems_.size()))
        node = soldierItems_[static_cast<std::size_t>(n)];
    else if (posType == kPosDialogButton && n == kButStart)
        node = startButton_;
    else if (posType == kPosDialogButton && n == kButNext)
        node = nextButton_;
    if (!node) return false;
    out = TeachManager::getNodeWorldRect(node);
    return true;
}

// Each list is switched separately and only if it has been built; other position codes change
// nothing.
void HomeBattleConfigDialog::setScrollviewEnable(int posType, bool enabled) {
    if (posType == kPosHeroList && heroView_) heroView_->setTouchEnabled(enabled);
    if (posType == kPosSoldierList && soldierView_) soldierView_->setTouchEnabled(enabled);
}

void HomeBattleConfigDialog::onEnter() {
    Dialog::onEnter();
}

void HomeBattleConfigDialog::onExit() {
    Dialog::onExit();
}

void loadBattleFrontFrames() {
    dialogkit::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The list item's frame stands for the whole sheet, so the sheet is loaded only when that
    // frame is missing from the cache.
    if (!cache->getSpriteFrameByName(kItemFrame)) cache->addSpriteFramesWithFile("newBattleFronts.plist");
}

// Ties each dialog name to a factory. The written return type Dialog* gives both factories the
// same signature although they create different classes.
void registerBattleFrontDialogs() {
    Scene::registerDialog(kHomeBattleConfigDialogName,
                          []() -> Dialog* { return HomeBattleConfigDialog::create(); });
    Scene::registerDialog(kHomePvpBattleConfigDialogName,
                          []() -> Dialog* { return HomePvpBattleConfigDialog::create(); });
}
