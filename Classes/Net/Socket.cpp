/*
 * Opens, connects, writes, reads and closes one TCP descriptor. A connection comes about either by
 * Create and then Connect on the object, or by ConnectNew, whose result is handed to Attach. Timed
 * connects run non-blocking and wait in poll, then go back to blocking mode. fd_ has no lock of
 * its own, so callers must order the calls that change it.
 */
#include "Net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

bool Socket::Create(int domain, int type, int protocol) {
    // Overwriting fd_ here would leak the descriptor already held.
    if (fd_ != -1) return false;
    fd_ = ::socket(domain, type | SOCK_CLOEXEC, protocol);
    return fd_ != -1;
}

bool Socket::Connect(const char* ip, unsigned short port, int timeoutMs) {
    if (fd_ == -1 || ip == nullptr) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip, &addr.sin_addr) != 1) return false;

    if (timeoutMs <= 0) {
        int rc;
        do rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        while (rc == -1 && errno == EINTR);
        return rc == 0;
    }

    // Non-blocking connect bounded by poll, then back to blocking for the reader.
    const int flags = ::fcntl(fd_, F_GETFL, 0);
    if (flags == -1 || ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK) == -1) return false;
    bool ok = false;
    int rc = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (rc == 0) {
        ok = true;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        pollfd p{fd_, POLLOUT, 0};
        do rc = ::poll(&p, 1, timeoutMs);
        while (rc == -1 && errno == EINTR);
        if (rc == 1) {
            // POLLOUT marks the end of the attempt, whether it succeeded or not; SO_ERROR tells
            // which.
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
        }
    }
    ::fcntl(fd_, F_SETFL, flags);
    // A failed attempt leaves fd_ open; ZQSocket::Connect closes it so that the next try gets a
    // new one.
    return ok;
}

int Socket::Send(const char* data, int length, int flags, int timeoutMs) {
    if (fd_ == -1 || length < 0) return -1;
    using Clock = std::chrono::steady_clock;
    const bool bounded = timeoutMs > 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounded ? timeoutMs : 0);
    // With a limit, writes never block: what the peer does not take is waited for with poll.
    const int sendFlags = flags | MSG_NOSIGNAL | (bounded ? MSG_DONTWAIT : 0);
    int sent = 0;
    while (sent < length) {
        const ssize_t k = ::send(fd_, data + sent, static_cast<size_t>(length - sent), sendFlags);
        if (k > 0) {
            // One call may take only part: with length 1000 and a first k of 600, the next sends
            // 400 bytes from offset 600.
            sent += static_cast<int>(k);
            continue;
        }
        if (k == -1 && errno == EINTR) continue;
        if (!bounded || k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return -1;
        // One deadline covers the whole send, so a peer taking a few bytes at a time cannot
        // stretch it. Rounding up turns 0.4 ms left into a 1 ms wait instead of giving up early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return -1;
        pollfd p{fd_, POLLOUT, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc == 0) return -1;  // the peer took nothing more in time
        if (rc == -1 && errno != EINTR) return -1;
    }
    return length;
}

void Socket::Attach(int fd) {
    // The held descriptor is closed first, so fd must be a different one.
    Close();
    fd_ = fd;
}

int Socket::ConnectNew(const char* ip, unsigned short port, int timeoutMs, int cancelFd) {
    if (ip == nullptr) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip, &addr.sin_addr) != 1) return -1;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd == -1) return -1;
    bool ok = false;
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    if (rc == 0) {
        ok = true;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        pollfd p[2] = {{fd, POLLOUT, 0}, {cancelFd, POLLIN, 0}};
        const nfds_t count = cancelFd == -1 ? 1 : 2;
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline =
            Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
        for (;;) {
            int wait = -1;
            if (timeoutMs > 0) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                if (left <= 0) break;
                wait = static_cast<int>(left);
            }
            rc = ::poll(p, count, wait);
            if (rc == -1 && errno == EINTR) continue;
            // A readable cancelFd wins even if the connect finished in the same poll.
            if (rc <= 0 || (count == 2 && p[1].revents != 0)) break;
            int err = 0;
            socklen_t len = sizeof err;
            ok = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
            break;
        }
    }
    if (!ok) {
        ::close(fd);
        return -1;
    }
    // The reader blocks on it.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int Socket::Recv(char* buffer, int size, int flags) {
    if (size <= 0) return 0;
    return static_cast<int>(::recv(fd_, buffer, static_cast<size_t>(size), flags));
}

void Socket::Close() {
    if (fd_ == -1) return;
    // Clearing fd_ first makes a repeated Close, or the destructor after it, do nothing. The
    // shutdown acts on the connection itself, so it also wakes a recv blocked on a duplicate such
    // as the one ZQSocket's receive loop holds; closing this descriptor alone would not.
    const int fd = fd_;
    fd_ = -1;
    ::shutdown(fd, SHUT_RD);
    ::close(fd);
}
