/*
 * Turns the reply to a finished battle into figures and plays them as a chain of timed animations.
 * initParams runs once: it fills the members, starts the visuals and reports statistics. Normally
 * the stars fall first and the last one to land brings up the title; a boss battle or a result
 * without stars goes to the title directly. When the title has settled, its callback builds loot,
 * heroes, soldiers, the bottom row and the return button. Those steps read only members and
 * managers, not the reply, so the members must be final before the first animation starts.
 */
#include "Views/BattleScene/BattleResultDialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMath.h"
#include "Logic/Battle/Boss.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/BattleScene/BattleHudSeams.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/BattleScene/BattleUILayer.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneRegistry.h"
#include "Views/Supports/Sprite.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using engine::Vec2;

namespace {

const engine::Color3B kTitleColour(244, 224, 51);
const engine::Color3B kNumberColour(255, 235, 195);
const engine::Color3B kBonusColour(255, 141, 65);

enum : int {
    kTextBattleTime = 996,
    kTextDamage = 997,
    kTextSkillPoints = 1193,
    kTextLoot = 1202,
    kTextArmy = 1203,
    kTextExp = 1204,
    kTextSoldiers = 1205,
    kTextSoulStones = 1206,
    kTextReturn = 1207,
    kTextTips = 1241,
};
// Paired by position with the four tip pictures in showHeroSoulStoneInfo, so the order matters
// although the ids do not ascend.
constexpr int kTipTexts[4] = {1243, 1245, 1249, 1247};
constexpr int kBattleRaid = eBattleKindRaid;
constexpr int kBattleCampaign = eBattleKindCampaign;
constexpr int kBattleBoss = eBattleKindWorldBoss;

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

engine::Sprite* sprite(const std::string& frame) {
    return dialogkit::sprite(frame.c_str());
}

Label* label(const std::string& s, const engine::Color3B& colour, float size, const Vec2& anchor) {
    Label* l = Label::createLabel(s, colour);
    // A size of 0 keeps the size createLabel gave the label; the small count labels rely on this.
    if (size > 0) l->setFontSize(size);
    l->setAnchorPoint(anchor);
    return l;
}

// Moves by `offset` into `end` while fading in.
engine::FiniteTimeAction* slide(engine::Node* n, const Vec2& end, float dx) {
    n->setOpacity(0);
    // The sign of dx picks the side: with an end of 300, dx 100 starts at 200 and comes from the
    // left, dx -100 starts at 400 and comes from the right.
    n->setPosition(Vec2(end.x - dx, end.y));
    return engine::Spawn::create(engine::EaseSineInOut::create(engine::MoveBy::create(0.8f, Vec2(dx, 0))),
                                 engine::EaseSineIn::create(engine::FadeIn::create(0.8f)), nullptr);
}

engine::FiniteTimeAction* rise(engine::Node* n, const Vec2& from) {
    // Opacity and position are set when the action is built, not when it starts. A caller can
    // therefore put the result behind a delay and the node stays hidden until then. Unlike in
    // slide, the point given is the start: a label given y 280 comes to rest at 380.
    n->setOpacity(0);
    n->setPosition(from);
    return engine::EaseSineInOut::create(engine::Spawn::create(engine::MoveBy::create(0.5f, Vec2(0, 100)),
                                                               engine::FadeIn::create(0.5f), nullptr));
}

engine::FiniteTimeAction* pop(engine::Node* n, float delay) {
    // Hidden and shrunk to nothing at once, then grown past its size to 1.5 and back to 1. The two
    // scale steps take 0.15 and 0.25 seconds, together the 0.4 seconds of the fade, so both finish
    // at the same moment.
    n->setOpacity(0);
    n->setScale(0);
    return engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::Spawn::create(
            engine::Sequence::create(engine::EaseSineInOut::create(engine::ScaleTo::create(0.15f, 1.5f)),
                                     engine::EaseSineInOut::create(engine::ScaleTo::create(0.25f, 1.0f)),
                                     nullptr),
            engine::EaseSineOut::create(engine::FadeIn::create(0.4f)), nullptr),
        nullptr);
}

engine::FiniteTimeAction* drop(engine::Node* n, const Vec2& end, float delay) {
    n->setOpacity(0);
    // Starts 100 points above the resting place given by the caller, which the move then takes
    // back.
    n->setPosition(Vec2(end.x, end.y + 100));
    return engine::Sequence::create(
        engine::DelayTime::create(delay),
        engine::EaseSineOut::create(engine::Spawn::create(engine::MoveBy::create(0.3f, Vec2(0, -100)),
                                                          engine::FadeIn::create(0.3f), nullptr)),
        nullptr);
}

// A number label that counts up to `value` 0.3 s after its entrance.
void countAfter(Label* l, engine::FiniteTimeAction* entrance, int value, const std::string& prefix) {
    // Value and prefix are copied into the callback because it runs long after this function has
    // returned. Until then the label shows the text it was created with.
    l->runAction(engine::Sequence::create(entrance, engine::DelayTime::create(0.3f),
                                          engine::CallFuncN::create([value, prefix](engine::Node* n) {
                                              if (auto* lab = dynamic_cast<Label*>(n))
                                                  lab->setStringWithNum(value, prefix);
                                          }),
                                          nullptr));
}

int truncated(double v) {
    // The fraction is cut off, not rounded: a bonus of 12.9 becomes 12.
    return BattleMath::toIntSat(std::trunc(v));
}

}  // namespace

