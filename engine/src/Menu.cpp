/*
 * Implements menus: items that can be pressed, and the layer that turns touches into presses. The
 * menu follows one touch at a time, from touchBegan through touchMoved to touchEnded or
 * touchCancelled, keeping the item under the finger in selectedItem_ and the press in tracking_.
 * Items hear selected and unselected as the finger comes and goes, and activate only when it lifts
 * over them. Activation runs foreign handlers that may remove the item or the menu, so both are
 * held alive during it.
 */
#include "engine/Menu.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

// ---- MenuItem ---------------------------------------------------------------------------------

MenuItem::MenuItem() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

MenuItem* MenuItem::create() {
    return makeAutoreleased<MenuItem>();
}

MenuItem* MenuItem::create(Ref* target, SEL_MenuHandler selector) {
    auto* m = makeAutoreleased<MenuItem>();
    m->setTarget(target, selector);
    return m;
}

void MenuItem::setTarget(Ref* target, SEL_MenuHandler selector) {
    // The target is held weakly: an item does not keep it alive, and activate skips the selector
    // once it is gone.
    target_ = WeakRef<Ref>(target);
    selector_ = selector;
}

// Runs the target's selector first and then the callback, when both are set.
void MenuItem::activate() {
    if (!enabled_) return;
    // A handler may drop the last other reference to this item or to its target; the local
    // references keep both valid until the calls return.
    RefPtr<MenuItem> keepSelf(this);
    if (Ref* t = target_.get(); t && selector_) {
        RefPtr<Ref> keepTarget(t);
        (t->*selector_)(this);
    }
    if (callback_) {
        // The copy stays intact if the handler sets a new callback while it runs.
        auto fn = callback_;
        fn(this);
    }
}

Rect MenuItem::rect() const {
    const Vec2 ap = getAnchorPointInPoints();
    const Vec2& p = getPosition();
    const Size& s = getContentSize();
    // In the parent's coordinates, without scale or rotation. An item of 40 by 20 at (100, 50)
    // with a centre anchor spans from (80, 40).
    return Rect(p.x - ap.x, p.y - ap.y, s.width, s.height);
}

// ---- MenuItemLabel ----------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Ref* target, SEL_MenuHandler selector) {
    auto* m = makeAutoreleased<MenuItemLabel>();
    m->setTarget(target, selector);
    m->setLabel(label);
    return m;
}

void MenuItemLabel::setLabel(Node* label) {
    // The old label leaves first, so the item holds one label at a time.
    if (label_) removeChild(label_, true);
    label_ = label;
    if (label_) {
        label_->setAnchorPoint(Vec2(0, 0));
        label_->setPosition(Vec2(0, 0));
        addChild(label_);
        // The touch area is taken from the label once, here; a label that changes size later needs
        // another call.
        setContentSize(label_->getContentSize());
    }
}

// ---- MenuItemSprite ---------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       SEL_MenuHandler selector) {
    auto* m = makeAutoreleased<MenuItemSprite>();
    m->initWithNormalSprite(normal, selected, disabled, target, selector);
    return m;
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Ref* target,
                                          SEL_MenuHandler selector) {
    setTarget(target, selector);
    // The normal image also sets the content size, and with it the touch area; the other two do
    // not.
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

// Puts image into one of the three state slots and keeps the item's children in step. The same
// node may fill several slots, so it is added once and removed with its last use.
void MenuItemSprite::replace(RefPtr<Node>& slot, Node* image, int z) {
    if (slot.get() == image) return;
    // Holds the old node past the reset, as the slot may have had the last reference besides the
    // parent's.
    RefPtr<Node> old = slot;
    slot.reset(image);
    // One node may serve two states; it leaves the item only when no state shows it any more.
    auto inUse = [this](Node* n) {
        return n == normal_.get() || n == selectedImage_.get() || n == disabled_.get();
    };
    // The slot already holds the new image, so inUse finds the old node only in the other slots.
    // If A is both normal and selected, replacing the selected image leaves A in place as normal.
    if (old && old->getParent() == this && !inUse(old.get())) Node::removeChild(old.get(), true);
    if (image && image->getParent() != this) {
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image, z);
    }
    // A newly added node starts visible, so the choice of the shown image has to be made again.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replace(normal_, image, 0);
    if (image) setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replace(selectedImage_, image, 0);
}
void MenuItemSprite::setDisabledImage(Node* image) {
    replace(disabled_, image, 0);
}

