/*
 * Builds a tabbed list dialog of battle reports and starts a revenge from a defence row. init lays
 * out the frame, two tab buttons and two scroll lists, then fills both lists from
 * BattleReportManager through fillList and addRow. Selecting a tab shows one list and hides the
 * other without rebuilding either. A revenge tap stores the report id in revengeId_ and sends a
 * check command. Its reply, sometimes after an info box is confirmed, leads to sendRevenge, which
 * hands the rest to the home scene.
 */
#include "Views/Dialogs/HomeBattleReportDialog.h"

#include <algorithm>

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BattleReportManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace reportlooks {
// One known frame of each sheet serves as the marker that the whole sheet is cached, so repeated
// calls skip loading the plist again. If a marker frame is renamed or moved to another sheet, the
// test here has to follow.
void loadFrames() {
    dialogkit::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->getSpriteFrameByName("frame/frame_049.png"))
        cache->addSpriteFramesWithFile("newReportDialogs.plist");
    if (!cache->getSpriteFrameByName("newArmyIcon1/ArmyIcon_1.png"))
        cache->addSpriteFramesWithFile("newArmyIcon1.plist");
}
}  // namespace reportlooks

namespace {
// Ids into the text table, resolved through txt when the widgets are built.
constexpr int kDefendTabText = 642, kAttackTabText = 646, kRevengeText = 645, kAgoText = 786;
constexpr int kDefenceWonText = 643, kDefenceLostText = 644, kAttackWonText = 647, kAttackLostText = 648;
constexpr int kRevengeAskText = 650;
constexpr int kMaxHeroes = 3, kMaxSoldiers = 6;
// Draw order of the two tabs inside their menu: the selected one goes to the raised value so that
// it overlaps its neighbour.
constexpr int kRaisedZ = 100, kLoweredZ = 10;
constexpr float kDefaultRowHeight = 160;
const Size kFrameSize(780, 600);
const Size kInnerSize(734, 535);
const Color3B kNameColour(87, 31, 23);
const Color3B kLostColour(173, 41, 12);
const Color3B kWonColour(97, 141, 38);
constexpr const char* kRowFrame = "frame/frame_049.png";

std::string txt(int id) {
    return dialogkit::text(id);
}

// A sprite scaled to w x h; an empty sprite when the frame is missing.
Sprite* sized(const std::string& frame, float w, float h) {
    // Width and height are scaled separately, so the picture fills the box without keeping its
    // proportions: a 100 x 80 frame asked for at 50 x 50 gets scales 0.5 and 0.625. The size test
    // avoids dividing by zero for an empty sprite.
    Sprite* s = dialogkit::sprite(frame.c_str());
    const Size size = s->getContentSize();
    if (size.width > 0 && size.height > 0) s->setScale(w / size.width, h / size.height);
    return s;
}

// An army icon, or null when its number has no frame (the row leaves it out).
Sprite* armyIcon(int number) {
    const std::string frame = fmt::format("newArmyIcon1/ArmyIcon_{}.png", number);
    if (!SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        gLogf(eLogDialog, "FAILED @ [HomeBattleReportDialog] --- army icon {} has no frame", number);
        return nullptr;
    }
    return Sprite::createWithSpriteFrameName(frame);
}

// Scales both axes by one factor so that the proportions stay: an 80 high frame asked for at 40
// gets 0.5. A sprite without height is returned unscaled.
Sprite* heightScaled(const char* frame, float height) {
    Sprite* s = dialogkit::sprite(frame);
    if (s->getContentSize().height > 0) s->setScale(height / s->getContentSize().height);
    return s;
}

// Adds the label to the parent before returning it, so the result is needed only for naming or
// measuring it.
LabelTTF* placedLabel(Node* parent, const std::string& s, float size, const Vec2& anchor, const Vec2& at,
                      const Color3B& colour = Color3B::WHITE) {
    LabelTTF* l = dialogkit::label(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l);
    return l;
}
}  // namespace

