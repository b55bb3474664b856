/*
 * Runs one building of the home city: its looks, its build countdown, its production and the marks
 * shown over it. After init, update drives everything each frame in milliseconds: a countdown that
 * runs out goes to finishLevelStep, and producers gather time in localClock until there is
 * something to collect. A tap on the collect frame sends the request, and the collect effect ends
 * by showing the collected number. The status decides which of these parts run, while detail
 * supplies rates, costs and build times, so most methods check it for null first.
 */
#include "Logic/Home/Buildings/Building.h"

#include <fmt/format.h>

#include <algorithm>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Buildings/BuildingStateMachine.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/Levels.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Logic/Home/Managers/TiledMapManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHomeBuildProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Sprite.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/ScrollView.h"
#include "engine/SimpleAudio.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "platform/Analytics.h"

namespace {
constexpr float kBarLift = 15.0f;
constexpr int kScaffoldZ = 100;
constexpr int kArrowZ = 100;
// Orders the marker among the armature's children, not the building's.
constexpr int kMarkerZ = 200;
constexpr int kFullFrameZ = 100;

// The table holds seconds; callers multiply by 1000, since the clocks of this class run in
// milliseconds.
float constantSeconds(int id) {
    return static_cast<float>(TableConstant::getInstance()->getNumById(id));
}

std::string baseRectFrame(int areaSize) {
    return fmt::format("frame/BaseRect{}.png", areaSize);
}
}  // namespace

Building::Building() = default;

Building::~Building() {
    // onExit may have freed it already and left null, which delete accepts.
    delete detail;
    detail = nullptr;
}

// A total of zero or less gives 0 instead of a division by zero. The result is not clamped, so a
// part larger than the total gives more than 1.
float Building::ratio(float part, float total) {
    return total > 0 ? part / total : 0.0f;
}

float Building::aniHeight() const {
    return getAni() ? getAni()->boundingBox().size.height : 0.0f;
}

