#pragma once
// Base of every screen: named layers, the one current modal dialog over the dim layer, and the
// non-modal dialogs, each kept in a registry by name. Dialog classes are made by name through a
// process-wide factory table that the screens fill when they start up.
//
// Z orders: layers at their own z + 10000, dim layer 20000, modal dialogs 30000, non-modal dialogs
// 30000000 + their count.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/LayerColor.h"
#include "engine/Ref.h"
#include "engine/SceneNode.h"

class Dialog;
class Layer;
class UnModalDialog;

inline constexpr int kLayerZBase = 10000;
inline constexpr int kDimLayerZOrder = 20000;
inline constexpr int kDialogZOrder = 30000;
inline constexpr int kUnModalDialogZBase = 30000000;
inline constexpr int kDimOpacity = 170;

class Scene : public engine::SceneNode {
  public:
    using DialogFactory = std::function<Dialog*()>;
    using UnModalDialogFactory = std::function<UnModalDialog*()>;

    // The factories behind the dialog names; a later registration of a name replaces the earlier.
    static void registerDialog(const std::string& name, DialogFactory factory);
    static void registerUnModalDialog(const std::string& name, UnModalDialogFactory factory);
    static void unregisterDialog(const std::string& name);
    static void unregisterUnModalDialog(const std::string& name);

    using engine::SceneNode::init;
    virtual bool init(std::string name);

    // Modal dialogs.
    virtual void showDialog(std::string name);
    Dialog* getDialogByName(const std::string& name);
    void addDialogByName(const std::string& name);
    void addDialog(Dialog* dialog);
    void removeDialogByName(const std::string& name);
    void hideDialog();
    void hideDialogWithNoDelay();
    Dialog* getCurDialog() const { return curDialog; }

    // Non-modal dialogs.
    void showUnModalDialog(const std::string& name);
    UnModalDialog* getUnModalDialogByName(const std::string& name);
    void addUnModalDialogByName(const std::string& name);
    void addUnModalDialog(UnModalDialog* dialog);
    void hideUnModalDialog(const std::string& name);
    void hideAllUnModalDialogs();
    void removeUnModalDialogByName(const std::string& name);
    const std::map<std::string, UnModalDialog*>& getUnModalDialogs() const { return unModalDialogs; }

    // Layers.
    void addLayer(Layer* layer, int z);
    const std::map<std::string, Layer*>& getLayers() const { return layers; }

    engine::LayerColor* getDimLayer() const { return dimLayer; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

  protected:
    Scene();
    ~Scene() override;

    void dimTo(uint8_t opacity, float seconds);
    void enableLayerMenus(bool on);

    bool switching = true;
    std::string nextSceneName = "NoneScene";
    engine::LayerColor* dimLayer = nullptr;
    Dialog* curDialog = nullptr;
    std::map<std::string, Dialog*> dialogs;
    std::map<std::string, Layer*> layers;
    std::map<std::string, UnModalDialog*> unModalDialogs;

  private:
    // Reused every frame so the update allocates nothing once warm.
    std::vector<engine::RefPtr<engine::Node>> updateScratch;
};
