/*
 * Runs the sliding campaign map: it spreads level markers and chapter reward buttons over pages,
 * turns those pages and keeps the stamina bar counting. init has to come first, because it creates
 * the page nodes and the slot positions; initLevelButton and initChaptersButton then fill the
 * pages from PVEManager and can be repeated, as each clears its earlier nodes. The page number
 * ties the parts together: visibility, title, arrows and marker fades are derived from it. A
 * chapter reward starts with a tap and a server request and is completed by getChapterReward when
 * the reply arrives. The stamina purchase is a pair of static methods that the level dialog uses
 * too.
 */
#include "Views/PVE/PVEUILayer.h"

#include <algorithm>

#include "Logic/Base/EventManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/PVEManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/PVE/PVELevelNode.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/LabelTTF.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/ProgressTimer.h"
#include "engine/SimpleAudio.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

using namespace engine;

namespace {
constexpr const char* kFont = "LiHei Pro.ttf";
constexpr const char* kMapArt = "pveBG/PVEMap.png";
constexpr const char* kPowerBarArt = "bar/bar_016.png";
constexpr const char* kPowerProgressArt = "bar/bar_015.png";
constexpr const char* kPowerIcon = "icon/icon_059.png";
constexpr const char* kChapterOff = "button/button_disable_083.png";
constexpr const char* kChapterOn = "button/button_normal_083.png";
constexpr const char* kChapterOnPressed = "button/button_press_083.png";
constexpr const char* kSelectArmature = "PveSlect";
constexpr const char* kShrinkSound = "ui_sounds/button_shrink.mp3";
constexpr const char* kPagingSound = "ui_sounds/effect_pvemap_moving.mp3";
// Level i takes its name from text 798 + i, as the level dialog does for its title.
constexpr int kLevelNameText = 798;
// Pages count from 1, so the first title is text 1003 and this id itself is not shown.
constexpr int kChapterTitleText = 1002;
// Also used as the tag of the label that shows it, which is how removeChapterButtons finds the
// label again.
constexpr int kChapterNotReachedText = 3527;
constexpr int kChapterNotEarnedText = 1239;
constexpr int kChapterClaimedText = 1240;
constexpr int kBuyPowerCapText = 1209;
constexpr int kBuyPowerLeftText = 1211;
constexpr int kNoPurchasesLeftText = 1212;
constexpr int kBuyPowerTitleText = 3522;
constexpr int kMapZ = 10;
constexpr int kLevelNodeZ = 9999;
constexpr int kNoticeZ = 100000;
constexpr float kNoticeSize = 35;
// Half of a page turn. The page content is swapped between the fade out and the fade in, and
// PVELevelNode.cpp uses the same time to stay in step.
constexpr float kFadeSeconds = 0.5f;
const Vec2 kChapterButtonPos(890, 619);
const Vec2 kChapterLabelPos(890, 570);
const Color3B kTitleColour(102, 74, 0);
const Color3B kChapterLabelColour(101, 73, 0);
// The same ten places on every chapter page.
constexpr float kSlotX[kPveLevelsPerPage] = {123, 120, 309, 433, 668, 680, 486, 575, 711, 917};
// Read together with kSlotX: slot 3 lies at (433, 211). Both arrays need an entry for each slot of
// a page.
constexpr float kSlotY[kPveLevelsPerPage] = {179, 398, 360, 211, 165, 290, 426, 602, 457, 383};

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

// A sprite of the art (file or frame); missing art gives an empty sprite of the fallback size so
// the layout around it still holds.
engine::Sprite* art(const char* name, const Size& fallback) {
    if (engine::Sprite* s = engine::Sprite::create(name)) return s;
    gLogf(eLogLayer, "FAILED @ [PVEUILayer] --- art {} is missing", name);
    engine::Sprite* s = engine::Sprite::create();
    s->setContentSize(fallback);
    return s;
}

void fadeOutIn(Node* n) {
    if (!n) return;
    n->runAction(Sequence::create(FadeTo::create(kFadeSeconds, 0), FadeTo::create(kFadeSeconds, 255)));
}

// Null when nothing is running or when the running scene is not of the game's own Scene type.
Scene* runningScene() {
    return dynamic_cast<Scene*>(Director::getInstance()->getRunningScene());
}
}  // namespace

