/*
 * Keeps one socket, gets it connected and builds the single pending request that the socket sends.
 * A request grows inside the socket's own JSON value: the command and parameters are written
 * there, SendCommand sends it and registers the reply callback, then empties it for the next one.
 * Connecting either blocks the caller or runs through the connector, whose descriptor waits in
 * readyFd until takeConnectOutcome hands it to the socket. Each new connect, disconnect or release
 * first drops such a waiting result. CreateSocket must come first, since without a socket the
 * other calls do nothing or report failure.
 */
#include "Net/ZQSocketManager.h"

#include <unistd.h>

#include "Logic/Home/Managers/UserManager.h"
#include "Net/NetCommands.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "platform/HostConfig.h"

// Releasing the manager deletes the socket, which ends its receive thread.
GAME_JOIN_RESET("ZQSocketManager", [] { ZQSocketManager::release(); });

ZQSocketManager::ZQSocketManager() {
    // The deployment names the servers; the ports are fixed unless it says otherwise.
    const platform::HostConfig& config = platform::HostConfig::current();
    // A configured port of zero or less leaves the header's defaults standing, 9000 for the game
    // and 8080 for updates.
    gameAddress = config.loginServer.host;
    if (config.loginServer.port > 0) gamePort = static_cast<unsigned>(config.loginServer.port);
    updateAddress = config.updateServer.host;
    if (config.updateServer.port > 0) updatePort = static_cast<unsigned>(config.updateServer.port);
    // Every session through the connection reports to analytics.
    UserManager::getInstance()->setOuterNet(true);
}

ZQSocketManager::~ZQSocketManager() {
    // The connector's callback holds a bare this, so the connector goes before the socket and the
    // members that callback writes to.
    cancelConnect();
    connector.reset();
    ReleaseSocket();
}

ZQSocket* ZQSocketManager::CreateSocket() {
    if (!socket) socket = new ZQSocket();
    return socket;
}

void ZQSocketManager::ReleaseSocket() {
    cancelConnect();
    if (!socket) return;
    socket->Disconnect();
    ZQSocket* old = socket;
    // Cleared before destroy, which may put off the deletion: from here on CreateSocket makes a
    // fresh socket instead of returning the dying one.
    socket = nullptr;
    // A reply callback may lead here (back to the login scene) while its socket delivers.
    ZQSocket::destroy(old);
}

bool ZQSocketManager::Connect(const char* ip, unsigned port) {
    if (!socket) return false;
    Disconnect();
    const char* shown = ip ? ip : "";
    gLogf(eLogSocket, "##Connect ip = {}, port = {}", shown, port);
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        if (socket->Connect(ip, port)) return true;
    }
    gLogf(eLogSocket, "Failed @ ##Connect ip = {}, port = {} more than 10 times!!!", shown, port);
    return false;
}

bool ZQSocketManager::ConnectAsync(const char* ip, unsigned port) {
    if (!socket || isConnecting()) return false;
    // Also closes a finished connection that nobody has taken, so its outcome cannot be mistaken
    // for this attempt's.
    Disconnect();
    const std::string shown = ip ? ip : "";
    gLogf(eLogSocket, "##Connect ip = {}, port = {}", shown, port);
    if (!connector) connector = std::make_unique<Connector>();
    const int timeoutMs = ZQSocket::kDefaultConnectTimeoutMs;
    // The address and port are captured by value because the callback runs after this call has
    // returned.
    connector->start(shown, port, kConnectAttempts, timeoutMs, [this, shown, port](int fd) {
        if (fd == -1 || !socket) {
            // The callback owns the descriptor it receives, so one that arrives with no socket
            // left must be closed here.
            if (fd != -1) ::close(fd);
            gLogf(eLogSocket, "Failed @ ##Connect ip = {}, port = {} more than 10 times!!!", shown, port);
            outcome = ConnectOutcome::Failed;
            return;
        }
        // Taken over by whoever takes the outcome, so that nothing else goes out on the new
        // connection before that caller's own first request.
        readyFd = fd;
        outcome = ConnectOutcome::Succeeded;
    });
    return true;
}

ZQSocketManager::ConnectOutcome ZQSocketManager::takeConnectOutcome() {
    if (isConnecting()) return ConnectOutcome::Pending;
    // Reading and resetting together reports a result once: after a success the first call gives
    // Succeeded and the next gives None.
    const ConnectOutcome taken = outcome;
    outcome = ConnectOutcome::None;
    if (readyFd != -1) {
        if (socket)
            socket->adoptConnection(readyFd);
        else
            ::close(readyFd);
        // The socket owns the descriptor now; left set, a later cancelConnect would close the live
        // connection.
        readyFd = -1;
    }
    return taken;
}

void ZQSocketManager::cancelConnect() {
    if (connector) connector->cancel();
    outcome = ConnectOutcome::None;
    if (readyFd != -1) ::close(readyFd);
    readyFd = -1;
}

