/*
 * Shows the current hero of HerosManager with attributes, training, star upgrade and skills, and
 * sends the player's orders to the server. init() builds the nodes once; updateHeroInfo(),
 * updateResNum() and updateSkillUi() then fill them from the hero record and FinancesManager,
 * which hold the state the dialog displays. Button handlers only send a command or open a
 * confirmation box, and responseEvent() applies the reply to those records before refreshing,
 * sometimes by first asking for the full hero again. update() follows the training cooldown each
 * frame. The animated figure runs a small cycle of its own: idle, one random move on a tap, then
 * idle again.
 */
#include "Views/Dialogs/HeroInfoDialog.h"

#include <fmt/format.h>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/SkillsManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TablePassiveSkillAttribute.h"
#include "Tables/TableSkillAttribute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HeroListDialog.h"
#include "Views/Dialogs/HeroScreens.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Armature.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "platform/Analytics.h"

using namespace engine;
using namespace JsonAccess;
using heroscreens::kBrown;

namespace {

constexpr const char* kTrainNormal = "button/button_normal_002.png";
constexpr const char* kTrainPress = "button/button_press_002.png";
constexpr const char* kTrainDisable = "button/button_disable_002.png";
constexpr const char* kClearNormal = "button/button_normal_085.png";
constexpr const char* kClearPress = "button/button_press_085.png";
// Panel heights of the attribute rows, 47 apart from top to bottom. kRowCaption holds the caption
// text ids in the same order, and updateHeroInfo() writes the values by the same index, so a
// reordered row must change in all three places.
constexpr float kRowY[HeroInfoDialog::kAttributeRows] = {526, 479, 432, 385, 338, 291, 244};
constexpr int kRowCaption[HeroInfoDialog::kAttributeRows] = {18, 1182, 446, 445, 1226, 1227, 1228};
// These three are row ids for TableConstant::getNumById(), not amounts; the prices and the number
// of points come from the table.
constexpr int kClearCdCostConstant = 173;
constexpr int kSkillPointsBought = 177;
constexpr int kSkillPointPrice = 178;
const Vec2 kFigurePos(402, 260);
// In the hero panel's coordinates, like kFigurePos: it spans x 262 to 536 and y 243 to 571, and so
// covers the area around and above the figure's position.
const Rect kFigureTapRect(262, 243, 274, 328);

std::string text(int id) {
    return dialogkit::text(id);
}

// The anchor is the middle of the label, so `p` is its centre and the text grows evenly to both
// sides when a later setString() changes its length.
LabelTTF* addLabel(Node* parent, const std::string& s, float size, const Vec2& p,
                   const Color3B& colour = Color3B::WHITE) {
    LabelTTF* l = heroscreens::label(s, size, colour);
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->setPosition(p);
    parent->addChild(l);
    return l;
}

// Wraps the button in a menu of its own placed at the parent's origin, so `p` is in the parent's
// coordinates. The menu carries the dialog touch priority and is what gets added to the parent.
// The tag is how a shared handler learns which button was pressed: the skill rows pass their slot
// index, the train button its current mode.
Button* addButton(Node* parent, const char* normal, const char* press, const char* disable, HeroInfoDialog* d,
                  void (HeroInfoDialog::*fn)(Ref*), const Vec2& p, int tag, const char* name) {
    Button* b = Button::createButtonWithFrameName(normal, press, disable, d, fn, p, tag);
    b->setName(name);
    Menu* menu = Menu::create(b);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    parent->addChild(menu);
    return b;
}

// `p` is the middle of the left edge of the background. The fill is a child of that background,
// aligned to its lower left corner. With the midpoint at x 0 and a change rate of (1, 0) it grows
// from left to right at full height.
ProgressTimer* addBar(Node* parent, const char* timerFrame, const Vec2& p) {
    engine::Sprite* back = heroscreens::sprite("bar/bar_025.png");
    back->setAnchorPoint(Vec2(0, 0.5f));
    back->setPosition(p);
    parent->addChild(back);
    ProgressTimer* bar = ProgressTimer::create(heroscreens::sprite(timerFrame));
    bar->setType(ProgressTimerType::BAR);
    bar->setMidpoint(Vec2(0, 0.5f));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(Vec2(0, 0));
    back->addChild(bar);
    return bar;
}

// Gives a percentage for ProgressTimer: 30 of 120 is 25. A whole of zero or less gives 0 instead
// of dividing, and a part larger than the whole gives more than 100.
float percentOf(int part, int whole) {
    return whole > 0 ? static_cast<float>(part) * 100.0f / static_cast<float>(whole) : 0.0f;
}

// Reports a purchase of one item and its use straight after, so a spending shows up in the
// statistics as bought and consumed at once.
void onPurchaseUse(const char* item, double value) {
    TDCCItem::onPurchase(item, 1, value);
    TDCCItem::onUse(item, 1);
}

bool isOuterNet() {
    return UserManager::getInstance()->isOuterNet();
}

}  // namespace

