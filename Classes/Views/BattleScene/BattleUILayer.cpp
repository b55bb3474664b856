/*
 * Builds and drives the controls laid over a battle: hero skill buttons with blood and cool-down
 * bars, soldier and army buttons, loot counters, clock, boss bar, quit and auto switches, the
 * opening animation and the big-skill cut-in. The layer first makes hidden placeholder nodes for
 * each slot, then fills them from the battle managers, so one slot number links a hero or soldier
 * record to its entries in the parallel vectors. Taps are checked here and passed to the engine
 * and managers, while the battle reports back through the port methods. The end of the opening
 * starts the clock, the touches and the heroes. Node pointers are plain and belong to the scene
 * tree, so leaving the scene empties them and later calls fall out at the range and null checks.
 */
#include "Views/BattleScene/BattleUILayer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "Logic/Base/EventManager.h"
#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BDropsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSkillsManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleContext.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleMapManager.h"
#include "Logic/Battle/Boss.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Battle/HeroStates.h"
#include "Logic/Battle/SkillObj.h"
#include "Platform/Platform.h"
#include "Platform/PluginChannel.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/BattleScene/BattleHudSeams.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/ParallaxNode.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"

using engine::Vec2;

namespace {

constexpr const char* kStartSound = "ui_sounds/BattleStar.mp3";
constexpr const char* kLootIcons[3] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png"};
constexpr int kQuitText = 462;
constexpr int kQuitTitle = 26;
constexpr int kAutoText = 1280;
// The key under which readyGoOver looks for the map layer in the owning scene, to switch its
// touches on.
constexpr const char* kMapLayerName = "BattleMapLayer";

engine::Sprite* sprite(const std::string& frame) {
    return dialogkit::sprite(frame.c_str());
}

// Midpoint (0, 0) pins the fill to the left or bottom edge, and the change rate picks the axis
// that grows. A vertical bar at 50 shows its lower half, a horizontal one its left half.
engine::ProgressTimer* bar(const std::string& frame, bool vertical, float percent) {
    engine::ProgressTimer* p = engine::ProgressTimer::create(sprite(frame));
    p->setType(engine::ProgressTimerType::BAR);
    p->setMidpoint(Vec2(0, 0));
    p->setBarChangeRate(vertical ? Vec2(0, 1) : Vec2(1, 0));
    p->setPercentage(percent);
    return p;
}

// A size of 0 leaves the font size that createLabel chose.
Label* label(const std::string& text, const engine::Color3B& colour, float size = 0) {
    Label* l = Label::createLabel(text, colour);
    if (size > 0) l->setFontSize(size);
    return l;
}

// The menu sits at the origin so that the positions of its items read as layer coordinates, the
// same ones the heads and bars use.
engine::Menu* menuOf(const std::vector<engine::MenuItem*>& items) {
    engine::Menu* m = engine::Menu::createWithArray(items);
    m->setPosition(Vec2(0, 0));
    return m;
}

// The hero's picture name ("Hero" and its type in three digits), as the head and cut-in frames use.
std::string heroPictureName(const Hero* hero) {
    // Type 7 gives "Hero007". A null hero gives "Hero000", the placeholder frame the slots are
    // built with.
    return fmt::format("Hero{:03d}", hero ? hero->getType() : 0);
}

// A null node measures 0 by 0, so layout sums still work when a piece could not be created.
engine::Size sizeOf(const engine::Node* n) {
    return n ? n->getContentSize() : engine::Size(0, 0);
}

}  // namespace

// ---- creation

