#pragma once
// Skeletal animations from the JSON description subset in engine/FORMATS.md.
//
// An armature is a node whose bones each show one display node (a sprite of a frame, or a child
// armature) as a direct child of the armature, so a display's bounding box is in the armature's own
// space. Movements advance on the engine clock while the armature is in the running scene:
// playhead += dt * frameRate * speedScale. Movement events (start, complete, loop complete) and frame
// events are delivered from that step, never from play() itself.
//
// Nothing is drawn, so a bone's keyframed offset is worked out only when someone can see it: display
// switches happen on their frame, but the display positions of bones that no caller has been
// handed wait until a bounding box is measured, a bone is handed out or changed, or another
// movement starts. A bone whose display node a caller has seen (getDisplayRenderNode, addDisplay,
// the armature's children) is posed on every step from then on.

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {

class Armature;
class Bone;

// ---- Description data -------------------------------------------------------------------------

struct DisplayData {
    enum class Kind { Sprite, Armature };
    Kind kind = Kind::Sprite;
    std::string name;  // sprite-frame name or child armature name
    Size size;         // the display rectangle's size; 0 x 0 takes the frame's size
    Vec2 anchor{0.5f, 0.5f};
};

struct BoneData {
    std::string name;
    std::string parent;  // "" for a root bone
    Vec2 position;       // in armature space
    int z = 0;
    std::vector<DisplayData> displays;
};

struct ArmatureData {
    std::string name;
    std::vector<BoneData> bones;  // in description order
    const BoneData* bone(const std::string& name) const;
};

struct BoneKeyFrame {
    int frame = 0;
    Vec2 offset;      // added to the bone's position
    int display = 0;  // display index; -1 hides the bone
};

struct FrameEventData {
    int frame = 0;
    std::string name;
    std::string bone;  // "" = the armature's first bone
};

struct MovementData {
    std::string name;
    int duration = 1;  // length in frames
    bool loop = false;
    int tweenEasing = 0;
    std::vector<FrameEventData> events;                      // sorted by frame
    std::map<std::string, std::vector<BoneKeyFrame>> bones;  // keyframes sorted by frame
};

struct AnimationData {
    std::string name;
    float frameRate = 60.0f;
    std::vector<MovementData> movements;  // in description order
    const MovementData* movement(const std::string& name) const;
    int movementIndex(const std::string& name) const;
};

// Parses one description file; false (with a message) when it holds no usable armature.
bool parseArmatureDescription(const std::string& json, std::vector<ArmatureData>& armatures,
                              std::vector<AnimationData>& animations, std::string* error = nullptr);

// Registry of armature descriptions and their sprite sheets.
class ArmatureDataManager {
  public:
    static ArmatureDataManager* getInstance();
    static void destroyInstance();
    static void purge() { destroyInstance(); }

    // One (image, sheet, description) triple. The sheet's frames go to the sprite-frame cache; the
    // description is read once per path, however many sheets share it.
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    void addArmatureFileInfo(const std::string& configFilePath);
    // Forgets the description's armatures and animations and the sheets registered with it.
    void removeArmatureFileInfo(const std::string& configFilePath);
    void removeAll();

    const ArmatureData* getArmatureData(const std::string& name) const;
    const AnimationData* getAnimationData(const std::string& name) const;
    // Shared forms: an armature keeps its data alive even if the file is removed while it plays.
    std::shared_ptr<const ArmatureData> findArmatureData(const std::string& name) const;
    std::shared_ptr<const AnimationData> findAnimationData(const std::string& name) const;
    bool hasArmature(const std::string& name) const { return getArmatureData(name) != nullptr; }
    // Sheets registered so far, in order, for tests and unloading.
    const std::vector<std::string>& getRegisteredSheets() const { return sheets_; }

  private:
    ArmatureDataManager() = default;
    struct FileInfo {
        std::vector<std::string> armatures;
        std::vector<std::string> animations;
        std::vector<std::string> sheets;
    };
    std::map<std::string, FileInfo> files_;
    std::map<std::string, std::shared_ptr<ArmatureData>> armatures_;
    std::map<std::string, std::shared_ptr<AnimationData>> animations_;
    std::vector<std::string> sheets_;
};

// ---- Runtime ----------------------------------------------------------------------------------

enum class MovementEventType { START = 0, COMPLETE = 1, LOOP_COMPLETE = 2 };

using SEL_MovementEventCallFunc = void (Ref::*)(Armature*, MovementEventType, const std::string&);
using SEL_FrameEventCallFunc = void (Ref::*)(Bone*, const std::string&, int originFrameIndex,
                                             int currentFrameIndex);

template <class T>
SEL_MovementEventCallFunc movement_event_fn(void (T::*fn)(Armature*, MovementEventType, const std::string&)) {
    return static_cast<SEL_MovementEventCallFunc>(fn);
}
template <class T>
SEL_FrameEventCallFunc frame_event_fn(void (T::*fn)(Bone*, const std::string&, int, int)) {
    return static_cast<SEL_FrameEventCallFunc>(fn);
}

class Bone : public Ref {
  public:
    static Bone* create(const std::string& name);

    const std::string& getName() const { return name_; }
    Armature* getArmature() const { return armature_; }
    Bone* getParentBone() const { return parent_; }

    // Adds a display at index (replacing one there; -1 or past the end appends). The node becomes a
    // child of the armature while it is the shown display.
    void addDisplay(Node* display, int index);
    // Shows display i (-1 hides the bone). force re-applies the same index.
    void changeDisplayWithIndex(int index, bool force);
    void changeDisplayByIndex(int index, bool force) { changeDisplayWithIndex(index, force); }
    int getDisplayIndex() const { return displayIndex_; }
    std::size_t getDisplayCount() const { return displays_.size(); }
    // The shown display node, or null.
    Node* getDisplayRenderNode() const;
    // The shown display when it is an armature, else null.
    Armature* getChildArmature() const;
    // Bounding box of the shown display in world space (zero rectangle when none).
    Rect getDisplayWorldBoundingBox() const;

    void setBasePosition(const Vec2& p);
    const Vec2& getBasePosition() const { return base_; }
    void setZOrder(int z) { z_ = z; }
    int getZOrder() const { return z_; }

    ~Bone() override;

  private:
    friend class Armature;
    friend class ArmatureAnimation;
    explicit Bone(std::string name) : name_(std::move(name)) {}
    void attach(Armature* armature, Bone* parent);
    void detach();
    void applyFrame(const Vec2& offset, int display);
    void showDisplay(int index, bool force);
    void insertDisplay(Node* display, int index);
    Node* shownDisplay() const {
        if (displayIndex_ < 0 || displayIndex_ >= static_cast<int>(displays_.size())) return nullptr;
        return displays_[displayIndex_].get();
    }
    // The caller may keep the display node from now on: this bone is posed on every step.
    void expose() const;

    std::string name_;
    Armature* armature_ = nullptr;  // owner, not retained
    Bone* parent_ = nullptr;
    std::vector<RefPtr<Node>> displays_;
    int displayIndex_ = -1;
    Vec2 base_;
    Vec2 offset_;
    int z_ = 0;
    mutable bool exposed_ = false;
};

class ArmatureAnimation : public Ref {
  public:
    // durationTo, durationTween and tweenEasing are accepted for callers' sake; movements step
    // without blending. loop: -1 uses the movement's own flag, 0 plays once, above 0 loops.
    void play(const std::string& movementName, int durationTo = -1, int durationTween = -1, int loop = -1,
              int tweenEasing = 10000);
    void playWithIndex(int index, int durationTo = -1, int durationTween = -1, int loop = -1,
                       int tweenEasing = 10000);
    void playByIndex(int index, int durationTo = -1, int durationTween = -1, int loop = -1,
                     int tweenEasing = 10000) {
        playWithIndex(index, durationTo, durationTween, loop, tweenEasing);
    }
    void stop();
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isComplete() const { return complete_; }

    // "" when nothing was played yet and once a movement that does not loop has completed: a
    // finished movement is not current, so asking for it again plays it again.
    const std::string& getCurrentMovementID() const { return complete_ ? noMovement_ : movementId_; }
    int getCurrentFrameIndex() const;
    float getCurrentFrame() const { return static_cast<float>(playhead_); }
    int getMovementCount() const;
    int getLastTweenEasing() const { return tweenEasing_; }
    const AnimationData* getAnimationData() const { return data_.get(); }

    void setSpeedScale(float scale) { speedScale_ = scale < 0 ? 0 : scale; }
    float getSpeedScale() const { return speedScale_; }

    // Handlers: the target is held weakly and never called once destroyed. A null target or
    // selector clears the handler.
    void setMovementEventCallFunc(Ref* target, SEL_MovementEventCallFunc selector);
    void setFrameEventCallFunc(Ref* target, SEL_FrameEventCallFunc selector);
    void setMovementEventCallback(std::function<void(Armature*, MovementEventType, const std::string&)> fn);
    void setFrameEventCallback(std::function<void(Bone*, const std::string&, int, int)> fn);

    // One clock step; called by the armature every frame.
    void update(float dt);

    // Delivers an event at once, as if the clock had reached it (test driver).
    void dispatchMovementEvent(MovementEventType type);
    void dispatchFrameEvent(const std::string& name, Bone* bone = nullptr);

  private:
    friend class Armature;
    explicit ArmatureAnimation(Armature* owner) : owner_(owner) {}
    void applyPose();
    // Positions the displays that the last pose left waiting.
    void flushPose();
    // Forgets the settled span: a display or a bone's exposure changed.
    void unsettle() {
        settledFrom_ = 1;
        settledTo_ = 0;
        quietUntil_ = -std::numeric_limits<double>::infinity();
    }
    // The pose at the playhead is settled: notes how far the playhead may go from here on before a
    // step has more to do than move it (the settled span's end, the movement's end or the next
    // frame event).
    void noteQuietStretch();
    // The owner's bones that the current movement keys, in bone order, with the index of the
    // first keyframe past the last pose's playhead and the frames that bound it (from <= playhead
    // + epsilon < to); rebuilt when the movement or the bones change.
    struct Track {
        Bone* bone;
        const std::vector<BoneKeyFrame>* keys;
        std::size_t next;
        double from;
        double to;
    };
    void bindTracks();
    // originFrame is the frame the event is keyed on; the playhead may have passed it this step.
    void deliverFrameEvent(const std::string& name, Bone* bone, int originFrame);

    // The fields of a step inside a quiet stretch come first, so that it reads one or two cache
    // lines of this object and no other.
    Armature* owner_;                         // the armature owns this object
    const MovementData* movement_ = nullptr;  // points into data_
    double playhead_ = 0;
    // While the playhead starts a step at or past quietFrom_ and ends it (+ epsilon) inside the
    // settled span and below quietUntil_, the step only moves it. Empty when unsettled.
    double quietFrom_ = 0;
    double quietUntil_ = -std::numeric_limits<double>::infinity();
    // While the playhead (+ epsilon) stays in [settledFrom_, settledTo_), every track waits in its
    // span with its display shown: a step only moves the pending playhead. Empty when unsettled.
    double settledFrom_ = 1;
    double pendingPlayhead_ = 0;
    const MovementData* tracksMovement_ = nullptr;
    unsigned tracksBoneSerial_ = 0;
    float frameRate_ = 0;  // data_'s, kept here for the step
    float speedScale_ = 1.0f;
    bool started_ = false;  // the start event and frame-0 events were delivered
    bool playing_ = false;
    bool paused_ = false;
    bool posePending_ = false;  // some track's display waits for the pose at pendingPlayhead_
    std::vector<Track> tracks_;
    double settledTo_ = 0;
    bool complete_ = false;
    bool loop_ = false;
    int tweenEasing_ = 0;
    unsigned playSerial_ = 0;  // changes on every play(), so a handler that replays stops the step
    std::shared_ptr<const AnimationData> data_;
    std::string movementId_;
    const std::string noMovement_;

    WeakRef<Ref> movementTarget_;
    SEL_MovementEventCallFunc movementSelector_ = nullptr;
    WeakRef<Ref> frameTarget_;
    SEL_FrameEventCallFunc frameSelector_ = nullptr;
    std::function<void(Armature*, MovementEventType, const std::string&)> movementFn_;
    std::function<void(Bone*, const std::string&, int, int)> frameFn_;
};

class Armature : public Node {
  public:
    // An armature of a registered name; null (and a log line) when the name is unknown.
    static Armature* create(const std::string& name);
    // An armature with no bones (for building by hand).
    static Armature* create();

    using Node::init;
    virtual bool init(const std::string& name);
    const std::string& getName() const { return armatureName_; }

    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    Bone* getBone(const std::string& name) const;
    // Adds a bone under a parent bone ("" for none); false when the name is taken.
    bool addBone(Bone* bone, const std::string& parentName);
    void removeBone(Bone* bone, bool recursion);
    const std::vector<RefPtr<Bone>>& getBones() const { return bones_; }
    void changeBoneParent(Bone* bone, const std::string& parentName);

    // Union of the shown displays' boxes, in the parent's space (the node's own bounding box, as a
    // renderer would measure the drawn armature). Zero-size at the node's position when empty.
    Rect boundingBox() const override;
    // The same union in the armature's own space.
    Rect getLocalBoundingBox() const;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    Armature();
    ~Armature() override;

  private:
    friend class Bone;
    friend class ArmatureAnimation;
    void refreshContentSize();
    // Puts the per-node update to sleep while the animation has nothing to step, and wakes it.
    void refreshUpdateSleep(bool force = false);
    void childrenAccessed() const override;
    // Brings every display to the pose the clock has reached (see the note at the top).
    void flushPose() const;
    void unsettlePose() const;

    std::string armatureName_;
    RefPtr<ArmatureAnimation> animation_;
    std::vector<RefPtr<Bone>> bones_;
    unsigned boneSerial_ = 1;            // changes whenever bones_ does
    mutable bool childrenSeen_ = false;  // a caller was handed the children: every bone is exposed
    bool updateAsleep_ = false;          // as last told to the scheduler
};

}  // namespace engine
