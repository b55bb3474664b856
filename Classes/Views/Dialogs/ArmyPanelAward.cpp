/*
 * Shows and updates the army's welfare: three properties that donations raise, and a daily and a
 * weekly reward to claim. init builds the widgets once with empty values; the welfare reply is
 * stored in ArmyManager, and updateAwardInfo and updatePropertyInfo then fill the widgets from it.
 * A donation starts at a row's button, passes through the picker, which reports the chosen kind
 * and amount back through donationChosen, and ends in responseEvent, where the player's resources
 * are reduced. Kinds 0 to 3 mean the same resource in the icon table, in rewardAmount and in the
 * calls to FinancesManager.
 */
#include "Views/Dialogs/ArmyPanelAward.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {
constexpr int kPickerZ = 1000000099;
constexpr const char* kKindIcons[4] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png",
                                       "icon/icon_018.png"};

LabelTTF* text(Node* parent, const std::string& s, float size, const Color3B& colour, const Vec2& anchor,
               const Vec2& p) {
    LabelTTF* l = armyviews::ttf(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    parent->addChild(l);
    return l;
}

Sprite* box(Node* parent, const char* frame, const Vec2& p) {
    Sprite* s = dialogkit::sprite(frame);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(p);
    parent->addChild(s);
    return s;
}

// Places the button by its upper right corner, 18 in from the parent's right edge and 15 below its
// top, so the parent must already have its final size. The tag is the property row for donate
// buttons and the reward set for claim buttons.
Button* button(Node* parent, ArmyPanelAward* target, void (ArmyPanelAward::*fn)(Ref*), int textId, int tag,
               const char* name) {
    Button* b =
        Button::createButtonWithFrameName("button/button_normal_002.png", "button/button_press_002.png",
                                          "button/button_disable_002.png", target, fn, Vec2(0, 0), tag);
    b->setText(dialogkit::text(textId).c_str(), 20, Color3B::WHITE);
    b->setName(name);
    b->setAnchorPoint(Vec2(1, 1));
    const Size s = parent->getContentSize();
    Menu* menu = Menu::create(b);
    menu->setPosition(Vec2(s.width - 18, s.height - 15));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    parent->addChild(menu);
    return b;
}

// Maps a kind to its field in the reward. The order must match kKindIcons and the kinds given to
// FinancesManager; an unknown kind counts as 0, which callers treat as nothing to credit.
int rewardAmount(const sArmyReward& r, int kind) {
    switch (kind) {
        case 0:
            return r.gold;
        case 1:
            return r.crystal;
        case 2:
            return r.magicCrystal;
        case 3:
            return r.rune;
        default:
            return 0;
    }
}

// Puts a button into its finished state with a new caption. Nothing in this panel enables it
// again, so a claimed reward or a completed property stays that way for as long as the panel
// lives.
void disable(Button* b, int textId) {
    if (!b) return;
    b->setEnabled(false);
    b->setText(dialogkit::text(textId).c_str(), 20, Color3B::WHITE);
}
}  // namespace

