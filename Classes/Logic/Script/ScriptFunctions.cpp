// The functions the tutorial script calls. Each reads its arguments from the Lua stack, acts on
// the screen or manager it names (when that is there) and pushes at most one result.

#include <lua.hpp>

#include <cmath>
#include <vector>

#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleBuilding.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleTypes.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Script/ScriptConstants.h"
#include "Logic/Script/ScriptManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/HomeScene/FDScrollView.h"
#include "Views/HomeScene/HomeMapLayer.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/LoginScene/CampLayer.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/SimpleAudio.h"

namespace {

// Lua's integer conversion yields 0 for a missing argument or one that cannot be converted, and no
// error is raised. For the functions that take a kind, 0 is POS_TYPE_HOME_BUILDING, so a call
// without arguments is handled as a home building of type 0.
int intArg(lua_State* L, int i) {
    return static_cast<int>(lua_tointeger(L, i));
}

// Scripts write flags as booleans or as 0 and 1; a Lua 0 would otherwise read as true.
bool flagArg(lua_State* L, int i) {
    // The type is tested before any conversion, so only real Lua numbers take this path: 0 gives
    // false, 1 or 0.5 gives true. Everything else follows Lua's own truth rule, by which nil and a
    // missing argument are false and a string is true, even "0".
    if (lua_type(L, i) == LUA_TNUMBER) return lua_tonumber(L, i) != 0;
    return lua_toboolean(L, i) != 0;
}

ScriptManager* host() {
    return ScriptManager::getInstance();
}

TeachLayer* teachLayer() {
    return TeachManager::getInstance()->getTeachLayer();
}

// Gives null both when there is no director yet and when the running scene does not derive from
// the game's own Scene, so callers need a single null check before using dialogs or scene changes.
Scene* runningScene() {
    engine::Director* director = engine::Director::peekInstance();
    return director ? dynamic_cast<Scene*>(director->getRunningScene()) : nullptr;
}

Dialog* curDialog() {
    Scene* scene = runningScene();
    return scene ? scene->getCurDialog() : nullptr;
}

bool curDialogIs(const char* name) {
    Dialog* dialog = curDialog();
    return dialog && dialog->getName() == name;
}

// The caller passes its script name so that the log tells which call came at the wrong time. A
// null result means the failure is already logged, and the callers then just do nothing.
LoginScene* loginScene(const char* function) {
    LoginScene* scene = LoginScene::running();
    if (!scene) gLogAlwaysf("FAILED @ [Script] --- {}: the login scene is not running", function);
    return scene;
}

BattleEngine* battle() {
    return BattleEngine::getInstance();
}

// The buildings of the battle by kind: the camps on both sides, the enemy's wall and storage.
BattleBuilding* battleBuilding(int side, int kind) {
    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    switch (kind) {
        case eBattleBuildingCamp:
            return buildings->getCamp(side);
        case eBattleBuildingWall:
            // Wall and storage exist here for the enemy side only; asking for them on our side
            // gives null, which move_scene logs as a missing building. Of the enemy's storages
            // only index 0 can be reached.
            return side == eBattleGroupEnemy ? buildings->getEnemyWall() : nullptr;
        case eBattleBuildingStorage:
            return side == eBattleGroupEnemy ? buildings->getEnemyStorage(0) : nullptr;
        default:
            return nullptr;
    }
}

// The screen pieces other libraries answer; logs once while nobody answers.
bool askTargetRect(int kind, int arg, engine::Rect& rect, std::vector<int>& xs) {
    // The result reports whether an answer was given, and rect and xs are filled by the callback.
    // On false the caller must not rely on rect, which is why object_touch_tip resets it to an
    // empty one.
    const auto& fn = ScriptManager::screens().targetRect;
    if (!fn) {
        ScriptManager::noteUnwired("the tap targets of other screens");
        return false;
    }
    return fn(kind, arg, rect, xs);
}

// ---- the functions, in their registration order

int wait_event(lua_State* L) {
    const int e = intArg(L, 1);
    gLogf(eLogScene, "wait------------------------{}", getEventTypeName(e));
    lua_pop(L, 1);
    if (e < EVENT_TYPE_ANY || e >= EVENT_TYPE_COUNT) {
        // Nothing raises it: a listener would only wait for ever.
        gLogAlwaysf("FAILED @ [Script] --- wait_event({}): no such event", e);
        return 0;
    }
    // The cast is valid only because of the range check above, which accepts EVENT_TYPE_ANY itself
    // and refuses EVENT_TYPE_COUNT. runTeachStep later finds these listeners by the after_event
    // callback, so a different callback here would escape its cancelling.
    EventManager::getInstance()->addEventListener(static_cast<EVENT_TYPE>(e), nullptr, after_event);
    return 0;
}

// Takes milliseconds and stores seconds, so 1500 becomes 1.5. Like wait_event it returns
// immediately; ScriptManager::update counts the time down and then calls the script's resume
// function. The value must be above 0, because update ignores a pause of 0 or less.
int pause_script(lua_State* L) {
    host()->setPauseSeconds(static_cast<float>(intArg(L, 1)) / 1000.0f);
    return 0;
}

int show_story(lua_State*) {
    if (TeachLayer* layer = teachLayer()) layer->showStory();
    return 0;
}

int check_gateway(lua_State*) {
    if (LoginScene* scene = loginScene("check_gateway")) scene->checkGateWay();
    return 0;
}

// Needs both the running login scene and its camp layer. Only a missing scene is logged; a scene
// without the layer is passed over silently.
int open_camp_layer(lua_State*) {
    if (LoginScene* scene = loginScene("open_camp_layer"))
        if (CampLayer* camp = scene->getCampLayer()) camp->stratAnimation();
    return 0;
}

int set_teach_step(lua_State* L) {
    UserManager::getInstance()->setGuideStep(intArg(L, 1));
    return 0;
}

int get_teach_step(lua_State* L) {
    lua_pushinteger(L, UserManager::getInstance()->getGuideStep());
    return 1;
}

// Loads the scripted battle's file, fills both sides and replaces the running scene, all inside
// this call. Failures are logged by gotoBattle and not reported back to the script.
int goto_config_battle(lua_State*) {
    host()->gotoBattle();
    return 0;
}

int enable_touch(lua_State* L) {
    TeachManager::getInstance()->setTouchEnable(flagArg(L, 1));
    return 0;
}

// The meaning of the second argument depends on the kind: a building type at home, a building kind
// in battle, and a side for POS_TYPE_BATTLE_HERO_OUR. Home moves on both axes, the battle map only
// horizontally. Kinds without a case are ignored.
int move_scene(lua_State* L) {
    const int kind = intArg(L, 1);
    const int arg = intArg(L, 2);
    const float w = VisibleRect::width();
    const float h = VisibleRect::height();
    switch (kind) {
        case POS_TYPE_HOME_BUILDING: {
            int x = 0, y = 0, bw = 0, bh = 0;
            if (!BuildingsManager::getInstance()->getBuildingPos(arg, x, y, bw, bh)) {
                gLogAlwaysf("FAILED @ [Script] --- move_scene: no building of type {}", arg);
                return 0;
            }
            // The offset puts the building's position in the middle of the visible area. With a
            // width of 960 and a building at x 700 it is 480 - 700 = -220. Fractions are cut
            // towards zero, so -219.5 becomes -219.
            if (HomeMapLayer* map = HomeScene::_pHomeMapLayer)
                map->MoveTo(static_cast<int>(std::trunc(w * 0.5f - static_cast<float>(x))),
                            static_cast<int>(std::trunc(h * 0.5f - static_cast<float>(y))));
            return 0;
        }
        case POS_TYPE_BATTLE_BUILDING_OUR:
        case POS_TYPE_BATTLE_BUILDING_ENEMY: {
            const int side = kind == POS_TYPE_BATTLE_BUILDING_ENEMY ? eBattleGroupEnemy : eBattleGroupOur;
            BattleBuilding* building = battleBuilding(side, arg);
            if (!building) {
                gLogAlwaysf("FAILED @ [Script] --- move_scene: no battle building {} on side {}", arg, side);
                return 0;
            }
            // Only x is read, since the battle map's callback takes a single horizontal offset. It
            // is computed as for a home building: half the visible width minus the building's x.
            const float x = building->getPositionX();
            if (const auto& move = ScriptManager::screens().battleMapMoveTo) {
                move(static_cast<int>(std::trunc(w * 0.5f - x)));
            } else {
                ScriptManager::noteUnwired("the battle map's scroll");
            }
            return 0;
        }
        case POS_TYPE_BATTLE_HERO_OUR: {
            int x = 0;
            if (!BHerosManager::getInstance()->getHeroPos(x, arg)) {
                gLogAlwaysf("FAILED @ [Script] --- move_scene: side {} has no hero", arg);
                return 0;
            }
            if (const auto& move = ScriptManager::screens().battleMapMoveTo) {
                // Aims two thirds of a screen width beyond the hero's x instead of at the hero.
                // With a width of 960 and a hero at x 300 the offset is 480 - (300 + 640) = -820.
                move(static_cast<int>(std::trunc(w * 0.5f - (static_cast<float>(x) + (w + w) / 3))));
            } else {
                ScriptManager::noteUnwired("the battle map's scroll");
            }
            return 0;
        }
        default:
            return 0;
    }
}

// The home map is switched directly through its scroll view, while the other kinds go to the
// scrollSwitch callback together with their kind. Unlisted kinds do nothing.
int enable_scrollview_scroll(lua_State* L) {
    const int kind = intArg(L, 1);
    const bool on = flagArg(L, 2);
    switch (kind) {
        case POS_TYPE_HOME_MAP:
            if (HomeMapLayer* map = HomeScene::_pHomeMapLayer)
                if (FDScrollView* view = map->getScrollView()) view->setTouchEnabled(on);
            return 0;
        case POS_TYPE_SCROLLVIEW_SOLDIER_PRODUCT:
        case POS_TYPE_SCROLLVIEW_HERO_LIST:
        case POS_TYPE_SCROLLVIEW_HERO_CONFIG:
        case POS_TYPE_SCROLLVIEW_SOLDIER_CONFIG:
            // These four lists belong to dialogs, so without a current dialog there is nothing to
            // switch and the callback is not asked. The battle map needs no dialog and therefore
            // joins below this check.
            if (!curDialog()) return 0;
            [[fallthrough]];
        case POS_TYPE_BATTLE_MAP:
            if (const auto& scroll = ScriptManager::screens().scrollSwitch) {
                scroll(kind, on);
            } else {
                ScriptManager::noteUnwired("the scrolling of other screens");
            }
            return 0;
        default:
            return 0;
    }
}

// Works in two steps: the switch finds the target's rectangle for the kind, then the teach layer
// shows it with the text. The second argument is a building, button or direction depending on the
// kind. When a target is not there, rect mostly keeps its default value and the tip is still
// shown.
int object_touch_tip(lua_State* L) {
    const int kind = intArg(L, 1);
    const int arg = intArg(L, 2);
    const int textId = intArg(L, 3);
    engine::Rect rect;
    std::vector<int> xs;
    switch (kind) {
        case POS_TYPE_HOME_BUILDING:
            BuildingsManager::getInstance()->getBuildingRect(arg, rect);
            break;
        case POS_TYPE_BATTLE_BUILDING_OUR:
        case POS_TYPE_BATTLE_BUILDING_ENEMY:
            if (BattleBuilding* b = battleBuilding(
                    kind == POS_TYPE_BATTLE_BUILDING_ENEMY ? eBattleGroupEnemy : eBattleGroupOur, arg))
                rect = TeachManager::getNodeWorldRect(b, b->getAni());
            break;
        case POS_TYPE_DIALOG_BUILDINFO:
            if (auto* dialog = dynamic_cast<HomeBuildingInfoDialog_new*>(curDialog()))
                dialog->getButtonRect(arg, rect);
            break;
        case POS_TYPE_DIALOG_COMMON:
            if (CommonDialog* box = InfoBoxManager::pCommonDialog) box->getButtonRect(arg, rect);
            break;
        case POS_TYPE_LAYER_HOME_UI:
            gLogf(eLogScene, "{}", arg);
            if (HomeUILayer* hud = HomeScene::_pHomeUILayer) hud->getButtonRect(rect, arg);
            // For this one button the rectangle is moved to y 0 after the HUD has filled it in; x,
            // width and height stay as the HUD gave them.
            if (arg == DIALOG_BUT_PK) rect.origin.y = 0;
            break;
        case POS_TYPE_BATTLE_MAP_MOVE: {
            const float w = VisibleRect::width();
            const float h = VisibleRect::height();
            // The drag area spans the full width and leaves 150 units free at the bottom and the
            // top: with a height of 640 it runs from 150 to 490, which is 340 high. The same
            // direction goes to the battle map's callback here and to showTouchMove below, so that
            // gesture and tip agree.
            rect = engine::Rect(0, 150, w, h - 300);
            if (const auto& drag = ScriptManager::screens().battleMapDragDirection) {
                drag(arg);
            } else {
                ScriptManager::noteUnwired("the battle map's drag gesture");
            }
            break;
        }
        case POS_TYPE_SCROLLVIEW_SOLDIER_PRODUCT:
        case POS_TYPE_DIALOG_SOLDIER_PRODUCT:
        case POS_TYPE_SCROLLVIEW_HERO_LIST:
        case POS_TYPE_DIALOG_HEROINFO:
        case POS_TYPE_DIALOG_HEROLIST:
        case POS_TYPE_LAYER_PVE_UI:
        case POS_TYPE_NODE_PVE:
        case POS_TYPE_DIALOG_PVE_INFO:
        case POS_TYPE_SCROLLVIEW_HERO_CONFIG:
        case POS_TYPE_SCROLLVIEW_SOLDIER_CONFIG:
        case POS_TYPE_DIALOG_CONFIG:
        case POS_TYPE_LAYER_BATTLE_UI_SKILL:
        case POS_TYPE_LAYER_BATTLE_UI_SOLDIER:
            // These targets are known only to the registered callback. If it has no answer,
            // anything it may have written to rect is discarded, so that the layer never gets a
            // half-filled rectangle.
            if (!askTargetRect(kind, arg, rect, xs)) rect = engine::Rect();
            break;
        default:
            break;
    }
    // Battle buildings and the task line take a tap anywhere: the player need not hit them.
    const bool tapAnywhere = kind == POS_TYPE_BATTLE_BUILDING_OUR || kind == POS_TYPE_BATTLE_BUILDING_ENEMY ||
                             (kind == POS_TYPE_LAYER_HOME_UI && arg == DIALOG_TASK_BG);
    // The pointing hand is shown exactly when the player has to hit the target. For an enemy camp
    // tapAnywhere is true and the hand is hidden; for a dialog button it is the other way round.
    const bool showHand = !tapAnywhere;
    TeachLayer* layer = teachLayer();
    if (!layer) return 0;
    // Only the skill and soldier bars use xs, the list the callback fills beside the rectangle.
    // For the other callback kinds it is dropped, even if it was filled.
    if (kind == POS_TYPE_LAYER_BATTLE_UI_SKILL || kind == POS_TYPE_LAYER_BATTLE_UI_SOLDIER) {
        layer->showTouchRectList(rect, tapAnywhere, textId, showHand, xs);
    } else if (kind == POS_TYPE_BATTLE_MAP_MOVE) {
        layer->showTouchMove(rect, tapAnywhere, textId, showHand, arg);
    } else {
        layer->showTouchRect(rect, tapAnywhere, textId, showHand);
    }
    return 0;
}

// The script gets a number in every case: a missing building is logged and reported as
// eBuildingStatus_unknown, so the script can compare the result without testing for nil.
int get_home_build_status(lua_State* L) {
    const int type = intArg(L, 1);
    const Building* building = BuildingsManager::getInstance()->getBuildingByBuildType(type);
    if (!building) gLogAlwaysf("FAILED @ [Script] --- get_home_build_status: no building of type {}", type);
    lua_pushinteger(L, building ? building->getBuildingStatus() : eBuildingStatus_unknown);
    return 1;
}

int get_soldier_num(lua_State* L) {
    lua_pushinteger(L, SoldiersManager::getInstance()->getSoldierTotalNumFromArmy());
    return 1;
}

int get_soldier_product_num(lua_State* L) {
    lua_pushinteger(L, BarracksManager::getInstance()->getCDCreatingSoldiersTotalNum());
    return 1;
}

// The music is stopped first and whether or not a scene of the game is running. The scene change
// goes to the login scene, not to the home scene.
int exit_battle(lua_State*) {
    engine::SimpleAudio::getInstance()->stopBackgroundMusic(true);
    if (Scene* scene = runningScene()) scene->toNextScene(kSceneLogin);
    return 0;
}

// Swaps the drawing order of the teach layer and the common dialog. With true the layer rises and
// the box sinks; with false both return to their usual order, so a script that raises the layer
// has to call this again to restore them. A node without a parent has no order to change and is
// left alone.
int set_teach_layer_up(lua_State* L) {
    const bool up = flagArg(L, 1);
    if (TeachLayer* layer = teachLayer())
        if (engine::Node* parent = layer->getParent())
            parent->reorderChild(layer, up ? kTeachLayerUpZOrder : kTeachLayerZOrder);
    if (CommonDialog* box = InfoBoxManager::pCommonDialog) {
        if (engine::Node* parent = box->getParent())
            parent->reorderChild(box, up ? kCommonDialogDownZOrder : kCommonDialogZOrder);
        // The enable index follows the order: 0 while the teach layer is up, and back to -1 when
        // it goes down.
        box->setEnableIndex(up ? 0 : -1);
    }
    return 0;
}

int is_config_hero(lua_State* L) {
    lua_pushboolean(L, BattleConfigurationManager::getInstance()->isHaveBattleConfiguration());
    return 1;
}

// Tells whether the soldier list of the battle configuration has an entry. is_config_hero asks the
// manager a different question, so the two answers can differ.
int is_config_soldier(lua_State* L) {
    lua_pushboolean(
        L, !BattleConfigurationManager::getInstance()->getBattleConfigurationInfo().soldiers.empty());
    return 1;
}

int get_battle_type(lua_State* L) {
    lua_pushinteger(L, GlobleManager::getInstance()->getBattleType());
    return 1;
}

int show_guide_word(lua_State* L) {
    if (TeachLayer* layer = teachLayer()) layer->showGuideWord(intArg(L, 1), intArg(L, 2), flagArg(L, 3));
    return 0;
}

int show_login_camp(lua_State*) {
    if (LoginScene* scene = loginScene("show_login_camp")) scene->showLoginCamp();
    return 0;
}

// Can answer for three kinds; for every other kind the result is false, which does not mean that
// the dialog is closed.
int is_show_dialog(lua_State* L) {
    bool shown = false;
    switch (intArg(L, 1)) {
        case POS_TYPE_DIALOG_BUILDINFO:
            shown = curDialogIs(kHomeBuildingInfoDialog);
            break;
        case POS_TYPE_DIALOG_SOLDIER_PRODUCT:
            shown = curDialogIs(kSoldierProductDialog);
            break;
        case POS_TYPE_DIALOG_COMMON:
            // The common dialog is reached through a static pointer and not through the scene, and
            // its existence is not enough: it may be there but hidden, so visibility is asked too.
            shown = InfoBoxManager::pCommonDialog && InfoBoxManager::pCommonDialog->isVisible();
            break;
        default:
            break;
    }
    lua_pushboolean(L, shown);
    return 1;
}

// Only POS_TYPE_DIALOG_COMMON is told apart. Any other argument closes whatever dialog the running
// scene has as current, without checking that it is the kind named. Both handlers are the ones of
// the close buttons, called with null because no menu item was pressed.
int close_dialog(lua_State* L) {
    if (intArg(L, 1) == POS_TYPE_DIALOG_COMMON) {
        CommonDialog* box = InfoBoxManager::pCommonDialog;
        // The count guards against running the close handler on a box that has nothing open.
        if (box && box->getCountDialog() > 0) box->onClose(nullptr);
        return 0;
    }
    if (Dialog* dialog = curDialog()) dialog->onCloseButton(nullptr);
    return 0;
}

// Passes the number through unchanged, unlike the set_can functions below, which go through
// flagArg. A Lua boolean would convert to 0 here whether it is true or false, so scripts must pass
// a number.
int set_battle_pause(lua_State* L) {
    battle()->setPauseBattle(intArg(L, 1));
    return 0;
}

int set_can_atk_enemy(lua_State* L) {
    battle()->setAtkEnemy(flagArg(L, 1));
    return 0;
}

int set_can_atk_wall(lua_State* L) {
    battle()->setAtkWall(flagArg(L, 1));
    return 0;
}

int set_can_atk_store(lua_State* L) {
    battle()->setAtkStore(flagArg(L, 1));
    return 0;
}

// The HUD belongs to another screen and is reached through a callback; until one is set the call
// changes nothing and is noted once in the log.
int set_battle_ui_visible(lua_State* L) {
    if (const auto& visible = ScriptManager::screens().battleUiVisible) {
        visible(flagArg(L, 1));
    } else {
        ScriptManager::noteUnwired("the battle HUD's visibility");
    }
    return 0;
}

int set_can_dead(lua_State* L) {
    battle()->setCanDead(flagArg(L, 1));
    return 0;
}

int set_listen_distance(lua_State* L) {
    battle()->setTeachListenRange(intArg(L, 1));
    return 0;
}

int set_task_visible(lua_State* L) {
    const bool on = flagArg(L, 1);
    HomeUILayer* hud = HomeScene::_pHomeUILayer;
    if (!hud) return 0;
    engine::Node* toggle = hud->getTaskToggle();
    engine::Node* panel = hud->getTaskPanel();
    // Both nodes are checked before either is changed, so the toggle and the panel are shown or
    // hidden together.
    if (!toggle || !panel) return 0;
    toggle->setVisible(on);
    panel->setVisible(on);
    return 0;
}

// The index counts from 0, unlike Lua's own tables: with three heroes 0 to 2 are valid and 3 is
// logged. An invalid index or an empty slot gives level 0, so the script still receives a number.
int get_hero_level(lua_State* L) {
    const int index = intArg(L, 1);
    const std::vector<HeroInfo*>& heroes = HerosManager::getInstance()->getHeroList();
    int level = 0;
    if (index >= 0 && index < static_cast<int>(heroes.size()) && heroes[static_cast<std::size_t>(index)]) {
        level = heroes[static_cast<std::size_t>(index)]->level;
    } else {
        gLogAlwaysf("FAILED @ [Script] --- get_hero_level({}): the hero list holds {}", index, heroes.size());
    }
    lua_pushinteger(L, level);
    return 1;
}

int set_can_cold_skill(lua_State* L) {
    battle()->setCanColdSkill(flagArg(L, 1));
    return 0;
}

int set_can_press_skill(lua_State* L) {
    battle()->setCanPressSkill(flagArg(L, 1));
    return 0;
}

int go_to_login_reward(lua_State*) {
    if (HomeScene* scene = HomeScene::running()) scene->showLoginDialog();
    return 0;
}

// Sets the flag after_event reads when a target is pressed or the map is dragged: with false the
// tip stays on screen after the tap. Closing the guide does not depend on it.
int set_enable_close_teach(lua_State* L) {
    host()->setCloseTeachOnTap(flagArg(L, 1));
    return 0;
}

int set_can_press_soldier(lua_State* L) {
    battle()->setCanPressSoldier(flagArg(L, 1));
    return 0;
}

}  // namespace

