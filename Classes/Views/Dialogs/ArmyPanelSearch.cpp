/*
 * Runs a two-page search: one page takes a name, the other shows the army that was found. init
 * draws the shared frame and must come first, because createArmySearchUi fills a page made there.
 * A successful search reply is stored in ArmyManager, its id is kept in foundId, and
 * createJoinArmy draws the result from the stored record. The join request sends the same foundId,
 * and its successful answer returns to the name page before going on to the parent dialog.
 */
#include "Views/Dialogs/ArmyPanelSearch.h"

#include "Logic/Home/Managers/ArmyManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ArmyDialog.h"
#include "Views/Dialogs/ArmyViews.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/ScrollViewItem.h"
#include "engine/EditBox.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"

using namespace engine;

namespace {
const Color3B kTyped(253, 194, 171);
}

// Returns null if init fails. On success the panel is autoreleased, so the caller has to add it to
// a parent or retain it to keep it.
ArmyPanelSearch* ArmyPanelSearch::create() {
    auto* p = new ArmyPanelSearch();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ArmyPanelSearch::init() {
    if (!Layer::init()) return false;
    armyviews::loadFrames();
    const armyviews::TwoPageFrame f = armyviews::drawTwoPageFrame(
        this, this, menu_fn(&ArmyPanelSearch::onReturnButton), "ArmySearchReturn");
    background = f.background;
    searchPage = f.first;
    resultPage = f.second;
    returnButton = f.back;
    return true;
}

void ArmyPanelSearch::setParent(Dialog* dialog) {
    // Gives null when the dialog is null or is not an ArmyDialog.
    parent = dynamic_cast<ArmyDialog*>(dialog);
}

Node* ArmyPanelSearch::getBackground() const {
    return background;
}

void ArmyPanelSearch::createArmySearchUi() {
    searchPage->setVisible(true);
    resultPage->setVisible(false);
    returnButton->setVisible(false);
    // Lets the method run again without stacking a second set of controls; nameBox and
    // searchButton are then pointed at the new ones.
    searchPage->removeAllChildrenWithCleanup(true);
    LabelTTF* caption = armyviews::ttf(dialogkit::text(1282), 25);
    caption->setPosition(Vec2(172, 360));
    caption->setName("ArmySearchCaption");
    searchPage->addChild(caption);
    const Size boxSize(592, 60);
    // Two separate sprites are built for the two box states because a node can have only one
    // parent.
    nameBox = EditBox::create(boxSize, armyviews::nine("frame/frame_042.png", Rect(15, 15, 30, 30), boxSize),
                              armyviews::nine("frame/frame_042.png", Rect(15, 15, 30, 30), boxSize));
    nameBox->setName("ArmySearchName");
    nameBox->setPosition(Vec2(530, 360));
    nameBox->setInputMode(EditBoxInputMode::SINGLE_LINE);
    nameBox->setPlaceHolder(dialogkit::text(874));
    nameBox->setFontColor(kTyped);
    nameBox->setPlaceholderFontColor(kTyped);
    nameBox->setFont(armyviews::kFont, 24);
    nameBox->setPlaceholderFont(armyviews::kFont, 24);
    nameBox->setMaxLength(kMaxName);
    nameBox->setTouchPriority(-10);
    searchPage->addChild(nameBox);
    searchButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png", this,
        &ArmyPanelSearch::onButton_Search, Vec2(0, 0), 0);
    searchButton->setText(dialogkit::text(1282).c_str(), 20, Color3B::WHITE);
    searchButton->setName("ArmySearchButton");
    Menu* menu = Menu::create(searchButton);
    menu->setPosition(Vec2(760, 300));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    searchPage->addChild(menu);
}

void ArmyPanelSearch::onButton_Search(Ref*) {
    // The box does not exist before createArmySearchUi, in which case the name counts as empty.
    const std::string name = nameBox ? nameBox->getText() : std::string();
    // Checked before AddCmd, so a refused name leaves no half-built command behind.
    if (!gCanSendWhole(name)) {
        dialogkit::notice(background, dialogkit::text(kTextNotSendable));
        return;
    }
    ZQSocketManager::getInstance()->AddCmd(CMD_ARMY_SEARCH)->AddParam("name", name);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelSearch::responseEvent, true);
}

// Switches pages before looking the army up, so even without a record the player gets a page with
// a working return button.
void ArmyPanelSearch::createJoinArmy() {
    resultPage->setVisible(true);
    searchPage->setVisible(false);
    returnButton->setVisible(true);
    resultPage->removeAllChildrenWithCleanup(true);
    // These pointed at nodes just removed from the page. They are reset before the lookup so that
    // the early return leaves no stale pointers.
    detailRows.clear();
    joinButton = nullptr;
    detailView = nullptr;
    const sArmyInfo* army = ArmyManager::getInstance()->getArmyInfoById(foundId);
    if (!army) {
        gLogf(eLogDialog, "[ArmyPanelSearch] --- no record of army {} to show", foundId);
        return;
    }
    armyviews::DetailView view =
        armyviews::drawDetailView(resultPage, background->getContentSize().width, *army, this,
                                  menu_fn(&ArmyPanelSearch::onTouchJoinArmyButton), this, "ArmySearchJoin");
    joinButton = view.join;
    detailView = view.list;
    detailRows = std::move(view.rows);
}

// Only switches visibility; the name box is not rebuilt, so the typed name is still there for
// another search.
void ArmyPanelSearch::onReturnButton(Ref*) {
    searchPage->setVisible(true);
    resultPage->setVisible(false);
    returnButton->setVisible(false);
}

void ArmyPanelSearch::onTouchJoinArmyButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(CMD_APPLY_JOIN_ARMY)->AddParam("parid", foundId);
    ZQSocketManager::getInstance()->SendCommand(this, &ArmyPanelSearch::responseEvent, false);
}

// A non-zero result is a failure. A failed search floats a notice, while a failed join leaves the
// page as it is.
void ArmyPanelSearch::responseEvent(int cmd, const Json::Value& reply) {
    if (JsonAccess::getInt(reply, "result") != 0) {
        if (cmd == CMD_ARMY_SEARCH)
            if (NoticeLabel* notice = NoticeLabel::create(dialogkit::text(875).c_str(), armyviews::kFont, 35))
                background->addChild(notice);
        return;
    }
    if (cmd == CMD_ARMY_SEARCH) {
        // The record has to be stored before createJoinArmy runs, since that method reads it back
        // from ArmyManager by foundId.
        ArmyManager::getInstance()->setArmyInfoByJsonData(reply);
        foundId = JsonAccess::getInt64(reply, "parid");
        createJoinArmy();
    } else if (cmd == CMD_APPLY_JOIN_ARMY) {
        // The handler ignores its sender, so null will do.
        onReturnButton(nullptr);
        armyviews::takeJoinAnswer(parent, reply);
    }
}
