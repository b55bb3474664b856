#pragma once
// Shared fixture of the player-state tests: every process-wide manager fresh, table rows written
// in place, a recording HUD hook, and a home-screen stand-in that runs the managers' per-frame
// steps on the engine's fake clock.

#include <gtest/gtest.h>
#include <json/value.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Tables/TableBase.h"
#include "Tables/TableRegistry.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Node.h"
#include "engine/Scheduler.h"
#include "engine/testing/Driver.h"
#include "platform/Analytics.h"

namespace managers_test {

using Pair = std::pair<const char*, Json::Value>;

inline Json::Value obj(std::initializer_list<Pair> members) {
    Json::Value v(Json::objectValue);
    for (const auto& [key, value] : members) v[key] = value;
    return v;
}

inline Json::Value arr(std::initializer_list<Json::Value> items) {
    Json::Value v(Json::arrayValue);
    for (const Json::Value& item : items) v.append(item);
    return v;
}

// "tag_a_b" as the tables write composite ids.
inline std::string pairId(int a, int b) {
    return "x_" + std::to_string(a) + "_" + std::to_string(b);
}

inline void addRow(TableBase* table, const Json::Value& row) {
    ASSERT_TRUE(table->AddRow(row));
}

// One HUD refresh as the hook saw it.
struct HudCall {
    int type;
    int change;
    bool operator==(const HudCall&) const = default;
};

class ManagersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        TableRegistry::releaseAll();
        LogHelper::getInstance()->setLevel(0);
        platform::AnalyticsRecorder::clear();
    }

    void TearDown() override {
        if (home) driver->director().getScheduler()->unscheduleAllForTarget(home.get());
        home = nullptr;
        driver.reset();
        ResetRegistry::resetAll();
        TableRegistry::releaseAll();
    }

    // The HUD exists and records what it is told.
    void showHud() {
        FinancesManager::HudHook hook;
        hook.updateResValue = [this](FinancesType type, int change) { hud.push_back({type, change}); };
        hook.refreshFightValue = [this](int value) { fightShown.push_back(value); };
        FinancesManager::setHudHook(std::move(hook));
    }

    // The home screen: every frame, the managers' steps in the home scene's order.
    void startHome() {
        driver = std::make_unique<engine::testing::Driver>();
        home = engine::Node::create();
        driver->director().getScheduler()->scheduleFunction(
            [](float dt) {
                SoldiersManager::getInstance()->update(dt);
                BarracksManager::getInstance()->update(dt);
                HerosManager::getInstance()->update(dt);
                WorldBossManager::getInstance()->update(dt);
            },
            home.get(), "home", 0, engine::kRepeatForever, 0, false);
    }

    std::vector<HudCall> hud;
    std::vector<int> fightShown;
    std::unique_ptr<engine::testing::Driver> driver;
    engine::RefPtr<engine::Node> home;
};

}  // namespace managers_test
