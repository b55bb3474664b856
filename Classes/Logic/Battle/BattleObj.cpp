/*
 * Runs the shared life of a battle unit: its links to other units, its hit points and bars, its
 * single active buff, and the rectangles that distance and hit rules are measured from. Changes to
 * position, visibility, hit points or site kind are passed on to the map manager's unit index, so
 * that remembered searches notice them. Each update ticks the buff, which may push the unit back
 * and then clear itself. Targeting is a two-way link between units, and both ends have to be
 * changed together. Call init first, since the bars, the bone lookups and the side arrow depend on
 * what it builds; leaveBattle undoes the links in the reverse direction before the node is
 * removed.
 */
#include "Logic/Battle/BattleObj.h"

#include <fmt/format.h>

#include <algorithm>

#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleMath.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Battle/BattleUnitIndex.h"
#include "Logic/Battle/SkillObj.h"
#include "Tables/TableBuffState.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/Sprite.h"

namespace {

// Bones whose rectangles make up the body for border and collision tests; init skips a name the
// armature lacks.
constexpr const char* kBodyBones[] = {"boneBody",        "boneHead",       "boneLeftUpLeg",
                                      "boneLeftDownLeg", "boneRightUpLeg", "boneRightDownLeg"};
constexpr int kRisingNumberZ = 6000;

// A missing frame is logged and replaced by an empty sprite, so a lost picture does not stop the
// bar from being built.
engine::Sprite* barSprite(const char* frame) {
    engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
    if (!s) {
        gLogf(eLogGameObj, "FAILED @ [BattleObj] --- bar frame {} is missing", frame);
        s = engine::Sprite::create();
    }
    return s;
}

engine::ProgressTimer* makeBar(const char* frame) {
    engine::ProgressTimer* bar = engine::ProgressTimer::create(barSprite(frame));
    if (!bar) return nullptr;
    // With the midpoint at the left edge and a change rate of (1, 0), the bar shrinks horizontally
    // towards the left: at 40 percent the left 40 percent of the picture is drawn.
    bar->setType(engine::ProgressTimerType::BAR);
    bar->setMidpoint(engine::Vec2(0, 0));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    return bar;
}

// Tells whose buffs must also lock a button on the HUD; soldiers, buildings and enemy heroes have
// no such button to lock.
bool isOurHero(const BattleObj* o) {
    return o->getBattleGroupType() == eBattleGroupOur &&
           (o->getBattleObjType() == eBattleObjHeroLand || o->getBattleObjType() == eBattleObjHeroSky);
}

}  // namespace

// The old x is read before the base call overwrites it. The index sorts units by x alone, so a
// move in y does not reach it, and neither does a unit that is not in the index (side -1).
void BattleObj::setPosition(const engine::Vec2& p) {
    const float oldX = getPositionX();
    engine::Node::setPosition(p);
    // A move within its bucket stamps the bucket too.
    if (unitIndexSide_ >= 0 && !(p.x == oldX) && Singleton<BattleMapManager>::exists()) {
        BattleUnitIndex& index = BattleMapManager::getInstance()->getUnitIndex();
        if (BattleUnitIndex::bucketOf(p.x) == unitIndexBucket_) {
            index.touch(this);
        } else {
            index.moved(this);
        }
    }
}

void BattleObj::prefetchOwn() const {
    __builtin_prefetch(&getPosition());
    __builtin_prefetch(&stateMachine);
    __builtin_prefetch(&side_);
    __builtin_prefetch(&target_);
    __builtin_prefetch(&direction_);
    __builtin_prefetch(&skills_[eSkillManiSpecial]);
    __builtin_prefetch(&buffKind_);
    __builtin_prefetch(&searchMemo_);
    __builtin_prefetch(&unitIndexSeq_);
}

// Follows pointers stored in the unit itself, so it pays off after prefetchOwn has had time to
// bring those fields in.
void BattleObj::prefetchLinked() const {
    if (stateMachine) __builtin_prefetch(stateMachine);
    if (target_) __builtin_prefetch(&target_->getPosition());
    for (const SkillObj* s : {skills_[eSkillManiGeneral], skills_[eSkillManiSpecial]})
        if (s) s->prefetchOwn();
}

// Reads through the state machines that prefetchLinked fetched; run too early, it would wait on
// the very memory it is meant to warm up.
void BattleObj::prefetchDeep() const {
    if (stateMachine && stateMachine->getCurState()) __builtin_prefetch(stateMachine->getCurState());
    for (const SkillObj* s : {skills_[eSkillManiGeneral], skills_[eSkillManiSpecial]})
        if (s && s->getStateMachine()) __builtin_prefetch(s->getStateMachine());
}

