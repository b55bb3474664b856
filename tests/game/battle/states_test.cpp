// What heroes and soldiers do frame by frame: deciding, walking, attacking through their
// animations, buffs, the enemy wall, the tutorial's listen event, the result and auto battle.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "BattleFixture.h"
#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/HeroStates.h"
#include "Logic/Battle/SoldierStates.h"

namespace {

// Plays small battles frame by frame and checks which state each unit is in, where it stands and
// what it has done to others. Lane builds units with round numbers, so positions and frames can be
// worked out by hand. Tests add units and buildings first, then start the clock, and then step;
// pausing the enemy side keeps a foe still while one unit is watched. Events are counted in a
// table that outlives the single test, so a count has to be reset before use.
BattleEngine* battle() {
    return BattleEngine::getInstance();
}

// The cast is unchecked: the hero must already have its state machine, and it must be a
// HeroStateMachine. The overload for soldiers asks the same of theirs.
HeroStateMachine* machineOf(Hero* h) {
    return static_cast<HeroStateMachine*>(h->getStateMachine());
}

SoldierStateMachine* machineOf(Soldier* s) {
    return static_cast<SoldierStateMachine*>(s->getStateMachine());
}

std::string movementOf(BattleObj* u) {
    return u->getAni()->getAnimation()->getCurrentMovementID();
}

// One target of the other side within 100 points. The healer's row below starts from these values
// and changes the group.
void strikes(SkillDetailsInfo& d) {
    d.targetGroupType = 2;
    d.targetMaxNum = 1;
    d.warningRange = 100;
    d.length = 60;
    d.powerValue = 10;
}

// The probability and time of 100 make the buff take hold and outlast the runs here, so a test
// depends on its kind and amount alone.
BuffStateDetail buff(const std::string& name, int kind, int value = 0, float percent = 0) {
    BuffStateDetail d;
    d.type = name;
    d.typeId = kind;
    d.probability = 100;
    d.time = 100;
    d.value = value;
    d.percent = percent;
    return d;
}

// Returns a reference into a static table, so callers can reset and raise the same counter. The
// listener captures nothing and could not reach a local count.
int& raisedCount(EVENT_TYPE e) {
    static int counts[EVENT_TYPE_COUNT] = {};
    return counts[e];
}

// Counts every raise of the event from now on.
void countRaises(EVENT_TYPE e) {
    raisedCount(e) = 0;
    EventManager::getInstance()->addEventListener(e, nullptr,
                                                  [](EVENT_TYPE ev, EventListener*) { ++raisedCount(ev); });
}

// One lane with units of known numbers: heroes walk 2 points a frame, soldiers 1; both see 400,
// attack every second and stop 20 (heroes) or 10 (soldiers) before the wall. An armed unit's
// general attack reaches 100.
struct Lane {
    // The options are handed to the fixture as it is built, because battle type and seed must be
    // known before units are added.
    explicit Lane(const BattleFixture::Options& o = {}) : f(o) {}

    Hero* hero(int side, float x, bool armed = true, const std::function<void(HeroDetail&)>& edit = nullptr) {
        HeroDetail* row = f.makeHeroRow(0, 1, 1, [&](HeroDetail& r) {
            r.speed = 2;
            r.view = 400;
            r.attackInterval = 1.0f;
            r.distanceWall = 20;
            r.site = eUnitSiteLand;
            r.targetSite = eUnitSiteLand;
            r.hobbyType = -1;
            // Runs after the defaults, so a test can override any of them, such as a view of 0 for
            // a hero that must not notice anything.
            if (edit) edit(r);
        });
        Hero* h = f.addFighter(side, row, x);
        // The skill is attached after the hero exists, since it needs its master. An unarmed hero
        // still walks but has no general attack, which makes it a harmless target or a plain
        // walker.
        if (armed) f.makeSkill(h, eSkillManiGeneral, nullptr, strikes);
        return h;
    }
    Soldier* soldier(int side, float x, const std::function<void(SkillDetailsInfo&)>& skill = strikes,
                     const std::function<void(SoldiersDetailsInfo&)>& edit = nullptr) {
        SoldiersDetailsInfo* row = f.makeSoldierRow(0, 1, [&](SoldiersDetailsInfo& r) {
            r.speed = 1;
            r.viewRange = 400;
            r.attackInterval = 1.0f;
            r.distanceWall = 10;
            r.site = eUnitSiteLand;
            r.targetSite = eUnitSiteLand;
            r.hobbyType = -1;
            if (edit) edit(r);
        });
        Soldier* s = f.addFighter(side, row, x);
        // An empty function, which is what passing nullptr gives, leaves the soldier without a
        // general skill.
        if (skill) f.makeSkill(s, eSkillManiGeneral, nullptr, skill);
        return s;
    }
    // Heroes need the second call to set off. Soldiers walk with the clock alone, so tests about
    // them can call startClock directly.
    void go() {
        f.startClock();
        BHerosManager::getInstance()->bothOurAndEnemyHerosStartGo();
    }

