#include "Utils/LanguageManager.h"

#include <fmt/format.h>
#include <json/value.h>

#include <cmath>
#include <cstring>

#include "Utils/GlobalHelpers.h"
#include "Utils/JsonAccess.h"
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
    int skipped = 0;
    for (const Json::Value& entry : root) {
        // An element without a numeric id would otherwise claim id 0 before the real one.
        if (!JsonAccess::member(entry, "ID").isNumeric()) {
            ++skipped;
            continue;
        }
        table.try_emplace(JsonAccess::getInt(entry, "ID"), JsonAccess::getString(entry, "Value"));
    }
    if (skipped)
        gLogAlwaysf("texts tables/{}: {} element(s) without a numeric \"ID\" skipped", file, skipped);
}

std::string LanguageManager::lookup(const TextTable& table, int id) {
    auto it = table.find(id);
    return it == table.end() ? std::string() : it->second;
}

namespace {

// strchr would also match the terminator: a zero byte in a text is never a conversion letter.
bool oneOf(const char* set, char ch) {
    return ch != '\0' && std::strchr(set, ch) != nullptr;
}

// One parsed printf conversion: flags, width, precision and the conversion letter.
struct Conversion {
    bool left = false, plus = false, space = false, zero = false, alternate = false;
    int width = -1;
    int precision = -1;
    char type = 0;
    std::size_t length = 0;  // characters the conversion spans in the pattern
};

bool parseConversion(std::string_view text, Conversion& c) {
    std::size_t i = 1;  // past '%'
    for (; i < text.size() && oneOf("-+ 0#", text[i]); ++i) {
        switch (text[i]) {
            case '-':
                c.left = true;
                break;
            case '+':
                c.plus = true;
                break;
            case ' ':
                c.space = true;
                break;
            case '0':
                c.zero = true;
                break;
            default:
                c.alternate = true;
                break;
        }
    }
    // Widths and precisions of more than three digits are no placeholder a text would carry.
    bool sane = true;
    auto number = [&](int& out) {
        int value = 0;
        int digits = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            if (digits < 3) value = value * 10 + (text[i] - '0');
        if (digits > 3) sane = false;
        if (digits) out = value;
        return digits > 0;
    };
    number(c.width);
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!number(c.precision)) c.precision = 0;
    }
    while (i < text.size() && oneOf("hlLqjzt", text[i])) ++i;
    if (!sane || i >= text.size() || !oneOf("diuxXoeEfFgGsc", text[i])) return false;
    c.type = text[i];
    c.length = i + 1;
    return true;
}

// The fmt format string for one value: kind 'i' integer, 'r' real, 's' text.
std::string formatFor(const Conversion& c, char kind) {
    std::string s = "{:";
    // printf pads on the left unless told otherwise, texts included (fmt would pad texts on the right).
    if (c.left)
        s += '<';
    else if (kind == 's')
        s += '>';
    if (kind != 's') {
        if (c.plus)
            s += '+';
        else if (c.space)
            s += ' ';
        if (c.alternate && kind == 'i' && c.type != 'd' && c.type != 'i' && c.type != 'u') s += '#';
    }
    if (c.zero && !c.left && kind != 's') s += '0';
    if (c.width > 0) s += std::to_string(c.width);
    if (c.precision >= 0 && kind != 'i') s += "." + std::to_string(c.precision);
    if (kind == 'i' && oneOf("xXo", c.type)) s += c.type;
    if (kind == 'r' && oneOf("eEfFgG", c.type)) s += c.type;
    s += '}';
    return s;
}

std::string formatOne(const Conversion& c, const TextArg& arg) {
    const bool wantsInteger = oneOf("diuxXoc", c.type);
    const bool wantsReal = oneOf("eEfFgG", c.type);
    try {
        switch (arg.kind) {
            case TextArg::Kind::Integer:
                if (c.type == 'c') return std::string(1, static_cast<char>(arg.integer));
                if (wantsReal)
                    return fmt::format(fmt::runtime(formatFor(c, 'r')), static_cast<double>(arg.integer));
                return fmt::format(fmt::runtime(formatFor(c, 'i')), arg.integer);
            case TextArg::Kind::Real:
                // Truncated like a C cast, but only where the whole number exists.
                if (wantsInteger && c.type != 'c' && std::isfinite(arg.real) && std::fabs(arg.real) < 9.0e18)
                    return fmt::format(fmt::runtime(formatFor(c, 'i')), static_cast<long long>(arg.real));
                if (wantsReal) return fmt::format(fmt::runtime(formatFor(c, 'r')), arg.real);
                return fmt::format("{}", arg.real);
            case TextArg::Kind::Text:
                return fmt::format(fmt::runtime(formatFor(c, 's')), arg.text);
        }
    } catch (const fmt::format_error&) {
        // Cannot happen with the format strings built above; the plain value is still right.
    }
    switch (arg.kind) {
        case TextArg::Kind::Integer:
            return std::to_string(arg.integer);
        case TextArg::Kind::Real:
            return fmt::format("{}", arg.real);
        default:
            return arg.text;
    }
}

}  // namespace

std::string LanguageManager::formatText(std::string_view pattern, std::initializer_list<TextArg> args) {
    std::string out;
    out.reserve(pattern.size());
    const TextArg* next = args.begin();
    std::size_t i = 0;
    while (i < pattern.size()) {
        std::size_t at = pattern.find('%', i);
        if (at == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        out.append(pattern.substr(i, at - i));
        std::string_view rest = pattern.substr(at);
        if (rest.size() > 1 && rest[1] == '%') {
            out += '%';
            i = at + 2;
            continue;
        }
        Conversion c;
        if (!parseConversion(rest, c) || next == args.end()) {
            // Not a placeholder, or no value left for it: written as it stands.
            std::size_t span = c.length ? c.length : 1;
            out.append(rest.substr(0, span));
            i = at + span;
            continue;
        }
        out += formatOne(c, *next++);
        i = at + c.length;
    }
    return out;
}