// The index is stamped only on a real change, so repeating the same value does not invalidate
// remembered searches.
void BattleObj::setVisible(bool visible) {
    const bool was = isVisible();
    engine::Node::setVisible(visible);
    if (was != visible) touchUnitIndex();
}

void BattleObj::touchUnitIndex() {
    if (unitIndexSide_ >= 0 && Singleton<BattleMapManager>::exists())
        BattleMapManager::getInstance()->getUnitIndex().touch(this);
}

void BattleObj::setUnitSiteKind(int kind) {
    siteKind_ = kind;
    touchUnitIndex();
}

// Leaves the index first, then cuts the target link in both directions: this unit is taken out of
// its target's list, and the units aiming at it lose their target.
BattleObj::~BattleObj() {
    if (unitIndexSide_ >= 0 && Singleton<BattleMapManager>::exists())
        BattleMapManager::getInstance()->getUnitIndex().remove(this);
    // Nothing may keep a pointer to a unit that is gone, whichever way it went.
    if (target_) {
        auto& list = target_->targetedBy_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        target_ = nullptr;
    }
    for (BattleObj* o : targetedBy_)
        if (o->target_ == this) o->target_ = nullptr;
    targetedBy_.clear();
}

// If the base init fails, nothing here is built. Without an armature the bars still exist, but
// both bone maps stay empty and the geometry methods fall back to the node position or an empty
// rectangle.
bool BattleObj::init(std::string armatureName) {
    if (!GameObj::init(armatureName)) return false;
    setAnchorPoint(engine::Vec2(0, 0));
    barFrame_ = barSprite("bar/BloodBarFrame.png");
    cacheBar_ = makeBar("bar/BloodCacheBar.png");
    ourBar_ = makeBar("bar/BloodBarOur.png");
    enemyBar_ = makeBar("bar/BloodBarEnemy.png");
    // The parts share drawing order 1, so the order they are added in decides the overlap: frame
    // at the back, then the cache bar, then the two side bars. They stay hidden until
    // showBloodBars.
    for (engine::Node* part : {static_cast<engine::Node*>(barFrame_), static_cast<engine::Node*>(cacheBar_),
                               static_cast<engine::Node*>(ourBar_), static_cast<engine::Node*>(enemyBar_)}) {
        if (!part) continue;
        part->setVisible(false);
        addChild(part, 1);
    }
    if (getAni()) {
        // The maps hold plain bone pointers that belong to the armature, so they are valid only as
        // long as it keeps those bones.
        for (const char* name : kBodyBones)
            if (engine::Bone* b = getAni()->getBone(name)) bodyLib_.emplace(name, b);
        if (engine::Bone* w = getAni()->getBone("boneWeapon")) attackLib_.emplace("boneWeapon", w);
    }
    return true;
}

void BattleObj::update(float dt) {
    GameObj::update(dt);
    procBuffState(dt);
}

// Set the object type before the side: initArrow leaves buildings out by looking at the type, and
// a building whose type is still unset would get an arrow.
void BattleObj::setBattleGroupType(BattleGroupType side) {
    side_ = side;
    if (side == eBattleGroupOur) initArrow();
}

void BattleObj::initArrow() {
    if (objType_ == eBattleObjBuilding || sideMarker_) return;
    ResHelper::getInstance()->loadAniResByName("BattleArrow");
    sideMarker_ = engine::Armature::create("BattleArrow");
    if (!sideMarker_) return;
    // The arrow sits at 1.4 times the lower edge of the head rectangle, so a head starting at 100
    // puts it at 140. The value is read once, here, and does not follow the animation.
    sideMarker_->setPosition(0, 1.4f * getBodyRectInLibByBoneName("boneHead").origin.y);
    sideMarker_->getAnimation()->play("Default");
    addChild(sideMarker_, 10);
}

// ---- targets