// On a failed init the object is deleted here, because it has not yet been given to the
// autorelease pool. On success the caller must attach or retain it before the pool drains.
HomeBattleReportDialog* HomeBattleReportDialog::create() {
    auto* d = new HomeBattleReportDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// The frames are loaded before any sprite is made from them. The lists are filled last, since
// fillList uses the panel and view pointers set further down.
bool HomeBattleReportDialog::init() {
    if (!Dialog::init(kHomeBattleReportDialogName)) return false;
    reportlooks::loadFrames();
    auto* background = Sprite::create();
    background->setContentSize(kFrameSize);
    background->setPosition(VisibleRect::center());
    addChild(background);
    bg = background;

    Sprite9* frame = Sprite9::createWithSprite9FrameName("frame/frame_043.png", Rect(15, 15, 30, 30));
    // Without the nine-patch a plain node of the same size takes its place, so the children added
    // below keep their parent and their coordinates.
    Node* frameNode = frame ? static_cast<Node*>(frame) : Node::create();
    frameNode->setContentSize(kFrameSize);
    frameNode->setPosition(Vec2(kFrameSize.width / 2, kFrameSize.height / 2));
    bg->addChild(frameNode);
    Sprite* top = dialogkit::sprite("frame/frame_115.png");
    top->setPosition(Vec2(kFrameSize.width / 2, kFrameSize.height - 5));
    frameNode->addChild(top, 10);
    Sprite* bottom = dialogkit::sprite("frame/frame_116.png");
    bottom->setPosition(Vec2(kFrameSize.width / 2, 21));
    frameNode->addChild(bottom);
    Sprite9* inner = Sprite9::createWithSprite9FrameName("frame/frame_042.png", Rect(15, 15, 30, 30));
    Node* innerNode = inner ? static_cast<Node*>(inner) : Node::create();
    innerNode->setContentSize(kInnerSize);
    innerNode->setPosition(Vec2(kFrameSize.width / 2, kInnerSize.height / 2 + 5));
    frameNode->addChild(innerNode);

    Menu* tabs = Menu::create();
    // With the menu at the origin, the button positions below are read in the background's own
    // coordinates.
    tabs->setPosition(Vec2(0, 0));
    tabs->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(tabs);
    // Each entry carries the addresses of the member pointers to fill, so one loop builds both
    // tabs and stores the button and caption in the right fields.
    const struct {
        Button** button;
        LabelTTF** caption;
        void (HomeBattleReportDialog::*fn)(Ref*);
        float x;
        int text;
        const char* name;
    } tabDefs[] = {
        {&defendTab_, &defendCaption_, &HomeBattleReportDialog::onDefendButtonDown, 130, kDefendTabText,
         "ReportDefendTab"},
        {&attackTab_, &attackCaption_, &HomeBattleReportDialog::onAttackButtonDown, 280, kAttackTabText,
         "ReportAttackTab"},
    };
    for (const auto& t : tabDefs) {
        // The third frame, for the disabled state, is the pressed picture. selectTab disables the
        // chosen tab, which therefore looks pressed for as long as its list is shown.
        Button* b =
            Button::createButtonWithFrameName("button/button_normal_079.png", "button/button_press_079.png",
                                              "button/button_press_079.png", this, t.fn, Vec2(t.x, 540), 0);
        // Anchored at the bottom centre, so x is the middle of the tab and 540 is its lower edge.
        b->setAnchorPoint(Vec2(0.5f, 0));
        b->setSound("ui_sounds/button_hover.mp3");
        b->setName(t.name);
        LabelTTF* caption = dialogkit::label(txt(t.text), 20);
        caption->setPosition(Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
        b->addChild(caption, 10);
        tabs->addChild(b, kLoweredZ);
        *t.button = b;
        *t.caption = caption;
    }

    Menu* closeMenu = Menu::create();
    closeMenu->setPosition(Vec2(0, 0));
    closeMenu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(closeMenu);
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(kFrameSize.width - 30, kFrameSize.height - 36), 0);
    close->setName("ReportClose");
    closeMenu->addChild(close);

    const Size listSize(kListWidth, kListHeight);
    // Both views get the same size and position and lie on top of each other; showDefendList and
    // showAttackList decide which one is visible and takes touches.
    for (bool defence : {true, false}) {
        ScrollViewPanel* panel = ScrollViewPanel::createScrollViewPanel();
        ::ScrollView* view =
            ::ScrollView::createScrollView(listSize, listSize, ScrollViewDirection::VERTICAL, this, panel);
        view->setPosition(Vec2(20, 10));
        view->setName(defence ? "ReportDefendList" : "ReportAttackList");
        view->setTouchPriority(kScrollViewItemTouchPriority);
        innerNode->addChild(view);
        (defence ? defendPanel_ : attackPanel_) = panel;
        (defence ? defendView_ : attackView_) = view;
    }
    setDefendList();
    setAttackList();
    return true;
}

// Passes through the same handler as a tap, so the button states and the visible list are set
// together. init itself selects no tab.
void HomeBattleReportDialog::InHomeBattleReportDialog() {
    onDefendButtonDown(defendTab_);
}

void HomeBattleReportDialog::setDefendList() {
    fillList(true);
}

void HomeBattleReportDialog::setAttackList() {
    fillList(false);
}

// Clears one panel and rebuilds its rows from the manager's current list, so it can be called
// again after the reports change.
void HomeBattleReportDialog::fillList(bool defence) {
    ScrollViewPanel* panel = defence ? defendPanel_ : attackPanel_;
    ::ScrollView* view = defence ? defendView_ : attackView_;
    panel->removeAllChildren();
    const std::vector<BattleReportDetail> list = defence
                                                     ? BattleReportManager::getInstance()->getDefendLists()
                                                     : BattleReportManager::getInstance()->getAttackLists();
    const int n = static_cast<int>(list.size());
    float rowHeight = kDefaultRowHeight;
    // The row pitch follows the height of the background frame; the default applies only when that
    // frame is not in the cache.
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(kRowFrame))
        rowHeight = f->getOriginalSize().height;
    float listHeight = kListHeight;
    for (int i = 0; i < n; ++i) {
        if (i == 0) {
            // The content height is the total of all rows, cut to a whole number: 10 rows of 160
            // give 1600. It is set once, on the first row, because every row is positioned from
            // it. An empty list leaves the content size as it was.
            listHeight = static_cast<float>(static_cast<int>(static_cast<float>(n) * rowHeight));
            view->setContentSize(Size(kListWidth, listHeight));
        }
        addRow(panel, list[static_cast<std::size_t>(i)], i, rowHeight, listHeight, defence);
    }
}

