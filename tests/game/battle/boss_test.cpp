// The world boss: its hit points from the world boss's state, its six states choosing among three
// skills on cool-downs, silence and stun, the fire sea and the wind on their frames, bleed, and
// the fight time.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleLoop.h"
#include "Tables/TableBossDetail.h"
#include "engine/SimpleAudio.h"

namespace {

BattleEngine* battle() {
    return BattleEngine::getInstance();
}

BBossManager* bosses() {
    return BBossManager::getInstance();
}

// Builds a buff row in memory. Probability is fixed at 100 so that no chance roll stands between a
// test and its buff. Value and percent default to 0, since only the bleed test needs them; the
// other tests pass just a kind and a time.
BuffStateDetail buffRow(const std::string& name, int kind, int time, int value = 0, float percent = 0) {
    BuffStateDetail d;
    d.type = name;
    d.typeId = kind;
    d.probability = 100;
    d.time = time;
    d.value = value;
    d.percent = percent;
    return d;
}

// A world-boss battle with the boss of row 1 built from its table look (frame events "effect0" to
// "effect2" on its attacks), its row edited first, and one of our heroes that holds its place.
struct BossBattle {
    // The order matters: the row is loaded, then edited, and only then is its hp passed on as the
    // current hit points, so an edited hp gives a boss that starts full. If the row or the boss is
    // missing the constructor returns early and leaves boss null, which is why tests assert on
    // b.boss before using anything else.
    explicit BossBattle(const std::function<void(BBossInfo&)>& edit = nullptr) {
        bosses()->setBossInfo(1);
        BBossInfo* row = bosses()->getBossInfo();
        if (!row) return;
        // Attack 1 and power rate 0 keep the boss's blows small unless a test raises them. The
        // edit runs afterwards, so its values win over these.
        for (int i = 0; i < BBossInfo::kSkillCount; ++i) row->att[i] = 1, row->powerRate[i] = 0;
        if (edit) edit(*row);
        bosses()->setBossCurrentHp(row->hp);
        bosses()->createBoss();
        bosses()->addBossToMap();
        bosses()->setBossRemainTime(600);
        boss = bosses()->getBoss();
        if (!boss) return;
        // Placed 2000 in front of the boss, far outside the reach of 300 that the skill tests set,
        // so nothing attacks until a test moves the hero closer. front() reads the boss, so this
        // has to follow the null check.
        hero = f.addHero(eBattleGroupOur, 0, 1, 1, front() - 2000);
        hero->initBloodValue(1e7f);
        // With no speed of his own the hero stays where a test puts him, and distances worked out
        // from front() remain true over many frames.
        hero->setMoveSpeed(0);
    }
    // The x of the boss's left edge, the side that faces our heroes: a boss at x 2800 that is 400
    // wide has its front at 2600. It needs a boss that was created.
    float front() const { return boss->getPositionX() - 0.5f * boss->getAniWidth(); }
    BossStateMachine* machine() const { return static_cast<BossStateMachine*>(boss->getStateMachine()); }
    std::string movement() const { return boss->getAni()->getAnimation()->getCurrentMovementID(); }
    void setReach(int d) {
        for (int& r : bosses()->getBossInfo()->distance) r = d;
    }