// Ties the dialog's name to its factory; this must have run before a scene is asked to open the
// dialog by that name.
void registerBattleDialogs() {
    Scene::registerDialog(kBattleResultDialog, []() -> Dialog* { return BattleResultDialog::create(); });
}

BattleResultDialog* BattleResultDialog::create() {
    auto* d = new BattleResultDialog();
    if (!d->init()) {
        // Deleted directly because the dialog has not been handed to the autorelease pool yet.
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool BattleResultDialog::init() {
    return Dialog::init(kBattleResultDialog);
}

void BattleResultDialog::onEnter() {
    Dialog::onEnter();
}

void BattleResultDialog::onExit() {
    Dialog::onExit();
}

void BattleResultDialog::update(float dt) {
    Dialog::update(dt);
}

bool BattleResultDialog::isBoss() const {
    // Meaningful only after initParams has stored the battle type.
    return type_ == kBattleBoss;
}

bool BattleResultDialog::isArmyColumnShown() const {
    // The bonus column beside the loot needs a raid as well as an army. The experience bonus in
    // showHeroInfo asks only for the army, so it can also appear in other battles.
    return type_ == kBattleRaid && BattleHudSeams::isArmyExist();
}

// ---- reading

void BattleResultDialog::readHero(int i) {
    HeroCard& card = heroes_[i];
    // Reset first, so a hero without a record leaves a default card and no remains of an earlier
    // read. The percentage below is a real division: 30 of 120 experience points give 25.
    card = HeroCard{};
    const HeroInfo* r = BHerosManager::getInstance()->getBattleHeroInfoByIndex(eBattleGroupOur, i);
    if (!r) {
        gLogAlwaysf("FAILED @ [BattleResultDialog] --- no battle hero {}", i);
        return;
    }
    HeroProperty* row = nullptr;
    if (TableHeroProperty::getInstance()->TryGetTableItemByID(r->type, &row) && row)
        card.aniName = row->getAniResName(r->level);
    card.stars = r->quality;
    card.level = r->level;
    // A record without a next level's need shows an empty bar rather than dividing by zero.
    card.oldExpPercent =
        r->upLevelExp > 0 ? static_cast<float>(static_cast<double>(r->exp) / r->upLevelExp * 100.0) : 0;
}

int BattleResultDialog::levelsWithin(int i, int addLevel) const {
    if (addLevel <= 0) return 0;
    const HeroInfo* r = BHerosManager::getInstance()->getBattleHeroInfoByIndex(eBattleGroupOur, i);
    if (!r) return 0;
    // The top is the highest level among the table rows of the same type and quality. At level 18
    // with a top of 20 there is room for 2, so a reported gain of 5 is cut to 2. With no matching
    // row the top stays at the hero's own level and the gain becomes 0. The result decides how
    // often the experience bar refills.
    int top = r->level;
    for (const auto& row : TableHeroDetail::getInstance()->getRows())
        if (row && row->type == r->type && row->quality == r->quality) top = std::max(top, row->level);
    const int room = top - r->level;
    if (addLevel > room)
        gLogAlwaysf(
            "WARNING @ [BattleResultDialog] --- hero {} gains {} levels, {} are left below its top {}", i,
            addLevel, room, top);
    return std::min(addLevel, room);
}

void BattleResultDialog::readHeroes(const Json::Value& heros) {
    const int ours = BHerosManager::getInstance()->getBattleHeroSizeByType(eBattleGroupOur);
    const int entries = static_cast<int>(JsonAccess::size(heros));
    if (entries > ours)
        gLogAlwaysf("WARNING @ [BattleResultDialog] --- {} hero entries for {} battle heroes", entries, ours);
    // Entries are matched to battle heroes by position, so the shortest of the three limits
    // applies. 4 entries for 2 heroes fill 2 cards. The limit also protects the card arrays and
    // the table of positions in showHeroInfo, which has room for three.
    heroCount_ = std::min({entries, ours, kHeroCards});
    for (int i = 0; i < heroCount_; ++i) {
        const Json::Value& e = JsonAccess::element(heros, i);
        readHero(i);
        heroes_[i].levelsGained = static_cast<float>(levelsWithin(i, JsonAccess::getInt(e, "addLevel")));
        // The dialog shows one experience figure for the whole team, so each entry overwrites it
        // and the last one read stays. The army's share is worked out from the same number.
        exp_ = JsonAccess::getInt(e, "exp");
        armyExp_ = truncated(exp_ * BattleHudSeams::armyExpAddRate());
        // Held between 0 and 1 so that the bar gets 0 to 100 percent: 0.35 gives 35, and 1.2 would
        // give 100.
        const double rate = std::clamp(JsonAccess::getDouble(e, "expRate"), 0.0, 1.0);
        heroes_[i].newExpPercent = static_cast<float>(rate * 100.0);
    }
}

void BattleResultDialog::collectSoldiersAndArmy() {
    // Starting again from 0 lets zeroLostCampaign call this a second time without listing the
    // soldiers twice.
    soldierCount_ = 0;
    for (const BSoldierInfo* info : BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur)) {
        // Kinds that were brought along but not used take no slot. The capacity test follows
        // before the write, so the array is never overrun and further kinds are left out.
        if (info->deployed <= 0) continue;
        if (soldierCount_ >= kSoldierCards) {
            gLogAlwaysf("WARNING @ [BattleResultDialog] --- more than {} soldier kinds spent", kSoldierCards);
            break;
        }
        soldiers_[soldierCount_++] = SoldierCard{info->type, info->level, info->deployed};
    }
    // Without army soldiers in the battle the icon id is not touched here, and showSoldierInfo
    // draws an army icon only for ids of 1 and above.
    if (BArmySoldiersManager::getInstance()->isArmySoldiersStarted(eBattleGroupOur)) {
        armyIcon_ = BattleHudSeams::armyIconId();
        armySoldiers_ = BattleHudSeams::ourArmySoldiersNum();
    }
}

// Replaces everything already read for a lost campaign battle, so it has to run after the reading
// and before the first animation. Rewards go to zero, while the soldiers used stay listed.
void BattleResultDialog::zeroLostCampaign() {
    result_ = eBattleResultLose;
    stars_ = gold_ = crystal_ = magic_ = honor_ = 0;
    armyGold_ = armyCrystal_ = armyMagic_ = armyHonor_ = 0;
    skillPoints_ = 0;
    // Counted from the heroes in battle and not from the reply, so they appear even when the reply
    // has no entries for them.
    heroCount_ = std::min(BHerosManager::getInstance()->getBattleHeroSizeByType(eBattleGroupOur), kHeroCards);
    for (int i = 0; i < heroCount_; ++i) {
        readHero(i);
        heroes_[i].levelsGained = 0;
        // Equal start and end values keep the bar still: at 40 percent it runs from 40 to 40.
        heroes_[i].newExpPercent = heroes_[i].oldExpPercent;
    }
    exp_ = armyExp_ = 0;
    collectSoldiersAndArmy();
    soulFrames_.clear();
    soulCounts_.clear();
}

void BattleResultDialog::initParams(const Json::Value& reply) {
    // A second reply would add every picture again on top of the first set and count the stars
    // wrongly, so only the first one is used.
    if (started_) {
        gLogAlwaysf("WARNING @ [BattleResultDialog] --- the result was already shown");
        return;
    }
    started_ = true;
    type_ = BattleContext::battleType();
    const Json::Value& heros = JsonAccess::getArray(reply, "heros");
    // A boss battle has no win or loss, no stars and no loot here. result_ is not set on this
    // path, which is why the drawing code asks isBoss() before it looks at the result. With no
    // star to trigger the title, it is started directly.
    if (isBoss()) {
        readHeroes(heros);
        collectSoldiersAndArmy();
        showLine();
        showResultWords();
        report();
        return;
    }
    // Anything other than a loss counts as a win, even a result that is still undecided.
    result_ = BattleEngine::getInstance()->getBattleResult() == eBattleResultLose ? eBattleResultLose
                                                                                  : eBattleResultWin;
    const int star = JsonAccess::getInt(reply, "star");
    if (star < 0 || star > 3)
        gLogAlwaysf("WARNING @ [BattleResultDialog] --- {} stars read as {}", star, std::clamp(star, 0, 3));
    // There are three star slots, so the number is held to 0 to 3: 5 becomes 3 and -1 becomes 0.
    stars_ = std::clamp(star, 0, 3);
    // Loot comes from the counters of the battle HUD, not from the reply, so the HUD must still
    // exist at this point.
    if (BattleUILayer* hud = BattleUILayer::current()) {
        gold_ = hud->getGoldGetNum();
        crystal_ = hud->getWaterCrystalGetNum();
        magic_ = hud->getMagicCrystalGetNum();
    } else {
        gLogAlwaysf("WARNING @ [BattleResultDialog] --- no battle HUD: no loot to show");
    }
    honor_ = JsonAccess::getInt(reply, "honor");
    if (type_ == kBattleRaid) {
        // The bonus is worked out from the loot read just above, so it must follow it. With 1001
        // gold and a rate of 0.25 the product is 250.25 and 250 is shown. Honour gives a bonus
        // only when it is positive, so a loss of honour is not made larger.
        const double res = BattleHudSeams::armyRobResAddRate();
        armyGold_ = truncated(gold_ * res);
        armyCrystal_ = truncated(crystal_ * res);
        armyMagic_ = truncated(magic_ * res);
        armyHonor_ = honor_ > 0 ? truncated(honor_ * BattleHudSeams::armyReputationAddRate()) : 0;
    }
    skillPoints_ = JsonAccess::getInt(reply, "skillPoint");
    readHeroes(heros);
    collectSoldiersAndArmy();
    if (type_ == kBattleCampaign) {
        // A missing "soul" means none, not hero type 0.
        const int soul =
            reply.isObject() && reply.isMember("soul") ? JsonAccess::getInt(reply, "soul", -1) : -1;
        if (soul != -1) {
            HeroProperty* row = nullptr;
            if (TableHeroProperty::getInstance()->TryGetTableItemByID(soul, &row) && row &&
                !row->herosoul.empty()) {
                // The two lists grow together and are read with the same index later: each stone
                // picture needs its count.
                soulFrames_.push_back(row->herosoul);
                soulCounts_.push_back(1);
            } else {
                gLogAlwaysf("FAILED @ [BattleResultDialog] --- soul stone of hero type {} unknown", soul);
            }
        }
        // Comes after the soul stone is read because a lost campaign must drop that too.
        if (result_ == eBattleResultLose) zeroLostCampaign();
    }
    // Rays and bars are added first so that stars, title and figures added later lie above them.
    showLine();
    showStar();
    report();
}

void BattleResultDialog::report() const {
    // Nothing is reported unless the context says the client is on the outer net.
    if (!BattleContext::isOuterNet()) return;
    TDCCVirtualCurrency::onReward(static_cast<double>(gToRune(6, skillPoints_)),
                                  "战斗获得技能点（折算成符石）");
    TDCCTalkingDataGA::onEvent("英雄魂石", {{"战斗获得魂石次数", "1"}});
    // One event is sent per soldier, not one with a total. Kinds with 3 and 2 deployed make 5
    // rounds, and each round sends a general event and one for the kind of battle.
    int spent = 0;
    for (int i = 0; i < soldierCount_; ++i) spent += soldiers_[i].deployed;
    for (int i = 0; i < spent; ++i) {
        TDCCTalkingDataGA::onEvent("士兵", {{"战斗中消耗士兵个数", "1"}});
        if (type_ == kBattleCampaign) TDCCTalkingDataGA::onEvent("PVE士兵消耗", {{"PVE士兵消耗个数", "1"}});
        if (type_ == kBattleBoss)
            TDCCTalkingDataGA::onEvent("世界BOSS士兵消耗", {{"世界BOSS士兵消耗个数", "1"}});
        if (type_ == kBattleRaid) TDCCTalkingDataGA::onEvent("PVP士兵消耗", {{"PVP士兵消耗个数", "1"}});
    }
    if (type_ == kBattleRaid) {
        // A raid reports loot and army bonus as one sum, a campaign has no bonus to add, and a
        // boss battle reports no loot.
        TDCCVirtualCurrency::onReward(gToRune(0, gold_ + armyGold_), "PVP掠夺金币（折算成符石）");
        TDCCVirtualCurrency::onReward(gToRune(1, crystal_ + armyCrystal_), "PVP掠夺水晶（折算成符石）");
        TDCCVirtualCurrency::onReward(gToRune(2, magic_ + armyMagic_), "PVP掠夺魔晶（折算成符石）");
    } else if (type_ == kBattleCampaign) {
        TDCCVirtualCurrency::onReward(gToRune(0, gold_), "PVE掠夺金币（折算成符石）");
        TDCCVirtualCurrency::onReward(gToRune(1, crystal_), "PVE掠夺水晶（折算成符石）");
        TDCCVirtualCurrency::onReward(gToRune(2, magic_), "PVE掠夺魔晶（折算成符石）");
    }
}

// ---- the sequence

void BattleResultDialog::showLine() {
    const float W = VisibleRect::width();
    // The boss test comes first because result_ is not set in that case; a boss battle gets the
    // bright rays.
    engine::Sprite* rays =
        sprite(isBoss() || result_ == eBattleResultWin ? "frame/winLighting.png" : "frame/loseLighting.png");
    rays->setPosition(Vec2(W / 2, 646));
    rays->setOpacity(0);
    addChild(rays);
    rays->runAction(engine::FadeIn::create(0.2f));
    // Runs beside the fade as a second action. At 35 degrees every 0.4 seconds a full turn takes
    // about four seconds.
    rays->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.4f, 35)));
    std::vector<std::pair<const char*, float>> bars = {{"bar/bar_024.png", 567},
                                                       {"frame/frame_147.png", 353}};
    // The lowest bar belongs to the row of soul stones or tips, which a boss battle does not have.
    if (!isBoss()) bars.push_back({"frame/frame_147.png", 205});
    for (auto [frame, y] : bars) {
        engine::Sprite* b = sprite(frame);
        b->setPosition(Vec2(W / 2, y));
        // Starts with no width and grows to full width while the height stays as it is.
        b->setScaleX(0);
        addChild(b);
        b->runAction(engine::EaseSineInOut::create(engine::ScaleTo::create(0.8f, 1.0f, 1.0f)));
    }
}