Node* MenuItemSprite::getShownImage() const {
    // Slots may be empty, and a node moved to another parent no longer counts as shown.
    for (Node* n : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (n && n->isVisible() && n->getParent() == this) return n;
    return nullptr;
}

void MenuItemSprite::updateImagesVisibility() {
    Node* show = normal_.get();
    // Disabled wins over selected. A state without its own image falls back to the normal one.
    if (!enabled_) {
        if (disabled_) show = disabled_.get();
    } else if (selected_ && selectedImage_) {
        show = selectedImage_.get();
    }
    // Comparing nodes rather than slots keeps a node that fills two slots from being hidden by the
    // slot that is not current.
    for (Node* n : {normal_.get(), selectedImage_.get(), disabled_.get()})
        if (n && n != show) n->setVisible(false);
    if (show) show->setVisible(true);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImagesVisibility();
}

// ---- MenuItemImage ----------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Ref* target, SEL_MenuHandler selector) {
    auto* m = makeAutoreleased<MenuItemImage>();
    // An empty name leaves that state without an image, and the normal one stands in for it.
    Sprite* n = normal.empty() ? nullptr : Sprite::create(normal);
    Sprite* s = selected.empty() ? nullptr : Sprite::create(selected);
    Sprite* d = disabled.empty() ? nullptr : Sprite::create(disabled);
    m->initWithNormalSprite(n, s, d, target, selector);
    return m;
}

// ---- MenuItemToggle ---------------------------------------------------------------------------

MenuItemToggle* MenuItemToggle::create(Ref* target, SEL_MenuHandler selector,
                                       const std::vector<MenuItem*>& items) {
    auto* m = makeAutoreleased<MenuItemToggle>();
    m->setTarget(target, selector);
    for (MenuItem* i : items) m->addSubItem(i);
    m->setSelectedIndex(0);
    return m;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    subItems_.emplace_back(item);
    // The first item is shown at once; later ones only join the cycle.
    if (subItems_.size() == 1) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::selectedItem() const {
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_].get() : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    // An index out of range changes nothing, which also covers a toggle without items.
    if (index >= subItems_.size()) return;
    selectedIndex_ = index;
    // Removed without cleanup, because the item stays in subItems_ and will be shown again.
    if (shown_) Node::removeChild(shown_, false);
    shown_ = subItems_[index].get();
    shown_->setAnchorPoint(Vec2(0, 0));
    shown_->setPosition(Vec2(0, 0));
    addChild(shown_, 0);
    // The touch area follows the shown item, so it can change with each step.
    setContentSize(shown_->getContentSize());
}

void MenuItemToggle::activate() {
    if (!enabled_) return;
    // The step comes before the handlers, so they see the new state. With three items, index 2
    // goes to (2 + 1) % 3 = 0.
    if (!subItems_.empty()) setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned>(subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    // Only the shown item gets the highlight. Menu sends unselected before activate, so the same
    // sub-item gets both calls before the toggle moves on.
    if (MenuItem* i = selectedItem()) i->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* i = selectedItem()) i->unselected();
}

void MenuItemToggle::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    // Hidden items are switched as well, so the state is right when their turn comes.
    for (auto& i : subItems_) i->setEnabled(on);
}

// ---- Menu -------------------------------------------------------------------------------------

Menu::Menu() = default;

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = makeAutoreleased<Menu>();
    m->initWithArray(items);
    return m;
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    Layer::init();
    setTouchPriority(kMenuHandlerPriority);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    enabled_ = true;
    Size win = Director::getInstance()->getWinSize();
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    // The anchor is ignored for the position, so the menu's origin lies at the window's centre and
    // item positions count from there. In a 960 by 640 window, an item at (0, 0) appears at (480,
    // 320).
    setPosition(Vec2(win.width / 2, win.height / 2));
    int z = 0;
    for (MenuItem* i : items) {
        // Rising z keeps the list order, with later items drawn on top. Null entries are skipped
        // and use up no z value.
        if (i) addChild(i, z++);
    }
    return true;
}

