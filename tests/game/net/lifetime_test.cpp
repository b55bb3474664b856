// The connection against a peer of its own on loopback: a peer that stops reading, a socket that
// outlives the director, the log switch and the one reset.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/value.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>

#include "DevServer.h"
#include "Net/JsonWriter.h"
#include "Net/NetEngine.h"
#include "Net/ResultReactions.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Director.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace {

// A loopback listener whose accepted peer does whatever the test says, and nothing else.
class LoopbackPeer {
  public:
    explicit LoopbackPeer(int receiveBuffer = 0) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before listen so that the accepted socket starts small.
        if (receiveBuffer > 0)
            ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
        socklen_t len = sizeof addr;
        ok_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::listen(listener_, 4) == 0 &&
              ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackPeer() {
        closePeer();
        ::close(listener_);
    }
    bool ok() const { return ok_; }
    unsigned port() const { return port_; }
    bool accept() {
        peer_ = ::accept(listener_, nullptr, nullptr);
        return peer_ != -1;
    }
    // Writes one message as the server frames it.
    bool write(const Json::Value& message) {
        std::string body = JsonWriter::writeLine(message);
        pXorCoding(body);
        const unsigned n = static_cast<unsigned>(body.size());
        std::string frame{static_cast<char>((n + 2) >> 8), static_cast<char>((n + 2) & 255),
                          static_cast<char>(n >> 8), static_cast<char>(n & 255)};
        frame += body;
        return ::send(peer_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
    }
    void closePeer() {
        if (peer_ != -1) ::close(peer_);
        peer_ = -1;
    }

  private:
    int listener_ = -1;
    int peer_ = -1;
    unsigned port_ = 0;
    bool ok_ = false;
};

class LifetimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto loaded = platform::HostConfig::load(GAME_SOURCE_DIR "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig::setCurrent(loaded.config);
    }
    void TearDown() override { ResetRegistry::resetAll(); }
};

Json::Value chat(const std::string& text) {
    Json::Value m(Json::objectValue);
    m["cmd"] = 3002;
    m["text"] = text;
    return m;
}

}  // namespace

TEST_F(LifetimeTest, SendToAPeerThatNeverReadsEndsInTimeAsALostConnectionAndKeepsTheRequest) {
    engine::testing::Driver driver;
    LoopbackPeer peer(4096);
    ASSERT_TRUE(peer.ok());
    ZQSocket socket;
    constexpr int kLimitMs = 200;
    socket.setSendTimeoutMs(kLimitMs);
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());

    // Large frames until the buffers on both sides are full and one send cannot finish.
    const std::string pad(16000, 'a');
    int sends = 0;
    double lastSeconds = 0;
    std::string lastText;
    while (socket.IsConnected() && sends < 4000) {
        Json::Value request(Json::objectValue);
        request["cmd"] = 2003;
        request["n"] = sends;
        request["pad"] = pad;
        socket.getPendingRequest() = request;
        lastText = JsonWriter::writeLine(request);
        const auto start = std::chrono::steady_clock::now();
        auto sent = std::async(std::launch::async, [&] { return socket.SendData(); });
        if (sent.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            peer.closePeer();  // unblocks the send so that the test can end
            sent.wait();
            FAIL() << "a send to a peer that never reads did not return";
        }
        lastSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Counted and remembered even when it did not get through: it goes again after the
        // reconnection.
        EXPECT_TRUE(sent.get());
        ++sends;
    }
    ASSERT_FALSE(socket.IsConnected()) << "the buffers never filled";
    EXPECT_GE(lastSeconds, kLimitMs / 1000.0 * 0.9);
    EXPECT_LT(lastSeconds, 5.0);

    const std::vector<std::string> texts = socket.getSentTexts();
    ASSERT_EQ(texts.size(), static_cast<size_t>(sends));
    EXPECT_EQ(texts.back(), lastText);
    EXPECT_EQ(socket.getOutstandingCount(), sends);

    // Lost: a further send does nothing until the keep-alive reconnects.
    socket.getPendingRequest()["n"] = -1;
    EXPECT_FALSE(socket.SendData());
    EXPECT_EQ(socket.getSentTexts().size(), static_cast<size_t>(sends));
}

