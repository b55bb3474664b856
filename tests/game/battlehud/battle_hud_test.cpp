// The battle HUD over a running battle: soldier slots and deployment, loot, the clock, hero bars
// and skill buttons, the auto switch, the quit question, the big-skill cut-in and the tutorial's
// button rectangles.

#include <cmath>

#include "BattleHudFixture.h"
#include "Logic/Base/EventManager.h"
#include "Logic/Base/StateID.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/HeroStates.h"
#include "Utils/GlobalHelpers.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/Scheduler.h"

using namespace battlehud;

namespace {

BattleEngine* engineRules() {
    return BattleEngine::getInstance();
}

// Counts the press events raised while it is installed.
int pressEvents = 0;
// The count is zeroed before the listener is added, so a test sees just the presses raised after
// this call. The lambda captures nothing, which is why the count lives at namespace scope.
void listenForPresses() {
    pressEvents = 0;
    EventManager::getInstance()->addEventListener(EVENT_TYPE_PRESS_OBJECT, nullptr,
                                                  [](EVENT_TYPE, EventListener*) { ++pressEvents; });
}

}  // namespace

// One HUD object stands behind three accessors: the two ports the battle rules call and the
// concrete layer. All of them must name the same object while it is in the scene.
TEST_F(BattleHudTest, TheLiveHudIsTheOneTheRulesReachUntilItLeaves) {
    build();
    EXPECT_EQ(BattleHud::current(), static_cast<BattleHudPort*>(hud));
    EXPECT_EQ(SoldierButtons::current(), static_cast<SoldierButtonsPort*>(hud));
    EXPECT_EQ(BattleUILayer::current(), hud);
    // From here on the test reads the accessors and leaves the hud pointer alone, because the
    // parent may have held the last reference to the layer.
    hud->removeFromParent();
    EXPECT_EQ(BattleHud::current(), nullptr) << "a HUD that left the scene is never reached";
    EXPECT_EQ(SoldierButtons::current(), nullptr);
    // A frame also has to run with no HUD registered, since the battle goes on stepping after the
    // layer has left.
    f->step();
}

// The kinds are packed against the right edge: with n kinds, button i stands on slot 6 - n + i.
// For n = 2, buttons 0 and 1 take slots 4 and 5, and slots 0 to 3 stay empty.
TEST_F(BattleHudTest, SoldierKindsFillTheSlotsFromTheRight) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        // Each count needs a new battle, because the records have to be in place before the HUD is
        // built and those of the previous round must not add to them.
        start(ePvpBattleType);
        for (int i = 0; i < n; ++i) addRecord(i, 5);
        buildAndOpen();
        const auto& slots = hud->getSoldierSlots();
        const auto& buttons = hud->getSoldierButtons();
        const float w = buttons[0]->getContentSize().width;
        // Slot positions are button centres, so half a width is added to reach the right edge of
        // the last one.
        EXPECT_FLOAT_EQ(slots[5].x + w / 2, VisibleRect::width() - 15)
            << "the last place ends 15 from the edge";
        EXPECT_FLOAT_EQ(slots[1].x - slots[0].x, w + 5);
        for (int i = 0; i < 6; ++i) {
            // All six buttons exist whatever the line-up; those without a record are hidden rather
            // than left out, so indexing up to 5 is valid here.
            EXPECT_EQ(buttons[i]->isVisible(), i < n) << i;
            if (i >= n) continue;
            EXPECT_FLOAT_EQ(buttons[i]->getPositionX(), slots[6 - n + i].x) << i;
            EXPECT_FLOAT_EQ(buttons[i]->getPositionY(), slots[6 - n + i].y) << i;
            // A full clock means ready: a kind can be sent from the start, with no cool-down to
            // wait for first.
            EXPECT_FLOAT_EQ(hud->getSoldierCDClocks()[i]->getPercentage(), 100);
        }
    }
}

// Eight kinds, types 0 to 7, meet six buttons. The first six are shown and the other two records
// get no button, so code that walks the records must not use their index on the buttons unchecked.
TEST_F(BattleHudTest, SoldierRecordsBeyondTheSixButtonsGetNone) {
    for (int i = 0; i < 8; ++i) addRecord(i % 8, 2);
    buildAndOpen();
    EXPECT_EQ(hud->getSoldierButtons().size(), 6u);
    for (Button* b : hud->getSoldierButtons()) EXPECT_TRUE(b->isVisible());
}

