/*
 * Shows the armies a player can look at on a list page and one army on a detail page, both on a
 * shared frame with a return button. A tap turns the row's tag into an army id, keeps it in
 * chosenId and requests that army. The reply is stored in ArmyManager before the detail page is
 * drawn from it. The join button sends the same chosenId, and a successful answer returns to the
 * list and is passed on with the parent dialog. init must run before either page is filled,
 * because it creates the pages and the background.
 */
#include "Views/Dialogs/ArmyPanelJoin.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
// Rows are stacked by this step, and the content height and scroll offset are derived from it, so
// the constant 503 in the offset must change with it.
constexpr float kRowHeight = 82;
const Color3B kRowBrown(92, 54, 21);
}  // namespace

ArmyPanelJoin* ArmyPanelJoin::create() {
    auto* p = new ArmyPanelJoin();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    // The new panel goes to the autorelease pool, so the caller has to add it to a parent or
    // retain it to keep it.
    p->autorelease();
    return p;
}

bool ArmyPanelJoin::init() {
    if (!Layer::init()) return false;
    armyviews::loadFrames();
    const armyviews::TwoPageFrame f =
        armyviews::drawTwoPageFrame(this, this, menu_fn(&ArmyPanelJoin::onReturnButton), "ArmyJoinReturn");
    background = f.background;
    listPage = f.first;
    detailPage = f.second;
    returnButton = f.back;
    return true;
}

void ArmyPanelJoin::setParent(Dialog* dialog) {
    // Gives null for a dialog of another type.
    parent = dynamic_cast<ArmyDialog*>(dialog);
}

void ArmyPanelJoin::createBuildArmyJoinList() {
    detailPage->setVisible(false);
    listPage->setVisible(true);
    returnButton->setVisible(false);
    // Removing the children drops the old rows. listRows holds plain pointers to them, so both
    // vectors are emptied before new rows are added.
    listPage->removeAllChildrenWithCleanup(true);
    listRows.clear();
    listRowIds.clear();
    const float bw = background->getContentSize().width;
    listPanel = ScrollViewPanel::createScrollViewPanel();
    // The leading :: picks the project's own ScrollView. With the using directive above, the bare
    // name would also match engine::ScrollView.
    listView = ::ScrollView::createScrollView(Size(876, 585), Size(876, 585), ScrollViewDirection::VERTICAL,
                                              this, listPanel);
    listView->setName("ArmyJoinList");
    listView->setPosition(Vec2((bw - 876) * 0.5f, 23));
    listView->setTouchPriority(-1);
    listPage->addChild(listView);
    const std::vector<sArmyInfo*> armies = ArmyManager::getInstance()->getAllArmyInfo();
    const int n = static_cast<int>(armies.size());
    const int cap = TableConstant::getInstance()->getNumById(114);
    for (int i = 0; i < n; ++i) {
        const sArmyInfo* army = armies[i];
        if (!army) continue;
        ScrollViewItem* row = ScrollViewItem::createScrollViewItemWithFrameName(
            "frame/frame_137.png", Vec2(0, (n - 1 - i) * kRowHeight));
        if (!row) continue;
        row->setName(fmt::format("ArmyJoinRow{}", listRows.size()));
        // The tag is the index into listRowIds and not the army id, which is a long long and may
        // not fit. It counts the rows made so far, so skipped entries do not shift the pairing of
        // tags and ids.
        row->setTag(static_cast<int>(listRows.size()));
        armyviews::sprite(row, armyviews::iconFrame(army->icon), Vec2(48.18f, 41))->setScale(0.8f);
        armyviews::label(row, army->name, kRowBrown, Vec2(108.624f, 41), 22.5f)->setName("ArmyJoinRowName");
        armyviews::label(row, ArmyManager::getInstance()->getArmyStateStringByType(army->openStatus),
                         kRowBrown, Vec2(108.624f, 10));
        armyviews::label(row, dialogkit::text(865), kRowBrown, Vec2(672.768f, 41), 20, Vec2(1, 0));
        armyviews::label(row, fmt::format("{}{}/{}", dialogkit::text(866), army->curPlayer, cap),
                         Color3B::WHITE, Vec2(672.768f, 10), 20, Vec2(1, 0));
        armyviews::sprite(row, "icon/icon_022.png", Vec2(741.972f, 41));
        armyviews::label(row, fmt::format("{}", army->curHonor), Color3B::WHITE, Vec2(818.184f, 41), 20,
                         Vec2(0.5f, 0.5f));
        row->addTouchEventListener(this, &ArmyPanelJoin::onBuildDetailEvent);
        listPanel->addChild(row);
        listRows.push_back(row);
        listRowIds.push_back(army->parid);
    }
    listView->setContentSize(Size(listView->getViewSize().width, n * kRowHeight));
    // Starts the list at its first row: 503 is the view height 585 less one row of 82. With ten
    // armies the content is 820 high and the offset is 503 - 738 = -235, which lines up both tops.
    // With three it is 339, so the rows sit at the top of the view.
    listView->setContentOffset(Vec2(0, 503 - (n - 1) * kRowHeight), true);
}