ArmyPanelAward* ArmyPanelAward::create() {
    auto* p = new ArmyPanelAward();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ArmyPanelAward::init() {
    if (!Layer::init()) return false;
    armyviews::loadFrames();
    background = armyviews::drawPanelBackground(this);
    for (const Vec2& p : {Vec2(10, 420), Vec2(470, 20)}) {
        Sprite* placeholder = box(background, "frame/frame_135.png", p);
        const Size s = placeholder->getContentSize();
        // Both lines sit at the middle of the frame, one anchored by its bottom and one by its
        // top, so they meet there without overlapping whatever their heights are.
        text(placeholder, dialogkit::text(1014), 25, Color3B::WHITE, Vec2(0.5f, 0),
             Vec2(s.width / 2, s.height / 2));
        text(placeholder, dialogkit::text(973), 25, Color3B::WHITE, Vec2(0.5f, 1),
             Vec2(s.width / 2, s.height / 2));
    }
    const struct {
        float y;
        const char* icon;
        int title, bonus;
    } rows[kProperties] = {{290, "icon/icon_016.png", 950, 964},
                           {155, "icon/icon_013.png", 951, 965},
                           {20, "icon/icon_014.png", 952, 966}};
    for (int i = 0; i < kProperties; ++i) {
        Sprite* frame = box(background, "frame/frame_136.png", Vec2(10, rows[i].y));
        frame->setName(fmt::format("ArmyWelfareProperty{}", i));
        const Size s = frame->getContentSize();
        armyviews::sprite(frame, rows[i].icon, Vec2(48, s.height / 2));
        text(frame, dialogkit::text(rows[i].title), 25, Color3B(111, 76, 42), Vec2(0, 0.5f),
             Vec2(100, s.height - 38));
        PropertyRow& row = properties[static_cast<std::size_t>(i)];
        // Only the caption is shown at first; updatePropertyInfo writes caption and percentage
        // together once the welfare data has arrived.
        row.bonus = text(frame, dialogkit::textColon(rows[i].bonus), 20, Color3B::WHITE, Vec2(0, 0.5f),
                         Vec2(100, s.height - 70));
        row.bonus->setName("ArmyWelfareBonus");
        Sprite* back = dialogkit::sprite("bar/bar_025.png");
        back->setAnchorPoint(Vec2(0, 0.5f));
        back->setPosition(Vec2(100, s.height - 102));
        frame->addChild(back);
        row.bar = ProgressTimer::create(dialogkit::sprite("bar/bar_026.png"));
        row.bar->setType(ProgressTimerType::BAR);
        // The midpoint at x = 0 and a change rate along x only make the bar fill from left to
        // right at full height.
        row.bar->setMidpoint(Vec2(0, 0));
        row.bar->setBarChangeRate(Vec2(1, 0));
        row.bar->setAnchorPoint(Vec2(0, 0.5f));
        row.bar->setPosition(Vec2(100, s.height - 102));
        row.bar->setPercentage(0);
        row.bar->setName("ArmyWelfareBar");
        frame->addChild(row.bar);
        const Size bs = back->getContentSize();
        // Centred on the bar: the bar starts at x = 100, so half of the back picture's width is
        // added to that. It is added after the bar and therefore drawn over it.
        row.value =
            text(frame, "", 20, Color3B::WHITE, Vec2(0.5f, 0.5f), Vec2(100 + bs.width / 2, s.height - 102));
        row.value->setName("ArmyWelfareValue");
        // The tag i is what onDonateButton stores in chosenProperty, and the picker reads it back
        // through donationRow.
        row.donate = button(frame, this, &ArmyPanelAward::onDonateButton, 901, i, "ArmyWelfareDonate");
    }
    const struct {
        float y;
        int title;
        float titleDrop;
        void (ArmyPanelAward::*fn)(Ref*);
        const char* name;
    } rewards[2] = {{420, 876, 15, &ArmyPanelAward::onDailyButton, "ArmyWelfareDaily"},
                    {220, 877, 12, &ArmyPanelAward::onWeeklyButton, "ArmyWelfareWeekly"}};
    // Set 0 is the daily reward and set 1 the weekly one. The same numbers are used for the slots,
    // for getClaimButton and for the type in the claim command.
    for (int set = 0; set < 2; ++set) {
        Sprite* frame = box(background, "frame/frame_135.png", Vec2(470, rewards[set].y));
        const Size s = frame->getContentSize();
        LabelTTF* title = text(frame, dialogkit::text(rewards[set].title), 25, Color3B(135, 104, 68),
                               Vec2(0, 1), Vec2(30, s.height - rewards[set].titleDrop));
        // Hung 4 below the title by the title's measured height, so the title has to be created
        // first.
        text(frame, dialogkit::text(1016), 20, Color3B(156, 22, 15), Vec2(0, 1),
             Vec2(30, title->getPosition().y - title->getContentSize().height - 4));
        Button* claim = button(frame, this, rewards[set].fn, 785, set, rewards[set].name);
        (set == 0 ? dailyButton : weeklyButton) = claim;
        for (int k = 0; k < kSlots; ++k) {
            const float x = 85 + 135.f * k;
            // Both sets share one array, with the weekly slots after the daily ones: set 1, k = 1
            // is index 1 * 3 + 1 = 4. The x positions are 85, 220 and 355.
            Slot& slot = slots[static_cast<std::size_t>(set * kSlots + k)];
            slot.back = armyviews::sprite(frame, "frame/frame_165.png", Vec2(x, 45));
            slot.icon = armyviews::sprite(frame, kKindIcons[0], Vec2(x, 85));
            slot.amount = text(frame, "", 20, Color3B::WHITE, Vec2(0.5f, 0.5f), Vec2(x, 45));
            slot.back->setVisible(false);
            slot.icon->setVisible(false);
            slot.amount->setVisible(false);
        }
    }
    // The panel still works without a picker: onDonateButton checks for null and then does
    // nothing.
    picker = NewBuildOrSoldierLayer::create();
    if (picker) {
        picker->setName("ArmyDonatePicker");
        picker->setPosition(Vec2(0, VisibleRect::height() / 2 - 350));
        // The picker keeps its own priority, just behind its buttons: one far below them would
        // swallow the taps meant for its own buttons.
        picker->setTouchEnabled(false);
        picker->setVisible(false);
        picker->setOwner(this);
        addChild(picker, kPickerZ);
    }
    return true;
}

// The panel has no info box buttons of its own to handle, so a press is passed on to the running
// scene, if there is one.
void ArmyPanelAward::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
}

