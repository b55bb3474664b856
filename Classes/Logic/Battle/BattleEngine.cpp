/*
 * Runs the clock of a battle, settles its result once and works out loot, screen shake and
 * per-side totals. Each frame update() counts the clock down and then calls procOurBattleResult(),
 * which takes the battle kind from BattleContext, asks the unit managers what is left and passes a
 * verdict to setResult(). The clock has two switches: initBattleTime() makes it exist and fills
 * it, startBattleTime() makes it count. The HUD is fetched again in each method that needs it and
 * may be null, so the rules also work without a screen.
 */
#include "Logic/Battle/BattleEngine.h"

#include <fmt/format.h>

#include <cmath>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/BattleMath.h"
#include "Logic/Battle/BattleRandom.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Battle/Soldier.h"
#include "Tables/TableConstant.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Seams.h"
#include "engine/SimpleAudio.h"
#include "platform/Analytics.h"

namespace {

void releaseEngine() {
    Singleton<BattleEngine>::release();
}
GAME_JOIN_RESET("BattleEngine", releaseEngine);

// Both are row ids in TableConstant, not durations; the boss id only happens to equal the fallback
// seconds below.
constexpr int kConstRaidClock = 17;
constexpr int kConstBossClock = 180;
// Used when the clock constant is missing from the table: three minutes, the usual length.
constexpr float kDefaultClockSeconds = 180.0f;
// Seconds left at which the clock labels begin to blink red.
constexpr float kBlinkFrom = 30.0f;

}  // namespace

// Joining in the constructor ties each new instance to the scene's release, so the next battle
// builds a fresh engine with the initial member values.
BattleEngine::BattleEngine() {
    SceneRegistry::joinRelease("BattleEngine", releaseEngine);
}

BattleEngine::~BattleEngine() = default;

// Calling this again without a new seed restarts the random sequence from the same seed_, which is
// why start() checks seeded_ first.
void BattleEngine::seedRandom() {
    if (!seedSet_) {
        // The first draw is widened before the shift, because shifting a 32-bit value by 32 is
        // undefined. The result stays in seed_, where getRandomSeed() can read it for a replay.
        seed_ = (static_cast<uint64_t>(engine::Random::nextU32()) << 32) | engine::Random::nextU32();
        seedSet_ = true;
    }
    BattleRandom::seed(seed_);
    seeded_ = true;
    gLogf(eLogGameObj, "OK @ [BattleEngine] --- battle seeded with {}", seed_);
}

void BattleEngine::start() {
    running_ = true;
    if (!seeded_) seedRandom();
    gLogf(eLogGameObj, "OK @ [BattleEngine] --- battle starts with seed {}", seed_);
}

// ---- clock

void BattleEngine::initBattleTime() {
    // This has to come first: it zeroes the time, and setBattleTime() ignores any value while the
    // clock does not exist.
    setBattleTimeExist(true);
    const int type = BattleContext::battleType();
    int id = 0;
    if (type == eBattleKindRaid || type == eBattleKindCampaign) id = kConstRaidClock;
    if (type == eBattleKindWorldBoss) id = kConstBossClock;
    // Any other battle kind keeps an existing clock that stands at 0.
    if (id == 0) return;
    sConstantInfo* row = nullptr;
    if (!TableConstant::getInstance()->TryGetTableItemByID(id, &row) || !row) {
        gLogAlwaysf("FAILED @ [BattleEngine] --- constant {} is missing, the clock gets {} s", id,
                    kDefaultClockSeconds);
        setBattleTime(kDefaultClockSeconds);
        return;
    }
    setBattleTime(static_cast<float>(row->value));
}

void BattleEngine::setBattleTimeExist(bool exist) {
    timeExist_ = exist;
    battleTime_ = 0;
    BattleHudPort* hud = BattleHud::current();
    engine::Node* panel = hud ? hud->getTimePanel() : nullptr;
    if (!panel) return;
    const float h = panel->getContentSize().height;
    // MoveBy is relative: after 0.1 s the panel drops by its own height from wherever it stands at
    // that moment.
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f),
        engine::EaseBounceOut::create(engine::MoveBy::create(0.5f, engine::Vec2(0, -h))), nullptr));
}

void BattleEngine::setBattleTime(float seconds) {
    if (!timeExist_) return;
    battleTime_ = seconds;
    writeClockLabels();
}

void BattleEngine::writeClockLabels() {
    BattleHudPort* hud = BattleHud::current();
    if (!hud) return;
    if (engine::LabelTTF* m = hud->getMinuteLabel()) m->setString(gGetMinuteStr(battleTime_));
    if (engine::LabelTTF* s = hud->getSecondLabel()) s->setString(gGetSecondStr(battleTime_));
}

