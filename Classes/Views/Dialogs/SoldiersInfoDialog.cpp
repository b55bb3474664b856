/*
 * Builds the detail panel of one soldier type: name, level, animated figure and description on the
 * left, nine stat rows on the right. initSoldiersInfoUi stores the type and the way back, then
 * rebuilds the whole panel; the row list and the figure read that stored type, so it has to be set
 * first. Stats are looked up at the type's current level while the panel is built, so a later
 * level change shows only after another build. A tap on the figure plays a movement, and its
 * completion event brings back Idle. The return button leads to the institute or the barracks,
 * depending on the stored way back.
 */
#include "Views/Dialogs/SoldiersInfoDialog.h"

#include <fmt/format.h>

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/Dialogs/SoldiersInstituteDialog.h"
#include "Views/Dialogs/TroopLooks.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Armature.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"

using namespace engine;

namespace {
constexpr int kNoFavouriteText = 492;
const Color3B kLevelColour(72, 50, 13);
const Color3B kDescriptionColour(248, 132, 38);
const Color3B kCaptionColour(64, 42, 5);
// Tap area of the figure in the panel's own coordinates: x 67 to 337, y 170 to 470.
const Rect kStage(67, 170, 270, 300);

// The caption is a text id, turned into words when the row is drawn.
struct StatRow {
    const char* icon;
    int caption;
};
// The position in this table is also the case number in rowValue, so reordering or adding a row
// means changing both, along with the row loop's bound of nine.
const StatRow kRows[9] = {
    {"icon/icon_009.png", 445},  {"icon/icon_005.png", 446}, {"icon/icon_015.png", 447},
    {"icon/icon_057.png", 1227}, {"icon/icon_006.png", 448}, {"icon/icon_020.png", 452},
    {"icon/icon_019.png", 451},  {"icon/icon_058.png", 450}, {"icon/icon_023.png", 449}};

// Hands the label back so that a caller can name it in the same expression.
LabelTTF* place(Node* parent, LabelTTF* l, const Vec2& at, const Vec2& anchor, int z = 0) {
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, z);
    return l;
}

// Callers test the result for null and show "--" or leave the part out.
SoldiersDetailsInfo* statsOf(int type) {
    SoldiersManager* s = SoldiersManager::getInstance();
    return s->getSoldierInfo(type, s->getSoldierCurLevel(type));
}

// The text of an id kept in one of the manager's lists, "--" for an index outside it.
std::string listedText(const std::vector<int>& list, int index) {
    // For a list of three, index 2 gives the last text while 3 and -1 give "--".
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return "--";
    return dialogkit::text(list[static_cast<std::size_t>(index)]);
}
}  // namespace

