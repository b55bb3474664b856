/*
 * Builds the equipment pages from server replies, fills each item from the equipment table and
 * hands out raw pointers to items the manager keeps owning. The worn entries are plain pointers
 * without ownership, so a page's lists and its worn entries are cleared together. Unlocking
 * depends on a level source kept outside the singleton, which therefore outlives a scene release.
 */
#include "Logic/Home/Managers/EquipManager.h"

#include "Logic/Home/Managers/Levels.h"
#include "Tables/TableEquipDetails.h"
#include "Utils/JsonAccess.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"

namespace {

// Kept apart from the manager so that releasing the singleton does not lose the wiring;
// loggedUnwired limits the missing-source message to one until the next reset.
struct FactorySource {
    std::function<int()> fn;
    bool loggedUnwired = false;
};

// Built on the first call, so it is usable even from another file's static initialiser.
FactorySource& factorySource() {
    static FactorySource source;
    return source;
}

}  // namespace

// A full reset also forgets the level source and lets the unwired message appear again, while the
// scene release below drops only the manager.
GAME_JOIN_RESET("EquipManager", [] {
    Singleton<EquipManager>::release();
    factorySource() = FactorySource();
});
[[maybe_unused]] static const bool joinedRelease =
    SceneRegistry::joinRelease("EquipManager", [] { Singleton<EquipManager>::release(); });

// Reads index and level, so both must be set first and the call repeated after either changes. The
// two lookups are independent: a missing current row does not stop the next level's values from
// being filled.
void EquipInfo::setEquipDetail() {
    const TableEquipDetails* table = TableEquipDetails::getInstance();
    if (const EquipDetailsInfo* row = table->TryGetTableItemByID(index, level)) {
        hp = row->hp;
        def = row->def;
        atk = row->atk;
        priceType = row->priceType;
        price = row->price;
        updatePriceType = row->updatePriceType;
        updatePrice = row->updatePrice;
    } else {
        // The values and prices stay as they were, which is 0 for a new item.
        gLogf(eLogJson, "FAILED @ [Equip] no equipment row for index {} level {}", index, level);
    }
    if (const EquipDetailsInfo* next = table->TryGetTableItemByID(index, nextLevel(level))) {
        nextHp = next->hp;
        nextDef = next->def;
        nextAtk = next->atk;
        maxLevel = false;
    } else {
        nextHp = nextDef = nextAtk = 0;
        maxLevel = true;
    }
}

EquipManager::~EquipManager() {
    for (Page& page : pages) freePage(page);
}

bool EquipManager::inRange(int page, EquipType type) {
    return page >= 0 && page < kPageCount && type >= 0 && type < eEquipTypeTotalNum;
}

// Every EquipInfo pointer taken from this page earlier is dangling afterwards, hence the worn
// entries are nulled too.
void EquipManager::freePage(Page& page) {
    for (auto& list : page.lists) {
        for (EquipInfo* e : list) delete e;
        list.clear();
    }
    page.worn.fill(nullptr);
}

void EquipManager::createEquipList(const Json::Value& reply) {
    using namespace JsonAccess;
    // The fallback of -1 makes a reply without a page number fail the range check instead of
    // replacing page 0.
    const int num = getInt(reply, "num", -1);
    if (num < 0 || num >= kPageCount) {
        gLogf(eLogJson, "FAILED @ [Equip] equipment page {} is outside 0-2; reply ignored", num);
        return;
    }
    Page& page = pages[static_cast<std::size_t>(num)];
    freePage(page);
    // The order must match EquipType, because t serves as key index, list index and item type at
    // once.
    const char* const keys[eEquipTypeTotalNum] = {"weapon", "armour", "adorn"};
    for (int t = 0; t < eEquipTypeTotalNum; ++t) {
        for (const Json::Value& v : getArray(reply, keys[t])) {
            auto* e = new EquipInfo();
            e->id = getInt64(v, "id");
            e->index = getInt(v, "index");
            e->level = getInt(v, "level");
            e->status = getInt(v, "status");
            e->unlockType = getInt(v, "unlockType");
            e->unlockReq = getInt(v, "unlockReq");
            e->type = static_cast<EquipType>(t);
            page.lists[static_cast<std::size_t>(t)].push_back(e);
            // If several items of a kind have status 3, the last one wins; with none, the entry
            // stays null from freePage.
            if (e->status == 3) page.worn[static_cast<std::size_t>(t)] = e;
            e->setEquipDetail();
        }
    }
}

