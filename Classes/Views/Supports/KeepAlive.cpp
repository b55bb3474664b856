#include "Views/Supports/KeepAlive.h"

#include "Logic/Home/Managers/UserManager.h"
#include "Net/NetCommands.h"
#include "Net/NetEngine.h"
#include "Net/ResultReactions.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Seams.h"

namespace {

// The login road's server list and gateway check (the login scene names them).
constexpr int kServerListCmd = 4;
constexpr int kCheckGatewayCmd = 5;

ZQSocket* currentSocket() {
    return ZQSocketManager::exists() ? ZQSocketManager::getInstance()->getSocket() : nullptr;
}

// Touches back and the circle gone once nothing is awaited any more.
void releaseWaitIfIdle(ZQSocket* socket) {
    if (socket->getOutstandingCount() != 0) return;
    NetEngine::setTouchDispatch(true);
    ResultReactions& reactions = ResultReactions::current();
    if (!reactions.isSceneSwitching()) reactions.setLoadingCircleVisible(false);
}

}  // namespace

KeepAlive::Limits KeepAlive::limitsFor(const std::string& sceneName) {
    Limits l;
    if (sceneName == kSceneHome) {
        l = {true, true, 600.0f, 25.0f};
    } else if (sceneName == kSceneBattle) {
        l = {true, false, 0.0f, 90.0f};
    } else if (sceneName == kSceneLogin || sceneName == kSceneBattleTransfer) {
        l = {true, false, 0.0f, 60.0f};
    }
    return l;
}

// The login scene schedules its own pings once the game login has been answered.
float KeepAlive::pingIntervalFor(const std::string& sceneName) {
    if (sceneName == kSceneHome || sceneName == kSceneBattleTransfer) return kPingSeconds;
    if (sceneName == kSceneBattle) return kBattlePingSeconds;
    return 0.0f;
}

void KeepAlive::sendPing() {
    if (!currentSocket()) return;
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    manager->AddCmd(CMD_PING);
    manager->SendCommand(static_cast<engine::Ref*>(nullptr), ReplyCallback{nullptr}, false);
}

void KeepAlive::resetCounters() {
    if (ZQSocket* socket = currentSocket()) {
        socket->setIdleSeconds(0);
        socket->setSilenceSeconds(0);
    }
}

float KeepAlive::pauseAfter(int failedAttempts) {
    float pause = kFirstPauseSeconds;
    for (int i = 1; i < failedAttempts && pause < kLongestPauseSeconds; ++i) pause *= 2.0f;
    if (pause > kLongestPauseSeconds) pause = kLongestPauseSeconds;
    return pause * (1.0f + 0.25f * static_cast<float>(engine::Random::unit()));
}

KeepAlive::Tick KeepAlive::count(const std::string& sceneName, float dt) {
    ZQSocket* socket = currentSocket();
    // The forced re-login of the frame update takes over.
    if (socket && socket->checkReLogin()) return Tick::Nothing;
    if (gaveUp) return Tick::Nothing;

    const Limits limits = limitsFor(sceneName);
    if (reconnecting) {
        waitSeconds += dt;
        const float bound = limits.counted ? limits.silenceSeconds : kDefaultReplyWaitSeconds;
        if (waitSeconds >= bound) {
            gLogf(eLogSocket, "Failed @ [Scene] --- {} got no reconnect reply in {} s", sceneName, bound);
            reconnecting = false;
            waitSeconds = 0;
            // The next frame finds the link down and tries again, after the pause.
            if (ZQSocketManager::exists()) ZQSocketManager::getInstance()->Disconnect();
            return failedAttempt() == Attempt::GaveUp ? Tick::GaveUp : Tick::Nothing;
        }
    }

    if (!ZQSocketManager::exists()) return Tick::Reconnect;
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    // An attempt under way, or its outcome waiting to be taken.
    if (manager->isConnecting() || manager->hasConnectOutcome()) return Tick::Reconnect;
    if (!manager->IsConnected()) {
        if (pauseSeconds > 0) {
            pauseSeconds -= dt;
            if (pauseSeconds > 0) return Tick::Nothing;
            pauseSeconds = 0;
        }
        return Tick::Reconnect;
    }
    if (!socket || !limits.counted) return Tick::Nothing;
    if (!reconnecting) {
        const Tick deadline = countReplyDeadline(sceneName, socket, dt);
        if (deadline != Tick::Nothing) return deadline;
    }

    const float idle = limits.countsIdle ? socket->getIdleSeconds() + dt : 0.0f;
    const float silence = socket->addSilenceSeconds(dt);
    socket->setIdleSeconds(idle);
    if (limits.idleSeconds > 0 && idle >= limits.idleSeconds) return Tick::Reconnect;
    if (silence >= limits.silenceSeconds) return Tick::Reconnect;
    return Tick::Nothing;
}

