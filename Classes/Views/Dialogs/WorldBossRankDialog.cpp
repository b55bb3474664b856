/*
 * Shows the current world boss's damage ranking as a scrolling list with each entry's rewards.
 * init builds the frame, the column heads and the line of extra rewards, but leaves the list
 * empty. The rows appear when initRankList is called, which reads the ranking held by
 * WorldBossManager's boss, so that data must have arrived first. The dialog sends no requests
 * itself, and its back button returns to the world boss dialog.
 */
#include "Views/Dialogs/WorldBossRankDialog.h"

#include <fmt/format.h>

#include <algorithm>

#include "Logic/Home/Managers/UserManager.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"

using namespace engine;
using namespace bossscreens;

namespace {
constexpr Color3B kNameColour(254, 162, 70);
constexpr int kTopRows = 10;

WorldBoss* currentBoss(const char* what) {
    WorldBoss* boss = WorldBossManager::getInstance()->getCurWorldBoss();
    if (!boss) gLogf(eLogDialog, "FAILED @ [WorldBossRankDialog] --- {} without a current world boss", what);
    return boss;
}

// Makes a sprite merely to measure the frame, so that row spacing follows the artwork instead of a
// fixed number.
float frameHeight(const char* frame) {
    return sprite(frame)->getContentSize().height;
}
}  // namespace