// Follows one kind through its whole life: a refused press, three sends with a cool-down between
// them, then the empty state. The record's deployed count, the manager's live list and the
// button's clock must agree at every step.
TEST_F(BattleHudTest, ASoldierKindOfThreeDeploysThreeTimesThenStaysDisabledAtZero) {
    BSoldierInfo* record = f->addSoldierRecord(eBattleGroupOur, 0, 1, 3, 1.0f);
    BSoldiersManager::getInstance()->loadAllSoldiersBeforeAndAddToMap();
    buildAndOpen();
    Button* b = hud->getSoldierButtons()[0];
    engine::ProgressTimer* clock = hud->getSoldierCDClocks()[0];
    // This is a reference to the manager's own list, so its size follows each deployment without
    // being fetched again.
    const auto& live = BSoldiersManager::getInstance()->getSoldiers(eBattleGroupOur);

    // With the switch off the tap still reaches the button, yet no soldier is sent and the button
    // stays enabled. A refused press must not start a cool-down.
    engineRules()->setCanPressSoldier(false);
    press(b);
    EXPECT_TRUE(live.empty()) << "the tutorial switch holds the soldier buttons";
    EXPECT_TRUE(b->isEnabled());
    engineRules()->setCanPressSoldier(true);
    f->step(40);  // past the button's re-click guard

    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(b->isEnabled());
        press(b);
        EXPECT_EQ(live.size(), static_cast<size_t>(round)) << "the manager sent one soldier";
        EXPECT_EQ(record->deployed, round);
        EXPECT_FALSE(b->isEnabled());
        // After the third send nobody is left, so there is no cool-down to wait for and the checks
        // below would not hold.
        if (round == 3) break;
        EXPECT_LT(clock->getPercentage(), 100) << "the cool-down starts from empty";
        // The handler is called directly because a tap on a disabled button would not prove much.
        // This shows that the handler itself refuses while the clock runs.
        hud->onSoldierCallBack(b);
        EXPECT_EQ(record->deployed, round) << "a press during the cool-down sends nothing";
        EXPECT_TRUE(f->stepUntil([&] { return b->isEnabled(); }, 120));
        EXPECT_FLOAT_EQ(clock->getPercentage(), 100);
        EXPECT_FLOAT_EQ(record->coolDownLeft, 0) << "the clock and the record come round together";
    }
    // The wait is 180 frames, longer than the 120 allowed for each earlier cool-down, so a timer
    // that wrongly brought the button back would have done so by now.
    f->step(180);
    EXPECT_FALSE(b->isEnabled()) << "an empty kind stays disabled";
    EXPECT_FLOAT_EQ(clock->getPercentage(), 0);
}

// Covers the case where the button looks ready but its record is not. The handler must trust the
// record, send nothing, and still run the clock again; if it merely disabled the button, nothing
// would enable it later.
TEST_F(BattleHudTest, AButtonWhoseRecordStillCoolsDownSendsNothingAndRunsItsClockAgain) {
    BSoldierInfo* record = f->addSoldierRecord(eBattleGroupOur, 0, 1, 2, 1.0f);
    BSoldiersManager::getInstance()->loadAllSoldiersBeforeAndAddToMap();
    buildAndOpen();
    record->coolDownLeft = 0.5f;  // the record disagrees with the full clock
    Button* b = hud->getSoldierButtons()[0];
    hud->onSoldierCallBack(b);
    EXPECT_EQ(record->deployed, 0);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(f->stepUntil([&] { return b->isEnabled(); }, 120)) << "the button comes back";
}

// The totals are gold 1000, water crystal 500 and magic crystal 200. Each kind has two numbers,
// what the storages still hold and what we have taken, and both are kept between 0 and the
// maximum.
TEST_F(BattleHudTest, LootMovesFromTheStoragesToTheTakeWithinItsBounds) {
    BBuildingsManager::getInstance()->setLootTotals(1000, 500, 200);
    build();
    EXPECT_EQ(hud->getGoldTotalMaxNum(), 1000);
    EXPECT_EQ(hud->getGoldTotalNum(), 1000);
    // A move changes both sides: the gold storages go from 1000 to 700 and the take from 0 to 300.
    hud->moveGold(300);
    // Asking for 250 of 200 empties the storages and adds 200 to the take, not 250.
    hud->moveMagicCrystal(250);
    // This lowers the storages alone: 500 - 800 stops at 0 and the water crystal take stays 0.
    hud->loseWaterCrystalTotalNum(800);
    // This raises the take alone: 300 + 900 would be 1200 and is held at 1000, while the storages
    // keep their 700.
    hud->addGoldGetNum(900);
    EXPECT_EQ(hud->getGoldTotalNum(), 700);
    EXPECT_EQ(hud->getGoldGetNum(), 1000) << "the take never passes the maximum";
    EXPECT_EQ(hud->getMagicCrystalTotalNum(), 0) << "the storages never go below 0";
    EXPECT_EQ(hud->getMagicCrystalGetNum(), 200);
    EXPECT_EQ(hud->getWaterCrystalTotalNum(), 0);
    EXPECT_EQ(hud->getWaterCrystalGetNum(), 0);
    hud->moveGold(-50);
    EXPECT_EQ(hud->getGoldTotalNum(), 700) << "a negative amount moves nothing";
    // The numbers above are right at once, but the labels are read only after a second of frames.
    // The gained labels carry a plus sign and the remaining ones do not.
    f->step(60);
    EXPECT_EQ(hud->getRemainingLabel(BattleUILayer::eLootGold)->getString(), "700");
    EXPECT_EQ(hud->getGainedLabel(BattleUILayer::eLootGold)->getString(), "+1000");
    EXPECT_EQ(hud->getGainedLabel(BattleUILayer::eLootMagicCrystal)->getString(), "+200");
}

