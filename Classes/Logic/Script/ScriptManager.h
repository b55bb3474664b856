#pragma once
// The tutorial script host. The tutorial is a Lua coroutine ("teach.lua") that drives the game
// through the functions and integer constants registered here, suspends itself after each
// request and is resumed through its global "resume_co" when the awaited bus event arrives or a
// pause runs out. The host also starts the scripted first battle from "script/battleConfig.json".
//
// Scripts run only from the packaged folders or from the update folder, where nothing lands
// without a verified signature; a "teach.lua" found anywhere else is refused with a log line.
//
// Screens that are not part of this library yet answer through ScriptScreens; an unwired piece
// logs once when the script asks for it. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "Logic/Base/EventManager.h"
#include "Utils/Singleton.h"
#include "engine/Geometry.h"

struct lua_State;

inline constexpr const char* kScriptBattleConfigFile = "battleConfig.json";
inline constexpr const char* kScriptBattleConfigDir = "script/";
inline constexpr const char* kScriptResumeFunction = "resume_co";
inline constexpr const char* kScriptRunTeachStep = "runTeachStep";
// set_teach_layer_up(true) puts the tutorial layer over the shared box; false puts it back.
inline constexpr int kTeachLayerUpZOrder = 30200;
inline constexpr int kCommonDialogDownZOrder = 30100;

// What the script reaches of the battle screens and of the dialogs of other screens.
struct ScriptScreens {
    // The tap target of object_touch_tip kinds 5 to 9, 11 to 16, 21 and 22 on the screen that
    // owns it (the current dialog, the campaign layer, the battle HUD); kinds 21 and 22 also
    // fill the hand's positions. False when the target is not there.
    std::function<bool(int kind, int arg, engine::Rect& rect, std::vector<int>& xs)> targetRect;
    // enable_scrollview_scroll kinds 5, 7, 14, 15 (the current dialog's lists) and 18 (the battle
    // map).
    std::function<void(int kind, bool on)> scrollSwitch;
    // Scrolls the battle map to this offset; the map raises EVENT_TYPE_MAP_MOVE_END on arrival.
    std::function<void(int x)> battleMapMoveTo;
    // The direction of the drag the battle map waits for (object_touch_tip kind 23).
    std::function<void(int direction)> battleMapDragDirection;
    std::function<void(bool visible)> battleUiVisible;
};

class ScriptManager : public Singleton<ScriptManager> {
  public:
    ScriptManager();
    ~ScriptManager();
    ScriptManager(const ScriptManager&) = delete;
    ScriptManager& operator=(const ScriptManager&) = delete;

    // Resolves the name through the file lookup and runs it. False (and a log line) when it is
    // missing, lies outside the trusted folders or fails to run.
    bool loadScriptFile(const std::string& name);
    // Calls a global function of the script; its first result as an int, 0 when it is missing.
    int runScriptFunction(const std::string& name);
    // The script's "runTeachStep", as the login and home scenes ask for it: a fresh start of the
    // tutorial's part, so a wait or pause left by an earlier start is dropped first.
    int runTeachStep();
    // The pause timer, every frame.
    void update(float dt);
    // The scripted first battle: both sides from the battle file, then the transfer scene.
    void gotoBattle();

    // Whether a file at this full path may run: under the packaged resource root or the update
    // folder.
    static bool isTrustedScriptPath(const std::string& fullPath);

    float getPauseSeconds() const { return pauseSeconds; }
    void setPauseSeconds(float seconds) { pauseSeconds = seconds; }
    bool isCloseTeachOnTap() const { return closeTeachOnTap; }
    void setCloseTeachOnTap(bool on) { closeTeachOnTap = on; }

    // The state the script runs in (the engine's, with this host's globals registered).
    lua_State* getLuaState();

    static void setScreens(ScriptScreens screens);
    static const ScriptScreens& screens();
    // Logs once per name that the script asked for an unwired screen piece.
    static void noteUnwired(const char* what);

  private:
    void registerAll(lua_State* L);

    lua_State* luaState = nullptr;
    float pauseSeconds = 0;
    bool closeTeachOnTap = true;
};

// The callback of every listener wait_event registers: one-shot, closes what the awaited tap
// answered, resumes the script.
void after_event(EVENT_TYPE e, EventListener* listener);

// The 38 functions in their registration order.
struct ScriptFunction {
    const char* name;
    int (*fn)(lua_State*);
};
const std::vector<ScriptFunction>& scriptFunctions();
