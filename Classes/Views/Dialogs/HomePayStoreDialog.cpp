/*
 * Shows the store's goods in a three-column grid and turns a finished touch on a cell into a buy
 * command. init lays down only the background; initPayStoreUi must follow it to add the title,
 * close button and scroll view, and then fills the grid. Each cell carries its goods id as its
 * tag, which tells the touch handler what to ask for. The reply goes to responseEvent, which only
 * logs it.
 */
#include "Views/Dialogs/HomePayStoreDialog.h"

#include <cmath>

#include <fmt/format.h>
#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"

#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr float kRowStep = 295;
constexpr float kColumnX[3] = {0, 272, 544};
const Color3B kYellow(255, 255, 0);
}  // namespace

HomePayStoreDialog* HomePayStoreDialog::create() {
    auto* d = new HomePayStoreDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool HomePayStoreDialog::init() {
    if (!Dialog::init(kHomePayStoreDialogName)) return false;
    dialogkit::loadFrames();
    bg = dialogkit::sprite("frame/frame_001.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    return true;
}

void HomePayStoreDialog::initPayStoreUi() {
    // view doubles as the built flag, so a second call does nothing and the goods are laid out
    // once per dialog.
    if (view) return;
    const Size s = bg->getContentSize();
    engine::Sprite* inner = dialogkit::sprite("frame/frame_001.png");
    inner->setPosition(Vec2(s.width / 2, s.height / 2));
    bg->addChild(inner);
    LabelTTF* title = dialogkit::label(dialogkit::text(605), kDialogTitleFontSize, kYellow);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(Vec2(512, 740));
    bg->addChild(title);
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    close->setName("PayStoreClose");
    Menu* menu = Menu::create(close);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(menu);
    panel = ScrollViewPanel::createScrollViewPanel();
    view = ::ScrollView::createScrollView(Size(796, 530), Size(796, 519), ScrollViewDirection::VERTICAL, this,
                                          panel);
    view->setName("PayStoreList");
    view->setPosition(Vec2(118, 108));
    bg->addChild(view);
    createPayStoreListView();
}

// Copies the store list and places the cells from the top row down. The last row sits at y 0 and
// the first gets the highest offset. Seven goods give rows = (7 + 2) / 3 = 3 and top = 590, so
// goods 0-2 stand at y 590, 3-5 at 295 and the seventh alone at 0.
void HomePayStoreDialog::createPayStoreListView() {
    goods = UserManager::getInstance()->getPayStoreInfo();
    const int n = static_cast<int>(goods.size());
    if (n == 0) return;
    const int rows = (n + 2) / 3;
    const float top = kRowStep * (rows - 1);
    for (int k = 0; k < n; ++k) {
        const Vec2 corner(kColumnX[k % 3], top - kRowStep * (k / 3));
        ScrollViewItem* item =
            ScrollViewItem::createScrollViewItemWithFrameName("frame/frame_067.png", corner);
        // A cell that can't be made leaves a gap, because places come from k and not from the
        // number of cells made.
        if (!item) continue;
        item->setTag(goods[k].itemId);
        item->addTouchEventListener(this, &HomePayStoreDialog::touchScollView);
        LabelTTF* name = dialogkit::label(goods[k].name, 20, kYellow);
        name->setAnchorPoint(Vec2(0.5f, 0.5f));
        name->setPosition(Vec2(106, 220));
        item->addChild(name);
        LabelTTF* cost = dialogkit::label(fmt::format("{:.2f}", goods[k].cost), 20, kYellow);
        cost->setName("PayStoreCost");
        cost->setAnchorPoint(Vec2(0.5f, 0.5f));
        cost->setPosition(Vec2(106, 22));
        item->addChild(cost);
        engine::Sprite* corner68 = dialogkit::sprite("frame/frame_068.png");
        corner68->setPosition(Vec2(186, 216));
        corner68->setRotation(30);
        item->addChild(corner68);
        panel->addChild(item);
        items.push_back(item);
    }
    // The extra 235 makes room for the top row above its own offset: three rows give 590 + 235 =
    // 825.
    view->setContentSize(Size(796, top + 235));
}

void HomePayStoreDialog::touchScollView(Ref* sender, widgetTouchType type) {
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    if (type == eWidgetTouchBegan) {
        gLogf(eLogDialog, "began tag is {}", item->getTag());
    } else if (type == eWidgetTouchEnded) {
        gLogf(eLogDialog, "end tag is {}", item->getTag());
        ZQSocketManager::getInstance()
            ->AddCmd(homecmd::CMD_PAY_STORE_BUY)
            ->AddParam("goodsID", item->getTag());
        ZQSocketManager::getInstance()->SendCommand(this, &HomePayStoreDialog::responseEvent, false);
    }
}

void HomePayStoreDialog::responseEvent(int cmd, const Json::Value& reply) {
    gLogf(eLogDialog, "OK @ [HomePayStoreDialog] --- {} answered", cmd);
}

void HomePayStoreDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The info box's answer is passed on to the running scene, and is dropped when there is none.
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
}

void HomePayStoreDialog::onExit() {
    // items holds plain pointers to cells parented to the panel, so it is emptied on leaving and
    // getItems returns an empty list afterwards.
    items.clear();
    Dialog::onExit();
}
