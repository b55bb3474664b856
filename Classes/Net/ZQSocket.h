#pragma once
// The one connection to the game server: framing and scrambling of requests, the receive
// thread that cuts the stream into messages and files them, the reply registry, the count of
// outstanding requests, the sent texts kept for a re-send, and the push queues.
//
// Threads: the receive thread runs reciveDataThead and SaveBufData; everything else runs on the
// main thread. dataLock (recursive) guards the registry, queues, counters and the send path;
// connectLock guards the connection state and its generation.

#include <json/value.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Net/Charge.h"
#include "engine/Ref.h"

class Socket;

// A reply callback: a member of the owner's class taking (cmd, reply).
using ReplyCallback = void (engine::Ref::*)(int, const Json::Value&);

template <class T>
ReplyCallback replyCallback(void (T::*member)(int, const Json::Value&)) {
    return static_cast<ReplyCallback>(member);
}

class ZQSocket {
  public:
    static constexpr int kBufferSize = 16384;
    // Longest written text (line feed included) that still fits a frame.
    static constexpr int kMaxTextLength = kBufferSize - 5;
    static constexpr int kDefaultConnectTimeoutMs = 3000;
    // A send the peer does not take within this is a lost connection.
    static constexpr int kDefaultSendTimeoutMs = 3000;

    ZQSocket();
    ~ZQSocket();
    ZQSocket(const ZQSocket&) = delete;
    ZQSocket& operator=(const ZQSocket&) = delete;

    // Connection control (main thread).
    bool Connect(const char* ip, unsigned port);
    void Disconnect();
    bool IsConnected();
    // Takes over a descriptor connected elsewhere (main thread) as a new connection.
    void adoptConnection(int fd);
    void setConnectTimeoutMs(int ms) { connectTimeoutMs = ms; }
    void setSendTimeoutMs(int ms) { sendTimeoutMs = ms; }
    // Rises with every successful Connect; the receive thread starts over when it changes.
    std::uint64_t getConnectionGeneration();

    // Sends pendingRequest. True when it went out, or when the send failed or timed out: the
    // connection is then lost, and the request, counted and listed in sentTexts, goes again
    // after the reconnection. False when not connected or too long, in which case nothing was
    // counted or remembered. Blocks at most the send time limit.
    bool SendData();

    void useXorCoding(bool enabled) { xorEnabled = enabled; }
    void xorCoding(char* buffer, int length);
    // UTF-8 to GB2312, cut at the first character GB2312 lacks; at most 16,383 bytes each way.
    static std::string Utf8ToGb2312(const char* text);

    // The request under construction (see ZQSocketManager).
    int getCurrentCmd() const { return currentCmd; }
    void setCurrentCmd(int cmd) { currentCmd = cmd; }
    Json::Value& getPendingRequest() { return pendingRequest; }

    // Reply registry.
    void resistFunc(engine::Ref* owner, ReplyCallback callback, int cmd, bool deliverOnError);
    // Files one parsed message (receive thread; tests call it directly).
    void SaveBufData(Json::Value message);
    // Delivers every reply that has arrived (main thread, once per frame).
    void PopCallFunc();
    // True while PopCallFunc is calling back (main thread).
    bool isDelivering() const { return deliveringDepth > 0; }
    // Deletes the socket; when one of its own reply callbacks asks for that, the deletion waits
    // until the delivery pass has returned, and no further reply of the pass is delivered.
    static void destroy(ZQSocket* socket);
    std::size_t getReplyRowCount();
    int getFilledCount() const { return filledCount.load(); }

    // Outstanding requests and sent texts (also used by the reconnection).
    int getOutstandingCount();
    // Rises with every reply that settles an outstanding request other than a reconnection's:
    // a count that stands still while requests wait means nothing is being answered.
    std::uint64_t getAnsweredCount() const { return answeredCount.load(std::memory_order_relaxed); }
    std::vector<int> getOutstandingCmds();
    void clearOutstanding();
    std::vector<std::string> getSentTexts();
    void eraseFirstSentTexts(std::size_t count);

    // Pushes.
    bool checkReLogin();
    // Cleared only by the OK of the re-login question, which restarts the client.
    void setReLogin(bool on);
    std::vector<Json::Value> getRecvChatDatas();
    std::vector<Json::Value> getRecvNewTaskDatas();
    std::vector<Json::Value> getRecvFirstTaskProcessNotifyDatas();
    void deleteFirstChatData();
    void deleteFirstRecvNewTaskDatas();
    void deleteFirstTaskProcessNotifyDatas();
    void procRecvChargeNotifyDatas();
    void deleteFirstRecvChargeNotifyDatas();
    std::size_t getChargeNoticeCount();
    void resourcesBuyInfoProc();
    Json::Value getResourcesBuyPush();
    Json::Value getUserStatePush();
    void setUserStatePush(const Json::Value& value);

