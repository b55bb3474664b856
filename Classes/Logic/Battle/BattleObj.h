#pragma once
// Base of everything that takes part in a battle and can be hit: heroes, soldiers, the boss and
// the battle buildings. Holds side and kind, hit points with their bars and rising numbers, the
// target and the units that target this one, the combat numbers of its table row, the fifteen
// attributes, one buff at a time, four skill slots, a passive skill, and the bone rectangles the
// rules measure with.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Logic/Base/GameObj.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleTypes.h"
#include "Tables/TableBuffStateDetail.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/Geometry.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"

class SkillObj;
class BattleUnitIndex;

class BattleObj : public GameObj {
  public:
    // Action tag of the beat-back jump.
    static constexpr int kBeatBackActionTag = 8008;

    ~BattleObj() override;

    // Hit points.
    virtual void initBloodValue(float hp);
    virtual void addBloodValue(float v);
    virtual void loseBloodValue(float v);
    virtual void setBloodValue(float v);
    virtual void initBuffEffects();
    virtual void showLoseOrAddBloodNum(int n, bool lose);

    using GameObj::init;
    bool init(std::string armatureName) override;
    void update(float dt) override;
    // Keeps the unit's place in the soldier index up to date.
    void setPosition(const engine::Vec2& p) override;
    using engine::Node::setPosition;
    // Army soldiers wait hidden; the searches pass over them until they show.
    void setVisible(bool visible) override;

    // What the favourite-target rules compare: the HeroType, SoldierType or BattleBuildingType.
    virtual int getUnitType() const { return -1; }
    // A hero's skill button on the HUD, -1 for everyone else.
    virtual int getButtonIndex() const { return -1; }
    // The defence a battle building was created with; units use their attributes instead.
    virtual int getBuildingDefence() const { return 0; }
    // The current state's id, eStateNone without one.
    int getCurStateId() const {
        const State* s = stateMachine ? stateMachine->getCurState() : nullptr;
        return s ? s->getId() : eStateNone;
    }

    BattleGroupType getBattleGroupType() const { return side_; }
    void setBattleGroupType(BattleGroupType side);
    BattleObjType getBattleObjType() const { return objType_; }
    void setBattleObjType(BattleObjType type) { objType_ = type; }

    float getBloodMaxValue() const { return maxHp_; }
    float getBloodValue() const { return hp_; }
    float getStartBloodValue() const { return startHp_; }
    bool isDead() const { return hp_ <= 0; }

    BattleObj* getTarget() const { return target_; }
    void setTarget(BattleObj* target);
    const std::vector<BattleObj*>& getTargetedObjs() const { return targetedBy_; }
    void clearAllTargetedObjsTargets();

    int getUnitSiteKind() const { return siteKind_; }
    void setUnitSiteKind(int kind);
    int getTargetSiteKind() const { return targetSiteKind_; }
    void setTargetSiteKind(int kind) { targetSiteKind_ = kind; }
    bool isTargetUnitSiteKindMatching(const BattleObj* other) const {
        if (!other || other->siteKind_ == eUnitSiteNone) return false;
        return targetSiteKind_ == other->siteKind_ || targetSiteKind_ == eUnitSiteBoth;
    }

    // 0 while the battle holds this side still.
    float getMoveSpeed() const {
        const int held = BattleEngine::getInstance()->getPauseBattle();
        if (held == BATTLE_PASUE_ALL) return 0;
        if (held == BATTLE_PASUE_OUR && side_ == eBattleGroupOur) return 0;
        if (held == BATTLE_PASUE_ENEMY && side_ == eBattleGroupEnemy) return 0;
        return moveSpeed_;
    }
    void setMoveSpeed(float speed) { moveSpeed_ = speed; }
    int getViewRange() const { return viewRange_; }
    void setViewRange(int range) { viewRange_ = range; }
    int getFavouriteTargetBigType() const { return hobbyBig_; }
    int getFavouriteTargetSmallType() const { return hobbySmall_; }
    void setFavouriteTarget(int bigType, int smallType) { hobbyBig_ = bigType, hobbySmall_ = smallType; }
    float getAttackIntervalMax() const { return attackIntervalMax_; }
    void setAttackIntervalMax(float seconds) { attackIntervalMax_ = seconds; }
    int getDistanceBeforeWall() const { return distanceBeforeWall_; }
    void setDistanceBeforeWall(int d) { distanceBeforeWall_ = d; }
    float getFavouriteAttackAddPercent() const { return favouriteAdd_; }
    void setFavouriteAttackAddPercent(float v) { favouriteAdd_ = v; }
    float getOnLandAttackAdditionRate() const { return landRate_; }
    float getOnSkyAttackAdditionRate() const { return skyRate_; }
    float getOnHeroAttackAdditionRate() const { return heroRate_; }
    float getOnBuildingAttackAdditionRate() const { return buildRate_; }
    void setAttackAdditionRates(float land, float sky, float hero, float building) {
        landRate_ = land, skyRate_ = sky, heroRate_ = hero, buildRate_ = building;
    }