void BattleResultDialog::showStar() {
    const float W = VisibleRect::width();
    const Vec2 slots[3] = {Vec2(W / 2 - 160, 664), Vec2(W / 2, 710), Vec2(W / 2 + 160, 664)};
    for (const Vec2& p : slots) {
        engine::Sprite* s = sprite("icon/icon_27.png");
        s->setPosition(p);
        s->setScale(0);
        addChild(s);
        s->runAction(engine::Sequence::create(engine::EaseSineIn::create(engine::ScaleTo::create(0.3f, 1.5f)),
                                              engine::EaseSineIn::create(engine::ScaleTo::create(0.1f, 1.0f)),
                                              nullptr));
    }
    // The title normally waits for the last star to land. With no stars that never happens, so it
    // is started here.
    if (stars_ <= 0) {
        showResultWords();
        return;
    }
    for (int k = 0; k < stars_; ++k) {
        engine::Sprite* s = sprite("icon/icon_26.png");
        // The moves add up to zero: 600 above the slot, 900 down to 300 below it, then 300 up onto
        // it, while the star shrinks from 7 to 1. Each star starts 0.3 seconds after the one
        // before, so they land at about 1.1, 1.4 and 1.7 seconds.
        s->setPosition(slots[k] + Vec2(0, 600));
        s->setScale(7);
        // Hidden during its delay; otherwise the huge star could be seen waiting above its slot.
        s->setVisible(false);
        addChild(s);
        fullStars_.push_back(s);
        s->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.5f + 0.3f * k), engine::Show::create(),
            engine::EaseSineInOut::create(engine::Spawn::create(
                engine::MoveBy::create(0.5f, Vec2(0, -900)), engine::RotateBy::create(0.5f, 360), nullptr)),
            engine::EaseIn::create(engine::Spawn::create(engine::ScaleTo::create(0.1f, 1.0f),
                                                         engine::MoveBy::create(0.1f, Vec2(0, 300)), nullptr),
                                   3),
            engine::CallFunc::create([this] { starHitDesk(); }), nullptr));
    }
}

