/*
 * Lets the player found an army, or edit the own one, through three views on one background: an
 * introduction, the form, and an icon picker laid over the form. init builds all three once, the
 * showView methods only switch visibility, and refreshViewRoot fills the form for founding or
 * editing. The form's state lives in openStatus, honourOption, honourRequirement and icon, with
 * the name and description kept in the edit boxes; cmd_Army_Creat sends them all. While the picker
 * is open the panel is registered with the touch dispatcher, and each way out of the picker,
 * including onExit, has to undo that.
 */
#include "Views/Dialogs/ArmyPanelCreat.h"

#include <fmt/format.h>

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/FinancesType.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableConstant.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/InfoBoxManager.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/LayerColor.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Touch.h"

using namespace engine;

namespace {
// Lower numbers are asked for a touch first. The picker's buttons use -5001, the picker itself
// -5000, the form's buttons -1001 and its edit boxes -10, so an open picker comes before
// everything in the form while its own buttons still come before it.
constexpr int kPickerPriority = -5000;
constexpr int kCampLevelToFound = 3;
const Color3B kCream(254, 237, 191);
const Color3B kTyped(192, 115, 85);

int constantOf(int id) {
    return TableConstant::getInstance()->getNumById(id);
}

// The pressed picture also serves as the disabled one. The menu sits at the parent's origin, so p
// is a position in the parent. The tag is 0; a caller that needs another sets it afterwards.
Button* menuButton(Node* parent, const char* normal, const char* pressed, ArmyPanelCreat* owner,
                   void (ArmyPanelCreat::*fn)(Ref*), const Vec2& p, const char* name, int priority = -1001) {
    Button* b = Button::createButtonWithFrameName(normal, pressed, pressed, owner, fn, p, 0);
    b->setName(name);
    Menu* menu = Menu::create(b);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(priority);
    parent->addChild(menu);
    return b;
}

LabelTTF* placed(Node* parent, const std::string& s, float size, const Color3B& colour, const Vec2& p,
                 const Vec2& anchor = Vec2(0.5f, 0.5f)) {
    LabelTTF* l = armyviews::ttf(s, size, colour);
    l->setAnchorPoint(anchor);
    l->setPosition(p);
    parent->addChild(l);
    return l;
}

EditBox* editBox(Node* parent, const Size& size, const Vec2& p, int placeholder, int maxLength,
                 const char* name) {
    // The two states look alike but need a sprite each, because each becomes a separate node in
    // the edit box.
    Scale9Sprite* normal = armyviews::nine("frame/frame_042.png", Rect(15, 15, 30, 30), size);
    Scale9Sprite* pressed = armyviews::nine("frame/frame_042.png", Rect(15, 15, 30, 30), size);
    EditBox* box = EditBox::create(size, normal, pressed);
    box->setName(name);
    box->setPosition(p);
    box->setInputFlag(EditBoxInputFlag::SENSITIVE);
    box->setPlaceHolder(dialogkit::text(placeholder));
    box->setFont(armyviews::kFont, 24);
    box->setPlaceholderFont(armyviews::kFont, 24);
    box->setMaxLength(maxLength);
    box->setTouchPriority(-10);
    box->setFontColor(kTyped);
    box->setPlaceholderFontColor(kTyped);
    parent->addChild(box);
    return box;
}
}  // namespace

