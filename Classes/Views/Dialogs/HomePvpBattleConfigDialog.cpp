/*
 * Shows a rival's details, spoils and line-up, and lets the player search for another rival or go
 * on to the battle set-up. init builds the lasting frame; initPvpBattleConfigUi then fills it from
 * BattleConfigurationManager and can be called again whenever the rival changes. The search
 * cool-down is kept in that manager and read in update, which drives both the countdown text and
 * the search button. A search reply goes to the home scene, not to this dialog, and an attack
 * hands over to the set-up dialog by name.
 */
#include "Views/Dialogs/HomePvpBattleConfigDialog.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/Sprite9.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
const Size kPanelSize(780, 600);
constexpr int kTitleText = 472;
constexpr int kNoArmyText = 492;
constexpr float kRowGap = 16;
constexpr float kTroopStep = 65;
constexpr float kSoldierShift = 10;
constexpr float kTroopIconScale = 0.72f;

std::string txt(int id) {
    return dialogkit::text(id);
}

LabelTTF* centred(Node* parent, const std::string& s, const Vec2& at, float size = 20,
                  const Color3B& colour = Color3B::WHITE) {
    LabelTTF* l = dialogkit::label(s, size, colour);
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->setPosition(at);
    parent->addChild(l);
    return l;
}

engine::Sprite* placed(Node* parent, const char* frame, const Vec2& at, int z = 0) {
    engine::Sprite* s = dialogkit::sprite(frame);
    s->setPosition(at);
    parent->addChild(s, z);
    return s;
}
}  // namespace

HomePvpBattleConfigDialog* HomePvpBattleConfigDialog::create() {
    auto* d = new HomePvpBattleConfigDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool HomePvpBattleConfigDialog::init() {
    if (!Dialog::init(kHomePvpBattleConfigDialogName)) return false;
    loadBattleFrontFrames();
    bg = Node::create();
    bg->setContentSize(kPanelSize);
    bg->setAnchorPoint(Vec2(0.5f, 0.5f));
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    // When the nine-part frame can't be made, a plain node of the same size and centre takes its
    // place, so the children below keep their positions and frame_ is never null.
    if (Sprite9* frame = Sprite9::createWithSprite9FrameName("frame/frame_043.png", Rect(15, 15, 30, 30))) {
        frame->setContentSize(kPanelSize);
        frame_ = frame;
    } else {
        frame_ = Node::create();
        frame_->setContentSize(kPanelSize);
        frame_->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    frame_->setPosition(Vec2(kPanelSize.width / 2, kPanelSize.height / 2));
    bg->addChild(frame_);
    const Size fs = frame_->getContentSize();
    placed(frame_, "frame/frame_115.png", Vec2(fs.width / 2, fs.height - 5), 10);
    placed(frame_, "frame/frame_116.png", Vec2(fs.width / 2, 21));
    engine::Sprite* top = dialogkit::sprite("frame/frame_129.png");
    top->setAnchorPoint(Vec2(0.5f, 1));
    top->setPosition(Vec2(fs.width / 2, fs.height));
    frame_->addChild(top);
    placed(top, "frame/frame_131.png",
           Vec2(top->getContentSize().width / 2, top->getContentSize().height / 2));
    return true;
}

// Rebuilds what depends on the rival under a fresh content_ node, so removing that one node clears
// the previous rival's labels, buttons and troop strip together. It needs frame_ from init, and
// the rival data must already be in the manager, as it is read here and not watched later.
void HomePvpBattleConfigDialog::initPvpBattleConfigUi() {
    if (content_) content_->removeFromParent();
    // The old troop strip was a child of the removed content, so the pointers are cleared before
    // initRivalHeroAndSoldiersDate tests troopView_ and would call into a node that may be gone.
    troopView_ = nullptr;
    troopPanel_ = nullptr;
    content_ = Node::create();
    content_->setName("RivalContent");
    // Depth 1 puts the content over the frame's plain decorations but under the header piece at 10
    // and the cool-down label at 2.
    frame_->addChild(content_, 1);
    const Size fs = frame_->getContentSize();

    centred(content_, txt(kTitleText), Vec2(400, 551), 30, Color3B::BLACK);
    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    content_->addChild(menu);
    Button* close = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(fs.width - 32, fs.height - 40), 0);
    close->setName("RivalClose");
    menu->addChild(close);

    centred(content_, txt(1178), Vec2(338, 30));
    placed(content_, "frame/frame_073.png", Vec2(433, 30));
    // Made once and kept over rebuilds; it sits above the content, over the plate.
    if (!coolDownLabel_) {
        coolDownLabel_ = centred(frame_, "", Vec2(433, 30));
        coolDownLabel_->setName("RivalCoolDown");
        coolDownLabel_->setZOrder(2);
    }

    findButton_ = Button::createButtonWithFrameName(
        "button/button_normal_029.png", "button/button_press_029.png", "button/button_disable_029.png", this,
        &HomePvpBattleConfigDialog::toTouchFindRival, Vec2(524, 30), 0);
    findButton_->setText(txt(1179).c_str(), 20, Color3B::WHITE);
    findButton_->setName("RivalFind");
    menu->addChild(findButton_);
    Button* attack = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", nullptr, this,
        &HomePvpBattleConfigDialog::toTouchAttack, Vec2(673, 30), 0);
    attack->setText(txt(1180).c_str(), 20, Color3B::WHITE);
    attack->setName("RivalAttack");
    menu->addChild(attack);

    initRivalUiDate();
    initRivalHeroAndSoldiersDate();
    // Sets the countdown and the new search button at once, so a rebuild during a cool-down
    // doesn't show an enabled button until the next frame.
    update(0);
}

