#include "Views/BattleScene/BattleWiring.h"

#include "Utils/ResetRegistry.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/BattleScene/BattleTransferScene.h"
#include "Views/Supports/SceneRegistry.h"

GAME_JOIN_RESET("BattleWiring", [] {
    SceneRegistry::registerScene(kSceneBattleTransfer, nullptr);
    SceneRegistry::registerScene(kSceneBattle, nullptr);
});

void BattleWiring::wireAll() {
    SceneRegistry::registerScene(kSceneBattleTransfer,
                                 []() -> Scene* { return BattleTransferScene::create(); });
    SceneRegistry::registerScene(kSceneBattle, []() -> Scene* { return BattleScene::create(); });
}