TEST_F(LifetimeTest, PostsRacingTheDirectorsDestructionAreDroppedSafely) {
    // Each post either lands in a live director's queue or is dropped; never reaches a freed one.
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        while (!stop) {
            if (NetEngine::runOnMainThread([] {})) ++posted;
        }
    });
    // Enough rounds for many posts to meet a director in the middle of its destruction.
    for (int i = 0; i < 100000 && (i < 300 || posted < 1000); ++i) {
        engine::Director::getInstance()->mainLoop(1.0 / 60);
        engine::Director::destroyInstance();
    }
    stop = true;
    poster.join();
    EXPECT_GT(posted.load(), 0);
}

TEST_F(LifetimeTest, WithoutADirectorPostsAreDroppedAndANewDirectorStartsEmpty) {
    std::atomic<int> ran{0};
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    {
        engine::testing::Driver driver;
        ASSERT_TRUE(NetEngine::runOnMainThread([&ran, token] { ++ran; }));
    }  // the director goes with the task it never ran
    token.reset();
    EXPECT_TRUE(watch.expired());

    auto late = std::make_shared<int>(0);
    watch = late;
    bool accepted = true;
    std::thread([&, late]() mutable {
        accepted = NetEngine::runOnMainThread([&ran, late] { ++ran; });
        late.reset();
    }).join();
    late.reset();
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(watch.expired());

    engine::testing::Driver next;
    EXPECT_EQ(engine::Director::pendingMainThreadTasks(), 0u);
    next.step(2);
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(LifetimeTest, SocketThatOutlivesTheDirectorFilesRepliesWithoutPosting) {
    LoopbackPeer peer;
    ASSERT_TRUE(peer.ok());
    auto driver = std::make_unique<engine::testing::Driver>();
    auto socket = std::make_unique<ZQSocket>();
    ASSERT_TRUE(socket->Connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    driver.reset();

    // A reply asks the main thread to give touches back; with no director that is dropped.
    Json::Value reply(Json::objectValue);
    reply["cmd"] = 1000;
    reply["result"] = 0;
    ASSERT_TRUE(peer.write(reply));
    ASSERT_TRUE(peer.write(chat("after")));
    EXPECT_TRUE(waitUntil([&] { return socket->getRecvChatDatas().size() == 1; }));

    engine::testing::Driver next;
    EXPECT_EQ(engine::Director::pendingMainThreadTasks(), 0u);
    next.step();
}

TEST_F(LifetimeTest, LogSwitchExistsBeforeTheReceiveThreadRuns) {
    LogHelper::release();
    LoopbackPeer peer;
    ASSERT_TRUE(peer.ok());
    engine::testing::Driver driver;
    ZQSocket socket;
    ASSERT_TRUE(LogHelper::exists());
    const LogHelper* built = LogHelper::getInstance();

    // The receive thread logs every message it files: it uses the instance, never builds one.
    ASSERT_TRUE(socket.Connect("127.0.0.1", peer.port()));
    ASSERT_TRUE(peer.accept());
    ASSERT_TRUE(peer.write(chat("hello")));
    ASSERT_TRUE(waitUntil([&] { return socket.getRecvChatDatas().size() == 1; }));
    EXPECT_EQ(LogHelper::getInstance(), built);
}

TEST_F(LifetimeTest, OneResetReleasesTheConnectionAndItsHooks) {
    const std::vector<std::string> names = ResetRegistry::names();
    for (const char* name : {"ZQSocketManager", "ResultReactions"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    engine::testing::Driver driver;
    struct Custom : ResultReactions {
    } custom;
    ResultReactions::install(&custom);
    ZQSocketManager::getInstance()->CreateSocket();
    ResetRegistry::resetAll();
    EXPECT_FALSE(ZQSocketManager::exists());
    ResultReactions& current = ResultReactions::current();
    EXPECT_EQ(typeid(current), typeid(ResultReactions));
}
