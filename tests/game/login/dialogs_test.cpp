// The login screen's dialogs and the camp choice, without a server: the account length table,
// the refusal of text the server could not read whole, server rows by tag and a drag that is
// no tap, and the camp choice geometry.

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

#include "Logic/Home/Managers/UserManager.h"
#include "Platform/StartupSeams.h"
#include "Utils/LanguageManager.h"
#include "Utils/ResetRegistry.h"
#include "ViewFixtures.h"
#include "Views/LoginScene/CampLayer.h"
#include "Views/LoginScene/LoginDialogs.h"
#include "Views/LoginScene/LoginLayer.h"
#include "Views/LoginScene/LoginScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/EditBox.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/testing/Driver.h"
#include "platform/HostConfig.h"

namespace {

// Builds a real LoginScene under the test driver with no server behind it, so what the screen
// decides locally can be read from the shared message box, the chosen server and the camp index.
// start() stands in for SetUp because the window size differs between tests, and it has to run
// before scene or driver is used. boxText() turns the state of the shared box into a plain string,
// so most checks become a comparison with a language text. TearDown() takes the engine down before
// the singletons and the configuration that the scene was built from.
class LoginDialogsTest : public ::testing::Test {
  protected:
    void start(float width = 1024, float height = 768) {
        // Singletons outlive a test within one process, so they are reset before anything here
        // reads or fills them.
        ResetRegistry::resetAll();
        auto loaded =
            platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        ASSERT_TRUE(loaded.ok()) << loaded.error;
        // A copy, so that the build flag can be changed before the configuration is made current.
        // That has to happen before the scene is created.
        platform::HostConfig config = loaded.config;
        // The own-account road.
        config.pluginBuild = false;
        platform::HostConfig::setCurrent(config);
        driver = std::make_unique<engine::testing::Driver>(width, height);
        engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
        engine::FileUtils::getInstance()->setSearchPaths({"1024_768/", "1024_768/pics/pvr_android/"});
        LanguageManager::getInstance()->setLanguageType(1);
        registerLoginDialogs();
        scene = LoginScene::create(false, false);
        ASSERT_NE(scene, nullptr);
        // What the scene switch gives every new scene: the shared box.
        CommonDialog* box = CommonDialog::create();
        // boxText() reads this static pointer, while addChild below ties the box itself to the
        // scene.
        InfoBoxManager::pCommonDialog = box;
        scene->addChild(box, kCommonDialogZOrder);
        driver->run(scene);
        driver->step(2);
    }
    // CampChoiceGeometry also calls this before its first start(), when driver is still null.
    // Resetting an empty unique_ptr does nothing, so the extra call costs nothing.
    void TearDown() override {
        driver.reset();
        ResetRegistry::resetAll();
        platform::HostConfig::clearCurrent();
    }
    // An empty string covers three states: no box, a hidden box and a box without a label. Tests
    // that reuse the scene hide the box first, so that an old text is not read as a new one.
    std::string boxText() const {
        CommonDialog* box = InfoBoxManager::pCommonDialog;
        return box && box->isVisible() && box->getMessageLabel() ? box->getMessageLabel()->getString() : "";
    }