// A failed init deletes the object directly, as it has not yet been handed to the autorelease
// pool.
SoldiersInfoDialog* SoldiersInfoDialog::create() {
    auto* d = new SoldiersInfoDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// Sets up only the named dialog; the panel needs a type and waits for initSoldiersInfoUi.
bool SoldiersInfoDialog::init() {
    return Dialog::init(kSoldiersInfoDialog);
}

// Can be called again for another type, since the old panel is removed before the new one is
// built.
void SoldiersInfoDialog::initSoldiersInfoUi(int type, int kind) {
    soldierType = type;
    returnType = kind;
    trooplooks::loadFrames();
    if (bg) bg->removeFromParentAndCleanup(true);
    // The figure is a child of the old panel and goes with it. Without this reset loadAniRes would
    // use a pointer to a removed node.
    animation = nullptr;
    bg = dialogkit::sprite("frame/frame_002.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    const Size s = bg->getContentSize();

    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(0, 0), 0);
    close->setName("SoldiersInfoClose");
    Menu* closeMenu = Menu::create(close);
    closeMenu->setPosition(Vec2(s.width - 30, s.height - 28));
    closeMenu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(closeMenu);
    Button* back =
        Button::createButtonWithFrameName("button/button_normal_038.png", "button/button_press_038.png",
                                          nullptr, this, &SoldiersInfoDialog::onReturnButton, Vec2(0, 0), 0);
    back->setName("SoldiersInfoReturn");
    const Size bs = back->getContentSize();
    Menu* backMenu = Menu::create(back);
    // Half the button's size in from the top left corner, so a centred button touches both edges.
    backMenu->setPosition(Vec2(bs.width / 2, s.height - bs.height / 2));
    backMenu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(backMenu);

    // The two lookups can fail separately. Without the row, name and description are left out;
    // without the stats, the level and all values read "--" and no figure is loaded.
    const SoldiersInstituteInfo* row = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(type);
    const SoldiersDetailsInfo* stats = statsOf(type);
    if (row)
        place(bg, dialogkit::label(dialogkit::text(row->name), 30, kDialogTitleColour),
              Vec2(s.width / 2, 573), Vec2(0.5f, 0.5f));
    engine::Sprite* stage = dialogkit::sprite("frame/frame_159.png");
    stage->setPosition(Vec2(202, 350));
    bg->addChild(stage);
    place(bg,
          dialogkit::label(stats ? fmt::format("Level {}", stats->level) : std::string("Level --"), 30,
                           kLevelColour),
          Vec2(155, 493), Vec2(0, 0))
        ->setName("SoldiersInfoLevel");
    if (Sprite9* box = Sprite9::createWithSprite9FrameName("frame/frame_042.png", Rect(15, 15, 30, 30))) {
        box->setContentSize(Size(273, 132));
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        box->setPosition(Vec2(202, 100));
        bg->addChild(box);
    }
    if (row) {
        // The wrapped text covers x 74.5 to 328.5 and y 40 to 160, inside the box behind it, which
        // covers x 65.5 to 338.5 and y 34 to 166. Its z order of 2 keeps it above that box.
        LabelTTF* des = dialogkit::label(dialogkit::text(row->des), 18, kDescriptionColour);
        des->setDimensions(Size(254, 120));
        des->setHorizontalAlignment(TextHAlignment::LEFT);
        place(bg, des, Vec2(74.5f, 40), Vec2(0, 0), 2);
    }
    createSoldiersInfoList();
    if (stats) loadAniRes();
}

// Turns row i of kRows into its display text, fetching the stats anew on each call.
std::string SoldiersInfoDialog::rowValue(int i) const {
    const SoldiersDetailsInfo* d = statsOf(soldierType);
    if (!d) return "--";
    const SoldiersManager::TextTables& texts = SoldiersManager::getInstance()->getTextTables();
    switch (i) {
        case 0:
            return fmt::format("{}", d->attack);
        case 1:
            // The cast drops any fraction instead of rounding.
            return fmt::format("{}", static_cast<int>(d->hp));
        case 2:
            return fmt::format("{}", static_cast<int>(d->defend));
        case 3:
            return fmt::format("{}", d->magicResist);
        case 4:
            return fmt::format("{}", d->taken);
        case 5:
            // A negative value in either field means no favourite target, which has its own text
            // instead of "--".
            if (d->hobbyType < 0 || d->hobbyTypeObjID < 0) return dialogkit::text(kNoFavouriteText);
            // Guards the first index into goodAtTarget; listedText checks only the second.
            if (d->hobbyType >= 4) return "--";
            return listedText(texts.goodAtTarget[d->hobbyType], d->hobbyTypeObjID);
        case 6:
            return listedText(texts.attackMode, d->attackMode);
        case 7:
            // Avoids dividing by zero below.
            if (d->attackInterval == 0) return "--";
            // Shows the rate, not the interval: an interval of 2 reads "0.50".
            return fmt::format("{:.2f}", 1.0f / d->attackInterval);
        case 8:
            return fmt::format("{:.2f}", d->speed);
        default:
            return "--";
    }
}

// The rows hang on the panel, not on the frame, so they appear even if the frame can't be created;
// z order 1 keeps them above it.
void SoldiersInfoDialog::createSoldiersInfoList() {
    if (Sprite9* frame = Sprite9::createWithSprite9FrameName("frame/frame_171.png", Rect(0, 0, 0, 0))) {
        frame->setContentSize(Size(404, 481));
        frame->setAnchorPoint(Vec2(0.5f, 0.5f));
        frame->setPosition(Vec2(557, 277));
        bg->addChild(frame);
    }
    for (int i = 0; i < 9; ++i) {
        engine::Sprite* strip = dialogkit::sprite("frame/frame_163.png");
        // Rows run downwards in steps of 51, from y 480 for row 0 to y 72 for row 8.
        strip->setPosition(Vec2(555, 480 - 51 * i));
        strip->setName(fmt::format("SoldiersInfoRow{}", i));
        bg->addChild(strip, 1);
        const float h = strip->getContentSize().height / 2;
        engine::Sprite* icon = dialogkit::sprite(kRows[i].icon);
        icon->setPosition(Vec2(40, h));
        strip->addChild(icon);
        place(strip, dialogkit::label(dialogkit::text(kRows[i].caption), 20, kCaptionColour), Vec2(101, h),
              Vec2(0, 0.5f));
        place(strip, dialogkit::label(rowValue(i), 20), Vec2(278, h), Vec2(0, 0.5f))
            ->setName("SoldiersInfoValue");
    }
}

// Replaces any figure already on the panel and starts its first movement at once.
void SoldiersInfoDialog::loadAniRes() {
    if (animation) animation->removeFromParentAndCleanup(true);
    animation = nullptr;
    int sheet = -1;
    animation = trooplooks::addAnimation(
        bg,
        trooplooks::animationName(soldierType,
                                  SoldiersManager::getInstance()->getSoldierCurLevel(soldierType)),
        190, 250, sheet);
    if (animation) changeLoopAction();
}

// Steps to the next movement and plays it. The callback is set on each call because animationEvent
// clears it after a completed movement.
void SoldiersInfoDialog::changeLoopAction() {
    if (!animation) return;
    animationIndex = trooplooks::nextMovement(animationIndex);
    animation->getAnimation()->play(trooplooks::movementName(animationIndex), -1, -1, -1, 10000);
    animation->getAnimation()->setMovementEventCallFunc(
        this, movement_event_fn(&SoldiersInfoDialog::animationEvent));
}

void SoldiersInfoDialog::changeUnLoopAction() {
    if (!animation) return;
    animation->getAnimation()->play("Idle", -1, -1, -1, 10000);
    // Restarts the cycle: after a return to Idle, the next tap plays the movement that follows
    // index 0, while a tap during a movement goes on to the one after it.
    animationIndex = 0;
}

void SoldiersInfoDialog::animationEvent(Armature* a, MovementEventType type, const std::string&) {
    // Other events, such as the start of a movement, are ignored.
    if (type != MovementEventType::COMPLETE || !a) return;
    // Cleared before Idle starts, so that Idle's own events don't come back here.
    a->getAnimation()->setMovementEventCallFunc(nullptr, nullptr);
    changeUnLoopAction();
}

// Claims the touch only when it lands on the figure's area; the location is converted first
// because kStage is in panel coordinates.
bool SoldiersInfoDialog::touchBegan(Touch* touch) {
    if (!bg || !touch || !animation) return false;
    if (!kStage.containsPoint(bg->convertToNodeSpace(touch->getLocation()))) return false;
    changeLoopAction();
    return true;
}

// Does nothing if the owner scene, the target dialog or a fitting building is missing.
void SoldiersInfoDialog::onReturnButton(Ref*) {
    Scene* scene = getOwner();
    if (!scene) return;
    if (returnType == eSoldiersInfoReturnInstitute) {
        auto* institute =
            dynamic_cast<SoldiersInstituteDialog*>(scene->getDialogByName(kSoldiersInstituteDialog));
        if (!institute) return;
        // The institute's content is rebuilt before it is shown.
        institute->createSoldierInstituteUi();
        scene->showDialog(kSoldiersInstituteDialog);
        return;
    }
    if (returnType != eSoldiersInfoReturnBarracks) return;
    Building* b = BuildingsManager::getInstance()->getCurBuilding();
    // The current building is checked again at the time of the tap: it must be a barracks that is
    // either idle or producing.
    if (!b || b->getBuildingType() != eBuildingBarracks ||
        (b->getBuildingStatus() != eBuildingStatus_normal &&
         b->getBuildingStatus() != eBuildingStatus_Product))
        return;
    auto* home = dynamic_cast<HomeScene*>(scene);
    if (!home) return;
    ZQSocketManager* m = ZQSocketManager::getInstance();
    // The command is queued first, then sent; the reply goes to the home scene's handler, not to
    // this dialog.
    m->AddCmd(CMD_SOLDIER_RESEARCH_LIST);
    m->SendCommand(home, &HomeScene::responseEvent_SoldierProduct, false);
    // Only tells the production dialog which barracks it stands for; this method doesn't show it.
    if (auto* product = dynamic_cast<SoldierProductDialog*>(scene->getDialogByName(kSoldierProductDialog)))
        product->_nBarracksId = b->getId();
}
