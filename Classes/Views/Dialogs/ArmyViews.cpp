/*
 * Builds the shared pieces of the army panels out of sprites, labels and lists, and applies a join
 * answer to the army data. The drawing functions keep no state: each adds its nodes to the parent
 * it is given and returns those the caller must reach later. The detail view is the largest piece,
 * made of the header, a join button and one drawn row per member. loadFrames has to run before the
 * others, since they look frames up by name in the shared cache.
 */
#include "Views/Dialogs/ArmyViews.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Tables/TableConstant.h"
#include "Utils/JsonAccess.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmyPanelJoin.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace armyviews {

// Each sheet is probed through a single frame, so a repeated call costs a few cache lookups
// instead of another load. A frame name used as a probe must stay in its sheet, or the sheet would
// be added again on each call.
void loadFrames() {
    dialogkit::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->getSpriteFrameByName("frame/frame_137.png")) cache->addSpriteFramesWithFile(kAtlas);
    // The framed boxes of the forms come with the home screen's own sheet.
    if (!cache->getSpriteFrameByName("frame/frame_042.png"))
        cache->addSpriteFramesWithFile("newHomeUI1.plist");
    if (!cache->getSpriteFrameByName("newArmyIcon1/ArmyIcon_1.png"))
        cache->addSpriteFramesWithFile(kIconAtlas);
    if (!cache->getSpriteFrameByName("frame/frame_140.png")) cache->addSpriteFramesWithFile(kListAtlas);
    // The place badges and the ranking arrows come with the reports' sheet.
    if (!cache->getSpriteFrameByName("icon/icon_040.png"))
        cache->addSpriteFramesWithFile("newReportDialogs.plist");
}

LabelTTF* ttf(const std::string& s, float size, const Color3B& colour) {
    LabelTTF* l = LabelTTF::create(s, kFont, size);
    l->setColor(colour);
    return l;
}

Label* label(Node* parent, const std::string& s, const Color3B& colour, const Vec2& p, float size,
             const Vec2& anchor) {
    Label* l = Label::createLabel(s, colour);
    l->setFontSize(size);
    // Without this the label would take touches meant for what lies under it, such as a list row
    // being dragged.
    l->setSwallowTouch(false);
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    parent->addChild(l);
    return l;
}

// The kit's sprite function puts an empty sprite in place of a missing frame, so the result is
// used here without a null check.
engine::Sprite* sprite(Node* parent, const std::string& frame, const Vec2& p) {
    engine::Sprite* s = dialogkit::sprite(frame.c_str());
    s->setPosition(p);
    parent->addChild(s);
    return s;
}

// Insets of zero width select the overload without insets: Rect() takes that path, while Rect(60,
// 60, 60, 60) is passed on. A frame that cannot be created gives way to an empty sprite, which
// still receives the requested size, so layout around it holds.
Scale9Sprite* nine(const char* frame, const Rect& insets, const Size& size) {
    Scale9Sprite* s = insets.size.width > 0 ? Scale9Sprite::createWithSpriteFrameName(frame, insets)
                                            : Scale9Sprite::createWithSpriteFrameName(frame);
    if (!s) s = Scale9Sprite::create();
    s->setPreferredSize(size);
    return s;
}

Scale9Sprite* drawPanelBackground(Node* panel) {
    Scale9Sprite* background = nine("frame/frame_171.png", Rect(60, 60, 60, 60), Size(940, 630));
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(Vec2(0, 0));
    panel->addChild(background);
    return background;
}

// Both pages are children of the background and share its coordinates, so switching pages is a
// matter of visibility. The second page and the return button start hidden together, and the
// caller has to show and hide them together too.
TwoPageFrame drawTwoPageFrame(Node* panel, Ref* target, SEL_MenuHandler onBack, const std::string& backName) {
    TwoPageFrame f;
    f.background = drawPanelBackground(panel);
    f.first = Layer::create();
    f.second = Layer::create();
    f.second->setVisible(false);
    f.background->addChild(f.first);
    f.background->addChild(f.second);
    f.back = Button::createButtonWithFrameName("button/button_normal_038.png", "button/button_press_038.png",
                                               "button/button_press_038.png", target, onBack, Vec2(0, 0), 0);
    f.back->setName(backName);
    f.back->setVisible(false);
    Menu* menu = Menu::create(f.back);
    // The background is 630 high, so y 713 puts the return button 83 above its top edge.
    menu->setPosition(Vec2(-12, 713));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    f.background->addChild(menu);
    return f;
}

