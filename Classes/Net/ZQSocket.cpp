#include "Net/ZQSocket.h"

#include <json/reader.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "Logic/Home/Managers/UserManager.h"
#include "Net/FrameReader.h"
#include "Net/JsonWriter.h"
#include "Net/MessageReader.h"
#include "Net/NetCommands.h"
#include "Net/NetEngine.h"
#include "Net/ResultCode.h"
#include "Net/ResultReactions.h"
#include "Net/Socket.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "platform/Analytics.h"

ZQSocket::ZQSocket() : socket(new Socket(-1)), life(std::make_shared<ZQSocket*>(this)) {
    // The log switch is a lazily built singleton without a lock: build it here, on the creating
    // thread, so the receive thread only ever reads it.
    LogHelper::getInstance();
    socket->Create(AF_INET, SOCK_STREAM, 0);
    try {
        receiveThread = std::thread(&ZQSocket::reciveDataThead, this);
    } catch (const std::system_error&) {
        gLogf(eLogSocket, "Failed @ [Socket] --- Create ReciveData Thread Failed!!!");
    }
    useXorCoding(true);
}

ZQSocket::~ZQSocket() {
    {
        std::lock_guard<std::mutex> lk(connectLock);
        stopThread = true;
        connected = false;
        socket->Close();  // wakes a blocked read
    }
    connectedCond.notify_all();
    if (receiveThread.joinable()) receiveThread.join();
    life.reset();
    delete socket;
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    replyRows.clear();
    deliveredRows = keptDelivered = 0;
    chatPushes.clear();
    newTaskPushes.clear();
    taskProgressPushes.clear();
    chargeNotices.clear();
    outstandingCmds.clear();
    sentTexts.clear();
    sentCmds.clear();
}

// ---------------------------------------------------------------------------------------------
// Connection

bool ZQSocket::Connect(const char* ip, unsigned port) {
    {
        std::lock_guard<std::mutex> lk(connectLock);
        if (socket->GetSocket() == -1) socket->Create(AF_INET, SOCK_STREAM, 0);
    }
    const bool ok = ip != nullptr && port <= 65535 &&
                    socket->Connect(ip, static_cast<unsigned short>(port), connectTimeoutMs);
    if (!ok) {
        // A descriptor whose connect failed is not reliably reusable: the next attempt gets a
        // fresh one.
        std::lock_guard<std::mutex> lk(connectLock);
        connected = false;
        socket->Close();
        gLogf(eLogSocket, "Failed @ [Socket] --- Socket connect failed!!!!");
        return false;
    }
    {
        std::lock_guard<std::mutex> lk(connectLock);
        connected = true;
        ++generation;
    }
    connectedCond.notify_all();
    return true;
}

void ZQSocket::adoptConnection(int fd) {
    {
        std::lock_guard<std::mutex> lk(connectLock);
        socket->Attach(fd);
        connected = true;
        ++generation;
    }
    connectedCond.notify_all();
}

void ZQSocket::Disconnect() {
    SocketDisconnected();
}

void ZQSocket::SocketDisconnected() {
    std::lock_guard<std::mutex> lk(connectLock);
    connected = false;
    socket->Close();
}

bool ZQSocket::IsConnected() {
    std::lock_guard<std::mutex> lk(connectLock);
    return connected;
}

std::uint64_t ZQSocket::getConnectionGeneration() {
    std::lock_guard<std::mutex> lk(connectLock);
    return generation;
}

// ---------------------------------------------------------------------------------------------
// Send path

void ZQSocket::xorCoding(char* buffer, int length) {
    if (xorEnabled && buffer && length > 0) pXorCoding(buffer, static_cast<unsigned long>(length));
}

std::string ZQSocket::Utf8ToGb2312(const char* text) {
    if (text == nullptr) return std::string();
    std::vector<char> in(kBufferSize, 0);
    std::vector<char> out(kBufferSize, 0);
    const size_t n = strnlen(text, kBufferSize - 1);
    std::memcpy(in.data(), text, n);
    gCode_convert("utf-8", "gb2312", in.data(), n, out.data(), kBufferSize - 1);
    return std::string(out.data());
}

