#pragma once
// The director: window stand-in, running scene and the frame loop.
//
// mainLoop(dt) runs one frame, in this order:
//   1. the game clock advances by dt (getTotalTime, getTotalFrames);
//   2. tasks posted with runOnMainThread, in posting order (tasks posted while they run wait for
//      the next frame);
//   3. a scene switch asked for by replaceScene/pushScene/popScene takes effect: the old scene
//      exits (and is cleaned up when replaced), the new one enters;
//   4. the scheduler (per-node updates, then timers);
//   5. the actions;
//   6. the autorelease pool drains.
// Input (touches, keys, accelerometer samples, typed text) is delivered at once when injected,
// between frames; objects released by input handlers live until the next frame's drain.
// While the animation is stopped mainLoop does nothing at all. While paused, steps 4 and 5 are
// skipped and the clock stands still.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class SceneNode;
class Scheduler;
class ActionManager;
class TouchDispatcher;
class KeypadDispatcher;
class Accelerometer;
class ImeDispatcher;

enum class ResolutionPolicy {
    // Design size stretched to the frame on both axes.
    EXACT_FIT,
    // Fills the frame keeping the aspect; parts of the design area are cut off.
    NO_BORDER,
    // All of the design area, letter-boxed.
    SHOW_ALL,
    // The height fills the frame; the design width follows the frame's aspect.
    FIXED_HEIGHT,
    // The width fills the frame; the design height follows the frame's aspect.
    FIXED_WIDTH,
};

// The window stand-in: a frame size in pixels and the design resolution laid over it.
class GLView : public Ref {
  public:
    static GLView* createWithFrameSize(float width, float height);

    void setFrameSize(float width, float height);
    Size getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size as adjusted by the policy (FIXED_HEIGHT/FIXED_WIDTH widen one axis).
    Size getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Frame pixels (origin top-left, y down) to world points, and back.
    Vec2 frameToWorld(const Vec2& pixel) const;
    Vec2 worldToFrame(const Vec2& world) const;

  private:
    GLView(float w, float h) : frameSize_(w, h), designSize_(w, h) {}
    void recompute();
    Size frameSize_;
    Size designSize_;
    Size requestedDesign_;
    ResolutionPolicy policy_ = ResolutionPolicy::SHOW_ALL;
    float scaleX_ = 1, scaleY_ = 1;
};

class Director {
  public:
    // Inline: called for every node's scheduler and action manager, many times a frame.
    static Director* getInstance() {
        Director* d = instance_.load(std::memory_order_acquire);
        return d ? d : createInstance();
    }
    // The instance when one exists, without creating one.
    static Director* peekInstance() { return instance_.load(std::memory_order_acquire); }
    // Ends the running scene and every engine service; the next getInstance() starts afresh.
    static void destroyInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_.get(); }
    // The design size (as adjusted by the policy); the frame size when no design was set.
    Size getWinSize() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getFrameSize() const;

    // Runs `scene` at once when nothing runs yet; otherwise replaces at the next frame.
    void runWithScene(SceneNode* scene);
    // Takes effect at the start of the next frame; a second call before then wins.
    void replaceScene(SceneNode* scene);
    void pushScene(SceneNode* scene);
    void popScene();
    SceneNode* getRunningScene() const { return running_.get(); }
    // The scene that will run from the next frame, or null.
    SceneNode* getNextScene() const { return next_.get(); }
    std::size_t getSceneStackSize() const { return stack_.size(); }

    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void startAnimation() { animating_ = true; }
    void stopAnimation() { animating_ = false; }
    bool isAnimating() const { return animating_; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // Cache owners register a purge function; purgeCachedData runs them all.
    int addPurgeHook(std::function<void()> hook);
    void removePurgeHook(int id);
    void purgeCachedData();

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }
    Accelerometer* getAccelerometer() const { return accelerometer_.get(); }
    ImeDispatcher* getImeDispatcher() const;

    void mainLoop(double dt);
    // One frame at the animation interval.
    void mainLoop() { mainLoop(animationInterval_); }

    // Queues fn for the start of the next frame. Safe from any thread at any time in the
    // process's life: the queue outlives every director. While no director exists (before the
    // first, after destroyInstance) the task is dropped and false returned; tasks still queued
    // when a director is destroyed are dropped with it, so a new director starts empty.
    static bool postToMainThread(std::function<void()> fn);
    void runOnMainThread(std::function<void()> fn) { postToMainThread(std::move(fn)); }
    static std::size_t pendingMainThreadTasks();

    uint64_t getTotalFrames() const { return totalFrames_; }
    // Seconds of play: the sum of the dt of every frame run.
    double getTotalTime() const { return totalTime_; }
    double getDeltaTime() const { return deltaTime_; }

  private:
    static Director* createInstance();
    // Atomic because other threads may peek at it; creation and destruction stay on the main thread.
    static inline std::atomic<Director*> instance_{nullptr};

    Director();
    ~Director();
    void applySceneSwitch();
    void exitScene(SceneNode* scene, bool cleanup);
    void enterScene(SceneNode* scene);

    RefPtr<GLView> view_;
    RefPtr<SceneNode> running_;
    RefPtr<SceneNode> next_;
    bool nextIsPush_ = false;
    bool popPending_ = false;
    std::vector<RefPtr<SceneNode>> stack_;

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    std::unique_ptr<Accelerometer> accelerometer_;

    std::vector<std::pair<int, std::function<void()>>> purgeHooks_;
    int nextHookId_ = 1;

    double animationInterval_ = 1.0 / 60;
    bool animating_ = true;
    bool paused_ = false;
    bool displayStats_ = false;
    uint64_t totalFrames_ = 0;
    double totalTime_ = 0;
    double deltaTime_ = 0;
};

}  // namespace engine