PVEUILayer* PVEUILayer::create() {
    auto* layer = new PVEUILayer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Builds the map out of sight above the screen and leaves it hidden until showLayer. Markers and
// chapter buttons are not made here, since they depend on lists that PVEManager supplies.
bool PVEUILayer::init() {
    if (!::Layer::init(kPVEUILayerName)) return false;
    setTouchEnabled(true);
    const Size vs = Director::getInstance()->getVisibleSize();

    // A fully transparent sheet of the screen's size that moves along with the map. Its position
    // decides in touchBegan whether the layer takes a touch.
    touchCatcher = LayerColor::create(Color4B(255, 255, 255, 0), vs.width, vs.height);
    touchCatcher->setAnchorPoint(Vec2(0.5f, 0.5f));
    touchCatcher->setPosition(Vec2(0, 2 * vs.height));
    addChild(touchCatcher);

    map = art(kMapArt, Size(1024, 768));
    // Lets the fade of a page turn, which runs on the map, reach its children as well.
    map->setCascadeOpacityEnabled(true);
    // Two screen heights up, so no part of the map is in view before it slides in.
    map->setPosition(Vec2(vs.width / 2, 2 * vs.height));
    addChild(map);
    const Size ms = map->getContentSize();

    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, this,
        &PVEUILayer::onButton_close, Vec2(ms.width - 40, ms.height - 50), 0);
    closeButton->setName("PveMapClose");
    title = LabelTTF::create(text(kChapterTitleText + 1), kFont, 25);
    title->setColor(kTitleColour);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(Vec2(207, 685));
    map->addChild(title, kMapZ);

    leftButton =
        Button::createButtonWithFrameName("button/button_normal_059.png", "button/button_press_059.png",
                                          nullptr, this, &PVEUILayer::onButton_pveLeftBtn, Vec2(0, 0), 0);
    // Both arrows use the same picture, so this width places the right one too, which is then
    // turned by 180 degrees.
    const float bw = leftButton->getContentSize().width;
    leftButton->setPosition(Vec2(bw / 2, ms.height / 2));
    leftButton->setSound(kPagingSound);
    rightButton = Button::createButtonWithFrameName(
        "button/button_normal_059.png", "button/button_press_059.png", nullptr, this,
        &PVEUILayer::onButton_pveRightBtn, Vec2(ms.width - bw / 2, ms.height / 2), 0);
    rightButton->setRotation(180);
    rightButton->setSound(kPagingSound);
    mainMenu = Menu::create(closeButton, leftButton, rightButton);
    mainMenu->setPosition(Vec2(0, 0));
    map->addChild(mainMenu, kMapZ);

    powerBar = art(kPowerBarArt, Size(200, 30));
    powerBar->setCascadeOpacityEnabled(true);
    powerBar->setPosition(Vec2(ms.width * 0.2f, ms.height * 0.82f));
    map->addChild(powerBar, kMapZ);
    const Size bs = powerBar->getContentSize();
    buyPowerButton = Button::createButtonWithFrameName(
        "button/button_normal_051.png", "button/button_press_051.png", nullptr, this,
        &PVEUILayer::onButton_buyPower, Vec2(bs.width * 1.12f, bs.height / 2), 0);
    // This menu is not kept in a member, which is why enableAllMenus switches the buy button
    // itself.
    Menu* buyMenu = Menu::create(buyPowerButton);
    buyMenu->setPosition(Vec2(0, 0));
    powerBar->addChild(buyMenu);
    powerProgress = ProgressTimer::create(art(kPowerProgressArt, bs));
    powerProgress->setType(ProgressTimerType::BAR);
    // The fixed point at the left edge and a change along x alone make the bar grow from left to
    // right.
    powerProgress->setMidpoint(Vec2(0, 0.5f));
    powerProgress->setBarChangeRate(Vec2(1, 0));
    powerProgress->setAnchorPoint(Vec2(0, 0.5f));
    powerProgress->setPosition(Vec2(0, bs.height / 2));
    // A starting value that is overwritten as soon as the bar is refreshed further down.
    powerProgress->setPercentage(50);
    powerBar->addChild(powerProgress);
    powerLabel = LabelTTF::create("", kFont, 20);
    powerLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    powerLabel->setPosition(Vec2(bs.width / 2, bs.height / 2));
    powerBar->addChild(powerLabel, 1);
    // The text is a placeholder; update writes the real countdown or hides the label.
    powerTimerLabel = LabelTTF::create("0:3:32", kFont, 20);
    powerTimerLabel->setColor(kTitleColour);
    powerTimerLabel->setPosition(Vec2(bs.width / 2, bs.height * 1.5f));
    powerBar->addChild(powerTimerLabel, 1);
    engine::Sprite* icon = art(kPowerIcon, Size(30, 30));
    icon->setScale(0.8f);
    icon->setPosition(Vec2(-20, bs.height / 2));
    powerBar->addChild(icon, 1);
    // Needs the label and the progress bar, so it can't move above their creation.
    refrelsh_powerLabelValue_powerProgressBar();

    // The countdown continues from the time the user manager reports, taken as milliseconds
    // already waited, and doesn't start again from zero.
    powerElapsedMs = UserManager::getInstance()->getPower_moreTime();
    page = 1;
    // One node for each page, all on the same spot of the map; turning a page shows one and hides
    // the rest. They must exist before refreshPVEUILayer_action touches them.
    for (Node*& chapter : chapterLayers) {
        chapter = Node::create();
        chapter->setCascadeOpacityEnabled(true);
        map->addChild(chapter, 0);
    }
    refreshPVEUILayer_action();
    initLevelPosition();
    // Closed: out of sight as well as above the screen.
    setVisible(false);
    return true;
}

