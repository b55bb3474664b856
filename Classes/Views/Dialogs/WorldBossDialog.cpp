/*
 * Lists the world bosses as cards with picture, opening hours, an enter button and a ranking
 * button. initBossInfo builds the cards once from the manager's list, while setBossUiInfo updates
 * what changes with time; update calls it whenever the manager's refresh flag is set. A button
 * press finds its boss through the card index, makes it the current boss and sends a request.
 * responseEvent stores the reply in the boss and opens the ranking or the detail dialog that shows
 * it.
 */
#include "Views/Dialogs/WorldBossDialog.h"

#include <fmt/format.h>

#include <ctime>

#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/TableBossTemplete.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/WorldBossNameDialog.h"
#include "Views/Dialogs/WorldBossRankDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace bossscreens;

namespace {
constexpr Color3B kNameColour(230, 165, 97);

void caption(Button* b, int id) {
    b->setText(text(id).c_str(), 18, Color3B::WHITE);
}

// The boss at a card's index in the manager's list, or null with a log line.
WorldBoss* bossAt(const Ref* sender, const char* what) {
    const auto* node = dynamic_cast<const Node*>(sender);
    // A sender that is not a node gives -1, which the check below rejects.
    const int k = node ? node->getTag() : -1;
    // The list is read afresh on a press, since it may have changed since the cards were built.
    const std::vector<WorldBoss*> list = WorldBossManager::getInstance()->getBossList();
    if (k < 0 || k >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(k)]) {
        gLogf(eLogDialog, "FAILED @ [WorldBossDialog] --- {} of card {}, which shows no boss now", what, k);
        return nullptr;
    }
    return list[static_cast<std::size_t>(k)];
}
}  // namespace

