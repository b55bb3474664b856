/*
 * Builds the screen of the manager's current world boss and keeps it in step with the server. init
 * lays out the widgets once and fills them from the boss object that WorldBossManager holds.
 * onEnter and the timer in update send requests, and responseEvent writes the replies into that
 * same boss object before redrawing the part concerned. The boss is looked up afresh in each
 * method rather than stored, so a method that runs when there is none leaves early or shows a
 * neutral state. Paid actions take two steps: onButtonAll opens a question box, and
 * onInfoBoxButtonClick sends the request once it is confirmed.
 */
#include "Views/Dialogs/WorldBossNameDialog.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableBossTemplete.h"
#include "Tables/TableConstant.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;
using namespace bossscreens;

namespace {
constexpr Color3B kDarkRed(123, 27, 27);
constexpr Color3B kYellow(255, 255, 0);
constexpr Color3B kRed(255, 0, 0);
// Fixed row for the player's own entry. With the formula in setRankList it lands at y = 370 - 30 *
// 11 - 25 = 15, just inside the bottom of the view.
constexpr int kOwnRow = 11;

// Returns null after logging what was being attempted, so callers must test the result. Code that
// runs on each frame asks the manager directly instead, which keeps a missing boss from filling
// the log.
WorldBoss* currentBoss(const char* what) {
    WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
    if (!boss) gLogf(eLogDialog, "FAILED @ [WorldBossNameDialog] --- {} without a current world boss", what);
    return boss;
}

// Whole percent of a fraction; the small lift keeps 0.1 + 0.05 at 15 where float sums fall short.
int percent(float fraction) {
    // The cast cuts off the rest rather than rounding: 0.159 gives 15, not 16.
    return static_cast<int>(fraction * 100 + 0.001f);
}

// The three action buttons share one handler, so the tag given here is what onButtonAll uses to
// tell them apart.
Button* actionButton(WorldBossNameDialog* d, int tag, const Vec2& p) {
    Button* b = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png", d,
        &WorldBossNameDialog::onButtonAll, p, tag);
    return b;
}

// Queues one command with a single id parameter and sends it, with responseEvent as the receiver
// of the reply. The parameter's key depends on the command: the trend request uses "id", the
// others "bid".
void send(WorldBossNameDialog* d, int cmd, const char* key, long long id) {
    ZQSocketManager::getInstance()->AddCmd(cmd)->AddParam(key, id);
    ZQSocketManager::getInstance()->SendCommand(d, &WorldBossNameDialog::responseEvent, false);
}
}  // namespace

