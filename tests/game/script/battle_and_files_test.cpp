// The scripted first battle from the sample battle file, and where scripts may come from: the
// packaged folders and the verified update folder only. The sample tutorial itself runs its
// home part to its end when the player has no main camp.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/SkillsManager.h"
#include "ScriptFixture.h"
#include "Tables/TableRegistry.h"
#include "Views/Supports/SceneRegistry.h"

using namespace script_test;

namespace {

// These tests enter the script host from both ends: Lua chunks run in the fixture's state, and C++
// calls that load a script file or call a Lua function. The battle tests call goto_config_battle,
// step one frame and read the sides back from the battle managers, so the scene and the tables
// must be registered and loaded before the chunk runs. The path tests plant scripts with
// writeFile, which creates missing parent folders and replaces an existing file, then ask whether
// the host accepts them. The last tests run the sample tutorial and move it on through the
// listeners it leaves in EventManager.
void writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST_F(ScriptTest, TheConfiguredBattleFillsBothSidesAndSwitchesToTheTransferScene) {
    // The transfer scene must be registered before the chunk runs; without it the script call
    // still succeeds, but the screen does not change.
    SceneRegistry::registerScene(kSceneBattleTransfer,
                                 []() -> Scene* { return Screen::create(kSceneBattleTransfer); });
    ASSERT_TRUE(TableRegistry::loadAll());
    // Starts from the other battle type, so the PvP value checked below can only have been set on
    // the way into the scripted battle.
    GlobleManager::getInstance()->setBattleType(ePveBattleType);
    ASSERT_TRUE(lua("goto_config_battle()"));
    driver->step();

    // Read after the step, so the scene change has had a frame in which to take effect.
    engine::SceneNode* running = engine::Director::getInstance()->getRunningScene();
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->getName(), kSceneBattleTransfer);
    // The new scene got its own shared box and tutorial overlay.
    EXPECT_EQ(InfoBoxManager::pCommonDialog->getParent(), running);
    EXPECT_EQ(overlay()->getParent(), running);
    EXPECT_EQ(GlobleManager::getInstance()->getBattleType(), ePvpBattleType);

    // The counts, types, levels and hit points below are those of the sample battle file, so a
    // change to that file has to be carried over here. Sizes are asserted before indexing, which
    // ends the test early on a short list instead of reading past it.
    BHerosManager* heroes = BHerosManager::getInstance();
    ASSERT_EQ(heroes->getBattleHeroSizeByType(eBattleGroupOur), 2);
    ASSERT_EQ(heroes->getBattleHeroSizeByType(eBattleGroupEnemy), 1);
    EXPECT_EQ(heroes->getBattleHeroInfoByIndex(eBattleGroupOur, 1)->type, 3);
    EXPECT_EQ(heroes->getBattleHeroInfoByIndex(eBattleGroupOur, 1)->level, 5);
    EXPECT_EQ(heroes->getBattleHeroInfoByIndex(eBattleGroupEnemy, 0)->type, 1);
    // The attributes were computed for the battle.
    EXPECT_GT(heroes->getBattleHeroInfoByIndex(eBattleGroupOur, 0)->attributes[eAttriHP], 0);

    BSoldiersManager* soldiers = BSoldiersManager::getInstance();
    ASSERT_EQ(soldiers->getBSoldierInfos(eBattleGroupOur).size(), 2u);
    EXPECT_EQ(soldiers->getOneBSoldierInfo(eBattleGroupOur, 1)->count, 8);
    ASSERT_EQ(soldiers->getBSoldierInfos(eBattleGroupEnemy).size(), 1u);
    EXPECT_EQ(soldiers->getOneBSoldierInfo(eBattleGroupEnemy, 0)->count, 6);

    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    EXPECT_EQ(buildings->getBattleBuildingInfos(eBattleGroupOur, eBattleBuildingCamp)->HP, 6000);
    EXPECT_EQ(buildings->getBattleBuildingInfos(eBattleGroupEnemy, eBattleBuildingWall)->HP, 1500);
    EXPECT_EQ(buildings->getBattleBuildingInfos(eBattleGroupEnemy, eBattleBuildingStorage)->HP, 600);
    EXPECT_EQ(buildings->getGoldMax(), 500);
}

