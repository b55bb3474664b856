#pragma once
// The home screen's chat panel: slides in from the left edge with the public and the army
// channel, one list each, one edit box and a send button per channel. Opening or closing it asks
// whether the player is in an army (1097) and then tells the server whether the chat is watched
// and which messages the client holds (3001).

#include <json/value.h>

#include "Views/Supports/Layer.h"

namespace engine {
class EditBox;
class LabelTTF;
class Menu;
class MenuItemToggle;
class Ref;
}  // namespace engine
class Button;
class HomeTableView;
class Sprite9;

class HomeChatLayer : public Layer {
  public:
    static constexpr int kCmdChatSend = 3000;
    static constexpr int kCmdChatState = 3001;
    static constexpr int kCmdCheckHaveArmy = 1097;
    static constexpr float kPanelWidth = 690;
    static constexpr float kPanelHeight = 500;
    static constexpr int kMaxChatLength = 40;

    static HomeChatLayer* createwithLayout(engine::Node* owner);
    bool initwithLayout(engine::Node* owner);

    virtual void initChatNode();
    virtual void onPublicSendButton(engine::Ref* sender);
    virtual void onCorpsSendButton(engine::Ref* sender);
    virtual void onCorpsSeekButton(engine::Ref* sender);
    virtual void onPublicLabelButton();
    virtual void onCorpsLabelButton();
    virtual void onChatStateButton(engine::Ref* sender);

    void setChatMenuTouchEnabled(bool on);
    void onButton_chat(engine::Ref* sender);
    void onButton_chatChangeChannel(engine::Ref* sender);
    // Applies the army membership to the army channel; true when the player is in an army.
    bool isNotCorps();
    void responseEvent(int cmd, const Json::Value& reply);

    bool isOpen() const { return open; }
    engine::MenuItemToggle* getToggle() const { return toggle; }
    engine::MenuItemToggle* getPublicTab() const { return publicTab; }
    engine::MenuItemToggle* getCorpsTab() const { return corpsTab; }
    engine::Menu* getToggleMenu() const { return toggleMenu; }
    engine::EditBox* getEditBox() const { return editBox; }
    Button* getPublicSendButton() const { return publicSend; }
    Button* getCorpsSendButton() const { return corpsSend; }
    HomeTableView* getPublicTable() const { return publicTable; }
    HomeTableView* getCorpsTable() const { return corpsTable; }
    engine::LabelTTF* getNoArmyLabel() const { return noArmyLabel; }
    engine::Node* getPanel() const { return panel; }

    HomeChatLayer() = default;

  private:
    void send(int channel);
    // Empties the army list and has its table redraw, so no cell reads a list that is gone.
    static void clearCorpsChat();
    engine::MenuItemToggle* makeTab(int textId, const engine::Vec2& at, bool active);

    engine::Node* owner = nullptr;
    HomeTableView* corpsTable = nullptr;
    HomeTableView* publicTable = nullptr;
    bool open = false;
    Button* publicSend = nullptr;
    Button* corpsSend = nullptr;
    engine::MenuItemToggle* publicTab = nullptr;
    engine::MenuItemToggle* corpsTab = nullptr;
    engine::Node* panel = nullptr;
    engine::LabelTTF* noArmyLabel = nullptr;
    engine::EditBox* editBox = nullptr;
    engine::Menu* toggleMenu = nullptr;
    engine::MenuItemToggle* toggle = nullptr;
};

// Gives the HUD its chat panel.
void registerHomeChatPanel();
