/*
 * One release routine is registered twice, for game resets and, by the constructor, with the scene
 * registry; lookups go to the detail table.
 */
#include "Logic/Battle/BuffStatesManager.h"

#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseBuffStates() {
    Singleton<BuffStatesManager>::release();
}
GAME_JOIN_RESET("BuffStatesManager", releaseBuffStates);
}  // namespace

BuffStatesManager::BuffStatesManager() {
    SceneRegistry::joinRelease("BuffStatesManager", releaseBuffStates);
}

BuffStateDetail* BuffStatesManager::getDetailByString(const std::string& name) const {
    // An empty name never reaches the table.
    if (name.empty()) return nullptr;
    return TableBuffStateDetail::getInstance()->getDetailByString(name);
}