BattleUILayer* BattleUILayer::creat() {
    // Both ports point at the layer before init runs, so code called during init can already find
    // it. A failed init takes the registrations back before the layer is freed, and the caller
    // gets null.
    auto* layer = new BattleUILayer();
    BattleHud::setCurrent(layer);
    SoldierButtons::setCurrent(layer);
    if (!layer->init()) {
        layer->unregister();
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Null when no HUD is registered, and also when the registered one is of another class.
BattleUILayer* BattleUILayer::current() {
    return dynamic_cast<BattleUILayer*>(BattleHud::current());
}

BattleUILayer::~BattleUILayer() {
    unregister();
}

// Clears a port just when it still holds this layer, so an old layer that goes away late does not
// knock out a newer one. It may run twice, once on exit and once in the destructor.
void BattleUILayer::unregister() {
    if (BattleHud::current() == this) BattleHud::setCurrent(nullptr);
    if (SoldierButtons::current() == this) SoldierButtons::setCurrent(nullptr);
}

bool BattleUILayer::init() {
    if (!Layer::init("BattleUILayer")) return false;
    setTouchPriority(kBattleUiTouchPriority);
    setSwallowsTouches(true);
    // Comes before the setUp calls, which index into the buttons, bars and slot positions made
    // here.
    buildFixed();
    setUpHeroes();
    setUpSoldiers();
    setUpArmy();
    // Comes after the setUp calls because, when its animation cannot be created, it runs
    // readyGoOver at once and the heroes start from inside init. A world-boss battle does not play
    // this opening.
    if (!BattleContext::isWorldBoss()) InitReadyGoInfo();
    engine::SimpleAudio::getInstance()->preloadEffect(kStartSound);
    scheduleUpdate();
    return true;
}

// opened_ can already be true here, if the opening had no animation and readyGoOver ran during
// init. Reading the flag keeps the touches on in that case.
void BattleUILayer::onEnter() {
    Layer::onEnter();
    // Taps reach the battle only once "ReadyGo" has ended.
    setTouchEnabled(opened_);
}

void BattleUILayer::onExit() {
    // The base removes every child: nothing may reach them afterwards.
    unregister();
    Layer::onExit();
    // The nodes are gone by now. With the vectors empty and the pointers null, a late call such as
    // setHeroBloodBarPercent finds a size of 0 and returns instead of touching a freed node.
    heroHeads_.clear();
    skillButtons_.clear();
    silenceOverlays_.clear();
    deadOverlays_.clear();
    cdBacks_.clear();
    skillCDBars_.clear();
    bloodBacks_.clear();
    bloodBars_.clear();
    bloodTrails_.clear();
    soldierButtons_.clear();
    soldierClocks_.clear();
    skillReady_.clear();
    bloodWarnings_.clear();
    deadCovers_ = {};
    lootPanels_ = {};
    remainLabels_ = {};
    gainLabels_ = {};
    armyButton_ = operateButton_ = autoButton_ = quitButton_ = nullptr;
    timePanel_ = nullptr;
    minuteLabel_ = colonLabel_ = secondLabel_ = nullptr;
    readyGo_ = cutIn_ = nullptr;
    armyBubble_ = cutInMask_ = cutInFace_ = cutInLight_ = cutInName_ = bossFrame_ = nullptr;
    bossBar_ = bossTrail_ = nullptr;
    skillMenu_ = soldierMenu_ = armyMenu_ = quitMenu_ = switchMenu_ = nullptr;
}

void BattleUILayer::update(float dt) {
    Layer::update(dt);
    // Once a result stands, the cool-down bars are halted on each frame, so the end callback
    // queued by runSkillCD does not bring a skill button back after the battle.
    if (BattleEngine::getInstance()->getBattleResult() != eBattleResultNone)
        for (engine::ProgressTimer* p : skillCDBars_) p->stopAllActions();
}

// ---- fixed elements

void BattleUILayer::buildFixed() {
    // Builds the full number of slots whatever the battle holds, with placeholder pictures and
    // mostly hidden. The setUp methods then show and dress the ones in use, so they never have to
    // create a button.
    const float W = VisibleRect::width(), H = VisibleRect::height();
    buildLoot(W, H);

    engine::Scale9Sprite* strip = engine::Scale9Sprite::createWithSpriteFrameName("frame/frame_171.png");
    // An empty nine-patch stands in when the frame cannot be loaded, so the calls below always
    // have a node to work on.
    if (!strip) strip = engine::Scale9Sprite::create();
    strip->setPreferredSize(engine::Size(W, 140));
    strip->setAnchorPoint(Vec2(0.5f, 0));
    // Starts exactly its own height, 140, below the screen. The move of +140 brings its lower edge
    // to 0 while it fades in.
    strip->setPosition(Vec2(W / 2, -140));
    strip->setOpacity(0);
    addChild(strip);
    strip->runAction(
        engine::Spawn::create(engine::EaseSineOut::create(engine::MoveBy::create(0.18f, Vec2(0, 140))),
                              engine::EaseSineOut::create(engine::FadeIn::create(0.18f)), nullptr));

    std::vector<engine::MenuItem*> skillItems;
    // Each pass appends one entry to each of the hero vectors, which is what keeps index k meaning
    // the same hero slot in all of them.
    for (int k = 0; k < kHudHeroSlots; ++k) {
        engine::Sprite* head = sprite("newHeroHeadIconsSmall1/Hero000.png");
        const engine::Size hs = sizeOf(head);
        // Heads step by their width plus 45 and the buttons below by a fixed 128. The two line up
        // when a head is 83 wide, since 83 + 45 = 128; art of another width would drift further
        // apart with each slot.
        head->setPosition(Vec2(hs.width / 2 + 25 + k * (hs.width + 45), hs.height / 2 + 30));
        addChild(head);
        heroHeads_.push_back(head);

        Button* b =
            Button::createButtonWithFrameName("newHeroHeadIconsSmall1/button_hero_qual_1_normal.png", nullptr,
                                              nullptr, this, &BattleUILayer::onSkillCallBack, Vec2(0, 0), k);
        const engine::Size bs = sizeOf(b);
        b->setPosition(Vec2(bs.width / 2 + 23 + 128 * k, bs.height / 2 + 28));
        b->setDelayTime(0);
        b->setVisible(false);
        skillButtons_.push_back(b);
        skillItems.push_back(b);

        engine::Sprite* back = sprite("bar/bar_005.png");
        back->setAnchorPoint(Vec2(0, 0.5f));
        back->setPosition(Vec2(28 + 128 * k, sizeOf(back).height));
        back->setVisible(false);
        addChild(back);
        bloodBacks_.push_back(back);
        // The trail is added first so that it draws beneath the blood bar. When the bar drops at
        // once and the trail follows late, the strip between them shows the blood just lost.
        for (auto [frame, list] :
             {std::pair{"bar/bar_017.png", &bloodTrails_}, std::pair{"bar/bar_006.png", &bloodBars_}}) {
            engine::ProgressTimer* p = bar(frame, false, 100);
            p->setAnchorPoint(Vec2(0, 0.5f));
            p->setPosition(back->getPosition());
            p->setVisible(false);
            addChild(p);
            list->push_back(p);
        }

        engine::Sprite* cdBack = sprite("bar/bar_039.png");
        cdBack->setAnchorPoint(Vec2(0.5f, 0));
        // Stands 5 to the right of the head's right edge, with its foot 2 below the head's lower
        // edge. The bottom anchor lets the vertical cool-down bar share this position and grow
        // upward.
        cdBack->setPosition(Vec2(head->getPositionX() + hs.width / 2 + 5 + sizeOf(cdBack).width / 2,
                                 head->getPositionY() - hs.height / 2 - 2));
        cdBack->setVisible(false);
        addChild(cdBack);
        cdBacks_.push_back(cdBack);
        engine::ProgressTimer* cd = bar("bar/bar_040.png", true, 0);
        cd->setAnchorPoint(Vec2(0.5f, 0));
        cd->setPosition(cdBack->getPosition());
        cd->setVisible(false);
        addChild(cd);
        skillCDBars_.push_back(cd);
    }
    // Added after the loop, so the buttons draw over the heads and bars. Whatever is attached to a
    // button, such as the dead cover, therefore lies over the head as well.
    skillMenu_ = menuOf(skillItems);
    addChild(skillMenu_);

    // The two buttons share one place and one handler, and a tap swaps which of them shows. The
    // visible one names the change a tap makes: autoButton_ turns automatic play on,
    // operateButton_ turns it off.
    autoButton_ = Button::createButtonWithFrameName("button/button_normal_013.png", nullptr, nullptr, this,
                                                    &BattleUILayer::onAutoBattleCallBack, Vec2(0, 0), 0);
    operateButton_ = Button::createButtonWithFrameName("button/button_normal_049.png", nullptr, nullptr, this,
                                                       &BattleUILayer::onAutoBattleCallBack, Vec2(0, 0), 1);
    // Named for scripted input.
    autoButton_->setName("BattleAutoButton");
    operateButton_->setName("BattleOperateButton");
    const bool autoOffered = BattleEngine::getInstance()->isAutoBattleExist();
    for (Button* b : {autoButton_, operateButton_}) {
        const engine::Size s = sizeOf(b);
        b->setPosition(Vec2(W - s.width / 2, 140 + s.height / 3));
        b->setText(LanguageManager::getInstance()->getStrByID(kAutoText).c_str(), 20, engine::Color3B::WHITE);
        b->setDelayTime(0);
        // A battle starts with the button that turns automatic play on, and with neither when the
        // engine does not offer it.
        b->setVisible(autoOffered && b == autoButton_);
    }
    switchMenu_ = menuOf({autoButton_, operateButton_});
    addChild(switchMenu_);

    std::vector<engine::MenuItem*> soldierItems;
    for (int k = 0; k < kHudSoldierSlots; ++k) {
        Button* b =
            Button::createButtonWithFrameName("newSoldierHeadIconsSmall1/Soldier000.png", nullptr, nullptr,
                                              this, &BattleUILayer::onSoldierCallBack, Vec2(0, 0), k);
        const engine::Size s = sizeOf(b);
        // Slots are counted from the right edge, so the last index is the rightmost. With W = 1000
        // and buttons 100 wide, the last centre is 1000 - 50 - 15 = 935 and the one before it is
        // 830. The height comes from the first skill button, so the hero loop has to run earlier.
        slots_[k] = Vec2(W - s.width / 2 - 15 - (s.width + 5) * (kHudSoldierSlots - 1 - k),
                         skillButtons_[0]->getPositionY());
        b->setPosition(slots_[k]);
        b->setVisible(false);
        soldierButtons_.push_back(b);
        soldierItems.push_back(b);
    }
    soldierMenu_ = menuOf(soldierItems);
    addChild(soldierMenu_);

    armyButton_ = Button::createButtonWithFrameName("newArmyIcon1/ArmyIcon_1.png", nullptr, nullptr, this,
                                                    &BattleUILayer::onArmySoldierCallBack, Vec2(0, 0), 0);
    // Stays hidden unless setUpArmy finds an army group on our side.
    armyButton_->setVisible(false);
    armyMenu_ = menuOf({armyButton_});
    addChild(armyMenu_);

    buildClock(W, H);
    buildBoss(W, H);

    quitButton_ =
        Button::createButtonWithFrameName("button/button_normal_012.png", "button/button_press_012.png",
                                          nullptr, this, &BattleUILayer::onExitGameCallBack, Vec2(0, 0), 0);
    const engine::Size qs = sizeOf(quitButton_);
    // Starts 115 beyond the top right corner both ways and slides back by 100, so its outer edges
    // come to rest 15 past the screen edges.
    quitButton_->setPosition(Vec2(W - qs.width / 2 + 115, H - qs.height / 2 + 115));
    quitButton_->runAction(engine::EaseSineInOut::create(engine::MoveBy::create(0.3f, Vec2(-100, -100))));
    quitMenu_ = menuOf({quitButton_});
    addChild(quitMenu_);

    buildCutIn(W, H);
}

void BattleUILayer::buildLoot(float W, float H) {
    BBuildingsManager* buildings = BBuildingsManager::getInstance();
    // The full amounts are read from the buildings once, so the buildings manager must be filled
    // before this layer is created. The order gold, water crystal, magic crystal has to match both
    // kLootIcons and the loot kinds that lose and gain index with.
    maximum_ = {buildings->getGoldMax(), buildings->getWaterCrystalMax(), buildings->getMagicCrystalMax()};
    remaining_ = maximum_;
    gained_ = {0, 0, 0};
    const bool boss = BattleContext::isWorldBoss();
    for (int k = 0; k < eLootKinds; ++k) {
        engine::Node* panel = engine::Node::create();
        engine::Sprite* back = sprite("bar/bar_002.png");
        back->setAnchorPoint(Vec2(0, 0.5f));
        back->setPosition(Vec2(33, -7));
        panel->addChild(back, -1);
        engine::Sprite* icon = sprite(kLootIcons[k]);
        icon->setAnchorPoint(Vec2(0, 0.5f));
        icon->setPosition(Vec2(10, 0));
        panel->addChild(icon);
        remainLabels_[k] = label("0", engine::Color3B::WHITE);
        remainLabels_[k]->setAnchorPoint(Vec2(0, 0.5f));
        remainLabels_[k]->setPosition(Vec2(65, -7));
        remainLabels_[k]->setStringWithNum(remaining_[k], "");
        panel->addChild(remainLabels_[k]);
        gainLabels_[k] = label("+0", engine::Color3B(0, 255, 0));
        gainLabels_[k]->setAnchorPoint(Vec2(1, 0.5f));
        gainLabels_[k]->setPosition(Vec2(270, -7));
        panel->addChild(gainLabels_[k]);
        panel->setPosition(Vec2(-350, H - 30 - 50 * k + 150));
        addChild(panel);
        lootPanels_[k] = panel;
        // In a world-boss battle the panels exist but stay hidden, so lose and gain can still
        // write to their labels.
        if (boss) {
            panel->setVisible(false);
            continue;
        }
        // From x = -350 the panel moves by 550 to 200 and then back by 200 to 0, while it drops
        // 150 to its row at H - 30 - 50 * k. Each row starts 0.3 seconds after the one above, so
        // the third begins at 0.6. A short swell to 1.2 ends the entrance.
        panel->runAction(engine::Sequence::create(
            engine::DelayTime::create(0.3f * k),
            engine::EaseSineInOut::create(engine::MoveBy::create(0.3f, Vec2(550, -150))),
            engine::EaseSineOut::create(engine::MoveBy::create(0.25f, Vec2(-200, 0))),
            engine::EaseSineIn::create(engine::ScaleTo::create(0.1f, 1.2f)),
            engine::EaseSineOut::create(engine::ScaleTo::create(0.2f, 1.0f)), nullptr));
    }
    (void)W;
}

void BattleUILayer::buildClock(float W, float H) {
    timePanel_ = sprite("frame/frame_114.png");
    timePanel_->setAnchorPoint(Vec2(0.5f, 1));
    const engine::Size ps = sizeOf(timePanel_);
    // With the top anchor at H + height + 2, the lower edge is 2 above the screen, so the panel
    // starts out of sight. This layer does not slide it in; it hands the panel out through
    // getTimePanel.
    timePanel_->setPosition(Vec2(W / 2, H + ps.height + 2));
    minuteLabel_ = label("00", engine::Color3B::WHITE);
    // Minutes are anchored on their right and seconds on their left, so digits of changing width
    // grow away from the colon and it does not shift.
    minuteLabel_->setAnchorPoint(Vec2(1, 0.5f));
    minuteLabel_->setPosition(Vec2(ps.width / 2 + 11, ps.height / 2 - 5));
    colonLabel_ = label(":", engine::Color3B::WHITE);
    colonLabel_->setAnchorPoint(Vec2(0, 0.5f));
    colonLabel_->setPosition(Vec2(ps.width / 2 + 13, ps.height / 2 - 5));
    secondLabel_ = label("00", engine::Color3B::WHITE);
    secondLabel_->setAnchorPoint(Vec2(0, 0.5f));
    secondLabel_->setPosition(Vec2(ps.width / 2 + 22, ps.height / 2 - 5));
    for (Label* l : {minuteLabel_, colonLabel_, secondLabel_}) timePanel_->addChild(l);
    addChild(timePanel_);
}

// The frame and bars are made in every battle so the pointers exist, but they stay hidden unless
// this is a world-boss battle. The bars are children of the frame and show or hide with it.
void BattleUILayer::buildBoss(float W, float H) {
    bossFrame_ = sprite("bar/bar_036.png");
    bossFrame_->setAnchorPoint(Vec2(0, 0));
    const engine::Size fs = sizeOf(bossFrame_);
    bossFrame_->setPosition(Vec2((W - fs.width) / 2, H - 1.5f * fs.height - 5));
    bossTrail_ = bar("bar/bar_037.png", false, 50);
    bossBar_ = bar("bar/bar_038.png", false, 50);
    for (engine::ProgressTimer* p : {bossTrail_, bossBar_}) {
        p->setAnchorPoint(Vec2(0, 0));
        bossFrame_->addChild(p);
    }
    bossFrame_->setVisible(false);
    addChild(bossFrame_);
    if (!BattleContext::isWorldBoss()) return;
    bossFrame_->setVisible(true);
    Boss* boss = BBossManager::getInstance()->getBoss();
    const float max = boss ? boss->getBloodMaxValue() : 0;
    // 300 blood out of 1200 gives 25. A missing boss or a maximum of 0 gives 0 and avoids the
    // division.
    const float percent = boss && max > 0 ? boss->getBloodValue() / max * 100 : 0;
    bossBar_->setPercentage(percent);
    bossTrail_->setPercentage(percent);
    // The boss frame takes the top centre, so the clock moves to the middle of the space left of
    // it. This needs buildClock to have run first.
    timePanel_->setPosition(Vec2(bossFrame_->getPositionX() / 2, H + sizeOf(timePanel_).height));
}

// Makes the pieces of the cut-in once and parks them out of view; showSkillBar puts them back to
// these places before each use. If the armature cannot be created, cutIn_ stays null and the
// heights below count as 0, but the sprites are still made.
void BattleUILayer::buildCutIn(float W, float H) {
    ResHelper::getInstance()->loadAniResByName("SkillBar");
    cutIn_ = engine::Armature::create("SkillBar");
    const Vec2 centre(W / 2, H / 2);
    float cutY = centre.y, cutH = 0;
    if (cutIn_) {
        cutIn_->setPosition(centre);
        // The end of each movement reports to bigSkillAnimationEvent, which moves the cut-in on to
        // its next stage.
        cutIn_->getAnimation()->setMovementEventCallFunc(
            this, engine::movement_event_fn(&BattleUILayer::bigSkillAnimationEvent));
        cutIn_->setVisible(false);
        // The cut-in pieces take layers 1000 to 1003, above the opening's 999 and the rest of the
        // controls. Face, mask, light and name stack in that order over the armature.
        addChild(cutIn_, 1000);
        cutH = sizeOf(cutIn_).height;
    }
    cutInFace_ = sprite("newHeroHeadIconsMiddle1/Hero000.png");
    cutInFace_->setScaleX(-1);
    // Mirrored, and parked 300 to the right of its resting place. bigSkillAnimationEvent later
    // moves it left by the same 300, so the two numbers must change together.
    cutInFace_->setPosition(Vec2(W - 0.6f * sizeOf(cutInFace_).width + 300, H / 2));
    cutInFace_->setOpacity(0);
    addChild(cutInFace_, 1001);
    cutInMask_ = sprite("SkillBarPics/mask.png");
    cutInMask_->setPosition(centre);
    cutInMask_->setOpacity(0);
    cutInMask_->setScaleX(11);
    addChild(cutInMask_, 1002);
    cutInLight_ = sprite("SkillBarPics/lighting.png");
    cutInLight_->setAnchorPoint(Vec2(0, 0.5f));
    // Parked 800 to the left of its resting place, as the name is below. The slide in
    // bigSkillAnimationEvent covers the same 800.
    cutInLight_->setPosition(Vec2(-0.1f * sizeOf(cutInLight_).width - 800, cutY + 0.4f * cutH));
    addChild(cutInLight_, 1003);
    cutInName_ = sprite("SkillBarPics/Hero000SpeSkill.png");
    cutInName_->setAnchorPoint(Vec2(0, 0.5f));
    cutInName_->setPosition(Vec2(0.05f * sizeOf(cutInLight_).width - 800, cutY + 0.3f * cutH));
    addChild(cutInName_, 1003);
}

// ---- heroes, soldiers, army

void BattleUILayer::setUpHeroes() {
    // A hero's place in the manager's list is its slot number. Heroes beyond the last slot get no
    // controls, and a null entry leaves its slot hidden.
    const std::vector<Hero*>& heros = BHerosManager::getInstance()->getHeros(eBattleGroupOur);
    for (int i = 0; i < kHudHeroSlots && i < static_cast<int>(heros.size()); ++i) {
        Hero* hero = heros[i];
        if (!hero) continue;
        const int s = hero->getStarLev(), l = hero->getLevel();
        skillButtons_[i]->setSpriteWithFrameName(
            fmt::format("newHeroHeadIconsSmall1/button_hero_qual_{}_normal.png", s).c_str(),
            fmt::format("newHeroHeadIconsSmall1/button_hero_qual_{}_press.png", s).c_str(), nullptr);
        setHeroIconInfo(heroHeads_[i], l, s, nullptr);
        bloodBars_[i]->setPercentage(100);
        bloodTrails_[i]->setPercentage(100);
        skillCDBars_[i]->setPercentage(0);
        for (engine::Node* n :
             std::initializer_list<engine::Node*>{skillButtons_[i], bloodBars_[i], bloodTrails_[i],
                                                  bloodBacks_[i], cdBacks_[i], skillCDBars_[i]})
            n->setVisible(true);
        for (engine::Node* n : std::initializer_list<engine::Node*>{cdBacks_[i], skillCDBars_[i]}) {
            n->setOpacity(0);
            n->runAction(engine::Sequence::create(engine::DelayTime::create(1.0f),
                                                  engine::FadeIn::create(0.5f), nullptr));
        }
    }
    // Skills are read by the same slot number as the heroes, so both lists must run in the same
    // order. A slot without a special skill hides its button and head again, though the loop above
    // may have shown them.
    const std::vector<Skill*>& skills = BSkillsManager::getInstance()->getSpeSkills(eBattleGroupOur);
    // These vectors are filled to full length with nulls, so for a valid slot later code has to
    // test just for null and not for a missing entry.
    skillReady_.assign(kHudHeroSlots, nullptr);
    silenceOverlays_.assign(kHudHeroSlots, nullptr);
    deadOverlays_.assign(kHudHeroSlots, nullptr);
    bloodWarnings_.assign(kHudHeroSlots, nullptr);
    for (int i = 0; i < kHudHeroSlots; ++i) {
        Skill* skill = i < static_cast<int>(skills.size()) ? skills[i] : nullptr;
        Button* b = skillButtons_[i];
        if (!skill) {
            b->setVisible(false);
            heroHeads_[i]->setVisible(false);
            continue;
        }
        // A battle opens with the skill cooling down. The button wakes when the run started below
        // has ended and the ready animation has played its first part.
        b->setEnabled(false);
        // Null when the master is not a hero; the head then shows the "Hero000" picture.
        Hero* hero = dynamic_cast<Hero*>(skill->getMaster());
        dialogkit::setFrame(heroHeads_[i],
                            fmt::format("newHeroHeadIconsSmall1/{}.png", heroPictureName(hero)));
        for (engine::Node* n : std::initializer_list<engine::Node*>{b, heroHeads_[i]}) {
            n->setScale(0.1f);
            // Pops from a tenth of its size to 1.3 in half a second, then settles at full size
            // over one more second. Button and head run the same steps so they stay matched.
            n->runAction(engine::Sequence::create(
                engine::EaseSineInOut::create(engine::ScaleTo::create(0.5f, 1.3f)),
                engine::EaseSineInOut::create(engine::ScaleTo::create(1.0f, 1.0f)), nullptr));
        }
        runSkillCD(i, 0, skill->getSkillCDTime());
        const engine::Size bs = sizeOf(b);
        const Vec2 mid(bs.width / 2, bs.height / 2);
        engine::Sprite* warning = sprite("Else/BloodWarning.png");
        warning->setPosition(mid);
        warning->setVisible(false);
        // Blinks from the start, even while hidden. Fading changes the opacity and not the
        // visibility, so showBloodWarning and hideBloodWarning just flip a flag.
        warning->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::FadeIn::create(0.3f), engine::FadeOut::create(0.3f), nullptr)));
        b->addChild(warning);
        bloodWarnings_[i] = warning;
        engine::Sprite* silence = sprite("Else/skillNoUse.png");
        silence->setPosition(mid);
        // Visibility doubles as the mark of a silenced hero: onSkillCallBack refuses a tap while
        // this sprite is visible.
        silence->setVisible(false);
        silence->setOpacity(0);
        silence->setScale(1.3f);
        b->addChild(silence);
        silenceOverlays_[i] = silence;
        engine::Sprite* dead = sprite("Else/deadHead.png");
        dead->setPosition(mid);
        // Left visible but fully transparent, so showHeroButtonDead can simply fade it in while it
        // shrinks from 1.3 to 1.
        dead->setOpacity(0);
        dead->setScale(1.3f);
        b->addChild(dead);
        deadOverlays_[i] = dead;
        ResHelper::getInstance()->loadAniResByName("SkillCDOver");
        if (engine::Armature* ready = engine::Armature::create("SkillCDOver")) {
            ready->setPosition(mid);
            ready->setVisible(false);
            // The button is enabled from this event and not when the bar fills, so the flash of
            // the ready mark always comes first.
            ready->getAnimation()->setMovementEventCallFunc(
                this, engine::movement_event_fn(&BattleUILayer::skillCDOverAnimationEvent));
            b->addChild(ready);
            skillReady_[i] = ready;
        }
    }
}

