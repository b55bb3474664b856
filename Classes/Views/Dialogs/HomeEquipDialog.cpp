/*
 * Shows the equipment of one hero place at a time and lets the player buy, upgrade, put on and
 * take off items. The page picks the hero place and the kind picks the tab; setShowHero rebuilds
 * the whole view for a page, while setEquipList rebuilds just the cards. Cards and shown items are
 * two parallel lists, and the tags on buttons and icons are indexes into both. A tap sends a
 * command with the item's id, and the item changes when responseEvent gets the answer. The reply
 * handlers then update the item and the managers first, and the cards, worn slots, totals and
 * resource numbers after that.
 */
#include "Views/Dialogs/HomeEquipDialog.h"

#include <fmt/format.h>

#include "Logic/Battle/BattleTypes.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/HeroDetailTable.h"
#include "Tables/TableEquipAttribute.h"
#include "Tables/TableEquipDetails.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HeroScreens.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "platform/Analytics.h"

using namespace engine;
using namespace JsonAccess;

namespace {

constexpr const char* kAtlas = "newEquipDialog.plist";
// Has two more uses besides the card background: init tests for this frame to see whether the
// atlas is loaded, and buildLayout measures it to get the card size.
constexpr const char* kCardFrame = "frame/frame_133.png";
constexpr const char* kTabNormal = "button/button_normal_043.png";
constexpr const char* kTabPress = "button/button_press_043.png";
const Color3B kBrown(102, 46, 34);
const Color3B kTabText(97, 138, 38);
const Color3B kParamColour(255, 200, 72);
const Color3B kGrey(185, 185, 185);
constexpr int kFactoryNameText = 1138;

std::string text(int id) {
    return dialogkit::text(id);
}

LabelTTF* addLabel(Node* parent, const std::string& s, float size, const Vec2& p,
                   const Color3B& colour = Color3B::WHITE, const Vec2& anchor = Vec2(0.5f, 0.5f)) {
    LabelTTF* l = dialogkit::label(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    parent->addChild(l);
    return l;
}

// Works from the unscaled content width, so repeated calls do not add up: a sprite 64 wide asked
// for 32 gets scale 0.5 each time. A sprite without a frame has width 0 and keeps its scale, which
// avoids a division by zero.
void scaleToWidth(engine::Sprite* s, float w) {
    const float cw = s->getContentSize().width;
    if (cw > 0) s->setScale(w / cw);
}

// Logs a missing row, unlike iconOf below, which stays silent. Callers must handle null: buildCard
// falls back to an empty icon, and the tap handlers send nothing.
const EquipAttribute* attributeRow(const EquipInfo* item) {
    const EquipAttribute* row = TableEquipAttribute::getInstance()->getTableItem(item->index);
    if (!row) gLogf(eLogDialog, "FAILED @ [HomeEquipDialog] --- no equipment look row {}", item->index);
    return row;
}

// An empty string means the item has no row; setShowEquiped takes it as a sign to leave the slot
// hidden.
std::string iconOf(int index) {
    const EquipAttribute* row = TableEquipAttribute::getInstance()->getTableItem(index);
    return row ? row->icon : std::string();
}

// The unlock type picks the sentence and unlockReq fills it in. For type 1 the requirement is
// itself an offset into the text table, so a requirement of 2 reads text 800. An unknown type
// gives an empty string.
std::string unlockText(const EquipInfo& item) {
    LanguageManager* lang = LanguageManager::getInstance();
    switch (item.unlockType) {
        case 0:
            return lang->getStrByIDFormatted(1183, {lang->getStrByID(kFactoryNameText), item.unlockReq});
        case 1:
            return lang->getStrByIDFormatted(1184, {lang->getStrByID(798 + item.unlockReq)});
        case 2:
            return lang->getStrByIDFormatted(1185, {item.unlockReq});
        case 3:
            return lang->getStrByID(1251);
        default:
            return "";
    }
}

// The rows of one table row that are above 0, in the card's order; fractions as percentages.
std::vector<ParamItem> detailRows(const EquipDetailsInfo& d) {
    // A card has room for the first two rows, so the order of the calls below decides what the
    // player sees. An item with hp, atk and def above 0 shows hp and atk, and def is left out.
    std::vector<ParamItem> rows;
    // Every row fills either whole or fraction and leaves the other at 0. The code that prints a
    // row tests whole against 0 to choose the format, so a row must not carry both.
    auto whole = [&](int id, int v) {
        if (v > 0) rows.push_back({id, v, 0.0f});
    };
    // Table fractions become percentages here: 0.05 is stored as 5 and printed as 5.00%.
    auto frac = [&](int id, float v) {
        if (v > 0) rows.push_back({id, 0, v * 100.0f});
    };
    whole(446, d.hp);
    whole(445, d.atk);
    whole(1226, d.def);
    whole(1227, d.magicResist);
    whole(1229, d.abilityPower);
    frac(1230, d.criticalChance);
    frac(1231, d.lifeSteal);
    frac(1232, d.spellVamp);
    whole(1233, d.armorPenetration);
    whole(1234, d.magicPenetration);
    frac(1235, d.attackSpeed);
    frac(1236, d.percentDamage);
    frac(1237, d.cdReduction);
    return rows;
}

// The price type is the index into both name lists, so their order must match it. A type outside 0
// to 2 gives null, and the caller then reports the count event but no purchase.
const char* analyticsName(bool upgrade, int priceType) {
    static const char* const buy[] = {"装备购买消耗黄金（折算成符石）", "装备购买消耗水晶（折算成符石）",
                                      "装备购买消耗魔晶（折算成符石）"};
    static const char* const up[] = {"装备升级消耗黄金（折算成符石）", "装备升级消耗水晶（折算成符石）",
                                     "装备升级消耗魔晶（折算成符石）"};
    if (priceType < 0 || priceType > 2) return nullptr;
    return upgrade ? up[priceType] : buy[priceType];
}

// Reports to analytics just for users on the outer net. The price is converted with gToRune so
// that the currencies can be compared, and the purchase is followed at once by a use of the same
// item. Callers pass the price that was paid, so they must read it before the item moves on to its
// next level.
void purchaseAnalytics(bool upgrade, int priceType, int price) {
    if (!UserManager::getInstance()->isOuterNet()) return;
    if (upgrade)
        TDCCTalkingDataGA::onEvent("装备升级", {{"装备升级次数", "1"}});
    else
        TDCCTalkingDataGA::onEvent("装备购买", {{"装备购买次数", "1"}});
    if (const char* name = analyticsName(upgrade, priceType)) {
        TDCCItem::onPurchase(name, 1, gToRune(priceType, price));
        TDCCItem::onUse(name, 1);
    }
}

}  // namespace

// Construction is in two steps because init can fail; the half-built object is then deleted and
// null is returned. On success the dialog is autoreleased, so a caller that keeps it must add it
// to a parent or retain it.
HomeEquipDialog* HomeEquipDialog::create() {
    auto* d = new HomeEquipDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// Frees what the node tree does not own: the card records made with new, and the extra reference
// to the marker taken in buildLayout. The marker is tested because init can fail before
// buildLayout has made it.
HomeEquipDialog::~HomeEquipDialog() {
    freeEquipShowUI();
    if (marker) marker->release();
}

// The order matters. Frames are loaded before buildLayout makes sprites from them, and buildLayout
// makes the labels, lists and marker that updateResNum and setShowHero write to without testing
// them.
bool HomeEquipDialog::init() {
    if (!Dialog::init(kHomeEquipDialogName)) return false;
    heroscreens::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // The frame cache is shared, so the atlas is read just when its card frame is not there yet.
    if (!cache->getSpriteFrameByName(kCardFrame)) cache->addSpriteFramesWithFile(kAtlas);
    buildLayout();
    HerosManager::getInstance()->countConfigHeroAttriValue();
    updateResNum();
    setShowHero();
    // These two sprites are reused for the dress and undress animations. They are children of the
    // frame, so their positions are in frame coordinates, and the order of 10 draws them above the
    // cards and slots they fly over.
    for (engine::Sprite** s : {&dressSprite, &undressSprite}) {
        *s = engine::Sprite::create();
        (*s)->setVisible(false);
        frame->addChild(*s, 10);
    }
    return true;
}

// Makes the fixed nodes once; later methods change their contents and do not make them again.
// Positions are relative to the frame, and among siblings of equal order the one added later is
// drawn on top, which is why plates are added before the things that lie on them.
void HomeEquipDialog::buildLayout() {
    frame = dialogkit::sprite("frame/frame_001.png");
    frame->setPosition(VisibleRect::center());
    addChild(frame);
    bg = frame;
    const Size s = frame->getContentSize();
    const float w = s.width, h = s.height;
    addLabel(frame, text(kFactoryNameText), kDialogTitleFontSize, Vec2(w / 2, h * 0.965f),
             kDialogTitleColour);
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(w - 30, h - 28), 0);
    close->setName("EquipClose");
    Menu* closeMenu = Menu::create(close);
    closeMenu->setPosition(Vec2(0, 0));
    closeMenu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(closeMenu);
    resourceLabels = heroscreens::addResourceBoxes(frame, w);

    // Added before the name label and long before the hero figure, so both are drawn in front of
    // this plate.
    frame->addChild([] {
        engine::Sprite* plate = dialogkit::sprite("frame/frame_159.png");
        plate->setPosition(Vec2(160, 520));
        return plate;
    }());
    heroNameLabel = addLabel(frame, "hero", 20, Vec2(160, 680), kBrown);
    heroNameLabel->setName("EquipHeroName");
    // The slots stand at x 70, 160 and 250. The index k is also the equipment type that
    // setShowEquiped looks up for the slot.
    for (int k = 0; k < 3; ++k) {
        const Vec2 p(70.0f + 90.0f * static_cast<float>(k), 300);
        engine::Sprite* slot = dialogkit::sprite("frame/frame_142.png");
        slot->setPosition(p);
        frame->addChild(slot);
        slotIcons[k] = engine::Sprite::create();
        slotIcons[k]->setPosition(p);
        slotIcons[k]->setName(fmt::format("EquipSlot{}", k));
        frame->addChild(slotIcons[k]);
    }
    noHeroLabel = addLabel(frame, text(555), 20, Vec2(160, 500));
    noHeroLabel->setName("EquipNoHero");

    // The visible area holds two columns and three rows with gaps of 10, and the last gap of each
    // direction is taken off. A card of 320 by 150 would give a view of 650 by 470. Measuring the
    // frame keeps the layout right when the artwork changes size.
    cardSize = dialogkit::sprite(kCardFrame)->getContentSize();
    const Size view((cardSize.width + 10) * 2 - 10, (cardSize.height + 10) * 3 - 10);
    // The plate is decoration; if its frame is missing the list is still built without it.
    if (Scale9Sprite* plate = Scale9Sprite::createWithSpriteFrameName("frame/frame_171.png")) {
        plate->setContentSize(Size(view.width + 20, view.height + 20));
        plate->setPosition(Vec2(310 + view.width / 2, 100 + view.height / 2));
        frame->addChild(plate);
    }
    itemPanel = ScrollViewPanel::createScrollViewPanel();
    itemList = ::ScrollView::createScrollView(view, view, ScrollViewDirection::VERTICAL, this, itemPanel);
    itemList->setName("EquipList");
    itemList->setPosition(Vec2(310, 100));
    frame->addChild(itemList);

    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu);
    // The tab's tag k becomes kind and is cast to EquipType in setEquipList, so the tab order must
    // follow the values of that enum.
    const int tabTexts[3] = {552, 553, 1260};
    for (int k = 0; k < 3; ++k) {
        kindTabs[k] = Button::createButtonWithFrameName(
            kTabNormal, kTabPress, nullptr, this, &HomeEquipDialog::onButtonEquipPage,
            Vec2(400.0f + 180.0f * static_cast<float>(k), 650), k);
        kindTabs[k]->setText(text(tabTexts[k]).c_str(), 20, kTabText);
        kindTabs[k]->setName(fmt::format("EquipKind{}", k));
        menu->addChild(kindTabs[k]);
    }
    // The tags tell the two arrows apart in onButtonHeroPage: 0 goes one page back, 1 goes one
    // page on. This one starts hidden, as it also is whenever that method reaches page 0.
    prevButton = Button::createButtonWithFrameName("button/button_normal_084.png",
                                                   "button/button_press_084.png", nullptr, this,
                                                   &HomeEquipDialog::onButtonHeroPage, Vec2(50, 500), 0);
    prevButton->setName("EquipPagePrev");
    prevButton->setScaleX(-1);  // the same arrow, pointing the other way
    prevButton->setVisible(false);
    menu->addChild(prevButton);
    nextButton = Button::createButtonWithFrameName("button/button_normal_084.png",
                                                   "button/button_press_084.png", nullptr, this,
                                                   &HomeEquipDialog::onButtonHeroPage, Vec2(280, 500), 1);
    nextButton->setName("EquipPageNext");
    menu->addChild(nextButton);

