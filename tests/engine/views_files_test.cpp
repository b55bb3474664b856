/*
 * Loads scene, tile map, sprite atlas and particle files through the engine's readers and checks
 * the nodes they build, then runs scripts through the Lua host. The view tests use the scene and
 * driver of their ViewsTest fixture: a node is added to the scene, then the driver steps or
 * advances time. A LogCapture has to exist before the call whose log line is checked. The Lua
 * tests share one host instance, so each destroys it before and after its own work to start from a
 * new state and leave none behind.
 */
#include <gtest/gtest.h>

#include <tolua++.h>
#include <lua.hpp>

#include <climits>
#include <string>

#include "engine/LuaHost.h"
#include "engine/ParticleSystem.h"
#include "engine/SceneReader.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TMXTiledMap.h"
#include "views_support.h"

namespace {

using engine::TMXTiledMap;
using engine::Vec2;
using views_test::fixture;
using views_test::ViewsTest;

TEST_F(ViewsTest, SceneFileChild10003YieldsATiledMapWithAHiddenBlockLayer) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas/ui.plist");
    engine::LogCapture logs;
    engine::SceneObject* root =
        engine::SceneReader::getInstance()->createNodeWithSceneFile("scene/HomeMapLayer.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), 10000);

    auto* map = dynamic_cast<TMXTiledMap*>(
        engine::SceneReader::getComponentNode(root->getChildByTag(10003), "TiledMap"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), engine::Size(4, 3));
    EXPECT_EQ(map->getTileSize(), engine::Size(64, 32));
    EXPECT_EQ(map->getContentSize(), engine::Size(256, 96));
    engine::TMXLayer* block = map->getLayer("BlockLayer");
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->isVisible());
    EXPECT_TRUE(map->getLayer("Ground")->isVisible());
    EXPECT_EQ(map->getLayer("Nope"), nullptr);

    // Blocked tiles carry their property; the Tiled id 1 is global id 2.
    EXPECT_EQ(block->tileGIDAt(Vec2(1, 0)), 2u);
    EXPECT_EQ(block->tileGIDAt(Vec2(3, 1)), 2u);
    EXPECT_EQ(block->tileGIDAt(Vec2(9, 9)), 0u);
    const engine::PropertyMap* props = map->getPropertiesForGID(2);
    ASSERT_NE(props, nullptr);
    EXPECT_EQ(props->at("TiledAttriBarrier"), "1");
    EXPECT_EQ(map->getPropertiesForGID(1), nullptr);
    EXPECT_EQ(map->getProperty("camp"), "1");

    // Rows count from the top; positions have y up.
    EXPECT_EQ(map->tileCoordForPosition(Vec2(0, 1)), Vec2(0, 2));
    // The map is 96 high, so y 95 is 1 below the top edge and falls in row 0; x 70 / 64 gives
    // column 1.
    EXPECT_EQ(map->tileCoordForPosition(Vec2(70, 95)), Vec2(1, 0));
    // The way back yields the tile's lower left corner: x is 1 x 64, y is 96 - 32 = 64.
    EXPECT_EQ(map->positionForTileCoord(Vec2(1, 0)), Vec2(64, 64));

    // The sky object's sprite component, its child and its plain properties.
    engine::Node* sky = root->getChildByTag(10012);
    ASSERT_NE(sky, nullptr);
    auto* skySprite = dynamic_cast<engine::Sprite*>(engine::SceneReader::getComponentNode(sky, "Sprite"));
    ASSERT_NE(skySprite, nullptr);
    EXPECT_EQ(skySprite->getDisplayFrameName(), "frame/frame_042.png");
    EXPECT_EQ(sky->getPosition(), Vec2(0, 96));
    EXPECT_EQ(sky->getZOrder(), 5);
    engine::Node* cloud = sky->getChildByTag(10013);
    ASSERT_NE(cloud, nullptr);
    EXPECT_FALSE(cloud->isVisible());
    EXPECT_EQ(cloud->getScaleX(), 2);
    // An unsupported component is skipped with a log line; the object stays.
    EXPECT_NE(root->getChildByTag(10020), nullptr);
    EXPECT_TRUE(logs.contains("Audio"));
}

