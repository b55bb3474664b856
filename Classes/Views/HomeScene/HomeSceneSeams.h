#pragma once
// What the home scene reaches of the screens that are built beside it: the HUD, the campaign map,
// the home dialogs' own set-up calls and the battle-side managers. Each
// piece is filled where those screens are registered at launch; a call to a piece nobody filled
// logs once and does nothing, so the scene runs (and is tested) on its own.

#include <json/value.h>

#include <functional>
#include <string>

class Dialog;
class HomeUILayer;
class Layer;
class PVEUILayer;
namespace engine {
class Node;
}

namespace HomeSceneSeams {

// A created layer, as the scene adds it and as the rest of the client addresses it.
struct HudLayer {
    Layer* layer = nullptr;
    HomeUILayer* hud = nullptr;
};
struct PveLayer {
    Layer* layer = nullptr;
    PVEUILayer* pve = nullptr;
};

struct Hud {
    std::function<HudLayer()> create;
    std::function<void()> hideTaskButton;
    std::function<void()> updateTaskProcess;
    std::function<void(bool)> setGetAwardTip;
    std::function<void(bool)> updateContentFontColor;
    // The task toggle put in its second state and its tap handler run.
    std::function<void()> openTaskLine;
    std::function<void()> showTaskInfoOnHome;
    std::function<void(const std::string& content, float seconds)> reSetNoticeLabel;
    // The new-report marker on the battle-report button.
    std::function<void()> showReportMarker;
    std::function<void(bool)> refreshOnlineReward;
    std::function<void()> getOnlineReward;
    // 2050 once more, with the HUD as owner and its jump handler as callback.
    std::function<void()> resendWorldBossList;
};

struct Pve {
    std::function<PveLayer()> create;
    std::function<void()> showLayer;
    std::function<void()> initLevelAndChapterButtons;
    std::function<void()> refreshPower;
    std::function<void()> getChapterReward;
};

// Called on the dialog the scene has just taken by name (never null).
struct Dialogs {
    std::function<void(Dialog*)> initPayStoreUi;         // "HomePayStoreDialog"
    std::function<void(Dialog*)> initPvpBattleConfigUi;  // "HomePvpBattleConfigDialog"
};

// The battle side's army-support soldiers (group 0 own, 1 enemy).
struct Battle {
    std::function<void(int group, int icon)> setArmyIconID;
    std::function<void(const Json::Value&)> initEnemyArmySoldierInfos;
};

// The tutorial script's functions run by name.
using ScriptRunner = std::function<void(const std::string& function)>;

void setHud(Hud hud);
void setPve(Pve pve);
void setDialogs(Dialogs dialogs);
void setBattle(Battle battle);
void setScriptRunner(ScriptRunner runner);

const Hud& hud();
const Pve& pve();
const Dialogs& dialogs();
const Battle& battle();
const ScriptRunner& scriptRunner();

// Logs once per name that a piece was asked for but nobody filled it.
void noteUnwired(const char* what);

// Calls fn(args...) when it is set, otherwise notes the name.
template <class Fn, class... Args>
void call(const Fn& fn, const char* what, Args&&... args) {
    if (fn)
        fn(std::forward<Args>(args)...);
    else
        noteUnwired(what);
}

}  // namespace HomeSceneSeams