void BattleResultDialog::starHitDesk() {
    // Ends a shake that is still running so that two never work on the scale together. This stops
    // only actions on the dialog itself; the stars run theirs on their own nodes.
    stopAllActions();
    runAction(engine::Sequence::create(engine::ScaleTo::create(0.05f, 1.03f),
                                       engine::ScaleTo::create(0.05f, 1.0f), nullptr));
    ++starHits_;
    gLogf(eLogDialog, "_nStarCount = {}", starHits_);
    // Equality makes the title start once, at the last landing: with 2 stars the first hit gives 1
    // and nothing follows.
    if (starHits_ == stars_) showResultWords();
}

void BattleResultDialog::showResultWords() {
    // The title also marks that this stage has begun, so a second call cannot build the content
    // twice.
    if (title_) return;
    const float W = VisibleRect::width();
    title_ = sprite(isBoss()                      ? "frame/frame_089.png"
                    : result_ == eBattleResultWin ? "frame/frame_081.png"
                                                  : "frame/frame_082.png");
    title_->setPosition(Vec2(W / 2, 646));
    title_->setScale(0);
    addChild(title_);
    // The steps before the callback last 0.66 seconds. The content is created in the callback and
    // its delays count from there, not from the opening of the dialog.
    title_->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.3f), engine::EaseSineIn::create(engine::ScaleTo::create(0.2f, 1.5f)),
        engine::EaseSineIn::create(engine::ScaleTo::create(0.06f, 1.0f)), engine::DelayTime::create(0.1f),
        engine::CallFunc::create([this] {
            showResoureces();
            showHeroInfo();
            showSoldierInfo();
            showHeroSoulStoneInfo();
            showReturnButton();
        }),
        nullptr));
}

