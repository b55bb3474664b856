/*
 * Shows four resource changes from a server reply, each in a box with its icon and coloured by its
 * sign. The work has two steps: create builds the frame, the OK button and four empty value
 * labels, and setResurgenceInfo later writes the numbers into them. The label pointers are the
 * only state the two steps share, and they are usable from the end of init until onExit removes
 * the children.
 */
#include "Views/Dialogs/HomeResurgenceDialog.h"

#include <fmt/format.h>

#include "Utils/JsonAccess.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBattleReportDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr int kTitleText = 631, kFootText = 632, kOkText = 485;
const Color3B kLightColour(254, 237, 191);
const Color3B kLossColour(255, 0, 0);
const Color3B kNoneColour(0, 0, 0);

// Below zero is red, exactly zero is black and above zero is the light title colour.
const Color3B& colourOf(long long value) {
    return value < 0 ? kLossColour : value == 0 ? kNoneColour : kLightColour;
}
}  // namespace

HomeResurgenceDialog* HomeResurgenceDialog::create() {
    auto* d = new HomeResurgenceDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool HomeResurgenceDialog::init() {
    if (!Dialog::init(kHomeResurgenceDialogName)) return false;
    reportlooks::loadFrames();
    initBuildLableInfo();
    return true;
}

// Called from init and virtual: an override has to set all four label pointers too, because
// setResurgenceInfo uses them without a null check.
void HomeResurgenceDialog::initBuildLableInfo() {
    bg = dialogkit::sprite("commonFrame/frame_085.png");
    bg->setPosition(Vec2(VisibleRect::width() / 2, VisibleRect::height() / 2));
    addChild(bg);
    const Size s = bg->getContentSize();

    LabelTTF* title = dialogkit::label(dialogkit::text(kTitleText), 25, kLightColour);
    title->setPosition(Vec2(s.width / 2, s.height * 0.91f));
    bg->addChild(title);

    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(menu);
    Button* ok = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", "button/button_normal_002.png",
        static_cast<Dialog*>(this), &Dialog::onCloseButton, Vec2(s.width / 2, 30), 0);
    ok->setText(dialogkit::text(kOkText).c_str(), 25, Color3B::WHITE);
    ok->setName("ResurgenceOk");
    menu->addChild(ok);

    // Each entry carries the address of a label member, so the loop below can both build the box
    // and store its label. A new resource needs an entry here and one in setResurgenceInfo.
    const struct {
        Vec2 at;
        const char* icon;
        float scale;
        LabelTTF** label;
        const char* name;
    } boxes[] = {{Vec2(111, 173), "icon/icon_002.png", 1, &gold_, "ResurgenceGold"},
                 {Vec2(111, 109), "icon/icon_003.png", 1, &crystal_, "ResurgenceCrystal"},
                 {Vec2(349, 173), "icon/icon_004.png", 1, &magic_, "ResurgenceMagic"},
                 {Vec2(349, 109), "icon/icon_022.png", 0.9f, &honor_, "ResurgenceHonor"}};
    for (const auto& b : boxes) {
        Sprite* box = dialogkit::sprite("bar/bar_045.png");
        box->setPosition(b.at);
        bg->addChild(box);
        const Size bs = box->getContentSize();
        Sprite* icon = dialogkit::sprite(b.icon);
        icon->setScale(b.scale);
        icon->setPosition(Vec2(bs.width * 0.1f, bs.height / 2));
        box->addChild(icon);
        LabelTTF* value = dialogkit::label("", 20, kLightColour);
        // Anchored on its right edge at 90% of the box width, so longer numbers grow left towards
        // the icon.
        value->setAnchorPoint(Vec2(1, 0.5f));
        value->setPosition(Vec2(bs.width * 0.9f, bs.height / 2));
        value->setName(b.name);
        box->addChild(value);
        *b.label = value;
    }

    // Shown as it stands: the text is never used as a format.
    LabelTTF* note = dialogkit::label(dialogkit::text(kFootText), 20, Color3B::WHITE);
    note->setPosition(Vec2(s.width / 2, 65));
    bg->addChild(note);
}

// Can be called again while the dialog is up, as it replaces text and colour together. A gold
// value of -250 shows as "-250" in red, 0 as "0" in black and 40 as "40" in the light colour. It
// returns true on every path, so the result does not tell whether the reply held the fields.
bool HomeResurgenceDialog::setResurgenceInfo(const Json::Value& reply) {
    const int gold = JsonAccess::getInt(reply, "gold");
    const int magic = JsonAccess::getInt(reply, "magicCrystal");
    const int crystal = JsonAccess::getInt(reply, "crystal");
    // Honour is read as 64 bits; the three int values are widened to the same type in the table
    // below.
    const long long honor = JsonAccess::getInt64(reply, "honor");
    const struct {
        LabelTTF* label;
        long long value;
    } rows[] = {{gold_, gold}, {magic_, magic}, {crystal_, crystal}, {honor_, honor}};
    for (const auto& r : rows) {
        r.label->setString(fmt::format("{}", r.value));
        r.label->setColor(colourOf(r.value));
    }
    return true;
}

// Takes the children down before the base class leaves. The label pointers are not reset, so
// setResurgenceInfo and the label getters must not be used after this, and init would have to
// build the content again.
void HomeResurgenceDialog::onExit() {
    removeAllChildrenWithCleanup(true);
    Dialog::onExit();
}
