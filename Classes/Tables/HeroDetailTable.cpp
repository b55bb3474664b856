/*
 * Turns JSON rows into HeroDetail records and finds them by type, quality and level. The loader in
 * TableBase calls AddRow() for each JSON object, and the flag given to the constructor is stamped
 * on every record. The records are owned by rows_, so pointers from getTableItem() must not be
 * used after Clear(), which a reload normally runs first.
 */
#include "Tables/HeroDetailTable.h"

#include "Tables/TableField.h"

using namespace TableField;

HeroDetailTable::~HeroDetailTable() {
    // A virtual call inside a destructor stays in this class, so an override of Clear() in a
    // derived table would not run here.
    Clear();
}

void HeroDetailTable::Clear() {
    rows_.clear();
}

bool HeroDetailTable::AddRow(const Json::Value& row) {
    auto d = std::make_unique<HeroDetail>();
    d->isEnemy = isEnemy_;
    // One "heroId" field carries the whole lookup key, in the order type, quality, level.
    int id[3];
    readComposite(row, "heroId", id, 3);
    d->type = id[0];
    d->quality = id[1];
    d->level = id[2];
    readPair(row, "heroPassKill", d->passSkillId, d->passSkillLevel);
    readPair(row, "heroCommonSkill", d->commonSkillId, d->commonSkillLevel);
    readPair(row, "heroDerSkill1", d->derSkill1Id, d->derSkill1Level);
    readPair(row, "heroDerSkill2", d->derSkill2Id, d->derSkill2Level);
    d->hp = readInt(row, "hp");
    d->attackType = readInt(row, "attackType");
    d->hobbyType = readInt(row, "hobbyType");
    d->hobbyTypeObjID = readInt(row, "hobbyTypeObjID");
    d->attackInterval = readFloat(row, "attackInterval");
    d->speed = readFloat(row, "speed");
    d->view = readInt(row, "view");
    d->landAttack = readFloat(row, "landAttack");
    d->defend = readFloat(row, "defend");
    d->skyAttack = readFloat(row, "skyAttack");
    d->heroHurt = readFloat(row, "heroHurt");
    d->buildHurt = readFloat(row, "buildHurt");
    d->returnCry = readInt(row, "returnCry");
    d->returnMagic = readInt(row, "returnMagic");
    d->kind = readInt(row, "kind");
    d->addPercent = readRate(row, "addPercent");
    d->site = readInt(row, "site");
    d->targetSite = readInt(row, "targetSite");
    d->distanceWall = readInt(row, "distanceWall");
    // JSON keys are case-sensitive, so this key and "Attack" must keep a spelling that differs
    // from their neighbours.
    d->magicResist = readInt(row, "magic_resist");
    d->attack = readInt(row, "Attack");
    readAttackMultipliers(row, d->attackLand, d->attackSky, d->attackHero, d->attackBuild);
    d->fighting = readInt(row, "fighting");
    rows_.add(std::move(d));
    return true;
}

// AddRow() does not reject duplicates. A second row with the same three numbers is stored and
// appears in getRows(), but this lookup returns the earlier one.
HeroDetail* HeroDetailTable::getTableItem(int type, int quality, int level) const {
    return rows_.findFirst(
        [&](const HeroDetail& d) { return d.type == type && d.quality == quality && d.level == level; });
}
