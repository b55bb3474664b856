/*
 * Builds the sign-in window from the SignInDetail record held by ActivityManager, sends the
 * player's sign, make-up and streak claims to the server, and applies the replies to that same
 * record. init lays out the frame, then calls buildGrid, buildStreaks and updateUI in that order,
 * because updateUI writes to the marks and claim buttons the other two store. A click reaches
 * onButtonAll, which sends a command or, for a make-up, first opens a box answered in
 * onInfoBoxButtonClick. responseEvent changes the record and passes the reward to giveReward,
 * which shows it and runs updateUI again.
 */
#include "Views/Dialogs/ActivitySignInDialog.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>
#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/FinancesType.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ActivityFirstPayDialog.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {
constexpr const char* kFont = "LiHei Pro.ttf";
constexpr const char* kButtonNormal = "button/button_normal_002.png";
constexpr const char* kButtonPressed = "button/button_press_002.png";
constexpr const char* kButtonDisabled = "button/button_disable_002.png";
// Item name given to analytics for both the purchase and the use of a make-up, so the two entries
// refer to the same item.
constexpr const char* kResignItem = "补签消耗符石";
constexpr int kSoulReward = 4;
constexpr int kMakeUpNoteNumber = 50;
const Rect kFrameInsets(15, 15, 30, 30);
const Color3B kTitleColour(254, 237, 191);
const Color3B kDaysColour(27, 127, 169);
const Color3B kNoteColour(141, 29, 34);

LabelTTF* ttf(const std::string& s, float size, const Color3B& colour = Color3B::WHITE) {
    LabelTTF* l = LabelTTF::create(s, kFont, size);
    l->setColor(colour);
    return l;
}

// If the sprite frame is missing, the log says so and an empty Scale9Sprite takes its place,
// because callers position and add the result without a null check.
Scale9Sprite* panel9(const Size& size) {
    Scale9Sprite* s = Scale9Sprite::createWithSpriteFrameName("frame/frame_043.png", kFrameInsets);
    if (!s) {
        gLogAlwaysf("FAILED @ [ActivitySignInDialog] --- sprite frame frame/frame_043.png is missing!");
        s = Scale9Sprite::create();
    }
    s->setPreferredSize(size);
    return s;
}

// The icon of a reward kind; soul stones are drawn smaller.
engine::Sprite* rewardIcon(int type, int typeId) {
    engine::Sprite* icon = dialogkit::sprite(ActivityManager::getResPathByType(type, typeId).c_str());
    if (type == kSoulReward) icon->setScale(0.55f);
    return icon;
}

}  // namespace