// Fails on a null row, a level without an animation name or an armature that does not load. The
// extra parts (bar, effects, arrow) are optional: one that cannot be made is skipped, and later
// code checks for it.
bool Building::init(sHomeBuildItemInfo* itemRow, int startLevel) {
    if (!itemRow) return false;
    // Level 0, a building not yet built, borrows the look of level 1: index 0 asks atLevel for 1.
    // The level field itself still becomes 0.
    const int index = startLevel < 1 ? 0 : startLevel - 1;
    const std::string aniName = sHomeBuildItemInfo::atLevel(itemRow->resAniNames, index + 1);
    if (aniName.empty()) return false;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(aniName + ".plist");
    if (!GameObj::init(aniName) || !getAni()) {
        gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- armature {} did not load", aniName);
        return false;
    }
    row = itemRow;
    // Remembered so that playAniLevelUp can tell whether a new level needs another armature.
    createdAniName = aniName;
    level = startLevel;
    detail = new BuildingDetail(this);
    // The first production check comes only after one full interval.
    checkCountdown = constantSeconds(0) * 1000;

    baseRect = engine::Sprite::createWithSpriteFrameName(baseRectFrame(row->areaSize));
    // Measured in tiles, unlike the pixel size of baseRect; getDoorPositionIndex adds half of it
    // to a tile index.
    footprint = engine::Size(static_cast<float>(row->areaSize), static_cast<float>(row->areaSize));

    stateMachine = new BuildingStateMachine(this, eStateBuildingIdle);

    const float height = aniHeight();
    engine::Slider* bar = engine::Slider::create("bar/bar_033.png", "bar/bar_032.png", "bar/null.png");
    if (bar) {
        bar->setVisible(false);
        bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        bar->setPosition(engine::Vec2(0, height * 0.5f + kBarLift));
        // The range of 0 to 1 matches what ratio gives in updateRemainTime.
        bar->setMinimumValue(0);
        bar->setMaximumValue(1);
        bar->setValue(0);
        addChild(bar, getAni()->getZOrder() + 1);
        progressBar = bar;
        engine::LabelTTF* label = engine::LabelTTF::create("00:00:00", "LiHei Pro.ttf", 30);
        label->setScale(0.7f);
        label->setColor(engine::Color3B(255, 255, 255));
        label->setPosition(engine::Vec2(bar->getContentSize().width / 2, bar->getContentSize().height / 2));
        bar->addChild(label);
        timeLabel = label;
        // Needs progressBar to be set already, as the badge is attached to the bar and nothing
        // happens without one.
        setSpriteclock(false, 0);
    }

    ResHelper::getInstance()->loadAniResByName("BuildingLeveUpEffect");
    if (engine::Armature* effect = engine::Armature::create("BuildingLeveUpEffect")) {
        effect->setVisible(false);
        // Four tiles give the effect its natural size, two tiles half of it.
        effect->setScale(static_cast<float>(row->areaSize) * 0.25f);
        effect->setPosition(engine::Vec2(0, 0));
        // The callback hides the effect again when its movement completes, so playAniLevelUp only
        // has to show and play it.
        effect->getAnimation()->setMovementEventCallFunc(
            this, engine::movement_event_fn(&Building::aniLevelUpCallFunc));
        addChild(effect, 1);
        levelUpEffect = effect;
    }

    ResHelper::getInstance()->loadAniResByName("create");
    if (engine::Armature* create = engine::Armature::create("create")) {
        create->setVisible(false);
        create->setPosition(engine::Vec2(0, 0));
        create->setAnchorPoint(engine::Vec2(0.5f, 0.3f));
        // Started here while still hidden; setProccessBarVisible later changes just the
        // visibility.
        create->getAnimation()->playWithIndex(0, -1, -1, 1);
        addChild(create, kScaffoldZ);
        scaffold = create;
    }

    if (engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("icon/icon_051.png")) {
        arrow->setAnchorPoint(engine::Vec2(0.5f, 0));
        arrow->setPosition(engine::Vec2(getAni()->boundingBox().size.width * 0.5f - 12, 0));
        // An endless pulse between 1.05 and 0.95 of the size, half a second each way. It runs
        // while hidden too, and updateBuildStatus decides when the arrow is seen.
        arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::ScaleTo::create(0.5f, 1.05f), engine::ScaleTo::create(0.5f, 0.95f))));
        arrow->setVisible(false);
        addChild(arrow, kArrowZ);
        upgradeArrow = arrow;
    }
    return true;
}

// Stores the number alone. The armature changes in playAniLevelUp, which must therefore run after
// this.
void Building::setLevel(int value) {
    level = value;
}

void Building::setCosts(int gold, int crystal, int magic, int rune) {
    costs[0] = gold;
    costs[1] = crystal;
    costs[2] = magic;
    costs[3] = rune;
}

// The status is stored in any case; the state machine follows only when asked to and when the
// value lies between normal and application. Passing false changes what the building counts as
// without disturbing its current state.
void Building::setBuildingStatus(BuildingStatus value, bool switchMachine) {
    status = value;
    if (!switchMachine || !stateMachine || value < eBuildingStatus_normal ||
        value > eBuildingStatus_application)
        return;
    switch (value) {
        case eBuildingStatus_update:
            stateMachine->setCurStateById(eStateBuildingUpdate);
            break;
        case eBuildingStatus_output:
            stateMachine->setCurStateById(eStateBuildingOutput);
            break;
        // A building under creation keeps the state it is in; values without a case of their own
        // go to idle.
        case eBuildingStatus_create:
            break;
        default:
            stateMachine->setCurStateById(eStateBuildingIdle);
            break;
    }
}

