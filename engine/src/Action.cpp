#include "engine/Action.h"

#include <algorithm>
#include <cassert>

#include "engine/Log.h"
#include "engine/Node.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

// A node tells the manager when it dies (Node::~Node forgets its actions), so the walk needs no
// liveness check of its own; debug builds still watch the node to catch a miss.
struct ActionManager::Element {
    const Node* key = nullptr;
    std::vector<Action*> actions;  // retained; null slots are compacted later
    std::size_t index = 0;         // place in elements_
    bool holed = false;            // listed in holed_
#ifndef NDEBUG
    WeakRef<Node> watch;
#endif
};

ActionManager::Slot& ActionManager::slotOf(const Element* e) {
    return elements_[e->index];
}

const ActionManager::Slot& ActionManager::slotOf(const Element* e) const {
    return elements_[e->index];
}

namespace {

// Lets go of an action without calling it (its node may be gone). One that someone else still
// holds must not keep pointing at that node: it would read as running and never run again.
void dropWithoutStopping(Action* a) {
    a->setTarget(nullptr);
    a->release();
}

}  // namespace

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Drop everything without calling stop(): targets may already be gone.
    for (auto& s : elements_)
        for (Action* a : s.element->actions)
            if (a) dropWithoutStopping(a);
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

ActionManager::Element& ActionManager::elementFor(Node* target) {
    if (Element* e = find(target)) return *e;
    Slot s;
    s.target = target;
    // Targets come and go all through a battle: their elements are reused rather than reallocated.
    if (spare_.empty()) {
        s.element = std::make_unique<Element>();
    } else {
        s.element = std::move(spare_.back());
        spare_.pop_back();
    }
    Element* e = s.element.get();
    e->key = target;
    e->holed = false;
    e->index = elements_.size();
#ifndef NDEBUG
    e->watch = WeakRef<Node>(target);
#endif
    index_[target] = e;
    elements_.push_back(std::move(s));
    return *e;
}

void ActionManager::markRemoved(Element* e) {
    Slot& s = slotOf(e);
    if (s.removed) return;
    s.removed = true;
    ++removedPending_;
    index_.erase(e->key);
    dirty_ = true;
}

void ActionManager::markHoled(Element* e) {
    if (!e->holed) {
        e->holed = true;
        holed_.push_back(e);
    }
    dirty_ = true;
}

void ActionManager::compact() {
    // Physical removal waits until no walk is under way.
    if (updating_ || !dirty_) return;
    dirty_ = false;
    // Only lists with nulled slots can have changed; an element whose list ran empty goes.
    for (Element* e : holed_) {
        e->holed = false;
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        const Slot& s = slotOf(e);
        if (!s.removed && e->actions.empty() && !s.paused) markRemoved(e);
    }
    holed_.clear();
    dirty_ = false;
    // A removed element holds no action and costs the walk one skipped flag: it waits until there
    // are enough of them to be worth moving the list for.
    if (removedPending_ == 0 || (removedPending_ < 64 && removedPending_ * 4 < elements_.size())) return;
    removedPending_ = 0;
    const auto firstRemoved =
        std::find_if(elements_.begin(), elements_.end(), [](const Slot& s) { return s.removed; });
    std::size_t out = static_cast<std::size_t>(firstRemoved - elements_.begin());
    for (std::size_t i = out; i < elements_.size(); ++i) {
        if (elements_[i].removed) {
            // A removed element holds no action any more.
            assert(elements_[i].element->actions.empty());
            if (spare_.size() < kMaxSpare) spare_.push_back(std::move(elements_[i].element));
            continue;
        }
        elements_[out] = std::move(elements_[i]);
        elements_[out].element->index = out;
        ++out;
    }
    elements_.resize(out);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget()) {
        log(LogLevel::Error, "ActionManager: the action is already running; ignored");
        return;
    }
    Element& e = elementFor(target);
    if (paused) slotOf(&e).paused = true;
    action->retain();
    e.actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    // Null the slot rather than erase it so that a walk over this list stays valid.
    *it = nullptr;
    markHoled(e);
    action->stop();
    action->release();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    std::vector<Action*> actions;
    actions.swap(e->actions);
    markRemoved(e);
    for (Action* a : actions) {
        if (!a) continue;
        a->stop();
        a->release();
    }
}

void ActionManager::forgetTarget(const Node* target) {
    Element* e = find(target);
    if (!e) return;
    std::vector<Action*> actions;
    actions.swap(e->actions);
    markRemoved(e);
    for (Action* a : actions)
        if (a) dropWithoutStopping(a);
}

void ActionManager::removeAllActions() {
    std::vector<const Node*> keys;
    for (auto& s : elements_)
        if (!s.removed) keys.push_back(s.element->key);
    for (const Node* k : keys) removeAllActionsFromTarget(k);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->getTag() == tag) return a;
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    if (!e) return 0;
    return static_cast<std::size_t>(
        std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a != nullptr; }));
}

// Pausing a target without actions is remembered, so actions it starts later wait too.
void ActionManager::pauseTarget(const Node* target) {
    if (!target) return;
    slotOf(&elementFor(const_cast<Node*>(target))).paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* e = find(target)) {
        slotOf(e).paused = false;
        if (e->actions.empty()) {
            markRemoved(e);
        }
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && slotOf(e).paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Elements appended while updating are only stepped from the next frame. They may move the
    // array, so each element's flags are read afresh through its index.
    const std::size_t count = elements_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Slot& s = elements_[i];
        if (s.removed || s.paused) continue;
        Node* target = s.target;
        Element* e = s.element.get();
        assert(e->watch.get() == target);
        if (!target->isRunning()) continue;
        RefPtr<Node> hold(target);
        const std::size_t n = e->actions.size();
        for (std::size_t j = 0; j < n && j < e->actions.size(); ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            RefPtr<Action> holdAction(a);
            a->step(dt);
            // The step may have removed the action or the whole element.
            if (elements_[i].removed || j >= e->actions.size() || e->actions[j] != a) continue;
            if (a->isDone()) {
                e->actions[j] = nullptr;
                markHoled(e);
                a->stop();
                a->release();
            }
            if (elements_[i].paused) break;
        }
    }
    updating_ = false;
    compact();
}

}  // namespace engine
