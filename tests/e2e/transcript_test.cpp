// The transcript reads the screen: scene, dialogs, the shared box and notices with their texts,
// the tutorial's highlight and native message boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LogTap.h"
#include "Platform/NativeMessageBox.h"
#include "Transcript.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/testing/Driver.h"

namespace {

// Bare scene that lets a test choose the scene name. Construction has two phases: a failed init
// deletes the object and yields nullptr, while a successful one hands it to the autorelease pool,
// so a caller never deletes it.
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

// Smallest dialog the test can show: an empty sprite serves as bg and is also added as a child, so
// the dialog has a background node without loading any art.
class PlainDialog : public Dialog {
  public:
    static PlainDialog* create() {
        auto* d = new PlainDialog();
        d->init(std::string("PlainDialog"));
        d->bg = engine::Sprite::create();
        d->addChild(d->bg);
        d->autorelease();
        return d;
    }
};

TEST(HostTranscript, ReadsTheScreenFrameByFrame) {
    engine::LogCapture quiet;
    ResetRegistry::resetAll();
    engine::testing::Driver driver;
    LogHelper::getInstance()->setLevel(1);
    engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
    engine::FileUtils::getInstance()->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/"});
    LanguageManager::getInstance()->setLanguageType(2);
    // showDialog below passes only a name, so the factory has to be registered under that same
    // string first. The matching unregisterDialog at the end keeps the lambda from outliving this
    // test.
    Scene::registerDialog("PlainDialog", [] { return PlainDialog::create(); });

    std::ostringstream out;
    host::Transcript transcript(&out);
    Screen* screen = Screen::create(kSceneHome);
    CommonDialog* box = CommonDialog::create();
    // The same box is published through the static pointer and added to the scene, so showInfoBox
    // later fills a box that is on screen.
    InfoBoxManager::pCommonDialog = box;
    screen->addChild(box, kCommonDialogZOrder);
    TeachManager::getInstance()->addTeachLayerToScene(screen);
    driver.run(screen);
    transcript.observe(0.0);
    // The first observation counts as a scene change; the second, with the same scene still
    // running, must not.
    EXPECT_TRUE(transcript.sceneChanged());

    InfoBoxManager::getInstance()->showInfoBox("Not enough gold", "Notice");
    screen->addChild(NoticeLabel::create("Built!", "LiHei Pro.ttf", 35));
    screen->showDialog("PlainDialog");
    // The message comes first and the title second, as with showInfoBox, but the transcript prints
    // them the other way round: "Login | Try again".
    NativeMessageBox::show("Try again", "Login");
    driver.step();
    transcript.observe(1.0);
    EXPECT_FALSE(transcript.sceneChanged());

    TeachLayer* teach = TeachManager::getInstance()->getTeachLayer();
    // Stops the test here rather than dereferencing a null layer on the next statement.
    ASSERT_NE(teach, nullptr);
    teach->showTouchRect(engine::Rect(100, 200, 80, 40), false, -1, true);
    driver.step();
    transcript.observe(2.0);

    const std::vector<std::string>& lines = transcript.lines();
    // Matches a substring of any line, so these checks ignore timestamps, unless the text includes
    // one, and say nothing about the order of lines.
    auto has = [&](const std::string& text) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("[   0.00s] scene: HomeScene")) << out.str();
    EXPECT_TRUE(has("box: Notice | Not enough gold")) << out.str();
    EXPECT_TRUE(has("notice: Built!")) << out.str();
    EXPECT_TRUE(has("dialog shown: PlainDialog")) << out.str();
    EXPECT_TRUE(has("native box: Login | Try again")) << out.str();
    EXPECT_TRUE(has("tutorial: highlight (100, 200) 80 x 40")) << out.str();

    Scene::unregisterDialog("PlainDialog");
    // The pointer is static and would otherwise still refer to this test's box when another test
    // runs.
    InfoBoxManager::pCommonDialog = nullptr;
    ResetRegistry::resetAll();
    Singleton<TeachManager>::release();
    Singleton<InfoBoxManager>::release();
    Singleton<LanguageManager>::release();
}

TEST(HostTranscript, KeepsTheWireWhateverLogLevelTheGameSets) {
    engine::LogCapture quiet;
    ResetRegistry::resetAll();
    std::ostringstream out;
    host::Transcript transcript(&out);
    {
        // The inner scope ends the tap's life before the final log switch check.
        host::LogTap tap(transcript, "", false);
        // The update's table loading switches the game's logging off.
        LogHelper::getInstance()->setLevel(1);
        // Logged at level 1 with the tap alive. The socket line must become "-> cmd 1003", stamped
        // 0.50s by the observe call that follows; the scene line must add no wire entry.
        gLogf(eLogSocket, "##SendCommand ack cmd = {}", 1003);
        gLogf(eLogScene, "------- step = {}", 3);
        transcript.observe(0.5);
    }
    std::vector<std::string> wire;
    for (const std::string& line : transcript.lines())
        if (line.find("wire:") != std::string::npos) wire.push_back(line);
    // Compares the whole list, so an extra or repeated wire line fails as surely as a missing one.
    EXPECT_EQ(wire, (std::vector<std::string>{"[   0.50s] wire: -> cmd 1003"})) << out.str();
    // Off again once the host's tap is gone.
    EXPECT_FALSE(LogHelper::getInstance()->checkLogSwitch(eLogSocket));
    ResetRegistry::resetAll();
}

}  // namespace