// Works out a place for each level by repeating the page's slots: with ten levels to a page, level
// 23 gets slot 3. Clearing first keeps a second call from appending another set.
void PVEUILayer::initLevelPosition() {
    levelPositions.clear();
    for (int i = 0; i < kPveLevelCount; ++i) {
        const int slot = i % kPveLevelsPerPage;
        levelPositions.emplace_back(kSlotX[slot], kSlotY[slot]);
    }
}

// Takes a page number counted from 1, while the array counts from 0. A number outside the range
// gives null.
Node* PVEUILayer::getChapterLayer(int p) const {
    return p >= 1 && p <= kPvePages ? chapterLayers[p - 1] : nullptr;
}

// The limit is read from the first main building. No building, a null entry or a negative value
// gives 0, which callers treat as unknown.
int PVEUILayer::maxPower() {
    const auto infos = BuildingsManager::getInstance()->getMainBuildingInfoList();
    return infos.empty() || !infos[0] ? 0 : std::max(infos[0]->maxPower, 0);
}

// ---------------------------------------------------------------------------------------------
// Levels and chapters

void PVEUILayer::removeLevelNodes() {
    for (PVELevelNode* n : levelNodes) n->removeFromParentAndCleanup(true);
    levelNodes.clear();
}

// Rebuilds the markers from the level list, puts each on its page and marks the furthest open
// level with a glow. The result also decides which page showLayer opens.
void PVEUILayer::initLevelButton() {
    if (!map) return;
    removeLevelNodes();
    PVEManager* pve = PVEManager::getInstance();
    const int available = static_cast<int>(pve->getLevelList().size());
    // A list of unexpected length is logged but still drawn, up to the number of places, so
    // neither the positions nor the pages are read past their end.
    if (available != kPveLevelCount)
        gLogf(eLogLayer, "FAILED @ [PVEUILayer] --- {} levels in the list, {} places on the map; {} drawn",
              available, kPveLevelCount, std::min(available, kPveLevelCount));
    const int count = std::min(available, kPveLevelCount);
    GlobleManager* globle = GlobleManager::getInstance();
    // Reset before the loop because each open marker writes its id while it is created. If none is
    // open, 0 remains and the first level gets the glow.
    globle->setMaxOpenPVELevel(0);
    for (int i = 0; i < count; ++i) {
        PVELevelNode* node = PVELevelNode::create(i, text(kLevelNameText + i).c_str(),
                                                  levelPositions[static_cast<std::size_t>(i)],
                                                  pve->getGoldNumByID(i), pve->getCrystalNumByID(i),
                                                  pve->getIsOpenByID(i), pve->getStartNumByID(i), this);
        // A marker that fails is left out, so an index into levelNodes need not equal a level id;
        // later searches compare getID instead.
        if (!node) continue;
        // Integer division picks the page: with ten levels to a page, level 23 goes to index 2,
        // the third page.
        chapterLayers[i / kPveLevelsPerPage]->addChild(node, kLevelNodeZ);
        levelNodes.push_back(node);
    }
    const int furthest = globle->getMaxOpenPVELevel();
    auto it = std::find_if(levelNodes.begin(), levelNodes.end(),
                           [furthest](PVELevelNode* n) { return n->getID() == furthest; });
    if (it == levelNodes.end()) return;
    // The animation data has to be loaded before an armature can be created from it. If creation
    // fails, the marker just stays without a glow.
    ResHelper::getInstance()->loadAniResByName(kSelectArmature);
    if (Armature* glow = Armature::create(kSelectArmature)) {
        (*it)->addChild(glow, -1);
        glow->getAnimation()->play("Default", -1, -1, 1);
    }
}

