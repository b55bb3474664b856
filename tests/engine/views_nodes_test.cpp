/*
 * Checks sprites and their frame, texture and shader caches, menus, progress bars, parallax,
 * sliders, clipping and audio against the state they expose or the calls they record. Each test
 * starts with an atlas of four frames loaded, and most sprites are made from its frame names.
 * Objects made here are autoreleased and the pool drains as the driver steps, so whatever a test
 * still uses afterwards must be in the scene or held by a RefPtr. Taps reach menu items through
 * the scene, and actions progress as the driver advances its clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/ParallaxNode.h"
#include "engine/ProgressTimer.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/testing/ViewProbes.h"
#include "views_support.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;
using views_test::ViewsTest;

class NodesTest : public ViewsTest {
  protected:
    // Runs the base set-up first, then loads the atlas. A fatal failure in SetUp makes GoogleTest
    // skip the test body, so no test goes on with frames missing.
    void SetUp() override {
        ViewsTest::SetUp();
        ASSERT_EQ(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("atlas/ui.plist"), 4);
    }
};

TEST_F(NodesTest, SpriteFramesComeAndGoWithTheirAtlas) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    engine::SpriteFrame* bar = cache->spriteFrameByName("bar/bar_032.png");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isRotated());
    // The frame is stored rotated, yet its rect gives the upright size; 120 x 16 is the trimmed
    // image and 124 x 18 the size before trimming.
    EXPECT_EQ(bar->getRect(), Rect(60, 0, 120, 16));
    EXPECT_EQ(bar->getOriginalSize(), Size(124, 18));
    EXPECT_EQ(bar->getTexture()->getContentSize(), Size(256, 128));  // no image file: the atlas's size
    EXPECT_EQ(cache->spriteFrameByName("missing.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);

    Sprite* held = Sprite::createWithSpriteFrameName("button/ok_normal.png");
    // The sprite is in no scene, so without this reference the drain would free it. The drain
    // comes before the purge because references still pending in the pool could make unused frames
    // look used.
    engine::RefPtr<Sprite> keep(held);
    engine::AutoreleasePool::current().drain();
    cache->removeUnusedSpriteFrames();
    EXPECT_EQ(cache->frameCount(), 1u);  // only the frame a sprite still shows
    // Loading the atlas again brings back what the purge took and leaves the frame in use alone.
    engine::SpriteFrame* shown = cache->spriteFrameByName("button/ok_normal.png");
    EXPECT_EQ(cache->addSpriteFramesWithFile("atlas/ui.plist"), 4);
    EXPECT_EQ(cache->frameCount(), 4u);
    EXPECT_EQ(cache->spriteFrameByName("button/ok_normal.png"), shown);
    cache->removeSpriteFramesFromFile("atlas/ui.plist");
    EXPECT_EQ(cache->frameCount(), 0u);
    EXPECT_EQ(held->getDisplayFrameName(), "button/ok_normal.png");  // the sprite keeps its frame

    // Two atlases give one name: unloading either leaves the name to the other.
    cache->addSpriteFramesWithFile("atlas/ui.plist");
    cache->addSpriteFramesWithFile("atlas/shared.plist");
    cache->removeSpriteFramesFromFile("atlas/ui.plist");
    ASSERT_NE(cache->spriteFrameByName("frame/frame_042.png"), nullptr);
    EXPECT_EQ(cache->spriteFrameByName("frame/frame_042.png")->getOriginalSize(), Size(64, 48));
    EXPECT_EQ(cache->spriteFrameByName("bar/bar_032.png"), nullptr);
    cache->removeSpriteFramesFromFile("atlas/shared.plist");
    EXPECT_EQ(cache->frameCount(), 0u);

    engine::LogCapture logs;
    EXPECT_EQ(cache->addSpriteFramesWithFile("atlas/broken.plist"), 0);
    EXPECT_EQ(cache->addSpriteFramesWithFile("atlas/none.plist"), 0);
    EXPECT_TRUE(logs.contains("atlas/broken.plist"));
    EXPECT_TRUE(logs.contains("atlas/none.plist"));
}

TEST_F(NodesTest, SpriteFrameChangesFlipsAndShaderKey) {
    Sprite* s = Sprite::createWithSpriteFrameName("button/ok_normal.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(100, 40));
    EXPECT_TRUE(s->setSpriteFrame("frame/frame_042.png"));
    EXPECT_EQ(engine::testing::spriteFrameName(s), "frame/frame_042.png");
    EXPECT_EQ(s->getContentSize(), Size(60, 60));
    // A name that isn't in the cache changes nothing: the call returns false and the old frame
    // stays.
    EXPECT_FALSE(s->setSpriteFrame("missing.png"));
    EXPECT_EQ(engine::testing::spriteFrameName(s), "frame/frame_042.png");
    s->setFlipX(true);
    s->setAliasTexParameters();
    EXPECT_TRUE(s->isFlipX());
    EXPECT_TRUE(s->isAliased());
    s->setTextureRect(Rect(0, 0, 10, 5));
    EXPECT_EQ(s->getContentSize(), Size(10, 5));
    EXPECT_EQ(s->getShaderProgramKey(), engine::kShaderPositionTextureColor);
    EXPECT_EQ(Sprite::create("no/such/file.png"), nullptr);
    Sprite* empty = Sprite::create();
    EXPECT_EQ(empty->getContentSize(), Size(0, 0));
    EXPECT_EQ(empty->getDisplayFrameName(), "");
}

TEST_F(NodesTest, GreyProgramRegisteredByAHookSurvivesAContextReload) {
    auto* shaders = engine::ShaderCache::getInstance();
    // The first run creates the grey program; after a reload it finds the old object under its key
    // and builds it anew in place, so sprites that point to it keep working. The attribute must be
    // bound before link, since GL applies bindings at link time, and uniform locations can be
    // looked up only after it.
    auto buildGrey = [shaders] {
        engine::GLProgram* p = shaders->programForKey("ShaderPositionTextureGray");
        if (!p) {
            p = engine::GLProgram::create(engine::standardPositionTextureColorVertexSource(),
                                          "grey fragment");
            shaders->addProgram(p, "ShaderPositionTextureGray");
        } else {
            p->initWithSources(engine::standardPositionTextureColorVertexSource(), "grey fragment");
        }
        p->addAttribute(engine::kAttributeNamePosition, engine::kVertexAttribPosition);
        p->link();
        p->updateUniforms();
    };
    shaders->addReloadHook(buildGrey);
    // The hook runs on reloads, so the first build is done by hand.
    buildGrey();
    Sprite* s = Sprite::createWithSpriteFrameName("frame/frame_042.png");
    s->setShaderProgram(shaders->programForKey("ShaderPositionTextureGray"));
    unsigned before = s->getShaderProgram()->getProgram();

    shaders->reloadDefaultShaders();
    EXPECT_EQ(s->getShaderProgramKey(), "ShaderPositionTextureGray");
    EXPECT_TRUE(s->getShaderProgram()->isLinked());
    EXPECT_NE(s->getShaderProgram()->getProgram(), before);
    EXPECT_TRUE(shaders->programForKey(engine::kShaderPositionTextureColor)->isLinked());

    // A program nobody rebuilds is dead after the reload.
    engine::GLProgram* orphan = engine::GLProgram::create("v", "f");
    orphan->link();
    shaders->addProgram(orphan, "orphan");
    shaders->reloadDefaultShaders();
    EXPECT_FALSE(orphan->isLinked());

    // A hook removed by an earlier hook of the same reload is not run (its owner may be gone).
    std::vector<std::string> ran;
    // Declared ahead of both hooks and caught by reference, because the first hook needs the
    // second one's id, which is known only once that one is added. A reload that worked through a
    // list copied beforehand would still call the second hook.
    int second = 0;
    shaders->addReloadHook([&] {
        ran.push_back("first");
        shaders->removeReloadHook(second);
    });
    second = shaders->addReloadHook([&] { ran.push_back("second"); });
    shaders->reloadDefaultShaders();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
}

TEST_F(NodesTest, TextureCacheDumpsItsKeysToTheLog) {
    auto* textures = engine::TextureCache::getInstance();
    textures->addTexture("generated/a", Size(4, 4));
    engine::LogCapture logs;
    textures->dumpCachedTextureInfo();
    EXPECT_TRUE(logs.contains("generated/a"));
    EXPECT_TRUE(logs.contains("ui.png"));
    textures->removeTextureForKey("generated/a");
    EXPECT_EQ(textures->textureForKey("generated/a"), nullptr);
}

// Callback target for the menus. It notes calls in order, with the toggle's index at the moment of
// the call, so a flip made only after the callback would show as toggle0 first. toggle must be set
// before the first tap on that item.
struct Clicks : engine::Ref {
    std::vector<std::string> log;
    engine::MenuItemToggle* toggle = nullptr;
    void onOk(engine::Ref*) { log.push_back("ok"); }
    void onToggle(engine::Ref*) { log.push_back("toggle" + std::to_string(toggle->getSelectedIndex())); }
    // Takes away the menu that is still running this call, sender included. Writing the log
    // afterwards needs only this object, which the fixture keeps alive.
    void onRemove(engine::Ref* sender) {
        static_cast<engine::Node*>(sender)->getParent()->removeFromParent();  // the whole menu
        log.push_back("removed");
    }
};

class MenuTest : public NodesTest {
  protected:
    engine::MenuItemSprite* button(engine::SEL_MenuHandler sel, Vec2 at) {
        auto* item = engine::MenuItemSprite::create(
            Sprite::createWithSpriteFrameName("button/ok_normal.png"),
            Sprite::createWithSpriteFrameName("button/ok_pressed.png"), nullptr, clicks.get(), sel);
        item->setPosition(at);
        return item;
    }
    // With the menu at the origin, item positions are scene positions, so the tests can tap at the
    // same coordinates.
    engine::Menu* menuWith(std::vector<engine::MenuItem*> items) {
        auto* m = engine::Menu::createWithArray(items);
        m->setPosition(0, 0);
        scene->addChild(m);
        return m;
    }
    // Held here so that the callback target outlives the pool, which drains while the tests step
    // the driver.
    engine::RefPtr<Clicks> clicks{engine::makeAutoreleased<Clicks>()};
};

TEST_F(MenuTest, PressTrackingFollowsTheFingerAndOnlyAReleaseOnTheItemActivates) {
    auto* ok = button(engine::menu_fn(&Clicks::onOk), Vec2(200, 200));  // covers (150..250, 180..220)
    menuWith({ok});
    driver->press(Vec2(200, 200));
    EXPECT_TRUE(ok->isSelected());
    EXPECT_EQ(engine::testing::spriteFrameName(ok), "button/ok_pressed.png");
    driver->move(Vec2(400, 400));
    EXPECT_FALSE(ok->isSelected());
    EXPECT_EQ(engine::testing::spriteFrameName(ok), "button/ok_normal.png");
    driver->release(Vec2(400, 400));
    EXPECT_TRUE(clicks->log.empty());
    driver->press(Vec2(400, 400));  // begun outside: the menu does not take it
    driver->move(Vec2(210, 190));
    EXPECT_FALSE(ok->isSelected());
    driver->release(Vec2(210, 190));
    EXPECT_TRUE(clicks->log.empty());
    driver->press(Vec2(200, 200));
    driver->move(Vec2(400, 400));
    driver->move(Vec2(210, 190));  // coming back onto the item selects it again
    EXPECT_TRUE(ok->isSelected());
    driver->release(Vec2(210, 190));
    EXPECT_EQ(clicks->log, (std::vector<std::string>{"ok"}));
}

TEST_F(MenuTest, DisabledMenuOrItemTakesNoTouchAndTheTouchFallsThrough) {
    auto* ok = button(engine::menu_fn(&Clicks::onOk), Vec2(200, 200));
    engine::Menu* menu = menuWith({ok});
    // Counts the touches that the menu leaves. Two of the three taps arrive here, those with the
    // menu or the item disabled; the third is taken by the item.
    struct Catcher : engine::Layer {
        int hits = 0;
        bool touchBegan(engine::Touch*) override { return ++hits, true; }
    };
    auto* catcher = engine::makeAutoreleased<Catcher>();
    catcher->setTouchEnabled(true);
    scene->addChild(catcher);
    menu->setEnabled(false);
    driver->tap(Vec2(200, 200));
    menu->setEnabled(true);
    ok->setEnabled(false);
    driver->tap(Vec2(200, 200));
    ok->setEnabled(true);
    driver->tap(Vec2(200, 200));
    EXPECT_EQ(catcher->hits, 2);
    EXPECT_EQ(clicks->log, (std::vector<std::string>{"ok"}));
}

TEST_F(MenuTest, ImagesTakenOffTheItemByOtherCodeDoNotDangle) {
    auto* ok = button(engine::menu_fn(&Clicks::onOk), Vec2(200, 200));
    menuWith({ok});
    ok->removeAllChildren();
    driver->step();               // the pool drains: nothing but the item refers to the images now
    driver->tap(Vec2(200, 200));  // selection flips the images' visibility; ASan reports a freed one
    EXPECT_EQ(clicks->log, (std::vector<std::string>{"ok"}));
    // getShownImage returns null once the images have been taken off the item, though a tap still
    // activates it; setting a new normal image puts one on show again.
    EXPECT_EQ(ok->getShownImage(), nullptr);
    ok->setNormalImage(Sprite::createWithSpriteFrameName("button/ok_normal.png"));
    EXPECT_EQ(engine::testing::spriteFrameName(ok), "button/ok_normal.png");

    // One sprite for two states: replacing one state keeps it for the other.
    Sprite* both = Sprite::createWithSpriteFrameName("button/ok_normal.png");
    // The same sprite for both states is added as one child. Replacing the selected image must not
    // remove it, since the normal state still shows it.
    auto* twin = engine::MenuItemSprite::create(both, both);
    EXPECT_EQ(twin->getChildrenCount(), 1u);
    twin->setSelectedImage(Sprite::createWithSpriteFrameName("button/ok_pressed.png"));
    EXPECT_EQ(both->getParent(), twin);
    EXPECT_EQ(twin->getShownImage(), both);
}

TEST_F(MenuTest, ToggleFlipsBeforeItsCallbackAndAMenuRemovedByItsItemSurvivesTheCall) {
    auto* a =
        engine::MenuItemSprite::create(Sprite::createWithSpriteFrameName("button/ok_normal.png"), nullptr);
    auto* b =
        engine::MenuItemSprite::create(Sprite::createWithSpriteFrameName("button/ok_pressed.png"), nullptr);
    auto* toggle =
        engine::MenuItemToggle::createWithTarget(clicks.get(), engine::menu_fn(&Clicks::onToggle), a, b);
    clicks->toggle = toggle;
    toggle->setPosition(200, 200);
    auto* remover = button(engine::menu_fn(&Clicks::onRemove), Vec2(600, 200));
    menuWith({toggle, remover});
    // The toggle starts at index 0 and flips before it calls back: the first tap reports 1, the
    // second wraps to 0.
    driver->tap(Vec2(200, 200));
    driver->tap(Vec2(200, 200));
    EXPECT_EQ(clicks->log, (std::vector<std::string>{"toggle1", "toggle0"}));
    EXPECT_EQ(engine::testing::spriteFrameName(toggle->selectedItem()), "button/ok_normal.png");
    driver->tap(Vec2(600, 200));  // ASan catches a menu freed inside its own callback
    driver->step();
    EXPECT_EQ(clicks->log.back(), "removed");
    EXPECT_EQ(driver->findType<engine::Menu>(), nullptr);
}

TEST_F(NodesTest, ProgressBarFillsFromItsMidpointAndProgressFromToRunsOnTheClock) {
    auto* bar = engine::ProgressTimer::create(Sprite::createWithSpriteFrameName("bar/bar_032.png"));
    ASSERT_NE(bar, nullptr);
    // Volatile keeps the compiler from working out 0 / 0 itself; the division gives NaN at run
    // time.
    volatile float zero = 0;
    bar->setType(engine::ProgressTimerType::BAR);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(25);
    // A quarter of the 124 wide bar is 31, and the change rate leaves the height at its full 18.
    // With the midpoint at x 0 the bar fills from the left; with 1 it fills from the right and
    // starts at 124 - 31 = 93.
    EXPECT_EQ(bar->getVisibleRect(), Rect(0, 0, 31, 18));
    bar->setMidpoint(Vec2(1, 0));
    EXPECT_EQ(bar->getVisibleRect(), Rect(93, 0, 31, 18));
    bar->setPercentage(140);
    EXPECT_EQ(engine::testing::progressPercentage(bar), 100);
    bar->setPercentage(0.0f / zero);  // a share of a maximum that read as 0
    EXPECT_EQ(engine::testing::progressPercentage(bar), 0);
    EXPECT_EQ(engine::ProgressTimer::create(nullptr), nullptr);

    scene->addChild(bar);
    bar->runAction(engine::ProgressFromTo::create(0.3f, 100, 40));
    driver->advance(0.15);
    // Half of 0.3 s has passed: 100 - 60 / 2 = 70. The tolerance allows for frames that don't add
    // up to exactly 0.15 s. The second advance goes past the end, and the value must then rest at
    // 40.
    EXPECT_NEAR(bar->getPercentage(), 70, 0.5);
    driver->advance(0.2);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 40);
    bar->runAction(engine::ProgressTo::create(0.1f, 90));
    driver->advance(0.2);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 90);
}

TEST_F(NodesTest, ParallaxChildrenMoveByTheirRatio) {
    auto* map = engine::ParallaxNode::create();
    auto* far = engine::Node::create();
    auto* near = engine::Node::create();
    map->addChild(far, -1, Vec2(0.3f, 0.3f), Vec2(0, 50));
    map->addChild(near, 3, Vec2(2, 2), Vec2(0, 10));
    map->addChild(engine::Node::create(), 0, 7);  // refused: no ratio
    EXPECT_EQ(map->getChildrenCount(), 2u);
    scene->addChild(map);
    map->setPosition(-100, 0);
    auto screenX = [](engine::Node* n) { return n->convertToWorldSpace(Vec2(0, 0)).x; };
    // A child's place is the map's position times its ratio plus its offset: -100 x 0.3 = -30 and
    // -100 x 2 = -200.
    EXPECT_NEAR(screenX(far), -30, 1e-3);
    EXPECT_NEAR(screenX(near), -200, 1e-3);
    map->runAction(engine::MoveBy::create(0.1f, Vec2(-100, 0)));
    driver->advance(0.2);
    EXPECT_NEAR(screenX(near), -400, 1e-3);
    EXPECT_NEAR(far->convertToWorldSpace(Vec2(0, 0)).y, 50, 1e-3);

    // A node that already has a parent is refused and never moved by the parallax afterwards.
    auto* elsewhere = engine::Node::create();
    scene->addChild(elsewhere);
    elsewhere->setPosition(5, 5);
    map->addChild(elsewhere, 0, Vec2(2, 2), Vec2(0, 0));
    map->setPosition(-300, 0);
    // Had the parallax taken it, its x would now be -300 x 2 = -600.
    EXPECT_EQ(elsewhere->getParent(), scene);
    EXPECT_EQ(elsewhere->getPosition(), Vec2(5, 5));
}

TEST_F(NodesTest, SliderClipsItsProgressToTheValue) {
    engine::Slider* s =
        engine::Slider::create("frame/frame_042.png", "bar/bar_032.png", "button/ok_normal.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getChildrenCount(), 3u);
    s->setMinimumValue(0);
    s->setMaximumValue(1);
    s->setValue(0.25f);
    // A quarter of 120, the trimmed width of the bar's frame, not of its 124 wide original.
    EXPECT_FLOAT_EQ(s->getProgressSprite()->getContentSize().width, 30);
    // Beyond the maximum of 1, so it ends there; the NaN below falls back to the minimum, 0.
    s->setValue(7);
    EXPECT_FLOAT_EQ(s->getValue(), 1);
    volatile float zero = 0;
    s->setValue(0.0f / zero);
    EXPECT_FLOAT_EQ(s->getValue(), 0);
    // Sprites taken off by other code stay valid for the slider (ASan reports a freed one).
    scene->addChild(s);
    s->removeAllChildren();
    driver->step();
    // Updates the progress sprite, which is no child of the slider any more and lives on by the
    // slider's own reference.
    s->setValue(0.5f);
    EXPECT_FLOAT_EQ(s->getFraction(), 0.5f);
    EXPECT_EQ(engine::Slider::create("frame/frame_042.png", "missing.png", "button/ok_normal.png"), nullptr);
}

TEST_F(NodesTest, ClippingStencilAndColourLayer) {
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), 1024, 768);
    EXPECT_EQ(shade->getOpacity(), 180);
    EXPECT_EQ(shade->getContentSize(), Size(1024, 768));
    shade->changeWidth(500);
    EXPECT_EQ(shade->getContentSize(), Size(500, 768));

    auto* hole = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 100, 50);
    hole->setPosition(200, 200);
    auto* clip = engine::ClippingNode::create(hole);
    // Inverted, the node shows its content where the stencil isn't: (250, 220) lies in the 100 x
    // 50 stencil at (200, 200) and is hidden, (100, 100) lies outside and is shown.
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    clip->addChild(shade);
    scene->addChild(clip);
    EXPECT_FALSE(clip->showsPoint(Vec2(250, 220)));  // the hole shows what is below
    EXPECT_TRUE(clip->showsPoint(Vec2(100, 100)));
    clip->setInverted(false);
    EXPECT_TRUE(clip->showsPoint(Vec2(250, 220)));
}

TEST_F(NodesTest, AudioRecordsEveryCallInOrder) {
    auto* audio = engine::SimpleAudio::getInstance();
    audio->playBackgroundMusic("bg.mp3", true);
    unsigned a = audio->playEffect("hit.mp3");
    unsigned b = audio->playEffect("fire.mp3", true);
    EXPECT_NE(a, b);
    // Stopped by id, but the record names the file too, so the id has to be tied to its file when
    // the effect starts.
    audio->stopEffect(b);
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    audio->stopBackgroundMusic(true);
    audio->stopAllEffects();
    engine::SimpleAudio::end();
    using engine::AudioCall;
    // Fields are the call, the file, the flag passed and the effect id, 0 for calls without one.
    // Comparing whole lists also catches an extra record, for instance from the
    // isBackgroundMusicPlaying query, which must leave none.
    std::vector<AudioCall> expected = {
        {"playBackgroundMusic", "bg.mp3", true, 0},
        {"playEffect", "hit.mp3", false, a},
        {"playEffect", "fire.mp3", true, b},
        {"stopEffect", "fire.mp3", false, b},
        {"pauseBackgroundMusic", "", false, 0},
        {"resumeBackgroundMusic", "", false, 0},
        {"stopBackgroundMusic", "", true, 0},
        {"stopAllEffects", "", false, 0},
        {"end", "", false, 0},
    };
    EXPECT_EQ(engine::testing::audioCalls(), expected);
    EXPECT_EQ(engine::testing::audioCallsOf("playEffect").size(), 2u);
}

}  // namespace