void HomePvpBattleConfigDialog::initRivalUiDate() {
    const RivalDetail& r = BattleConfigurationManager::getInstance()->getRivalDetail();
    const struct {
        int text;
        Vec2 at;
    } headers[] = {{1170, Vec2(131, 478)}, {1171, Vec2(530, 478)}, {1176, Vec2(130, 167)}};
    for (const auto& h : headers) {
        engine::Sprite* plate = placed(content_, "frame/frame_069.png", h.at);
        centred(plate, txt(h.text),
                Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
    }
    // This sprite is only measured, never added: the row distance is the strip's height plus the
    // gap, so the rows follow the picture if its size changes.
    engine::Sprite* probe = dialogkit::sprite("frame/frame_070.png");
    const float step = probe->getContentSize().height + kRowGap;
    const struct {
        Vec2 at;
        int caption;       // text id, or 0 for an icon
        const char* icon;  // icon frame
        float captionX;
        std::string value;
    } rows[] = {
        {Vec2(190, 418), 1172, nullptr, 60, r.nickName},
        {Vec2(190, 418 - step), 1173, nullptr, 60, r.guildName.empty() ? txt(kNoArmyText) : r.guildName},
        {Vec2(190, 418 - 2 * step), 1174, nullptr, 60, fmt::format("{}", r.honor)},
        {Vec2(190, 418 - 3 * step), 1175, nullptr, 60, fmt::format("{}", r.ranking)},
        {Vec2(360, 167), 1177, nullptr, 65, fmt::format("{}", r.fighting)},
        {Vec2(586, 418), 0, "icon/icon_002.png", 30, fmt::format("{}", r.gold)},
        {Vec2(586, 418 - step), 0, "icon/icon_003.png", 30, fmt::format("{}", r.crystal)},
        {Vec2(586, 418 - 2 * step), 0, "icon/icon_004.png", 30, fmt::format("{}", r.magicCrystal)},
    };
    // Tags follow the order of the table above, from 0 for the nickname to 7 for the magic
    // crystal, so inserting a row shifts the tags after it.
    int k = 0;
    for (const auto& row : rows) {
        engine::Sprite* strip = placed(content_, "frame/frame_070.png", row.at);
        strip->setName("RivalRow");
        strip->setTag(k++);
        if (row.icon)
            placed(strip, row.icon, Vec2(row.captionX, 21));
        else
            centred(strip, txt(row.caption), Vec2(row.captionX, 21));
        centred(strip, row.value, Vec2(190, 21))->setName("RivalValue");
    }
}

// Lays out heroes, then soldiers, then the army icon in one horizontal strip, replacing an earlier
// strip if there is one. It needs content_ to exist, so it runs after the content node is made.
void HomePvpBattleConfigDialog::initRivalHeroAndSoldiersDate() {
    if (troopView_) troopView_->removeFromParent();
    const sBattleConfigurationInfo& enemy =
        BattleConfigurationManager::getInstance()->getEnemyBattleConfigurationInfo();
    troopPanel_ = ScrollViewPanel::createScrollViewPanel();
    troopView_ = ::ScrollView::createScrollView(Size(673, 58), Size(318, 58), ScrollViewDirection::HORIZONTAL,
                                                this, troopPanel_);
    troopView_->setName("RivalTroops");
    troopView_->setPosition(Vec2(51, 62));
    troopView_->setTouchEnabled(false);
    content_->addChild(troopView_);
    int k = 0;
    // Adds the next cell and moves k on; k is shared by the three groups, so each continues where
    // the last stopped. With three heroes, their cells stand at x 3, 68 and 133, and the first
    // soldier at 3 + 65 * 3 + 10 = 208, the 10 setting the soldiers apart from the heroes.
    const auto item = [&](float shift) {
        engine::Sprite* cell = dialogkit::sprite("frame/frame_051.png");
        cell->setAnchorPoint(Vec2(0, 0));
        cell->setPosition(Vec2(3 + kTroopStep * static_cast<float>(k) + shift, 0));
        cell->setName("RivalTroop");
        troopPanel_->addChild(cell);
        ++k;
        return cell;
    };
    for (const sPrewarHeroInfo& h : enemy.heroes) {
        engine::Sprite* cell = item(0);
        HeroProperty* row = nullptr;
        // The row is used only if the lookup succeeded and also filled the pointer; an unknown
        // hero type still gets its cell, quality frame and level.
        const bool known = TableHeroProperty::getInstance()->TryGetTableItemByID(h.type, &row) && row;
        engine::Sprite* icon = dialogkit::sprite(known ? row->picHeadIconNameMin.c_str() : "");
        icon->setScale(kTroopIconScale);
        icon->setPosition(Vec2(29, 29));
        cell->addChild(icon);
        // The quality picture is chosen by number, so quality 3 asks for
        // button_hero_qual_3_normal.png. As a child of the icon it takes on the icon's scale too:
        // 0.72 * 0.95 gives 0.684 of its own size, and its position is in the icon's unscaled
        // coordinates.
        engine::Sprite* quality = dialogkit::sprite(
            fmt::format("newHeroHeadIconsSmall1/button_hero_qual_{}_normal.png", h.quality).c_str());
        quality->setScale(0.95f);
        quality->setPosition(Vec2(41, 41));
        icon->addChild(quality);
        setHeroIconInfo(icon, h.level, h.quality, nullptr);
    }
    for (const sPrewarSoldiersInfo& s : enemy.soldiers) {
        engine::Sprite* cell = item(kSoldierShift);
        const SoldiersInstituteInfo* row = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(s.type);
        const std::string frame = row ? SoldiersInstituteInfo::atLevel(row->picHeadIconNames, s.level) : "";
        engine::Sprite* icon = dialogkit::sprite(frame.c_str());
        icon->setScale(kTroopIconScale);
        icon->setPosition(Vec2(29, 29));
        cell->addChild(icon);
        setSoldierIconInfo(icon, s.level, -1, nullptr);
    }
    // A negative icon adds no cell, 0 adds an empty one and a positive value adds a cell with the
    // picture. The shift matches the soldiers' so the spacing stays even: three heroes and two
    // soldiers put this cell at 3 + 65 * 5 + 10 = 338.
    if (enemy.icon >= 0) {
        engine::Sprite* cell = item(enemy.soldiers.empty() ? 0 : kSoldierShift);
        if (enemy.icon > 0) {
            engine::Sprite* icon =
                dialogkit::sprite(ArmyManager::getArmyIconStringByType(enemy.icon).c_str());
            icon->setScale(kTroopIconScale);
            icon->setPosition(Vec2(29, 29));
            cell->addChild(icon);
        }
    }
}

// A cool-down of 0 or more is still running and only a negative one frees the button. The time is
// divided by 1000 and cut to whole seconds, so 4900 shows "4S" and 999 shows "0S" with the button
// still disabled. Until the content is first built there is no button and nothing to do.
void HomePvpBattleConfigDialog::update(float dt) {
    Dialog::update(dt);
    if (!findButton_) return;
    const float cd = BattleConfigurationManager::getInstance()->getFindRivalCDRollBackTime();
    if (cd >= 0) {
        if (coolDownLabel_) coolDownLabel_->setString(fmt::format("{}S", static_cast<int>(cd / 1000.0f)));
        findButton_->setEnabled(false);
    } else {
        if (coolDownLabel_) coolDownLabel_->setString("");
        findButton_->setEnabled(true);
    }
}

void HomePvpBattleConfigDialog::toTouchFindRival(Ref*) {
    BattleConfigurationManager* config = BattleConfigurationManager::getInstance();
    // The button's state is only as fresh as the last update, so the cool-down is asked again
    // before anything is sent.
    if (config->getFindRivalCDRollBackTime() >= 0) return;
    // The reply is bound to a HomeScene method, so the owner must really be one; otherwise the
    // search stops here, before a command is sent or the cool-down starts.
    auto* home = dynamic_cast<HomeScene*>(getOwner());
    if (!home) {
        gLogf(eLogDialog, "FAILED @ [HomePvpBattleConfigDialog] --- rival search outside the home scene");
        return;
    }
    ZQSocketManager* net = ZQSocketManager::getInstance();
    net->AddCmd(kFindRivalCmd)->AddParam("type", 0);
    net->SendCommand(home, &HomeScene::responseEvent, false);
    config->startFindRivalCDRollBackTime();
}

void HomePvpBattleConfigDialog::toTouchAttack(Ref*) {
    Scene* scene = getOwner();
    if (!scene) return;
    // Showing another dialog may release this one, so a reference is held until the method
    // returns.
    RefPtr<HomePvpBattleConfigDialog> keep(this);
    // The mode is set before the dialog is shown, so it is already in place when the set-up opens.
    // If the lookup fails, that is logged and the show request still goes out.
    if (auto* setup =
            dynamic_cast<HomeBattleConfigDialog*>(scene->getDialogByName(kHomeBattleConfigDialogName)))
        setup->setBattleConfigMode(ePvpBattleConfig);
    else
        gLogf(eLogDialog, "FAILED @ [HomePvpBattleConfigDialog] --- no set-up dialog {}",
              kHomeBattleConfigDialogName);
    scene->showDialog(kHomeBattleConfigDialogName);
}

// Closing adds nothing to the base behaviour; the cool-down belongs to the manager and is not
// reset here.
void HomePvpBattleConfigDialog::onCloseButton(Ref* sender) {
    Dialog::onCloseButton(sender);
}