ArmyPanelCreat* ArmyPanelCreat::create() {
    auto* p = new ArmyPanelCreat();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ArmyPanelCreat::init() {
    if (!Layer::init()) return false;
    armyviews::loadFrames();
    background = armyviews::drawPanelBackground(this);
    // All three views must exist before showView1, which touches intro, form and picker without
    // checking them.
    initCreatView1();
    initCreatView2();
    initCreatView3();
    showView1();
    return true;
}

// The touch dispatcher must not keep the panel as a delegate after it has left the scene, which
// would happen if the dialog closed with the picker open.
void ArmyPanelCreat::onExit() {
    releasePickerTouch();
    Layer::onExit();
}

// Claims a touch only while the picker is visible. Together with the swallow flag given at
// registration this keeps taps beside the picker's buttons from reaching the form below.
bool ArmyPanelCreat::touchBegan(Touch*) {
    return picker && picker->isVisible();
}

// A dialog of another class gives null here; the methods that use parent check for that.
void ArmyPanelCreat::setParent(Dialog* dialog) {
    parent = dynamic_cast<ArmyDialog*>(dialog);
}

void ArmyPanelCreat::initCreatView1() {
    intro = Node::create();
    background->addChild(intro);
    const Size s = background->getContentSize();
    const float w = s.width, h = s.height;
    nextButton = menuButton(intro, "button/button_normal_002.png", "button/button_press_002.png", this,
                            &ArmyPanelCreat::onButton_next, Vec2(w * 0.5f, h * 0.1f), "ArmyCreatNext");
    nextButton->setText(dialogkit::text(891).c_str(), 20, Color3B::WHITE);
    campNotice = placed(intro, dialogkit::text(994), 30, Color3B::WHITE, Vec2(w * 0.5f, h * 0.1f));
    campNotice->setName("ArmyCreatCampNotice");
    campNotice->setVisible(false);
    Building* camp = BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingLegionCamp);
    // A missing camp counts like one that is too low. At level 2 the notice takes the place of the
    // next button, at level 3 the button stays. This is decided once, when the panel is built.
    if (!camp || camp->getLevel() < kCampLevelToFound) {
        if (!camp)
            gLogf(eLogDialog, "[ArmyPanelCreat] --- the player has no army camp; founding is not offered");
        nextButton->setVisible(false);
        campNotice->setVisible(true);
    }
    placed(intro, dialogkit::text(928), 30, kCream, Vec2(w * 0.5f, h * 0.9f));
    // Eight lines with the texts 929 to 936, each 50 below the one before.
    for (int k = 0; k < 8; ++k)
        placed(intro, dialogkit::text(929 + k), 21, kCream, Vec2(w * 0.12f, h * 0.8f - 50.f * k),
               Vec2(0, 0.5f));
}

void ArmyPanelCreat::initCreatView2() {
    form = Node::create();
    background->addChild(form);
    backButton = menuButton(form, "button/button_normal_038.png", "button/button_press_038.png", this,
                            &ArmyPanelCreat::onButton_backMineGroup, Vec2(-12, 713), "ArmyCreatBack");
    backButton->setVisible(false);
    nameBox = editBox(form, Size(525, 53), Vec2(481, 575), 868, 16, "ArmyCreatName");
    // The label shares the name box's position. Only one of the two is visible: the box when
    // founding, the label when editing, where the name cannot be changed.
    nameLabel = placed(form, "", 24, kTyped, Vec2(481, 575));
    nameLabel->setName("ArmyCreatNameLabel");
    nameLabel->setVisible(false);
    decBox = editBox(form, Size(519, 106), Vec2(481, 359), 869, 25, "ArmyCreatDec");
    decBox->setInputMode(EditBoxInputMode::SINGLE_LINE);
    iconSprite = dialogkit::sprite(armyviews::iconFrame(icon).c_str());
    iconSprite->setName("ArmyCreatIconSprite");
    iconSprite->setPosition(Vec2(381, 481));
    iconSprite->setScale(0.7f);
    form->addChild(iconSprite);
    menuButton(form, "button/button_normal_002.png", "button/button_press_002.png", this,
               &ArmyPanelCreat::onButton_icon, Vec2(551, 485), "ArmyCreatIcon")
        ->setText(dialogkit::text(906).c_str(), 18, Color3B::WHITE);
    struct Arrow {
        void (ArmyPanelCreat::*fn)(Ref*);
        float x, y;
        bool left;
        const char* name;
    };
    // One arrow picture serves both directions; the left ones are turned by 180 degrees.
    for (const Arrow& a :
         {Arrow{&ArmyPanelCreat::onButton_openLeft, 351, 250, true, "ArmyOpenLeft"},
          Arrow{&ArmyPanelCreat::onButton_openRight, 611, 250, false, "ArmyOpenRight"},
          Arrow{&ArmyPanelCreat::onButton_openNumLeft, 351, 155, true, "ArmyHonourLeft"},
          Arrow{&ArmyPanelCreat::onButton_openNumRight, 611, 155, false, "ArmyHonourRight"}}) {
        Button* b = menuButton(form, "button/button_normal_084.png", "button/button_press_084.png", this,
                               a.fn, Vec2(a.x, a.y), a.name);
        if (a.left) b->setRotation(180);
    }
    // The plates are added before the status and honour labels so that the labels are drawn on top
    // of them.
    for (float y : {250.f, 155.f}) {
        Scale9Sprite* plate = armyviews::nine("frame/frame_042.png", Rect(), Size(170, 40));
        plate->setPosition(Vec2(481, y));
        form->addChild(plate);
    }
    openStatus = eArmyStatusOpen2;
    openLabel = placed(form, ArmyManager::getInstance()->getArmyStateStringByType(openStatus), 20, kTyped,
                       Vec2(481, 250));
    openLabel->setName("ArmyCreatOpen");
    honourLabel = placed(form, "", 20, kTyped, Vec2(481, 155));
    honourLabel->setName("ArmyCreatHonour");
    // Writes into honourLabel, so the label has to be created first.
    setHonourOption(kFirstHonourOption);
    confirmButton = menuButton(form, "button/button_normal_004.png", "button/button_press_004.png", this,
                               &ArmyPanelCreat::onButton_create, Vec2(485, 50), "ArmyCreatConfirm");
    // The button's caption is the price of founding, constant 166, the same value that
    // responseEvent deducts in runes.
    confirmButton->setText(fmt::format("{}", constantOf(166)).c_str(), 18, Color3B::WHITE);
    priceIcon = dialogkit::sprite("icon/icon_018.png");
    priceIcon->setPosition(Vec2(0, confirmButton->getContentSize().height * 0.5f));
    confirmButton->addChild(priceIcon);
    const int captions[5] = {937, 938, 939, 940, 941};
    const float ys[5] = {575, 486, 403, 250, 155};
    for (int k = 0; k < 5; ++k)
        placed(form, dialogkit::text(captions[k]), 20, kCream, Vec2(72, ys[k]), Vec2(0, 0.5f));
}