TEST_F(ViewsTest, BrokenOrMissingMapsAndScenesGiveNull) {
    engine::LogCapture logs;
    EXPECT_EQ(engine::SceneReader::getInstance()->createNodeWithSceneFile("scene/none.json"), nullptr);
    EXPECT_EQ(TMXTiledMap::create("scene/none.tmx"), nullptr);
    EXPECT_EQ(
        TMXTiledMap::createWithXML("<map orientation=\"isometric\" width=\"1\" height=\"1\" tilewidth=\"8\" "
                                   "tileheight=\"8\"/>",
                                   ""),
        nullptr);
    EXPECT_EQ(TMXTiledMap::createWithXML("<map", ""), nullptr);
    // Short tile data is padded with empty tiles rather than read past.
    TMXTiledMap* m = TMXTiledMap::createWithXML(
        "<map width=\"3\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"><layer name=\"L\">"
        "<data encoding=\"csv\">5,6</data></layer></map>",
        "");
    ASSERT_NE(m, nullptr);
    // The two values fill row 0 from the left, so (1, 0) is the second one, 6. Cell (2, 1) has
    // index 1 x 3 + 2 = 5, past the data, and reads as 0.
    EXPECT_EQ(m->getLayer("L")->tileGIDAt(Vec2(1, 0)), 6u);
    EXPECT_EQ(m->getLayer("L")->tileGIDAt(Vec2(2, 1)), 0u);
    EXPECT_TRUE(logs.contains("scene/none.json"));
}

// Every value below has the wrong type or lies far out of range; each reads as its fallback.
TEST_F(ViewsTest, DataFilesWithWrongTypesLoadWithFallbacks) {
    engine::SceneObject* root =
        engine::SceneReader::getInstance()->createNodeWithSceneFile("bad/wrongtypes.json");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTag(), INT_MAX);
    EXPECT_EQ(root->getPosition(), Vec2(0, 0));
    EXPECT_FALSE(root->isVisible());
    ASSERT_EQ(root->getChildrenCount(), 2u);  // the number and the string are no objects
    EXPECT_NE(root->getChildByTag(-3), nullptr);

    auto* frames = engine::SpriteFrameCache::getInstance();
    EXPECT_EQ(frames->addSpriteFramesWithFile("bad/stringmeta.plist"), 1);
    ASSERT_NE(frames->spriteFrameByName("ok.png"), nullptr);
    EXPECT_EQ(frames->spriteFrameByName("ok.png")->getOriginalSize(), engine::Size(16, 8));

    engine::ParticleSystem* p = engine::ParticleSystem::create("bad/hugeparticles.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getPositionType(), engine::PositionType::FREE);
    scene->addChild(p);
    driver->step();
    EXPECT_EQ(p->getParticleCount(), 0);

    // Coordinates far outside the layer read as no tile.
    TMXTiledMap* m = TMXTiledMap::createWithXML(
        "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"><layer name=\"L\" opacity=\"7\">"
        "<data encoding=\"csv\">1,2,3,4</data></layer></map>",
        "");
    ASSERT_NE(m, nullptr);
    engine::TMXLayer* layer = m->getLayer("L");
    EXPECT_EQ(layer->getOpacity(), 255);
    // Converting a float this large to int is undefined behaviour in C++, so the range must be
    // checked before the conversion. The third value runs a huge position through the map's own
    // conversion first and uses the result as a coordinate.
    for (Vec2 far : {Vec2(1e30f, 0), Vec2(0, -1e30f), m->tileCoordForPosition(Vec2(-1e38f, 1e38f))})
        EXPECT_EQ(layer->tileGIDAt(far), 0u);
    EXPECT_EQ(layer->tileGIDAt(Vec2(1, 1)), 4u);
}

TEST_F(ViewsTest, ParticleSystemReadsItsFileAndStopsAfterItsDuration) {
    engine::ParticleSystem* p = engine::ParticleSystem::create("particles/fire.plist");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getTotalParticles(), 40);
    EXPECT_EQ(p->getPositionType(), engine::PositionType::GROUPED);
    EXPECT_FLOAT_EQ(p->getDuration(), 0.5f);
    auto* batch = engine::ParticleBatchNode::createWithTexture(p->getTexture(), 500);
    batch->addChild(p);
    batch->addChild(engine::Node::create());  // refused: not a particle system
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(batch->getCapacity(), 500);
    scene->addChild(batch);
    // 0.25 s is half of the 0.5 s duration, so it still emits; the next 0.3 s bring the total to
    // 0.55 s and stop it.
    driver->advance(0.25);
    EXPECT_TRUE(p->isActive());
    driver->advance(0.3);
    EXPECT_FALSE(p->isActive());
    // Restarts the stopped system, then lifts its time limit: after 2 s, four times the file's
    // duration, it is still active until stopSystem ends it.
    p->resetSystem();
    p->setDuration(engine::ParticleSystem::kDurationInfinity);
    driver->advance(2.0);
    EXPECT_TRUE(p->isActive());
    p->stopSystem();
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(engine::ParticleSystem::create("particles/none.plist"), nullptr);
}

