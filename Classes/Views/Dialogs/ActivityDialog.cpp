/*
 * Shows the open activities as a column of tabs with one panel visible at a time. init asks
 * ActivityManager which activities are open and builds a tab, a badge and a panel for them, tied
 * together by the activity id in the tags. Taps go through onButtonActivity to setCurSelectPanel,
 * which switches panels and clears the activity's tip. setForceGetReward can lay a guide over the
 * login claim button, and closing the dialog hands control back to the running home scene.
 */
#include "Views/Dialogs/ActivityDialog.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ActivityManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ActivityPanels.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/GuidLayer.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using namespace engine;

namespace {
constexpr float kTabHeight = 53;
constexpr float kTabViewWidth = 150;
constexpr float kTabViewHeight = 450;
// Indexed by activity id, so an id from the open list must lie between 0 and 2. A new activity
// needs its caption added here.
constexpr int kTabTexts[] = {1040, 1073, 1089};
}  // namespace

// Gives nullptr when init fails; otherwise the dialog is autoreleased and needs a parent or a
// retain to stay alive.
ActivityDialog* ActivityDialog::create() {
    auto* d = new ActivityDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool ActivityDialog::init() {
    if (!Dialog::init(kActivityDialogName)) return false;
    activitypanels::loadFrames();
    engine::Sprite* back = dialogkit::sprite("frame/frame_002.png");
    back->setPosition(VisibleRect::center());
    addChild(back);
    bg = back;
    const Size s = back->getContentSize();
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    closeButton->setName("ActivityClose");
    Menu* menu = Menu::create(closeButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    back->addChild(menu);
    LabelTTF* title = dialogkit::label(dialogkit::text(1041), kDialogTitleFontSize, kDialogTitleColour);
    title->setPosition(Vec2(s.width / 2, 573));
    back->addChild(title);

    if (Scale9Sprite* plate =
            Scale9Sprite::createWithSpriteFrameName("frame/frame_043.png", Rect(15, 15, 30, 30))) {
        plate->setContentSize(Size(kTabViewWidth, kTabViewHeight));
        plate->setAnchorPoint(Vec2(0, 0));
        plate->setPosition(Vec2(45, 50));
        back->addChild(plate);
    }
    std::vector<int> open;
    // The order of this list is the order of the tabs, and its first entry is the one selected at
    // the start.
    ActivityManager::getInstance()->getOpenActivityList(open);
    const float n = static_cast<float>(open.size());
    ScrollViewPanel* panel = ScrollViewPanel::createScrollViewPanel();
    tabView = ::ScrollView::createScrollView(Size(kTabViewWidth, kTabViewHeight), Size(140, kTabHeight * n),
                                             ScrollViewDirection::VERTICAL, this, panel);
    tabView->setName("ActivityTabs");
    tabView->setPosition(Vec2(50, 50));
    tabView->setTouchPriority(kScrollViewItemTouchPriority);
    // Lines up the top of the content with the top of the view. Three tabs are 159 high, giving an
    // offset of 450 - 159 = 291; nine are 477 high, giving -27.
    tabView->setContentOffset(Vec2(0, kTabViewHeight - kTabHeight * n));
    // Tabs that fit need no scrolling.
    tabView->setTouchEnabled(kTabHeight * n > kTabViewHeight - 1);
    back->addChild(tabView);
    for (std::size_t i = 0; i < open.size(); ++i) {
        const int id = open[i];
        // Made only to read the size of the tab frame, which is needed for the position before the
        // tab itself exists.
        engine::Sprite* probe = dialogkit::sprite("button/button_press_004.png");
        const Size item = probe->getContentSize();
        // Tabs are placed by their centres from the top down. With three tabs the heights are 159
        // - 26 = 133, then 80, then 27.
        ScrollViewItem* tab = ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(
            "button/button_press_004.png",
            Vec2(item.width / 2, kTabHeight * n - 26 - kTabHeight * static_cast<float>(i)));
        if (!tab) continue;
        // The id travels in the tag: onButtonActivity reads it from the tapped tab, and
        // setCurSelectPanel finds tab and badge by it. A tab that could not be created can
        // therefore be left out without shifting the others.
        tab->setTag(id);
        tab->setName(fmt::format("ActivityTab{}", id));
        tab->addTouchEventListener(this, &ActivityDialog::onButtonActivity);
        LabelTTF* caption = LabelTTF::create(dialogkit::text(kTabTexts[id]), activitypanels::kFont, 23, item,
                                             TextHAlignment::CENTER, TextVAlignment::CENTER);
        caption->setPosition(Vec2(item.width / 2, item.height / 2));
        tab->addChild(caption);
        engine::Sprite* badge = dialogkit::sprite("icon/icon_047.png");
        badge->setPosition(Vec2(item.width * 0.9f, item.height / 2));
        badge->setTag(id);
        badge->setVisible(ActivityManager::getInstance()->getActivityIsTip(id));
        tab->addChild(badge);
        panel->addChild(tab);
        tabs.push_back(tab);
        badges.push_back(badge);
    }
    // Panels exist only for open activities and the pointers of the others stay null, so code
    // using them has to check. They start hidden, and setCurSelectPanel reveals one.
    for (int id : open) {
        Layer* p = nullptr;
        if (id == kLogin) {
            loginPanel = ActivityPanelLogin::create();
            loginPanel->setParentNode(this);
            p = loginPanel;
        } else if (id == kTranscript) {
            p = transcriptPanel = ActivityPanelTranscript::create();
        } else if (id == kQuiz) {
            p = quizPanel = ActivityPanelQueAndAns::create();
        }
        if (!p) continue;
        p->setVisible(false);
        back->addChild(p);
    }
    // With no open activity the dialog stays empty. Otherwise this selection also clears the first
    // activity's tip, just as a tap would.
    if (!open.empty()) setCurSelectPanel(open.front());
    // Makes the first update set the login panel's current day once more, after init has finished.
    refreshLoginDay = true;
    return true;
}

void ActivityDialog::update(float dt) {
    Dialog::update(dt);
    if (!refreshLoginDay) return;
    refreshLoginDay = false;
    if (!loginPanel) return;
    const LoginRewardDetail* detail = ActivityManager::getInstance()->getLoginRewardDetail();
    // lastLogin counts from 1 and the items from 0, so a last login of 3 selects item 2. Without a
    // record -1 is passed.
    loginPanel->setCurItem(detail ? detail->lastLogin - 1 : -1);
}

void ActivityDialog::onButtonActivity(Ref* sender, widgetTouchType type) {
    // Acts when the touch ends, so the earlier phases of a touch do not switch the panel.
    if (type != eWidgetTouchEnded) return;
    if (auto* tab = dynamic_cast<Node*>(sender)) setCurSelectPanel(tab->getTag());
}

// Hides the existing panels first and then shows the chosen one, so two are not visible together.
// If the activity has no panel, its tab is still highlighted and nothing is shown beside it.
void ActivityDialog::setCurSelectPanel(int activity) {
    for (Layer* p : {static_cast<Layer*>(loginPanel), static_cast<Layer*>(transcriptPanel),
                     static_cast<Layer*>(quizPanel)})
        if (p) p->setVisible(false);
    for (ScrollViewItem* tab : tabs)
        dialogkit::setFrame(
            tab, tab->getTag() == activity ? "button/button_normal_004.png" : "button/button_press_004.png");
    // The tip is cleared in the manager as well as on screen; otherwise the badge would be back
    // the next time the dialog is built, since init asks the manager for it.
    ActivityManager::getInstance()->setActivityTip(activity, false);
    for (engine::Sprite* badge : badges)
        if (badge->getTag() == activity) {
            badge->setVisible(false);
            break;
        }
    if (activity == kTranscript && transcriptPanel) {
        transcriptPanel->setVisible(true);
    } else if (activity == kQuiz && quizPanel) {
        quizPanel->setVisible(true);
        // The quiz panel is filled afresh at each selection, so it picks up changes in the quiz
        // record made since it was last shown.
        quizPanel->setQueAndAnsUiInfo();
    } else if (activity == kLogin && loginPanel) {
        loginPanel->setVisible(true);
        const LoginRewardDetail* detail = ActivityManager::getInstance()->getLoginRewardDetail();
        loginPanel->setCurItem(detail ? detail->lastLogin - 1 : -1);
    }
}

// Switching on twice keeps the existing guide, and switching off removes it and clears the pointer
// so that a later call can create a new one. The flag is stored even when no guide is made.
void ActivityDialog::setForceGetReward(bool on) {
    forceGetReward = on;
    if (!on) {
        if (guide) guide->removeFromParentAndCleanup(true);
        guide = nullptr;
        return;
    }
    if (guide) return;
    Button* claim = loginPanel ? loginPanel->getClaimButton() : nullptr;
    // Without a claim to make, a guide layer would only lock the player out.
    if (!claim || !claim->isVisible() || !bg) {
        gLogf(eLogDialog, "OK @ [ActivityDialog] --- no open login reward to force");
        return;
    }
    const Size bs = bg->getContentSize();
    // The guide is a child of the dialog, so its rectangle needs the panel's lower-left corner in
    // dialog coordinates. A panel of 800 by 600 centred at (480, 320) has it at (80, 20), which
    // puts the rectangle at (680, 140).
    const Vec2 lowerLeft =
        bg->getPosition() - Vec2(bs.width * bg->getAnchorPoint().x, bs.height * bg->getAnchorPoint().y);
    // The size follows the claim button but the offset (600, 120) is fixed, so moving the button
    // in its panel means changing it here too.
    guide = GuidLayer::create(Rect(lowerLeft + Vec2(600, 120), claim->getContentSize()));
    if (!guide) return;
    guide->setName("ActivityGuide");
    guide->setPosition(Vec2(0, 0));
    addChild(guide, kGuideZOrder);
}

void ActivityDialog::onCloseButton(Ref* sender) {
    // Closing may drop the last reference to the dialog, so this one keeps it alive until the
    // method returns.
    RefPtr<ActivityDialog> keep(this);
    Dialog::onCloseButton(sender);
    // Done after the dialog has closed, and skipped when no home scene is running.
    if (HomeScene* home = HomeScene::running()) home->cmdResurgence();
}