void ArmyPanelCreat::initCreatView3() {
    picker = Node::create();
    picker->setName("ArmyIconPicker");
    const Size bs = background->getContentSize();
    picker->setPosition(Vec2(bs.width / 2, bs.height / 2));
    background->addChild(picker, 10);
    const Size vis = Director::getInstance()->getVisibleSize();
    // The shade is 1.2 times the visible size and shifted by half of that, 0.6, so it is centred
    // on the picker and reaches past the edges of the screen.
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 150), vis.width * 1.2f, vis.height * 1.2f);
    shade->setPosition(Vec2(-vis.width * 0.6f, -vis.height * 0.6f));
    picker->addChild(shade);
    engine::Sprite* frame = dialogkit::sprite("commonFrame/frame_085.png");
    picker->addChild(frame);
    const Size fs = frame->getContentSize();
    // The frame is centred on the picker's origin. This node sits at the frame's lower left
    // corner, so the children's positions can be counted from there.
    Node* corner = Node::create();
    corner->setPosition(Vec2(-fs.width / 2, -fs.height / 2));
    picker->addChild(corner);
    menuButton(corner, "button/button_normal_002.png", "button/button_press_002.png", this,
               &ArmyPanelCreat::onButton_iconYes, Vec2(110, 29), "ArmyIconOk", kPickerPriority - 1)
        ->setText(dialogkit::text(893).c_str(), 18, Color3B::WHITE);
    menuButton(corner, "button/button_normal_002.png", "button/button_press_002.png", this,
               &ArmyPanelCreat::onButton_iconNo, Vec2(335, 29), "ArmyIconCancel", kPickerPriority - 1)
        ->setText(dialogkit::text(896).c_str(), 18, Color3B::WHITE);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 5; ++c) {
            // Numbers the icons 1 to 10 row by row: r = 1, c = 2 gives 8. The number is at once
            // the icon's type, the tag and the key in highlights.
            const int n = 1 + 5 * r + c;
            const Vec2 p(static_cast<float>(60 + fs.width * 0.18 * c),
                         static_cast<float>(20 + fs.height * 0.3 * (r + 1)));
            engine::Sprite* mark = dialogkit::sprite("frame/frame_157.png");
            mark->setTag(n);
            mark->setPosition(p);
            mark->setVisible(false);
            // Added before the icon's button, so the mark lies behind the icon.
            corner->addChild(mark);
            highlights[n] = mark;
            const std::string f = ArmyManager::getArmyIconStringByType(n);
            Button* b = menuButton(corner, f.c_str(), f.c_str(), this, &ArmyPanelCreat::onButton_checkBox, p,
                                   "", kPickerPriority - 1);
            b->setName(fmt::format("ArmyIconPick{}", n));
            // menuButton creates the button with tag 0; onButton_checkBox tells the icons apart by
            // this tag alone.
            b->setTag(n);
            b->setScale(0.9f);
        }
    placed(corner, dialogkit::text(906), 25, Color3B(255, 239, 192), Vec2(224, 252));
}