    // One marker serves all cards and is moved to the card of the worn item. It spends time
    // without a parent, so the extra retain keeps it alive between two cards; the destructor gives
    // that reference back.
    marker = dialogkit::sprite("frame/frame_134.png");
    marker->setPosition(Vec2(58, 90));
    marker->setName("EquipWornMarker");
    marker->retain();

    const Size attri(265, 160);
    if (Scale9Sprite* plate = Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png")) {
        plate->setContentSize(Size(attri.width + 6, attri.height + 10));
        plate->setPosition(Vec2(30 + attri.width / 2, 80 + attri.height / 2));
        frame->addChild(plate);
    }
    // This list starts empty. updateInfo clears and refills the panel each time the totals change.
    attriPanel = ScrollViewPanel::createScrollViewPanel();
    attriList = ::ScrollView::createScrollView(attri, attri, ScrollViewDirection::VERTICAL, this, attriPanel);
    attriList->setName("EquipAttributes");
    attriList->setPosition(Vec2(30, 80));
    frame->addChild(attriList);

    engine::Sprite* fightPlate = dialogkit::sprite("frame/frame_160.png");
    fightPlate->setAnchorPoint(Vec2(1, 0.5f));
    fightPlate->setPosition(Vec2(150, 630));
    frame->addChild(fightPlate);
    // If the font file cannot be loaded, a label without a font stands in, so the calls below and
    // in updateInfo still have an object to work on.
    fightLabel = LabelBMFont::create("0", "Battle_Number.fnt");
    if (!fightLabel) fightLabel = LabelBMFont::create();
    fightLabel->setAnchorPoint(Vec2(0, 0.5f));
    fightLabel->setScale(0.7f);
    fightLabel->setPosition(Vec2(150, 628));
    fightLabel->setName("EquipFighting");
    frame->addChild(fightLabel);
}