void BattleObj::setTarget(BattleObj* p) {
    // target_ and the target's targetedBy_ are two halves of one link. Change targets through this
    // method so that both halves move together.
    if (p == target_) return;
    // Leaving the old target's list on every change, not only when the target is cleared: a unit
    // that switched and then died must not be reached later through its old target's list.
    if (target_) {
        auto& list = target_->targetedBy_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    // The search keeps a unit from being listed twice.
    if (p && std::find(p->targetedBy_.begin(), p->targetedBy_.end(), this) == p->targetedBy_.end())
        p->targetedBy_.push_back(this);
    target_ = p;
}

// Swapping into a local vector empties targetedBy_ at once and leaves the loop with a list that
// nothing else edits. The unit's own target_ is not changed here, which is why leaveBattle calls
// setTarget(nullptr) afterwards.
void BattleObj::clearAllTargetedObjsTargets() {
    std::vector<BattleObj*> list;
    list.swap(targetedBy_);
    for (BattleObj* o : list) {
        auto& theirs = o->targetedBy_;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        if (o->target_ == this) o->target_ = nullptr;
    }
}

// Facing is the sign of the armature's x scale: baseScale_ for right, its negative for left. The
// scale is written only when it differs, and a direction of none leaves the picture as it was.
void BattleObj::setDirection(int d) {
    direction_ = static_cast<BattleDirection>(d);
    if (engine::Armature* a = getAni()) {
        if (d == eBattleDirectionRight && !BattleMath::sameBits(a->getScaleX(), baseScale_))
            a->setScaleX(baseScale_);
        if (d == eBattleDirectionLeft && !BattleMath::sameBits(a->getScaleX(), -baseScale_))
            a->setScaleX(-baseScale_);
    }
    // A skill that is already running keeps the direction it started with; only an idle one turns
    // with its master.
    for (SkillObj* s : {getGenSkill(), getSpeSkill()})
        if (s && s->isIdle()) s->changDirection(static_cast<SkillDirection>(d));
}

BattleDirection BattleObj::getOppositeDirection() const {
    if (direction_ == eBattleDirectionLeft) return eBattleDirectionRight;
    if (direction_ == eBattleDirectionRight) return eBattleDirectionLeft;
    return eBattleDirectionNone;
}

// The range test matches the four slots of skills_, so a raw value can be passed in without
// checking it first. An empty slot also reads as null.
SkillObj* BattleObj::getSkillByManifestation(int m) const {
    return m >= 0 && m < 4 ? skills_[m] : nullptr;
}

// An empty slot reports a range of 0; the three getters below follow the same rule.
int BattleObj::getGenSkillWarningRange() const {
    return getGenSkill() ? getGenSkill()->getSkillWarningRange() : 0;
}
int BattleObj::getSpeSkillWarningRange() const {
    return getSpeSkill() ? getSpeSkill()->getSkillWarningRange() : 0;
}
int BattleObj::getDerSkill1WarningRange() const {
    return getDerSkill1() ? getDerSkill1()->getSkillWarningRange() : 0;
}
int BattleObj::getDerSkill2WarningRange() const {
    return getDerSkill2() ? getDerSkill2()->getSkillWarningRange() : 0;
}

float BattleObj::getAttri(int type) const {
    return type >= 0 && type < eAttriTypeTotalNum ? attri_[type] : 0.0f;
}

void BattleObj::setAttri(int type, float value) {
    if (type >= 0 && type < eAttriTypeTotalNum) attri_[type] = value;
}

// ---- hit points

void BattleObj::initBloodValue(float hp) {
    // The bars sit five percent above the top of the armature's height: 200 gives 210. Without an
    // armature they stay at 0.
    const float y = getAni() ? 1.05f * getAni()->getLocalBoundingBox().size.height : 0.0f;
    for (engine::Node* part : {static_cast<engine::Node*>(ourBar_), static_cast<engine::Node*>(enemyBar_),
                               static_cast<engine::Node*>(cacheBar_), static_cast<engine::Node*>(barFrame_)})
        if (part) part->setPositionY(y);
    for (engine::ProgressTimer* bar : {ourBar_, enemyBar_, cacheBar_})
        if (bar) bar->setPercentage(100);
    // Maximum, current and starting hit points begin equal, so a unit always enters with full
    // bars.
    maxHp_ = hp_ = startHp_ = hp;
    touchUnitIndex();
}

// A unit without a side has no bar, so callers must expect null.
engine::Node* BattleObj::getBloodBar() const {
    if (side_ == eBattleGroupOur) return ourBar_;
    if (side_ == eBattleGroupEnemy) return enemyBar_;
    return nullptr;
}

void BattleObj::showBloodBars() {
    if (objType_ == eBattleObjBoss) return;
    // The guard avoids dividing by zero before initBloodValue has run. With 300 of 400 hit points
    // the result is 75.
    const float percent = maxHp_ > 0 ? hp_ / maxHp_ * 100.0f : 0.0f;
    if (barFrame_) {
        barFrame_->setVisible(true);
        // Dropping the running actions restarts the two seconds, so a unit under steady fire keeps
        // its bars in view instead of having an older timer hide them.
        barFrame_->stopAllActions();
        barFrame_->runAction(
            engine::Sequence::create(engine::DelayTime::create(2.0f), engine::Hide::create(), nullptr));
    }
    if (auto* bar = static_cast<engine::ProgressTimer*>(getBloodBar())) {
        bar->setVisible(true);
        bar->stopAllActions();
        bar->setPercentage(percent);
        bar->runAction(
            engine::Sequence::create(engine::DelayTime::create(2.0f), engine::Hide::create(), nullptr));
    }
    if (cacheBar_) {
        cacheBar_->setVisible(true);
        cacheBar_->stopAllActions();
        // The cache bar trails the real one: it waits 0.1 s, slides to the new value in 0.3 s and
        // rests 1.6 s. That adds up to the same 2.0 s as the other parts, so they vanish together;
        // change one duration and the others must follow.
        cacheBar_->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.1f), engine::ProgressTo::create(0.3f, percent),
            engine::DelayTime::create(1.6f), engine::Hide::create(), nullptr));
    }
}

