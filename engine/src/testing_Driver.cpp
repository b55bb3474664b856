/*
 * Drives the engine from a test. It boots a Director with a view of the chosen size, steps frames
 * by hand with the fixed time kFrame, and passes touches, keys, acceleration and text straight to
 * the engine's dispatchers. A touch stays in touches_ under its id from press until release or
 * cancel, so the calls in between act on the same Touch object. Searches walk the running scene
 * unless a root is given. Both boot and the destructor reset process-wide singletons, so two
 * drivers must not live at the same time.
 */
#include "engine/testing/Driver.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "engine/Accelerometer.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"
#include "engine/Ime.h"
#include "engine/Keypad.h"
#include "engine/LabelBMFont.h"
#include "engine/LuaHost.h"
#include "engine/NotificationCenter.h"
#include "engine/SceneReader.h"
#include "engine/Seams.h"
#include "engine/ShaderCache.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace engine::testing {

namespace {

// The pool is drained last, so that objects released into it by the teardown above go now and do
// not linger into the next test. With files false, FileUtils keeps whatever the test set up on it
// before boot.
void resetSingletons(bool files) {
    Director::destroyInstance();
    NotificationCenter::destroyInstance();
    UserDefault::destroyInstance();
    ImeDispatcher::instance().reset();
    if (files) FileUtils::destroyInstance();
    AutoreleasePool::current().drain();
}

// Caches a test may fill before it boots the driver; emptied when the driver goes so that the
// next test in the same process starts clean.
void resetViewCaches() {
    ArmatureDataManager::destroyInstance();
    SceneReader::destroyInstance();
    SpriteFrameCache::destroyInstance();
    TextureCache::destroyInstance();
    ShaderCache::destroyInstance();
    SimpleAudio::destroyInstance();
    LuaHost::destroyInstance();
    BMFontConfiguration::purgeCache();
}

// The process id keeps parallel test processes apart and the counter keeps drivers within one
// process apart, as in engine-driver-4242-1/. A folder left by an earlier process with the same id
// is emptied first.
std::string freshTempDir() {
    static std::atomic<int> counter{0};
    std::error_code ec;
    auto base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    auto dir = base / ("engine-driver-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    return dir.string() + "/";
}

}  // namespace

Driver::Driver() : Driver(Options{}) {}

Driver::Driver(float frameWidth, float frameHeight) {
    Options o;
    o.frameWidth = frameWidth;
    o.frameHeight = frameHeight;
    boot(o);
}

Driver::Driver(const Options& options) {
    boot(options);
}

// The reset comes first, so that the Director and view made below are new ones. The writable path
// is set before the Director exists, so code that starts with it already finds the right folder.
void Driver::boot(const Options& options) {
    resetSingletons(options.resetFileUtils);
    if (options.writablePath.empty()) {
        writablePath_ = freshTempDir();
        ownsWritablePath_ = true;
    } else {
        writablePath_ = options.writablePath;
        // File names are appended to this path directly: without the slash, /tmp/a would turn into
        // /tmp/aUserDefault.json.
        if (writablePath_.back() != '/') writablePath_ += '/';
    }
    FileUtils::getInstance()->setWritablePath(writablePath_);
    Director* d = Director::getInstance();
    GLView* view = GLView::createWithFrameSize(options.frameWidth, options.frameHeight);
    view->setDesignResolutionSize(options.designWidth, options.designHeight, options.policy);
    d->setOpenGLView(view);
    d->setAnimationInterval(kFrame);
    d->startAnimation();
}

// The driver's own touch references go before the singletons and the pool. FileUtils is reset here
// whatever the options said, since its writable path may name a folder that is about to vanish.
// That folder is removed last, and only if boot created it; a path given by the caller is left
// alone.
Driver::~Driver() {
    touches_.clear();
    resetSingletons(true);
    resetViewCaches();
    WallClock::reset();
    Random::setSource(nullptr);
    if (ownsWritablePath_) {
        std::error_code ec;
        std::filesystem::remove_all(writablePath_, ec);
    }
}

// Steps one frame straight away, so the scene has been through a main loop pass when this returns.
void Driver::run(SceneNode* scene) {
    director().runWithScene(scene);
    step();
}

SceneNode* Driver::runningScene() const {
    return Director::getInstance()->getRunningScene();
}

void Driver::step(int frames) {
    for (int i = 0; i < frames; ++i) Director::getInstance()->mainLoop(kFrame);
}

void Driver::advance(double seconds) {
    if (seconds <= 0) return;
    // Rounds to the nearest frame, because truncation would lose one whenever the division gives
    // something like 59.9999. A time under half a frame steps nothing.
    step(static_cast<int>(std::lround(seconds / kFrame)));
}

// The condition is tested before each frame and once more after the last. If it already holds, no
// frame is stepped; with maxFrames 3 there are at most three frames and four tests.
bool Driver::stepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        step();
    }
    return pred();
}

