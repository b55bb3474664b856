/*
 * Loads skeletal animation descriptions from JSON and plays them on nodes built of bones, each
 * bone showing one display at a time. Parsed data goes into a registry keyed by name; an armature
 * looks itself up there, builds bones and displays, and its animation moves a playhead in frames
 * on each update. Posing is lazy: a step usually records only a pending playhead, and the displays
 * move when something flushes it. Code that reads a display's place, or changes bones, base
 * positions or the movement, must therefore flush first. Bones whose display node was handed out
 * are marked exposed and posed on the step itself.
 */
#include "engine/Armature.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "JsonFields.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

namespace engine {

namespace {

ArmatureDataManager* gArmatureData = nullptr;
// Tolerance in frames for comparing the playhead with whole frame numbers. The playhead is a sum
// of many small steps, so it may arrive at 2.99999 where 3 is meant.
constexpr double kEps = 1e-4;

using jsonfields::field;
using jsonfields::flag;
using jsonfields::integer;
using jsonfields::number;
using jsonfields::text;

}  // namespace

// Linear search that returns a pointer into the bones vector, valid until that vector changes;
// null when the name is unknown.
const BoneData* ArmatureData::bone(const std::string& n) const {
    for (const auto& b : bones)
        if (b.name == n) return &b;
    return nullptr;
}

const MovementData* AnimationData::movement(const std::string& n) const {
    for (const auto& m : movements)
        if (m.name == n) return &m;
    return nullptr;
}

// Returns the position in file order, or -1 for an unknown name.
int AnimationData::movementIndex(const std::string& n) const {
    for (std::size_t i = 0; i < movements.size(); ++i)
        if (movements[i].name == n) return static_cast<int>(i);
    return -1;
}

// Appends to both vectors without clearing them, and leaves them untouched when the text is not a
// JSON object. Entries without a name are skipped rather than failing the whole file, and among
// bones of one armature or movements of one animation the first of a repeated name wins. The
// result is false if the armature vector is still empty at the end.
bool parseArmatureDescription(const std::string& json, std::vector<ArmatureData>& armatures,
                              std::vector<AnimationData>& animations, std::string* error) {
    Json::Value root;
    std::string errs;
    if (!jsonfields::parse(json, root, &errs) || !root.isObject()) {
        // Text that parses but has an array or a plain value at the top leaves errs empty, so it
        // needs a message of its own.
        if (error) *error = errs.empty() ? "not a JSON object" : errs;
        return false;
    }
    // Frame rates fall back in steps: the animation's own value, then the file's, then 60.
    float fileRate = number(root, "frameRate", 60);
    const Json::Value& arms = field(root, "armatures");
    if (arms.isArray()) {
        for (const auto& a : arms) {
            ArmatureData ad;
            ad.name = text(a, "name");
            if (ad.name.empty()) continue;
            const Json::Value& bones = field(a, "bones");
            if (bones.isArray()) {
                for (const auto& b : bones) {
                    BoneData bd;
                    bd.name = text(b, "name");
                    if (bd.name.empty() || ad.bone(bd.name)) continue;
                    bd.parent = text(b, "parent");
                    bd.position = Vec2(number(b, "x"), number(b, "y"));
                    bd.z = integer(b, "z");
                    const Json::Value& displays = field(b, "displays");
                    if (displays.isArray()) {
                        for (const auto& d : displays) {
                            DisplayData dd;
                            dd.kind = text(d, "type") == "armature" ? DisplayData::Kind::Armature
                                                                    : DisplayData::Kind::Sprite;
                            dd.name = text(d, "name");
                            dd.size = Size(number(d, "width"), number(d, "height"));
                            dd.anchor = Vec2(number(d, "anchorX", 0.5f), number(d, "anchorY", 0.5f));
                            bd.displays.push_back(dd);
                        }
                    }
                    ad.bones.push_back(bd);
                }
            }
            armatures.push_back(std::move(ad));
        }
    }
    const Json::Value& anims = field(root, "animations");
    if (anims.isArray()) {
        for (const auto& a : anims) {
            AnimationData an;
            an.name = text(a, "name");
            if (an.name.empty()) continue;
            an.frameRate = number(a, "frameRate", fileRate);
            // Written as a negated test so that a NaN is replaced too, not just zero and negative
            // rates.
            if (!(an.frameRate > 0)) an.frameRate = 60;
            const Json::Value& movs = field(a, "movements");
            if (movs.isArray()) {
                for (const auto& m : movs) {
                    MovementData md;
                    md.name = text(m, "name");
                    if (md.name.empty() || an.movement(md.name)) continue;
                    // At least one frame long: update() subtracts the duration lap by lap, and a
                    // zero length would keep that loop from ending.
                    md.duration = std::max(1, integer(m, "duration", 1));
                    md.loop = flag(m, "loop");
                    md.tweenEasing = integer(m, "tweenEasing");
                    const Json::Value& evs = field(m, "events");
                    if (evs.isArray()) {
                        for (const auto& e : evs) {
                            FrameEventData fe;
                            // Kept inside the movement so that the playhead can reach it: with a
                            // duration of 20, an event at frame 25 fires at 20, as the movement
                            // ends.
                            fe.frame = std::clamp(integer(e, "frame"), 0, md.duration);
                            fe.name = text(e, "name");
                            fe.bone = text(e, "bone");
                            if (!fe.name.empty()) md.events.push_back(fe);
                        }
                        // Playback relies on this order: update() looks at just the first and last
                        // event to rule out a firing, and noteQuietStretch() stops at the first
                        // one ahead. The stable sort keeps file order among events on the same
                        // frame.
                        std::stable_sort(md.events.begin(), md.events.end(),
                                         [](const auto& l, const auto& r) { return l.frame < r.frame; });
                    }
                    const Json::Value& bones = field(m, "bones");
                    if (bones.isObject()) {
                        for (const auto& boneName : bones.getMemberNames()) {
                            const Json::Value& frames = bones[boneName];
                            if (!frames.isArray()) continue;
                            std::vector<BoneKeyFrame> keys;
                            for (const auto& f : frames) {
                                BoneKeyFrame k;
                                k.frame = std::max(0, integer(f, "frame"));
                                k.offset = Vec2(number(f, "x"), number(f, "y"));
                                k.display = integer(f, "display", 0);
                                keys.push_back(k);
                            }
                            // The track search in applyPose() steps through neighbouring keys and
                            // needs them ascending. Of several keys on one frame, the last in the
                            // file takes effect once the playhead gets there.
                            std::stable_sort(keys.begin(), keys.end(),
                                             [](const auto& l, const auto& r) { return l.frame < r.frame; });
                            // A bone with an empty key list gets no entry, so code that follows a
                            // track may call front() on its keys.
                            if (!keys.empty()) md.bones[boneName] = std::move(keys);
                        }
                    }
                    an.movements.push_back(std::move(md));
                }
            }
            animations.push_back(std::move(an));
        }
    }
    if (armatures.empty()) {
        if (error) *error = "no armature in the description";
        return false;
    }
    return true;
}

// ---- ArmatureDataManager ----------------------------------------------------------------------

ArmatureDataManager* ArmatureDataManager::getInstance() {
    // Created on first use, without a lock.
    if (!gArmatureData) gArmatureData = new ArmatureDataManager();
    return gArmatureData;
}

// A later getInstance() starts again with an empty registry.
void ArmatureDataManager::destroyInstance() {
    delete gArmatureData;
    gArmatureData = nullptr;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath) {
    addArmatureFileInfo(std::string(), std::string(), configFilePath);
}

// Parses a description once per resolved path; a repeated call skips the parsing but can still
// attach another sprite sheet to the same file. A missing or broken description is logged and
// changes nothing, its sheet included. A name that is already registered is replaced by the newer
// data.
void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath) {
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(configFilePath);
    auto found = files_.find(full);
    if (found == files_.end()) {
        if (full.empty() || !files->isFileExist(full)) {
            log("ArmatureDataManager: description \"" + configFilePath + "\" not found");
            return;
        }
        std::vector<ArmatureData> arms;
        std::vector<AnimationData> anims;
        std::string error;
        if (!parseArmatureDescription(files->getStringFromFile(full), arms, anims, &error)) {
            log("ArmatureDataManager: description \"" + configFilePath + "\" is broken: " + error);
            return;
        }
        // Remembers which names and sheets came from this file, so that removeArmatureFileInfo()
        // can take them out again.
        FileInfo info;
        // The name is copied first: the right side of an assignment runs before the left.
        for (auto& a : arms) {
            std::string name = a.name;
            info.armatures.push_back(name);
            armatures_[name] = std::make_shared<ArmatureData>(std::move(a));
        }
        for (auto& a : anims) {
            std::string name = a.name;
            info.animations.push_back(name);
            animations_[name] = std::make_shared<AnimationData>(std::move(a));
        }
        found = files_.emplace(full, std::move(info)).first;
    }
    if (!plistPath.empty()) {
        auto& sheets = found->second.sheets;
        // Loads a sheet once per description, however often the call is repeated.
        if (std::find(sheets.begin(), sheets.end(), plistPath) == sheets.end()) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
            sheets.push_back(plistPath);
            sheets_.push_back(plistPath);
        }
    }
}