// Two-step construction: a failed init() deletes the object and returns null. Otherwise the dialog
// is autoreleased, so the caller must add it to a node or retain it to keep it.
HeroInfoDialog* HeroInfoDialog::create() {
    auto* d = new HeroInfoDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// The row records are plain heap structs outside the node tree, so they are deleted here; the
// nodes they point to belong to their parents.
HeroInfoDialog::~HeroInfoDialog() {
    freeSkillUiShow();
}

// The order matters. The frames must be loaded before any sprite is made from them, the captions
// must be set before setTrainLook() first uses them, and buildLayout() must create the hero panel
// and the labels before loadAniRes() and the update methods touch them. The first fill passes
// false, so opening the dialog does not pop up the battle power.
bool HeroInfoDialog::init() {
    if (!Dialog::init(kHeroInfoDialogName)) return false;
    heroscreens::loadFrames();
    cdCaption = text(1199);
    trainCaption = text(1191);
    clearCaption = text(1198);
    buildLayout();
    buildSkillList();
    loadAniRes();
    updateHeroInfo(false);
    updateResNum();
    updateSkillUi();
    return true;
}

void HeroInfoDialog::buildLayout() {
    engine::Sprite* back = heroscreens::sprite("frame/frame_001.png");
    back->setPosition(VisibleRect::center());
    addChild(back);
    bg = back;
    frame = back;
    const Size s = back->getContentSize();
    const float w = s.width, h = s.height;
    addLabel(frame, text(1278), kDialogTitleFontSize, Vec2(w / 2, h * 0.965f), kDialogTitleColour);
    closeButton = addButton(frame, "button/button_normal_001.png", "button/button_press_001.png", nullptr,
                            this, &HeroInfoDialog::onCloseButton, Vec2(w - 30, h - 28), 0, "HeroInfoClose");
    backButton = addButton(frame, "button/button_normal_038.png", "button/button_press_038.png", nullptr,
                           this, &HeroInfoDialog::onBackButton, Vec2(0, 0), 0, "HeroInfoBack");
    // The button has to exist before its size is known, so it is created at the origin and then
    // moved to sit flush in the upper left corner of the frame.
    const Size bs = backButton->getContentSize();
    backButton->setPosition(Vec2(bs.width / 2, h - bs.height / 2));

    engine::Sprite* right = heroscreens::sprite("frame/frame_120.png");
    const Size rs = right->getContentSize();
    right->setPosition(Vec2(w - rs.width / 2 - 30, rs.height / 2 + 65));
    frame->addChild(right);

    engine::Sprite* panel = heroscreens::sprite("frame/frame_011.png");
    const Size ps = panel->getContentSize();
    panel->setPosition(Vec2(ps.width / 2 + 30, ps.height / 2 + 60));
    panel->setName("HeroInfoPanel");
    frame->addChild(panel);
    heroPanel = panel;

    nameLabel = addLabel(panel, "", 18, Vec2(135, 578));
    starsNode = Node::create();
    starsNode->setPosition(Vec2(325, 567));
    panel->addChild(starsNode);
    for (int i = 0; i < kAttributeRows; ++i) {
        addLabel(panel, text(kRowCaption[i]), 18, Vec2(75, kRowY[i]), kBrown);
        attributeLabels[i] = addLabel(panel, "", 18, Vec2(175, kRowY[i]));
    }
    expBar = addBar(panel, "bar/bar_026.png", Vec2(185, 198));
    addLabel(panel, text(1186), 18, Vec2(110, 198), kBrown);
    expLabel = addLabel(panel, "", 18, Vec2(335, 198));

    addLabel(panel, text(1187), 18, Vec2(88, 166), kBrown);
    engine::Sprite* crystal =
        heroscreens::iconSized(HerosManager::getInstance()->getResFrameName(1, 0), 32, 32);
    crystal->setPosition(Vec2(210, 166));
    panel->addChild(crystal);
    trainPriceLabel = addLabel(panel, "", 18, Vec2(280, 166));
    trainButton = addButton(panel, kTrainNormal, kTrainPress, kTrainDisable, this,
                            &HeroInfoDialog::onTrainingButton, Vec2(440, 166), kTagTrain, "HeroTrain");

    addLabel(panel, text(1188), 18, Vec2(88, 134), kBrown);
    expGainLabel = addLabel(panel, "", 18, Vec2(265, 134));
    cdLabel = addLabel(panel, "", 16, Vec2(425, 134));

    soulBar = addBar(panel, "bar/bar_027.png", Vec2(185, 102));
    addLabel(panel, text(1189), 18, Vec2(88, 102), kBrown);
    soulLabel = addLabel(panel, "", 18, Vec2(340, 102));

    addLabel(panel, text(1190), 18, Vec2(88, 70), kBrown);
    starPriceIcon = heroscreens::iconSized(HerosManager::getInstance()->getResFrameName(0, 0), 32, 32);
    starPriceIcon->setPosition(Vec2(210, 70));
    panel->addChild(starPriceIcon);
    starPriceLabel = addLabel(panel, "", 18, Vec2(280, 70));
    starButton = addButton(panel, kTrainNormal, kTrainPress, kTrainDisable, this,
                           &HeroInfoDialog::onStrengthenButton, Vec2(440, 70), 0, "HeroStarUp");
    starButton->setText(text(1192).c_str(), 20, Color3B::WHITE);

    // Both effects stay in the panel, hidden, and are shown and replayed by responseEvent(). A
    // missing armature is logged and skipped, which is why the reply code tests the pointer before
    // playing. They are added at z 10 to draw over the figure, which loadAniRes() adds later at
    // the default depth.
    for (const char* name : {"HeroLvUp", "HeroStartLvUp"}) {
        ResHelper::getInstance()->loadAniResByName(name);
        Armature* ani = Armature::create(name);
        if (!ani) {
            gLogf(eLogDialog, "FAILED @ [HeroInfoDialog] --- no armature {}", name);
            continue;
        }
        ani->setPosition(kFigurePos);
        ani->setScale(1.5f);
        ani->setVisible(false);
        panel->addChild(ani, 10);
        // One flag picks both the end callback and the member that receives the armature, so the
        // two stay matched.
        const bool lv = std::string(name) == "HeroLvUp";
        ani->getAnimation()->setMovementEventCallFunc(
            this, lv ? movement_event_fn(&HeroInfoDialog::aniLvUpCallFunc)
                     : movement_event_fn(&HeroInfoDialog::aniStarLvUpCallFunc));
        (lv ? lvUpAni : starUpAni) = ani;
    }

    engine::Sprite* points = heroscreens::sprite("frame/frame_012.png");
    points->setPosition(Vec2(806, 590));
    frame->addChild(points);
    addLabel(points, text(1193), 18, Vec2(70, 35), kBrown);
    // The starting text is replaced before init() returns, when updateResNum() writes the real
    // balance.
    skillPointLabel = addLabel(points, "1000", 18, Vec2(225, 35));
    addPointButton =
        addButton(points, "button/button_normal_051.png", "button/button_press_051.png", nullptr, this,
                  &HeroInfoDialog::onAddSkillNumButton, Vec2(330, 35), 0, "HeroAddSkillPoint");

    resourceLabels = heroscreens::addResourceBoxes(frame, w);
}

// Builds one row per skill of the hero that is current now; the row index, the skill slot and the
// tags are the same number. Static parts such as icon and name are set here, while level, costs
// and the locked state are left to updateSkillUi(). Without a hero the list stays empty, and
// updateSkillUi() then has nothing to do.
void HeroInfoDialog::buildSkillList() {
    HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
    // Never added to the tree; it only supplies the row size.
    engine::Sprite* probe = heroscreens::sprite("frame/frame_013.png");
    const Size row = probe->getContentSize();
    // The view fits exactly four rows with gaps of 10 between them. With a row height of 110 it is
    // 120 * 4 - 10 = 470 high.
    const Size view(row.width, (row.height + 10) * 4 - 10);
    skillPanel = ScrollViewPanel::createScrollViewPanel();
    skillView = ::ScrollView::createScrollView(view, view, ScrollViewDirection::VERTICAL, this, skillPanel);
    skillView->setName("HeroSkillList");
    skillView->setPosition(Vec2(626, 80));
    skillView->setBounceable(false);
    skillView->setContentOffset(Vec2(0, 0));
    frame->addChild(skillView);
    ResHelper::getInstance()->loadAniResByName("SkillLevelUP");
    if (!hero) return;
    for (std::size_t k = 0; k < hero->skills.size(); ++k) {
        const int i = static_cast<int>(k);
        const SkillBaseInfo* skill = hero->skills[k];
        auto* ui = new SkillUiShow;
        // The record is stored before the item is tested, so a row whose item fails still takes
        // its place and later rows keep matching their skill slot. updateSkillUi() skips records
        // without an item.
        skillRows.push_back(ui);
        // Rows are laid out downwards while y grows upwards. With a row height of 110 and a view
        // of 470, row 0 sits at 360, row 1 at 240 and row 3 at 0.
        const float y = view.height - (row.height + 10) * i - row.height;
        ui->item = ScrollViewItem::createScrollViewItemWithFrameName(
            i <= 2 ? "frame/frame_013.png" : "frame/frame_014.png", Vec2(0, y));
        if (!ui->item) continue;
        ui->item->setTag(i);
        ui->item->setName(fmt::format("HeroSkillRow{}", i));
        ui->item->addTouchEventListener(this, &HeroInfoDialog::touchScrollViewSkill);
        skillPanel->addChild(ui->item);
        // Holds the parts of the row that make sense only for a learned skill, so that
        // updateSkillUi() can hide them together and show the locked label instead.
        ui->holder = Node::create();
        ui->item->addChild(ui->holder);
        ui->lockedLabel = LabelTTF::create("", kDefaultFontName, 20, Size(290, 80), TextHAlignment::CENTER,
                                           TextVAlignment::CENTER);
        ui->lockedLabel->setColor(Color3B(255, 0, 0));
        ui->lockedLabel->setPosition(Vec2(225, 57));
        ui->item->addChild(ui->lockedLabel);
        std::string iconFrame;
        int nameId = 0;
        // A skill not yet learned has a level below 1; the level 1 row is used for it so that a
        // locked skill still has an icon.
        const int level = std::max(skill ? skill->level : 1, 1);
        // Slots 0 to 2 are looked up in the active skill table, later slots in the passive one.
        // updateSkillUi() splits at the same index, and both must change together.
        if (i > 2) {
            if (const PassiveSkillAttribute* a =
                    skill ? SkillsManager::getInstance()->getPassiveSkillAttribute(skill->type, level)
                          : nullptr) {
                iconFrame = a->icon;
                nameId = a->name;
            }
        } else if (const SkillAttribute* a =
                       skill ? SkillsManager::getInstance()->getSkillAttribute(skill->type, level)
                             : nullptr) {
            iconFrame = a->icon;
            nameId = a->name;
        }
        ui->icon =
            iconFrame.empty() ? ::Sprite::create() : ::Sprite::createSpriteWithFrameName(iconFrame.c_str());
        if (!ui->icon) ui->icon = ::Sprite::create();
        ui->icon->setName(fmt::format("HeroSkillIcon{}", i));
        ui->icon->setPosition(Vec2(48, 55));
        // Fits the icon to a width of 70, so one 140 wide is scaled by 0.5. An empty sprite has
        // width 0 and must not be divided by.
        if (ui->icon->getContentSize().width > 0) ui->icon->setScale(70 / ui->icon->getContentSize().width);
        ui->item->addChild(ui->icon);
        ui->tooltip = Note::createNote();
        ui->tooltip->setPosition(Vec2(470, y + 124));
        // The tooltip hangs on the frame at a high z order rather than on its row, so the list
        // does not cover it; its height therefore has to be worked out from the row's y.
        frame->addChild(ui->tooltip, 200);
        ui->levelUpAni = Armature::create("SkillLevelUP");
        if (ui->levelUpAni) {
            // The effect is a child of the icon, so its position uses the icon's unscaled content
            // size and it shrinks or grows with the icon.
            const Size is = ui->icon->getContentSize();
            ui->levelUpAni->setPosition(Vec2(is.width / 2, is.height / 2));
            ui->levelUpAni->setVisible(false);
            ui->levelUpAni->setTag(i);
            ui->levelUpAni->getAnimation()->setMovementEventCallFunc(
                this, movement_event_fn(&HeroInfoDialog::aniSkillLvUpCallFunc));
            ui->icon->addChild(ui->levelUpAni);
        }
        ui->upgradeButton = addButton(ui->holder, kTrainNormal, kTrainPress, kTrainDisable, this,
                                      &HeroInfoDialog::onSkillUpdateButton, Vec2(305, 70), i,
                                      fmt::format("HeroSkillUp{}", i).c_str());
        ui->upgradeButton->setScale(0.8f);
        ui->upgradeButton->setText(text(444).c_str(), 20, Color3B::WHITE);
        addLabel(ui->holder, nameId ? text(nameId) : std::string(), 16, Vec2(135, 82), kBrown);
        ui->levelLabel = addLabel(ui->holder, "", 16, Vec2(212, 82));
        addLabel(ui->holder, text(1194), 16, Vec2(135, 53), kBrown);
        ui->pointLabel = addLabel(ui->holder, "", 16, Vec2(212, 53));
        addLabel(ui->holder, text(1195), 16, Vec2(135, 22), kBrown);
        ui->priceIcon = heroscreens::iconSized(HerosManager::getInstance()->getResFrameName(0, 0), 32, 32);
        ui->priceIcon->setPosition(Vec2(210, 22));
        ui->holder->addChild(ui->priceIcon);
        ui->priceLabel = addLabel(ui->holder, "", 16, Vec2(270, 22));
    }
}

// Frees only the records. Clearing the vector keeps a second call harmless and leaves no dangling
// pointers for updateSkillUi().
void HeroInfoDialog::freeSkillUiShow() {
    for (SkillUiShow* ui : skillRows) delete ui;
    skillRows.clear();
}

// Switches the train button between training and clearing the cooldown. The tag records which look
// is shown, and update() compares against it to swap frames only when the state changes. The text
// is set again after each change of sprite.
void HeroInfoDialog::setTrainLook(int tag) {
    trainButton->setTag(tag);
    if (tag == kTagClearCd) {
        trainButton->setSpriteWithFrameName(kClearNormal, kClearPress, kTrainDisable);
        trainButton->setText(clearCaption.c_str(), 20, Color3B::WHITE);
    } else {
        trainButton->setSpriteWithFrameName(kTrainNormal, kTrainPress, kTrainDisable);
        trainButton->setText(trainCaption.c_str(), 20, Color3B::WHITE);
    }
}

// Refreshes everything about the hero except the skill rows and the balances. `showPower` also
// announces the battle power on the home scene; it is passed as true after a full hero reply or a
// skill upgrade, and as false on opening and after training without a new level. With no current
// hero, the labels keep what they had.
void HeroInfoDialog::updateHeroInfo(bool showPower) {
    HerosManager* heroes = HerosManager::getInstance();
    HeroInfo* hero = heroes->getCurHeroInfo();
    if (!hero) {
        gLogf(eLogDialog, "FAILED @ [HeroInfoDialog] --- no current hero to show");
        return;
    }
    heroes->countAttriValue();
    FinancesManager::getInstance()->setFightValue(heroes->countAllConfigHeroFighting());
    HerosManager::addStarToNode(starsNode, hero->quality, 34);
    const HeroProperty* look = heroscreens::look(hero->type);
    nameLabel->setString(look ? text(look->heroName) : std::string());
    // The stat row is looked up only for a level from 1 to kAniCount. Outside that range, or when
    // the table has no row, the gap is logged and only the attack rate suffers, since the other
    // values come from the hero record.
    const HeroDetail* stats =
        hero->level >= 1 && hero->level <= HeroProperty::kAniCount
            ? TableHeroDetail::getInstance()->getTableItem(hero->type, hero->quality, hero->level)
            : nullptr;
    if (!stats)
        gLogf(eLogDialog, "FAILED @ [HeroInfoDialog] --- no stat row for hero ({}, {}, {})", hero->type,
              hero->quality, hero->level);
    const auto& a = hero->attributes;
    attributeLabels[0]->setString(fmt::format("{}", hero->level));
    attributeLabels[1]->setString(fmt::format("{}", hero->ability));
    attributeLabels[2]->setString(fmt::format("{}", static_cast<int>(a[eAttriHP])));
    attributeLabels[3]->setString(fmt::format("{}", static_cast<int>(a[eAttriAtk])));
    attributeLabels[4]->setString(fmt::format("{}", static_cast<int>(a[eAttriDef])));
    attributeLabels[5]->setString(fmt::format("{}", static_cast<int>(a[eAttriMagicResist])));
    // The attack speed attribute is a fraction that shortens the interval, and the label shows the
    // inverse, attacks per unit of time. An interval of 1.6 with a speed of 0.25 gives 1.2, shown
    // as 0.83. A zero interval, also used when the stat row is missing, shows "--" and avoids the
    // division.
    const double interval =
        stats ? static_cast<double>(stats->attackInterval) * (1.0 - static_cast<double>(a[eAttriAttackSpeed]))
              : 0.0;
    attributeLabels[6]->setString(interval != 0.0 ? fmt::format("{:.2f}", 1.0 / interval)
                                                  : std::string("--"));
    if (showPower)
        if (HomeScene* home = HomeScene::running()) home->showBattlePower(hero->ability);

    expLabel->setVisible(true);
    expLabel->setString(fmt::format("{}/{}", hero->exp, hero->upLevelExp));
    expBar->setPercentage(percentOf(hero->exp, hero->upLevelExp));
    // The first main building sets both the price of a training and the experience it gives; with
    // no such building both show 0.
    const std::vector<sMainBuildingInfo*> mains = BuildingsManager::getInstance()->getMainBuildingInfoList();
    const sMainBuildingInfo* main = mains.empty() ? nullptr : mains.front();
    trainPriceLabel->setString(fmt::format("{}", main ? main->heroUpLevelCost : 0));
    const int gain = main ? main->heroGainExp : 0;
    const auto& donates = ArmyManager::getInstance()->getAwardInfo().donates;
    // The size test guards the index into the donation awards. The bonus is shown apart from the
    // base: a gain of 200 with addPercent 0.15 reads "200 + 30".
    if (donates.size() >= 3)
        expGainLabel->setString(fmt::format("{} + {:.0f}", gain, gain * donates[eDonateExp].addPercent));
    else
        expGainLabel->setString(fmt::format("{}", gain));

    soulLabel->setVisible(true);
    soulLabel->setString(fmt::format("{}/{}", hero->soul, hero->upStarSoul));
    soulBar->setPercentage(percentOf(hero->soul, hero->upStarSoul));
    starPriceIcon->setVisible(true);
    dialogkit::setFrame(starPriceIcon, heroes->getResFrameName(hero->upStarType, hero->type));
    // Changing the frame can change the content size, so the scale is computed again after
    // setFrame(). Width and height are scaled separately to 32, so a 64 by 32 frame gets 0.5 and
    // 1.
    const Size is = starPriceIcon->getContentSize();
    if (is.width > 0 && is.height > 0) starPriceIcon->setScale(32 / is.width, 32 / is.height);
    starPriceLabel->setString(fmt::format("{}", hero->upStarCost));

    const int maxLevel = heroes->getHeroMaxLevByHeroStarLev(hero->quality);
    trainButton->setEnabled(true);
    if (hero->level >= maxLevel)
        setTrainLook(kTagTrain);
    else
        setTrainLook(hero->cd > hero->totalCd ? kTagClearCd : kTagTrain);
    // At the highest star count there is nothing left to collect, so the soul bar is shown full
    // and the star upgrade is switched off. Training ends only when the level cap is reached as
    // well. This block must come after setTrainLook(), whose caption it replaces, and the disabled
    // train button also tells update() to leave that caption alone.
    if (hero->quality == HerosManager::kStarLevels) {
        if (hero->level >= maxLevel) {
            trainButton->setEnabled(false);
            trainButton->setText(text(641).c_str(), 20, Color3B::WHITE);
            expLabel->setVisible(false);
            expBar->setPercentage(100);
        }
        soulLabel->setVisible(false);
        soulBar->setPercentage(100);
        starPriceIcon->setVisible(false);
        starPriceLabel->setString("--");
        starButton->setEnabled(false);
        starButton->setText(text(1312).c_str(), 20, Color3B::WHITE);
    }
}

void HeroInfoDialog::updateResNum() {
    heroscreens::showResources(resourceLabels);
    skillPointLabel->setString(
        fmt::format("{}", FinancesManager::getInstance()->getResouceNum(eFinancesSkillPoint)));
}

// Pairs rows with skills by index and stops at the shorter list, because the rows were built once
// while the hero's skills may be replaced later. A level below 1 means locked: the details are
// hidden and the label shows the unlock condition from the skill's `lock` value.
void HeroInfoDialog::updateSkillUi() {
    HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
    if (!hero) return;
    for (std::size_t k = 0; k < skillRows.size() && k < hero->skills.size(); ++k) {
        SkillUiShow* ui = skillRows[k];
        const SkillBaseInfo* skill = hero->skills[k];
        if (!ui->item || !skill) continue;
        const int level = std::max(skill->level, 1);
        int desc = 0;
        if (k > 2) {
            if (const PassiveSkillAttribute* a =
                    SkillsManager::getInstance()->getPassiveSkillAttribute(skill->type, level))
                desc = a->desc;
        } else if (const SkillAttribute* a =
                       SkillsManager::getInstance()->getSkillAttribute(skill->type, level)) {
            desc = a->desc;
        }
        // Set on every refresh because the description is looked up by level and can change after
        // an upgrade; without a table row the note is empty.
        ui->icon->setNoteInfo(ui->tooltip, desc ? text(desc) : std::string(), Size(260, 90),
                              eNoteLocationNone, Color3B(255, 255, 0));
        if (skill->level < 1) {
            ui->holder->setVisible(false);
            ui->lockedLabel->setVisible(true);
            ui->lockedLabel->setString(
                LanguageManager::getInstance()->getStrByIDFormatted(1196, {skill->lock}));
            dialogkit::setFrame(ui->item, "frame/frame_014.png");
        } else {
            ui->holder->setVisible(true);
            ui->lockedLabel->setVisible(false);
            dialogkit::setFrame(ui->item, "frame/frame_013.png");
            ui->levelLabel->setString(fmt::format("Lv.{}", skill->level));
            ui->pointLabel->setString(fmt::format("{}", skill->skillpoint));
            dialogkit::setFrame(ui->priceIcon,
                                HerosManager::getInstance()->getResFrameName(skill->restype, hero->type));
            const Size is = ui->priceIcon->getContentSize();
            if (is.width > 0 && is.height > 0) ui->priceIcon->setScale(32 / is.width, 32 / is.height);
            ui->priceLabel->setString(fmt::format("{}", skill->resource));
        }
    }
}

// Only reads the cooldown, it does not count it down. The value is divided by 1000 before
// formatting, so 65000 is passed on as 65.
void HeroInfoDialog::update(float dt) {
    Dialog::update(dt);
    HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
    if (!hero || !trainButton) return;
    cdLabel->setString(fmt::format("{} {}", cdCaption, gTimeToStrEx(static_cast<float>(hero->cd / 1000))));
    // A disabled button means the hero has reached the last star and level; returning here keeps
    // its caption from being overwritten.
    if (!trainButton->isEnabled()) return;
    // The tag test makes each switch happen once, when the cooldown crosses totalCd, instead of
    // setting frames and text on every frame.
    if (hero->cd > hero->totalCd && trainButton->getTag() == kTagTrain)
        setTrainLook(kTagClearCd);
    else if (hero->cd <= hero->totalCd && trainButton->getTag() == kTagClearCd)
        setTrainLook(kTagTrain);
}

// totalCd is a ceiling on accumulated cooldown, not its remaining time: with cd at 300 and totalCd
// at 1000 another training is requested at once. Otherwise a box offers to clear the cooldown for
// runes, and onInfoBoxButtonClick() sends that command if the player agrees. The choice follows
// the record, not the tag on the button.
void HeroInfoDialog::onTrainingButton(Ref*) {
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
    if (!hero) return;
    if (hero->cd < hero->totalCd) {
        ZQSocketManager::getInstance()->AddCmd(CMD_HERO_TRAINING)->AddParam("hid", hero->id);
        ZQSocketManager::getInstance()->SendCommand(this, &HeroInfoDialog::responseEvent, false);
        return;
    }
    InfoBoxManager::getInstance()->showInfoBoxEx(
        text(1262), text(26), this, ASK_TYPE_HERO_TRAINING, true,
        TableConstant::getInstance()->getNumById(kClearCdCostConstant), true, eFinancesRune);
}

// Sends the request without comparing souls or price here; the server decides, and responseEvent()
// changes nothing when the result is not 0.
void HeroInfoDialog::onStrengthenButton(Ref*) {
    HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
    if (!hero) return;
    ZQSocketManager::getInstance()->AddCmd(CMD_HERO_STRENGTHEN)->AddParam("hid", hero->id);
    ZQSocketManager::getInstance()->SendCommand(this, &HeroInfoDialog::responseEvent, false);
}

void HeroInfoDialog::onSkillUpdateButton(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
    if (!button || !hero) return;
    // The tag is the slot index given to the button in buildSkillList(), and the same index goes
    // to the server.
    const int i = button->getTag();
    const SkillBaseInfo* skill = hero->getSkillBaseInfoByIndex(i);
    if (!skill) return;
    // A skill at its limit sends nothing: at level 10 with a limit of 10 the player only gets a
    // notice.
    if (skill->level < skill->limit) {
        ZQSocketManager::getInstance()
            ->AddCmd(CMD_SKILL_UPDATE)
            ->AddParam("id", hero->id)
            ->AddParam("index", i);
        ZQSocketManager::getInstance()->SendCommand(this, &HeroInfoDialog::responseEvent, false);
        return;
    }
    dialogkit::notice(this, text(1309));
}

// The box names the number of points and their price in runes. onSkillPointsBought() reads the
// same two constants when the purchase is confirmed, so what is shown and what is booked agree.
void HeroInfoDialog::onAddSkillNumButton(Ref*) {
    const TableConstant* constants = TableConstant::getInstance();
    InfoBoxManager::getInstance()->showInfoBoxEx(LanguageManager::getInstance()->getStrByIDFormatted(
                                                     1259, {constants->getNumById(kSkillPointsBought)}),
                                                 text(26), this, ASK_TYPE_ADD_SKILL_POINT, true,
                                                 constants->getNumById(kSkillPointPrice), true,
                                                 eFinancesRune);
}

// Both confirmation boxes of the dialog end here, and the ask type given when the box was opened
// tells them apart. The current hero is looked up again rather than remembered from that moment.
// Any button other than OK leaves everything as it was.
void HeroInfoDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (button != eInfoBoxButtonOk) return;
    const int ask = getAskType();
    ZQSocketManager* net = ZQSocketManager::getInstance();
    if (ask == ASK_TYPE_HERO_TRAINING) {
        HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
        if (!hero) return;
        net->AddCmd(CMD_HERO_CLEAR_TRAINING_CD)->AddParam("hid", hero->id);
        net->SendCommand(this, &HeroInfoDialog::responseEvent, false);
    } else if (ask == ASK_TYPE_ADD_SKILL_POINT) {
        net->AddCmd(CMD_BUY_SKILL_POINT);
        net->SendCommand(this, &HeroInfoDialog::responseEvent, false);
    }
}

