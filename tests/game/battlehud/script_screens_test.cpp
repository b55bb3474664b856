// The tutorial host's answers from the battle screens: the HUD's button rows and visibility, the
// battle map's scroll switch, scripted move and drag hint, and "not there" for screens not showing.

#include <lua.hpp>

#include "BattleHudFixture.h"
#include "Logic/Script/ScriptManager.h"
#include "Logic/Script/ScriptScreensWiring.h"
#include "Views/BattleScene/BattleMapLayer.h"
#include "Views/BattleScene/BattleScene.h"

using namespace battlehud;

namespace {

class ScriptScreensTest : public BattleHudTest {
  protected:
    void SetUp() override {
        BattleHudTest::SetUp();
        ScriptScreensWiring::wireAll();
    }
    static const ScriptScreens& screens() { return ScriptManager::screens(); }
};

TEST_F(ScriptScreensTest, TheHudsButtonRowsAndVisibilityAnswerWhileItShows) {
    for (int i = 0; i < 3; ++i) addRecord(i, 1);
    engine::Rect rect;
    std::vector<int> xs;
    EXPECT_FALSE(screens().targetRect(POS_TYPE_LAYER_BATTLE_UI_SOLDIER, 0, rect, xs)) << "no HUD yet";
    screens().battleUiVisible(false);  // nothing to hide: no crash

    buildAndOpen();
    for (int kind : {POS_TYPE_LAYER_BATTLE_UI_SKILL, POS_TYPE_LAYER_BATTLE_UI_SOLDIER}) {
        SCOPED_TRACE(kind);
        engine::Rect expected;
        std::vector<int> expectedXs;
        hud->getButtonRect(kind, expected, expectedXs);
        ASSERT_TRUE(screens().targetRect(kind, 0, rect, xs));
        EXPECT_FLOAT_EQ(rect.origin.x, expected.origin.x);
        EXPECT_FLOAT_EQ(rect.size.width, expected.size.width);
        EXPECT_EQ(xs, expectedXs);
    }
    EXPECT_FALSE(screens().targetRect(11, 1, rect, xs)) << "no campaign layer in a battle";
    EXPECT_FALSE(screens().targetRect(13, 1, rect, xs)) << "no campaign dialog either";
    EXPECT_FALSE(screens().targetRect(6, 0, rect, xs));

    // The script's own call reaches the HUD.
    lua_State* L = ScriptManager::getInstance()->getLuaState();
    ASSERT_EQ(luaL_dostring(L, "set_battle_ui_visible(false)"), 0) << lua_tostring(L, -1);
    EXPECT_FALSE(hud->getTimePanel()->isVisible());
    EXPECT_FALSE(hud->getQuitButton()->isVisible());
    screens().battleUiVisible(true);
    EXPECT_TRUE(hud->getTimePanel()->isVisible());
}

TEST_F(ScriptScreensTest, TheBattleMapTakesTheScrollSwitchTheMoveAndTheDragHint) {
    // Without a map every call is a no-op.
    screens().scrollSwitch(18, false);
    screens().battleMapMoveTo(-200);
    screens().battleMapDragDirection(1);

    BattleMapLayer* map = BattleMapLayer::creat();
    ASSERT_NE(map, nullptr);
    BattleScene::_pBattleMapLayer = map;
    f->driver().runningScene()->addChild(map);
    screens().scrollSwitch(18, false);
    EXPECT_FALSE(map->isMapScrollEnable());
    screens().scrollSwitch(18, true);
    EXPECT_TRUE(map->isMapScrollEnable());
    screens().scrollSwitch(5, false);  // a list no dialog offers here
    EXPECT_TRUE(map->isMapScrollEnable());

    map->dragDistance = 40;
    screens().battleMapDragDirection(0);
    EXPECT_EQ(map->dragDirectionLock, 0);
    EXPECT_EQ(map->dragDistance, 0) << "a new hint starts counting afresh";

    screens().battleMapMoveTo(-200);
    EXPECT_TRUE(map->isMoving());
    EXPECT_EQ(map->getMoveTarget(), -200);
    map->removeFromParent();
    BattleScene::_pBattleMapLayer = nullptr;
}

}  // namespace