// Null is a normal result here: the page may lie outside the configured places, or the place may
// have no hero, which an id of 0 or less means. The range is tested on the signed value, because a
// negative page cast to size_t would become a huge index.
HeroInfo* HomeEquipDialog::pageHero() const {
    const auto& places = BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().heroes;
    if (page < 0 || page >= static_cast<int>(places.size())) return nullptr;
    const long long id = places[static_cast<std::size_t>(page)].id;
    return id > 0 ? HerosManager::getInstance()->getHeroInfoById(id) : nullptr;
}

// Rebuilds everything that depends on the page: the figure, the name, the cards, the worn slots
// and the totals. Set page and kind before calling it. The last three steps run for an empty place
// too, since items belong to the page and not to the hero.
void HomeEquipDialog::setShowHero() {
    HeroInfo* hero = pageHero();
    heroNameLabel->setString("");
    // The dialog holds this pointer without a reference of its own, so it is set to null as soon
    // as the node is removed. Otherwise a page without a figure would leave it pointing at a freed
    // node.
    if (heroFigure) {
        heroFigure->removeFromParentAndCleanup(true);
        heroFigure = nullptr;
    }
    if (hero) {
        const HeroProperty* look = heroscreens::look(hero->type);
        const std::string name = heroscreens::figureName(look, hero->level);
        if (!name.empty()) {
            // The sheet and the armature data have to be loaded before Armature::create looks the
            // name up. If the armature still cannot be made, the page goes on without a figure.
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(heroscreens::figureSheet(name));
            ResHelper::getInstance()->loadAniResByName(name);
            heroFigure = Armature::create(name);
            if (heroFigure) {
                heroFigure->setName("EquipHeroFigure");
                heroFigure->setPosition(Vec2(160, 360));
                heroFigure->setScale(1.3f);
                heroFigure->getAnimation()->play("Idle");
                frame->addChild(heroFigure);
            } else {
                gLogf(eLogDialog, "FAILED @ [HomeEquipDialog] --- no armature {}", name);
            }
        }
        heroNameLabel->setString(look ? text(look->heroName) : std::string());
    }
    noHeroLabel->setVisible(hero == nullptr);
    setEquipList();
    setShowEquiped();
    updateInfo();
}

// The selected tab uses the pressed picture for its normal state too, so it looks held down for as
// long as its page of items is shown.
void HomeEquipDialog::setSelTagShow() {
    for (int k = 0; k < 3; ++k) {
        if (k == kind) {
            kindTabs[k]->setSpriteWithFrameName(kTabPress, kTabPress, nullptr);
            kindTabs[k]->setTextColor(Color3B::WHITE);
        } else {
            kindTabs[k]->setSpriteWithFrameName(kTabNormal, kTabPress, nullptr);
            kindTabs[k]->setTextColor(kTabText);
        }
    }
}

// Deletes the records, not the nodes they point to, which belong to the item panel. The items
// themselves are not owned here either. Both lists are cleared together so that an index can never
// fit one and not the other.
void HomeEquipDialog::freeEquipShowUI() {
    for (EquipShowUI* ui : cards) delete ui;
    cards.clear();
    shownItems.clear();
}