bool ZQSocket::SendData() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    if (!socket || !IsConnected()) return false;

    const int cmd = JsonAccess::getInt(pendingRequest, "cmd");
    std::string text = JsonWriter::writeLine(pendingRequest);
    if (static_cast<int>(text.size()) > kMaxTextLength) {
        gLogf(eLogSocket, "Failed @ [Socket] --- Socket send param is to long!!!");
        return false;
    }

    // The wire carries UTF-8; the request holds GB2312 strings.
    std::vector<char> body(kBufferSize, 0);
    gCode_convert("gb2312", "utf-8", text.data(), text.size(), body.data(), kBufferSize - 1);
    const int n = static_cast<int>(strnlen(body.data(), kBufferSize));
    if (n > kBufferSize - 4) {
        gLogf(eLogSocket, "Failed @ [Socket] --- Socket send param is to long!!!");
        return false;
    }
    // A conversion that stopped early (bytes that are not GB2312, as in a request handed to
    // SetParams with UTF-8 texts) lost the closing line feed: never send a cut text.
    if (n == 0 || body[n - 1] != '\n') {
        gLogf(eLogSocket, "Failed @ [Socket] --- Socket send text is not GB2312, cmd = {}", cmd);
        return false;
    }

    if (cmd != CMD_GAME_LOGIN && cmd != CMD_RECONNECT) {
        sentTexts.push_back(std::move(text));
        sentCmds.push_back(cmd);
    }

    xorCoding(body.data(), n);
    std::vector<char> frame(static_cast<size_t>(n) + 4);
    frame[0] = static_cast<char>(((n + 2) >> 8) & 255);
    frame[1] = static_cast<char>((n + 2) & 255);
    frame[2] = static_cast<char>((n >> 8) & 255);
    frame[3] = static_cast<char>(n & 255);
    std::memcpy(frame.data() + 4, body.data(), static_cast<size_t>(n));

    gLogf(eLogSocket, "##SendCommand ack cmd = {}", cmd);
    if (socket->Send(frame.data(), n + 4, 0, sendTimeoutMs) != n + 4) {
        // A peer that stopped reading, or a broken link: part of the frame may be gone, so the
        // stream is lost. The request stays listed and counted; the keep-alive's reconnection
        // sends it again and its reply row waits for it.
        gLogf(eLogSocket, "Failed @ [Socket] --- send of cmd = {} failed, connection lost", cmd);
        SocketDisconnected();
    }

    if (cmd != CMD_PING && cmd != CMD_NOTICE) markOutstanding(cmd);
    return true;
}

void ZQSocket::markOutstanding(int cmd) {
    ++outstandingCount;
    outstandingCmds.push_back(cmd);
    NetEngine::setTouchDispatch(false);
    ResultReactions::current().setLoadingCircleVisible(true);
}

// ---------------------------------------------------------------------------------------------
// Receive thread

void* ZQSocket::reciveDataThead(void* socket) {
    static_cast<ZQSocket*>(socket)->receiveLoop();
    return nullptr;
}

void ZQSocket::receiveLoop() {
    FrameReader reader;
    std::vector<char> readBuffer(kBufferSize);
    std::vector<Json::Value> freeing;
    std::uint64_t seen = 0;
    int fd = -1;  // our own copy of the connection's descriptor, bound to one generation
    auto dropCopy = [&] {
        if (fd != -1) ::close(fd);
        fd = -1;
    };

    for (;;) {
        {
            std::unique_lock<std::mutex> lk(connectLock);
            if (stopThread) break;
            if (!connected) {
                dropCopy();
                connectedCond.wait(lk);
                continue;
            }
            if (generation != seen || fd == -1) {
                // A new connection starts with a fresh frame.
                dropCopy();
                seen = generation;
                fd = ::dup(socket->GetSocket());
                reader.reset();
                readState = reader.state();
                if (fd == -1) {
                    connected = false;
                    gLogf(eLogSocket, "Failed @ [Socket] --- connection lost");
                    continue;
                }
            }
        }

        freeGraveyard(freeing);
        const ssize_t k = ::recv(fd, readBuffer.data(), readBuffer.size(), 0);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) {
            {
                std::lock_guard<std::mutex> lk(connectLock);
                // A read failing on an older connection says nothing about the current one.
                if (seen == generation && connected) {
                    connected = false;
                    gLogf(eLogSocket, "Failed @ [Socket] --- connection lost");
                }
            }
            dropCopy();
            reader.reset();
            readState = reader.state();
            continue;
        }
        reader.feed(readBuffer.data(), static_cast<size_t>(k),
                    [this](FrameReader::Outcome outcome, std::string_view segment, unsigned outer) {
                        if (outcome == FrameReader::Outcome::Message) {
                            handleSegment(segment);
                        } else {
                            gLogf(eLogSocket,
                                  "Failed @ [Socket] --- frame of outer length {} thrown away ({})", outer,
                                  outcome == FrameReader::Outcome::Oversize ? "too long" : "bad segment");
                        }
                    });
        readState = reader.state();
    }
    dropCopy();
}

