#pragma once
// Menu items: a node with a target and selector that a Menu activates when a touch ends on it.
// activate(), selected() and unselected() are the override points. The target is held weakly; the
// item, its target and the menu stay alive while activate() runs, whatever the callback removes.

#include <functional>
#include <string>
#include <vector>

#include "engine/Callbacks.h"
#include "engine/Node.h"

namespace engine {

class MenuItem : public Node {
  public:
    static MenuItem* create();
    static MenuItem* create(Ref* target, SEL_MenuHandler selector);

    // Calls the target's selector (and the callback) with this item when enabled.
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    void setTarget(Ref* target, SEL_MenuHandler selector);
    Ref* getTarget() const { return target_.get(); }
    SEL_MenuHandler getSelector() const { return selector_; }
    void setCallback(std::function<void(Ref*)> fn) { callback_ = std::move(fn); }

    // The item's box in its parent's space: what a touch must hit.
    Rect rect() const;

    MenuItem();

  protected:
    bool selected_ = false;
    bool enabled_ = true;

  private:
    WeakRef<Ref> target_;
    SEL_MenuHandler selector_ = nullptr;
    std::function<void(Ref*)> callback_;
};

// A label (any node) as an item.
class MenuItemLabel : public MenuItem {
  public:
    static MenuItemLabel* create(Node* label, Ref* target = nullptr, SEL_MenuHandler selector = nullptr);
    void setLabel(Node* label);
    Node* getLabel() const { return label_; }
    MenuItemLabel() = default;

  private:
    Node* label_ = nullptr;
};

// Normal, selected and disabled images; the one for the item's state is visible.
class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  Ref* target = nullptr, SEL_MenuHandler selector = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, SEL_MenuHandler selector) {
        return create(normal, selected, nullptr, target, selector);
    }
    virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                      SEL_MenuHandler selector);

    // The normal image also sets the item's content size.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_.get(); }
    Node* getSelectedImage() const { return selectedImage_.get(); }
    Node* getDisabledImage() const { return disabled_.get(); }
    // The image shown now (null when there is none for the state).
    Node* getShownImage() const;

    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

    MenuItemSprite() = default;

  protected:
    void updateImagesVisibility();

  private:
    void replace(RefPtr<Node>& slot, Node* image, int z);
    // Held, not only parented: an image taken off the item by other code must not dangle here.
    RefPtr<Node> normal_;
    RefPtr<Node> selectedImage_;
    RefPtr<Node> disabled_;
};

// Images from files (or sprite-frame names when no such file exists).
class MenuItemImage : public MenuItemSprite {
  public:
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled = "", Ref* target = nullptr,
                                 SEL_MenuHandler selector = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target,
                                 SEL_MenuHandler selector) {
        return create(normal, selected, "", target, selector);
    }
    MenuItemImage() = default;
};

// Cycles through sub-items; the selected index moves on before the callback runs.
class MenuItemToggle : public MenuItem {
  public:
    static MenuItemToggle* create(Ref* target, SEL_MenuHandler selector, const std::vector<MenuItem*>& items);
    template <class... Items>
    static MenuItemToggle* createWithTarget(Ref* target, SEL_MenuHandler selector, Items*... items) {
        return create(target, selector, std::vector<MenuItem*>{items...});
    }

    void addSubItem(MenuItem* item);
    const std::vector<RefPtr<MenuItem>>& getSubItems() const { return subItems_; }
    // Out-of-range indexes are ignored.
    void setSelectedIndex(unsigned index);
    unsigned getSelectedIndex() const { return selectedIndex_; }
    MenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

    MenuItemToggle() = default;

  private:
    std::vector<RefPtr<MenuItem>> subItems_;
    unsigned selectedIndex_ = 0;
    MenuItem* shown_ = nullptr;
};

}  // namespace engine
