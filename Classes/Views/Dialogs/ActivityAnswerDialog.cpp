/*
 * Runs a timed yes/no quiz as a loop between the screen and the server. init builds the widgets
 * with answering and closing locked; initUiDataInfo fills them from the records ActivityManager
 * hands out and starts the clock. update counts down, and a button press or the time-out goes
 * through answer to the server. responseEvent books the verdict and schedules nextQuestion, whose
 * reply leads back into initUiDataInfo until quiz->remain reaches 0. The counters are changed
 * through the manager's pointer, not in a copy held by the dialog.
 */
#include "Views/Dialogs/ActivityAnswerDialog.h"

#include <fmt/format.h>

#include "Logic/Home/Managers/ActivityManager.h"
#include "Logic/Home/Managers/FinancesManager.h"
#include "Logic/Home/Managers/FinancesType.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Net/ZQSocketManager.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/ActivityPanels.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/ResHelper.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/Menu.h"
#include "engine/Scale9Sprite.h"
#include "engine/Sprite.h"
#include "platform/Analytics.h"

using namespace engine;
using namespace JsonAccess;

namespace {
constexpr Color3B kKeyColour(92, 54, 21);
constexpr Color3B kQuestionColour(251, 145, 36);
constexpr const char* kActivityFont = "add_Activity_font.fnt";
constexpr const char* kFont = "LiHei Pro.ttf";
constexpr float kBmScale = 0.65f;
// Below this the countdown label stops beating.
constexpr float kPulseStopMs = 400;

// One beat a second: up to full size, down to half, a rest.
Action* beat() {
    // The parts add up to 0.1 + 0.2 + 0.7 = 1.0 s. The scales are absolute, so a label that has
    // beaten rests at 0.5, no longer at the kBmScale it was created with.
    return Sequence::create(ScaleTo::create(0.1f, 1.0f), ScaleTo::create(0.2f, 0.5f), DelayTime::create(0.7f),
                            nullptr);
}

std::string txt(int id) {
    return dialogkit::text(id);
}
}  // namespace

// Construction is in two steps: a failed init deletes the half-built dialog and gives nullptr, so
// callers must check. The result is autoreleased and has to be added to a parent or retained to
// stay alive.
ActivityAnswerDialog* ActivityAnswerDialog::create() {
    auto* d = new ActivityAnswerDialog();
    if (!d->init()) {
        delete d;
        return nullptr;
    }
    d->autorelease();
    return d;
}