void ArmyPanelAward::cmd_ARMY_Get_welfare() {
    ZQSocketManager::getInstance()->AddCmd(CMD_ARMY_GET_WELFARE);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelAward::responseEvent, false);
}

// The type is remembered because the reply may come without one; responseEvent then falls back on
// lastClaimType. 0 asks for the daily reward, 1 for the weekly.
void ArmyPanelAward::cmd_ARMY_Get_AWARD(int type) {
    lastClaimType = type;
    ZQSocketManager::getInstance()->AddCmd(CMD_ARMY_GET_AWARD)->AddParam("type", type);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelAward::responseEvent, false);
}

void ArmyPanelAward::onDonateButton(Ref* sender) {
    auto* b = dynamic_cast<Node*>(sender);
    if (!b || !picker) return;
    // Set before the picker is shown, since the picker asks for the row through donationRow.
    chosenProperty = b->getTag();
    picker->ShowDonateArmyInfo();
    // init left the picker hidden and deaf to touches, so both have to be switched on here, and
    // its donate frame is shown as well.
    picker->setVisible(true);
    if (picker->getDonateFrame()) picker->getDonateFrame()->setVisible(true);
    picker->setTouchEnabled(true);
}

void ArmyPanelAward::onDailyButton(Ref*) {
    cmd_ARMY_Get_AWARD(0);
}

void ArmyPanelAward::onWeeklyButton(Ref*) {
    cmd_ARMY_Get_AWARD(1);
}

// Only remembers the choice. Nothing is deducted until the server confirms the donation, because a
// refused one must cost nothing.
void ArmyPanelAward::donationChosen(int kind, int amount) {
    donatedKind = kind;
    donatedAmount = amount;
}

// Every slot is hidden first and only those in use are shown again, so a kind missing from the
// newest data does not linger from an earlier reply.
void ArmyPanelAward::updateAwardInfo() {
    for (Slot& s : slots) {
        s.back->setVisible(false);
        s.icon->setVisible(false);
        s.amount->setVisible(false);
    }
    ArmyManager* army = ArmyManager::getInstance();
    const sArmyAwardInfo& award = army->getAwardInfo();
    for (int set = 0; set < 2; ++set) {
        int kinds[4] = {0, 0, 0, 0};
        // Up to four kinds can be listed, but a set has only three slots, so the count is cut to
        // three to keep a fourth kind out of the other set's slots.
        const int n = std::min(army->getAwardIconInfo(kinds, set), kSlots);
        const sArmyReward& reward = set == 0 ? award.everydayReward : award.everyweekReward;
        for (int k = 0; k < n; ++k) {
            const int kind = kinds[k];
            // kind indexes kKindIcons, which has four entries; a value outside 0 to 3 leaves its
            // slot hidden.
            if (kind < 0 || kind > 3) continue;
            Slot& slot = slots[static_cast<std::size_t>(set * kSlots + k)];
            dialogkit::setFrame(slot.icon, kKindIcons[kind]);
            slot.amount->setString(fmt::format("{}", rewardAmount(reward, kind)));
            slot.back->setVisible(true);
            slot.icon->setVisible(true);
            slot.amount->setVisible(true);
        }
    }
    if (award.everydayRewardStatus != 0) disable(dailyButton, 903);
    if (award.everyweekRewardStatus != 0) disable(weeklyButton, 903);
    const auto& top = army->getArmyThresholds();
    // Stops at the shorter of the two lists, so a reply with fewer than three properties leaves
    // the remaining rows as they were.
    for (int i = 0; i < kProperties && i < static_cast<int>(award.donates.size()); ++i) {
        // A property below its threshold can still take donations. With a threshold of 10, level 9
        // is skipped here, while level 10 closes the donate button and hides the progress text.
        if (award.donates[static_cast<std::size_t>(i)].level < top[static_cast<std::size_t>(i)]) continue;
        PropertyRow& row = properties[static_cast<std::size_t>(i)];
        disable(row.donate, 641);
        row.value->setVisible(false);
    }
}

