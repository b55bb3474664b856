#pragma once
// The raid (PVP) rival the last rival search found.

#include <json/value.h>

#include <string>

class RivalDetail {
  public:
    // The rival search reply.
    void setByJsonData(const Json::Value& value);

    long long id = -1;
    std::string nickName;
    long long honor = 0;
    long long win = 0;
    long long lost = 0;
    int mainLevel = 0;
    int gold = 0;  // resources that can be raided
    int crystal = 0;
    int magicCrystal = 0;
    std::string guildName;
    std::string Sign;
    long long parId = 0;  // the rival's army
    long long ranking = 0;
    int fighting = 0;
};
