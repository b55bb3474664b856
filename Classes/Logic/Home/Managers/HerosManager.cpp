/*
 * Keeps the player's hero records and works out the numbers shown for them. setHeroInfoByJson
 * replaces the list from a server reply; after that updateHeroStatus can turn locked heroes into
 * owned ones and update runs their cool-downs. Attributes and fighting values are built in two
 * passes: countSkills resets a hero and adds its skills, then countTable adds the side bonus and
 * the hero's table row. The line-up and the main camp's level are pulled through callbacks in a
 * file-level Seams object. The manager owns the HeroInfo records, so pointers it hands out last
 * only until the next reply.
 */
#include "Logic/Home/Managers/HerosManager.h"

#include <array>

#include "Logic/Home/Managers/EquipManager.h"
#include "Logic/Home/Managers/SkillsManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Tables/TableConstant.h"
#include "Tables/TableHeroDetail.h"
#include "Tables/TableHeroProperty.h"
#include "Tables/TablePassiveSkillDetails.h"
#include "Tables/TableSkillDetails.h"
#include "Tables/TableYHeroDetail.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/Sprite.h"

namespace {

// The callbacks sit outside the manager, so releasing the singleton does not unwire them. Each has
// its own flag, so one missing source does not silence the message about the other.
struct Seams {
    std::function<int()> mainCampLevel;
    std::function<std::vector<long long>()> lineUp;
    bool mainCampLogged = false;
    bool lineUpLogged = false;
};

Seams& seams() {
    static Seams s;
    return s;
}

// The caller's flag is set before logging, so a source that is asked for every frame does not
// flood the log.
void logUnwired(bool& logged, const char* what) {
    if (logged) return;
    logged = true;
    gLogf(eLogJson, "FAILED @ [Json] --- HerosManager: {} is not wired", what);
}

void releaseHerosManager() {
    Singleton<HerosManager>::release();
}
GAME_JOIN_RESET("HerosManager", releaseHerosManager);
// Assigning a fresh Seams drops both callbacks and also re-arms the two log-once flags.
GAME_JOIN_RESET("HerosManager.seams", [] { seams() = Seams(); });
[[maybe_unused]] const bool joinedRelease = SceneRegistry::defineRelease("HerosManager", releaseHerosManager);

// Constant id of the level cap for star 1. The ids run on with the star, so star 3 reads constant
// 13.
constexpr int kFirstStarConstant = 11;

using Attributes = std::array<float, kHeroAttriCount>;

// Table rows supply the index, so it is checked before it reaches the fixed-size attributes array.
bool isAttribute(int index) {
    return index >= 0 && index < kHeroAttriCount;
}

// Steps one and two of the count: the passive skill and the active skills. A passive that acts on
// the whole side goes to sideBonus when one is given; without one it is not counted at all.
void countSkills(HeroInfo* hero, Attributes* sideBonus) {
    // Starting from zero lets the count be repeated without adding to the previous result.
    hero->attributes.fill(0.0f);
    hero->ability = 0;
    if (const SkillBaseInfo* passive = hero->getPassiveSkill()) {
        const PassiveSkillDetailsInfo* row =
            TablePassiveSkillDetails::getInstance()->TryGetTableItemByID(passive->type, passive->level);
        if (row) {
            hero->ability = row->fighting;
            // An attribute of -1 means the passive changes no attribute; its fighting value has
            // already been taken.
            if (row->attribute != -1 && isAttribute(row->attribute)) {
                if (row->object == 0) {
                    hero->attributes[row->attribute] = row->number;
                } else if (row->object == 1 && sideBonus) {
                    (*sideBonus)[row->attribute] += row->number;
                }
            }
        }
    }
    // Entries past kActiveSkillCount are not counted here, and a shorter list is not read beyond
    // its end.
    const int active = std::min<int>(static_cast<int>(hero->skills.size()), HeroInfo::kActiveSkillCount);
    for (int i = 0; i < active; ++i) {
        const SkillBaseInfo* skill = hero->skills[i];
        if (!skill || skill->level <= 0) continue;
        if (const SkillDetailsInfo* row =
                TableSkillDetails::getInstance()->TryGetTableItemByID(skill->type, skill->level))
            hero->ability += row->fighting;
    }
}

// Step three: the hero's own row and its common skill.
void countTable(HeroInfo* hero, const Attributes& bonus) {
    // Runs on top of what countSkills left, so that pass must come first. The bonus goes in before
    // the row lookup, so a hero without a row still receives it.
    for (int i = 0; i < kHeroAttriCount; ++i) hero->attributes[i] += bonus[i];
    const HeroDetail* row =
        TableHeroDetail::getInstance()->getTableItem(hero->type, hero->quality, hero->level);
    if (!row) {
        gLogf(eLogJson, "FAILED @ [Json] --- no hero row for type {} quality {} level {}", hero->type,
              hero->quality, hero->level);
        return;
    }
    // Ability is a plain sum: a passive worth 20, active skills worth 30 and 10, a hero row worth
    // 500 and a common skill worth 40 give 600.
    hero->ability += row->fighting;
    float powerRate = 0;
    if (const SkillDetailsInfo* common = TableSkillDetails::getInstance()->TryGetTableItemByID(
            row->commonSkillId, row->commonSkillLevel)) {
        hero->ability += common->fighting;
        powerRate = common->powerRate;
    }
    hero->attributes[eAttriHp] += static_cast<float>(row->hp);
    hero->attributes[eAttriAttack] += static_cast<float>(row->attack);
    hero->attributes[eAttriDefend] += row->defend;
    hero->attributes[eAttriMagicResist] += static_cast<float>(row->magicResist);
    hero->attributes[eAttriPercentDamage] += powerRate;
}

}  // namespace