// Asks for the hero's full record. Used after a level or star gain, where the short reply lacks
// the new attributes and costs; the CMD_ASK_HERO_INFO case then refreshes the whole dialog.
void HeroInfoDialog::cmdAskHeroInfo(long long heroId) {
    ZQSocketManager::getInstance()->AddCmd(CMD_ASK_HERO_INFO)->AddParam("hid", heroId);
    ZQSocketManager::getInstance()->SendCommand(this, &HeroInfoDialog::responseEvent, false);
}

// Finds the hero by the id in the reply rather than taking the current one, because the selection
// may have changed while the command was under way. Returns null, with a log line, for an id the
// player does not have, and callers then drop the reply.
HeroInfo* HeroInfoDialog::replyHero(const Json::Value& reply, const char* key) const {
    HeroInfo* hero = HerosManager::getInstance()->getHeroInfoById(getInt64(reply, key));
    if (!hero)
        gLogf(eLogDialog,
              "FAILED @ [HeroInfoDialog] --- reply {} names hero {}, which the player does not have; "
              "ignored",
              getInt(reply, "cmd"), getInt64(reply, key));
    return hero;
}

// Receives the replies to all commands sent by this dialog. A result other than 0 is dropped
// before any record is touched. Balances in the replies are new totals, so any reporting of what
// was spent must happen before they are stored.
void HeroInfoDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0) return;
    FinancesManager* f = FinancesManager::getInstance();
    switch (cmd) {
        case CMD_ASK_HERO_INFO: {
            HeroInfo* hero = replyHero(reply, "hid");
            if (!hero) return;
            hero->setHeroDetailByJson(reply, false);
            updateHeroInfo(true);
            updateResNum();
            updateSkillUi();
            return;
        }
        case CMD_HERO_TRAINING: {
            HeroInfo* hero = replyHero(reply, "hid");
            if (!hero) return;
            hero->exp = getInt(reply, "exp");
            const int level = getInt(reply, "level");
            // Compared before the record is changed. With the same level only experience and
            // cooldown move and the dialog is refreshed here; with a new one the refresh waits for
            // the full hero record requested below, which is also why updateResNum() is skipped in
            // that case.
            const bool same = level == hero->level;
            if (same) {
                hero->cd = getInt64(reply, "cd");
                updateHeroInfo(false);
            } else {
                SimpleAudio::getInstance()->playEffect("LvUp.mp3");
                if (lvUpAni) {
                    lvUpAni->setVisible(true);
                    lvUpAni->getAnimation()->playWithIndex(0);
                }
                // The old sheet must be released first, since loadAniRes() overwrites the
                // remembered name. The level is set in between because the figure's name depends
                // on it, so a new level can bring a different figure.
                freeAniRes();
                hero->level = level;
                loadAniRes();
                cmdAskHeroInfo(hero->id);
            }
            EventManager::getInstance()->onEvent(EVENT_TYPE_REQ_HERO_UPLEVEL);
            const int crystal = getInt(reply, "crystal");
            if (isOuterNet())
                onPurchaseUse("英雄升级消耗水晶（折算成符石）",
                              gToRune(eFinancesCrystal, f->getResouceNum(eFinancesCrystal) - crystal));
            f->setResouceNum(eFinancesCrystal, crystal);
            if (same) updateResNum();
            return;
        }
        case CMD_HERO_CLEAR_TRAINING_CD: {
            HeroInfo* hero = replyHero(reply, "hid");
            if (!hero) return;
            // The button is not touched here; the next update() finds the cooldown no longer above
            // totalCd and returns it to its training look.
            hero->cd = 0;
            f->setResouceNum(eFinancesRune, getInt(reply, "rune"));
            updateResNum();
            return;
        }
        case CMD_HERO_STRENGTHEN: {
            HeroInfo* hero = replyHero(reply, "hid");
            if (!hero) return;
            hero->quality += 1;
            // Uses the price of the star just bought, so it must run before the full record brings
            // the next one. With 85 souls and a price of 80, 5 are left.
            hero->soul -= hero->upStarSoul;
            SimpleAudio::getInstance()->playEffect("Unlock.mp3");
            if (starUpAni) {
                starUpAni->setVisible(true);
                starUpAni->getAnimation()->playWithIndex(0);
            }
            const int gold = getInt(reply, "gold"), crystal = getInt(reply, "crystal"),
                      magic = getInt(reply, "magicCrystal"), rune = getInt(reply, "rune");
            // Reads the old balances, so it has to stay ahead of the setResouceNum() calls. Runes
            // are reported as they are, the other currencies converted to runes.
            if (isOuterNet()) {
                onPurchaseUse("升星消耗符石", f->getResouceNum(eFinancesRune) - rune);
                onPurchaseUse("升星消耗黄金（折算成符石）",
                              gToRune(eFinancesGold, f->getResouceNum(eFinancesGold) - gold));
                onPurchaseUse("升星消耗水晶（折算成符石）",
                              gToRune(eFinancesCrystal, f->getResouceNum(eFinancesCrystal) - crystal));
                onPurchaseUse(
                    "升星消耗魔晶（折算成符石）",
                    gToRune(eFinancesMagicCrystal, f->getResouceNum(eFinancesMagicCrystal) - magic));
                TDCCTalkingDataGA::onEvent("英雄魂石", {{"升星次数", "1"}});
            }
            f->setResouceNum(eFinancesGold, gold);
            f->setResouceNum(eFinancesCrystal, crystal);
            f->setResouceNum(eFinancesMagicCrystal, magic);
            f->setResouceNum(eFinancesRune, rune);
            // The new totals are stored but not yet drawn; labels, bars and skill rows follow when
            // this reply arrives.
            cmdAskHeroInfo(hero->id);
            return;
        }
        case CMD_SKILL_UPDATE:
            onSkillUpdated(reply);
            return;
        case CMD_BUY_SKILL_POINT:
            onSkillPointsBought();
            return;
        default:
            return;
    }
}

