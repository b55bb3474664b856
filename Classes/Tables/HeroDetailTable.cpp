#include "Tables/HeroDetailTable.h"

#include "Tables/TableField.h"

using namespace TableField;

HeroDetailTable::~HeroDetailTable() {
    Clear();
}

void HeroDetailTable::Clear() {
    rows_.clear();
}

bool HeroDetailTable::AddRow(const Json::Value& row) {
    auto d = std::make_unique<HeroDetail>();
    d->isEnemy = isEnemy_;
    int id[3];
    readComposite(row, "heroId", id, 3);
    d->type = id[0];
    d->quality = id[1];
    d->level = id[2];
    int skill[2];
    readComposite(row, "heroPassKill", skill, 2);
    d->passSkillId = skill[0];
    d->passSkillLevel = skill[1];
    readComposite(row, "heroCommonSkill", skill, 2);
    d->commonSkillId = skill[0];
    d->commonSkillLevel = skill[1];
    readComposite(row, "heroDerSkill1", skill, 2);
    d->derSkill1Id = skill[0];
    d->derSkill1Level = skill[1];
    readComposite(row, "heroDerSkill2", skill, 2);
    d->derSkill2Id = skill[0];
    d->derSkill2Level = skill[1];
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
    d->magicResist = readInt(row, "magic_resist");
    d->attack = readInt(row, "Attack");
    d->attackLand = readRate(row, "Attack_land");
    d->attackSky = readRate(row, "Attack_sky");
    d->attackHero = readRate(row, "Attack_hero");
    d->attackBuild = readRate(row, "Attack_build");
    d->fighting = readInt(row, "fighting");
    rows_.add(std::move(d));
    return true;
}

HeroDetail* HeroDetailTable::getTableItem(int type, int quality, int level) const {
    return rows_.findFirst(
        [&](const HeroDetail& d) { return d.type == type && d.quality == quality && d.level == level; });
}