void BattleObj::addBloodValue(float v) {
    // A heal never takes hit points away (a broken row's negative amount heals nothing).
    if (!(v > 0)) return;
    // The number shows the whole heal, not what was gained: at 950 of 1000, a heal of 80 shows +80
    // and ends at 1000.
    showLoseOrAddBloodNum(BattleMath::toIntSat(v), false);
    if (hp_ <= 0) return;  // the dead are not healed
    hp_ = std::min(hp_ + v, maxHp_);
    touchUnitIndex();
    showBloodBars();
}

void BattleObj::loseBloodValue(float v) {
    // A hit never gives hit points (a broken row's negative amount takes nothing).
    if (!(v > 0)) return;
    BattleEngine* battle = BattleEngine::getInstance();
    bool allowed = true;
    // With dying switched off, a hit that would leave one of our units below a quarter of its
    // maximum is refused whole, not reduced. With a maximum of 1000 and 300 left, a hit of 60
    // would leave 240 and is dropped, while 50 leaves exactly 250 and counts.
    if (!battle->getCanDead() && side_ == eBattleGroupOur && hp_ - v < 0.25f * maxHp_) allowed = false;
    // This is a range test on the type, so it depends on the order of the enum: a kind inserted
    // between land hero and sky soldier is covered too.
    if (!battle->getAtkEnemy() && side_ == eBattleGroupEnemy && objType_ >= eBattleObjHeroLand &&
        objType_ <= eBattleObjSoldierSky)
        allowed = false;
    if (allowed) {
        // While the unit bleeds no number rises from here, whatever dealt the hit, because the
        // test looks at the unit's current buff.
        if (buffKind_ != eBuffBleed) showLoseOrAddBloodNum(BattleMath::toIntSat(v), true);
        hp_ -= v;
        // Stopping at 0 keeps the bar percentage from going negative.
        if (hp_ <= 0) hp_ = 0;
        touchUnitIndex();
    }
    // The bars appear even when the hit was refused.
    showBloodBars();
}

// Stores the value as given, with no limit at 0 or at the maximum and no rising number, so the
// caller must keep it in range.
void BattleObj::setBloodValue(float v) {
    hp_ = v;
    touchUnitIndex();
    showBloodBars();
}

void BattleObj::addRisingNumber(const std::string& text, const std::string& font, const engine::Vec2& at) {
    engine::Node* layer = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    if (!layer) return;
    engine::LabelBMFont* label = engine::LabelBMFont::create(text, font);
    if (!label) return;
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(at);
    // The label hangs on the battle layer and not on the unit, so it neither follows the unit nor
    // disappears with it.
    layer->addChild(label, kRisingNumberZ);
    label->setScale(0.3f);
    // The steps take 0.2, 0.1 and 0.5 s, then the rise and the fade run side by side for as long
    // as the longer one, 1.0 s. The label removes itself after 1.8 s, so nobody has to keep track
    // of it.
    label->runAction(engine::Sequence::create(
        engine::EaseExponentialIn::create(engine::ScaleTo::create(0.2f, 2.5f)),
        engine::ScaleTo::create(0.1f, 1.0f), engine::DelayTime::create(0.5f),
        engine::Spawn::create(
            engine::EaseExponentialOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0, 200))),
            engine::EaseExponentialOut::create(engine::FadeOut::create(1.0f))),
        engine::RemoveSelf::create(), nullptr));
}

