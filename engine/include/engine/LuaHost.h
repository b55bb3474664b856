#pragma once
// The process's Lua 5.1 state. Scripts are run by full path; a missing file, a script error or a
// missing global function is logged and leaves the state usable. tolua++ is opened in the state so
// classes can be bound with it.

#include <string>

struct lua_State;
typedef int (*lua_CFunction)(lua_State* L);

namespace engine {

class LuaHost {
  public:
    static LuaHost* getInstance();
    // Closes the state; the next getInstance() opens a fresh one.
    static void destroyInstance();

    lua_State* getLuaState() const { return L_; }

    // 0 on success; non-zero (and a log line) for a missing file or a script error.
    int executeScriptFile(const std::string& fullPath);
    int executeString(const std::string& code);
    // Calls a global function with no arguments and returns its first result as an int (0 for
    // non-numbers). A missing function or an error inside it logs and returns 0.
    int executeGlobalFunction(const std::string& name);
    bool hasGlobalFunction(const std::string& name) const;

    void registerFunction(const std::string& name, lua_CFunction fn);
    void setIntegerGlobal(const std::string& name, long long value);
    // Reads a global as an integer; fallback when it is missing or not a number.
    long long getIntegerGlobal(const std::string& name, long long fallback = 0) const;

    // Prepends a folder to package.path so that require finds scripts there.
    void addSearchPath(const std::string& folder);

  private:
    LuaHost();
    ~LuaHost();
    int runProtected(int nargs, int nresults, const std::string& what);
    lua_State* L_ = nullptr;
};

}  // namespace engine