// Restarts the bar at from and fills it to 100 in the given seconds, then calls onSkillCDOver.
// From 0 over 12 seconds it stands at 50 after 6. Callers disable the button and hide the ready
// mark themselves.
void BattleUILayer::runSkillCD(int index, float from, float seconds) {
    engine::ProgressTimer* cd = skillCDBars_[index];
    // Drops a run still under way; otherwise its callback would report the skill ready while the
    // new cool-down is still going.
    cd->stopAllActions();
    cd->setPercentage(from);
    // A negative time counts as 0, so the bar fills and the callback follows without a wait.
    cd->runAction(engine::Sequence::create(engine::ProgressFromTo::create(std::max(0.0f, seconds), from, 100),
                                           engine::CallFunc::create([this, index] { onSkillCDOver(index); }),
                                           nullptr));
}

void BattleUILayer::onSkillCDOver(int index) {
    if (index < 0 || index >= static_cast<int>(skillButtons_.size())) return;
    engine::Armature* ready = skillReady_[index];
    // If the battle is decided or the slot no longer has a hero, the button stays disabled and the
    // ready mark is hidden.
    const bool gone = BattleEngine::getInstance()->getBattleResult() != eBattleResultNone ||
                      !BHerosManager::getInstance()->getHeroByIndex(eBattleGroupOur, index);
    if (gone) {
        if (ready) ready->setVisible(false);
        return;
    }
    if (!ready) {
        // Without its animation the button is ready at once.
        skillButtons_[index]->setEnabled(true);
        return;
    }
    ready->setVisible(true);
    // The button is still disabled here. skillCDOverAnimationEvent enables it when "Default1" has
    // finished.
    ready->getAnimation()->play("Default1");
}

