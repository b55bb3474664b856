/*
 * Builds the ranking dialog in one pass: init lays out the frame, the title for the player's camp,
 * the list view and the close button, then setRankingList turns the manager's rows into strips and
 * addParts fills each strip that has a row to show. A row index is not a ranking, because
 * separators take up indexes of their own; setRankingList maps the index to a position in the
 * ranking before it asks the manager. Nothing is read again after that, so a changed ranking needs
 * a new dialog.
 */
#include "Views/Dialogs/HomeRankingDialog.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/RankingManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBattleReportDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
constexpr int kLightTitle = 3519, kShadowTitle = 3520, kBattlesText = 627, kWinRateText = 476;
// Row indexes, not rankings. Indexes 0 to 9 hold rankings 1 to 10, index 10 is blank, indexes 11
// to 50 hold rankings 11 to 50, index 51 is blank and the tail starts at 52. Moving one of the
// first two shifts the mapping in setRankingList.
constexpr int kFirstSeparator = 10, kSecondSeparator = 51, kThirdSeparator = 102;
constexpr float kLabelScale = 0.75f;
// Strip height assumed for the content size when frame_029 is not in the frame cache.
constexpr float kDefaultStrip = 56;
const Color3B kTitleColour(254, 237, 191);
const Color3B kNameColour(241, 154, 66);
const Color3B kArmyColour(252, 255, 162);
const Color3B kFallColour(0, 255, 0);
const Color3B kRiseColour(255, 0, 0);

bool isSeparator(int i) {
    return i == kFirstSeparator || i == kSecondSeparator || i == kThirdSeparator;
}

// A win rate fraction as whole percent: 0.57 shows 57, not the 56 the float's truncation gives.
int percent(float fraction) {
    // This still truncates and does not round: 0.579 gives 57, not 58. Only a value within 0.001
    // below a whole percent is lifted to it.
    return static_cast<int>(fraction * 100.0f + 0.001f);
}

