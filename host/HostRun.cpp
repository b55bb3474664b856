/*
 * Runs the game from the command line: it reads the options, starts the engine as the Java side
 * would and drives it frame by frame until a stop condition holds. Each pass plays the script
 * actions that are due, checks the limits, runs one frame and lets the transcript observe it.
 * Waits, skips, pictures and stop conditions all work from the scene name and lines the transcript
 * has gathered. Configuration and script are checked before the engine starts, and the last
 * pictures are taken before it is torn down.
 */
#include "HostRun.h"

#include <fmt/format.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "InputScript.h"
#include "LogTap.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Platform/GameApplication.h"
#include "Platform/JniEntry.h"
#include "PluginUser.h"
#include "Snapshot.h"
#include "Transcript.h"
#include "Views/Supports/Scene.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/SceneNode.h"
#include "platform/HostConfig.h"

namespace host {
namespace {

constexpr double kDefaultSeconds = 60;
// A dialog's frame pops in over 0.4 s (it grows past its size, then settles).
constexpr double kPopInSeconds = 0.45;
// Upper bound on waiting for a reply after one frame; when it runs out, the frames go on without
// it.
constexpr int kReplyWaitMs = 5000;

// The whole text has to be a number of zero or more: "12" and "0.5" pass, while "", "12x" and "-1"
// do not. out is written even when the result is false.
bool parseNumber(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && out >= 0;
}

// A connect under way is waited for a little, so that game time does not run ahead of a server
// that answers at once; one that takes longer lets the frames run on.
constexpr int kConnectWaitMs = 250;

// Waits (bounded) until the connection owes no reply.
// connectSeen: when the connect under way was first seen, kept between frames.
void waitForReplies(std::optional<std::chrono::steady_clock::time_point>& connectSeen) {
    if (!ZQSocketManager::exists()) return;
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    if (!manager->isConnecting()) {
        // Forgets the old start time, so the next connect gets its full waiting time.
        connectSeen.reset();
    } else {
        const auto now = std::chrono::steady_clock::now();
        // The limit runs from the first sight of this connect and not from each frame. Once the
        // 250 ms are used up, later frames pass straight through while the connect goes on.
        if (!connectSeen) connectSeen = now;
        const auto until = *connectSeen + std::chrono::milliseconds(kConnectWaitMs);
        // Once the attempts end, their outcome comes as a task for the next frame.
        while (manager->isConnectAttemptRunning() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    ZQSocket* socket = manager->getSocket();
    // Without a live connection that owes something there is nothing to wait for, and the frames
    // run at full speed.
    if (!socket || socket->getOutstandingCount() == 0 || !socket->IsConnected()) return;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReplyWaitMs);
    while (std::chrono::steady_clock::now() < until) {
        // Data that has arrived, or a lost connection, ends the wait; the next frame deals with
        // either.
        if (socket->getFilledCount() > 0 || !socket->IsConnected()) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace

const char* HostOptions::usage() {
    return "usage: game --config FILE --writable DIR [--resources DIR] [--frame WxH]\n"
           "            [--frames N] [--seconds S] [--until-scene NAME | --until-script-end [--stay S]]\n"
           "            [--realtime]\n"
           "            [--snapshot DIR] [--script FILE] [--log FILE] [--verbose]\n"
           "  --config      host configuration (JSON; see tools/devserver/dev-host.json)\n"
           "  --writable    the writable folder (settings, downloads, log)\n"
           "  --resources   the packaged data (default $GAME_RESOURCE_ROOT)\n"
           "  --frame       the surface size in pixels (default 1024x768)\n"
           "  --frames, --seconds, --until-scene   stop conditions (first one met; default 60 s)\n"
           "  --until-script-end   stop once the --script has played all its actions\n"
           "  --stay        seconds of play that still run once the --until-scene scene is reached\n"
           "                (or the script has ended)\n"
           "  --realtime    60 frames a second of wall time instead of as fast as possible\n"
           "  --snapshot    an SVG picture of the screen at each scene switch and at the end\n"
           "  --script      scripted input (see host/InputScript.h)\n"
           "  --log         every log line (default <writable>/game.log); --verbose also prints them\n";
}

// On success error is empty. The first bad option ends the parsing and leaves its message there,
// with the options only partly filled; a request for help comes back the same way, as the word
// "help".
HostOptions HostOptions::parse(const std::vector<std::string>& args, std::string& error) {
    HostOptions o;
    error.clear();
    // Read before the arguments, so that --resources can override it.
    if (const char* root = std::getenv("GAME_RESOURCE_ROOT")) o.resourceRoot = root;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not take it for an option. The next argument
        // is accepted whatever it looks like: "--log --verbose" makes "--verbose" the log path.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            error = "help";
            return o;
        } else if (a == "--config") {
            if (!value(o.configPath)) return o;
        } else if (a == "--writable") {
            if (!value(o.writablePath)) return o;
        } else if (a == "--resources") {
            if (!value(o.resourceRoot)) return o;
        } else if (a == "--frame") {
            if (!value(v)) return o;
            // Both numbers have to be found: "1920x1080" gives 1920 and 1080, while "1920" yields
            // one number and is refused. Each side must lie between 16 and 16384.
            if (std::sscanf(v.c_str(), "%dx%d", &o.frameWidth, &o.frameHeight) != 2 || o.frameWidth < 16 ||
                o.frameHeight < 16 || o.frameWidth > 16384 || o.frameHeight > 16384) {
                error = "--frame takes WIDTHxHEIGHT in pixels, e.g. 1920x1080";
                return o;
            }
        } else if (a == "--frames") {
            double n = 0;
            if (!value(v)) return o;
            if (!parseNumber(v, n)) {
                error = "--frames takes a whole number";
                return o;
            }
            o.frames = static_cast<long long>(n);
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return o;
            if (!parseNumber(v, s)) {
                error = "--seconds takes a number of seconds";
                return o;
            }
            o.seconds = s;
        } else if (a == "--until-scene") {
            if (!value(o.untilScene)) return o;
        } else if (a == "--until-script-end") {
            o.untilScriptEnd = true;
        } else if (a == "--stay") {
            double s = 0;
            if (!value(v)) return o;
            if (!parseNumber(v, s)) {
                error = "--stay takes a number of seconds";
                return o;
            }
            o.stay = s;
        } else if (a == "--realtime") {
            o.realTime = true;
        } else if (a == "--snapshot") {
            if (!value(o.snapshotDir)) return o;
        } else if (a == "--script") {
            if (!value(o.scriptPath)) return o;
        } else if (a == "--log") {
            if (!value(o.logPath)) return o;
        } else if (a == "--verbose") {
            o.echoLog = true;
        } else {
            error = "unknown option " + a;
            return o;
        }
    }
    // Checked once all arguments are read, because options may come in any order. Only the first
    // problem is reported.
    if (o.stay > 0 && o.untilScene.empty() && !o.untilScriptEnd)
        error = "--stay needs --until-scene or --until-script-end";
    else if (o.untilScriptEnd && (o.scriptPath.empty() || !o.untilScene.empty()))
        error = "--until-script-end needs a --script and no --until-scene";
    else if (o.configPath.empty())
        error = "--config is required";
    else if (o.writablePath.empty())
        error = "--writable is required";
    else if (o.resourceRoot.empty())
        error = "--resources is required (or set GAME_RESOURCE_ROOT)";
    return o;
}

// Exit code 2 means the configuration or the script was bad and the engine was never started; 1
// means a wait of the script timed out. Other endings leave the code as HostResult sets it and
// differ only in the stop reason.
HostResult runHost(const HostOptions& options, std::ostream& out) {
    HostResult result;
    auto loaded = platform::HostConfig::load(options.configPath);
    if (!loaded.ok()) {
        out << loaded.error << '\n';
        result.exitCode = 2;
        result.stopReason = "bad host configuration";
        return result;
    }
    InputScript script;
    if (!options.scriptPath.empty()) {
        script = InputScript::load(options.scriptPath);
        if (!script.error.empty()) {
            out << "input script " << options.scriptPath << ": " << script.error << '\n';
            result.exitCode = 2;
            result.stopReason = "bad input script";
            return result;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(options.writablePath, ec);
    // The trailing slash is needed, because file names are appended to the path directly, as for
    // game.log below.
    const std::string writable = std::filesystem::absolute(options.writablePath, ec).string() + "/";

    // Created before the engine starts, so that the log lines of the start-up are caught as well.
    // The transcript is declared ahead of the tap that feeds it and so outlives it.
    Transcript transcript(&out);
    LogTap tap(transcript, options.logPath.empty() ? writable + "game.log" : options.logPath,
               options.echoLog);

    // The configuration and both folders are set before the library is loaded, so that start-up
    // code finds them in place.
    platform::HostConfig::setCurrent(loaded.config);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setResourceRoot(options.resourceRoot);
    files->setWritablePath(writable);

    // What the Java side does: load the library, then create the surface.
    JNI_OnLoad(nullptr, nullptr);
    Java_org_engine_lib_EngineRenderer_nativeInit(nullptr, nullptr, options.frameWidth, options.frameHeight);

    engine::Director* director = engine::Director::getInstance();
    // Each frame is given this same step, however long it takes on the wall clock, so game time
    // does not depend on the speed of the machine.
    const double interval = director->getAnimationInterval();
    // An explicit --seconds wins. Without it, any other stop condition lifts the limit to 1e18,
    // which is as good as none, and with no condition at all the run ends after 60 seconds.
    const double limit = options.seconds.value_or(
        options.frames || !options.untilScene.empty() || options.untilScriptEnd ? 1e18 : kDefaultSeconds);
    size_t nextAction = 0;
    int shot = 0;
    PluginUser pluginUser(writable);
    auto snapshot = [&](const std::string& label) {
        if (options.snapshotDir.empty()) return;
        // The running number keeps the pictures in the order they were taken: the third one,
        // labelled Login, is 003-Login.svg.
        const std::string name = fmt::format("{:03d}-{}.svg", ++shot, label);
        const std::string caption =
            fmt::format("{} at {:.2f} s", transcript.sceneName(), director->getTotalTime());
        if (writeSnapshot(director->getRunningScene(), options.snapshotDir, name, caption)) {
            result.snapshots.push_back(name);
            transcript.note(director->getTotalTime(), "snapshot: " + options.snapshotDir + "/" + name);
        } else {
            transcript.note(director->getTotalTime(), "snapshot: cannot write into " + options.snapshotDir);
        }
    };
    // Returns the line to be noted in the transcript. Two verbs are handled here because they need
    // the plug-in user and the snapshot function of this run; the rest go to playInput().
    auto play = [&](const InputAction& action) {
        if (action.verb == "plugin-login-fails") {
            pluginUser.failNextLogin(static_cast<int>(action.x));
            return fmt::format("input: the next plug-in login fails with {}", static_cast<int>(action.x));
        }
        if (action.verb == "snapshot") {
            // A picture where the road asks for one: a tab or a page that shows no new dialog.
            std::string name = action.node;
            // Keeps slashes and the like out of the file name: "tab/2" becomes "tab-2". The cast
            // is needed because isalnum() is undefined for negative char values.
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
            snapshot(name);
            return "input: snapshot " + name;
        }
        return playInput(action);
    };

    const auto wallStart = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> connectSeen;
    long long frame = 0;
    long long idleFrames = 0;
    // A new scene fades in from black: its picture is taken once the fade is over (or at the
    // next switch, whichever comes first).
    std::string pendingShot;
    double pendingAt = 0;
    // When the wanted scene was first seen, or the script was first found finished. It is set
    // once, and the --stay time counts from it.
    std::optional<double> reachedAt;
    // An empty pendingShot means no picture is due. One still waiting is taken before its label is
    // overwritten, so a quick second switch does not lose it.
    auto sceneSwitched = [&] {
        if (!pendingShot.empty()) snapshot(pendingShot);
        pendingShot = transcript.sceneName();
        pendingAt = director->getTotalTime() + kSceneFadeSeconds;
    };
    // A dialog, panel or box is pictured once its pop-in has played (or at the next one).
    std::string pendingPopup;
    double pendingPopupAt = 0;
    // Index of the first transcript line not yet looked at, so that each pop-up line is handled
    // once.
    size_t popupLinesSeen = 0;
    auto popupsShown = [&] {
        const std::vector<std::string>& lines = transcript.lines();
        for (; popupLinesSeen < lines.size(); ++popupLinesSeen) {
            const std::string& line = lines[popupLinesSeen];
            std::string name;
            // Whatever follows the mark becomes the picture's label: "] dialog shown: Shop 1" ends
            // up as "Shop-1". A box line gives no name and is labelled "box".
            for (const char* kind : {"] dialog shown: ", "] panel shown: "})
                if (const size_t at = line.find(kind); at != std::string::npos)
                    name = line.substr(at + std::strlen(kind));
            if (name.empty() && line.find("] box: ") != std::string::npos) name = "box";
            if (name.empty()) continue;
            if (!pendingPopup.empty()) snapshot(pendingPopup);
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
            pendingPopup = name;
            pendingPopupAt = director->getTotalTime() + kPopInSeconds;
        }
    };
    transcript.observe(director->getTotalTime());
    if (transcript.sceneChanged()) sceneSwitched();
    // Lines from the start-up are passed over; only pop-ups logged by the frames below get a
    // picture.
    popupLinesSeen = transcript.lines().size();
    // Waits of the script: later actions come as much later as the waits took. A wait-line reads
    // the transcript from after the line the previous wait-line matched.
    double shift = 0;
    // Empty unless the current action is a wait that has begun. It has to be cleared when the
    // script moves on, or the next wait would inherit its age and time out early.
    std::optional<double> waitingSince;
    size_t linesSeen = 0;
    auto waitDone = [&](const InputAction& a) {
        if (a.verb == "wait-scene") return transcript.sceneName() == a.node;
        if (a.verb == "wait-line") {
            const std::vector<std::string>& lines = transcript.lines();
            // The position is kept between frames, so lines that did not match are not searched
            // again. A line logged before the wait began still counts, if no earlier wait-line has
            // passed it.
            for (; linesSeen < lines.size(); ++linesSeen)
                // The host's own notes of its input are not what a road waits for.
                if (lines[linesSeen].find("] input: ") == std::string::npos &&
                    lines[linesSeen].find(a.node) != std::string::npos) {
                    // The return skips the loop's own increment. Without this step the next
                    // wait-line would match the same line again.
                    ++linesSeen;
                    return true;
                }
            return false;
        }
        return waitHolds(a);
    };
    // Labels and scene skips steer the script and play nothing; true when `a` was one of them.
    auto steer = [&](const InputAction& a, double now) {
        if (a.verb == "label") {
            ++nextAction;
            return true;
        }
        if (a.verb != "skip-if-scene") return false;
        // Moves past the skip itself first, so that the script goes on with the following action
        // when another scene is showing or the label is missing.
        ++nextAction;
        if (transcript.sceneName() != a.node) return true;
        const size_t to = script.findLabel(a.text, nextAction);
        if (to == script.actions.size()) {
            transcript.note(now, fmt::format("input: no label {} to skip to", a.text));
            return true;
        }
        transcript.note(now, fmt::format("input: on {}, skipping to {}", a.node, a.text));
        // Makes the label's time fall on the present moment. With a label at 30 s reached at 12 s
        // the shift is -18, and an action written for 31 s plays at 13 s.
        shift = now - script.actions[to].time;
        nextAction = to + 1;
        return true;
    };
    while (true) {
        const double now = director->getTotalTime();
        bool waitFailed = false;
        // The small tolerance absorbs the rounding of many added frame steps; without it an action
        // could slip by a frame. All actions that are due play in the same pass, in script order.
        while (nextAction < script.actions.size() && script.actions[nextAction].time + shift <= now + 1e-9) {
            const InputAction& a = script.actions[nextAction];
            // steer() has already changed nextAction, so the next action has to be looked up
            // afresh.
            if (steer(a, now)) continue;
            if (!isWait(a)) {
                transcript.note(now, play(a));
                ++nextAction;
                continue;
            }
            // The timeout counts from the moment the wait came due, and not from the start of the
            // script.
            if (!waitingSince) waitingSince = now;
            if (waitDone(a)) {
                transcript.note(
                    now, fmt::format("input: {} {} after {:.2f} s", a.verb, a.node, now - *waitingSince));
                // Later times now count from the moment the wait ended. A wait written for 10 s
                // and met at 14.5 s gives a shift of 4.5, so an action at 12 s plays at 16.5 s.
                // The shift is set and not added to, since now already contains earlier delays.
                shift = now - a.time;
                waitingSince.reset();
                ++nextAction;
                continue;
            }
            if (now - *waitingSince >= a.timeout - 1e-9) {
                // An optional wait that runs out moves the script on just as a met one does, shift
                // included; a required one ends the run.
                if (!a.optional) {
                    waitFailed = true;
                    break;
                }
                transcript.note(now, fmt::format("input: {} {} not met in {:.2f} s, going on", a.verb, a.node,
                                                 a.timeout));
                shift = now - a.time;
                waitingSince.reset();
                ++nextAction;
                continue;
            }
            // The wait is still open: later actions stay behind it, and a frame has to run before
            // it is tried again.
            break;
        }
        if (waitFailed) {
            const InputAction& a = script.actions[nextAction];
            result.stopReason = fmt::format("input script line {}: {} {} timed out after {:.2f} s", a.line,
                                            a.verb, a.node, a.timeout);
            result.exitCode = 1;
            break;
        }

        // Checked before the frame runs, so exactly the given number of frames is played, and 0
        // plays none.
        if (options.frames && frame >= *options.frames) {
            result.stopReason = fmt::format("{} frames run", frame);
            break;
        }
        if (now >= limit - 1e-9) {
            result.stopReason = fmt::format("{:.2f} s of play run", now);
            break;
        }
        if (!director->isAnimating()) {
            // In the background no frame runs; only the input script can bring the app back.
            if (nextAction >= script.actions.size() || ++idleFrames > 100000) {
                result.stopReason = "the app stays in the background";
                break;
            }
            // The clock stands still: let the next scripted action come.
            if (isWait(script.actions[nextAction])) {
                // A wait cannot help here: without frames the clock does not move, so its timeout
                // would never come either.
                result.stopReason = "the app stays in the background";
                break;
            }
            // Played at once, whatever its time says, because the standing clock would never reach
            // it.
            if (!steer(script.actions[nextAction], now))
                transcript.note(now, play(script.actions[nextAction++]));
            continue;
        }

        director->mainLoop(interval);
        ++frame;
        // Logins the frame has asked for are answered before the next frame starts.
        if (const std::string said = pluginUser.answerLogins(); !said.empty())
            transcript.note(director->getTotalTime(), said);
        // Everything below reads the scene name and lines, so the transcript has to take in the
        // new frame first.
        transcript.observe(director->getTotalTime());
        if (transcript.sceneChanged()) sceneSwitched();
        if (!pendingShot.empty() && director->getTotalTime() >= pendingAt - 1e-9) {
            snapshot(pendingShot);
            pendingShot.clear();
        }
        if (!options.snapshotDir.empty()) popupsShown();
        if (!pendingPopup.empty() && director->getTotalTime() >= pendingPopupAt - 1e-9) {
            snapshot(pendingPopup);
            pendingPopup.clear();
        }
        if (!options.untilScene.empty() && transcript.sceneName() == options.untilScene) {
            if (!reachedAt) reachedAt = director->getTotalTime();
            // Without --stay the run ends in the frame that shows the scene. With a stay of 2 and
            // the scene first seen at 10 s, it ends at the first frame from 12 s on that is still
            // in that scene.
            if (director->getTotalTime() >= *reachedAt + options.stay - 1e-9) {
                result.stopReason = options.stay > 0
                                        ? fmt::format("{} reached, then {:.2f} s in it", options.untilScene,
                                                      director->getTotalTime() - *reachedAt)
                                        : options.untilScene + " reached";
                break;
            }
        }
        // Actions play at the top of a pass, so at least one frame has run after the last of them
        // when this is first true.
        if (options.untilScriptEnd && nextAction >= script.actions.size()) {
            if (!reachedAt) reachedAt = director->getTotalTime();
            if (director->getTotalTime() >= *reachedAt + options.stay - 1e-9) {
                result.stopReason = options.stay > 0 ? fmt::format("input script played, then {:.2f} s",
                                                                   director->getTotalTime() - *reachedAt)
                                                     : "input script played";
                break;
            }
        }
        if (transcript.switchFailed()) {
            result.stopReason = transcript.failedSceneName() + " is not built yet";
            break;
        }
        if (options.realTime) {
            // The target is worked out from the start and not from the previous frame, so a slow
            // frame is caught up and delays do not add up. At 60 frames a second, frame 120 is due
            // 2 s after the start.
            std::this_thread::sleep_until(wallStart + std::chrono::duration<double>(frame * interval));
        } else {
            // At full speed game time would race ahead of the server, so the loop pauses for
            // outstanding replies. With --realtime the wall clock already sets the pace.
            waitForReplies(connectSeen);
        }
    }
    transcript.flush();
    // Time and scene are read while the director still exists.
    result.seconds = director->getTotalTime();
    result.frames = frame;
    result.lastScene = transcript.sceneName();
    transcript.note(result.seconds, "stopped: " + result.stopReason);
    transcript.flush();
    // A fade or pop-in may still be playing when the run stops; its picture is taken now, because
    // no later frame will do it.
    if (!pendingShot.empty()) snapshot(pendingShot);
    if (!pendingPopup.empty()) snapshot(pendingPopup);
    snapshot("end");

    // The process ends the application, then the engine. The receive thread goes first.
    GameApplication::destroy();
    engine::Director::destroyInstance();
    // Copied after the teardown, so lines logged while the application and the engine were being
    // destroyed are included.
    result.transcript = transcript.lines();
    return result;
}

}  // namespace host