void BattleResultDialog::showResoureces() {
    const float W = VisibleRect::width();
    if (isBoss()) {
        Boss* boss = BBossManager::getInstance()->getBoss();
        // Damage is the blood the boss has lost: 5000 at the start and 1200 left give 3800.
        // Without a boss object 0 is shown.
        const long long hurt =
            boss ? static_cast<long long>(boss->getStartBloodValue() - boss->getBloodValue()) : 0;
        const std::pair<std::string, float> rows[2] = {
            {gTimeXXXXToStr(BattleEngine::getInstance()->getTotalTimes()), 495},
            {fmt::format("{}", hurt), 422}};
        const int titles[2] = {kTextBattleTime, kTextDamage};
        for (int r = 0; r < 2; ++r) {
            Label* t = label(text(titles[r]), kTitleColour, 25, Vec2(1, 0.5f));
            addChild(t);
            t->runAction(slide(t, Vec2(W / 2 - 244, rows[r].second), 100));
            Label* v = label(rows[r].first, kTitleColour, 25, Vec2(0, 0.5f));
            addChild(v);
            v->runAction(slide(v, Vec2(W / 2 - 194, rows[r].second), -100));
        }
        return;
    }
    // The four arrays are read with one index, so gold, crystal, magic and honour must keep the
    // same order in all of them.
    const char* icons[eFigureKinds] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png",
                                       "icon/icon_022.png"};
    const float ys[eFigureKinds] = {502, 462, 422, 382};
    const int values[eFigureKinds] = {gold_, crystal_, magic_, honor_};
    const int army[eFigureKinds] = {armyGold_, armyCrystal_, armyMagic_, armyHonor_};
    Label* head = label(text(kTextLoot), kTitleColour, 20, Vec2(1, 0.5f));
    addChild(head);
    head->runAction(slide(head, Vec2(W / 2 - 191, 542), -100));
    const bool armyColumn = isArmyColumnShown();
    if (armyColumn) {
        Label* t = label(text(kTextArmy), kTitleColour, 15, Vec2(1, 0.5f));
        addChild(t);
        t->runAction(slide(t, Vec2(W / 2 - 62, 542), -100));
    }
    for (int k = 0; k < eFigureKinds; ++k) {
        engine::Sprite* icon = sprite(icons[k]);
        icon->setScale(0.8f);
        addChild(icon);
        icon->runAction(slide(icon, Vec2(W / 2 - 354, ys[k]), 100));
        // Starts as "0" because countAfter sets the real number only after the label has slid in.
        figures_[k] = label("0", kNumberColour, 25, Vec2(1, 0.5f));
        addChild(figures_[k]);
        countAfter(figures_[k], slide(figures_[k], Vec2(W / 2 - 191, ys[k]), -100), values[k], "");
        if (!armyColumn) continue;
        Label* extra = label("0", kBonusColour, 20, Vec2(1, 0.5f));
        addChild(extra);
        countAfter(extra, slide(extra, Vec2(W / 2 - 62, ys[k]), -100), army[k], "+");
    }
}

