#pragma once
// Drives the headless engine from tests: boots a fresh director, steps frames, injects input at
// world points and finds nodes.
//
// The constructor resets the engine singletons (director, notification centre, key-value store,
// file lookup, typed-text focus; the log sink is left alone) and points the writable folder at a
// fresh temporary folder unless one is given. The destructor ends the scene, drains the pool,
// resets the singletons again and unpins the wall clock and the random source, so a test's pins
// do not leak into the next one.

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/Accelerometer.h"
#include "engine/Director.h"
#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/Touch.h"

namespace engine::testing {

class Driver {
  public:
    struct Options {
        float frameWidth = 1024;
        float frameHeight = 768;
        float designWidth = 1024;
        float designHeight = 768;
        ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT;
        // Empty: a fresh folder under the temp folder, removed by the destructor.
        std::string writablePath;
        // Reset the file search paths and resource root.
        bool resetFileUtils = true;
    };

    Driver();
    Driver(float frameWidth, float frameHeight);
    explicit Driver(const Options& options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    Director& director() { return *Director::getInstance(); }
    // Runs the scene (at once when none runs; else from the next frame) and steps one frame.
    void run(SceneNode* scene);
    SceneNode* runningScene() const;
    const std::string& writablePath() const { return writablePath_; }

    static constexpr double kFrame = 1.0 / 60;
    void step(int frames = 1);
    // As many 1/60 s frames as fit in `seconds` (rounded to the nearest frame).
    void advance(double seconds);
    // Steps until pred() holds, at most maxFrames; true when it held.
    bool stepUntil(const std::function<bool()>& pred, int maxFrames = 600);

    // Touches at world points. A finger id stays down from press to release.
    void press(const Vec2& world, int touchId = 0);
    void move(const Vec2& world, int touchId = 0);
    void release(const Vec2& world, int touchId = 0);
    void release(int touchId = 0);
    void cancel(int touchId = 0);
    // Press and release at one point, no frame in between.
    void tap(const Vec2& world, int touchId = 0);
    // Press at `from`, move in `steps` equal steps to `to`, release at `to`.
    void drag(const Vec2& from, const Vec2& to, int steps = 5, int touchId = 0);
    // Two fingers (ids 0 and 1) at centre ± distance/2 horizontally, moving from startDistance to
    // endDistance in `steps` moves, both moved in one set per step.
    void pinch(const Vec2& centre, float startDistance, float endDistance, int steps = 5);
    bool isDown(int touchId) const { return touches_.count(touchId) != 0; }

    void backKey();
    void menuKey();
    void shake(double x, double y, double z);
    void accelerate(const Acceleration& sample);

    // Typed text goes to the attached edit field; false when none is attached.
    bool typeText(const std::string& text);
    bool deleteBackward();

    // Searches start at `root` (the running scene when null), depth first, children in z order.
    Node* findByName(const std::string& name, Node* root = nullptr) const;
    Node* findByTagPath(std::initializer_list<int> tags, Node* root = nullptr) const;
    Node* findByTagPath(const std::vector<int>& tags, Node* root = nullptr) const;
    Node* findIf(const std::function<bool(Node*)>& pred, Node* root = nullptr) const;
    std::vector<Node*> findAll(const std::function<bool(Node*)>& pred, Node* root = nullptr) const;
    template <class T>
    T* findType(Node* root = nullptr) const {
        return dynamic_cast<T*>(findIf([](Node* n) { return dynamic_cast<T*>(n) != nullptr; }, root));
    }

    // One line per node, indented by depth:
    // "<Class> name=<name> tag=<tag> z=<z> pos=(x,y) size=(w,h) visible=<0|1>".
    std::string dump(Node* root = nullptr) const;

  private:
    void boot(const Options& options);
    Touch* touchFor(int id) const;
    std::map<int, RefPtr<Touch>> touches_;
    std::string writablePath_;
    bool ownsWritablePath_ = false;
};

}  // namespace engine::testing
