#pragma once
// A temporary folder laid out like the search paths, holding scrambled copies of plain table
// files, and the file lookup pointed at it for the life of the object.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "Utils/GlobalHelpers.h"
#include "engine/FileUtils.h"
#include "platform/HostConfig.h"

namespace tabletest {

inline std::string fixturePath(const std::string& rel) {
    return std::string(GAME_FIXTURES_DIR) + "/tables/" + rel;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The development scramble key, as the host would set it at launch.
inline void ensureScrambleKey() {
    if (platform::HostConfig::hasCurrent() && !platform::HostConfig::current().scrambleKey.empty()) return;
    auto result = platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
    ASSERT_TRUE(result.ok()) << result.error;
    platform::HostConfig::setCurrent(result.config);
}

class TableFiles {
  public:
    TableFiles() {
        ensureScrambleKey();
        std::string pattern = (std::filesystem::temp_directory_path() / "tables_test_XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        const char* made = mkdtemp(buf.data());
        EXPECT_NE(made, nullptr);
        root_ = made ? made : "";
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        savedRoot_ = files->getResourceRoot();
    }
    ~TableFiles() {
        auto* files = engine::FileUtils::getInstance();
        files->setResourceRoot(savedRoot_);
        files->setSearchPaths(savedPaths_);
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    TableFiles(const TableFiles&) = delete;
    TableFiles& operator=(const TableFiles&) = delete;

    // Absolute folder "<root>/<sub>/".
    std::string dir(const std::string& sub) const { return root_ + "/" + sub + "/"; }

    // Writes `bytes` unchanged to <root>/<rel>.
    void writeRaw(const std::string& rel, const std::string& bytes) const {
        std::filesystem::path path = std::filesystem::path(root_) / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Writes the scrambled form of `plain` to <root>/<rel>.
    void writeScrambled(const std::string& rel, std::string plain) const {
        pXorCoding(plain);
        writeRaw(rel, plain);
    }
    // Scrambles every plain fixture file of tests/fixtures/tables/<fixtureDir> into
    // <root>/<sub>/tables/.
    void installFixtures(const std::string& fixtureDir, const std::string& sub) const {
        for (const auto& entry : std::filesystem::directory_iterator(fixturePath(fixtureDir)))
            writeScrambled(sub + "/tables/" + entry.path().filename().string(),
                           readFile(entry.path().string()));
    }

    // Search paths: the given sub-folders of the temporary folder, in this order.
    void useSearchPaths(std::initializer_list<std::string> subs) const {
        std::vector<std::string> paths;
        for (const auto& sub : subs) paths.push_back(dir(sub));
        engine::FileUtils::getInstance()->setSearchPaths(paths);
    }

  private:
    std::string root_;
    std::vector<std::string> savedPaths_;
    std::string savedRoot_;
};

}  // namespace tabletest
