#pragma once
// One purchase notice pushed by the server.

#include <json/value.h>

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
};