// Removes the buttons through their menus. The "not reached" labels hang on the page itself and
// not on a menu, so they are searched for by tag until none is left.
void PVEUILayer::removeChapterButtons() {
    for (Menu* m : chapterMenus) m->removeFromParentAndCleanup(true);
    for (Node* chapter : chapterLayers)
        if (chapter)
            while (Node* label = chapter->getChildByTag(kChapterNotReachedText))
                label->removeFromParentAndCleanup(true);
    // Cleared along with the nodes, as both lists hold plain pointers that would otherwise dangle.
    chapterMenus.clear();
    chapterButtons.clear();
}

// Gives each chapter page one button according to its status: 1 is a reward ready to be claimed,
// with a glow; 0 is not reached, with a label; 2 is claimed already. Other values get the plain
// grey button.
void PVEUILayer::initChaptersButton() {
    if (!map) return;
    removeChapterButtons();
    const auto& chapters = PVEManager::getInstance()->getChapterList();
    if (static_cast<int>(chapters.size()) > kPvePages)
        gLogf(eLogLayer, "FAILED @ [PVEUILayer] --- {} chapters in the list, {} pages; the rest left out",
              chapters.size(), kPvePages);
    const int count = std::min(static_cast<int>(chapters.size()), kPvePages);
    for (int k = 0; k < count; ++k) {
        const int status = chapters[static_cast<std::size_t>(k)].status;
        Node* chapter = chapterLayers[k];
        Button* b = nullptr;
        if (status == 1) {
            // The chapter index travels in the button's tag, which lets the handlers share one
            // method for all pages; chapterOf undoes the sum.
            b = Button::createButtonWithFrameName(kChapterOn, kChapterOnPressed, nullptr, this,
                                                  &PVEUILayer::onButton_chaptersGetReward, kChapterButtonPos,
                                                  kPveChapterButtonTagBase + k);
            ResHelper::getInstance()->loadAniResByName(kSelectArmature);
            if (Armature* glow = Armature::create(kSelectArmature)) {
                const Size s = b->getContentSize();
                glow->setPosition(Vec2(s.width / 2, s.height / 2));
                b->addChild(glow, 1, kPveChapterGlowTag);
                glow->getAnimation()->play("Default", -1, -1, 1);
            }
        } else {
            b = Button::createButtonWithFrameName(kChapterOff, kChapterOff, kChapterOff, this,
                                                  &PVEUILayer::onButton_chapters, kChapterButtonPos,
                                                  kPveChapterButtonTagBase + k);
            if (status == 0) {
                LabelTTF* label = LabelTTF::create(text(kChapterNotReachedText), kFont, 20);
                label->setColor(kChapterLabelColour);
                label->setPosition(kChapterLabelPos);
                chapter->addChild(label, 1000, kChapterNotReachedText);
            }
        }
        Menu* menu = Menu::create(b);
        menu->setPosition(Vec2(0, 0));
        menu->setTouchPriority(kPveChapterMenuTouchPriority);
        chapter->addChild(menu);
        // Menus and buttons are added as pairs in chapter order, so getChapterReward can use the
        // chapter number as an index.
        chapterMenus.push_back(menu);
        chapterButtons.push_back(b);
    }
}

// Recovers the chapter index from the pressed button's tag: base + 2 gives 2. A null sender,
// another kind of object or a tag outside the pages gives -1.
int PVEUILayer::chapterOf(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    const int chapter = item ? item->getTag() - kPveChapterButtonTagBase : -1;
    return chapter >= 0 && chapter < kPvePages ? chapter : -1;
}

// Handles the grey buttons by saying why there is nothing to claim. The status is read at the time
// of the tap, so a button switched over after a claim gives the right answer without being
// rebuilt.
void PVEUILayer::onButton_chapters(Ref* sender) {
    const int chapter = chapterOf(sender);
    const auto& chapters = PVEManager::getInstance()->getChapterList();
    if (chapter < 0 || chapter >= static_cast<int>(chapters.size())) return;
    const int status = chapters[static_cast<std::size_t>(chapter)].status;
    if (status == 2)
        notice(kChapterClaimedText);
    else if (status == 0)
        notice(kChapterNotEarnedText);
}