void BattleObj::showLoseOrAddBloodNum(int n, bool lose) {
    const engine::Vec2 map = getPositionInMap();
    addRisingNumber(fmt::format("{}{}", lose ? "-" : "+", n),
                    lose ? "lose_blood_font.fnt" : "add_blood_font.fnt",
                    engine::Vec2(map.x, map.y + 1.3f * static_cast<float>(getHeight())));
}

// ---- buffs

void BattleObj::initBuffEffects() {
    // A kind without a table row, a resource name or a loadable armature leaves its slot null, and
    // the code that shows or hides effects accepts that.
    for (int kind = 0; kind < eBuffKindTotalNum; ++kind) {
        BuffStateInfo* look = nullptr;
        if (!TableBuffState::getInstance()->TryGetTableItemByID(kind, &look) || !look ||
            look->aniResource.empty())
            continue;
        ResHelper::getInstance()->loadAniResByName(look->aniResource);
        engine::Armature* effect = engine::Armature::create(look->aniResource);
        if (!effect) continue;
        effect->getAnimation()->playWithIndex(0);
        // The offset is fixed here from the height measured now, so the armature has to be in
        // place before this runs. Position 2 halves an integer: a height of 101 gives 50.
        if (look->buffEffectPos == 0) effect->setPosition(0, 0);
        if (look->buffEffectPos == 1) effect->setPosition(0, static_cast<float>(getHeight()));
        if (look->buffEffectPos == 2) effect->setPosition(0, static_cast<float>(getHeight() / 2));
        effect->setVisible(false);
        effect->getAnimation()->stop();
        // The slot's reference keeps the effect alive while it has no parent.
        buffEffects_[kind] = effect;
    }
}

engine::Armature* BattleObj::getBuffEffect(int kind) const {
    return kind >= 0 && kind < eBuffKindTotalNum ? buffEffects_[kind].get() : nullptr;
}

void BattleObj::showBuffEffect(engine::Armature* effect, bool stopActions) {
    if (!effect) return;
    // The effect joins the unit on first use and stays attached afterwards; hiding it is enough
    // between uses. Drawing order 2 puts it above the bars.
    if (!effect->getParent()) addChild(effect, 2);
    effect->getAnimation()->stop();
    effect->getAnimation()->play("Default");
    if (stopActions) effect->stopAllActions();
    effect->setVisible(true);
}

// The unit keeps the detail pointer until the buff ends, so the row must live at least that long.
// The source is used only for the push direction and may be null.
void BattleObj::activeBuffState(BuffStateDetail* detail, BattleObj* source) {
    if (!detail) return;
    const int kind = detail->typeId;
    // The boss takes just the five kinds named here; others are dropped before anything changes.
    const bool boss = objType_ == eBattleObjBoss;
    if (boss && kind != eBuffBleed && kind != eBuffImmune && kind != eBuffSilence && kind != eBuffStun &&
        kind != eBuffDamageUp)
        return;
    // Buffs neither stack nor replace each other: a new one is ignored until the current one ends.
    // The range test also protects the array index below.
    if (buffKind_ != eBuffNone || kind < 0 || kind >= eBuffKindTotalNum) return;
    buffKind_ = kind;
    buffDetail_ = detail;
    buffElapsed_ = 0;
    chaosWalk_ = 0;
    chaosWalkLeft_ = 0;
    engine::Armature* effect = buffEffects_[kind].get();
    // The boss shows an effect for three of its five kinds; bleeding and stun act without one. It
    // returns here, so neither the push direction nor the HUD is touched.
    if (boss) {
        if (kind == eBuffImmune || kind == eBuffSilence || kind == eBuffDamageUp)
            showBuffEffect(effect, false);
        return;
    }
    showBuffEffect(effect, true);
    // The push leads away from the source: a source to the right gives -1, while one to the left,
    // at the same x, or null gives 1.
    if (kind == eBuffBeatBack) beatBackDir_ = source && source->getPositionX() > getPositionX() ? -1 : 1;
    // The hero's button is locked for these three kinds, and disableBuffState unlocks it for the
    // same three. Keep both lists alike, or a button stays locked after its buff.
    if ((kind == eBuffChaos || kind == eBuffSilence || kind == eBuffStun) && isOurHero(this))
        if (BattleHudPort* hud = BattleHud::current())
            hud->setHeroButtonSilenceEnable(getButtonIndex(), false);
}

