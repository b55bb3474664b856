// One use of a skill: cast, bullet or placed impact, hit and damage, rest; and the skills
// manager's cool-down rules.

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "engine/SimpleAudio.h"

namespace {

// Runs single uses of a skill against a small battle and reads back the skill's state, the units'
// blood, the effects and the recorded sounds. Duel sets up two heroes, a skill is attached to one
// of them, and usingSkill on the shared skills manager starts it. Phases that have nothing to show
// are passed inside that call, so a skill can be back in idle when it returns; casts, bullets and
// hit animations need frames from step or stepUntil. A use clears the master's target, so the
// target must be set again before the next use.
BSkillsManager* skills() {
    return BSkillsManager::getInstance();
}

// A skill without a state machine, or with a machine that has no current state, gives -1 instead
// of following a null pointer.
int stateOf(SkillObj* s) {
    return s->getStateMachine() && s->getStateMachine()->getCurState()
               ? s->getStateMachine()->getCurState()->getId()
               : -1;
}

// Adds one for each recorded playEffect call whose file name equals the given one. The recording
// is shared, so the count is meaningful only after clearCalls, which Duel makes.
int explosionSounds(const std::string& file) {
    int n = 0;
    for (const auto& c : engine::SimpleAudio::getInstance()->callsOf("playEffect")) n += c.file == file;
    return n;
}

// Our hero at 300 aiming at an enemy hero at `foeX`.
struct Duel {
    // The fixture member is built before this body runs, so the battle exists when the heroes are
    // added. The sounds are cleared last, which leaves a test with those played after the set-up.
    explicit Duel(float foeX) {
        ours = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
        foe = f.addHero(eBattleGroupEnemy, 0, 1, 1, foeX);
        ours->setTarget(foe);
        engine::SimpleAudio::getInstance()->clearCalls();
    }
    BattleFixture f;
    Hero* ours = nullptr;
    Hero* foe = nullptr;
};

// One target within 800 points. A Duel at 400 or 900 puts the heroes 100 or 600 points apart,
// inside that range; at 1500 they are 1200 apart, outside it.
void detailHits(SkillDetailsInfo& d) {
    d.targetGroupType = 2;
    d.targetMaxNum = 1;
    d.warningRange = 800;
    d.length = 100;
    d.powerValue = 50;
}

TEST(SkillMachine, SkillWithoutEffectsCompletesInsideItsUse) {
    Duel d(400);
    Skill* s = d.f.makeSkill(d.ours, eSkillManiGeneral, nullptr, detailHits);
    ASSERT_NE(s, nullptr);
    const float hp = d.foe->getBloodValue();
    // No frame is stepped after this call, so the checks below prove that the damage, the return
    // to idle and the clearing of the target happened inside it.
    skills()->usingSkill(s);
    EXPECT_EQ(stateOf(s), eStateSkillIdle);
    EXPECT_LT(d.foe->getBloodValue(), hp);
    EXPECT_EQ(d.ours->getTarget(), nullptr) << "the use ends by clearing the master's target";
    EXPECT_NEAR(s->getPositionX(), d.foe->getPositionX(), 0.01f)
        << "placed at the middle of the target's body";
}

TEST(SkillMachine, BulletFlightTimeAndZeroSpeed) {
    // The speed is in points per frame at 60 frames a second: 600 / (10 * 60) = 1 second. Zero and
    // negative speeds give 0 seconds.
    EXPECT_FLOAT_EQ(Skill::bulletFlightSeconds(600, 10), 1.0f);
    EXPECT_FLOAT_EQ(Skill::bulletFlightSeconds(600, 0), 0.0f) << "a speed of 0 never divides";
    EXPECT_FLOAT_EQ(Skill::bulletFlightSeconds(600, -3), 0.0f);

    Duel d(900);
    d.f.ensureEffectArmature("FixtureBullet", 30, true, -1);
    Skill* s = d.f.makeSkill(
        d.ours, eSkillManiGeneral,
        [](Json::Value& look) {
            look["BulletEffectType"] = 0;
            look["BulletEffect"] = "FixtureBullet";
        },
        [](SkillDetailsInfo& r) {
            detailHits(r);
            r.bulletSpeed = 10;
        });
    const float hp = d.foe->getBloodValue();
    skills()->usingSkill(s);
    EXPECT_EQ(stateOf(s), eStateSkillProcess);
    // The flight runs as an action on the skill under this tag, so finding it shows that the
    // bullet is under way and not merely that the state changed.
    EXPECT_NE(s->getActionByTag(Skill::kBulletActionTag), nullptr);
    // Frame 55 is just short of the 60 the flight takes. The 10 further frames allowed below cover
    // the landing without fixing its exact frame.
    d.f.step(55);
    EXPECT_EQ(stateOf(s), eStateSkillProcess) << "600 points at speed 10 take one second";
    EXPECT_EQ(d.foe->getBloodValue(), hp);
    ASSERT_TRUE(d.f.stepUntil([&] { return stateOf(s) == eStateSkillIdle; }, 10));
    EXPECT_LT(d.foe->getBloodValue(), hp);

    // Speed 0: the bullet lands on the next frame instead of dividing by zero.
    d.ours->setTarget(d.foe);
    // The row is changed in place on the skill already built, and the next use reads the new
    // speed. The use before it cleared the target, hence the setTarget first.
    s->getSkillDetail()->bulletSpeed = 0;
    skills()->usingSkill(s);
    EXPECT_TRUE(d.f.stepUntil([&] { return stateOf(s) == eStateSkillIdle; }, 3));
}

TEST(SkillMachine, TargetSteppingBackReleasesEarly) {
    Duel d(900);
    d.f.ensureEffectArmature("FixtureBullet", 30, true, -1);
    Skill* s = d.f.makeSkill(
        d.ours, eSkillManiGeneral,
        [](Json::Value& look) {
            look["BulletEffectType"] = 0;
            look["BulletEffect"] = "FixtureBullet";
        },
        [](SkillDetailsInfo& r) {
            detailHits(r);
            r.bulletSpeed = 10;
        });
    skills()->usingSkill(s);
    // After 20 of 60 frames the bullet has covered about 200 of the 600 points, so the flight is
    // far from its timed end.
    d.f.step(20);
    ASSERT_EQ(stateOf(s), eStateSkillProcess);
    // Five points behind the bullet is enough to count as passed. The position is compared during
    // the flight, so one frame ends it instead of the 40 or so still left.
    d.foe->setPositionX(s->getPositionX() - 5);  // the target comes back past the bullet
    d.f.step(1);
    EXPECT_EQ(stateOf(s), eStateSkillIdle) << "released as soon as the bullet passed the target";
}

TEST(SkillMachine, CloseCombatMissPlaysSoundButNoHitAndNoDamage) {
    Duel d(1500);
    d.f.ensureEffectArmature("FixtureHit", 20, false, 5);
    Skill* s = d.f.makeSkill(
        d.ours, eSkillManiGeneral,
        [](Json::Value& look) {
            look["isPhysicsSkill"] = 1;
            look["BombEffectType"] = 0;
            look["BombEffect"] = "FixtureHit";
            look["ExplodeSound_android"] = "hit.ogg";
        },
        detailHits);
    const float hp = d.foe->getBloodValue();
    // The foe is 1200 points away, beyond the range of 800, so the use finds nobody to hit. The
    // explosion sound still plays once, while the hit effect stays hidden and the skill goes
    // straight back to idle.
    skills()->usingSkill(s);
    EXPECT_EQ(explosionSounds("hit.ogg"), 1);
    EXPECT_FALSE(s->getSkillBombEffect()->isVisible());
    EXPECT_EQ(stateOf(s), eStateSkillIdle);
    // Thirty frames outlast the 20-frame animation and its event at frame 5, so a hit that came
    // late would show up as lost blood here.
    d.f.step(30);
    EXPECT_EQ(d.foe->getBloodValue(), hp);
    EXPECT_EQ(d.ours->getTarget(), nullptr);
}

TEST(SkillMachine, HitAnimationDamagesOnlyOnItsEffectEvent) {
    struct Case {
        const char* armature;
        int effectFrame;
        bool damaged;
    } cases[] = {{"FixtureHitEvent", 5, true}, {"FixtureHitNoEvent", -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.armature);
        Duel d(400);
        d.f.ensureEffectArmature(c.armature, 20, false, c.effectFrame);
        Skill* s = d.f.makeSkill(
            d.ours, eSkillManiGeneral,
            [&](Json::Value& look) {
                look["BombEffectType"] = 0;
                look["BombEffect"] = c.armature;
            },
            detailHits);
        const float hp = d.foe->getBloodValue();
        skills()->usingSkill(s);
        // A visible hit animation holds the skill in release, and idle comes when the animation
        // ends. Both cases take this path, so an animation without the event still finishes and
        // hides itself.
        EXPECT_EQ(stateOf(s), eStateSkillRelease);
        EXPECT_TRUE(s->getSkillBombEffect()->isVisible());
        ASSERT_TRUE(d.f.stepUntil([&] { return stateOf(s) == eStateSkillIdle; }, 40));
        EXPECT_EQ(d.foe->getBloodValue() < hp, c.damaged);
        EXPECT_FALSE(s->getSkillBombEffect()->isVisible());
    }
}

TEST(SkillMachine, ACastAndHitAnimationPlayAgainOnEveryUse) {
    Duel d(400);
    d.f.ensureEffectArmature("FixtureCastAgain", 12, false, -1);
    d.f.ensureEffectArmature("FixtureHitAgain", 20, false, 5);
    Skill* s = d.f.makeSkill(
        d.ours, eSkillManiGeneral,
        [](Json::Value& look) {
            look["PreEffectType"] = 0;
            look["PreEffect"] = "FixtureCastAgain";
            look["BombEffectType"] = 0;
            look["BombEffect"] = "FixtureHitAgain";
        },
        detailHits);
    for (int use = 1; use <= 3; ++use) {
        SCOPED_TRACE(use);
        // Read anew on each round, so every use has to do damage of its own; a value kept from
        // before the loop would let the first hit satisfy all three.
        const float hp = d.foe->getBloodValue();
        d.ours->setTarget(d.foe);
        skills()->usingSkill(s);
        ASSERT_EQ(stateOf(s), eStateSkillChant);
        // The 12-frame cast and the 20-frame hit animation take about 32 frames together, well
        // inside the 60 allowed.
        ASSERT_TRUE(d.f.stepUntil([&] { return stateOf(s) == eStateSkillIdle; }, 60));
        EXPECT_LT(d.foe->getBloodValue(), hp);
    }
}

TEST(SkillMachine, KillSelfEndsTheMasterWithAndWithoutAHitEffect) {
    for (bool hitEffect : {false, true}) {
        SCOPED_TRACE(hitEffect ? "hit animation" : "no hit effect");
        Duel d(400);
        d.f.ensureEffectArmature("FixtureHitEvent", 20, false, 5);
        Skill* s = d.f.makeSkill(
            d.ours, eSkillManiGeneral,
            [&](Json::Value& look) {
                look["KillSelf"] = 1;
                if (hitEffect) {
                    look["BombEffectType"] = 0;
                    look["BombEffect"] = "FixtureHitEvent";
                }
            },
            detailHits);
        // Without a hit effect the whole use, the master's death included, is over when this
        // returns. With one, the master is hidden at once but keeps its blood until the animation
        // has ended, so the test waits for idle before the last check.
        skills()->usingSkill(s);
        EXPECT_FALSE(d.ours->getAni()->isVisible()) << "hidden as the cast starts";
        if (hitEffect) {
            EXPECT_GT(d.ours->getBloodValue(), 0) << "alive until the hit animation completes";
            ASSERT_TRUE(d.f.stepUntil([&] { return stateOf(s) == eStateSkillIdle; }, 40));
        }
        EXPECT_EQ(d.ours->getBloodValue(), 0);
    }
}

TEST(SkillMachine, ParticleHitDamagesAtOnceThenEndsAKillSelfMaster) {
    Duel d(400);
    Skill* s = d.f.makeSkill(
        d.ours, eSkillManiGeneral,
        [](Json::Value& look) {
            look["BombEffectType"] = 1;
            look["BombEffect"] = "skillBomb_200";
            look["KillSelf"] = 1;
        },
        detailHits);
    // The hit effect's particles are found under 3, while 0 and 4 give null.
    ASSERT_NE(s->getParticleSystemInstanceByName(3), nullptr);
    EXPECT_EQ(s->getParticleSystemInstanceByName(0), nullptr);
    EXPECT_EQ(s->getParticleSystemInstanceByName(4), nullptr);
    const float hp = d.foe->getBloodValue();
    skills()->usingSkill(s);
    // A particle effect is not waited for: the skill is idle and the master dead while the
    // particles are still active. A hit animation would have held the skill in release.
    EXPECT_EQ(stateOf(s), eStateSkillIdle);
    EXPECT_LT(d.foe->getBloodValue(), hp);
    EXPECT_TRUE(s->getParticleSystemInstanceByName(3)->isActive());
    EXPECT_EQ(d.ours->getBloodValue(), 0);
}

TEST(SkillMachine, OnlyAHeroSpecialSkillShakesTheScreen) {
    for (int m : {eSkillManiSpecial, eSkillManiGeneral}) {
        SCOPED_TRACE(m);
        Duel d(400);
        Skill* s = d.f.makeSkill(d.ours, m, nullptr, detailHits);
        skills()->usingSkill(s);
        // The shake is an action run on the scene map, so a running action there stands for
        // shaking. Each pass has a fresh Duel, which keeps one shake from being counted in the
        // next pass.
        const bool shaking = d.f.sceneMap()->getNumberOfRunningActions() > 0;
        EXPECT_EQ(shaking, m == eSkillManiSpecial);
    }
}

TEST(SkillMachine, SkillWithoutRowsHasNoEffectsAndReachesNobody) {
    Duel d(400);
    // Built directly through the manager, because makeSkill would supply the rows. The skill still
    // exists and becomes the hero's general skill, with a null detail that the use has to cope
    // with.
    Skill* s = skills()->buildSkill(d.ours, eBattleGroupOur, 424242, 1, eSkillManiGeneral);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getSkillDetail(), nullptr);
    EXPECT_EQ(s->getSkillBombEffect(), nullptr);
    EXPECT_EQ(d.ours->getGenSkill(), s);
    const float hp = d.foe->getBloodValue();
    skills()->usingSkill(s);
    EXPECT_EQ(stateOf(s), eStateSkillIdle);
    EXPECT_EQ(d.foe->getBloodValue(), hp);
    EXPECT_EQ(skills()->buildSkill(nullptr, eBattleGroupOur, 424242, 1, eSkillManiGeneral), nullptr);
}

