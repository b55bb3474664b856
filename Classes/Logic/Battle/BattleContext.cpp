#include "Logic/Battle/BattleContext.h"

#include "Utils/ResetRegistry.h"

namespace {

struct Values {
    int battleType = -1;
    int campaignLevel = 0;
    bool outerNet = false;
};

Values& values() {
    static Values v;
    return v;
}

GAME_JOIN_RESET("BattleContext", [] { values() = Values{}; });

}  // namespace

namespace BattleContext {

int battleType() {
    return values().battleType;
}

bool isWorldBoss() {
    return battleType() == 2;
}

int campaignLevel() {
    return values().campaignLevel;
}

bool isOuterNet() {
    return values().outerNet;
}

void setBattleType(int type) {
    values().battleType = type;
}

void setCampaignLevel(int level) {
    values().campaignLevel = level;
}

void setOuterNet(bool on) {
    values().outerNet = on;
}

}  // namespace BattleContext
