#pragma once
// The reward list: the rewards granted outside battle side by side with their icons and amounts;
// its button applies every reward to the local counts once and closes. The dialog owns the
// records handed to it and frees them when it is destroyed.
// Touch: priority -2010, swallowing every touch on screen while shown; button menu -2012, list
// -2011.

#include <vector>

#include "Views/Dialogs/ResourceDetails.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/UnModalDialog.h"

namespace engine {
class LabelTTF;
class Sprite;
}  // namespace engine
class Button;
class ScrollView;
class ScrollViewPanel;

inline constexpr const char* kResourceDialogName = "ResourceDialog";

class ResourceItem : public ScrollViewItem {
  public:
    static ResourceItem* createItemWithFrameName(const char* frame, const engine::Vec2& centre,
                                                 const ResourceDetails* reward);
    void initItem();
    void initItemWithResource(const ResourceDetails* reward);
    // The list's items take no touches of their own.
    void onEnter() override { engine::Sprite::onEnter(); }
    void onExit() override { engine::Sprite::onExit(); }

    engine::Sprite* getIcon() const { return icon; }
    engine::LabelTTF* getAmountLabel() const { return amount; }
    ResourceItem() = default;

  private:
    engine::Sprite* icon = nullptr;
    engine::LabelTTF* amount = nullptr;
};

class ResourceDialog : public UnModalDialog {
  public:
    static ResourceDialog* create();
    using UnModalDialog::init;
    bool init() override;

    // Takes the records and shows them in place of the list shown before, whose records it frees.
    void setResource(std::vector<ResourceDetails*> rewards);
    void refreshResourceScrollView();
    int refreshScrollViewPosition() const;
    static void getResourceByDetails(const ResourceDetails* reward);
    void onButton_getResource(engine::Ref* sender);

    bool touchBegan(engine::Touch* touch) override;
    void onExit() override;

    const std::vector<ResourceDetails*>& getResources() const { return resources; }
    ScrollViewPanel* getPanel() const { return panel; }
    ScrollView* getScrollView() const { return view; }
    Button* getButton() const { return button; }

  protected:
    ~ResourceDialog() override;

  private:
    std::vector<ResourceDetails*> resources;
    engine::LabelTTF* title = nullptr;
    Button* button = nullptr;
    ScrollViewPanel* panel = nullptr;
    ScrollView* view = nullptr;
    bool applied = false;
};