void BattleObj::disableBuffState() {
    if (buffKind_ == eBuffNone) return;
    engine::Armature* effect = buffEffects_[buffKind_].get();
    if (objType_ == eBattleObjBoss) {
        if (effect && (buffKind_ == eBuffImmune || buffKind_ == eBuffSilence || buffKind_ == eBuffDamageUp))
            effect->setVisible(false);
    } else {
        if (effect) effect->setVisible(false);
        if ((buffKind_ == eBuffChaos || buffKind_ == eBuffSilence || buffKind_ == eBuffStun) &&
            isOurHero(this))
            if (BattleHudPort* hud = BattleHud::current())
                hud->setHeroButtonSilenceEnable(getButtonIndex(), true);
    }
    // Cleared last, because the lines above still use the kind to find the effect and to decide
    // about the button.
    buffKind_ = eBuffNone;
    buffDetail_ = nullptr;
    buffElapsed_ = 0;
    chaosWalk_ = 0;
    chaosWalkLeft_ = 0;
}

// Detaches and releases the effects but leaves the active kind alone, so end the buff with
// disableBuffState first. Afterwards getBuffEffect returns null until initBuffEffects runs again.
void BattleObj::removeAllBuffStates() {
    for (engine::RefPtr<engine::Armature>& effect : buffEffects_) {
        if (!effect) continue;
        effect->getAnimation()->stop();
        effect->stopAllActions();
        effect->setVisible(false);
        effect->removeFromParent();
        effect.reset();
    }
}

void BattleObj::procBuffState(float dt) {
    if (buffKind_ == eBuffNone || !buffDetail_) return;
    // Once the battle is decided, a running buff ends at the next update, whatever time it had
    // left.
    if (BattleEngine::getInstance()->getBattleResult() != eBattleResultNone) {
        disableBuffState();
        return;
    }
    buffElapsed_ += dt;
    // Timed buffs only count here: with a time of 3 and steps of 0.5, the sixth update ends the
    // buff.
    if (buffDetail_->time != -1) {
        if (buffElapsed_ >= static_cast<float>(buffDetail_->time)) disableBuffState();
        return;
    }
    // "time" -1: the buff acts once and ends in the frame it is first updated.
    if (buffKind_ == eBuffBeatBack) procBeatBack(side_);
    // Must come after the push, which reads its distance from buffDetail_. The jump itself is an
    // action on the node, so it carries on after the buff is gone.
    disableBuffState();
}

void BattleObj::procBeatBack(int side) {
    if (!buffDetail_) return;
    const float x = getPositionX();
    const float D = static_cast<float>(buffDetail_->distance);
    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    // How far the push may go before the bound; a unit already past its bound is not moved.
    auto towardsRight = [&](float bound) { return x + D < bound ? D : std::max(0.0f, bound - x); };
    auto towardsLeft = [&](float bound) { return x - D > bound ? D : std::max(0.0f, x - bound); };
    // Returns the camp edge that faces the field: the centre minus half the width for sign -1,
    // plus half for 1. Without a camp it gives a very large bound on the right and 0 on the left.
    auto campBound = [&](int campSide, float sign) -> float {
        BattleObj* camp = buildings->getCamp(campSide);
        return camp ? camp->getPositionX() + sign * 0.5f * camp->getAniWidth() : (sign < 0 ? 1e9f : 0.0f);
    };
    float d = 0;
    int dir = beatBackDir_;
    const bool boss = BattleContext::isWorldBoss();
    if (side == eBattleGroupOur && dir == 1) {
        if (boss) {
            BattleObj* b = BBossManager::getInstance()->getBoss();
            // Without a boss the bound is the full distance away, so the push is not shortened.
            const float bound = b ? b->getPositionInMap().x - 0.5f * b->getAniWidth() : x + D;
            d = towardsRight(bound);
        } else if (BattleObj* wall = buildings->getEnemyWall();
                   wall && wall->getCurStateId() == eStateBBuildingNormal) {
            const float stop = static_cast<float>(distanceBeforeWall_);
            const float edge = static_cast<float>(wall->getBodyRectXBorderInLibInMap(-1));
            d = x + stop < edge ? towardsRight(edge - stop) : 0.0f;
        } else {
            d = towardsRight(campBound(eBattleGroupEnemy, -1));
        }
    } else if (side == eBattleGroupOur && dir == -1) {
        d = boss ? (x - D > 0 ? D : std::max(0.0f, x)) : towardsLeft(campBound(eBattleGroupOur, 1));
    } else if (side == eBattleGroupEnemy && dir == 1) {
        d = towardsRight(campBound(eBattleGroupEnemy, -1));
    } else if (side == eBattleGroupEnemy && dir == -1) {
        d = towardsLeft(campBound(eBattleGroupOur, 1));
    } else {
        return;
    }
    // A jump still in the air is left to finish, so pushes do not add up.
    if (getActionByTag(kBeatBackActionTag)) return;
    // Dividing by 1000 gives a constant speed: a push of 200 lasts 0.2 s, and a shortened one is
    // quicker.
    engine::ActionInterval* jump =
        engine::JumpBy::create(d / 1000.0f, engine::Vec2(dir == 1 ? d : -d, 0), 80, 2);
    engine::Action* action = jump;
    // For heroes the direction is reset once the jump lands; other units keep the last value.
    if (objType_ == eBattleObjHeroLand || objType_ == eBattleObjHeroSky) {
        action = engine::Sequence::create(
            jump, engine::CallFunc::create([this] { clearBeatBackDirection(); }), nullptr);
    }
    action->setTag(kBeatBackActionTag);
    runAction(action);
}

