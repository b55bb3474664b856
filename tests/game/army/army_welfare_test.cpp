// The army welfare tab against the development server: the properties, the donation picker and
// the daily and weekly rewards.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "ArmyFixture.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Views/Dialogs/ArmyPanelAward.h"
#include "Views/Supports/Button.h"
#include "engine/LabelTTF.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"

using army::ArmyTest;

namespace {
// Searches depth first and tests the node before its children, so a parent wins over a descendant
// of the same name. A null start or a name found nowhere gives null.
engine::Node* find(engine::Node* n, const std::string& name) {
    if (!n) return nullptr;
    if (n->getName() == name) return n;
    for (engine::Node* c : n->getChildren())
        if (engine::Node* f = find(c, name)) return f;
    return nullptr;
}

// Builds one row of the answer's "additions". The third argument is the amount still to go, not
// the goal: 10 and 30 are drawn as "10/40". The bonus is a fraction, so 0.125 is drawn as
// "12.50%".
Json::Value addition(int level, long long cur, long long next, double bonus) {
    Json::Value a(Json::objectValue);
    a["level"] = level;
    // The cast picks a jsoncpp overload. Where Int64 is long, a plain long long matches several
    // constructors equally well and would not compile.
    a["curDonation"] = Json::Int64(cur);
    a["nextDonation"] = Json::Int64(next);
    a["addPercent"] = bonus;
    return a;
}

// Wraps the reward object in an array of one, the form in which these tests send both the daily
// and the weekly reward.
Json::Value reward(int gold, int crystal, int magic, int rune) {
    Json::Value r(Json::objectValue);
    r["gold"] = gold;
    r["crystal"] = crystal;
    r["magicCrystal"] = magic;
    r["rune"] = rune;
    Json::Value list(Json::arrayValue);
    list.append(r);
    return list;
}

// A node that is no sprite gives an empty string, so a wrong node type shows up as a failed
// comparison instead of a null dereference.
std::string frameOf(engine::Node* n) {
    auto* s = dynamic_cast<engine::Sprite*>(n);
    return s ? s->getDisplayFrameName() : std::string();
}
}  // namespace

class ArmyPanelAwardTest : public ArmyTest {
  protected:
    // The army has to stand before the dialog opens, and the panel is taken from the dialog after
    // its tab was tapped. A test that wants its own first answer must therefore hand it to the
    // server before calling this.
    void openWelfare() {
        standUp("wolves", list({member("mayor", 0), member("lupa", 2)}));
        openArmyDialog();
        tapTab(6);
        panel = dialog()->getAwardPanel();
        ASSERT_NE(panel, nullptr);
    }
    std::string boxText() const { return box()->getMessageLabel()->getString(); }
    std::string boxTitle() const { return box()->getTitleLabel()->getString(); }
    // Kind 0 is the count the tests compare with gold, kind 3 the one they compare with runes.
    int money(int kind) const { return FinancesManager::getInstance()->getResouceNum(kind); }
    ArmyPanelAward* panel = nullptr;
};

TEST_F(ArmyPanelAwardTest, ADonationThroughThePickerTakesTheAmountAndRefreshes) {
    openWelfare();
    EXPECT_EQ(panel->getProperty(1).value->getString(), "0/50");
    EXPECT_EQ(panel->getProperty(1).bonus->getString(), txt(965) + ":0.00%");
    // Both starting values are taken after the tab has opened, so what opening it cost or sent
    // does not count. The checks below look at differences.
    const int gold = money(0);
    const std::size_t asked = sent(1087);
    tap(panel->getProperty(1).donate);
    NewBuildOrSoldierLayer* picker = panel->getPicker();
    ASSERT_TRUE(picker->isVisible());
    ASSERT_TRUE(picker->isTouchEnabled());
    tap(find(picker, "DonateSubmit"));
    // The index is the row whose button was tapped. Nothing was chosen in the picker before
    // submitting, so type and resIndex are both 0, and the expected cost and contribution are
    // entry 0 of the manager's lists.
    const Json::Value donated = lastSent(1088);
    EXPECT_EQ(donated["index"].asInt(), 1);
    EXPECT_EQ(donated["type"].asInt(), 0);
    EXPECT_EQ(donated["resIndex"].asInt(), 0);
    const int amount = ArmyManager::getInstance()->getDonateNums()[0];
    const int contribution = ArmyManager::getInstance()->getDonateContributions()[0];
    EXPECT_EQ(money(0), gold - amount);
    EXPECT_FALSE(picker->isVisible());
    // One more welfare request must follow the donation, because the new row figures come with its
    // answer.
    EXPECT_EQ(sent(1087), asked + 1);
    ASSERT_TRUE(box()->isVisible());
    EXPECT_EQ(boxText(), txt(918) + "\n" + txt(919) + std::to_string(contribution) + txt(920));
    EXPECT_EQ(boxTitle(), txt(948));
    // The row starts at 0 of 50, so the contribution alone sets both text and bar: a contribution
    // of 10 would read "10/50" and fill 20 percent.
    EXPECT_EQ(panel->getProperty(1).value->getString(), fmt::format("{}/50", contribution));
    EXPECT_FLOAT_EQ(panel->getProperty(1).bar->getPercentage(), contribution * 100.f / 50);
    pressBox(true);
}