// Water crystal has a higher ceiling than what the storages hold, since enemy soldiers carry some
// too. Capping the take at the storage total of 100 would lose what their drops bring in.
TEST_F(BattleHudTest, WaterCrystalTakeAlsoCoversWhatEnemyUnitsCarry) {
    f->addBuildings();  // the enemy camp's level sets what a soldier carries
    BBuildingsManager::getInstance()->setLootTotals(0, 100, 0);
    f->addSoldierRecord(eBattleGroupEnemy, 0, 1, 3);
    // The enemy soldiers are loaded before the HUD is built, so that what they carry is known when
    // the maximum is needed.
    BSoldiersManager::getInstance()->loadAllSoldiersBeforeAndAddToMap();
    const int carried = BSoldiersManager::getInstance()->getEnemyAllSoldiersWaterCrystalNum();
    ASSERT_GT(carried, 0);
    build();
    // What a collected drop adds, through the port the drops reach.
    BattleHud::current()->addWaterCrystalGetNum(60);
    EXPECT_EQ(hud->getWaterCrystalGetNum(), 60);
    // 60 + 100000 is far above the ceiling, so the take ends exactly at the 100 in storage plus
    // the carried amount.
    BattleHud::current()->addWaterCrystalGetNum(100000);
    EXPECT_EQ(hud->getWaterCrystalGetNum(), 100 + carried);
}

// Building the HUD starts neither the clock nor touch; both wait for the opening to end. After
// that the engine owns the time and the HUD's labels only repeat it.
TEST_F(BattleHudTest, ReadyGoStartsTheClockAndTouchAndTheEngineWritesTheClockLabels) {
    build();
    EXPECT_FALSE(hud->isOpened());
    EXPECT_FALSE(engineRules()->isBattleTimeCounting()) << "the clock waits for the opening";
    EXPECT_FALSE(hud->isTouchEnabled());
    ASSERT_TRUE(f->stepUntil([&] { return hud->isOpened(); }, 600));
    EXPECT_TRUE(engineRules()->isBattleTimeCounting());
    EXPECT_TRUE(hud->isTouchEnabled());
    EXPECT_EQ(hud->getReadyGo(), nullptr);
    engineRules()->start();
    f->step(90);
    // The time is read once, after the last step, so both labels are compared with the same
    // moment.
    const float left = engineRules()->getBattleTime();
    EXPECT_GT(left, 0);
    EXPECT_EQ(hud->getMinuteLabel()->getString(), gGetMinuteStr(left));
    EXPECT_EQ(hud->getSecondLabel()->getString(), gGetSecondStr(left));
    EXPECT_EQ(hud->getTimeSignalLabel()->getString(), ":");
    // The labels hang on the time panel, so hiding that one node hides the whole clock.
    EXPECT_EQ(hud->getMinuteLabel()->getParent(), hud->getTimePanel());
}

TEST_F(BattleHudTest, HeroBarsAndWarningsFollowTheRules) {
    Hero* hero = f->addHero(eBattleGroupOur, 0, 1, 1, 300);
    ASSERT_NE(hero, nullptr);
    f->makeSkill(hero, eSkillManiSpecial, nullptr, [](SkillDetailsInfo&) {});
    build();
    // Two bars show the same blood: the front one jumps to 40 at once, while the trail behind it
    // still reads 100 and slides down over the next frames.
    hud->setHeroBloodBarPercent(0, 40);
    EXPECT_FLOAT_EQ(hud->getHeroBloodBars()[0]->getPercentage(), 40);
    EXPECT_FLOAT_EQ(hud->getHeroBloodTrailBars()[0]->getPercentage(), 100) << "the trail follows later";
    f->step(60);
    EXPECT_NEAR(hud->getHeroBloodTrailBars()[0]->getPercentage(), 40, 0.01);
    hud->showBloodWarning(0);
    EXPECT_TRUE(hud->getBloodWarnings()[0]->isVisible());
    hud->hideBloodWarning(0);
    EXPECT_FALSE(hud->getBloodWarnings()[0]->isVisible());
    // Hero indices come from the rules unchecked by the caller, so 7 and -1 must be ignored
    // without touching the arrays.
    hud->setHeroBloodBarPercent(7, 10);  // no such button: ignored
    hud->showBloodWarning(-1);
    hud->setHeroButtonSilenceEnable(2, false);  // a slot without a skill has no overlay
}

// Our hero with a special skill of `cd` seconds.
struct SkillSlot {
    Hero* hero = nullptr;
    Skill* skill = nullptr;
};