void Menu::addChild(Node* child, int zOrder, int tag) {
    // The cast also fails for a null child, which is logged and dropped in the same way.
    if (!dynamic_cast<MenuItem*>(child)) {
        log("Menu: only menu items can be added");
        return;
    }
    Layer::addChild(child, zOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanup) {
    // Removing the pressed item ends the press; otherwise touchEnded would still activate an item
    // that has left the menu.
    if (child && child == selectedItem_.get()) {
        selectedItem_ = nullptr;
        tracking_ = false;
    }
    Layer::removeChild(child, cleanup);
}

void Menu::setEnabled(bool on) {
    enabled_ = on;
    // Disabling during a press cancels it, and the item loses its highlight without being
    // activated.
    if (!on && tracking_) {
        if (MenuItem* i = selectedItem_.get()) i->unselected();
        selectedItem_ = nullptr;
        tracking_ = false;
    }
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const Vec2 world = touch->getLocation();
    // Topmost first: children are sorted by z, the last drawn is hit first.
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        // Hidden and disabled items do not block: the search goes on to the items below them.
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        // In the item's own space its box starts at (0, 0), whatever its position, scale or
        // rotation.
        Vec2 local = item->convertToNodeSpace(world);
        const Size& s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // A second touch is turned down while one is tracked, as there is room for only one selected
    // item.
    if (tracking_ || !enabled_ || !isVisibleInTree() || !isRunning()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_) return;
    // A menu disabled in the meantime has no item to offer, which counts as a finger outside.
    MenuItem* item = enabled_ ? itemForTouch(touch) : nullptr;
    MenuItem* current = selectedItem_.get();
    if (item == current) return;
    if (current) current->unselected();
    // Off all items this becomes null while tracking_ stays set, so the finger can slide back or
    // on to another item before it lifts.
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::touchEnded(Touch* touch) {
    if (!tracking_) return;
    // The press is cleared before any item code runs, so a handler finds the menu ready for a new
    // touch. The local references keep the menu and the item alive until the end.
    tracking_ = false;
    RefPtr<Menu> keepMenu(this);
    RefPtr<MenuItem> item(selectedItem_.get());
    selectedItem_ = nullptr;
    // The finger lifted outside the items, so nothing is activated.
    if (!item) return;
    item->unselected();
    // Checked again here because unselected may have disabled the menu.
    if (enabled_) item->activate();
}

void Menu::touchCancelled(Touch* touch) {
    if (!tracking_) return;
    tracking_ = false;
    if (MenuItem* i = selectedItem_.get()) i->unselected();
    selectedItem_ = nullptr;
}

void Menu::onExit() {
    // No touchEnded can be counted on after leaving the stage; a press left open would make
    // touchBegan refuse every later touch.
    if (tracking_) {
        if (MenuItem* i = selectedItem_.get()) i->unselected();
        selectedItem_ = nullptr;
        tracking_ = false;
    }
    Layer::onExit();
}

void Menu::alignItemsVertically(float padding) {
    // Starting at -padding allows for one gap fewer than there are items. Heights of 40 and 60
    // with padding 10 give 110, so the block runs from 55 down to -55 around the menu's origin.
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    float y = height / 2;
    for (Node* c : getChildren()) {
        float h = c->getContentSize().height * c->getScaleY();
        // The position is the item's middle, which relies on the centre anchor set in the MenuItem
        // constructor. In the example above the items land at 35 and -25.
        c->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontally(float padding) {
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    // The same scheme from left to right: widths of 100 and 60 with padding 20 total 180, so x
    // starts at -90 and the items are centred at -40 and 60.
    float x = -width / 2;
    for (Node* c : getChildren()) {
        float w = c->getContentSize().width * c->getScaleX();
        c->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

}  // namespace engine
