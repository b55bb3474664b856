#pragma once
// A temporary folder used as the writable path and as a search path, and the development host
// configuration made current, for the life of the object.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/UserDefault.h"
#include "platform/HostConfig.h"

namespace utilstest {

inline void useDevHostConfig() {
    auto r = platform::HostConfig::load(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
    ASSERT_TRUE(r.ok()) << r.error;
    platform::HostConfig::setCurrent(r.config);
}

class Sandbox {
  public:
    Sandbox() {
        std::string pattern = (std::filesystem::temp_directory_path() / "utils-test-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        root_ = made ? std::string(made) + "/" : std::string();
        auto* files = engine::FileUtils::getInstance();
        savedPaths_ = files->getSearchPaths();
        savedWritable_ = files->getWritablePath();
        files->setWritablePath(root_ + "writable/");
        files->setSearchPaths({root_ + "data/"});
        engine::UserDefault::destroyInstance();
    }
    ~Sandbox() {
        engine::UserDefault::destroyInstance();
        auto* files = engine::FileUtils::getInstance();
        files->setSearchPaths(savedPaths_);
        files->setWritablePath(savedWritable_);
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    std::string writable() const { return root_ + "writable/"; }

    // Writes a file under the search path ("tables/x.json") and returns its full path.
    std::string writeData(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path p = root_ + "data/" + relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        engine::FileUtils::getInstance()->purgeCachedEntries();
        return p.string();
    }

  private:
    std::string root_;
    std::vector<std::string> savedPaths_;
    std::string savedWritable_;
};

}  // namespace utilstest
