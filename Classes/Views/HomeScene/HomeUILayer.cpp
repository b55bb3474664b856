/*
 * Builds the home screen's HUD in code and keeps its values current. create() runs init(), whose
 * build helpers make the widgets and store them in ui; the list of menus is gathered only once
 * they all exist. Afterwards values arrive two ways: update() polls the user, boss and activity
 * managers, while the finances manager pushes changes through a hook that onEnter() installs and
 * onExit() removes. onExit() also empties ui, so the refresh methods test a widget pointer before
 * they use it. Task text, reward slots and popups are drawn from the task manager's current task.
 */
#include "Views/HomeScene/HomeUILayer.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/HerosManager.h"
#include "Logic/Home/Managers/TaskManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Dialogs/ActivityFirstPayDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeUIHost.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Sprite.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/NotificationCenter.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {

// Stem of the sparkle's particle file (a particle description, not a sprite atlas).
constexpr const char* kAwardParticles = "GetAwardParticles";
constexpr const char* kPromptAni = "prompt";
constexpr const char* kMissionCompleteAni = "MissonComplete";
constexpr const char* kFightFont = "Battle_Number.fnt";
const Color3B kWhite(255, 255, 255);
const Color3B kDoneColour(146, 208, 80);
const Rect kBannerInsets(15, 5, 30, 50);
const Rect kPanelInsets(15, 15, 30, 30);
// Indexed by resource kind: 0 to 2 are the plates with bars, 3 is the rune plate.
// fillTaskRewards() reads task.reward in the same order, so reordering this array changes the
// reward icons along with the top row.
constexpr const char* kResourceIcons[4] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png",
                                           "icon/icon_018.png"};

// A function-local static is built on first use, so hooks can be set before a layer exists and
// without depending on the order of static initialisation.
HomeUILayer::ChatPanelHooks& chatHooks() {
    static HomeUILayer::ChatPanelHooks hooks;
    return hooks;
}
GAME_JOIN_RESET("HomeUILayer.chat", [] { chatHooks() = HomeUILayer::ChatPanelHooks(); });

Size visibleSize() {
    return Director::getInstance()->getVisibleSize();
}

// A plain image; an unknown frame leaves an empty sprite so the layout still holds together.
engine::Sprite* frameSprite(const char* frame) {
    if (engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame)) return s;
    gLogAlwaysf("FAILED @ [HomeUILayer] --- sprite frame {} is missing!", frame);
    return engine::Sprite::create();
}

// The stretchable counterpart of frameSprite(), with the same fallback: callers set size, anchor
// and position on the result without testing it.
Scale9Sprite* frame9(const char* frame, const Rect& insets) {
    if (Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName(frame, insets)) return s;
    gLogAlwaysf("FAILED @ [HomeUILayer] --- sprite frame {} is missing!", frame);
    return Scale9Sprite::create();
}

// The defaults serve items that get no place here: those inside a toggle, and the activity
// buttons, whose menus refreshActivityMenuButton() lays out later.
Button* button(const char* normal, const char* pressed, Ref* target, SEL_MenuHandler selector,
               const Vec2& position = Vec2(0, 0), const char* disabled = nullptr, int tag = -1) {
    return Button::createButtonWithFrameName(normal, pressed, disabled, target, selector, position, tag);
}

LabelTTF* ttf(const std::string& text, float size, const Color3B& colour = kWhite) {
    LabelTTF* l = LabelTTF::create(text, kDefaultFontName, size);
    l->setColor(colour);
    return l;
}

// The looping "prompt" animation in a holder node, so that it can be shown and hidden even when
// its animation files are not there.
Node* promptNode(const char* name, const Vec2& at) {
    Node* holder = Node::create();
    holder->setName(name);
    holder->setPosition(at);
    if (Armature* a = Armature::create(kPromptAni)) {
        a->getAnimation()->play("Default", -1, -1, 1);
        holder->addChild(a);
    }
    return holder;
}

// Puts the formatted time first and the language string directly after it, so any space between
// them has to be part of the string.
std::string withTime(double seconds, int textId) {
    return gTimeToStrEx(static_cast<float>(seconds)) + LanguageManager::getInstance()->getStrByID(textId);
}

// Whole percent, rounded down: 250 of 1000 gives 25 and 1 of 3 gives 33. The product is taken in
// 64 bits because an amount of 30,000,000 times 100 no longer fits an int. A maximum of zero or
// less yields 0 and avoids the division. Amounts above the maximum give more than 100.
int percentOf(int amount, int max) {
    if (max <= 0) return 0;
    return static_cast<int>(static_cast<long long>(amount) * 100 / max);
}

}  // namespace

// The hooks are shared by all HUD layers, not kept per instance. The create hook is read only in
// init(), so it has to be set before the layer is made; a later change does not add a panel to an
// existing one.
void HomeUILayer::setChatPanelHooks(ChatPanelHooks hooks) {
    chatHooks() = std::move(hooks);
}

// Returns a reference to the shared hook itself, so a later setChatPanelHooks() changes what it
// refers to. The function may be empty; test it before calling.
const std::function<void(Node*, bool)>& HomeUILayer::chatPanelMenuHook() {
    return chatHooks().setMenuTouchEnabled;
}

