// The script scrolling the battle map: to a battle building of either side, or to bring our
// first hero into view a third of the screen in from the left edge.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cmath>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Script/ScriptManager.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"

namespace {

TEST(ScriptBattleMapTest, MoveSceneCentresBuildingsAndLeadsWithOurFirstHero) {
    ResetRegistry::resetAll();
    {
        BattleFixture f;
        f.addBuildings();
        ASSERT_NE(f.addHero(eBattleGroupOur, 0, 1, 1, 300), nullptr);
        std::vector<int> moves;
        ScriptScreens screens;
        screens.battleMapMoveTo = [&](int x) { moves.push_back(x); };
        ScriptManager::setScreens(screens);
        lua_State* L = ScriptManager::getInstance()->getLuaState();
        const char* code =
            "move_scene(POS_TYPE_BATTLE_HERO_OUR, eBattleGroupOur)"
            " move_scene(POS_TYPE_BATTLE_BUILDING_ENEMY, eBattleBuildingCamp)"
            " move_scene(POS_TYPE_BATTLE_BUILDING_OUR, eBattleBuildingCamp)"
            " move_scene(POS_TYPE_BATTLE_BUILDING_OUR, eBattleBuildingWall)"  // our side has none
            " move_scene(POS_TYPE_BATTLE_HERO_OUR, eBattleGroupEnemy)";       // no enemy hero
        ASSERT_EQ(luaL_dostring(L, code), 0) << lua_tostring(L, -1);

        const float w = VisibleRect::width();
        BBuildingsManager* buildings = BBuildingsManager::getInstance();
        const float enemyCamp = buildings->getCamp(eBattleGroupEnemy)->getPositionX();
        const float ourCamp = buildings->getCamp(eBattleGroupOur)->getPositionX();
        const std::vector<int> expected = {static_cast<int>(std::trunc(w * 0.5f - (300 + (w + w) / 3))),
                                           static_cast<int>(std::trunc(w * 0.5f - enemyCamp)),
                                           static_cast<int>(std::trunc(w * 0.5f - ourCamp))};
        EXPECT_EQ(moves, expected);
        ScriptManager::release();
    }
    ResetRegistry::resetAll();
}

// A battle building's node has no size of its own; the tutorial points at where it is drawn.
TEST(ScriptBattleMapTest, ABattleBuildingIsPointedAtWhereItIsDrawn) {
    ResetRegistry::resetAll();
    {
        BattleFixture f;
        f.addBuildings();
        BattleObj* camp = BBuildingsManager::getInstance()->getCamp(eBattleGroupEnemy);
        ASSERT_NE(camp, nullptr);
        ASSERT_NE(camp->getAni(), nullptr);
        EXPECT_EQ(TeachManager::getNodeWorldRect(camp).size, engine::Size(0, 0));
        const engine::Rect drawn = TeachManager::getNodeWorldRect(camp, camp->getAni());
        EXPECT_GT(drawn.size.width, 0);
        EXPECT_GT(drawn.size.height, 0);
        EXPECT_TRUE(drawn.containsPoint(camp->convertToWorldSpace(engine::Vec2(0, 0)))) << "around its foot";
        // A node with a size of its own keeps it.
        engine::Node* sized = engine::Node::create();
        sized->setContentSize(engine::Size(40, 20));
        EXPECT_EQ(TeachManager::getNodeWorldRect(sized, camp->getAni()).size, engine::Size(40, 20));
    }
    ResetRegistry::resetAll();
}

}  // namespace