void BattleResultDialog::showHeroInfo() {
    const float W = VisibleRect::width();
    // Row by number of heroes, column by hero: two heroes stand at 105 and 330 right of the
    // middle. The row is heroCount_ - 1, which is never used with 0 because the loop does not run
    // then.
    static const float kXs[3][3] = {{217, 0, 0}, {105, 330, 0}, {95, 217, 340}};
    for (int i = 0; i < heroCount_; ++i) {
        const HeroCard& card = heroes_[i];
        // Takes three characters from the fifth on: a name beginning "Hero012" gives "012". A
        // shorter name, such as the empty one of a hero without a record, gives "000" so that
        // substr never starts past the end.
        const std::string digits = card.aniName.size() >= 7 ? card.aniName.substr(4, 3) : "000";
        engine::Sprite* head = sprite(fmt::format("newHeroHeadIconsSmall1/Hero{}.png", digits));
        setHeroIconInfo(head, card.level, card.stars, nullptr);
        const engine::Size hs = head->getContentSize();
        engine::Sprite* quality =
            sprite(fmt::format("newHeroHeadIconsSmall1/button_hero_qual_{}_normal.png", card.stars));
        quality->setPosition(Vec2(hs.width / 2, hs.height / 2));
        head->addChild(quality);
        engine::Sprite* back = sprite("bar/bar_008.png");
        engine::ProgressTimer* bar = engine::ProgressTimer::create(sprite("bar/bar_007.png"));
        bar->setType(engine::ProgressTimerType::BAR);
        // Midpoint and change rate together make the bar grow from its left edge in width only.
        bar->setMidpoint(Vec2(0, 0));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setAnchorPoint(Vec2(0, 0));
        bar->setPosition(Vec2(0, 0));
        bar->setPercentage(card.oldExpPercent);
        back->addChild(bar);
        back->setPosition(Vec2(hs.width / 2, -15));
        head->addChild(back);
        // Head and bar are stored under the hero's card index. The animation callbacks receive
        // only a node and search these arrays to find the card again.
        heads_[i] = head;
        expBars_[i] = bar;
        const Vec2 end(W / 2 + kXs[heroCount_ - 1][i], 500);
        head->setPosition(end + Vec2(300, 0));
        head->setOpacity(0);
        addChild(head);
        // The roll ends upright after a full turn. The experience bar starts 0.3 seconds later,
        // about 0.9 seconds after the head was added.
        head->runAction(engine::Sequence::create(
            engine::EaseSineInOut::create(engine::Spawn::create(engine::MoveBy::create(0.6f, Vec2(-300, 0)),
                                                                engine::RotateBy::create(0.6f, 360),
                                                                engine::FadeIn::create(0.6f), nullptr)),
            engine::DelayTime::create(0.3f),
            engine::CallFuncN::create([this](engine::Node* n) { addExpAni(n); }), nullptr));
    }
    Label* t = label(text(kTextExp), kTitleColour, 20, Vec2(0.5f, 0.5f));
    addChild(t);
    t->runAction(rise(t, Vec2(W / 2 + 40, 280)));
    expLabel_ = label("0", kNumberColour, 25, Vec2(0.5f, 0.5f));
    addChild(expLabel_);
    countAfter(expLabel_, rise(expLabel_, Vec2(W / 2 + 123, 276)), exp_, "");
    if (BattleHudSeams::isArmyExist()) {
        Label* a = label("0", kBonusColour, 20, Vec2(0.5f, 0.5f));
        addChild(a);
        countAfter(a, rise(a, Vec2(W / 2 + 198, 276)), armyExp_, "+");
    }
    // Skill points are not read for a boss battle, so the part below would have nothing to show.
    if (isBoss()) return;
    Label* sp = label(text(kTextSkillPoints), kTitleColour, 20, Vec2(0.5f, 0.5f));
    addChild(sp);
    sp->runAction(rise(sp, Vec2(W / 2 + 260, 280)));
    skillPointLabel_ = label("0", kNumberColour, 25, Vec2(0.5f, 0.5f));
    addChild(skillPointLabel_);
    countAfter(skillPointLabel_, rise(skillPointLabel_, Vec2(W / 2 + 365, 276)), skillPoints_, "");
}

void BattleResultDialog::addExpAni(engine::Node* head) {
    int i = 0;
    while (i < heroCount_ && heads_[i] != head) ++i;
    // A node that is not among the heads, or one without a bar, is ignored.
    if (i >= heroCount_ || !expBars_[i]) return;
    HeroCard& card = heroes_[i];
    const int levels = static_cast<int>(card.levelsGained);
    // Without a new level the bar moves straight from the old to the new value. Otherwise it has
    // to fill up first, and the new value belongs to the last level reached.
    if (levels <= 0) {
        expBars_[i]->runAction(engine::ProgressFromTo::create(1, card.oldExpPercent, card.newExpPercent));
        return;
    }
    // Each refill adds the next when it ends, so a large gain never builds its steps at once.
    card.refillsLeft = levels;
    // Example with 40 percent, two levels gained and a new value of 30: the bar runs from 40 to
    // 100, then from 0 to 100, then from 0 to 30. refillDone follows the first and second run, and
    // the level shown rises by one each time.
    expBars_[i]->runAction(engine::Sequence::create(
        engine::ProgressFromTo::create(1, card.oldExpPercent, 100),
        engine::CallFuncN::create([this](engine::Node* n) { refillDone(n); }), nullptr));
}

