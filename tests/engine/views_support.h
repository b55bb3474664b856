#pragma once
// Shared set-up of the visual-node tests: a fresh driver, the engine fixtures on the search path
// and the caches of the visual nodes emptied before and after each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/LabelBMFont.h"
#include "engine/Log.h"
#include "engine/SceneNode.h"
#include "engine/SceneReader.h"
#include "engine/ShaderCache.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/testing/Driver.h"

namespace views_test {

inline std::string fixture(const std::string& name) {
    return std::string(GAME_FIXTURES_DIR) + "/engine/" + name;
}

inline void resetViewCaches() {
    engine::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::ShaderCache::destroyInstance();
    engine::SimpleAudio::destroyInstance();
    engine::SceneReader::destroyInstance();
    engine::BMFontConfiguration::purgeCache();
}

class ViewsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetViewCaches();
        driver = std::make_unique<engine::testing::Driver>();
        engine::FileUtils::getInstance()->addSearchPath(std::string(GAME_FIXTURES_DIR) + "/engine/");
        scene = engine::SceneNode::create();
        driver->run(scene);
    }
    void TearDown() override {
        driver.reset();
        resetViewCaches();
    }

    std::unique_ptr<engine::testing::Driver> driver;
    engine::SceneNode* scene = nullptr;
};

}  // namespace views_test