void ArmyPanelCreat::showView1() {
    intro->setVisible(true);
    form->setVisible(false);
    picker->setVisible(false);
}

void ArmyPanelCreat::showView2() {
    intro->setVisible(false);
    form->setVisible(true);
    picker->setVisible(false);
}

// The form stays visible under the picker's half transparent shade.
void ArmyPanelCreat::showView3() {
    intro->setVisible(false);
    form->setVisible(true);
    picker->setVisible(true);
}

// Constant 115 is the number of options, and the options have consecutive ids. A count of 5 makes
// the last one kFirstHonourOption + 4; a count below 1 is raised to 1, so the first option always
// exists.
int ArmyPanelCreat::lastHonourOption() const {
    return kFirstHonourOption - 1 + std::max(1, constantOf(115));
}

// An option is itself an id in the constant table, and its entry is the honour required. Option,
// requirement and label change together here so that they cannot drift apart.
void ArmyPanelCreat::setHonourOption(int option) {
    honourOption = option;
    honourRequirement = constantOf(option);
    honourLabel->setString(fmt::format("{}", honourRequirement));
}

// Fills the form for the given mode but does not choose which view is visible. Editing needs the
// own army's data; without it the form falls back to founding, which also keeps own from being
// used as null below.
void ArmyPanelCreat::refreshViewRoot(eCreatType newMode) {
    mode = newMode;
    const sArmyInfo* own = ArmyManager::getInstance()->getOwnArmyInfo();
    if (mode == eEdit && !own) {
        gLogf(eLogDialog, "[ArmyPanelCreat] --- no own army to edit; the form stays in create mode");
        mode = eCreat;
    }
    ArmyManager* army = ArmyManager::getInstance();
    if (mode == eCreat) {
        openStatus = eArmyStatusOpen2;
        setHonourOption(kFirstHonourOption);
        icon = 1;
        nameBox->setText("");
        nameBox->setEnabled(true);
        nameBox->setVisible(true);
        nameLabel->setVisible(false);
        decBox->setText("");
        confirmButton->setText(fmt::format("{}", constantOf(166)).c_str(), 18, Color3B::WHITE);
        priceIcon->setVisible(true);
        backButton->setVisible(false);
    } else {
        openStatus = own->openStatus;
        // 0 means that no option matches. The loop looks for the option whose value equals the
        // army's honour and stops at the first hit.
        honourOption = 0;
        for (int o = kFirstHonourOption; o <= lastHonourOption(); ++o)
            if (constantOf(o) == own->honor) {
                setHonourOption(o);
                break;
            }
        if (honourOption == 0) {
            // None of the options: the army's own value stays until an arrow is pressed.
            honourRequirement = static_cast<int>(own->honor);
            honourLabel->setString(fmt::format("{}", own->honor));
        }
        icon = own->icon;
        nameBox->setText(own->name);
        nameBox->setEnabled(false);
        nameBox->setVisible(false);
        // The label is read back from the box, so it shows the same name that cmd_Army_Creat will
        // send.
        nameLabel->setString(nameBox->getText());
        nameLabel->setVisible(true);
        decBox->setText(own->dec);
        confirmButton->setText(dialogkit::text(899).c_str(), 18, Color3B::WHITE);
        priceIcon->setVisible(false);
        backButton->setVisible(true);
    }
    // Both branches only set openStatus and icon; the label and the picture are brought up to date
    // here for either mode.
    openLabel->setString(army->getArmyStateStringByType(openStatus));
    dialogkit::setFrame(iconSprite, armyviews::iconFrame(icon));
}

void ArmyPanelCreat::onButton_next(Ref*) {
    showView2();
}

void ArmyPanelCreat::onButton_icon(Ref*) {
    // Registered only while the picker is open, with swallowing on. pickerTouch records it so that
    // the removal happens exactly once.
    Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, kPickerPriority, true);
    pickerTouch = true;
    showView3();
}

// Can be called at any time: without a registration it does nothing. That matters because onExit
// calls it whether or not the picker was open.
void ArmyPanelCreat::releasePickerTouch() {
    if (!pickerTouch) return;
    Director::getInstance()->getTouchDispatcher()->removeDelegate(this);
    pickerTouch = false;
}