// Applies a skill upgrade. The reply is read only for hero, slot and new level; the cost is taken
// from the skill record itself, unlike the training and star replies, which carry new balances.
void HeroInfoDialog::onSkillUpdated(const Json::Value& reply) {
    HeroInfo* hero = replyHero(reply, "id");
    if (!hero) return;
    // A missing index reads as -1, so it is not mistaken for slot 0.
    const int i = getInt(reply, "index", -1);
    SkillBaseInfo* skill = hero->getSkillBaseInfoByIndex(i);
    if (!skill) {
        gLogf(eLogDialog,
              "FAILED @ [HeroInfoDialog] --- skill reply for slot {} of hero {}, which has none; ignored", i,
              hero->id);
        return;
    }
    // The rows show the current hero's skills, so the effect plays only when the reply is about
    // that hero and the slot has a row. The record below is updated either way.
    if (hero == HerosManager::getInstance()->getCurHeroInfo() && i < static_cast<int>(skillRows.size()))
        if (Armature* ani = skillRows[i]->levelUpAni) {
            ani->setVisible(true);
            ani->getAnimation()->playWithIndex(0);
        }
    skill->level = getInt(reply, "level");
    FinancesManager* f = FinancesManager::getInstance();
    // Passes the cost as a negative change, where setResouceNum() elsewhere takes a full balance.
    // The skill record names its own currency through restype, while skill points are always
    // charged in addition.
    f->setResouceNumEx(HerosManager::getResType(skill->restype), -skill->resource, -1);
    f->setResouceNumEx(eFinancesSkillPoint, -skill->skillpoint, -1);
    if (isOuterNet())
        onPurchaseUse("升级技能消耗技能点（折算成符石）", gToRune(eFinancesSkillPoint, skill->skillpoint));
    skill->setUpdateNeed();
    updateHeroInfo(true);
    updateResNum();
    updateSkillUi();
}

