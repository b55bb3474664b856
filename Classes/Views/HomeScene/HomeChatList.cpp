/*
 * Shows one chat channel as a table whose rows are read from ChatManager each time they are drawn.
 * The per-frame update drives it: the public view first moves a pushed message from the socket
 * into ChatManager, then either view reloads its table while its channel's change count is above
 * zero. A reload asks for the row count and then for cells, which are reused where the table has
 * one to spare. The view keeps no messages of its own, so a list can change between counting and
 * drawing.
 */
#include "Views/HomeScene/HomeChatList.h"

#include <iterator>

#include "Logic/Home/Managers/ChatManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

constexpr const char* kFont = "LiHei Pro.ttf";
// Marks the message text of other players; the player's own text is white.
const Color3B kOtherColour(103, 245, 34);

const char* sideIcon(int side) {
    // A camp the client does not know gets the first camp's mark rather than none.
    return side == 2 ? "icon/lkss.png" : "icon/dmxy.png";
}

}  // namespace

HomeTableView* HomeTableView::createwithLayout(const Size& size, int kind) {
    auto* view = new HomeTableView();
    if (!view->init(size, kind)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool HomeTableView::init(const Size& size, int k) {
    if (!Layer::init("HomeTableView")) return false;
    // Set before the table exists, because reloadData below asks for the row count and that
    // depends on the kind.
    kind = k;
    table = TableView::create(this, size);
    table->setDirection(ScrollViewDirection::VERTICAL);
    table->setDelegate(this);
    table->setVerticalFillOrder(TableViewVerticalFillOrder::TOP_DOWN);
    table->setPosition(Vec2(0, 0));
    addChild(table, 1);
    table->reloadData();
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

Size HomeTableView::cellSizeForTable(TableView*) {
    return Size(kCellWidth, kCellHeight);
}

// A kind other than the two channels gives an empty table.
unsigned HomeTableView::numberOfCellsInTableView(TableView*) {
    ChatManager* chat = ChatManager::getInstance();
    if (kind == kPublic) return static_cast<unsigned>(chat->getChatListsSizeforPublic());
    if (kind == kCorps) return static_cast<unsigned>(chat->getChatListsSizeforCorps());
    return 0;
}

// Row 0 is the front of the list. Name, colour and icon are worked out first, so reused and new
// cells show the same data.
TableViewCell* HomeTableView::tableCellAtIndex(TableView* view, unsigned idx) {
    ChatManager* chat = ChatManager::getInstance();
    const std::list<ChatDetail> messages =
        kind == kPublic ? chat->getChatListsforPublic() : chat->getChatListsforCorps();
    // Stays at its defaults when idx is past the end, so the table still gets a cell back.
    ChatDetail message;
    if (idx < messages.size()) {
        message = *std::next(messages.begin(), idx);
    } else {
        // The list shrank since the table counted it; the cell reloads on the next change.
        gLogf(eLogLayer, "FAILED @ [HomeTableView] --- no message {} of {}", idx, messages.size());
    }
    // Ownership is decided by comparing nicknames; an own message shows text 665 in place of the
    // name.
    const bool own = message.nickyName == UserManager::getInstance()->getNickName();
    const std::string name = own ? dialogkit::text(665) : message.nickyName;
    const Color3B colour = own ? Color3B::WHITE : kOtherColour;
    const char* icon = sideIcon(message.side);

    // Resets just what differs between messages. Positions and icon visibility depend on the kind,
    // which is the same for all cells of this view. Anything new that varies by message must be
    // set here too, or a reused cell keeps the old value.
    if (TableViewCell* cell = view->dequeueCell()) {
        if (auto* s = dynamic_cast<Sprite*>(cell->getChildByTag(kIconTag))) dialogkit::setFrame(s, icon);
        if (auto* l = dynamic_cast<LabelTTF*>(cell->getChildByTag(kNameTag))) l->setString(name);
        if (auto* l = dynamic_cast<LabelTTF*>(cell->getChildByTag(kContentTag))) {
            l->setString(message.content);
            l->setColor(colour);
        }
        return cell;
    }

    TableViewCell* cell = TableViewCell::create();
    // Scales fonts and horizontal gaps from a 1024-wide layout: a 2048-wide window gives 2 and a
    // font size of 30. Heights and the 610 by 50 text box stay fixed.
    const float unit = Director::getInstance()->getWinSize().width / 1024;
    engine::Sprite* iconSprite = dialogkit::sprite(icon);
    iconSprite->setScale(0.5f);
    const float iconWidth = iconSprite->getContentSize().width;
    // With unit 1 and an icon width of 40 the icon sits at x 30, the public name at 53 and the
    // text at 20.
    const Vec2 iconAt(10 * unit + iconWidth * 0.5f, 45);
    iconSprite->setPosition(iconAt);
    // The army list hides the icon but still adds it, since the text position is derived from it
    // and reused cells look it up by tag.
    iconSprite->setVisible(kind == kPublic);
    cell->addChild(iconSprite, 0, kIconTag);

    LabelTTF* nameLabel = LabelTTF::create(name, kFont, 15 * unit);
    nameLabel->setAnchorPoint(Vec2(0, 1));
    nameLabel->setPosition(kind == kPublic ? Vec2(13 * unit + iconWidth, 57) : Vec2(24 * unit, 57));
    cell->addChild(nameLabel, 0, kNameTag);

    LabelTTF* content =
        LabelTTF::create(message.content, kFont, 15 * unit, Size(610, 50), TextHAlignment::LEFT);
    content->setAnchorPoint(Vec2(0, 1));
    content->setPosition(Vec2(iconAt.x - 10, iconAt.y - 10));
    content->setColor(colour);
    cell->addChild(content, 0, kContentTag);
    return cell;
}

void HomeTableView::onEnter() {
    Layer::onEnter();
    // Ranks the table ahead of the chat panel, whose layer uses -100 and swallows touches.
    table->setTouchPriority(-10000);
}

// Needs a live socket, which update checks first. Later messages wait in the queue for the
// following frames, in order.
void HomeTableView::drainOnePush() {
    ZQSocket* socket = ZQSocketManager::getInstance()->getSocket();
    // The copy is taken under the socket's lock; only the first message is used.
    const std::vector<Json::Value> queued = socket->getRecvChatDatas();
    if (queued.empty()) return;
    ChatManager::getInstance()->setByJsonDataInChatDetailList(queued.front());
    // Removed after it has been stored. This drops whatever is first in the queue, so it matches
    // the stored message as long as nothing else takes from the queue.
    socket->deleteFirstChatData();
}

void HomeTableView::update(float dt) {
    Layer::update(dt);
    ZQSocketManager* net = ZQSocketManager::getInstance();
    // While the connection is down the change counts are kept, and the reloads they stand for
    // happen after it returns.
    if (!net->getSocket() || !net->IsConnected()) return;
    ChatManager* chat = ChatManager::getInstance();
    if (kind == kPublic) {
        drainOnePush();
        if (chat->getmisChangePublic() > 0) {
            table->reloadData();
            // One count is used up per frame, so a count of 3 gives a reload in each of three
            // frames.
            chat->setmisChangePublic(chat->getmisChangePublic() - 1);
        }
    } else if (chat->getmisChangeCorps() > 0) {
        table->reloadData();
        chat->setmisChangeCorps(chat->getmisChangeCorps() - 1);
    }
}