TEST_F(ArmyPanelAwardTest, ClaimingCreditsTheRewardOnceAndNeverEnablesTheButtonAgain) {
    openWelfare();
    // Held as a copy taken before the claim, so later answers stored in the manager cannot change
    // the expected sums.
    const sArmyReward daily = ArmyManager::getInstance()->getAwardInfo().everydayReward;
    const int gold = money(0), rune = money(3);
    Button* claim = panel->getClaimButton(0);
    ASSERT_TRUE(claim->isEnabled());
    tap(claim);
    EXPECT_EQ(lastSent(1089)["type"].asInt(), 0);
    EXPECT_EQ(money(0), gold + daily.gold);
    EXPECT_EQ(money(3), rune + daily.rune);
    EXPECT_FALSE(claim->isEnabled());
    EXPECT_EQ(claim->getLabel()->getString(), txt(903));
    EXPECT_EQ(boxText(), txt(917));
    EXPECT_EQ(boxTitle(), txt(903));
    pressBox(true);
    // A later answer that calls the reward open again leaves the button as it is.
    Json::Value open(Json::objectValue);
    // Both statuses are 0, the value with which a claim button is drawn enabled in the drawing
    // test below. An already claimed button has to ignore it.
    open["cmd"] = 1087;
    open["result"] = 0;
    open["additions"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < 3; ++i) open["additions"].append(addition(0, 0, 50, 0));
    open["everydayRewardStatus"] = 0;
    open["everyweekRewardStatus"] = 0;
    open["everydayReward"] = reward(1, 1, 1, 1);
    open["everyweekReward"] = reward(1, 1, 1, 1);
    server->call("reply_mode", {{"cmd", 1087}, {"mode", "message"}, {"message", open}, {"times", 1}});
    tapTab(6);
    EXPECT_FALSE(claim->isEnabled());
}

TEST_F(ArmyPanelAwardTest, AClaimAnswerCreditsByItsTypeOrTheTypeAsked) {
    resource("rune", 10);
    openWelfare();
    const sArmyReward weekly = ArmyManager::getInstance()->getAwardInfo().everyweekReward;
    // The order matters. Type 5 credits nothing and leaves the weekly button enabled, so the
    // second case can tap the same button. An answer with no type falls back to the weekly reward
    // that was asked for, and this disables the button.
    const struct {
        Json::Value type;  // null: the answer carries none
        int credited;      // runes added (gold stops at the storage's room)
    } cases[] = {{Json::Value(5), 0}, {Json::Value(), weekly.rune}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type.toStyledString());
        Json::Value answer(Json::objectValue);
        answer["cmd"] = 1089;
        answer["result"] = 0;
        // The field is left out altogether for the null case; writing a JSON null would test a
        // different answer.
        if (!c.type.isNull()) answer["type"] = c.type;
        server->call("reply_mode", {{"cmd", 1089}, {"mode", "message"}, {"message", answer}, {"times", 1}});
        const int rune = money(3);
        // Read before the next profile answer, which brings back the server's own count.
        driver->advance(0.6);
        // Tapped through the driver and stepped just until the box shows, so the rune count can be
        // read at that moment. Calling settle() first would let further answers in and could
        // overwrite the count.
        driver->tap(army::centreOf(panel->getClaimButton(1)));
        ASSERT_TRUE(stepUntil([&] { return box()->isVisible(); }));
        EXPECT_EQ(money(3), rune + c.credited);
        settle();
        EXPECT_EQ(boxText(), txt(917));
        EXPECT_EQ(panel->getClaimButton(1)->isEnabled(), c.credited == 0);
        pressBox(true);
    }
}