// The lookup sees only frames already in the cache, so with the icon sheet not loaded every number
// falls back to icon 1. The fallback name itself is not checked.
std::string iconFrame(int icon) {
    const std::string frame = ArmyManager::getArmyIconStringByType(icon);
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) return frame;
    return ArmyManager::getArmyIconStringByType(1);
}

// The frame is centred by the width of the node passed in (470 on a node 940 wide), while the
// texts use fixed coordinates. Changing the layout therefore means moving both.
void drawArmyHeader(Node* background, const sArmyInfo& army) {
    ArmyManager* manager = ArmyManager::getInstance();
    const float width = background->getContentSize().width;
    Scale9Sprite* frame = nine("frame/frame_042.png", Rect(), Size(896, 158));
    frame->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame->setPosition(Vec2(width * 0.5f, 543));
    background->addChild(frame);
    Scale9Sprite* inner = nine("frame/frame_043.png", Rect(), Size(295, 138));
    inner->setPosition(Vec2(553, 78));
    frame->addChild(inner);
    sprite(background, iconFrame(army.icon), Vec2(73, 528))->setName("ArmyHeaderIcon");
    label(background, army.name, Color3B(85, 123, 162), Vec2(88, 585), 25)->setName("ArmyHeaderName");
    const Color3B caption(192, 115, 85);
    // Texts 860 to 863 land at y 560, 530, 500 and 470, the same heights as the four values below;
    // a caption and its value must be moved together.
    for (int k = 0; k < 4; ++k)
        label(background, dialogkit::text(860 + k), caption, Vec2(114, 560 - 30.f * k));
    label(background, fmt::format("{}", army.curHonor), Color3B::WHITE, Vec2(235, 560));
    // The figure after the slash comes from the constants table, not from the army record, so it
    // is the same for every army.
    label(background, fmt::format("{}/{}", army.curPlayer, TableConstant::getInstance()->getNumById(114)),
          Color3B::WHITE, Vec2(235, 530))
        ->setName("ArmyHeaderMembers");
    label(background, manager->getArmyStateStringByType(army.openStatus), Color3B(254, 237, 191),
          Vec2(235, 500))
        ->setName("ArmyHeaderOpen");
    label(background, fmt::format("{}", army.honor), Color3B::WHITE, Vec2(235, 470))
        ->setName("ArmyHeaderNeeds");
    Label* dec = label(background, army.dec, Color3B(253, 194, 171), Vec2(442, 593), 20, Vec2(0, 1));
    // Anchored at its top left corner, the box grows downwards from y 593 to 485. The fixed
    // dimensions make long text wrap inside it.
    dec->setDimensions(Size(275, 108));
    dec->setHorizontalAlignment(TextHAlignment::LEFT);
    dec->setVerticalAlignment(TextVAlignment::TOP);
    dec->setName("ArmyHeaderDec");
}

void drawMemberRow(Node* row, int i, const sArmyMemberInfo& member) {
    // Ordered by place, not by frame number: the second place takes icon_044 and the third
    // icon_043.
    static const char* const kBadges[3] = {"icon/icon_042.png", "icon/icon_044.png", "icon/icon_043.png"};
    if (i < 3) {
        sprite(row, kBadges[i], Vec2(48.18f, 41))->setName("ArmyRowBadge");
    } else {
        // The index counts from 0 and the shown place from 1, so the row with i = 3 is the first
        // without a badge and reads 4.
        LabelBMFont* place = LabelBMFont::create(fmt::format("{}", i + 1), "list_font.fnt");
        place->setAnchorPoint(Vec2(0.5f, 0.5f));
        place->setPosition(Vec2(48.18f, 41));
        place->setName("ArmyRowPlace");
        row->addChild(place);
    }
    const int change = member.rankingChange;
    sprite(row,
           change < 0   ? "icon/icon_040.png"
           : change > 0 ? "icon/icon_045.png"
                        : "icon/icon_041.png",
           Vec2(119.136f, 41));
    // The number keeps its sign: a change of -2 reads -2 in green, and 2 reads 2 in red. Zero
    // would also come out red, but the label is then hidden and only the neutral icon remains.
    Label* changed =
        label(row, fmt::format("{}", change), change < 0 ? Color3B(0, 255, 0) : Color3B(255, 0, 0),
              Vec2(119.136f, 10), 20, Vec2(0.5f, 0));
    changed->setName("ArmyRowChange");
    changed->setVisible(change != 0);
    label(row, member.nickyName, Color3B(34, 63, 93), Vec2(173, 41), 22.5f)->setName("ArmyRowName");
    label(row, ArmyManager::getInstance()->getArmyRoleStringByType(member.role), Color3B(92, 54, 61),
          Vec2(173, 10))
        ->setName("ArmyRowRole");
    label(row, dialogkit::text(864), Color3B(92, 54, 61), Vec2(611, 41), 20, Vec2(0.5f, 0));
    label(row, fmt::format("{}", member.donation), Color3B::WHITE, Vec2(611, 10), 20, Vec2(0.5f, 0));
    sprite(row, "icon/icon_022.png", Vec2(742.848f, 41));
    label(row, fmt::format("{}", member.honor), Color3B::WHITE, Vec2(818.184f, 41), 20, Vec2(0.5f, 0.5f));
}