// A hero drawn with the fixture's fighter armature, so its special plays "Skill1" to its end.
SkillSlot addSkilledHero(BattleFixture& f, float cd) {
    SkillSlot s;
    // The row has speed 0, so the hero does not walk off while a test waits for its cool-down.
    const HeroDetail* row = f.makeHeroRow(0, 1, 1, [](HeroDetail& r) {
        r.speed = 0;
        r.attackInterval = 1.0f;
    });
    s.hero = row ? f.addFighter(eBattleGroupOur, row, 300) : nullptr;
    // Without a hero both pointers stay null, so a caller that asserts on the skill has checked
    // the hero as well.
    if (!s.hero) return s;
    s.hero->setAttri(eAttriSpeSkillCD, cd);
    s.skill = f.makeSkill(s.hero, eSkillManiSpecial, nullptr, [](SkillDetailsInfo&) {});
    return s;
}

// Takes the gates in turn: cool-down, tutorial switch, silence, a cast already running, and death.
// The handler is called directly each time, so it is the handler's own checks that are tested and
// not merely the button's enabled state.
TEST_F(BattleHudTest, SkillButtonIsGatedBySwitchSilenceDeathAndCoolDown) {
    SkillSlot slot = addSkilledHero(*f, 2.0f);
    ASSERT_NE(slot.skill, nullptr);
    auto casting = [&] { return slot.hero->getCurStateId() == eStateHeroSkill; };
    build();
    Button* b = hud->getSkillButtons()[0];
    EXPECT_TRUE(b->isVisible());
    EXPECT_FALSE(hud->getSkillButtons()[1]->isVisible()) << "a slot without a hero stays hidden";
    EXPECT_FALSE(hud->getHeroHeads()[1]->isVisible());
    EXPECT_EQ(hud->getSkillReadyAnimations()[1], nullptr);

    listenForPresses();
    hud->onSkillCallBack(b);
    EXPECT_FALSE(casting()) << "still cooling down";
    // Waiting for the ready mark removes the cool-down as a reason for refusal, so the next
    // presses can be held only by the switch or the silence.
    ASSERT_TRUE(f->stepUntil([&] { return hud->isHeroSkillButtonReady(0); }, 600));
    EXPECT_TRUE(BSkillsManager::getInstance()->isSpeSkillCDOver(eBattleGroupOur, 0));
    EXPECT_TRUE(b->isEnabled());

    engineRules()->setCanPressSkill(false);
    hud->onSkillCallBack(b);
    // The switch is given back before the silence is set, so the second press is refused by
    // silence alone.
    engineRules()->setCanPressSkill(true);
    // The flag says whether the button is usable, not whether it is silenced: false puts the
    // silence on and true lifts it.
    hud->setHeroButtonSilenceEnable(0, false);
    hud->onSkillCallBack(b);
    EXPECT_FALSE(casting()) << "the tutorial switch and silence hold the skill";
    EXPECT_EQ(pressEvents, 0) << "a held press raises no event";
    hud->setHeroButtonSilenceEnable(0, true);
    // The overlay is given half a second to go away before it is checked.
    f->step(30);
    EXPECT_FALSE(hud->getSilenceOverlays()[0]->isVisible());

    // With every gate open, one call has to do four things together: start the hero's skill state,
    // raise one press event, show the banner and restart the cool-down.
    hud->onSkillCallBack(b);
    EXPECT_TRUE(casting()) << "the press starts the special on the hero's machine";
    EXPECT_EQ(static_cast<HeroStateMachine*>(slot.hero->getStateMachine())->getCurAttackManifestationType(),
              eSkillManiSpecial);
    EXPECT_EQ(pressEvents, 1);
    EXPECT_TRUE(hud->isSkillBarShowing()) << "the skill state asked for the banner";
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FLOAT_EQ(hud->getSkillCDBars()[0]->getPercentage(), 0) << "the cool-down bar restarts";
    EXPECT_FALSE(hud->isHeroSkillButtonReady(0));
    hud->onSkillCallBack(b);
    EXPECT_EQ(pressEvents, 1) << "no second cast during the presentation";

    // Both conditions are needed. If the cool-down or the old cast were still running, the refusal
    // below could come from them instead of from the hero's death.
    ASSERT_TRUE(f->stepUntil([&] { return hud->isHeroSkillButtonReady(0) && !casting(); }, 900));
    // The hero loses exactly the blood it has left, and no frame runs before the press. The gate
    // must therefore notice the death without waiting for the state machine to reach the dead
    // state.
    slot.hero->loseBloodValue(slot.hero->getBloodValue());
    hud->onSkillCallBack(b);
    EXPECT_FALSE(casting()) << "a dead hero casts nothing";
    EXPECT_EQ(pressEvents, 1);
}