// Returns an autoreleased layer, or null when init() fails. The caller has to add it to a parent
// or retain it before the autorelease pool is drained.
HomeUILayer* HomeUILayer::create() {
    auto* layer = new HomeUILayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

HomeUILayer::~HomeUILayer() {
    // The scene drops its layers when it switches away, before it exits: the shared pointer at
    // the HUD must not outlive it (late replies and hooks read it).
    if (HomeScene::_pHomeUILayer == this) HomeScene::_pHomeUILayer = nullptr;
}

bool HomeUILayer::init() {
    if (!Layer::init(kHomeUILayerName)) return false;
    // Registered above the home map but never claims a touch: taps reach the menus or the map.
    setTouchPriority(-100);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    const Size vs = visibleSize();
    if (note) note->setPosition(Vec2(-300, 0));

    // The banner is 53 high and starts 51 below the top, so it overruns the screen by 2 at the top
    // and by 25 on either side, which keeps the frame's border out of sight.
    Scale9Sprite* banner = frame9("frame/frame_043.png", kBannerInsets);
    banner->setAnchorPoint(Vec2(0.5f, 0));
    banner->setPreferredSize(Size(vs.width + 50, 53));
    banner->setPosition(Vec2(vs.width / 2, vs.height - 51));
    addChild(banner);

    // Comes before the builders because buildActivityMenu() creates its looping prompts from this
    // animation.
    ResHelper::getInstance()->loadAniResByName(kPromptAni);
    buildTopRow();
    buildResources();
    buildTaskToggle();
    buildBattleMenu();
    buildActivityMenu();
    buildPlates();
    buildFirstPayButton();

    // The panel comes from outside and may have attached itself to the layer already; adding a
    // node that has a parent would be an error, so only a parentless one is added here.
    if (chatHooks().create) {
        ui.chatPanel = chatHooks().create(this);
        if (ui.chatPanel && !ui.chatPanel->getParent()) addChild(ui.chatPanel);
    }
    // Task popups get their own holder at z 100, which draws them over the rest of the HUD.
    ui.popupHolder = Node::create();
    ui.popupHolder->setName("popupHolder");
    addChild(ui.popupHolder, 100);

    // The seventeen menus in the order enableAllMenus switches them.
    auto menuOf = [](MenuItem* item) { return item ? dynamic_cast<Menu*>(item->getParent()) : nullptr; };
    // Menus are found through their items' parents, so this has to run after all build helpers.
    // Seven fixed menus, the seven activity menus and three more make the seventeen. An item that
    // is null or has no Menu as parent leaves a null entry, which keeps the positions of the
    // others unchanged.
    ui.allMenus = {menuOf(ui.vipButton),     menuOf(ui.shopButton), menuOf(ui.taskToggle),
                   menuOf(ui.battleButton),  menuOf(ui.raidButton), menuOf(ui.campaignButton),
                   menuOf(ui.activityToggle)};
    for (Menu* m : ui.activityMenus) ui.allMenus.push_back(m);
    ui.allMenus.push_back(menuOf(ui.addWorkerButton));
    ui.allMenus.push_back(menuOf(ui.rewardButton));
    ui.allMenus.push_back(menuOf(ui.firstPayButton));

    // Only a starting state: updateActivityTips() recomputes the sparkle's visibility on the next
    // update().
    if (ui.activitySparkle) ui.activitySparkle->setVisible(true);
    // Milliseconds, copied once; getProtectTime() then counts this copy down and does not read the
    // time again.
    protectRemaining = static_cast<double>(UserManager::getInstance()->getUserStateData().time);
    return true;
}

// Wraps one item in a menu of its own, so that each button can be switched separately. The menu
// sits at the parent's origin, which makes the item's position count in the parent's coordinates.
// A negative tag leaves the menu untagged.
Menu* HomeUILayer::addMenu(Node* parent, MenuItem* item, int z, int tag) {
    Menu* menu = Menu::create(item);
    menu->setPosition(Vec2(0, 0));
    if (tag >= 0) menu->setTag(tag);
    parent->addChild(menu, z);
    return menu;
}

// Name, VIP level, honour and fight value are read once here. Of these labels only the fight value
// has a refresh method in this file, refreshFightValue().
void HomeUILayer::buildTopRow() {
    const Size vs = visibleSize();
    const float top = vs.height - 26.5f;
    UserManager* user = UserManager::getInstance();

    engine::Sprite* namePlate = frameSprite("frame/frame_107.png");
    namePlate->setPosition(Vec2(90, top));
    addChild(namePlate);
    ui.nameLabel = ttf(user->getNickName(), 20);
    ui.nameLabel->setPosition(
        Vec2(namePlate->getContentSize().width / 2, namePlate->getContentSize().height / 2));
    namePlate->addChild(ui.nameLabel);

    ui.vipButton = button("button/button_normal_048.png", "button/button_press_048.png", this,
                          menu_fn(&HomeUILayer::onButton_vip), Vec2(231, top), "button/button_press_048.png");
    addMenu(this, ui.vipButton);
    const Size vip = ui.vipButton->getContentSize();
    // The number is a child of the button, so it moves with it; it starts at 60 percent of the
    // button's width, over the button's own picture.
    ui.vipLabel = ttf(fmt::format("{}", user->getVip()), 20);
    ui.vipLabel->setAnchorPoint(Vec2(0, 0.5f));
    ui.vipLabel->setPosition(Vec2(0.6f * vip.width, vip.height / 2));
    ui.vipButton->addChild(ui.vipLabel);

    engine::Sprite* honour = frameSprite("frame/frame_169.png");
    honour->setPosition(Vec2(332, top));
    addChild(honour);
    const Size hs = honour->getContentSize();
    engine::Sprite* honourIcon = frameSprite("icon/icon_022.png");
    honourIcon->setPosition(Vec2(15, hs.height / 2));
    honourIcon->setScale(0.8f);
    honour->addChild(honourIcon, 5);
    ui.honorLabel = ttf(fmt::format("{}", user->getHonor()), 20);
    ui.honorLabel->setAnchorPoint(Vec2(1, 0.5f));
    ui.honorLabel->setPosition(Vec2(0.9f * hs.width, 0.45f * hs.height));
    honour->addChild(ui.honorLabel);

    engine::Sprite* fight = frameSprite("frame/frame_168.png");
    fight->setPosition(Vec2(158, vs.height - 110));
    addChild(fight);
    ui.fightLabel = LabelBMFont::create(fmt::format("{}", user->getFightValue()), kFightFont);
    ui.fightLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    ui.fightLabel->setPosition(
        Vec2(0.55f * fight->getContentSize().width, 0.3f * fight->getContentSize().height));
    fight->addChild(ui.fightLabel);
}

void HomeUILayer::buildResources() {
    const Size vs = visibleSize();
    const float top = vs.height - 26.5f;
    FinancesManager* f = FinancesManager::getInstance();
    // Plates stand 140 apart, measured from the right edge; the rune plate at width - 102
    // continues the same spacing.
    const float xs[3] = {vs.width - 522, vs.width - 382, vs.width - 242};
    using Tip = void (HomeUILayer::*)(Ref*);
    const Tip tips[3] = {&HomeUILayer::onButton_goldInfo, &HomeUILayer::onButton_crystalInfo,
                         &HomeUILayer::onButton_magicCrystalInfo};
    // The plates use the project's global Sprite, since that one takes release events; the leading
    // :: is needed because the engine namespace is imported and has a Sprite as well.
    for (int kind = 0; kind < 3; ++kind) {
        ::Sprite* plate = ::Sprite::createSpriteWithFrameName("bar/bar_045.png");
        // A missing frame leaves a blank plate, so the bar and label still have a parent and
        // ui.resBar and ui.resLabel stay filled.
        if (!plate) plate = ::Sprite::create();
        plate->setPosition(Vec2(xs[kind], top));
        addChild(plate);
        const Size ps = plate->getContentSize();
        engine::Sprite* icon = frameSprite(kResourceIcons[kind]);
        icon->setPosition(Vec2(15, ps.height / 2));
        icon->setScale(0.8f);
        plate->addChild(icon, 5);
        ProgressTimer* bar = ProgressTimer::create(frameSprite("bar/bar_044.png"));
        bar->setType(ProgressTimerType::BAR);
        bar->setAnchorPoint(Vec2(0, 0.5f));
        // A midpoint on the left edge together with a change rate of (1, 0) makes the bar grow
        // from left to right only; its height stays full.
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setPosition(Vec2(0, ps.height / 2));
        bar->setPercentage(static_cast<float>(percentOf(f->getResouceNum(kind), f->getResouceMax(kind))));
        plate->addChild(bar);
        Label* amount = Label::createLabel(fmt::format("{}", f->getResouceNum(kind)), kWhite);
        amount->setAnchorPoint(Vec2(1, 0.5f));
        amount->setPosition(Vec2(0.9f * ps.width, 0.45f * ps.height));
        amount->setSwallowTouch(false);
        plate->addChild(amount, 10);
        const Tip tip = tips[kind];
        // addReleaseEvent takes a pointer to a Ref member, so the handler is cast. The cast is
        // valid only because the target passed with it is this HomeUILayer, the class that the
        // handler belongs to.
        plate->addReleaseEvent(this, static_cast<void (Ref::*)(Ref*)>(tip));
        amount->addReleaseEvent(this, static_cast<void (Ref::*)(Ref*)>(tip));
        ui.resPlate[kind] = plate;
        ui.resBar[kind] = bar;
        ui.resLabel[kind] = amount;
    }

    engine::Sprite* runePlate = frameSprite("bar/bar_045.png");
    runePlate->setPosition(Vec2(vs.width - 102, top));
    addChild(runePlate);
    const Size rs = runePlate->getContentSize();
    engine::Sprite* runeIcon = frameSprite(kResourceIcons[3]);
    runeIcon->setPosition(Vec2(15, rs.height / 2));
    runeIcon->setScale(0.8f);
    runePlate->addChild(runeIcon);
    ui.runeLabel = Label::createLabel(fmt::format("{}", f->getResouceNum(eFinancesRune)), kWhite);
    ui.runeLabel->setAnchorPoint(Vec2(1, 0.5f));
    ui.runeLabel->setPosition(Vec2(0.9f * rs.width, 0.45f * rs.height));
    runePlate->addChild(ui.runeLabel);
    ui.shopButton = button("button/button_normal_051.png", "button/button_press_051.png", this,
                           menu_fn(&HomeUILayer::onButton_shop), Vec2(148, 16));
    addMenu(runePlate, ui.shopButton);
}

// Sends a particle trail around the target without end. The path holds offsets from start, not
// positions, and has to finish at (0, 0): the spline is relative, so any remainder would be added
// on every lap and the trail would drift away. The node comes back hidden and the caller keeps the
// pointer to show it.
Node* HomeUILayer::addSparkle(Node* target, const std::vector<Vec2>& path, const Vec2& start) {
    ParticleSystem* particles = ParticleSystem::create(std::string(kAwardParticles) + ".plist");
    // Without the particle file a plain system of 50 particles stands in, so callers get a node in
    // either case.
    if (!particles) particles = ParticleSystem::createWithTotalParticles(50);
    ParticleBatchNode* batch = ParticleBatchNode::createWithTexture(particles->getTexture(), 500);
    batch->addChild(particles, 0, -1);
    batch->setVisible(false);
    batch->setPosition(start);
    batch->runAction(RepeatForever::create(CardinalSplineBy::create(3.0f, PointArray::create(path), 1.0f)));
    target->addChild(batch, 10);
    return batch;
}

// Builds the task button, its sparkle and the panel that belongs to it. The order matters: the
// toggle needs its position before init_target() derives the panel's place from it, and the panel
// has to exist before the guide check hides it.
void HomeUILayer::buildTaskToggle() {
    const Size vs = visibleSize();
    // The two faces have no target of their own; the toggle that holds them reports the tap to
    // onButton_target().
    MenuItem* first = button("button/button_normal_037.png", "button/button_press_037.png", nullptr, nullptr);
    MenuItem* second =
        button("button/button_normal_063.png", "button/button_press_063.png", nullptr, nullptr);
    ui.taskToggle =
        MenuItemToggle::createWithTarget(this, menu_fn(&HomeUILayer::onButton_target), first, second);
    ui.taskToggle->setPosition(Vec2(vs.width - 20, vs.height - 135));
    addMenu(this, ui.taskToggle, 10);
    const Size ts = ui.taskToggle->getContentSize();
    // The lap starts a quarter of the way into the button and spans half its size plus 4. For a
    // button 80 wide, x runs from 20 to 64 and back.
    ui.taskSparkle =
        addSparkle(ui.taskToggle,
                   {Vec2(0, 0), Vec2(ts.width / 2 + 4, 0), Vec2(ts.width / 2 + 4, ts.height / 2 + 4),
                    Vec2(0, ts.height / 2 + 4), Vec2(0, 0)},
                   Vec2(ts.width / 4, ts.height / 4));
    ui.taskSparkle->setName("taskSparkle");
    init_target(ui.taskToggle);
    // Early in the guide the task button and its panel stay hidden: step 7 still hides them, step
    // 8 leaves them visible.
    if (UserManager::getInstance()->getGuideStep() <= 7) {
        ui.taskToggle->setVisible(false);
        ui.taskPanel->setVisible(false);
    }
}

// Builds the task panel once; with a panel present, or without a toggle, it returns at once. The
// text and amounts stay empty until updateContentFontColor() fills them.
void HomeUILayer::init_target(MenuItemToggle* toggle) {
    if (ui.taskPanel || !toggle) return;
    LanguageManager* texts = LanguageManager::getInstance();
    Scale9Sprite* panel = frame9("frame/frame_043.png", kPanelInsets);
    panel->setName("taskPanel");
    panel->setPreferredSize(Size(311, 153));
    panel->setAnchorPoint(Vec2(1, 1));
    // The panel hangs from its top right corner, 15 right of and above the toggle's position. With
    // the toggle at (width - 20, height - 135) that corner lies at (width - 5, height - 120).
    panel->setPosition(Vec2(toggle->getPositionX() + 15, toggle->getPositionY() + 15));
    // Scale 0 keeps the panel collapsed into its top right corner, though it counts as visible.
    panel->setScale(0);
    addChild(panel, 1);
    const Size s = panel->getContentSize();
    auto place = [&](const char* frame, const Vec2& at, int z) {
        engine::Sprite* sprite = frameSprite(frame);
        sprite->setPosition(at);
        panel->addChild(sprite, z);
    };
    place("bar/bar_028.png", Vec2(s.width / 2, s.height + 5), 10);
    place("bar/bar_029.png", Vec2(s.width / 2, 0), 10);
    place("bar/bar_031.png", Vec2(s.width / 2, s.height - 40), 0);
    place("bar/bar_031.png", Vec2(s.width / 2, s.height - 150), 0);
    engine::Sprite* title = frameSprite("frame/frame_108.png");
    title->setPosition(Vec2(s.width / 2, s.height));
    panel->addChild(title, 11);
    LabelTTF* titleText = ttf(texts->getStrByID(658), 22);
    titleText->setPosition(Vec2(title->getContentSize().width / 2, title->getContentSize().height / 2));
    title->addChild(titleText);

    ui.taskText = ttf("", 18);
    ui.taskText->setAnchorPoint(Vec2(0, 0.5f));
    ui.taskText->setPosition(Vec2(0.033f * s.width, s.height - 74));
    panel->addChild(ui.taskText);
    // Two reward slots side by side. With the panel 311 wide, the icons are centred at about 24
    // and 149, and the amounts start at about 45 and 170.
    const float iconX[2] = {0.1f * s.width - 7, 0.5f * s.width - 7};
    const float labelX[2] = {0.2f * s.width - 17, 0.6f * s.width - 17};
    for (int slot = 0; slot < 2; ++slot) {
        engine::Sprite* icon = frameSprite(kResourceIcons[slot]);
        icon->setScale(0.7f);
        icon->setPosition(Vec2(iconX[slot], s.height - 100));
        panel->addChild(icon);
        LabelTTF* label = ttf("", 18);
        label->setAnchorPoint(Vec2(0, 0.5f));
        label->setPosition(Vec2(labelX[slot], s.height - 100));
        panel->addChild(label);
        ui.rewardIcon[slot] = icon;
        ui.rewardLabel[slot] = label;
    }
    ui.taskProgress = ttf("", 18);
    ui.taskProgress->setAnchorPoint(Vec2(1, 0));
    ui.taskProgress->setPosition(Vec2(0.93f * s.width, s.height - 74));
    panel->addChild(ui.taskProgress);
    // Stays hidden until setGetAwardTip(true) shows it, so there is nothing to claim with until a
    // task is reported done.
    ui.rewardButton = button("button/button_normal_002.png", "button/button_press_002.png", this,
                             menu_fn(&HomeUILayer::OnGetAwardButton), Vec2(0.8f * s.width, s.height - 130),
                             "button/button_disable_002.png");
    ui.rewardButton->setText(texts->getStrByID(660).c_str(), 20, kWhite);
    ui.rewardButton->setVisible(false);
    addMenu(panel, ui.rewardButton);
    // The panel itself does not use this animation; showTaskInfoOnHome() plays it above its popup
    // and relies on it being loaded here.
    ResHelper::getInstance()->loadAniResByName(kMissionCompleteAni);
    ui.taskPanel = panel;
}

// All three buttons share one centre. The raid and campaign buttons lie at z -1 behind the battle
// button and start disabled, so at first only the battle button can be seen and pressed.
void HomeUILayer::buildBattleMenu() {
    const Size vs = visibleSize();
    const Vec2 centre(vs.width - 65, 65);
    ui.battleButton = button("button/button_normal_014.png", "button/button_press_014.png", this,
                             menu_fn(&HomeUILayer::onButton_PK), centre);
    ui.battleButton->setName("HudBattleButton");
    addMenu(this, ui.battleButton);
    // The tag goes on both the button and its menu, so either can be looked up by the same number.
    ui.raidButton = button("button/button_normal_050.png", "button/button_press_050.png", this,
                           menu_fn(&HomeUILayer::onButton_PK_PVP), centre, nullptr, kRaidTag);
    ui.raidButton->setName("HudRaidButton");
    ui.raidButton->setEnabled(false);
    addMenu(this, ui.raidButton, -1, kRaidTag);
    ui.campaignButton = button("button/button_normal_015.png", "button/button_press_015.png", this,
                               menu_fn(&HomeUILayer::onButton_PK_PVE), centre, nullptr, kCampaignTag);
    ui.campaignButton->setName("HudCampaignButton");
    ui.campaignButton->setEnabled(false);
    addMenu(this, ui.campaignButton, -1, kCampaignTag);
}

// Builds the toggle at the left edge and hangs the seven activity buttons on it as children, so
// moving the toggle moves the whole row.
void HomeUILayer::buildActivityMenu() {
    const char* toggleFrame = "button/button_normal_040.png";
    MenuItem* closed = button(toggleFrame, "button/button_press_040.png", nullptr, nullptr);
    Button* open = button(toggleFrame, "button/button_press_040.png", nullptr, nullptr);
    // The open face is the same picture turned by 180 degrees, so no second frame is needed.
    open->setRotation(180);
    ui.activityToggle =
        MenuItemToggle::createWithTarget(this, menu_fn(&HomeUILayer::onButton_activity), closed, open);
    ui.activityToggle->setName("HudActivityToggle");
    // Half the frame's width as x puts the toggle's left edge at the screen's edge. The row lies
    // at negative x inside the toggle, so at this position it is off the screen.
    ui.activityToggle->setPosition(Vec2(frameSprite(toggleFrame)->getContentSize().width / 2, 63));
    ui.activityToggle->setName("HudActivityToggle");
    addMenu(this, ui.activityToggle, 5);
    const Size ts = ui.activityToggle->getContentSize();

    struct Entry {
        const char* normal;
        const char* pressed;
        void (HomeUILayer::*handler)(Ref*);
    };
    // The order decides the place in the row, the case number in the switch below and the index in
    // ui.activityMenus. Moving an entry means moving its case too.
    const Entry entries[7] = {
        {"button/button_normal_069.png", "button/button_press_069.png", &HomeUILayer::onActivityButton},
        {"button/button_normal_068.png", "button/button_press_068.png", &HomeUILayer::onButtonOnline},
        {"button/button_normal_071.png", "button/button_press_071.png", &HomeUILayer::onButtonSign},
        {"button/button_normal_070.png", "button/button_press_070.png", &HomeUILayer::onButtonWorldBoss},
        {"button/button_normal_065.png", "button/button_press_065.png", &HomeUILayer::onButtonCode},
        {"button/button_normal_082.png", "button/button_press_082.png",
         &HomeUILayer::onbattleResultPushDownButton},
        {"button/button_normal_081.png", "button/button_press_081.png", &HomeUILayer::onRankButton},
    };
    // Adds a hidden time plate just below a button. The label is handed back through the
    // reference, so the caller's ui member is set even though the function returns the plate.
    auto timerPlate = [](Button* b, const char* name, LabelTTF*& label) {
        engine::Sprite* plate = frameSprite("frame/frame_141.png");
        plate->setName(name);
        plate->setPosition(Vec2(b->getContentSize().width / 2, -10));
        plate->setVisible(false);
        label = LabelTTF::create("", kDefaultFontName, 15, Size(300, 20), TextHAlignment::CENTER);
        label->setPosition(Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
        plate->addChild(label);
        b->addChild(plate, 5);
        return plate;
    };
    for (int i = 0; i < 7; ++i) {
        Button* b = button(entries[i].normal, entries[i].pressed, this, menu_fn(entries[i].handler));
        const Vec2 centre(b->getContentSize().width / 2, b->getContentSize().height / 2);
        switch (i) {
            case 0:
                b->setName("HudActivityButton");
                ui.activityPrompt = promptNode("activityPrompt", centre);
                b->addChild(ui.activityPrompt, 6);
                break;
            case 1:
                ui.onlinePlate = timerPlate(b, "onlinePlate", ui.onlineLabel);
                ui.onlinePrompt = promptNode("onlinePrompt", centre);
                b->addChild(ui.onlinePrompt, 6);
                break;
            case 2:
                b->setName("HudSignInButton");
                ui.signPrompt = promptNode("signPrompt", centre);
                b->addChild(ui.signPrompt, 6);
                break;
            case 3:
                b->setName("HudWorldBossButton");
                ui.bossPlate = timerPlate(b, "bossPlate", ui.bossLabel);
                ui.bossPrompt = promptNode("bossPrompt", centre);
                b->addChild(ui.bossPrompt, 6);
                break;
            case 4:
                b->setName("HudCodeButton");
                ui.codeButton = b;
                break;
            // The braces give marker its own scope; without them the later case labels would jump
            // over its initialisation, which C++ does not allow.
            case 5: {
                b->setName("HudReportButton");
                // Anchored by its top right corner to that of the button. It starts hidden and
                // carries kReportMarkerTag, so it can be reached through the button as well as
                // through ui.reportMarker.
                engine::Sprite* marker = frameSprite("icon/icon_047.png");
                marker->setAnchorPoint(Vec2(1, 1));
                marker->setPosition(Vec2(b->getContentSize().width, b->getContentSize().height));
                marker->setVisible(false);
                b->addChild(marker, 7, kReportMarkerTag);
                ui.reportMarker = marker;
                break;
            }
            case 6:
                b->setName("HudRankButton");
                break;
            default:
                break;
        }
        ui.activityMenus.push_back(addMenu(ui.activityToggle, b));
    }
    // Needs the complete list, because each place is counted from the number of menus.
    refreshActivityMenuButton();
    ui.activitySparkle =
        addSparkle(ui.activityToggle,
                   {Vec2(0, 0), Vec2(ts.width / 2 + 18, 0), Vec2(ts.width / 2 + 18, ts.height / 2 + 5),
                    Vec2(0, ts.height / 2 + 5), Vec2(0, 0)},
                   Vec2(ts.width / 4 - 10, ts.height / 4 - 2));
    ui.activitySparkle->setName("activitySparkle");
}

void HomeUILayer::buildFirstPayButton() {
    // Apart from the activity buttons, whose order the layout and the tutorial count; hidden
    // until the first-purchase info says the offer is open.
    loadActivityFrames();
    const Size vs = visibleSize();
    ui.firstPayButton = button("button/button_normal_089.png", "button/button_press_089.png", this,
                               menu_fn(&HomeUILayer::onFirstPayButton), Vec2(60, vs.height - 210));
    ui.firstPayButton->setName("HudFirstPayButton");
    ui.firstPayButton->setVisible(false);
    addMenu(this, ui.firstPayButton, 5);
}

void HomeUILayer::showFirstPayButton() {
    if (ui.firstPayButton) ui.firstPayButton->setVisible(true);
}

void HomeUILayer::hideFirstPayButton() {
    if (ui.firstPayButton) ui.firstPayButton->setVisible(false);
}

// Lays the row out to the left of the toggle and replaces its backing. It can be called again
// after the list changes: positions are recomputed from the current count and the old backing is
// removed first, so backings do not pile up.
void HomeUILayer::refreshActivityMenuButton() {
    if (!ui.activityToggle) return;
    const float w = frameSprite("button/button_normal_067.png")->getContentSize().width;
    // With seven menus the first is centred at -6.5 widths and the last at -0.5, so the row ends
    // exactly at the toggle's origin. The width comes from one fixed frame, which keeps the
    // spacing even when the buttons' own pictures differ in size.
    const auto n = static_cast<float>(ui.activityMenus.size());
    for (std::size_t i = 0; i < ui.activityMenus.size(); ++i)
        ui.activityMenus[i]->setPosition(Vec2(-(n - static_cast<float>(i) - 0.5f) * w, w / 2));
    if (ui.activityBacking) ui.activityBacking->removeFromParentAndCleanup(true);
    // Anchored by its bottom right corner at the toggle's origin, so it grows to the left: seven
    // menus give 7 * 80 + 40 = 600. At z -10 it stays behind the buttons.
    Scale9Sprite* backing = frame9("frame/frame_043.png", kPanelInsets);
    backing->setAnchorPoint(Vec2(1, 0));
    backing->setPreferredSize(Size(n * 80 + 40, 80));
    backing->setPosition(Vec2(0, 0));
    ui.activityToggle->addChild(backing, -10);
    ui.activityBacking = backing;
}

// Builds the scrolling notice strip, the worker count and the protection timer. The notice starts
// hidden and is shown by reSetNoticeLabel(); the timer's visibility is decided in update().
void HomeUILayer::buildPlates() {
    const Size vs = visibleSize();
    Scale9Sprite* notice = frame9("frame/frame_043.png", kBannerInsets);
    notice->setName("noticePlate");
    notice->setAnchorPoint(Vec2(0.5f, 0));
    notice->setPreferredSize(Size(vs.width + 50, 30));
    notice->setPosition(Vec2(vs.width / 2, vs.height - 175));
    notice->setVisible(false);
    addChild(notice, 100);
    // The label takes the strip's full size, since updateMarquee() scrolls by moving the label's
    // texture window and leaves the node where it is.
    ui.noticeLabel =
        LabelTTF::create("", kDefaultFontName, 20, notice->getContentSize(), TextHAlignment::LEFT);
    ui.noticeLabel->setColor(Color3B(255, 0, 0));
    ui.noticeLabel->setAnchorPoint(Vec2(0, 0));
    ui.noticeLabel->setPosition(Vec2(0, -5));
    notice->addChild(ui.noticeLabel);
    ui.noticePlate = notice;

    FinancesManager* f = FinancesManager::getInstance();
    engine::Sprite* workers = frameSprite("frame/frame_048.png");
    workers->setPosition(Vec2(vs.width - 101, vs.height - 79.5f));
    addChild(workers);
    const Size ws = workers->getContentSize();
    engine::Sprite* workerIcon = frameSprite("icon/icon_048.png");
    workerIcon->setPosition(Vec2(0.1f * ws.width, ws.height / 2));
    workers->addChild(workerIcon);
    // Shown as current count and maximum, for example 2/3; UpdateResValueByType() writes the same
    // format.
    ui.workersLabel =
        ttf(fmt::format("{}/{}", f->getResouceNum(eFinancesWorker), f->getResouceMax(eFinancesWorker)), 20);
    ui.workersLabel->setPosition(Vec2(ws.width / 2, ws.height / 2));
    workers->addChild(ui.workersLabel);
    ui.addWorkerButton =
        button("button/button_normal_051.png", "button/button_press_051.png", this,
               menu_fn(&HomeUILayer::onButtonAddWorker), Vec2(1.1f * ws.width + 3, ws.height / 2));
    addMenu(workers, ui.addWorkerButton);

    engine::Sprite* protect = frameSprite("frame/frame_048.png");
    protect->setName("protectPlate");
    protect->setPosition(Vec2(vs.width - 270, vs.height - 79.5f));
    addChild(protect);
    const Size prs = protect->getContentSize();
    engine::Sprite* shield = frameSprite("icon/icon_015.png");
    shield->setPosition(Vec2(0.1f * prs.width, prs.height / 2));
    protect->addChild(shield);
    ui.protectLabel = ttf("", 20);
    ui.protectLabel->setPosition(Vec2(0.6f * prs.width, prs.height / 2));
    protect->addChild(ui.protectLabel);
    ui.protectPlate = protect;
}

// ---------------------------------------------------------------------------------------------
// Live values

Label* HomeUILayer::getResLabel(int kind) const {
    // Valid only for kinds 0 to 2; the rune label is kept apart, so asking for it here gives null,
    // like any other kind.
    return kind >= 0 && kind < 3 ? ui.resLabel[kind] : nullptr;
}

ProgressTimer* HomeUILayer::getResBar(int kind) const {
    return kind >= 0 && kind < 3 ? ui.resBar[kind] : nullptr;
}

// Redraws the number and bar from the finances manager's current values, so repeated calls do no
// harm. The string argument is ignored, and kinds without a bar return untouched.
void HomeUILayer::initResByType(FinancesType type, const std::string&) {
    const int kind = static_cast<int>(type);
    if (kind < 0 || kind > 2 || !ui.resLabel[kind]) return;
    FinancesManager* f = FinancesManager::getInstance();
    const int amount = f->getResouceNum(kind);
    ui.resLabel[kind]->setStringWithNum(amount, "");
    ui.resBar[kind]->setPercentage(static_cast<float>(percentOf(amount, f->getResouceMax(kind))));
}

// Entry point for the finances hook. Most kinds ignore change and read the new total from the
// manager; stamina is the exception.
void HomeUILayer::UpdateResValueByType(FinancesType type, int change) {
    FinancesManager* f = FinancesManager::getInstance();
    switch (type) {
        case eFinancesGold:
        case eFinancesCrystal:
        case eFinancesMagicCrystal:
            initResByType(type);
            break;
        case eFinancesRune:
            if (ui.runeLabel) ui.runeLabel->setStringWithNum(f->getResouceNum(eFinancesRune), "");
            break;
        case eFinancesPower: {
            // The finances report stamina as the amount added.
            UserManager* user = UserManager::getInstance();
            // The change is added to the stored value, so this case must run exactly once per
            // change: with 40 stamina and a change of 5, a second call would give 50 in place of
            // 45.
            user->setCurPower(user->getCurPower() + change);
            // The stamina bar belongs to the campaign map, so the redraw goes through the host,
            // which is null under a scene that is not one.
            if (HomeUIHost* h = host()) h->refreshPowerBar();
            break;
        }
        case eFinancesWorker:
            if (ui.workersLabel)
                ui.workersLabel->setString(fmt::format("{}/{}", f->getResouceNum(eFinancesWorker),
                                                       f->getResouceMax(eFinancesWorker)));
            break;
        default:
            break;
    }
}

void HomeUILayer::refreshFightValue(int value) {
    if (ui.fightLabel) ui.fightLabel->setString(fmt::format("{}", value));
}

// Shows a notice for the given number of seconds and restarts the scroll. A null text is shown as
// an empty one.
void HomeUILayer::reSetNoticeLabel(const char* text, float seconds) {
    if (!ui.noticePlate) return;
    // Starts the window one screen width before the text, so the text enters from the right edge.
    marqueeOffset = -visibleSize().width;
    ui.noticePlate->setVisible(true);
    ui.noticeLabel->setString(text ? text : "");
    // Cancels the hide still pending from an earlier notice. Without this, a notice set 8 seconds
    // into a 10 second one would vanish after 2 seconds.
    ui.noticePlate->stopAllActions();
    ui.noticePlate->runAction(
        Sequence::create(DelayTime::create(seconds), CallFunc::create([this] { setVisible_NoticeImg(); })));
}

void HomeUILayer::setVisible_NoticeImg() {
    if (ui.noticePlate) ui.noticePlate->setVisible(false);
}

// Holds only until the next update(), where updateActivityTips() sets the sparkle again from the
// managers' state.
void HomeUILayer::setActivityAnimateIsVisable(bool visible) {
    if (ui.activitySparkle) ui.activitySparkle->setVisible(visible);
}

// Switches the label, not the plate behind it. The prompt is set again by updateOnlineReward()
// once online reward data is there.
void HomeUILayer::refreshOnlineReward(bool visible) {
    if (ui.onlineLabel) ui.onlineLabel->setVisible(visible);
    if (ui.onlinePrompt) ui.onlinePrompt->setVisible(visible);
}

void HomeUILayer::updateTaskProcess() {
    if (!ui.taskProgress) return;
    TaskManager* tasks = TaskManager::getInstance();
    ui.taskProgress->setString(fmt::format("{}/{}", tasks->getShownProgress(), tasks->getCurTask().target));
}

// Fills one slot and makes it visible again, since an earlier task may have hidden it. A missing
// frame is only logged; the slot still shows its count.
void HomeUILayer::fillRewardSlot(Node* icon, LabelTTF* label, const std::string& frame, int count,
                                 float scale) {
    if (auto* sprite = dynamic_cast<engine::Sprite*>(icon)) {
        if (!sprite->setSpriteFrame(frame))
            gLogAlwaysf("FAILED @ [HomeUILayer] --- sprite frame {} is missing!", frame);
        sprite->setScale(scale);
        sprite->setVisible(true);
    }
    label->setString(fmt::format("X{}", count));
    label->setVisible(true);
}

// Packs the current task's rewards into two slots from the left, skipping kinds with an amount of
// 0. Rewards of {0, 500, 0, 20} put X500 with the second icon in slot 0 and X20 with the rune icon
// in slot 1. A third reward is not shown.
void HomeUILayer::fillTaskRewards(Node* icons[2], LabelTTF* labels[2], float soulScale) {
    const TaskInfo& task = TaskManager::getInstance()->getCurTask();
    int filled = 0;
    for (std::size_t kind = 0; kind < 4 && kind < task.reward.size() && filled < 2; ++kind) {
        if (task.reward[kind] == 0) continue;
        fillRewardSlot(icons[filled], labels[filled], kResourceIcons[kind], task.reward[kind], 0.7f);
        ++filled;
    }
    // Hero souls come last, so they show only when the resources left a slot free. A negative
    // heroSoul means there is no hero to show. Their picture needs its own scale, which differs
    // between the panel and the popup.
    if (filled < 2 && task.heroSoul >= 0 && task.soulCount != 0) {
        fillRewardSlot(icons[filled], labels[filled],
                       HerosManager::getInstance()->getResFrameName(4, task.heroSoul), task.soulCount,
                       soulScale);
        ++filled;
    }
    // With a single reward the second slot is hidden, so it does not keep showing the previous
    // task's reward.
    if (filled < 2) {
        icons[1]->setVisible(false);
        labels[1]->setVisible(false);
    }
}

// Despite the name it redraws the whole task panel: colour, description, rewards and progress. It
// tests only ui.taskText, because init_target() creates all these widgets together.
void HomeUILayer::updateContentFontColor(bool done) {
    if (!ui.taskText) return;
    const Color3B colour = done ? kDoneColour : kWhite;
    for (LabelTTF* l : {ui.taskText, ui.rewardLabel[0], ui.rewardLabel[1], ui.taskProgress})
        l->setColor(colour);
    ui.taskText->setString(TaskManager::getInstance()->getCurTask().dec);
    // A hero soul leaves its icon at 0.39, so both go back to the resource scale before the slots
    // are filled.
    ui.rewardIcon[0]->setScale(0.7f);
    ui.rewardIcon[1]->setScale(0.7f);
    fillTaskRewards(ui.rewardIcon, ui.rewardLabel, 0.39f);
    updateTaskProcess();
}

// One flag drives the claim button, the sparkle and the done colour, so they cannot disagree.
// Calling it also refreshes the panel's text and rewards from the current task.
void HomeUILayer::setGetAwardTip(bool tip) {
    if (ui.rewardButton) ui.rewardButton->setVisible(tip);
    if (ui.taskSparkle) ui.taskSparkle->setVisible(tip);
    updateContentFontColor(tip);
}

// Shows the current task's rewards in a popup that rises from below the screen and removes itself.
// The contents are read now, not when the popup appears, so a later change of task does not alter
// one that is still waiting.
void HomeUILayer::showTaskInfoOnHome() {
    if (!ui.popupHolder) return;
    const Size vs = visibleSize();
    Scale9Sprite* popup = frame9("frame/frame_042.png", Rect::ZERO);
    popup->setPreferredSize(Size(295, 100));
    popup->setAnchorPoint(Vec2(0.5f, 0.5f));
    popup->setPosition(Vec2(vs.width / 2, -80));
    // Starts transparent so that FadeIn has something to do and the popup cannot be seen while it
    // waits.
    popup->setOpacity(0);
    ui.popupHolder->addChild(popup);
    const Size s = popup->getContentSize();
    LabelTTF* title = ttf(LanguageManager::getInstance()->getStrByID(1025), 20);
    title->setAnchorPoint(Vec2(0, 0.5f));
    title->setPosition(Vec2(20, 70));
    popup->addChild(title);
    Node* icons[2];
    LabelTTF* labels[2];
    const float iconX[2] = {0.1f * s.width + 20, 0.5f * s.width + 20};
    const float labelX[2] = {0.3f * s.width, 0.7f * s.width};
    // Overwritten by fillTaskRewards() for the slots it fills.
    const char* placeholder[2] = {"1000", "2000"};
    for (int slot = 0; slot < 2; ++slot) {
        engine::Sprite* icon = frameSprite(kResourceIcons[slot]);
        icon->setPosition(Vec2(iconX[slot], 30));
        popup->addChild(icon);
        LabelTTF* label = ttf(placeholder[slot], 20);
        label->setPosition(Vec2(labelX[slot], 30));
        popup->addChild(label);
        icons[slot] = icon;
        labels[slot] = label;
    }
    fillTaskRewards(icons, labels, 0.56f);

    // Each popup waits one spacing for every popup not yet finished: the first starts at once, a
    // second one called right after it waits kPopupSpacing, a third waits twice that.
    const float wait = static_cast<float>(popupCount) * kPopupSpacing;
    ++popupCount;
    // Used on the way in and on the way out: y goes from -80 to 150, stays there for 3 seconds,
    // then goes on to 380 while the popup fades. It is a function because each use in the sequence
    // needs an action object of its own.
    auto rise = [] { return EaseSineOut::create(MoveBy::create(0.5f, Vec2(0, 230))); };
    popup->runAction(Sequence::create(
        DelayTime::create(wait), Spawn::create(FadeIn::create(0.5f), rise()), CallFuncN::create([](Node* n) {
            if (Armature* a = Armature::create(kMissionCompleteAni)) {
                a->setPosition(Vec2(n->getContentSize().width / 2, n->getContentSize().height + 20));
                n->addChild(a, 40);
                a->getAnimation()->play("Default");
            }
        }),
        DelayTime::create(3.0f), Spawn::create(FadeOut::create(0.5f), rise()),
        CallFuncN::create([this](Node* n) {
            // Counted down at the end of the animation, so a popup on screen still delays new
            // ones. Removing the node is the last step, as nothing after it may use the popup.
            --popupCount;
            n->removeFromParentAndCleanup(true);
        })));
}

// Counts the protection down by the frame time. With 65,000 ms left, a frame of 0.016 s leaves
// 64,984, and the label is given 64 whole seconds.
void HomeUILayer::getProtectTime(float dt) {
    protectRemaining -= static_cast<double>(dt) * 1000.0;
    if (protectRemaining <= static_cast<double>(kProtectionEndMs)) {
        protectRemaining = 0;
        // Writing status 0 back ends the countdown for the whole client: the next update() sees it
        // and no longer calls this method.
        Json::Value state(Json::objectValue);
        state["status"] = 0;
        state["time"] = Json::Int64(0);
        UserManager::getInstance()->setUserStateData(state);
        if (ui.protectPlate) ui.protectPlate->setVisible(false);
        return;
    }
    if (ui.protectPlate) ui.protectPlate->setVisible(true);
    if (ui.protectLabel)
        ui.protectLabel->setString(
            gTimeToStrEx(static_cast<float>(static_cast<long long>(protectRemaining / 1000))));
}

// Moves the window over the text by 1.2 per call, whatever the frame time, so the scroll speed
// follows the frame rate. On a screen 960 wide, the text's left end reaches the strip's left edge
// after 800 calls.
void HomeUILayer::updateMarquee() {
    if (!ui.noticePlate) return;
    marqueeOffset += 1.2f;
    const Size plate = ui.noticePlate->getContentSize();
    ui.noticeLabel->setTextureRect(Rect(marqueeOffset, 0, plate.width * 1.5f, plate.height));
}

// A boss still to come shows a countdown to its start; one already running shows the prompt and
// the time left. Testing the plate is enough, since buildActivityMenu() makes the plate, label and
// prompt together.
void HomeUILayer::updateWorldBoss() {
    if (!ui.bossPlate) return;
    WorldBoss* boss = WorldBossManager::getInstance()->getShowTimeBoss();
    if (!boss) {
        ui.bossPlate->setVisible(false);
        ui.bossPrompt->setVisible(false);
        return;
    }
    ui.bossPlate->setVisible(true);
    if (boss->timeToStart > 0) {
        ui.bossPrompt->setVisible(false);
        ui.bossLabel->setString(withTime(boss->timeToStart, 1012));
    } else {
        ui.bossPrompt->setVisible(true);
        ui.bossLabel->setString(withTime(boss->timeLeft, 1011));
    }
}

// Shows either the countdown or the prompt, never both. The time is in milliseconds; a negative
// value means the reward can be claimed, while exactly 0 still counts as waiting.
void HomeUILayer::updateOnlineReward() {
    if (!ui.onlinePlate) return;
    ActivityManager* activities = ActivityManager::getInstance();
    OnlineRewardResult* online = activities->getOnlineRewardDetail();
    // Without data or reward steps there is nothing to count, so the plate and prompt stay as they
    // were.
    if (!online || online->steps.empty()) return;
    const float remaining = activities->getOnlineRewardTime();
    if (remaining >= 0) {
        ui.onlinePlate->setVisible(true);
        ui.onlinePrompt->setVisible(false);
        ui.onlineLabel->setString(gTimeToStrEx(remaining / 1000.0f));
    } else {
        ui.onlinePrompt->setVisible(true);
        ui.onlinePlate->setVisible(false);
    }
}

// Sets the activity and sign-in prompts, then lights the toggle's sparkle if anything in the row
// wants attention, so that it can be noticed with the row closed.
void HomeUILayer::updateActivityTips() {
    if (!ui.activityPrompt) return;
    ActivityManager* activities = ActivityManager::getInstance();
    ui.activityPrompt->setVisible(activities->isHaveTip());
    SignInDetail* sign = activities->getSignInDetail();
    ui.signPrompt->setVisible(sign && !sign->signedToday);

    // The boss and online reward states are worked out again from the managers, with the same
    // limits as in updateWorldBoss() and updateOnlineReward(), so the result does not depend on
    // which of them ran first.
    WorldBoss* boss = WorldBossManager::getInstance()->getShowTimeBoss();
    const bool bossRunning = boss && boss->timeToStart <= 0;
    OnlineRewardResult* online = activities->getOnlineRewardDetail();
    const bool onlineDue = online && !online->steps.empty() && activities->getOnlineRewardTime() < 0;
    FirstPayInfo* firstPay = activities->getFistyPayInfo();
    // The activity and sign-in prompts were set just above, so their visibility serves as the
    // result of those two checks and must be read after them.
    const bool attention = bossRunning || onlineDue || ui.activityPrompt->isVisible() ||
                           ui.signPrompt->isVisible() || (firstPay && firstPay->status == 1);
    ui.activitySparkle->setVisible(attention);
}

// Polls the managers, so changes to boss, online reward and sign-in data need no call to the HUD.
// The methods called here return early when their widgets are absent.
void HomeUILayer::update(float dt) {
    Layer::update(dt);
    // Only status 1 counts down; otherwise the plate is hidden, including right after
    // getProtectTime() has ended the protection.
    if (UserManager::getInstance()->getUserStateData().status == 1) {
        getProtectTime(dt);
    } else if (ui.protectPlate) {
        ui.protectPlate->setVisible(false);
    }
    updateMarquee();
    updateWorldBoss();
    updateOnlineReward();
    updateActivityTips();
}

// Both functions capture this without owning it, so the hook has to be cleared before the layer
// goes away, which onExit() does. There is one shared hook: installing it replaces the previous
// holder's.
void HomeUILayer::installFinancesHook() {
    FinancesManager::HudHook hook;
    hook.updateResValue = [this](FinancesType type, int change) { UpdateResValueByType(type, change); };
    hook.refreshFightValue = [this](int value) { refreshFightValue(value); };
    FinancesManager::setHudHook(std::move(hook));
}

void HomeUILayer::onEnter() {
    Layer::onEnter();
    installFinancesHook();
}

// Clears the finances hook first, so no change of resources can reach a layer that is leaving. The
// notices are taken off for the same reason: the notification centre would otherwise keep calling
// this object.
void HomeUILayer::onExit() {
    FinancesManager::setHudHook(FinancesManager::HudHook());
    NotificationCenter* centre = NotificationCenter::getInstance();
    for (const char* notice : {kNoticeShowRank, kNoticeShowReport1, kNoticeShowReport2})
        centre->removeObserver(this, notice);
    Layer::onExit();
    // Only the pointers are dropped; the nodes belong to the scene tree. From here on the null
    // checks turn late calls to the refresh methods into no-ops.
    ui = Widgets();
}