// The slots share this handler, so the finished armature is looked up by pointer to find its
// button. "Default2" then plays as the lasting ready mark, and isHeroSkillButtonReady recognises a
// ready skill by that name.
void BattleUILayer::skillCDOverAnimationEvent(engine::Armature* a, engine::MovementEventType type,
                                              const std::string& id) {
    if (type != engine::MovementEventType::COMPLETE || id != "Default1") return;
    for (int i = 0; i < static_cast<int>(skillReady_.size()); ++i) {
        if (skillReady_[i] != a) continue;
        a->getAnimation()->play("Default2");
        skillButtons_[i]->setEnabled(true);
    }
}

bool BattleUILayer::isHeroSkillButtonReady(int index) {
    if (index < 0 || index >= static_cast<int>(skillButtons_.size())) return false;
    if (!skillButtons_[index]->isVisible()) return false;
    engine::Armature* ready = skillReady_[index];
    // Without the animation there is no "Default2" to read, so an enabled button with a full bar
    // counts as ready.
    if (!ready) return skillButtons_[index]->isEnabled() && skillCDBars_[index]->getPercentage() >= 100;
    // "Default1" is not enough, since the button is still disabled during it. A used skill or a
    // dead hero has its mark hidden and so answers false.
    return ready->isVisible() && ready->getAnimation()->getCurrentMovementID() == "Default2";
}

