/*
 * Installs resource packages until a check finds none due, then loads the data tables. One round
 * is update: initAssetsManager asks the server and sets the next package's address,
 * downloadPackage starts the transfer, and the manager reports back through onProgress, onSuccess
 * and onError. Success stores the version and starts the next round, while an error waits for
 * onRetry to do so. A round with nothing due schedules loadResource, which runs each frame until
 * postFinish. The downloading flag decides whether the tables load in steps or at once.
 */
#include "Views/LoginScene/UpdateLayer.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Tables/TableRegistry.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Utils/SettingsKeys.h"
#include "Views/LoginScene/SplashScene.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/LabelTTF.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/UserDefault.h"
#include "platform/HostConfig.h"

using namespace engine;

namespace {

// Packages of this update in all: fixed at the first check that finds one due, so the counter
// keeps its total across packages and retries.
long long gTotalPackages = 0;
// Zero stands for "not fixed yet": initAssetsManager sets the total only then, so after this reset
// a later update counts its own packages.
GAME_JOIN_RESET("UpdateLayer.total", [] { gTotalPackages = 0; });

constexpr const char* kFont = "LiHei Pro.ttf";
constexpr const char* kNetError = "Net error!";
constexpr const char* kNoNewVersion = "There is not new version!";
constexpr const char* kRetryText = "Retry";

// Versions are counted wide: a version file's number past the range of int is no reason to wrap.
long long storedVersion() {
    // With nothing stored the version counts as "0", so the first package asked for is data1.zip.
    return AssetsManager::parseStoredVersion(
        UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrentVersionCode, "0"));
}

}  // namespace

UpdateLayer* UpdateLayer::create() {
    auto* layer = new UpdateLayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

UpdateLayer::~UpdateLayer() {
    // Its thread is stopped and no callback of it reaches this layer any more.
    assetsManager.reset();
}

std::string UpdateLayer::storageFolder() {
    return FileUtils::getInstance()->getWritablePath() + "downloads/";
}

long long UpdateLayer::totalPackages() {
    return gTotalPackages;
}

// Sets storagePath, which initAssetsManager hands to the manager, so it has to run before the
// first check; init sees to that. mkdir makes a single level, so the writable path itself must
// exist. A failure is only logged and the layer still comes up.
void UpdateLayer::createDownloadedDir() {
    storagePath = storageFolder();
    struct stat st {};
    if (::stat(storagePath.c_str(), &st) == 0) return;
    // Only this program writes there: what lies in it is found before the packaged files.
    if (::mkdir(storagePath.c_str(), 0700) != 0)
        gLogAlwaysf("FAILED @ [Layer] --- {}: cannot create {}", kUpdateLayerName, storagePath);
}

Sprite* UpdateLayer::makeSprite(const char* frame) {
    if (SpriteFrameCache::getInstance()->spriteFrameByName(frame)) {
        if (Sprite* s = Sprite::createWithSpriteFrameName(frame)) return s;
    }
    gLogf(eLogLayer, "FAILED @ [Layer] --- {} has no picture {}", kUpdateLayerName, frame);
    return Sprite::create();
}

bool UpdateLayer::init() {
    if (!Layer::init(std::string(kUpdateLayerName))) return false;
    createDownloadedDir();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newLoginBg.plist");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newCommon.plist");

    const Size win = Director::getInstance()->getWinSize();
    Sprite* background = makeSprite("loginBg/loginBg.png");
    background->setPosition(Vec2(win.width / 2, win.height / 2));
    addChild(background);
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 170));
    addChild(shade);
    Sprite* circle = makeSprite("commonBar/loadingCircle.png");
    circle->setName("UpdateLoadingCircle");
    circle->setPosition(Vec2(win.width / 2, win.height / 2));
    circle->runAction(RepeatForever::create(RotateBy::create(2.0f, 360)));
    addChild(circle);

    bar = makeSprite("loginBar/bar_jindutiao1.png");
    bar->setName("UpdateBar");
    bar->setPosition(Vec2(win.width / 2, 225));
    addChild(bar);
    progressTimer = ProgressTimer::create(makeSprite("loginBar/bar_jindutiao2.png"));
    progressTimer->setName("UpdateProgress");
    progressTimer->setType(ProgressTimerType::BAR);
    // Rate (1, 0) lets only the width follow the percentage, and midpoint (0, 0.5) pins the left
    // edge, so the bar fills from left to right.
    progressTimer->setBarChangeRate(Vec2(1, 0));
    progressTimer->setMidpoint(Vec2(0, 0.5f));
    progressTimer->setPercentage(0);
    progressTimer->setPosition(Vec2(bar->getContentSize().width / 2, bar->getContentSize().height / 2));
    bar->addChild(progressTimer);

    percentLabel = LabelTTF::create("0%", kFont, 20);
    percentLabel->setName("UpdatePercent");
    percentLabel->setAnchorPoint(Vec2(1, 0.5f));
    percentLabel->setPosition(Vec2(win.width / 2 + 250, 260));
    addChild(percentLabel);

    captionFrame = kUpdateCaptionDownloading;
    caption = makeSprite(kUpdateCaptionDownloading);
    caption->setName("UpdateCaption");
    caption->setAnchorPoint(Vec2(0, 0.5f));
    caption->setPosition(Vec2(win.width / 2 - 250, 260));
    addChild(caption);
    counterLabel = LabelTTF::create("", kFont, 20);
    counterLabel->setName("UpdateCounter");
    counterLabel->setAnchorPoint(Vec2(0, 0.5f));
    // The caption is anchored at its left edge, so its x plus its width is where it ends and the
    // counter begins. This is worked out once: when the caption changes later, the counter is
    // hidden.
    counterLabel->setPosition(Vec2(caption->getPositionX() + caption->getContentSize().width, 260));
    addChild(counterLabel);

    // Offered after an error only.
    auto* retryLabel = LabelTTF::create(kRetryText, kFont, 24);
    retryButton = MenuItemSprite::create(makeSprite("commonButton/button_normal_001.png"),
                                         makeSprite("commonButton/button_press_001.png"), this,
                                         menu_fn(&UpdateLayer::onRetry));
    retryButton->setName("UpdateRetry");
    retryLabel->setPosition(
        Vec2(retryButton->getContentSize().width / 2, retryButton->getContentSize().height / 2));
    retryButton->addChild(retryLabel);
    retryMenu = Menu::create(retryButton);
    retryMenu->setPosition(Vec2(win.width / 2, 150));
    retryMenu->setVisible(false);
    addChild(retryMenu);
    return true;
}

