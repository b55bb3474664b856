#pragma once
// Connect attempts on a thread of their own, so the main loop keeps running frames while a
// server is slow to answer or drops the attempts. The outcome is posted to the main thread,
// which alone adopts the descriptor. start, cancel and the destructor are main-thread only.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class Connector {
  public:
    // Called on the main thread with the connected descriptor (ownership passes), or -1 when
    // every attempt failed.
    using Done = std::function<void(int fd)>;

    Connector();
    ~Connector();
    Connector(const Connector&) = delete;
    Connector& operator=(const Connector&) = delete;

    // Up to `attempts` connects back to back, each waiting at most timeoutMs. False (nothing
    // started) while another is pending.
    bool start(const std::string& ip, unsigned port, int attempts, int timeoutMs, Done done);
    // Ends a pending run; its outcome is never delivered and its descriptor is closed.
    void cancel();
    bool isPending() const;
    // True while the worker still tries (any thread): false once its outcome is on its way to the
    // main thread, where isPending ends.
    bool isAttempting() const;

  private:
    struct Shared;
    void joinWorker();

    std::shared_ptr<Shared> shared;
    std::shared_ptr<std::atomic<bool>> attempting = std::make_shared<std::atomic<bool>>(false);
    std::thread worker;
    int cancelFd = -1;
};
