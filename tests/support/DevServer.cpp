/*
 * Runs the Python development server as a child process for a test and talks to it over a loopback
 * TCP connection, one JSON object per line. Starting makes a temporary folder, forks the server,
 * polls the ready file for the port numbers and then connects to the control port. A failed start
 * throws nothing itself but leaves its reason in error_. Requests and record queries go through
 * control(), which sends one line and waits for one line back, so calls run strictly one after
 * another. Stopping ends the child first, then closes the socket and deletes the folder.
 */
#include "DevServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <json/reader.h>
#include <json/writer.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

Json::Value failure(const std::string& text) {
    Json::Value v(Json::objectValue);
    v["ok"] = false;
    v["error"] = text;
    return v;
}

// The catch matters because jsoncpp throws on some inputs, such as too deep nesting, instead of
// returning false. The error text is dropped.
bool parseJson(const std::string& text, Json::Value& out) {
    Json::CharReaderBuilder b;
    std::string errs;
    std::istringstream in(text);
    try {
        return Json::parseFromStream(b, in, &out, &errs);
    } catch (...) {
        return false;
    }
}

// Empty indentation keeps the whole value on one line. control() depends on this, since a newline
// ends a request; newlines inside strings are escaped.
std::string compact(const Json::Value& v) {
    Json::StreamWriterBuilder b;
    b["indentation"] = "";
    b["emitUTF8"] = true;
    return Json::writeString(b, v);
}

// Gives 0 for a non-object, a missing key or a value that is not an int, which start() reads as
// "no port yet".
int intOf(const Json::Value& v, const char* key) {
    const Json::Value* m = v.isObject() ? v.find(key, key + std::strlen(key)) : nullptr;
    return (m && m->isInt()) ? m->asInt() : 0;
}

// An empty PATH entry means the current directory, so "/usr/bin::/bin" tries "/usr/bin", "." and
// "/bin". The loop test is <= so that the empty entry after a trailing colon is tried too.
std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return std::string();
}

}  // namespace

// The condition is tested before the clock, so a timeout of 0 still tests it, and once more at the
// deadline in case it has just come true. `step` runs on the calling thread between tests.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs, const std::function<void()>& step) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (pred()) return true;
        if (Clock::now() >= deadline) return pred();
        if (step) step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

DevServer::DevServer() : DevServer(Options{}) {}

DevServer::DevServer(Options options) {
    start(std::move(options));
}

DevServer::~DevServer() {
    stop();
}