// Builds one row with children at fixed offsets from its lower left corner. The two tabs share the
// code; the defence flag changes some sizes and sources and adds the revenge area.
void HomeBattleReportDialog::addRow(ScrollViewPanel* panel, const BattleReportDetail& r, int i,
                                    float rowHeight, float listHeight, bool defence) {
    ScrollViewItem* row =
        ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(kRowFrame, Vec2(0, 0));
    // If the row frame cannot be made, a bare item with the list's width and the computed height
    // keeps the layout the same.
    if (!row) {
        row = ScrollViewItem::create();
        row->setContentSize(Size(kListWidth, rowHeight));
    }
    const float rowWidth = row->getContentSize().width;
    // Rows run downwards from the top of the content, while y grows upwards. With 3 rows of 160
    // and a content height of 480, row 0 is centred at 400 and row 2 at 80.
    row->setPosition(Vec2(rowWidth * 0.5f, listHeight - (static_cast<float>(i) + 0.5f) * rowHeight));
    row->setName("ReportRow");
    row->setTag(i);
    panel->addChild(row);

    LabelTTF* name = placedLabel(row, r.nickyName, 20, Vec2(0, 1), Vec2(30, rowHeight - 10), kNameColour);
    name->setName("ReportName");
    if (!r.partyName.empty()) {
        if (Sprite* icon = armyIcon(r.partyIcon)) {
            icon->setAnchorPoint(Vec2(0, 0));
            icon->setPosition(Vec2(10, 100));
            // The party icon is made one and a half times as high as the name label, so it follows
            // the font size.
            if (icon->getContentSize().height > 0)
                icon->setScale(1.5f * name->getContentSize().height / icon->getContentSize().height);
            icon->setName("ReportPartyIcon");
            row->addChild(icon);
        }
        placedLabel(row, r.partyName, 20, Vec2(0, 0), Vec2(10 + 45, 100 + 5), kNameColour)
            ->setName("ReportPartyName");
    }

    // Heroes take at most three slots, 52 apart from x 36: 36, 88 and 140. The soldiers start at
    // 204, so a fourth hero would run close to them.
    const int heroes = std::min(kMaxHeroes, static_cast<int>(r.hero.size()));
    for (int j = 0; j < heroes; ++j) {
        const sHeroes& h = r.hero[static_cast<std::size_t>(j)];
        HeroProperty* look = HerosManager::getInstance()->getHeroBaseInfoByType(h.heroType);
        if (!look) {
            gLogf(eLogDialog, "FAILED @ [HomeBattleReportDialog] --- hero type {} has no look row",
                  h.heroType);
            // The position comes from the index, so a skipped hero leaves its slot empty and the
            // others do not move up.
            continue;
        }
        Sprite* icon = sized(look->picHeadIconNameMin, 50, 50);
        setHeroIconInfo(icon, h.heroLevel, h.heroQuality, nullptr);
        icon->setPosition(Vec2(36 + 52 * static_cast<float>(j), 68.5f));
        icon->setName("ReportHero");
        row->addChild(icon);
    }
    // The full count is kept apart from the display limit because the support icon below is placed
    // by it.
    const int entries = static_cast<int>(r.soldier.size());
    for (int j = 0; j < std::min(kMaxSoldiers, entries); ++j) {
        const sSoldiers& s = r.soldier[static_cast<std::size_t>(j)];
        const SoldiersInstituteInfo* look =
            TableSoldiersInstitute::getInstance()->TryGetTableItemByID(s.soldierType);
        // The picture depends on the soldier's level. A missing table row gives an empty name, so
        // both failures share the log and skip below.
        const std::string frame =
            look ? SoldiersInstituteInfo::atLevel(look->picHeadIconNames, s.soldierLevel) : std::string();
        if (frame.empty()) {
            gLogf(eLogDialog, "FAILED @ [HomeBattleReportDialog] --- soldier {} level {} has no picture",
                  s.soldierType, s.soldierLevel);
            continue;
        }
        Sprite* icon = sized(frame, 50, 50);
        setSoldierIconInfo(icon, s.soldierLevel, s.soldierCount, nullptr);
        icon->setPosition(Vec2(204 + 52 * static_cast<float>(j), 68.5f));
        icon->setName("ReportSoldier");
        row->addChild(icon);
    }
    // A value of -1 means no support icon. A defence report uses the party icon stored in the
    // report; an attack uses the player's own army, and without one no icon is drawn.
    if (r.useIcon != -1) {
        int number = r.partyIcon;
        bool known = defence;
        if (!defence) {
            const sArmyInfo* own = ArmyManager::getInstance()->getOwnArmyInfo();
            known = own != nullptr;
            number = own ? own->icon : 0;
        }
        if (Sprite* icon = known ? armyIcon(number) : nullptr) {
            const Size is = icon->getContentSize();
            if (is.width > 0 && is.height > 0) icon->setScale(50 / is.width, 50 / is.height);
            // Placed in the slot after the soldier entries, skipped ones included: with 4 entries
            // x is 204 + 208 = 412.
            icon->setPosition(Vec2(204 + 52 * static_cast<float>(entries), 68.5f));
            icon->setName("ReportSupport");
            row->addChild(icon);
        }
    }

    const struct {
        const char* frame;
        float x;
        int amount;
        // Read only for defence rows, where it selects font size 20 instead of 15.
        bool big;
    } resources[] = {{"button/button_normal_047.png", 12, r.gold, false},
                     {"button/button_normal_044.png", 172, r.crystal, false},
                     {"button/button_normal_046.png", 332, r.magicCrystal, true}};
    for (const auto& res : resources) {
        Sprite* icon = dialogkit::sprite(res.frame);
        icon->setAnchorPoint(Vec2(0, 0));
        icon->setPosition(Vec2(res.x, -8));
        icon->setName("ReportResource");
        row->addChild(icon);
        const Size is = icon->getContentSize();
        // Defence amounts start 50 from the icon's left edge and grow to the right; attack amounts
        // end 15 before its right edge and grow to the left.
        if (defence)
            placedLabel(icon, gNumToStr(res.amount), res.big ? 20 : 15, Vec2(0, 0.5f),
                        Vec2(50, is.height / 2));
        else
            placedLabel(icon, gNumToStr(res.amount), 15, Vec2(1, 0.5f), Vec2(is.width - 15, is.height / 2));
    }

    placedLabel(row, gTimeToStr(static_cast<float>(r.time)) + txt(kAgoText), 20, Vec2(1, 0.5f),
                Vec2(545, 130))
        ->setName("ReportTime");
    Sprite* honourIcon = heightScaled("icon/icon_022.png", 40);
    honourIcon->setPosition(Vec2(255, 130));
    row->addChild(honourIcon);
    placedLabel(row, gNumToStr(r.honor), 20, Vec2(0, 0.5f), Vec2(280, 130))->setName("ReportHonor");

    // Status 0 counts as lost in both tabs and every other value as won; the tab then picks the
    // wording.
    const bool lost = r.status == 0;
    const int resultText =
        defence ? (lost ? kDefenceLostText : kDefenceWonText) : (lost ? kAttackLostText : kAttackWonText);
    LabelTTF* result = placedLabel(row, txt(resultText), defence ? 16 : 20, Vec2(0.5f, 0.5f), Vec2(630, 130),
                                   lost ? kLostColour : kWonColour);
    result->setName("ReportResult");
    for (int k = 0; k < 3; ++k) {
        // The first r.star places get one picture and the rest the other: with 2 stars, places 0
        // and 1 use icon_007 and place 2 uses icon_010.
        Sprite* star = dialogkit::sprite(k < r.star ? "icon/icon_007.png" : "icon/icon_010.png");
        star->setPosition(Vec2(600 + 30 * static_cast<float>(k), defence ? 108 : 83));
        star->setName("ReportStar");
        row->addChild(star);
    }
    Sprite* pvpIcon = heightScaled("icon/icon_022.png", 40);
    pvpIcon->setPosition(Vec2(620, 30));
    row->addChild(pvpIcon);
    placedLabel(row, gNumToStr(static_cast<int>(r.pvpHonor)), 20, Vec2(0, 0.5f), Vec2(640, 30))
        ->setName("ReportPvpHonor");

    if (!defence) return;
    const Vec2 at(630, 72);
    // The values 0 and 2 show a fixed mark and 1 shows the button. With another value the area
    // stays blank.
    if (r.revenge == 0 || r.revenge == 2) {
        Sprite* mark = dialogkit::sprite(r.revenge == 0 ? "frame/frame_151.png" : "frame/frame_150.png");
        mark->setPosition(at);
        mark->setName(r.revenge == 0 ? "ReportNoRevenge" : "ReportRevenged");
        row->addChild(mark);
    } else if (r.revenge == 1) {
        Menu* menu = Menu::create();
        menu->setPosition(Vec2(0, 0));
        menu->setTouchPriority(kDialogMenuTouchPriority);
        row->addChild(menu);
        // The last argument is the row index. onRecruitButtonDown reads it back as the button's
        // tag to find the report.
        Button* revenge = Button::createButtonWithFrameName(
            "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png",
            this, &HomeBattleReportDialog::onRecruitButtonDown, at, i);
        revenge->setText(txt(kRevengeText).c_str(), 20, Color3B::WHITE);
        revenge->setName("ReportRevenge");
        menu->addChild(revenge);
    }
}