    std::unique_ptr<engine::testing::Driver> driver;
    // Not owned here. It is set again by start() and must not be used after TearDown().
    LoginScene* scene = nullptr;
};

TEST_F(LoginDialogsTest, AccountLengthsCountBytesAndTextTheServerCannotReadIsRefused) {
    start();
    // No stored account on the own-account road: the dialog, without its close button.
    auto* dialog = dynamic_cast<LoginAccountDialog*>(scene->getCurDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog, scene->getDialogByName(kLoginAccountDialogName));
    EXPECT_FALSE(dialog->getCloseButton()->isVisible());
    const std::string refusedCharacter =
        LanguageManager::getInstance()->getStrByID(kUnsupportedCharacterTextId);
    // An empty text would make the refused rows below count as accepted, since an empty box field
    // stands for acceptance.
    ASSERT_FALSE(refusedCharacter.empty());
    struct Case {
        std::string name, password, box;  // box: the refusal shown, "" when accepted
    };
    // Accepted input goes to the entry server, which this test does not run: the network box.
    const std::string unreachable = LanguageManager::getInstance()->getStrByID(kNetworkFailureTextId);
    const std::string nameLength = LanguageManager::getInstance()->getStrByID(525);
    const std::string passLength = LanguageManager::getInstance()->getStrByID(1108);
    // Six bytes pass as a name while 5 and 17 are refused; 16 bytes pass as a password while 5 and
    // 17 are refused. "abc😀" has 3 + 4 = 7 bytes, so it gets past the length check and fails on
    // the character. "€" takes three bytes just as "王" does and is still refused, so the width of
    // a character does not decide.
    for (const Case& c :
         {Case{"abcdef", "0123456789abcdef", ""}, Case{"abcde", "secret1", nameLength},
          Case{"abcdefghijklmnopq", "secret1", nameLength}, Case{"abcdef", "12345", passLength},
          Case{"abcdef", "0123456789abcdefg", passLength},
          // Two three-byte characters are six bytes: long enough.
          Case{"王者", "secret1", ""}, Case{"王", "secret1", nameLength},
          Case{"abc😀", "secret1", refusedCharacter}, Case{"abcdef", "密码secret", ""},
          Case{"abcdef", "price€10", refusedCharacter}, Case{"abcdef", "pass😀word", refusedCharacter}}) {
        SCOPED_TRACE(c.name + " / " + c.password);
        // A box left over from the previous row could otherwise satisfy this one.
        InfoBoxManager::pCommonDialog->setVisible(false);
        dialog->getNameBox()->setText(c.name);
        dialog->getPasswordBox()->setText(c.password);
        dialog->onStartButton(nullptr);
        // Read without a frame in between, so the box has to be up by the time onStartButton
        // returns.
        EXPECT_EQ(boxText(), c.box.empty() ? unreachable : c.box);
    }
    EXPECT_TRUE(gCanSendWhole("RedCrow298"));
    EXPECT_TRUE(gCanSendWhole("王者荣耀"));
    EXPECT_FALSE(gCanSendWhole("a😀b"));
}

// Accepted names are 2 to 36 bytes long: "a" and 37 letters are refused, while 12 letters plus
// eight three-byte characters make 12 + 24 = 36 and pass. "a b" has a fitting length, so text 750
// comes from its space. Likewise "龍😀" has 7 bytes and fails on the character alone.
TEST_F(LoginDialogsTest, NicknameRulesComeBeforeSending) {
    start();
    // Opened by name, because without a server no profile arrives to bring it up.
    scene->showDialog(kLoginCampDialogName);
    auto* dialog = dynamic_cast<LoginCampDialog*>(scene->getDialogByName(kLoginCampDialogName));
    ASSERT_NE(dialog, nullptr);
    const LanguageManager* texts = LanguageManager::getInstance();
    for (const auto& [nick, box] : std::vector<std::pair<std::string, std::string>>{
             {"a b", texts->getStrByID(750)},
             {"a", texts->getStrByID(525)},
             {std::string(37, 'x'), texts->getStrByID(525)},
             {"龍😀", texts->getStrByID(kUnsupportedCharacterTextId)},
             {"ab", ""},
             {std::string(12, 'x') + "王王王王王王王王", ""}}) {
        SCOPED_TRACE(nick);
        InfoBoxManager::pCommonDialog->setVisible(false);
        dialog->getNickBox()->setText(nick);
        dialog->onButtonUse(nullptr);
        // An accepted nickname leaves the box hidden, unlike an accepted account, which ends in
        // the network text.
        EXPECT_EQ(boxText(), box);
    }
}

TEST_F(LoginDialogsTest, ServerRowsByTagAndADragIsNoTap) {
    start();
    Json::Value reply;
    for (int i = 0; i < 3; ++i) {
        Json::Value s;
        s["ip"] = "127.0.0.1";
        s["port"] = 9001 + i;
        s["name"] = "S" + std::to_string(i);
        s["status"] = i;
        reply["servers"].append(s);
    }
    // The reply is handed straight to the scene, in the shape the server would send it. The first
    // entry, S0, becomes the current server.
    scene->onServerList(reply);
    scene->getLoginLayer()->onServerButton(nullptr);
    auto* dialog = dynamic_cast<LoginServersDialog*>(scene->getCurDialog());
    ASSERT_NE(dialog, nullptr);
    driver->step(30);
    std::vector<ScrollViewItem*> rows;
    for (engine::Node* n : driver->findAll([](engine::Node* n) { return n->getName() == "LoginServerRow"; }))
        rows.push_back(dynamic_cast<ScrollViewItem*>(n));
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ScrollViewItem* row = nullptr;
        // Rows are matched by tag, so the order in which findAll returns them does not matter.
        // Tags rise by two per server: base, base + 2, base + 4.
        for (ScrollViewItem* r : rows)
            if (r->getTag() == kServerRowTagBase + 2 * i) row = r;
        ASSERT_NE(row, nullptr) << i;
        // Positions count from the bottom, so the first server is highest: row 0 sits at two row
        // heights and row 2 at zero.
        EXPECT_FLOAT_EQ(row->getPosition().y, kServerRowHeight * (2 - i));
        auto* status = dynamic_cast<engine::LabelTTF*>(row->getChildByName("LoginServerRowStatus"));
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->getString(), LanguageManager::getInstance()->getStrByID(1124 + i));
    }
    // Began then moved: nothing chosen. Began then ended: that row.
    dialog->onTouchLayout(rows[2], eWidgetTouchBegan);
    dialog->onTouchLayout(rows[2], eWidgetTouchMoved);
    dialog->onTouchLayout(rows[2], eWidgetTouchEnded);
    EXPECT_EQ(UserManager::getInstance()->getCurServerInfo()->name, "S0");
    dialog->onTouchLayout(rows[2], eWidgetTouchBegan);
    EXPECT_EQ(dialog->getPressedTag(), rows[2]->getTag());
    dialog->onTouchLayout(rows[2], eWidgetTouchEnded);
    // rows[2] is whichever row was found third, so the expected name is worked out from its tag. A
    // tag of 1004 gives (1004 - 1000) / 2 = 2, hence "S2".
    EXPECT_EQ(UserManager::getInstance()->getCurServerInfo()->name,
              "S" + std::to_string((rows[2]->getTag() - 1000) / 2));
    EXPECT_EQ(scene->getLoginLayer()->getServerNameLabel()->getString(),
              UserManager::getInstance()->getCurServerInfo()->name);
}

