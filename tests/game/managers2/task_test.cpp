/*
 * Feeds JSON replies to the manager's current task and checks what it holds afterwards. Both tests
 * start from the same reply text: the first gives it to the task itself, then tries refusals and a
 * clear; the second sends progress through the manager, which matches it by id. Order matters, as
 * each refusal is compared with the values left by the earlier success.
 */
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "ManagersFixture.h"
#include "platform/Analytics.h"

namespace managers2 {
namespace {

using TaskTest = ManagersTest;

const char* const kTask = R"({"cmd": 1070, "result": 0, "id": 8589934593, "mid": "m7", "name": "Build",
    "dec": "Build a farm", "reward": [100, 50, 0, 5], "heroSoul": 2, "soulCount": 3, "complated": 1, "target": 4})";

TEST_F(TaskTest, ATaskIsTakenOnlyFromASuccessfulReply) {
    platform::AnalyticsRecorder::clear();
    UserManager::getInstance()->setOuterNet(true);
    TaskInfo& task = TaskManager::getInstance()->getCurTask();
    ASSERT_TRUE(task.setTaskInfo(json(kTask)));
    EXPECT_EQ(task.id, 8589934593LL);
    EXPECT_EQ(task.reward, (std::vector<int>{100, 50, 0, 5}));
    EXPECT_EQ(task.heroSoul, 2);
    EXPECT_EQ(task.target, 4);
    const auto begun = platform::AnalyticsRecorder::callsOf("TDCCMission::onBegin");
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_EQ(begun[0].args, std::vector<std::string>{"任务Mid＝m7_Id＝8589934593"});

    // A reply without a result is refused just like one with -1; neither may overwrite a field.
    for (const char* refused : {R"({"result": -1, "id": 9, "mid": "x"})", R"({"id": 9, "mid": "x"})"}) {
        EXPECT_FALSE(task.setTaskInfo(json(refused))) << refused;
        EXPECT_EQ(task.id, 8589934593LL) << refused;
        EXPECT_EQ(task.mid, "m7") << refused;
    }
    EXPECT_EQ(platform::AnalyticsRecorder::callsOf("TDCCMission::onBegin").size(), 1u);

    task.ClearTaskInfo();
    EXPECT_EQ(task.id, -1);
    EXPECT_TRUE(task.reward.empty());
    EXPECT_EQ(task.complated, -1);
    EXPECT_EQ(task.mid, "");
}

TEST_F(TaskTest, ProgressPushesOfTheCurrentTaskOnly) {
    TaskManager* m = TaskManager::getInstance();
    // -1 is also the id of a cleared task, so comparing ids alone would accept this push.
    EXPECT_FALSE(m->setTaskProgressByJson(json(R"({"id": -1, "complated": 2})")));  // no task yet
    ASSERT_TRUE(m->getCurTask().setTaskInfo(json(kTask)));
    // 8589934593 is 2^33 + 1, so an id cut to 32 bits would be 1 and match this push.
    EXPECT_FALSE(m->setTaskProgressByJson(json(R"({"id": 1, "complated": 4})")));
    EXPECT_EQ(m->getCurTask().complated, 1);
    EXPECT_FALSE(m->isTaskComplete());
    EXPECT_TRUE(m->setTaskProgressByJson(json(R"({"id": 8589934593, "complated": 4})")));
    EXPECT_EQ(m->getShownProgress(), 4);
    EXPECT_TRUE(m->isTaskComplete());
    EXPECT_FALSE(m->isClaimPending());
}

}  // namespace
}  // namespace managers2