void BattleUILayer::setUpSoldiers() {
    const std::vector<BSoldierInfo*>& records =
        BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur);
    // Button i always stands for record i, wherever it is placed. Records past the last slot are
    // left out with a warning.
    const int n = std::min(static_cast<int>(records.size()), kHudSoldierSlots);
    if (static_cast<int>(records.size()) > kHudSoldierSlots)
        gLogAlwaysf("WARNING @ [BattleUILayer] --- {} soldier records, only {} have buttons", records.size(),
                    kHudSoldierSlots);
    const float W = VisibleRect::width();
    soldierClocks_.assign(kHudSoldierSlots, nullptr);
    for (int i = 0; i < n; ++i) {
        const BSoldierInfo* record = records[i];
        Button* b = soldierButtons_[i];
        // The buttons in use fill the rightmost slots. With 3 records they take the last three,
        // and record 0 is the leftmost of them.
        const Vec2 slot = slots_[kHudSoldierSlots - n + i];
        b->setVisible(true);
        // Starts well past the right edge. Each further button takes 0.2 seconds longer to arrive,
        // 0.4, 0.6, 0.8 and so on, so they come in one after another.
        b->setPosition(Vec2(1.5f * W + 100, slot.y));
        b->runAction(engine::EaseSineInOut::create(engine::MoveTo::create((i + 1) * 0.2f + 0.2f, slot)));
        // Stays empty when the table has no row for the soldier type; the button then keeps its
        // placeholder picture.
        std::string frame;
        if (SoldiersInstituteInfo* look =
                TableSoldiersInstitute::getInstance()->TryGetTableItemByID(record->type))
            frame = SoldiersInstituteInfo::atLevel(look->picHeadIconNames, record->level);
        if (frame.empty()) {
            gLogAlwaysf("FAILED @ [BattleUILayer] --- no head icon for soldier type {} level {}",
                        record->type, record->level);
        } else {
            b->setSpriteWithFrameName(frame.c_str(), nullptr, nullptr);
        }
        const engine::Size bs = sizeOf(b);
        const Vec2 mid(bs.width / 2, bs.height / 2);
        // A darkened copy of the picture lies below a full-colour one that is revealed radially.
        // At 25 percent a quarter of the icon is bright and the rest is shaded, and at 100 the
        // shade is covered.
        engine::Sprite* shade = sprite(frame);
        shade->setColor(engine::Color3B::BLACK);
        shade->setOpacity(180);
        shade->setPosition(mid);
        b->addChild(shade);
        engine::ProgressTimer* clock = engine::ProgressTimer::create(sprite(frame));
        clock->setType(engine::ProgressTimerType::RADIAL);
        clock->setPercentage(100);
        clock->setPosition(mid);
        b->addChild(clock);
        // Slots without a record keep a null clock, which the soldier methods test to tell a used
        // slot from an idle one.
        soldierClocks_[i] = clock;
        b->setEnabled(true);
        setSoldierIconInfo(b, record->level, record->count, nullptr);
    }
}

void BattleUILayer::setUpArmy() {
    BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
    // Without an army the button stays hidden and no bubble is made; the bubble methods check for
    // null for this reason.
    if (!army->hasArmySoldiersGroup(eBattleGroupOur)) return;
    const float W = VisibleRect::width(), H = VisibleRect::height();
    const int icon = BattleHudSeams::armyIconId();
    const std::string iconFrame = fmt::format("newArmyIcon1/ArmyIcon_{}.png", icon);
    armyButton_->setSpriteWithFrameName(iconFrame.c_str(), nullptr, nullptr);
    armyButton_->setVisible(true);
    const int n =
        std::min(static_cast<int>(BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur).size()),
                 kHudSoldierSlots);
    const float y = slots_[0].y;
    armyButton_->setPosition(Vec2(1.5f * W + 100, y));
    // Lands just left of the soldier buttons. With 6 slots and 3 records the soldiers take slots 3
    // to 5 and this goes to slot 0 plus two widths less 15, near slot 2. When every slot is taken
    // the factor is -1, which puts it left of slot 0.
    armyButton_->runAction(engine::EaseSineInOut::create(engine::MoveTo::create(
        0.2f, Vec2(slots_[0].x + (kHudSoldierSlots - 1 - n) * sizeOf(soldierButtons_[0]).width - 15, y))));

    armyBubble_ = sprite("BattleCommons/paopao.png");
    armyBubble_->setAnchorPoint(Vec2(0, 0.5f));
    armyBubble_->setPosition(Vec2(0, H / 2));
    armyBubble_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::ScaleTo::create(0.3f, 1.1f), engine::ScaleTo::create(0.3f, 0.8f), nullptr)));
    engine::Sprite* inside = sprite(iconFrame);
    const engine::Size bs = sizeOf(armyBubble_);
    inside->setPosition(Vec2(0.57f * bs.width, bs.height / 2));
    armyBubble_->addChild(inside);
    armyBubble_->setVisible(false);
    addChild(armyBubble_);
}

void BattleUILayer::showArmyPaopao() {
    if (armyBubble_) armyBubble_->setVisible(true);
}

bool BattleUILayer::isShowingArmyPaopao() {
    return armyBubble_ && armyBubble_->isVisible();
}

void BattleUILayer::hideArmyPaopao() {
    if (!armyBubble_) return;
    // Ends the endless pulse as well. showArmyPaopao changes the visibility alone and does not
    // start it again.
    armyBubble_->stopAllActions();
    armyBubble_->setVisible(false);
}

// ---- loot

void BattleUILayer::lose(int kind, int n) {
    // Unknown kinds are ignored, a negative amount counts as 0 and the stock stops at 0: with 30
    // left, losing 50 leaves 0.
    if (kind < 0 || kind >= eLootKinds) return;
    remaining_[kind] = std::max(0, remaining_[kind] - std::max(0, n));
    if (remainLabels_[kind]) remainLabels_[kind]->setStringWithNum(remaining_[kind], "");
}

void BattleUILayer::gain(int kind, int n) {
    if (kind < 0 || kind >= eLootKinds) return;
    // The running total may not pass what the battle can yield. With 90 gained and a cap of 100, a
    // further 20 gives 100. The sums are done in 64 bits so that large amounts cannot overflow
    // before they are cut to the cap.
    long long cap = maximum_[kind];
    // Water crystal also drops from the enemy's units.
    if (kind == eLootWaterCrystal)
        cap += static_cast<long long>(BHerosManager::getInstance()->getEnemyAllHerosWaterCrystalNum()) +
               BSoldiersManager::getInstance()->getEnemyAllSoldiersWaterCrystalNum();
    const long long next = std::min<long long>(static_cast<long long>(gained_[kind]) + std::max(0, n), cap);
    gained_[kind] = static_cast<int>(std::max<long long>(0, next));
    if (gainLabels_[kind]) gainLabels_[kind]->setStringWithNum(gained_[kind], "+");
}

// The two halves are limited separately. For gold both start from the same maximum, so they stay
// in step: from 100, moving 60 twice leaves 0 remaining and 100 gained.
void BattleUILayer::moveGold(int amount) {
    lose(eLootGold, amount);
    gain(eLootGold, amount);
}

// The gained side can go on rising after the remaining side has reached 0, because gain adds the
// enemy units' share to its cap for this kind.
void BattleUILayer::moveWaterCrystal(int amount) {
    lose(eLootWaterCrystal, amount);
    gain(eLootWaterCrystal, amount);
}

void BattleUILayer::moveMagicCrystal(int amount) {
    lose(eLootMagicCrystal, amount);
    gain(eLootMagicCrystal, amount);
}

// ---- port: clock, bars, status

engine::Node* BattleUILayer::getTimePanel() {
    // This and the label getters below return null once the layer has left the scene, so callers
    // must check.
    return timePanel_;
}
engine::LabelTTF* BattleUILayer::getMinuteLabel() {
    return minuteLabel_;
}
engine::LabelTTF* BattleUILayer::getSecondLabel() {
    return secondLabel_;
}
engine::LabelTTF* BattleUILayer::getTimeSignalLabel() {
    return colonLabel_;
}

// Also governs the auto switch, which enableAllMenus leaves alone.
void BattleUILayer::setQuitButtonEnabled(bool enabled) {
    if (quitMenu_) quitMenu_->setEnabled(enabled);
    if (switchMenu_) switchMenu_->setEnabled(enabled);
}

// The front bar jumps to the new value and the trail follows after a tenth of a second. A second
// hit during that slide stops it and starts a new one from where the trail stands, so it never
// jumps back.
void BattleUILayer::setBossBloodPercent(float percent) {
    if (!bossBar_) return;
    bossBar_->setPercentage(percent);
    bossTrail_->stopAllActions();
    bossTrail_->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                   engine::ProgressTo::create(0.6f, percent), nullptr));
}

void BattleUILayer::setHeroBloodBarPercent(int index, float percent) {
    if (index < 0 || index >= static_cast<int>(bloodBars_.size())) return;
    bloodBars_[index]->setPercentage(percent);
    // The old slide has to stop first, or two of them would set the trail to different values at
    // once.
    bloodTrails_[index]->stopAllActions();
    bloodTrails_[index]->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::ProgressTo::create(0.6f, percent), nullptr));
}

