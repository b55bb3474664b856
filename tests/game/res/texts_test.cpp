// Every text id the code shows exists in both language files: the ids written in the code (the
// arguments of the text lookups and the named text-id constants), and those the screens reach
// through their own tables.

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::set<int> textIds(const std::string& language) {
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Resources/1024_768/tables/LanguagesFont_" + language +
                     ".json");
    Json::Value rows;
    std::string errors;
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &rows, &errors)) << language << errors;
    std::set<int> ids;
    for (const Json::Value& row : rows)
        if (row.isObject() && row["ID"].isInt() && row["Value"].isString() &&
            !row["Value"].asString().empty())
            ids.insert(row["ID"].asInt());
    return ids;
}

// Where an id is used: "file: line".
using Uses = std::map<int, std::vector<std::string>>;

// A named constant used as the first of a run of ids (name + offset) counts when its first or
// second id exists.
struct Base {
    int id;
    std::string where;
};

void collect(Uses& ids, std::vector<Base>& bases) {
    // text(525), textColon(1147), getStrByID(26), showNotice(750), ...
    const std::regex lookup(R"(\b(?:getStrByID|text|textColon|showNotice)\(\s*(\d+)\s*\))");
    // constexpr int kQuitText = 462; useText = 1208; kReLoginTextId = 944;
    const std::regex named(R"(\b(\w*Text(?:Id)?)\s*=\s*(\d+)\s*;)");
    for (const auto& entry : fs::recursive_directory_iterator(std::string(GAME_SOURCE_DIR) + "/Classes")) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        std::ifstream in(entry.path());
        std::stringstream all;
        all << in.rdbuf();
        const std::string source = all.str();
        const std::string file = fs::relative(entry.path(), GAME_SOURCE_DIR).string();
        std::istringstream lines(source);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (line.find("ext") == std::string::npos && line.find("getStrByID") == std::string::npos)
                continue;
            const std::string where = file + ":" + std::to_string(number);
            for (std::sregex_iterator m(line.begin(), line.end(), lookup), end; m != end; ++m)
                ids[std::stoi((*m)[1])].push_back(where);
            for (std::sregex_iterator m(line.begin(), line.end(), named), end; m != end; ++m) {
                const std::string name = (*m)[1];
                const int id = std::stoi((*m)[2]);
                if (std::regex_search(source, std::regex("\\b" + name + "\\s*\\+")))
                    bases.push_back({id, where});
                else
                    ids[id].push_back(where);
            }
        }
    }
}

TEST(LanguageFiles, HoldEveryTextTheScreensShow) {
    Uses ids;
    std::vector<Base> bases;
    collect(ids, bases);
    ASSERT_GT(ids.size(), 50u) << "the walk found the code's text ids";

    // Reached through the screens' own tables.
    const std::map<std::string, std::vector<int>> tables = {
        {"home map name plates", {0, 1, 2, 3, 4, 5, 6, 7, 10, 12, 1138}},
        {"storage rows", {15, 16, 17, 1147}},
        {"main camp rows", {618, 619, 620, 622}},
        {"legion camp donation rows", {950, 951, 952}},
        {"server status", {1124, 1125, 1126, 1127}},
    };
    for (const auto& [what, list] : tables)
        for (int id : list) ids[id].push_back(what);

    for (const char* language : {"CN", "EN"}) {
        SCOPED_TRACE(language);
        const std::set<int> texts = textIds(language);
        ASSERT_FALSE(texts.empty());
        for (const auto& [id, uses] : ids)
            EXPECT_TRUE(texts.count(id)) << "text " << id << " is missing; used at " << uses.front();
        for (const Base& base : bases)
            EXPECT_TRUE(texts.count(base.id) || texts.count(base.id + 1))
                << "no text at " << base.id << " or " << base.id + 1 << "; used at " << base.where;
    }
}

}  // namespace