void ArmyPanelCreat::onButton_checkBox(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    // Shows the mark of the clicked icon and hides the others, so at most one is lit. The choice
    // stays in pendingIcon and reaches the form only through onButton_iconYes.
    for (auto& [n, mark] : highlights) mark->setVisible(n == node->getTag());
    pendingIcon = node->getTag();
}

void ArmyPanelCreat::onButton_iconYes(Ref*) {
    // Before any icon was clicked there is nothing to take.
    if (pendingIcon >= 1) icon = pendingIcon;
    dialogkit::setFrame(iconSprite, armyviews::iconFrame(icon));
    showView2();
    releasePickerTouch();
}

// icon is left alone, so the form keeps its picture. The mark is not cleared either and is still
// lit when the picker opens again.
void ArmyPanelCreat::onButton_iconNo(Ref*) {
    showView2();
    releasePickerTouch();
}

// The left arrow steps up towards eArmyStatusOpen2 and the right one down towards
// eArmyStatusClosed. At either end the value stays put instead of wrapping round.
void ArmyPanelCreat::onButton_openLeft(Ref*) {
    if (openStatus != eArmyStatusOpen2) ++openStatus;
    openLabel->setString(ArmyManager::getInstance()->getArmyStateStringByType(openStatus));
}

void ArmyPanelCreat::onButton_openRight(Ref*) {
    if (openStatus != eArmyStatusClosed) --openStatus;
    openLabel->setString(ArmyManager::getInstance()->getArmyStateStringByType(openStatus));
}

// From an honour value that matches no option, either arrow goes to the first option; after that
// the steps are one at a time and stop at the last or first option.
void ArmyPanelCreat::onButton_openNumRight(Ref*) {
    if (honourOption == 0)
        setHonourOption(kFirstHonourOption);
    else if (honourOption < lastHonourOption())
        setHonourOption(honourOption + 1);
}

void ArmyPanelCreat::onButton_openNumLeft(Ref*) {
    if (honourOption == 0)
        setHonourOption(kFirstHonourOption);
    else if (honourOption > kFirstHonourOption)
        setHonourOption(honourOption - 1);
}

// Only the name is required; an empty description is not stopped by the first check. Both texts
// must then pass gCanSendWhole before anything is sent.
void ArmyPanelCreat::onButton_create(Ref*) {
    if (nameBox->getText().empty()) {
        InfoBoxManager::getInstance()->showInfoBox(dialogkit::text(525), "");
        return;
    }
    if (!gCanSendWhole(nameBox->getText()) || !gCanSendWhole(decBox->getText())) {
        dialogkit::notice(this, dialogkit::text(kTextNotSendable));
        return;
    }
    cmd_Army_Creat();
}

// Founding and editing use the same command, and mode is not among its parameters. The honour goes
// out as the required value and not as the option's id, so an army's own value outside the options
// is sent unchanged.
void ArmyPanelCreat::cmd_Army_Creat() {
    ZQSocketManager::getInstance()
        ->AddCmd(CMD_ARMY_CREAT)
        ->AddParam("name", nameBox->getText())
        ->AddParam("icon", icon)
        ->AddParam("dec", decBox->getText())
        ->AddParam("openStatus", openStatus)
        ->AddParam("honor", honourRequirement);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelCreat::responseEvent, false);
}

void ArmyPanelCreat::onButton_backMineGroup(Ref*) {
    if (!parent) return;
    parent->refreshCheckBox();
    parent->initFirstCheckBoxState_HaveArmy();
}

void ArmyPanelCreat::responseEvent(int cmd, const Json::Value& reply) {
    if (cmd != CMD_ARMY_CREAT || JsonAccess::getInt(reply, "result") != 0) return;
    ArmyManager* army = ArmyManager::getInstance();
    // An army id of -1 means the player had no army, so this reply is to a founding and the price
    // is deducted; an edit costs nothing. The test has to come before insertArmyId stores the new
    // id.
    if (army->getArmyId() == -1)
        FinancesManager::getInstance()->setResouceNumEx(eFinancesRune, -constantOf(166), -1);
    army->insertArmyId(JsonAccess::getInt64(reply, "parid"));
    // The dialog then asks the server again whether the player has an army, so the tabs to offer
    // are decided from that answer.
    if (parent) {
        parent->refreshCheckBox();
        parent->cmd_CHECK_HAVE_ARMY();
    }
}
