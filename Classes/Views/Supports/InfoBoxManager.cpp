/*
 * Feeds the running scene's shared message box and remembers which object receives the answer.
 * Notices and questions alike replace the current listener, so only the latest request can be
 * answered. The listener pointer is not owned: it stays valid because a listener's destructor
 * withdraws it. Without a box, a request is only logged.
 */
#include "Views/Supports/InfoBoxManager.h"

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/VisibleRect.h"

CommonDialog* InfoBoxManager::pCommonDialog = nullptr;

InfoBoxListener::~InfoBoxListener() {
    // The box calls the current listener; a dead one must not stay current. Never create the
    // manager just to tell it (it may have been released by a restart).
    if (InfoBoxManager::exists()) InfoBoxManager::getInstance()->clearInfoBoxListener(this);
}

void InfoBoxManager::clearInfoBoxListener(InfoBoxListener* listener) {
    // Only the current listener is cleared: if A asked and B asked after it, destroying A must
    // leave B's question answerable.
    if (listener && infoBoxListener == listener) infoBoxListener = nullptr;
}

// Takes a plain int, so values outside the listed kinds are accepted and give "".
const char* InfoBoxManager::getCostIconFrame(int financesType) {
    switch (financesType) {
        case eFinancesGold:
            return "icon/icon_002.png";
        case eFinancesCrystal:
            return "icon/icon_003.png";
        case eFinancesMagicCrystal:
            return "icon/icon_004.png";
        case eFinancesRune:
            return "icon/icon_018.png";
        case eFinancesPopulation:
            return "icon/icon_006.png";
        default:
            return "";
    }
}

void InfoBoxManager::showInfoBox(const std::string& text, const std::string& title) {
    // Drops the listener of an earlier question, which would otherwise receive the button click of
    // this notice.
    infoBoxListener = nullptr;
    if (!pCommonDialog) {
        gLogAlwaysf("FAILED @ [InfoBoxManager] --- no message box to show \"{}\"", text);
        return;
    }
    pCommonDialog->setAskInfo(text, title, -1, true, "", false, false);
    pCommonDialog->show(VisibleRect::center());
}

void InfoBoxManager::showInfoBoxEx(const std::string& text, const std::string& title,
                                   InfoBoxListener* listener, ASK_TYPE ask, bool withCancel, long long cost,
                                   bool costAsIs, FinancesType costIcon) {
    // The last argument is the only difference between the two public question calls: false here,
    // true for the army cool-down price.
    showQuestion(text, title, listener, ask, withCancel, cost, costAsIs, costIcon, false);
}

void InfoBoxManager::showInfoBoxEx_ArmyCDTime(const std::string& text, const std::string& title,
                                              InfoBoxListener* listener, ASK_TYPE ask, bool withCancel,
                                              long long cost, bool costAsIs, FinancesType costIcon) {
    showQuestion(text, title, listener, ask, withCancel, cost, costAsIs, costIcon, true);
}

void InfoBoxManager::showQuestion(const std::string& text, const std::string& title,
                                  InfoBoxListener* listener, ASK_TYPE ask, bool withCancel, long long cost,
                                  bool costAsIs, FinancesType costIcon, bool armyCdTime) {
    infoBoxListener = listener;
    // The listener holds one ask type at a time, so a second question from the same object
    // overwrites the number of the first. It is set before the box is shown, ready for the answer.
    if (listener) listener->setAskType(ask);
    if (!pCommonDialog) {
        gLogAlwaysf("FAILED @ [InfoBoxManager] --- no message box to ask \"{}\"", text);
        return;
    }
    pCommonDialog->setAskInfo(text, title, cost, costAsIs, getCostIconFrame(costIcon), withCancel,
                              armyCdTime);
    pCommonDialog->show(VisibleRect::center());
}

GAME_JOIN_RESET("InfoBoxManager", [] {
    Singleton<InfoBoxManager>::release();
    // The box pointer is static and outlives the released instance, so it is cleared separately;
    // the box itself is not deleted here.
    InfoBoxManager::pCommonDialog = nullptr;
});