// A failed init deletes the half-built dialog and yields null. On success the dialog is
// autoreleased, so a caller that wants to keep it has to retain it or hand it to an owner.
WorldBossNameDialog* WorldBossNameDialog::create() {
    auto* d = new WorldBossNameDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

float WorldBossNameDialog::refreshPeriod() const {
    return static_cast<float>(TableConstant::getInstance()->getNumById(kRefreshConstant));
}

// Widgets are created first and filled at the end, because the helpers called there use the labels
// and buttons without null checks. A new fill step belongs after the widgets it touches. The
// dialog still builds without a current boss; its texts then stay empty or neutral.
bool WorldBossNameDialog::init() {
    if (!Dialog::init(kWorldBossNameDialogName)) return false;
    Frame frame = buildFrame(this, "");
    bg = frame.back;
    Sprite* back = frame.back;
    titleLabel = frame.title;
    backButton = addBackButton(frame, this, &WorldBossNameDialog::onBackButton);
    backButton->setName("WorldBossNameBack");

    bossPicture = Sprite::create();
    bossPicture->setName("WorldBossBody");
    bossPicture->setPosition(Vec2(230, 300));
    back->addChild(bossPicture);

    addLabel(back, text(974), 20, Vec2(60, 480), kDarkRed, Vec2(0, 0));
    hpLabel = addLabel(back, "", 20, Vec2(130, 480), kDarkRed, Vec2(0, 0));
    hpLabel->setName("WorldBossHp");
    Sprite* barBack = sprite("bar/bar_025.png");
    barBack->setAnchorPoint(Vec2(0, 0.5f));
    barBack->setPosition(Vec2(60, 460));
    back->addChild(barBack);
    hpBar = ProgressTimer::create(sprite("bar/bar_043.png"));
    // A bar with its midpoint at the left edge and a change rate of (1, 0) shrinks along x only,
    // so lost hit points empty it from the right.
    hpBar->setType(ProgressTimerType::BAR);
    hpBar->setMidpoint(Vec2(0, 0.5f));
    hpBar->setBarChangeRate(Vec2(1, 0));
    hpBar->setAnchorPoint(Vec2(0, 0.5f));
    hpBar->setPosition(Vec2(60, 460));
    back->addChild(hpBar);

    // The ranking: a plate 10 larger than the view, decorated along its top and bottom.
    const Vec2 viewAt(405, 130);
    // The plate is positioned by its centre but the view by its lower left corner, so the centre
    // is worked out here: 405 + 340 / 2 = 575 and 130 + 370 / 2 = 315.
    const Vec2 centre(viewAt.x + kRankViewWidth / 2, viewAt.y + kRankViewHeight / 2);
    if (Scale9Sprite* plate = Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png")) {
        const Size ps(kRankViewWidth + 10, kRankViewHeight + 10);
        plate->setContentSize(ps);
        plate->setPosition(centre);
        back->addChild(plate);
        const float cx = ps.width / 2;
        Sprite* top = sprite("bar/bar_028.png");
        top->setAnchorPoint(Vec2(0.5f, 0));
        top->setPosition(Vec2(cx, ps.height - 15));
        plate->addChild(top);
        Sprite* line = sprite("frame/frame_125.png");
        line->setPosition(Vec2(cx, ps.height - 40));
        plate->addChild(line);
        Sprite* foot = sprite("bar/bar_031.png");
        foot->setPosition(Vec2(cx, 34));
        plate->addChild(foot);
        Sprite* bottom = sprite("bar/bar_029.png");
        bottom->setAnchorPoint(Vec2(0.5f, 1));
        bottom->setPosition(Vec2(cx, 10));
        plate->addChild(bottom);
    }
    const Size viewSize(kRankViewWidth, kRankViewHeight);
    rankView = ::ScrollView::createScrollView(viewSize, viewSize, ScrollViewDirection::VERTICAL, this,
                                              Node::create());
    rankView->setName("WorldBossNameRanking");
    rankView->setPosition(viewAt);
    // The head and eleven rows fit the view exactly as laid out, so there is nothing to scroll.
    // The list stays empty until the first ranking reply reaches setRankList.
    rankView->setTouchEnabled(false);
    back->addChild(rankView);

    if (Scale9Sprite* bonusPlate = Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png")) {
        bonusPlate->setContentSize(Size(340, 50));
        bonusPlate->setPosition(Vec2(215, 130));
        back->addChild(bonusPlate);
        bonusLabel = addLabel(bonusPlate, "", 30, Vec2(190, 25));
    } else {
        // Without the plate the label hangs on the background, so the plate's left edge is added
        // to keep it in the same place: 215 - 340 / 2 + 190 = 235. The height of 130 is likewise
        // the plate's middle.
        bonusLabel = addLabel(back, "", 30, Vec2(215 - 170 + 190, 130));
    }
    bonusLabel->setName("WorldBossBonus");
    Sprite* bonusMark = sprite("frame/frame_164.png");
    bonusMark->setPosition(Vec2(215, 130));
    back->addChild(bonusMark);

    heartenButton = actionButton(this, kTagHearten, Vec2(310, 80));
    heartenButton->setName("WorldBossHearten");
    heartenButton->setText(text(980).c_str(), 18, Color3B::WHITE);
    const float hh = heartenButton->getContentSize().height / 2;
    // The step label, rune and cost are children of the button, placed left of it by negative x
    // values. They therefore vanish along with the button when showHeartenState hides it.
    bonusStepLabel = addLabel(heartenButton, "", 18, Vec2(-140, hh), kDarkRed);
    bonusStepLabel->setName("WorldBossBonusStep");
    Sprite* rune = sprite("icon/icon_018.png");
    scaleToWidth(rune, 32);
    rune->setPosition(Vec2(-60, hh));
    heartenButton->addChild(rune);
    heartenCostLabel = addLabel(heartenButton, "", 18, Vec2(-40, hh), Color3B::WHITE, Vec2(0, 0.5f));
    heartenCostLabel->setName("WorldBossHeartenCost");
    Sprite* maxPlate = sprite("frame/frame_092.png");
    maxPlate->setPosition(Vec2(maxPlate->getContentSize().width / 2 + 60, 80));
    back->addChild(maxPlate);
    maxLabel =
        addLabel(maxPlate, text(1256), 18,
                 Vec2(maxPlate->getContentSize().width / 2, maxPlate->getContentSize().height / 2), kRed);
    maxLabel->setName("WorldBossHeartenMax");

    attackButton = actionButton(this, kTagAttack, Vec2(580, 80));
    attackButton->setName("WorldBossAttack");
    attackButton->setText(text(978).c_str(), 18, Color3B::WHITE);
    // Placed on the very spot of the attack button. showCoolDown shows one of the two at a time,
    // so they must not both be left visible.
    clearCdButton = actionButton(this, kTagClearCd, Vec2(580, 80));
    clearCdButton->setName("WorldBossClearCd");
    const Size cs = clearCdButton->getContentSize();
    Sprite* cdRune = sprite("icon/icon_018.png");
    scaleToWidth(cdRune, 32);
    cdRune->setAnchorPoint(Vec2(1, 0.5f));
    cdRune->setPosition(Vec2(cs.width / 2 - 5, cs.height / 2));
    clearCdButton->addChild(cdRune);
    cdCostLabel =
        addLabel(clearCdButton, "", 18, Vec2(cs.width / 2 + 5, cs.height / 2), Color3B::WHITE, Vec2(0, 0.5f));
    cdCostLabel->setName("WorldBossCdCost");
    addLabel(clearCdButton, text(982), 20, Vec2(cs.width / 2 + 30, -20), Color3B::WHITE, Vec2(1, 0.5f));
    cdTimeLabel =
        addLabel(clearCdButton, "", 18, Vec2(cs.width / 2 + 30, -20), Color3B::WHITE, Vec2(0, 0.5f));
    cdTimeLabel->setName("WorldBossCdTime");
    Menu* actions = Menu::create(attackButton, clearCdButton, heartenButton);
    actions->setPosition(Vec2(0, 0));
    actions->setTouchPriority(kDialogMenuTouchPriority);
    back->addChild(actions);

    awardNode = Node::create();
    back->addChild(awardNode);

    if (WorldBoss* boss = currentBoss("the build")) {
        bonusLabel->setString(fmt::format("{}%", percent(boss->hurtRate)));
        bonusStepLabel->setString(
            LanguageManager::getInstance()->getStrByIDFormatted(1255, {percent(boss->hurtAdd)}));
        heartenCostLabel->setString(fmt::format("{}", boss->heartenCost));
    }
    // Runs outside the boss check because it also has to choose between button and label when
    // there is no boss.
    showHeartenState();
    // Starts with a full period, so the first timed refresh does not coincide with the ranking
    // request from onEnter.
    refreshCountdown = refreshPeriod();
    setAwardList();
    initDialogInfo();
    showCoolDown();
    return true;
}

// A cost of 0 or less means no further bonus can be bought, and the label replaces the button. A
// missing boss is treated the same way. Call this after each change of heartenCost, as the reply
// handler does.
void WorldBossNameDialog::showHeartenState() {
    const WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
    const bool more = boss && boss->heartenCost > 0;
    heartenButton->setVisible(more);
    maxLabel->setVisible(!more);
}

// Draws the name, picture and hit points from the boss object. It serves both the first build and
// each trend reply, so it only sets values on existing widgets and may be repeated freely.
void WorldBossNameDialog::initDialogInfo() {
    WorldBoss* boss = currentBoss("the boss's look");
    if (!boss) return;
    titleLabel->setString(boss->name);
    const BossTempleteInfo* look = WorldBossManager::getInstance()->getBossTempleteInfo(boss->templeteType);
    if (look && !look->bodyIcon.empty()) {
        dialogkit::setFrame(bossPicture, look->bodyIcon);
        // Scaled after the frame is set, since the factor depends on the width of the new picture.
        scaleToWidth(bossPicture, 300);
    } else {
        gLogf(eLogDialog, "FAILED @ [WorldBossNameDialog] --- boss {} has no picture for type {}", boss->id,
              boss->templeteType);
    }
    hpLabel->setString(fmt::format("{}/{}", boss->hp, boss->hp_max));
    // The product is formed in double because large hit point values would lose digits in float.
    // For example, 750 of 3000 gives 25. A maximum of 0 shows an empty bar instead of dividing by
    // zero.
    hpBar->setPercentage(boss->hp_max > 0 ? static_cast<float>(static_cast<double>(boss->hp) * 100.0 /
                                                               static_cast<double>(boss->hp_max))
                                          : 0.0f);
}

// Clears awardNode and builds it again, head plate included, so a repeated call leaves no doubled
// icons. Slots stand 55 apart, at x = 85, 140, 195 and so on. A null reward takes up no slot,
// while a reward without an icon leaves its slot empty.
void WorldBossNameDialog::setAwardList() {
    awardNode->removeAllChildren();
    Sprite* head = sprite("frame/frame_048.png");
    head->setPosition(Vec2(head->getContentSize().width / 2 + 60, 240));
    awardNode->addChild(head);
    addLabel(head, text(1257), 20, Vec2(head->getContentSize().width / 2, head->getContentSize().height / 2));
    const WorldBoss* boss = currentBoss("the rewards");
    if (!boss) return;
    float x = 85;
    for (const AwardInfo* award : boss->getAwardList()) {
        if (!award) continue;
        Sprite* slot = sprite("frame/frame_142.png");
        scaleToWidth(slot, 50);
        slot->setPosition(Vec2(x, 190));
        awardNode->addChild(slot);
        const std::string icon = WorldBossManager::getResIconByAward(award);
        if (!icon.empty()) {
            Sprite* s = sprite(icon);
            s->setName("WorldBossAward");
            scaleToWidth(s, 44);
            s->setPosition(Vec2(x, 190));
            awardNode->addChild(s);
        }
        x += 55;
    }
}

// Builds the table in a fresh container from the list the boss object holds, so that list must be
// parsed before this is called. With no boss, the column heads remain alone.
void WorldBossNameDialog::setRankList() {
    Node* container = Node::create();
    rankView->setContainer(container);
    rankView->setTouchEnabled(false);
    rankView->setContentSize(Size(kRankViewWidth, kRankViewHeight));
    rankView->setContentOffset(Vec2(0, 0));
    const float H = kRankViewHeight;
    const float col[3] = {55, 165, 275};
    for (int i = 0; i < 3; ++i) addLabel(container, text(988 + i), 20, Vec2(col[i], H - 20));
    const WorldBoss* boss = currentBoss("the ranking");
    if (!boss) return;
    const std::vector<BossRankInfo*>& list = boss->getRankList();
    const long long uid = UserManager::getInstance()->getUid();
    static const char* const kMedals[] = {"icon/icon_042.png", "icon/icon_044.png", "icon/icon_043.png"};
    for (std::size_t k = 0; k < list.size(); ++k) {
        const BossRankInfo* e = list[k];
        if (!e) continue;
        // Only the last entry can count as the player's own, and it goes to row 11 however short
        // the list is. With four entries, the last being the player's, rows 1 to 3 are filled and
        // the fourth entry drops to row 11. A player's entry further up keeps its normal row.
        const bool own = k + 1 == list.size() && e->pid == uid;
        const int row = own ? kOwnRow : static_cast<int>(k) + 1;
        // Row 1 sits at 370 - 30 - 25 = 315 and row 10 at 45, so rows are 30 apart below the head
        // at 350.
        const float y = H - 30.0f * static_cast<float>(row) - 25;
        Node* line = Node::create();
        line->setName(fmt::format("WorldBossRankRow{}", row));
        container->addChild(line);
        Sprite* plate = sprite("bar/frame_162.png");
        plate->setPosition(Vec2(kRankViewWidth / 2, y));
        line->addChild(plate);
        // The range check also guards the array access: place 1 reads element 0, and a place of 0
        // or above 3 is written as a number.
        if (e->index >= 1 && e->index <= 3) {
            Sprite* medal = sprite(kMedals[e->index - 1]);
            medal->setName("WorldBossMedal");
            scaleToHeight(medal, 30);
            medal->setPosition(Vec2(col[0], y));
            line->addChild(medal);
        } else {
            addLabel(line, fmt::format("{}", e->index), 16, Vec2(col[0], y))->setName("WorldBossRankIndex");
        }
        addLabel(line, e->nickyName, 16, Vec2(col[1], y), kYellow)->setName("WorldBossRankName");
        addLabel(line, fmt::format("{}", e->hurt), 16, Vec2(col[2], y))->setName("WorldBossRankHurt");
    }
}

// Derives the time text, the price and the visible button from the boss's cd, which is in seconds
// while the helpers take milliseconds: 12.5 becomes 12500. Being called on each frame, it lets the
// price follow the remaining time and brings the attack button back once cd reaches 0.
void WorldBossNameDialog::showCoolDown() {
    const WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
    const double cd = boss ? boss->cd : 0;
    const long long cdMs = static_cast<long long>(cd * 1000);
    cdTimeLabel->setString(gTimeToStr(static_cast<float>(cdMs)));
    cdCostLabel->setString(gNumToStr(gGetRunestoneByTime_BossAtk(cdMs)));
    attackButton->setVisible(cd <= 0);
    clearCdButton->setVisible(cd > 0);
}

void WorldBossNameDialog::update(float dt) {
    Dialog::update(dt);
    showCoolDown();
    WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
    if (!boss) return;
    // The frame that takes the countdown to 0 or below still returns, so the requests go out on
    // the following frame. Without a boss the countdown stands still.
    if (refreshCountdown > 0) {
        refreshCountdown -= dt;
        return;
    }
    // Restarted as the refresh goes out, so a refused one does not end the refreshing.
    refreshCountdown = refreshPeriod();
    send(this, CMD_WORLD_BOSS_TREND, "id", boss->id);
    send(this, CMD_WORLD_BOSS_RANK, "bid", boss->id);
}

// Asks for the ranking at once on opening. Hit points come from the data already held by the
// manager until the first timed refresh.
void WorldBossNameDialog::onEnter() {
    Dialog::onEnter();
    if (WorldBoss* boss = currentBoss("the ranking request"))
        send(this, CMD_WORLD_BOSS_RANK, "bid", boss->id);
}

void WorldBossNameDialog::onExit() {
    Dialog::onExit();
}

// Clearing the cool-down and heartening only open a question box here; nothing is sent yet. The
// ask type passed along is what onInfoBoxButtonClick later reads to pick the command.
void WorldBossNameDialog::onButtonAll(Ref* sender) {
    const auto* node = dynamic_cast<const Node*>(sender);
    WorldBoss* boss = currentBoss("an action");
    if (!node || !boss) return;
    InfoBoxManager* box = InfoBoxManager::getInstance();
    switch (node->getTag()) {
        case kTagClearCd:
            // The box is given the remaining cool-down in milliseconds, whereas the hearten box
            // below gets a rune cost directly. The flag after the amount differs accordingly.
            box->showInfoBoxEx(text(1258), text(kBoxTitle), this, ASK_TYPE_BOSS_CD, true,
                               static_cast<long long>(boss->cd * 1000), false, eFinancesRune);
            break;
        case kTagHearten:
            box->showInfoBoxEx(text(1008), text(kBoxTitle), this, ASK_TYPE_BOSS_HEARTEN, true,
                               boss->heartenCost, true, eFinancesRune);
            break;
        case kTagAttack: {
            // The window is tested at the moment of the click, since it may have closed while the
            // dialog was open.
            if (!bossscreens::inWindow(boss->timeToStart, boss->timeLeft)) {
                showClosedBox();
                break;
            }
            Scene* scene = SceneReactions::runningScene();
            auto* setUp = scene ? dynamic_cast<HomeBattleConfigDialog*>(
                                      scene->getDialogByName(kHomeBattleConfigDialogName))
                                : nullptr;
            if (!setUp) {
                gLogf(eLogDialog,
                      "FAILED @ [WorldBossNameDialog] --- no battle set-up dialog to attack boss {}",
                      boss->id);
                break;
            }
            // The mode is set before the dialog is shown, so that it is already in boss mode when
            // it opens.
            setUp->setBattleConfigMode(eWorldBossBattleConfig);
            scene->showDialog(kHomeBattleConfigDialogName);
            break;
        }
        default:
            break;
    }
}

// Any answer but OK drops the action. The boss is looked up again because time has passed since
// the box opened, so the request carries the id of the boss current now.
void WorldBossNameDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (button != eInfoBoxButtonOk) return;
    WorldBoss* boss = currentBoss("the box's answer");
    if (!boss) return;
    if (getAskType() == ASK_TYPE_BOSS_HEARTEN)
        send(this, CMD_WORLD_BOSS_HEARTEN, "bid", boss->id);
    else if (getAskType() == ASK_TYPE_BOSS_CD)
        send(this, CMD_WORLD_BOSS_CLEAR_CD, "bid", boss->id);
}