HerosManager::HerosManager() {
    const TableConstant* constants = TableConstant::getInstance();
    for (int star = 0; star < kStarLevels; ++star)
        maxLevelByStar.push_back(constants->getNumById(kFirstStarConstant + star));
}

HerosManager::~HerosManager() {
    clearHeroes();
}

// curHero and ownHeroes point at the same records, so they are emptied before the records are
// deleted. newHeroes holds ids rather than pointers and is left to the caller.
void HerosManager::clearHeroes() {
    curHero = nullptr;
    ownHeroes.clear();
    for (HeroInfo* hero : heroes) delete hero;
    heroes.clear();
}

void HerosManager::setHeroInfoByJson(const Json::Value& reply) {
    clearHeroes();
    newHeroes.clear();
    const Json::Value& list = JsonAccess::getArray(reply, "heros");
    for (unsigned i = 0; i < JsonAccess::size(list); ++i) {
        const Json::Value& row = JsonAccess::element(list, i);
        auto* hero = new HeroInfo;
        hero->id = JsonAccess::getInt64(row, "id");
        hero->type = JsonAccess::getInt(row, "type");
        hero->level = JsonAccess::getInt(row, "level");
        hero->quality = JsonAccess::getInt(row, "quality");
        hero->soul = JsonAccess::getInt(row, "soul");
        hero->status = JsonAccess::getInt(row, "status");
        hero->unlockType = JsonAccess::getInt(row, "unlockType");
        hero->unlockReq = JsonAccess::getInt(row, "unlockReq");
        heroes.push_back(hero);
    }
    const Json::Value& opened = JsonAccess::getArray(reply, "newOpenHeros");
    for (unsigned i = 0; i < JsonAccess::size(opened); ++i)
        newHeroes.push_back(JsonAccess::toInt64(JsonAccess::element(opened, i)));
}

HeroInfo* HerosManager::getHeroInfoById(long long id) const {
    for (HeroInfo* hero : heroes)
        if (hero->id == id) return hero;
    return nullptr;
}

HeroInfo* HerosManager::getHeroInfoByType(int type) const {
    for (HeroInfo* hero : heroes)
        if (hero->type == type) return hero;
    return nullptr;
}

// Refills one shared member vector and returns a reference to it, so a later call or a new hero
// list also changes what an earlier caller sees.
std::vector<HeroInfo*>& HerosManager::getOwnHeroInfo() {
    ownHeroes.clear();
    for (HeroInfo* hero : heroes)
        if (hero->status == 1) ownHeroes.push_back(hero);
    return ownHeroes;
}

void HerosManager::updateHeroStatus() {
    Seams& s = seams();
    int level = 0;
    if (s.mainCampLevel) {
        level = s.mainCampLevel();
    } else {
        // Without a camp source the player's own level stands in for the camp's.
        logUnwired(s.mainCampLogged, "the main camp's level");
        level = UserManager::getInstance()->getLevel();
    }
    updateHeroStatus(level);
}

void HerosManager::updateHeroStatus(int mainCampLevel) {
    for (HeroInfo* hero : heroes) {
        // Setting status to 1 makes this test fail next time, so a hero is queued once however
        // often this runs. A requirement of 5 is met at camp level 5.
        if (hero->status == 0 && hero->unlockType == 0 && hero->unlockReq <= mainCampLevel) {
            hero->status = 1;
            newHeroes.push_back(hero->id);
        }
    }
}

void HerosManager::update(float dt) {
    // Cool-downs are whole milliseconds, so the fraction is carried over. Two frames of 16.6 ms
    // move them by 16 and then 17, leaving 0.2; cutting each frame to 16 would make the timers run
    // slow.
    cdCarryMs += static_cast<double>(dt) * 1000.0;
    const long long step = static_cast<long long>(cdCarryMs);
    cdCarryMs -= static_cast<double>(step);
    if (step == 0) return;
    for (HeroInfo* hero : heroes) {
        if (hero->cd <= 0) continue;
        hero->cd = hero->cd > step ? hero->cd - step : 0;
    }
}

int HerosManager::getHeroMaxLevByHeroStarLev(int star) const {
    // Stars count from 1 and the vector from 0, hence the shift by one in the return below.
    if (star < 1 || star > static_cast<int>(maxLevelByStar.size())) {
        gLogf(eLogJson, "FAILED @ [Json] --- no maximum level for star level {}", star);
        return 0;
    }
    return maxLevelByStar[star - 1];
}