// The anchor is the point of the text that lands on the given position: (0, 0.5) lets it grow to
// the right, (0.5, 0.5) centres it. Size 25 is scaled by 0.75, so it appears as 18.75.
LabelTTF* rowLabel(Node* strip, const std::string& s, const Color3B& colour, const Vec2& anchor,
                   const Vec2& at, const char* name) {
    LabelTTF* l = dialogkit::label(s, 25, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    l->setScale(kLabelScale);
    l->setName(name);
    strip->addChild(l);
    return l;
}

// The index i picks only the medal and the size of the honour icon; the texts come from r. It must
// not be called for a separator or a row the manager lacks. The x values are fixed and the y
// values hang on mid, so strips of different heights share one layout.
void addParts(Sprite* strip, const RankDetail& r, int i) {
    const float mid = strip->getContentSize().height / 2;
    static const struct {
        const char* frame;
        float scale;
    } medals[] = {{"icon/icon_042.png", 1}, {"icon/icon_044.png", 0.9f}, {"icon/icon_043.png", 0.8f}};
    // Indexes 0 to 2 are rankings 1 to 3, as no separator comes before them, and they are the only
    // valid indexes into medals. Later rows print r.ranking, because i stops matching the ranking
    // once a separator has been passed.
    if (i <= 2) {
        Sprite* medal = dialogkit::sprite(medals[i].frame);
        medal->setScale(medals[i].scale);
        medal->setPosition(Vec2(30, mid));
        medal->setName("RankMedal");
        strip->addChild(medal);
    } else {
        LabelBMFont* number = LabelBMFont::create(fmt::format("{}", r.ranking), "list_font.fnt", 20);
        number->setPosition(Vec2(30, mid));
        number->setName("RankNumber");
        strip->addChild(number);
    }
    Sprite* change = dialogkit::sprite(r.rankingChange == 0  ? "icon/icon_041.png"
                                       : r.rankingChange < 0 ? "icon/icon_040.png"
                                                             : "icon/icon_045.png");
    // With a change to show, the icon stands with its bottom edge on mid and the number below
    // hangs from the same height. Without one the icon stays alone on mid.
    if (r.rankingChange != 0) change->setAnchorPoint(Vec2(0.5f, 0));
    change->setPosition(Vec2(80, mid));
    change->setName("RankChangeIcon");
    strip->addChild(change);
    if (r.rankingChange != 0) {
        // The sign is printed as it comes: -3 shows as "-3" in green, 3 as "3" in red without a
        // plus.
        LabelTTF* n = dialogkit::label(fmt::format("{}", r.rankingChange), 20,
                                       r.rankingChange < 0 ? kFallColour : kRiseColour);
        n->setAnchorPoint(Vec2(0.5f, 1));
        n->setPosition(Vec2(80, mid));
        n->setScale(kLabelScale);
        n->setName("RankChange");
        strip->addChild(n);
    }
    rowLabel(strip, r.name, kNameColour, Vec2(0, 0.5f), Vec2(105, mid), "RankName");
    if (!r.partyName.empty()) {
        const std::string frame = fmt::format("newArmyIcon1/ArmyIcon_{}.png", r.partyIcon);
        // The frame name is built from row data, so it is looked up before a sprite is made from
        // it. An unknown icon is logged and left out, and the army name is still drawn.
        if (SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
            Sprite* icon = Sprite::createWithSpriteFrameName(frame);
            icon->setScale(0.7f);
            icon->setPosition(Vec2(270, mid));
            icon->setName("RankArmyIcon");
            strip->addChild(icon);
        } else {
            gLogf(eLogDialog, "FAILED @ [HomeRankingDialog] --- army icon {} has no frame", r.partyIcon);
        }
        rowLabel(strip, r.partyName, kArmyColour, Vec2(0, 0.5f), Vec2(303, mid), "RankArmyName");
    }
    rowLabel(strip, fmt::format("{}{}", dialogkit::text(kBattlesText), r.pvpCount), Color3B::WHITE,
             Vec2(0, 0), Vec2(460, mid + 3), "RankBattles");
    rowLabel(strip, fmt::format("{}{}%", dialogkit::text(kWinRateText), percent(r.winRate)), Color3B::WHITE,
             Vec2(0, 1), Vec2(460, mid), "RankWinRate");
    Sprite* honourIcon = dialogkit::sprite("icon/icon_022.png");
    honourIcon->setScale(i == 0 ? 1.0f : 0.6f);
    honourIcon->setPosition(Vec2(610, mid));
    strip->addChild(honourIcon);
    rowLabel(strip, fmt::format("{}", r.honor), Color3B::WHITE, Vec2(0.5f, 0.5f), Vec2(650, mid),
             "RankHonor");
}
}  // namespace

