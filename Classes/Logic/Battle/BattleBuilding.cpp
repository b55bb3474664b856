#include "Logic/Battle/BattleBuilding.h"

#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/BattleHud.h"
#include "Logic/Battle/BattleMath.h"
#include "Utils/LogHelper.h"

namespace {

class BuildingNormalState : public State {
  public:
    explicit BuildingNormalState(BattleBuilding* b) : building_(b) {
        name = "BBuildingNormalState";
        id = eStateBBuildingNormal;
    }
    void update(float) override {
        if (building_->getBloodValue() != 0 || building_->getType() == eBattleBuildingArmyGroup) return;
        BBuildingsManager::getInstance()->deleteBuildingFromVecBuildings(building_->getBattleGroupType(),
                                                                         building_);
        machine->setCurStateById(eStateBBuildingDestroyed);
    }

  private:
    BattleBuilding* building_;
};

class BuildingDestroyedState : public State {
  public:
    explicit BuildingDestroyedState(BattleBuilding* b) : building_(b) {
        name = "BBuildingDestroyedState";
        id = eStateBBuildingDestroyed;
    }
    void onEnter() override { building_->clearAllTargetedObjsTargets(); }

  private:
    BattleBuilding* building_;
};

class BuildingMachine : public StateMachine {
  public:
    explicit BuildingMachine(BattleBuilding* b) {
        name = "BBuildingStateMachine";
        owner = b;
        for (State* s : {static_cast<State*>(new BuildingNormalState(b)),
                         static_cast<State*>(new BuildingDestroyedState(b))}) {
            s->setMachine(this);
            addState(s->getId(), s);
        }
        setCurStateById(eStateBBuildingNormal, false);
    }
};

}  // namespace

BattleBuilding* BattleBuilding::create(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info) {
    auto* b = new BattleBuilding();
    if (!b->init(row, info)) {
        delete b;
        return nullptr;
    }
    b->autorelease();
    return b;
}

bool BattleBuilding::init(const sBattleBuildItemInfo* row, const BattleBuildingInfo* info) {
    if (!row || !info) {
        gLogAlwaysf("FAILED @ [BattleBuilding] --- no row or record for the building");
        return false;
    }
    const std::string ani = row->resAniNames.empty() ? std::string() : row->resAniNames[0];
    if (!BattleObj::init(ani)) return false;
    baseScale_ = 1.0f;
    if (getAni()) getAni()->setScale(1.0f);
    kind_ = row->battleBuildingType;
    objType_ = eBattleObjBuilding;
    siteKind_ = eUnitSiteLand;
    initBloodValue(static_cast<float>(info->HP));
    defence_ = info->defence;
    stateMachine = new BuildingMachine(this);
    return true;
}

void BattleBuilding::loseBloodValue(float damage) {
    BattleEngine* battle = BattleEngine::getInstance();
    if (side_ == eBattleGroupEnemy && kind_ == eBattleBuildingWall && !battle->getAtkWall()) return;
    if (side_ == eBattleGroupEnemy && kind_ == eBattleBuildingStorage) {
        if (!battle->getAtkStore()) return;
        const int d = BattleMath::toIntSat(damage);
        const int gold = battle->calculateEnemyStorageDropedGoldNum(this, d);
        const int crystal = battle->calculateEnemyStorageDropedWaterCrystalNum(this, d);
        const int magic = battle->calculateEnemyStorageDropedMagicCrystalNum(this, d);
        if (BattleHudPort* hud = BattleHud::current()) {
            hud->moveGold(gold);
            hud->moveWaterCrystal(crystal);
            hud->moveMagicCrystal(magic);
        }
    }
    BattleObj::loseBloodValue(damage);
}