// The sides are read as a line-up reply is: the tutorial's deployment cool-down, no army bonus,
// and heroes whose four skill entries (special, derived 1, derived 2, passive) name skills the
// tables know.
TEST_F(ScriptTest, TheScriptedBattleReadsItsSidesAsALineUpWithFourSkillEntriesPerHero) {
    SceneRegistry::registerScene(kSceneBattleTransfer,
                                 []() -> Scene* { return Screen::create(kSceneBattleTransfer); });
    ASSERT_TRUE(TableRegistry::loadAll());
    UserManager::getInstance()->setGuideStep(1);
    // Rates that are not zero beforehand make the zeros at the end meaningful: they show that
    // reading the sides clears what an earlier battle left.
    BArmySoldiersManager::getInstance()->setArmyAddRates(0.5f, 0.5f, 0.5f);
    ASSERT_TRUE(lua("goto_config_battle()"));
    driver->step();

    // Both sides go through the same checks; the trace adds the side to a failure message, since
    // the loop body alone would not tell which one failed.
    for (int side : {eBattleGroupOur, eBattleGroupEnemy}) {
        SCOPED_TRACE(side);
        for (const BSoldierInfo* info : BSoldiersManager::getInstance()->getBSoldierInfos(side))
            EXPECT_FLOAT_EQ(info->coolDownTime, 0.5f) << "soldier type " << info->type;
        BHerosManager* heroes = BHerosManager::getInstance();
        ASSERT_GT(heroes->getBattleHeroSizeByType(side), 0);
        for (int i = 0; i < heroes->getBattleHeroSizeByType(side); ++i) {
            const HeroInfo* h = heroes->getBattleHeroInfoByIndex(side, i);
            ASSERT_NE(h, nullptr);
            ASSERT_EQ(h->skills.size(), 4u) << "hero " << i;
            EXPECT_GT(h->skills[0]->level, 0) << "every hero has its special skill";
            for (int k = 0; k < 4; ++k) {
                const SkillBaseInfo* e = h->skills[k];
                // A level of zero or below marks an empty entry, which has no row to look up.
                // Entry 0 cannot be skipped this way without a failure, as its level is checked
                // above.
                if (e->level <= 0) continue;
                // Entries 0 to 2 are looked up in the skill table and entry 3 in the passive one,
                // so the position in the list decides the table, not the type number.
                const bool found =
                    k < 3 ? SkillsManager::getInstance()->getSkillDetail(e->type, e->level) != nullptr
                          : SkillsManager::getInstance()->getPassiveSkillDetail(e->type, e->level) != nullptr;
                EXPECT_TRUE(found) << "hero " << i << " entry " << k << ": skill " << e->type << " level "
                                   << e->level;
            }
        }
    }
    BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
    EXPECT_EQ(army->getArmyReputationAddRate(), 0.0f);
    EXPECT_EQ(army->getArmyRobResAddRate(), 0.0f);
    EXPECT_EQ(army->getArmyExpAddRate(), 0.0f);
}

// Depends on no transfer scene being registered. The chunk itself must not raise an error: the
// missing scene is reported in the log, and the running scene is still the very object the fixture
// made.
TEST_F(ScriptTest, WithoutTheTransferSceneTheBattleIsLoggedAndTheScreenStays) {
    engine::LogCapture log;
    ASSERT_TRUE(lua("goto_config_battle()"));
    driver->step();
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), screen);
    EXPECT_TRUE(log.contains("no BattleTransferScene to start the scripted battle in"));
}

TEST_F(ScriptTest, ScriptsRunOnlyFromThePackagedAndTheVerifiedFolders) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    // Running this chunk leaves a global behind, so a test can tell a script that ran from one
    // that was refused.
    const std::string marker = "loaded_from = 1 function runTeachStep() return 0 end";

    // Planted in the writable folder, ahead of everything else in the lookup.
    writeFile(writable + "teach.lua", marker);
    // Put at the front so that the lookup meets the planted file first; the refusal is then about
    // where the file lies, not about failing to find it.
    files->prependSearchPath(writable);
    {
        engine::LogCapture log;
        EXPECT_FALSE(ScriptManager::getInstance()->loadScriptFile("teach.lua"));
        EXPECT_TRUE(log.contains("is outside the packaged and verified folders"));
        // The fixture's global() returns -12345 for a name that is not set, so the refused chunk
        // was not even run.
        EXPECT_EQ(global("loaded_from"), -12345);
    }
    // A folder beside the update folder whose name begins the same is no update folder.
    writeFile(writable + "downloads-x/teach.lua", marker);
    // The folder name starts with the text "downloads", so a comparison of bare prefixes without
    // the closing separator would let it through.
    files->prependSearchPath(writable + "downloads-x/");
    EXPECT_FALSE(ScriptManager::getInstance()->loadScriptFile("teach.lua"));

    // Where a verified package lands.
    writeFile(writable + "downloads/teach.lua", marker);
    // The two refused folders stay in the search list, but this one is now ahead of them and its
    // teach.lua is found first.
    files->prependSearchPath(writable + "downloads/");
    EXPECT_TRUE(ScriptManager::getInstance()->loadScriptFile("teach.lua"));
    EXPECT_EQ(global("loaded_from"), 1);
    // The writable folder outlasts the test, and a leftover teach.lua could be picked up by a
    // later lookup.
    std::filesystem::remove_all(writable + "downloads-x");
    std::filesystem::remove(writable + "teach.lua");
    std::filesystem::remove(writable + "downloads/teach.lua");
}