void Building::setProccessBarVisible(bool visible) {
    if (engine::Slider* bar = progressBar.get()) bar->setVisible(visible);
    if (engine::Sprite* badge = clockBadge.get()) badge->setVisible(visible);
    if (engine::Armature* s = scaffold.get()) {
        // The scaffold follows the flag during an update, but in normal status it is hidden even
        // when the flag is true. Any other status leaves it as it was, so set the status before
        // calling this.
        if (status == eBuildingStatus_update) s->setVisible(visible);
        if (status == eBuildingStatus_normal) s->setVisible(false);
    }
}

void Building::setBuildNotOpenStatusIcon() {
    if (!getAni()) return;
    if (status == eBuildingStatus_lock) {
        // Hidden rather than removed; the next call for an unlocked building takes it away and
        // makes a new one.
        if (engine::Sprite* marker = notBuiltMarker.get()) marker->setVisible(false);
        getAni()->getAnimation()->play("Lock");
        return;
    }
    getAni()->getAnimation()->play("Unlock");
    // One marker at a time: a cancelled build or a new unlock replaces the one hidden before.
    if (engine::Sprite* old = notBuiltMarker.get()) old->removeFromParentAndCleanup(true);
    notBuiltMarker = nullptr;
    engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName("icon/icon_060.png");
    if (!marker) return;
    marker->setPosition(engine::Vec2(0, aniHeight() * 0.4f));
    // Up 10 in three seconds and down 10 in three more: the moves are relative and cancel out, so
    // the marker does not drift.
    marker->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::EaseSineIn::create(engine::MoveBy::create(3.0f, engine::Vec2(0, 10))),
        engine::EaseSineInOut::create(engine::MoveBy::create(3.0f, engine::Vec2(0, -10))))));
    // As a child of the armature it leaves together with it when playAniLevelUp swaps the look.
    getAni()->addChild(marker, kMarkerZ);
    notBuiltMarker = marker;
}

