#pragma once
// The screens' side of the connection's central reactions: boxes, floating notices and the
// purchase offer go to the running scene, the loading circle is the running scene's. Installed
// by the scene framework when the first scene is set up.

#include <json/value.h>

#include <string>

#include "Net/ResultReactions.h"

class Scene;

inline constexpr const char* kResourcesBuyDialogName = "ResourcesBuyDialog";
inline constexpr const char* kNoticeFont = "LiHei Pro.ttf";
inline constexpr float kNoticeFontSize = 35;
inline constexpr int kNoticeZOrder = 99999;

// What the resource-purchase offer (a non-modal dialog of the home screen) offers the
// connection. The dialog class derives from UnModalDialog and from this.
class ResourcesBuyOffer {
  public:
    virtual ~ResourcesBuyOffer() = default;
    virtual void setPreRefDialogName(std::string name) = 0;
    virtual std::string getPreRefDialogName() const = 0;
    // -1 at creation; a waiting offer is passed on only while it is not 0.
    virtual int getResourcesBuyType() const = 0;
    virtual void initResourcesBuyInfo(int type, const Json::Value& offer) = 0;
};

class SceneReactions : public ResultReactions {
  public:
    void showResourcesBuyOffer() override;
    void showLackRuneBox() override;
    void showNotice(int textId) override;
    void showRestartBox(int result) override;
    void showErrorBox(int result) override;
    void setLoadingCircleVisible(bool visible) override;
    bool isSceneSwitching() override;
    bool deliverResourcesBuyPush(const Json::Value& push) override;

    // The running scene as the game's Scene, or null.
    static Scene* runningScene();
    // Installs the scene reactions unless a test or another owner installed its own.
    static void installIfDefault();
};
