/*
 * Shows one building's details and turns the player's taps into building commands. The subject is
 * the current building of BuildingsManager, looked up anew in each method. setShowInfo is the
 * central refresh: it sets title, animation, time, buttons, value rows and the item strip from the
 * building's type, its status and the upgradeView flag. update then rewrites the changing parts
 * and triggers a full refresh when a running build ends. Button handlers switch the view, send a
 * command or open an info box, whose answer returns through onInfoBoxButtonClick and may close the
 * dialog.
 */
#include "Views/Dialogs/HomeBuildingInfoDialog_new.h"

#include <algorithm>

#include <fmt/format.h>
#include "Logic/Base/EventManager.h"
#include "Logic/Base/StateID.h"
#include "Logic/Base/StateMachine.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Buildings/BuildingDetail.h"
#include "Logic/Home/Buildings/BuildingKinds.h"
#include "Logic/Home/Buildings/BuildingTypes.h"
#include "Logic/Home/Buildings/HomeCityRequests.h"
#include "Logic/Home/Managers/ArmyManager.h"
#include "Logic/Home/Managers/BarracksManager.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/FinancesType.h"
#include "Logic/Home/Managers/SoldiersManager.h"
#include "Net/ZQSocketManager.h"
#include "Tables/SoldiersDetailsTable.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHomeBuildProperty.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"

#include "Views/Dialogs/ArmySupportDialog.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/SoldierProductDialog.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeSceneSeams.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/IconDecorators.h"
#include "Views/Supports/Note.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/ScrollView.h"
#include "Views/Supports/ScrollViewItem.h"
#include "Views/Supports/ScrollViewPanel.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/NotificationCenter.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;
using dialogkit::text;
using dialogkit::textColon;

namespace {
// The support and use buttons share the handler onUseItem, which tells them apart by this tag.
constexpr int kSupportTag = 2222;
constexpr int kMenuTag = 3333;
// Common height of the buttons that initButton places along the bottom; only their x changes.
constexpr float kButtonY = 65;
const Color3B kRed(255, 0, 0);
const Color3B kPale(252, 248, 207);
// Indexed by resource kind from 0 to 2, in the order used by the storage capacities and by the
// three producing buildings.
constexpr const char* kResIcons[3] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png"};
// Indexed like Building::getCost. The same index is passed to getResouceNum in initButton, so the
// order must match the finance types too.
constexpr const char* kCostIcons[4] = {"icon/icon_002.png", "icon/icon_003.png", "icon/icon_004.png",
                                       "icon/icon_018.png"};

// Percentage for the progress bars, for example 30 of 120 gives 25. A zero whole gives 0 instead
// of a division by zero. The result is not clamped, so a part above the whole exceeds 100.
float pct(double part, double whole) {
    return whole != 0 ? static_cast<float>(part / whole * 100.0) : 0.0f;
}
std::string num(long long v) {
    return fmt::format("{}", v);
}
std::string plus(long long v) {
    return "+" + num(v);
}
// Covers just construction and upgrading. Research, production and support requests have their own
// statuses and are handled apart where they matter.
bool busy(const Building* b) {
    return b->getBuildingStatus() == eBuildingStatus_create ||
           b->getBuildingStatus() == eBuildingStatus_update;
}
std::string hms(float seconds) {
    return gTimeToStrEx(seconds);
}
void raise(EVENT_TYPE e) {
    EventManager::getInstance()->onEvent(e);
}

}  // namespace

// Adds up the room taken by supporting soldiers, not their heads: 5 soldiers of a type that takes
// 2 each add 10. The room is read at the player's own current level of that type. Entries that are
// null, have no positive count or lack a detail row add nothing.
int HomeBuildingInfoDialog_new::getArmySoldierTotalNum() const {
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    int total = 0;
    for (const sArmyMineGroupSupportInfo* s : ArmyManager::getInstance()->getMineGroupSupportList()) {
        if (!s || s->count <= 0) continue;
        const SoldiersDetailsInfo* row =
            soldiers->getSoldierInfo(s->type, soldiers->getSoldierCurLevel(s->type));
        if (row) total += s->count * row->taken;
    }
    return total;
}

