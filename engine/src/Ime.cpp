/*
 * Routes text input to the single attached delegate. Attaching a new one takes the place of the
 * old, and insertText and deleteBackward return false when there is nobody to take the edit.
 */
#include "engine/Ime.h"

namespace engine {

ImeDelegate::~ImeDelegate() {
    // A destroyed delegate must not stay in attached_; detach ignores it if another is attached.
    ImeDispatcher::instance().detach(this);
}

ImeDispatcher& ImeDispatcher::instance() {
    static ImeDispatcher dispatcher;
    return dispatcher;
}

void ImeDispatcher::attach(ImeDelegate* delegate) {
    if (attached_ == delegate) return;
    ImeDelegate* old = attached_;
    attached_ = delegate;
    // attached_ already holds the new delegate when the old one is told.
    if (old) old->didDetachWithIme();
    if (delegate) delegate->didAttachWithIme();
}

void ImeDispatcher::detach(ImeDelegate* delegate) {
    if (!delegate || attached_ != delegate) return;
    attached_ = nullptr;
}

bool ImeDispatcher::insertText(const std::string& text) {
    if (!attached_) return false;
    attached_->insertText(text);
    return true;
}

bool ImeDispatcher::deleteBackward() {
    if (!attached_) return false;
    attached_->deleteBackward();
    return true;
}

}  // namespace engine
