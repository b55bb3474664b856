/*
 * Runs blocking connects on a worker thread and brings the result back to the main thread. start()
 * numbers the run, the worker tries and posts a task, and that task delivers the descriptor if its
 * number is still the current one. cancel() raises the number and signals an eventfd, whose
 * descriptor is also passed to the connect call.
 */
#include "Net/Connector.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

#include "Net/NetEngine.h"
#include "Net/Socket.h"
#include "Utils/LogHelper.h"

// Main-thread state; the worker only holds a weak reference that its posted task locks.
struct Connector::Shared {
    std::uint64_t run = 0;  // rises with every start and cancel: an older outcome is stale
    bool pending = false;
    Done done;
};

namespace {
// Closes a descriptor nobody took.
struct OwnedFd {
    int fd;
    explicit OwnedFd(int f) : fd(f) {}
    ~OwnedFd() {
        if (fd != -1) ::close(fd);
    }
    int release() {
        const int f = fd;
        fd = -1;
        return f;
    }
};
}  // namespace

Connector::Connector()
    : shared(std::make_shared<Shared>()), cancelFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Connector::~Connector() {
    cancel();
    // Joined before the eventfd is closed, because the worker still uses that descriptor number.
    joinWorker();
    shared.reset();
    if (cancelFd != -1) ::close(cancelFd);
}

bool Connector::isPending() const {
    return shared->pending;
}

bool Connector::isAttempting() const {
    return attempting->load();
}

void Connector::joinWorker() {
    if (worker.joinable()) worker.join();
}

void Connector::cancel() {
    ++shared->run;
    shared->pending = false;
    shared->done = nullptr;
    if (cancelFd != -1) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(cancelFd, &one, sizeof one);
    }
}

bool Connector::start(const std::string& ip, unsigned port, int attempts, int timeoutMs, Done done) {
    if (shared->pending) return false;
    // A cancelled run wakes at once; a finished one has only its return left.
    joinWorker();
    // A signal left by cancel() would stop the new run after its first failure, so it is drained
    // here. Draining before the join could take the signal away from the old worker.
    if (cancelFd != -1) {
        std::uint64_t drained = 0;
        [[maybe_unused]] const ssize_t n = ::read(cancelFd, &drained, sizeof drained);
    }
    const std::uint64_t run = ++shared->run;
    shared->pending = true;
    shared->done = std::move(done);
    std::weak_ptr<Shared> weak = shared;
    const int cancel = cancelFd;
    attempting->store(true);
    worker = std::thread([weak, run, ip, port, attempts, timeoutMs, cancel, tries = attempting] {
        int fd = -1;
        for (int i = 0; i < attempts && fd == -1; ++i) {
            // A port above 65535 is not cast, since 70000 would turn into 4464; the attempt counts
            // as failed.
            fd = port <= 65535
                     ? Socket::ConnectNew(ip.c_str(), static_cast<unsigned short>(port), timeoutMs, cancel)
                     : -1;
            if (fd != -1) break;
            gLogf(eLogSocket, "Failed @ [Socket] --- Socket connect failed!!!!");
            std::uint64_t signalled = 0;
            if (cancel != -1 && ::read(cancel, &signalled, sizeof signalled) > 0) {
                // Put the signal back for whoever looks next, and stop.
                [[maybe_unused]] const ssize_t n = ::write(cancel, &signalled, sizeof signalled);
                break;
            }
        }
        // Shared ownership keeps the posted task copyable, and a task that is dropped or found
        // stale closes the descriptor when its last copy goes.
        auto owned = std::make_shared<OwnedFd>(fd);
        tries->store(false);
        NetEngine::runOnMainThread([weak, run, owned] {
            std::shared_ptr<Shared> s = weak.lock();
            if (!s || s->run != run || !s->pending) return;
            s->pending = false;
            // The callback is moved out and pending cleared before the call, so the callback may
            // itself call start().
            Done finish = std::move(s->done);
            s->done = nullptr;
            if (finish) finish(owned->release());
        });
    });
    return true;
}
