#pragma once
// The screen a battle is played on: the map layer under the HUD, the battle engine and every
// battle-side manager driven once per frame in a fixed order, the one result message to the game
// server, the result dialog on its answer, and the release of every battle singleton when it is
// left. Battle code reaches the views only through the three statics, null while no battle scene
// exists.
//
// The result message is kept until it has really gone out: while the link is down (or the
// reconnection has not been answered yet) it waits, and it is handed over exactly once; what the
// reconnection sends again of unanswered texts is the same message, never a second one. A failed
// answer, or an answer with no result dialog to show it, takes the player home.

#include <json/value.h>

#include "Views/Supports/Scene.h"

class BattleMapLayer;
class BattleUILayer;

enum BattleSceneCommand {
    CMD_SET_GUIDE_STEP = 1010,
    CMD_PVP_RESULT = 2009,
    CMD_PVE_RESULT = 2010,
    CMD_WORLD_BOSS_RESULT = 2055,
};

inline constexpr const char* kBattleResultDialog = "BattleResultDialog";
inline constexpr const char* kBattleMusic = "BattleSound.mp3";

class BattleScene : public Scene {
  public:
    static BattleScene* _pBattleScene;
    static BattleMapLayer* _pBattleMapLayer;
    static BattleUILayer* _pBattleUILayer;

    static BattleScene* create();
    using Scene::init;
    bool init() override;

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;

    // Builds the result message of the battle type and hands it over (kept until it goes out).
    void sendResultInfo();
    void responseResultEvent(int cmd, const Json::Value& reply);

    // The result message of the battle as it stands, for the type; null for a type outside 0-2.
    static Json::Value buildResultMessage(int battleType, long long reportId, int campaignLevel);

    // A message waiting for the link; null when none.
    const Json::Value& getPendingMessage() const { return pending; }
    // The message went out and its answer has not come yet.
    bool isAwaitingResultReply() const { return awaitingReply; }
    // The revenge report id this raid carries (0 for any other battle).
    long long getReportId() const { return reportId; }

  protected:
    BattleScene();
    ~BattleScene() override;

  private:
    void runBattleFrame(float dt);
    void handOffResult();
    void queueMessage(Json::Value message);
    void flushPending();
    void goHome(const char* why);

    // The quit question has nothing left to ask once the battle is decided.
    void closeQuitQuestion();
    // The shared box of this scene is up (the refusal's box, say).
    bool isBoxShowing() const;

    Json::Value pending;
    bool awaitingReply = false;
    // The answer to the result message was taken; a later copy (a resent message's) is not.
    bool answered = false;
    // A refused result: the way home waits for its box to be closed.
    bool homeAfterBox = false;
    long long reportId = 0;
};