    BattleFixture f;
};

TEST(HeroStates, DuelDerivedSkillFirstAttacksAtOnceFromMoveThenWaitsInIdle) {
    Lane l;
    Hero* ours = l.hero(eBattleGroupOur, 1000);
    Hero* foe = l.hero(eBattleGroupEnemy, 1300);
    ASSERT_NE(l.f.makeSkill(ours, eSkillManiDerived1, nullptr, strikes), nullptr);
    l.go();
    const float foeHp = foe->getBloodValue();

    struct Attack {
        int frame, kind;
        std::string movement;
        float distance, timer;
    };
    std::vector<Attack> attacks;
    std::vector<int> idleFramesBetween;
    int prev = ours->getCurStateId();
    for (int frame = 1; frame <= 200 && attacks.size() < 3; ++frame) {
        const float before = ours->getPositionX();
        l.f.step();
        const int now = ours->getCurStateId();
        if (attacks.empty() && now == eStateHeroMove) {
            ASSERT_FLOAT_EQ(ours->getPositionX(), before + 2)
                << "walks its speed each frame, frame " << frame;
        }
        // Comparing with the previous state records the frame on which an attack begins and not
        // the frames it lasts.
        if (now == eStateHeroAttack && prev != eStateHeroAttack) {
            attacks.push_back({frame, machineOf(ours)->getCurAttackManifestationType(), movementOf(ours),
                               foe->getPositionX() - before, machineOf(ours)->getAttackInterval()});
            // Its cool-down now keeps the derived skill out of the next attacks.
            ours->setAttri(eAttriDerSkill1CD, 100);
        }
        if (!attacks.empty() && now == eStateHeroIdle) idleFramesBetween.push_back(frame);
        prev = now;
    }
    ASSERT_EQ(attacks.size(), 3u);
    EXPECT_EQ(attacks[0].kind, eSkillManiDerived1) << "the derived skill goes before the general attack";
    EXPECT_EQ(attacks[0].movement, "Skill2");
    EXPECT_LE(attacks[0].distance, 100.0f);
    // Both heroes walk 2 points a frame, so the gap shrinks by 4: from 300 to 100 takes 50 frames.
    // The first gap within reach must therefore lie above 96.
    EXPECT_GT(attacks[0].distance, 96.0f) << "attacks on the first frame its target is in reach";
    // Those 50 frames are about 0.83 second, so the timer is still below its one-second interval
    // when the attack starts.
    EXPECT_LT(attacks[0].timer, 1.0f) << "from move it does not wait for its attack timer";
    EXPECT_LT(foe->getBloodValue(), foeHp) << "the animation's effect event used the skill";
    EXPECT_EQ(attacks[1].kind, eSkillManiGeneral);
    EXPECT_TRUE(attacks[1].movement == "Attack1" || attacks[1].movement == "Attack2") << attacks[1].movement;
    // The hit falls at frame 10 of the 20-frame attack; the next waits a full second in idle.
    EXPECT_NEAR(attacks[1].frame - attacks[0].frame, 10 + 60, 2);
    EXPECT_NEAR(attacks[2].frame - attacks[1].frame, 10 + 60, 2);
    // After a hit the attack has 10 frames left and the timer needs 60, which leaves about 50 idle
    // frames. Two such waits make roughly 100.
    EXPECT_GT(idleFramesBetween.size(), 90u) << "waited in idle, not in move";
}

TEST(SoldierStates, ReloadingSoldierWalksOnInMoveWithoutSearching) {
    Lane l;
    Soldier* ours = l.soldier(eBattleGroupOur, 1000);
    Soldier* foe = l.soldier(eBattleGroupEnemy, 1150);
    l.f.startClock();
    // Keeps the foe at 1150, so the gap depends on our soldier's steps alone.
    battle()->setPauseBattle(BATTLE_PASUE_ENEMY);
    // The reload takes 60 frames, so 58 stay just inside it. By then the soldier is at 1058 and
    // the foe 92 points away: in reach, yet not searched for.
    for (int frame = 1; frame <= 58; ++frame) {
        l.f.step();
        ASSERT_EQ(ours->getCurStateId(), eStateSoldierMove) << frame;
        ASSERT_EQ(ours->getTarget(), nullptr) << "no search while reloading, frame " << frame;
        ASSERT_FLOAT_EQ(ours->getPositionX(), 1000.0f + static_cast<float>(frame));
    }
    EXPECT_LT(foe->getPositionX() - ours->getPositionX(), 100.0f) << "walked on with the foe in reach";
    EXPECT_TRUE(l.f.stepUntil([&] { return ours->getCurStateId() == eStateSoldierAttack; }, 5));
    EXPECT_EQ(movementOf(ours), "Attack");
    const float hp = foe->getBloodValue();
    EXPECT_TRUE(l.f.stepUntil([&] { return foe->getBloodValue() < hp; }, 12));
    // stepUntil stops on the very frame the foe loses blood, so the timer is read before it can
    // grow again.
    EXPECT_FLOAT_EQ(machineOf(ours)->getAttackInterval(), 0) << "the hit restarts the attack timer";
}

TEST(HeroStates, StunAndCannotTurnKeepTheHeroFromAttackingAndWalking) {
    struct Case {
        const char* name;
        int buffKind;
        StateID start;
        float foeX;
        StateID expected;
    };
    const Case cases[] = {
        {"stunned in idle drops its target", eBuffStun, eStateHeroIdle, 1060, eStateHeroIdle},
        {"stunned in move goes idle", eBuffStun, eStateHeroMove, 1060, eStateHeroIdle},
        {"cannot turn to a target behind, in move", eBuffCantTurn, eStateHeroMove, 940, eStateHeroMove},
        {"cannot turn to a target behind, in idle", eBuffCantTurn, eStateHeroIdle, 940, eStateHeroIdle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lane l;
        Hero* ours = l.hero(eBattleGroupOur, 1000);
        Hero* foe = l.hero(eBattleGroupEnemy, c.foeX, false);
        l.f.startClock();
        // The foe is also unarmed, so neither its steps nor its attacks can change what the buff
        // alone should decide.
        battle()->setPauseBattle(BATTLE_PASUE_ENEMY);
        ours->getStateMachine()->setCurStateById(c.start);
        // Two seconds are past the one-second interval, and the foe stands 60 points away, inside
        // the reach of 100. Nothing but the buff is left to hold the hero back.
        machineOf(ours)->setAttackInterval(2);
        ours->setTarget(foe);
        ours->activeBuffState(l.f.addBuffRow(buff("fixtureBuff", c.buffKind)), foe);
        const float hp = foe->getBloodValue();
        for (int i = 0; i < 30; ++i) {
            l.f.step();
            ASSERT_EQ(ours->getCurStateId(), c.expected) << "frame " << i;
        }
        // The target set by hand is gone in all four cases, also for the hero that merely cannot
        // turn, because its foe at 940 is behind it.
        EXPECT_EQ(ours->getTarget(), nullptr);
        EXPECT_FLOAT_EQ(ours->getPositionX(), 1000) << "never walked";
        EXPECT_EQ(ours->getDirection(), eBattleDirectionRight) << "never turned";
        EXPECT_FLOAT_EQ(foe->getBloodValue(), hp) << "never attacked";
    }
}

TEST(SoldierStates, StunAndCannotTurnHoldEvenAReloadingSoldier) {
    for (int kind : {eBuffStun, eBuffCantTurn}) {
        SCOPED_TRACE(kind == eBuffStun ? "stunned" : "cannot turn");
        Lane l;
        Soldier* s = l.soldier(eBattleGroupOur, 1000);
        l.f.startClock();
        s->activeBuffState(l.f.addBuffRow(buff("fixtureHold", kind)), s);
        // Half of the one-second reload. An unhindered soldier would have walked 30 points by now.
        l.f.step(30);
        EXPECT_LT(machineOf(s)->getAttackInterval(), s->getAttackIntervalMax()) << "still reloading";
        EXPECT_FLOAT_EQ(s->getPositionX(), 1000);
        // The two buffs hold the soldier in different states: a stun sends it to idle, while one
        // that cannot turn stays in move without taking a step.
        EXPECT_EQ(s->getCurStateId(), kind == eBuffStun ? eStateSoldierIdle : eStateSoldierMove);
    }
}

TEST(HeroStates, SilencedHeroMakesGeneralAttacksOnly) {
    Lane l;
    Hero* ours = l.hero(eBattleGroupOur, 1000);
    Hero* foe = l.hero(eBattleGroupEnemy, 1060, false);
    l.f.makeSkill(ours, eSkillManiDerived1, nullptr, strikes);
    l.f.makeSkill(ours, eSkillManiSpecial, nullptr, strikes);
    l.f.hud()->skillReady[0] = true;
    // Auto battle, a ready button and a full attack timer would let the special and derived skills
    // go ahead, so their absence must come from the silence.
    battle()->setAutoBattle(true);
    l.f.startClock();
    battle()->setPauseBattle(BATTLE_PASUE_ENEMY);
    machineOf(ours)->setAttackInterval(2);
    ours->activeBuffState(l.f.addBuffRow(buff("fixtureSilence", eBuffSilence)), foe);
    std::vector<int> kinds;
    for (int i = 0; i < 180; ++i) {
        l.f.step();
        ASSERT_NE(ours->getCurStateId(), eStateHeroSkill);
        // Adds a kind only when it differs from the last one recorded. Many general attacks leave
        // a single entry, and any other kind in between would lengthen the list.
        if (ours->getCurStateId() == eStateHeroAttack &&
            (kinds.empty() || kinds.back() != machineOf(ours)->getCurAttackManifestationType()))
            kinds.push_back(machineOf(ours)->getCurAttackManifestationType());
    }
    EXPECT_EQ(kinds, std::vector<int>{eSkillManiGeneral});
    // Shows that attacks really landed; a hero that did nothing would have left the foe at full
    // blood.
    EXPECT_LT(foe->getBloodValue(), foe->getBloodMaxValue());
}

TEST(UnitStates, GroundUnitsStopBeforeTheStandingWallAndWalkOnOnceItFalls) {
    Lane l;
    l.f.addBuildings();
    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    BattleBuilding* wall = buildings->getEnemyWall();
    ASSERT_NE(wall, nullptr);
    const float wx = wall->getPositionX();
    // None of the walkers here has a skill, so where they stop is decided by the wall and not by
    // an attack on it.
    Hero* hero = l.hero(eBattleGroupOur, wx - 200, false);
    Soldier* ground = l.soldier(eBattleGroupOur, wx - 100, nullptr);
    Soldier* flying =
        l.soldier(eBattleGroupOur, wx - 100, nullptr, [](SoldiersDetailsInfo& r) { r.site = eUnitSiteSky; });
    Soldier* enemy =
        l.soldier(eBattleGroupEnemy, wx + 50, nullptr, [](SoldiersDetailsInfo& r) { r.site = eUnitSiteSky; });
    l.go();
    // The hero needs 90 frames for its 180 points and the ground soldier 90 for its 90, so both
    // have long been standing. The flying soldier has had time to pass the wall, 100 points ahead
    // of its start.
    l.f.step(200);
    // The tolerance is one step of 2 points plus rounding, since a unit stops on a whole step. The
    // soldier below gets one point for the same reason.
    EXPECT_NEAR(hero->getPositionX(), wx - 20, 2.01f) << "its distance before the wall";
    EXPECT_NEAR(ground->getPositionX(), wx - 10, 1.01f);
    EXPECT_GT(flying->getPositionX(), wx) << "flying units pass over the wall";
    EXPECT_LT(enemy->getPositionX(), wx) << "the enemy's units never stop at it";
    EXPECT_EQ(hero->getCurStateId(), eStateHeroMove) << "stopped, not idle";

    wall->setBloodValue(0);
    BattleBuilding* camp = buildings->getCamp(eBattleGroupEnemy);
    // The hero's limit once the wall is down: a quarter of the camp's width before the camp's
    // position. It may overshoot by at most one step.
    const float bound = camp->getPositionX() - 0.25f * camp->getAniWidth();
    l.f.step(600);
    EXPECT_GT(hero->getPositionX(), bound) << "walks on to the enemy camp's near quarter";
    EXPECT_LE(hero->getPositionX(), bound + 2.01f);
}

TEST(HeroStates, ListenEventWhenOurHeroComesInReachOfTheWall) {
    for (bool wall : {true, false}) {
        SCOPED_TRACE(wall ? "with the wall" : "without a wall");
        Lane l;
        BattleFixture::Buildings b;
        b.wall = wall;
        l.f.addBuildings(b);
        BattleBuilding* w = BBuildingsManager::getInstance()->getEnemyWall();
        // Without a wall the hero still needs a place to start: 2550 - 400 = 2150.
        const float wx = w ? w->getPositionX() : 2550.0f;
        // Sees nothing, so it walks up to the wall's front.
        Hero* hero = l.hero(eBattleGroupOur, wx - 400, true, [](HeroDetail& r) { r.view = 0; });
        countRaises(EVENT_TYPE_IN_ATK_RANGE);
        // A range above 0 arms the event, and raising it sets the range back to 0. Without a wall
        // it is not raised, and the 30 stays.
        battle()->setTeachListenRange(30);
        l.go();
        if (!wall) {
            l.f.step(300);
            EXPECT_EQ(raisedCount(EVENT_TYPE_IN_ATK_RANGE), 0);
            EXPECT_EQ(battle()->getTeachListenRange(), 30);
            continue;
        }
        // The distance is measured to the wall's front, a third of its width before its position.
        // The event comes 100 points ahead of that, at the reach of the general attack and not at
        // the 30 set above.
        const float front = wx - w->getAniWidth() / 3;
        ASSERT_TRUE(l.f.stepUntil([] { return raisedCount(EVENT_TYPE_IN_ATK_RANGE) > 0; }, 300));
        EXPECT_NEAR(hero->getPositionX(), front - 100, 2.01f) << "within the general attack's reach";
        EXPECT_EQ(battle()->getTeachListenRange(), 0);
        // The hero is still in reach during these frames, so a range that had stayed armed would
        // raise the event again.
        l.f.step(60);
        EXPECT_EQ(raisedCount(EVENT_TYPE_IN_ATK_RANGE), 1) << "raised once";
    }
}

TEST(UnitStates, AtAResultWinnersCheerAndLosersStandIdle) {
    for (bool weWin : {true, false}) {
        SCOPED_TRACE(weWin ? "we win" : "we lose");
        Lane l;
        l.f.addBuildings();
        Hero* ourHero = l.hero(eBattleGroupOur, 600);
        Soldier* ourSoldier = l.soldier(eBattleGroupOur, 500);
        Hero* foeHero = l.hero(eBattleGroupEnemy, 2200);
        Soldier* foeSoldier = l.soldier(eBattleGroupEnemy, 2300);
        Hero* dead[2] = {l.hero(eBattleGroupOur, 400), l.hero(eBattleGroupEnemy, 2400)};
        l.go();
        l.f.step(10);
        ASSERT_EQ(ourHero->getCurStateId(), eStateHeroMove);
        // Killed one frame before the result is asked for, so both heroes are already in their
        // death state when winners and losers are told apart.
        for (Hero* h : dead) h->setBloodValue(0);
        l.f.step();
        // The fallen wall is what makes it a win. With the wall standing, the same call below ends
        // in a loss.
        if (weWin) {
            BBuildingsManager::getInstance()->getEnemyWall()->setBloodValue(0);
            l.f.step();
        }
        battle()->procOurBattleResult(true);
        ASSERT_EQ(battle()->getBattleResult(), weWin ? eBattleResultWin : eBattleResultLose);
        // The dead are looked at after two frames and not after the 60 below, because a dead hero
        // is removed once its death animation ends and the pointer must not be used after that.
        l.f.step(2);
        for (Hero* h : dead)
            EXPECT_EQ(h->getCurStateId(), eStateHeroDead) << "the dead neither cheer nor idle";
        l.f.step(60);
        Hero* winnerHero = weWin ? ourHero : foeHero;
        Hero* loserHero = weWin ? foeHero : ourHero;
        Soldier* winnerSoldier = weWin ? ourSoldier : foeSoldier;
        Soldier* loserSoldier = weWin ? foeSoldier : ourSoldier;
        EXPECT_EQ(winnerHero->getCurStateId(), eStateHeroCheer);
        EXPECT_EQ(movementOf(winnerHero), "Cheer");
        EXPECT_EQ(winnerSoldier->getCurStateId(), eStateSoldierCheer);
        EXPECT_EQ(loserHero->getCurStateId(), eStateHeroIdle);
        EXPECT_EQ(loserSoldier->getCurStateId(), eStateSoldierIdle);
        // Taken after the loser has settled in idle, so any later walking shows as a change of
        // position.
        const float x = loserHero->getPositionX();
        l.f.step(30);
        EXPECT_FLOAT_EQ(loserHero->getPositionX(), x) << "losers stay idle";
    }
}

TEST(HeroStates, OurHeroesCastTheirSpecialOnlyWithAutoBattle) {
    struct Case {
        const char* name;
        bool autoBattle;
        bool bannerShowing;
        bool oursCasts;
    };
    const Case cases[] = {
        {"auto battle off", false, false, false},
        {"auto battle on", true, false, true},
        {"auto battle on, another banner playing", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lane l;
        Hero* ours = l.hero(eBattleGroupOur, 500);
        // The two heroes start 2000 points apart and see 400, so neither cast depends on having a
        // target in reach.
        Hero* foe = l.hero(eBattleGroupEnemy, 2500);
        l.f.makeSkill(ours, eSkillManiSpecial, nullptr, strikes);
        l.f.makeSkill(foe, eSkillManiSpecial, nullptr, strikes);
        FakeBattleHud* hud = l.f.hud();
        hud->skillReady[0] = true;
        // Stands for another special's banner on the screen. It holds back our hero in auto battle
        // but not the enemy's.
        hud->skillBarShowing = c.bannerShowing;
        battle()->setAutoBattle(c.autoBattle);
        countRaises(EVENT_TYPE_HERO_SKILL_END);
        l.go();
        bool oursCast = false, foeCast = false;
        for (int i = 0; i < 120; ++i) {
            l.f.step();
            // Collected over all frames, because the special may begin and end within the 120 and
            // a look at the last state would miss it.
            oursCast |= ours->getCurStateId() == eStateHeroSkill;
            foeCast |= foe->getCurStateId() == eStateHeroSkill;
        }
        EXPECT_EQ(oursCast, c.oursCasts);
        EXPECT_TRUE(foeCast) << "the enemy casts from move whenever its special is ready";
        if (!c.oursCasts) {
            // A special that was not cast must leave the button's cool-down bar alone, even though
            // the button showed ready throughout.
            EXPECT_TRUE(hud->coolDowns[0].empty());
            continue;
        }
        EXPECT_EQ(hud->coolDowns[0].size(), 1u) << "the button's cool-down bar ran once";
        EXPECT_GE(hud->skillBars, 1);
        EXPECT_TRUE(hud->menusEnabled) << "the menus come back when the special ends";
        EXPECT_EQ(raisedCount(EVENT_TYPE_HERO_SKILL_END), 1);
        // Our special plays at a changed speed, so the scale has to be back at 1 afterwards or the
        // next animations would run slow too.
        EXPECT_EQ(ours->getAni()->getAnimation()->getSpeedScale(), 1.0f);
    }
}

TEST(HeroStates, SkillButtonStartsTheSpecialWithoutAutoBattle) {
    Lane l;
    Hero* ours = l.hero(eBattleGroupOur, 500);
    l.f.makeSkill(ours, eSkillManiSpecial, nullptr, strikes);
    l.go();
    l.f.step();
    // Called directly on the machine, with auto battle off and no ready button set on the HUD. The
    // state, movement and speed change inside the call, so they are checked before another frame.
    machineOf(ours)->startSpecialSkill();
    EXPECT_EQ(ours->getCurStateId(), eStateHeroSkill);
    EXPECT_EQ(movementOf(ours), "Skill1");
    EXPECT_FLOAT_EQ(ours->getAni()->getAnimation()->getSpeedScale(), 0.8f) << "our special plays slower";
    EXPECT_TRUE(l.f.stepUntil([&] { return ours->getCurStateId() == eStateHeroIdle; }, 60));
    // Leaving the special clears the kind of attack, so the hero in idle no longer counts as using
    // a skill.
    EXPECT_EQ(machineOf(ours)->getCurAttackManifestationType(), eSkillManiNone);
}

TEST(UnitStates, InAWorldBossBattleTheBossIsTheTargetWhileItLives) {
    for (bool soldier : {false, true})
        for (bool bossDead : {false, true}) {
            SCOPED_TRACE(std::string(soldier ? "soldier" : "hero") +
                         (bossDead ? ", boss dead" : ", boss alive"));
            Lane l({.battleType = eWorldBossBattleType});
            Boss* boss = l.f.addBoss(1);
            ASSERT_NE(boss, nullptr);
            BBossManager::getInstance()->setBossRemainTime(100);
            // The boss is put into its death state directly, without taking its blood, so the test
            // turns on how the units treat a boss in that state.
            if (bossDead) boss->getStateMachine()->setCurStateById(eStateBossDead);
            // Both branches are cast to the base class because the conditional operator needs one
            // common type.
            BattleObj* u = soldier ? static_cast<BattleObj*>(l.soldier(eBattleGroupOur, 500))
                                   : static_cast<BattleObj*>(l.hero(eBattleGroupOur, 500));
            l.soldier(eBattleGroupEnemy, 600);  // in sight, but not what the boss battle is about
            l.go();
            // Ten frames past the one-second reload, before which a soldier does not search for a
            // target.
            l.f.step(70);
            // With the boss dead the target stays null although an enemy soldier is in sight, and
            // the unit keeps walking all the same.
            EXPECT_EQ(u->getTarget(), bossDead ? nullptr : boss);
            EXPECT_GT(u->getPositionX(), 500) << "walks towards the boss";
        }
}

TEST(SoldierStates, WithoutTargetsFightersWalkHealersWaitAndUnarmedSoldiersNeverAttack) {
    struct Case {
        const char* name;
        std::function<void(SkillDetailsInfo&)> skill;
        StateID expected;
        float walked;
    };
    // A healer is a striker whose skill aims at group 1, its own side, instead of group 2.
    auto heals = [](SkillDetailsInfo& d) {
        strikes(d);
        d.targetGroupType = 1;
    };
    // At one point a frame the fighter covers 120 points in the 120 frames. The healer walks only
    // while it reloads, so it stops after 60 frames and 60 points.
    const Case cases[] = {
        {"a fighter walks towards the enemy camp", strikes, eStateSoldierMove, 120},
        {"a healer without anyone wounded waits in idle after reloading", heals, eStateSoldierIdle, 60},
        {"a soldier without a general skill walks and never attacks", nullptr, eStateSoldierMove, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lane l;
        Soldier* s = l.soldier(eBattleGroupOur, 1000, c.skill);
        Soldier* foe = nullptr;
        // Only the unarmed soldier gets a foe, since a fighter would attack one. At 1120 after the
        // run it is 180 points from the foe, well within its sight of 400.
        if (!c.skill) foe = l.soldier(eBattleGroupEnemy, 1300, nullptr);
        l.f.startClock();
        battle()->setPauseBattle(BATTLE_PASUE_ENEMY);
        for (int i = 0; i < 120; ++i) {
            l.f.step();
            ASSERT_NE(s->getCurStateId(), eStateSoldierAttack);
        }
        EXPECT_EQ(s->getCurStateId(), c.expected);
        EXPECT_NEAR(s->getPositionX() - 1000, c.walked, 1.01f);
        if (foe) {
            EXPECT_FLOAT_EQ(foe->getBloodValue(), foe->getBloodMaxValue());
        }
    }
}

TEST(UnitStates, BleedingAndRegenerationTickEveryFrame) {
    struct Case {
        const char* name;
        int kind;
        int value;
        float percent;
        float perFrame;
    };
    const Case cases[] = {
        {"bleed by value", eBuffBleed, 3, 0, -3},
        {"bleed by percent of the maximum", eBuffBleed, 0, 0.01f, -9},
        {"value and percent both set: nothing", eBuffBleed, 3, 0.01f, 0},
        {"regeneration by value", eBuffRegenerate, 3, 0, 3},
        // Broken rows: a tick takes at most the whole and never changes its sign.
        {"bleed by a percent far past the maximum", eBuffBleed, 0, 1e9f, -50},
        {"regeneration by a negative percent", eBuffRegenerate, 0, -1e9f, 0},
        {"bleed by a negative value", eBuffBleed, -7, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lane l;
        // A maximum of 900 makes one percent 9 points a frame.
        Hero* h = l.hero(eBattleGroupOur, 1000, false, [](HeroDetail& r) { r.hp = 900; });
        // Starting at 500 leaves room both ways: ten ticks of regeneration add 30 and ten of
        // bleeding by percent take 90, so neither meets a limit.
        h->setBloodValue(500);
        l.f.startClock();
        h->activeBuffState(l.f.addBuffRow(buff("fixtureTick", c.kind, c.value, c.percent)), h);
        l.f.step(10);
        // The -50 for the oversized percent stands for blood ending at 0: 500 - 10 * 50. The
        // wrong-signed rows must leave exactly 500.
        EXPECT_NEAR(h->getBloodValue(), 500 + 10 * c.perFrame, 0.01f);
    }
}

TEST(UnitStates, DeathPlaysOnceAndCountsTheSoldierOnce) {
    Lane l;
    BSoldiersManager::getInstance()->addBSoldierInfo(eBattleGroupOur, {0, 1, -1, 2, 0});
    Soldier* s = l.soldier(eBattleGroupOur, 1000);
    l.soldier(eBattleGroupOur, 900);  // keeps our side alive
    Hero* h = l.hero(eBattleGroupOur, 800);
    l.f.startClock();
    s->setBloodValue(0);
    h->setBloodValue(0);
    // One frame is enough for units without blood to enter their death state. The soldier is
    // hidden at once, while the hero stays until its animation has played.
    l.f.step();
    EXPECT_EQ(s->getCurStateId(), eStateSoldierDead);
    EXPECT_FALSE(s->getAni()->isVisible());
    l.f.step(2);  // gone: its row has no death animation
    // One of the two soldiers is left, and its fallen comrade was counted once although several
    // frames passed after the death.
    EXPECT_EQ(BSoldiersManager::getInstance()->getSoldiers(eBattleGroupOur).size(), 1u);
    EXPECT_EQ(BSoldiersManager::getInstance()->getOneBSoldierInfo(eBattleGroupOur, 0)->dead, 1);
    EXPECT_EQ(h->getCurStateId(), eStateHeroDead);
    EXPECT_TRUE(l.f.hud()->deadButtons[0]) << "our hero's button shows its death";
    // The hero is looked up by its slot instead of through h, because the object is gone once it
    // has been removed.
    EXPECT_TRUE(
        l.f.stepUntil([&] { return BHerosManager::getInstance()->getHeroByIndex(0, 0) == nullptr; }, 60))
        << "removed once its death animation ended";
}

TEST(UnitStates, SameSeedSameBattleUnderTheStates) {
    // Each run builds its own Lane, so the second run also shows that nothing left behind by the
    // first changes the battle.
    auto run = [](uint64_t seed) {
        Lane l({.seed = seed});
        l.f.addBuildings({.campHp = 3000, .wallHp = 800, .storageHp = 500});
        for (int side = 0; side < 2; ++side) {
            const float home = side == eBattleGroupOur ? 300.0f : 2300.0f;
            // Turns the offsets towards the other side: our heroes stand at 300 and 330 with
            // soldiers behind at 280, 260 and 240, and the enemy is laid out in mirror image.
            const float dir = side == eBattleGroupOur ? 1.0f : -1.0f;
            for (int i = 0; i < 2; ++i) l.hero(side, home + dir * 30.0f * static_cast<float>(i));
            for (int i = 0; i < 3; ++i) l.soldier(side, home - dir * 20.0f * static_cast<float>(i + 1));
        }
        l.go();
        std::vector<float> trace;
        for (int frame = 0; frame < 900; ++frame) {
            l.f.step();
            // One number per unit and frame. A unit that moves, loses blood or is removed at
            // another time changes the values or the length of the trace.
            for (BattleObj* u : l.f.units()) trace.push_back(u->getPositionX() + u->getBloodValue());
        }
        return std::make_tuple(battle()->getDamageTotal(0), battle()->getDamageTotal(1), trace);
    };
    const auto a = run(5);
    // Guards the comparison below, which two battles without any fighting could also pass.
    EXPECT_GT(std::get<0>(a) + std::get<1>(a), 0) << "they fought";
    // The floats are compared exactly and without a tolerance, so the smallest difference in 900
    // frames, or 15 seconds, fails the test.
    EXPECT_EQ(a, run(5));
}

}  // namespace