WorldBossRankDialog* WorldBossRankDialog::create() {
    auto* d = new WorldBossRankDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// The extra rewards are read here and not refreshed later, so the current boss has to be set
// before the dialog is created. Without one, that line shows only its caption.
bool WorldBossRankDialog::init() {
    if (!Dialog::init(kWorldBossRankDialogName)) return false;
    Frame frame = buildFrame(this, text(987));
    bg = frame.back;
    Sprite* back = frame.back;
    backButton = addBackButton(frame, this, &WorldBossRankDialog::onBackButton);
    backButton->setName("WorldBossRankBack");
    const float w = back->getContentSize().width;
    const Vec2 viewAt((w - kViewWidth) / 2, 90);
    if (Scale9Sprite* plate = Scale9Sprite::createWithSpriteFrameName("frame/frame_171.png")) {
        plate->setContentSize(Size(kViewWidth + 10, kViewHeight + 16));
        plate->setPosition(Vec2(viewAt.x + kViewWidth / 2, viewAt.y + kViewHeight / 2));
        back->addChild(plate);
    }
    const Size viewSize(kViewWidth, kViewHeight);
    rankView = ::ScrollView::createScrollView(viewSize, viewSize, ScrollViewDirection::VERTICAL, this,
                                              Node::create());
    rankView->setName("WorldBossRankList");
    rankView->setPosition(viewAt);
    back->addChild(rankView);
    // Offsets from the view's left edge. The first three stand over the place, name and damage
    // columns, so the x values in initRankList have to move with them.
    const float heads[4] = {44, 138, 238, 488};
    for (int i = 0; i < 4; ++i) addLabel(back, text(988 + i), 20, Vec2(viewAt.x + heads[i], 490));

    addLabel(back, text(1253), 18, Vec2(240, 65), Color3B::WHITE, Vec2(1, 0.5f));
    if (const WorldBoss* boss = currentBoss("the extra rewards")) {
        float x = 250;
        for (const AwardInfo* award : boss->getExtraAwardList()) {
            if (!award) continue;
            const std::string icon = WorldBossManager::getResIconByAward(award);
            // A reward without an icon still shows its count and takes its 100 of width; a null
            // one is skipped entirely.
            if (!icon.empty()) {
                Sprite* s = sprite(icon);
                s->setName("WorldBossExtraAward");
                scaleToWidth(s, 30);
                s->setPosition(Vec2(x, 65));
                back->addChild(s);
            }
            addLabel(back, fmt::format("X{}", award->count), 18, Vec2(x + 16, 65), kRewardCountColour,
                     Vec2(0, 0.5f))
                ->setName("WorldBossExtraCount");
            x += 100;
        }
    }
    addLabel(back, text(1252), 18, Vec2(w - 60, 35), Color3B::WHITE, Vec2(1, 0.5f));
    return true;
}

// Replaces the container and lays out the rows anew, so it can be called again after a new
// ranking. A missing boss is treated as an empty list, which clears old rows.
void WorldBossRankDialog::initRankList() {
    Node* container = Node::create();
    rankView->setContainer(container);
    const WorldBoss* boss = currentBoss("the ranking");
    const std::vector<BossRankInfo*> empty;
    const std::vector<BossRankInfo*>& list = boss ? boss->getRankList() : empty;
    const int count = static_cast<int>(list.size());
    const long long uid = UserManager::getInstance()->getUid();
    // The list ends with the player's own entry; inside the top ten it repeats a row and is left out.
    const bool lastIsOwn = count > 0 && list.back() && list.back()->pid == uid;
    bool ownInTop = false;
    // The last entry is left out of the search, otherwise a short list would find the player's
    // entry as a repeat of itself. With three entries only the first two are compared.
    for (int i = 0; lastIsOwn && i < std::min(kTopRows, count - 1); ++i)
        ownInTop =
            ownInTop || (list[static_cast<std::size_t>(i)] && list[static_cast<std::size_t>(i)]->pid == uid);
    const int rows = ownInTop ? count - 1 : count;
    const bool captioned = lastIsOwn && !ownInTop;
    // Height is counted in rows, and the caption above the player's own entry takes one. Eleven
    // entries ending with a player outside the top ten give rows = 11 and n = 12; if the player is
    // also fourth, rows and n are both 10.
    const int n = captioned ? count + 1 : rows;
    const float h0 = frameHeight("frame/frame_028.png");
    const float h1 = frameHeight("frame/frame_029.png");
    const Size content =
        n < 3 ? Size(kViewWidth, kViewHeight) : Size(kViewWidth, h0 + static_cast<float>(n - 1) * h1);
    rankView->setContentSize(content);
    // Aligns the top of the content with the top of the view, so the list opens at first place.
    // With a view of 400 and content of 700, the offset would be -300.
    rankView->setContentOffset(Vec2(0, kViewHeight - content.height));
    const float H = content.height;
    static const char* const kMedals[] = {"icon/icon_042.png", "icon/icon_044.png", "icon/icon_043.png"};
    static const float kMedalWidths[] = {42, 36, 36};
    for (int i = 0; i < rows; ++i) {
        const BossRankInfo* e = list[static_cast<std::size_t>(i)];
        if (!e) continue;
        const bool mine = e->pid == uid;
        // Positions are row centres measured from the top. The first row has its own height h0,
        // and the later ones follow in steps of h1: the third row is at H - h0 - 1.5 * h1.
        float y = i == 0 ? H - h0 / 2 : H - h0 - h1 / 2 - static_cast<float>(i - 1) * h1;
        Node* line = Node::create();
        line->setName(fmt::format("WorldBossRankRow{}", i));
        container->addChild(line);
        if (captioned && i == count - 1) {
            addLabel(line, text(1007), 16, Vec2(10, y), Color3B::WHITE, Vec2(0, 0.5f))
                ->setName("WorldBossOwnCaption");
            // The caption uses the entry's regular place, and the entry itself moves one row down
            // into the space that n reserved.
            y -= h1;
        }
        // The first row keeps its special plate even when it is the player's own; the highlighted
        // plate applies from the second row on.
        Sprite* plate = sprite(i == 0 ? "frame/frame_028.png"
                               : mine ? "frame/frame_030.png"
                                      : "frame/frame_029.png");
        plate->setName("WorldBossRankPlate");
        plate->setPosition(Vec2(content.width / 2, y));
        line->addChild(plate);
        if (e->index >= 1 && e->index <= 3) {
            Sprite* medal = sprite(kMedals[e->index - 1]);
            medal->setName("WorldBossMedal");
            scaleToWidth(medal, kMedalWidths[e->index - 1]);
            medal->setPosition(Vec2(30, y));
            line->addChild(medal);
        } else {
            LabelBMFont* place = LabelBMFont::create(fmt::format("{}", e->index), "list_font.fnt");
            // Falls back to a default label when the font cannot be loaded, so the calls below
            // have an object to work on.
            if (!place) place = LabelBMFont::create();
            place->setName("WorldBossRankIndex");
            place->setScale(0.7f);
            place->setPosition(Vec2(30, y));
            line->addChild(place);
        }
        Sprite* camp = sprite(e->side == 1 ? "icon/dmxy.png" : "icon/lkss.png");
        camp->setName("WorldBossCamp");
        scaleToWidth(camp, 24);
        camp->setPosition(Vec2(70, y));
        line->addChild(camp);
        addLabel(line, e->nickyName, 16, Vec2(138, y), kNameColour)->setName("WorldBossRankName");
        addLabel(line, fmt::format("{}", e->hurt), 16, Vec2(238, y))->setName("WorldBossRankHurt");
        float x = 300;
        for (const AwardInfo* award : e->rewards) {
            if (!award) continue;
            const std::string icon = WorldBossManager::getResIconByAward(award);
            if (!icon.empty()) {
                Sprite* s = sprite(icon);
                s->setName("WorldBossRankReward");
                scaleToWidth(s, 24);
                s->setPosition(Vec2(x, y));
                line->addChild(s);
            }
            addLabel(line, fmt::format("X{}", award->count), 16, Vec2(x + 15, y), kRewardCountColour,
                     Vec2(0, 0.5f))
                ->setName("WorldBossRankRewardCount");
            x += 100;
        }
    }
}

void WorldBossRankDialog::update(float dt) {
    Dialog::update(dt);
}

void WorldBossRankDialog::onEnter() {
    Dialog::onEnter();
}

void WorldBossRankDialog::onExit() {
    Dialog::onExit();
}

void WorldBossRankDialog::onBackButton(Ref*) {
    // Holds the dialog through the switch, in case showing the other one drops the last reference
    // to it.
    RefPtr<WorldBossRankDialog> keep(this);
    if (Scene* scene = getOwner() ? getOwner() : SceneReactions::runningScene())
        scene->showDialog(kWorldBossDialogName);
}