// The object is deleted here when init fails, as it is not in the autorelease pool yet. After
// success the pool owns it until a parent retains it.
HomeBuildingInfoDialog_new* HomeBuildingInfoDialog_new::create() {
    auto* d = new HomeBuildingInfoDialog_new();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

// Not cached, so each call sees the present selection. There may be none, which is why the callers
// test for null before using it.
Building* HomeBuildingInfoDialog_new::building() const {
    return BuildingsManager::getInstance()->getCurBuilding();
}

// Creates every widget once, for all building types. Later refreshes only show, hide and refill
// them, so setShowInfo must come last, when all the pointers are set.
bool HomeBuildingInfoDialog_new::init() {
    if (!Dialog::init(kHomeBuildingInfoDialog)) return false;
    dialogkit::loadFrames();
    bg = dialogkit::sprite("frame/frame_002.png");
    bg->setPosition(VisibleRect::center());
    addChild(bg);
    const Size s = bg->getContentSize();
    const float W = s.width, H = s.height;

    engine::Sprite* plate = dialogkit::sprite("frame/frame_007.png");
    plate->setPosition(Vec2(W / 2, 115));
    bg->addChild(plate);
    title = dialogkit::label("", 30, kDialogTitleColour);
    title->setName("BuildingTitle");
    title->setPosition(Vec2(W / 2, 573));
    bg->addChild(title);
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(W - 30, H - 28), 0);
    closeButton->setName("BuildingClose");

    timeBox = dialogkit::sprite("frame/frame_008.png");
    timeBox->setName("BuildingTimeBox");
    timeBox->setPosition(Vec2(170, 220));
    bg->addChild(timeBox);
    const Size tb = timeBox->getContentSize();
    LabelTTF* caption = dialogkit::label(textColon(1157), 18, Color3B(255, 248, 207));
    caption->setAnchorPoint(Vec2(0, 1));
    caption->setPosition(Vec2(5, tb.height - 2));
    timeBox->addChild(caption);
    engine::Sprite* clockIcon = dialogkit::sprite("icon/icon_021.png");
    clockIcon->setAnchorPoint(Vec2(0, 0));
    clockIcon->setPosition(Vec2(5, 2));
    timeBox->addChild(clockIcon);
    timeLabel = dialogkit::label("", 18, Color3B(84, 222, 106));
    timeLabel->setName("BuildingTime");
    timeLabel->setAnchorPoint(Vec2(1, 0.5f));
    timeLabel->setPosition(Vec2(tb.width - 10, 25));
    timeBox->addChild(timeLabel);

    // A fixed 600 x 56 box with centring on both axes, so long texts wrap inside the plate.
    description = LabelTTF::create("", kDefaultFontName, 20, Size(600, 56), TextHAlignment::CENTER,
                                   TextVAlignment::CENTER);
    description->setColor(kPale);
    description->setPosition(Vec2(W / 2, 135));
    bg->addChild(description);

    for (int k = 0; k < 4; ++k) {
        // Four rows, 50 apart from the top down: y is 464, 414, 364 and 314.
        const float y = 464 - 50.0f * k;
        rowIcons[k] = engine::Sprite::create();
        rowIcons[k]->setAnchorPoint(Vec2(0, 0));
        rowIcons[k]->setPosition(Vec2(360, y));
        bg->addChild(rowIcons[k]);
        barBacks[k] = dialogkit::sprite("bar/bar_025.png");
        barBacks[k]->setAnchorPoint(Vec2(0, 0));
        barBacks[k]->setPosition(Vec2(360 + 55, y));
        bg->addChild(barBacks[k], 1);
        // Makes a horizontal bar. The midpoint at the left edge and a change rate on x alone make
        // it fill from left to right.
        auto bar = [&](const char* frame, int z) {
            ProgressTimer* p = ProgressTimer::create(dialogkit::sprite(frame));
            p->setType(ProgressTimerType::BAR);
            p->setMidpoint(Vec2(0, 0.5f));
            p->setBarChangeRate(Vec2(1, 0));
            p->setAnchorPoint(Vec2(0, 0));
            p->setPosition(Vec2(360 + 55, y));
            bg->addChild(p, z);
            return p;
        };
        // The next level's bar lies above the background and below the current one, so only the
        // part by which it is longer shows: the gain from the upgrade.
        nextBars[k] = bar("bar/bar_027.png", 2);
        curBars[k] = bar("bar/bar_026.png", 3);
        valueLabels[k] = dialogkit::label("", 20, kPale);
        valueLabels[k]->setName("BuildingRowValue" + std::to_string(k));
        valueLabels[k]->setAnchorPoint(Vec2(0, 0));
        valueLabels[k]->setPosition(Vec2(360 + 55, y + curBars[k]->getContentSize().height));
        bg->addChild(valueLabels[k], 4);
        increaseLabels[k] = dialogkit::label("", 20, Color3B(99, 248, 0));
        increaseLabels[k]->setAnchorPoint(Vec2(0, 0));
        bg->addChild(increaseLabels[k], 4);
    }

    stripPanel = ScrollViewPanel::createScrollViewPanel();
    // The content size starts at zero, because fillStrip sets it once the number of cells is
    // known.
    stripView = ::ScrollView::createScrollView(Size(300, 81), Size(0, 0), ScrollViewDirection::HORIZONTAL,
                                               this, stripPanel);
    stripView->setName("BuildingStrip");
    stripView->setPosition(Vec2(355, 184));
    bg->addChild(stripView);
    stripTitle = dialogkit::label("", 20, kPale);
    stripTitle->setAnchorPoint(Vec2(0, 0));
    stripTitle->setPosition(Vec2(355, 290));
    bg->addChild(stripTitle);

    // The buttons start at the origin; initButton moves and shows those that the building's state
    // calls for.
    auto make = [&](const char* normal, const char* pressed, void (HomeBuildingInfoDialog_new::*fn)(Ref*),
                    const char* name, int tag) {
        Button* b = Button::createButtonWithFrameName(normal, pressed, nullptr, this, fn, Vec2(0, 0), tag);
        b->setName(name);
        return b;
    };
    auto centred = [](Button* b, LabelTTF* l) {
        l->setPosition(Vec2(b->getContentSize().width / 2, b->getContentSize().height / 2));
        b->addChild(l, 10);
    };
    updateButton = make("button/button_normal_002.png", "button/button_press_002.png",
                        &HomeBuildingInfoDialog_new::onUpdateItem, "BuildingUpdate", 0);
    updateCaption = dialogkit::label(text(444), 20);
    centred(updateButton, updateCaption);
    useButton = make("button/button_normal_002.png", "button/button_press_002.png",
                     &HomeBuildingInfoDialog_new::onUseItem, "BuildingUse", 0);
    useCaption = dialogkit::label("", 20);
    centred(useButton, useCaption);
    speedButton = make("button/button_normal_002.png", "button/button_press_002.png",
                       &HomeBuildingInfoDialog_new::onSpeedItem, "BuildingSpeed", 0);
    speedButton->setText(text(1250).c_str(), 20, Color3B::WHITE);
    engine::Sprite* rune = dialogkit::sprite("icon/icon_018.png");
    rune->setAnchorPoint(Vec2(0, 0));
    rune->setScale(0.6f);
    rune->setPosition(Vec2(15, speedButton->getContentSize().height - 10));
    speedButton->addChild(rune);
    priceLabel = dialogkit::label("", 20);
    priceLabel->setName("BuildingSpeedPrice");
    priceLabel->setAnchorPoint(Vec2(0, 0));
    // The rune icon is drawn at 0.6, so its width is multiplied by the same factor to put the
    // price just to its right.
    priceLabel->setPosition(
        Vec2(rune->getContentSize().width * 0.6f + 18, speedButton->getContentSize().height - 10));
    speedButton->addChild(priceLabel);
    createButton = make("button/button_normal_006.png", "button/button_press_006.png",
                        &HomeBuildingInfoDialog_new::onCreateItem, "BuildingCreate", 0);
    const Size cb = createButton->getContentSize();
    costIcon = engine::Sprite::create();
    costIcon->setName("BuildingCostIcon");
    costIcon->setPosition(Vec2(42, cb.height / 2));
    createButton->addChild(costIcon);
    costLabel = dialogkit::label("", 25);
    costLabel->setName("BuildingCost");
    costLabel->setAnchorPoint(Vec2(1, 0.5f));
    costLabel->setPosition(Vec2(cb.width - 25, cb.height / 2));
    createButton->addChild(costLabel);
    backButton = make("button/button_normal_038.png", "button/button_press_038.png",
                      &HomeBuildingInfoDialog_new::onBackItem, "BuildingBack", 0);
    // Fixed in the top left corner of the background. initButton only switches its visibility and
    // leaves this position alone.
    backButton->setPosition(
        Vec2(backButton->getContentSize().width / 2, H - backButton->getContentSize().height / 2));
    supportButton = make("button/button_normal_002.png", "button/button_press_002.png",
                         &HomeBuildingInfoDialog_new::onUseItem, "BuildingSupport", kSupportTag);
    supportButton->setText(text(956).c_str(), 20, Color3B::WHITE);

    // One menu holds all the buttons, so enableAllMenus can block them together.
    menu = Menu::create(closeButton, backButton, updateButton, useButton, speedButton, createButton,
                        supportButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTag(kMenuTag);
    menu->setTouchPriority(kDialogMenuTouchPriority);
    bg->addChild(menu);
    setShowInfo();
    return true;
}

// Gathers the rows as plain data without touching a widget. Each has a name, icon, value, increase
// and the bar percentages for the current and next level. It yields nothing when there is no
// building or its detail is absent, and types without a case get no rows.
std::vector<HomeBuildingInfoDialog_new::Row> HomeBuildingInfoDialog_new::collectRows() const {
    std::vector<Row> rows;
    const Building* b = building();
    if (!b) return rows;
    if (!b->getDetail()) return rows;
    const BuildingDetail& d = *b->getDetail();
    const int status = b->getBuildingStatus();
    const bool up = upgradeView;
    FinancesManager* f = FinancesManager::getInstance();
    switch (b->getBuildingType()) {
        case eBuildingMainCamp: {
            const auto infos = BuildingsManager::getInstance()->getMainBuildingInfoList();
            const sBattleConfigurationInfo& own =
                BattleConfigurationManager::getInstance()->getBattleConfigurationInfo();
            const sMainBuildingInfo none;
            // Entry 1 of the list is taken as the next level and entry 2 as the top one. When
            // either is absent a default-built record stands in, so the lines below need no null
            // tests.
            const sMainBuildingInfo& next = infos.size() > 1 && infos[1] ? *infos[1] : none;
            const sMainBuildingInfo& top = infos.size() > 2 && infos[2] ? *infos[2] : none;
            struct Stat {
                int text;
                const char* icon;
                int own, next, top;
            };
            const Stat stats[4] = {{618, "icon/icon_005.png", own.mainHP, next.mainHP, top.mainHP},
                                   {620, "icon/icon_005.png", own.resHP, next.resHP, top.resHP},
                                   {622, "icon/icon_005.png", own.wallHP, next.wallHP, top.wallHP},
                                   {619, "icon/icon_015.png", own.mainDF, next.mainDF, top.mainDF}};
            // Both bars are measured against the top level, so they can be compared: with 200 now,
            // 300 next and 1000 at the top they fill 20 and 30 percent.
            for (const Stat& st : stats)
                rows.push_back({textColon(st.text), st.icon, num(st.own), plus(st.next - st.own),
                                pct(st.own, st.top), pct(st.next, st.top)});
            break;
        }
        case eBuildingHouses:
            rows.push_back({textColon(20), "icon/icon_006.png", num(d.value), plus(d.nextValue - d.value),
                            pct(d.value, d.maxPopulation), pct(d.nextValue, d.maxPopulation)});
            break;
        case eBuildingStorage:
            // At most three resources, matching the three icons.
            for (std::size_t i = 0; i < d.capacity.size() && i < 3; ++i) {
                const int cap = d.capacity[i];
                // Without a figure for the next level the present capacity is used, which makes
                // the increase 0. Without a top figure the whole is 0, and pct then returns an
                // empty bar.
                const int next = i < d.nextCapacity.size() ? d.nextCapacity[i] : cap;
                const int top = i < d.maxCapacity.size() ? d.maxCapacity[i] : 0;
                const int have = f->getResouceNum(static_cast<int>(i));
                Row r{text(15 + static_cast<int>(i)) + textColon(1147),
                      kResIcons[i],
                      num(have) + "/" + num(cap),
                      plus(next - cap),
                      pct(have, cap),
                      pct(next, top)};
                // The normal view shows the stock against the capacity. The upgrade view drops the
                // stock and measures the capacity against the top level, the same scale as the
                // next bar.
                if (up) {
                    r.value = num(cap);
                    r.percent = pct(cap, top);
                }
                rows.push_back(r);
            }
            break;
        case eBuildingGold:
        case eBuildingWaterCrystal:
        case eBuildingMagicCrystal: {
            // Turns the type into an icon index, which requires the three producing types to be
            // consecutive in the enum, starting with gold.
            const int kind = b->getBuildingType() - eBuildingGold;
            // What a producer can hold is its rate times its cache time, multiplied as double.
            // With 100 x 8 now and 120 x 10 next, the capacity goes from 800 to 1200 and the
            // increase reads +400.
            const double held = d.value * static_cast<double>(d.cacheTime);
            const double topHeld = d.maxValue * static_cast<double>(d.maxCacheTime);
            const double nextHeld = d.nextValue * static_cast<double>(d.nextCacheTime);
            Row r1{"", kResIcons[kind],       "", plus(static_cast<int>(nextHeld - held)),
                   0,  pct(nextHeld, topHeld)};
            // A building that is not built yet, or is seen in the upgrade view, shows its capacity
            // against the top level. Otherwise the row shows what is waiting in it out of the
            // capacity, the form that update keeps rewriting.
            if (status == eBuildingStatus_unlock || up) {
                r1.name = textColon(1145);
                r1.value = num(static_cast<int>(held));
                r1.percent = pct(held, topHeld);
            } else {
                r1.name = textColon(1158);
                r1.value = num(d.remain) + "/" + num(static_cast<int>(held));
                r1.percent = pct(d.remain, held);
            }
            rows.push_back(r1);
            // The second row is the production rate; update leaves it alone, as it changes only
            // with the level.
            rows.push_back({text(1146), kResIcons[kind], num(d.value),
                            (kind == 0 ? " " : "") + plus(d.nextValue - d.value), pct(d.value, d.maxValue),
                            pct(d.nextValue, d.maxValue)});
            break;
        }
        case eBuildingBarracks:
            // The population row exists only for a built barracks in the normal view. update
            // writes to row 0 under the same conditions, so the two must stay in step.
            if (!up && status != eBuildingStatus_unlock) {
                const int pop = f->getResouceNum(eFinancesPopulation);
                const int maxPop = f->getResouceMax(eFinancesPopulation);
                rows.push_back({textColon(1148), "icon/icon_006.png", num(pop) + "/" + num(maxPop), "",
                                pct(pop, maxPop), 0});
            }
            break;
        case eBuildingLegionCamp: {
            Row r{textColon(1047),
                  "icon/icon_006.png",
                  num(d.value),
                  plus(d.nextValue - d.value),
                  pct(d.value, d.maxPopulation),
                  pct(d.nextValue, d.maxPopulation)};
            // Before the camp is built, its single bar shows the figure of the next level. In the
            // normal view of a built camp, the row becomes the room taken by supporters out of the
            // limit.
            if (status == eBuildingStatus_unlock) {
                r.percent = pct(d.nextValue, d.maxPopulation);
            } else if (!up) {
                const int support = getArmySoldierTotalNum();
                r.value = fmt::format("{}/{}", support, d.value);
                r.percent = pct(support, d.value);
            }
            rows.push_back(r);
            const auto& donates = ArmyManager::getInstance()->getAwardInfo().donates;
            // Army members get three bonus rows, which together with the row above fill the four
            // places. Fewer than three donation entries skip them all, so the indexing below stays
            // in range.
            if (!up && ArmyManager::getInstance()->getArmyId() > 0 && donates.size() >= 3) {
                static const char* const kIcons[3] = {"icon/icon_016.png", "icon/icon_013.png",
                                                      "icon/icon_014.png"};
                // Name texts 950 to 952 and level limits 154 to 156 are taken by the same index. A
                // share of 0.05 is printed as 5.00%.
                for (int k = 0; k < 3; ++k)
                    rows.push_back({textColon(950 + k), kIcons[k],
                                    fmt::format("{:.2f}{}", donates[k].addPercent * 100, "%"), "",
                                    pct(donates[k].level, TableConstant::getInstance()->getNumById(154 + k)),
                                    0});
            }
            break;
        }
        default:
            break;
    }
    return rows;
}

// Works in two passes: cells are created first and placed afterwards, because skipped items must
// leave no gap and the content width depends on how many remain.
void HomeBuildingInfoDialog_new::fillStrip(const std::vector<StripItem>& items, const std::string& caption,
                                           bool framed) {
    std::vector<ScrollViewItem*> made;
    float w = 81, h = 81;
    for (const StripItem& it : items) {
        // A cell whose icon names nothing is left out; the others close up.
        if (it.icon.empty() || !SpriteFrameCache::getInstance()->getSpriteFrameByName(it.icon)) {
            gLogf(eLogDialog, "FAILED @ [HomeBuildingInfoDialog_new] --- strip icon '{}' is missing",
                  it.icon);
            continue;
        }
        // A framed cell is a background with the icon added on top; an unframed cell is the icon
        // itself.
        ScrollViewItem* item = ScrollViewItem::createScrollViewItemWithFrameName_orginPosition(
            framed ? "frame/frame_142.png" : it.icon.c_str(), Vec2(0, 0));
        if (!item) {
            gLogf(eLogDialog, "FAILED @ [HomeBuildingInfoDialog_new] --- no strip item for '{}'", it.icon);
            continue;
        }
        item->setName(it.icon);
        if (framed) {
            engine::Sprite* icon = dialogkit::sprite(it.icon.c_str());
            const Size is = icon->getContentSize();
            // Scaling by the longer side keeps the proportions and fits the icon into the 81
            // square: a 162 x 108 icon gets 0.5 and becomes 81 x 54.
            const float side = std::max(is.width, is.height);
            if (side > 0) icon->setScale(81 / side);
            icon->setPosition(Vec2(40.5f, 40.5f));
            item->addChild(icon);
            // Only unlock strips are framed, and they show in status 4 and the upgrade view.
            engine::Sprite* m = dialogkit::sprite("icon/icon_049.png");
            m->setAnchorPoint(Vec2(0, 0));
            item->addChild(m);
        }
        // A negative level marks a cell without level and count decoration.
        if (it.level >= 0) setSoldierIconInfo(item, it.level, it.count, nullptr);
        // The first cell that was made sets the width and height for the whole strip, so the cells
        // are expected to be of equal size.
        if (made.empty()) {
            w = item->getContentSize().width;
            h = item->getContentSize().height;
        }
        made.push_back(item);
    }
    // The strip and its caption stay hidden, as rebuildStrip left them.
    if (made.empty()) return;
    for (std::size_t i = 0; i < made.size(); ++i) {
        // Cells are placed by their centres with gaps of 10: for a width of 81 they are at 40.5,
        // 131.5 and so on.
        made[i]->setPosition(Vec2(i * (w + 10) + w / 2, h / 2 + 15));
        stripPanel->addChild(made[i]);
    }
    // The last gap is taken off again. Three cells of 81 need 263, so the view shrinks to that;
    // four need 354, exactly the wide view, and from the fifth on the strip scrolls.
    const float contentW = made.size() * (w + 10) - 10;
    stripView->setViewSize(contentW < 300 ? Size(contentW, h + 15) : Size(354, h + 15));
    stripView->setContentSize(Size(contentW, h + 15));
    stripView->setVisible(true);
    stripTitle->setString(caption);
    stripTitle->setVisible(true);
}

namespace {
// The head icon of a soldier type at a level (0 = the type's first), or "" with a log line.
std::string headIcon(int type, int level) {
    // The type is checked before the table is asked, so a value outside the soldier types takes
    // the same path as a missing row.
    const SoldiersInstituteInfo* row =
        isSoldierType(type) ? TableSoldiersInstitute::getInstance()->TryGetTableItemByID(type) : nullptr;
    if (!row) {
        gLogf(eLogDialog, "FAILED @ [HomeBuildingInfoDialog_new] --- no soldier row for type {}", type);
        return "";
    }
    const std::string& icon = level <= 0
                                  ? (row->picHeadIconNames.empty() ? std::string() : row->picHeadIconNames[0])
                                  : SoldiersInstituteInfo::atLevel(row->picHeadIconNames, level);
    if (icon.empty())
        gLogf(eLogDialog, "FAILED @ [HomeBuildingInfoDialog_new] --- no head icon for type {} level {}", type,
              level);
    return icon;
}
}  // namespace

// Chooses the strip's cells and caption by building type without touching the widgets. The framed
// flag is reset at the start, while the caption is written only by branches that may show
// something, so the caller should pass in an empty string.
std::vector<HomeBuildingInfoDialog_new::StripItem> HomeBuildingInfoDialog_new::collectStrip(
    std::string* caption, bool* framed) const {
    std::vector<StripItem> items;
    *framed = false;
    Building* b = building();
    if (!b) return items;
    const int level = b->getLevel();
    const bool unlock = b->getBuildingStatus() == eBuildingStatus_unlock;
    const BuildingDetail* d = b->getDetail();
    SoldiersManager* soldiers = SoldiersManager::getInstance();
    switch (b->getBuildingType()) {
        case eBuildingMainCamp: {
            // A main camp shows a strip only when it promises something new, before it is built or
            // in the upgrade view.
            if (!upgradeView && !unlock) break;
            *framed = true;
            *caption = text(902);
            std::vector<int> types;
            if (unlock) {
                if (d) types = d->openIds;
            } else {
                // In the upgrade view the news is every building whose required level is exactly
                // one above the present one: at level 4 those that open at 5.
                for (Building* other : BuildingsManager::getInstance()->getBuildingList())
                    if (other->getOpenLevel() == level + 1) types.push_back(other->getBuildingType());
            }
            // Levels count from 1 and the picture list from 0, so level 5 uses entry 4; the clamp
            // keeps level 0 on entry 0.
            const int idx = std::max(0, level - 1);
            for (int type : types) {
                sHomeBuildItemInfo* r = nullptr;
                // The index comes from the camp's level but the list belongs to another building,
                // which may have fewer pictures, so the length is checked for each type.
                if (!TableHomeBuildProperty::getInstance()->TryGetTableItemByID(type, &r) || !r ||
                    idx >= static_cast<int>(r->picIconNames.size())) {
                    gLogf(eLogDialog,
                          "FAILED @ [HomeBuildingInfoDialog_new] --- no icon of building type {} at {}", type,
                          idx);
                    continue;
                }
                items.push_back({r->picIconNames[idx]});
            }
            break;
        }
        case eBuildingBarracks:
            if (upgradeView || unlock) {
                *framed = true;
                *caption = textColon(1152);
                if (!d) break;
                std::vector<int> opened;
                if (unlock) {
                    opened = d->openIds;
                } else {
                    // Keeps only the types that the next level adds: with 1 and 2 open now and 1,
                    // 2 and 3 at the next level, just 3 is listed.
                    for (int type : d->nextOpenIds)
                        if (std::find(d->openIds.begin(), d->openIds.end(), type) == d->openIds.end())
                            opened.push_back(type);
                }
                // Level 0 asks headIcon for the type's first picture.
                for (int type : opened) items.push_back({headIcon(type, 0)});
            } else {
                *caption = textColon(1155);
                // A built barracks lists the soldiers of the present army, each with its level and
                // number.
                for (SoldierType type : soldiers->getSoldierTypesInCurArmy()) {
                    const int lv = soldiers->getSoldierCurLevel(type);
                    items.push_back({headIcon(type, lv), lv, soldiers->getSoldierNumFromArmy(type)});
                }
            }
            break;
        case eBuildingSoldiersInstitute:
            if (upgradeView || unlock) {
                *caption = textColon(1153);
                if (!d) break;
                for (std::size_t i = 0; i < d->nextSoldiers.size(); ++i) {
                    const BuildSoldierInfo* s = d->nextSoldiers[i];
                    if (!s) continue;
                    // An institute not built yet opens the first two kinds, both at level 2.
                    const int type = level == 0 ? (i == 0 ? 0 : 1) : s->soldierType;
                    const int lv = level == 0 ? 2 : s->soldierLevel;
                    items.push_back({headIcon(type, lv), lv, -1});
                }
            } else {
                *caption = textColon(1154);
                auto* research = dynamic_cast<InstituteResearch*>(b);
                // The list of researched soldiers comes from the building object itself, so an
                // object of another class leaves the strip empty.
                if (!research) break;
                for (const auto& [type, lv] : research->getSoldiersList())
                    items.push_back({headIcon(type, lv), lv, -1});
            }
            break;
        case eBuildingLegionCamp:
            // Supporters are listed only outside the upgrade view and only for a player who is in
            // an army.
            if (upgradeView || ArmyManager::getInstance()->getArmyId() <= 0) break;
            *caption = textColon(1156);
            // The supporter's own level is used for the picture and the badge here, unlike in
            // getArmySoldierTotalNum.
            for (const sArmyMineGroupSupportInfo* s : ArmyManager::getInstance()->getMineGroupSupportList())
                if (s) items.push_back({headIcon(s->type, s->level), s->level, s->count});
            break;
        default:
            break;
    }
    return items;
}

// Hides and empties the strip before refilling it, so a result without cells leaves nothing old
// behind. It stands apart from setShowInfo so that update can refresh the strip alone.
void HomeBuildingInfoDialog_new::rebuildStrip() {
    stripView->setVisible(false);
    stripTitle->setVisible(false);
    stripPanel->removeAllChildrenWithCleanup(true);
    std::string caption;
    bool framed = false;
    const std::vector<StripItem> items = collectStrip(&caption, &framed);
    fillStrip(items, caption, framed);
}

// Refreshes the whole dialog for the current building and view. Without a building or its table
// row it returns before changing anything, so the earlier contents stay on screen.
void HomeBuildingInfoDialog_new::setShowInfo() {
    Building* b = building();
    if (!b) return;
    sHomeBuildItemInfo* row = nullptr;
    if (!TableHomeBuildProperty::getInstance()->TryGetTableItemByID(b->getBuildingType(), &row) || !row) {
        gLogf(eLogDialog, "FAILED @ [HomeBuildingInfoDialog_new] --- no table row for building type {}",
              static_cast<int>(b->getBuildingType()));
        return;
    }
    // Counts the refreshes that got past the checks above.
    ++rebuilds;
    const int level = b->getLevel();
    const int status = b->getBuildingStatus();
    const std::string name = text(row->buildName);
    // The order matters: the hero house keeps its bare name in every state, and the upgrade view
    // comes before the status tests. In the plain case level 0 is displayed as 1.
    if (b->getBuildingType() == eBuildingHeroHouse)
        title->setString(name);
    else if (upgradeView)
        title->setString(LanguageManager::getInstance()->getStrByIDFormatted(19, {level + 1}));
    else if (status == eBuildingStatus_unlock)
        title->setString(text(1144) + name);
    else
        title->setString(fmt::format("{}  {}{}", name, text(18), level == 0 ? 1 : level));

    // The old animation must leave the background first, because the pointer is overwritten below
    // and could no longer be used to remove it.
    if (animation) animation->removeFromParentAndCleanup(true);
    // Picks the art by level: a level 3 building uses entry 2, and its upgrade view uses entry 3,
    // the look of level 4.
    const int aniIndex = upgradeView ? level : std::max(0, level - 1);
    const std::string aniName =
        aniIndex < static_cast<int>(row->resAniNames.size()) ? row->resAniNames[aniIndex] : "";
    Armature* armature = nullptr;
    if (!aniName.empty()) {
        // The frames and the animation data are loaded before the armature is created by the same
        // name.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(aniName + ".plist");
        ResHelper::getInstance()->loadAniResByName(aniName);
        armature = Armature::create(aniName);
    }
    if (armature) {
        armature->getAnimation()->playWithIndex(0, -1, -1, 1);
        animation = armature;
    } else {
        // A level past the table's list, or art that did not load: the place stays empty.
        gLogf(eLogDialog,
              "FAILED @ [HomeBuildingInfoDialog_new] --- no building animation \"{}\" for level {}", aniName,
              level);
        // An empty node keeps the pointer valid, so the placing, scaling and removal code needs no
        // null test.
        animation = Node::create();
    }
    animation->setPosition(b->getBuildingType() == eBuildingStorage ? Vec2(194, 302) : Vec2(194, 342));
    animation->setScale(0.8f);
    if ((b->getBuildingType() == eBuildingMainCamp || b->getBuildingType() == eBuildingStorage) &&
        status != eBuildingStatus_lock)
        animation->runAction(RepeatForever::create(
            Sequence::create(EaseSineIn::create(MoveBy::create(3.0f, Vec2(0, 25))),
                             EaseSineInOut::create(MoveBy::create(3.0f, Vec2(0, -25))))));
    bg->addChild(animation);
    description->setString(text(row->description));

    // Everything is hidden first, because the next building may have fewer rows than the last and
    // its unused places must stay blank.
    for (int k = 0; k < 4; ++k) {
        rowIcons[k]->setVisible(false);
        barBacks[k]->setVisible(false);
        curBars[k]->setVisible(false);
        nextBars[k]->setVisible(false);
        valueLabels[k]->setVisible(false);
        increaseLabels[k]->setVisible(false);
    }
    stripView->setVisible(false);
    stripTitle->setVisible(false);
    stripPanel->removeAllChildrenWithCleanup(true);
    timeBox->setVisible(false);

    initButton();

    // The upgrade view shows how long the next level will take, from the detail data. The other
    // branch shows the building's own build time. Both are divided by 1000 to give seconds for the
    // formatter.
    if (upgradeView && b->getDetail()) {
        timeLabel->setString(hms(b->getDetail()->buildTime / 1000));
        timeBox->setVisible(true);
    } else if (status == eBuildingStatus_create || status == eBuildingStatus_update ||
               status == eBuildingStatus_unlock) {
        timeLabel->setString(hms(static_cast<float>(b->getBuildTime()) / 1000));
        timeBox->setVisible(true);
    }

    const std::vector<Row> rows = collectRows();
    // There are widgets for four rows, so further ones would be dropped.
    for (std::size_t k = 0; k < rows.size() && k < 4; ++k) {
        const Row& r = rows[k];
        dialogkit::setFrame(rowIcons[k], r.icon);
        // The frame is set before measuring, since each icon has its own size; both axes are then
        // stretched to 40.
        const Size is = rowIcons[k]->getContentSize();
        if (is.width > 0 && is.height > 0) {
            rowIcons[k]->setScaleX(40 / is.width);
            rowIcons[k]->setScaleY(40 / is.height);
        }
        valueLabels[k]->setString(r.name + r.value);
        curBars[k]->setPercentage(r.percent);
        for (Node* n : {static_cast<Node*>(curBars[k]), static_cast<Node*>(barBacks[k]),
                        static_cast<Node*>(rowIcons[k]), static_cast<Node*>(valueLabels[k])})
            n->setVisible(true);
        // The next bar and the increase belong to the upgrade view alone; elsewhere they stay
        // hidden from the reset above.
        if (upgradeView) {
            nextBars[k]->setPercentage(r.nextPercent);
            nextBars[k]->setVisible(true);
            increaseLabels[k]->setString(r.increase);
            // Placed 5 behind the end of the value text, so the value must already be set when its
            // width is read.
            increaseLabels[k]->setPosition(
                Vec2(valueLabels[k]->getPositionX() + valueLabels[k]->getContentSize().width + 5,
                     valueLabels[k]->getPositionY()));
            increaseLabels[k]->setVisible(true);
        }
    }

    rebuildStrip();
}

// Counts by the value labels, since every displayed row makes its own label visible.
int HomeBuildingInfoDialog_new::getVisibleRowCount() const {
    int n = 0;
    for (LabelTTF* l : valueLabels)
        if (l->isVisible()) ++n;
    return n;
}

// Hides all buttons except close and then shows the set that fits. A building in the normal view
// gets update, use or speed-up; one still to be built, or in the upgrade view, gets the create
// button with its price.
void HomeBuildingInfoDialog_new::initButton() {
    Building* b = building();
    if (!b) return;
    for (Button* btn : {updateButton, useButton, speedButton, createButton, backButton, supportButton})
        btn->setVisible(false);
    const float W = bg->getContentSize().width;
    const int status = b->getBuildingStatus();
    FinancesManager* f = FinancesManager::getInstance();
    auto place = [](Button* btn, float x) {
        btn->setPosition(Vec2(x, kButtonY));
        btn->setVisible(true);
    };
    if (status != eBuildingStatus_unlock && !upgradeView) {
        // While work is running, the update button takes on another caption and asks about
        // stopping the work, as onUpdateItem tests the same condition. Beside it stands the
        // speed-up with its rune price.
        if (busy(b)) {
            place(updateButton, W / 2 - 150);
            updateCaption->setString(text(181));
            place(speedButton, W / 2 + 150);
            // The price is worked out from the remaining time at this refresh; update does not
            // renew it.
            const int price = gGetRunestoneByTime(static_cast<long long>(b->getRemainTime()));
            priceLabel->setString(num(price));
            priceLabel->setColor(f->getResouceNum(eFinancesRune) < price ? kRed : Color3B::WHITE);
            return;
        }
        const bool upgradable =
            b->getLevel() < BuildingsManager::getInstance()->getMaxLevel(b->getBuildingType());
        updateCaption->setString(text(444));
        // Stays at -1 for types without an action of their own, which then get at most a centred
        // update button.
        int useText = -1;
        switch (b->getBuildingType()) {
            case eBuildingGold:
            case eBuildingWaterCrystal:
            case eBuildingMagicCrystal:
                useText = 1208;
                break;
            case eBuildingBarracks:
                useText = 1150;
                break;
            case eBuildingSoldiersInstitute:
                useText = 1149;
                break;
            case eBuildingWeaponsFactory:
                useText = 548;
                break;
            case eBuildingLegionCamp:
                useText = 852;
                break;
            default:
                break;
        }
        if (useText < 0) {
            if (upgradable) place(updateButton, W / 2);
            return;
        }
        useCaption->setString(text(useText));
        // Only a legion camp whose owner is in an army has the support button. With an upgrade
        // available the three sit at -150, 0 and +150 from the middle; at the top level use and
        // support take the outer places.
        const bool withSupport =
            b->getBuildingType() == eBuildingLegionCamp && ArmyManager::getInstance()->getArmyId() > 0;
        if (withSupport) {
            if (upgradable) {
                place(updateButton, W / 2 - 150);
                place(useButton, W / 2);
            } else {
                place(useButton, W / 2 - 150);
            }
            place(supportButton, W / 2 + 150);
        } else if (upgradable) {
            place(updateButton, W / 2 - 150);
            place(useButton, W / 2 + 150);
        } else {
            place(useButton, W / 2);
        }
        return;
    }
    place(createButton, W / 2);
    const BuildingDetail* d = b->getDetail();
    // One price is shown, the first kind whose cost is not zero. With costs 0, 300, 0 and 0 the
    // second icon is chosen, and in the upgrade view the amount comes from nextCrystal.
    for (int k = 0; k < 4; ++k) {
        if (b->getCost(k) == 0) continue;
        dialogkit::setFrame(costIcon, kCostIcons[k]);
        int cost = b->getCost(k);
        if (upgradeView && d && k < 3) cost = k == 0 ? d->nextGold : k == 1 ? d->nextCrystal : d->nextMagic;
        costLabel->setString(num(cost));
        // The red colour is only a hint; the button stays active and onCreateItem does its own
        // checks.
        costLabel->setColor(f->getResouceNum(k) < cost ? kRed : Color3B::WHITE);
        break;
    }
    if (upgradeView) backButton->setVisible(true);
}

// The button has several roles. In the upgrade view or during work it asks whether to stop; a
// building occupied with research, production or a support request only gives a notice; otherwise
// it opens the upgrade view.
void HomeBuildingInfoDialog_new::onUpdateItem(Ref*) {
    raise(EVENT_TYPE_PRESS_OBJECT);
    Building* b = building();
    if (!b) return;
    const int type = b->getBuildingType();
    const int status = b->getBuildingStatus();
    if (upgradeView || busy(b)) {
        // The answer arrives in onInfoBoxButtonClick with ASK_TYPE_BUILD_UPDATE; nothing is sent
        // before that.
        InfoBoxManager::getInstance()->showInfoBoxEx(LanguageManager::getInstance()->getStrByIDFormatted(
                                                         490, {TableConstant::getInstance()->getNumById(52)}),
                                                     text(25), this, ASK_TYPE_BUILD_UPDATE, true, -1, true,
                                                     eFinancesRune);
    } else if (type == eBuildingSoldiersInstitute && status == eBuildingStatus_research) {
        dialogkit::notice(this, text(1214));
    } else if (type == eBuildingBarracks && status == eBuildingStatus_Product) {
        dialogkit::notice(this, text(1213));
    } else if (type == eBuildingLegionCamp && status == eBuildingStatus_application) {
        dialogkit::notice(this, text(1215));
    } else {
        // The flag is set before the refresh, because setShowInfo and the methods it calls read it
        // to choose their contents.
        upgradeView = true;
        setShowInfo();
        raise(EVENT_TYPE_DIALOG_SHOW);
    }
}

// Returns to the normal view; as before, the flag must change ahead of the refresh.
void HomeBuildingInfoDialog_new::onBackItem(Ref*) {
    upgradeView = false;
    setShowInfo();
}

// Sends the command that the caller has just prepared with AddCmd, and decides who gets the reply:
// the home scene when it is the parent, otherwise the city's request object.
void HomeBuildingInfoDialog_new::sendToHomeScene() {
    ZQSocketManager* m = ZQSocketManager::getInstance();
    if (auto* home = dynamic_cast<HomeScene*>(getParent())) {
        m->SendCommand(home, &HomeScene::responseEvent, false);
        return;
    }
    // Outside the home scene only the city's own part of the reply can be applied.
    gLogf(eLogDialog, "FAILED @ [HomeBuildingInfoDialog_new] --- the building replies need the home scene");
    m->SendCommand(BuildingsManager::getInstance()->requests(), &HomeCityRequests::responseEvent, false);
}

// For commands that need nothing but the building's id. Without a current building nothing is
// prepared or sent.
void HomeBuildingInfoDialog_new::sendBuildingCommand(int cmd) {
    Building* b = building();
    if (!b) return;
    ZQSocketManager::getInstance()->AddCmd(cmd)->AddParam("id", b->getId());
    sendToHomeScene();
}

// Serves both first construction and upgrading, which use the same command. Too few runes or too
// low a main camp end the attempt here. Missing resources or workers do not stop the command from
// being sent.
void HomeBuildingInfoDialog_new::onCreateItem(Ref*) {
    Building* b = building();
    if (!b || !b->getDetail()) return;
    const BuildingDetail& d = *b->getDetail();
    FinancesManager* f = FinancesManager::getInstance();
    const Building* camp = BuildingsManager::getInstance()->getBuildingByBuildType(eBuildingMainCamp);
    // Without a main camp the level counts as 0, so any required level above that is refused.
    const int campLevel = camp ? camp->getLevel() : 0;
    if (f->getResouceNum(eFinancesRune) < d.nextRune) {
        // The running scene is the listener for this box, so its answer does not come to this
        // dialog directly.
        InfoBoxManager::getInstance()->showInfoBoxEx(text(1049), text(1048), SceneReactions::runningScene(),
                                                     ASK_TYPE_NO_RUNE, true, -1, true, eFinancesRune);
        return;
    }
    if (campLevel < d.nextOpenLevel) {
        // The error text is a data text with a number in it: formatted through the checked formatter.
        dialogkit::notice(this,
                          LanguageManager::formatText(LanguageManager::getInstance()->getStrErrorByID(-6),
                                                      {d.nextOpenLevel}),
                          100);
        return;
    }
    const bool enough = f->getResouceNum(eFinancesGold) >= d.nextGold &&
                        f->getResouceNum(eFinancesCrystal) >= d.nextCrystal &&
                        f->getResouceNum(eFinancesMagicCrystal) >= d.nextMagic;
    const bool worker = f->getResouceNum(eFinancesWorker) > 0;
    // The press event is raised only when resources and a worker are there. Without a worker the
    // dialog subscribes to the notice instead, ahead of the send, so that it is already listening
    // when the reply is handled.
    if (enough && worker)
        raise(EVENT_TYPE_PRESS_OBJECT);
    else if (!worker)
        NotificationCenter::getInstance()->addObserver(
            this, callfuncO_fn(&HomeBuildingInfoDialog_new::doNotEnoughWorker), kNotEnoughWorkerNotice);
    sendBuildingCommand(CMD_BUILDING_UPGRADE);
}

// Unsubscribes first, so one attempt leads to one notice and a later attempt can subscribe again.
void HomeBuildingInfoDialog_new::doNotEnoughWorker(Ref*) {
    NotificationCenter::getInstance()->removeObserver(this, kNotEnoughWorkerNotice);
    dialogkit::notice(this, text(64), 100);
}

void HomeBuildingInfoDialog_new::onSpeedItem(Ref*) {
    raise(EVENT_TYPE_PRESS_OBJECT);
    Building* b = building();
    if (!b) return;
    // The remaining time is handed to the box along with the question. OK returns with
    // ASK_TYPE_SPEED_UP, and the command is chosen there by the building's status.
    InfoBoxManager::getInstance()->showInfoBoxEx(text(21), text(24), this, ASK_TYPE_SPEED_UP, true,
                                                 static_cast<long long>(b->getRemainTime()), false,
                                                 eFinancesRune);
}

// Runs the action that belongs to the building type: collecting, opening a dialog or asking for a
// list. The support button arrives here too and is recognised by its tag.
void HomeBuildingInfoDialog_new::onUseItem(Ref* sender) {
    raise(EVENT_TYPE_PRESS_OBJECT);
    Building* b = building();
    Scene* scene = SceneReactions::runningScene();
    if (!b) return;
    ZQSocketManager* m = ZQSocketManager::getInstance();
    switch (b->getBuildingType()) {
        case eBuildingGold:
        case eBuildingWaterCrystal:
        case eBuildingMagicCrystal:
            BuildingsManager::getInstance()->requests()->cmdCollectResource(b->getId());
            // The status goes back to normal right after the request, without waiting for the
            // reply.
            b->setBuildingStatus(eBuildingStatus_normal, true);
            break;
        case eBuildingBarracks: {
            if (scene) scene->showDialog("HomeSoldierProductInfoDialog");
            // The command is prepared once, and the branches below differ only in who handles the
            // reply. One of them must send it, or it would remain prepared.
            m->AddCmd(homecmd::CMD_SOLDIER_RESEARCH_LIST);
            if (auto* home = dynamic_cast<HomeScene*>(scene)) {
                m->SendCommand(home, &HomeScene::responseEvent_SoldierProduct, false);
            } else {
                gLogf(eLogDialog,
                      "FAILED @ [HomeBuildingInfoDialog_new] --- the barracks list needs the home scene");
                m->SendCommand(BuildingsManager::getInstance()->requests(), &HomeCityRequests::responseEvent,
                               false);
            }
            // Looked up after showDialog, since the dialog has to exist before it can be told
            // which barracks it works for. The cast covers a missing scene or dialog.
            if (auto* product = dynamic_cast<SoldierProductDialog*>(
                    scene ? scene->getDialogByName(kSoldierProductDialog) : nullptr))
                product->_nBarracksId = b->getId();
            break;
        }
        case eBuildingSoldiersInstitute:
            // Records which institute is meant before asking for its list.
            SoldiersManager::getInstance()->setCurInstituteId(b->getId());
            m->AddCmd(homecmd::CMD_SOLDIER_RESEARCH_LIST);
            sendToHomeScene();
            break;
        case eBuildingLegionCamp: {
            auto* node = dynamic_cast<Node*>(sender);
            // Only the button tagged in init counts as support; another sender, or one that is not
            // a node, opens the army dialog.
            const bool support = node && node->getTag() == kSupportTag;
            if (!scene) break;
            scene->showDialog(support ? kArmySupportDialogName : "ArmyDialog");
            if (!support) break;
            if (auto* dialog =
                    dynamic_cast<ArmySupportDialog*>(scene->getDialogByName(kArmySupportDialogName))) {
                // Both requests are made on the dialog object, so they can go out only once it has
                // been shown and found.
                dialog->cmd_application_support_list();
                dialog->cmd_mineGroupSupportInfo();
            }
            break;
        }
        case eBuildingWeaponsFactory:
            if (scene) scene->showDialog("HomeEquipDialog");
            break;
        default:
            break;
    }
}

// Closing may release the last reference to the dialog, so the local one keeps it alive until the
// method ends. The building is fetched before the close and put into its idle state afterwards.
void HomeBuildingInfoDialog_new::closeAfterOk() {
    RefPtr<HomeBuildingInfoDialog_new> keep(this);
    Building* b = building();
    Dialog::onCloseButton(this);
    if (b && b->getStateMachine()) b->getStateMachine()->setCurStateById(eStateBuildingIdle, false);
}

void HomeBuildingInfoDialog_new::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // The running scene is told of every click first. Any button other than OK then leaves the
    // dialog open and unchanged.
    if (Scene* scene = SceneReactions::runningScene()) scene->onInfoBoxButtonClick(button);
    if (button != eInfoBoxButtonOk) return;
    Building* b = building();
    if (b && askType == ASK_TYPE_SPEED_UP) {
        // One question covers several kinds of waiting, so the status at the time of the answer
        // decides which command is sent. If the work has ended meanwhile, no case matches and
        // nothing is sent.
        switch (b->getBuildingStatus()) {
            case eBuildingStatus_update:
                sendBuildingCommand(CMD_BUILDING_SPEED_UP);
                break;
            case eBuildingStatus_research: {
                auto* institute = dynamic_cast<SoldiersInstituteBuilding*>(b);
                // Speeds up the first soldier type in the institute's running list; an empty list
                // has nothing to name, so no command goes out.
                if (institute && !institute->getCDInstitutingSoldiers().empty()) {
                    ZQSocketManager::getInstance()
                        ->AddCmd(homecmd::CMD_RESEARCH_SPEED_UP)
                        ->AddParam("type", static_cast<int>(institute->getCDInstitutingSoldiers().front()));
                    sendToHomeScene();
                }
                break;
            }
            case eBuildingStatus_application:
                ZQSocketManager::getInstance()->AddCmd(homecmd::CMD_CLEAR_SUPPORT_CD);
                sendToHomeScene();
                break;
            default:
                break;
        }
    } else if (b && askType == ASK_TYPE_BUILD_UPDATE) {
        // The building changes when the server confirms the cancel (the home city applies 1008).
        if (b->getBuildingStatus() == eBuildingStatus_update) sendBuildingCommand(CMD_BUILDING_CANCEL);
    }
    // Reached after every OK, whether or not a command was sent.
    closeAfterOk();
}

