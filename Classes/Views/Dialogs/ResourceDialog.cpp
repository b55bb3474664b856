/*
 * Shows a row of rewards and, on its button, adds them to the player's local counts. setResource
 * takes the records, clears the panel and has refreshResourceScrollView build a ResourceItem for
 * each record; the button then passes the same records to getResourceByDetails, which reports to
 * analytics and changes FinancesManager. The items read a record only while they are built, so the
 * dialog alone frees the records, in setResource or in its destructor. init must have run before
 * setResource, because it creates the panel and the view the list is drawn into.
 */
#include "Views/Dialogs/ResourceDialog.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/FinancesType.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableEquipAttribute.h"
#include "Tables/TableHeroProperty.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"

#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Touch.h"
#include "platform/Analytics.h"

using namespace engine;

namespace {
// The three values step down from dialog to list to menu, so the button and the list are offered a
// touch ahead of the dialog, which swallows what it gets. Keep that order when changing one of
// them.
constexpr int kTouchPriority = -2010;
constexpr int kListTouchPriority = -2011;
constexpr int kMenuTouchPriority = -2012;
constexpr const char* kItemFrame = "frame/frame_142.png";
}  // namespace

// Returns null when the frame cannot be loaded; the item is deleted by hand there because it is
// not yet autoreleased. initItem has to come before initItemWithResource, which writes into the
// icon and label it creates.
ResourceItem* ResourceItem::createItemWithFrameName(const char* frame, const Vec2& centre,
                                                    const ResourceDetails* reward) {
    auto* item = new ResourceItem();
    if (!item->initWithSpriteFrameName(frame)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    item->setAnchorPoint(Vec2(0.5f, 0.5f));
    item->setPosition(centre);
    item->initItem();
    item->initItemWithResource(reward);
    return item;
}

void ResourceItem::initItem() {
    const Size s = getContentSize();
    icon = dialogkit::sprite("frame/frame_016.png");
    icon->setPosition(Vec2(s.width * 0.5f, s.height * 0.5f));
    addChild(icon);
    amount = dialogkit::label("", 30);
    amount->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The negative factor puts the amount below the frame: for a frame 80 high the label sits at y
    // = -16.
    amount->setPosition(Vec2(s.width * 0.5f, s.height * -0.2f));
    addChild(amount);
}

// Picks the icon by type and then writes the count. A null reward or a type without a case leaves
// the placeholder icon and an empty amount. A soul stone or equipment id that its table lacks is
// logged and keeps the placeholder icon, yet its count is still shown.
void ResourceItem::initItemWithResource(const ResourceDetails* reward) {
    if (!reward) return;
    std::string frame;
    float scale = 1.0f;
    bool known = true;
    switch (reward->type) {
        case eFinancesGold:
            frame = "icon/icon_002.png";
            break;
        case eFinancesCrystal:
            frame = "icon/icon_003.png";
            break;
        case eFinancesMagicCrystal:
            frame = "icon/icon_004.png";
            break;
        case eFinancesRune:
            frame = "icon/icon_018.png";
            break;
        case eFinancesSkillPoint:
            frame = "icon/icon_056.png";
            break;
        case eFinancesPower:
            frame = "icon/icon_059.png";
            break;
        case eFinancesHeroSoul: {
            HeroProperty* hero = nullptr;
            // The exists() test comes first so that drawing an item does not ask for a table that
            // is not there; frame then stays empty and the log branch below is taken.
            if (TableHeroProperty::exists() &&
                TableHeroProperty::getInstance()->TryGetTableItemByID(reward->typeId, &hero) && hero)
                frame = hero->herosoul;
            scale = 0.55f;
            break;
        }
        case eFinancesEquip: {
            if (TableEquipAttribute::exists())
                if (EquipAttribute* e = TableEquipAttribute::getInstance()->getTableItem(reward->typeId))
                    frame = e->icon;
            scale = 0.5f;
            break;
        }
        default:
            known = false;
            break;
    }
    if (!known) return;
    if (!frame.empty()) {
        dialogkit::setFrame(icon, frame);
        icon->setScale(scale);
    } else {
        gLogf(eLogDialog, "FAILED @ [ResourceDialog] --- reward type {} names {} that no table holds",
              reward->type, reward->typeId);
    }
    amount->setString(fmt::format("{}", reward->count));
}

ResourceDialog* ResourceDialog::create() {
    auto* d = new ResourceDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

ResourceDialog::~ResourceDialog() {
    for (ResourceDetails* r : resources) delete r;
}

bool ResourceDialog::init() {
    if (!UnModalDialog::init(kResourceDialogName)) return false;
    dialogkit::loadFrames();
    setTouchPriority(kTouchPriority);
    bg = dialogkit::sprite("commonFrame/frame_085.png");
    bg->setPosition(VisibleRect::center());
    bg->setVisible(false);
    addChild(bg);
    const Size s = bg->getContentSize();

    title = dialogkit::label(dialogkit::text(1024), kDialogTitleFontSize, kDialogTitleColour);
    title->setName("ResourceTitle");
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(Vec2(s.width * 0.5f, s.height * 0.9f));
    bg->addChild(title);

    button = Button::createButtonWithFrameName("button/button_normal_002.png", "button/button_press_002.png",
                                               nullptr, this, &ResourceDialog::onButton_getResource,
                                               Vec2(s.width * 0.5f, 30), 0);
    button->setName("ResourceGet");
    button->setText(dialogkit::text(485).c_str(), 22, Color3B::WHITE);
    Menu* menu = Menu::create(button);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kMenuTouchPriority);
    bg->addChild(menu);

    panel = ScrollViewPanel::createScrollViewPanel();
    // The leading :: picks the global ScrollView class, whatever names the engine namespace brings
    // in.
    view = ::ScrollView::createScrollView(Size(410, 150), Size(410, 150), ScrollViewDirection::HORIZONTAL,
                                          this, panel);
    view->setName("ResourceList");
    view->setTouchEnabled(true);
    view->setTouchPriority(kListTouchPriority);
    view->setPosition(Vec2(26, 56));
    bg->addChild(view);
    return true;
}

// Ownership of the records passes to the dialog here, so callers must not free them afterwards. A
// record that is in both the old and the new list is kept, not freed.
void ResourceDialog::setResource(std::vector<ResourceDetails*> rewards) {
    panel->removeAllChildrenWithCleanup(true);
    std::vector<ResourceDetails*> fresh;
    // Nulls and repeated pointers are dropped, because a pointer held twice would be deleted twice
    // by the destructor and paid twice by the button.
    for (ResourceDetails* r : rewards)
        if (r && std::find(fresh.begin(), fresh.end(), r) == fresh.end()) fresh.push_back(r);
    // The list shown before is replaced; its records are the dialog's to free.
    for (ResourceDetails* r : resources)
        if (std::find(fresh.begin(), fresh.end(), r) == fresh.end()) delete r;
    resources = std::move(fresh);
    refreshResourceScrollView();
}

// Left shift that centres a short list in the 410 wide view. With items 90 apart starting at 50,
// two rewards land at 160 and 250, whose middle is 205; three land at 115, 205 and 295. Four or
// more start at the left edge, as does an empty list.
int ResourceDialog::refreshScrollViewPosition() const {
    switch (resources.size()) {
        case 1:
            return 159;
        case 2:
            return 110;
        case 3:
            return 65;
        default:
            return 0;
    }
}

// Adds items without removing earlier ones, so the panel must be empty on entry; setResource sees
// to that.
void ResourceDialog::refreshResourceScrollView() {
    const int offset = refreshScrollViewPosition();
    for (std::size_t i = 0; i < resources.size(); ++i) {
        const Vec2 p(static_cast<float>(50 + offset + 90 * static_cast<int>(i)), 80);
        if (ResourceItem* item = ResourceItem::createItemWithFrameName(kItemFrame, p, resources[i]))
            panel->addChild(item);
    }
    // The content never gets narrower than the view: four rewards need 360 and still get 410,
    // while five get 450 and can be scrolled.
    view->setContentSize(Size(std::max(410.0f, 90.0f * resources.size()), 150));
}

// Reports the reward to analytics on the outer net only, then applies it to the local counts.
// Amounts are converted to runes for the report, except type 3, which is already counted in runes.
void ResourceDialog::getResourceByDetails(const ResourceDetails* reward) {
    if (!reward) return;
    const int type = reward->type;
    const int count = reward->count;
    if (UserManager::getInstance()->isOuterNet()) {
        switch (type) {
            case 0:
                TDCCVirtualCurrency::onReward(gToRune(0, count), "活动获得黄金（折算成符石）");
                break;
            case 1:
                TDCCVirtualCurrency::onReward(gToRune(1, count), "活动获得水晶（折算成符石）");
                break;
            case 2:
                TDCCVirtualCurrency::onReward(gToRune(2, count), "活动获得魔晶（折算成符石）");
                break;
            case 3:
                TDCCVirtualCurrency::onReward(count, "活动获得符石");
                break;
            case 6:
                TDCCVirtualCurrency::onReward(gToRune(6, count), "活动获得英雄技能点（折算成符石）");
                break;
            default:
                break;
        }
        static const char* const kCounts[] = {
            "活动获得黄金次数",     "活动获得水晶次数",     "活动获得魔晶次数",       "活动获得符石次数",
            "活动获得英雄魂石次数", "活动获得英雄经验次数", "活动获得英雄技能点次数", "活动获得体力次数",
            "活动获得装备次数",     "活动获得英雄次数"};
        TDCCTalkingDataGA::EventParamMap params;
        // The range test guards the ten-entry name table, which is indexed directly by type.
        if (type >= 0 && type <= 9) params[kCounts[type]] = "1";
        TDCCTalkingDataGA::onEvent("英雄魂石", params);
    }
    // Types outside the finance numbering stop here, so FinancesManager is never handed one.
    if (!isFinancesType(type)) {
        gLogf(eLogDialog, "FAILED @ [ResourceDialog] --- reward of unknown type {} is not applied", type);
        return;
    }
    FinancesManager::getInstance()->setResouceNumEx(type, count, reward->typeId);
}

void ResourceDialog::onButton_getResource(Ref*) {
    // Once: a second tap while the dialog shrinks must not pay the rewards again.
    if (!applied) {
        applied = true;
        for (const ResourceDetails* r : resources) getResourceByDetails(r);
    }
    onCloseButton(this);
}

// Claims a touch only while the dialog is visible and the touch lies on the visible screen; a
// hidden dialog lets touches through.
bool ResourceDialog::touchBegan(Touch* touch) {
    return isVisible() && VisibleRect::getVisibleRect().containsPoint(touch->getLocation());
}

void ResourceDialog::onExit() {
    UnModalDialog::onExit();
    setTouchEnabled(false);
}
