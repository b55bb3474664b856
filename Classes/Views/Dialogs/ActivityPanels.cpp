/*
 * Builds the three activity panels on a common base: a node at the panel's middle and the block of
 * four text rows. The login panel creates its day buttons and reward slots once and refills them
 * whenever a day is chosen, while the quiz panel throws its whole tree away and rebuilds it from
 * the manager's record. Claim and start each send a command whose reply updates ActivityManager's
 * records and then opens the next dialog. The login panel needs setParentNode before a claim, or
 * the reply cannot lift the dialog's forced claim.
 */
#include "Views/Dialogs/ActivityPanels.h"

#include <fmt/format.h>

#include <ctime>

#include "Logic/Home/Managers/ActivityManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ActivityAnswerDialog.h"
#include "Views/Dialogs/ActivityDialog.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Dialogs/ResourceDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/Scene.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
constexpr Color3B kKeyColour(92, 54, 21);
constexpr Color3B kValueColour(74, 52, 16);
constexpr Color3B kRemainColour(251, 225, 53);
constexpr const char* kActivityFont = "add_Activity_font.fnt";

LabelTTF* rowLabel(const std::string& s, const Size& size, TextHAlignment align, const Color3B& colour) {
    LabelTTF* l = LabelTTF::create(s, activitypanels::kFont, 20, size, align, TextVAlignment::CENTER);
    l->setColor(colour);
    return l;
}

// Answers a node at (300, 259), the middle of the 600 by 518 panel, so callers place things by
// their offset from the middle. The login reward frame at (-300, -220), for example, starts at the
// panel's left edge, 39 above its bottom. Each call adds another node, so a panel that is rebuilt
// must drop its children first.
Node* centreNode(engine::Layer* panel) {
    panel->setContentSize(Size(activitypanels::kWidth, activitypanels::kHeight));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(Vec2(200, 10));
    Node* centre = Node::create();
    centre->setPosition(Vec2(activitypanels::kWidth / 2, activitypanels::kHeight / 2));
    panel->addChild(centre);
    return centre;
}

Scale9Sprite* frame042(const Size& size) {
    Scale9Sprite* f = Scale9Sprite::createWithSpriteFrameName("frame/frame_042.png", Rect(15, 15, 30, 30));
    // An empty sprite stands in for a missing picture, so callers can use the result without a
    // null check.
    if (!f) f = Scale9Sprite::create();
    f->setContentSize(size);
    return f;
}

std::string txt(int id) {
    return dialogkit::text(id);
}

// The running scene as the base framework sees it.
Scene* runningScene() {
    // Null when nothing is running or the running scene is not derived from the framework's Scene;
    // callers have to check.
    return dynamic_cast<Scene*>(Director::getInstance()->getRunningScene());
}
}  // namespace

void activitypanels::loadFrames() {
    dialogkit::loadFrames();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Each atlas is probed by a frame of its own, so if only one was purged only that one is
    // loaded again.
    if (!cache->getSpriteFrameByName("button/button_normal_078.png"))
        cache->addSpriteFramesWithFile("newActivity.plist");
    if (!cache->getSpriteFrameByName("frame/frame_043.png"))
        cache->addSpriteFramesWithFile("newHomeUI1.plist");
}