// Puts a new badge on the progress bar: the soldier's head icon at its current level inside a
// frame, or the plain icon. The old badge goes first, so if the soldier has no table row or the
// frame cannot be made, the bar is left without one.
void Building::setSpriteclock(bool withSoldier, int soldierType) {
    engine::Slider* bar = progressBar.get();
    if (!bar) return;
    if (engine::Sprite* old = clockBadge.get()) old->removeFromParentAndCleanup(true);
    clockBadge = nullptr;
    engine::Sprite* badge = nullptr;
    if (withSoldier) {
        SoldiersManager* soldiers = SoldiersManager::getInstance();
        const int soldierLevel = soldiers->getSoldierCurLevel(soldierType);
        SoldiersInstituteInfo* info = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(soldierType);
        if (!info) {
            gLogf(eLogJson, "no has this soldier data");
            return;
        }
        badge = engine::Sprite::createWithSpriteFrameName("frame/frame_103.png");
        if (!badge) return;
        // An empty icon name, or an icon that cannot be made, still leaves the bare frame as the
        // badge.
        const std::string& iconName = SoldiersInstituteInfo::atLevel(info->picHeadIconNames, soldierLevel);
        if (engine::Sprite* icon =
                iconName.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(iconName)) {
            icon->setScale(0.5f);
            icon->setPosition(
                engine::Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
            badge->addChild(icon);
        }
    } else {
        badge = engine::Sprite::createWithSpriteFrameName("icon/icon_021.png");
        if (!badge) return;
        badge->setScale(0.7f);
    }
    // In the bar's own coordinates: 25 left of its left edge and 5 above its middle.
    badge->setPosition(engine::Vec2(-25, bar->getContentSize().height * 0.5f + 5));
    // setProccessBarVisible sets the badge only when it is called, so a badge made while the bar
    // is showing has to copy the bar's visibility here.
    badge->setVisible(bar->isVisible());
    bar->addChild(badge);
    clockBadge = badge;
}

// Gives the ground rectangle relative to the map's origin but still scaled by the zoom, so a
// caller that wants map coordinates must divide by the zoom, as getPositionIndex does.
engine::Rect Building::getBaseRect() const {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    const engine::Size mapPixels = TiledMapManager::getInstance()->getMapPixelSize();
    // Without a map view the map is taken as centred and unzoomed: 960 visible over a map 2000
    // wide gives an origin of -520.
    engine::Vec2 origin((visible.width - mapPixels.width) / 2, (visible.height - mapPixels.height) / 2);
    float zoom = 1.0f;
    if (engine::ScrollView* view = BuildingsManager::getInstance()->getMapView()) {
        origin = view->getContentOffset();
        zoom = view->getZoomScale();
    }
    engine::Size size;
    if (engine::Sprite* sprite = baseRect.get()) size = sprite->boundingBox().size;
    size = engine::Size(size.width * zoom, size.height * zoom);
    const engine::Vec2 p = convertToWorldSpace(getAni() ? getAni()->getPosition() : engine::Vec2());
    // Centred on the armature and drawn in by 1 on each side: a base 100 wide at zoom 1.5 becomes
    // 150, and the rectangle is 148 wide.
    return engine::Rect(p.x - size.width / 2 - origin.x + 1, p.y - size.height / 2 - origin.y + 1,
                        size.width - 2, size.height - 2);
}

// Finds the tile under the rectangle's origin corner. The inset of getBaseRect puts that point
// just inside the building's own tile rather than on its border.
engine::Vec2 Building::getPositionIndex() const {
    float zoom = 1.0f;
    if (engine::ScrollView* view = BuildingsManager::getInstance()->getMapView()) zoom = view->getZoomScale();
    // Guards the divisions below against a zoom of zero.
    if (zoom <= 0) zoom = 1.0f;
    const engine::Rect rect = getBaseRect();
    return TiledMapManager::getInstance()->convertCoordGLToTile(
        engine::Vec2(rect.origin.x / zoom, rect.origin.y / zoom));
}

engine::Vec2 Building::getDoorPositionIndex() const {
    const engine::Vec2 index = getPositionIndex();
    // The cast drops the half tile: a footprint 3 wide puts the door one column in, one 4 wide two
    // columns. The row stays that of getPositionIndex.
    return engine::Vec2(index.x + static_cast<int>(footprint.width * 0.5f), index.y);
}

// Prepares the collect effect for the three producer kinds; other kinds get none, and
// showCollectEffect then does nothing for them. It must run before the first collection is to be
// shown.
void Building::initCollectedResParticle() {
    const char* name = nullptr;
    switch (kind) {
        case eBuildingGold:
            name = "GoldCollect";
            break;
        case eBuildingWaterCrystal:
            name = "WaterCrystalCollect";
            break;
        case eBuildingMagicCrystal:
            name = "MagicCrystalCollect";
            break;
        default:
            return;
    }
    ResHelper::getInstance()->loadAniResByName(name);
    engine::Armature* effect = engine::Armature::create(name);
    if (!effect) return;
    effect->setPosition(engine::Vec2(0, 0));
    effect->setVisible(false);
    effect->getAnimation()->setMovementEventCallFunc(
        this, engine::movement_event_fn(&Building::aniCollectionCallFunc));
    effect->getAnimation()->playWithIndex(0, -1, -1, 0);
    addChild(effect, kCollectEffectZ);
    collectEffect = effect;
}

// Starts the visible part of a collection. When the movement completes, aniCollectionCallFunc
// hides the effect and raises the number from lastCollected, so that field has to be set before
// the movement ends.
void Building::showCollectEffect() {
    engine::Armature* effect = collectEffect.get();
    if (!effect) return;
    effect->setVisible(true);
    effect->getAnimation()->play("Default", -1, -1, 0);
    engine::SimpleAudio::getInstance()->playEffect("collectRes.mp3");
}

void Building::aniLevelUpCallFunc(engine::Armature* effect, engine::MovementEventType type,
                                  const std::string&) {
    if (type == engine::MovementEventType::COMPLETE && effect) effect->setVisible(false);
}

void Building::aniCollectionCallFunc(engine::Armature* effect, engine::MovementEventType type,
                                     const std::string&) {
    if (type != engine::MovementEventType::COMPLETE || !effect) return;
    effect->setVisible(false);
    // The effect also plays, hidden, when the producer is made: nothing collected, no number.
    if (lastCollected > 0) playAddResNumAction(lastCollected);
}

void Building::CollectResource(engine::Ref*, widgetTouchType type) {
    // Acts on the press itself, so the later events of the same touch do not send the request
    // again.
    if (type != eWidgetTouchBegan) return;
    // With a full store the tap is dropped and the status stays, leaving the goods waiting.
    if (BuildingsManager::isProducerStoreFull(this)) return;
    BuildingsManager::getInstance()->requests()->cmdCollectResource(id);
    setBuildingStatus(eBuildingStatus_normal, true);
}

void Building::playAddResNumAction(int amount) {
    engine::LabelBMFont* label = engine::LabelBMFont::create(fmt::format("{}", amount), "add_blood_font.fnt");
    if (!label) return;
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setPosition(engine::Vec2(0, getBaseRect().size.height));
    label->setScale(0.5f);
    addChild(label, kRisingNumberZ);
    // The action holds the building weakly, so it neither keeps it alive nor calls into one that
    // is gone.
    engine::WeakRef<Building> self(this);
    // Swells to 2.5 in 0.2 seconds, settles to 1 in 0.1, holds for 0.5, then rises 200 while
    // fading. The spawn lasts as long as its longer part, the fade of 1 second, so the label lives
    // about 1.8 seconds.
    label->runAction(engine::Sequence::create(
        engine::EaseExponentialIn::create(engine::ScaleTo::create(0.2f, 2.5f)),
        engine::ScaleTo::create(0.1f, 1.0f), engine::DelayTime::create(0.5f),
        engine::Spawn::create(
            engine::EaseExponentialOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0, 200))),
            engine::EaseExponentialOut::create(engine::FadeOut::create(1.0f))),
        engine::CallFuncN::create([self](engine::Node* node) {
            if (Building* b = self.get()) b->showAddResNumOver(node);
        })));
}