void BattleUILayer::showBloodWarning(int index) {
    if (index >= 0 && index < static_cast<int>(bloodWarnings_.size()) && bloodWarnings_[index])
        bloodWarnings_[index]->setVisible(true);
}

void BattleUILayer::hideBloodWarning(int index) {
    if (index >= 0 && index < static_cast<int>(bloodWarnings_.size()) && bloodWarnings_[index])
        bloodWarnings_[index]->setVisible(false);
}

void BattleUILayer::setHeroButtonSilenceEnable(int index, bool enable) {
    // The flag speaks of the button and not of the silence: true lifts the silence, false puts it
    // on.
    if (index < 0 || index >= static_cast<int>(silenceOverlays_.size()) || !silenceOverlays_[index]) return;
    engine::Sprite* s = silenceOverlays_[index];
    s->stopAllActions();
    if (enable) {
        // Hide comes after the fade because onSkillCallBack tests visibility. A tap in these 0.2
        // seconds is still refused.
        s->runAction(engine::Sequence::create(
            engine::EaseSineInOut::create(engine::Spawn::create(
                engine::FadeOut::create(0.2f), engine::ScaleTo::create(0.2f, 1.3f), nullptr)),
            engine::Hide::create(), nullptr));
        return;
    }
    // Puts the sprite back to its starting pose, since a fade stopped above may have left it half
    // done. It turns visible at once, so taps are blocked before the fade-in ends.
    s->setOpacity(0);
    s->setScale(1.3f);
    s->setVisible(true);
    s->runAction(engine::EaseSineInOut::create(
        engine::Spawn::create(engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.2f, 1.0f), nullptr)));
}

// ---- buttons

int BattleUILayer::indexOf(const std::vector<Button*>& list, engine::Ref* sender) const {
    // Returns -1 for a sender that is not in the list, which the callbacks treat as nothing to do.
    for (int i = 0; i < static_cast<int>(list.size()); ++i)
        if (list[i] == sender) return i;
    return -1;
}

void BattleUILayer::onSkillCallBack(engine::Ref* sender) {
    const int i = indexOf(skillButtons_, sender);
    // No skill may start while another one's cut-in holds the battle; endSkillPresentation lifts
    // this.
    if (i < 0 || skillPresentation_) return;
    BattleEngine* engine = BattleEngine::getInstance();
    if (!engine->getCanPressSkill()) return;
    if (silenceOverlays_[i] && silenceOverlays_[i]->isVisible()) return;
    BSkillsManager* skills = BSkillsManager::getInstance();
    Skill* skill = skills->getSpeSkillByIndex(eBattleGroupOur, i);
    // Written as "not above 0" so that a value that is no number is refused too. The button of a
    // dead hero is not disabled as such, so this test is what stops its taps.
    if (!skill || !skill->getMaster() || !(skill->getMaster()->getBloodValue() > 0)) return;
    // The skill keeps its own cool-down apart from the bar on screen, and both have to agree
    // before it fires.
    if (!skills->isSpeSkillCDOver(eBattleGroupOur, i)) return;
    // Raised after the last check, so a refused tap sends no event.
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    gLogf(eLogGameObj, "spe skill index = {}", i);
    // The button, the skill's own timer, the ready mark and the bar are reset together, before the
    // hero acts, so a second tap cannot slip in.
    skillButtons_[i]->setEnabled(false);
    skill->startSkillCD();
    if (skillReady_[i]) skillReady_[i]->setVisible(false);
    runSkillCD(i, 0, skill->getSkillCDTime());
    Hero* hero = BHerosManager::getInstance()->getHeroByIndex(eBattleGroupOur, i);
    if (auto* machine = dynamic_cast<HeroStateMachine*>(hero ? hero->getStateMachine() : nullptr)) {
        machine->startSpecialSkill();
    } else {
        gLogAlwaysf("FAILED @ [BattleUILayer] --- our hero {} has no hero state machine; no special skill",
                    i);
    }
}

void BattleUILayer::runHeroSkillCoolDown(int index, float seconds) {
    // Does just the display half of a skill use, for a cool-down started elsewhere than by a tap.
    // It neither starts the skill's timer nor sets the hero going.
    if (index < 0 || index >= static_cast<int>(skillCDBars_.size()) || !skillCDBars_[index]) return;
    if (skillReady_[index]) skillReady_[index]->setVisible(false);
    skillButtons_[index]->setEnabled(false);
    // The skill's cool-down restarted: the bar does too, or the ready mark would come back at once.
    runSkillCD(index, 0, seconds);
}

void BattleUILayer::showHeroButtonDead(int index) {
    // The stored cover also marks the slot as done, so a repeated call adds no second one.
    if (index < 0 || index >= static_cast<int>(skillButtons_.size()) || deadCovers_[index]) return;
    Button* b = skillButtons_[index];
    const engine::Size bs = sizeOf(b);
    engine::LayerColor* cover =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), bs.width, bs.height);
    cover->setPosition(Vec2(0, 0));
    b->addChild(cover);
    deadCovers_[index] = cover;
    if (skillReady_[index]) skillReady_[index]->setVisible(false);
    // Stops the pending callback, which would otherwise go on to onSkillCDOver for this slot.
    skillCDBars_[index]->stopAllActions();
    if (engine::Sprite* dead = deadOverlays_[index]) {
        dead->stopAllActions();
        dead->runAction(engine::EaseSineIn::create(engine::Spawn::create(
            engine::FadeIn::create(0.2f), engine::ScaleTo::create(0.2f, 1.0f), nullptr)));
    }
}

void BattleUILayer::onSoldierCallBack(engine::Ref* sender) {
    const int i = indexOf(soldierButtons_, sender);
    if (i < 0 || !BattleEngine::getInstance()->getCanPressSoldier()) return;
    const std::vector<BSoldierInfo*>& records =
        BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur);
    // The null clock rules out a slot that had no record when the buttons were set up.
    if (i >= static_cast<int>(records.size()) || !soldierClocks_[i]) return;
    // Disabled before the manager is asked. The button comes back at the end of the clock run
    // started below, and not at all once the record is used up.
    soldierButtons_[i]->setEnabled(false);
    const BSoldierInfo* record = records[i];
    // The manager refuses (null) while the record cools down or is used up.
    if (BSoldiersManager::getInstance()->deploySoldier(i, eBattleGroupOur)) {
        // The record is read after the deployment, so the number shown is what is left: a count of
        // 10 with 3 deployed shows 7.
        setSoldierIconInfo(soldierButtons_[i], record->level, std::max(0, record->count - record->deployed),
                           nullptr);
        // A soldier just sent starts its cool-down from empty.
        soldierClocks_[i]->setPercentage(0);
    }
    if (record->deployed < record->count) EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    runSoldierCD(i, record->coolDownTime);
}

// Goes by the clock and not by the button. A used-up record has its clock set to 0 with no run to
// fill it, so it does not become ready again.
bool BattleUILayer::isSoldierButtonReady(int index) {
    if (index < 0 || index >= static_cast<int>(soldierClocks_.size()) || !soldierClocks_[index]) return false;
    return soldierClocks_[index]->getPercentage() >= 100;
}

// Brings the button in line with a deployment reported to it, where onSoldierCallBack makes the
// deployment itself. The same clock run then enables the button again.
void BattleUILayer::onSoldierDeployed(int index, int level, int remaining, float coolDown) {
    if (index < 0 || index >= static_cast<int>(soldierClocks_.size()) || !soldierClocks_[index]) return;
    Button* b = soldierButtons_[index];
    b->setEnabled(false);
    setSoldierIconInfo(b, level, std::max(0, remaining), nullptr);
    // A soldier just sent starts its cool-down from empty.
    soldierClocks_[index]->setPercentage(0);
    runSoldierCD(index, coolDown);
}

