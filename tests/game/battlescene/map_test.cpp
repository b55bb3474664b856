// The battle map layer: the background's four picture layers, the veil, the drag scroll with its
// limits and the tutorial's direction lock, and the scripted move.

#include <fmt/format.h>

#include "BattleSceneFixture.h"
#include "Logic/Battle/BattleObj.h"
#include "Logic/Battle/BattleRandom.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LayerColor.h"

namespace battlescene {
namespace {

// Enters real battles on the packaged sample data and checks the map layer that the entered scene
// leaves in the BattleScene and BattleMapManager statics. Line-ups, and whatever random source,
// boss record or seam a test needs, go in before enterBattle, because building the scene already
// uses them. Later checks drive the map by touches, by MoveTo or by plain frames, and read back
// its position, the counted events or a text of the units. In these tests the map's x runs from 0
// at the left end down to the negative rightEnd.
struct BackgroundCase {
    uint32_t draw;
    const char* folder;
    bool joinedNearLayer;
};

// Runs once for each BackgroundCase, with a fresh fixture and battle each time.
class BackgroundTest : public BattleSceneTest, public ::testing::WithParamInterface<BackgroundCase> {};

TEST_P(BackgroundTest, BuildsTheFourLayersOfTheDrawnRowWithTheirRatiosAndWidths) {
    const BackgroundCase c = GetParam();
    // Has to come before enterBattle, since the background is drawn while the scene is built. The
    // value is copied into the lambda, so the source does not depend on this function's locals.
    BattleRandom::setSource([d = c.draw] { return d; });
    fillLineUps();
    ASSERT_NE(enterBattle(ePvpBattleType), nullptr);
    BattleMapLayer* map = BattleScene::_pBattleMapLayer;
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getBackgroundId(), static_cast<int>(c.draw));
    engine::ParallaxNode* scene = map->getSceneMap();
    ASSERT_NE(scene, nullptr);
    BattleMapManager* mm = BattleMapManager::getInstance();
    EXPECT_EQ(mm->getBattleSceneMap(), scene);

    struct Layer {
        int type;
        const char* picture;
        int z;
        float ratio;
        float offsetY;  // the row's "...PosY"
    };
    // The order from far to near shows in both z and ratio. With the map at x = -100, a ratio of
    // 0.3 shifts the far picture 30 points, 1.0 keeps the ground in step with the map, and 2.0
    // carries the nearest picture 200.
    const Layer layers[] = {{eBMapLayerVision, "vision", -1, 0.3f, 360},
                            {eBMapLayerMiddle, "middle", 1, 0.6f, 240},
                            {eBMapLayerBattle, "ground", 2, 1.0f, 100},
                            {eBMapLayerShort, "short_a", 3, 2.0f, 0}};
    for (const Layer& l : layers) {
        auto* sprite = dynamic_cast<engine::Sprite*>(mm->getLayer(l.type));
        ASSERT_NE(sprite, nullptr) << l.picture;
        EXPECT_EQ(sprite->getDisplayFrameName(), std::string(c.folder) + "/" + l.picture + ".png");
        EXPECT_EQ(sprite->getParent(), scene);
        EXPECT_EQ(sprite->getZOrder(), l.z) << l.picture;
        EXPECT_FLOAT_EQ(scene->getRatio(sprite).x, l.ratio) << l.picture;
        EXPECT_EQ(scene->getOffset(sprite), engine::Vec2(0, l.offsetY)) << l.picture;
        EXPECT_TRUE(sprite->isAliased());
        EXPECT_EQ(sprite->getAnchorPoint(), engine::Vec2(0, 0));
    }
    auto* ground = mm->getLayer(eBMapLayerBattle);
    EXPECT_EQ(map->getBattleLayer(), ground);
    EXPECT_FLOAT_EQ(mm->getLayerWidth(eBMapLayerBattle), ground->getContentSize().width);
    auto* nearLayer = mm->getLayer(eBMapLayerShort);
    float nearWidth = nearLayer->getContentSize().width;
    // Two of the rows build the near layer from two pictures, the second hung on the first as its
    // only child. It starts one point inside the first, so no gap opens at the joint. The recorded
    // width is the plain sum: pictures of 1000 and 500 would put the second at 999 and record
    // 1500.
    if (c.joinedNearLayer) {
        ASSERT_EQ(nearLayer->getChildren().size(), 1u);
        engine::Node* second = nearLayer->getChildren().front();
        EXPECT_FLOAT_EQ(second->getPositionX(), nearWidth - 1);
        nearWidth += second->getContentSize().width;
    } else {
        EXPECT_TRUE(nearLayer->getChildren().empty());
    }
    EXPECT_FLOAT_EQ(mm->getLayerWidth(eBMapLayerShort), nearWidth);