// Here the skill state itself closes the presentation, with no call from the test. Whatever the
// start paused or disabled must be given back, or the battle would stay frozen with dead menus.
TEST_F(BattleHudTest, TheSpecialsEndGivesTheMenusBackAndLetsEveryUnitGoOn) {
    SkillSlot slot = addSkilledHero(*f, 1.0f);
    ASSERT_NE(slot.skill, nullptr);
    // An enemy is needed as a unit that takes no part in the special, and later as the source of a
    // drop.
    Hero* foe = f->addHero(eBattleGroupEnemy, 0, 1, 1, 2500);
    ASSERT_NE(foe, nullptr);
    f->addBuildings();
    // The list of drops has to be created before it is put on the map, and both come before
    // popDrop can hand one out.
    BDropsManager::getInstance()->createDropsList();
    BDropsManager::getInstance()->addDropsToMap();
    buildAndOpen();
    ASSERT_TRUE(f->stepUntil([&] { return hud->isHeroSkillButtonReady(0); }, 600));
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    // A drop lying on the field when the special starts holds still with the units.
    engine::RefPtr<Drop> drop(BDropsManager::getInstance()->popDrop(foe));
    ASSERT_NE(drop.get(), nullptr);
    hud->onSkillCallBack(hud->getSkillButtons()[0]);
    ASSERT_TRUE(hud->isSkillBarShowing());
    EXPECT_FALSE(hud->getSkillMenu()->isEnabled());
    // The pause is applied to each unit's animation node in the scheduler, so that node is what
    // has to be asked, not the unit.
    EXPECT_TRUE(scheduler->isTargetPaused(foe->getAni()));
    EXPECT_TRUE(scheduler->isTargetPaused(drop->getAni()));
    ASSERT_TRUE(f->stepUntil([&] { return !hud->isSkillBarShowing(); }, 900))
        << "the skill state ends the presentation";
    EXPECT_NE(slot.hero->getCurStateId(), eStateHeroSkill);
    for (engine::Menu* m :
         {hud->getSkillMenu(), hud->getSoldierMenu(), hud->getArmyMenu(), hud->getQuitMenu()})
        EXPECT_TRUE(m->isEnabled());
    EXPECT_FALSE(scheduler->isTargetPaused(foe->getAni()));
}

TEST_F(BattleHudTest, AnAutoSpecialRestartsTheButtonsBarAndADeathCoversTheButton) {
    SkillSlot slot = addSkilledHero(*f, 1.0f);
    ASSERT_NE(slot.skill, nullptr);
    build();
    ASSERT_TRUE(f->stepUntil([&] { return hud->isHeroSkillButtonReady(0); }, 600));
    // This is the way in for a special that was not cast by a press. It must leave the button as a
    // press does: ready mark hidden, button disabled, bar restarted.
    hud->runHeroSkillCoolDown(0, 1.0f);
    EXPECT_FALSE(hud->isHeroSkillButtonReady(0)) << "the ready mark hides";
    EXPECT_FALSE(hud->getSkillButtons()[0]->isEnabled());
    EXPECT_LT(hud->getSkillCDBars()[0]->getPercentage(), 100) << "the skill cools down again";
    f->step(30);
    // At 60 frames a second, 30 frames are half of the one-second cool-down, so the bar reads
    // about 50. The margin of 5 allows for a few frames either way.
    EXPECT_NEAR(hud->getSkillCDBars()[0]->getPercentage(), 50, 5);
    EXPECT_TRUE(f->stepUntil([&] { return hud->isHeroSkillButtonReady(0); }, 120));
    hud->runHeroSkillCoolDown(5, 1.0f);  // no such button: ignored

    hud->runHeroSkillCoolDown(0, 1.0f);
    slot.hero->loseBloodValue(slot.hero->getBloodValue());
    // The dead state must come within 30 frames, half the cool-down just started. The bar is then
    // still part way, and a stopped bar can be told from a finished one.
    ASSERT_TRUE(f->stepUntil([&] { return slot.hero->getCurStateId() == eStateHeroDead; }, 30));
    const float atDeath = hud->getSkillCDBars()[0]->getPercentage();
    f->step(30);
    EXPECT_FLOAT_EQ(hud->getSkillCDBars()[0]->getPercentage(), atDeath) << "a dead hero's bar stops";
    // Either there is no ready animation or it is hidden; both count as not ready.
    EXPECT_FALSE(hud->getSkillReadyAnimations()[0] && hud->getSkillReadyAnimations()[0]->isVisible());
    EXPECT_EQ(hud->getDeadOverlays()[0]->getOpacity(), 255);
    EXPECT_FLOAT_EQ(hud->getDeadOverlays()[0]->getScale(), 1.0f);
    // Death adds a half-transparent colour layer to the button. Counting the layers after 30 more
    // frames shows that the cover is added once and not again on each update.
    int covers = 0;
    for (engine::Node* child : hud->getSkillButtons()[0]->getChildren())
        if (auto* cover = dynamic_cast<engine::LayerColor*>(child)) {
            ++covers;
            EXPECT_EQ(cover->getOpacity(), 180);
        }
    EXPECT_EQ(covers, 1) << "the button is covered once";
}