// Follows the update through sleep and wake. Stopping alone doesn't put it to sleep, since live
// particles still need it; it sleeps once the count is 0, and resetSystem or a request for auto
// removal wakes it at once, before another frame runs.
TEST_F(ViewsTest, AStoppedParticleSystemWithNoParticleLeftSleepsUntilReset) {
    auto* scheduler = driver->director().getScheduler();
    engine::ParticleSystem* p = engine::ParticleSystem::create("particles/fire.plist");
    ASSERT_NE(p, nullptr);
    scene->addChild(p);
    EXPECT_FALSE(scheduler->isUpdateAsleep(p));
    driver->advance(0.6);  // past its 0.5 s duration: stopped, its particles still live
    EXPECT_FALSE(p->isActive());
    EXPECT_GT(p->getParticleCount(), 0);
    EXPECT_FALSE(scheduler->isUpdateAsleep(p));
    driver->advance(p->getLife() + 0.1);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_TRUE(scheduler->isUpdateAsleep(p));
    p->resetSystem();
    EXPECT_FALSE(scheduler->isUpdateAsleep(p));
    driver->advance(0.1);
    EXPECT_GT(p->getParticleCount(), 0);
    // Emptied again, it still has its own removal to do once it is asked to.
    p->stopSystem();
    driver->advance(p->getLife() + 0.1);
    EXPECT_TRUE(scheduler->isUpdateAsleep(p));
    // Auto removal takes the system out of the scene, which drops the scene's reference; this one
    // keeps p valid for the getParent check.
    engine::RefPtr<engine::ParticleSystem> keep(p);
    p->setAutoRemoveOnFinish(true);
    EXPECT_FALSE(scheduler->isUpdateAsleep(p));
    driver->step();
    EXPECT_EQ(p->getParent(), nullptr);
}

// Lua C function: leaves twice its first argument on the stack and returns 1, the number of
// results. luaL_checkinteger raises a Lua error when the argument is no integer, so the push is
// then not reached.
int hostDouble(lua_State* L) {
    lua_pushinteger(L, 2 * luaL_checkinteger(L, 1));
    return 1;
}

TEST(LuaHostTest, ScriptCallsARegisteredFunctionWithARegisteredInteger) {
    engine::LuaHost::destroyInstance();
    engine::LuaHost* lua = engine::LuaHost::getInstance();
    lua->registerFunction("host_double", hostDouble);
    lua->setIntegerGlobal("BONUS_BASE", 20);
    ASSERT_EQ(lua->executeScriptFile(fixture("lua/calls.lua")), 0);
    EXPECT_EQ(lua->getIntegerGlobal("loaded_marker"), 1);
    // Twice BONUS_BASE is 40; the odd 41 can't come straight from hostDouble, whose results are
    // even.
    EXPECT_EQ(lua->executeGlobalFunction("doubled_bonus"), 41);

    // Missing things and script errors are logged and leave the state usable.
    engine::LogCapture logs;
    EXPECT_NE(lua->executeScriptFile(fixture("lua/none.lua")), 0);
    // A failed call returns 0, which a working function could return too, so the log lines below
    // tell the failures apart.
    EXPECT_EQ(lua->executeGlobalFunction("no_such_function"), 0);
    EXPECT_EQ(lua->executeGlobalFunction("broken"), 0);
    EXPECT_NE(lua->executeString("this is not lua"), 0);
    EXPECT_TRUE(logs.contains("none.lua"));
    EXPECT_TRUE(logs.contains("no_such_function"));
    EXPECT_TRUE(logs.contains("fails on purpose"));
    // Each failed run must pop its error message; leftovers would pile up on the stack with every
    // error.
    EXPECT_EQ(lua_gettop(lua->getLuaState()), 0);
    EXPECT_EQ(lua->executeGlobalFunction("doubled_bonus"), 41);
    engine::LuaHost::destroyInstance();
}

int probeGetV(lua_State* L) {
    lua_pushinteger(L, 5);
    return 1;
}

TEST(LuaHostTest, ClassesBindThroughTolua) {
    engine::LuaHost::destroyInstance();
    lua_State* L = engine::LuaHost::getInstance()->getLuaState();
    // A null name stands for the global table. Each tolua_beginmodule pushes a table that the
    // registrations after it fill, and its tolua_endmodule pops it, so the two must be paired: the
    // inner pair fills Probe, the outer one the globals.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, "Probe");
    tolua_cclass(L, "Probe", "Probe", "", nullptr);
    tolua_beginmodule(L, "Probe");
    tolua_function(L, "getV", probeGetV);
    tolua_endmodule(L);
    tolua_endmodule(L);
    // Running the chunk only defines the global v; the next call runs it, and getV's 5 plus 1
    // gives 6.
    ASSERT_EQ(engine::LuaHost::getInstance()->executeString("function v() return Probe:getV() + 1 end"), 0);
    EXPECT_EQ(engine::LuaHost::getInstance()->executeGlobalFunction("v"), 6);
    engine::LuaHost::destroyInstance();
}

}  // namespace
