/*
 * Delivers touches to registered delegates in priority order. Targeted delegates see one touch at
 * a time and receive its later phases only if they claimed it when it began; a claimer that
 * swallows hides it from everyone after it. Standard delegates then get the touches left over, as
 * one batch. Callbacks may add or remove delegates during delivery, so removal only marks a
 * handler, and the lists are cleaned once no dispatch is running. Delegates and dispatcher may be
 * destroyed in either order, because each delegate remembers where it is registered along with a
 * token that tells whether that dispatcher still exists.
 */
#include "engine/Touch.h"

#include <algorithm>

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    auto* t = new Touch(id, location);
    t->autorelease();
    return t;
}

// The dispatcher holds plain pointers to its delegates, so a dying delegate has to take itself
// out. If the token no longer locks, the dispatcher is gone and its pointer must not be used.
TouchDelegate::~TouchDelegate() {
    for (auto& [alive, dispatcher] : registeredWith_)
        if (alive.lock()) dispatcher->forget(this);
}

// One registration. It is shared between the dispatcher's lists and the copies a running dispatch
// walks, so a change made through one is seen through the other.
struct TouchDispatcher::Handler {
    TouchDelegate* delegate = nullptr;
    int priority = 0;
    bool swallows = false;
    bool targeted = true;
    // Registration number, unique and rising, so sorting never meets a tie.
    uint64_t order = 0;
    // Set at removal, while a running dispatch may still hold the handler; delegate may dangle
    // from then on and must not be called.
    bool removed = false;
    std::vector<int> claimed;  // touch ids claimed on began

    bool claims(int id) const { return std::find(claimed.begin(), claimed.end(), id) != claimed.end(); }
    void unclaim(int id) { claimed.erase(std::remove(claimed.begin(), claimed.end(), id), claimed.end()); }
};

// Delegates keep only weak references to this token, so it expires together with the dispatcher.
TouchDispatcher::TouchDispatcher() : alive_(std::make_shared<bool>(true)) {}

TouchDispatcher::~TouchDispatcher() {
    *alive_ = false;
}

void TouchDispatcher::sortHandlers(std::vector<std::shared_ptr<Handler>>& list) {
    // Lower priority first; at equal priority the later registration first.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        // For example, A at priority 0, then B at -1, then C at 0 are served in the order B, C, A.
        if (a->priority != b->priority) return a->priority < b->priority;
        return a->order > b->order;
    });
}

void TouchDispatcher::add(std::shared_ptr<Handler> h) {
    // A delegate has at most one live registration: adding it again replaces the old one, even
    // when it moves between the targeted and standard lists.
    forget(h->delegate);
    TouchDelegate* d = h->delegate;
    bool known = false;
    // Matching the address is not enough, since a new dispatcher may occupy the place of a
    // destroyed one; only an entry whose token is still live counts.
    for (auto& [alive, disp] : d->registeredWith_)
        if (disp == this && !alive.expired()) known = true;
    if (!known) d->registeredWith_.emplace_back(alive_, this);
    h->order = ++nextOrder_;
    auto& list = h->targeted ? targeted_ : standard_;
    list.push_back(std::move(h));
    sortHandlers(list);
}

void TouchDispatcher::addTargetedDelegate(TouchDelegate* delegate, int priority, bool swallowsTouches) {
    if (!delegate) return;
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    h->priority = priority;
    h->swallows = swallowsTouches;
    h->targeted = true;
    add(std::move(h));
}

void TouchDispatcher::addStandardDelegate(TouchDelegate* delegate, int priority) {
    if (!delegate) return;
    auto h = std::make_shared<Handler>();
    h->delegate = delegate;
    h->priority = priority;
    h->targeted = false;
    add(std::move(h));
}

// Marks before erasing: a dispatch in progress sees the flag through its shared handlers and skips
// them, while compact removes them now or when that dispatch ends.
void TouchDispatcher::forget(TouchDelegate* delegate) {
    for (auto* list : {&targeted_, &standard_})
        for (auto& h : *list)
            if (h->delegate == delegate) {
                h->removed = true;
                h->claimed.clear();
            }
    compact();
}

void TouchDispatcher::removeDelegate(TouchDelegate* delegate) {
    if (delegate) forget(delegate);
}

void TouchDispatcher::removeAllDelegates() {
    for (auto* list : {&targeted_, &standard_})
        for (auto& h : *list) h->removed = true;
    compact();
}

void TouchDispatcher::compact() {
    // During a dispatch the marked handlers stay listed; dispatch calls this again when it
    // finishes.
    if (dispatching_ > 0) return;
    for (auto* list : {&targeted_, &standard_})
        list->erase(std::remove_if(list->begin(), list->end(), [](const auto& h) { return h->removed; }),
                    list->end());
}