    // Keep-alive counters: idle is main-thread only; silence is zeroed by the receive thread.
    float getIdleSeconds() const { return idleSeconds; }
    void setIdleSeconds(float s) { idleSeconds = s; }
    float getSilenceSeconds() const { return silenceSeconds.load(std::memory_order_relaxed); }
    void setSilenceSeconds(float s) { silenceSeconds.store(s, std::memory_order_relaxed); }
    // One atomic step, so a reset by the receive thread between a read and a write is never lost.
    float addSilenceSeconds(float dt) { return silenceSeconds.fetch_add(dt, std::memory_order_relaxed) + dt; }

    // Held while copying a push queue so that the copy and the following delete agree.
    std::recursive_mutex& getDataLock() { return dataLock; }
    int getReadState() const { return readState.load(); }

    // One frame segment as the receive thread handles it: unscramble, parse, file.
    void handleSegment(std::string_view scrambled);
    // Parses a message text without throwing; a text that does not parse gives null.
    static Json::Value parseMessage(const char* text, std::size_t length);

    static void* reciveDataThead(void* socket);

  private:
    struct ReplyRow {
        int cmd;  // -1: taken for delivery
        Json::Value data;
        bool filled = false;
        std::uint64_t order = 0;  // rises with each registration
        engine::WeakRef<engine::Ref> owner;
        ReplyCallback callback = nullptr;
        bool deliverOnError = false;
    };
    // A reply taken from its row, waiting for its callback in the current pass.
    struct Delivery {
        std::uint64_t order;
        int cmd;
        Json::Value reply;
        engine::WeakRef<engine::Ref> owner;
        ReplyCallback callback;
        bool deliverOnError;
    };

    void receiveLoop();
    void SocketDisconnected();
    void markOutstanding(int cmd);
    void postIdleCheck();
    bool postToMain(std::function<void()> task);
    void deliverFilledRows();
    void centralReaction(int cmd, int result);
    void reportCharge(const Json::Value& message);
    void reportBossRankRewards(const Json::Value& message);
    template <class Queue>
    std::vector<typename Queue::value_type> lockedCopy(const Queue& queue);
    template <class Queue>
    void dropFirst(Queue& queue);

    Socket* socket;
    std::atomic<int> readState{0};
    int currentCmd = -1;
    Json::Value pendingRequest;
    float idleSeconds = 0.0f;
    std::atomic<float> silenceSeconds{0.0f};
    std::recursive_mutex dataLock;
    std::thread receiveThread;
    std::condition_variable connectedCond;
    std::mutex connectLock;
    bool connected = false;
    bool stopThread = false;
    std::uint64_t generation = 0;
    int connectTimeoutMs = kDefaultConnectTimeoutMs;
    int sendTimeoutMs = kDefaultSendTimeoutMs;

    // Delivered rows (cmd -1) leave from the front after each pass, so a pass erases what it
    // delivered rather than moving every waiting row; those delivered behind a waiting row stay
    // until they are the greater part. deliveredRows counts every delivered row still held,
    // keptDelivered those left by the passes that have ended (the count of rows leaves them out).
    std::deque<ReplyRow> replyRows;
    // Rows at the front that are all filled (delivered ones included): filing starts after them.
    std::size_t leadingFilledRows = 0;
    void skipFilledRows();
    std::size_t deliveredRows = 0;
    std::size_t keptDelivered = 0;
    std::uint64_t nextRowOrder = 0;
    // Filed replies not yet delivered, those taken into pendingDeliveries included.
    std::atomic<int> filledCount{0};
    // First in, first out: a queue grows without moving what it holds, and its front goes in
    // one step.
    std::deque<Json::Value> chatPushes;
    std::deque<Json::Value> newTaskPushes;
    std::deque<Json::Value> taskProgressPushes;
    std::deque<Charge> chargeNotices;
    int outstandingCount = 0;
    std::atomic<std::uint64_t> answeredCount{0};
    std::deque<int> outstandingCmds;
    std::deque<std::string> sentTexts;
    std::deque<int> sentCmds;  // the command of each sent text
    Json::Value resourcesBuyPush;
    // Polled by the main thread every frame: no lock, so the poll never holds up the filing.
    std::atomic<bool> reLogin{false};
    std::atomic<bool> xorEnabled{false};  // read by the receive thread
    Json::Value userStatePush;

    // Lets tasks posted to the main thread see whether this object still exists.
    std::shared_ptr<ZQSocket*> life;
    std::atomic<bool> idleCheckPosted{false};
    // Main thread only.
    std::deque<Delivery> pendingDeliveries;
    // Delivered replies of this pass (main thread only), then handed to the receive thread to
    // free (the graveyard, under dataLock).
    std::vector<Json::Value> spentReplies;
    std::vector<Json::Value> replyGraveyard;
    std::atomic<bool> graveyardFilled{false};
    static constexpr std::size_t kMaxGraveyard = 256;
    void handBackSpentReplies();
    void freeGraveyard(std::vector<Json::Value>& freeing);
    int deliveringDepth = 0;
    bool destroyAfterDelivery = false;
};
