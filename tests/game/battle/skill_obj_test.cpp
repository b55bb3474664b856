// The data a skill object carries for the battle rules.

#include <gtest/gtest.h>

#include "BattleFixture.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/SkillObj.h"
#include "engine/Log.h"

namespace {

// Checks the values a skill takes from its row, its cool-down clock, the rule for which effect
// entries build an effect, and how a passive row changes a hero's attribute. An effect needs type
// 0 or 1 together with a name. The fixture makes the rows, and the cool-down is advanced by hand
// instead of by battle frames.
TEST(SkillObjData, EffectEntriesThatBuildAnEffect) {
    struct Case {
        int type;
        const char* name;
        bool built;
    } cases[] = {{0, "skillBomb_1", true}, {1, "skillBullet_1", true}, {0, "", false},
                 {1, "", false},           {-1, "skillPre_1", false},  {2, "skillPre_1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(SkillObj::isEffectBuilt(c.type, c.name), c.built) << c.type << c.name;
}

TEST(SkillObjData, DetailValuesCoolDownAndNoRow) {
    BattleFixture f;
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    SkillDetailsInfo row;
    row.targetGroupType = 2;
    row.targetMaxNum = 3;
    row.length = 150;
    row.powerValue = 40;
    row.bulletSpeed = 12;
    row.buff = "stun_1";
    SkillObj* s = f.giveSkill(h, eSkillManiSpecial, row);
    EXPECT_EQ(s->getTargetMaxNum(), 3);
    EXPECT_EQ(s->getFixedHurt(), 40.0f);
    EXPECT_EQ(s->getStringBufID(), "stun_1");
    // Set before startSkillCD, so the cool-down about to start lasts half a second, or 30 frames.
    h->setAttri(eAttriSpeSkillCD, 0.5f);
    s->startSkillCD();
    // Stops one frame short of the 30. Two more updates follow instead of one, so rounding in the
    // summed sixtieths cannot decide the result.
    for (int i = 0; i < 29; ++i) s->updateSkillCD(1.0f / 60);
    EXPECT_FALSE(s->isSkillCDOver());
    s->updateSkillCD(1.0f / 60);
    s->updateSkillCD(1.0f / 60);
    EXPECT_TRUE(s->isSkillCDOver());
    EXPECT_EQ(f.giveSkill(h, eSkillManiGeneral, 424242, 1), nullptr) << "a skill without a row is not built";

    SkillObj* general = f.giveSkill(h, eSkillManiGeneral, row);
    general->startSkillCD();
    general->updateSkillCD(1.0f / 60);
    EXPECT_TRUE(general->isSkillCDOver()) << "a general attack has no cool-down";
}

TEST(SkillObjData, PassiveAttributeOutsideTheFifteenDoesNothing) {
    BattleFixture f;
    Hero* h = f.addHero(eBattleGroupOur, 0, 1, 1, 300);
    const float atk = h->getAttri(eAttriAtk);
    PassiveSkillDetailsInfo* good = f.makePassiveRow([](PassiveSkillDetailsInfo& p) {
        p.attribute = eAttriAtk;
        p.number = 8;
    });
    EXPECT_TRUE(BHerosManager::applyPassiveAttribute(h, good));
    EXPECT_EQ(h->getAttri(eAttriAtk), atk + 8);
    // Valid attributes run from 0 to 14, so 15 is the first one past the end.
    for (int bad : {-1, 15, 1000}) {
        PassiveSkillDetailsInfo* p = f.makePassiveRow([bad](PassiveSkillDetailsInfo& r) {
            r.id = 77;
            r.attribute = bad;
            r.number = 5;
        });
        // Made anew for each bad value, so each rejected row must log its own message.
        engine::LogCapture log;
        EXPECT_FALSE(BHerosManager::applyPassiveAttribute(h, p));
        EXPECT_TRUE(log.contains("passive skill 77 names attribute")) << bad;
    }
    // Still only the 8 from the good row: none of the rejected fives reached the attack value.
    EXPECT_EQ(h->getAttri(eAttriAtk), atk + 8);
}

}  // namespace
