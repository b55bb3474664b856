#pragma once
// Test fixture: the development server (tools/devserver) started on free loopback ports in a
// temporary folder of its own, with its control channel connected. Stopped in the destructor.
//
//   DevServer server;
//   ASSERT_TRUE(server.ok()) << server.error();
//   server.call("reply_mode", {{"cmd", 1003}, {"mode", "silent"}});
//   server.waitReceived(1003, 1);

#include <json/value.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

class DevServer {
  public:
    struct Options {
        std::string config;                  // default: the repository's dev-host.json
        std::vector<std::string> extraArgs;  // e.g. {"--unknown-silent"}
        int readyTimeoutMs = 20000;
    };

    DevServer();
    explicit DevServer(Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int loginPort() const { return loginPort_; }
    int gamePort() const { return gamePort_; }
    int controlPort() const { return controlPort_; }
    const std::string& dir() const { return dir_; }
    const std::string& configPath() const { return config_; }

    // One control request and its answer. Transport failures read as {"ok": false, "error": ...}.
    Json::Value control(const Json::Value& request);
    // {"op": op} merged with args.
    using Args = std::initializer_list<std::pair<const char*, Json::Value>>;
    Json::Value call(const std::string& op, Args args = {});
    Json::Value call(const std::string& op, const Json::Value& args);

    // Messages the server decoded (optionally of one cmd), oldest first.
    std::vector<Json::Value> received(int cmd = -1, const std::string& listener = "game");
    // Waits (bounded) until at least count messages of cmd were received; false on time-out.
    bool waitReceived(int cmd, std::size_t count, int timeoutMs = 10000,
                      const std::string& listener = "game");
    // Forgets what was received and sent so far.
    void clearRecords();

    // The server's log so far (never holds a password).
    std::string logText() const;

    // Shuts the server down (also done by the destructor).
    void stop();

  private:
    void start(Options options);
    bool connectControl();

    std::string error_;
    std::string dir_;
    std::string config_;
    int pid_ = -1;
    int controlFd_ = -1;
    std::string controlBuffer_;
    int loginPort_ = 0;
    int gamePort_ = 0;
    int controlPort_ = 0;
};

// Polls pred until it is true or timeoutMs passes; step runs between polls (e.g. a frame).
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 10000,
               const std::function<void()>& step = nullptr);
