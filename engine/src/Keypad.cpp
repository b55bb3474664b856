/*
 * Passes a key press to the registered delegates and returns what the list's forEach reports; any
 * key but Back counts as menu.
 */
#include "engine/Keypad.h"

namespace engine {

KeypadDispatcher::KeypadDispatcher() = default;
KeypadDispatcher::~KeypadDispatcher() = default;

bool KeypadDispatcher::dispatchKeypad(KeyCode key) {
    return delegates_.forEach([key](KeypadDelegate* d) {
        if (key == KeyCode::Back) {
            d->keyBackClicked();
        } else {
            d->keyMenuClicked();
        }
    });
}

}  // namespace engine