// Makes the cards anew for the current page and kind. The nodes are removed before their records
// are deleted, and shownItems is filled before the cards are built and refreshed.
void HomeEquipDialog::setEquipList() {
    setSelTagShow();
    // The marker is taken off first and without cleanup, so it does not go down with the old card
    // and can be put on a new one.
    if (marker->getParent()) marker->removeFromParentAndCleanup(false);
    itemPanel->removeAllChildrenWithCleanup(true);
    freeEquipShowUI();
    shownItems = EquipManager::getInstance()->getEquipListByPageAndType(page, static_cast<EquipType>(kind));
    const int n = static_cast<int>(shownItems.size());
    const Size view = itemList->getViewSize();
    // The division rounds up, so 5 items take 3 rows; with cards 150 high that is 3 * 160 - 10 =
    // 470. With no items the result would be -10, which is raised to 0.
    const float contentHeight = std::max(0.0f, static_cast<float>((n + 1) / 2) * (cardSize.height + 10) - 10);
    itemList->setContentSize(Size(view.width, contentHeight));
    // The y axis points up, so this offset brings the top of the content to the top of the view: a
    // view of 470 with content of 630 gives -160. Without it the list would open at its last row.
    itemList->setContentOffset(Vec2(0, view.height - contentHeight));
    ResHelper::getInstance()->loadAniResByName("SkillLevelUP");
    for (int i = 0; i < n; ++i) buildCard(i, shownItems[static_cast<std::size_t>(i)]);
    updateEquipShowUI(-1);
}

// Builds the nodes of one card with filler texts; updateEquipShowUI puts in the real level, values
// and price. Call it for i from 0 upwards, because the record is appended and must land at the
// index that the tags carry.
void HomeEquipDialog::buildCard(int i, EquipInfo* item) {
    const Size view = itemList->getViewSize();
    const float contentHeight = itemList->getContentSize().height;
    // Even indexes go to the left column and odd ones to the right, with rows counted from the
    // top. With cards 320 by 150 and a content height of 470, card 3 is in row 1 at x 330 and y
    // 470 - 160 - 150 = 160.
    const Vec2 corner(i % 2 == 0 ? 0 : view.width - cardSize.width,
                      contentHeight - (cardSize.height + 10) * static_cast<float>(i / 2) - cardSize.height);
    auto* ui = new EquipShowUI;
    cards.push_back(ui);
    ui->item = ScrollViewItem::createScrollViewItemWithFrameName(kCardFrame, corner);
    // An empty item takes the place of a missing frame, so the children below have a parent and
    // the indexes of later cards do not shift.
    if (!ui->item) ui->item = ScrollViewItem::create();
    ui->item->setTag(i);
    ui->item->setName(fmt::format("EquipCard{}", i));
    itemPanel->addChild(ui->item);

    const EquipAttribute* look = attributeRow(item);
    ui->icon = look ? ::Sprite::createSpriteWithFrameName(look->icon.c_str()) : nullptr;
    if (!ui->icon) ui->icon = ::Sprite::create();
    ui->icon->setPosition(Vec2(54, 105));
    const Size is = ui->icon->getContentSize();
    // Width and height are scaled apart, so an icon that is not square is stretched to fill 82 by
    // 82. An empty icon has size 0 and is skipped to avoid dividing by it.
    if (is.width > 0 && is.height > 0) ui->icon->setScale(82 / is.width, 82 / is.height);
    ui->icon->setTag(i);
    ui->icon->setName(fmt::format("EquipIcon{}", i));
    ui->icon->addReleaseEvent(this, &HomeEquipDialog::onSpriteEquip);
    ui->item->addChild(ui->icon);
    // Hidden until onUpgraded plays it. It is a child of the icon, so its position is the middle
    // of the unscaled icon picture and it takes on the icon's scale. The tag lets the end callback
    // find the card again.
    ui->levelUpAni = Armature::create("SkillLevelUP");
    if (ui->levelUpAni) {
        ui->levelUpAni->setPosition(Vec2(is.width / 2, is.height / 2));
        ui->levelUpAni->setVisible(false);
        ui->levelUpAni->setScale(1.5f);
        ui->levelUpAni->setTag(i);
        ui->levelUpAni->getAnimation()->setMovementEventCallFunc(
            this, movement_event_fn(&HomeEquipDialog::aniEquipLvUpCallFunc));
        ui->icon->addChild(ui->levelUpAni);
    }

    // Groups the labels, the price and the button. The icon, the unlock text and the worn marker
    // hang on the card item itself and stay outside this group.
    ui->holder = Node::create();
    ui->item->addChild(ui->holder);
    ui->levelLabel = addLabel(ui->holder, "Lv1", 20, Vec2(16, 135), Color3B::WHITE, Vec2(0, 0.5f));
    addLabel(ui->holder, text(1261), 14, Vec2(145, 136), kBrown);
    addLabel(ui->holder, look ? text(look->name) : std::string(), 14, Vec2(254, 136));
    ui->firstCaption = addLabel(ui->holder, "SX0", 14, Vec2(145, 102), kBrown);
    ui->firstValue = addLabel(ui->holder, "15", 14, Vec2(254, 102));
    ui->secondCaption = addLabel(ui->holder, "SX1", 14, Vec2(145, 67), kBrown);
    ui->secondValue = addLabel(ui->holder, "20", 14, Vec2(254, 67));
    ui->priceIcon = engine::Sprite::create();
    ui->priceIcon->setPosition(Vec2(80, 32));
    ui->holder->addChild(ui->priceIcon);
    ui->pricePlate = dialogkit::sprite("frame/frame_149.png");
    ui->pricePlate->setPosition(Vec2(145, 32));
    ui->holder->addChild(ui->pricePlate);
    ui->priceLabel = addLabel(ui->holder, "100", 16, Vec2(145, 32), Color3B(109, 148, 50));
    ui->priceLabel->setName(fmt::format("EquipPrice{}", i));
    ui->button = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png", this,
        &HomeEquipDialog::onButtonEquip, Vec2(262, 30), i);
    ui->button->setName(fmt::format("EquipButton{}", i));
    Menu* menu = Menu::create(ui->button);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    ui->holder->addChild(menu);
    ui->decoration = engine::Sprite::create();
    ui->holder->addChild(ui->decoration);
    ui->decorationLabel = addLabel(ui->holder, "", 14, Vec2(0, 0));

    // The text is set once here, and updates merely show or hide it. It shares the bottom strip
    // with the price and button, so updateEquipShowUI shows one or the other.
    ui->unlockLabel =
        addLabel(ui->item, unlockText(*item), 16, Vec2(cardSize.width / 2, 30), Color3B(255, 0, 0));
    ui->unlockLabel->setName(fmt::format("EquipUnlock{}", i));
}

