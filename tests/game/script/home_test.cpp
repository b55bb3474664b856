// The script on the home screen: scrolling the map to a building, and the sample tutorial's home
// part up to the upgrade button of the main camp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <lua.hpp>

#include "../homescene/HomeSceneFixture.h"
#include "Logic/Script/ScriptManager.h"
#include "Logic/Script/ScriptWiring.h"
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"
#include "Views/HomeScene/FDScrollView.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/FileUtils.h"
#include "engine/LuaHost.h"

namespace {

// Runs the script against a real home screen, where scrolling the map raises the events the script
// waits for, unlike the bare screen of the other script tests. A test enters with a list of
// buildings, runs a chunk or the sample tutorial, and steps frames until the map or a dialog has
// reached the state the script reacts to. The small helpers run Lua, read globals and wait for the
// map to stop. Buildings have to be entered before the script looks for them.
class ScriptHomeTest : public homescene::HomeSceneTest {
  protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        ScriptWiring::wireAll();
    }
    bool lua(const std::string& code) {
        lua_State* L = ScriptManager::getInstance()->getLuaState();
        // A failed load skips the call, so in either case exactly one error value is on the stack,
        // and the pop below leaves the stack as it was.
        const bool ok = luaL_loadstring(L, code.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0;
        if (!ok) lua_pop(L, 1);
        return ok;
    }
    long long global(const std::string& name) {
        return engine::LuaHost::getInstance()->getIntegerGlobal(name, -1);
    }
    HomeMapLayer* map() const { return HomeScene::_pHomeMapLayer; }
    // Gives up after 3000 frames and returns false, so a map that never stops fails the test
    // instead of hanging it. A map already at rest returns true at once.
    bool settle() {
        for (int i = 0; i < 3000 && map()->isMoving(); ++i) driver->step();
        return !map()->isMoving();
    }
};

TEST_F(ScriptHomeTest, MoveSceneCentresTheBuildingWithinTheMapEdges) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
           item(40, eBuildingBarracks, 1, eBuildingStatus_normal),
           item(50, eBuildingGold, 1, eBuildingStatus_normal)});
    ASSERT_TRUE(lua("resumes = 0 function resume_co() resumes = resumes + 1 end"));
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    FDScrollView* view = map()->getScrollView();
    const engine::Size content = view->getContentSize();
    int moves = 0;
    for (int kind : {eBuildingBarracks, eBuildingGold, eBuildingMainCamp}) {
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(BuildingsManager::getInstance()->getBuildingPos(kind, x, y, w, h));
        // The wait is set before the move, so the end event finds a listener even if the move is
        // over very quickly.
        ASSERT_TRUE(lua("wait_event(EVENT_TYPE_MAP_MOVE_END) move_scene(POS_TYPE_HOME_BUILDING, " +
                        std::to_string(kind) + ")"));
        ASSERT_TRUE(settle());
        ++moves;
        // Centred where the map allows, against its edge where it does not.
        auto expect = [](float half, int at, float viewSize, float contentSize) {
            const int centred = static_cast<int>(std::trunc(half - static_cast<float>(at)));
            // Offsets run from view minus content up to 0. With a view of 1024 and a content of
            // 2000, a building at 900 gives 512 - 900 = -388; one at 300 gives 212 and is held at
            // 0; one at 1900 gives -1388 and is held at -976. The content must be at least as
            // large as the view, or the bounds would cross.
            return std::clamp(centred, static_cast<int>(viewSize - contentSize), 0);
        };
        EXPECT_EQ(static_cast<int>(view->getContentOffset().x),
                  expect(visible.width * 0.5f, x, visible.width, content.width))
            << kind;
        EXPECT_EQ(static_cast<int>(view->getContentOffset().y),
                  expect(visible.height * 0.5f, y, visible.height, content.height))
            << kind;
        // One resume for each move, so the count follows the loop: 1, 2, then 3.
        EXPECT_EQ(global("resumes"), moves);
    }
}

TEST_F(ScriptHomeTest, TheSampleTutorialWalksTheMainCampsFirstUpgradeToTheTaskLine) {
    enter({item(1, eBuildingMainCamp, 2, eBuildingStatus_normal),
           item(40, eBuildingBarracks, 1, eBuildingStatus_normal)});
    Scene::registerDialog(kHomeBuildingInfoDialog,
                          []() -> Dialog* { return HomeBuildingInfoDialog_new::create(); });
    UserManager::getInstance()->setGuideStep(2);
    // The script draws its highlight on this overlay, so it must be on the home screen before the
    // tutorial starts.
    TeachManager::getInstance()->addTeachLayerToScene(home);
    TeachLayer* overlay = TeachManager::getInstance()->getTeachLayer();
    // Makes the bare name teach.lua resolve to the packaged script folder.
    engine::FileUtils::getInstance()->addSearchPath("1024_768/script/");
    ASSERT_TRUE(ScriptManager::getInstance()->loadScriptFile("teach.lua"));
    ScriptManager::getInstance()->runTeachStep();
    ASSERT_TRUE(settle());
    // The main camp is highlighted; the map cannot be dragged meanwhile.
    engine::Rect camp;
    ASSERT_TRUE(BuildingsManager::getInstance()->getBuildingRect(eBuildingMainCamp, camp));
    ASSERT_TRUE(overlay->getRectNode()->isVisible());
    EXPECT_FALSE(map()->getScrollView()->isTouchEnabled());
    const engine::Vec2 tapAt(camp.getMidX(), camp.getMidY());
    EXPECT_TRUE(overlay->getTouchRect().containsPoint(tapAt));
    driver->tap(tapAt);
    ASSERT_TRUE(stepUntil([&] { return curDialog() == kHomeBuildingInfoDialog; }));
    auto* dialog = dynamic_cast<HomeBuildingInfoDialog_new*>(home->getCurDialog());
    ASSERT_NE(dialog, nullptr);
    // Once the dialog is up, its upgrade button is the target; then the build button of the
    // upgrade view.
    auto highlighted = [&](int button) {
        // Starts empty and is filled by the dialog. The width check keeps an empty rectangle from
        // counting as a match.
        engine::Rect r;
        dialog->getButtonRect(button, r);
        return overlay->getRectNode()->isVisible() && r.size.width > 0 &&
               overlay->getTouchRect().origin == r.origin;
    };
    // The highlight moves to the button some frames after the dialog opens, so the test polls for
    // it before tapping.
    ASSERT_TRUE(stepUntil([&] { return highlighted(1); }));
    driver->tap(engine::Vec2(overlay->getTouchRect().getMidX(), overlay->getTouchRect().getMidY()));
    ASSERT_TRUE(stepUntil([&] { return highlighted(0); }));
    driver->tap(engine::Vec2(overlay->getTouchRect().getMidX(), overlay->getTouchRect().getMidY()));
    // The upgrade is answered: the dialog closes and the task line takes a tap anywhere.
    EventManager::getInstance()->onEvent(EVENT_TYPE_REQ_BUILD_UPDATE);
    ASSERT_TRUE(stepUntil([&] { return curDialog().empty() && overlay->isTapAnywhere(); }));
    EXPECT_FALSE(overlay->getHand()->isVisible());
    // A corner point well away from the task line proves that any spot answers.
    driver->tap(engine::Vec2(5, 5));
    EXPECT_EQ(UserManager::getInstance()->getGuideStep(), 8);
    // Dragging was locked while the camp was highlighted and has to be given back when the
    // tutorial ends, or the player could no longer move the map.
    EXPECT_TRUE(map()->getScrollView()->isTouchEnabled());
}

}  // namespace
