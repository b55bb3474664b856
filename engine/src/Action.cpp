#include "engine/Action.h"

#include <algorithm>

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

struct ActionManager::Element {
    const Node* key = nullptr;
    WeakRef<Node> target;
    std::vector<Action*> actions;  // retained; null slots are compacted later
    bool paused = false;
    bool removed = false;
    bool holed = false;  // listed in holed_
};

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
    for (auto& e : elements_)
        for (Action* a : e->actions)
            if (a) dropWithoutStopping(a);
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

ActionManager::Element& ActionManager::elementFor(Node* target) {
    if (Element* e = find(target)) return *e;
    auto e = std::make_unique<Element>();
    e->key = target;
    e->target = WeakRef<Node>(target);
    index_[target] = e.get();
    elements_.push_back(std::move(e));
    return *elements_.back();
}

void ActionManager::markRemoved(Element* e) {
    if (e->removed) return;
    e->removed = true;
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
        if (!e->removed && e->actions.empty() && !e->paused) markRemoved(e);
    }
    holed_.clear();
    dirty_ = false;
    if (removedPending_ == 0) return;
    removedPending_ = 0;
    elements_.erase(
        std::remove_if(elements_.begin(), elements_.end(), [](const auto& e) { return e->removed; }),
        elements_.end());
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->getTarget()) {
        log(LogLevel::Error, "ActionManager: the action is already running; ignored");
        return;
    }
    Element& e = elementFor(target);
    if (paused) e.paused = true;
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
    for (auto& e : elements_)
        if (!e->removed) keys.push_back(e->key);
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
    elementFor(const_cast<Node*>(target)).paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Element* e = find(target)) {
        e->paused = false;
        if (e->actions.empty()) {
            markRemoved(e);
        }
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    Element* e = find(target);
    return e && e->paused;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Elements appended while updating are only stepped from the next frame.
    const std::size_t count = elements_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Element* e = elements_[i].get();
        if (e->removed || e->paused) continue;
        Node* target = e->target.get();
        if (!target) {
            // The node died without cleaning up: release its actions without touching it.
            for (Action*& a : e->actions)
                if (a) {
                    dropWithoutStopping(a);
                    a = nullptr;
                }
            markRemoved(e);
            continue;
        }
        if (!target->isRunning()) continue;
        RefPtr<Node> hold(target);
        const std::size_t n = e->actions.size();
        for (std::size_t j = 0; j < n && j < e->actions.size(); ++j) {
            Action* a = e->actions[j];
            if (!a) continue;
            RefPtr<Action> holdAction(a);
            a->step(dt);
            // The step may have removed the action or the whole element.
            if (e->removed || j >= e->actions.size() || e->actions[j] != a) continue;
            if (a->isDone()) {
                e->actions[j] = nullptr;
                markHoled(e);
                a->stop();
                a->release();
            }
            if (e->paused) break;
        }
    }
    updating_ = false;
    compact();
}

}  // namespace engine