void BattleUILayer::runSoldierCD(int i, float coolDown) {
    // The index is not checked here. Callers test soldierClocks_[i] first, and a clock exists just
    // for slots that had a record, so the record list must not shrink during a battle.
    const BSoldierInfo* record = BSoldiersManager::getInstance()->getBSoldierInfos(eBattleGroupOur)[i];
    engine::ProgressTimer* clock = soldierClocks_[i];
    // Ends an earlier run first, so its callback cannot enable the button before the new cool-down
    // is over.
    clock->stopAllActions();
    if (record->deployed >= record->count) {
        // Used up: the button stays disabled for the rest of the battle.
        clock->setPercentage(0);
        return;
    }
    // Starts from what the clock shows, which is 0 right after a soldier was sent.
    const float from = clock->getPercentage();
    clock->runAction(engine::Sequence::create(
        engine::ProgressFromTo::create(std::max(0.0f, coolDown), from, 100),
        engine::CallFuncN::create([this](engine::Node* n) { onSoldierCDOverCallBack(n); }), nullptr));
}

void BattleUILayer::onSoldierCDOverCallBack(engine::Node* clock) {
    // The clock is a child of its button, so the parent is the button to wake and no slot number
    // is needed.
    if (auto* b = dynamic_cast<Button*>(clock ? clock->getParent() : nullptr)) b->setEnabled(true);
}

void BattleUILayer::onArmySoldierCallBack(engine::Ref* sender) {
    if (sender != armyButton_) return;
    // The army can be called once. The button is put away before anything else, and the bubble
    // appears only after the manager has been told to start.
    armyButton_->setEnabled(false);
    armyButton_->setVisible(false);
    BArmySoldiersManager* army = BArmySoldiersManager::getInstance();
    if (!army->hasArmySoldiersGroup(eBattleGroupOur)) return;
    army->startArmySoldiers(eBattleGroupOur);
    showArmyPaopao();
}

// Takes the same path as a tap. Visibility tells whether the army is still to be had: setUpArmy
// shows the button and its first use hides it.
void BattleUILayer::pressArmyButton() {
    if (armyButton_ && armyButton_->isVisible()) onArmySoldierCallBack(armyButton_);
}

void BattleUILayer::onAutoBattleCallBack(engine::Ref* sender) {
    BattleEngine* engine = BattleEngine::getInstance();
    if (sender == autoButton_) {
        engine->setAutoBattle(true);
        autoButton_->setVisible(false);
        operateButton_->setVisible(true);
        gLogf(eLogGameObj, "change from operate to auto");
    } else if (sender == operateButton_) {
        engine->setAutoBattle(false);
        operateButton_->setVisible(false);
        autoButton_->setVisible(true);
        gLogf(eLogGameObj, "change from auto to operate");
    }
}

void BattleUILayer::onExitGameCallBack(engine::Ref*) {
    InfoBoxManager::getInstance()->showInfoBoxEx(LanguageManager::getInstance()->getStrByID(kQuitText),
                                                 LanguageManager::getInstance()->getStrByID(kQuitTitle), this,
                                                 ASK_TYPE_EXIT_BATTLE, true, -1, false, eFinancesGold);
    // Tells the later answer apart by its question. The auto switch stays off while the box is
    // open and comes back in onInfoBoxButtonClick.
    setAskType(ASK_TYPE_EXIT_BATTLE);
    if (switchMenu_) switchMenu_->setEnabled(false);
}

void BattleUILayer::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The running scene hears of each answer first, whichever button it was. The cast guards
    // against a running scene of another class.
    if (auto* scene = dynamic_cast<Scene*>(engine::Director::getInstance()->getRunningScene()))
        scene->onInfoBoxButtonClick(button);
    if (button == eInfoBoxButtonOk) {
        BattleEngine* engine = BattleEngine::getInstance();
        // The result is settled before the clock is paused. The early return leaves the auto
        // switch off, since the battle is over.
        engine->procOurBattleResult(true);
        engine->pauseBattleTime();
        return;
    }
    // After the result the switch menu stays off.
    if (switchMenu_ && BattleEngine::getInstance()->getBattleResult() == eBattleResultNone)
        switchMenu_->setEnabled(true);
}

void BattleUILayer::keyBackClicked() {
    // On other builds the key does nothing here.
    if (Platform::isAndroidAnySDKVersion()) PluginChannel::getInstance()->Exit();
}

// ---- the opening

void BattleUILayer::InitReadyGoInfo() {
    ResHelper::getInstance()->loadAniResByName("ReadyGo");
    readyGo_ = engine::Armature::create("ReadyGo");
    if (!readyGo_) {
        // Without the opening the battle starts at once rather than never.
        gLogAlwaysf("FAILED @ [BattleUILayer] --- no \"ReadyGo\" animation; the battle starts at once");
        // Passes a null armature through the normal ending, so the clock, touches and heroes start
        // by the same steps in both cases.
        readyGoOver(nullptr, engine::MovementEventType::COMPLETE, "Start");
        return;
    }
    readyGo_->setPosition(Vec2(VisibleRect::width() / 2, VisibleRect::height() / 2));
    readyGo_->getAnimation()->setMovementEventCallFunc(
        this, engine::movement_event_fn(&BattleUILayer::readyGoOver));
    addChild(readyGo_, 999);
    readyGo_->getAnimation()->play("Start");
}

void BattleUILayer::readyGoOver(engine::Armature* a, engine::MovementEventType type, const std::string&) {
    // The movement's name is not checked, so any completed movement ends the opening; "Start" is
    // the one played.
    if (type != engine::MovementEventType::COMPLETE) return;
    engine::SimpleAudio::getInstance()->playEffect(kStartSound, false);
    BattleEngine* engine = BattleEngine::getInstance();
    // The clock is set up before it is started.
    engine->initBattleTime();
    engine->startBattleTime();
    // Without an owner, or without a map layer under that name, the rest of the start still goes
    // ahead.
    if (Scene* owner = getOwner()) {
        const std::map<std::string, ::Layer*> layers = owner->getLayers();
        auto it = layers.find(kMapLayerName);
        if (it != layers.end() && it->second) it->second->setTouchEnabled(true);
    }
    // Kept as a flag besides the call below, because onEnter sets the touches from it each time
    // the layer enters.
    opened_ = true;
    setTouchEnabled(true);
    if (a) {
        // The callback is taken off before the node is removed, so no further event can reach this
        // method from it.
        a->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
        a->removeFromParent();
    }
    // Removal may free the armature, so the pointer must not outlive it.
    if (a == readyGo_) readyGo_ = nullptr;
    // Comes last, so the heroes set off with the clock running and the touches already on.
    BHerosManager::getInstance()->bothOurAndEnemyHerosStartGo();
}

// ---- the big-skill cut-in

void BattleUILayer::enableAllMenus(bool on) {
    // The auto switch has its own menu and is not in this list, so it stays usable during a
    // cut-in.
    for (engine::Menu* m : {skillMenu_, soldierMenu_, armyMenu_, quitMenu_})
        if (m) m->setEnabled(on);
}