void ArmyPanelAward::updatePropertyInfo() {
    const std::vector<eDonate>& donates = ArmyManager::getInstance()->getAwardInfo().donates;
    static const int kBonusTexts[kProperties] = {964, 965, 966};
    for (int i = 0; i < kProperties && i < static_cast<int>(donates.size()); ++i) {
        const eDonate& d = donates[static_cast<std::size_t>(i)];
        PropertyRow& row = properties[static_cast<std::size_t>(i)];
        // setString replaces the whole text, so the caption has to be written again with the
        // number. addPercent is a fraction: 0.125 is shown as 12.50%.
        row.bonus->setString(dialogkit::textColon(kBonusTexts[i]) +
                             fmt::format("{:.2f}%", d.addPercent * 100.0));
        // nextDonation is the part still to be gathered, not the total. With 300 given and 700 to
        // go, whole is 1000, the bar stands at 30 percent and the text reads 300/1000.
        const long long whole = d.curDonation + d.nextDonation;
        // A property with nothing to gather shows an empty bar rather than dividing by zero.
        row.bar->setPercentage(
            whole > 0 ? static_cast<float>(static_cast<double>(d.curDonation) / whole * 100.0) : 0.0f);
        row.value->setString(fmt::format("{}/{}", d.curDonation, whole));
    }
}

// Handles the replies to this panel's own commands and, through donationReply, those the picker
// passes on. A reply with a nonzero result changes nothing.
void ArmyPanelAward::responseEvent(int cmd, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "result") != 0) return;
    ArmyManager* army = ArmyManager::getInstance();
    FinancesManager* money = FinancesManager::getInstance();
    switch (cmd) {
        case CMD_ARMY_GET_WELFARE:
            army->setAwardByJsonData(reply);
            updateAwardInfo();
            updatePropertyInfo();
            break;
        case CMD_ARMY_DONATE: {
            // The donation is stored before the box is built, because the box text reads
            // getDonation. The welfare data is then requested again so that bars and levels follow
            // the server's values instead of being worked out here.
            army->setDonateByJsonData(reply);
            cmd_ARMY_Get_welfare();
            InfoBoxManager::getInstance()->showInfoBox(
                fmt::format("{}\n{}{}", dialogkit::text(918), dialogkit::text(919), army->getDonation()) +
                    dialogkit::text(920),
                dialogkit::text(948));
            // A kind of -1 means no choice is waiting, so nothing is deducted. The amount is
            // negated because the call adds to the resource.
            if (donatedKind >= 0) money->setResouceNumEx(donatedKind, -donatedAmount, -1);
            NotificationCenter::getInstance()->postNotification(kSubmitSuccessNotice);
            // Only donations on the outer net are reported to analytics, and only kinds 0 to 2,
            // since kItems has three names. The amount is reported as converted by gToRune, while
            // the deduction above uses the donated resource itself.
            if (UserManager::getInstance()->isOuterNet() && donatedKind >= 0 && donatedKind <= 2) {
                static const char* const kItems[3] = {"捐献黄金数（折算成符石）", "捐献水晶数（折算成符石）",
                                                      "捐献魔晶数（折算成符石）"};
                TDCCItem::onPurchase(kItems[donatedKind], 1, gToRune(donatedKind, donatedAmount));
                TDCCItem::onUse(kItems[donatedKind], 1);
                TDCCTalkingDataGA::EventParamMap params;
                params["捐献次数"] = "1";
                TDCCTalkingDataGA::onEvent("军团", params);
            }
            // The choice is used up, so another donation reply without a new choice cannot deduct
            // the same amount twice.
            donatedKind = -1;
            donatedAmount = 0;
            break;
        }
        case CMD_ARMY_GET_AWARD: {
            // A reply without "type" is credited by the type asked for.
            const int type = reply.isMember("type") ? JsonAccess::getInt(reply, "type") : lastClaimType;
            sArmyAwardInfo& award = army->getAwardInfo();
            if (type == 0 || type == 1) {
                (type == 0 ? award.everydayRewardStatus : award.everyweekRewardStatus) = 1;
                disable(type == 0 ? dailyButton : weeklyButton, 903);
                const sArmyReward& r = type == 0 ? award.everydayReward : award.everyweekReward;
                // Credits each kind the reward contains. A reward of 100 gold and 5 runes leads to
                // two calls, for kinds 0 and 3; zero amounts are skipped.
                for (int kind = 0; kind < 4; ++kind)
                    if (const int amount = rewardAmount(r, kind)) money->setResouceNumEx(kind, amount, -1);
            }
            InfoBoxManager::getInstance()->showInfoBox(dialogkit::text(917), dialogkit::text(903));
            break;
        }
        default:
            break;
    }
}
