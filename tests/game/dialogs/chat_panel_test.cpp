// The HUD's chat panel against the development server: what opening and closing tell the server,
// pushed chat drained one message a frame, the channels and what the send buttons send.

#include <chrono>
#include <thread>

#include "../hud/HudFixture.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/ChatManager.h"
#include "Net/NetEngine.h"
#include "Net/ZQSocket.h"
#include "ServerWait.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/HomeScene/HomeChatLayer.h"
#include "Views/HomeScene/HomeChatList.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/NoticeLabel.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"

using namespace hud;

namespace {

// Runs the chat panel inside the real HUD and checks both sides of the conversation with the
// server. Outgoing requests are read from the server's records; incoming chat is pushed by the
// server, queues on the socket, moves into ChatManager one message a frame and then appears in the
// channel's table. Each test starts with panel(), which connects before it builds the HUD. Army
// membership is set through ArmyManager, where -1 stands for none, and decides what the army
// channel allows.
class ChatPanelTest : public HudTest {
  protected:
    void SetUp() override {
        HudTest::SetUp();
        registerHomeDialogs();
    }
    // Uses EXPECT because gtest's ASSERT works only in functions returning void. The pointer may
    // therefore be null, and each test asserts it before going on.
    HomeChatLayer* panel() {
        connect();
        build();
        auto* chat = driver->findType<HomeChatLayer>();
        EXPECT_NE(chat, nullptr);
        return chat;
    }
    // Steps until the server holds count messages of cmd, delivering replies on the way.
    bool serverHolds(int cmd, std::size_t count) {
        // The count is the total held so far and not the number of new messages: a test that
        // waited for 1 on opening waits for 2 on closing.
        return dialogtest::stepUntilAnswered(*driver, [&] { return sent(cmd) >= count; });
    }
    // One chat message as the server pushes it. The sender's pid is the message id plus 100, so
    // line(3, ...) comes from 103. The ids are cast to Json::Int64 to pick the 64-bit constructor.
    static Json::Value line(long long id, int channel, const std::string& nick, const std::string& text,
                            int side = 1) {
        Json::Value m(Json::objectValue);
        m["cmd"] = 3002;
        m["id"] = Json::Int64(id);
        m["channel"] = channel;
        m["pid"] = Json::Int64(id + 100);
        m["nickyName"] = nick;
        m["content"] = text;
        m["side"] = side;
        m["type"] = 0;
        return m;
    }
    // A missing cell and a missing label give different texts, so a failed comparison tells which
    // of them was absent.
    static std::string cellText(HomeTableView* list, unsigned idx, int tag) {
        engine::TableViewCell* cell = list->getTableView()->cellAtIndex(idx);
        if (!cell) return "<no cell>";
        auto* label = dynamic_cast<engine::LabelTTF*>(cell->getChildByTag(tag));
        return label ? label->getString() : "<no label>";
    }
    // Black stands for a missing cell or label; none of the expected colours is black, so it
    // cannot pass by accident.
    static engine::Color3B cellColour(HomeTableView* list, unsigned idx) {
        engine::TableViewCell* cell = list->getTableView()->cellAtIndex(idx);
        auto* label =
            cell ? dynamic_cast<engine::LabelTTF*>(cell->getChildByTag(HomeTableView::kContentTag)) : nullptr;
        return label ? label->getColor() : engine::Color3B::BLACK;
    }
};

TEST_F(ChatPanelTest, OpeningAndClosingAskForTheArmyThenTellTheChatState) {
    HomeChatLayer* chat = panel();
    ASSERT_NE(chat, nullptr);
    EXPECT_FALSE(chat->isOpen());
    EXPECT_FALSE(chat->getNoArmyLabel()->isVisible());

    // The HUD's menu switch reaches the panel's toggle.
    hud->enableAllMenus(false);
    EXPECT_FALSE(chat->getToggleMenu()->isEnabled());
    hud->enableAllMenus(true);
    EXPECT_TRUE(chat->getToggleMenu()->isEnabled());

    // The login's answer gives touches back, as the loading circle goes for a player.
    ASSERT_TRUE(dialogtest::stepUntilAnswered(*driver, [] { return NetEngine::isTouchDispatchOn(); }));
    engine::MenuItemToggle* toggle = chat->getToggle();
    // The toggle's position is in its parent's space, so the parent converts it to the world point
    // that the tap needs.
    driver->tap(toggle->getParent()->convertToWorldSpace(toggle->getPosition()));
    EXPECT_TRUE(chat->isOpen());
    ASSERT_TRUE(serverHolds(3001, 1));
    // Other requests may lie between the two, so only these are kept. The army query must come
    // before the chat state.
    std::vector<int> order;
    for (const Json::Value& m : server->received())
        if (m["cmd"].asInt() == 1097 || m["cmd"].asInt() == 3001) order.push_back(m["cmd"].asInt());
    EXPECT_EQ(order, (std::vector<int>{1097, 3001}));
    Json::Value state = server->received(3001).back();
    EXPECT_EQ(state["message"]["status"].asInt(), 1);
    // Each id names the newest message held for its channel, and 0 means that none is held yet.
    EXPECT_EQ(state["message"]["id0"].asInt64(), 0);
    EXPECT_EQ(state["message"]["id1"].asInt64(), 0);
    // The sample player has no army.
    EXPECT_EQ(ArmyManager::getInstance()->getArmyId(), -1);

    chat->getToggle()->activate();
    EXPECT_FALSE(chat->isOpen());
    ASSERT_TRUE(serverHolds(3001, 2));
    EXPECT_EQ(server->received(3001).back()["message"]["status"].asInt(), 0);
}

TEST_F(ChatPanelTest, ThreePushesAppearOverThreeFramesNewestFirst) {
    HomeChatLayer* chat = panel();
    ASSERT_NE(chat, nullptr);
    // The second line below carries the same nickname, which makes it the player's own.
    UserManager::getInstance()->setNickName("mayor");
    Json::Value messages(Json::arrayValue);
    messages.append(line(1, 0, "ann", "first", 1));
    messages.append(line(2, 0, "mayor", "second", 2));
    messages.append(line(3, 0, "bob", "third", 2));
    ASSERT_EQ(server->call("push", {{"messages", messages}})["sent"].asInt(), 1);
    ZQSocket* socket = ZQSocketManager::getInstance()->getSocket();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits without stepping, as each frame takes one message off the socket's queue and the count
    // would never be seen at 3. The bound is wall time, because the server answers in its own
    // time.
    while (socket->getRecvChatDatas().size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(socket->getRecvChatDatas().size(), 3u);

    HomeTableView* list = chat->getPublicTable();
    // After frame n exactly n messages are stored and n rows shown, so storing and redrawing
    // happen in the same frame.
    for (unsigned frame = 1; frame <= 3; ++frame) {
        driver->step();
        EXPECT_EQ(ChatManager::getInstance()->getChatListsSizeforPublic(), frame);
        EXPECT_EQ(list->getTableView()->getCellCount(), frame);
    }
    EXPECT_TRUE(socket->getRecvChatDatas().empty());
    // Row 0 is the newest message, id 3, and row 2 the oldest.
    EXPECT_EQ(cellText(list, 0, HomeTableView::kContentTag), "third");
    EXPECT_EQ(cellText(list, 0, HomeTableView::kNameTag), "bob");
    EXPECT_EQ(cellColour(list, 0), engine::Color3B(103, 245, 34));
    // The player's own line shows text 665 as the name, in white.
    EXPECT_EQ(cellText(list, 1, HomeTableView::kNameTag), dialogkit::text(665));
    EXPECT_EQ(cellColour(list, 1), engine::Color3B::WHITE);
    EXPECT_EQ(cellText(list, 2, HomeTableView::kContentTag), "first");

    // The next 3001 names the newest message held.
    chat->getToggle()->activate();
    ASSERT_TRUE(serverHolds(3001, 1));
    EXPECT_EQ(server->received(3001).back()["message"]["id0"].asInt64(), 3);
}

TEST_F(ChatPanelTest, NoArmyInThe1097ReplyEmptiesTheArmyListAndRedrawsIt) {
    HomeChatLayer* chat = panel();
    ASSERT_NE(chat, nullptr);
    ArmyManager::getInstance()->insertArmyId(44);
    // Put straight into the army list, without the server, so that there is something for the
    // reply to remove.
    ChatManager::getInstance()->setByJsonDataInChatDetailList(line(5, 1, "ann", "hold the wall"));
    chat->getCorpsTab()->activate();
    EXPECT_TRUE(chat->getCorpsTable()->isVisible());
    EXPECT_TRUE(chat->getCorpsSendButton()->isVisible());
    EXPECT_FALSE(chat->getPublicSendButton()->isVisible());
    EXPECT_FLOAT_EQ(chat->getCorpsTab()->getPositionY(), 426);
    driver->step();
    ASSERT_EQ(chat->getCorpsTable()->getTableView()->getCellCount(), 1u);

    Json::Value reply(Json::objectValue);
    reply["result"] = 0;
    reply["parid"] = 0;
    // The reply is handed over directly. A parid of 0 means no army: the id becomes -1 and the
    // list is emptied at once, while the table follows on the next frame.
    chat->responseEvent(1097, reply);
    EXPECT_EQ(ChatManager::getInstance()->getChatListsSizeforCorps(), 0u);
    EXPECT_EQ(ArmyManager::getInstance()->getArmyId(), -1);
    driver->step();
    EXPECT_EQ(chat->getCorpsTable()->getTableView()->getCellCount(), 0u);
    // Back to 0 after the redraw, so the table is not rebuilt again until the list changes.
    EXPECT_EQ(ChatManager::getInstance()->getmisChangeCorps(), 0);
}

TEST_F(ChatPanelTest, TheChannelTabsAndTheArmyChannelWithoutAnArmy) {
    HomeChatLayer* chat = panel();
    ASSERT_NE(chat, nullptr);
    // Tapping the active tab again changes nothing.
    chat->getPublicTab()->activate();
    // Index 1 is the active look of a tab and 0 the inactive one. Activating a toggle would
    // normally flip it, so the panel has to set it back.
    EXPECT_EQ(chat->getPublicTab()->getSelectedIndex(), 1u);
    EXPECT_TRUE(chat->getPublicTable()->isVisible());

    chat->getCorpsTab()->activate();
    // Choosing one tab must switch the other off. Without an army the label takes the place of the
    // table, and both the box and the send button are disabled.
    EXPECT_EQ(chat->getPublicTab()->getSelectedIndex(), 0u);
    EXPECT_TRUE(chat->getNoArmyLabel()->isVisible());
    EXPECT_FALSE(chat->getEditBox()->isEnabled());
    EXPECT_FALSE(chat->getCorpsSendButton()->isEnabled());
    EXPECT_FALSE(chat->getCorpsTable()->isVisible());

    chat->getPublicTab()->activate();
    EXPECT_FALSE(chat->getNoArmyLabel()->isVisible());
    EXPECT_TRUE(chat->getEditBox()->isEnabled());
    EXPECT_TRUE(chat->getPublicSendButton()->isVisible());
    // The active tab sits 2 lower than the inactive one, 426 against 428.
    EXPECT_FLOAT_EQ(chat->getPublicTab()->getPositionY(), 426);
    EXPECT_FLOAT_EQ(chat->getCorpsTab()->getPositionY(), 428);
}

// What one press should do. With sent and kept both false the text is dropped: nothing goes out
// and the box is emptied. With kept true the player also gets a notice.
struct SendCase {
    int channel;
    std::string text;
    bool sent;
    bool kept;  // left in the box
};

// A leading space is accepted in the public channel but not in the army one. Text containing a
// four-byte UTF-8 character is refused in both and stays in the box for the player to change.
TEST_F(ChatPanelTest, WhatTheSendButtonsSend) {
    HomeChatLayer* chat = panel();
    ASSERT_NE(chat, nullptr);
    ArmyManager::getInstance()->insertArmyId(44);
    const std::vector<SendCase> cases = {
        {0, "hello", true, false},
        {0, " hello", true, false},
        {1, " hello", false, false},
        {1, "to arms", true, false},
        {0, "", false, false},
        {0, "smile \xF0\x9F\x98\x80", false, true},
        {1, "\xF0\x9F\x98\x80", false, true},
    };
    // The records are not cleared between cases, so this is a running total: 1, 2, 2, 3, 3, 3, 3
    // over the seven rows.
    std::size_t expected = 0;
    for (const SendCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << " text '" << c.text << "'");
        chat->getEditBox()->setText(c.text);
        if (c.channel == 0)
            chat->onPublicSendButton(nullptr);
        else
            chat->onCorpsSendButton(nullptr);
        // Must come before the count, or a request still under way would look like one never sent.
        flushRequests();
        if (c.sent) ++expected;
        std::vector<Json::Value> sends = server->received(3000);
        ASSERT_EQ(sends.size(), expected);
        if (c.sent) {
            EXPECT_EQ(sends.back()["message"]["channel"].asInt(), c.channel);
            EXPECT_EQ(sends.back()["message"]["chat"].asString(), c.text);
        }
        EXPECT_EQ(chat->getEditBox()->getText(), c.kept ? c.text : "");
        bool notice = false;
        for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
            notice = notice || static_cast<NoticeLabel*>(n)->getString() == dialogkit::text(kTextNotSendable);
        // The notice appears exactly when the text is kept; a text dropped from the box goes
        // without one.
        EXPECT_EQ(notice, c.kept);
        // Removed after each case, so that an old notice is not taken for one from the next press.
        for (engine::Node* n : driver->findAll([](engine::Node* n) { return dynamic_cast<NoticeLabel*>(n); }))
            n->removeFromParent();
    }
}

}  // namespace