KeepAlive::Tick KeepAlive::countReplyDeadline(const std::string& sceneName, ZQSocket* socket, float dt) {
    const std::uint64_t answered = socket->getAnsweredCount();
    if (answered != answeredSeen) {
        // Something was answered: whatever still waits starts its own count.
        answeredSeen = answered;
        deadlineSeconds = 0;
        deadlineResent = false;
    }
    if (socket->getOutstandingCount() == 0) {
        deadlineSeconds = 0;
        deadlineResent = false;
        return Tick::Nothing;
    }
    const std::vector<int> waiting = socket->getOutstandingCmds();
    const int oldest = waiting.empty() ? 0 : waiting.front();
    // The login road times its own steps.
    if (sceneName == kSceneLogin && (oldest == CMD_LOGIN_ACCOUNT || oldest == kServerListCmd ||
                                     oldest == kCheckGatewayCmd || oldest == CMD_GAME_LOGIN)) {
        deadlineSeconds = 0;
        return Tick::Nothing;
    }
    deadlineSeconds += dt;
    if (deadlineSeconds < kReplyDeadlineSeconds) return Tick::Nothing;
    deadlineSeconds = 0;
    if (!deadlineResent) {
        gLogf(eLogSocket, "Failed @ [Scene] --- no reply to cmd {} in {} s: the link is taken as lost",
              oldest, kReplyDeadlineSeconds);
        deadlineResent = true;
        ZQSocketManager::getInstance()->Disconnect();
        return Tick::Reconnect;
    }
    gLogf(eLogSocket, "Failed @ [Scene] --- cmd {} unanswered again after the reconnection: giving up",
          oldest);
    gaveUp = true;
    return Tick::GaveUp;
}

KeepAlive::Attempt KeepAlive::failedAttempt() {
    ++attempts;
    gLogf(eLogSocket, "Failed @ [Scene] --- reconnection {} of {} failed", attempts, kMaxReconnectAttempts);
    if (attempts >= kMaxReconnectAttempts) {
        gaveUp = true;
        return Attempt::GaveUp;
    }
    pauseSeconds = pauseAfter(attempts);
    return Attempt::Failed;
}

KeepAlive::Attempt KeepAlive::reconnect(engine::Ref* owner, ReplyCallback callback) {
    if (reconnecting || gaveUp || attempts >= kMaxReconnectAttempts) return Attempt::Skipped;
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    switch (manager->takeConnectOutcome()) {
        case ZQSocketManager::ConnectOutcome::Pending:
            return Attempt::Connecting;
        case ZQSocketManager::ConnectOutcome::Failed:
            return failedAttempt();
        case ZQSocketManager::ConnectOutcome::Succeeded:
            // A server that closed again at once is one more failed attempt.
            if (!manager->IsConnected()) return failedAttempt();
            break;
        case ZQSocketManager::ConnectOutcome::None: {
            if (pauseSeconds > 0) return Attempt::Skipped;
            const ReconnectSession session = currentSession();
            if (!manager->ConnectAsync(session.ip.c_str(), session.port)) return failedAttempt();
            return Attempt::Connecting;
        }
    }

    // The failure count is reset by the answer, not by the connect: a server that takes the
    // connection and never answers must not be retried for ever.
    const ReconnectSession session = currentSession();
    reconnecting = true;
    waitSeconds = 0;
    manager->AddCmd(CMD_RECONNECT)
        ->AddParam("name", session.name)
        ->AddParam("pass", session.password)
        ->AddParam("uid", session.uid)
        ->AddParam("device", 0)
        ->AddParam("language", LanguageManager::getInstance()->getLanguageType());
    // Errors are delivered too, so that a refused reconnection ends the attempts instead of
    // leaving the wait to run out.
    manager->SendCommand(owner, callback, true);
    return Attempt::Sent;
}

bool KeepAlive::onReply(int cmd, const Json::Value& reply) {
    if (cmd != CMD_RECONNECT) return false;
    if (JsonAccess::getInt(reply, "result") != 0) {
        gLogf(eLogSocket, "Failed @ [Scene] --- reconnection refused, result = {}",
              JsonAccess::getInt(reply, "result"));
        reconnecting = false;
        waitSeconds = 0;
        attempts = kMaxReconnectAttempts;
        // Nothing lost will be answered on a refused session: the error box must stay answerable.
        if (ZQSocket* socket = currentSocket()) {
            socket->clearOutstanding();
            releaseWaitIfIdle(socket);
        }
        return false;
    }
    ZQSocket* socket = currentSocket();
    if (!socket) return false;

    std::lock_guard<std::recursive_mutex> lk(socket->getDataLock());
    const std::vector<std::string> texts = socket->getSentTexts();
    gLogf(eLogSocket, "{}", std::string(75, '-'));
    socket->clearOutstanding();

    ZQSocketManager* manager = ZQSocketManager::getInstance();
    std::size_t handled = 0;
    for (const std::string& text : texts) {
        const Json::Value request = ZQSocket::parseMessage(text.data(), text.size());
        if (!request.isObject() || JsonAccess::getInt(request, "cmd") == CMD_RECONNECT) {
            if (!request.isObject()) gLogf(eLogSocket, "Failed @ [Scene] --- unreadable sent text dropped");
            ++handled;
            continue;
        }
        manager->SetParams(request);
        // The link dropped again: what is left waits for the next reconnection.
        if (!socket->SendData()) break;
        ++handled;
    }
    // The next request must not carry the keys of the last re-sent one.
    socket->getPendingRequest() = Json::Value();
    socket->setCurrentCmd(-1);
    socket->eraseFirstSentTexts(handled);

    releaseWaitIfIdle(socket);
    reconnecting = false;
    attempts = 0;
    waitSeconds = 0;
    pauseSeconds = 0;
    // What was sent again gets a full wait of its own.
    deadlineSeconds = 0;
    return true;
}

ReconnectSession KeepAlive::currentSession() {
    const UserManager* user = UserManager::getInstance();
    ReconnectSession session;
    session.name = user->getName();
    session.password = user->getPassword();
    session.uid = user->getUid();
    if (!user->getConnectIP().empty()) {
        session.ip = user->getConnectIP();
        session.port = user->getConnectPORT();
    } else if (ZQSocketManager::exists()) {
        session.ip = ZQSocketManager::getInstance()->getGameAddress();
        session.port = ZQSocketManager::getInstance()->getGamePort();
    }
    return session;
}