TEST(SkillsManager, OurSpecialSkillFrozenWhileCoolDownSwitchOff) {
    Duel d(400);
    d.ours->setAttri(eAttriSpeSkillCD, 1.0f);
    d.ours->setAttri(eAttriDerSkill1CD, 1.0f);
    Skill* spe = d.f.makeSkill(d.ours, eSkillManiSpecial, nullptr, detailHits);
    Skill* der = d.f.makeSkill(d.ours, eSkillManiDerived1, nullptr, detailHits);
    BattleEngine::getInstance()->setCanColdSkill(false);
    // Ninety frames are more than the one-second cool-down of both skills, so only the switch can
    // keep the special one waiting.
    d.f.step(90);
    EXPECT_FALSE(spe->isSkillCDOver());
    EXPECT_TRUE(der->isSkillCDOver()) << "the derived skills still cool down";
    BattleEngine::getInstance()->setCanColdSkill(true);
    // One second is 60 frames; the extra one leaves room for rounding in the summed frame times.
    d.f.step(61);
    EXPECT_TRUE(spe->isSkillCDOver());
}

TEST(SkillsManager, OurSpecialReadyOnlyWhileItsButtonShowsReady) {
    Duel d(400);
    d.ours->setAttri(eAttriSpeSkillCD, 0.1f);
    d.foe->setAttri(eAttriSpeSkillCD, 0.1f);
    d.f.makeSkill(d.ours, eSkillManiSpecial, nullptr, detailHits);
    d.f.makeSkill(d.foe, eSkillManiSpecial, nullptr, detailHits);
    EXPECT_FALSE(skills()->isSpeSkillCDOver(eBattleGroupOur, 0));
    // Ten frames pass the cool-down of 0.1 second, which is 6 frames. From here the skill's own
    // answer and the manager's differ for our side, since the manager also asks the HUD; the
    // enemy's depends on the cool-down alone.
    d.f.step(10);
    EXPECT_TRUE(skills()->getSpeSkillByIndex(eBattleGroupOur, 0)->isSkillCDOver());
    EXPECT_FALSE(skills()->isSpeSkillCDOver(eBattleGroupOur, 0)) << "button not showing ready";
    EXPECT_TRUE(skills()->isSpeSkillCDOver(eBattleGroupEnemy, 0));
    d.f.hud()->skillReady[0] = true;
    EXPECT_TRUE(skills()->isSpeSkillCDOver(eBattleGroupOur, 0));
    EXPECT_FALSE(skills()->isSpeSkillCDOver(eBattleGroupOur, 1)) << "no special skill in slot 1";
}

TEST(SkillsManager, UsingWhileChantingChangesNothing) {
    Duel d(400);
    d.f.ensureEffectArmature("FixtureCast", 20, false, -1);
    Skill* s = d.f.makeSkill(
        d.ours, eSkillManiGeneral,
        [](Json::Value& look) {
            look["PreEffectType"] = 0;
            look["PreEffect"] = "FixtureCast";
        },
        detailHits);
    skills()->usingSkill(s);
    ASSERT_EQ(stateOf(s), eStateSkillChant);
    d.f.step(10);
    const float x = s->getPositionX();
    // Moving the master halfway through the 20-frame cast gives a restart a different starting
    // point, so an unchanged x proves that the second use was ignored.
    d.ours->setPositionX(350);
    skills()->usingSkill(s);
    EXPECT_EQ(s->getPositionX(), x) << "no restart at the new weapon point";
    ASSERT_TRUE(d.f.stepUntil([&] { return stateOf(s) == eStateSkillIdle; }, 30));
}

}  // namespace
