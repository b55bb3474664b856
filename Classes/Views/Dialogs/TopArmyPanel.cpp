/*
 * Shows a ranked list of armies and, for a tapped row, a second page with that army's details and
 * a join button. A tap stores the army's id and asks the server for its record; responseEvent
 * saves the reply in ArmyManager, builds the detail page from it and swaps the visible page. The
 * join button sends the id of the army that was drawn, and its answer goes to the parent dialog.
 * createTopArmyUI and createJoinArmy each empty their page before filling it, so both can be
 * called again.
 */
#include "Views/Dialogs/TopArmyPanel.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
// Height allowed for each row when the scroll content is sized. The rows themselves are stacked by
// the height of their frame picture, so a change of frame height calls for a change here too.
constexpr float kRowStep = 82;
constexpr float kListHeight = 600;
const Color3B kBrown(92, 54, 21);

// Returns the label after adding it to parent, so a caller can chain setName on it.
LabelTTF* text(Node* parent, const std::string& s, float size, const Color3B& colour, const Vec2& anchor,
               const Vec2& p) {
    LabelTTF* l = armyviews::ttf(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    parent->addChild(l);
    return l;
}
}  // namespace

// The result is autoreleased: the caller has to add it to a parent or retain it, or it is freed
// when the pool drains.
TopArmyPanel* TopArmyPanel::create() {
    auto* p = new TopArmyPanel();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool TopArmyPanel::init() {
    if (!Layer::init()) return false;
    // The frames have to be in the cache before the page frame below is drawn from them.
    armyviews::loadFrames();
    const armyviews::TwoPageFrame f =
        armyviews::drawTwoPageFrame(this, this, menu_fn(&TopArmyPanel::onReturnButton), "ArmyTopReturn");
    background = f.background;
    listPage = f.first;
    detailPage = f.second;
    returnButton = f.back;
    return true;
}

void TopArmyPanel::setParent(Dialog* dialog) {
    // A dialog of another class leaves parent null, and that null is later passed on to
    // takeJoinAnswer as it is.
    parent = dynamic_cast<ArmyDialog*>(dialog);
}

void TopArmyPanel::createTopArmyUI() {
    // Removing the children drops the old rows, so the two vectors are cleared with them;
    // otherwise listRows would keep pointers to nodes that may be gone.
    listPage->removeAllChildrenWithCleanup(true);
    listRows.clear();
    listRowIds.clear();
    const float bw = background->getContentSize().width;
    listPanel = ScrollViewPanel::createScrollViewPanel();
    // The leading :: picks the game's own ScrollView. With namespace engine opened above, the bare
    // name would be ambiguous with engine::ScrollView.
    listView = ::ScrollView::createScrollView(Size(bw, kListHeight), Size(0, 0),
                                              ScrollViewDirection::VERTICAL, this, listPanel);
    listView->setName("ArmyTopList");
    listView->setPosition(Vec2(0, 10));
    listView->setTouchPriority(-1);
    listPage->addChild(listView);
    const std::vector<sOneArmyInfo>& armies = ArmyManager::getInstance()->getTopArmyList();
    const int n = static_cast<int>(armies.size());
    // For 10 armies this gives 10 * 82 + 14 = 834.
    const float contentHeight = n * kRowStep + 14;
    listView->setContentSize(Size(listView->getViewSize().width, contentHeight));
    // The same limit is shown for all armies, as the second number of the member count.
    const int cap = TableConstant::getInstance()->getNumById(114);
    ArmyManager* manager = ArmyManager::getInstance();
    // y starts at the top edge of the content and moves down, because the engine's y axis points
    // up.
    float y = contentHeight;
    for (int i = 0; i < n; ++i) {
        const sOneArmyInfo& army = armies[i];
        ScrollViewItem* row = ScrollViewItem::createScrollViewItemWithFrameName(
            i == 0 ? "frame/frame_140.png" : "frame/frame_137.png", Vec2(0, 0));
        if (!row) continue;
        row->setName(fmt::format("ArmyTopRow{}", i));
        // The tag carries the loop index to onBuildDetailEvent, which receives nothing but the
        // sender and the touch type.
        row->setTag(i);
        row->addTouchEventListener(this, &TopArmyPanel::onBuildDetailEvent);
        const float h = row->getContentSize().height;
        // The row is anchored at its centre, so half its height is taken off before placing it and
        // half after. With content 834 high and rows of 82, the first centre is at 793, the second
        // at 711.
        y -= h / 2;
        row->setAnchorPoint(Vec2(0.5f, 0.5f));
        row->setPosition(Vec2(listView->getViewSize().width * 0.5f, y));
        y -= h / 2;
        static const char* const kBadges[3] = {"icon/icon_042.png", "icon/icon_044.png", "icon/icon_043.png"};
        // The first three places get a picture badge; from index 3 on the place is written as
        // index + 1, so the fourth row shows 4.
        if (i < 3) {
            armyviews::sprite(row, kBadges[i], Vec2(40, h / 2))->setName("ArmyTopBadge");
        } else {
            LabelBMFont* place = LabelBMFont::create(gNumToStr(i + 1), "list_font.fnt");
            place->setAnchorPoint(Vec2(0.5f, 0.5f));
            place->setPosition(Vec2(40, h / 2));
            place->setName("ArmyTopPlace");
            row->addChild(place);
        }
        // The sign of change selects the arrow: below zero, above zero and unchanged each have
        // their own picture. The number below uses the same sign, green for negative and red for
        // positive.
        Sprite* arrow = armyviews::sprite(row,
                                          army.change < 0   ? "icon/icon_040.png"
                                          : army.change > 0 ? "icon/icon_045.png"
                                                            : "icon/icon_041.png",
                                          Vec2(100, h / 2));
        arrow->setName("ArmyTopArrow");
        if (army.change != 0) {
            // The arrow now stands on the row's middle line and the number hangs from it, so the
            // two do not overlap. An unchanged army keeps its arrow centred and gets no number.
            arrow->setAnchorPoint(Vec2(0.5f, 0));
            text(row, fmt::format("{}", army.change), 20,
                 army.change < 0 ? Color3B(0, 255, 0) : Color3B(255, 0, 0), Vec2(0.5f, 1), Vec2(100, h / 2))
                ->setName("ArmyTopChange");
        }
        armyviews::sprite(row, armyviews::iconFrame(army.icon), Vec2(180, h / 2))->setScale(0.8f);
        text(row, army.name, 22.5f, kBrown, Vec2(0, 0), Vec2(215, h / 2))->setName("ArmyTopName");
        text(row, manager->getArmyStateStringByType(army.openStatus), 20, kBrown, Vec2(0, 0), Vec2(215, 10));
        // The caption ends at x 610 and the count begins there, so they stay joined whatever the
        // length of the translated text.
        text(row, dialogkit::text(866), 20, kBrown, Vec2(1, 0), Vec2(610, 10));
        text(row, fmt::format("{}/{}", army.curPlayer, cap), 20, Color3B::WHITE, Vec2(0, 0), Vec2(610, 10))
            ->setName("ArmyTopMembers");
        text(row, dialogkit::text(865), 20, kBrown, Vec2(1, 0), Vec2(640, h * 0.5f));
        armyviews::sprite(row, "icon/icon_022.png", Vec2(740, h * 0.5f));
        text(row, fmt::format("{}", army.curHonor), 25, kBrown, Vec2(0.5f, 0.5f), Vec2(800, h * 0.5f))
            ->setName("ArmyTopHonour");
        listPanel->addChild(row);
        listRows.push_back(row);
        listRowIds.push_back(army.parid);
    }
    // Lines up the top of the content with the top of the view so the first place is seen first.
    // With content 834 high the offset is 600 - 834 = -234; a list shorter than the view gets a
    // positive offset and still hangs from the top.
    listView->setContentOffset(Vec2(0, kListHeight - contentHeight), false);
    listView->setTouchEnabled(true);
    listView->setDirection(ScrollViewDirection::VERTICAL);
}

void TopArmyPanel::onBuildDetailEvent(Ref* sender, widgetTouchType type) {
    // Other touch phases are ignored, so one tap sends one request.
    if (type != eWidgetTouchEnded) return;
    auto* row = dynamic_cast<Node*>(sender);
    // A sender that is not a node becomes -1 and is turned away by the range check along with tags
    // past the list.
    const int i = row ? row->getTag() : -1;
    if (i < 0 || i >= static_cast<int>(listRowIds.size())) return;
    // Kept until the reply comes, when createJoinArmy looks the record up by this id.
    chosenId = listRowIds[i];
    ZQSocketManager::getInstance()->AddCmd(CMD_MINE_ARMY)->AddParam("parid", chosenId);
    ZQSocketManager::getInstance()->SendCommand(this, &TopArmyPanel::responseEvent, false);
}

// Rebuilds the detail page from the record ArmyManager holds for chosenId. That record must be
// stored first, which is why responseEvent calls setArmyInfoByJsonData before this.
void TopArmyPanel::createJoinArmy() {
    detailPage->removeAllChildrenWithCleanup(true);
    detailRows.clear();
    // The old button and list were children of the page just emptied, so their pointers are reset
    // before any early return.
    joinButton = nullptr;
    detailView = nullptr;
    const sArmyInfo* army = ArmyManager::getInstance()->getArmyInfoById(chosenId);
    // With no record the page stays blank and joinButton null; responseEvent still switches to the
    // page, and the return button leads back.
    if (!army) {
        gLogf(eLogDialog, "[TopArmyPanel] --- no record of army {} to show", chosenId);
        return;
    }
    armyviews::DetailView view =
        armyviews::drawDetailView(detailPage, background->getContentSize().width, *army, this,
                                  menu_fn(&TopArmyPanel::onTouchJoinArmyButton), this, "ArmyTopJoin");
    joinButton = view.join;
    // Taken from the record on display, not from chosenId, which changes as soon as another row is
    // tapped.
    joinId = army->parid;
    detailView = view.list;
    detailRows = std::move(view.rows);
}

// Switches visibility without rebuilding, so the list keeps its rows and its scroll position.
void TopArmyPanel::onReturnButton(Ref*) {
    listPage->setVisible(true);
    detailPage->setVisible(false);
    returnButton->setVisible(false);
}

void TopArmyPanel::onTouchJoinArmyButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(CMD_APPLY_JOIN_ARMY)->AddParam("parid", joinId);
    ZQSocketManager::getInstance()->SendCommand(this, &TopArmyPanel::responseEvent, false);
}

void TopArmyPanel::responseEvent(int cmd, const Json::Value& reply) {
    // A refused request changes nothing on screen: the page that was open stays open.
    if (JsonAccess::getInt(reply, "result") != 0) return;
    if (cmd == CMD_MINE_ARMY) {
        ArmyManager::getInstance()->setArmyInfoByJsonData(reply);
        createJoinArmy();
        listPage->setVisible(false);
        detailPage->setVisible(true);
        returnButton->setVisible(true);
    } else if (cmd == CMD_APPLY_JOIN_ARMY) {
        // The detail view stays; only the way back goes until the tab is chosen again.
        returnButton->setVisible(false);
        armyviews::takeJoinAnswer(parent, reply);
    }
}