// The table is built on the first call and kept, so the returned reference stays valid.
// ScriptManager::registerAll makes each name a Lua global, so a function missing here cannot be
// called from the script and a changed name breaks the scripts using it.
const std::vector<ScriptFunction>& scriptFunctions() {
    static const std::vector<ScriptFunction> functions = {
        {"wait_event", wait_event},
        {"pause_script", pause_script},
        {"show_story", show_story},
        {"check_gateway", check_gateway},
        {"open_camp_layer", open_camp_layer},
        {"set_teach_step", set_teach_step},
        {"get_teach_step", get_teach_step},
        {"goto_config_battle", goto_config_battle},
        {"enable_touch", enable_touch},
        {"move_scene", move_scene},
        {"enable_scrollview_scroll", enable_scrollview_scroll},
        {"object_touch_tip", object_touch_tip},
        {"get_home_build_status", get_home_build_status},
        {"get_soldier_num", get_soldier_num},
        {"get_soldier_product_num", get_soldier_product_num},
        {"exit_battle", exit_battle},
        {"set_teach_layer_up", set_teach_layer_up},
        {"is_config_hero", is_config_hero},
        {"is_config_soldier", is_config_soldier},
        {"get_battle_type", get_battle_type},
        {"show_guide_word", show_guide_word},
        {"show_login_camp", show_login_camp},
        {"is_show_dialog", is_show_dialog},
        {"close_dialog", close_dialog},
        {"set_battle_pause", set_battle_pause},
        {"set_can_atk_enemy", set_can_atk_enemy},
        {"set_can_atk_wall", set_can_atk_wall},
        {"set_can_atk_store", set_can_atk_store},
        {"set_battle_ui_visible", set_battle_ui_visible},
        {"set_can_dead", set_can_dead},
        {"set_listen_distance", set_listen_distance},
        {"set_task_visible", set_task_visible},
        {"get_hero_level", get_hero_level},
        {"set_can_cold_skill", set_can_cold_skill},
        {"set_can_press_skill", set_can_press_skill},
        {"go_to_login_reward", go_to_login_reward},
        {"set_enable_close_teach", set_enable_close_teach},
        {"set_can_press_soldier", set_can_press_soldier},
    };
    return functions;
}