// A running dispatch walks its own copy, so the new order takes effect from the next one.
void TouchDispatcher::setPriority(int priority, TouchDelegate* delegate) {
    for (auto* list : {&targeted_, &standard_}) {
        bool changed = false;
        for (auto& h : *list)
            if (!h->removed && h->delegate == delegate) {
                h->priority = priority;
                changed = true;
            }
        if (changed) sortHandlers(*list);
    }
}

bool TouchDispatcher::isRegistered(const TouchDelegate* delegate) const {
    for (auto* list : {&targeted_, &standard_})
        for (auto& h : *list)
            if (!h->removed && h->delegate == delegate) return true;
    return false;
}

// Returns 0 for an unknown delegate too, which looks the same as a real priority of 0;
// isRegistered tells them apart.
int TouchDispatcher::getPriority(const TouchDelegate* delegate) const {
    for (auto* list : {&targeted_, &standard_})
        for (auto& h : *list)
            if (!h->removed && h->delegate == delegate) return h->priority;
    return 0;
}

std::size_t TouchDispatcher::delegateCount() const {
    std::size_t n = 0;
    // Marked handlers can still be in the lists during a dispatch, so they are left out of the
    // count.
    for (auto* list : {&targeted_, &standard_})
        for (auto& h : *list) n += !h->removed;
    return n;
}

void TouchDispatcher::touchesBegan(const TouchSet& touches) {
    dispatch(touches, Phase::Began);
}
void TouchDispatcher::touchesMoved(const TouchSet& touches) {
    dispatch(touches, Phase::Moved);
}
void TouchDispatcher::touchesEnded(const TouchSet& touches) {
    dispatch(touches, Phase::Ended);
}
void TouchDispatcher::touchesCancelled(const TouchSet& touches) {
    dispatch(touches, Phase::Cancelled);
}

void TouchDispatcher::dispatch(const TouchSet& touches, Phase phase) {
    if (!isDispatchEvents() || touches.empty()) return;
    // A counter and not a flag, because a callback may start another dispatch; the lists are
    // cleaned only when the outermost one is done.
    ++dispatching_;
    // Walk copies: handlers added by a callback join from the next phase, removed ones are skipped.
    const auto targeted = targeted_;
    const auto standard = standard_;
    // Touches stay alive through the walk even if the injector drops them.
    std::vector<RefPtr<Touch>> hold(touches.begin(), touches.end());
    TouchSet unswallowed;

    for (Touch* touch : touches) {
        if (!touch) continue;
        if (phase == Phase::Began) {
            // A finger id beginning again means its last touch is over, even if that touch's end
            // was never delivered (dispatch was off): an old claimer must not receive the new one.
            for (const auto& h : targeted) h->unclaim(touch->getId());
        }
        bool swallowed = false;
        for (const auto& h : targeted) {
            if (h->removed) continue;
            if (phase == Phase::Began) {
                bool claimed = h->delegate->touchBegan(touch);
                // The delegate may have removed itself inside touchBegan, in which case it must
                // not be left with a claim.
                if (claimed && !h->removed) h->claimed.push_back(touch->getId());
                // Swallowing requires a claim. If A claims without swallowing and B after it
                // claims and swallows, a later C never sees the touch; its moves go to A and B and
                // stop there.
                swallowed = claimed && h->swallows;
            } else if (h->claims(touch->getId())) {
                // Given up before the callback, so a dispatch started from inside it no longer
                // finds this touch claimed.
                if (phase == Phase::Ended || phase == Phase::Cancelled) h->unclaim(touch->getId());
                switch (phase) {
                    case Phase::Moved:
                        h->delegate->touchMoved(touch);
                        break;
                    case Phase::Ended:
                        h->delegate->touchEnded(touch);
                        break;
                    case Phase::Cancelled:
                        h->delegate->touchCancelled(touch);
                        break;
                    case Phase::Began:
                        break;
                }
                swallowed = h->swallows;
            }
            if (swallowed) break;
        }
        if (!swallowed) unswallowed.push_back(touch);
    }

    if (!unswallowed.empty()) {
        for (const auto& h : standard) {
            // Checked for each handler just before its call, since an earlier callback in this
            // same walk may have removed it or destroyed its delegate.
            if (h->removed) continue;
            switch (phase) {
                case Phase::Began:
                    h->delegate->touchesBegan(unswallowed);
                    break;
                case Phase::Moved:
                    h->delegate->touchesMoved(unswallowed);
                    break;
                case Phase::Ended:
                    h->delegate->touchesEnded(unswallowed);
                    break;
                case Phase::Cancelled:
                    h->delegate->touchesCancelled(unswallowed);
                    break;
            }
        }
    }
    // Must drop before compact, which does nothing while the count is above zero.
    --dispatching_;
    compact();
}

}  // namespace engine