// --- touches ---

Touch* Driver::touchFor(int id) const {
    // The pointer is borrowed from touches_; a caller that erases the entry must hold its own
    // reference first.
    auto it = touches_.find(id);
    return it == touches_.end() ? nullptr : it->second.get();
}

void Driver::press(const Vec2& world, int touchId) {
    // An id that is still down is lifted at its last position first, so its listeners get an end
    // before the new touch begins.
    if (touchFor(touchId)) release(touchId);
    RefPtr<Touch> t(Touch::create(touchId, world));
    touches_[touchId] = t;
    Director::getInstance()->getTouchDispatcher()->touchesBegan({t.get()});
}

// Moving an id that is not down counts as a press at that point, and no moved event is sent for
// that call.
void Driver::move(const Vec2& world, int touchId) {
    Touch* t = touchFor(touchId);
    if (!t) {
        press(world, touchId);
        return;
    }
    t->moveTo(world);
    Director::getInstance()->getTouchDispatcher()->touchesMoved({t});
}

void Driver::release(const Vec2& world, int touchId) {
    Touch* t = touchFor(touchId);
    if (!t) return;
    if (!(t->getLocation() == world)) t->moveTo(world);
    // Erasing drops the map's reference, so hold keeps the Touch alive through the dispatch. The
    // erase comes first so that a handler which presses the same id again starts a new touch and
    // does not release this one twice.
    RefPtr<Touch> hold(t);
    touches_.erase(touchId);
    Director::getInstance()->getTouchDispatcher()->touchesEnded({hold.get()});
}

void Driver::release(int touchId) {
    if (Touch* t = touchFor(touchId)) release(t->getLocation(), touchId);
}

// Works like release, but the touch stays at its last position and listeners get a cancel in place
// of an end. An id that is not down is ignored.
void Driver::cancel(int touchId) {
    Touch* t = touchFor(touchId);
    if (!t) return;
    RefPtr<Touch> hold(t);
    touches_.erase(touchId);
    Director::getInstance()->getTouchDispatcher()->touchesCancelled({hold.get()});
}

void Driver::tap(const Vec2& world, int touchId) {
    press(world, touchId);
    release(world, touchId);
}

// From (0,0) to (100,0) in 4 steps the moves land at x = 25, 50, 75 and 100, and the release
// follows at 100. A step count below 1 is treated as 1, so there is at least one move. No frame is
// stepped in between, so the scene's updates do not run during the drag.
void Driver::drag(const Vec2& from, const Vec2& to, int steps, int touchId) {
    press(from, touchId);
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps), touchId);
    release(to, touchId);
}