    // The veil over the whole battlefield, clear until a big skill.
    ASSERT_NE(map->dimLayer, nullptr);
    // As a child of the ground the veil scrolls with the battlefield, so it needs the ground's
    // full width and not just the screen's.
    EXPECT_EQ(map->dimLayer->getParent(), ground);
    EXPECT_EQ(map->dimLayer->getZOrder(), kMapDimZOrder);
    EXPECT_EQ(map->dimLayer->getOpacity(), 0);
    EXPECT_FLOAT_EQ(map->dimLayer->getContentSize().width, ground->getContentSize().width);
    EXPECT_FLOAT_EQ(map->dimLayer->getContentSize().height, VisibleRect::getVisibleRect().size.height * 1.3f);
    // The units stand on the battlefield.
    EXPECT_EQ(BBuildingsManager::getInstance()->getCamp(eBattleGroupOur)->getParent(), ground);
    EXPECT_EQ(BHerosManager::getInstance()->getHeroByIndex(eBattleGroupEnemy, 0)->getParent(), ground);
}

// The draw is an index into the rows, not the number in the folder's name: draw 1 gives
// battleMap3. The folder also names the test instance, which works because gtest wants unique
// names of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, BackgroundTest,
                         ::testing::Values(BackgroundCase{0, "battleMap1", true},
                                           BackgroundCase{1, "battleMap3", false},
                                           BackgroundCase{2, "battleMap4", true}),
                         [](const auto& info) { return std::string(info.param.folder); });

TEST_F(BattleSceneTest, ABackgroundIdWithoutARowOrSheetFallsBackToTheFirst) {
    fillLineUps(true);
    // Overwrites the sample boss's background after fillLineUps has set the boss and before the
    // scene reads it.
    BBossManager::getInstance()->getBossInfo()->map = 7;
    ASSERT_NE(enterBattle(eWorldBossBattleType), nullptr);
    EXPECT_EQ(BattleScene::_pBattleMapLayer->getBackgroundId(), 0);
    EXPECT_EQ(BattleScene::_pBattleMapLayer->getBattleLayer()->getDisplayFrameName(),
              "battleMap1/ground.png");
}

TEST_F(BattleSceneTest, AWorldBossFightsOnItsOwnBackgroundAfterAPanToTheRightEndAndBack) {
    fillLineUps(true);
    std::vector<std::string> steps;
    BattleSceneSeams::Units units;
    units.bossRoar = [&] { steps.push_back("roar"); };
    BattleSceneSeams::setUnits(units);
    // Starts from the hooks already installed, because setHud is given a whole Hud: a blank one
    // would drop the fixture's create and isSkillPresenting.
    BattleSceneSeams::Hud hud = BattleSceneSeams::hud();
    hud.initReadyGoInfo = [&] { steps.push_back("ready go"); };
    BattleSceneSeams::setHud(hud);
    ASSERT_NE(enterBattle(eWorldBossBattleType), nullptr);
    BattleMapLayer* map = BattleScene::_pBattleMapLayer;
    EXPECT_EQ(map->getBackgroundId(), BBossManager::getInstance()->getBossInfo()->map);
    const float rightEnd = VisibleRect::getVisibleRect().size.width -
                           BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
    // The roar belongs to the right end and "ready go" to the return. By 2.05 seconds only the
    // first has happened, and 3.1 seconds later both have, with the map back at 0.
    driver->advance(2.05);
    EXPECT_EQ(steps, std::vector<std::string>{"roar"});
    EXPECT_NEAR(map->getSceneMap()->getPositionX(), rightEnd, 1);
    driver->advance(3.1);
    EXPECT_EQ(steps, (std::vector<std::string>{"roar", "ready go"}));
    EXPECT_NEAR(map->getSceneMap()->getPositionX(), 0, 1);
}

