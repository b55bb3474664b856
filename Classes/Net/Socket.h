#pragma once
// Thin wrapper of one TCP descriptor (-1 when there is none).

class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() { Close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    // Opens the descriptor; false when that fails (or one is already open).
    bool Create(int domain, int type, int protocol);
    // Connects to a dotted IPv4 literal; waits at most timeoutMs (0 or less: the system's own
    // limit). True when connected.
    bool Connect(const char* ip, unsigned short port, int timeoutMs = 0);
    // Sends until every byte is gone; -1 as soon as one call fails or sends nothing, or when
    // the bytes have not all gone within timeoutMs (0 or less: no limit). Never raises SIGPIPE
    // on a peer that has closed. On -1 part of the bytes may have gone: the stream is broken.
    int Send(const char* data, int length, int flags, int timeoutMs = 0);
    // One receive call, its result unchanged.
    int Recv(char* buffer, int size, int flags);
    int GetSocket() const { return fd_; }
    // Takes over a connected descriptor, closing the one held before.
    void Attach(int fd);
    // Opens a new descriptor and connects it to a dotted IPv4 literal, waiting at most timeoutMs
    // or until cancelFd (when not -1) becomes readable. The connected descriptor, or -1. Touches
    // no Socket, so any thread may call it.
    static int ConnectNew(const char* ip, unsigned short port, int timeoutMs, int cancelFd);
    // Shuts the read side down (waking a blocked reader) and closes the descriptor.
    void Close();

  private:
    int fd_;
};
