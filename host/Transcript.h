#pragma once
// A readable account of a run: what the player would see (scene switches, dialogs, the shared
// box and floating notices with their texts, native message boxes, the tutorial's highlight and
// words), what the platform was asked (plug-in calls) and what went over the wire (command ids
// and result codes only, never a body).
//
// observe() runs on the main thread after every frame and compares the screen with the last
// frame; wire events are read from the connection's own log lines (thread-safe), which carry
// only ids and codes. A line repeated frame after frame is shown once with its count.
//
// A battle is told by its start (kind, level or rival, both sides' counts), its state every few
// seconds of battle time (units left per side, buildings destroyed, the clock), its end (the
// client's result and what the result message says was lost and destroyed) and the result the
// server's answer shows (win or loss, stars, rewards).

#include <cstdint>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/Ref.h"

class Scene;

namespace host {

class Transcript {
  public:
    explicit Transcript(std::ostream* out = nullptr) : out_(out) {}

    // Any log line of the process; the wire's ids and codes are taken from it.
    void onLogLine(const std::string& line);
    // After each frame.
    void observe(double time);
    // A line of the host's own (input played, stop reason).
    void note(double time, const std::string& text);
    // Ends a pending repetition count.
    void flush();

    // True in the frame a different scene started running.
    bool sceneChanged() const { return sceneChanged_; }
    const std::string& sceneName() const { return sceneName_; }
    // A switch was asked for but no scene came: the next scene is not built.
    bool switchFailed() const { return switchFailed_; }
    const std::string& failedSceneName() const { return failedScene_; }
    const std::vector<std::string>& lines() const { return lines_; }

    // "[  3.02s] text"
    static std::string stamp(double time, const std::string& text);
    // The id and code part of a connection log line; "" for any other line.
    static std::string wireEvent(const std::string& logLine);

  private:
    void emit(double time, const std::string& text);
    void observeScene(Scene* scene, double time);
    // The city and the HUD of the home scene.
    void observeHome(double time);
    void observeBattle(Scene* scene, double time);

    std::ostream* out_;
    std::vector<std::string> lines_;
    std::string last_;
    int repeats_ = 0;
    double lastTime_ = 0;

    std::mutex wireMutex_;
    std::vector<std::string> wire_;

    engine::WeakRef<engine::Ref> scene_;
    std::string sceneName_;
    bool sceneChanged_ = false;
    int switchWaitFrames_ = 0;
    bool switchFailed_ = false;
    std::string failedScene_;
    std::string dialog_;
    std::set<std::string> panels_;
    bool boxShown_ = false;
    std::string boxText_;
    std::set<const void*> notices_;
    std::string highlight_;
    std::string guideWords_;
    std::string city_;
    std::string hud_;
    std::string task_;
    std::string marquee_;
    bool battleBegun_ = false;
    bool battleEnded_ = false;
    bool battleResultShown_ = false;
    double nextBattleReport_ = 0;
    std::size_t nativeBoxes_ = 0;
    std::size_t pluginCalls_ = 0;
};

}  // namespace host
