#pragma once
// User-visible texts by numeric id: interface texts, error texts of server result codes and the
// tutorial's guide words, each from its own scrambled language file under "tables/"
// (base name + "_CN" for Chinese or "_EN" for any other language + ".json").

#include <map>
#include <string>

#include "Utils/Singleton.h"

class LanguageManager : public Singleton<LanguageManager> {
  public:
    using TextTable = std::map<int, std::string>;

    static constexpr int kChinese = 1;

    LanguageManager() = default;
    virtual ~LanguageManager() = default;

    // Loads the three text tables of the language when it differs from the current one; the same
    // language again does nothing.
    void setLanguageType(int type);
    // -1 until the first setLanguageType; 1 Chinese, any other value English.
    int getLanguageType() const { return languageType; }

    // The text of the id, "" when there is none.
    std::string getStrByID(int id) const;
    std::string getStrErrorByID(int code) const;
    std::string getStrGuideById(int id) const;

    // Clears `table` and fills it from baseName + language suffix (+ number when not -1) +
    // ".json"; an id that occurs twice keeps its first text.
    void LoadFontResForJosn(const char* baseName, TextTable& table, int number = -1);

  private:
    static std::string lookup(const TextTable& table, int id);

    TextTable fontTexts;
    TextTable errorTexts;
    TextTable guideTexts;
    int languageType = -1;
};