TEST_F(BattleHudTest, SkillCoolDownBarsFreezeOnceTheBattleHasAResult) {
    // Five seconds are long enough that the bar is still filling after both waits of 60 frames.
    // With a short cool-down it could be full already, and the last comparison would prove
    // nothing.
    SkillSlot slot = addSkilledHero(*f, 5.0f);
    ASSERT_NE(slot.skill, nullptr);
    build();
    f->step(60);
    const float p = hud->getSkillCDBars()[0]->getPercentage();
    EXPECT_GT(p, 0);
    engineRules()->procOurBattleResult(true);
    f->step(60);
    EXPECT_FLOAT_EQ(hud->getSkillCDBars()[0]->getPercentage(), p);
}

TEST_F(BattleHudTest, TheAutoSwitchShowsOnlyWhenOfferedAndToggles) {
    engineRules()->setAutoBattleExist(false);
    build();
    EXPECT_FALSE(hud->getAutoButton()->isVisible());
    EXPECT_FALSE(hud->getOperateButton()->isVisible());
    // The first HUD is taken out and a frame is run before the second is built, so that two HUDs
    // never share the battle.
    hud->removeFromParent();
    f->step();

    engineRules()->setAutoBattleExist(true);
    // A battle still running (someone of ours alive, the camps standing) keeps the switch live.
    f->addBuildings();
    ASSERT_NE(f->addHero(eBattleGroupOur, 0, 1, 1, 300), nullptr);
    buildAndOpen();
    ASSERT_TRUE(hud->getAutoButton()->isVisible());
    EXPECT_FALSE(hud->getOperateButton()->isVisible());
    // The two buttons are the two faces of one switch: the auto button shows while auto battle is
    // off, the operate button while it is on. A press changes the engine's flag and swaps them.
    press(hud->getAutoButton());
    EXPECT_TRUE(engineRules()->getAutoBattle());
    EXPECT_TRUE(hud->getOperateButton()->isVisible());
    EXPECT_FALSE(hud->getAutoButton()->isVisible());
    press(hud->getOperateButton());
    EXPECT_FALSE(engineRules()->getAutoBattle());
    EXPECT_TRUE(hud->getAutoButton()->isVisible());
}

TEST_F(BattleHudTest, QuitAsksAndCancelGivesTheSwitchBackWhileOkEndsTheBattleLost) {
    f->addBuildings();
    ASSERT_NE(f->addHero(eBattleGroupOur, 0, 1, 1, 300), nullptr);
    buildAndOpen();
    engineRules()->start();
    press(hud->getQuitButton());
    // The ask type records which question is open, and the answer arrives later through one shared
    // callback, onInfoBoxButtonClick.
    EXPECT_EQ(hud->getAskType(), ASK_TYPE_EXIT_BATTLE);
    EXPECT_FALSE(hud->getSwitchMenu()->isEnabled()) << "the switch is held while the question shows";
    hud->onInfoBoxButtonClick(eInfoBoxButtonCancel);
    EXPECT_TRUE(hud->getSwitchMenu()->isEnabled());
    EXPECT_EQ(engineRules()->getBattleResult(), eBattleResultNone);

    // The question is opened again through the handler, so the re-click guard on the button just
    // tapped cannot swallow it.
    hud->onExitGameCallBack(hud->getQuitButton());
    hud->onInfoBoxButtonClick(eInfoBoxButtonOk);
    // OK turns an undecided battle into a result. It also stops the clock and disables the menus,
    // so nothing can be pressed after the end.
    EXPECT_EQ(engineRules()->getBattleResult(), eBattleResultLose) << "no enemy building was destroyed";
    EXPECT_FALSE(engineRules()->isBattleTimeCounting());
    EXPECT_FALSE(hud->getQuitMenu()->isEnabled());
    EXPECT_FALSE(hud->getSwitchMenu()->isEnabled()) << "a decided battle freezes the switch";
}

TEST_F(BattleHudTest, TheQuitQuestionsCancelAfterTheResultLeavesTheSwitchOff) {
    f->addBuildings();
    ASSERT_NE(f->addHero(eBattleGroupOur, 0, 1, 1, 300), nullptr);
    buildAndOpen();
    engineRules()->start();
    press(hud->getQuitButton());
    ASSERT_EQ(hud->getAskType(), ASK_TYPE_EXIT_BATTLE);
    // The result comes between the question and its answer. Cancel normally gives the switch back,
    // so it must look at the result first, or a finished battle would get a live switch.
    engineRules()->procOurBattleResult(true);  // decided while the question shows
    hud->onInfoBoxButtonClick(eInfoBoxButtonCancel);
    EXPECT_FALSE(hud->getSwitchMenu()->isEnabled());
}