// Until autorelease the object belongs to this function, so a failed init has to delete it here.
// Afterwards the caller must add or retain it to keep it alive.
ActivitySignInDialog* ActivitySignInDialog::create() {
    auto* d = new ActivitySignInDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// Fails only when Dialog::init fails. A missing record does not stop it: the window then opens
// with an empty grid, no streak boxes, and the sign and make-up buttons disabled.
bool ActivitySignInDialog::init() {
    if (!Dialog::init(kActivitySignInDialogName)) return false;
    // Keep this ahead of the first sprite, since everything below asks for its image by frame
    // name.
    loadActivityFrames();
    bg = dialogkit::sprite("frame/frame_001.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    const Size s = bg->getContentSize();

    LabelTTF* title = ttf(dialogkit::text(1079), 30, kTitleColour);
    title->setAnchorPoint(Vec2(0.5f, 1));
    title->setPosition(Vec2(s.width / 2, s.height - 5));
    bg->addChild(title);
    // The handler is named through Dialog, so the target is passed as a Dialog pointer to match.
    // Tag 0 equals kTagSign, but this button never reaches onButtonAll, so the two do not clash.
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    closeButton->setName("SignInClose");

    engine::Sprite* monthPlate = dialogkit::sprite("frame/frame_143.png");
    monthPlate->setPosition(Vec2(780, 630));
    bg->addChild(monthPlate);
    SignInDetail* detail = ActivityManager::getInstance()->getSignInDetail();
    LabelBMFont* month =
        LabelBMFont::create(detail ? fmt::format("{}", detail->month) : "", "numbertime.fnt");
    month->setName("SignInMonth");
    month->setPosition(Vec2(670, 630));
    bg->addChild(month);

    engine::Sprite* signedPlate = dialogkit::sprite("frame/frame_154.png");
    signedPlate->setAnchorPoint(Vec2(0, 0.5f));
    signedPlate->setPosition(Vec2(620, 510));
    bg->addChild(signedPlate);
    // The zero is a starting value, as it is for makeUpLabel below. updateUI writes the real
    // counts at the end of init, and both stay at zero when there is no record.
    signedLabel = LabelBMFont::create("0", "month.fnt");
    signedLabel->setColor(kDaysColour);
    signedLabel->setPosition(Vec2(820, 502));
    bg->addChild(signedLabel);
    engine::Sprite* makeUpPlate = dialogkit::sprite("frame/frame_155.png");
    makeUpPlate->setAnchorPoint(Vec2(0, 0.5f));
    makeUpPlate->setPosition(Vec2(620, 430));
    bg->addChild(makeUpPlate);
    makeUpLabel = LabelBMFont::create("0", "month.fnt");
    makeUpLabel->setPosition(Vec2(820, 422));
    bg->addChild(makeUpLabel);

    // The sign and make-up buttons share one handler and are told apart by tag alone. They get a
    // disabled image because updateUI switches them off.
    signButton =
        Button::createButtonWithFrameName(kButtonNormal, kButtonPressed, kButtonDisabled, this,
                                          &ActivitySignInDialog::onButtonAll, Vec2(650, 335), kTagSign);
    signButton->setName("SignInSign");
    signButton->setText(dialogkit::text(1079).c_str(), 20, Color3B::WHITE);
    makeUpButton =
        Button::createButtonWithFrameName(kButtonNormal, kButtonPressed, kButtonDisabled, this,
                                          &ActivitySignInDialog::onButtonAll, Vec2(870, 335), kTagMakeUp);
    makeUpButton->setName("SignInMakeUp");
    makeUpButton->setText(dialogkit::text(1082).c_str(), 20, Color3B::WHITE);
    makeUpNote =
        ttf(LanguageManager::formatText(dialogkit::text(1083), {kMakeUpNoteNumber}), 25, kNoteColour);
    makeUpNote->setAnchorPoint(Vec2(0.5f, 0.5f));
    makeUpNote->setPosition(Vec2(775, 290));
    bg->addChild(makeUpNote);
    // The menu sits at the origin of bg, so the button positions given above are coordinates
    // within bg. Order 5 keeps it over the cells, icons and marks, which use 1 to 3.
    Menu* menu = Menu::create(closeButton, signButton, makeUpButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(menu, 5);

    // Both panels are added at the default order, so the cells, streak boxes and streak title,
    // added at 1 or higher, draw over them.
    Scale9Sprite* streakFrame = panel9(Size(945, 208));
    streakFrame->setPosition(Vec2(s.width / 2, 120));
    bg->addChild(streakFrame);
    Scale9Sprite* gridFrame = panel9(Size(454, 456));
    gridFrame->setAnchorPoint(Vec2(0, 1));
    gridFrame->setPosition(Vec2(35, 687));
    bg->addChild(gridFrame);
    LabelTTF* streakTitle = ttf(dialogkit::text(1085), 20);
    streakTitle->setPosition(Vec2(117, 210));
    bg->addChild(streakTitle, 1);

    buildGrid();
    buildStreaks();
    updateUI();
    return true;
}

// Lays out one cell per entry of detail->signs, in list order, so cell i always shows the reward
// that setAddSigned reports as index i.
void ActivitySignInDialog::buildGrid() {
    SignInDetail* detail = ActivityManager::getInstance()->getSignInDetail();
    // Bounded by both the arrays and the record: 30 entries fill 25 cells, 20 entries fill 20, and
    // no record fills none. updateUI relies on this count to touch only marks that exist.
    cellCount = detail ? std::min(kCells, static_cast<int>(detail->signs.size())) : 0;
    for (int i = 0; i < cellCount; ++i) {
        const SignInInfo* sign = detail->signs[static_cast<std::size_t>(i)];
        engine::Sprite* cell = dialogkit::sprite("frame/frame_142.png");
        const Size cs = cell->getContentSize();
        // Five cells to a row, with rows going downwards. Index 7 gives column 2 and row 1, so it
        // lies two steps right of the first cell and one step below it.
        const Vec2 at(90 + static_cast<float>(i % 5) * (cs.width + 7),
                      640 - static_cast<float>(i / 5) * (cs.height + 10));
        cell->setName(fmt::format("SignInCell{}", i));
        cell->setPosition(at);
        bg->addChild(cell, 1);
        // The icon and the mark are children of bg and take the cell's own position, stacked by
        // orders 2 and 3. The count label is a child of the cell and is placed in the cell's
        // coordinates instead.
        engine::Sprite* icon = rewardIcon(sign->type, sign->typeId);
        icon->setPosition(at);
        bg->addChild(icon, 2);
        engine::Sprite* mark = dialogkit::sprite("icon/icon_046.png");
        mark->setPosition(at);
        // A starting state only, since updateUI decides the marks again from the signed count
        // before init returns.
        mark->setVisible(sign->done);
        bg->addChild(mark, 3);
        LabelTTF* count = ttf(fmt::format("{}", sign->count), 15);
        count->setAnchorPoint(Vec2(0.5f, 0));
        count->setPosition(Vec2(cs.width / 2, 0));
        cell->addChild(count);
        // These arrays only point at the nodes, which the node tree owns; onExit clears them.
        cells[i] = cell;
        cellIcons[i] = icon;
        marks[i] = mark;
        cellCounts[i] = count;
    }
}

// Builds a box for each streak entry up to kStreaks. Slots without an entry keep a null button,
// which updateUI uses as the sign to skip them.
void ActivitySignInDialog::buildStreaks() {
    SignInDetail* detail = ActivityManager::getInstance()->getSignInDetail();
    const int n = detail ? std::min(kStreaks, static_cast<int>(detail->continues.size())) : 0;
    for (int c = 0; c < n; ++c) {
        const SignInInfo* streak = detail->continues[static_cast<std::size_t>(c)];
        engine::Sprite* box = dialogkit::sprite("frame/frame_093.png");
        box->setAnchorPoint(Vec2(0.5f, 1));
        // Boxes stand 180 apart, so the centres run from 150 for the first to 870 for the fifth.
        box->setPosition(Vec2(150 + 180.0f * static_cast<float>(c), 194));
        bg->addChild(box, 1);
        const float x = box->getContentSize().width / 2;
        // The day count comes from the slot and not from the record: slot 2 reads 5 * 3 = 15 days.
        // updateUI unlocks slots by the same step, so the two must change together.
        LabelTTF* days =
            ttf(LanguageManager::formatText(dialogkit::text(1086), {kDaysPerStreak * (c + 1)}), 17);
        days->setPosition(Vec2(x, 154));
        box->addChild(days);
        engine::Sprite* icon = rewardIcon(streak->type, streak->typeId);
        icon->setPosition(Vec2(x, 95));
        box->addChild(icon);
        LabelTTF* count = ttf(fmt::format("{}", streak->count), 15);
        count->setAnchorPoint(Vec2(0.5f, 0));
        count->setPosition(Vec2(x, 58));
        box->addChild(count);
        // The slot number travels in the tag: slot 2 gets tag 4, and onButtonAll subtracts
        // kTagFirstStreak to get 2 back.
        Button* claim = Button::createButtonWithFrameName(kButtonNormal, kButtonPressed, kButtonDisabled,
                                                          this, &ActivitySignInDialog::onButtonAll,
                                                          Vec2(x, 32), kTagFirstStreak + c);
        claim->setName(fmt::format("SignInStreak{}", c));
        claim->setText(dialogkit::text(785).c_str(), 20, Color3B::WHITE);
        // Each box has a menu of its own, so the claim button is placed in the box's coordinates
        // and moves with the box.
        Menu* menu = Menu::create(claim);
        menu->setPosition(Vec2(0, 0));
        menu->setTouchPriority(kDialogMenuTouchPriority);
        box->addChild(menu);
        LabelTTF* notYet = ttf(dialogkit::text(1084), 20);
        notYet->setPosition(Vec2(x, 32));
        box->addChild(notYet);
        // The claim button and the notYet label occupy the same spot. With a status other than 1
        // or 2 both are still visible here, and updateUI then shows one and hides the other.
        if (streak->status == 1) {
            notYet->setVisible(false);
        } else if (streak->status == 2) {
            claim->setEnabled(false);
            claim->setText(dialogkit::text(1121).c_str(), 20, Color3B::WHITE);
            notYet->setVisible(false);
        }
        streakIcons[c] = icon;
        streakCounts[c] = count;
        streakTitles[c] = days;
        streakButtons[c] = claim;
        streakNotYet[c] = notYet;
    }
}

// Redraws the counts, marks and button states from the record. It runs at the end of init and
// after each reward, so the record must be changed before it is called.
void ActivitySignInDialog::updateUI() {
    SignInDetail* detail = ActivityManager::getInstance()->getSignInDetail();
    if (!detail) {
        // Nothing to sign against: the frame and its close button only.
        signButton->setEnabled(false);
        makeUpButton->setEnabled(false);
        return;
    }
    if (detail->signedToday) signButton->setEnabled(false);
    const int n = detail->getSignedNum();
    // Signs are taken in order, so the count alone decides the marks: with n at 12, cells 0 to 11
    // are marked and the rest are not.
    for (int i = 0; i < cellCount; ++i) marks[i]->setVisible(i < n);
    const int makeUp = detail->getReSignedNum();
    if (makeUp < 1) makeUpButton->setEnabled(false);
    signedLabel->setString(fmt::format("{}", n));
    makeUpLabel->setString(fmt::format("{}", makeUp));
    for (int c = 0; c < kStreaks; ++c) {
        Button* claim = streakButtons[c];
        // A null slot had no streak entry when the boxes were built, so skipping it also avoids
        // indexing detail->continues past its end.
        if (!claim) continue;
        // Integer division gives the number of full streaks. With 12 days signed, 12 / 5 = 2, so
        // slots 0 and 1 show the claim button and slots 2 to 4 show the label.
        if (c < n / kDaysPerStreak) {
            claim->setVisible(true);
            streakNotYet[c]->setVisible(false);
            // responseEvent sets done once a claim is accepted, and this test then blocks a second
            // claim of the same streak.
            if (detail->continues[static_cast<std::size_t>(c)]->done) {
                claim->setEnabled(false);
                claim->setText(dialogkit::text(1121).c_str(), 20, Color3B::WHITE);
            }
        } else {
            claim->setVisible(false);
            streakNotYet[c]->setVisible(true);
            streakNotYet[c]->setString(dialogkit::text(1084));
        }
    }
}

// A sender that is not a Node gets tag -1, which matches no branch, so nothing is sent.
void ActivitySignInDialog::onButtonAll(Ref* sender) {
    auto* item = dynamic_cast<Node*>(sender);
    const int tag = item ? item->getTag() : -1;
    if (tag == kTagSign) {
        sendPlain(kCmdSignIn);
    } else if (tag == kTagMakeUp) {
        // Nothing is sent yet. The box shows the cost, 0 without a record, and the command goes
        // out only if the player accepts in onInfoBoxButtonClick.
        SignInDetail* detail = ActivityManager::getInstance()->getSignInDetail();
        InfoBoxManager::getInstance()->showInfoBoxEx(dialogkit::text(1087), dialogkit::text(26), this,
                                                     ASK_TYPE_RESIGN, true, detail ? detail->resignCost : 0,
                                                     true, eFinancesRune);
    } else if (tag >= kTagFirstStreak && tag < kTagFirstStreak + kStreaks) {
        // The server counts streaks from 0, so tag 6 is sent as index 4. The parameter is chained
        // to AddCmd and must be set before SendCommand.
        ZQSocketManager::getInstance()->AddCmd(kCmdStreakReward)->AddParam("index", tag - kTagFirstStreak);
        ZQSocketManager::getInstance()->SendCommand(this, &ActivitySignInDialog::responseEvent, false);
    }
}

void ActivitySignInDialog::sendPlain(int cmd) {
    ZQSocketManager::getInstance()->AddCmd(cmd);
    ZQSocketManager::getInstance()->SendCommand(this, &ActivitySignInDialog::responseEvent, false);
}

// Both tests matter: another button sends nothing, and an accepted box of a different ask type
// must not buy a make-up.
void ActivitySignInDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (button == eInfoBoxButtonOk && getAskType() == ASK_TYPE_RESIGN) sendPlain(kCmdMakeUp);
}

// Applies a reply to the local record. A non-zero result returns at once, so a refused request
// changes neither the record nor the view and gives no reward.
void ActivitySignInDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "result") != 0) return;
    SignInDetail* detail = ActivityManager::getInstance()->getSignInDetail();
    if (!detail) {
        gLogAlwaysf("FAILED @ [ActivitySignInDialog] --- reply {} without a sign-in record", cmd);
        return;
    }
    const bool outer = UserManager::getInstance()->isOuterNet();
    switch (cmd) {
        case kCmdSignIn: {
            // Marks the next day as signed in the record and yields its index, which also picks
            // the reward. A negative index means no day was left, and the reply is dropped before
            // any reward.
            const int index = detail->setAddSigned();
            if (index < 0) {
                gLogf(eLogDialog, "FAILED @ [ActivitySignInDialog] --- a sign with every day signed");
                return;
            }
            // Set before giveReward, because the updateUI call inside it reads this flag to
            // disable the sign button.
            detail->signedToday = true;
            if (outer) TDCCTalkingDataGA::onEvent("每日签到", {{"签到次数", "1"}});
            const SignInInfo* sign = detail->signs[static_cast<std::size_t>(index)];
            giveReward(sign->type, sign->typeId, sign->count);
            break;
        }
        case kCmdMakeUp: {
            // Takes the next day just as a sign does but leaves signedToday alone, so a make-up
            // does not use up today's sign.
            const int index = detail->setAddSigned();
            if (index < 0) {
                gLogf(eLogDialog, "FAILED @ [ActivitySignInDialog] --- a make-up with every day signed");
                return;
            }
            if (outer) {
                TDCCTalkingDataGA::onEvent("每日签到", {{"补签次数", "1"}});
                TDCCItem::onPurchase(kResignItem, 1, detail->resignCost);
                TDCCItem::onUse(kResignItem, 1);
            }
            // The rune balance is lowered here, only after the server accepted and a day was
            // found, so the two early returns above charge nothing.
            FinancesManager::getInstance()->setResouceNumEx(eFinancesRune, -detail->resignCost, -1);
            const SignInInfo* sign = detail->signs[static_cast<std::size_t>(index)];
            giveReward(sign->type, sign->typeId, sign->count);
            break;
        }
        case kCmdStreakReward: {
            const int index = JsonAccess::getInt(reply, "index");
            // The index comes from the reply, so it is checked against the list before use. With
            // five entries, 0 to 4 pass and 5 is logged and dropped.
            if (index < 0 || index >= static_cast<int>(detail->continues.size())) {
                gLogf(eLogDialog, "FAILED @ [ActivitySignInDialog] --- no streak reward {}", index);
                return;
            }
            SignInInfo* streak = detail->continues[static_cast<std::size_t>(index)];
            streak->done = true;
            giveReward(streak->type, streak->typeId, streak->count);
            break;
        }
        default:
            break;
    }
}

