#pragma once
// Back and menu keys. Every registered delegate hears each key, in registration order; removing a
// delegate during delivery is safe. A delegate unregisters itself when destroyed.

#include "engine/DelegateList.h"

namespace engine {

enum class KeyCode { Back, Menu };

class KeypadDelegate {
  public:
    virtual ~KeypadDelegate() { DelegateList<KeypadDelegate>::leaveAll(this, memberships_); }
    virtual void keyBackClicked() {}
    virtual void keyMenuClicked() {}

  private:
    friend class DelegateList<KeypadDelegate>;
    DelegateList<KeypadDelegate>::Memberships memberships_;
};

class KeypadDispatcher {
  public:
    KeypadDispatcher();
    ~KeypadDispatcher();
    KeypadDispatcher(const KeypadDispatcher&) = delete;
    KeypadDispatcher& operator=(const KeypadDispatcher&) = delete;

    void addDelegate(KeypadDelegate* delegate) { delegates_.add(delegate); }
    void removeDelegate(KeypadDelegate* delegate) { delegates_.remove(delegate); }
    bool isRegistered(const KeypadDelegate* delegate) const { return delegates_.contains(delegate); }
    // True when at least one delegate heard the key.
    bool dispatchKeypad(KeyCode key);

  private:
    DelegateList<KeypadDelegate> delegates_;
};

}  // namespace engine