// Starts a claim. The chapter's status doesn't change yet; that waits for getChapterReward.
void PVEUILayer::onButton_chaptersGetReward(Ref* sender) {
    const int chapter = chapterOf(sender);
    if (chapter < 0) return;
    if (auto* item = dynamic_cast<Node*>(sender)) {
        // The glow goes at once as a sign that the tap was taken, before the request is answered.
        if (Node* glow = item->getChildByTag(kPveChapterGlowTag)) {
            glow->stopAllActions();
            glow->removeFromParentAndCleanup(true);
        }
    }
    HomeScene* home = dynamic_cast<HomeScene*>(getOwner());
    if (!home) {
        gLogAlwaysf("FAILED @ [PVEUILayer] --- chapter {} reward asked outside the home scene", chapter);
        return;
    }
    // Noted before the request is made, so the reply can be matched to this chapter.
    askedChapter = chapter;
    home->cmdGetPVE_chapterReward(chapter);
}

// Completes a claim after the reply: greys the button, marks the chapter as claimed and shows its
// rewards. Without a map there is nothing to update and the call returns.
void PVEUILayer::getChapterReward() {
    if (!map) return;
    // The chapter asked for, even when the player paged on while the reply was on its way.
    const int chapter = askedChapter >= 0 ? askedChapter : page - 1;
    // Used up by this reply, so a later one without a request of its own falls back to the visible
    // page.
    askedChapter = -1;
    auto& chapters = PVEManager::getInstance()->getChapterList();
    if (chapter < 0 || chapter >= static_cast<int>(chapters.size()) ||
        chapter >= static_cast<int>(chapterButtons.size())) {
        gLogAlwaysf("FAILED @ [PVEUILayer] --- chapter reward for chapter {} that the map does not show",
                    chapter);
        return;
    }
    // The button is changed in place, picture and handler together, so a further tap leads to the
    // "already claimed" notice and not to a second request.
    if (auto* b = dynamic_cast<Button*>(chapterButtons[static_cast<std::size_t>(chapter)])) {
        b->setSpriteWithFrameName(kChapterOff, kChapterOff, kChapterOff);
        b->setTarget(this, menu_fn(&PVEUILayer::onButton_chapters));
    }
    sPVEChaptersInfo& info = chapters[static_cast<std::size_t>(chapter)];
    // Written through a reference into PVEManager's own list, so a later rebuild of the buttons
    // also sees the chapter as claimed.
    info.status = 2;
    std::vector<ResourceDetails*> rewards;
    for (const ResourceDetails* r : info.rewards) {
        if (!r) continue;
        // The dialog is given copies, which leaves the manager's reward records untouched whatever
        // becomes of the dialog's list.
        auto* copy = new ResourceDetails();
        copy->type = r->type;
        copy->typeId = r->typeId;
        copy->count = r->count;
        rewards.push_back(copy);
    }
    Scene* scene = getOwner();
    auto* dialog =
        scene ? dynamic_cast<ResourceDialog*>(scene->getUnModalDialogByName(kResourceDialogName)) : nullptr;
    if (!dialog) {
        gLogAlwaysf("FAILED @ [PVEUILayer] --- no reward dialog for chapter {}'s {} rewards", chapter,
                    rewards.size());
        // No dialog takes the copies over, so they are freed here. The claim itself stands, as the
        // status was set above.
        for (ResourceDetails* r : rewards) delete r;
        return;
    }
    dialog->setResource(std::move(rewards));
    scene->showUnModalDialog(kResourceDialogName);
}

// ---------------------------------------------------------------------------------------------
// Showing, closing, paging

void PVEUILayer::setHudMenus(bool on) {
    HomeUILayer* hud = HomeScene::_pHomeUILayer;
    if (!hud) return;
    const bool shown = isVisible();
    setVisible(false);
    hud->enableAllMenus(on);
    setVisible(shown);
}