bool ActivityAnswerDialog::init() {
    if (!Dialog::init(kActivityAnswerDialogName)) return false;
    activitypanels::loadFrames();
    engine::Sprite* back = dialogkit::sprite("frame/frame_002.png");
    back->setAnchorPoint(Vec2(0.5f, 0.5f));
    back->setPosition(VisibleRect::center());
    addChild(back);
    bg = back;
    const Size s = back->getContentSize();
    // The callback is bound through Dialog, but onCloseButton is virtual, so a press still reaches
    // this class's override and its unschedule.
    closeButton = Button::createButtonWithFrameName(
        "button/button_normal_001.png", "button/button_press_001.png", nullptr, static_cast<Dialog*>(this),
        &Dialog::onCloseButton, Vec2(s.width - 30, s.height - 28), 0);
    closeButton->setName("QuizClose");
    Menu* closeMenu = Menu::create(closeButton);
    closeMenu->setPosition(Vec2(0, 0));
    closeMenu->setTouchPriority(kDialogMenuTouchPriority);
    back->addChild(closeMenu);
    LabelTTF* title = dialogkit::label(txt(1089), kDialogTitleFontSize, kDialogTitleColour);
    title->setPosition(Vec2(s.width / 2, 573));
    back->addChild(title);

    // The captions use texts 1095 to 1098, one per plate, at steps of 75. The value labels made
    // further down sit 42 below their plate, for example 494 and 452, so the two sets of positions
    // must be moved together.
    const Vec2 keys[] = {Vec2(122, 494), Vec2(122, 419), Vec2(122, 344), Vec2(122, 269)};
    for (int k = 0; k < 4; ++k) {
        engine::Sprite* plate = dialogkit::sprite("frame/frame_130.png");
        plate->setPosition(keys[k]);
        back->addChild(plate);
        LabelTTF* key = dialogkit::label(txt(1095 + k), 20, kKeyColour);
        key->setPosition(keys[k]);
        back->addChild(key);
    }
    engine::Sprite* timePlate = dialogkit::sprite("frame/frame_092.png");
    timePlate->setPosition(Vec2(320, 492));
    back->addChild(timePlate);
    LabelTTF* questionKey = dialogkit::label(txt(1100), 20, kKeyColour);
    questionKey->setAnchorPoint(Vec2(0, 0.5f));
    questionKey->setPosition(Vec2(230, 492));
    back->addChild(questionKey, 1);

    if (Scale9Sprite* f =
            Scale9Sprite::createWithSpriteFrameName("frame/frame_043.png", Rect(15, 15, 30, 30))) {
        f->setContentSize(Size(517, 251));
        f->setPosition(Vec2(479, 328));
        back->addChild(f);
    }
    if (Scale9Sprite* f =
            Scale9Sprite::createWithSpriteFrameName("frame/frame_043.png", Rect(15, 15, 30, 30))) {
        f->setContentSize(Size(680, 137));
        f->setPosition(Vec2(400, 114));
        f->setVisible(false);
        back->addChild(f);
    }
    LabelTTF* correct = dialogkit::label(txt(1099), 25);
    correct->setAnchorPoint(Vec2(0, 0.5f));
    correct->setPosition(Vec2(246, 410));
    back->addChild(correct);

    // Makes an empty bitmap-font label on the panel; initUiDataInfo supplies the text. The
    // countdown passes z 1 to stay above the time plate, which is added at the default order.
    auto bm = [&](const Vec2& p, int z = 0) {
        LabelBMFont* l = LabelBMFont::create("", kActivityFont);
        l->setScale(kBmScale);
        l->setPosition(p);
        back->addChild(l, z);
        return l;
    };
    numberLabel = bm(Vec2(127, 452));
    leftLabel = bm(Vec2(127, 377));
    rewardLabel = bm(Vec2(137, 302));
    wonLabel = bm(Vec2(137, 227));
    countdown = bm(Vec2(369, 492), 1);
    numberLabel->setName("QuizNumber");
    leftLabel->setName("QuizLeft");
    rewardLabel->setName("QuizReward");
    wonLabel->setName("QuizWon");
    countdown->setName("QuizCountdown");
    // Rune icons stand left of the reward and won values, which is why those two labels start at x
    // 137 instead of 127.
    for (const Vec2& p : {Vec2(92, 305), Vec2(92, 230)}) {
        engine::Sprite* rune = dialogkit::sprite("icon/icon_018.png");
        rune->setPosition(p);
        back->addChild(rune);
    }

    // The fixed box makes long text wrap. With the anchor at the top left, the text grows
    // downwards from y 145 and has 97 units of height to fill.
    rules = LabelTTF::create("", kFont, 20, Size(662, 97), TextHAlignment::LEFT, TextVAlignment::TOP);
    rules->setColor(kKeyColour);
    rules->setAnchorPoint(Vec2(0, 1));
    rules->setPosition(Vec2(74, 145));
    back->addChild(rules);
    question = LabelTTF::create("", kFont, 20, Size(408, 105), TextHAlignment::LEFT, TextVAlignment::TOP);
    question->setColor(kQuestionColour);
    question->setAnchorPoint(Vec2(0, 1));
    question->setPosition(Vec2(320, 419));
    back->addChild(question);

    // Neither answer button knows its question yet: initUiDataInfo stores the question's index in
    // both tags, and the handlers read it back from there.
    yesButton = Button::createButtonWithFrameName(
        "button/button_normal_029.png", "button/button_press_029.png", "button/button_disable_029.png", this,
        &ActivityAnswerDialog::onYesButton, Vec2(413, 254), 0);
    yesButton->setText(txt(1314).c_str(), 20, Color3B::WHITE);
    yesButton->setName("QuizYes");
    noButton = Button::createButtonWithFrameName(
        "button/button_normal_029.png", "button/button_press_029.png", "button/button_disable_029.png", this,
        &ActivityAnswerDialog::onNoButton, Vec2(594, 254), 0);
    noButton->setText(txt(1315).c_str(), 20, Color3B::WHITE);
    noButton->setName("QuizNo");
    answerMenu = Menu::create(yesButton, noButton);
    answerMenu->setPosition(Vec2(0, 0));
    answerMenu->setTouchPriority(kDialogMenuTouchPriority);
    // Waiting for a question: nothing to answer and no way out until it comes.
    answerMenu->setVisible(false);
    closeButton->setEnabled(false);
    back->addChild(answerMenu);

    // The animation data has to be loaded before an armature can be built from its name. If that
    // fails an empty armature takes its place, so setPosition and addChild get a real node;
    // responseEvent checks for an animation before playing one.
    ResHelper::getInstance()->loadAniResByName("judgement");
    judgement = Armature::create("judgement");
    if (!judgement) judgement = Armature::create();
    judgement->setPosition(Vec2(650, 280));
    back->addChild(judgement);
    return true;
}

