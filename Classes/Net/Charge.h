#pragma once
// One purchase notice pushed by the server.

#include <json/value.h>

#include <functional>

class Charge {
  public:
    Charge() = default;
    explicit Charge(const Json::Value& message);
    virtual ~Charge() = default;

    long long itemID = 0;
    float cost = 0.0f;
    int rune = 0;
    int gold_r = 0;
    int crystal_r = 0;
    int rune_r = 0;

    // Marks the first purchase done, then adds "rune" and "rune_r" to the runes, "gold_r" to gold
    // and "crystal_r" to crystal.
    void apply() const;

    // The activities' first-purchase record, installed by the activity manager; logs once while unwired.
    static void setFirstPurchaseHook(std::function<void()> hook);
};
