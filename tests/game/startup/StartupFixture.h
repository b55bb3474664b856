#pragma once
// Shared set-up of the start-up tests: a fresh process state, the development host settings,
// the packaged sample data, a loopback HTTP update endpoint and a loopback entry server that
// accepts (or a port that refuses), and the application booted the way the renderer does it.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Net/ZQSocketManager.h"
#include "Platform/GameApplication.h"
#include "Platform/JniEntry.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/testing/Driver.h"
#include "platform/AndroidBridge.h"
#include "platform/HostConfig.h"
#include "platform/PluginFramework.h"

namespace startup_test {

// A loopback TCP listener on a free port. With `http` set it answers GET requests from a table
// of path -> body (404 otherwise) and records the paths asked for.
class Loopback {
  public:
    explicit Loopback(bool http) : http_(http) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 64);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        if (http_) thread_ = std::thread([this] { serve(); });
    }
    ~Loopback() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    int port() const { return port_; }
    void setBody(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> lock(mutex_);
        bodies_[path] = body;
    }
    std::vector<std::string> paths() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return paths_;
    }

    // A port nobody listens on: connections to it are refused.
    static int refusedPort() {
        Loopback probe(false);
        return probe.port();
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            std::string request;
            char buf[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                pollfd q{c, POLLIN, 0};
                if (::poll(&q, 1, 2000) <= 0) break;
                ssize_t n = ::read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            const size_t start = request.find(' ');
            const size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
            const std::string path =
                end == std::string::npos ? "" : request.substr(start + 1, end - start - 1);
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                paths_.push_back(path);
                auto it = bodies_.find(path);
                if (it == bodies_.end()) {
                    answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                } else {
                    answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(it->second.size()) +
                             "\r\nConnection: close\r\n\r\n" + it->second;
                }
            }
            (void)!::write(c, answer.data(), answer.size());
            ::close(c);
        }
    }

    bool http_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> bodies_;
    std::vector<std::string> paths_;
};

// The login scene is not built yet: a plain screen of its name that remembers its flags.
class LoginStandIn : public Scene {
  public:
    static LoginStandIn* create(bool reload, bool needUpdate) {
        auto* s = new LoginStandIn();
        s->reload = reload;
        s->needUpdate = needUpdate;
        s->loginReloadMode = reload;
        if (!s->init(std::string(kSceneLogin))) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    bool reload = false;
    bool needUpdate = false;
};

class StartupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every line is kept for the checks; SCENE_TEST_LOG=1 also prints them.
        log = std::make_unique<engine::LogCapture>(std::getenv("SCENE_TEST_LOG") != nullptr);
        // The connection reads its addresses when it is made; one left by another test would
        // still point at that test's servers.
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        loginCreated = 0;
        platform::AndroidBridge::reset();
        platform::plugin::PluginAgent::destroyInstance();
        platform::plugin::PluginRecorder::clear();
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        config = loaded.config;
        config.updateServer = {"127.0.0.1", update.port(), "/update"};
        config.loginServer = {"127.0.0.1", entry.port()};
        platform::HostConfig::setCurrent(config);
        update.setBody("/update/version.txt", "0\n");

        driver = std::make_unique<engine::testing::Driver>();
        // The renderer creates the GL view itself on its first surface.
        engine::Director::getInstance()->setOpenGLView(nullptr);
        engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
        registerLoginStandIn();
    }
    // The launch registers the real login scene; these tests watch the hand-over only.
    virtual void registerLoginStandIn() {
        SceneRegistry::registerLoginScene([this](bool reload, bool needUpdate) -> Scene* {
            ++loginCreated;
            return LoginStandIn::create(reload, needUpdate);
        });
    }

    void TearDown() override {
        // The receive thread goes before the engine it posts to.
        Singleton<ZQSocketManager>::release();
        GameApplication::destroy();
        driver.reset();
        ResetRegistry::resetAll();
        SceneRegistry::clearScenes();
        platform::plugin::PluginAgent::destroyInstance();
        platform::AndroidBridge::reset();
        platform::HostConfig::clearCurrent();
        log.reset();
    }

    // What the Java side does: load the library, then create the surface.
    void boot(int width = 1024, int height = 768) {
        JNI_OnLoad(nullptr, nullptr);
        jni_entry::nativeInit(width, height);
        registerLoginStandIn();
    }
    void useConfig() { platform::HostConfig::setCurrent(config); }

    Scene* running() const { return dynamic_cast<Scene*>(driver->runningScene()); }
    std::string runningName() const { return running() ? running()->getName() : ""; }
    double now() const { return engine::Director::getInstance()->getTotalTime(); }

    platform::HostConfig config;
    Loopback update{true};
    Loopback entry{false};
    std::unique_ptr<engine::testing::Driver> driver;
    int loginCreated = 0;
    std::unique_ptr<engine::LogCapture> log;
};

inline int countContaining(const std::vector<std::string>& lines, const std::string& fragment) {
    int n = 0;
    for (const auto& l : lines) n += l.find(fragment) != std::string::npos;
    return n;
}

}  // namespace startup_test
