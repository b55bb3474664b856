/*
 * Hands one function that releases the GlobleManager singleton to both the reset registry and the
 * scene registry.
 */
#include "Logic/Home/Managers/GlobleManager.h"

#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {
void releaseGlobleManager() {
    Singleton<GlobleManager>::release();
}
GAME_JOIN_RESET("GlobleManager", releaseGlobleManager);
[[maybe_unused]] const bool joinedRelease =
    SceneRegistry::defineRelease("GlobleManager", releaseGlobleManager);
}  // namespace