// Compares pointers, not ids. Null means the item is not in the list on screen, for example
// because the player changed the page or tab before the reply came; callers then skip the marker
// and the animation.
EquipShowUI* HomeEquipDialog::cardOf(const EquipInfo* item) const {
    for (std::size_t i = 0; i < shownItems.size() && i < cards.size(); ++i)
        if (shownItems[i] == item) return cards[i];
    return nullptr;
}

// Writes the state of the items onto their cards. An id of -1 refreshes them all, and another id
// stops at the first match. An id that is not on screen changes nothing.
void HomeEquipDialog::updateEquipShowUI(long long id) {
    for (std::size_t i = 0; i < shownItems.size() && i < cards.size(); ++i) {
        EquipInfo* item = shownItems[i];
        if (id != -1 && item->id != id) continue;
        EquipShowUI* ui = cards[i];
        // The detail row depends on index and level together, so a new level needs a fresh lookup.
        // The item counts as known just when both its detail row and its look row exist.
        const EquipDetailsInfo* detail =
            TableEquipDetails::getInstance()->TryGetTableItemByID(item->index, item->level);
        const bool known = detail && TableEquipAttribute::getInstance()->getTableItem(item->index);
        ui->holder->setVisible(true);
        ui->levelLabel->setVisible(true);
        ui->levelLabel->setString(fmt::format("Lv.{}", item->level));
        const std::vector<ParamItem> rows = detail ? detailRows(*detail) : std::vector<ParamItem>();
        LabelTTF* captions[2] = {ui->firstCaption, ui->secondCaption};
        LabelTTF* values[2] = {ui->firstValue, ui->secondValue};
        for (std::size_t r = 0; r < 2; ++r) {
            const bool shown = r < rows.size();
            captions[r]->setVisible(shown);
            values[r]->setVisible(shown);
            if (!shown) continue;
            captions[r]->setString(text(rows[r].textId));
            // A whole value of 12 prints as 12; a row with whole at 0 holds a percentage and
            // prints like 5.00%.
            values[r]->setString(rows[r].whole != 0 ? fmt::format("{}", rows[r].whole)
                                                    : fmt::format("{:.2f}%", rows[r].fraction));
        }
        ui->button->setVisible(true);
        ui->button->setEnabled(true);
        ui->priceIcon->setVisible(true);
        ui->priceLabel->setVisible(true);
        ui->unlockLabel->setVisible(false);
        // The price type is first mapped to a resource type, which gives the icon's frame. The
        // scale is set after the frame, since it depends on the new picture's width.
        auto showPrice = [&](int type, int amount) {
            dialogkit::setFrame(ui->priceIcon, HerosManager::getInstance()->getResFrameName(
                                                   HerosManager::getResType(type), 0));
            scaleToWidth(ui->priceIcon, 32);
            ui->priceLabel->setString(fmt::format("{}", amount));
        };
        // Status 1 is an item that can be bought, 2 is owned but not worn, and 3 is worn. Any
        // other value is treated as locked, which replaces the price and button with the unlock
        // text.
        if (item->status == 1) {
            showPrice(item->priceType, item->price);
            ui->button->setText(text(1238).c_str(), 20, Color3B::WHITE);
        } else if (item->status == 2 || item->status == 3) {
            // At the top level there is no next price, so the price is hidden and the button stays
            // visible but disabled.
            if (item->maxLevel) {
                ui->button->setText(text(641).c_str(), 20, kGrey);
                ui->button->setEnabled(false);
                ui->priceIcon->setVisible(false);
                ui->priceLabel->setVisible(false);
            } else {
                showPrice(item->updatePriceType, item->updatePrice);
                ui->button->setText(text(444).c_str(), 20, Color3B::WHITE);
            }
        } else {
            ui->button->setVisible(false);
            ui->priceIcon->setVisible(false);
            ui->priceLabel->setVisible(false);
            ui->unlockLabel->setVisible(true);
        }
        // Has to come after the status branches, because they may have shown the price and enabled
        // the button.
        if (!known) {
            // Without its rows the item has no price to show and nothing to ask for.
            ui->priceIcon->setVisible(false);
            ui->priceLabel->setVisible(false);
            ui->button->setEnabled(false);
        }
        // A node can have one parent at a time, so the marker leaves its old card before it is
        // added here. An item that is no longer worn does not drop the marker in this method;
        // onUndressed and setEquipList do that.
        if (item->status == 3) {
            if (marker->getParent()) marker->removeFromParentAndCleanup(false);
            ui->item->addChild(marker);
        }
        if (id != -1) break;
    }
}

// Shows what is worn on the current page for every kind, whatever tab is open. Each slot is hidden
// first, so an empty slot or an item without an icon leaves no old picture behind.
void HomeEquipDialog::setShowEquiped() {
    for (int k = 0; k < 3; ++k) {
        slotIcons[k]->setVisible(false);
        const EquipInfo* worn =
            EquipManager::getInstance()->getEquipedByPageAndType(page, static_cast<EquipType>(k));
        if (!worn) continue;
        const std::string icon = iconOf(worn->index);
        if (icon.empty()) continue;
        dialogkit::setFrame(slotIcons[k], icon);
        scaleToWidth(slotIcons[k], 70);
        slotIcons[k]->setVisible(true);
    }
}

