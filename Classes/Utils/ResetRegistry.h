#pragma once
// Every piece of process-wide state (managers, hooks, seams) joins this list where it is defined,
// so that one call puts the whole process back to a fresh start between tests.
//
//   GAME_JOIN_RESET("UserManager", [] { Singleton<UserManager>::release(); });
//
// Joining runs at static initialisation of the defining file: state whose file is not linked in
// does not exist to be reset. Resets run in reverse order of joining, like destructors.

#include <functional>
#include <string>
#include <vector>

class ResetRegistry {
  public:
    // Always true, so that it can initialise a static. A second entry under one name replaces the first.
    static bool join(const std::string& name, std::function<void()> reset);
    static void resetAll();
    static std::vector<std::string> names();
};

#define GAME_RESET_CONCAT_(a, b) a##b
#define GAME_RESET_NAME_(line) GAME_RESET_CONCAT_(gameResetJoined_, line)
#define GAME_JOIN_RESET(name, fn) \
    [[maybe_unused]] static const bool GAME_RESET_NAME_(__LINE__) = ResetRegistry::join(name, fn)
