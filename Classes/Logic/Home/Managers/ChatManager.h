#pragma once
// The pushed chat of the public and the army channel, newest first, at most 100 messages each,
// with a counter per channel of messages the chat list has not shown yet.

#include <json/value.h>

#include <list>
#include <string>

#include "Utils/Singleton.h"

struct ChatDetail {
    long long id = -1;
    int channel = -1;  // 0 public, anything else the army channel
    long long pid = -1;
    std::string nickyName;
    std::string content;
    int side = -1;
    int type = -1;
};

class ChatManager : public Singleton<ChatManager> {
  public:
    static constexpr std::size_t kMaxMessages = 100;

    virtual ~ChatManager() = default;

    // One pushed message. Both lists are first cut to make room; an empty message (id 0, no
    // content) is then dropped.
    void setByJsonDataInChatDetailList(const Json::Value& message);

    std::list<ChatDetail> getChatListsforPublic() const { return publicList; }
    // By reference: the army screens empty it when the player has no army.
    std::list<ChatDetail>& getChatListsforCorps() { return corpsList; }
    // No army: the army list empties and its table is told, so no cell reads a line that is gone.
    void clearCorpsChat() {
        corpsList.clear();
        ++changeCorps;
    }
    std::size_t getChatListsSizeforPublic() const { return publicList.size(); }
    std::size_t getChatListsSizeforCorps() const { return corpsList.size(); }

    virtual int getmisChangeCorps() const { return changeCorps; }
    virtual void setmisChangeCorps(int n) { changeCorps = n; }
    virtual int getmisChangePublic() const { return changePublic; }
    virtual void setmisChangePublic(int n) { changePublic = n; }

  private:
    std::list<ChatDetail> publicList;
    std::list<ChatDetail> corpsList;
    int changeCorps = 0;
    int changePublic = 0;
};
