#pragma once
// Player-state tests: a fresh process state around each test, replies written as JSON text, and a
// home-screen stand-in that calls a manager's per-frame step on the engine's clock.

#include <gtest/gtest.h>
#include <json/json.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Tables/TableConstant.h"
#include "Utils/LanguageManager.h"
#include "Utils/ResetRegistry.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/Scheduler.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace managers2 {

inline Json::Value json(const std::string& text) {
    Json::CharReaderBuilder builder;
    Json::Value value;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << errors << "\n" << text;
    return value;
}

class ManagersTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetRegistry::resetAll(); }
    void TearDown() override { ResetRegistry::resetAll(); }
};

// The packaged sample data: English texts and the constant table, as the login road loads them.
class SampleDataTest : public ManagersTest {
  protected:
    void SetUp() override {
        ManagersTest::SetUp();
        if (!platform::HostConfig::hasCurrent() || platform::HostConfig::current().scrambleKey.empty()) {
            auto result =
                platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
            ASSERT_TRUE(result.ok()) << result.error;
            platform::HostConfig::setCurrent(result.config);
        }
        auto* files = engine::FileUtils::getInstance();
        savedRoot_ = files->getResourceRoot();
        savedPaths_ = files->getSearchPaths();
        files->setResourceRoot(GAME_PACKAGED_DIR);
        files->setSearchPaths({"1024_768/"});
        LanguageManager::getInstance()->setLanguageType(2);
        ASSERT_TRUE(TableConstant::getInstance()->LoadTableFromJsonFile());
    }
    void TearDown() override {
        ManagersTest::TearDown();
        Singleton<LanguageManager>::release();
        Singleton<TableConstant>::release();
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(savedRoot_);
        files->setSearchPaths(savedPaths_);
    }

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// A running scene whose every frame calls `perFrame(dt)`, as the home scene does for its managers.
class FrameLoop {
  public:
    explicit FrameLoop(std::function<void(float)> perFrame) {
        scene_ = engine::SceneNode::create();
        driver_.director().getScheduler()->scheduleFunction(std::move(perFrame), scene_, "frame", 0,
                                                            engine::kRepeatForever, 0, false);
        driver_.run(scene_);
    }
    engine::testing::Driver& driver() { return driver_; }

  private:
    engine::testing::Driver driver_;
    engine::SceneNode* scene_ = nullptr;
};

}  // namespace managers2