// The clock is handled before the result, so the frame that reaches 0 also decides the battle.
// With 0.01 s left and a dt of 1/60 s, the time is clamped to 0, counting_ goes false and the call
// at the end sees that at once.
void BattleEngine::update(float dt) {
    // The total stops growing as soon as there is a result, and also while the clock is paused.
    if (result_ == eBattleResultNone && counting_) totalTimes_ += dt;
    BattleHudPort* hud = BattleHud::current();
    engine::LabelTTF* minute = hud ? hud->getMinuteLabel() : nullptr;
    // Headless (no HUD) the clock runs as if its panel were shown.
    const bool panelShown = !minute || !minute->getParent() || minute->getParent()->isVisible();
    if (timeExist_ && counting_ && panelShown) {
        battleTime_ -= dt;
        if (battleTime_ <= 0) {
            battleTime_ = 0;
            counting_ = false;
        }
        writeClockLabels();
        // The endless blink keeps the minute label's action count above 0, so this test starts it
        // once instead of stacking a new one each frame. A non-null minute also implies a non-null
        // hud, which the label list relies on.
        if (minute && minute->getNumberOfRunningActions() == 0 && battleTime_ <= kBlinkFrom) {
            for (engine::Node* label :
                 {static_cast<engine::Node*>(minute), static_cast<engine::Node*>(hud->getTimeSignalLabel()),
                  static_cast<engine::Node*>(hud->getSecondLabel())}) {
                if (!label) continue;
                label->runAction(engine::RepeatForever::create(
                    engine::Sequence::create(engine::TintTo::create(0.3f, 255, 0, 0),
                                             engine::TintTo::create(0.3f, 255, 255, 255), nullptr)));
            }
        }
    }
    procOurBattleResult(false);
}

// ---- result

void BattleEngine::procOurBattleResult(bool quit) {
    // The first verdict stands: update() calls this every frame, and a second pass would replay
    // the sound and report the mission again.
    if (result_ != eBattleResultNone) return;
    const int type = BattleContext::battleType();
    BHerosManager* heros = BHerosManager::getInstance();
    BSoldiersManager* soldiers = BSoldiersManager::getInstance();
    BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
    // A lambda, so the three managers are asked only when the cheaper conditions before it have
    // not already decided the battle.
    auto allOursDead = [&] {
        return heros->isAllHerosDead(eBattleGroupOur) && soldiers->isAllDead(eBattleGroupOur) &&
               army->isAllArmySoldiersDead(eBattleGroupOur);
    };
    if (type == eBattleKindRaid || type == eBattleKindCampaign) {
        BBuildingsManager* buildings = BBuildingsManager::getInstance();
        bool decided = quit;
        // An existing clock that is not counting reads as time up, so startBattleTime() must run
        // before the first update() that follows initBattleTime(). Without a clock only quitting
        // ends the battle.
        if (!decided && timeExist_)
            decided = !counting_ || buildings->isEnemyCampDestroyed() || buildings->isOurCampDestroyed() ||
                      allOursDead();
        if (!decided) return;
        // How the battle ended does not matter here: with an enemy building destroyed, even
        // quitting or losing every unit counts as a win.
        setResult(buildings->isAnyEnemyBuildingDestroyed() ? eBattleResultWin : eBattleResultLose, quit);
    } else if (type == eBattleKindWorldBoss) {
        BBossManager* bosses = BBossManager::getInstance();
        bool decided = quit;
        if (!decided && timeExist_) {
            // The boss may be null, in which case the clock, our losses and the boss's own
            // remaining time still decide.
            Boss* boss = bosses->getBoss();
            decided =
                !counting_ || (boss && boss->isDead()) || allOursDead() || bosses->getBossRemainTime() <= 0;
        }
        // The server judges a world-boss fight from the damage dealt; here it always ends lost.
        if (decided) setResult(eBattleResultLose, quit);
    }
}

void BattleEngine::setResult(int result, bool quit) {
    result_ = result;
    engine::SimpleAudio* audio = engine::SimpleAudio::getInstance();
    audio->stopBackgroundMusic(true);
    audio->playEffect(result == eBattleResultWin ? "BattleWin.mp3" : "BattleLose.mp3", false);
    if (BattleHudPort* hud = BattleHud::current()) hud->setQuitButtonEnabled(false);
    gLogf(eLogGameObj, "OK @ [BattleEngine] --- battle result {}", result);
    // Everything below only reports to analytics; the result, the sound and the HUD are already
    // settled.
    if (!BattleContext::isOuterNet()) return;
    const int type = BattleContext::battleType();
    std::string mission;
    // Campaign level 12 gives "PVE第12关战斗", so each level is reported as a mission of its own.
    if (type == eBattleKindCampaign) mission = fmt::format("PVE第{}关战斗", BattleContext::campaignLevel());
    if (type == eBattleKindRaid) mission = "PVP战斗";
    if (type == eBattleKindWorldBoss) {
        if (result == eBattleResultWin) TDCCMission::onCompleted("BOSS战斗");
        return;
    }
    if (mission.empty()) return;
    if (result == eBattleResultWin) {
        TDCCMission::onCompleted(mission);
    } else {
        // The quit flag changes nothing but the reason reported for a defeat.
        TDCCMission::onFailed(mission, quit ? "点击了退出战斗按钮" : "战斗失败");
    }
}