void ZQSocket::handleSegment(std::string_view scrambled) {
    // One buffer per thread, kept between messages: no allocation per message.
    thread_local std::string text;
    text.assign(scrambled.data(), scrambled.size());
    xorCoding(text.data(), static_cast<int>(text.size()));
    const size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    SaveBufData(parseMessage(text.data(), text.size()));
}

Json::Value ZQSocket::parseMessage(const char* text, std::size_t length) {
    thread_local std::unique_ptr<Json::CharReader> reader = [] {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        return std::unique_ptr<Json::CharReader>(builder.newCharReader());
    }();
    Json::Value root;
    if (text == nullptr || length == 0) return root;
    // The server's usual form is read in one pass; anything else goes to the full reader.
    if (MessageReader::readCommon(text, length, &root)) return root;
    root = Json::Value();
    bool ok = false;
    try {
        ok = reader->parse(text, text + length, &root, nullptr);
    } catch (const std::exception&) {
        // The parser gives up on nesting beyond its limit by throwing.
    }
    // A half-read value must not pass for a message: a broken text files as command 0.
    if (!ok) root = Json::Value();
    return root;
}

// ---------------------------------------------------------------------------------------------
// Filing

void ZQSocket::SaveBufData(Json::Value message) {
    // The message is ours alone: read it before taking the lock, which the delivery pass wants too.
    const int cmd = JsonAccess::getInt(message, "cmd");
    gLogf(eLogSocket, "OK @ [Socket] Save net recieve cmd = {}", cmd);
    silenceSeconds.store(0.0f, std::memory_order_relaxed);
    std::lock_guard<std::recursive_mutex> lk(dataLock);

    switch (cmd) {
        case CMD_PUSH_USER_STATE:
            userStatePush = std::move(message);
            return;
        case CMD_PUSH_RELOGIN:
            reLogin.store(true, std::memory_order_release);
            return;
        case CMD_PUSH_NEW_TASK:
            newTaskPushes.push_back(std::move(message));
            return;
        case CMD_PUSH_TASK_PROGRESS:
            taskProgressPushes.push_back(std::move(message));
            return;
        case CMD_PUSH_CHAT:
            chatPushes.push_back(std::move(message));
            return;
        case CMD_PUSH_RESOURCES_BUY:
            resourcesBuyPush = std::move(message);
            return;
        case CMD_PUSH_CHARGE:
            chargeNotices.emplace_back(message);
            reportCharge(message);
            return;
        case CMD_PUSH_WORLD_BOSS_RANK_REWARD:
            reportBossRankRewards(message);
            return;
        default:
            break;
    }

    if (!sentTexts.empty() && cmd != CMD_GAME_LOGIN && cmd != CMD_RECONNECT) {
        // The reply settles the oldest text of its own command: a ping answered while a request
        // waits must not take the waiting request's text, which the reconnection sends again.
        // A reply of no listed command (a broken one reads as 0) settles the oldest.
        const auto own = std::find(sentCmds.begin(), sentCmds.end(), cmd);
        const long at = own == sentCmds.end() ? 0 : own - sentCmds.begin();
        sentTexts.erase(sentTexts.begin() + at);
        sentCmds.erase(sentCmds.begin() + at);
    }
    if (cmd == CMD_PING) return;
    if (cmd != CMD_NOTICE) {
        if (cmd != CMD_RECONNECT) answeredCount.fetch_add(1, std::memory_order_relaxed);
        --outstandingCount;
        if (outstandingCount >= 0 && !outstandingCmds.empty()) outstandingCmds.pop_front();
        if (outstandingCount <= 0) {
            outstandingCount = 0;
            postIdleCheck();
        }
    }
    const std::size_t from = std::min(leadingFilledRows, replyRows.size());
    for (auto it = replyRows.begin() + static_cast<long>(from); it != replyRows.end(); ++it) {
        if (it->cmd == cmd && !it->filled) {
            it->data = std::move(message);
            it->filled = true;
            ++filledCount;
            skipFilledRows();
            return;
        }
    }
}

void ZQSocket::skipFilledRows() {
    while (leadingFilledRows < replyRows.size() && replyRows[leadingFilledRows].filled) ++leadingFilledRows;
}