void BattleResultDialog::refillDone(engine::Node* bar) {
    int i = 0;
    while (i < heroCount_ && expBars_[i] != bar) ++i;
    if (i >= heroCount_) return;
    addLevAni(bar);
    HeroCard& card = heroes_[i];
    // Counts the refill that has just ended. While some are left, another full run is started that
    // comes back here; at 0 the bar makes its final run to the new value and no callback follows.
    if (--card.refillsLeft > 0) {
        bar->runAction(engine::Sequence::create(
            engine::ProgressFromTo::create(1, 0, 100),
            engine::CallFuncN::create([this](engine::Node* n) { refillDone(n); }), nullptr));
        return;
    }
    bar->runAction(engine::ProgressFromTo::create(1, 0, card.newExpPercent));
}

void BattleResultDialog::addLevAni(engine::Node* bar) {
    int i = 0;
    while (i < heroCount_ && expBars_[i] != bar) ++i;
    if (i >= heroCount_ || !heads_[i]) return;
    HeroCard& card = heroes_[i];
    // The card keeps the level now shown, so several gains count up one at a time: 7, 8, 9.
    card.level += 1;
    setHeroIconInfo(heads_[i], card.level, card.stars, nullptr);
    // The animation data has to be loaded before an armature can be created by that name. If
    // creation fails, only the effect is missing, since the level has already been updated.
    ResHelper::getInstance()->loadAniResByName("HeroLevelUp");
    engine::Armature* up = engine::Armature::create("HeroLevelUp");
    if (!up) return;
    const engine::Size hs = heads_[i]->getContentSize();
    up->setPosition(Vec2(hs.width / 2, hs.height / 2));
    up->getAnimation()->play("Default");
    // The finished effect is removed in animationEvent; without that, a hero gaining several
    // levels would collect one armature per level.
    up->getAnimation()->setMovementEventCallFunc(
        this, engine::movement_event_fn(&BattleResultDialog::animationEvent));
    heads_[i]->addChild(up, 100);
}

void BattleResultDialog::animationEvent(engine::Armature* a, engine::MovementEventType type,
                                        const std::string&) {
    if (type == engine::MovementEventType::COMPLETE && a) a->removeFromParent();
}