// Called for the first question and again for each one fetched later, so it has to reset whatever
// the previous question left behind: hidden answers, a locked close button, a running pulse and a
// stopped clock.
void ActivityAnswerDialog::initUiDataInfo() {
    ActivityManager* activity = ActivityManager::getInstance();
    curQue = activity->getCurQueInfo();
    quiz = activity->getQueAndAnsInfo();
    // Without both records there is nothing to ask. Closing is unlocked so the player can leave,
    // and the clock is not started.
    if (!curQue || !quiz) {
        gLogAlwaysf("FAILED @ [ActivityAnswerDialog] --- no question or quiz record to show");
        closeButton->setEnabled(true);
        return;
    }
    answerMenu->setVisible(true);
    closeButton->setEnabled(true);
    rules->setString(LanguageManager::getInstance()->getStrByIDFormatted(1101, {quiz->sum}));
    // remain still includes the question on show. With sum 10 and remain 10 this is number 1 with
    // 9 left; with remain 1 it is number 10 with 0 left.
    numberLabel->setString(fmt::format("{}", quiz->sum - quiz->remain + 1));
    leftLabel->setString(fmt::format("{}", quiz->remain - 1));
    rewardLabel->setString(fmt::format("{}", curQue->reward));
    wonLabel->setString(fmt::format("{}", quiz->curRune));
    question->setString(curQue->content);
    yesButton->setTag(curQue->index);
    noButton->setTag(curQue->index);
    countdown->setVisible(true);
    // A pulse from the previous question repeats forever unless stopped, so it is cleared before
    // the new countdown arms its own.
    countdown->stopAllActions();
    // The record holds seconds and the countdown runs in milliseconds: a time of 30 becomes 30000,
    // and the pulse starts once 5000 or less is left.
    activity->setRemainTime(static_cast<float>(quiz->time) * 1000.0f);
    pulseArmed = true;
    counting = true;
}

// Drives the clock while counting is set. The remaining time lives in ActivityManager, so it is
// advanced there first and then read back for the label, the pulse and the time-out.
void ActivityAnswerDialog::update(float dt) {
    Dialog::update(dt);
    if (!counting) return;
    ActivityManager* activity = ActivityManager::getInstance();
    activity->setUpdateRemainTime(dt);
    const float remain = activity->getRemainTime();
    countdown->setString(gTimeToStr(remain));
    // pulseArmed makes this happen once per question; otherwise a new endless action would be
    // piled on the label each frame.
    if (pulseArmed && remain <= kPulseFromMs) {
        countdown->runAction(RepeatForever::create(static_cast<ActionInterval*>(beat())));
        pulseArmed = false;
    }
    if (remain < kPulseStopMs) countdown->stopAllActions();
    // The test is for exactly 0, so the time-out depends on the manager returning that value when
    // the time has run out. counting is cleared before sending, which keeps the next frame from
    // sending the time-out again.
    if (remain == 0) {
        counting = false;
        answer(curQue ? curQue->index : -1, kAnswerTimeOut);
    }
}

// Sends one of the kAnswer values together with the index of the question it belongs to. The
// verdict comes back later in responseEvent; nothing is scored here.
void ActivityAnswerDialog::answer(int index, int given) {
    ZQSocketManager::getInstance()
        ->AddCmd(CMD_QUE_ANSWER)
        ->AddParam("index", index)
        ->AddParam("answer", given);
    ZQSocketManager::getInstance()->SendCommand(this, &ActivityAnswerDialog::responseEvent, false);
}

// Clearing counting ends the countdown for this question, so update cannot add a time-out to the
// answer just given. An index of -1 is sent if the sender is not a node.
void ActivityAnswerDialog::onYesButton(Ref* sender) {
    auto* b = dynamic_cast<Node*>(sender);
    answer(b ? b->getTag() : -1, kAnswerYes);
    counting = false;
    countdown->stopAllActions();
}