void DevServer::start(Options options) {
    const std::string source = GAME_SOURCE_DIR;
    config_ = options.config.empty() ? source + "/tools/devserver/dev-host.json" : options.config;

    std::string templ = (std::filesystem::temp_directory_path() / "devserver-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, so it needs a writable, null-terminated
    // buffer.
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        error_ = "cannot create a temporary folder";
        return;
    }
    dir_ = buf.data();
    const std::string ready = dir_ + "/ready.json";
    const std::string log = dir_ + "/server.log";

    std::vector<std::string> args = {"python3",        source + "/tools/devserver/devserver.py",
                                     "--config",       config_,
                                     "--host",         "127.0.0.1",
                                     "--login-port",   "0",
                                     "--game-port",    "0",
                                     "--control-port", "0",
                                     "--ready-file",   ready};
    for (const auto& a : options.extraArgs) args.push_back(a);
    // These pointers lead into the strings of `args`, which must stay unchanged until the fork.
    // The array and the python path are prepared beforehand because the child must not allocate
    // memory.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string python = findInPath("python3");
    if (python.empty()) {
        error_ = "python3 not found in PATH";
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error_ = "fork failed";
        return;
    }
    if (pid == 0) {
        // Only async-signal-safe calls until exec. The server goes with a test process that dies
        // without running its destructors.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent died before prctl took effect, its death signal would never come. A
        // changed parent id reveals that case, and the child leaves.
        if (::getppid() != parent) ::_exit(127);
        // The descriptor itself closes on exec, while its copies on 1 and 2 stay open and carry
        // the server's output into the log.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execv(python.c_str(), argv.data());
        ::_exit(127);
    }
    pid_ = pid;

    const auto deadline = Clock::now() + std::chrono::milliseconds(options.readyTimeoutMs);
    Json::Value ports;
    for (;;) {
        std::ifstream in(ready);
        if (in) {
            std::stringstream ss;
            ss << in.rdbuf();
            // The file may be seen half written, so unparsable text or a missing control port just
            // means another round.
            if (parseJson(ss.str(), ports) && intOf(ports, "control") > 0) break;
        }
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // waitpid has already reaped the child, so the id is forgotten; stop() must not signal
            // a number the system may reuse.
            pid_ = -1;
            error_ = "the development server exited before it was ready: " + logText();
            return;
        }
        if (Clock::now() >= deadline) {
            // The log is read before stop(), which deletes the folder holding it.
            error_ = "the development server did not get ready in time: " + logText();
            stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    loginPort_ = intOf(ports, "login");
    gamePort_ = intOf(ports, "game");
    controlPort_ = intOf(ports, "control");
    if (!connectControl()) {
        error_ = "cannot connect to the control port";
        stop();
    }
}

bool DevServer::connectControl() {
    controlFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (controlFd_ < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(controlPort_));
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (::connect(controlFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(controlFd_);
        controlFd_ = -1;
        return false;
    }
    return true;
}

Json::Value DevServer::control(const Json::Value& request) {
    if (controlFd_ < 0) return failure("no control connection");
    const std::string line = compact(request) + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        // send may take only part of the line, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t k = ::send(controlFd_, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (k <= 0) return failure("control send failed");
        sent += static_cast<size_t>(k);
    }
    // One deadline covers the whole answer, however many pieces it arrives in; each poll gets only
    // the time left.
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
        const size_t nl = controlBuffer_.find('\n');
        if (nl != std::string::npos) {
            const std::string answer = controlBuffer_.substr(0, nl);
            // Bytes after the newline stay for the next call: from "abc\nde", "abc" is answered
            // and "de" is kept.
            controlBuffer_.erase(0, nl + 1);
            Json::Value v;
            if (!parseJson(answer, v)) return failure("unreadable control answer");
            return v;
        }
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (left <= 0) return failure("control answer timed out");
        pollfd p{controlFd_, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) continue;
        char chunk[65536];
        const ssize_t k = ::recv(controlFd_, chunk, sizeof chunk, 0);
        if (k <= 0) return failure("control connection closed");
        controlBuffer_.append(chunk, static_cast<size_t>(k));
    }
}

Json::Value DevServer::call(const std::string& op, Args args) {
    Json::Value req(Json::objectValue);
    for (const auto& [k, v] : args) req[k] = v;
    return call(op, req);
}

Json::Value DevServer::call(const std::string& op, const Json::Value& args) {
    Json::Value req = args.isObject() ? args : Json::Value(Json::objectValue);
    // Set last, so `op` replaces an entry of that name in `args`.
    req["op"] = op;
    return control(req);
}

// A negative `cmd` or an empty `listener` leaves that filter out of the request. A failed request
// has no messages and so gives an empty list.
std::vector<Json::Value> DevServer::received(int cmd, const std::string& listener) {
    Json::Value req(Json::objectValue);
    req["op"] = "received";
    if (!listener.empty()) req["listener"] = listener;
    if (cmd >= 0) req["cmd"] = cmd;
    const Json::Value answer = control(req);
    std::vector<Json::Value> out;
    const Json::Value& messages = answer["messages"];
    if (messages.isArray())
        for (const auto& m : messages) out.push_back(m);
    return out;
}

// Each test is a full control request, and more than `count` messages also satisfies it.
bool DevServer::waitReceived(int cmd, std::size_t count, int timeoutMs, const std::string& listener) {
    return waitUntil([&] { return received(cmd, listener).size() >= count; }, timeoutMs);
}

void DevServer::clearRecords() {
    call("received", {{"clear", true}});
    call("sent", {{"clear", true}});
}

std::string DevServer::logText() const {
    std::ifstream in(dir_ + "/server.log");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Can be called again without harm, since the process id, socket and folder are each reset once
// dealt with. The shutdown answer is ignored; what counts is whether the child exits within 10
// seconds, after which it is killed and reaped.
void DevServer::stop() {
    if (pid_ > 0) {
        if (controlFd_ >= 0) {
            Json::Value req(Json::objectValue);
            req["op"] = "shutdown";
            control(req);
        }
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int status = 0;
        bool exited = false;
        while (Clock::now() < deadline) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!exited) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
    if (controlFd_ >= 0) {
        ::close(controlFd_);
        controlFd_ = -1;
    }
    if (!dir_.empty()) {
        // With an error code, remove_all reports file system errors without throwing, which
        // matters because the destructor comes through here.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        dir_.clear();
    }
}