TEST_F(BattleHudTest, WithoutArmyRecordsThereIsNoArmyButtonToPress) {
    // An empty list is still loaded, so the manager knows our side has no army support. The
    // soldier record below keeps the rest of the line-up ordinary.
    Json::Value reply;
    reply["soldiers"] = Json::Value(Json::arrayValue);
    BArmySoldiersManager::getInstance()->initArmySoldierInfos(reply, eBattleGroupOur);
    addRecord(0, 2);
    buildAndOpen();
    EXPECT_FALSE(hud->getArmyButton()->isVisible());
    // A hidden button cannot be tapped, but code can still call this, so it must check for itself
    // that there is an army to start.
    hud->pressArmyButton();
    EXPECT_FALSE(BArmySoldiersManager::getInstance()->isArmySoldiersStarted(eBattleGroupOur));
}

TEST_F(BattleHudTest, ArmyButtonStartsOurArmySupportAndShowsTheBubble) {
    f->addArmySoldier(eBattleGroupOur, 0, 1, -100, false);
    addRecord(0, 2);
    buildAndOpen();
    ASSERT_TRUE(hud->getArmyButton()->isVisible());
    EXPECT_FALSE(hud->isShowingArmyPaopao());
    // One press starts the support, and the button goes away with it, so it cannot be started
    // twice from here. The bubble takes its place until it is hidden by a call.
    press(hud->getArmyButton());
    EXPECT_TRUE(BArmySoldiersManager::getInstance()->isArmySoldiersStarted(eBattleGroupOur));
    EXPECT_FALSE(hud->getArmyButton()->isVisible());
    EXPECT_TRUE(hud->isShowingArmyPaopao());
    hud->hideArmyPaopao();
    EXPECT_FALSE(hud->isShowingArmyPaopao());
}

TEST_F(BattleHudTest, DuringTheCutInOnlyTheSwitchMenuReactsAndEveryUnitHoldsStill) {
    SkillSlot slot = addSkilledHero(*f, 1.0f);
    ASSERT_NE(slot.skill, nullptr);
    Hero* foe = f->addHero(eBattleGroupEnemy, 0, 1, 1, 900);
    ASSERT_NE(foe, nullptr);
    buildAndOpen();
    // The cut-in is shown directly and the hero never enters its skill state. Nothing will end the
    // presentation by itself, so the test has to do so below.
    hud->showSkillBar(slot.skill);
    EXPECT_TRUE(hud->isSkillPresentation());
    EXPECT_EQ(hud->getCutInHeroIndex(), 0);
    for (engine::Menu* m :
         {hud->getSkillMenu(), hud->getSoldierMenu(), hud->getArmyMenu(), hud->getQuitMenu()})
        EXPECT_FALSE(m->isEnabled());
    // The auto switch is the one menu left working, so the player can still change it during a
    // cut-in.
    EXPECT_TRUE(hud->getSwitchMenu()->isEnabled());
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    ASSERT_NE(foe->getAni(), nullptr);
    EXPECT_TRUE(scheduler->isTargetPaused(foe->getAni()));

    // The cut-in plays to its end and lets our hero go on; the hero skill state ends the rest.
    if (hud->getCutIn()) {
        EXPECT_TRUE(f->stepUntil([&] { return !scheduler->isTargetPaused(slot.hero->getAni()); }, 900));
    }
    // The end of the cut-in frees only the caster, who has to play the skill. Everyone else holds
    // still until the presentation ends.
    EXPECT_TRUE(scheduler->isTargetPaused(foe->getAni()));
    hud->endSkillPresentation();
    EXPECT_FALSE(hud->isSkillPresentation());
    EXPECT_FALSE(scheduler->isTargetPaused(foe->getAni()));
    EXPECT_TRUE(hud->getQuitMenu()->isEnabled());
}

TEST_F(BattleHudTest, ButtonRectsSpanTheSkillAndSoldierRowsWithCentresFromTheLeftEdge) {
    for (int i = 0; i < 6; ++i) addRecord(i, 1);
    buildAndOpen();
    for (auto [kind, count] :
         {std::pair{POS_TYPE_LAYER_BATTLE_UI_SKILL, 3}, std::pair{POS_TYPE_LAYER_BATTLE_UI_SOLDIER, 6}}) {
        // No heroes are added here, yet the skill row still counts three buttons: the rectangle
        // covers the places of the row, not just the visible buttons.
        SCOPED_TRACE(kind);
        engine::Rect rect;
        // The vector starts with a stale value to show that getButtonRect clears it before filling
        // it.
        std::vector<int> offsets = {99};
        hud->getButtonRect(kind, rect, offsets);
        ASSERT_EQ(offsets.size(), static_cast<size_t>(count));
        const auto& buttons =
            kind == POS_TYPE_LAYER_BATTLE_UI_SKILL ? hud->getSkillButtons() : hud->getSoldierButtons();
        const engine::Rect first = TeachManager::getNodeWorldRect(buttons.front());
        const engine::Rect last = TeachManager::getNodeWorldRect(buttons.back());
        EXPECT_FLOAT_EQ(rect.origin.x, first.origin.x);
        EXPECT_NEAR(rect.origin.x + rect.size.width, last.origin.x + last.size.width, 0.01);
        for (int i = 0; i < count; ++i) {
            const engine::Rect r = TeachManager::getNodeWorldRect(buttons[i]);
            // The centre is cut to a whole number before the left edge is taken off, and the
            // result is cut again. With a centre of 150.7 and an edge of 20.5 that gives 150 -
            // 20.5 = 129.5, so 129; subtracting first would give 130.
            EXPECT_EQ(offsets[i],
                      static_cast<int>(static_cast<int>(r.origin.x + r.size.width / 2) - rect.origin.x));
        }
    }
    engine::Rect rect;
    std::vector<int> offsets = {1};
    // A kind that is neither row must leave the offsets empty, not keep the old value.
    hud->getButtonRect(5, rect, offsets);
    EXPECT_TRUE(offsets.empty());
}