TEST_F(LoginDialogsTest, CampChoiceGeometry) {
    struct Case {
        float width, height;
        float touchX;
        int camp;  // after the touch; the preselection is 1
    };
    // At 1024 x 768 the centre is 512. A touch 69 to its right still keeps the preselected camp
    // and one 71 to its right picks camp 2, so the edge of the neutral band lies between them. At
    // 800 x 768 the split is exact: 399 gives camp 1 and 400 gives camp 2.
    for (const Case& c : {Case{1024, 768, 512, 1}, Case{1024, 768, 512 + 69, 1}, Case{1024, 768, 512 + 71, 2},
                          Case{1024, 768, 512 - 71, 1}, Case{1024, 768, 900, 2},
                          // Narrower than 4:3: no band; the centre picks the right camp.
                          Case{800, 768, 400, 2}, Case{800, 768, 399, 1}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x=" + std::to_string(c.touchX));
        TearDown();
        start(c.width, c.height);
        CampLayer* camp = scene->getCampLayer();
        ASSERT_NE(camp, nullptr);
        camp->stratAnimation();
        // Enough frames for the opening animation to end; the touch check below depends on it.
        driver->step(200);
        EXPECT_EQ(camp->getCAMPindex(), 1);
        ASSERT_TRUE(camp->isTouchEnabled());
        const float y = engine::Director::getInstance()->getWinSize().height * 0.8f;
        // touchX is in the units of the row's own width and is scaled to the engine's window size.
        // A touch at 400 of 800 therefore lands on half the window width, whatever that width is.
        driver->tap(
            engine::Vec2(c.touchX * engine::Director::getInstance()->getWinSize().width / c.width, y));
        EXPECT_EQ(camp->getCAMPindex(), c.camp);
    }
}

}  // namespace
