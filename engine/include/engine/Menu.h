#pragma once
// A layer of menu items taking targeted touches (priority -128, swallowing, by default). A touch
// that begins on an enabled, visible item selects it; while the finger moves the item under it is
// selected and the one it left unselected; releasing over an item activates it. A disabled menu,
// or one hidden in the tree, claims no touch.

#include <vector>

#include "engine/Layer.h"
#include "engine/MenuItem.h"

namespace engine {

inline constexpr int kMenuHandlerPriority = -128;

class Menu : public Layer {
  public:
    static Menu* create();
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <class... Items>
    static Menu* create(Items*... items) {
        return createWithArray(std::vector<MenuItem*>{items...});
    }
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    void setEnabled(bool on);
    bool isEnabled() const { return enabled_; }
    // Ignored unless the child is a menu item.
    void addChild(Node* child, int zOrder, int tag) override;
    using Layer::addChild;
    void removeChild(Node* child, bool cleanup = true) override;

    void alignItemsVertically(float padding = 5);
    void alignItemsHorizontally(float padding = 5);

    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    bool isTracking() const { return tracking_; }

    bool touchBegan(Touch* touch) override;
    void touchMoved(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;
    void onExit() override;

    Menu();

  protected:
    MenuItem* itemForTouch(Touch* touch) const;

  private:
    bool enabled_ = true;
    bool tracking_ = false;
    WeakRef<MenuItem> selectedItem_;
};

}  // namespace engine
