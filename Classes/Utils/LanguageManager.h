#pragma once
// User-visible texts by numeric id: interface texts, error texts of server result codes and the
// tutorial's guide words, each from its own scrambled language file under "tables/"
// (base name + "_CN" for Chinese or "_EN" for any other language + ".json").

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "Utils/Singleton.h"

// One value for a placeholder of a data text: a whole number, a real or a text.
struct TextArg {
    enum class Kind { Integer, Real, Text };
    TextArg(int v) : kind(Kind::Integer), integer(v) {}
    TextArg(unsigned v) : kind(Kind::Integer), integer(v) {}
    TextArg(long v) : kind(Kind::Integer), integer(v) {}
    TextArg(long long v) : kind(Kind::Integer), integer(v) {}
    TextArg(unsigned long v) : kind(Kind::Integer), integer(static_cast<long long>(v)) {}
    TextArg(unsigned long long v) : kind(Kind::Integer), integer(static_cast<long long>(v)) {}
    TextArg(float v) : kind(Kind::Real), real(v) {}
    TextArg(double v) : kind(Kind::Real), real(v) {}
    TextArg(const char* v) : kind(Kind::Text), text(v ? v : "") {}
    TextArg(std::string v) : kind(Kind::Text), text(std::move(v)) {}
    TextArg(std::string_view v) : kind(Kind::Text), text(v) {}

    Kind kind;
    long long integer = 0;
    double real = 0;
    std::string text;
};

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

    // Fills the printf-style placeholders of a data text (%d, %s, %%, with flags, width,
    // precision and length as in "%02d", "%.1f", "%lld") from `args`, in order, through a checked
    // formatter: a value of another kind than its placeholder is written as its own value, a
    // placeholder with no value left and anything that is not a placeholder stay as written.
    static std::string formatText(std::string_view pattern, std::initializer_list<TextArg> args);
    // formatText of the interface text `id`.
    std::string getStrByIDFormatted(int id, std::initializer_list<TextArg> args) const {
        return formatText(getStrByID(id), args);
    }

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