// The strip is a scroll view outside the menu, so its touches have to be switched separately.
void HomeBuildingInfoDialog_new::enableAllMenus(bool on) {
    menu->setEnabled(on);
    stripView->setTouchEnabled(on);
}

// Sets both prices to white without comparing them with the funds; the next initButton run that
// shows a price colours it anew.
void HomeBuildingInfoDialog_new::freshData() {
    costLabel->setColor(Color3B::WHITE);
    priceLabel->setColor(Color3B::WHITE);
}

// Gives the screen area of a button by its code. Codes without a case, such as 4 and 5, give an
// empty rectangle. A hidden button still has its area reported, as visibility is not tested.
void HomeBuildingInfoDialog_new::getButtonRect(int code, Rect& out) const {
    const Node* n = nullptr;
    switch (code) {
        case 0:
            n = createButton;
            break;
        case 1:
            n = updateButton;
            break;
        case 2:
            n = speedButton;
            break;
        case 3:
            n = useButton;
            break;
        case 6:
            n = closeButton;
            break;
        default:
            break;
    }
    out = n ? TeachManager::getNodeWorldRect(n) : Rect();
}

void HomeBuildingInfoDialog_new::update(float dt) {
    Dialog::update(dt);
    Building* b = building();
    if (!b) return;
    // The upgrade view and a building still to be built show fixed figures, so there is nothing to
    // renew per frame. It also protects row 0, which has another meaning there.
    if (upgradeView || b->getBuildingStatus() == eBuildingStatus_unlock) return;
    if (busy(b)) {
        // The remaining time is in milliseconds, so 90000 is shown as 90 seconds.
        timeLabel->setString(hms(b->getRemainTime() / 1000));
        // In the last 200 milliseconds the dialog notes that a refresh is due. It has to wait
        // until the status has changed, because an earlier one would still draw the busy buttons.
        if (b->getRemainTime() <= 200) refreshPending = true;
        return;
    }
    // The first frame after the work has ended rebuilds the dialog once with the new level;
    // clearing the flag first keeps it from repeating.
    if (refreshPending) {
        refreshPending = false;
        upgradeView = false;
        setShowInfo();
    }
    const BuildingDetail* d = b->getDetail();
    switch (b->getBuildingType()) {
        case eBuildingGold:
        case eBuildingWaterCrystal:
        case eBuildingMagicCrystal:
            if (d) {
                // The same rate times cache time as in collectRows, so the text and bar written
                // here agree with those of the full refresh.
                const double held = d->value * static_cast<double>(d->cacheTime);
                const int stored = b->CalculateResProductPerHour();
                valueLabels[0]->setString(textColon(1158) + num(stored) + "/" + num(static_cast<int>(held)));
                curBars[0]->setPercentage(pct(stored, held));
            }
            break;
        case eBuildingBarracks: {
            FinancesManager* f = FinancesManager::getInstance();
            const int pop = f->getResouceNum(eFinancesPopulation);
            const int maxPop = f->getResouceMax(eFinancesPopulation);
            // Row 0 is the population row that collectRows made for the barracks, rewritten in the
            // same format.
            valueLabels[0]->setString(textColon(1148) + num(pop) + "/" + num(maxPop));
            curBars[0]->setPercentage(pct(pop, maxPop));
            // A finished soldier changes the army shown in the strip. The mark is cleared after
            // the rebuild, so the cells are made once per completion and not on every frame.
            if (BarracksManager::getInstance()->getFinishedSoldier().pending) {
                rebuildStrip();
                BarracksManager::getInstance()->resetFinishedSoldier();
            }
            break;
        }
        default:
            break;
    }
}

void HomeBuildingInfoDialog_new::onExit() {
    // The subscription from onCreateItem may still be open if its notice did not come, and it must
    // not outlive the dialog.
    NotificationCenter::getInstance()->removeObserver(this, kNotEnoughWorkerNotice);
    upgradeView = false;
    stripPanel->removeAllChildrenWithCleanup(true);
    Dialog::onExit();
}