// The reference is to the live list, so changes by the caller reach the manager. Bad arguments
// share one spare list, emptied on each such call so nothing added to it lingers.
std::vector<EquipInfo*>& EquipManager::getEquipListByPageAndType(int page, EquipType type) {
    if (!inRange(page, type)) {
        gLogf(eLogJson, "FAILED @ [Equip] no equipment list for page {} kind {}", page,
              static_cast<int>(type));
        outOfRange.clear();
        return outOfRange;
    }
    return pages[static_cast<std::size_t>(page)].lists[static_cast<std::size_t>(type)];
}

// Null means either nothing worn or arguments out of range.
EquipInfo* EquipManager::getEquipedByPageAndType(int page, EquipType type) const {
    if (!inRange(page, type)) return nullptr;
    return pages[static_cast<std::size_t>(page)].worn[static_cast<std::size_t>(type)];
}

// Swaps the pointer only: the status of the old and the new item is left alone, and null takes the
// item off.
void EquipManager::setEquipedByPageAndType(int page, EquipType type, EquipInfo* equip) {
    if (!inRange(page, type)) {
        gLogf(eLogJson, "FAILED @ [Equip] cannot wear on page {} kind {}", page, static_cast<int>(type));
        return;
    }
    pages[static_cast<std::size_t>(page)].worn[static_cast<std::size_t>(type)] = equip;
}

EquipInfo* EquipManager::getEquipInfoById(long long id) const {
    for (const Page& page : pages)
        for (const auto& list : page.lists)
            for (EquipInfo* e : list)
                if (e->id == id) return e;
    return nullptr;
}

void EquipManager::updateStatus() {
    FactorySource& source = factorySource();
    if (!source.fn) {
        if (!source.loggedUnwired) {
            source.loggedUnwired = true;
            gLogAlwaysf("FAILED @ [Equip] weapons factory level not wired; equipment unlocks unchanged");
        }
        return;
    }
    const int level = source.fn();
    // A negative level leaves every item as it is.
    if (level < 0) return;  // no weapons factory
    // With level 5, a locked item needing 5 turns to status 1 and one needing 6 stays locked.
    // Items past status 0 are not touched, so repeated calls do no harm.
    for (Page& page : pages)
        for (auto& list : page.lists)
            for (EquipInfo* e : list)
                if (e->status == 0 && e->unlockType == 0 && e->unlockReq <= level) e->status = 1;
}

// The outputs are zeroed before the page check, so a bad page yields zeros. The array parameter is
// only a pointer; the caller must provide room for 15 floats.
void EquipManager::getEquipAttriValue(int page, float attributes[kAttriCount], int& fighting) const {
    for (int i = 0; i < kAttriCount; ++i) attributes[i] = 0.0f;
    fighting = 0;
    if (page < 0 || page >= kPageCount) return;
    const TableEquipDetails* table = TableEquipDetails::getInstance();
    for (const EquipInfo* e : pages[static_cast<std::size_t>(page)].worn) {
        if (!e) continue;
        // The row is read again because EquipInfo keeps only some of the columns; magic resistance
        // and fighting value, for example, exist only here.
        const EquipDetailsInfo* row = table->TryGetTableItemByID(e->index, e->level);
        if (!row) continue;
        // Slots run hit points, attack, defence, unlike the hp, def, atk order in EquipInfo.
        attributes[0] += static_cast<float>(row->hp);
        attributes[1] += static_cast<float>(row->atk);
        attributes[2] += static_cast<float>(row->def);
        attributes[3] += static_cast<float>(row->magicResist);
        attributes[4] += static_cast<float>(row->abilityPower);
        attributes[5] += row->criticalChance;
        attributes[6] += row->lifeSteal;
        attributes[7] += row->spellVamp;
        attributes[8] += static_cast<float>(row->armorPenetration);
        attributes[9] += static_cast<float>(row->magicPenetration);
        attributes[10] += row->attackSpeed;
        attributes[11] += row->percentDamage;
        attributes[12] += row->cdReduction;
        fighting += row->fighting;
    }
}

void EquipManager::setWeaponsFactoryLevelSource(std::function<int()> source) {
    factorySource().fn = std::move(source);
}