void UpdateLayer::onEnter() {
    Layer::onEnter();
    // Entering the stage again must not start a second check or download.
    if (started) return;
    started = true;
    update(nullptr);
}

void UpdateLayer::update(Ref*) {
    gLogAlwaysf("Path to save={}\n", storagePath);
    // Clears the error text or percentage left by the round before.
    percentLabel->setString("");
    if (!initAssetsManager()) return;
    gLogAlways("here4");
    if (!assetsManager->downloadPackage())
        gLogAlwaysf("FAILED @ [Layer] --- {}: a download is still running", kUpdateLayerName);
}

// Returns true when a package is due and the manager is set up to fetch it, false when
// loadResource has been scheduled instead. The version is read from the settings each time, so
// after an install the next package is asked for, and after an error the same one.
bool UpdateLayer::initAssetsManager() {
    nextVersion = storedVersion() + 1;
    const std::string base = SplashScene::updateBaseUrl();
    const std::string packageUrl = fmt::format("{}/data{}.zip", base, nextVersion);
    if (!assetsManager) {
        assetsManager = std::make_unique<AssetsManager>(packageUrl, base + "/version.txt", storagePath);
        const std::string& key = platform::HostConfig::current().updateSigningPublicKey;
        // A refused key does not end the round: the check below still runs, so with nothing due
        // the tables load all the same.
        if (!assetsManager->setPublicKey(key))
            gLogAlwaysf(
                "FAILED @ [Layer] --- {}: no update signing key is configured; no package is accepted",
                kUpdateLayerName);
    } else {
        assetsManager->setPackageUrl(packageUrl);
    }

    if (assetsManager->checkUpdate()) {
        assetsManager->setDelegate(this);
        assetsManager->setConnectionTimeout(kUpdateTimeoutSeconds);
        const long long serverVersion = assetsManager->getServerVersion();
        // With 3 stored and the server at 6, nextVersion is 4 and the total 6 - 4 + 1 = 3; the
        // counter shows 3 + 4 - 6 = 1, so "(1/3)". After one install nextVersion is 5 and the
        // total stays 3, which gives "(2/3)".
        if (gTotalPackages == 0) gTotalPackages = serverVersion - nextVersion + 1;
        counterLabel->setString(
            fmt::format("({}/{})", gTotalPackages + nextVersion - serverVersion, gTotalPackages));
        setPercent(0);
        // Not set back when a transfer ends: from here on it tells loadResource that packages were
        // due, so the tables load in steps.
        downloading = true;
        if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->hideToolBar();
        return true;
    }
    setCaption(kUpdateCaptionLoading);
    counterLabel->setVisible(false);
    schedule(schedule_fn(&UpdateLayer::loadResource));
    return false;
}

