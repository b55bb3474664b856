#pragma once
// The raid reports of the player: defences (who attacked the base) and attacks (the player's own
// raids), as the server lists them, and the flag behind the home screen's new-report mark.

#include <json/value.h>

#include <string>
#include <vector>

#include "Utils/Singleton.h"

struct sSoldiers {
    int soldierType = -1;
    int soldierLevel = -1;
    int soldierCount = -1;
    std::string icon;  // left for the report screen
};

struct sHeroes {
    int heroType = -1;
    int heroLevel = -1;
    int heroQuality = -1;
};

struct BattleReportDetail {
    long long id = -1;  // named by a revenge request
    long long pid = -1;
    std::string nickyName;
    std::string partyName;
    int honor = -1;
    std::vector<sSoldiers> soldier;
    std::vector<sHeroes> hero;
    int gold = -1;
    int crystal = 0;
    int magicCrystal = -1;
    long long time = -1;  // ms since the battle took place
    int status = -1;
    int star = -1;
    long long pvpHonor = -1;
    int revenge = -1;
    int partyIcon = -1;
    int useIcon = -1;  // -1: the attacker fought without army support

    // Every key is read; a missing one reads 0 or "".
    void setByJsonData(const Json::Value& value);
};

class BattleReportManager : public Singleton<BattleReportManager> {
  public:
    // The reply to the report list of type 0 / type 1: the list is rebuilt from "report".
    void setByJsonDataInDefendList(const Json::Value& reply);
    void setByJsonDataInAttackList(const Json::Value& reply);

    std::vector<BattleReportDetail> getDefendLists() const { return defendList; }
    std::vector<BattleReportDetail> getAttackLists() const { return attackList; }

    void setisShowHint(bool show) { showHint = show; }
    bool getisShowHint() const { return showHint; }
    // The report-hint reply: "status" 0 raises the flag, 1 clears it, anything else leaves it.
    void setShowHintByJsonData(const Json::Value& reply);

  private:
    static void readList(const Json::Value& reply, std::vector<BattleReportDetail>& list);

    std::vector<BattleReportDetail> defendList;
    std::vector<BattleReportDetail> attackList;
    bool showHint = false;
};