// Adds up what the worn equipment and the hero give, then shows the fighting value and the
// attribute rows. Run it after the manager has been told of a change in worn items, or the totals
// will be those from before.
void HomeEquipDialog::updateInfo() {
    HeroInfo* hero = pageHero();
    HerosManager::getInstance()->countConfigHeroAttriValue();
    // The array starts without values, so getEquipAttriValue must fill it before the hero's own
    // attributes are added on top.
    float attributes[EquipManager::kAttriCount];
    EquipManager::getInstance()->getEquipAttriValue(page, attributes, fighting);
    double attackSpeed = 0.0;
    if (hero) {
        fighting += hero->ability;
        for (int i = 0; i < EquipManager::kAttriCount; ++i)
            attributes[i] += hero->attributes[static_cast<std::size_t>(i)];
        // The level is checked against 1 to kAniCount before the lookup. Outside that range stats
        // stays null, which is logged, and the attack speed row is left out.
        const HeroDetail* stats =
            hero->level >= 1 && hero->level <= HeroProperty::kAniCount
                ? HerosManager::getInstance()->getHeroDetail(hero->type, hero->quality, hero->level, 0)
                : nullptr;
        if (!stats)
            gLogf(eLogDialog, "FAILED @ [HomeEquipDialog] --- no stat row for hero ({}, {}, {})", hero->type,
                  hero->quality, hero->level);
        // Attack speed is the number of attacks per unit of time, taken from the interval after
        // the bonus. An interval of 1.5 with a bonus of 0.2 becomes 1.2, and 1 / 1.2 is shown as
        // 0.83. A bonus of exactly 1 makes the interval 0, and the test below then prevents the
        // division.
        const double interval = stats ? static_cast<double>(stats->attackInterval) *
                                            (1.0 - static_cast<double>(attributes[eAttriAttackSpeed]))
                                      : 0.0;
        if (interval != 0.0) attackSpeed = 1.0 / interval;
    }
    fightLabel->setString(fmt::format("{}", fighting));
    if (HomeScene* home = HomeScene::running()) home->showBattlePower(fighting);

    paramRows.clear();
    paramTexts.clear();
    // Cuts the sum down to an integer before testing it, so 0.6 gives no row. Unlike the card
    // rows, a negative total is kept.
    auto whole = [&](int id, float v) {
        if (static_cast<int>(v) != 0) paramRows.push_back({id, static_cast<int>(v), 0.0f});
    };
    auto frac = [&](int id, float v) {
        if (v != 0.0f) paramRows.push_back({id, 0, v * 100.0f});
    };
    whole(446, attributes[eAttriHP]);
    whole(445, attributes[eAttriAtk]);
    whole(1226, attributes[eAttriDef]);
    whole(1227, attributes[eAttriMagicResist]);
    whole(1229, attributes[eAttriAbilityPower]);
    frac(1230, attributes[eAttriCriticalChance]);
    frac(1231, attributes[eAttriLifeSteal]);
    frac(1232, attributes[eAttriSpellVamp]);
    whole(1233, attributes[eAttriArmorPenetration]);
    whole(1234, attributes[eAttriMagicPenetration]);
    // This row carries a plain number in the fraction field, not a percentage. The printing loop
    // knows it by its text id and leaves out the percent sign, so the two ids must stay the same.
    if (attackSpeed != 0.0) paramRows.push_back({1228, 0, static_cast<float>(attackSpeed)});
    frac(1236, attributes[eAttriPercentDamage]);
    frac(1237, attributes[eAttriSpeSkillCD]);

    attriPanel->removeAllChildrenWithCleanup(true);
    const Size view = attriList->getViewSize();
    // Rows are 20 high. Nine rows make 180 and, in a view of 160, an offset of -20; three rows
    // make 60 and an offset of 100, which still starts them at the top.
    const float contentHeight = 20.0f * static_cast<float>(paramRows.size());
    attriList->setContentSize(Size(view.width, contentHeight));
    attriList->setContentOffset(Vec2(0, view.height - contentHeight));
    for (std::size_t r = 0; r < paramRows.size(); ++r) {
        const ParamItem& row = paramRows[r];
        std::string value;
        if (row.whole != 0)
            value = fmt::format(":{}", row.whole);
        else if (row.textId == 1228)
            value = fmt::format(": {:.2f}", row.fraction);
        else
            value = fmt::format(": {:.2f}%", row.fraction);
        // This is the middle of row r counted from the top. The caption ends and the value begins
        // at the same x, so the two columns meet in the centre of the list.
        const float y = contentHeight - 20.0f * static_cast<float>(r) - 10.0f;
        addLabel(attriPanel, text(row.textId), 18, Vec2(view.width / 2, y), kParamColour, Vec2(1, 0.5f));
        addLabel(attriPanel, value, 18, Vec2(view.width / 2, y), kParamColour, Vec2(0, 0.5f));
        // Keeps the caption and value just as they were put on screen, in the same order as
        // paramRows.
        paramTexts.emplace_back(text(row.textId), value);
    }
}

// Needs the labels made in buildLayout. The buy and upgrade handlers call it after they have taken
// off the price.
void HomeEquipDialog::updateResNum() {
    heroscreens::showResources(resourceLabels);
}

void HomeEquipDialog::onButtonHeroPage(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    // Both arrows are shown first, and the branch below hides the one that has reached its end.
    // This way an arrow hidden on the last visit comes back without a test of its own.
    prevButton->setVisible(true);
    nextButton->setVisible(true);
    if (button->getTag() == 0) {
        page = std::max(page - 1, 0);
        if (page == 0) prevButton->setVisible(false);
    } else {
        page = std::min(page + 1, kPages - 1);
        if (page == kPages - 1) nextButton->setVisible(false);
    }
    // A new page opens on the first tab; the kind must be reset before setShowHero, which builds
    // the list from it.
    kind = 0;
    setShowHero();
}

void HomeEquipDialog::onButtonEquipPage(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    // Tapping the open tab does nothing, which spares a rebuild and keeps the scroll position.
    // Worn slots and totals do not depend on the tab, so setEquipList is enough below.
    if (!button || button->getTag() == kind) return;
    kind = button->getTag();
    setEquipList();
}