// The reward dialog is looked up in the owner scene. With no scene or no such dialog only the
// display is skipped: the failure is logged and the view is still updated, since the record has
// already changed.
void ActivitySignInDialog::giveReward(int type, int typeId, int count) {
    Scene* scene = getOwner();
    auto* list =
        scene ? dynamic_cast<ResourceDialog*>(scene->getUnModalDialogByName(kResourceDialogName)) : nullptr;
    if (list) {
        auto* r = new ResourceDetails();
        r->type = type;
        r->typeId = typeId;
        r->count = count;
        r->rate = -1.0f;
        list->setResource({r});
        scene->showUnModalDialog(kResourceDialogName);
    } else {
        gLogAlwaysf("FAILED @ [ActivitySignInDialog] --- no reward dialog for the sign-in reward");
    }
    updateUI();
}

// Drops the pointers into the node tree before the base class exits. With cellCount at 0 and the
// claim buttons null, the loops in updateUI have nothing left to touch.
void ActivitySignInDialog::onExit() {
    std::fill(std::begin(cells), std::end(cells), nullptr);
    std::fill(std::begin(cellIcons), std::end(cellIcons), nullptr);
    std::fill(std::begin(cellCounts), std::end(cellCounts), nullptr);
    std::fill(std::begin(marks), std::end(marks), nullptr);
    std::fill(std::begin(streakButtons), std::end(streakButtons), nullptr);
    std::fill(std::begin(streakNotYet), std::end(streakNotYet), nullptr);
    cellCount = 0;
    Dialog::onExit();
}
