#pragma once
// The battle's lookup of buff details by name. Holds nothing of its own; the battle scene creates
// it and releases it with the battle.

#include <string>

#include "Tables/TableBuffStateDetail.h"
#include "Utils/Singleton.h"

class BuffStatesManager : public Singleton<BuffStatesManager> {
  public:
    BuffStatesManager();
    virtual ~BuffStatesManager() = default;

    // The detail whose "type" is the name; null for "" or a name the table does not know.
    BuffStateDetail* getDetailByString(const std::string& name) const;
    void update(float dt) {}
};
