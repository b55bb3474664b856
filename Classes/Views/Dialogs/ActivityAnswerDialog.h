#pragma once
// The quiz: one yes/no question at a time against a countdown, the answer (or the time-out)
// judged by the server, the runes of a right answer paid, and the next question fetched three
// seconds later until the day's tries are used up.

#include <json/value.h>

#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"

class Button;
struct CurQueInfo;
struct QueAndAnsInfo;
namespace engine {
class Armature;
class LabelBMFont;
class LabelTTF;
class Menu;
}  // namespace engine

inline constexpr const char* kActivityAnswerDialogName = "ActivityAnswerDialog.cpp";

class ActivityAnswerDialog : public Dialog, public InfoBoxListener {
  public:
    enum : int { CMD_QUE_NEXT = 1119, CMD_QUE_ANSWER = 1120 };
    static constexpr int kAnswerNo = 0;
    static constexpr int kAnswerYes = 1;
    static constexpr int kAnswerTimeOut = 2;
    static constexpr float kNextQuestionDelay = 3.0f;
    static constexpr float kPulseFromMs = 5000;

    static ActivityAnswerDialog* create();
    using Dialog::init;
    bool init() override;
    void update(float dt) override;
    void onCloseButton(engine::Ref* sender) override;
    void onInfoBoxButtonClick(InfoBoxButtonType button) override;

    // Shows the question stored in ActivityManager and starts its countdown.
    void initUiDataInfo();
    void onYesButton(engine::Ref* sender);
    void onNoButton(engine::Ref* sender);
    void responseEvent(int cmd, const Json::Value& reply);
    void nextQuestion(float);

    bool isCounting() const { return counting; }
    Button* getYesButton() const { return yesButton; }
    Button* getNoButton() const { return noButton; }
    Button* getCloseButton() const { return closeButton; }
    engine::Menu* getAnswerMenu() const { return answerMenu; }
    engine::LabelBMFont* getNumberLabel() const { return numberLabel; }
    engine::LabelBMFont* getLeftLabel() const { return leftLabel; }
    engine::LabelBMFont* getRewardLabel() const { return rewardLabel; }
    engine::LabelBMFont* getWonLabel() const { return wonLabel; }
    engine::LabelBMFont* getCountdownLabel() const { return countdown; }
    engine::LabelTTF* getRulesLabel() const { return rules; }
    engine::LabelTTF* getQuestionLabel() const { return question; }
    engine::Armature* getJudgement() const { return judgement; }

  private:
    void answer(int index, int given);
    void showBox(int message, int title, ASK_TYPE kind);

    engine::LabelBMFont* numberLabel = nullptr;
    engine::LabelBMFont* leftLabel = nullptr;
    engine::LabelBMFont* rewardLabel = nullptr;
    engine::LabelBMFont* wonLabel = nullptr;
    engine::LabelBMFont* countdown = nullptr;
    engine::LabelTTF* rules = nullptr;
    engine::LabelTTF* question = nullptr;
    Button* yesButton = nullptr;
    Button* noButton = nullptr;
    engine::Menu* answerMenu = nullptr;
    Button* closeButton = nullptr;
    engine::Armature* judgement = nullptr;
    CurQueInfo* curQue = nullptr;
    QueAndAnsInfo* quiz = nullptr;
    bool counting = false;
    bool pulseArmed = true;
};
