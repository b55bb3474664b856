/*
 * Owns one Lua state and runs scripts, strings and global functions in it. Code is first loaded as
 * a function on the Lua stack and then called through runProtected, which logs errors instead of
 * letting them escape. Each method leaves the stack as high as it found it, and new ones must do
 * the same, since leftovers would pile up in the shared state.
 */
#include "engine/LuaHost.h"

#include <tolua++.h>
#include <lua.hpp>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {
LuaHost* gLua = nullptr;

int traceback(lua_State* L) {
    const char* msg = lua_tostring(L, 1);
    // An error value may be a table or nil; the fixed text ensures that runProtected has a string
    // to log.
    lua_pushstring(L, msg ? msg : "(error object is not a string)");
    return 1;
}
}  // namespace

LuaHost* LuaHost::getInstance() {
    if (!gLua) gLua = new LuaHost();
    return gLua;
}

void LuaHost::destroyInstance() {
    delete gLua;
    // The next getInstance starts a new state without the old globals and registered functions.
    gLua = nullptr;
}

LuaHost::LuaHost() {
    L_ = luaL_newstate();
    luaL_openlibs(L_);
    tolua_open(L_);
}

LuaHost::~LuaHost() {
    if (L_) lua_close(L_);
}

// Expects the function and then its nargs arguments on top of the stack. On success the results
// replace them; on failure nothing is left and the nonzero code is returned.
int LuaHost::runProtected(int nargs, int nresults, const std::string& what) {
    int base = lua_gettop(L_) - nargs;
    lua_pushcfunction(L_, traceback);
    // The handler must sit below the function. With the function at 1 and two arguments at 2 and
    // 3, base is 1: the handler takes slot 1 and the rest move up by one.
    lua_insert(L_, base);
    int rc = lua_pcall(L_, nargs, nresults, base);
    lua_remove(L_, base);
    if (rc != 0) {
        const char* msg = lua_tostring(L_, -1);
        // The message must be used before the pop, as its memory belongs to the Lua value.
        log("LuaHost: " + what + " failed: " + (msg ? msg : "?"));
        lua_pop(L_, 1);
    }
    return rc;
}

int LuaHost::executeScriptFile(const std::string& fullPath) {
    auto* files = FileUtils::getInstance();
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        log("LuaHost: script \"" + fullPath + "\" not found");
        return 1;
    }
    std::string code = files->getStringFromFile(fullPath);
    // The leading "@" marks the chunk name as a file name, so Lua's error messages show path and
    // line.
    if (luaL_loadbuffer(L_, code.data(), code.size(), ("@" + fullPath).c_str()) != 0) {
        const char* msg = lua_tostring(L_, -1);
        log("LuaHost: script \"" + fullPath + "\" does not load: " + (msg ? msg : "?"));
        lua_pop(L_, 1);
        return 1;
    }
    return runProtected(0, 0, "script \"" + fullPath + "\"");
}

int LuaHost::executeString(const std::string& code) {
    if (luaL_loadbuffer(L_, code.data(), code.size(), "=string") != 0) {
        const char* msg = lua_tostring(L_, -1);
        log(std::string("LuaHost: chunk does not load: ") + (msg ? msg : "?"));
        lua_pop(L_, 1);
        return 1;
    }
    return runProtected(0, 0, "chunk");
}

bool LuaHost::hasGlobalFunction(const std::string& name) const {
    lua_getglobal(L_, name.c_str());
    bool is = lua_isfunction(L_, -1);
    lua_pop(L_, 1);
    return is;
}

int LuaHost::executeGlobalFunction(const std::string& name) {
    lua_getglobal(L_, name.c_str());
    if (!lua_isfunction(L_, -1)) {
        lua_pop(L_, 1);
        log("LuaHost: global function \"" + name + "\" not found");
        // 0 also stands for a failed call and for a result of 0, false or nil; hasGlobalFunction
        // tells a missing function apart.
        return 0;
    }
    if (runProtected(0, 1, "function \"" + name + "\"") != 0) return 0;
    int result = 0;
    // This also accepts strings that read as numbers, such as "12". Booleans give 1 or 0.
    if (lua_isnumber(L_, -1)) {
        result = static_cast<int>(lua_tointeger(L_, -1));
    } else if (lua_isboolean(L_, -1)) {
        result = lua_toboolean(L_, -1);
    }
    lua_pop(L_, 1);
    return result;
}

void LuaHost::registerFunction(const std::string& name, lua_CFunction fn) {
    lua_register(L_, name.c_str(), fn);
}

void LuaHost::setIntegerGlobal(const std::string& name, long long value) {
    lua_pushinteger(L_, static_cast<lua_Integer>(value));
    lua_setglobal(L_, name.c_str());
}

long long LuaHost::getIntegerGlobal(const std::string& name, long long fallback) const {
    lua_getglobal(L_, name.c_str());
    long long v = lua_isnumber(L_, -1) ? static_cast<long long>(lua_tointeger(L_, -1)) : fallback;
    lua_pop(L_, 1);
    return v;
}

void LuaHost::addSearchPath(const std::string& folder) {
    lua_getglobal(L_, "package");
    if (!lua_istable(L_, -1)) {
        lua_pop(L_, 1);
        return;
    }
    lua_getfield(L_, -1, "path");
    // Copied before the pop, after which Lua may free the string.
    std::string current = lua_isstring(L_, -1) ? lua_tostring(L_, -1) : "";
    lua_pop(L_, 1);
    std::string dir = folder;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // The new folder goes first and so wins over older entries: "scripts" gives "scripts/?.lua;"
    // followed by the old path.
    std::string updated = dir + "?.lua;" + current;
    lua_pushstring(L_, updated.c_str());
    lua_setfield(L_, -2, "path");
    lua_pop(L_, 1);
}

}  // namespace engine