std::vector<LabelTTF*> activitypanels::addInformation(Node* centre, const std::string& v0,
                                                      const std::string& v1, const std::string& v2,
                                                      const std::string& v3, float v1Width) {
    // Comes to -180, the line between the columns: keys end there through their right anchor and
    // values begin there through their left one. The rows sit at y 209, 184, 159 and 134.
    const float x = -(kWidth / 6) - 80;
    const std::string vals[] = {v0, v1, v2, v3};
    std::vector<LabelTTF*> out;
    for (int r = 0; r < 4; ++r) {
        const float y = 209 - 25.0f * static_cast<float>(r);
        LabelTTF* key = rowLabel(txt(1036 + r), Size(160, 20), TextHAlignment::RIGHT, kKeyColour);
        key->setAnchorPoint(Vec2(1, 0.5f));
        key->setPosition(Vec2(x, y));
        centre->addChild(key);
        LabelTTF* value;
        // The last value is a wrapping text, so it hangs from its top edge at 143 and can fill 120
        // points down to 23. Centred on -3 with a width of 355, its left edge is at -180.5, in
        // line with the values above.
        if (r == 3) {
            value = LabelTTF::create(vals[r], kFont, 20, Size(355, 120), TextHAlignment::LEFT,
                                     TextVAlignment::TOP);
            value->setColor(kValueColour);
            value->setAnchorPoint(Vec2(0.5f, 1));
            value->setPosition(Vec2(-3, 143));
        } else {
            // Only the second row takes v1Width; the quiz passes 320 there to fit its start and
            // end times.
            value = rowLabel(vals[r], Size(r == 1 ? v1Width : 160, 20), TextHAlignment::LEFT, kValueColour);
            value->setAnchorPoint(Vec2(0, 0.5f));
            value->setPosition(Vec2(x, y));
        }
        centre->addChild(value);
        out.push_back(value);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Login rewards

ActivityPanelLogin* ActivityPanelLogin::create() {
    auto* p = new ActivityPanelLogin();
    // init can fail before anything else holds the panel, so it is deleted here. On success the
    // autorelease pool holds it until the caller adds it to a parent.
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ActivityPanelLogin::init() {
    if (!Layer::init()) return false;
    setName("ActivityPanelLogin");
    Node* centre = centreNode(this);
    values = activitypanels::addInformation(centre, txt(1040), txt(1042), txt(1043), txt(1044));
    rewardFrame = frame042(Size(557, 206));
    rewardFrame->setAnchorPoint(Vec2(0, 0));
    rewardFrame->setPosition(Vec2(-300, -220));
    centre->addChild(rewardFrame);

    Menu* menu = Menu::create();
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    rewardFrame->addChild(menu);
    LanguageManager* lang = LanguageManager::getInstance();
    // The last argument carries the 0-based day, which onDayButton and setCurItem read back as the
    // button's tag; the caption shows it plus one. The buttons run from x 55 to 505 and sit at the
    // top edge of the 206 high frame.
    for (int i = 0; i < kDays; ++i) {
        Button* day = Button::createButtonWithFrameName(
            "button/button_normal_078.png", "button/button_press_078.png", nullptr, this,
            &ActivityPanelLogin::onDayButton, Vec2(55 + 75.0f * static_cast<float>(i), 220), i);
        day->setText(lang->getStrByIDFormatted(1045, {i + 1}).c_str(), 18, Color3B::WHITE);
        day->setName(fmt::format("ActivityDay{}", i));
        menu->addChild(day);
        dayButtons.push_back(day);
    }
    claimButton =
        Button::createButtonWithFrameName("button/button_normal_002.png", "button/button_press_002.png",
                                          nullptr, this, &ActivityPanelLogin::onClaimButton, Vec2(0, 0), 0);
    // With the anchor moved to the corner, (400, 68) is the button's lower left. It stays hidden
    // until setCurItem finds a day that can be claimed.
    claimButton->setAnchorPoint(Vec2(0, 0));
    claimButton->setPosition(Vec2(400, 68));
    claimButton->setText(txt(785).c_str(), 22, Color3B::WHITE);
    claimButton->setName("ActivityClaim");
    claimButton->setVisible(false);
    menu->addChild(claimButton);
    // The slots are made once and hidden; setCurItem fills them and finds the icon and the count
    // by their tags. They are centred at x 70, 160, 250 and 340, left of the claim button.
    for (int k = 0; k < kSlots; ++k) {
        engine::Sprite* back = dialogkit::sprite("frame/frame_142.png");
        back->setPosition(Vec2(70 + 90.0f * static_cast<float>(k), 110));
        back->setVisible(false);
        const Size bs = back->getContentSize();
        engine::Sprite* icon = engine::Sprite::create();
        icon->setTag(kIconTag);
        icon->setPosition(Vec2(bs.width / 2, bs.height / 2));
        back->addChild(icon);
        LabelTTF* count = dialogkit::label("", 20);
        count->setTag(kCountTag);
        count->setPosition(Vec2(bs.width / 2, -30));
        back->addChild(count);
        rewardFrame->addChild(back);
        slots.push_back(back);
    }
    return true;
}

void ActivityPanelLogin::onDayButton(Ref* sender) {
    if (auto* b = dynamic_cast<Node*>(sender)) setCurItem(b->getTag());
}

void ActivityPanelLogin::setCurItem(int dayIndex) {
    curItem = dayIndex;
    // The buttons act as a radio group: the chosen day is drawn as pressed and the others are
    // released.
    for (Button* b : dayButtons) {
        if (b->getTag() == dayIndex)
            b->selected();
        else
            b->unselected();
    }
    // Hidden first, so that a day with fewer rewards does not keep slots of the day shown before.
    for (engine::Sprite* slot : slots) slot->setVisible(false);
    // The day stays null without login data, for an index outside the list or for an empty entry;
    // then no claim and no rewards are shown. lastLogin counts from 1: with lastLogin 3, only
    // index 2 can offer the claim, and only while its status is 0.
    const LoginRewardDetail* detail = ActivityManager::getInstance()->getLoginRewardDetail();
    const LoginRewardInfo* day = nullptr;
    if (detail && dayIndex >= 0 && dayIndex < static_cast<int>(detail->days.size()))
        day = detail->days[dayIndex];
    // The server pays today's reward only, so only today offers the claim.
    claimButton->setVisible(day && day->status == 0 && dayIndex == detail->lastLogin - 1);
    if (!day) return;
    std::size_t k = 0;
    for (const ResourceDetails* r : day->rewards) {
        // Stops at the first null entry or once the four slots are used; further rewards are not
        // shown.
        if (!r || k >= slots.size()) break;
        std::string picture;
        switch (r->type) {
            case 6:
                picture = "icon/icon_056.png";
                break;
            case 7:
                picture = "icon/icon_059.png";
                break;
            default:
                picture = ActivityManager::getResPathByType(r->type, r->typeId);
        }
        // A reward without a picture takes no slot, because k moves on only below; the next reward
        // fills the place and the row has no gap.
        if (picture.empty()) continue;
        engine::Sprite* slot = slots[k++];
        slot->setVisible(true);
        auto* icon = static_cast<engine::Sprite*>(slot->getChildByTag(kIconTag));
        dialogkit::setFrame(icon, picture);
        // Set for every reward, since the slot may still carry the 0.55 of a type 4 reward from
        // another day.
        icon->setScale(r->type == 4 ? 0.55f : 1.0f);
        static_cast<LabelTTF*>(slot->getChildByTag(kCountTag))->setString(fmt::format("X{}", r->count));
    }
}

void ActivityPanelLogin::onClaimButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(CMD_LOGIN_REWARD_GET);
    // Delivered on error too, so that a refused claim frees the player from the forced claim.
    ZQSocketManager::getInstance()->SendCommand(this, &ActivityPanelLogin::responseEvent, true);
}

void ActivityPanelLogin::responseEvent(int cmd, const Json::Value& reply) {
    if (cmd != CMD_LOGIN_REWARD_GET) return;
    // Comes before the result check, so a refusal lifts the forced claim as well.
    if (owner) owner->setForceGetReward(false);
    // A reply without a result counts as refused.
    if (reply.get("result", -1).asInt() != 0) return;
    // The claimed day is worked out from lastLogin and not from curItem, as the player may have
    // chosen another day while the reply was on its way. Without login data the index is -1 and
    // the log names day 0.
    LoginRewardDetail* detail = ActivityManager::getInstance()->getLoginRewardDetail();
    const int index = detail ? detail->lastLogin - 1 : -1;
    if (!detail || index < 0 || index >= static_cast<int>(detail->days.size()) || !detail->days[index]) {
        gLogAlwaysf("FAILED @ [ActivityPanelLogin] --- the claimed day {} is not in the login rewards",
                    index + 1);
        claimButton->setVisible(false);
        return;
    }
    LoginRewardInfo* day = detail->days[index];
    // Marks the manager's own record, so setCurItem no longer offers the claim when this day is
    // chosen again.
    day->status = 1;
    std::vector<ResourceDetails*> rewards;
    for (const ResourceDetails* r : day->rewards) {
        if (!r) continue;
        // The reward list gets objects of its own with type, typeId and count; the originals stay
        // with the manager.
        auto* copy = new ResourceDetails();
        copy->type = r->type;
        copy->typeId = r->typeId;
        copy->count = r->count;
        rewards.push_back(copy);
    }
    claimButton->setVisible(false);
    Scene* scene = runningScene();
    auto* dialog =
        scene ? dynamic_cast<ResourceDialog*>(scene->getUnModalDialogByName(kResourceDialogName)) : nullptr;
    if (!dialog) {
        gLogAlwaysf("FAILED @ [ActivityPanelLogin] --- no reward dialog for day {}'s {} rewards", index + 1,
                    rewards.size());
        // Nobody has taken over the copies on this path, so they are freed here. Once setResource
        // has them they must not be deleted by this method.
        for (ResourceDetails* r : rewards) delete r;
        return;
    }
    dialog->setResource(std::move(rewards));
    scene->showUnModalDialog(kResourceDialogName);
}

// ---------------------------------------------------------------------------------------------
// Transcript

ActivityPanelTranscript* ActivityPanelTranscript::create() {
    auto* p = new ActivityPanelTranscript();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ActivityPanelTranscript::init() {
    if (!Layer::init()) return false;
    setName("ActivityPanelTranscript");
    activitypanels::addInformation(centreNode(this), txt(1073), txt(1074), txt(1075), txt(1076));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Quiz entry

ActivityPanelQueAndAns* ActivityPanelQueAndAns::create() {
    auto* p = new ActivityPanelQueAndAns();
    if (!p->init()) {
        delete p;
        return nullptr;
    }
    p->autorelease();
    return p;
}

bool ActivityPanelQueAndAns::init() {
    if (!Layer::init()) return false;
    // Stays empty at this point; setQueAndAnsUiInfo has to be called once the quiz record is
    // there.
    setName("ActivityPanelQueAndAns");
    return true;
}

std::string ActivityPanelQueAndAns::dateTimeToStr(long long ms) {
    // Whole seconds are enough for hours and minutes. In a UTC zone 5400000 ms become 5400 s and
    // give 01:30; a time that cannot be converted gives 00:00.
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "00:00";
    return fmt::format("{:02d}:{:02d}", local.tm_hour, local.tm_min);
}

void ActivityPanelQueAndAns::setQueAndAnsUiInfo() {
    // The members point at children destroyed here, so they are cleared before the early return;
    // without a record the getters then answer null or an empty list.
    removeAllChildrenWithCleanup(true);
    values.clear();
    rules = remainLabel = nullptr;
    pool = nullptr;
    startButton = nullptr;
    const QueAndAnsInfo* q = ActivityManager::getInstance()->getQueAndAnsInfo();
    if (!q) return;
    LanguageManager* lang = LanguageManager::getInstance();
    Node* centre = centreNode(this);
    values = activitypanels::addInformation(
        centre, txt(1089), lang->getStrByIDFormatted(1090, {dateTimeToStr(q->start), dateTimeToStr(q->end)}),
        txt(1091), lang->getStrByIDFormatted(1092, {q->sum, q->sum}), 320);
    Scale9Sprite* frame = frame042(Size(557, 206));
    frame->setPosition(Vec2(-21, -117));
    centre->addChild(frame);
    rules = dialogkit::label(lang->getStrByIDFormatted(1283, {q->sum, q->sum}), 20);
    rules->setPosition(Vec2(256, 163));
    frame->addChild(rules);
    engine::Sprite* rune = dialogkit::sprite("icon/icon_018.png");
    rune->setAnchorPoint(Vec2(0.5f, 0));
    rune->setPosition(Vec2(200, 86));
    frame->addChild(rune);
    pool = LabelBMFont::create(fmt::format("{}", q->sumRune), kActivityFont);
    pool->setScale(0.7f);
    pool->setPosition(Vec2(283, 106));
    frame->addChild(pool);
    remainLabel = dialogkit::label(fmt::format("{}{}", txt(1106), q->remain), 20, kRemainColour);
    remainLabel->setPosition(Vec2(256, 60));
    frame->addChild(remainLabel);

    startButton = Button::createButtonWithFrameName(
        "button/button_normal_002.png", "button/button_press_002.png", "button/button_disable_002.png", this,
        &ActivityPanelQueAndAns::onStartButton, Vec2(256, 24), 0);
    startButton->setName("ActivityQuizStart");
    // The start is enabled only if open is not 1 and remain is above 0. open is tested first, so
    // its caption 1094 wins over 1104 when both apply; open 0 with remain 3 keeps 1093 and the
    // button usable.
    int caption = 1093;
    if (q->open == 1) {
        startButton->setEnabled(false);
        caption = 1094;
    } else if (q->remain <= 0) {
        startButton->setEnabled(false);
        caption = 1104;
    }
    startButton->setText(txt(caption).c_str(), 20, Color3B::WHITE);
    Menu* menu = Menu::create(startButton);
    menu->setPosition(Vec2(0, 0));
    menu->setTouchPriority(kDialogMenuTouchPriority);
    frame->addChild(menu);
}

void ActivityPanelQueAndAns::onStartButton(Ref*) {
    ZQSocketManager::getInstance()->AddCmd(CMD_QUE_NEXT);
    // The connection layer has no reaction of its own to a refused question.
    ZQSocketManager::getInstance()->SendCommand(this, &ActivityPanelQueAndAns::responseEvent, true);
}

void ActivityPanelQueAndAns::responseEvent(int cmd, const Json::Value& reply) {
    if (cmd != CMD_QUE_NEXT) return;
    ActivityManager* activity = ActivityManager::getInstance();
    if (reply.get("result", -1).asInt() != 0) {
        // Set before the rebuild, which reads it from the record and so draws the start button
        // disabled.
        if (QueAndAnsInfo* q = activity->getQueAndAnsInfo()) q->open = 1;
        // Holds the panel until the end of this branch, while its children are torn down and the
        // message box is shown.
        RefPtr<ActivityPanelQueAndAns> keep(this);
        setQueAndAnsUiInfo();
        InfoBoxManager::getInstance()->showInfoBox(txt(1103), txt(1102));
        return;
    }
    // The question has to be in the manager before the answer dialog is opened and told to fill
    // itself. It is kept even if no scene is there to show it.
    activity->setCurQueInfoByJson(reply);
    Scene* scene = runningScene();
    if (!scene) return;
    scene->showDialog(kActivityAnswerDialogName);
    if (auto* quiz = dynamic_cast<ActivityAnswerDialog*>(scene->getDialogByName(kActivityAnswerDialogName)))
        quiz->initUiDataInfo();
}
