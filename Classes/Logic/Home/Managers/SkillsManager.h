#pragma once
// A front for the four skill tables. Stateless.

#include "Utils/Singleton.h"

struct SkillAttribute;
struct PassiveSkillAttribute;
struct SkillDetailsInfo;
struct PassiveSkillDetailsInfo;

class SkillsManager : public Singleton<SkillsManager> {
  public:
    SkillsManager() = default;
    virtual ~SkillsManager() = default;

    // The row with that id and level, or null.
    SkillAttribute* getSkillAttribute(int id, int level) const;
    PassiveSkillAttribute* getPassiveSkillAttribute(int id, int level) const;
    SkillDetailsInfo* getSkillDetail(int id, int level) const;
    PassiveSkillDetailsInfo* getPassiveSkillDetail(int id, int level) const;
};