// Opens the map on the page of the furthest open level and slides it in. It relies on
// initLevelButton having set that level.
void PVEUILayer::showLayer() {
    if (!map) return;
    setVisible(true);
    map->setVisible(true);
    // Comes after setVisible, since setHudMenus restores whatever visibility it finds.
    setHudMenus(false);
    open = true;
    const int furthest = GlobleManager::getInstance()->getMaxOpenPVELevel();
    for (int p = 1; p <= kPvePages; ++p) {
        // Finds the first page whose last level is not below the furthest one: with ten levels to
        // a page, level 23 fails against 9 and 19 and fits 29, so page 3 opens. If no page fits,
        // the former page stays.
        if (furthest <= p * kPveLevelsPerPage - 1) {
            page = p;
            break;
        }
    }
    refreshButtonControl();
    refreshPVEUILayer_action();
    refreshPveNode();
    const Vec2 centre = VisibleRect::center();
    // Stops a slide still under way, so that closing and reopening quickly can't leave two
    // movements pulling on the map.
    map->stopAllActions();
    // The targets are absolute, so the map ends in the centre from wherever it starts, with a
    // small bounce of 20 at the end.
    map->runAction(Sequence::create(MoveTo::create(0.5f, centre), MoveTo::create(0.1f, centre + Vec2(0, 20)),
                                    MoveTo::create(0.1f, centre),
                                    CallFunc::create(this, callfunc_fn(&PVEUILayer::callBackShowed))));
    touchCatcher->stopAllActions();
    touchCatcher->runAction(Sequence::create(
        MoveTo::create(0.5f, Vec2(0, 0)), MoveTo::create(0.1f, Vec2(0, 20)), MoveTo::create(0.1f, Vec2(0, 0)),
        CallFunc::create(this, callfunc_fn(&PVEUILayer::callBackShowed))));
}

// Runs when the slide has ended. The return-to-map mark left after a campaign battle is cleared
// here, once the map is really shown.
void PVEUILayer::callBackShowed() {
    EventManager::getInstance()->onEvent(EVENT_TYPE_DIALOG_SHOW);
    GlobleManager* globle = GlobleManager::getInstance();
    if (globle->getBattleType() == ePveBattleType) globle->setShowPVEAfterBattle(false);
    // Repeated after the slide, so a HUD that was enabled in the meantime is switched off again.
    setHudMenus(false);
}

// Slides the map back up and returns control to the home screen at once, without waiting for the
// end of the movement.
void PVEUILayer::onButton_close(Ref*) {
    if (!map) return;
    SimpleAudio::getInstance()->playEffect(kShrinkSound, false);
    EventManager::getInstance()->onEvent(EVENT_TYPE_PRESS_OBJECT);
    const float up = 2 * Director::getInstance()->getVisibleSize().height;
    map->stopAllActions();
    map->runAction(Sequence::create(MoveBy::create(0.3f, Vec2(0, up)),
                                    CallFunc::create(this, callfunc_fn(&PVEUILayer::callBackClosed))));
    touchCatcher->stopAllActions();
    // The touch sheet moves by the same distance and in the same time as the map, so it leaves the
    // screen together with it.
    touchCatcher->runAction(MoveBy::create(0.3f, Vec2(0, up)));
    open = false;
    setHudMenus(true);
}

// Hiding waits until the slide is over, otherwise the map would vanish instead of moving out.
void PVEUILayer::callBackClosed() {
    EventManager::getInstance()->onEvent(EVENT_TYPE_DIALOG_CLOSE);
    GlobleManager::getInstance()->setBattleType(eNullBattleType);
    setVisible(false);
}

void PVEUILayer::onButton_pveLeftBtn(Ref*) {
    turnPage(-1);
}

void PVEUILayer::onButton_pveRightBtn(Ref*) {
    turnPage(1);
}

// Moves one page back or on; a step past either end is ignored. The page number changes at once,
// while the visible content follows half a second later.
void PVEUILayer::turnPage(int step) {
    const int next = page + step;
    if (!map || next < 1 || next > kPvePages) return;
    page = next;
    // Pages and title are swapped while the map is at zero opacity, so the change itself isn't
    // seen. The callback reads the page number when it runs, so it shows the newest page after
    // quick turns.
    map->runAction(
        Sequence::create(FadeTo::create(kFadeSeconds, 0),
                         CallFunc::create(this, callfunc_fn(&PVEUILayer::refreshPVEUILayer_action)),
                         FadeTo::create(kFadeSeconds, 255)));
    refreshPveNode();
    refreshButtonControl();
    playAction_titleAndProgress();
}