void BattleResultDialog::showSoldierInfo() {
    const float W = VisibleRect::width();
    Label* t = label(text(kTextSoldiers), kTitleColour, 20, Vec2(0.5f, 0.5f));
    addChild(t);
    t->runAction(rise(t, Vec2(W / 2 - 405, 216)));
    auto fadeMarks = [](engine::Node* icon, float delay) {
        for (int tag : {kSoldierLevelTag, kSoldierCountBgTag, kIconLevelTag}) {
            engine::Node* mark = icon->getChildByTag(tag);
            // An icon need not carry all of these marks, so a missing tag is skipped.
            if (!mark) continue;
            mark->setOpacity(0);
            mark->runAction(
                engine::Sequence::create(engine::DelayTime::create(delay),
                                         engine::EaseSineOut::create(engine::FadeIn::create(0.3f)), nullptr));
        }
    };
    float iconWidth = 0;
    for (int j = 0; j < soldierCount_; ++j) {
        const SoldierCard& card = soldiers_[j];
        // Stays empty for a soldier type the table does not know; the card is still added and
        // keeps its place in the row.
        std::string frame;
        if (SoldiersInstituteInfo* look =
                TableSoldiersInstitute::getInstance()->TryGetTableItemByID(card.type))
            frame = SoldiersInstituteInfo::atLevel(look->picHeadIconNames, card.level);
        engine::Sprite* icon = sprite(frame);
        setSoldierIconInfo(icon, card.level, card.deployed, nullptr);
        iconWidth = icon->getContentSize().width;
        addChild(icon);
        soldierIcons_.push_back(icon);
        // Icons stand 1.2 widths apart, so a width of 90 gives steps of 108. Each one starts 0.15
        // seconds after its neighbour and its marks follow at 0.2 second steps: the third icon
        // drops at 1.3 seconds and its marks appear from 1.4.
        icon->runAction(drop(icon, Vec2(W / 2 - 350 + j * iconWidth * 1.2f, 365), 1 + 0.15f * j));
        fadeMarks(icon, 1 + 0.2f * j);
    }
    if (armyIcon_ < 1) return;
    engine::Sprite* icon = sprite(fmt::format("newArmyIcon1/ArmyIcon_{}.png", armyIcon_));
    const engine::Size is = icon->getContentSize();
    engine::Sprite* badge = sprite("frame/frame_053.png");
    badge->setAnchorPoint(Vec2(1, 1));
    // The badge is anchored at its upper right corner, so this point puts it flush into the lower
    // right corner of the icon.
    badge->setPosition(Vec2(is.width, badge->getContentSize().height));
    Label* count = label(fmt::format("{}", armySoldiers_), kNumberColour, 0, Vec2(0.5f, 0.5f));
    count->setPosition(Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
    badge->addChild(count);
    icon->addChild(badge);
    addChild(icon);
    soldierIcons_.push_back(icon);
    const int n = soldierCount_;
    // Army soldiers take the slot after the last soldier kind: with 3 kinds the index is 3 and the
    // drop starts at 1.45 seconds.
    icon->runAction(drop(icon, Vec2(W / 2 - 350 + n * is.width * 1.2f, 365), 1 + 0.15f * n));
    for (engine::Node* m : std::initializer_list<engine::Node*>{badge, count}) {
        m->setOpacity(0);
        m->runAction(engine::Sequence::create(engine::DelayTime::create(1 + 0.2f * n),
                                              engine::EaseSineOut::create(engine::FadeIn::create(0.3f)),
                                              nullptr));
    }
}

void BattleResultDialog::showHeroSoulStoneInfo() {
    if (isBoss()) return;
    const float W = VisibleRect::width();
    // Waits for the soldier row. With 4 kinds this gives 2.1 seconds, while an army icon in the
    // fifth slot starts at 1.6 and has landed by 1.9.
    const float delay = 1.5f + 0.15f * soldierCount_;
    // A loss fills the bottom row with tips in place of soul stones.
    if (result_ == eBattleResultLose) {
        Label* t = label(text(kTextTips), kTitleColour, 20, Vec2(0.5f, 0.5f));
        addChild(t);
        t->runAction(engine::Sequence::create(engine::DelayTime::create(delay),
                                              rise(t, Vec2(W / 2 - 405, 70)), nullptr));
        const char* frames[4] = {"frame/frame_095.png", "frame/frame_096.png", "frame/frame_097.png",
                                 "frame/frame_098.png"};
        float w = 0;
        for (int k = 1; k <= 4; ++k) {
            Sprite* tip = Sprite::createSpriteWithFrameName(frames[k - 1]);
            if (!tip) tip = Sprite::create();
            // All four tips are spaced by the width of the first, so they stay evenly apart even
            // if the pictures differ in size.
            if (k == 1) w = tip->getContentSize().width;
            tip->setPosition(Vec2(W / 2 - 365 + k * w * 1.7f, 140));
            tip->setNoteInfo(getNote(), text(kTipTexts[k - 1]), engine::Size(300, 120), eNoteLocationTop,
                             engine::Color3B(255, 255, 0));
            addChild(tip);
            tips_.push_back(tip);
            tip->runAction(pop(tip, delay));
        }
        return;
    }
    Label* t = label(text(kTextSoulStones), kTitleColour, 20, Vec2(0.5f, 0.5f));
    addChild(t);
    t->runAction(
        engine::Sequence::create(engine::DelayTime::create(delay), rise(t, Vec2(W / 2 - 405, 70)), nullptr));
    for (size_t k = 0; k < soulFrames_.size(); ++k) {
        engine::Sprite* stone = sprite(soulFrames_[k]);
        const float w = stone->getContentSize().width;
        // Stones stand three widths apart to leave room for the count 1.2 widths to the right. At
        // a width of 50 the count is 60 from its stone and the next stone 150.
        stone->setPosition(Vec2(W / 2 - 265 + k * w * 3, 140));
        addChild(stone);
        soulIcons_.push_back(stone);
        stone->runAction(pop(stone, delay));
        Label* count = label(fmt::format("×{}", soulCounts_[k]), kNumberColour, 0, Vec2(0.5f, 0.5f));
        count->setPosition(Vec2(stone->getPositionX() + w * 1.2f, 140));
        addChild(count);
        count->runAction(pop(count, delay));
    }
}

void BattleResultDialog::showReturnButton() {
    const Vec2 centre = VisibleRect::center();
    // The offset is relative to the menu, which sits at the screen's centre. A boss battle lacks
    // the bottom row, so its button is placed higher, at -224 instead of -334.
    returnButton_ = Button::createButtonWithFrameName(
        "button/button_normal_004.png", "button/button_press_004.png", nullptr, this,
        &BattleResultDialog::onReturnButtonCallBack, Vec2(0, isBoss() ? -224 : -334), 0);
    returnButton_->setName("BattleResultReturn");
    returnButton_->setText(text(kTextReturn).c_str(), 20, engine::Color3B::WHITE, eButtonTextCenter);
    engine::Menu* menu = engine::Menu::create(returnButton_);
    menu->setPosition(centre);
    menu->setTouchPriority(kDialogMenuTouchPriority);
    addChild(menu);
    // The pulse begins only when the entrance is over: 0.5 seconds of delay, 0.4 of popping up and
    // 0.6 of rest. Started earlier, both would change the scale at once.
    returnButton_->runAction(
        engine::Sequence::create(pop(returnButton_, 0.5f), engine::DelayTime::create(0.6f),
                                 engine::CallFunc::create([this] { showReturnButtonOver(); }), nullptr));
}

void BattleResultDialog::showReturnButtonOver() {
    if (!returnButton_) return;
    // Each round takes 1.28 seconds and ends at scale 1, where the next one begins, so the repeat
    // shows no jump.
    returnButton_->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::EaseSineIn::create(engine::ScaleTo::create(0.08f, 1.1f)),
                                 engine::EaseSineOut::create(engine::ScaleTo::create(0.08f, 1.05f)),
                                 engine::EaseSineIn::create(engine::ScaleTo::create(0.12f, 1.2f)),
                                 engine::EaseSineOut::create(engine::ScaleTo::create(0.5f, 1.0f)),
                                 engine::DelayTime::create(0.5f), nullptr)));
}

void BattleResultDialog::onReturnButtonCallBack(engine::Ref*) {
    // The music is stopped through the audio object before the audio is shut down.
    engine::SimpleAudio::getInstance()->stopBackgroundMusic(true);
    engine::SimpleAudio::end();
    Scene* owner = getOwner();
    // Without an owning scene nothing can change scenes, so the dialog stays open; the sound has
    // already been stopped by then.
    if (!owner) {
        gLogAlwaysf("FAILED @ [BattleResultDialog] --- not in a scene: no way home");
        return;
    }
    owner->toNextScene(kSceneLogin);
}
