#include "Utils/LanguageManager.h"

#include <json/value.h>

#include "Net/JsonAccess.h"
#include "Utils/GlobalHelpers.h"
#include "Utils/LogHelper.h"

void LanguageManager::setLanguageType(int type) {
    if (type == languageType) return;
    languageType = type;
    LoadFontResForJosn("LanguagesFont", fontTexts);
    LoadFontResForJosn("ErrorCode", errorTexts);
    LoadFontResForJosn("TeachGuideWord", guideTexts);
}

std::string LanguageManager::getStrByID(int id) const {
    return lookup(fontTexts, id);
}

std::string LanguageManager::getStrErrorByID(int code) const {
    return lookup(errorTexts, code);
}

std::string LanguageManager::getStrGuideById(int id) const {
    return lookup(guideTexts, id);
}

void LanguageManager::LoadFontResForJosn(const char* baseName, TextTable& table, int number) {
    table.clear();
    if (baseName == nullptr) return;
    std::string file = baseName;
    file += languageType == kChinese ? "_CN" : "_EN";
    if (number != -1) file += std::to_string(number);
    file += ".json";
    Json::Value root = gLoadJsonFile(file.c_str(), "tables/");
    if (root.isNull()) return;  // the loader has said why
    if (!root.isArray()) {
        gLogAlwaysf("FAILED to load texts tables/{}: not an array", file);
        return;
    }
    for (const Json::Value& entry : root)
        table.try_emplace(JsonAccess::getInt(entry, "ID"), JsonAccess::getString(entry, "Value"));
}

std::string LanguageManager::lookup(const TextTable& table, int id) {
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}