// Draws everything once from the army as it is now; later changes to the army need a new call. The
// page receives the nodes, and the returned struct only points at them, so its pointers must not
// be used after the page is gone.
DetailView drawDetailView(Node* page, float backgroundWidth, const sArmyInfo& army, Ref* target,
                          SEL_MenuHandler onJoin, ScrollViewDelegate* delegate, const std::string& joinName) {
    constexpr float kRowHeight = 82;
    DetailView out;
    drawArmyHeader(page, army);
    out.join =
        Button::createButtonWithFrameName("button/button_normal_002.png", "button/button_press_002.png",
                                          "button/button_disable_002.png", target, onJoin, Vec2(0, 0), 0);
    out.join->setText(dialogkit::text(853).c_str(), 20, Color3B::WHITE);
    out.join->setName(joinName);
    // Decided at drawing time only, so the button does not follow a later change in whether the
    // player may join.
    out.join->setEnabled(ArmyPanelJoin::canJoin(army));
    Menu* menu = Menu::create(out.join);
    menu->setPosition(Vec2(817, 506));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    page->addChild(menu);
    label(page, dialogkit::text(945), Color3B::WHITE, Vec2(54, 433));
    ScrollViewPanel* panel = ScrollViewPanel::createScrollViewPanel();
    out.list = ::ScrollView::createScrollView(Size(876, 400), Size(876, 400), ScrollViewDirection::VERTICAL,
                                              delegate, panel);
    out.list->setName("ArmyDetailList");
    out.list->setPosition(Vec2((backgroundWidth - 876) * 0.5f, 5));
    page->addChild(out.list);
    const int n = static_cast<int>(army.members.size());
    for (int i = 0; i < n; ++i) {
        if (!army.members[i]) continue;
        // Rows are stacked from the bottom up: with 10 members, row 0 sits at 9 * 82 = 738 and row
        // 9 at 0. A null member is skipped but still counts in n, leaving a gap. After a skip an
        // index into out.rows no longer equals the member index, though the row's name still
        // carries it.
        ScrollViewItem* row = ScrollViewItem::createScrollViewItemWithFrameName(
            "frame/frame_137.png", Vec2(0, (n - 1 - i) * kRowHeight));
        if (!row) continue;
        row->setName(fmt::format("ArmyDetailRow{}", i));
        drawMemberRow(row, i, *army.members[i]);
        panel->addChild(row);
        out.rows.push_back(row);
    }
    out.list->setContentSize(Size(out.list->getViewSize().width, n * kRowHeight));
    // Brings the first row to the top of the view. With 10 members the offset is 318 - 738 = -420,
    // so row 0 at 738 shows at 318, and its 82 of height reaches the view's 400. With 2 members
    // the offset is 236, which keeps a short list at the top as well.
    out.list->setContentOffset(Vec2(0, 318 - (n - 1) * kRowHeight), true);
    return out;
}

void takeJoinAnswer(ArmyDialog* dialog, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "status") != 1) return;
    const long long parid = JsonAccess::getInt64(reply, "parid");
    // Recorded before the dialog is checked, so the army id reaches the manager even when no
    // dialog is there to refresh.
    ArmyManager::getInstance()->insertArmyId(parid);
    if (!dialog) return;
    dialog->refreshCheckBox();
    dialog->cmd_MINE_ARMY(parid);
}

}  // namespace armyviews