    BattleDirection getDirection() const { return direction_; }
    void setDirection(int d);
    BattleDirection getOppositeDirection() const;

    SkillObj* getGenSkill() const { return skills_[eSkillManiGeneral]; }
    SkillObj* getSpeSkill() const { return skills_[eSkillManiSpecial]; }
    SkillObj* getDerSkill1() const { return skills_[eSkillManiDerived1]; }
    SkillObj* getDerSkill2() const { return skills_[eSkillManiDerived2]; }
    void setGenSkill(SkillObj* s) { skills_[eSkillManiGeneral] = s; }
    void setSpeSkill(SkillObj* s) { skills_[eSkillManiSpecial] = s; }
    void setDerSkill1(SkillObj* s) { skills_[eSkillManiDerived1] = s; }
    void setDerSkill2(SkillObj* s) { skills_[eSkillManiDerived2] = s; }
    // The slot of a manifestation, null for any other value.
    SkillObj* getSkillByManifestation(int m) const;
    int getGenSkillWarningRange() const;
    int getSpeSkillWarningRange() const;
    int getDerSkill1WarningRange() const;
    int getDerSkill2WarningRange() const;

    PassiveSkillDetailsInfo* getPassiveSkillDetail() const { return passive_; }
    void setPassiveSkillDetail(PassiveSkillDetailsInfo* p) { passive_ = p; }
    bool isPassvieSkillHasUsed() const { return passiveUsed_; }
    void setPassiveSkillHasUsed(bool used) { passiveUsed_ = used; }

    // Attributes 0..14; an index outside them reads 0 and writes nothing.
    float getAttri(int type) const;
    void setAttri(int type, float value);

    // Buffs.
    int getCurBuffState() const { return buffKind_; }
    BuffStateDetail* getCurBuffStateDetail() const { return buffDetail_; }
    void activeBuffState(BuffStateDetail* detail, BattleObj* source);
    void disableBuffState();
    void removeAllBuffStates();
    void procBuffState(float dt);
    void procBeatBack(int side);
    void procChaosBuffState(float dt);
    int getBeatBackDirection() const { return beatBackDir_; }
    void clearBeatBackDirection() { beatBackDir_ = 0; }
    engine::Armature* getBuffEffect(int kind) const;
    int getChaosWalk() const { return chaosWalk_; }
    float getChaosWalkLeft() const { return chaosWalkLeft_; }

    // Geometry in map coordinates.
    int getHeight() const;
    engine::Vec2 getPositionInMap() const;
    engine::Vec2 getPositionInScreen() const;
    engine::Rect getAniBoundingBoxInScreen() const;
    engine::Rect getAniBoundingBoxInMap() const;
    // Measured once per pose (see WidthCache); the check is inline, the searches ask it often.
    float getAniWidth() const {
        engine::Armature* a = getAni();
        if (!a) return 0.0f;
        const WidthCache& c = widthCache_;
        if (c.frame == engine::Director::getInstance()->getTotalFrames() &&
            c.playhead == a->getAnimation()->getCurrentFrame() && c.scaleX == a->getScaleX() &&
            c.scaleY == a->getScaleY())
            return c.width;
        return measureAniWidth(a);
    }
    engine::Rect getBodyRectInLibByBoneName(const std::string& name) const;
    engine::Rect getAttackRectInLibByBoneName(const std::string& name) const;
    engine::Rect getAttackRectInLib() const { return getAttackRectInLibByBoneName("boneWeapon"); }
    engine::Rect getAniBoneRectInMapByBoneName(const std::string& name) const;
    // -1: the smallest left edge of the body rectangles; else the largest right edge. The node x
    // without any body bone.
    int getBodyRectXBorderInLibInMap(int side) const;
    bool checkCollisionOnBodyXInLib(const engine::Rect& r) const;
    const std::map<std::string, engine::Bone*>& getBodyRectLib() const { return bodyLib_; }
    const std::map<std::string, engine::Bone*>& getAttackRectLib() const { return attackLib_; }

    engine::Node* getBloodBar() const;
    engine::Node* getBloodCacheBar() const { return cacheBar_; }
    engine::Node* getBloodBarFrame() const { return barFrame_; }