bool ZQSocket::postToMain(std::function<void()> task) {
    std::weak_ptr<ZQSocket*> alive = life;
    return NetEngine::runOnMainThread([alive, task = std::move(task)] {
        if (alive.lock()) task();
    });
}

void ZQSocket::postIdleCheck() {
    // One pending check is enough: it reads the count when it runs.
    if (idleCheckPosted.exchange(true)) return;
    const bool posted = postToMain([this] {
        idleCheckPosted = false;
        std::lock_guard<std::recursive_mutex> lk(dataLock);
        // A request sent since the last reply keeps touches off.
        if (outstandingCount > 0) return;
        NetEngine::setTouchDispatch(true);
        ResultReactions& reactions = ResultReactions::current();
        if (!reactions.isSceneSwitching()) reactions.setLoadingCircleVisible(false);
    });
    if (!posted) idleCheckPosted = false;
}

void ZQSocket::reportCharge(const Json::Value& message) {
    const std::string order = JsonAccess::getString(message, "orderSerial");
    postToMain([order] {
        if (UserManager::getInstance()->isOuterNet()) TDCCVirtualCurrency::onChargeSuccess(order);
    });
}

void ZQSocket::reportBossRankRewards(const Json::Value& message) {
    Json::Value rewards = JsonAccess::getArray(message, "rewards");
    postToMain([rewards] {
        if (!UserManager::getInstance()->isOuterNet()) return;
        static const char* const kRewardReason[] = {"BOSS排行榜奖励黄金（折算成符石）",
                                                    "BOSS排行榜奖励水晶（折算成符石）",
                                                    "BOSS排行榜奖励魔晶（折算成符石）",
                                                    "BOSS排行榜奖励符石",
                                                    nullptr,
                                                    nullptr,
                                                    "BOSS排行榜奖励英雄技能点（折算成符石）"};
        static const char* const kEventKey[] = {"BOSS排行榜奖励黄金次数",       "BOSS排行榜奖励水晶次数",
                                                "BOSS排行榜奖励魔晶次数",       "BOSS排行榜奖励符石次数",
                                                "BOSS排行榜奖励英雄魂石次数",   "BOSS排行榜奖励英雄经验次数",
                                                "BOSS排行榜奖励英雄技能点次数", "BOSS排行榜奖励体力次数",
                                                "BOSS排行榜奖励装备次数",       "BOSS排行榜奖励英雄次数"};
        for (unsigned i = 0; i < JsonAccess::size(rewards); ++i) {
            const Json::Value& reward = JsonAccess::element(rewards, i);
            const int type = JsonAccess::getInt(reward, "type");
            const int count = JsonAccess::getInt(reward, "count");
            if (type >= 0 && type <= 6 && kRewardReason[type]) {
                const double amount = type == 3 ? count : gToRune(type, count);
                TDCCVirtualCurrency::onReward(amount, kRewardReason[type]);
            }
            TDCCTalkingDataGA::EventParamMap params;
            if (type >= 0 && type <= 9) params[kEventKey[type]] = "1";
            TDCCTalkingDataGA::onEvent("世界BOSS", params);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Delivery

void ZQSocket::resistFunc(engine::Ref* owner, ReplyCallback callback, int cmd, bool deliverOnError) {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    ReplyRow row;
    row.cmd = cmd;
    row.owner = engine::WeakRef<engine::Ref>(owner);
    row.callback = callback;
    row.deliverOnError = deliverOnError;
    row.order = nextRowOrder++;
    replyRows.push_back(std::move(row));
}

void ZQSocket::destroy(ZQSocket* socket) {
    if (!socket) return;
    if (socket->isDelivering()) {
        socket->destroyAfterDelivery = true;
        return;
    }
    delete socket;
}

void ZQSocket::PopCallFunc() {
    if (filledCount.load() < 1) return;
    ++deliveringDepth;
    deliverFilledRows();
    --deliveringDepth;
    // The destructor waits for the receive thread, which may be waiting for the lock: no lock is
    // held here.
    if (destroyAfterDelivery && deliveringDepth == 0) delete this;
}

void ZQSocket::deliverFilledRows() {
    // Every reply filed so far is taken in one go under the lock, then delivered without it, so
    // the receive thread files the next replies while callbacks run (and while the delivered
    // replies are freed). What is filed meanwhile waits for the next pass. A pass run from a
    // callback takes what has been filed since and delivers it together with what the outer
    // pass has still to deliver, all in the order of the registry.
    {
        std::lock_guard<std::recursive_mutex> lk(dataLock);
        const size_t waiting = pendingDeliveries.size();
        // Filed rows not yet taken; the scan ends at the last of them rather than at the end of a
        // long registry.
        const long filed = static_cast<long>(filledCount.load()) - static_cast<long>(waiting);
        long taken = 0;
        for (ReplyRow& row : replyRows) {
            if (taken >= filed) break;
            if (!row.filled || row.cmd == -1) continue;
            ++taken;
            // Delivered once: its reply moves out, and on into the one callback it is given to.
            pendingDeliveries.push_back(
                {row.order, row.cmd, std::move(row.data), row.owner, row.callback, row.deliverOnError});
            row.cmd = -1;
            ++deliveredRows;
        }
        if (waiting > 0 && pendingDeliveries.size() > waiting)
            std::inplace_merge(pendingDeliveries.begin(),
                               pendingDeliveries.begin() + static_cast<long>(waiting),
                               pendingDeliveries.end(),
                               [](const Delivery& a, const Delivery& b) { return a.order < b.order; });
    }
    while (!destroyAfterDelivery && !pendingDeliveries.empty()) {
        Delivery d = std::move(pendingDeliveries.front());
        pendingDeliveries.pop_front();
        --filledCount;
        const int cmd = d.cmd;
        engine::WeakRef<engine::Ref>& owner = d.owner;
        const ReplyCallback callback = d.callback;

        // A destroyed owner is never called; its row goes with its reply.
        if (!owner || !callback) continue;

        const int result = JsonAccess::getInt(d.reply, "result");
        gLogf(eLogSocket, "OK @ [Socket] Pop recieved cmd {}, result = {}", cmd, result);
        if (result == RESULT_OK) {
            (owner.get()->*callback)(cmd, d.reply);
            spentReplies.push_back(std::move(d.reply));
            continue;
        }
        const bool exempt = cmd == CMD_CANCEL_SOLDIER || cmd == CMD_ARMY_SEARCH || cmd == CMD_QUE_NEXT ||
                            (cmd == CMD_LOGIN_ACCOUNT && d.deliverOnError);
        if (!exempt) centralReaction(cmd, result);
        if (d.deliverOnError && owner && !destroyAfterDelivery) (owner.get()->*callback)(cmd, d.reply);
        spentReplies.push_back(std::move(d.reply));
    }
    // A pass run from inside a callback leaves the erasing to the outer pass, whose index it
    // would otherwise shift.
    if (deliveringDepth > 1) return;
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    while (!replyRows.empty() && replyRows.front().cmd == -1) {
        replyRows.pop_front();
        --deliveredRows;
        if (leadingFilledRows > 0) --leadingFilledRows;
    }
    if (deliveredRows * 2 > replyRows.size()) {
        replyRows.erase(
            std::remove_if(replyRows.begin(), replyRows.end(), [](const ReplyRow& r) { return r.cmd == -1; }),
            replyRows.end());
        deliveredRows = 0;
        leadingFilledRows = 0;
        skipFilledRows();
    }
    keptDelivered = deliveredRows;
    handBackSpentReplies();
}

void ZQSocket::handBackSpentReplies() {
    // The receive thread allocated these replies; freeing them there keeps its heap its own.
    // Beyond a bound (a receive thread waiting long for data) they are freed here.
    if (spentReplies.empty()) return;
    if (replyGraveyard.size() + spentReplies.size() <= kMaxGraveyard) {
        if (replyGraveyard.empty()) {
            replyGraveyard.swap(spentReplies);
        } else {
            for (Json::Value& v : spentReplies) replyGraveyard.push_back(std::move(v));
        }
        graveyardFilled.store(true, std::memory_order_release);
    }
    spentReplies.clear();
}

void ZQSocket::freeGraveyard(std::vector<Json::Value>& freeing) {
    if (!graveyardFilled.exchange(false, std::memory_order_acquire)) return;
    {
        std::lock_guard<std::recursive_mutex> lk(dataLock);
        freeing.swap(replyGraveyard);
    }
    freeing.clear();
}

void ZQSocket::centralReaction(int cmd, int result) {
    ResultReactions& reactions = ResultReactions::current();
    switch (result) {
        case RESULT_LACK_RESOURCE_1:
        case RESULT_LACK_RESOURCE_2:
        case RESULT_LACK_RESOURCE_3:
        case RESULT_LACK_RESOURCE_4:
            reactions.showResourcesBuyOffer();
            break;
        case RESULT_LACK_RUNE:
            reactions.showLackRuneBox();
            break;
        case RESULT_STORAGE_FULL:
            reactions.showNotice(524);
            break;
        case RESULT_NO_NOTICE:
            break;
        case RESULT_NO_ROOM:
            NetEngine::postNotification("no enough room");
            break;
        case RESULT_UNDER_ATTACK:
            NetEngine::postNotification("under attack");
            reactions.showErrorBox(result);
            break;
        case RESULT_RESTART_REQUIRED:
            reactions.showRestartBox(result);
            // The restart box must be answerable even with other requests outstanding.
            NetEngine::setTouchDispatch(true);
            reactions.setLoadingCircleVisible(false);
            break;
        case RESULT_SHOW_NOTICE:
            reactions.showNotice(1062);
            break;
        case RESULT_NOT_ENOUGH_WORKER:
            NetEngine::postNotification("not enough worker");
            break;
        case RESULT_MAX_WORKERS:
            NetEngine::postNotification("max workers");
            break;
        default:
            reactions.showErrorBox(result);
            break;
    }
}

std::size_t ZQSocket::getReplyRowCount() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    return replyRows.size() - keptDelivered;
}

// ---------------------------------------------------------------------------------------------
// Bookkeeping accessors

template <class Queue>
std::vector<typename Queue::value_type> ZQSocket::lockedCopy(const Queue& queue) {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    return std::vector<typename Queue::value_type>(queue.begin(), queue.end());
}

template <class Queue>
void ZQSocket::dropFirst(Queue& queue) {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    if (!queue.empty()) queue.pop_front();
}

int ZQSocket::getOutstandingCount() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    return outstandingCount;
}

std::vector<int> ZQSocket::getOutstandingCmds() {
    return lockedCopy(outstandingCmds);
}

void ZQSocket::clearOutstanding() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    outstandingCmds.clear();
    outstandingCount = 0;
}

std::vector<std::string> ZQSocket::getSentTexts() {
    return lockedCopy(sentTexts);
}

void ZQSocket::eraseFirstSentTexts(std::size_t count) {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    const long n = static_cast<long>(std::min(count, sentTexts.size()));
    sentTexts.erase(sentTexts.begin(), sentTexts.begin() + n);
    sentCmds.erase(sentCmds.begin(), sentCmds.begin() + n);
}

// ---------------------------------------------------------------------------------------------
// Pushes

bool ZQSocket::checkReLogin() {
    return reLogin.load(std::memory_order_acquire);
}

void ZQSocket::setReLogin(bool on) {
    reLogin.store(on, std::memory_order_release);
}

std::vector<Json::Value> ZQSocket::getRecvChatDatas() {
    return lockedCopy(chatPushes);
}

std::vector<Json::Value> ZQSocket::getRecvNewTaskDatas() {
    return lockedCopy(newTaskPushes);
}

std::vector<Json::Value> ZQSocket::getRecvFirstTaskProcessNotifyDatas() {
    return lockedCopy(taskProgressPushes);
}

void ZQSocket::deleteFirstChatData() {
    dropFirst(chatPushes);
}

void ZQSocket::deleteFirstRecvNewTaskDatas() {
    dropFirst(newTaskPushes);
}

void ZQSocket::deleteFirstTaskProcessNotifyDatas() {
    dropFirst(taskProgressPushes);
}

void ZQSocket::procRecvChargeNotifyDatas() {
    Charge charge;
    {
        std::lock_guard<std::recursive_mutex> lk(dataLock);
        if (chargeNotices.empty()) return;
        charge = chargeNotices.front();
    }
    charge.apply();
    deleteFirstRecvChargeNotifyDatas();
}

void ZQSocket::deleteFirstRecvChargeNotifyDatas() {
    dropFirst(chargeNotices);
}

std::size_t ZQSocket::getChargeNoticeCount() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    return chargeNotices.size();
}

void ZQSocket::resourcesBuyInfoProc() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    if (resourcesBuyPush.isNull()) return;
    if (ResultReactions::current().deliverResourcesBuyPush(resourcesBuyPush))
        resourcesBuyPush = Json::Value();
}

Json::Value ZQSocket::getResourcesBuyPush() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    return resourcesBuyPush;
}

Json::Value ZQSocket::getUserStatePush() {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    return userStatePush;
}

void ZQSocket::setUserStatePush(const Json::Value& value) {
    std::lock_guard<std::recursive_mutex> lk(dataLock);
    userStatePush = value;
}
