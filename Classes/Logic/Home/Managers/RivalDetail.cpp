/*
 * Copies a rival search reply into the public fields, overwriting all of them so that nothing of
 * the previous rival remains. Ids, win and loss counts, honor and ranking are read as 64-bit
 * values, the rest as int or text.
 */
#include "Logic/Home/Managers/RivalDetail.h"

#include "Utils/JsonAccess.h"

void RivalDetail::setByJsonData(const Json::Value& value) {
    using namespace JsonAccess;
    id = getInt64(value, "id");
    nickName = getString(value, "nickName");
    honor = getInt64(value, "honor");
    win = getInt64(value, "win");
    lost = getInt64(value, "lost");
    mainLevel = getInt(value, "mainLevel");
    gold = getInt(value, "gold");
    crystal = getInt(value, "crystal");
    magicCrystal = getInt(value, "magicCrystal");
    guildName = getString(value, "guildName");
    Sign = getString(value, "Sign");
    parId = getInt64(value, "parId");
    ranking = getInt64(value, "ranking");
    fighting = getInt(value, "fighting");
}