    void pause();
    void resume();

    // The unit leaves the battle: its buff ends, nobody targets it any more, it targets nobody,
    // its skills lose their master and it leaves the battle layer.
    void leaveBattle();

  protected:
    BattleObj() = default;
    void initArrow();
    void showBloodBars();
    engine::Rect boneRectInMap(engine::Bone* bone) const;
    void addRisingNumber(const std::string& text, const std::string& font, const engine::Vec2& at);

    float baseScale_ = 0;
    BattleGroupType side_ = eBattleGroupNone;
    BattleObjType objType_ = eBattleObjNone;
    engine::Sprite* barFrame_ = nullptr;
    engine::ProgressTimer* ourBar_ = nullptr;
    engine::ProgressTimer* enemyBar_ = nullptr;
    engine::ProgressTimer* cacheBar_ = nullptr;
    float maxHp_ = 0;
    float hp_ = 0;
    float startHp_ = 0;
    BattleObj* target_ = nullptr;
    std::vector<BattleObj*> targetedBy_;
    int siteKind_ = -1;
    int targetSiteKind_ = -1;
    float moveSpeed_ = 0;
    int viewRange_ = 0;
    int hobbyBig_ = -1;
    int hobbySmall_ = -1;
    float attackIntervalMax_ = -1.0f;
    int distanceBeforeWall_ = 0;
    float favouriteAdd_ = 1.0f;
    float landRate_ = 1.0f;
    float skyRate_ = 1.0f;
    float heroRate_ = 1.0f;
    float buildRate_ = 1.0f;
    BattleDirection direction_ = eBattleDirectionNone;
    SkillObj* skills_[4] = {nullptr, nullptr, nullptr, nullptr};
    PassiveSkillDetailsInfo* passive_ = nullptr;
    bool passiveUsed_ = false;
    std::map<std::string, engine::Bone*> bodyLib_;
    std::map<std::string, engine::Bone*> attackLib_;
    float attri_[eAttriTypeTotalNum] = {};
    int buffKind_ = eBuffNone;
    BuffStateDetail* buffDetail_ = nullptr;
    // Built by initBuffEffects and held here; each joins the object (at drawing order 2) the first
    // time its buff shows, so hidden effects cost the frame nothing.
    engine::RefPtr<engine::Armature> buffEffects_[eBuffKindTotalNum];
    void showBuffEffect(engine::Armature* effect, bool stopActions);
    float buffElapsed_ = 0;
    int chaosWalk_ = 0;
    float chaosWalkLeft_ = 0;
    int beatBackDir_ = 0;
    engine::Armature* sideMarker_ = nullptr;
    engine::Sprite* shadow_ = nullptr;

    // The drawn width, measured once per pose: the searches ask for it for every building and
    // every searcher of a frame.
    struct WidthCache {
        uint64_t frame = UINT64_MAX;
        float playhead = -1;
        float scaleX = 0, scaleY = 0;
        float width = 0;
    };
    mutable WidthCache widthCache_;
    float measureAniWidth(engine::Armature* a) const;

  public:
    // Cache hints for a loop over the units a few ahead, in stages (see FetchAhead.h): each stage
    // reads only what an earlier stage fetched for the unit. Hints only: they change nothing.
    void prefetchOwn() const;     // the unit's own fields
    void prefetchLinked() const;  // what they point at: state machine, skills, target
    void prefetchDeep() const;    // one step further: the current states

    uint64_t getUnitIndexSeq() const { return unitIndexSeq_; }
    // Something the target searches filter this unit on changed (its death, for one): its place
    // in the soldier index is stamped, so no search remembered from before trusts it.
    void touchUnitIndex();

    // A soldier search that found nobody, remembered for as long as it must come out the same: the
    // searcher keeps its search's terms and stays in [xLo, xHi], and nothing in the index's buckets
    // [bLo, bHi] changed after `stamp`.
    struct SoldierSearchMemo {
        bool valid = false;
        bool woundedOnly = false;
        int side = -1;
        int view = 0;
        int targetSiteKind = 0;
        int bLo = 0, bHi = -1;
        float xLo = 0, xHi = -1;
        uint64_t stamp = 0;
    };
    SoldierSearchMemo& soldierSearchMemo() { return searchMemo_; }

  protected:
    SoldierSearchMemo searchMemo_;

    // Place in the soldier index (side -1: not in it).
    friend class BattleUnitIndex;
    int unitIndexSide_ = -1;
    int unitIndexBucket_ = 0;
    uint64_t unitIndexSeq_ = 0;
};
