/*
 * Tests the view layer's resource helpers: loading numbered animation sheets, the visible area of
 * the screen, keeping a scene alive across a switch, and the grey shader. Each test has its own
 * Driver, which starts the engine and whose step() also drains the autorelease pool. The helpers
 * keep their state in singletons, so the fixtures reset them around each test and the scene tests
 * end with a purge. Results are read from the engine's caches, from weak references and from the
 * captured log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/CCColorUtil.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ShaderCache.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"

namespace {

using engine::testing::Driver;

class AniResTest : public ::testing::Test {
  protected:
    // The reset comes first so that the log level and the search path set after it stay in force.
    // The tests look for load messages in the log and for sheets in the fixture folder.
    void SetUp() override {
        ResetRegistry::resetAll();
        LogHelper::getInstance()->setLevel(0);
        engine::FileUtils::getInstance()->setSearchPaths({GAME_FIXTURES_DIR "/res/"});
    }
    void TearDown() override { ResetRegistry::resetAll(); }

    Driver driver;
};

TEST_F(AniResTest, SheetsAreTakenUpToTheFirstGap) {
    // The Gap folder holds sheets 0, 1 and 3.
    engine::LogCapture log;
    // The result is the number of sheets loaded. Numbers 0 and 1 are found, 2 is missing and ends
    // the search, so sheet 3 is not reached though it exists.
    EXPECT_EQ(ResHelper::getInstance()->loadAniResByName("Gap"), 2);

    auto* armatures = engine::ArmatureDataManager::getInstance();
    EXPECT_EQ(armatures->getRegisteredSheets(),
              (std::vector<std::string>{"1024_768/ani/Gap/Gap0.plist", "1024_768/ani/Gap/Gap1.plist"}));
    EXPECT_TRUE(armatures->hasArmature("Gap"));
    auto* frames = engine::SpriteFrameCache::getInstance();
    EXPECT_NE(frames->getSpriteFrameByName("Gap/part0.png"), nullptr);
    EXPECT_NE(frames->getSpriteFrameByName("Gap/part1.png"), nullptr);
    // A frame of sheet 3 would be here if loading had skipped over the gap.
    EXPECT_EQ(frames->getSpriteFrameByName("Gap/part3.png"), nullptr);
    EXPECT_TRUE(log.contains("OK @ [Res] --- AniRes Gap load success!"));

    // Removal has to undo all the registrations of the load: the armature, the list of sheets and
    // the sprite frames.
    ResHelper::getInstance()->removeAniResByName("Gap");
    EXPECT_FALSE(armatures->hasArmature("Gap"));
    EXPECT_TRUE(armatures->getRegisteredSheets().empty());
    EXPECT_EQ(frames->getSpriteFrameByName("Gap/part0.png"), nullptr);
}

TEST_F(AniResTest, MissingAnimationRegistersNothingAndSaysSo) {
    engine::LogCapture log;
    // Without a sheet 0 the count is 0, and creating the armature below gives null instead of an
    // empty figure.
    EXPECT_EQ(ResHelper::getInstance()->loadAniResByName("Nowhere"), 0);
    EXPECT_TRUE(engine::ArmatureDataManager::getInstance()->getRegisteredSheets().empty());
    EXPECT_TRUE(log.contains("FAILED @ [Res] --- AniRes Nowhere is not exist!"));
    EXPECT_EQ(engine::Armature::create("Nowhere"), nullptr);
}

TEST(VisibleRectTest, FollowsTheVisibleAreaOfTheFixedHeightDesign) {
    // The height is fixed at 768 and the width follows the frame's shape: 1920 * 768 / 1080 =
    // 1365.333, with the centre at half of it. A frame of 1024 by 768 needs no scaling.
    struct Case {
        float frameWidth, frameHeight;
        float width, centerX, rightX;
    };
    // The second case also shows that a new screen is never served an old reading.
    const std::vector<Case> cases = {
        {1920, 1080, 1365.333f, 682.667f, 1365.333f},
        {1024, 768, 1024, 512, 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        Driver driver(c.frameWidth, c.frameHeight);
        EXPECT_NEAR(VisibleRect::width(), c.width, 0.01);
        EXPECT_NEAR(VisibleRect::height(), 768, 0.01);
        EXPECT_NEAR(VisibleRect::center().x, c.centerX, 0.01);
        EXPECT_NEAR(VisibleRect::center().y, 384, 0.01);
        EXPECT_NEAR(VisibleRect::rightTop().x, c.rightX, 0.01);
        EXPECT_NEAR(VisibleRect::rightTop().y, 768, 0.01);
        EXPECT_NEAR(VisibleRect::left().y, 384, 0.01);
        EXPECT_NEAR(VisibleRect::bottom().x, c.centerX, 0.01);
        EXPECT_NEAR(VisibleRect::getVisibleRect().origin.x, VisibleRect::leftBottom().x, 0.01);
    }
}

TEST(ResAsyncManagerTest, KeepsOneSceneAliveUntilTheSwitchTakesIt) {
    Driver driver;
    auto* manager = ResAsyncManager::getInstance();
    // A weak reference does not keep the scene alive; it turns false once the scene is gone, which
    // is how the test sees a release.
    engine::WeakRef<engine::SceneNode> first = engine::SceneNode::create();

    manager->loadSceneTemporary(first.get());
    driver.step();  // drains the pool: only the manager holds it now
    ASSERT_TRUE(first);
    EXPECT_EQ(manager->getKeptScene<engine::SceneNode>(), first.get());

    // Keeping another lets go of the first.
    engine::WeakRef<engine::SceneNode> second = engine::SceneNode::create();
    manager->loadSceneTemporary(second.get());
    driver.step();
    // Nothing but the manager held the first scene, so replacing it destroys it at once.
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(manager->getKeptSceneNode(), second.get());

    manager->unloadSceneTemporary();
    EXPECT_FALSE(second);
    EXPECT_EQ(manager->getKeptSceneNode(), nullptr);

    // Purging while a scene is kept releases it as well.
    engine::WeakRef<engine::SceneNode> third = engine::SceneNode::create();
    manager->loadSceneTemporary(third.get());
    driver.step();
    // Purging takes the place of unloadSceneTemporary() here and must not leave the kept scene
    // behind.
    ResAsyncManager::purgeResAsyncManager();
    EXPECT_FALSE(third);
}

// The scene switch reads the kept scene as the game's Scene; a bare engine scene reads as none.
TEST(ResAsyncManagerTest, KeptSceneReadsAsTheGameScene) {
    // A smallest subclass of the game's Scene. make() hands the new object to the autorelease
    // pool, so the caller does not own it and the manager has to keep it.
    struct KeptScene : Scene {
        static KeptScene* make() {
            auto* scene = new KeptScene();
            scene->init("KeptScene");
            scene->autorelease();
            return scene;
        }
    };
    Driver driver;
    auto* manager = ResAsyncManager::getInstance();
    KeptScene* game = KeptScene::make();
    manager->loadSceneTemporary(game);
    EXPECT_EQ(manager->getKeptScene(), game);

    manager->loadSceneTemporary(engine::SceneNode::create());
    // Null here means only that the kept scene is not a game Scene. hasKeptScene() still answers
    // true, so the two must not be used for each other.
    EXPECT_EQ(manager->getKeptScene(), nullptr);
    EXPECT_TRUE(manager->hasKeptScene());
    ResAsyncManager::purgeResAsyncManager();
}

class GrayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        // The default programs are loaded into the cache after the reset and before the sprite is
        // made, so the sprite starts on a working shader.
        engine::ShaderCache::getInstance()->loadDefaultShaders();
        sprite = engine::Sprite::create();
    }
    void TearDown() override { ResetRegistry::resetAll(); }

    // Checks the sprite's key and the program behind it, so a right key on an unlinked or wrong
    // program still fails.
    void expectGray() {
        EXPECT_EQ(sprite->getShaderProgramKey(), "ShaderPositionTextureGray");
        engine::GLProgram* program = sprite->getShaderProgram();
        ASSERT_NE(program, nullptr);
        EXPECT_TRUE(program->isLinked());
        // These are the usual luma weights. They add up to 1, so white stays white, while pure red
        // becomes a grey of 0.299.
        EXPECT_NE(program->getFragmentSource().find("dot(color.rgb, vec3(0.299, 0.587, 0.114))"),
                  std::string::npos);
        // The attribute slots are part of the check because vertex data is bound by slot number; a
        // program linked with other slots would read the wrong data.
        EXPECT_EQ(program->getAttributes(),
                  (std::map<std::string, int>{{"a_position", 0}, {"a_color", 1}, {"a_texCoord", 2}}));
    }

    Driver driver;
    // Holds its own reference, as a newly created sprite would otherwise go with the pool. Being
    // declared after the driver, it is destroyed before it.
    engine::RefPtr<engine::Sprite> sprite;
};

TEST_F(GrayTest, GreyAndBackAgain) {
    CCColorUtil::registerGrayShader();
    CCColorUtil::addGray(sprite.get());
    expectGray();

    CCColorUtil::removeGray(sprite.get());
    EXPECT_EQ(sprite->getShaderProgramKey(), "ShaderPositionTextureColor");
    EXPECT_TRUE(sprite->getShaderProgram()->isLinked());
}

TEST_F(GrayTest, GreySpriteStaysGreyAfterTheContextIsRecreated) {
    // Registered at start-up, or lazily by the first addGray: both must survive a reload.
    for (bool registeredAtStart : {true, false}) {
        SCOPED_TRACE(registeredAtStart);
        // A new cache for each round, so the second one really starts without the grey program the
        // first had registered.
        engine::ShaderCache::destroyInstance();
        engine::ShaderCache::getInstance()->loadDefaultShaders();
        if (registeredAtStart) CCColorUtil::registerGrayShader();
        CCColorUtil::addGray(sprite.get());
        // The GL id is noted before the reload, since a program rebuilt in the new context is
        // expected to have another one.
        unsigned before = sprite->getShaderProgram()->getProgram();

        engine::ShaderCache::getInstance()->reloadDefaultShaders();
        expectGray();
        EXPECT_NE(sprite->getShaderProgram()->getProgram(), before) << "not rebuilt after the reload";
        // The sprite must use the very program the cache now holds, not a leftover copy with the
        // same source.
        EXPECT_EQ(sprite->getShaderProgram(),
                  engine::ShaderCache::getInstance()->programForKey("ShaderPositionTextureGray"));
    }
}

// Hook ids are numbered per cache: a cache made anew (as after a restart of the view layer) must
// not lose someone else's hook to the id the grey program had in the old one.
TEST_F(GrayTest, NewCacheKeepsTheOtherReloadHooks) {
    CCColorUtil::registerGrayShader();
    engine::ShaderCache::destroyInstance();
    engine::ShaderCache* cache = engine::ShaderCache::getInstance();
    int otherRuns = 0;
    // Added before the default shaders are loaded, and that first load already runs the hook once.
    // The count after the reload below is therefore 2, not 1.
    cache->addReloadHook([&] { ++otherRuns; });
    cache->loadDefaultShaders();
    ASSERT_EQ(otherRuns, 1);

    // The grey program has to register itself anew in this cache without removing the hook that
    // may carry the id it had before.
    CCColorUtil::addGray(sprite.get());
    cache->reloadDefaultShaders();
    EXPECT_EQ(otherRuns, 2);
    expectGray();
}

TEST_F(GrayTest, PendingGlErrorIsLogged) {
    engine::LogCapture log;
    // An error left by earlier GL work is waiting when addGray runs. It has to be reported in the
    // log, and the sprite must turn grey all the same.
    engine::gl::setPendingError(0x0502);
    CCColorUtil::addGray(sprite.get());
    EXPECT_TRUE(log.contains("OpenGL error 0x0502 in "));
    expectGray();
}

}  // namespace
