#pragma once
// The calls the HUD makes on dialogs that come with other screens: each fills a dialog taken by
// name before or after it is shown. Empty hooks leave the dialog as it was built.

#include <functional>
#include <vector>

#include "Logic/Home/Managers/ActivityManager.h"
#include "Net/ZQSocket.h"

class Dialog;
class UnModalDialog;

struct HomeUIDialogHooks {
    // "HomePvpBattleConfigDialog": initPvpBattleConfigUi().
    std::function<void(Dialog*)> initPvpBattleConfigUi;
    // "HomePayStoreDialog": initPayStoreUi().
    std::function<void(Dialog*)> initPayStoreUi;
    // "ResourceDialog": setResource(list); the dialog takes ownership of the records.
    std::function<void(UnModalDialog*, std::vector<ResourceDetails*>)> setResource;
    // ActivityFirstPayDialog::responseEvent, the handler of the first-purchase info (1099).
    ReplyCallback firstPayReplyHandler = nullptr;
};

void setHomeUIDialogHooks(HomeUIDialogHooks hooks);