void WorldBossNameDialog::onBackButton(Ref*) {
    // Showing another dialog may release this one. The extra reference keeps it alive until the
    // handler returns.
    RefPtr<WorldBossNameDialog> keep(this);
    if (Scene* scene = getOwner() ? getOwner() : SceneReactions::runningScene())
        scene->showDialog(kWorldBossDialogName);
}

// Changes the shared boss object first and redraws from it afterwards, so later readers of the
// manager see the same values as the screen.
void WorldBossNameDialog::responseEvent(int cmd, const Json::Value& reply) {
    using namespace JsonAccess;
    WorldBoss* boss = currentBoss("a reply");
    if (!boss) return;
    FinancesManager* f = FinancesManager::getInstance();
    const bool outer = UserManager::getInstance()->isOuterNet();
    switch (cmd) {
        case CMD_WORLD_BOSS_HEARTEN:
            if (outer) TDCCTalkingDataGA::onEvent("世界BOSS", {{"世界BOSS鼓舞次数", "1"}});
            f->setResouceNum(eFinancesRune, getInt(reply, "rune"));
            // The reply supplies the new rune balance and the next price, but the bonus is
            // advanced locally by one step: 0.20 with a step of 0.05 becomes 0.25, shown as 25%.
            boss->hurtRate += boss->hurtAdd;
            boss->heartenCost = getInt(reply, "nextHearten");
            heartenCostLabel->setString(fmt::format("{}", boss->heartenCost));
            bonusLabel->setString(fmt::format("{}%", percent(boss->hurtRate)));
            showHeartenState();
            break;
        case CMD_WORLD_BOSS_CLEAR_CD:
            if (outer) {
                // The price paid is the old balance minus the one in the reply, for example 100 -
                // 80 = 20. This has to come before setResouceNum, which would make the difference
                // 0.
                TDCCItem::onPurchase("世界BOSS清除CD所消耗符石", 1,
                                     f->getResouceNum(eFinancesRune) - getInt(reply, "rune"));
                TDCCItem::onUse("世界BOSS清除CD所消耗符石", 1);
                TDCCTalkingDataGA::onEvent("世界BOSS", {{"世界BOSS清除CD次数", "1"}});
            }
            // No redraw is needed here: showCoolDown sees the 0 on the next update and swaps the
            // buttons.
            boss->cd = 0;
            f->setResouceNum(eFinancesRune, getInt(reply, "rune"));
            break;
        case CMD_WORLD_BOSS_RANK:
            boss->setRankListByJsonData(reply);
            setRankList();
            break;
        case CMD_WORLD_BOSS_TREND:
            boss->setTrendInfoByJson(reply);
            initDialogInfo();
            break;
        default:
            break;
    }
}