void Building::showAddResNumOver(engine::Node* label) {
    if (label) label->removeFromParentAndCleanup(true);
    // Back to zero, so that a later run of the effect without a new collection shows no number.
    lastCollected = 0;
}

// Plays the level-up effect and then swaps the armature for that of the current level, so the
// level must already be raised. The effect plays even when the look stays the same.
void Building::playAniLevelUp() {
    if (engine::Armature* effect = levelUpEffect.get()) {
        effect->setVisible(true);
        effect->getAnimation()->play("Default", -1, -1, 0);
    }
    if (!row) return;
    const std::string name = sHomeBuildItemInfo::atLevel(row->resAniNames, level);
    // The same look as the one init loaded needs no swap, except at level 1: there the armature
    // that was showing the unbuilt building is replaced even under the same name, and the marker
    // on it goes too.
    if (name.empty() || (name == createdAniName && level != 1)) return;
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(name + ".plist");
    ResHelper::getInstance()->loadAniResByName(name);
    // Made before the old armature is removed, so a failed load still leaves the building with a
    // look.
    engine::Armature* fresh = engine::Armature::create(name);
    if (!fresh) {
        gLogf(eLogBuilding, "FAILED @ [eLogBuilding] --- armature {} did not load, keeping the old one",
              name);
        return;
    }
    if (getAni()) getAni()->removeFromParentAndCleanup(true);
    fresh->setVisible(true);
    addChild(fresh, 1);
    setAni(fresh);
}

// Milliseconds needed for one unit: with a constant of 3600 seconds and a value of 600 it is 6000.
// The result is 0 without detail or with a value of zero or less, and callers must not divide by
// it.
int Building::PerProductNeedTime() const {
    if (!detail || detail->value <= 0) return 0;
    return static_cast<int>(constantSeconds(1) * 1000 / static_cast<float>(detail->value));
}

