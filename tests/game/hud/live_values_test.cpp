// The HUD's layout and live values: protection, world boss, online reward, task panel, pop-ups,
// resources pushed in by the finances.

#include "HudFixture.h"
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Label.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/ProgressTimer.h"

namespace hud {
namespace {

// The length is tested first because the sizes are unsigned: with a shorter s the subtraction
// would wrap to a huge position and compare() would throw std::out_of_range. An empty tail matches
// every string.
bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// 400 ms holds no whole second, so the protection must count as over as soon as the HUD is built:
// nothing remains, the plate stays hidden and the user's state is put back to 0 instead of waiting
// for a first tick.
TEST_F(HudTest, ProtectionOf400MsEndsAtOnce) {
    setProtected(1, 400);
    build();
    EXPECT_EQ(UserManager::getInstance()->getUserStateData().status, 0);
    EXPECT_FALSE(hud->getProtectPlate()->isVisible());
    EXPECT_EQ(hud->getProtectRemaining(), 0);
}

// 3,661,000 ms are 3661 s, or 01:01:01, and the label is expected to be one second below that
// right after build(). Ten more seconds take it from 01:01:00 to 01:00:50.
TEST_F(HudTest, ProtectionCountsDownInWholeSeconds) {
    setProtected(1, 3'661'000);
    build();
    EXPECT_TRUE(hud->getProtectPlate()->isVisible());
    EXPECT_EQ(hud->getProtectLabel()->getString(), "01:01:00");
    driver->advance(10.0);
    EXPECT_EQ(hud->getProtectLabel()->getString(), "01:00:50");
}

// Covers three states in one run: no boss, a boss still to come (plate with a countdown, no
// prompt) and a boss running (plate, prompt and sparkle). The HUD picks each one up on the next
// frame, so a driver step follows every change.
TEST_F(HudTest, WorldBossPlateBeforeTheStartAndPromptOnceItRuns) {
    build();
    driver->step();
    EXPECT_FALSE(hud->getBossPlate()->isVisible()) << "no boss";
    Json::Value reply(Json::objectValue);
    reply["curTime"] = Json::Int64(1'000'000);
    Json::Value boss(Json::objectValue);
    boss["id"] = 1;
    // Start and end are given on the same clock as curTime, so only the differences count. The
    // start lies 1,700,000 ms ahead, which is 1700 s or 28 min 20 s, hence the 00:28:20 below.
    boss["start"] = Json::Int64(1'000'000 + 1'700'000);
    boss["end"] = Json::Int64(1'000'000 + 1'700'000 + 3'600'000);
    reply["bossList"].append(boss);
    WorldBossManager::getInstance()->setBossListByJson(reply);
    driver->step();
    EXPECT_TRUE(hud->getBossPlate()->isVisible());
    EXPECT_FALSE(hud->getBossPrompt()->isVisible());
    EXPECT_EQ(hud->getBossLabel()->getString(), "00:28:20" + str(1012));

    // Writing to the manager's own boss object skips the 1700 s of waiting. No time left to the
    // start and 3600 s left to the end is what makes the boss count as running.
    WorldBoss* b = WorldBossManager::getInstance()->getBossList().front();
    b->timeToStart = 0;
    b->timeLeft = 3600;
    driver->step();
    EXPECT_TRUE(hud->getBossPlate()->isVisible());
    EXPECT_TRUE(hud->getBossPrompt()->isVisible());
    // Only the closing text is compared, so the check does not depend on the exact second shown in
    // front of it. On failure the whole label is printed.
    EXPECT_TRUE(endsWith(hud->getBossLabel()->getString(), str(1011))) << hud->getBossLabel()->getString();
    EXPECT_TRUE(hud->getActivitySparkle()->isVisible()) << "a running boss asks for attention";
}

// Three situations: no reward steps, a step still counting down, and a step that is due. Plate and
// prompt exclude each other only once the list has a step.
TEST_F(HudTest, OnlineRewardPlateWhileCountingPromptWhenDueNothingWithoutSteps) {
    build();
    Json::Value reply(Json::objectValue);
    reply["curIndex"] = 0;
    reply["status"] = 0;
    reply["remain"] = 65'000;
    ActivityManager::getInstance()->setOnlineRewardDetailByJson(reply);
    // The prompt is switched on by hand so that "left alone" can be told from "hidden": had the
    // HUD reset both nodes for an empty list, the prompt would be off after the step.
    hud->getOnlinePrompt()->setVisible(true);
    driver->step();
    EXPECT_TRUE(hud->getOnlinePrompt()->isVisible()) << "an empty list changes neither";
    EXPECT_FALSE(hud->getOnlinePlate()->isVisible());

    Json::Value step(Json::objectValue);
    step["time"] = 10;
    reply["online"].append(step);
    // The step was appended once, before the loop, so both replies carry the same single entry and
    // differ only in remain. 65,000 ms gives the countdown 00:01:05; a negative value means the
    // reward is due.
    for (int remain : {65'000, -1}) {
        reply["remain"] = remain;
        ActivityManager::getInstance()->setOnlineRewardDetailByJson(reply);
        driver->step();
        const bool due = remain < 0;
        EXPECT_EQ(hud->getOnlinePlate()->isVisible(), !due) << remain;
        EXPECT_EQ(hud->getOnlinePrompt()->isVisible(), due) << remain;
        if (!due) {
            EXPECT_EQ(hud->getOnlineLabel()->getString(), "00:01:05");
        }
    }
}

// The panel has two slots, filled from the front by the amounts that are not zero, in the order of
// the reward list, with the souls last. One TaskInfo is rewritten for every case, so a slot left
// over from the case before would show up as a failure.
TEST_F(HudTest, TaskSlotsOverRewardMixes) {
    build();
    struct Case {
        const char* name;
        std::vector<int> reward;
        int soul;
        std::string slot1;  // frame shown in slot 1
        std::string text1;
        std::string slot2;  // "" hidden
        std::string text2;
    };
    const std::string soulFrame = HerosManager::getInstance()->getResFrameName(4, 2);
    // The second case has three rewards for two slots: 100 and 200 take them and the 5 souls are
    // not shown. With {0, 0, 9, 0} the 9 takes slot 1 and the souls move to slot 2; with no
    // amounts at all they take slot 1.
    const std::vector<Case> cases = {
        {"gold and crystal", {100, 200, 0, 0}, 0, "icon/icon_002.png", "X100", "icon/icon_003.png", "X200"},
        {"gold, crystal and souls",
         {100, 200, 0, 0},
         5,
         "icon/icon_002.png",
         "X100",
         "icon/icon_003.png",
         "X200"},
        {"rune only", {0, 0, 0, 7}, 0, "icon/icon_018.png", "X7", "", ""},
        {"souls only", {0, 0, 0, 0}, 5, soulFrame, "X5", "", ""},
        {"magic crystal and souls", {0, 0, 9, 0}, 5, "icon/icon_004.png", "X9", soulFrame, "X5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TaskInfo& task = TaskManager::getInstance()->getCurTask();
        task.id = 1;
        task.dec = c.name;
        task.reward = c.reward;
        // Without souls the hero is set to -1. Otherwise it is 2, the same number soulFrame was
        // asked for above.
        task.heroSoul = c.soul ? 2 : -1;
        task.soulCount = c.soul;
        task.complated = 1;
        task.target = 3;
        // The shown progress is set to the same 1 as complated, so the label reads "1/3" whichever
        // of the two it is drawn from.
        TaskManager::getInstance()->setShownProgress(1);
        hud->updateContentFontColor(false);
        auto* icon1 = dynamic_cast<engine::Sprite*>(hud->getTaskRewardIcon(0));
        auto* icon2 = dynamic_cast<engine::Sprite*>(hud->getTaskRewardIcon(1));
        // Soul-stone frames come from the hero tables, not loaded here: the slot is told by its scale.
        const bool second = !c.text2.empty();
        if (c.slot1 != soulFrame) {
            EXPECT_EQ(icon1->getDisplayFrameName(), c.slot1);
        }
        EXPECT_EQ(hud->getTaskRewardLabel(0)->getString(), c.text1);
        EXPECT_EQ(icon2->isVisible(), second);
        EXPECT_EQ(hud->getTaskRewardLabel(1)->isVisible(), second);
        if (second) {
            EXPECT_EQ(hud->getTaskRewardLabel(1)->getString(), c.text2);
            if (c.slot2 != soulFrame) {
                EXPECT_EQ(icon2->getDisplayFrameName(), c.slot2);
            } else {
                EXPECT_FLOAT_EQ(icon2->getScale(), 0.39f);
            }
        }
        const float soulScale = 0.39f;
        if (c.slot1 == soulFrame) {
            EXPECT_FLOAT_EQ(icon1->getScale(), soulScale);
        }
        EXPECT_EQ(hud->getTaskTextLabel()->getString(), c.name);
        EXPECT_EQ(hud->getTaskProgressLabel()->getString(), "1/3");
    }
    // The task of the last case is still in the panel here. Announcing the award must bring up the
    // button and the sparkle and turn the progress text green.
    hud->setGetAwardTip(true);
    EXPECT_TRUE(hud->getRewardButton()->isVisible());
    EXPECT_TRUE(hud->getTaskSparkle()->isVisible());
    EXPECT_EQ(hud->getTaskProgressLabel()->getColor(), engine::Color3B(146, 208, 80));
}

// All three pop-ups are requested in the same frame and have to queue. The checks fall at 0.6 s,
// 4.4 s and 8.2 s, each at the same point in the life of the next pop-up, and at 13.2 s, when the
// last one is gone.
TEST_F(HudTest, ThreePopupsFollowEachOther3Point8SecondsApart) {
    build();
    for (int i = 0; i < 3; ++i) hud->showTaskInfoOnHome();
    EXPECT_EQ(hud->getPopupCount(), 3);
    // Reads the children afresh on each call, in child order. A finished pop-up is removed from
    // the holder, so the list gets shorter as well as changing its values.
    auto opacities = [&] {
        std::vector<int> out;
        for (const auto& child : hud->getPopupHolder()->getChildren()) out.push_back(child->getOpacity());
        return out;
    };
    driver->advance(0.6);
    EXPECT_EQ(opacities(), (std::vector<int>{255, 0, 0}));
    driver->advance(3.8);
    EXPECT_EQ(opacities(), (std::vector<int>{255, 0})) << "the first has faded out and gone";
    driver->advance(3.8);
    EXPECT_EQ(opacities().back(), 255);
    driver->advance(5.0);
    EXPECT_TRUE(hud->getPopupHolder()->getChildren().empty());
    EXPECT_EQ(hud->getPopupCount(), 0);
}

// The finances are the only side touched at first: their setters must reach the HUD by themselves,
// without a rebuild.
TEST_F(HudTest, FinancesPushTheirChangesWhileTheHudIsOnScreen) {
    build();
    FinancesManager* f = FinancesManager::getInstance();
    f->setResouceNum(eFinancesGold, 5000);
    driver->advance(1.0);
    EXPECT_EQ(hud->getResLabel(0)->getString(), "5000");
    // 5000 filling half the bar means the cap in force is 10000.
    EXPECT_FLOAT_EQ(hud->getResBar(0)->getPercentage(), 50.0f);
    f->setResouceMaxNum(eFinancesMagicCrystal, 0);
    EXPECT_FLOAT_EQ(hud->getResBar(2)->getPercentage(), 0.0f) << "no cap never divides";
    f->setResouceNum(eFinancesWorker, 2);
    EXPECT_EQ(hud->getWorkersLabel()->getString(), "2/2");
    f->setFightValue(4321);
    EXPECT_EQ(hud->getFightLabel()->getString(), "4321");

    // Stamina arrives as the amount added.
    UserManager::getInstance()->setCurPower(10);
    // 10 plus 5 gives 15. Had the HUD taken the 5 as the new total, the user would be left with 5.
    // The scene must also be told once to refresh its power bar.
    f->setResouceNumEx(eFinancesPower, 5, -1);
    EXPECT_EQ(UserManager::getInstance()->getCurPower(), 15);
    EXPECT_EQ(scene->powerBars, 1);

    const std::string before = hud->getWorkersLabel()->getString();
    // Sends kind 12 straight to the HUD. The amount 99 must reach neither the stamina nor the
    // workers label.
    hud->UpdateResValueByType(static_cast<FinancesType>(12), 99);
    EXPECT_EQ(UserManager::getInstance()->getCurPower(), 15);
    EXPECT_EQ(hud->getWorkersLabel()->getString(), before);

    scene->removeChild(hud, true);
    EXPECT_FALSE(FinancesManager::hasHud()) << "the hook leaves with the HUD";
    // There is no check after this call: the test passes if a change made once the HUD has left
    // the scene does not reach it. The hud pointer must not be used from here on.
    f->setResouceNum(eFinancesGold, 10);
}

TEST_F(HudTest, NoticeLineRunsLeftAndHidesAfterItsTime) {
    build();
    hud->reSetNoticeLabel("attack at dawn", 2.0f);
    EXPECT_TRUE(hud->getNoticePlate()->isVisible());
    driver->step(10);
    // The offset starts at -1024 and grows by 1.2 a frame, so ten frames bring it to about -1012.
    // The tolerance of 1.3 is just over one frame's move and allows for one frame more or less.
    EXPECT_NEAR(hud->getMarqueeOffset(), -1024 + 1.2f * 10, 1.3f);
    // The text moves because the window into its texture is shifted, not the label: a growing x
    // origin makes the words run left.
    EXPECT_FLOAT_EQ(hud->getNoticeLabel()->getTextureRect().origin.x, hud->getMarqueeOffset());
    driver->advance(2.0);
    EXPECT_FALSE(hud->getNoticePlate()->isVisible());
}

}  // namespace
}  // namespace hud