TEST_F(ArmyPanelAwardTest, TheWelfareAnswerDrawsBonusesBarsLimitsAndRewards) {
    // The third row gets this level to reach the upper limit, where donating ends.
    const int top = ArmyManager::getInstance()->getArmyThresholds()[2];
    Json::Value answer(Json::objectValue);
    answer["cmd"] = 1087;
    answer["result"] = 0;
    answer["additions"] = Json::Value(Json::arrayValue);
    // Three different rows: one partly filled, one with nothing given and nothing to go, and one
    // at the top level that still carries a donation of 7.
    answer["additions"].append(addition(1, 10, 30, 0.125));
    answer["additions"].append(addition(0, 0, 0, 0.05));
    answer["additions"].append(addition(top, 7, 0, 0.3));
    answer["everydayRewardStatus"] = 0;
    answer["everyweekRewardStatus"] = 2;
    answer["everydayReward"] = reward(0, 100, 0, 5);
    answer["everyweekReward"] = reward(10, 20, 30, 40);
    server->call("reply_mode", {{"cmd", 1087}, {"mode", "message"}, {"message", answer}});
    openWelfare();
    // Bars follow from current / (current + next): 10 / (10 + 30) is 25 percent. With 0 and 0 the
    // bar must be 0 rather than the result of a division by zero. The top level shows a full bar
    // whatever its donation, and a null value means that the text is hidden.
    const struct {
        const char* bonus;
        const char* value;
        float bar;
        bool donate;
    } want[] = {{"12.50%", "10/40", 25, true}, {"5.00%", "0/0", 0, true}, {"30.00%", nullptr, 100, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ArmyPanelAward::PropertyRow& row = panel->getProperty(i);
        EXPECT_EQ(row.bonus->getString(), txt(964 + i) + ":" + want[i].bonus);
        EXPECT_TRUE(row.bonus->isVisible());
        EXPECT_FLOAT_EQ(row.bar->getPercentage(), want[i].bar);
        EXPECT_TRUE(row.bar->isVisible());
        EXPECT_EQ(row.donate->isEnabled(), want[i].donate);
        if (want[i].value) {
            EXPECT_TRUE(row.value->isVisible());
            EXPECT_EQ(row.value->getString(), want[i].value);
        } else {
            EXPECT_FALSE(row.value->isVisible());
            EXPECT_EQ(row.donate->getLabel()->getString(), txt(641));
        }
    }
    // Daily: crystal and rune; weekly: four kinds, the first three shown.
    const struct {
        int set, slot;
        bool shown;
        const char* icon;
        const char* amount;
    } slots[] = {{0, 0, true, "icon/icon_003.png", "100"}, {0, 1, true, "icon/icon_018.png", "5"},
                 {0, 2, false, nullptr, nullptr},          {1, 0, true, "icon/icon_002.png", "10"},
                 {1, 1, true, "icon/icon_003.png", "20"},  {1, 2, true, "icon/icon_004.png", "30"}};
    for (const auto& s : slots) {
        SCOPED_TRACE(testing::Message() << s.set << "/" << s.slot);
        const ArmyPanelAward::Slot& slot = panel->getSlot(s.set, s.slot);
        EXPECT_EQ(slot.icon->isVisible(), s.shown);
        EXPECT_EQ(slot.back->isVisible(), s.shown);
        // Hidden slots have null expectations, which must not reach the string comparisons below.
        if (!s.shown) continue;
        EXPECT_EQ(frameOf(slot.icon), s.icon);
        EXPECT_EQ(slot.amount->getString(), s.amount);
    }
    EXPECT_TRUE(panel->getClaimButton(0)->isEnabled());
    // Status 2 draws the button as it looks after a successful claim: disabled, with text 903.
    EXPECT_FALSE(panel->getClaimButton(1)->isEnabled());
    EXPECT_EQ(panel->getClaimButton(1)->getLabel()->getString(), txt(903));
}