void UpdateLayer::setCaption(const char* frame) {
    captionFrame = frame;
    if (SpriteFrame* f = SpriteFrameCache::getInstance()->spriteFrameByName(frame))
        caption->setDisplayFrame(f);
    else
        gLogf(eLogLayer, "FAILED @ [Layer] --- {} has no picture {}", kUpdateLayerName, frame);
    caption->setAnchorPoint(Vec2(0, 0.5f));
}

void UpdateLayer::setPercent(int percent) {
    progressTimer->setPercentage(static_cast<float>(percent));
}

void UpdateLayer::onProgress(int percent) {
    gLogAlwaysf("Downloaded percent : {}%", percent);
    percentLabel->setString(fmt::format("{}%", percent));
    setPercent(percent);
}

void UpdateLayer::onSuccess() {
    gLogAlways("Downloaded success!");
    UserDefault* settings = UserDefault::getInstance();
    // Must be stored before update runs, which takes the next version from here; otherwise the
    // same package would be fetched again. The flush writes it out, so a program ended during the
    // next package still knows this one is installed.
    settings->setStringForKey(SettingsKeys::kCurrentVersionCode, std::to_string(nextVersion));
    settings->flush();
    update(nullptr);
}

void UpdateLayer::onError(int errorCode) {
    gLogAlwaysf("FAILED @ [Layer] --- {}: package {} not installed (error {})", kUpdateLayerName, nextVersion,
                errorCode);
    // Other codes leave the label as it was; the retry button appears for all of them.
    if (errorCode == AssetsManager::NETWORK)
        percentLabel->setString(kNetError);
    else if (errorCode == AssetsManager::NO_NEW_VERSION)
        percentLabel->setString(kNoNewVersion);
    retryMenu->setVisible(true);
}

void UpdateLayer::onRetry(Ref*) {
    if (assetsManager && assetsManager->isDownloading()) return;
    retryMenu->setVisible(false);
    update(nullptr);
}

void UpdateLayer::postFinish() {
    unschedule(schedule_fn(&UpdateLayer::loadResource));
    if (finishPosted) return;
    // Set before posting, so that an observer leading back here cannot cause a second notice.
    finishPosted = true;
    NotificationCenter::getInstance()->postNotification(kUpdateFinishNotice);
}

void UpdateLayer::loadResource(float) {
    if (!downloading) {
        // The splash left the tables to the update, which found nothing to fetch after all (the
        // server's version may have dropped since the splash asked): load them now, all at once.
        if (!finishPosted) {
            const bool all =
                TableRegistry::loadAll([] { LanguageManager::getInstance()->setLanguageType(1); });
            if (!all)
                gLogAlwaysf("FAILED @ [Layer] --- {}: some data tables did not load; going on",
                            kUpdateLayerName);
        }
        postFinish();
        return;
    }
    const int s = loadStep;
    // Steps 0 and 1 both show 0%, step 2 shows 5%, and step 21 shows 20 * 5 = 100%.
    const int percent = s == 0 ? 0 : (s - 1) * 5;
    percentLabel->setString(fmt::format("{}{}", percent, "%"));
    setPercent(percent);

    const auto& tables = TableRegistry::entries();
    auto load = [&](std::size_t index) {
        if (!tables[index].table()->LoadTableFromJsonFile())
            gLogAlwaysf("FAILED @ [Layer] --- {}: table {} did not load; going on", kUpdateLayerName,
                        tables[index].className);
    };
    // Steps 1 to 7 load tables 0 to 6, step 8 loads 7 and 8 with the language set between them,
    // and steps 10 to 20 load 9 to 19. Step 9 matches no branch, since table 8 was already taken
    // in step 8. The registry therefore needs at least 20 entries, and a change in their number or
    // order means changing these ranges too.
    if (s == 0) {
        LogHelper::getInstance()->setLevel(1);
    } else if (s >= 1 && s <= 7) {
        load(static_cast<std::size_t>(s - 1));
    } else if (s == 8) {
        load(7);
        LanguageManager::getInstance()->setLanguageType(1);
        load(8);
    } else if (s >= 10 && s <= 20) {
        load(static_cast<std::size_t>(s - 1));
    } else if (s == kUpdateLastLoadStep) {
        postFinish();
    }
    ++loadStep;
}