// Called once per step of the walk: it drops the target, then either starts a new leg or uses up
// the current one. A fresh buff starts with nothing left, so the first call turns the unit round.
void BattleObj::procChaosBuffState(float dt) {
    setTarget(nullptr);
    if (chaosWalkLeft_ <= 0) {
        const float w = BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
        // A leg is drawn between a tenth and an eighth of the layer's width: from 200 to 250 for a
        // width of 2000.
        chaosWalk_ = BattleRandom::draw(BattleMath::toIntSat(w / 10), BattleMath::toIntSat(w * 0.125f));
        chaosWalkLeft_ = static_cast<float>(chaosWalk_);
        setDirection(getOppositeDirection());
    } else {
        // The leg shrinks by the move speed per call and not by dt. While the battle holds this
        // side the speed is 0, so the leg waits.
        chaosWalkLeft_ -= getMoveSpeed();
        if (chaosWalkLeft_ <= 0) chaosWalkLeft_ = 0;
    }
}

// ---- geometry

int BattleObj::getHeight() const {
    if (!getAni()) return 0;
    engine::Bone* bone = getAni()->getBone("boneHead");
    if (!bone) bone = getAni()->getBone("boneBody");
    if (!bone || !bone->getDisplayRenderNode()) return 0;
    const engine::Rect box = bone->getDisplayRenderNode()->boundingBox();
    // Takes the lower edge of the bone's box plus two thirds of its height: 90 and 30 give 110.
    // The head is preferred and the body stands in when there is no head.
    return static_cast<int>(box.origin.y + (box.size.height + box.size.height) / 3);
}

static float battleLayerY() {
    engine::Node* battle = BattleMapManager::getInstance()->getLayer(eBMapLayerBattle);
    return battle ? battle->getPositionY() : 0.0f;
}

static engine::Vec2 sceneMapPos() {
    engine::Node* map = BattleMapManager::getInstance()->getBattleSceneMap();
    return map ? map->getPosition() : engine::Vec2(0, 0);
}

engine::Vec2 BattleObj::getPositionInMap() const {
    return engine::Vec2(getPositionX(), getPositionY() + battleLayerY());
}

// Adds the scene map's offset to x: with the map at -300, a unit at 500 appears at 200.
engine::Vec2 BattleObj::getPositionInScreen() const {
    return engine::Vec2(getPositionX() + sceneMapPos().x, getPositionY() + battleLayerY());
}

engine::Rect BattleObj::getAniBoundingBoxInScreen() const {
    if (!getAni())
        return engine::Rect(getPositionX() + sceneMapPos().x, getPositionY() + sceneMapPos().y, 0, 0);
    engine::Rect box = getAni()->boundingBox();
    box.origin.x += sceneMapPos().x + getPositionX();
    box.origin.y += sceneMapPos().y + getPositionY();
    return box;
}

// Takes the map's x offset back out of the screen box; y stays as it was.
engine::Rect BattleObj::getAniBoundingBoxInMap() const {
    engine::Rect box = getAniBoundingBoxInScreen();
    box.origin.x -= sceneMapPos().x;
    return box;
}

