#pragma once
// The one class the tutorial script sees through the binding layer: a version probe, so a script
// can tell which client interface it runs against.

struct lua_State;

class LuaAPI {
  public:
    static int getV() { return 5; }
};

// Binds LuaAPI (usertype "LuaAPI", no base) into the state; the state must have tolua opened.
void bindLuaAPI(lua_State* L);