void ArmyPanelJoin::onBuildDetailEvent(Ref* sender, widgetTouchType type) {
    if (type != eWidgetTouchEnded) return;
    auto* row = dynamic_cast<Node*>(sender);
    // A sender that is not a Node gives -1, which the range check below rejects along with stale
    // or foreign tags.
    const int i = row ? row->getTag() : -1;
    if (i < 0 || i >= static_cast<int>(listRowIds.size())) return;
    chosenId = listRowIds[i];
    ZQSocketManager::getInstance()->AddCmd(CMD_MINE_ARMY)->AddParam("parid", chosenId);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelJoin::responseEvent, false);
}

// The limit is exclusive: with a cap of 30, an army of 29 passes and one of 30 does not. Any id of
// 0 or below counts as having no army, and honour equal to the requirement is enough. The size is
// cast to a signed type so that the comparison with the cap stays signed.
bool ArmyPanelJoin::canJoin(const sArmyInfo& army) {
    const long long cap = TableConstant::getInstance()->getNumById(114);
    return static_cast<long long>(army.members.size()) < cap &&
           ArmyManager::getInstance()->getArmyId() <= 0 && army.openStatus != eArmyStatusClosed &&
           UserManager::getInstance()->getHonor() >= army.honor;
}

void ArmyPanelJoin::createJoinArmy() {
    detailPage->setVisible(true);
    listPage->setVisible(false);
    returnButton->setVisible(true);
    detailPage->removeAllChildrenWithCleanup(true);
    detailRows.clear();
    // The old button went with the removed children, so the pointer is cleared in case no record
    // is found. The page is then empty, but the return button is already visible and leads back to
    // the list.
    joinButton = nullptr;
    const sArmyInfo* army = ArmyManager::getInstance()->getArmyInfoById(chosenId);
    if (!army) {
        gLogf(eLogDialog, "[ArmyPanelJoin] --- no record of army {} to show", chosenId);
        return;
    }
    armyviews::DetailView view =
        armyviews::drawDetailView(detailPage, background->getContentSize().width, *army, this,
                                  menu_fn(&ArmyPanelJoin::onTouchJoinArmyButton), this, "ArmyJoinButton");
    joinButton = view.join;
    detailView = view.list;
    detailRows = std::move(view.rows);
}

// Only switches visibility; the list is not rebuilt, so its rows stay as they were. The sender is
// unused, which lets responseEvent call this with null.
void ArmyPanelJoin::onReturnButton(Ref*) {
    listPage->setVisible(true);
    detailPage->setVisible(false);
    returnButton->setVisible(false);
}

void ArmyPanelJoin::onTouchJoinArmyButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(CMD_APPLY_JOIN_ARMY)->AddParam("parid", chosenId);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelJoin::responseEvent, false);
}

void ArmyPanelJoin::responseEvent(int cmd, const Json::Value& reply) {
    // A refused request leaves the current page as it is.
    if (JsonAccess::getInt(reply, "result") != 0) return;
    if (cmd == CMD_MINE_ARMY) {
        // The record has to be stored first, because createJoinArmy looks it up in ArmyManager by
        // chosenId.
        ArmyManager::getInstance()->setArmyInfoByJsonData(reply);
        createJoinArmy();
    } else if (cmd == CMD_APPLY_JOIN_ARMY) {
        onReturnButton(nullptr);
        armyviews::takeJoinAnswer(parent, reply);
    }
}