HomeRankingDialog* HomeRankingDialog::create() {
    // A failed init deletes the object directly, since it has not been autoreleased yet. On
    // success the caller gets an autoreleased dialog and must add it to a parent or retain it to
    // keep it.
    auto* d = new HomeRankingDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool HomeRankingDialog::init() {
    if (!Dialog::init(kHomeRankingDialogName)) return false;
    reportlooks::loadFrames();
    bg = dialogkit::sprite("frame/frame_002.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    const Size s = bg->getContentSize();

    Sprite9* plate = Sprite9::createWithSprite9FrameName("frame/frame_171.png", Rect(0, 0, 0, 0));
    // A plain node takes over when the nine-part sprite cannot be made, so the list still has a
    // parent of the right size and only the backing picture is absent.
    Node* plateNode = plate ? static_cast<Node*>(plate) : Node::create();
    plateNode->setContentSize(Size(723, 490));
    plateNode->setPosition(Vec2(s.width / 2, 277));
    bg->addChild(plateNode);

    const int camp = UserManager::getInstance()->getUserCampType();
    // A camp other than 1 or 2 leaves the title empty.
    const std::string title = camp == 1   ? dialogkit::text(kLightTitle)
                              : camp == 2 ? dialogkit::text(kShadowTitle)
                                          : std::string();
    LabelTTF* titleLabel = dialogkit::label(title, 30, kTitleColour);
    titleLabel->setPosition(Vec2(s.width / 2, 573));
    titleLabel->setName("RankTitle");
    bg->addChild(titleLabel);

    panel_ = ScrollViewPanel::createScrollViewPanel();
    view_ = ::ScrollView::createScrollView(Size(kViewWidth, kViewHeight), Size(kViewWidth, 0),
                                           ScrollViewDirection::VERTICAL, this, panel_);
    view_->setPosition(Vec2(7.5f, 15));
    view_->setName("RankList");
    view_->setTouchPriority(kScrollViewItemTouchPriority);
    plateNode->addChild(view_);

    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(menu);
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    close->setName("RankClose");
    menu->addChild(close);

    // Comes last because it fills panel_ and resizes view_, which must both exist by then.
    setRankingList();
    return true;
}

// Adds one item per index from the top down. Nothing here removes earlier rows, so it is meant to
// run once per dialog.
void HomeRankingDialog::setRankingList() {
    RankingManager* ranking = RankingManager::getInstance();
    const int n = static_cast<int>(ranking->getRankListsSize());
    // Every list longer than the top fifty and its two separators counts its tail down to the last.
    if (n > kSecondSeparator + 1) tailCounter_ = n - kSecondSeparator;
    float h = kDefaultStrip;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName("frame/frame_029.png"))
        h = f->getOriginalSize().height;
    // Separators count as full rows: 102 rows with h = 56 give 102 * 61 = 6222.
    const float contentHeight = static_cast<float>(n) * (h + 5);
    view_->setContentSize(Size(view_->getContentSize().width, contentHeight));
    const std::string& me = UserManager::getInstance()->getNickName();
    float y = contentHeight;
    for (int i = 0; i < n; ++i) {
        auto* item = ScrollViewItem::create();
        item->setName("RankRow");
        item->setTag(i);
        panel_->addChild(item);
        long long wanted = i;
        // One separator lies behind these rows, so index 11 asks for position 10, which is ranking
        // 11.
        if (i > kFirstSeparator && i < kSecondSeparator) {
            wanted = i - 1;
        } else if (i > kSecondSeparator) {
            // The counter is the distance from the end of the ranking and reaches 1 on the last
            // row. With n = 102 and a last ranking of 5000 it starts at 51; index 52 lowers it to
            // 50 and asks for position 4950, ranking 4951, and index 101 asks for position 4999,
            // ranking 5000.
            --tailCounter_;
            wanted = ranking->getmRankingLevelEND() - tailCounter_;
        }
        const RankDetail row = ranking->getmRankDetailLists(wanted);
        // The manager answers its first row for a ranking it does not hold: that strip stays blank.
        const bool held = isSeparator(i) || row.ranking == wanted + 1;
        // The player is recognised by nickname. The first row keeps its own strip even when it is
        // the player's.
        const bool own = i != 0 && !isSeparator(i) && held && row.name == me;
        Sprite* strip = dialogkit::sprite(i == 0 ? "frame/frame_028.png"
                                          : own  ? "frame/frame_030.png"
                                                 : "frame/frame_029.png");
        strip->setName(own ? "RankOwnStrip" : "RankStrip");
        const float sh = strip->getContentSize().height;
        // y runs down through the strip centres: 37 is half the first strip, the second step adds
        // half a normal strip and the gap of 5, and later steps are a whole strip plus the gap.
        if (i == 0)
            y -= 37;
        else if (i == 1)
            y -= sh / 2 + 37 + 5;
        else
            y -= sh + 5;
        item->setPosition(Vec2(view_->getViewSize().width / 2, y));
        item->addChild(strip);
        // The strip is already attached, so a separator shows as an empty one.
        if (isSeparator(i)) continue;
        if (!held) {
            gLogf(eLogDialog,
                  "FAILED @ [HomeRankingDialog] --- row {} names ranking {} the list does not hold", i,
                  wanted + 1);
            continue;
        }
        addParts(strip, row, i);
    }
    // Lines up the top of the content with the top of the view: 460 - 6222 = -5762 for 102 rows.
    // Without it the list would not be sure to open at the first ranking.
    view_->setContentOffset(Vec2(0, view_->getViewSize().height - view_->getContentSize().height));
}
