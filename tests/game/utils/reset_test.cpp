// One call puts every piece of process-wide state back to a fresh start.

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Platform/Platform.h"
#include "Tables/TableConstant.h"
#include "Utils/CCUserdefaultBase64.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/KeepAlive.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/TeachManager.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"
#include "platform/Analytics.h"

namespace {

// Does nothing, since the reset test only needs a valid callback to register with the event bus.
void noEvent(EVENT_TYPE, EventListener*) {}

TEST(ResetRegistryTest, ResetAllLeavesEveryManagerAndHookFresh) {
    // Drops whatever earlier tests in the same process left behind, so that the state dirtied
    // below is known to come from this test.
    ResetRegistry::resetAll();

    LanguageManager::getInstance()->setLanguageType(2);
    LogHelper::getInstance()->setLevel(eLogScene);
    int listenerData = 0;
    EventManager::getInstance()->addEventListener(EVENT_TYPE_ANY, &listenerData, noEvent);
    InfoBoxManager::getInstance();
    // The address of a local serves only as a non-null marker, which the check against nullptr
    // below can tell from a cleared pointer; the test itself never dereferences it.
    InfoBoxManager::pCommonDialog = reinterpret_cast<CommonDialog*>(&listenerData);
    UserManager::getInstance()->setGuideStep(3);
    ResAsyncManager::getInstance();
    ResHelper::getInstance();
    CCUserdefaultBase64::getInstance();
    // One table row maps ID 4 to 40. After the reset getNumById(4) must give 0, so a surviving row
    // would show up as 40.
    Json::Value rows(Json::arrayValue);
    rows.append(Json::Value(Json::objectValue));
    rows[0]["ID"] = 4;
    rows[0]["Numerical"] = 40;
    TableConstant::getInstance()->loadFromJson(rows);
    SceneRegistry::registerScene(kSceneHome, [] { return static_cast<Scene*>(nullptr); });
    UserManager::getInstance()->setNeedUpdate(true);
    bool released = false;
    // The callback writes to a local by reference, so it must be dropped by the reset; the flag
    // turns true only if it still runs.
    SceneRegistry::joinRelease("FinancesManager", [&released] { released = true; });
    Scene::registerDialog("HomeRankingDialog", [] { return static_cast<Dialog*>(nullptr); });
    UserManager::getInstance()->setConnectPORT(4242);
    Platform::setAskUserInfoHandler([] {});
    engine::SimpleAudio::getInstance()->playEffect("tap.mp3");
    platform::AnalyticsRecorder::record({});

    ResetRegistry::resetAll();

    // Looks each name up separately so that a failure prints the missing one. Further registered
    // names are allowed.
    for (const char* name : {"LanguageManager", "LogHelper", "EventManager", "InfoBoxManager", "TeachManager",
                             "ResAsyncManager", "ResHelper", "CCUserdefaultBase64", "Tables", "SceneRegistry",
                             "Scene dialog classes", "UserManager", "Platform"}) {
        const std::vector<std::string> names = ResetRegistry::names();
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // The exists() checks come before the getInstance() calls further down, because those bring
    // the singletons back and would make exists() useless as evidence.
    EXPECT_FALSE(LanguageManager::exists());
    EXPECT_FALSE(LogHelper::exists());
    EXPECT_FALSE(EventManager::exists());
    EXPECT_FALSE(InfoBoxManager::exists());
    EXPECT_EQ(InfoBoxManager::pCommonDialog, nullptr);
    EXPECT_FALSE(TeachManager::exists());
    EXPECT_EQ(TeachManager::getGuideStep(), 0);
    EXPECT_FALSE(ResAsyncManager::exists());
    EXPECT_FALSE(ResHelper::exists());
    EXPECT_FALSE(CCUserdefaultBase64::exists());
    EXPECT_FALSE(TableConstant::exists());
    EXPECT_EQ(TableConstant::getInstance()->getNumById(4), 0);
    EXPECT_EQ(LanguageManager::getInstance()->getLanguageType(), -1);
    EXPECT_EQ(LogHelper::getInstance()->getLevel(), 0);
    EXPECT_EQ(SceneRegistry::create(kSceneHome), nullptr);
    EXPECT_FALSE(SceneRegistry::getNeedUpdate());
    // Runs a whole release sequence after the reset, to show that the callback joined above is no
    // longer part of it.
    SceneRegistry::runReleases(SceneRegistry::Sequence::BackToLogin);
    EXPECT_FALSE(released);
    EXPECT_NE(KeepAlive::currentSession().port, 4242u);
    EXPECT_TRUE(engine::SimpleAudio::getInstance()->calls().empty());
    EXPECT_TRUE(platform::AnalyticsRecorder::calls().empty());
    // The getInstance() calls in the checks made new instances, which must not leak into the next
    // test.
    ResetRegistry::resetAll();
}

}  // namespace
