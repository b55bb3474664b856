/*
 * Adds the behaviour of the buildings that run a queue or a cool-down and shows it on the timer
 * label, bar and clock badge inherited from Building. Each update runs Building::update first. In
 * the barracks and the institute, time left then starts the working status, and running out
 * returns it to normal and hides the bar; the legion camp gets its status from setCDTime and
 * counts down itself. These changes pass false to setBuildingStatus, so they do not switch the
 * state machine.
 */
#include "Logic/Home/Buildings/BuildingKinds.h"

#include <algorithm>

#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableConstant.h"
#include "Utils/GlobalHelpers.h"
#include "engine/LabelTTF.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

namespace {
void showTimer(Building* b, float labelMs, float barValue) {
    if (engine::LabelTTF* label = b->getTimeLabel()) label->setString(gTimeToStr(labelMs));
    if (engine::Slider* bar = b->getProgressBar()) bar->setValue(barValue);
}
void hideBar(Building* b) {
    if (engine::Slider* bar = b->getProgressBar()) bar->setVisible(false);
}
void showBar(Building* b) {
    if (engine::Slider* bar = b->getProgressBar()) bar->setVisible(true);
}
// A total of 0, as for an empty queue or a missing table row, gives an empty bar instead of a
// division by zero; 15000 of 60000 gives 0.25.
float safeRatio(float part, float total) {
    return total > 0 ? part / total : 0.0f;
}
}  // namespace

void MainCampBuilding::setLevel(int value) {
    Building::setLevel(value);
    UserManager* user = UserManager::getInstance();
    if (user->isOuterNet() && user->getTalkgameAccount()) user->getTalkgameAccount()->setLevel(value);
}

bool BarracksBuilding::init(sHomeBuildItemInfo* itemRow, int startLevel) {
    if (!Building::init(itemRow, startLevel)) return false;
    // Half the armature's height plus 15, so a height of 100 puts both markers at y 65. They can
    // share the spot because update shows at most one of them.
    const float y = aniHeight() * 0.5f + 15;
    for (auto [frame, slot] :
         {std::pair{"frame/frame_102.png", &roomMarker}, std::pair{"frame/frame_104.png", &noRoomMarker}}) {
        if (engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName(frame)) {
            marker->setPosition(engine::Vec2(0, y));
            marker->setVisible(false);
            addChild(marker, kRoomMarkerZ);
            *slot = marker;
        }
    }
    return true;
}

bool BarracksBuilding::getSoldierOpenState(int type) const {
    // Without a detail, or before its first reply has filled openIds, every type counts as closed.
    if (!detail) return false;
    return std::find(detail->openIds.begin(), detail->openIds.end(), type) != detail->openIds.end();
}

void BarracksBuilding::update(float dt) {
    Building::update(dt);
    // Both markers start each frame hidden and only the normal status below brings one back, so
    // leaving that status needs no clean-up of its own.
    if (engine::Sprite* m = roomMarker.get()) m->setVisible(false);
    if (engine::Sprite* m = noRoomMarker.get()) m->setVisible(false);
    auto& queue = getCDCreatingSoldiersType();
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    auto unitTime = [&]() -> float {
        if (queue.empty()) return 0;
        SoldiersDetailsInfo* info =
            soldiers->getSoldierInfo(queue.front(), soldiers->getSoldierCurLevel(queue.front()));
        return info ? static_cast<float>(info->timeMake) : 0.0f;
    };
    // The bar measures against the make time of the soldier at the head of the queue, while
    // getCDTotalTime decides whether work goes on at all.
    auto showWork = [&] {
        showTimer(this, getCurCDCreatingRemainTime(), safeRatio(getCurCDCreatingRemainTime(), unitTime()));
        if (!queue.empty()) setSpriteclock(true, queue.front());
    };
    if (status == eBuildingStatus_Product) {
        showWork();
        if (getCDTotalTime() <= 0) {
            setBuildingStatus(eBuildingStatus_normal, false);
            hideBar(this);
        }
    } else if (getCDTotalTime() > 0) {
        setBuildingStatus(eBuildingStatus_Product, false);
        showWork();
        showBar(this);
    }
    if (status == eBuildingStatus_normal) {
        // Soldiers still in production already take up room: a cap of 50 with 30 in the army and
        // 20 queued leaves 0, which shows the no-room marker.
        const int room = FinancesManager::getInstance()->getResouceMax(eFinancesPopulation) -
                         soldiers->getSoldierTotalPopulationNumFromArmy() -
                         soldiers->getAllBarracksBuildingCDCreateSoldiersPopulaceNum();
        engine::Sprite* shown = room > 0 ? roomMarker.get() : noRoomMarker.get();
        if (shown) shown->setVisible(true);
    }
    if (BuildingsManager::getInstance()->getCurBuilding() == this) {
        if (engine::Sprite* m = roomMarker.get()) m->setVisible(false);
        if (engine::Sprite* m = noRoomMarker.get()) m->setVisible(false);
    }
}

void SoldiersInstituteBuilding::update(float dt) {
    Building::update(dt);
    auto& queue = getCDInstitutingSoldiers();
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    auto researchTime = [&](int levelOffset) -> float {
        if (queue.empty()) return 0;
        SoldiersDetailsInfo* info = soldiers->getSoldierInfo(
            queue.front(), soldiers->getSoldierCurLevel(queue.front()) + levelOffset);
        return info ? static_cast<float>(info->timeResearch) : 0.0f;
    };
    if (status == eBuildingStatus_research) {
        showTimer(this, getCDTotalTime(),
                  queue.empty() ? 0.0f : safeRatio(getCDTotalTime(), researchTime(1)));
        if (getCDTotalTime() <= 0) {
            setBuildingStatus(eBuildingStatus_normal, false);
            hideBar(this);
        }
    } else if (getCDTotalTime() > 0) {
        setBuildingStatus(eBuildingStatus_research, false);
        showTimer(this, getCDTotalTime(), safeRatio(getCDTotalTime(), researchTime(0)));
        if (!queue.empty()) setSpriteclock(true, queue.front());
        showBar(this);
    }
}

bool LegionCampBuilding::init(sHomeBuildItemInfo* itemRow, int startLevel) {
    if (!Building::init(itemRow, startLevel)) return false;
    // The setter takes minutes and stores milliseconds, so a table value of 30 would become
    // 1800000.
    setCDTotalTime(static_cast<float>(TableConstant::getInstance()->getNumById(136)));
    return true;
}

void LegionCampBuilding::setCDTime(float ms) {
    cdLeft = ms;
    if (ms > 0) setBuildingStatus(eBuildingStatus_application, false);
}

void LegionCampBuilding::curCD(float dt) {
    // dt is in seconds and cdLeft in milliseconds: a frame of 0.5 takes off 500, and 300 left
    // stops at 0 rather than going negative.
    cdLeft = std::max(0.0f, cdLeft - dt * 1000);
}

void LegionCampBuilding::update(float dt) {
    Building::update(dt);
    // Create, update, lock and unlock keep their own look. Without this return the code below
    // would reset such a status to normal and hide the bar of a running upgrade. The cool-down
    // stands still meanwhile, as curCD is not reached.
    if (status >= eBuildingStatus_create && status <= eBuildingStatus_unlock) return;
    if (cdLeft > 0 && status == eBuildingStatus_application) {
        showTimer(this, cdLeft, safeRatio(cdLeft, cdTotal));
        setSpriteclock(false, 0);
        showBar(this);
        curCD(dt);
        return;
    }
    if (status != eBuildingStatus_normal) setBuildingStatus(eBuildingStatus_normal, false);
    hideBar(this);
}
