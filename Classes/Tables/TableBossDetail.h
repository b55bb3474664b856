#pragma once
// Numbers of the world bosses ("BossDetail.json"), listed, key "id" (64-bit). The keys numbered
// 1, 2, 3 belong to the boss's skills 0, 1, 2.

#include <string>

#include "Tables/TableBase.h"
#include "Tables/TableStorage.h"
#include "Utils/Singleton.h"

struct BBossInfo {
    static constexpr int kSkillCount = 3;

    long long id = -1;
    int map = -1;   // battle map id
    int type = -1;  // template type
    int site = -1;
    int curHp = 0;  // not in the file: set from the world boss before a battle
    int hp = 0;     // maximum
    int defend = 0;
    int att[kSkillCount] = {0, 0, 0};
    int distance[kSkillCount] = {0, 0, 0};
    float time[kSkillCount] = {0, 0, 0};  // seconds
    std::string buff[kSkillCount];        // BuffStateDetail keys
    float cd[kSkillCount] = {0, 0, 0};    // seconds
    int magicResist = -1;
    int armorPenetration = -1;
    int magicPenetration = -1;
    int damageType[kSkillCount] = {-1, -1, -1};
    float powerRate[kSkillCount] = {-1.0f, -1.0f, -1.0f};  // rates
    float criticalChance3 = -1.0f;                         // rate

    void clean();
};

class TableBossDetail : public TableBase, public Singleton<TableBossDetail> {
  public:
    TableBossDetail() = default;
    ~TableBossDetail() override;

    void Clear() override;
    const char* GetJasonFileName() const override { return "BossDetail.json"; }
    bool AddRow(const Json::Value& row) override;
    std::size_t getRowCount() const override { return rows_.size(); }

    // First row with that id, or null.
    BBossInfo* getBossDetailById(long long id) const;
    const ListedRows<BBossInfo>::List& getRows() const { return rows_.all(); }

  private:
    ListedRows<BBossInfo> rows_;
};
