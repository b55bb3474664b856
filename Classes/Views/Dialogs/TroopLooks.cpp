/*
 * Turns a soldier type and level into picture and animation names from the institute table, and
 * builds the animation node for such a name. A caller gets a name from animationName, passes it to
 * addAnimation, and can then choose movements with nextMovement and movementName. Unknown types
 * give an empty name, which addAnimation reports in the log and answers with null.
 */
#include "Views/Dialogs/TroopLooks.h"

#include <algorithm>

#include <fmt/format.h>

#include "Logic/Battle/Soldier.h"
#include "Tables/TableSoldiersInstitute.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"
#include "Views/Dialogs/DialogKit.h"
#include "Views/Supports/ResHelper.h"
#include "engine/Armature.h"
#include "engine/SpriteFrameCache.h"

namespace trooplooks {

namespace {
// With ten levels, level 0 becomes 1 and level 12 becomes 10, so atLevel is given a level within
// the table.
int clampLevel(int level) {
    return std::clamp(level, 1, SoldiersInstituteInfo::kLevelCount);
}
}  // namespace

void loadFrames() {
    dialogkit::loadFrames();
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // One frame stands for the whole file: if it is cached, the plist is taken as loaded and not
    // read again.
    if (!cache->getSpriteFrameByName("frame/frame_163.png"))
        cache->addSpriteFramesWithFile("newTroopDialogs.plist");
}

std::string headIcon(int type, int level) {
    // Looks the type up by table id, whereas animationName below uses it as a row position.
    const SoldiersInstituteInfo* row = TableSoldiersInstitute::getInstance()->TryGetTableItemByID(type);
    return row ? SoldiersInstituteInfo::atLevel(row->picHeadIconNames, clampLevel(level)) : "";
}

std::string animationName(int type, int level) {
    const auto& rows = TableSoldiersInstitute::getInstance()->getRows();
    // The negative check comes first, since a negative type cast to size_t would turn into a huge
    // number.
    if (type < 0 || static_cast<std::size_t>(type) >= rows.size() || !rows[static_cast<std::size_t>(type)])
        return "";
    return SoldiersInstituteInfo::atLevel(rows[static_cast<std::size_t>(type)]->aniResNames,
                                          clampLevel(level));
}

engine::Armature* addAnimation(engine::Node* parent, const std::string& name, float x, float y,
                               int& sheetNumber) {
    // Reset first, so a caller does not go on with a number left from an earlier animation.
    sheetNumber = -1;
    const int sheet = name.empty() ? -1 : Soldier::sheetNumberOf(name);
    if (sheet < 0) {
        gLogf(eLogDialog, "FAILED @ [TroopLooks] --- animation \"{}\" names no soldier sheet", name);
        return nullptr;
    }
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
        fmt::format("newSoldier{:03d}.plist", sheet));
    // Set before the armature is made, so a null result can still come with a loaded sheet number.
    // Sheet 7, for instance, loads newSoldier007.plist.
    sheetNumber = sheet;
    ResHelper::getInstance()->loadAniResByName(name);
    engine::Armature* a = engine::Armature::create(name);
    if (!a) return nullptr;
    a->setPosition(engine::Vec2(x, y));
    parent->addChild(a);
    return a;
}

int nextMovement(int previous) {
    int index = gGetRandNumber(4);
    // The retries are capped, so after six equal draws the previous movement is returned again;
    // callers cannot count on a change.
    for (int tries = 0; tries < 5 && index == previous; ++tries) index = gGetRandNumber(4);
    return index;
}

const char* movementName(int index) {
    static const char* const names[4] = {"Idle", "Run", "Cheer", "Attack"};
    return index >= 0 && index < 4 ? names[index] : names[0];
}

}  // namespace trooplooks