TEST_F(BattleHudTest, TheTutorialHidesTheSwitchQuitAndClockTogether) {
    build();
    hud->setBattleUiVisible(false);
    // The casts give the list a single element type, which a range of different button and node
    // pointers would not have.
    for (engine::Node* n : {static_cast<engine::Node*>(hud->getAutoButton()),
                            static_cast<engine::Node*>(hud->getOperateButton()),
                            static_cast<engine::Node*>(hud->getQuitButton()), hud->getTimePanel()})
        EXPECT_FALSE(n->isVisible());
    // Only the clock is checked after showing again, because the auto and operate buttons have a
    // visibility rule of their own and are not both shown.
    hud->setBattleUiVisible(true);
    EXPECT_TRUE(hud->getTimePanel()->isVisible());
}

TEST_F(BattleHudTest, AWorldBossFightHidesTheLootAndShowsTheBossBarWaitingForTheMapsOpening) {
    // This replaces the raid that SetUp started; the battle type has to be set before the HUD is
    // built.
    start(eWorldBossBattleType);
    build();
    EXPECT_EQ(hud->getReadyGo(), nullptr) << "the map layer starts the opening after its pan";
    EXPECT_FALSE(hud->getRemainingLabel(0)->getParent()->isVisible());
    EXPECT_TRUE(hud->getBossBloodBar()->getParent()->isVisible());
    // Thirty frames pass and the HUD is still closed, so the opening is really waiting for a call
    // and is not just slow.
    f->step(30);
    EXPECT_FALSE(hud->isOpened());
    // The test makes the call that the map layer makes after its pan; from here the opening runs
    // as in other battles.
    hud->InitReadyGoInfo();
    EXPECT_TRUE(f->stepUntil([&] { return hud->isOpened(); }, 600));
    hud->setBossBloodPercent(25);
    EXPECT_FLOAT_EQ(hud->getBossBloodBar()->getPercentage(), 25);
}

// Auto battle goes through the same buttons as the player, so it obeys the same clocks. Two
// soldiers are enough to see one send at once, one after a full cool-down, and then the empty
// kind.
TEST_F(BattleHudTest, AutoBattleSendsSoldiersThroughTheButtonsWhenTheirClockIsFull) {
    BSoldierInfo* record = f->addSoldierRecord(eBattleGroupOur, 0, 1, 2, 1.0f);
    BSoldiersManager::getInstance()->loadAllSoldiersBeforeAndAddToMap();
    f->addArmySoldier(eBattleGroupOur, 0, 1, -100, false);
    buildAndOpen();
    // Listening begins before auto battle is switched on, so an event from the very first
    // automatic send would be counted too.
    listenForPresses();
    Button* b = hud->getSoldierButtons()[0];
    engine::ProgressTimer* clock = hud->getSoldierCDClocks()[0];
    EXPECT_FALSE(hud->isSoldierButtonReady(4)) << "no record behind that button";
    engineRules()->setAutoBattle(true);
    f->step();
    EXPECT_EQ(record->deployed, 1);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_LT(clock->getPercentage(), 100);
    EXPECT_FALSE(hud->isSoldierButtonReady(0));
    EXPECT_TRUE(BArmySoldiersManager::getInstance()->isArmySoldiersStarted(eBattleGroupOur))
        << "auto battle presses the army button";
    EXPECT_FALSE(hud->getArmyButton()->isVisible());
    EXPECT_TRUE(hud->isShowingArmyPaopao());

    // The second soldier leaves without any call from the test, as soon as the clock is full
    // again.
    ASSERT_TRUE(f->stepUntil([&] { return record->deployed == 2; }, 120));
    EXPECT_FLOAT_EQ(clock->getPercentage(), 0) << "the last soldier leaves the clock empty";
    f->step(90);
    EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(pressEvents, 0) << "auto sends raise no press event";
}
