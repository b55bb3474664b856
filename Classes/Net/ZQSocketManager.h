#pragma once
// The front door to the game server: owns the connection, connects with a fixed number of
// attempts, and builds requests in a chain: AddCmd, AddParam..., SendCommand.
// Main thread only.

#include <json/value.h>

#include <memory>
#include <string>

#include "Net/Connector.h"
#include "Net/ZQSocket.h"
#include "Utils/Singleton.h"

class ZQSocketManager : public Singleton<ZQSocketManager> {
  public:
    static constexpr int kConnectAttempts = 10;

    ZQSocketManager();
    ~ZQSocketManager();

    ZQSocket* CreateSocket();
    void ReleaseSocket();
    ZQSocket* getSocket() const { return socket; }

    // Disconnects, then up to ten attempts back to back; true on the first success.
    bool Connect(const char* ip, unsigned port);
    bool ConnectEnter();
    // Connect without holding up the frame: disconnects, then the same attempts as Connect on a
    // thread of their own; the socket takes the new connection on the main thread. False when
    // there is no socket or an attempt is already pending.
    bool ConnectAsync(const char* ip, unsigned port);
    enum class ConnectOutcome { None, Pending, Succeeded, Failed };
    // Pending while the attempts run; Succeeded or Failed once, for the first caller after they
    // ended; None otherwise. The socket takes the new connection only here, so the caller's next
    // request is the first on it.
    ConnectOutcome takeConnectOutcome();
    bool isConnecting() const { return connector && connector->isPending(); }
    // The attempts still run (their outcome not yet posted); safe from any thread.
    bool isConnectAttemptRunning() const { return connector && connector->isAttempting(); }
    // A finished outcome nobody has taken yet.
    bool hasConnectOutcome() const { return outcome != ConnectOutcome::None; }
    // Also ends a pending ConnectAsync.
    void Disconnect();
    bool IsConnected();

    std::string getGameAddress() const { return gameAddress; }
    unsigned getGamePort() const { return gamePort; }
    std::string getUpdateAddress() const { return updateAddress; }
    unsigned getUpdatePort() const { return updatePort; }
    void setGameServer(const std::string& address, unsigned port);
    void setUpdateServer(const std::string& address, unsigned port);

    // Request building; every call returns the manager, and does nothing without a socket.
    ZQSocketManager* AddCmd(int cmd);
    ZQSocketManager* AddParam(const char* key, int value, int index = -1);
    ZQSocketManager* AddParam(const char* key, long value, int index = -1);
    ZQSocketManager* AddParam(const char* key, long long value, int index = -1);
    ZQSocketManager* AddParam(const char* key, char* value, int index = -1);
    ZQSocketManager* AddParam(const char* key, const char* value, int index = -1);
    ZQSocketManager* AddParam(const char* key, const std::string& value, int index = -1);
    ZQSocketManager* AddParam(const char* key, double value, int index = -1);
    ZQSocketManager* AddParam(const char* key, float value, int index = -1);
    ZQSocketManager* SetParams(const Json::Value& request);

    // Sends the pending request and registers owner and callback for its reply (not for a
    // ping). A request that did not go out (not connected, too long) registers nothing.
    void SendCommand(engine::Ref* owner, ReplyCallback callback, bool deliverOnError);
    template <class T>
    void SendCommand(T* owner, void (T::*callback)(int, const Json::Value&), bool deliverOnError) {
        SendCommand(static_cast<engine::Ref*>(owner), replyCallback(callback), deliverOnError);
    }

  private:
    ZQSocketManager* setParam(const char* key, Json::Value value, int index);

    void cancelConnect();

    ZQSocket* socket = nullptr;
    // Made on the first ConnectAsync; its worker ends before the socket goes.
    std::unique_ptr<Connector> connector;
    ConnectOutcome outcome = ConnectOutcome::None;
    int readyFd = -1;  // connected, waiting for takeConnectOutcome
    std::string gameAddress;
    std::string updateAddress;
    unsigned gamePort = 9000;
    unsigned updatePort = 8080;
};