WorldBossDialog* WorldBossDialog::create() {
    auto* d = new WorldBossDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

WorldBossDialog::~WorldBossDialog() {
    // The nodes belong to the scene tree, but the BossUiInfo records are plain heap objects and
    // have to be deleted here.
    freeBossUiInfo();
}

bool WorldBossDialog::init() {
    if (!Dialog::init(kWorldBossDialogName)) return false;
    Frame frame = buildFrame(this, text(970));
    bg = frame.back;
    const float w = frame.back->getContentSize().width;
    // Space left after a margin of 50 on both sides and three cards, split into the two gaps
    // between them. If the frame were 1000 wide and a card 280, each gap would be (1000 - 100 -
    // 840) / 2 = 30. The cast drops any fraction.
    cardGap = static_cast<int>((w - 100 - 3 * kCardWidth) * 0.5f);
    const Size viewSize(3 * kCardWidth + 2 * static_cast<float>(cardGap), kCardHeight);
    // The strip is exactly three cards wide and does not scroll.
    cardStrip = ::ScrollView::createScrollView(viewSize, viewSize, ScrollViewDirection::HORIZONTAL, this,
                                               ScrollViewPanel::createScrollViewPanel());
    cardStrip->setName("WorldBossCards");
    cardStrip->setPosition(Vec2(50, 50));
    frame.back->addChild(cardStrip);
    // Has to come last, because it fills the card strip made above.
    initBossInfo();
    return true;
}

// Builds all cards anew in a fresh container. Parts that depend on time, including the enter
// button's caption, are left to setBossUiInfo.
void WorldBossDialog::initBossInfo() {
    ScrollViewPanel* container = ScrollViewPanel::createScrollViewPanel();
    cardStrip->setContainer(container);
    cardStrip->setContentSize(cardStrip->getViewSize());
    cardStrip->setContentOffset(Vec2(0, 0));
    cards.clear();
    WorldBossManager* manager = WorldBossManager::getInstance();
    // Makes the next update call setBossUiInfo, without which the new cards would show buttons
    // with no regard to the boss's state.
    manager->setRefresh(true);
    const std::vector<WorldBoss*> list = manager->getBossList();
    const int n = static_cast<int>(list.size());
    // At least three cards, and one more than there are bosses: none to two bosses give 3 cards,
    // three bosses give 4. So there is at least one placeholder.
    const int count = std::max(n + 1, 3);
    // The old records point at widgets of the container replaced above, so they go before new ones
    // are added.
    freeBossUiInfo();
    for (int k = 0; k < count; ++k) {
        Node* card = Node::create();
        card->setContentSize(Size(kCardWidth, kCardHeight));
        // Cards are laid out from the left at steps of one card plus one gap, so card 0 starts at
        // x 0.
        card->setPosition(Vec2((static_cast<float>(cardGap) + kCardWidth) * static_cast<float>(k), 0));
        card->setName(fmt::format("WorldBossCard{}", k));
        container->addChild(card);
        cards.push_back(card);
        if (Scale9Sprite* plate = Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png")) {
            plate->setContentSize(Size(kCardWidth, kCardHeight));
            plate->setPosition(Vec2(kCardWidth / 2, kCardHeight / 2));
            card->addChild(plate);
        }
        // The index is compared with n first, so the list is not read past its end.
        if (k >= n || !list[static_cast<std::size_t>(k)]) {
            addLabel(card, text(973), 30, Vec2(kCardWidth / 2, kCardHeight / 2), kCaptionColour)
                ->setName("WorldBossPlaceholder");
            continue;
        }
        const WorldBoss* b = list[static_cast<std::size_t>(k)];
        auto* info = new BossUiInfo();
        info->bossId = b->id;
        // From here on bossUiInfos owns the record, and freeBossUiInfo deletes it.
        bossUiInfos.push_back(info);

        const BossTempleteInfo* look = manager->getBossTempleteInfo(b->templeteType);
        // A missing look is logged but does not stop the card: it goes on with an empty picture
        // name, so name, hours and buttons are still built.
        if (!look)
            gLogf(eLogDialog, "FAILED @ [WorldBossDialog] --- boss {} has no look for type {}", b->id,
                  b->templeteType);
        info->picture = sprite(look ? look->halfIcon : std::string());
        info->picture->setName("WorldBossPicture");
        info->picture->setPosition(Vec2(kCardWidth / 2, 260));
        scaleToWidth(info->picture, kCardWidth - 8);
        card->addChild(info->picture);
        info->defeatedMark = sprite("frame/frame_166.png");
        info->defeatedMark->setName("WorldBossDefeated");
        // The content size does not include the scale set above. That is the right measure here,
        // because the mark is a child of the picture and is scaled along with it.
        const Size ps = info->picture->getContentSize();
        info->defeatedMark->setPosition(
            Vec2(ps.width / 2, ps.height - info->defeatedMark->getContentSize().height / 2));
        info->defeatedMark->setVisible(false);
        info->picture->addChild(info->defeatedMark);

        addLabel(card, b->name, 20, Vec2(kCardWidth / 2, kCardHeight - 20), kNameColour)
            ->setName("WorldBossName");
        // Caption and hours meet at x 90, one ending and the other starting there, so neither runs
        // into the other.
        addLabel(card, text(971), 16, Vec2(90, 400), kCaptionColour, Vec2(1, 0.5f));
        addLabel(card, fmt::format("{}--{}", dateTimeToStr(b->start), dateTimeToStr(b->end)), 16,
                 Vec2(90, 400), kCaptionColour, Vec2(0, 0.5f))
            ->setName("WorldBossWindow");

        // Both buttons are given the card index k, by which bossAt finds the boss when one is
        // pressed.
        info->enterButton = Button::createButtonWithFrameName(
            "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png",
            this, &WorldBossDialog::onButtonEnter, Vec2(kCardWidth / 2, 100), k);
        info->enterButton->setName("WorldBossEnter");
        info->rankButton = Button::createButtonWithFrameName(
            "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png",
            this, &WorldBossDialog::onButtonRank, Vec2(kCardWidth / 2, 35), k);
        info->rankButton->setName("WorldBossRank");
        caption(info->rankButton, 979);
        Menu* menu = Menu::create(info->enterButton, info->rankButton);
        menu->setPosition(Vec2(0, 0));
        menu->setTouchPriority(kDialogMenuTouchPriority);
        card->addChild(menu);
        // Takes the place of both buttons until the boss opens, so it starts hidden and
        // setBossUiInfo decides which of them is seen.
        info->notStartedLabel = addLabel(card, text(1069), 20, Vec2(kCardWidth / 2, 70));
        info->notStartedLabel->setName("WorldBossNotStarted");
        info->notStartedLabel->setVisible(false);
    }
}

// Brings the cards in line with the bosses' current times and hit points. A card is in one of
// three states: not started, with a label and no buttons; running, with both buttons active; or
// over, with the enter button disabled and the ranking still open.
void WorldBossDialog::setBossUiInfo() {
    const std::vector<WorldBoss*> list = WorldBossManager::getInstance()->getBossList();
    // Stops at the shorter of the two lists, because the manager's list may have grown or shrunk
    // since the cards were built.
    for (std::size_t k = 0; k < list.size() && k < bossUiInfos.size(); ++k) {
        const WorldBoss* b = list[k];
        BossUiInfo* info = bossUiInfos[k];
        if (!b || !info) continue;
        // Undoes the not-started state first; otherwise a boss that has opened since the last
        // refresh would keep its buttons hidden.
        info->enterButton->setVisible(true);
        info->rankButton->setVisible(true);
        info->notStartedLabel->setVisible(false);
        // Depends on hit points alone, so a beaten boss can carry the mark while its time is still
        // running.
        info->defeatedMark->setVisible(b->hp <= 0);
        if (b->timeToStart > 0) {
            info->enterButton->setVisible(false);
            info->rankButton->setVisible(false);
            info->notStartedLabel->setVisible(true);
            continue;
        }
        const bool running = b->timeLeft > 0;
        // With timeToStart 0 and timeLeft 30 the button is active with text 972; at timeLeft 0 it
        // is disabled and shows text 1068.
        info->enterButton->setEnabled(running);
        caption(info->enterButton, running ? 972 : 1068);
        info->rankButton->setEnabled(true);
    }
}

void WorldBossDialog::freeBossUiInfo() {
    // Deletes the records but not the widgets they point to, which the card nodes hold.
    for (BossUiInfo* info : bossUiInfos) delete info;
    bossUiInfos.clear();
}

// Formats a time in milliseconds as hours and minutes in the device's time zone, without the date.
// In UTC, 90061000 ms is 90061 seconds, one day and 01:01:01, and gives "01:01".
std::string WorldBossDialog::dateTimeToStr(long long ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    // localtime_r fills the local struct instead of a shared static one, and returns null when the
    // time cannot be converted.
    if (!localtime_r(&t, &local)) return "00:00";
    return fmt::format("{:02d}:{:02d}", local.tm_hour, local.tm_min);
}

void WorldBossDialog::update(float dt) {
    Dialog::update(dt);
    WorldBossManager* manager = WorldBossManager::getInstance();
    // Runs each frame but leaves the cards alone until the manager signals a change, then clears
    // the flag so the work is done once per change.
    if (!manager->isRefresh()) return;
    setBossUiInfo();
    manager->setRefresh(false);
}

void WorldBossDialog::onEnter() {
    Dialog::onEnter();
}

void WorldBossDialog::onExit() {
    Dialog::onExit();
}

void WorldBossDialog::onButtonRank(Ref* sender) {
    WorldBoss* boss = bossAt(sender, "ranking");
    if (!boss) return;
    // Made current before the request goes out, so it is already set when the reply opens the next
    // dialog.
    WorldBossManager::getInstance()->setCurWorldBoss(boss);
    ZQSocketManager::getInstance()->AddCmd(CMD_WORLD_BOSS_RANK)->AddParam("bid", boss->id);
    ZQSocketManager::getInstance()->SendCommand(this, &WorldBossDialog::responseEvent, false);
}

void WorldBossDialog::onButtonEnter(Ref* sender) {
    WorldBoss* boss = bossAt(sender, "enter");
    if (!boss) return;
    // The window is checked again on the press, because the button shows the state of the last
    // refresh and the time may have run out since. Outside it a box appears and nothing is sent.
    if (!bossscreens::inWindow(boss->timeToStart, boss->timeLeft)) {
        showClosedBox();
        return;
    }
    WorldBossManager::getInstance()->setCurWorldBoss(boss);
    ZQSocketManager::getInstance()->AddCmd(CMD_WORLD_BOSS_TREND)->AddParam("id", boss->id);
    ZQSocketManager::getInstance()->SendCommand(this, &WorldBossDialog::responseEvent, false);
}

void WorldBossDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (cmd != CMD_WORLD_BOSS_RANK && cmd != CMD_WORLD_BOSS_TREND) return;
    // The two commands name the boss under different keys, the same ones used when the requests
    // were sent.
    const char* key = cmd == CMD_WORLD_BOSS_RANK ? "bid" : "id";
    const long long id = JsonAccess::getInt64(reply, key);
    // Found by the id in the reply instead of a pointer kept from the press, because the list may
    // have been replaced while the request was under way.
    WorldBoss* boss = WorldBossManager::getInstance()->getWorldBossById(id);
    if (!boss) {
        gLogf(eLogDialog,
              "FAILED @ [WorldBossDialog] --- reply {} names boss {}, which the list does not hold", cmd, id);
        return;
    }
    // The dialog shown next replaces this one; keep it alive to the end of this call.
    RefPtr<WorldBossDialog> keep(this);
    if (cmd == CMD_WORLD_BOSS_RANK) {
        // The ranking is stored in the boss before the dialog is opened, since initRankList fills
        // the dialog right afterwards.
        boss->setRankListByJsonData(reply);
        // Prefers the scene that owns this dialog and falls back to the running one; the other
        // branch goes straight to the running scene.
        Scene* scene = getOwner() ? getOwner() : SceneReactions::runningScene();
        if (!scene) return;
        scene->showDialog(kWorldBossRankDialogName);
        // showDialog's result is not used here, so the dialog is fetched by name. If it is missing
        // or of another class, the filling is skipped.
        if (auto* rank = dynamic_cast<WorldBossRankDialog*>(scene->getDialogByName(kWorldBossRankDialogName)))
            rank->initRankList();
    } else {
        // Same order as above: the boss gets its data first, then the dialog is shown and filled.
        boss->setTrendInfoByJson(reply);
        Scene* scene = SceneReactions::runningScene();
        if (!scene) return;
        scene->showDialog(kWorldBossNameDialogName);
        if (auto* named =
                dynamic_cast<WorldBossNameDialog*>(scene->getDialogByName(kWorldBossNameDialogName)))
            named->initDialogInfo();
    }
}
