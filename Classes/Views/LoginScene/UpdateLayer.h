#pragma once
// The resource update on the login screen: downloads the missing packages one version at a time
// (stored version + 1 up to the server's), shows "(i/total)" and the percent, then reloads the
// data tables and texts one step per frame and posts "update finish" once. With nothing to
// download the tables and texts (which the splash left to the update) load in the first frame,
// before the notice.
//
// The login scene creates it when the splash found an update due (and it is not reloading):
//
//   observe kUpdateFinishNotice; layer = UpdateLayer::create(); addLayer(layer, 0);
//   on the notice: stop observing, hide the layer, build the login layers.
//
// The check runs when the layer enters the stage. After an error the message stays in the
// percent label and a retry button fetches the same version again; the stored version moves only
// when a package is installed.

#include <memory>
#include <string>

#include "Views/Supports/Layer.h"
#include "engine/AssetsManager.h"

namespace engine {
class LabelTTF;
class Menu;
class MenuItem;
class ProgressTimer;
class Ref;
class Sprite;
}  // namespace engine

inline constexpr const char* kUpdateLayerName = "UpdateLayer";
inline constexpr const char* kUpdateFinishNotice = "update finish";
inline constexpr const char* kUpdateCaptionDownloading = "loginFrame/frame_xiazaizhong.png";
inline constexpr const char* kUpdateCaptionLoading = "loginFrame/frame_jiazaizhong.png";
// The last step of the table loading (it posts the notice).
inline constexpr int kUpdateLastLoadStep = 21;
inline constexpr unsigned kUpdateTimeoutSeconds = 10;

class UpdateLayer : public Layer, public engine::AssetsManagerDelegateProtocol {
  public:
    static UpdateLayer* create();
    using Layer::init;
    bool init() override;

    // The writable folder packages are unpacked into, ending with '/'.
    static std::string storageFolder();
    // Packages this update fetches in all; 0 until a check found one due. Kept for the process.
    static long long totalPackages();

    void onEnter() override;

    void onError(int errorCode) override;
    void onProgress(int percent) override;
    void onSuccess() override;

    void createDownloadedDir();
    bool initAssetsManager();
    using Layer::update;
    void update(engine::Ref* sender);
    void loadResource(float dt);

    long long getNextVersion() const { return nextVersion; }
    int getLoadStep() const { return loadStep; }
    bool isDownloading() const { return downloading; }
    bool hasPostedFinish() const { return finishPosted; }
    engine::AssetsManager* getAssetsManager() const { return assetsManager.get(); }
    engine::LabelTTF* getPercentLabel() const { return percentLabel; }
    engine::LabelTTF* getCounterLabel() const { return counterLabel; }
    engine::ProgressTimer* getProgressTimer() const { return progressTimer; }
    engine::Sprite* getCaption() const { return caption; }
    // The frame the caption shows (kept even when the picture is missing from the atlases).
    const std::string& getCaptionFrame() const { return captionFrame; }
    // Shown after an error only.
    engine::MenuItem* getRetryButton() const { return retryButton; }

  private:
    UpdateLayer() = default;
    ~UpdateLayer() override;
    // A missing picture is logged and stands in as an empty sprite, so the screen still works.
    engine::Sprite* makeSprite(const char* frame);
    void setCaption(const char* frame);
    void setPercent(int percent);
    void onRetry(engine::Ref* sender);
    void postFinish();

    long long nextVersion = 1;
    std::unique_ptr<engine::AssetsManager> assetsManager;
    engine::LabelTTF* percentLabel = nullptr;
    engine::Sprite* caption = nullptr;
    engine::LabelTTF* counterLabel = nullptr;
    engine::Sprite* bar = nullptr;
    engine::ProgressTimer* progressTimer = nullptr;
    std::string storagePath;
    bool downloading = false;
    int loadStep = 0;

    std::string captionFrame;
    engine::Menu* retryMenu = nullptr;
    engine::MenuItem* retryButton = nullptr;
    bool started = false;
    bool finishPosted = false;
};