bool ZQSocketManager::ConnectEnter() {
    return Connect(gameAddress.c_str(), gamePort);
}

void ZQSocketManager::Disconnect() {
    cancelConnect();
    if (socket) socket->Disconnect();
}

bool ZQSocketManager::IsConnected() {
    return socket && socket->IsConnected();
}

void ZQSocketManager::setGameServer(const std::string& address, unsigned port) {
    // Only stored: an open connection stays as it is, and the next ConnectEnter uses the new
    // address.
    gameAddress = address;
    gamePort = port;
}

void ZQSocketManager::setUpdateServer(const std::string& address, unsigned port) {
    updateAddress = address;
    updatePort = port;
}

ZQSocketManager* ZQSocketManager::AddCmd(int cmd) {
    if (!socket) return this;
    socket->setCurrentCmd(cmd);
    Json::Value& request = socket->getPendingRequest();
    // Parameters added before the command are kept; only a value that is not an object, such as
    // the null left by SendCommand, is replaced.
    if (!request.isObject()) request = Json::Value(Json::objectValue);
    request["cmd"] = cmd;
    return this;
}

ZQSocketManager* ZQSocketManager::setParam(const char* key, Json::Value value, int index) {
    if (!socket || key == nullptr) return this;
    Json::Value& request = socket->getPendingRequest();
    if (!request.isObject()) request = Json::Value(Json::objectValue);
    if (index == -1) {
        request[key] = std::move(value);
        return this;
    }
    if (index < 0) {
        gLogf(eLogSocket, "Failed @ [Socket] --- AddParam index {} for \"{}\" ignored", index, key);
        return this;
    }
    // An index builds an array under the key, replacing any other value there. Index 2 on a new
    // key gives three elements, the first two null.
    Json::Value& slot = request[key];
    if (!slot.isArray()) slot = Json::Value(Json::arrayValue);
    slot[static_cast<Json::ArrayIndex>(index)] = std::move(value);
    return this;
}

ZQSocketManager* ZQSocketManager::AddParam(const char* key, int value, int index) {
    return setParam(key, Json::Value(value), index);
}
ZQSocketManager* ZQSocketManager::AddParam(const char* key, long value, int index) {
    return setParam(key, Json::Value(static_cast<Json::Int64>(value)), index);
}
ZQSocketManager* ZQSocketManager::AddParam(const char* key, long long value, int index) {
    return setParam(key, Json::Value(static_cast<Json::Int64>(value)), index);
}
ZQSocketManager* ZQSocketManager::AddParam(const char* key, char* value, int index) {
    return AddParam(key, static_cast<const char*>(value), index);
}
ZQSocketManager* ZQSocketManager::AddParam(const char* key, const char* value, int index) {
    if (!socket) return this;
    // The text goes out as GB2312, so it ends before the first character that encoding lacks.
    return setParam(key, Json::Value(ZQSocket::Utf8ToGb2312(value)), index);
}
ZQSocketManager* ZQSocketManager::AddParam(const char* key, const std::string& value, int index) {
    return AddParam(key, value.c_str(), index);
}
ZQSocketManager* ZQSocketManager::AddParam(const char* key, double value, int index) {
    return setParam(key, Json::Value(value), index);
}
ZQSocketManager* ZQSocketManager::AddParam(const char* key, float value, int index) {
    // Widening keeps the float's rounding: 0.1f becomes about 0.10000000149.
    return setParam(key, Json::Value(static_cast<double>(value)), index);
}

ZQSocketManager* ZQSocketManager::SetParams(const Json::Value& request) {
    if (!socket) return this;
    // Replaces everything added so far. Strings are taken as they are, without the GB2312
    // conversion of AddParam.
    socket->getPendingRequest() = request;
    socket->setCurrentCmd(JsonAccess::getInt(request, "cmd"));
    return this;
}

void ZQSocketManager::SendCommand(engine::Ref* owner, ReplyCallback callback, bool deliverOnError) {
    if (!socket) return;
    const int cmd = JsonAccess::getInt(socket->getPendingRequest(), "cmd");
    gLogAlwaysf("Send cmd = {}", cmd);
    {
        // Held across sending and registering: the reply cannot be filed before its row exists.
        std::lock_guard<std::recursive_mutex> lk(socket->getDataLock());
        // A send that loses the connection also returns true, so the row is registered and waits
        // for the reply to the re-send.
        if (socket->SendData() && cmd != CMD_PING) {
            socket->resistFunc(owner, callback, socket->getCurrentCmd(), deliverOnError);
        }
    }
    // Emptied even when nothing went out, so old parameters cannot leak into the next request; a
    // caller that wants to retry must build it again.
    socket->getPendingRequest() = Json::Value();
    socket->setCurrentCmd(-1);
}
