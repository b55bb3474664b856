#pragma once
// Keeps the game-server connection of a running scene alive: pings, the idle and silence limits
// per scene, and the reconnection with CMD_RECONNECT that sends once more every request whose
// reply never came. The scene owns one and calls it from its schedules; main thread only.
//
// States: idle -> connecting (off the main thread; frames go on) -> waiting for the reply
// (reconnecting) -> idle. A failed attempt is followed by a pause of game time that grows with
// each failure, jittered, before the next. A reply that never comes is given up after the
// scene's silence limit and counts as a failed attempt; after ten failed attempts in a row, or a
// refused reply, the scene stops trying.
//
// Every request that carries a reply owes it within kReplyDeadlineSeconds of game time: past it
// the link is taken as lost and the reconnection sends the request again; a second silence gives
// up (the scene shows the network box). On the login scene its own road's requests (1, 4, 5, 6)
// keep the login scene's own rule.

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <string>

#include "Net/ZQSocket.h"

namespace engine {
class Ref;
}

// Where the reconnection goes and who it logs in as: the game server chosen at login and the
// player's credentials.
struct ReconnectSession {
    std::string ip;
    unsigned port = 0;
    std::string name;
    std::string password;
    long long uid = 0;
};

class KeepAlive {
  public:
    static constexpr int kMaxReconnectAttempts = 10;
    static constexpr float kPingSeconds = 15.0f;
    static constexpr float kBattlePingSeconds = 55.0f;
    // The reply wait of a scene without a silence limit of its own.
    static constexpr float kDefaultReplyWaitSeconds = 60.0f;
    static constexpr float kReplyDeadlineSeconds = 15.0f;
    // The pause after the n-th failed attempt: kFirstPauseSeconds doubled n - 1 times, at most
    // kLongestPauseSeconds, then lengthened by up to a quarter at random, so that clients that
    // lost one server together do not come back to it in step.
    static constexpr float kFirstPauseSeconds = 0.5f;
    static constexpr float kLongestPauseSeconds = 10.0f;
    static float pauseAfter(int failedAttempts);

    struct Limits {
        bool counted = false;     // false: the counters are left alone and never trigger
        bool countsIdle = false;  // false: idle is held at 0
        float idleSeconds = 0;    // 0: no idle limit
        float silenceSeconds = 0;
    };
    static Limits limitsFor(const std::string& sceneName);
    // The scene's ping interval; 0 for a scene without keep-alive.
    static float pingIntervalFor(const std::string& sceneName);

    static void sendPing();
    // idle and silence back to 0 (a scene's entry, a dialog shown).
    static void resetCounters();

    enum class Tick { Nothing, Reconnect, GaveUp };
    // One frame of counting for the scene; says whether a reconnection is due (or under way), or
    // whether the link is given up for good.
    Tick count(const std::string& sceneName, float dt);

    enum class Attempt { Skipped, Connecting, Failed, GaveUp, Sent };
    // One step of the reconnection: starts the connect, or takes its outcome and, once
    // connected, sends CMD_RECONNECT with owner/callback as the reply's receiver.
    Attempt reconnect(engine::Ref* owner, ReplyCallback callback);
    // The CMD_RECONNECT reply. True when the link is back and the lost requests went out again.
    bool onReply(int cmd, const Json::Value& reply);

    bool isReconnecting() const { return reconnecting; }
    int getAttempts() const { return attempts; }
    float getReplyWaitSeconds() const { return waitSeconds; }
    float getPauseSeconds() const { return pauseSeconds; }
    // The link is given up: no further attempt, no further deadline.
    bool hasGivenUp() const { return gaveUp; }

    // The game server and credentials of the player's profile; before login chose a server, the
    // default game server.
    static ReconnectSession currentSession();

  private:
    Tick countReplyDeadline(const std::string& sceneName, ZQSocket* socket, float dt);
    Attempt failedAttempt();

    bool reconnecting = false;
    int attempts = 0;
    float waitSeconds = 0;
    float pauseSeconds = 0;
    bool gaveUp = false;
    // The oldest unanswered request's wait, and whether the reconnection already sent it again.
    float deadlineSeconds = 0;
    std::uint64_t answeredSeen = 0;
    bool deadlineResent = false;
};
