/*
 * Reads a purchase notice from JSON and books it: apply() runs the installed first-purchase hook,
 * then passes the amounts to FinancesManager. The hook lives in a static shared by all notices,
 * and a registered reset empties it.
 */
#include "Net/Charge.h"

#include "Logic/Home/Managers/FinancesManager.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"

namespace {

struct FirstPurchaseHook {
    std::function<void()> fn;
    bool logged = false;
};

FirstPurchaseHook& firstPurchaseHook() {
    static FirstPurchaseHook hook;
    return hook;
}

GAME_JOIN_RESET("Charge.firstPurchase", [] { firstPurchaseHook() = FirstPurchaseHook(); });

}  // namespace

Charge::Charge(const Json::Value& message)
    : itemID(JsonAccess::getInt64(message, "itemID")),
      cost(JsonAccess::getFloat(message, "cost")),
      rune(JsonAccess::getInt(message, "rune")),
      gold_r(JsonAccess::getInt(message, "gold_r")),
      crystal_r(JsonAccess::getInt(message, "crystal_r")),
      rune_r(JsonAccess::getInt(message, "rune_r")) {}

void Charge::apply() const {
    FirstPurchaseHook& hook = firstPurchaseHook();
    // A missing hook does not hold back the resources; it costs one log line until the next reset.
    if (hook.fn) {
        hook.fn();
    } else if (!hook.logged) {
        hook.logged = true;
        gLogf(eLogSocket, "FAILED @ [Socket] --- the first-purchase record is not wired");
    }
    FinancesManager* finances = FinancesManager::getInstance();
    finances->setResouceNumEx(eFinancesRune, rune, -1);
    // Runes come in two fields and are booked by two calls: rune 60 with rune_r 6 makes one call
    // with 60 and one with 6.
    finances->setResouceNumEx(eFinancesRune, rune_r, -1);
    finances->setResouceNumEx(eFinancesGold, gold_r, -1);
    finances->setResouceNumEx(eFinancesCrystal, crystal_r, -1);
}

void Charge::setFirstPurchaseHook(std::function<void()> hook) {
    firstPurchaseHook().fn = std::move(hook);
}