void ActivityAnswerDialog::onNoButton(Ref* sender) {
    auto* b = dynamic_cast<Node*>(sender);
    answer(b ? b->getTag() : -1, kAnswerNo);
    counting = false;
    countdown->stopAllActions();
}

// Receives the replies to both commands. A refused next question marks the quiz record and ends
// with the stopped box, while a refused answer changes nothing, so the question and its buttons
// stay on screen.
void ActivityAnswerDialog::responseEvent(int cmd, const Json::Value& reply) {
    if (getInt(reply, "result") != 0) {
        if (cmd == CMD_QUE_NEXT) {
            if (quiz) quiz->open = 1;
            showBox(1103, 1102, ASK_TYPE_QUIZ_STOPPED);
        }
        return;
    }
    if (cmd == CMD_QUE_NEXT) {
        // The new question must be stored before initUiDataInfo runs, because that method reads it
        // back from the manager.
        ActivityManager::getInstance()->setCurQueInfoByJson(reply);
        initUiDataInfo();
        return;
    }
    if (cmd != CMD_QUE_ANSWER || !quiz) return;
    const bool outer = UserManager::getInstance()->isOuterNet();
    if (outer) TDCCTalkingDataGA::onEvent("智慧殿堂", {{"答题数目", "1"}});
    const bool right = getInt(reply, "right") == 1;
    if (right) {
        // rune is the gain from this answer alone. It is added to the quiz total, so 20 and a gain
        // of 5 show 25, and the same 5 is passed on to the finances.
        const int rune = getInt(reply, "rune");
        quiz->curRune += rune;
        if (outer) TDCCVirtualCurrency::onReward(rune, "活动获得符石");
        FinancesManager::getInstance()->setResouceNumEx(eFinancesRune, rune, -1);
        // Stopping the earlier beat first keeps two of them from scaling the label at once.
        wonLabel->stopAllActions();
        wonLabel->runAction(beat());
        wonLabel->setString(fmt::format("{}", quiz->curRune));
    }
    wonLabel->setVisible(true);
    wonLabel->setOpacity(255);
    // A try is used up whether the answer was right or wrong. This must happen before nextQuestion
    // runs, as it decides by this count whether to go on.
    quiz->remain -= 1;
    // Hiding the menu stops a judged question from being answered again during the delay before
    // the next one.
    answerMenu->setVisible(false);
    if (judgement && judgement->getAnimation()) judgement->getAnimation()->play(right ? "yes" : "no");
    scheduleOnce(schedule_fn(&ActivityAnswerDialog::nextQuestion), kNextQuestionDelay);
}

void ActivityAnswerDialog::nextQuestion(float) {
    if (!quiz) return;
    if (quiz->remain > 0) {
        // Closing is locked while the request is under way. initUiDataInfo unlocks it when a
        // question arrives; after a refusal the box's OK button closes the dialog instead.
        closeButton->setEnabled(false);
        ZQSocketManager::getInstance()->AddCmd(CMD_QUE_NEXT);
        ZQSocketManager::getInstance()->SendCommand(this, &ActivityAnswerDialog::responseEvent, true);
        return;
    }
    showBox(1105, 1104, ASK_TYPE_QUIZ_FINISHED);
}

// Shows the runes won so far along with the message, or 0 when there is no quiz record. kind comes
// back as the question type by which onInfoBoxButtonClick knows the box.
void ActivityAnswerDialog::showBox(int message, int title, ASK_TYPE kind) {
    InfoBoxManager::getInstance()->showInfoBoxEx(txt(message), txt(title), this, kind, false,
                                                 quiz ? quiz->curRune : 0, true, eFinancesRune);
}

// The owning scene is told first. The dialog then closes itself only for OK on one of the two
// boxes that end the quiz.
void ActivityAnswerDialog::onInfoBoxButtonClick(InfoBoxButtonType button) {
    if (Scene* scene = getOwner()) scene->onInfoBoxButtonClick(button);
    if (button == eInfoBoxButtonOk && (askType == ASK_TYPE_QUIZ_FINISHED || askType == ASK_TYPE_QUIZ_STOPPED))
        onCloseButton(nullptr);
}

// Closing is possible in the delay after an answer, so the pending nextQuestion is cancelled;
// otherwise it could still request a question for a closed dialog.
void ActivityAnswerDialog::onCloseButton(Ref* sender) {
    unschedule(schedule_fn(&ActivityAnswerDialog::nextQuestion));
    Dialog::onCloseButton(sender);
}