// Hides the arrow that would lead past the first or the last page.
void PVEUILayer::refreshButtonControl() {
    leftButton->setVisible(page != 1);
    rightButton->setVisible(page != kPvePages);
}

void PVEUILayer::refreshPVEUILayer_action() {
    for (int p = 1; p <= kPvePages; ++p) chapterLayers[p - 1]->setVisible(p == page);
    title->setString(text(kChapterTitleText + page));
}

// Fades the markers to match the page: with ten levels to a page, page 3 covers ids 20 to 29.
// These come back in, the others go to zero.
void PVEUILayer::refreshPveNode() {
    const int first = page * kPveLevelsPerPage - kPveLevelsPerPage;
    const int last = page * kPveLevelsPerPage - 1;
    for (PVELevelNode* n : levelNodes) {
        if (n->getID() >= first && n->getID() <= last)
            n->playAction_fadeIn();
        else
            n->playAction_fadeOut();
    }
}

void PVEUILayer::playAction_titleAndProgress() {
    fadeOutIn(title);
    fadeOutIn(powerBar);
    for (Node* child : powerBar->getChildren()) fadeOutIn(child);
    // Covers the buttons of all chapters, not just the visible one, so none is left out when the
    // page changes during the fade.
    for (MenuItem* b : chapterButtons) fadeOutIn(b);
}

void PVEUILayer::notice(int textId) {
    addChild(NoticeLabel::create(text(textId).c_str(), kFont, kNoticeSize), kNoticeZ);
}

// ---------------------------------------------------------------------------------------------
// Stamina

void PVEUILayer::refrelsh_powerLabelValue_powerProgressBar() {
    if (!map) return;
    const int cur = UserManager::getInstance()->getCurPower();
    const int max = maxPower();
    powerLabel->setString(LanguageManager::formatText("%d/%d", {cur, max}));
    // An unknown maximum shows an empty bar rather than dividing by it.
    const long long percent = max > 0 ? std::clamp(100LL * cur / max, 0LL, 100LL) : 0;
    powerProgress->setPercentage(static_cast<float>(percent));
}

// Grants one point of stamina each time the interval has passed and shows the time left until the
// next one.
void PVEUILayer::update(float dt) {
    ::Layer::update(dt);
    if (!map) return;
    UserManager* user = UserManager::getInstance();
    const int cur = user->getCurPower();
    const int max = maxPower();
    // The table gives minutes: a value of 5 makes 300000 milliseconds. Widening to 64 bits before
    // multiplying keeps large values from overflowing.
    const long long interval =
        static_cast<long long>(TableConstant::getInstance()->getNumById(kPowerRegenMinutesConstant)) * 60000;
    // Integer division makes this true from the full maximum on: 199 of 200 gives 99 and still
    // counts down. An unknown maximum or interval also hides the timer, and the test for the
    // maximum must come first to avoid a division by zero. The elapsed time is left as it stands.
    if (max <= 0 || 100LL * cur / max > 99 || interval <= 0) {
        powerTimerLabel->setVisible(false);
        return;
    }
    powerElapsedMs =
        static_cast<long long>(static_cast<double>(powerElapsedMs) + static_cast<double>(dt) * 1000.0);
    if (powerElapsedMs >= interval) {
        powerElapsedMs = 0;
        user->setCurPower(cur + 1);
        refrelsh_powerLabelValue_powerProgressBar();
    }
    // The label gets whole seconds: with an interval of 300000 and 90500 elapsed, 209 seconds are
    // shown.
    powerTimerLabel->setString(gTimeToStrEx(static_cast<float>((interval - powerElapsedMs) / 1000)));
    powerTimerLabel->setVisible(true);
}

// Opens the purchase box only while purchases are left; the answer comes back through
// onInfoBoxButtonClick.
void PVEUILayer::onButton_buyPower(Ref*) {
    if (UserManager::getInstance()->getBuyPowerCount() <= 0) {
        notice(kNoPurchasesLeftText);
        return;
    }
    askBuyPower(this, kBuyPowerCapText, kBuyPowerTitleText);
}

void PVEUILayer::onInfoBoxButtonClick(InfoBoxButtonType button) {
    RefPtr<PVEUILayer> keep(this);
    answerBuyPower(this, getOwner(), button);
}

