#pragma once
// The application object the engine drives: the launch (screen, search paths, log switch,
// plug-ins, first scene with its shared box and tutorial overlay, the tutorial script), the
// moves to and from the background, and the teardown of every process-wide object when it is
// destroyed. One per process: the renderer's first surface creates it (see JniEntry.h).

#include <functional>
#include <string>
#include <vector>

inline constexpr float kDesignWidth = 1024;
inline constexpr float kDesignHeight = 768;
inline constexpr double kFrameInterval = 1.0 / 60;
inline constexpr const char* kComeToForeground = "event_come_to_foreground";

class GameApplication {
  public:
    // The application, or null before the first surface and after destroy().
    static GameApplication* getInstance();
    // Creates the application and starts it (the launch runs at once). The one that exists is
    // returned unchanged.
    static GameApplication* start();
    // Ends the application: the teardown runs.
    static void destroy();

    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The sixteen search paths, packaged folders first.
    static std::vector<std::string> searchPaths(const std::string& writablePath);

    // Teardown steps in their order. Managers that come later join their step; a step may hold
    // several releases, run in joining order after the built-in one.
    static const std::vector<std::string>& teardownSteps();
    static bool joinTeardown(const std::string& step, std::function<void()> fn);
    static void resetTeardown();

  private:
    GameApplication() = default;
    ~GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;
};