// Drops the registry's entries for the file along with the sprite frames of its sheets. Animations
// already built hold shared ownership of their data and go on playing.
void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(configFilePath);
    auto it = files_.find(full);
    if (it == files_.end()) return;
    for (const auto& n : it->second.armatures) armatures_.erase(n);
    for (const auto& n : it->second.animations) animations_.erase(n);
    for (const auto& s : it->second.sheets) {
        SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(s);
        sheets_.erase(std::remove(sheets_.begin(), sheets_.end(), s), sheets_.end());
    }
    files_.erase(it);
}

void ArmatureDataManager::removeAll() {
    files_.clear();
    armatures_.clear();
    animations_.clear();
    sheets_.clear();
}

// The raw pointer lasts only as long as the registry entry, or another shared owner, keeps the
// data alive. Use findArmatureData() to hold on to it.
const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second.get();
}

const AnimationData* ArmatureDataManager::getAnimationData(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

// Shares ownership, so the data outlives a later removal or replacement of the entry.
std::shared_ptr<const ArmatureData> ArmatureDataManager::findArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

std::shared_ptr<const AnimationData> ArmatureDataManager::findAnimationData(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

// ---- Bone -------------------------------------------------------------------------------------

Bone* Bone::create(const std::string& name) {
    // Handed out autoreleased: whoever wants to keep the bone must retain it, as addBone() does
    // through its RefPtr.
    auto* b = new Bone(name);
    b->autorelease();
    return b;
}

Bone::~Bone() = default;

// Links the bone to its armature and puts its display there. The index is reset to -1 first, so
// that showDisplay() sees a fresh switch with no old display to remove. A bone that had nothing
// selected starts with display 0 if it has one.
void Bone::attach(Armature* armature, Bone* parent) {
    armature_ = armature;
    parent_ = parent;
    int shown = displayIndex_;
    displayIndex_ = -1;
    if (shown < 0 && !displays_.empty()) shown = 0;
    showDisplay(shown, true);
}

// Takes the shown display out of its parent but leaves displayIndex_ alone, so a later attach()
// brings the same display back.
void Bone::detach() {
    if (Node* n = shownDisplay()) {
        if (n->getParent()) n->removeFromParentAndCleanup(true);
    }
    armature_ = nullptr;
    parent_ = nullptr;
}

// The caller keeps a pointer to the node and may look at it at any moment, so the bone becomes
// exposed. insertDisplay() is the same without that, for nodes created during init().
void Bone::addDisplay(Node* display, int index) {
    if (!display) return;
    expose();
    insertDisplay(display, index);
}

// An index inside the list replaces that display; any other, such as -1, appends. Replacing the
// display on show takes the old node out first and then forces showDisplay(), which would
// otherwise return early because the index is unchanged.
void Bone::insertDisplay(Node* display, int index) {
    // Holds the node while the list and the node tree change around it.
    RefPtr<Node> keep(display);
    if (index >= 0 && index < static_cast<int>(displays_.size())) {
        bool shown = index == displayIndex_;
        if (shown) {
            if (Node* old = displays_[index].get(); old && old->getParent())
                old->removeFromParentAndCleanup(true);
        }
        displays_[index] = keep;
        if (shown) showDisplay(index, true);
    } else {
        displays_.push_back(keep);
    }
}

void Bone::changeDisplayWithIndex(int index, bool force) {
    // The new display is placed at the bone's current offset.
    if (armature_) armature_->flushPose();
    showDisplay(index, force);
    // Makes the next applyPose() compare displays again. For a bone the movement keys, that step
    // goes back to the keyframe's display, so the choice made here lasts only until then.
    if (armature_) armature_->unsettlePose();
}

// Switches the node on show. The old one is removed while displayIndex_ still points to it, since
// shownDisplay() depends on that index. With force and the same index the node stays where it is
// and is just placed again.
void Bone::showDisplay(int index, bool force) {
    // Past the end of the list means no display: with two displays, index 2 becomes -1.
    if (index >= static_cast<int>(displays_.size())) index = -1;
    if (index == displayIndex_ && !force) return;
    if (Node* old = shownDisplay(); old && old->getParent() && index != displayIndex_) {
        old->removeFromParentAndCleanup(true);
    }
    displayIndex_ = index;
    Node* now = shownDisplay();
    if (now && armature_) {
        if (now->getParent() != armature_) {
            // Moved over from another parent without cleanup, since the node stays in use; the
            // outgoing display above is removed with cleanup.
            if (now->getParent()) now->removeFromParentAndCleanup(false);
            armature_->addChild(now, z_);
        }
        // Positions are in the armature's own space: the bone's base plus the keyframe offset. The
        // parent bone adds nothing here.
        now->setPosition(base_ + offset_);
    }
    if (armature_) armature_->refreshContentSize();
}

// Stores the offset before switching displays, because showDisplay() places the new node with it.
inline void Bone::applyFrame(const Vec2& offset, int display) {
    offset_ = offset;
    if (display != displayIndex_) showDisplay(display, false);
    if (Node* n = shownDisplay()) n->setPosition(base_ + offset_);
}

// Marks the bone as one whose display others may read directly, so that applyPose() places it on
// each step instead of leaving it pending. The flush has to come before the flag: flushPose()
// skips exposed bones and would leave this one at an old position.
void Bone::expose() const {
    if (!armature_) {
        exposed_ = true;
        return;
    }
    armature_->flushPose();
    // The settled shortcut in applyPose() would pass over the newly exposed bone, so the tracks
    // have to be walked again.
    if (!exposed_) armature_->unsettlePose();
    exposed_ = true;
}

Node* Bone::getDisplayRenderNode() const {
    expose();
    return shownDisplay();
}

// Goes through getDisplayRenderNode(), so asking for the child armature exposes the bone too. Null
// when the display on show is not an armature.
Armature* Bone::getChildArmature() const {
    return dynamic_cast<Armature*>(getDisplayRenderNode());
}

void Bone::setBasePosition(const Vec2& p) {
    // The pending pose still belongs to the old base. The new one counts from the next time the
    // display is placed.
    if (armature_) armature_->flushPose();
    base_ = p;
}

// Flushes but does not expose, since only a rectangle leaves this method and no node. A bone
// without a display or an armature gives an empty rectangle.
Rect Bone::getDisplayWorldBoundingBox() const {
    if (armature_) armature_->flushPose();
    Node* n = shownDisplay();
    if (!n || !armature_) return Rect::ZERO;
    // boundingBox() is virtual: a child armature answers with its drawn displays.
    Rect local = n->boundingBox();
    return armature_->getNodeToWorldTransform().apply(local);
}

// ---- ArmatureAnimation ------------------------------------------------------------------------

void ArmatureAnimation::play(const std::string& movementName, int, int, int loop, int tweenEasing) {
    // An unknown name is logged and leaves the current movement running. The two unnamed int
    // arguments, which playWithIndex() passes as durations, have no effect.
    const MovementData* m = data_ ? data_->movement(movementName) : nullptr;
    if (!m) {
        log("ArmatureAnimation: movement \"" + movementName + "\" not found in \"" +
            (owner_ ? owner_->getName() : std::string()) + "\"");
        return;
    }
    // Bones the new movement does not key keep the old movement's last pose.
    flushPose();
    movement_ = m;
    movementId_ = m->name;
    playhead_ = 0;
    // START is not sent from here: the first update() after play() sends it, followed by the
    // events on frame 0.
    started_ = false;
    playing_ = true;
    paused_ = false;
    complete_ = false;
    // A negative loop takes the setting from the file, 0 plays once and a positive value repeats.
    loop_ = loop < 0 ? m->loop : loop > 0;
    tweenEasing_ = tweenEasing;
    // Tells an update() that is in the middle of calling listeners that its movement has been
    // replaced, even if the same one was started again.
    ++playSerial_;
    applyPose();
    if (owner_) owner_->refreshUpdateSleep();
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int durationTween, int loop,
                                      int tweenEasing) {
    if (!data_ || index < 0 || index >= static_cast<int>(data_->movements.size())) {
        log("ArmatureAnimation: movement index " + std::to_string(index) + " out of range");
        return;
    }
    // Goes by name; the parser keeps movement names unique within an animation, so the lookup ends
    // at this same entry.
    play(data_->movements[index].name, durationTo, durationTween, loop, tweenEasing);
}

// Leaves the playhead and the pose where they are and sends no event. resume() does not undo it;
// only play() sets playing_ again.
void ArmatureAnimation::stop() {
    playing_ = false;
    paused_ = false;
    if (owner_) owner_->refreshUpdateSleep();
}

void ArmatureAnimation::pause() {
    paused_ = true;
    if (owner_) owner_->refreshUpdateSleep();
}
void ArmatureAnimation::resume() {
    paused_ = false;
    if (owner_) owner_->refreshUpdateSleep();
}

int ArmatureAnimation::getCurrentFrameIndex() const {
    // Without the tolerance a playhead of 2.99999 would report frame 2 instead of 3.
    return static_cast<int>(std::floor(playhead_ + kEps));
}

int ArmatureAnimation::getMovementCount() const {
    return data_ ? static_cast<int>(data_->movements.size()) : 0;
}

// Target and selector are stored as a pair: if either is null, both are cleared. The target is
// held weakly, so registering it does not keep it alive, and a target that is gone is skipped.
void ArmatureAnimation::setMovementEventCallFunc(Ref* target, SEL_MovementEventCallFunc selector) {
    movementTarget_ = WeakRef<Ref>(selector ? target : nullptr);
    movementSelector_ = target ? selector : nullptr;
}

void ArmatureAnimation::setFrameEventCallFunc(Ref* target, SEL_FrameEventCallFunc selector) {
    frameTarget_ = WeakRef<Ref>(selector ? target : nullptr);
    frameSelector_ = target ? selector : nullptr;
}

void ArmatureAnimation::setMovementEventCallback(
    std::function<void(Armature*, MovementEventType, const std::string&)> fn) {
    movementFn_ = std::move(fn);
}

void ArmatureAnimation::setFrameEventCallback(std::function<void(Bone*, const std::string&, int, int)> fn) {
    frameFn_ = std::move(fn);
}

void ArmatureAnimation::dispatchMovementEvent(MovementEventType type) {
    // A listener may release the armature or start another movement. These references keep both
    // objects alive until the calls are done, and the copied id stays the same when play()
    // overwrites movementId_.
    RefPtr<Armature> keepOwner(owner_);
    RefPtr<ArmatureAnimation> keepSelf(this);
    std::string id = movementId_;
    if (Ref* t = movementTarget_.get(); t && movementSelector_) {
        RefPtr<Ref> keep(t);
        (t->*movementSelector_)(owner_, type, id);
    }
    if (movementFn_) {
        // Called through a copy, so a listener may replace the callback while it is running.
        auto fn = movementFn_;
        fn(owner_, type, id);
    }
}

void ArmatureAnimation::dispatchFrameEvent(const std::string& name, Bone* bone) {
    // An event sent by hand has no keyframe of its own, so the current frame serves as its origin
    // as well.
    deliverFrameEvent(name, bone, getCurrentFrameIndex());
}

// Reports the frame the event sits on and the frame the playhead has reached. When a long step
// goes from 2 to 5.2 past an event at 3, listeners get 3 and 5.
void ArmatureAnimation::deliverFrameEvent(const std::string& name, Bone* bone, int originFrame) {
    RefPtr<Armature> keepOwner(owner_);
    RefPtr<ArmatureAnimation> keepSelf(this);
    // An event that names no known bone is reported on the first bone; with no bones at all,
    // listeners get null.
    if (!bone && owner_ && !owner_->getBones().empty()) bone = owner_->getBones().front().get();
    RefPtr<Bone> keepBone(bone);
    int frame = getCurrentFrameIndex();
    if (Ref* t = frameTarget_.get(); t && frameSelector_) {
        RefPtr<Ref> keep(t);
        (t->*frameSelector_)(bone, name, originFrame, frame);
    }
    if (frameFn_) {
        auto fn = frameFn_;
        fn(bone, name, originFrame, frame);
    }
}

// Pairs the bones with their key lists in the current movement; bones it does not key get no track
// and keep their pose. Tracks hold raw pointers to bones and keys, so applyPose() calls this again
// whenever the movement or boneSerial_ differs from what is noted here.
void ArmatureAnimation::bindTracks() {
    tracksMovement_ = movement_;
    tracksBoneSerial_ = owner_->boneSerial_;
    unsettle();
    tracks_.clear();
    for (const auto& bone : owner_->getBones()) {
        auto it = movement_->bones.find(bone->getName());
        // An empty span: the first pose searches.
        if (it != movement_->bones.end()) tracks_.push_back({bone.get(), &it->second, 0, 1, 0});
    }
}

namespace {

// The keyframes around the playhead of a track whose span holds it: linear between them, and the
// display switches at a keyframe.
Vec2 offsetAt(const std::vector<BoneKeyFrame>& keys, std::size_t next, double playhead,
              const BoneKeyFrame*& before) {
    // Ahead of the first key the first key's own values hold, and past the last key the last one's
    // do.
    before = next > 0 ? &keys[next - 1] : &keys.front();
    const BoneKeyFrame* after = next < keys.size() ? &keys[next] : nullptr;
    Vec2 offset = before->offset;
    // Keeps the division away from zero and t from going negative: the tolerance can select key 10
    // while the playhead is still 9.99995. Midway between key 10 at (0, 0) and key 20 at (8, 4), a
    // playhead of 15 gives t = 0.5 and (4, 2).
    if (after && after->frame > before->frame && playhead > before->frame) {
        float t = static_cast<float>((playhead - before->frame) / (after->frame - before->frame));
        offset = before->offset + (after->offset - before->offset) * t;
    }
    return offset;
}

}  // namespace

// Brings the pose in line with the playhead while touching as few nodes as it can. Exposed bones
// and bones whose display changes are placed at once; the others wait for flushPose(). When the
// displays all match, the overlap of the track spans is kept as the settled range, inside which
// later calls skip the walk.
void ArmatureAnimation::applyPose() {
    if (!owner_ || !movement_) return;
    if (tracksMovement_ != movement_ || tracksBoneSerial_ != owner_->boneSerial_) bindTracks();
    const double at = playhead_ + kEps;
    if (at >= settledFrom_ && at < settledTo_) {
        // Every track is waiting and stays inside its span: only the pending playhead moves.
        posePending_ = !tracks_.empty();
        pendingPlayhead_ = playhead_;
        if (playhead_ < quietFrom_ || !(at < quietUntil_)) noteQuietStretch();
        return;
    }
    constexpr double kInf = std::numeric_limits<double>::infinity();
    bool waiting = false;
    bool settled = true;
    double from = -kInf, to = kInf;
    for (Track& track : tracks_) {
        const auto& keys = *track.keys;
        // The playhead mostly moves a little forward, so the search starts where the last one ended.
        std::size_t next = track.next;
        // A span runs from the last key reached up to, but not including, the next. With keys at 0
        // and 10 and the playhead at 4, next is 1 and the span is 0 to 10. The second loop moves
        // back after a loop or a restart.
        if (!(at >= track.from && at < track.to)) {
            while (next < keys.size() && keys[next].frame <= at) ++next;
            while (next > 0 && keys[next - 1].frame > at) --next;
            track.next = next;
            track.from = next > 0 ? keys[next - 1].frame : -kInf;
            track.to = next < keys.size() ? keys[next].frame : kInf;
        }
        Bone* bone = track.bone;
        const int display = (next > 0 ? keys[next - 1] : keys.front()).display;
        if (bone->exposed_ || display != bone->displayIndex_) {
            const BoneKeyFrame* before = nullptr;
            const Vec2 offset = offsetAt(keys, next, playhead_, before);
            bone->applyFrame(offset, before->display);
            // A display index outside the bone's list never settles.
            if (bone->exposed_ || display != bone->displayIndex_) settled = false;
        } else {
            // Hidden from outside and on the right display already, so its offset can be worked
            // out when someone asks.
            waiting = true;
        }
        // Narrows the range to what the tracks have in common: spans 0 to 10 and 5 to 20 leave 5
        // to 10.
        from = std::max(from, track.from);
        to = std::min(to, track.to);
    }
    posePending_ = waiting;
    pendingPlayhead_ = playhead_;
    if (settled) {
        settledFrom_ = from;
        settledTo_ = to;
        noteQuietStretch();
    } else {
        unsettle();
    }
}

// Finds how far the playhead may go before anything but a waiting offset is due: a keyframe, the
// end of the movement or an event. For a settled range up to 10, a duration of 30 and an event at
// 7, the stretch ends at 7.
void ArmatureAnimation::noteQuietStretch() {
    double until = std::min(settledTo_, static_cast<double>(movement_->duration));
    // Events are sorted: the first one past the playhead is the next to fire.
    for (const auto& e : movement_->events) {
        if (e.frame > playhead_ + kEps) {
            until = std::min(until, static_cast<double>(e.frame));
            break;
        }
    }
    // Events at or before this point were passed over in the search, so the stretch does not hold
    // for an earlier playhead.
    quietFrom_ = playhead_;
    quietUntil_ = until;
}

// Places the bones left waiting by the last step, using the playhead recorded then. Costs one test
// when nothing is pending, so callers can flush freely.
void ArmatureAnimation::flushPose() {
    if (!posePending_) return;
    // Cleared before the loop, because placing a display can lead back here through the armature.
    posePending_ = false;
    // The tracks still hold the spans of the pending pose: every change of movement or bones
    // flushes before it rebinds them.
    for (Track& track : tracks_) {
        if (track.bone->exposed_) continue;  // posed on its step already
        const BoneKeyFrame* before = nullptr;
        const Vec2 offset = offsetAt(*track.keys, track.next, pendingPlayhead_, before);
        track.bone->applyFrame(offset, before->display);
    }
}

// Advances the playhead and sends what it passes, from cheapest case to dearest: the quiet
// stretch, a step without events, then the full path with listeners. The first update after play()
// takes the full path, since START and the frame 0 events are still due.
void ArmatureAnimation::update(float dt) {
    if (!playing_ || paused_ || !movement_) return;
    // Most steps stay inside the movement and pass no event: they only move the bones.
    if (started_) {
        const double prev = playhead_;
        // Seconds become frames: at a rate of 30 and speed 1, a dt of 1/60 moves the playhead by
        // half a frame.
        const double now = prev + static_cast<double>(dt) * frameRate_ * speedScale_;
        // Inside the quiet stretch of a settled pose: no event, no end, no display to move. The
        // pose bookkeeping is that of applyPose's settled case.
        const double at = now + kEps;
        if (at < quietUntil_ && at >= settledFrom_ && prev >= quietFrom_ && owner_ &&
            tracksMovement_ == movement_ && tracksBoneSerial_ == owner_->boneSerial_) {
            playhead_ = now;
            posePending_ = !tracks_.empty();
            pendingPlayhead_ = now;
            return;
        }
        const auto& events = movement_->events;
        // Because events are sorted, the two ends decide: either the last one is already behind or
        // the first is still ahead. In between, the full path checks them one by one.
        const bool noEvent =
            events.empty() || events.back().frame <= prev + kEps || events.front().frame > now + kEps;
        if (noEvent && now + kEps < movement_->duration) {
            playhead_ = now;
            applyPose();
            return;
        }
    }
    RefPtr<Armature> keepOwner(owner_);
    RefPtr<ArmatureAnimation> keepSelf(this);
    // Compared after calls to listeners: if one of them called play() or stop(), the rest of this
    // step belongs to a movement that is no longer running and is dropped.
    const unsigned serial = playSerial_;
    const MovementData* m = movement_;
    // Fires the events after from, up to and including to; includeFrom adds those on from itself,
    // as needed at frame 0. Returns false when a listener replaced or stopped the movement, and
    // the caller must then return without touching the playhead.
    auto fireRange = [&](double from, double to, bool includeFrom) -> bool {
        for (const auto& e : m->events) {
            // The same tolerance on both ends keeps an event from firing twice. One at frame 5
            // fires when the playhead reaches 4.99995; on the next step 5 is not greater than
            // 5.00005, so it is passed over.
            bool after = includeFrom ? e.frame >= from - kEps : e.frame > from + kEps;
            if (after && e.frame <= to + kEps) {
                Bone* bone = owner_ ? owner_->getBone(e.bone) : nullptr;
                deliverFrameEvent(e.name, bone, e.frame);
                if (serial != playSerial_ || !playing_) return false;
            }
        }
        return true;
    };

    if (!started_) {
        // Set before the listeners run, so START is not sent again if one of them pauses the
        // movement.
        started_ = true;
        dispatchMovementEvent(MovementEventType::START);
        if (serial != playSerial_ || !playing_) return;
        if (!fireRange(0, 0, true)) return;
    }
    // A listener of START or of a frame 0 event may have paused; the playhead then stays at the
    // beginning.
    if (paused_) return;

    double prev = playhead_;
    playhead_ += static_cast<double>(dt) * frameRate_ * speedScale_;
    const double length = m->duration;
    if (playhead_ + kEps < length) {
        // Posed before the events go out, so a listener that asks for a display finds it at the
        // new playhead.
        applyPose();
        fireRange(prev, playhead_, false);
        return;
    }
    if (!loop_) {
        // The playhead stops exactly on the duration, which leaves the last pose showing.
        playhead_ = length;
        applyPose();
        if (!fireRange(prev, length, false)) return;
        // State is final before COMPLETE goes out, so a listener can call play() straight away
        // without this method overwriting the new movement's flags.
        playing_ = false;
        complete_ = true;
        if (owner_) owner_->refreshUpdateSleep();
        dispatchMovementEvent(MovementEventType::COMPLETE);
        return;
    }
    // Loop: finish this lap, report it, go on from the start. A step far longer than the movement
    // (a huge frame rate in the file) reports a bounded number of laps instead of hanging.
    if (!fireRange(prev, length, false)) return;
    constexpr double kMaxLapsPerStep = 64;
    // Keeps one lap plus the remainder: for a length of 10, a playhead of 1003 is over 640 and
    // becomes 13, so one lap is reported and play continues at 3.
    if (playhead_ > length * kMaxLapsPerStep) playhead_ = length + std::fmod(playhead_, length);
    // One pass per finished lap. With a length of 10, a step from 9 to 12 has already fired the
    // events up to 10; here the playhead becomes 2, LOOP_COMPLETE goes out and the events from 0
    // to 2 follow.
    while (playhead_ + kEps >= length) {
        playhead_ -= length;
        dispatchMovementEvent(MovementEventType::LOOP_COMPLETE);
        if (serial != playSerial_ || !playing_) return;
        double lapEnd = std::min(playhead_, length);
        if (!fireRange(0, lapEnd, true)) return;
        // The tolerance lets a lap end slightly early: 9.99995 counts as 10, and the subtraction
        // leaves a small negative playhead.
        if (playhead_ < 0) playhead_ = 0;
    }
    applyPose();
}

// ---- Armature ---------------------------------------------------------------------------------

Armature::Armature() {
    auto* anim = new ArmatureAnimation(this);
    animation_.reset(anim);
    // The RefPtr holds its own reference, so the one from new is given back here.
    anim->release();
    setAnchorPoint(Vec2(0.5f, 0.5f));
    watchChildren();
}

Armature::~Armature() {
    // A bone someone still holds shows its display where the last step put it.
    flushPose();
    for (auto& b : bones_) {
        // Bones and the animation are reference counted and may outlive the armature, so their
        // pointers back to it are cleared.
        b->armature_ = nullptr;
        b->parent_ = nullptr;
    }
    if (animation_) animation_->owner_ = nullptr;
}

Armature* Armature::create() {
    return makeAutoreleased<Armature>();
}

Armature* Armature::create(const std::string& name) {
    auto* a = makeAutoreleased<Armature>();
    // On failure the object is left to the autorelease pool and the caller gets null.
    return a->init(name) ? a : nullptr;
}

namespace {
// Upper limit on child armatures built within one outermost init(), counted over all levels of
// nesting.
constexpr int kMaxChildArmatures = 256;
}  // namespace

// Builds the bones and displays from registered data, calling itself through create() for child
// armatures. The static variables are shared by these nested calls and describe the one outermost
// build in progress. Returns false for an unregistered name or one that is already being built
// further up. An armature without animation data is still built; it just has no movements to play.
bool Armature::init(const std::string& name) {
    auto* manager = ArmatureDataManager::getInstance();
    std::shared_ptr<const ArmatureData> data = manager->findArmatureData(name);
    if (!data) {
        log("Armature: \"" + name + "\" is not registered");
        return false;
    }
    // A description whose child displays lead back to an armature being built would recurse forever.
    static std::vector<std::string> building;
    if (std::find(building.begin(), building.end(), name) != building.end()) {
        log("Armature: \"" + name + "\" contains itself as a child display; display skipped");
        return false;
    }
    // Child armatures may share a child many times over at each level: a small file could ask
    // for more nodes than memory holds. One armature and all it contains build at most this many.
    static int childrenLeft = 0;
    static bool toldTooMany = false;
    // An empty stack marks the outermost build, which resets the budget for itself and everything
    // nested in it.
    if (building.empty()) {
        childrenLeft = kMaxChildArmatures;
        toldTooMany = false;
    }
    building.push_back(name);
    // Takes the name off the stack on any way out; a name left behind would make later builds of
    // that armature fail as self-containing.
    struct Pop {
        ~Pop() { building.pop_back(); }
    } pop;
    // The waiting pose reads keys owned by the animation data that is about to be replaced.
    flushPose();
    armatureName_ = name;
    setName(name);
    animation_->data_ = manager->findAnimationData(name);
    animation_->frameRate_ = animation_->data_ ? animation_->data_->frameRate : 0;
    ++boneSerial_;
    for (const auto& bd : data->bones) {
        Bone* bone = Bone::create(bd.name);
        bone->setBasePosition(bd.position);
        bone->setZOrder(bd.z);
        for (const auto& dd : bd.displays) {
            Node* display = nullptr;
            if (dd.kind == DisplayData::Kind::Armature) {
                if (childrenLeft > 0) {
                    // Charged before the attempt, so a child that fails to build uses up the
                    // budget as well.
                    --childrenLeft;
                    display = Armature::create(dd.name);
                } else if (!toldTooMany) {
                    toldTooMany = true;
                    log("Armature: \"" + building.front() +
                        "\" holds too many child armatures; the rest are left empty");
                }
            } else {
                Sprite* s = SpriteFrameCache::getInstance()->hasFrame(dd.name)
                                ? Sprite::createWithSpriteFrameName(dd.name)
                                : Sprite::create();
                if (dd.size.width > 0 && dd.size.height > 0) s->setContentSize(dd.size);
                display = s;
            }
            // A failed or skipped child still takes up a slot with an empty sprite; otherwise the
            // later displays would shift and keyframe display indices would point at the wrong
            // ones.
            if (!display) display = Sprite::create();
            display->setAnchorPoint(dd.anchor);
            bone->insertDisplay(display, -1);
        }
        addBone(bone, bd.parent);
    }
    return true;
}

Bone* Armature::getBone(const std::string& name) const {
    for (const auto& b : bones_)
        if (b->getName() == name) return b.get();
    return nullptr;
}

// Refuses null and a name already in use. A bone belonging to another armature is taken out of it
// first. The parent is looked up at this moment, so parents have to be added before their
// children; a name not found leaves the parent null.
bool Armature::addBone(Bone* bone, const std::string& parentName) {
    if (!bone || getBone(bone->getName())) return false;
    if (bone->armature_ && bone->armature_ != this) bone->armature_->removeBone(bone, false);
    flushPose();
    bones_.push_back(RefPtr<Bone>(bone));
    // Makes the next applyPose() bind its tracks again, so the new bone joins the movement under
    // way.
    ++boneSerial_;
    // Someone has already been given the children and may read this display too, so it starts out
    // exposed.
    if (childrenSeen_) bone->exposed_ = true;
    bone->attach(this, getBone(parentName));
    return true;
}

// With recursion the bones below go as well; without it they stay and lose their parent. A bone
// that is not in this armature is ignored.
void Armature::removeBone(Bone* bone, bool recursion) {
    if (!bone) return;
    auto it = std::find_if(bones_.begin(), bones_.end(), [bone](const auto& b) { return b.get() == bone; });
    if (it == bones_.end()) return;
    // Tracks still point to this bone, so the waiting pose is placed before it leaves.
    flushPose();
    RefPtr<Bone> keep(bone);
    bones_.erase(it);
    ++boneSerial_;
    bone->detach();
    // Walks a copy, since the recursive call erases from bones_. A bone already removed deeper
    // down is met again here without harm, because detach() has cleared its parent.
    for (auto& b : std::vector<RefPtr<Bone>>(bones_)) {
        if (b->parent_ == bone) {
            if (recursion) {
                removeBone(b.get(), true);
            } else {
                b->parent_ = nullptr;
            }
        }
    }
    refreshContentSize();
}

void Armature::changeBoneParent(Bone* bone, const std::string& parentName) {
    // An unknown name makes the bone a root. Nothing moves, as positions do not depend on the
    // parent.
    if (bone && bone->armature_ == this) bone->parent_ = getBone(parentName);
}

// Union of the visible displays in the armature's own space, after flushing the pending pose;
// empty if none is visible.
Rect Armature::getLocalBoundingBox() const {
    flushPose();
    bool any = false;
    Rect box;
    for (const auto& b : bones_) {
        Node* n = b->shownDisplay();
        if (!n || !n->isVisible()) continue;
        Rect r = n->boundingBox();  // virtual: a child armature measures its own displays
        // The first box is taken as it is, so that the default-built rectangle does not count as a
        // display.
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
    return any ? box : Rect::ZERO;
}

Rect Armature::boundingBox() const {
    Rect local = getLocalBoundingBox();
    // With nothing to measure, the result is a point at the node's position. A box that is zero in
    // just one direction is still transformed.
    if (local.size.width == 0 && local.size.height == 0) return Rect(getPosition(), Size(0, 0));
    return getNodeToParentTransform().apply(local);
}

void Armature::refreshContentSize() {}

void Armature::flushPose() const {
    if (animation_) animation_->flushPose();
}

void Armature::unsettlePose() const {
    if (animation_) animation_->unsettle();
}

// Whoever is handed the children may keep any display node.
void Armature::childrenAccessed() const {
    // Has to run before the bones are marked, because flushPose() skips exposed ones.
    flushPose();
    childrenSeen_ = true;
    for (const auto& b : bones_) b->exposed_ = true;
    unsettlePose();
}

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
    // The entry may be new: it hears the animation's state whatever it was told before.
    refreshUpdateSleep(true);
}

// Puts the scheduled update to sleep while nothing is playing, and wakes it again. Methods that
// change the playing or paused state must call this, or a new movement could stay asleep. Outside
// a running scene it does nothing, and onEnter() catches up with force once the node is scheduled.
void Armature::refreshUpdateSleep(bool force) {
    const ArmatureAnimation* a = animation_.get();
    // A subclass's own update may have work of its own.
    const bool idle =
        (!a || !a->playing_ || a->paused_ || !a->movement_) && typeid(*this) == typeid(Armature);
    if ((idle == updateAsleep_ && !force) || !isRunning()) return;
    updateAsleep_ = idle;
    getScheduler()->setUpdateAsleep(this, idle);
}

void Armature::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void Armature::update(float dt) {
    if (animation_) animation_->update(dt);
}

}  // namespace engine
