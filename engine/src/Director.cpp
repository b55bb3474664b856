/*
 * Drives the frame loop and maps between window pixels and design coordinates. The view derives
 * scale factors from a frame size, a design size and a policy, and its conversions both rely on
 * those factors. The director's scene calls mostly just record a request, which the next mainLoop
 * applies between running posted tasks and updating the scheduler and actions. Posted tasks wait
 * in a process-wide, mutex-guarded queue that opens with the director and closes with it. The
 * autorelease pool is drained last, so objects released during a frame stay valid until it ends.
 */
#include "engine/Director.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/Accelerometer.h"
#include "engine/Action.h"
#include "engine/Ime.h"
#include "engine/Keypad.h"
#include "engine/Log.h"
#include "engine/SceneNode.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"

namespace engine {

// --- GLView ---

GLView* GLView::createWithFrameSize(float width, float height) {
    auto* v = new GLView(width, height);
    v->requestedDesign_ = Size(width, height);
    v->autorelease();
    return v;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    recompute();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0) {
        log(LogLevel::Error, "GLView: design resolution must be positive; ignored");
        return;
    }
    requestedDesign_ = Size(width, height);
    policy_ = policy;
    recompute();
}

// Starts from the requested size, not from the last result, because the FIXED policies overwrite
// one side of designSize_. Without that, repeated frame changes would build on an already adjusted
// size. A non-positive side leaves both scales at 1, so later divisions by them stay defined.
void GLView::recompute() {
    designSize_ = requestedDesign_;
    if (designSize_.width <= 0 || designSize_.height <= 0 || frameSize_.width <= 0 ||
        frameSize_.height <= 0) {
        scaleX_ = scaleY_ = 1;
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    switch (policy_) {
        case ResolutionPolicy::EXACT_FIT:
            break;
        // The larger scale fills the frame and crops the design. A 1024x768 design in a 1920x1080
        // frame has scales 1.875 and 1.40625; taking 1.875 leaves 1024x576 visible, with its
        // origin at (0, 96).
        case ResolutionPolicy::NO_BORDER:
            scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
            break;
        // The smaller scale keeps the whole design in view. With the same sizes, 1.40625 makes it
        // 1440 pixels wide, leaving a 240-pixel bar on either side.
        case ResolutionPolicy::SHOW_ALL:
            scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
            break;
        // The height is kept and the width follows the frame: 1920 / 1.40625 gives a design about
        // 1365 wide.
        case ResolutionPolicy::FIXED_HEIGHT:
            scaleX_ = scaleY_;
            designSize_.width = frameSize_.width / scaleX_;
            break;
        case ResolutionPolicy::FIXED_WIDTH:
            scaleY_ = scaleX_;
            designSize_.height = frameSize_.height / scaleY_;
            break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        return Vec2((designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

Vec2 GLView::frameToWorld(const Vec2& pixel) const {
    // Letter-boxing (SHOW_ALL) centres the design area in the frame.
    float offX = (frameSize_.width - designSize_.width * scaleX_) / 2;
    // Under NO_BORDER an offset can be negative, which accounts for the cropped part: (1080 - 768
    // * 1.875) / 2 is -180. Pixel rows count downwards and world y upwards, hence the flip, so
    // pixel row 0 maps to (1080 + 180) / 1.875 = 672, the top of the visible area (96 + 576).
    float offY = (frameSize_.height - designSize_.height * scaleY_) / 2;
    float x = (pixel.x - offX) / scaleX_;
    float y = (frameSize_.height - pixel.y - offY) / scaleY_;
    return {x, y};
}

// Exact inverse of frameToWorld apart from rounding; the offset and flip formulas in the two must
// change together.
Vec2 GLView::worldToFrame(const Vec2& world) const {
    float offX = (frameSize_.width - designSize_.width * scaleX_) / 2;
    float offY = (frameSize_.height - designSize_.height * scaleY_) / 2;
    return {world.x * scaleX_ + offX, frameSize_.height - (world.y * scaleY_ + offY)};
}

// --- Director ---

namespace {
// The main-thread queue lives as long as the process, apart from any director, so that a thread
// posting while a director is being destroyed never touches freed memory. `open` is set while a
// director exists; posts made while it is clear are dropped.
struct MainThreadQueue {
    std::mutex mutex;
    bool open = false;
    std::vector<std::function<void()>> tasks;

    // Never destroyed: a thread may still post during static destruction.
    static MainThreadQueue& instance() {
        static MainThreadQueue* q = new MainThreadQueue;
        return *q;
    }

    // Opens or closes the queue; what it held is handed back to be destroyed outside the lock
    // (a task's captures may post again when they go).
    std::vector<std::function<void()>> reset(bool nowOpen) {
        std::vector<std::function<void()>> dropped;
        std::lock_guard<std::mutex> lock(mutex);
        open = nowOpen;
        dropped.swap(tasks);
        return dropped;
    }
};
}  // namespace

Director* Director::createInstance() {
    auto* d = new Director();
    instance_.store(d);
    return d;
}

// The order matters: instance_ stays set until the scenes have ended and the pool is drained, so
// code run by those steps can still reach the director. Stacked scenes have already exited when
// they were pushed over, so they only need cleanup.
void Director::destroyInstance() {
    Director* d = instance_.load();
    if (!d) return;
    // End the scenes while the services still exist, so exit hooks can unregister.
    d->next_.reset();
    if (d->running_) d->exitScene(d->running_.get(), true);
    d->running_.reset();
    for (auto& s : d->stack_)
        if (s) s->cleanup();
    d->stack_.clear();
    // Releases what the ending scenes left in the pool while the scheduler and dispatchers still
    // exist.
    AutoreleasePool::current().drain();
    ImeDispatcher::instance().reset();
    // Closed before the director goes: later posts are dropped, and tasks it never ran go too.
    MainThreadQueue::instance().reset(false);
    instance_ = nullptr;
    delete d;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()),
      keypadDispatcher_(std::make_unique<KeypadDispatcher>()),
      accelerometer_(std::make_unique<Accelerometer>()) {
    MainThreadQueue::instance().reset(true);
}

Director::~Director() = default;

ImeDispatcher* Director::getImeDispatcher() const {
    return &ImeDispatcher::instance();
}

void Director::setOpenGLView(GLView* view) {
    view_.reset(view);
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size(1024, 768);
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2::ZERO;
}

Size Director::getFrameSize() const {
    return view_ ? view_->getFrameSize() : getWinSize();
}

void Director::enterScene(SceneNode* scene) {
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
}

// Exit hooks run only for a running scene, while cleanup depends on the flag alone. A scene that
// is pushed over passes false because it will be entered again later.
void Director::exitScene(SceneNode* scene, bool doCleanup) {
    if (scene->isRunning()) {
        scene->onExitTransitionDidStart();
        scene->onExit();
    }
    if (doCleanup) scene->cleanup();
}

void Director::runWithScene(SceneNode* scene) {
    if (!scene) {
        log(LogLevel::Error, "Director::runWithScene: null scene ignored");
        return;
    }
    if (running_) {
        replaceScene(scene);
        return;
    }
    running_.reset(scene);
    enterScene(scene);
}

// With a scene already running this only records the request, so the caller's scene is not torn
// down beneath it. The last request before the switch wins: it overwrites an earlier replace or
// push and cancels a pending pop.
void Director::replaceScene(SceneNode* scene) {
    if (!scene) {
        log(LogLevel::Error, "Director::replaceScene: null scene ignored");
        return;
    }
    if (!running_) {
        runWithScene(scene);
        return;
    }
    next_.reset(scene);
    nextIsPush_ = false;
    popPending_ = false;
}

void Director::pushScene(SceneNode* scene) {
    if (!scene) return;
    if (!running_) {
        runWithScene(scene);
        return;
    }
    next_.reset(scene);
    nextIsPush_ = true;
    popPending_ = false;
}

// Drops any scene waiting to come in. Since the request is a flag, two calls before the same
// switch pop one scene, not two.
void Director::popScene() {
    if (stack_.empty()) {
        log(LogLevel::Warn, "Director::popScene: no scene to return to");
        return;
    }
    next_.reset();
    popPending_ = true;
}

void Director::applySceneSwitch() {
    if (popPending_) {
        // Cleared before the hooks run, so a popScene made from one of them stays pending for the
        // next frame.
        popPending_ = false;
        RefPtr<SceneNode> back = stack_.back();
        stack_.pop_back();
        RefPtr<SceneNode> old = running_;
        exitScene(old.get(), true);
        running_ = back;
        enterScene(back.get());
        // As for a replaced scene: anything still pointing at it this frame stays valid.
        if (old) {
            old->retain();
            old->autorelease();
        }
        return;
    }
    if (!next_) return;
    RefPtr<SceneNode> incoming = std::move(next_);
    next_.reset();
    RefPtr<SceneNode> old = running_;
    // Asking for the scene that is already running changes nothing: it neither exits nor enters
    // again.
    if (old == incoming) return;
    if (nextIsPush_) {
        exitScene(old.get(), false);
        stack_.push_back(old);
    } else {
        exitScene(old.get(), true);
    }
    running_ = incoming;
    enterScene(incoming.get());
    // `old` goes through the pool so that anything still pointing at it this frame stays valid.
    if (!nextIsPush_ && old) {
        old->retain();
        old->autorelease();
    }
}

int Director::addPurgeHook(std::function<void()> hook) {
    int id = nextHookId_++;
    purgeHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Director::removePurgeHook(int id) {
    purgeHooks_.erase(
        std::remove_if(purgeHooks_.begin(), purgeHooks_.end(), [id](const auto& h) { return h.first == id; }),
        purgeHooks_.end());
}

void Director::purgeCachedData() {
    // Iterates over a copy so that a hook may add or remove hooks without invalidating the loop. A
    // hook removed during the pass still runs this once.
    auto hooks = purgeHooks_;
    for (auto& [id, fn] : hooks)
        if (fn) fn();
}

// True means the task was queued, not that it has run. An empty function or a closed queue gives
// false.
bool Director::postToMainThread(std::function<void()> fn) {
    if (!fn) return false;
    MainThreadQueue& q = MainThreadQueue::instance();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.open) {
            q.tasks.push_back(std::move(fn));
            return true;
        }
    }
    // Dropped outside the lock, like the tasks a destroyed director leaves.
    fn = nullptr;
    return false;
}

std::size_t Director::pendingMainThreadTasks() {
    MainThreadQueue& q = MainThreadQueue::instance();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.tasks.size();
}

// Pausing stops time, the scheduler and the actions, but posted tasks, scene switches and the pool
// drain go on, so a paused game can still change scene. When not animating, the call does nothing
// at all and tasks stay queued.
void Director::mainLoop(double dt) {
    if (!animating_) return;
    if (dt < 0) dt = 0;
    if (!paused_) {
        totalTime_ += dt;
        deltaTime_ = dt;
    } else {
        deltaTime_ = 0;
    }
    ++totalFrames_;

    std::vector<std::function<void()>> tasks;
    {
        MainThreadQueue& q = MainThreadQueue::instance();
        std::lock_guard<std::mutex> lock(q.mutex);
        // Taking the whole batch under the lock lets tasks run without it, so a task may post
        // another without deadlock. That new one waits for the next frame.
        tasks.swap(q.tasks);
    }
    for (auto& t : tasks) t();

    // Switching before the updates means the incoming scene has been entered by the time the
    // scheduler runs in this frame.
    applySceneSwitch();

    if (!paused_) {
        scheduler_->update(static_cast<float>(dt));
        actionManager_->update(static_cast<float>(dt));
    }

    AutoreleasePool::current().drain();
}

}  // namespace engine