TEST_F(ScriptTest, AWritableFolderInsideTheRootIsStillNotTrusted) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Built from the old writable path, before setWritablePath below moves it inside this root;
    // the string stays valid for the clean-up at the end.
    const std::string root = (std::filesystem::path(files->getWritablePath()) / "root").string();
    writeFile(root + "/1024_768/script/teach.lua", "x = 1");
    writeFile(root + "/writable/teach.lua", "x = 1");
    writeFile(root + "/writable/downloads/teach.lua", "x = 1");
    files->setResourceRoot(root);
    files->setWritablePath(root + "/writable/");
    EXPECT_TRUE(ScriptManager::isTrustedScriptPath(root + "/1024_768/script/teach.lua"));
    // This path lies under the resource root as well, so being inside the root is not enough: the
    // writable folder is taken out of it again, and its downloads folder is let back in.
    EXPECT_FALSE(ScriptManager::isTrustedScriptPath(root + "/writable/teach.lua"));
    EXPECT_TRUE(ScriptManager::isTrustedScriptPath(root + "/writable/downloads/teach.lua"));
    // As text this begins with the accepted downloads folder, but it resolves to
    // writable/teach.lua, the file refused two lines above.
    EXPECT_FALSE(ScriptManager::isTrustedScriptPath(root + "/writable/downloads/../teach.lua"));
    EXPECT_FALSE(ScriptManager::isTrustedScriptPath("/etc/teach.lua"));
    std::filesystem::remove_all(root);
}

TEST_F(ScriptTest, WithoutAScriptTheCallsFindNothingAndStaySilent) {
    engine::LogCapture log;
    EXPECT_FALSE(ScriptManager::getInstance()->loadScriptFile("missing.lua"));
    // A function that is not defined gives 0, the same value a script function returning 0 gives.
    EXPECT_EQ(ScriptManager::getInstance()->runScriptFunction("runTeachStep"), 0);
    ScriptManager::getInstance()->setPauseSeconds(0.1f);
    // 0.2 seconds run past the 0.1 second pause, so the timer ends with no resume_co defined; that
    // must not produce a LuaHost line.
    SceneRegistry::updateScript(0.2f);
    EXPECT_FALSE(log.contains("LuaHost"));
}

TEST_F(ScriptTest, TheSampleTutorialEndsItsHomePartWhenThereIsNoMainCamp) {
    SceneRegistry::reloadScript(kTeachScriptFile);
    ASSERT_TRUE(engine::LuaHost::getInstance()->hasGlobalFunction("runTeachStep"));
    UserManager::getInstance()->setGuideStep(2);
    ScriptManager::getInstance()->runScriptFunction("runTeachStep");
    // It scrolls to the main camp and waits for the map to stop.
    ASSERT_EQ(EventManager::getInstance()->getListeners().size(), 1u);
    EXPECT_EQ(EventManager::getInstance()->getListeners()[0]->event, EVENT_TYPE_MAP_MOVE_END);
    // No home map is moving here, so the test raises the end of the scroll itself. The resumed
    // script finds no main camp and jumps from step 2 to step 8 without waiting for anything more.
    EventManager::getInstance()->onEvent(EVENT_TYPE_MAP_MOVE_END);
    EXPECT_EQ(UserManager::getInstance()->getGuideStep(), 8);
    EXPECT_TRUE(EventManager::getInstance()->getListeners().empty());
}

TEST_F(ScriptTest, TheSampleTutorialWaitsForTheStoryAtStepZero) {
    SceneRegistry::reloadScript(kTeachScriptFile);
    UserManager::getInstance()->setGuideStep(0);
    ScriptManager::getInstance()->runScriptFunction("runTeachStep");
    EXPECT_EQ(overlay()->getStoryState(), 1);
    ASSERT_EQ(EventManager::getInstance()->getListeners().size(), 1u);
    EXPECT_EQ(EventManager::getInstance()->getListeners()[0]->event, EVENT_TYPE_STORY_OVER);
    // Past the tutorial there is nothing to run.
    UserManager::getInstance()->setGuideStep(9);
    // Drops the story listener left by step 0; otherwise the empty list below could not show that
    // step 9 registers nothing.
    EventManager::getInstance()->freeList();
    ScriptManager::getInstance()->runScriptFunction("runTeachStep");
    EXPECT_TRUE(EventManager::getInstance()->getListeners().empty());
}

}  // namespace
