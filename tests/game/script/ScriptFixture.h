#pragma once
// Shared set-up of the script host tests: a fresh engine on the packaged sample data, a running
// screen with its shared box and tutorial overlay (as every scene gets them), the host wired as
// at launch, and small Lua helpers. Test chunks define their own resume_co that counts, so a test
// sees exactly how often the host resumed the script.

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Script/ScriptManager.h"
#include "Logic/Script/ScriptWiring.h"
#include "Platform/GameApplication.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/LuaHost.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace script_test {

class Screen : public Scene {
  public:
    static Screen* create(const std::string& name) {
        auto* s = new Screen();
        if (!s->init(name)) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
};

class NamedDialog : public Dialog {
  public:
    static NamedDialog* create(const std::string& name) {
        auto* d = engine::makeAutoreleased<NamedDialog>();
        d->init(name);
        return d;
    }
};

class ScriptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetRegistry::resetAll();
        LogHelper::getInstance()->setLevel(0);
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        platform::HostConfig::setCurrent(loaded.config);
        driver = std::make_unique<engine::testing::Driver>();
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(GAME_PACKAGED_DIR);
        files->setSearchPaths(GameApplication::searchPaths(files->getWritablePath()));
        LanguageManager::getInstance()->setLanguageType(2);
        UserManager::getInstance()->setGuideStep(0);
        ScriptWiring::wireAll();
        screen = makeScreen("TestScene");
        driver->run(screen);
        driver->step();
    }

    void TearDown() override {
        ResetRegistry::resetAll();
        driver.reset();
    }

    // A screen furnished as the scene framework furnishes a new one.
    static Screen* makeScreen(const std::string& name) {
        Screen* s = Screen::create(name);
        CommonDialog* box = CommonDialog::create();
        InfoBoxManager::pCommonDialog = box;
        s->addChild(box, kCommonDialogZOrder);
        TeachManager::getInstance()->addTeachLayerToScene(s);
        return s;
    }

    // Runs a chunk in the script's state; false with the error in lastError when it raises.
    bool lua(const std::string& code) {
        lua_State* L = ScriptManager::getInstance()->getLuaState();
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            const char* msg = lua_tostring(L, -1);
            lastError = msg ? msg : "?";
            lua_pop(L, 1);
            return false;
        }
        return true;
    }
    long long global(const std::string& name) {
        ScriptManager::getInstance();
        return engine::LuaHost::getInstance()->getIntegerGlobal(name, -12345);
    }
    bool boolean(const std::string& expression) {
        EXPECT_TRUE(lua("probe = (" + expression + ") and 1 or 0"));
        return global("probe") == 1;
    }
    // A resume_co that only counts.
    void countResumes() { ASSERT_TRUE(lua("resumes = 0 function resume_co() resumes = resumes + 1 end")); }
    long long resumes() { return global("resumes"); }

    TeachLayer* overlay() const { return TeachManager::getInstance()->getTeachLayer(); }

    std::unique_ptr<engine::testing::Driver> driver;
    Screen* screen = nullptr;
    std::string lastError;
};

}  // namespace script_test
