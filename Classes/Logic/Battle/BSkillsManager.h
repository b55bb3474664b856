#pragma once
// The skill objects of one battle: per side three slots (one per hero button) for the special,
// general and two derived skills, and the soldiers' general attacks in creation order. Updates
// them every frame (cool-downs and state machines) and answers the cool-down questions.

#include <vector>

#include "Logic/Battle/BattleTypes.h"
#include "Logic/Battle/Skill.h"
#include "Utils/Singleton.h"

class Hero;
class Soldier;
struct SoldiersDetailsInfo;

class BSkillsManager : public Singleton<BSkillsManager> {
  public:
    static constexpr int kSlots = 3;

    BSkillsManager();
    virtual ~BSkillsManager();

    // The skills of every hero of the side, from its battle record and numbers row.
    void createSkillsListForHeros(int side);
    // A skill object of (id, level) for the unit in the slot of the manifestation; null (logged)
    // without a master. Not yet on the map.
    Skill* buildSkill(BattleObj* master, int side, int skillId, int level, SkillManifestationType m);
    void setSpeSkill(int side, int i, Skill* skill);
    void addSpeSkillsToMap();
    // Puts a built skill in the list of its manifestation: heroes' in slot i, soldiers' appended.
    void registerSkill(int side, int i, Skill* skill);
    void createGenSkillsListForSoldiers(int side, Soldier* soldier, const SoldiersDetailsInfo* row);

    // Starts a use of the skill (a call while it chants changes nothing).
    void usingSkill(SkillObj* skill);
    bool isSpeSkillCDOver(int side, int i) const;
    bool isDerSkill1CDOver(int side, int i) const;
    bool isDerSkill2CDOver(int side, int i) const;
    void deleteSpeSkillsBySkill(SkillObj* skill);

    const std::vector<Skill*>& getSpeSkills(int side) const;
    Skill* getSpeSkillByIndex(int side, int i) const { return at(spe_, side, i); }
    Skill* getGenSkillByIndex(int side, int i) const { return at(gen_, side, i); }
    Skill* getDerSkill1ByIndex(int side, int i) const { return at(der1_, side, i); }
    Skill* getDerSkill2ByIndex(int side, int i) const { return at(der2_, side, i); }
    const std::vector<Skill*>& getSoldierSkills(int side) const;

    void update(float dt);
    void pauseAll();
    void resumeAll();

  private:
    using Lists = std::vector<Skill*>[2];
    static Skill* at(const Lists& lists, int side, int i);
    template <class Fn>
    void forEach(Fn fn) const;

    Lists spe_, gen_, der1_, der2_, soldiers_;
};
