/*
 * Registers an animation's numbered sheets with the armature manager and removes them again by
 * name. Both directions build the same description path from aniPathStem, which is what ties a
 * removal to its load.
 */
#include "Views/Supports/ResHelper.h"

#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "engine/Armature.h"
#include "engine/FileUtils.h"

std::string ResHelper::aniPathStem(const std::string& name) {
    return "1024_768/ani/" + name + "/" + name;
}

int ResHelper::loadAniResByName(std::string name) {
    const std::string stem = aniPathStem(name);
    const std::string description = stem + ".ExportJson";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    int sheets = 0;
    // The count doubles as the next sheet number, so the first gap ends the search: with sheets 0,
    // 1 and 3 on disk, two are registered and 2 is returned.
    for (;; ++sheets) {
        const std::string number = std::to_string(sheets);
        const std::string sheet = stem + number + ".plist";
        if (!files->isFileExist(sheet)) break;
        armatures->addArmatureFileInfo(stem + number + ".png", sheet, description);
    }
    if (sheets > 0) {
        gLogf(eLogRes, "OK @ [Res] --- AniRes {} load success!", name);
    } else {
        gLogf(eLogRes, "FAILED @ [Res] --- AniRes {} is not exist!", name);
    }
    return sheets;
}

void ResHelper::removeAniResByName(std::string name) {
    engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo(aniPathStem(name) + ".ExportJson");
}

void ResHelper::end() {
    Singleton<ResHelper>::release();
}

GAME_JOIN_RESET("ResHelper", [] { ResHelper::end(); });
