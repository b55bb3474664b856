#include "engine/Keypad.h"

#include <algorithm>

namespace engine {

KeypadDelegate::~KeypadDelegate() {
    for (auto& [alive, dispatcher] : registeredWith_)
        if (alive.lock()) dispatcher->removeDelegate(this);
}

KeypadDispatcher::KeypadDispatcher() : alive_(std::make_shared<bool>(true)) {}

KeypadDispatcher::~KeypadDispatcher() {
    *alive_ = false;
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) return;
    bool known = false;
    for (auto& [alive, disp] : delegate->registeredWith_)
        if (disp == this && !alive.expired()) known = true;
    if (!known) delegate->registeredWith_.emplace_back(alive_, this);
    entries_.push_back(std::make_shared<Entry>(Entry{delegate, false}));
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (auto& e : entries_)
        if (e->delegate == delegate) e->removed = true;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->removed; }),
                   entries_.end());
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [delegate](const auto& e) { return !e->removed && e->delegate == delegate; });
}

bool KeypadDispatcher::dispatchKeypad(KeyCode key) {
    // A copy: the removed flag of a shared entry tells whether a callback unregistered it.
    const auto snapshot = entries_;
    bool heard = false;
    for (const auto& e : snapshot) {
        if (e->removed) continue;
        heard = true;
        if (key == KeyCode::Back) {
            e->delegate->keyBackClicked();
        } else {
            e->delegate->keyMenuClicked();
        }
    }
    return heard;
}

}  // namespace engine