// Puts the question to the player on behalf of either screen: the caller supplies the listener and
// its own texts, while the count left and the price, in runes, are read here. Nothing is bought
// until answerBuyPower gets the OK.
void PVEUILayer::askBuyPower(InfoBoxListener* asker, int capTextId, int titleTextId) {
    UserManager* user = UserManager::getInstance();
    LanguageManager* lang = LanguageManager::getInstance();
    const std::string message = lang->getStrByIDFormatted(capTextId, {maxPower()}) + "\n" +
                                lang->getStrByIDFormatted(kBuyPowerLeftText, {user->getBuyPowerCount()});
    InfoBoxManager::getInstance()->showInfoBoxEx(
        message, text(titleTextId), asker, ASK_TYPE_BUY_POWER, true,
        TableConstant::getInstance()->getNumById(kBuyPowerCostConstant), true, eFinancesRune);
}

void PVEUILayer::answerBuyPower(InfoBoxListener* asker, Scene* owner, InfoBoxButtonType button) {
    // The running scene hears of each button, including a refusal, before this method decides
    // whether the answer concerns it.
    if (Scene* scene = runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk || asker->getAskType() != ASK_TYPE_BUY_POWER) return;
    // Cleared before sending, so a second OK from the same question finds no open purchase and
    // sends nothing.
    asker->setAskType(ASK_TYPE_NONE);
    ZQSocketManager* net = ZQSocketManager::getInstance();
    net->AddCmd(CMD_BUY_POWER);
    // The reply handler is a method of HomeScene, so it can be named only when the owner is one;
    // elsewhere the purchase is still sent, but without a handler.
    if (HomeScene* home = dynamic_cast<HomeScene*>(owner)) {
        net->SendCommand(home, &HomeScene::responseEvent, false);
        return;
    }
    gLogf(eLogLayer, "FAILED @ [PVEUILayer] --- stamina bought outside the home scene; no reply handler");
    net->SendCommand(nullptr, nullptr, false);
}

// ---------------------------------------------------------------------------------------------
// The rest

void PVEUILayer::onBattleButton(Ref*) {
    gLogf(eLogLayer, "OK @ [PVEUILayer] --- onBattleButton");
}

void PVEUILayer::onBattleConfigButton(Ref*) {
    if (Scene* scene = getOwner()) scene->showDialog(kPvpBattleConfigDialog);
}

// Finds a screen rectangle either for the close button or for the marker of level n, depending on
// posType. No match gives the zero rectangle.
void PVEUILayer::getButtoRect(int posType, Rect& out, int n) const {
    const Node* node = nullptr;
    if (posType == kPosTypeLayerPveUI && n == kPveCloseButtonCode) {
        node = closeButton;
    } else if (posType == kPosTypeNodePve) {
        for (PVELevelNode* level : levelNodes)
            if (level->getID() == n) node = level->getButton();
    }
    out = node ? TeachManager::getNodeWorldRect(node) : Rect::ZERO;
}

// Covers the map's menus one by one, because page buttons and markers each have a menu of their
// own. It can be called before the map is filled, when the lists are empty.
void PVEUILayer::enableAllMenus(bool on) {
    if (mainMenu) mainMenu->setEnabled(on);
    for (Menu* m : chapterMenus) m->setEnabled(on);
    for (PVELevelNode* n : levelNodes) n->enableMenu(on);
    if (buyPowerButton) buyPowerButton->setEnabled(on);
}

void PVEUILayer::onExit() {
    ::Layer::onExit();
    // The base took every child with it; nothing below may reach them again.
    levelNodes.clear();
    chapterButtons.clear();
    chapterMenus.clear();
    for (Node*& chapter : chapterLayers) chapter = nullptr;
    // A null map is what the other methods test to see whether the layer is still built; update,
    // showLayer and the refills return early from here on.
    map = nullptr;
    touchCatcher = nullptr;
    title = nullptr;
    powerBar = nullptr;
    leftButton = rightButton = closeButton = buyPowerButton = nullptr;
    mainMenu = nullptr;
    powerLabel = powerTimerLabel = nullptr;
    powerProgress = nullptr;
}

// Takes a touch only where the transparent sheet is. With the map open the sheet lies at (0, 0)
// and covers the screen; after closing it is far above, and touches pass through to what lies
// below.
bool PVEUILayer::touchBegan(Touch* touch) {
    if (!touchCatcher || !touch || !isVisible()) return false;
    const Rect box(touchCatcher->getPosition(), touchCatcher->getContentSize());
    return box.containsPoint(touch->getLocation());
}
