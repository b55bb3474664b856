#include "Net/Charge.h"

#include "Utils/JsonAccess.h"

Charge::Charge(const Json::Value& message)
    : itemID(JsonAccess::getInt64(message, "itemID")),
      cost(JsonAccess::getFloat(message, "cost")),
      rune(JsonAccess::getInt(message, "rune")),
      gold_r(JsonAccess::getInt(message, "gold_r")),
      crystal_r(JsonAccess::getInt(message, "crystal_r")),
      rune_r(JsonAccess::getInt(message, "rune_r")) {}
