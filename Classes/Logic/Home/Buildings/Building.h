#pragma once
// One structure of the player's home base: a game object drawn by its kind's armature on the home
// tiled map, with the server's id, kind, level and status, the build or upgrade timer, the
// production of the three resource producers and the small overlays that go with them. Created
// and owned by BuildingsManager; the building state machine shows its look for the status.

#include <string>

#include "Logic/Base/GameObj.h"
#include "Logic/Home/Buildings/BuildingDetail.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Views/Supports/Widget.h"
#include "engine/Geometry.h"
#include "engine/Ref.h"

struct sHomeBuildItemInfo;
class Sprite;
namespace engine {
class LabelTTF;
class Slider;
class Sprite;
}  // namespace engine

class Building : public GameObj {
  public:
    static constexpr int kBubbleZOffset = 1;
    static constexpr int kCollectEffectZ = 3000;
    static constexpr int kRisingNumberZ = 999999999;

    // Constructs, runs init(row, level) and autoreleases; null when init fails.
    template <class T = Building>
    static T* create(sHomeBuildItemInfo* row, int level) {
        T* b = new T();
        if (!b->init(row, level)) {
            delete b;
            return nullptr;
        }
        b->autorelease();
        return b;
    }

    Building();
    ~Building() override;

    using GameObj::init;
    // Armature of the level (level 1's when below 1), footprint marker, state machine, overlays.
    // False when the row is missing or the armature does not load.
    virtual bool init(sHomeBuildItemInfo* row, int level);
    virtual void setLevel(int level);

    GameObjType getGameObjType() override { return eGameObjBuilding; }
    long long getId() const { return id; }
    void setId(long long value) { id = value; }
    BuildingType getBuildingType() const { return kind; }
    void setBuildingType(BuildingType value) { kind = value; }
    int getLevel() const { return level; }
    float getRemainTime() const { return remainTime; }
    void setRemainTime(float ms) { remainTime = ms; }
    BuildingStatus getBuildingStatus() const { return status; }
    bool getBuildingStatusHasUnLock() const { return status != eBuildingStatus_lock; }
    sHomeBuildItemInfo* getRow() const { return row; }
    const std::string& getCreatedAniName() const { return createdAniName; }
    BuildingDetail* getDetail() const { return detail; }

    int getOpenLevel() const { return openLevel; }
    void setOpenLevel(int value) { openLevel = value; }
    // gold, crystal, magic crystal, rune of the next build step.
    void setCosts(int gold, int crystal, int magic, int rune);
    int getCost(int index) const { return index >= 0 && index < 4 ? costs[index] : 0; }
    long long getBuildTime() const { return buildTime; }
    void setBuildTime(long long ms) { buildTime = ms; }
    int getLastCollectedAmount() const { return lastCollected; }
    void setLastCollectedAmount(int n) { lastCollected = n; }
    float getLocalProductionClock() const { return localClock; }
    void setLocalProductionClock(float ms) { localClock = ms; }
    float getCheckCountdown() const { return checkCountdown; }
    void setCheckCountdown(float ms) { checkCountdown = ms; }

    // Stores the status; with switchMachine: 2 -> Update, 5 -> Output, 1 nothing, others -> Idle.
    void setBuildingStatus(BuildingStatus value, bool switchMachine);

    void setProccessBarVisible(bool visible);
    // Status 3: "Lock" without the not-built marker; otherwise "Unlock" with a new bobbing marker.
    void setBuildNotOpenStatusIcon();
    void setSpriteclock(bool withSoldier, int soldierType);

    // The footprint in map-content coordinates at the current zoom; every hit test uses it.
    engine::Rect getBaseRect() const;
    engine::Vec2 getPositionIndex() const;
    engine::Vec2 getDoorPositionIndex() const;

    // The footprint marker; a child of the tiled-map node once the manager placed it.
    engine::Sprite* getBaseRectSprite() const { return baseRect.get(); }
    const engine::Size& getFootprint() const { return footprint; }

    // Producers: the collect effect of the kind.
    void initCollectedResParticle();
    // The collect reply: shows the effect and plays the collect sound.
    void showCollectEffect();
    void CollectResource(engine::Ref* sender, widgetTouchType type);
    void playAddResNumAction(int amount);
    void showAddResNumOver(engine::Node* label);
    void playAniLevelUp();
    // A build or upgrade step is done (timer run out or sped up): level + 1, a worker back, the
    // level-up look, the new detail asked for, the main camp's follow-ups and the events.
    void finishLevelStep();

    // Producers.
    int PerProductNeedTime() const;
    int CalculateResProductPerHour() const;
    void checkCurBuildingOutputSate();
    void setCollectVisible(bool visible);

    void update(float dt) override;
    void onExit() override;

    // Overlays (null once gone), for the screens and tests.
    engine::Slider* getProgressBar() const { return progressBar.get(); }
    engine::LabelTTF* getTimeLabel() const { return timeLabel.get(); }
    engine::Sprite* getClockBadge() const { return clockBadge.get(); }
    engine::Sprite* getUpgradeArrow() const { return upgradeArrow.get(); }
    engine::Armature* getLevelUpEffect() const { return levelUpEffect.get(); }
    engine::Armature* getScaffold() const { return scaffold.get(); }
    engine::Armature* getCollectEffect() const { return collectEffect.get(); }
    engine::Sprite* getNotBuiltMarker() const { return notBuiltMarker.get(); }
    ::Sprite* getCollectFrame() const { return collectFrame.get(); }
    engine::Sprite* getFullFrame() const { return fullFrame.get(); }
    engine::Sprite* getResourceIcon() const { return resourceIcon.get(); }

  protected:
    void updateRemainTime(float ms);
    void updateCollectRes(float ms);
    void updateBuildStatus(float ms);
    // Bar value for remaining / total, guarded against a total of 0.
    static float ratio(float part, float total);
    // Armature bounding-box height, used for overlay placement.
    float aniHeight() const;

    void aniLevelUpCallFunc(engine::Armature* armature, engine::MovementEventType type,
                            const std::string& id);
    void aniCollectionCallFunc(engine::Armature* armature, engine::MovementEventType type,
                               const std::string& id);

    engine::Size footprint;
    engine::RefPtr<engine::Sprite> baseRect;
    int level = 0;
    BuildingType kind = eBuildingNew;
    float remainTime = 0;
    engine::WeakRef<engine::Slider> progressBar;
    engine::WeakRef<engine::LabelTTF> timeLabel;
    engine::WeakRef<engine::Sprite> clockBadge;
    engine::WeakRef<engine::Sprite> upgradeArrow;
    sHomeBuildItemInfo* row = nullptr;
    engine::WeakRef<engine::Armature> levelUpEffect;
    engine::WeakRef<engine::Armature> scaffold;
    std::string createdAniName;
    BuildingStatus status = eBuildingStatus_unknown;
    float checkCountdown = 0;
    float localClock = 0;
    engine::WeakRef<engine::Armature> collectEffect;
    engine::WeakRef<engine::Sprite> notBuiltMarker;
    BuildingDetail* detail = nullptr;
    long long id = -1;
    int lastCollected = 0;
    int openLevel = 0;
    int costs[4] = {0, 0, 0, 0};
    long long buildTime = 0;

    engine::WeakRef<::Sprite> collectFrame;
    engine::WeakRef<engine::Sprite> fullFrame;
    engine::WeakRef<engine::Sprite> resourceIcon;
};