void HomeBattleReportDialog::onDefendButtonDown(Ref*) {
    gLogf(eLogDialog, "~~{{OK}}..is onDefendButtonDown event");
    selectTab(true);
}

void HomeBattleReportDialog::onAttackButtonDown(Ref*) {
    gLogf(eLogDialog, "~~{{OK}}..is onAttackButtonDown event");
    selectTab(false);
}

// Disabling the chosen tab stops it from being tapped again, and enabling the other makes it the
// way back. The lists are switched after the buttons.
void HomeBattleReportDialog::selectTab(bool defence) {
    Button* chosen = defence ? defendTab_ : attackTab_;
    Button* other = defence ? attackTab_ : defendTab_;
    chosen->setEnabled(false);
    other->setEnabled(true);
    if (Node* menu = chosen->getParent()) {
        menu->reorderChild(chosen, kRaisedZ);
        menu->reorderChild(other, kLoweredZ);
    }
    if (defence)
        showDefendList();
    else
        showAttackList();
}

// Hides the other list and also turns off its touches, as it occupies the same place. Both lists
// jump back to their top: a 520 high view with 1600 of content gets an offset of -1080.
void HomeBattleReportDialog::showDefendList() {
    for (::ScrollView* v : {defendView_, attackView_}) {
        const bool on = v == defendView_;
        v->setVisible(on);
        v->setTouchEnabled(on);
        v->setContentOffset(Vec2(0, v->getViewSize().height - v->getContentSize().height));
    }
}

