#pragma once
// The one way to put up the shared message box of the running scene: a plain notice, or a
// question whose answer goes back to the asking object through InfoBoxListener, optionally with a
// cost line that can count down with a remaining time.

#include <string>

#include "Logic/Home/Managers/FinancesType.h"
#include "Utils/Singleton.h"

class CommonDialog;

// The numbered questions; the listener acts on the answer by this number.
enum ASK_TYPE {
    ASK_TYPE_NONE = 0,
    ASK_TYPE_SPEED_UP = 1,
    ASK_TYPE_BUILD_UPDATE = 2,
    ASK_TYPE_ERROR_RESTART = 3,
    ASK_TYPE_RELOGIN = 5,
    ASK_TYPE_LOGIN_ACCOUNT = 8,
    ASK_TYPE_EXIT_BATTLE = 9,
    ASK_TYPE_CANCEL_RESEARCH = 10,
    ASK_TYPE_FIND_RIVAL = 15,
    ASK_TYPE_PVE_PLAY = 19,
    ASK_TYPE_ARMY_EXIT = 20,
    ASK_TYPE_ARMY_EDIT_EXIT = 21,
    ASK_TYPE_BOSS_HEARTEN = 22,
    ASK_TYPE_NO_RUNE = 23,
    ASK_TYPE_NOTICE = 26,
    ASK_TYPE_RESIGN = 27,
    ASK_TYPE_QUIZ_FINISHED = 28,
    ASK_TYPE_QUIZ_STOPPED = 29,
    ASK_TYPE_SERVER_MAINTENANCE = 30,
    ASK_TYPE_RESEARCH_SPEED_UP = 31,
    ASK_TYPE_PRODUCT_SPEED_UP = 32,
    ASK_TYPE_BUY_POWER = 33,
    ASK_TYPE_BOSS_CD = 34,
    ASK_TYPE_ADD_SKILL_POINT = 35,
    ASK_TYPE_HERO_TRAINING = 36,
    ASK_TYPE_BATTLE_CONFIG_NEXT = 37,
};

enum InfoBoxButtonType {
    eInfoBoxButtonOk = 0,
    // Also the close-by-cancel path and a cost countdown that runs out.
    eInfoBoxButtonCancel = 1,
};

// Base of every object that asks through the box. A listener destroyed while its question is
// shown clears itself from InfoBoxManager (the destructor does it).
class InfoBoxListener {
  public:
    virtual ~InfoBoxListener();
    virtual void onInfoBoxButtonClick(InfoBoxButtonType button) = 0;

    int getAskType() const { return askType; }
    void setAskType(int type) { askType = type; }

  protected:
    // The ASK_TYPE of the question this listener last asked.
    int askType = ASK_TYPE_NONE;
};

class InfoBoxManager : public Singleton<InfoBoxManager> {
  public:
    InfoBoxManager() = default;
    virtual ~InfoBoxManager() = default;

    // The shared box of the running scene; each scene adds its own at kCommonDialogZOrder.
    static CommonDialog* pCommonDialog;

    // A notice: no listener, no cancel button, no cost line.
    void showInfoBox(const std::string& text, const std::string& title);
    // A question. A negative cost hides the cost line; costAsIs shows the cost as a plain number,
    // otherwise it is a remaining time in ms shown as its rune price and counted down.
    void showInfoBoxEx(const std::string& text, const std::string& title, InfoBoxListener* listener,
                       ASK_TYPE ask, bool withCancel, long long cost, bool costAsIs, FinancesType costIcon);
    // As showInfoBoxEx; a time cost is priced with the army cool-down formula.
    void showInfoBoxEx_ArmyCDTime(const std::string& text, const std::string& title,
                                  InfoBoxListener* listener, ASK_TYPE ask, bool withCancel, long long cost,
                                  bool costAsIs, FinancesType costIcon);

    InfoBoxListener* getInfoBoxListener() const { return infoBoxListener; }
    void setInfoBoxListener(InfoBoxListener* listener) { infoBoxListener = listener; }
    // Forgets the listener when it is the current one (a listener being destroyed calls this).
    void clearInfoBoxListener(InfoBoxListener* listener);
    void setDialogActived(bool) {}

    // Sprite frame of the cost icon of a resource kind; "" for a kind without icon.
    static const char* getCostIconFrame(int financesType);

  private:
    void showQuestion(const std::string& text, const std::string& title, InfoBoxListener* listener,
                      ASK_TYPE ask, bool withCancel, long long cost, bool costAsIs, FinancesType costIcon,
                      bool armyCdTime);

    InfoBoxListener* infoBoxListener = nullptr;
};