// The reply's contents are not used: both changes come from the constants. With 10 points at a
// price of 50, runes drop by 50 and skill points rise by 10.
void HeroInfoDialog::onSkillPointsBought() {
    const TableConstant* constants = TableConstant::getInstance();
    const int points = constants->getNumById(kSkillPointsBought);
    const int price = constants->getNumById(kSkillPointPrice);
    if (isOuterNet()) {
        TDCCTalkingDataGA::onEvent("英雄技能点", {{"技能点购买次数", "1"}});
        onPurchaseUse("购买技能点消耗符石", price);
        TDCCVirtualCurrency::onReward(gToRune(eFinancesSkillPoint, points), "购买获得技能点（折算成符石）");
    }
    FinancesManager* f = FinancesManager::getInstance();
    f->setResouceNumEx(eFinancesRune, -price, -1);
    f->setResouceNumEx(eFinancesSkillPoint, points, -1);
    updateResNum();
}

// Replaces the figure with the one for the current hero and level. `idle` stays false until
// changeLoopAction() runs, so when there is no hero, no figure name or no armature, touchBegan()
// ignores taps.
void HeroInfoDialog::loadAniRes() {
    HeroInfo* hero = HerosManager::getInstance()->getCurHeroInfo();
    if (figure) {
        figure->removeFromParentAndCleanup(true);
        figure = nullptr;
    }
    idle = false;
    if (!hero || !heroPanel) return;
    const std::string name = heroscreens::figureName(heroscreens::look(hero->type), hero->level);
    if (name.empty()) return;
    // Remembered before the armature is created, so freeAniRes() can release the frames even if
    // that creation fails.
    figureSheet = heroscreens::figureSheet(name);
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(figureSheet);
    ResHelper::getInstance()->loadAniResByName(name);
    figure = Armature::create(name);
    if (!figure) {
        gLogf(eLogDialog, "FAILED @ [HeroInfoDialog] --- no armature {}", name);
        return;
    }
    figure->setName("HeroFigure");
    figure->setPosition(kFigurePos);
    figure->setScale(1.3f);
    heroPanel->addChild(figure);
    changeLoopAction();
}