// The counterpart of showDefendList, with the same reset of both scroll positions.
void HomeBattleReportDialog::showAttackList() {
    for (::ScrollView* v : {defendView_, attackView_}) {
        const bool on = v == attackView_;
        v->setVisible(on);
        v->setTouchEnabled(on);
        v->setContentOffset(Vec2(0, v->getViewSize().height - v->getContentSize().height));
    }
}

// Reads the defence list afresh instead of keeping the one the rows were built from. The tag is an
// index, so it names the right report only while the manager's list keeps the order the rows have.
void HomeBattleReportDialog::onRecruitButtonDown(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    const std::vector<BattleReportDetail> list = BattleReportManager::getInstance()->getDefendLists();
    const int i = node ? node->getTag() : -1;
    // Covers a sender that is not a node, which becomes -1, and a list that has become shorter
    // since the row was drawn.
    if (i < 0 || i >= static_cast<int>(list.size())) {
        gLogf(eLogDialog, "FAILED @ [HomeBattleReportDialog] --- revenge of row {} that is no longer listed",
              i);
        return;
    }
    // Stored in a member because the check's reply and the info box both arrive later, when the
    // tapped row is no longer at hand.
    revengeId_ = list[static_cast<std::size_t>(i)].id;
    ZQSocketManager* net = ZQSocketManager::getInstance();
    net->AddCmd(kRevengeCheckCmd)->AddParam("id", revengeId_);
    net->SendCommand(this, &HomeBattleReportDialog::responseEvent, false);
}

