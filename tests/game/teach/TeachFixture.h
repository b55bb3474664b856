#pragma once
// Shared set-up of the tutorial overlay tests: a fresh engine with the overlay's sprite frames,
// guide words written as the language files, a scene that forwards its frames to the overlay
// (as the running scene does), a touch probe below the overlay, and a recorder of bus events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../tables/TableTestSupport.h"
#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "ViewFixtures.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Layer.h"
#include "engine/SceneNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/testing/Driver.h"

namespace teach_test {

// Runs the overlay's per-frame update the way the running scene does.
class HostScene : public engine::SceneNode {
  public:
    static HostScene* create() { return engine::makeAutoreleased<HostScene>(); }
    void onEnter() override {
        engine::SceneNode::onEnter();
        scheduleUpdate();
    }
    void update(float dt) override {
        if (overlay) overlay->update(dt);
    }
    TeachLayer* overlay = nullptr;
};

// Stands for the game below the overlay: claims every touch that reaches it and counts them.
class TouchProbe : public engine::Layer {
  public:
    static TouchProbe* create(int priority) {
        auto* p = engine::makeAutoreleased<TouchProbe>();
        p->init();
        p->setTouchPriority(priority);
        p->setTouchEnabled(true);
        return p;
    }
    bool touchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;
};

inline void recordEvent(EVENT_TYPE e, EventListener* listener) {
    static_cast<std::vector<int>*>(listener->data)->push_back(e);
}

using test_support::addFrame;

class TeachTest : public ::testing::Test {
  protected:
    void SetUp() override {
        LogHelper::getInstance()->setLevel(1);
        Singleton<EventManager>::release();
        LanguageManager::release();
        TableHeroProperty::release();
        ResetRegistry::resetAll();
        engine::SpriteFrameCache::destroyInstance();
        addFrame("Novice/clip.png", 30, 30);
        addFrame("Novice/teachBox.png", 30, 30);
        addFrame("Novice/hand.png", 40, 50);
        addFrame("Novice/guideBg.png", 60, 60);
        addFrame("Novice/shiyi.png", 120, 180);
        addFrame("Novice/storyBg.png", 1024, 768);
        addFrame("loginSceneSmallPics/logintitle.png", 400, 200);
        addFrame("HomeNovice/clip.png", 30, 30);
        addFrame("HomeNovice/teachBox.png", 30, 30);
        addFrame("HomeNovice/hand.png", 40, 50);
        files.useSearchPaths({"packaged"});
        EventManager::getInstance()->addEventListener(EVENT_TYPE_ANY, &events, recordEvent);
        scene = HostScene::create();
        probe = TouchProbe::create(0);
        scene->addChild(probe);
        driver.run(scene);
    }

    void TearDown() override {
        ResetRegistry::resetAll();
        Singleton<EventManager>::release();
        LanguageManager::release();
        TableHeroProperty::release();
        Singleton<TeachManager>::release();
    }

    // Guide words as the language file carries them; JSON string bodies, so "\\n" is a break.
    void writeGuideWords(const std::vector<std::pair<int, std::string>>& words) {
        std::string json = "[";
        for (const auto& [id, text] : words) {
            if (json.size() > 1) json += ",";
            json += R"({"ID": )" + std::to_string(id) + R"(, "Value": ")" + text + R"("})";
        }
        json += "]";
        files.writeScrambled("packaged/tables/TeachGuideWord_CN.json", json);
        LanguageManager::release();
        LanguageManager::getInstance()->setLanguageType(LanguageManager::kChinese);
    }

    // A built overlay over the probe, fed by the scene's frames.
    TeachLayer* addOverlay() {
        TeachLayer* layer = TeachLayer::create();
        scene->addChild(layer, kTeachLayerZOrder);
        scene->overlay = layer;
        return layer;
    }

    // The tutorial step of the player's profile.
    void setGuideStep(int step) { UserManager::getInstance()->setGuideStep(step); }
    engine::testing::Driver driver;
    tabletest::TableFiles files;  // after the driver: the driver resets the file lookup
    std::vector<int> events;
    HostScene* scene = nullptr;
    TouchProbe* probe = nullptr;
};

}  // namespace teach_test