// Returns the amount waiting to be collected, not a rate: what remained plus what localClock has
// produced since, up to the cap.
int Building::CalculateResProductPerHour() const {
    if (!detail) return 0;
    const int perUnit = PerProductNeedTime();
    // Whole units count: at 6000 ms each, a clock of 60500 gives 10, and with 5 remaining 15 are
    // held.
    const int produced = perUnit > 0 ? static_cast<int>(localClock / static_cast<float>(perUnit)) : 0;
    const int held = detail->remain + std::max(produced, 0);
    // The cap is the rate times the cache time: 600 times 8 holds at most 4800.
    const float cap = static_cast<float>(detail->value) * detail->cacheTime;
    return static_cast<float>(held) > cap ? static_cast<int>(cap) : held;
}

// Chooses between normal and output from the outputTime in detail, not from localClock, and
// switches the state machine with it. Buildings that do not produce, or are in another status, are
// left alone.
void Building::checkCurBuildingOutputSate() {
    if (!isProducerType(kind) || status != eBuildingStatus_normal || !detail) return;
    const float unit = constantSeconds(1) * 1000;
    // The cast drops fractions: a value of 600 over 3000 ms of a 3600000 ms period is 0.5, so
    // nothing is ready yet; 6000 ms gives 1 and the output status.
    const int produced = unit > 0 ? static_cast<int>(static_cast<float>(detail->value) *
                                                     static_cast<float>(detail->outputTime) / unit)
                                  : 0;
    setBuildingStatus(produced > 0 ? eBuildingStatus_output : eBuildingStatus_normal, true);
}

// Shows or hides the bubble over a producer. The three sprites are made at the first showing and
// kept; later calls change only their visibility.
void Building::setCollectVisible(bool visible) {
    const int resource = producerResource(kind);
    if (!visible) {
        if (engine::Sprite* icon = resourceIcon.get()) icon->setVisible(false);
        if (::Sprite* frame = collectFrame.get()) frame->setVisible(false);
        if (engine::Sprite* frame = fullFrame.get()) frame->setVisible(false);
        return;
    }
    // Comes after the hiding branch and guards the icon array below, since a kind without a
    // resource has a negative index.
    if (resource < 0) return;
    if (!collectFrame.get()) {
        float x = 0;
        // The bubble sits at this share of the armature's height, chosen by kind and level. With a
        // height of 200, a gold building of level 11 has it at 150 and one of level 10 at 170.
        float f = 0.85f;
        if (kind == eBuildingWaterCrystal && level >= 6 && level <= 10) f = 0.7f;
        if (kind == eBuildingWaterCrystal && level > 10) f = 0.75f;
        if (kind == eBuildingGold && level > 10) f = 0.75f;
        if (kind == eBuildingMagicCrystal && level > 2) {
            x = -27;
            f = 0.8f;
        }
        const float h = aniHeight();
        ::Sprite* frame = ::Sprite::createSpriteWithFrameName("frame/frame_105.png");
        engine::Sprite* full = engine::Sprite::createWithSpriteFrameName("frame/frame_104.png");
        static const char* const icons[] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png"};
        engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(icons[resource]);
        // All three or none: nothing has been attached or stored yet, so the next call tries
        // again, and the unchecked uses at the end can rely on all three.
        if (!frame || !full || !icon) return;
        frame->setPosition(engine::Vec2(x, h * f));
        // Only this frame listens for touches; the full frame has no listener.
        frame->addTouchEventListener(this, &Building::CollectResource);
        addChild(frame, getZOrder() + kBubbleZOffset);
        full->setPosition(engine::Vec2(x, h * f));
        full->setVisible(false);
        addChild(full, kFullFrameZ);
        icon->setPosition(engine::Vec2(x, h * f + 3));
        addChild(icon, getZOrder() + 2);
        collectFrame = frame;
        fullFrame = full;
        resourceIcon = icon;
    }
    FinancesManager* finances = FinancesManager::getInstance();
    // The comparison is strict: 900 in store plus 100 waiting against a maximum of 1000 already
    // counts as no room and shows the full frame.
    const bool room =
        finances->getResouceNum(resource) + CalculateResProductPerHour() < finances->getResouceMax(resource);
    resourceIcon->setVisible(true);
    collectFrame->setVisible(room);
    fullFrame->setVisible(!room);
}