// ---- loot

int BattleEngine::calculateEnemyHeroDropedWaterCrystalNum(Hero* hero) {
    if (!hero || !hero->getDetail()) return 0;
    const HeroDetail* row = hero->getDetail();
    // Quality 3 at level 10 gives 2^4 + 5 x 10 = 66 crystals.
    return BattleMath::toIntSat(std::pow(2.0, row->quality + 1) + 5.0 * row->level);
}

int BattleEngine::calculateEnemySoldierDropedWaterCrystalNum(Soldier* soldier) {
    if (!soldier || !soldier->getDetail()) return 0;
    BattleBuildingInfo* camp =
        BBuildingsManager::getInstance()->getBattleBuildingInfos(eBattleGroupEnemy, eBattleBuildingCamp);
    // A soldier with taken 3 against a level 5 enemy camp gives 3 x 2 x 5 = 30; without a camp it
    // gives 0. The product is formed in 64 bits so that it can saturate afterwards rather than
    // overflow.
    const long long n = static_cast<long long>(soldier->getDetail()->taken) * 2 * (camp ? camp->level : 0);
    return BattleMath::toIntSat(static_cast<double>(n));
}

int BattleEngine::storageShare(BattleObj* storage, int damage, int lootMax) const {
    if (!storage) return 0;
    const float maxHp = storage->getBloodMaxValue();
    // A storage without hit points has nothing to share out (and no 0 / 0).
    if (!(maxHp > 0)) return 0;
    float taken = static_cast<float>(damage);
    // The cap uses the hit points as they stand at the call, so overkill earns nothing extra.
    if (taken >= storage->getBloodValue()) taken = storage->getBloodValue();
    if (taken < 0) taken = 0;
    return BattleMath::toIntSat((taken / maxHp) * static_cast<float>(lootMax / 2));
}

// Without a HUD the maximum is 0 and so is the share; the two crystal variants below work the same
// way.
int BattleEngine::calculateEnemyStorageDropedGoldNum(BattleObj* storage, int damage) {
    BattleHudPort* hud = BattleHud::current();
    return storageShare(storage, damage, hud ? hud->getGoldTotalMaxNum() : 0);
}

int BattleEngine::calculateEnemyStorageDropedWaterCrystalNum(BattleObj* storage, int damage) {
    BattleHudPort* hud = BattleHud::current();
    return storageShare(storage, damage, hud ? hud->getWaterCrystalTotalMaxNum() : 0);
}

int BattleEngine::calculateEnemyStorageDropedMagicCrystalNum(BattleObj* storage, int damage) {
    BattleHudPort* hud = BattleHud::current();
    return storageShare(storage, damage, hud ? hud->getMagicCrystalTotalMaxNum() : 0);
}

// ---- effects

void BattleEngine::shakeScreen(int strength, int times) {
    // Strengths other than 0 and 1 get no amplitude, so the map stays still.
    const float amplitude = strength == 0 ? 13.0f : (strength == 1 ? 30.0f : 0.0f);
    stopShakeScreen();
    engine::Node* map = BattleMapManager::getInstance()->getBattleSceneMap();
    // Rejecting negative counts here also protects the cast to unsigned below, which would turn
    // them into a huge repeat count.
    if (!map || times <= 0) return;
    // Each round goes down and back up by the same amount in 0.06 s, so 5 rounds last 0.3 s and
    // end at the starting height.
    map->runAction(engine::Repeat::create(
        engine::Sequence::create(engine::MoveBy::create(0.03f, engine::Vec2(0, -amplitude)),
                                 engine::MoveBy::create(0.03f, engine::Vec2(0, amplitude)), nullptr),
        static_cast<unsigned>(times)));
}

void BattleEngine::stopShakeScreen() {
    // The map's resting height is taken to be 0.
    if (engine::Node* map = BattleMapManager::getInstance()->getBattleSceneMap()) map->setPositionY(0);
}

void BattleEngine::showSkillBar(SkillObj* skill) {
    if (BattleHudPort* hud = BattleHud::current()) hud->showSkillBar(skill);
}

long long BattleEngine::getDamageTotal(int side) const {
    // The side indexes a two-element array, so any other value must be turned away first.
    return side == 0 || side == 1 ? damageTotal_[side] : 0;
}

long long BattleEngine::getHealTotal(int side) const {
    return side == 0 || side == 1 ? healTotal_[side] : 0;
}

// Credits the amount to the dealer's side. Zero and negative amounts are dropped, so a call never
// lowers a total.
void BattleEngine::countDamage(BattleObj* dealer, int amount, bool heal) {
    if (!dealer || amount <= 0) return;
    const int side = dealer->getBattleGroupType();
    if (side != 0 && side != 1) return;
    (heal ? healTotal_ : damageTotal_)[side] += amount;
}