// Sends a buy or an upgrade request for the card whose index is in the tag. Price and status stay
// as they are until the reply arrives. Taps are ignored while the common dialog is open.
void HomeEquipDialog::onButtonEquip(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button) return;
    if (InfoBoxManager::pCommonDialog && InfoBoxManager::pCommonDialog->isVisible()) return;
    // The middle of the button's left edge must lie in the list's visible part.
    const Size bs = button->getContentSize();
    // Both points are taken to world space, since the button and the list have different parents.
    // A card that has been scrolled out still has its button, and this test keeps it from acting
    // outside the list.
    const Vec2 edge = button->convertToWorldSpace(Vec2(0, bs.height / 2));
    const Vec2 origin = itemList->convertToWorldSpace(Vec2(0, 0));
    const Size view = itemList->getViewSize();
    if (!Rect(origin.x, origin.y, view.width, view.height).containsPoint(edge)) return;
    const int tag = button->getTag();
    if (tag < 0 || tag >= static_cast<int>(shownItems.size())) return;
    const EquipInfo* item = shownItems[static_cast<std::size_t>(tag)];
    // Without both table rows the card shows no price, so a request is not sent for it either.
    if (!attributeRow(item) ||
        !TableEquipDetails::getInstance()->TryGetTableItemByID(item->index, item->level)) {
        gLogf(eLogDialog, "FAILED @ [HomeEquipDialog] --- item {} has no table rows; nothing sent", item->id);
        return;
    }
    lastCard = tag;
    ZQSocketManager* net = ZQSocketManager::getInstance();
    // Status 1 buys and the rest upgrades. A locked item does not get here by a tap, because its
    // button is hidden.
    net->AddCmd(item->status == 1 ? CMD_EQUIP_BUY : CMD_EQUIP_UPGRADE)->AddParam("id", item->id);
    net->SendCommand(this, &HomeEquipDialog::responseEvent, false);
}

// A tap on the icon toggles wearing: status 2 asks to put the item on and status 3 to take it off.
// Items that are not owned are ignored.
void HomeEquipDialog::onSpriteEquip(Ref* sender) {
    auto* icon = dynamic_cast<Node*>(sender);
    if (!icon) return;
    const int tag = icon->getTag();
    if (tag < 0 || tag >= static_cast<int>(shownItems.size())) return;
    const EquipInfo* item = shownItems[static_cast<std::size_t>(tag)];
    if (item->status != 2 && item->status != 3) return;
    if (!attributeRow(item) ||
        !TableEquipDetails::getInstance()->TryGetTableItemByID(item->index, item->level)) {
        gLogf(eLogDialog, "FAILED @ [HomeEquipDialog] --- item {} has no table rows; nothing sent", item->id);
        return;
    }
    ZQSocketManager* net = ZQSocketManager::getInstance();
    // Putting on also sends the page, which tells the server the hero place; for taking off the
    // item's id is enough.
    if (item->status == 2)
        net->AddCmd(CMD_EQUIP_DRESS)->AddParam("num", page)->AddParam("id", item->id);
    else
        net->AddCmd(CMD_EQUIP_UNDRESS)->AddParam("id", item->id);
    net->SendCommand(this, &HomeEquipDialog::responseEvent, false);
}

// The item is found by the id in the reply and not by the card that was tapped, since the list may
// have been rebuilt while waiting. A reply without an id gives -1, finds no item and is logged.
void HomeEquipDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (cmd != CMD_EQUIP_BUY && cmd != CMD_EQUIP_DRESS && cmd != CMD_EQUIP_UNDRESS &&
        cmd != CMD_EQUIP_UPGRADE)
        return;
    const long long id = getInt64(reply, "id", -1);
    EquipInfo* item = EquipManager::getInstance()->getEquipInfoById(id);
    if (!item) {
        gLogf(eLogDialog,
              "FAILED @ [HomeEquipDialog] --- reply {} names item {}, which is not listed; ignored", cmd, id);
        return;
    }
    switch (cmd) {
        case CMD_EQUIP_BUY:
            onBought(item);
            return;
        case CMD_EQUIP_DRESS:
            onDressed(item);
            return;
        case CMD_EQUIP_UNDRESS:
            onUndressed(item);
            return;
        // The test at the top lets four commands through, so the default case can only be an
        // upgrade.
        default:
            onUpgraded(item);
            return;
    }
}

// The page an item belongs to, found over all pages (a reply may come after a page change).
static int pageOf(const EquipInfo* item) {
    // Searches just the lists of the item's own type and compares pointers. The result is -1 if no
    // page lists the item.
    for (int p = 0; p < EquipManager::kPageCount; ++p)
        for (const EquipInfo* e : EquipManager::getInstance()->getEquipListByPageAndType(p, item->type))
            if (e == item) return p;
    return -1;
}

void HomeEquipDialog::onBought(EquipInfo* item) {
    purchaseAnalytics(false, item->priceType, item->price);
    // The status has to change before the refresh, so that the card moves on from the buy price to
    // the upgrade price. The buy price is a separate field and can still be deducted afterwards.
    item->status = 2;
    updateEquipShowUI(item->id);
    FinancesManager::getInstance()->setResouceNumEx(HerosManager::getResType(item->priceType), -item->price,
                                                    -1);
    updateResNum();
}

// Moves the worn state from the old item to the new one, in the manager first and on screen after
// that. If the item's page or tab is no longer open, the state and totals still change, but no
// marker moves and no icon flies.
void HomeEquipDialog::onDressed(EquipInfo* item) {
    const int itemPage = pageOf(item);
    EquipManager* equips = EquipManager::getInstance();
    const bool shownPage = itemPage == page;
    // The old item must be read before setEquipedByPageAndType replaces it. It goes back to status
    // 2, so its icon can be tapped to put it on again.
    if (EquipInfo* before = equips->getEquipedByPageAndType(itemPage, item->type); before && before != item) {
        before->status = 2;
        if (shownPage) setAcntionUnDress(slotIcons[item->type]->getPosition(), before->index);
    }
    EquipShowUI* card = shownPage ? cardOf(item) : nullptr;
    if (card && marker->getParent()) marker->removeFromParentAndCleanup(false);
    item->status = 3;
    equips->setEquipedByPageAndType(itemPage, item->type, item);
    // Must run before setAcntionDress, which hides the slot icon until the flying one lands. The
    // other way round the icon would appear in the slot at once.
    setShowEquiped();
    if (card) {
        card->item->addChild(marker);
        const Size is = card->icon->getContentSize();
        // Set before the call below, which reads it to know which slot to hide. The start point is
        // passed in world space and the end point in frame space.
        dressKind = item->type;
        setAcntionDress(card->icon->convertToWorldSpace(Vec2(is.width / 2, is.height / 2)),
                        slotIcons[item->type]->getPosition(), item->index);
    }
    updateInfo();
}

