#include "Logic/Script/LuaAPI.h"

#include <tolua++.h>

#include <lua.hpp>

namespace {

// Called as LuaAPI:getV(): the class table is the only argument. LuaAPI.getV() passes nothing
// and is refused the way the binding refuses any static call with wrong arguments.
int luaapi_getV(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "LuaAPI", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, "#ferror in function 'getV'.", &err);
        return 0;
    }
    tolua_pushnumber(L, static_cast<lua_Number>(LuaAPI::getV()));
    return 1;
}

}  // namespace

void bindLuaAPI(lua_State* L) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_usertype(L, "LuaAPI");
    tolua_cclass(L, "LuaAPI", "LuaAPI", "", nullptr);
    tolua_beginmodule(L, "LuaAPI");
    tolua_function(L, "getV", luaapi_getV);
    tolua_endmodule(L);
    tolua_endmodule(L);
}
