/*
 * Keeps an amount and a cap for each resource kind and reports changes to a hook installed from
 * outside. setResouceNum stores an absolute value, while setResouceNumEx adds a delta and passes
 * the hero kinds on to HerosManager. The fighting value is not held here but read from and written
 * to UserManager. The hook lives outside the singleton, so a release of the manager leaves it
 * installed and only the reset clears it.
 */
#include "Logic/Home/Managers/FinancesManager.h"

#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {

FinancesManager::HudHook& hudHook() {
    static FinancesManager::HudHook hook;
    return hook;
}

void releaseFinancesManager() {
    Singleton<FinancesManager>::release();
}
GAME_JOIN_RESET("FinancesManager", releaseFinancesManager);
GAME_JOIN_RESET("FinancesManager.hud", [] { hudHook() = FinancesManager::HudHook(); });
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("FinancesManager", releaseFinancesManager);

// Narrower than the rule in refreshHud: adding to a kind not listed here stays silent, although
// setting it outright is reported.
bool refreshesHudOnAdd(int type) {
    switch (type) {
        case eFinancesGold:
        case eFinancesCrystal:
        case eFinancesMagicCrystal:
        case eFinancesRune:
        case eFinancesSkillPoint:
        case eFinancesPower:
        case eFinancesWorker:
            return true;
        default:
            // Population is never shown by the HUD; the other kinds have no HUD field.
            return false;
    }
}

}  // namespace

FinancesManager::FinancesManager() {
    // Every kind gets an entry in both maps, so at() in the const getters cannot throw once
    // checkType has passed.
    for (int type = 0; type < eFinancesTypeTotalNum; ++type) {
        const FinancesType kind = static_cast<FinancesType>(type);
        amounts[kind] = 0;
        caps[kind] = kind == eFinancesMagicCrystal ? kMagicCrystalCap : kDefaultCap;
    }
}

FinancesManager::~FinancesManager() = default;

bool FinancesManager::checkType(int type) const {
    if (isFinancesType(type)) return true;
    gAssertLog("type is out of range", "jni/../../Classes/Logic/Home/Managers/FinancesManager", __func__,
               __LINE__);
    return false;
}

int FinancesManager::getResouceNum(int type) const {
    if (!checkType(type)) return 0;
    return amounts.at(static_cast<FinancesType>(type));
}

int FinancesManager::getResouceMax(int type) const {
    if (!checkType(type)) return 0;
    return caps.at(static_cast<FinancesType>(type));
}

void FinancesManager::refreshHud(int type, int change) const {
    const HudHook& hook = hudHook();
    // Calling an empty std::function throws, so a missing hook is tested first.
    if (type == eFinancesPopulation || !hook.updateResValue) return;
    hook.updateResValue(static_cast<FinancesType>(type), change);
}

// Caps are never negative, so the two tests together leave the amount within [0, cap].
void FinancesManager::judgeResRange(int type) {
    if (!checkType(type)) return;
    const FinancesType kind = static_cast<FinancesType>(type);
    int& amount = amounts[kind];
    if (amount < 0) amount = 0;
    if (amount > caps[kind]) amount = caps[kind];
}

void FinancesManager::setResouceNum(int type, int value) {
    if (!checkType(type)) return;
    const FinancesType kind = static_cast<FinancesType>(type);
    // Taken before the write so that the HUD gets the change after clamping: with a cap of 999,
    // setting 1200 over 990 stores 999 and reports 9.
    const int old = amounts[kind];
    amounts[kind] = value;
    judgeResRange(type);
    refreshHud(type, amounts[kind] - old);
}

void FinancesManager::setResouceMaxNum(int type, int max) {
    if (!checkType(type)) return;
    caps[static_cast<FinancesType>(type)] = max < 0 ? 0 : max;
    // The change is 0 because only the cap moved.
    refreshHud(type, 0);
}

void FinancesManager::setResouceNumEx(int type, int delta, int heroType) {
    if (!checkType(type)) return;
    const FinancesType kind = static_cast<FinancesType>(type);
    const int old = amounts[kind];
    // In 64 bits: a huge reward must clamp at the cap, not wrap.
    const long long sum = static_cast<long long>(old) + delta;
    // At 999999999, a delta of 2000000000 gives 2999999999, beyond a 32-bit int; the wide sum is
    // cut to the cap and the change is 0.
    amounts[kind] = sum < 0 ? 0 : (sum > caps[kind] ? caps[kind] : static_cast<int>(sum));
    const int change = amounts[kind] - old;

    if (refreshesHudOnAdd(type)) {
        refreshHud(type, change);
    } else if (type == eFinancesHeroSoul) {
        if (HeroInfo* hero = HerosManager::getInstance()->getHeroInfoByType(heroType)) hero->soul += delta;
    } else if (type == eFinancesHero) {
        HeroInfo* hero = HerosManager::getInstance()->getHeroInfoByType(heroType);
        // Only status 0 is raised, so a hero already owned keeps its status.
        if (hero && hero->status == 0) hero->status = 1;
    }
}

int FinancesManager::getFightValue() const {
    return UserManager::getInstance()->getFightValue();
}

void FinancesManager::setFightValue(int value) {
    const HudHook& hook = hudHook();
    if (!hasHud()) return;
    // hasHud is satisfied by either callback, so this one may still be empty.
    if (hook.refreshFightValue) hook.refreshFightValue(value);
    UserManager::getInstance()->setFightValue(value);
}

// Replaces both callbacks at once; an empty hook makes hasHud false again.
void FinancesManager::setHudHook(HudHook hook) {
    hudHook() = std::move(hook);
}

bool FinancesManager::hasHud() {
    const HudHook& hook = hudHook();
    return static_cast<bool>(hook.updateResValue) || static_cast<bool>(hook.refreshFightValue);
}