// Releases the sprite frames of the last figure sheet, not the figure node. The name is cleared,
// so a second call, or one before any sheet was loaded, does nothing.
void HeroInfoDialog::freeAniRes() {
    if (figureSheet.empty()) return;
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(figureSheet);
    figureSheet.clear();
}

// Starts the idle animation and lets taps through again. The callback is set after play(), and
// animationEvent() relies on this to register it anew each time.
void HeroInfoDialog::changeLoopAction() {
    if (!figure) return;
    idle = true;
    figure->getAnimation()->play("Idle");
    figure->getAnimation()->setMovementEventCallFunc(this,
                                                     movement_event_fn(&HeroInfoDialog::animationEvent));
}

// Plays one move for a tap: 0 gives Skill1, 3 gives Skill2 and any other number Attack1, which
// makes the attack the most common. Clearing `idle` blocks further taps until the move ends and
// animationEvent() goes back to idle.
void HeroInfoDialog::changeUnLoopAction() {
    if (!figure) return;
    const int r = gGetRandNumber(5);
    figure->getAnimation()->play(r == 0 ? "Skill1" : r == 3 ? "Skill2" : "Attack1");
    idle = false;
}

void HeroInfoDialog::animationEvent(Armature* armature, MovementEventType type, const std::string&) {
    if (type != MovementEventType::COMPLETE || !armature) return;
    // Removed before switching, so that events raised while the idle animation is being started do
    // not come back in here; changeLoopAction() sets it again.
    armature->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
    changeLoopAction();
}