void Building::update(float dt) {
    GameObj::update(dt);
    const float ms = dt * 1000;
    // Comes first, so a building that finishes in this frame already has normal status when
    // production and the arrow are worked out.
    updateRemainTime(ms);
    updateCollectRes(ms);
    updateBuildStatus(ms);
}

void Building::updateRemainTime(float ms) {
    // Exactly 0 means that no countdown is running; without this test finishLevelStep would run
    // again and again.
    if (remainTime == 0 || status != eBuildingStatus_update) return;
    remainTime -= ms;
    if (remainTime > 0) {
        if (engine::LabelTTF* label = timeLabel.get()) label->setString(gTimeToStr(remainTime));
        // The first build takes its total from buildTime, later levels from detail. The bar shows
        // the time left and so runs down: 30000 of 120000 ms is 0.25.
        const float total = level == 0 ? static_cast<float>(buildTime) : (detail ? detail->buildTime : 0.0f);
        if (engine::Slider* bar = progressBar.get()) bar->setValue(ratio(remainTime, total));
        return;
    }
    finishLevelStep();
}

// Completes a build or upgrade on the client: raises the level, frees the worker, refreshes the
// looks, then tells the managers and the server requests, and last the event listeners. The order
// matters, because the later steps read the new level and status.
void Building::finishLevelStep() {
    BuildingsManager* manager = BuildingsManager::getInstance();
    FinancesManager* finances = FinancesManager::getInstance();
    // Asked before the level is raised, or this building itself could count as the storage that
    // already had the level.
    const bool storageHadLevel = manager->IsHasBuildStorageAtNeedLev();
    setLevel(nextLevel(level));
    // Gives back the worker; updateBuildStatus needs at least one free worker to show the arrow.
    finances->setResouceNum(eFinancesWorker, finances->getResouceNum(eFinancesWorker) + 1);
    if (kind == eBuildingStorage && level == TableConstant::getInstance()->getNumById(111) &&
        !storageHadLevel)
        BuildingsManager::hudMagicResShow(true);
    if (kind == eBuildingBarracks) BuildingsManager::hudSetNemSoliderInfoOrBuilding(-1);
    remainTime = 0;
    // The currently selected building gets the new status but keeps its machine's state.
    setBuildingStatus(eBuildingStatus_normal, manager->getCurBuilding() != this);
    playAniLevelUp();
    // Needs the normal status set above: that is what hides the scaffold, which would otherwise
    // stay.
    setProccessBarVisible(false);
    // Kept alive across the calls below: a dialog or tutorial reacting to them may touch the map.
    engine::RefPtr<Building> keep(this);
    // Level 1 means it has just been built, so it is registered with the soldiers manager here and
    // not again at later upgrades. The casts give null if the object is not of the matching class.
    if (level == 1) {
        if (kind == eBuildingBarracks)
            SoldiersManager::getInstance()->insertBarracksBuilding(id, dynamic_cast<BarracksQueue*>(this));
        if (kind == eBuildingSoldiersInstitute)
            SoldiersManager::getInstance()->insertSoldiersInstituteBuilding(
                id, dynamic_cast<InstituteResearch*>(this));
    }
    HomeCityRequests* requests = manager->requests();
    requests->ackBuildingDetailById(id);
    if (kind == eBuildingMainCamp) {
        requests->cmdGetSelfFightConfiguration();
        const int mainLevel = level;
        requests->cmdGetMainBuildingDetail(mainLevel);
        // Asks for the next level's data too, capped at the main camp's maximum level.
        requests->cmdGetMainBuildingDetail(
            std::min(nextLevel(mainLevel), manager->getMaxLevel(eBuildingMainCamp)));
        UserManager* user = UserManager::getInstance();
        auto& notes = user->getNewBuildOrSoldierInfo();
        // Without a HUD the notes are kept instead of being cleared unseen.
        if (!notes.empty() && BuildingsManager::hasHud()) {
            for (std::size_t i = 0; i < notes.size(); ++i)
                BuildingsManager::hudSetNemSoliderInfoOrBuilding(0);
            notes.clear();
        }
        // Runs after setLevel, as the camp's new level is what may unlock buildings.
        manager->updateBuildingsUnlockStatus();
        HerosManager::getInstance()->updateHeroStatus();
    } else if (kind == eBuildingWeaponsFactory) {
        EquipManager::getInstance()->updateStatus();
    }
    EventManager* events = EventManager::getInstance();
    const int step = UserManager::getInstance()->getGuideStep();
    // In these guide steps the events go out one by one in the listed order; the repeated ones are
    // separate signals and must not be merged.
    if (step >= 2 && step <= 4) {
        for (EVENT_TYPE e : {EVENT_TYPE_PRESS_GUIDE, EVENT_TYPE_PRESS_OBJECT, EVENT_TYPE_DIALOG_SHOW,
                             EVENT_TYPE_PRESS_OBJECT, EVENT_TYPE_DIALOG_SHOW, EVENT_TYPE_PRESS_OBJECT})
            events->onEvent(e);
    }
    // Sent last and for every finished building, so listeners find the level, status and looks
    // already updated.
    events->onEvent(EVENT_TYPE_BUILD_UPDATE_COMPLETE);
}