void Driver::pinch(const Vec2& centre, float startDistance, float endDistance, int steps) {
    // Fingers still down from an earlier press lift first, so claimers are not left hanging.
    release(0);
    release(1);
    auto* disp = Director::getInstance()->getTouchDispatcher();
    // The side is -1 or 1: at distance 100 the fingers stand 50 left and 50 right of the centre.
    auto at = [&](float d, int side) { return centre + Vec2(side * d / 2, 0); };
    RefPtr<Touch> a(Touch::create(0, at(startDistance, -1)));
    RefPtr<Touch> b(Touch::create(1, at(startDistance, 1)));
    touches_[0] = a;
    touches_[1] = b;
    // Both fingers go out in one call here and in the moves and the end below, which separate
    // press and move calls cannot do. Going from 100 to 200 in 2 steps sends the distances 150 and
    // 200.
    disp->touchesBegan({a.get(), b.get()});
    steps = std::max(1, steps);
    for (int i = 1; i <= steps; ++i) {
        float d = startDistance + (endDistance - startDistance) * (static_cast<float>(i) / steps);
        a->moveTo(at(d, -1));
        b->moveTo(at(d, 1));
        disp->touchesMoved({a.get(), b.get()});
    }
    touches_.erase(0);
    touches_.erase(1);
    disp->touchesEnded({a.get(), b.get()});
}

// --- keys, sensors, text ---

void Driver::backKey() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(KeyCode::Back);
}

void Driver::menuKey() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(KeyCode::Menu);
}

void Driver::shake(double x, double y, double z) {
    Acceleration a;
    a.x = x;
    a.y = y;
    a.z = z;
    // Stamped with the Director's time, which follows the stepped frames, so samples from separate
    // calls are as far apart as the frames stepped between them.
    a.timestamp = Director::getInstance()->getTotalTime();
    accelerate(a);
}

void Driver::accelerate(const Acceleration& sample) {
    Director::getInstance()->getAccelerometer()->onAcceleration(sample);
}

bool Driver::typeText(const std::string& text) {
    return ImeDispatcher::instance().insertText(text);
}

bool Driver::deleteBackward() {
    return ImeDispatcher::instance().deleteBackward();
}

// --- finding ---

namespace {

// Visits a node before its children, and the children in their list order, starting with n itself.
// With firstOnly, a filled out also stops the remaining siblings on each level above the match. A
// null n, as when no scene runs, adds nothing.
void collect(Node* n, const std::function<bool(Node*)>& pred, std::vector<Node*>& out, bool firstOnly) {
    if (!n || (firstOnly && !out.empty())) return;
    if (pred(n)) {
        out.push_back(n);
        if (firstOnly) return;
    }
    for (Node* c : n->getChildren()) collect(c, pred, out, firstOnly);
}

void dumpNode(const Node* n, int depth, std::ostringstream& out) {
    const Vec2& p = n->getPosition();
    const Size& s = n->getContentSize();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << n->getDescription()
        << " name=" << n->getName() << " tag=" << n->getTag() << " z=" << n->getZOrder() << " pos=(" << p.x
        << "," << p.y << ") size=(" << s.width << "," << s.height << ") visible=" << (n->isVisible() ? 1 : 0)
        << "\n";
    for (const Node* c : n->getChildren()) dumpNode(c, depth + 1, out);
}

}  // namespace

std::vector<Node*> Driver::findAll(const std::function<bool(Node*)>& pred, Node* root) const {
    std::vector<Node*> out;
    collect(root ? root : runningScene(), pred, out, false);
    return out;
}

Node* Driver::findIf(const std::function<bool(Node*)>& pred, Node* root) const {
    std::vector<Node*> out;
    collect(root ? root : runningScene(), pred, out, true);
    return out.empty() ? nullptr : out.front();
}

Node* Driver::findByName(const std::string& name, Node* root) const {
    return findIf([&](Node* n) { return n->getName() == name; }, root);
}

Node* Driver::findByTagPath(std::initializer_list<int> tags, Node* root) const {
    return findByTagPath(std::vector<int>(tags), root);
}

// Each tag is looked up from the node found by the one before it: {3, 7} means the child tagged 7
// of the child tagged 3. An empty path gives the starting node, and a tag that is not found gives
// null.
Node* Driver::findByTagPath(const std::vector<int>& tags, Node* root) const {
    Node* n = root ? root : runningScene();
    for (int tag : tags) {
        if (!n) return nullptr;
        n = n->getChildByTag(tag);
    }
    return n;
}

std::string Driver::dump(Node* root) const {
    Node* n = root ? root : runningScene();
    if (!n) return "(no scene)\n";
    std::ostringstream out;
    dumpNode(n, 0, out);
    return out.str();
}

}  // namespace engine::testing