// A PvP battle on a widened field, with touches still off: a test that drags calls readyGo first,
// while scripted moves run without it.
class MapScrollTest : public BattleSceneTest {
  protected:
    void SetUp() override {
        BattleSceneTest::SetUp();
        fillLineUps();
        ASSERT_NE(enterBattle(ePvpBattleType), nullptr);
        map = BattleScene::_pBattleMapLayer;
        ASSERT_NE(map, nullptr);
        // The sample art is one screen wide; a real battlefield is wider than the screen.
        BattleMapManager::getInstance()->setLayerWidth(eBMapLayerBattle, 3000);
        // The lowest x allowed, where the field's right edge meets the screen's. A screen 1000
        // points wide would give 1000 - 3000 = -2000.
        rightEnd = VisibleRect::getVisibleRect().size.width -
                   BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
        // Drops whatever was recorded while the battle was being entered, so the counts cover the
        // test's own actions.
        events.events.clear();
    }
    // What the HUD does when "ReadyGo" ends.
    void readyGo() { map->setTouchEnabled(true); }
    // One whole gesture with a single move, so dx reaches the map in one piece. Each call is a new
    // press from the same point, and anything that adds up over several calls is kept by the map.
    void dragBy(float dx) {
        driver->press(engine::Vec2(500, 300));
        driver->move(engine::Vec2(500 + dx, 300));
        driver->release();
    }
    float x() const { return map->getSceneMap()->getPositionX(); }
    void placeAt(float px) {
        map->getSceneMap()->setPosition(engine::Vec2(px, map->getSceneMap()->getPositionY()));
    }

    BattleMapLayer* map = nullptr;
    float rightEnd = 0;
};

TEST_F(MapScrollTest, DragsScrollWithinTheBattlefieldOnlyBetweenReadyGoAndTheResult) {
    dragBy(-300);
    EXPECT_FLOAT_EQ(x(), 0) << "before ReadyGo";
    readyGo();
    struct Drag {
        float from, dx, to;
    };
    // The last three rows overshoot and are held: -100 + 250 would be 150 but stops at 0, and 10
    // points short of the right end a drag of -50 covers just those 10.
    const Drag drags[] = {{0, -300, -300},
                          {-300, 200, -100},
                          {-100, 250, 0},
                          {-200, -1e5f, rightEnd},
                          {rightEnd + 10, -50, rightEnd}};
    for (const Drag& d : drags) {
        placeAt(d.from);
        dragBy(d.dx);
        EXPECT_FLOAT_EQ(x(), d.to) << d.from << " by " << d.dx;
    }
    map->setMapScrollEnable(false);
    placeAt(-300);
    dragBy(-100);
    EXPECT_FLOAT_EQ(x(), -300) << "scrolling disabled";
    // Switched on again so that the last drag can be refused only because of the result.
    map->setMapScrollEnable(true);
    runOutTheClock();
    driver->step(3);
    ASSERT_NE(BattleEngine::getInstance()->getBattleResult(), eBattleResultNone);
    dragBy(-100);
    EXPECT_FLOAT_EQ(x(), -300) << "after the result";
}

// A lock of 0 takes rightward drags, 1 leftward ones, and -1 means no lock.
TEST_F(MapScrollTest, TheDirectionLockTakesOnlyItsWayAndRaisesItsEventOncePastTheDistance) {
    readyGo();
    placeAt(-1000);
    map->dragDirectionLock = 0;
    dragBy(-60);
    EXPECT_FLOAT_EQ(x(), -1000) << "leftward drags do not move a right lock";
    dragBy(50);
    EXPECT_FLOAT_EQ(x(), -950);
    EXPECT_EQ(events.count(EVENT_TYPE_TOUCH_MOVE_RIGHT), 0);
    // The distance adds up across separate drags: 50 raised nothing, 50 + 31 = 81 does. The
    // refused -60 is not taken off the sum, and raising the event frees the lock.
    dragBy(31);
    EXPECT_FLOAT_EQ(x(), -919);
    EXPECT_EQ(events.count(EVENT_TYPE_TOUCH_MOVE_RIGHT), 1);
    EXPECT_EQ(map->dragDirectionLock, -1);
    dragBy(-40);
    EXPECT_FLOAT_EQ(x(), -959) << "free again";
    EXPECT_EQ(events.count(EVENT_TYPE_TOUCH_MOVE_RIGHT), 1);

    // Set directly, without the script call that zeroes dragDistance. The 81 points from before
    // must not carry over, or 81 + 100 would pass the distance one drag too early.
    map->dragDirectionLock = 1;
    dragBy(100);
    EXPECT_FLOAT_EQ(x(), -959);
    dragBy(-100);
    EXPECT_EQ(events.count(EVENT_TYPE_TOUCH_MOVE_LEFT), 0) << "100 points are not past the distance";
    dragBy(-1);
    EXPECT_EQ(events.count(EVENT_TYPE_TOUCH_MOVE_LEFT), 1);
}

