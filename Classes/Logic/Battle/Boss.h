#pragma once
// The world boss as a battle unit: its table row, and the nodes its fire-sea and wind attacks
// are measured from.

#include "Logic/Battle/BattleObj.h"
#include "Tables/TableBossDetail.h"

class Boss : public BattleObj {
  public:
    static Boss* create(BBossInfo* row, const std::string& armatureName);

    using BattleObj::init;
    virtual bool init(BBossInfo* row, const std::string& armatureName);
    GameObjType getGameObjType() override { return eGameObjBattleUnit; }
    void loseBloodValue(float amount) override;

    BBossInfo* getInfo() const { return row_; }
    // Where the fire sea burns and where the wind's bullet is (children of the battle layer).
    engine::Node* getFireSeaNode() const { return fireSea_; }
    void setFireSeaNode(engine::Node* node) { fireSea_ = node; }
    engine::Node* getBulletNode() const { return bullet_; }
    void setBulletNode(engine::Node* node) { bullet_ = node; }

  protected:
    Boss() = default;

    BBossInfo* row_ = nullptr;
    engine::Node* fireSea_ = nullptr;
    engine::Node* bullet_ = nullptr;
};