    // The fixture is a member with an initializer, so the battle exists before the constructor
    // body touches the managers. The two pointers below are plain views; this struct deletes
    // neither.
    BattleFixture f{{.battleType = eWorldBossBattleType}};
    Boss* boss = nullptr;
    Hero* hero = nullptr;
};

TEST(Boss, StartsFromTheWorldBossCurrentHitPoints) {
    struct Case {
        long long current;
        // A current value inside the range is taken as it is, a negative one becomes 0, and one
        // above the row's hp is cut to that hp: 900000 becomes 500000.
        float expected;
    } cases[] = {{123456, 123456}, {-5, 0}, {900000, 500000}};
    for (const Case& c : cases) {
        BattleFixture f({.battleType = eWorldBossBattleType});
        bosses()->setBossInfo(1);
        bosses()->setBossCurrentHp(c.current);
        bosses()->createBoss();
        bosses()->addBossToMap();
        Boss* boss = bosses()->getBoss();
        ASSERT_NE(boss, nullptr);
        EXPECT_FLOAT_EQ(boss->getBloodMaxValue(), 500000) << "the row's hp is the maximum";
        EXPECT_FLOAT_EQ(boss->getBloodValue(), c.expected) << c.current;
        EXPECT_FLOAT_EQ(boss->getStartBloodValue(), c.expected);
        EXPECT_EQ(boss->getBattleObjType(), eBattleObjBoss);
        EXPECT_EQ(boss->getParent(), f.battleLayer());
        EXPECT_EQ(boss->getZOrder(), 800);
        // The map is 3000 wide and the boss stands half of his bounding box short of its end, so a
        // box 400 wide would give x 2800.
        EXPECT_FLOAT_EQ(boss->getPositionX(), 3000 - 0.5f * boss->getAniBoundingBoxInMap().size.width);
        EXPECT_EQ(boss->getCurStateId(), eStateBossIdle);
    }
}

TEST(Boss, MissingRowOrLookLeavesNoBossAndTheBattleRuns) {
    // Pass 0 asks for a row that does not exist. Pass 1 has a row, but gives it a type without a
    // look. Both must end with a null boss, and the fight must still run on.
    for (int missing = 0; missing < 2; ++missing) {
        BattleFixture f({.battleType = eWorldBossBattleType});
        if (missing == 0) {
            bosses()->setBossInfo(424242);
            bosses()->setBossCurrentHp(1000);  // no row to take it: logged
        } else {
            bosses()->setBossInfo(1);
            bosses()->getBossInfo()->type = 99;
        }
        bosses()->createBoss();
        bosses()->addBossToMap();
        EXPECT_EQ(bosses()->getBoss(), nullptr);
        bosses()->setBossRemainTime(1);
        f.startClock();
        // 120 frames are 2 s at 60 frames a second, twice the fight time of 1 s, so this also
        // shows that the time stops at 0 with no boss on the map.
        f.step(120);
        EXPECT_FLOAT_EQ(bosses()->getBossRemainTime(), 0);
    }
}

TEST(Boss, CoolDownsChooseTheFirstReadySkillInOrderAndStandStillWithTheClock) {
    BossBattle b([](BBossInfo& r) {
        // Three different cool-downs with one common reach: readiness alone decides between the
        // skills once the hero is within 300.
        r.cd[0] = 10, r.cd[1] = 20, r.cd[2] = 5;
        for (int& d : r.distance) d = 300;
    });
    ASSERT_NE(b.boss, nullptr);
    // A stopped clock (before "ReadyGo") freezes counters and states.
    b.f.step(120);
    EXPECT_FLOAT_EQ(b.machine()->getBossSkillInterval(2), 0);
    EXPECT_EQ(b.boss->getCurStateId(), eStateBossIdle);

    // Out of every reach for 10 s: skills 0 and 2 are ready, then the hero steps in.
    b.f.startClock();
    // 605 frames are a little over 10 s. The counters of 10 s and 5 s are full by then, while the
    // one of 20 s is only half way. The boss stays idle because the hero is still out of reach.
    b.f.step(605);
    EXPECT_EQ(b.boss->getCurStateId(), eStateBossIdle);
    EXPECT_TRUE(b.machine()->isBossSkillCDOverByIndex(0));
    EXPECT_FALSE(b.machine()->isBossSkillCDOverByIndex(1));
    EXPECT_TRUE(b.machine()->isBossSkillCDOverByIndex(2));
    EXPECT_FALSE(b.machine()->isBossSkillCDOverByIndex(3)) << "out of size: not ready";
    b.hero->setPositionX(b.front() - 100);
    b.f.step(2);
    EXPECT_EQ(b.boss->getCurStateId(), eStateBossAttack);
    EXPECT_EQ(b.movement(), "Attack0") << "skill 0 before skill 2 when both are ready";
    // The counter restarts at the frame event inside the attack movement, not when the attack
    // state begins, so the test waits for the counter to drop below 1 from its full 10.
    ASSERT_TRUE(b.f.stepUntil([&] { return b.machine()->getBossSkillInterval(0) < 1; }, 120))
        << "\"effect0\" uses the fire sea and restarts its counter";
    // Using skill 0 restarts its own counter only. Skill 2 has been ready since the fifth second
    // and is still waiting, so it is the next choice after the boss has gone back to idle.
    EXPECT_TRUE(b.machine()->isBossSkillCDOverByIndex(2));
    ASSERT_TRUE(b.f.stepUntil([&] { return b.boss->getCurStateId() == eStateBossIdle; }, 120));
    b.f.step(2);
    EXPECT_EQ(b.movement(), "Attack2") << "then the ready close strike";
}

TEST(Boss, FirstAttackAfterTheShortestCoolDown) {
    BossBattle b([](BBossInfo& r) {
        r.cd[0] = 10, r.cd[1] = 20, r.cd[2] = 5;
        for (int& d : r.distance) d = 300;
    });
    ASSERT_NE(b.boss, nullptr);
    b.hero->setPositionX(b.front() - 100);
    b.f.startClock();
    int frames = 0;
    // The predicate counts its own calls to measure frames. Skill 2 fills after 5 x 60 = 300
    // frames and the following idle update attacks, hence 301 with a margin of 2 for rounding.
    ASSERT_TRUE(b.f.stepUntil(
        [&] {
            ++frames;
            return b.boss->getCurStateId() == eStateBossAttack;
        },
        400));
    EXPECT_NEAR(frames, 301, 2) << "5 s of running clock";
    EXPECT_EQ(b.movement(), "Attack2");
}

TEST(Boss, SilenceLeavesOnlyTheCloseStrike) {
    struct Case {
        float cd2;
        // Skills 0 and 1 are ready after about 60 frames in both cases, so an attack within the
        // 150 frames can only come from skill 2. With a cool-down of 1 s it does, and with 50 s
        // the boss must stand still.
        bool attacks;
    } cases[] = {{1, true}, {50, false}};
    for (const Case& c : cases) {
        BossBattle b([&](BBossInfo& r) {
            r.cd[0] = 1, r.cd[1] = 1, r.cd[2] = c.cd2;
            for (int& d : r.distance) d = 300;
        });
        ASSERT_NE(b.boss, nullptr);
        b.hero->setPositionX(b.front() - 100);
        // The silence is set before the clock starts, so it is in force before any counter fills,
        // and its time of 100 outlasts the 150 frames that are watched.
        b.boss->activeBuffState(b.f.addBuffRow(buffRow("bossSilence", eBuffSilence, 100)), nullptr);
        ASSERT_EQ(b.boss->getCurBuffState(), eBuffSilence);
        b.f.startClock();
        const bool attacked = b.f.stepUntil([&] { return b.boss->getCurStateId() == eStateBossAttack; }, 150);
        EXPECT_EQ(attacked, c.attacks) << "skills 0 and 1 are ready but silenced; skill 2 after " << c.cd2;
        if (attacked) {
            EXPECT_EQ(b.movement(), "Attack2");
        }
    }
}

TEST(Boss, StunBeatsTheAttackChosenInTheSameUpdateAndEndsWithTheBuff) {
    BossBattle b([](BBossInfo& r) {
        // Only skill 0 can become ready during this test, which makes the attack at the end
        // predictable.
        r.cd[0] = 1, r.cd[1] = 50, r.cd[2] = 50;
        for (int& d : r.distance) d = 300;
    });
    ASSERT_NE(b.boss, nullptr);
    b.hero->setPositionX(b.front() - 100);
    b.f.startClock();
    // The counter fills at the end of one update; the next idle update would attack.
    ASSERT_TRUE(b.f.stepUntil([&] { return b.machine()->isBossSkillCDOverByIndex(0); }, 120));
    // This pins the exact moment under test: the counter is full and the boss still idle. Had he
    // attacked already, the stun below would test an interruption instead of the race between both
    // choices.
    ASSERT_EQ(b.boss->getCurStateId(), eStateBossIdle);
    BuffStateDetail* stun = b.f.addBuffRow(buffRow("bossStun", eBuffStun, 1));
    b.boss->activeBuffState(stun, nullptr);
    b.f.step(1);
    EXPECT_EQ(b.boss->getCurStateId(), eStateBossDizzy);
    EXPECT_EQ(b.movement(), "Dizzy");
    ASSERT_TRUE(b.f.stepUntil([&] { return b.boss->getCurBuffState() == eBuffNone; }, 120));
    // The return takes two updates: the first leaves the dizzy state for idle, and the second
    // picks the attack. Skill 0 is still ready because the stun came before it was ever used.
    b.f.step(1);
    EXPECT_EQ(b.boss->getCurStateId(), eStateBossIdle);
    b.f.step(1);
    EXPECT_EQ(b.boss->getCurStateId(), eStateBossAttack);
    b.boss->activeBuffState(stun, nullptr);
    b.f.step(1);
    EXPECT_EQ(b.boss->getCurStateId(), eStateBossDizzy) << "a stun also breaks off an attack";
}

TEST(Boss, FireSeaSpreadsThenBurnsItsTimeHittingEveryFifteenthFrame) {
    BossBattle b([](BBossInfo& r) {
        // Cool-downs of 1000 s keep the state machine from starting a skill by itself, so every
        // hit and sound counted below belongs to the single direct call.
        for (float& cd : r.cd) cd = 1000;
        r.time[0] = 3;
        r.att[0] = 1000;
    });
    ASSERT_NE(b.boss, nullptr);
    const BBossInfo* row = b.boss->getInfo();
    // The fire's centre lies a sixth of the boss's width plus half the reach to his left. The
    // reach is halved as an integer: at x 2800 with a width of 300 and a reach of 501 it is 2800 -
    // 50 - 250 = 2500.
    const float fireX =
        b.boss->getPositionX() - b.boss->getAniWidth() / 6 - static_cast<float>(row->distance[0] / 2);
    b.hero->setPositionX(fireX);
    b.f.startClock();
    engine::SimpleAudio::getInstance()->clearCalls();
    b.boss->useSkillFireSea0();
    ASSERT_NE(b.boss->getFireSeaNode()->getParent(), nullptr);
    ASSERT_TRUE(b.f.stepUntil([&] { return b.boss->isFireSpreading(); }, 120)) << "after the 0.8 s throw";
    EXPECT_FLOAT_EQ(b.boss->getFireSeaNode()->getPositionX(), fireX);
    EXPECT_FLOAT_EQ(b.boss->getFireSeaNode()->getScale(), 1.0f);
    int hits = 0, frames = 0, burning = 0;
    long long dealt = battle()->getDamageTotal(eBattleGroupEnemy);
    // Spreading must pass straight into burning, since a frame with neither would end the loop
    // early. The bound of 400 frames ends the test should the fire never go out.
    while ((b.boss->isFireSpreading() || b.boss->isFireBurning()) && frames < 400) {
        b.f.step(1);
        ++frames;
        burning += b.boss->isFireBurning();
        if (b.boss->isFireBurning()) {
            EXPECT_EQ(b.boss->getFireSpreadWidth(), row->distance[0] / 2);
            EXPECT_EQ(b.boss->getFireSpreadSpeed(), 200);
        }
        const long long now = battle()->getDamageTotal(eBattleGroupEnemy);
        // A hit is seen as a rise of the enemy side's damage total within one frame. The hero is
        // the one target here, so frames with a rise and hits are the same number.
        hits += now > dealt;
        dealt = now;
    }
    EXPECT_GT(frames - burning, 10) << "it spreads first";
    EXPECT_EQ(hits, 12) << "3 s at 60 frames: frames 0, 15, ..., 165";
    EXPECT_NEAR(burning, 180, 1);
    const auto& audio = *engine::SimpleAudio::getInstance();
    for (const auto& [id, file] : audio.getPlayingEffects())
        EXPECT_NE(file, "fireSeaSound.mp3") << "the fire's loop stops with the burn";
    int loops = 0;
    for (const engine::AudioCall& call : audio.callsOf("playEffect"))
        loops += call.file == "fireSeaSound.mp3";
    EXPECT_EQ(loops, 1);
}

TEST(Boss, WindHitsWhatItCrossesEveryFifteenthFrameUntilItArrives) {
    BossBattle b([](BBossInfo& r) {
        for (float& cd : r.cd) cd = 1000;
        // The wind covers 600 in 1 s, so it meets the hero, 300 away, after about half a second.
        // The wait of 120 frames below is twice the whole flight.
        r.time[1] = 1;
        r.distance[1] = 600;
        r.att[1] = 1000;
    });
    ASSERT_NE(b.boss, nullptr);
    b.hero->setPositionX(b.boss->getPositionX() - 300);  // met half way
    b.f.startClock();
    b.boss->useSkillWind1();
    EXPECT_TRUE(b.boss->isWindBlowing());
    const long long before = battle()->getDamageTotal(eBattleGroupEnemy);
    ASSERT_TRUE(b.f.stepUntil([&] { return !b.boss->isWindBlowing(); }, 120));
    EXPECT_GT(battle()->getDamageTotal(eBattleGroupEnemy), before);
    EXPECT_FLOAT_EQ(b.boss->getBulletNode()->getPositionX(), b.boss->getPositionX() - 600);
    for (const auto& [id, file] : engine::SimpleAudio::getInstance()->getPlayingEffects())
        EXPECT_NE(file, "windSound.mp3");
}

TEST(Boss, BleedTakesValueOrPercentOfTheMaximumEachUpdate) {
    struct Case {
        int value;
        float percent;
        // The loss expected in each update, from a maximum of 100000: one percent is 1000, and a
        // plain value is taken as it stands. A row that sets both takes nothing, and neither does
        // a negative one.
        float lost;
    } cases[] = {{0, 0.01f, 1000},
                 {500, 0, 500},
                 {500, 0.01f, 0},
                 // A broken row never turns the bleed into a heal past the maximum.
                 {-500, 0, 0},
                 {0, -0.01f, 0}};
    for (const Case& c : cases) {
        BossBattle b([](BBossInfo& r) {
            r.hp = 100000;
            for (float& cd : r.cd) cd = 1000;
        });
        ASSERT_NE(b.boss, nullptr);
        b.boss->activeBuffState(b.f.addBuffRow(buffRow("bossBleed", eBuffBleed, 100, c.value, c.percent)),
                                nullptr);
        b.f.startClock();
        b.f.step(1);
        EXPECT_FLOAT_EQ(b.boss->getBloodValue(), 100000 - c.lost) << c.value << " / " << c.percent;
        // The second update shows that the percentage is of the maximum, not of what is left:
        // 99000 falls to 98000, where one percent of the rest would give 98010.
        b.f.step(1);
        EXPECT_FLOAT_EQ(b.boss->getBloodValue(), 100000 - 2 * c.lost);
        if (c.lost > 0) {
            // Dividing by 1000 turns hit points out of 100000 into a percentage: 98000 left reads
            // 98.
            EXPECT_FLOAT_EQ(b.f.hud()->bossPercent, (100000 - 2 * c.lost) / 1000);
        }
    }
}

TEST(Boss, DeathCheerAndRoar) {
    {
        // Each part has its own block, so one battle is torn down before the next is built on the
        // same singleton managers.
        BossBattle b;
        ASSERT_NE(b.boss, nullptr);
        // A long buff is put on first so that death has something to clear.
        b.boss->activeBuffState(b.f.addBuffRow(buffRow("bossUp", eBuffDamageUp, 100)), nullptr);
        b.f.startClock();
        b.boss->setBloodValue(0);
        b.f.step(1);
        EXPECT_EQ(b.boss->getCurStateId(), eStateBossDead);
        EXPECT_EQ(b.movement(), "Dead");
        EXPECT_EQ(b.boss->getCurBuffState(), eBuffNone);
    }
    {
        BossBattle b;
        ASSERT_NE(b.boss, nullptr);
        b.f.startClock();
        battle()->procOurBattleResult(true);  // we quit: the boss's side has won
        ASSERT_TRUE(battle()->isGroupTypeWin(eBattleGroupEnemy));
        // The clock has to run again after the result, because a stopped clock freezes the boss's
        // states and he would never reach the cheer.
        battle()->startBattleTime();
        b.f.step(1);
        EXPECT_EQ(b.boss->getCurStateId(), eStateBossCheer);
        EXPECT_EQ(b.movement(), "Cheer");
    }
    {
        BossBattle b([](BBossInfo& r) {
            for (float& cd : r.cd) cd = 1000;
        });
        ASSERT_NE(b.boss, nullptr);
        b.f.startClock();
        // Entering the state starts both the movement and the shake at once, so they are checked
        // before any frame is stepped.
        b.boss->getStateMachine()->setCurStateById(eStateBossRoar);
        EXPECT_EQ(b.movement(), "Roar");
        EXPECT_GT(b.f.sceneMap()->getNumberOfRunningActions(), 0u) << "the screen shakes";
        ASSERT_TRUE(b.f.stepUntil([&] { return b.boss->getCurStateId() == eStateBossIdle; }, 200));
        EXPECT_FLOAT_EQ(b.f.sceneMap()->getPositionY(), 0) << "the shake ends with the roar";
    }
}

TEST(Boss, BuffLooksShowForImmuneSilenceAndDamageUpOnly) {
    struct Case {
        int kind;
        const char* look;
    } cases[] = {{eBuffImmune, "Buff010"}, {eBuffSilence, "Buff006"}, {eBuffDamageUp, "Buff009"}};
    for (const Case& c : cases) {
        BossBattle b;
        ASSERT_NE(b.boss, nullptr);
        // The look is already there, hidden, before any buff, and activating the buff only shows
        // it. Kinds without a look give null, so a caller has to check.
        engine::Armature* look = b.boss->getBuffEffect(c.kind);
        ASSERT_NE(look, nullptr) << c.look;
        EXPECT_EQ(look->getName(), c.look);
        EXPECT_FALSE(look->isVisible());
        b.boss->activeBuffState(b.f.addBuffRow(buffRow("bossLook", c.kind, 100)), nullptr);
        EXPECT_TRUE(look->isVisible());
    }
    BossBattle b;
    ASSERT_NE(b.boss, nullptr);
    EXPECT_EQ(b.boss->getBuffEffect(eBuffStun), nullptr);
    EXPECT_EQ(b.boss->getBuffEffect(eBuffBleed), nullptr);
}

TEST(Boss, WithoutBonesTheBossStillFightsItsSkills) {
    BattleFixture f({.battleType = eWorldBossBattleType});
    f.ensureEffectArmature("BonelessBoss", 30, true, -1);
    bosses()->setBossInfo(1);
    bosses()->setBossCurrentHp(1000);
    // The boss is created directly with a chosen armature, bypassing createBoss, and so has to be
    // registered, added to the layer and placed by hand.
    Boss* boss = Boss::create(bosses()->getBossInfo(), "BonelessBoss");
    ASSERT_NE(boss, nullptr);
    bosses()->setBoss(boss);
    f.battleLayer()->addChild(boss, 800);
    boss->setPosition(2800, 200);
    ASSERT_NE(boss->getBuffEffect(eBuffSilence), nullptr);
    // With no bone to hang on, the look sits at the boss's own origin.
    EXPECT_FLOAT_EQ(boss->getBuffEffect(eBuffSilence)->getPositionX(), 0);
    f.startClock();
    boss->useSkillFireSea0();
    boss->useSkillWind1();
    boss->useSkillForepast2();
    f.step(400);
    EXPECT_FALSE(boss->isFireBurning());
}

TEST(Boss, FightTimeIsHeldAtZero) {
    BattleFixture f({.battleType = eWorldBossBattleType});
    bosses()->setBossRemainTime(0.01f);
    // 0.01 - 0.016 would be -0.006, and the update has to stop at 0. It needs no boss for that.
    bosses()->update(0.016f);
    EXPECT_FLOAT_EQ(bosses()->getBossRemainTime(), 0);
}

}  // namespace