void HomeBattleReportDialog::responseEvent(int cmd, const Json::Value& reply) {
    // Replies to other commands and non-zero results end here, so a refused check sends nothing
    // more.
    if (cmd != kRevengeCheckCmd || JsonAccess::getInt(reply, "result") != 0) return;
    // With user status 1 the player is asked first. The question returns through
    // onInfoBoxButtonClick with ASK_TYPE_FIND_RIVAL; with other statuses the request goes out at
    // once.
    if (UserManager::getInstance()->getUserStateData().status == 1) {
        InfoBoxManager::getInstance()->showInfoBoxEx(txt(kRevengeAskText), "", this, ASK_TYPE_FIND_RIVAL,
                                                     true, -1, false, eFinancesRune);
        return;
    }
    sendRevenge();
}

void HomeBattleReportDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The owning scene hears of the click first, whichever button it was. The dialog then acts
    // only on OK to its own question.
    if (Scene* scene = getOwner()) scene->onInfoBoxButtonClick(button);
    if (button == eInfoBoxButtonOk && askType == ASK_TYPE_FIND_RIVAL) sendRevenge();
}

// Relies on revengeId_ having been set by onRecruitButtonDown.
void HomeBattleReportDialog::sendRevenge() {
    // The cast also yields null when there is no owner, so a missing scene and a wrong scene end
    // in the same log line.
    auto* home = dynamic_cast<HomeScene*>(getOwner());
    if (!home) {
        gLogf(eLogDialog, "FAILED @ [HomeBattleReportDialog] --- revenge outside the home scene");
        return;
    }
    ZQSocketManager* net = ZQSocketManager::getInstance();
    net->AddCmd(kFindRivalCmd)->AddParam("type", 1)->AddParam("id", revengeId_);
    // The reply goes to the home scene and not to this dialog, so handling it does not depend on
    // the dialog staying open.
    net->SendCommand(home, &HomeScene::responseEvent, false);
    BattleConfigurationManager::getInstance()->setRevengeReportId(revengeId_);
}

void HomeBattleReportDialog::onExit() {
    // The children go before the base class exits. The member pointers to tabs, panels and views
    // are not reset, so they must not be used after this.
    removeAllChildrenWithCleanup(true);
    Dialog::onExit();
}