void Building::updateCollectRes(float ms) {
    if (!isProducerType(kind)) return;
    if (status == eBuildingStatus_create || status == eBuildingStatus_update) return;
    // Production time gathers in these two statuses alone; in others, such as locked, the check
    // timer still runs but the clock stands.
    if (status == eBuildingStatus_normal || status == eBuildingStatus_output) localClock += ms;
    checkCountdown -= ms;
    // The small tolerance lets a remainder left by float subtraction count as zero.
    if (checkCountdown > 0.000001f) return;
    checkCountdown = constantSeconds(0) * 1000;
    // Marks the building as having output without switching its state machine.
    if (CalculateResProductPerHour() > 0) setBuildingStatus(eBuildingStatus_output, false);
}

// Decides in each frame whether the upgrade arrow shows: a free worker, enough of all three
// resources, the main camp level required and a level below the kind's maximum. The hero house
// never shows it, nor does a building that is locked, being created or updating.
void Building::updateBuildStatus(float) {
    engine::Sprite* arrow = upgradeArrow.get();
    if (!arrow || !detail) return;
    FinancesManager* f = FinancesManager::getInstance();
    BuildingsManager* manager = BuildingsManager::getInstance();
    const bool show = f->getResouceNum(eFinancesWorker) > 0 && kind != eBuildingHeroHouse &&
                      (status == eBuildingStatus_normal || status == eBuildingStatus_output) &&
                      f->getResouceNum(eFinancesGold) >= detail->nextGold &&
                      f->getResouceNum(eFinancesCrystal) >= detail->nextCrystal &&
                      f->getResouceNum(eFinancesMagicCrystal) >= detail->nextMagic &&
                      manager->getMainCampLevel() >= detail->nextOpenLevel &&
                      level < manager->getMaxLevel(kind);
    arrow->setVisible(show);
}

void Building::onExit() {
    // Frees the data as soon as the building leaves the scene. The null set here makes the later
    // checks of detail give 0 or do nothing, and init is the one place in this code that creates
    // it again.
    delete detail;
    detail = nullptr;
    GameObj::onExit();
}
