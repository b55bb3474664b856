/*
 * Files each pushed chat message into the public or the army list and raises that channel's change
 * counter, which goes through the virtual accessors so that a subclass sees every increase.
 */
#include "Logic/Home/Managers/ChatManager.h"

#include "Utils/JsonAccess.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

GAME_JOIN_RESET("ChatManager", [] { Singleton<ChatManager>::release(); });
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("ChatManager", [] { Singleton<ChatManager>::release(); });

// Trimming stops at 99 entries, so the later push_front brings a list to 100 at most. The oldest
// message sits at the back and goes first.
void ChatManager::setByJsonDataInChatDetailList(const Json::Value& message) {
    while (publicList.size() >= kMaxMessages) publicList.pop_back();
    while (corpsList.size() >= kMaxMessages) corpsList.pop_back();

    using namespace JsonAccess;
    ChatDetail chat;
    chat.id = getInt64(message, "id");
    chat.channel = getInt(message, "channel");
    chat.pid = getInt64(message, "pid");
    chat.nickyName = getString(message, "nickyName");
    chat.content = getString(message, "content");
    chat.side = getInt(message, "side");
    chat.type = getInt(message, "type");
    // Nothing is counted for a dropped message.
    if (chat.id == 0 && chat.content.empty()) return;

    if (chat.channel == 0) {
        publicList.push_front(std::move(chat));
        setmisChangePublic(getmisChangePublic() + 1);
    } else {
        corpsList.push_front(std::move(chat));
        setmisChangeCorps(getmisChangeCorps() + 1);
    }
}
