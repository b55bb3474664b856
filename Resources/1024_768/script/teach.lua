-- The new player's tutorial. The client calls runTeachStep() when a profile with a tutorial step
-- arrives (login scene, steps 0 and 1) and when the home scene has its buildings (steps 2 to 7);
-- each call starts the part of that step as a coroutine. A part asks the client for something,
-- waits for the event that answers it and is resumed by resume_co().
--
--   step 0  the story, the nickname and the camp; then step 1 and a fresh login
--   step 1  the scripted first battle; the battle's end takes the server to step 2
--   step 2  home: the main camp's first upgrade and the task line; then the tutorial is over

local co = nil
-- An event that arrived while the part was still running (before it could yield).
local pending = false

local function log(text)
    print("teach.lua: " .. text)
end

function resume_co()
    if co == nil then
        return 0
    end
    local status = coroutine.status(co)
    if status == "suspended" then
        local ok, err = coroutine.resume(co)
        if not ok then
            log("the tutorial stopped: " .. tostring(err))
            co = nil
        end
    elseif status == "running" or status == "normal" then
        pending = true
    end
    return 0
end

local function await()
    if pending then
        pending = false
        return
    end
    coroutine.yield()
end

local function wait(event)
    wait_event(event)
    await()
end

local function pause(ms)
    pause_script(ms)
    await()
end

-- Highlights a target and waits for the tap on it.
local function tap(kind, arg, word)
    object_touch_tip(kind, arg, word)
    wait(EVENT_TYPE_PRESS_OBJECT)
end

local function say(word)
    show_guide_word(word, eHeroNone, false)
    wait(EVENT_TYPE_PRESS_GUIDE)
end

-- ---- step 0: the story, the nickname, the camp

local function storyAndCamp()
    log("step 0: story")
    enable_touch(true)
    show_story()
    wait(EVENT_TYPE_STORY_OVER)
    log("step 0: nickname")
    show_login_camp()
    wait(EVENT_TYPE_REQ_CMD_NAME)
    log("step 0: camp")
    open_camp_layer()
    wait(EVENT_TYPE_REQ_CMD_CAMP)
    set_teach_step(1)
    -- The server moved the account to step 1 with its camp: log in again to read it.
    check_gateway()
end

-- ---- step 1: the scripted first battle

local function firstBattle()
    log("step 1: first battle")
    goto_config_battle()
    wait(EVENT_TYPE_ENTER_BATTLE_SCENE)
    set_battle_ui_visible(false)
    set_battle_pause(BATTLE_PASUE_ALL)
    set_can_dead(false)
    set_can_atk_wall(false)
    set_can_atk_store(false)
    set_can_press_skill(false)
    set_can_press_soldier(false)

    -- Show the enemy's camp, then bring the view back to our heroes by a drag.
    move_scene(POS_TYPE_BATTLE_BUILDING_ENEMY, eBattleBuildingCamp)
    wait(EVENT_TYPE_MAP_MOVE_END)
    tap(POS_TYPE_BATTLE_BUILDING_ENEMY, eBattleBuildingCamp, 10)
    enable_scrollview_scroll(POS_TYPE_BATTLE_MAP, true)
    object_touch_tip(POS_TYPE_BATTLE_MAP_MOVE, 1, 12)
    wait(EVENT_TYPE_TOUCH_MOVE_LEFT)
    enable_scrollview_scroll(POS_TYPE_BATTLE_MAP, false)
    move_scene(POS_TYPE_BATTLE_HERO_OUR, eBattleGroupOur)
    wait(EVENT_TYPE_MAP_MOVE_END)

    -- March: our side moves while the enemy holds still, for a few seconds (our heroes may meet
    -- the enemy's soldiers before they ever see the wall).
    set_battle_ui_visible(true)
    set_battle_pause(BATTLE_PASUE_ENEMY)
    pause(4000)
    set_battle_pause(BATTLE_PASUE_ALL)

    -- Deploy soldiers.
    set_can_press_soldier(true)
    tap(POS_TYPE_LAYER_BATTLE_UI_SOLDIER, 0, 12)

    -- A hero's skill, cooled down at once for the lesson.
    set_can_press_skill(true)
    set_can_cold_skill(true)
    tap(POS_TYPE_LAYER_BATTLE_UI_SKILL, 0, 13)
    set_battle_pause(BATTLE_PASUE_NONE)
    wait(EVENT_TYPE_HERO_SKILL_END)

    -- Free fight to the end.
    set_can_dead(true)
    set_can_atk_enemy(true)
    set_can_atk_wall(true)
    set_can_atk_store(true)
    wait(EVENT_TYPE_BATTLE_END)
    set_battle_ui_visible(false)
    pause(1500)
    exit_battle()
end

-- ---- step 2: home, the main camp's first upgrade

local function firstUpgrade()
    log("step 2: home")
    set_task_visible(false)
    enable_scrollview_scroll(POS_TYPE_HOME_MAP, false)
    move_scene(POS_TYPE_HOME_BUILDING, eBuildingMainCamp)
    wait(EVENT_TYPE_MAP_MOVE_END)
    if get_home_build_status(eBuildingMainCamp) == eBuildingStatus_unknown then
        log("no main camp: the tutorial ends here")
        enable_scrollview_scroll(POS_TYPE_HOME_MAP, true)
        set_teach_step(8)
        return
    end
    tap(POS_TYPE_HOME_BUILDING, eBuildingMainCamp, 2)
    if not is_show_dialog(POS_TYPE_DIALOG_BUILDINFO) then
        wait(EVENT_TYPE_DIALOG_SHOW)
    end
    -- The upgrade button turns the dialog to its upgrade view, whose build button sends it.
    tap(POS_TYPE_DIALOG_BUILDINFO, DIALOG_BUT_UPDATE, 3)
    wait(EVENT_TYPE_DIALOG_SHOW)
    object_touch_tip(POS_TYPE_DIALOG_BUILDINFO, DIALOG_BUT_CREATE, 3)
    wait(EVENT_TYPE_REQ_BUILD_UPDATE)
    if is_show_dialog(POS_TYPE_DIALOG_COMMON) then
        -- A notice of the shared box over the dialog: its OK first.
        set_teach_layer_up(true)
        tap(POS_TYPE_DIALOG_COMMON, COMMON_BUT_YES, 14)
        set_teach_layer_up(false)
    end
    if is_show_dialog(POS_TYPE_DIALOG_BUILDINFO) then
        close_dialog(POS_TYPE_DIALOG_BUILDINFO)
        wait(EVENT_TYPE_DIALOG_CLOSE)
    end

    -- The task line, then the map is the player's.
    set_task_visible(true)
    set_enable_close_teach(true)
    tap(POS_TYPE_LAYER_HOME_UI, DIALOG_TASK_BG, 15)
    enable_scrollview_scroll(POS_TYPE_HOME_MAP, true)
    set_teach_step(8)
    log("done")
end

local parts = {
    [0] = storyAndCamp,
    [1] = firstBattle,
    [2] = firstUpgrade,
    [3] = firstUpgrade,
    [4] = firstUpgrade,
    [5] = firstUpgrade,
    [6] = firstUpgrade,
    [7] = firstUpgrade,
}

function runTeachStep()
    local step = get_teach_step()
    local part = parts[step]
    if part == nil then
        return 0
    end
    log("version " .. LuaAPI:getV() .. ", step " .. step)
    co = coroutine.create(part)
    pending = false
    resume_co()
    return 0
end