HeroDetail* HerosManager::getHeroDetail(int type, int quality, int level, int enemy) const {
    if (enemy != 0) return TableYHeroDetail::getInstance()->getTableItem(type, quality, level);
    return TableHeroDetail::getInstance()->getTableItem(type, quality, level);
}

HeroProperty* HerosManager::getHeroBaseInfoByType(int type) const {
    HeroProperty* row = nullptr;
    if (!TableHeroProperty::getInstance()->TryGetTableItemByID(type, &row)) return nullptr;
    return row;
}

std::string HerosManager::getResFrameName(int resourceKind, int heroType) const {
    switch (resourceKind) {
        case 1:
            return "icon/icon_003.png";
        case 2:
            return "icon/icon_004.png";
        case 3:
            return "icon/icon_018.png";
        // The one kind whose frame depends on the hero: it is named by the hero's property row.
        // heroType is ignored for the other kinds.
        case 4: {
            const HeroProperty* row = getHeroBaseInfoByType(heroType);
            if (!row) {
                gLogf(eLogJson, "FAILED @ [Json] --- no hero property for type {}", heroType);
                return "";
            }
            return row->herosoul;
        }
        case 5:
            return "icon/icon_006.png";
        case 6:
            return "icon/icon_009.png";
        default:
            return "icon/icon_002.png";
    }
}

// Cost types 1 to 3 map to themselves. Everything else becomes 0, which getResFrameName answers
// with its default icon.
int HerosManager::getResType(int costType) {
    return costType >= 1 && costType <= 3 ? costType : 0;
}

// Replaces all children of the node with a row of five stars. With lit 3 and dx 20, stars at x 0,
// 20 and 40 are lit and those at 60 and 80 are not; a lit of 5 or more lights them all.
void HerosManager::addStarToNode(engine::Node* node, int lit, int dx) {
    if (!node) return;
    node->removeAllChildren();
    for (int i = 0; i < 5; ++i) {
        engine::Sprite* star =
            engine::Sprite::createWithSpriteFrameName(i < lit ? "icon/icon_007.png" : "icon/icon_010.png");
        // x comes from the index, so a star that could not be created leaves a gap and the others
        // keep their places.
        if (!star) continue;
        star->setPosition(static_cast<float>(i * dx), 0.0f);
        node->addChild(star);
    }
}

// No side bonus is collected here: countSkills gets null and countTable gets zeros, so each hero
// is counted as if it stood alone.
void HerosManager::countAttriValue() {
    const Attributes none{};
    for (HeroInfo* hero : heroes) countSkills(hero, nullptr);
    for (HeroInfo* hero : heroes) countTable(hero, none);
}

// Empty slots and unknown ids are dropped, so an index into the result is not a slot number.
std::vector<HeroInfo*> HerosManager::lineUpHeroes() const {
    Seams& s = seams();
    std::vector<HeroInfo*> out;
    if (!s.lineUp) {
        logUnwired(s.lineUpLogged, "the line-up");
        return out;
    }
    for (long long id : s.lineUp()) {
        if (id == 0) continue;
        if (HeroInfo* hero = getHeroInfoById(id)) out.push_back(hero);
    }
    return out;
}

void HerosManager::countConfigHeroAttriValue() {
    countConfigHeroAttriValue(lineUpHeroes());
}

// The bonus must be complete before it is handed out, which is why there are two loops. If the
// second hero's passive gives the side 10, the first hero gets it too, and so does the second
// itself.
void HerosManager::countConfigHeroAttriValue(const std::vector<HeroInfo*>& lineUp) {
    Attributes bonus{};
    for (HeroInfo* hero : lineUp)
        if (hero) countSkills(hero, &bonus);
    for (HeroInfo* hero : lineUp)
        if (hero) countTable(hero, bonus);
}

int HerosManager::countAllConfigHeroFighting() {
    Seams& s = seams();
    if (!s.lineUp) {
        logUnwired(s.lineUpLogged, "the line-up");
        return 0;
    }
    // Works on the raw ids instead of lineUpHeroes because the equipment is looked up by slot, and
    // slot numbers must survive empty places.
    const std::vector<long long> ids = s.lineUp();
    int total = 0;
    for (std::size_t page = 0; page < ids.size(); ++page) {
        const HeroInfo* hero = ids[page] != 0 ? getHeroInfoById(ids[page]) : nullptr;
        if (!hero || hero->status != 1) continue;
        // Uses the ability as last counted and does not recount it, so one of the counting methods
        // has to run first.
        total += hero->ability;
        // getEquipAttriValue fills both; the attributes are discarded here and the fighting value
        // is added to the total.
        float attributes[EquipManager::kAttriCount] = {};
        int fighting = 0;
        EquipManager::getInstance()->getEquipAttriValue(static_cast<int>(page), attributes, fighting);
        total += fighting;
    }
    return total;
}

void HerosManager::setMainCampLevelSource(std::function<int()> source) {
    seams().mainCampLevel = std::move(source);
}

void HerosManager::setLineUpSource(std::function<std::vector<long long>()> source) {
    seams().lineUp = std::move(source);
}
