#pragma once
// Back and menu keys. Every registered delegate hears each key, in registration order; removing a
// delegate during delivery is safe. A delegate unregisters itself when destroyed.

#include <memory>
#include <utility>
#include <vector>

namespace engine {

enum class KeyCode { Back, Menu };

class KeypadDispatcher;

class KeypadDelegate {
  public:
    virtual ~KeypadDelegate();
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

  private:
    friend class KeypadDispatcher;
    std::vector<std::pair<std::weak_ptr<bool>, KeypadDispatcher*>> registeredWith_;
};

class KeypadDispatcher {
  public:
    KeypadDispatcher();
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    void addDelegate(KeypadDelegate* delegate);
    void removeDelegate(KeypadDelegate* delegate);
    bool isRegistered(const KeypadDelegate* delegate) const;
    // True when at least one delegate heard the key.
    bool dispatchKeypad(KeyCode key);

  private:
    friend class KeypadDelegate;
    struct Entry {
        KeypadDelegate* delegate;
        bool removed;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