// Hides the effect when it has played through. The node stays in the panel and is shown again at
// the next level gain.
void HeroInfoDialog::aniLvUpCallFunc(Armature* armature, MovementEventType type, const std::string&) {
    if (type == MovementEventType::COMPLETE && armature) armature->setVisible(false);
}

void HeroInfoDialog::aniStarLvUpCallFunc(Armature* armature, MovementEventType type, const std::string&) {
    if (type == MovementEventType::COMPLETE && armature) armature->setVisible(false);
}

// Shared by the effects of all skill rows; the armature passed in is the one that finished, so no
// row lookup is needed.
void HeroInfoDialog::aniSkillLvUpCallFunc(Armature* armature, MovementEventType type, const std::string&) {
    if (type == MovementEventType::COMPLETE && armature) armature->setVisible(false);
}

// Takes the touch only when the figure is idle and was hit; otherwise it returns false and leaves
// the touch unclaimed. The point is converted to panel space first, because the tap area is
// defined there: (400, 300) hits, (200, 300) misses.
bool HeroInfoDialog::touchBegan(Touch* touch) {
    if (!idle || !heroPanel || !touch) return false;
    if (!kFigureTapRect.containsPoint(heroPanel->convertToNodeSpace(touch->getLocation()))) return false;
    changeUnLoopAction();
    return true;
}

void HeroInfoDialog::onBackButton(Ref*) {
    if (Scene* scene = SceneReactions::runningScene()) scene->showDialog(kHeroListDialogName);
}

void HeroInfoDialog::onCloseButton(Ref* sender) {
    Dialog::onCloseButton(sender);
}

// Gives the tutorial the world rectangle of a button. `out` is emptied first, so an unknown id or
// a button not yet created ends in false, as does a rectangle without area.
bool HeroInfoDialog::getButtonRect(Rect& out, int button) const {
    out = Rect();
    if (button == kButUpdate && trainButton)
        out = TeachManager::getNodeWorldRect(trainButton);
    else if (button == kButClose && closeButton)
        out = TeachManager::getNodeWorldRect(closeButton);
    return out.size.width > 0 && out.size.height > 0;
}

void HeroInfoDialog::onEnter() {
    Dialog::onEnter();
}

// The base class leaves the scene first, and only then are the figure's sprite frames dropped from
// the shared cache.
void HeroInfoDialog::onExit() {
    Dialog::onExit();
    freeAniRes();
}