// Stores the new width with the same four values that getAniWidth compares. If something else
// starts to affect the width, it has to be added in both places, or an old width is returned. The
// frame number limits a measurement to one frame.
float BattleObj::measureAniWidth(engine::Armature* a) const {
    WidthCache& c = widthCache_;
    c.frame = engine::Director::getInstance()->getTotalFrames();
    c.playhead = a->getAnimation()->getCurrentFrame();
    c.scaleX = a->getScaleX();
    c.scaleY = a->getScaleY();
    c.width = a->boundingBox().size.width;
    return c.width;
}

engine::Rect BattleObj::boneRectInMap(engine::Bone* bone) const {
    if (!bone || !getAni()) return engine::Rect();
    engine::Node* display = bone->getDisplayRenderNode();
    if (!display) return engine::Rect();
    const engine::Rect box = display->boundingBox();
    // Uses baseScale_ because the armature's own x scale is negative when it faces left.
    // baseScale_ starts at 0, so rectangles have no size until it is set.
    const engine::Size size(box.size.width * baseScale_, box.size.height * baseScale_);
    const engine::Vec2 w = getAni()->convertToWorldSpace(box.origin);
    const float mapX = sceneMapPos().x;
    // In a mirrored armature the converted origin is the right edge, so the width is subtracted to
    // get the left one. With the origin at 400, a width of 50 and the map at -100, x is 500 facing
    // right and 450 facing left.
    const float x = getAni()->getScaleX() > 0 ? w.x - mapX : w.x - size.width - mapX;
    return engine::Rect(x, w.y, size.width, size.height);
}

engine::Rect BattleObj::getBodyRectInLibByBoneName(const std::string& name) const {
    auto it = bodyLib_.find(name);
    return it == bodyLib_.end() ? engine::Rect() : boneRectInMap(it->second);
}

engine::Rect BattleObj::getAttackRectInLibByBoneName(const std::string& name) const {
    auto it = attackLib_.find(name);
    return it == attackLib_.end() ? engine::Rect() : boneRectInMap(it->second);
}

// Asks the armature directly, so it reaches bones that are in neither of the two maps.
engine::Rect BattleObj::getAniBoneRectInMapByBoneName(const std::string& name) const {
    return getAni() ? boneRectInMap(getAni()->getBone(name)) : engine::Rect();
}

int BattleObj::getBodyRectXBorderInLibInMap(int side) const {
    if (bodyLib_.empty()) return static_cast<int>(getPositionX());
    bool first = true;
    float edge = 0;
    for (const auto& [name, bone] : bodyLib_) {
        const engine::Rect r = boneRectInMap(bone);
        const float e = side == -1 ? r.origin.x : r.origin.x + r.size.width;
        // The flag makes the first rectangle set the edge; starting from 0 would win wrongly
        // against borders on one side.
        if (first || (side == -1 ? e < edge : e > edge)) edge = e;
        first = false;
    }
    return static_cast<int>(edge);
}

bool BattleObj::checkCollisionOnBodyXInLib(const engine::Rect& r) const {
    const float left = r.origin.x, right = r.origin.x + r.size.width;
    for (const auto& [name, bone] : bodyLib_) {
        const engine::Rect b = boneRectInMap(bone);
        const float bl = b.origin.x, br = b.origin.x + b.size.width;
        // Compares x only, and strictly: against a body from 100 to 150, a rectangle from 140 to
        // 200 hits, while one from 150 to 200 merely touches and does not.
        if ((left > bl && left < br) || (right > bl && right < br)) return true;
    }
    return false;
}

// Stops the armature's animation but not the unit node, so the unit's own update and a running
// push are not held by it.
void BattleObj::pause() {
    if (getAni()) getAni()->pauseSchedulerAndActions();
}

void BattleObj::resume() {
    if (getAni()) getAni()->resumeSchedulerAndActions();
}

void BattleObj::leaveBattle() {
    // Comes before the effects are released, since it hides the current one and gives a hero's
    // button back.
    disableBuffState();
    removeAllBuffStates();
    clearAllTargetedObjsTargets();
    setTarget(nullptr);
    for (SkillObj*& s : skills_) {
        // A skill that already has another master keeps it; the slot is emptied either way.
        if (s && s->getMaster() == this) s->setMaster(nullptr);
        s = nullptr;
    }
    stopAllActions();
    // Stays last: the parent may hold the final reference, so the unit can be destroyed by this
    // call and no member may be used after it.
    removeFromParent();
}