void HomeEquipDialog::onUndressed(EquipInfo* item) {
    const int itemPage = pageOf(item);
    item->status = 2;
    EquipManager* equips = EquipManager::getInstance();
    // The slot is cleared just when it still holds this item, so a late reply does not take off
    // another item put on in the meantime.
    if (equips->getEquipedByPageAndType(itemPage, item->type) == item)
        equips->setEquipedByPageAndType(itemPage, item->type, nullptr);
    if (itemPage == page) {
        if (cardOf(item) && marker->getParent()) marker->removeFromParentAndCleanup(false);
        setAcntionUnDress(slotIcons[item->type]->getPosition(), item->index);
    }
    setShowEquiped();
    updateInfo();
}

void HomeEquipDialog::onUpgraded(EquipInfo* item) {
    // The price paid is copied before the level goes up and setEquipDetail renews the item's
    // details. Reading it later could deduct the price of the following level.
    const int priceType = item->updatePriceType;
    const int price = item->updatePrice;
    purchaseAnalytics(true, priceType, price);
    dialogkit::notice(this, text(637));
    item->level += 1;
    // The card is missing when another page or tab is open, and its animation when the armature
    // could not be made; the upgrade itself goes on in both cases.
    if (EquipShowUI* card = cardOf(item); card && card->levelUpAni) {
        card->levelUpAni->setVisible(true);
        card->levelUpAni->getAnimation()->playWithIndex(0);
    }
    FinancesManager::getInstance()->setResouceNumEx(HerosManager::getResType(priceType), -price, -1);
    // Needs the raised level, and must come before the refreshes below so that they show the new
    // values.
    item->setEquipDetail();
    updateEquipShowUI(-1);
    updateInfo();
    updateResNum();
}

void HomeEquipDialog::setAcntionDress(const Vec2& from, const Vec2& to, int index) {
    // The frame stands in the centre of the visible area, so half the size difference is its
    // corner. With 1200 by 800 visible and a frame of 1000 by 700 the offset is 100 and 50, and
    // the world point 400, 300 becomes 300, 250.
    const Size offset = (Size(VisibleRect::width(), VisibleRect::height()) - frame->getContentSize()) / 2;
    const Vec2 start(from.x - offset.width, from.y - offset.height);
    // A second item may be put on while the first still flies. Stopping the old action also drops
    // its callback, which would otherwise hide the sprite halfway.
    dressSprite->stopAllActions();
    dialogkit::setFrame(dressSprite, iconOf(index));
    scaleToWidth(dressSprite, 82);
    dressSprite->setPosition(start);
    dressSprite->setVisible(true);
    slotIcons[dressKind]->setVisible(false);
    const float cw = dressSprite->getContentSize().width;
    // The icon shrinks from the card's width of 82 to the slot's 70 as it moves. For a picture 100
    // wide the scale goes from 0.82 to 0.7; without a picture the end scale is 1.
    const float endScale = cw > 0 ? 70 / cw : 1.0f;
    dressSprite->runAction(
        Sequence::create(Spawn::create(ScaleTo::create(0.4f, endScale), MoveTo::create(0.4f, to)),
                         CallFunc::create([this] { callBackDress(); })));
}

// Lets the icon rise by 40 and fade out above its slot. It uses its own sprite, so it can run
// beside the dress animation when one item replaces another.
void HomeEquipDialog::setAcntionUnDress(const Vec2& at, int index) {
    undressSprite->stopAllActions();
    dialogkit::setFrame(undressSprite, iconOf(index));
    scaleToWidth(undressSprite, 70);
    undressSprite->setPosition(at);
    undressSprite->setVisible(true);
    // The last run faded the sprite to 0, so without this reset a second one could not be seen.
    undressSprite->setOpacity(255);
    undressSprite->runAction(
        Sequence::create(Spawn::create(FadeOut::create(0.2f), MoveTo::create(0.2f, Vec2(at.x, at.y + 40))),
                         CallFunc::create([this] { callBackUndress(); })));
}

// Asks the manager again instead of just showing the slot icon, so an item taken off during the
// flight does not reappear.
void HomeEquipDialog::callBackDress() {
    dressSprite->setVisible(false);
    setShowEquiped();
}

void HomeEquipDialog::callBackUndress() {
    undressSprite->setVisible(false);
}

// Hides the upgrade effect when it has played to its end. The tag is checked against the current
// cards, since the list may have been rebuilt and be shorter by then.
void HomeEquipDialog::aniEquipLvUpCallFunc(Armature* armature, MovementEventType type, const std::string&) {
    if (type != MovementEventType::COMPLETE || !armature) return;
    const int i = armature->getTag();
    if (i >= 0 && i < static_cast<int>(cards.size()) && cards[static_cast<std::size_t>(i)]->levelUpAni)
        cards[static_cast<std::size_t>(i)]->levelUpAni->setVisible(false);
}

void HomeEquipDialog::onEnter() {
    Dialog::onEnter();
}

void HomeEquipDialog::onExit() {
    Dialog::onExit();
}

void HomeEquipDialog::update(float dt) {
    Dialog::update(dt);
}

void HomeEquipDialog::onCloseButton(Ref* sender) {
    Dialog::onCloseButton(sender);
    HerosManager* heroes = HerosManager::getInstance();
    // The attributes are counted anew first, because the total fighting value set below is to
    // include the equipment changes made here. After the base call just the managers are used, not
    // the dialog's own members.
    heroes->countAttriValue();
    FinancesManager::getInstance()->setFightValue(heroes->countAllConfigHeroFighting());
}
