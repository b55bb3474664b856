#pragma once
// One run of the client on the headless engine, the way the phone's glue would drive it: the
// host configuration becomes current, the library is loaded (JNI_OnLoad), the renderer's surface
// is created (native init, which launches the application), and frames run on the fake clock
// until a stop condition: a number of frames, seconds of play, a named scene reached, or a scene
// switch that finds no scene (optionally a few seconds after the named scene is reached). Fast mode runs
// frames back to back (waiting, bounded, for owed replies so that wall-clock speed never reads as silence);
// real-time mode paces them at 60 per second.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace host {

struct HostOptions {
    std::string configPath;
    std::string writablePath;
    std::string resourceRoot;
    int frameWidth = 1024;
    int frameHeight = 768;
    std::optional<long long> frames;
    std::optional<double> seconds;
    std::string untilScene;
    // Stops once every action of the script has been played (its waits met).
    bool untilScriptEnd = false;
    // With untilScene or untilScriptEnd: seconds of play that still run once it is met.
    double stay = 0;
    bool realTime = false;
    std::string snapshotDir;
    std::string scriptPath;
    std::string logPath;  // default: <writable>/game.log
    bool echoLog = false;

    // Empty error on success; "help" when the usage was asked for.
    static HostOptions parse(const std::vector<std::string>& args, std::string& error);
    static const char* usage();
};

struct HostResult {
    int exitCode = 0;
    std::string stopReason;
    std::string lastScene;
    double seconds = 0;
    long long frames = 0;
    std::vector<std::string> snapshots;  // file names written
    std::vector<std::string> transcript;
};

// Runs the client once; the transcript goes to `out` as it happens.
HostResult runHost(const HostOptions& options, std::ostream& out);

}  // namespace host