// Opens the cut-in: menus off, pieces back to their parked places, map panned to the hero, battle
// paused, then "Default1". bigSkillAnimationEvent takes it from there. A skill whose master is not
// a hero gets no cut-in and pauses nothing.
void BattleUILayer::showSkillBar(SkillObj* skill) {
    Hero* hero = dynamic_cast<Hero*>(skill ? skill->getMaster() : nullptr);
    if (!hero) return;
    enableAllMenus(false);
    // Remembered because the hero is let go much later, when the last movement has ended.
    cutInHero_ = hero->getIndexOfButtons();
    const std::string name = heroPictureName(hero);
    dialogkit::setFrame(cutInFace_, fmt::format("newHeroHeadIconsMiddle1/{}.png", name));
    dialogkit::setFrame(cutInName_, fmt::format("SkillBarPics/{}SpeSkill.png", name));
    HeroProperty* look = nullptr;
    if (TableHeroProperty::getInstance()->TryGetTableItemByID(hero->getType(), &look) && look) {
        engine::SimpleAudio* audio = engine::SimpleAudio::getInstance();
        if (!look->heroSkillSoundEffect.empty()) audio->playEffect(look->heroSkillSoundEffect, false);
        if (!look->heroSkillPersonSound.empty()) audio->playEffect(look->heroSkillPersonSound, false);
    }
    const float W = VisibleRect::width(), H = VisibleRect::height();
    const Vec2 centre(W / 2, H / 2);
    const float cutH = sizeOf(cutIn_).height;
    // Leftover moves of an earlier cut-in would carry the pieces away from the places set below.
    for (engine::Node* n :
         std::initializer_list<engine::Node*>{cutIn_, cutInFace_, cutInMask_, cutInLight_, cutInName_})
        if (n) n->stopAllActions();
    if (cutIn_) cutIn_->setPosition(centre);
    engine::Sprite* face = cutInFace_;
    // The negative x scale mirrors the face, now at one and a half times its size.
    face->setScale(-1.5f, 1.5f);
    face->setOpacity(255);
    face->setPosition(Vec2(W - 0.6f * sizeOf(face).width + 300, H / 2));
    cutInMask_->setPosition(centre);
    cutInMask_->setOpacity(0);
    cutInMask_->setScaleX(11);
    cutInLight_->setAnchorPoint(Vec2(0, 0.5f));
    cutInLight_->setPosition(Vec2(-0.1f * sizeOf(cutInLight_).width - 800, centre.y + 0.4f * cutH));
    cutInLight_->setOpacity(255);
    cutInName_->setAnchorPoint(Vec2(0, 0.5f));
    cutInName_->setPosition(Vec2(0.05f * sizeOf(cutInLight_).width - 800, centre.y + 0.3f * cutH));
    cutInName_->setOpacity(255);
    skillPresentation_ = true;

    // The map pans so the hero stands a third of the screen from the left, never past either end.
    if (engine::ParallaxNode* map = BattleMapManager::getInstance()->getBattleSceneMap()) {
        const float x = map->getPositionX();
        const float hx = hero->convertToWorldSpace(Vec2(0, 0)).x;
        const float width = BattleMapManager::getInstance()->getLayerWidth(eBMapLayerBattle);
        float dx = 0;
        // Here x is the map's offset, and 0 means its left end is at the screen's. With W = 900, a
        // width of 2000, x = -500 and the hero at 700, d is -400 and the hero lands on 300. With
        // the hero at 1000, d = -700 would bare the right end, so dx becomes -600 and the map
        // stops at -1100. With x = -150 and the hero at 100, d = 200 is cut to 150.
        if (x <= 0) {
            const float d = W / 3 - hx;
            if (d > std::fabs(x)) {
                dx = std::fabs(x);
            } else if (x - W + d <= -width) {
                dx = -width - (x - W);
            } else {
                dx = d;
            }
        }
        map->runAction(engine::EaseSineInOut::create(engine::MoveBy::create(0.3f, Vec2(dx, 0))));
    }

    // The whole battle stands still from here. The cut-in's end frees the casting hero alone, and
    // endSkillPresentation frees the rest.
    BArmySoldiersManager::getInstance()->pauseAll();
    BBossManager::getInstance()->pauseAll();
    BBuildingsManager::getInstance()->pauseAll();
    BDropsManager::getInstance()->pauseAll();
    BHerosManager::getInstance()->pauseAll();
    BSkillsManager::getInstance()->pauseAll();
    BSoldiersManager::getInstance()->pauseAll();

    if (!cutIn_) {
        // Without the cut-in art the hero goes on at once.
        BHerosManager::getInstance()->resumeOurHeroByIndex(cutInHero_);
        return;
    }
    cutIn_->setVisible(true);
    cutIn_->getAnimation()->setSpeedScale(1.2f);
    cutIn_->getAnimation()->play("Default1");
}

// Runs the cut-in's stages. The end of "Default1" slides the pieces in and starts "Default2"; a
// timer then calls showSkillBarOver, which plays "Default3"; the end of that hides the bar and
// lets the hero act.
void BattleUILayer::bigSkillAnimationEvent(engine::Armature* a, engine::MovementEventType type,
                                           const std::string& id) {
    if (type != engine::MovementEventType::COMPLETE || a != cutIn_) return;
    const float W = VisibleRect::width();
    engine::Sprite* face = cutInFace_;
    if (id == "Default1") {
        for (engine::Node* n :
             std::initializer_list<engine::Node*>{cutIn_, face, cutInMask_, cutInLight_, cutInName_})
            n->stopAllActions();
        // The hold is timed from the start of "Default2", whose own end is ignored, so its length
        // does not matter.
        cutIn_->runAction(engine::Sequence::create(engine::DelayTime::create(1.5f),
                                                   engine::CallFunc::create([this] { showSkillBarOver(); }),
                                                   nullptr));
        cutInMask_->runAction(engine::FadeIn::create(0.2f));
        // After the quick slide the face drifts on very slowly. About 1.2 of the 40 seconds pass
        // before the cut-in closes, so with W = 1000 it moves some 30. The name drifts the other
        // way.
        face->runAction(engine::Sequence::create(
            engine::EaseSineInOut::create(engine::MoveBy::create(0.3f, Vec2(-300, 0))),
            engine::MoveBy::create(40, Vec2(-W, 0)), nullptr));
        cutInLight_->runAction(engine::EaseSineInOut::create(engine::MoveBy::create(0.3f, Vec2(800, 0))));
        cutInName_->runAction(engine::Sequence::create(
            engine::EaseSineInOut::create(engine::MoveBy::create(0.3f, Vec2(800, 0))),
            engine::MoveBy::create(40, Vec2(W, 0)), nullptr));
        cutIn_->getAnimation()->play("Default2");
    } else if (id == "Default3") {
        cutIn_->setVisible(false);
        // Frees the caster alone, so the hero performs the skill while the others still stand
        // paused.
        BHerosManager::getInstance()->resumeOurHeroByIndex(cutInHero_);
    }
}

void BattleUILayer::showSkillBarOver() {
    if (!cutIn_) return;
    const float W = VisibleRect::width();
    // Ends the timer that led here and anything else still running on the bar before its closing
    // movement.
    cutIn_->stopAllActions();
    cutIn_->getAnimation()->play("Default3");
    cutInMask_->runAction(engine::FadeOut::create(0.2f));
    // Moves relative to wherever the slow drift has brought a piece, and fades it out on the way.
    auto away = [](float dx) {
        return engine::EaseSineInOut::create(engine::Spawn::create(
            engine::FadeOut::create(0.3f), engine::MoveBy::create(0.3f, Vec2(dx, 0)), nullptr));
    };
    engine::Sprite* face = cutInFace_;
    // The drift has to stop first, or its movement would add to the one away. The face leaves to
    // the left, light and name to the right.
    face->stopAllActions();
    face->runAction(away(-W));
    cutInLight_->stopAllActions();
    cutInLight_->runAction(away(W));
    cutInName_->stopAllActions();
    cutInName_->runAction(away(W));
}

// The counterpart of showSkillBar. The cut-in's own end does not call it, so skill taps stay
// refused and the managers stay paused until it runs.
void BattleUILayer::endSkillPresentation() {
    skillPresentation_ = false;
    enableAllMenus(true);
    BArmySoldiersManager::getInstance()->resumeAll();
    BBossManager::getInstance()->resumeAll();
    BBuildingsManager::getInstance()->resumeAll();
    BDropsManager::getInstance()->resumeAll();
    BHerosManager::getInstance()->resumeAll();
    BSkillsManager::getInstance()->resumeAll();
    BSoldiersManager::getInstance()->resumeAll();
}

// ---- tutorial

void BattleUILayer::setBattleUiVisible(bool visible) {
    for (engine::Node* n :
         std::initializer_list<engine::Node*>{autoButton_, operateButton_, quitButton_, timePanel_})
        if (n) n->setVisible(visible);
}

void BattleUILayer::getButtonRect(int kind, engine::Rect& rect, std::vector<int>& offsets) {
    // Gives one rectangle around the whole row and each button's centre measured from its left
    // edge. Hidden buttons are counted too, as the list holds every slot.
    offsets.clear();
    const std::vector<Button*>* list = kind == POS_TYPE_LAYER_BATTLE_UI_SKILL     ? &skillButtons_
                                       : kind == POS_TYPE_LAYER_BATTLE_UI_SOLDIER ? &soldierButtons_
                                                                                  : nullptr;
    if (!list || list->empty()) {
        rect = engine::Rect();
        return;
    }
    for (Button* b : *list) {
        const engine::Rect r = TeachManager::getNodeWorldRect(b);
        offsets.push_back(static_cast<int>(r.origin.x + r.size.width / 2));
    }
    rect = TeachManager::getNodeWorldRect(list->front());
    const engine::Rect last = TeachManager::getNodeWorldRect(list->back());
    // Adds the distance between the first and last left edges to the first width. Three buttons
    // 100 wide at 20, 148 and 276 give 100 + 256 = 356 and offsets 50, 178 and 306. This relies on
    // equal widths and on the first button being the leftmost.
    rect.size.width += last.origin.x - rect.origin.x;
    for (int& o : offsets) o = static_cast<int>(o - rect.origin.x);
}