TEST_F(MapScrollTest, TheScriptedMoveStepsEighteenPointsAFrameToItsHeldTargetAndEndsOnce) {
    struct Move {
        int asked;
        float target;
    };
    // Each move starts where the previous one ended. The second and third ask for places outside
    // the field and are held to its left and right ends.
    const Move moves[] = {{-500, -500}, {300, 0}, {-1000000, rightEnd}};
    for (const Move& m : moves) {
        events.events.clear();
        map->MoveTo(m.asked);
        EXPECT_EQ(map->getMoveTarget(), static_cast<int>(m.target)) << m.asked;
        const float start = x();
        driver->step();
        // A map already standing at its target has no full step to measure.
        if (start != m.target) {
            EXPECT_FLOAT_EQ(std::abs(x() - start), 18) << m.asked;
        }
        ASSERT_TRUE(driver->stepUntil([&] { return !map->isMoving(); }, 2000));
        EXPECT_EQ(static_cast<int>(x()), static_cast<int>(m.target));
        // Extra frames after the stop, so that an end event raised again on a later frame would
        // show in the count.
        driver->step(5);
        EXPECT_EQ(events.count(EVENT_TYPE_MAP_MOVE_END), 1) << m.asked;
    }
}

TEST_F(MapScrollTest, AScriptedMoveWaitsOutABigSkillsCutIn) {
    map->MoveTo(-200);
    driver->step(2);
    presenting = true;
    const float held = x();
    // Twenty frames at 18 points would cover 360, more than the whole way to -200, so a move that
    // ignored the cut-in would have finished by now.
    driver->step(20);
    EXPECT_FLOAT_EQ(x(), held);
    EXPECT_TRUE(map->isMoving());
    presenting = false;
    ASSERT_TRUE(driver->stepUntil([&] { return !map->isMoving(); }, 100));
    // The target is no multiple of 18: eleven steps reach -198, and the last is shortened to land
    // exactly on -200.
    EXPECT_FLOAT_EQ(x(), -200);
    EXPECT_EQ(events.count(EVENT_TYPE_MAP_MOVE_END), 1);
}

// What a frame of the battle shows: every unit on the battle layer in child order, with its
// drawing order, position, hit points and state.
std::string battleFrame() {
    std::string out;
    engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    if (!layer) return out;
    // Children that are not units, such as the veil, are skipped. fmt prints a float with enough
    // digits to tell it from its neighbours, so even a tiny drift in position makes two frames
    // differ.
    for (engine::Node* n : layer->getChildren()) {
        auto* u = dynamic_cast<BattleObj*>(n);
        if (!u) continue;
        out += fmt::format("{}:{}@{},{} hp{} s{} v{};", static_cast<int>(u->getBattleGroupType()),
                           n->getZOrder(), n->getPositionX(), n->getPositionY(), u->getBloodValue(),
                           u->getCurStateId(), n->isVisible());
    }
    return out;
}

// The battle's draws start from its seed whatever was drawn before it: the background, every
// soldier's lane and the fight that follows are the same frame for frame.
TEST_F(BattleSceneTest, TheSameSeedBuildsAndPlaysTheSameBattleWhateverWasDrawnBefore) {
    std::vector<std::vector<std::string>> runs;
    for (int earlierDraws : {0, 7}) {
        SCOPED_TRACE(earlierDraws);
        // Moves the generator on before the second run. If seeding did not restart it, that run
        // would pick other values from the first draw on.
        for (int i = 0; i < earlierDraws; ++i) BattleRandom::draw(1000);
        fillLineUps();
        // Must precede enterBattle, because the background and the soldiers' lanes are drawn
        // during the build.
        BattleEngine::getInstance()->setRandomSeed(4242);
        ASSERT_NE(enterBattle(ePvpBattleType), nullptr);
        BattleEngine* e = BattleEngine::getInstance();
        e->setAutoBattle(true);
        e->initBattleTime();
        e->startBattleTime();
        BHerosManager::getInstance()->bothOurAndEnemyHerosStartGo();
        // Taken before the first step, so entry 0 shows the units as built and the 600 stepped
        // frames follow it.
        std::vector<std::string> frames{battleFrame()};
        for (int f = 0; f < 600; ++f) {
            driver->step();
            frames.push_back(battleFrame());
        }
        runs.push_back(std::move(frames));
        // Replacing the scene ends the battle and releases its singletons. The second run must
        // build its own, which is why the line-ups are filled inside the loop.
        driver->run(StubLoginScene::create(false));
        driver->step(2);
        ASSERT_FALSE(BattleEngine::exists());
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(runs[0].front(), runs[1].front()) << "the lanes";
    // Stops at the first frame that differs, since the frames after it would mostly repeat the
    // same divergence.
    for (std::size_t f = 0; f < runs[0].size(); ++f) ASSERT_EQ(runs[0][f], runs[1][f]) << "frame " << f;
}

}  // namespace
}  // namespace battlescene
