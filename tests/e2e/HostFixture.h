#pragma once
// The headless client run by the host against the development server on loopback, with the
// development settings pointed at it and a fresh writable folder per test.

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DevServer.h"
#include "HostRun.h"
#include "Net/ZQSocketManager.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/SceneRegistry.h"
#include "engine/FileUtils.h"
#include "platform/HostConfig.h"

namespace e2e {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& fragment) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

// The first of the fragments that the lines do not hold in this order; "" when all are there.
inline std::string firstMissingInOrder(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& fragments) {
    size_t at = 0;
    for (const std::string& fragment : fragments) {
        while (at < lines.size() && lines[at].find(fragment) == std::string::npos) ++at;
        if (at == lines.size()) return fragment;
    }
    return "";
}

class HostRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        SceneRegistry::clearScenes();
        dir = fs::temp_directory_path() / ("host-run-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        ASSERT_TRUE(server.ok()) << server.error();

        Json::Value config;
        std::ifstream in(std::string(GAME_SOURCE_DIR) + "/tools/devserver/dev-host.json");
        Json::CharReaderBuilder reader;
        std::string errors;
        ASSERT_TRUE(Json::parseFromStream(reader, in, &config, &errors)) << errors;
        config["loginServer"]["port"] = server.loginPort();
        // Nothing answers there: the version check takes the no-update road.
        config["updateServer"]["port"] = 1;
        std::ofstream(dir / "host.json") << Json::writeString(Json::StreamWriterBuilder(), config);

        options.configPath = (dir / "host.json").string();
        options.writablePath = (dir / "writable").string();
        options.resourceRoot = GAME_PACKAGED_DIR;
        options.seconds = 10;
    }
    void TearDown() override {
        Singleton<ZQSocketManager>::release();
        ResetRegistry::resetAll();
        SceneRegistry::clearScenes();
        platform::HostConfig::clearCurrent();
        engine::FileUtils::destroyInstance();
        fs::remove_all(dir);
    }
    host::HostResult run() {
        std::ostringstream out;
        host::HostResult r = host::runHost(options, out);
        printed = out.str();
        return r;
    }

    // The login roads here are the ones past the tutorial: its new players start at step 2, after
    // the story, the camp and the scripted first battle.
    DevServer server{DevServer::Options{"", {"--new-account-guide-step", "2"}}};
    fs::path dir;
    host::HostOptions options;
    std::string printed;
};

}  // namespace e2e
