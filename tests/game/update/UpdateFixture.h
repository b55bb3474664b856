#pragma once
// Shared set-up of the resource-update tests: the start-up fixture (booted application, entry
// server, host settings) with the development update endpoint (tools/devserver/update_http.py)
// serving a folder of packages built and signed by tools/devserver/make_package.py, and a
// stand-in login scene that runs the update layer the way the login scene must.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../startup/StartupFixture.h"
#include "DevServer.h"
#include "Utils/SettingsKeys.h"
#include "Views/LoginScene/UpdateLayer.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"

namespace update_test {

namespace fs = std::filesystem;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& data) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

// Starts a program with stdout and stderr into `logPath`; it goes with the test process. The
// child's id, -1 when it could not be started.
inline pid_t spawn(std::vector<std::string> args, const std::string& logPath) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // Only async-signal-safe calls until exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int fd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

// Runs a program to its end; its exit status, -1 when it could not be started.
inline int runProgram(std::vector<std::string> args, const std::string& logPath) {
    const pid_t pid = spawn(std::move(args), logPath);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The development update endpoint on a free loopback port, serving `root`.
class UpdateEndpoint {
  public:
    explicit UpdateEndpoint(const std::string& root) : root_(root) {
        const std::string ready = root + "/ready.json";
        requestLog_ = root + "/requests.log";
        std::vector<std::string> args = {
            "python3",       std::string(GAME_SOURCE_DIR) + "/tools/devserver/update_http.py",
            "--port",        "0",
            "--root",        root,
            "--ready-file",  ready,
            "--request-log", requestLog_};
        pid_ = spawn(std::move(args), root + "/endpoint.log");
        waitUntil([&] { return fs::exists(ready); }, 20000);
        const std::string text = readFile(ready);
        const size_t colon = text.find(':');
        if (colon != std::string::npos) port_ = std::atoi(text.c_str() + colon + 1);
    }
    ~UpdateEndpoint() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    UpdateEndpoint(const UpdateEndpoint&) = delete;
    UpdateEndpoint& operator=(const UpdateEndpoint&) = delete;

    int port() const { return port_; }
    // Paths asked for so far, in order.
    std::vector<std::string> requests() const {
        std::vector<std::string> lines;
        std::istringstream in(readFile(requestLog_));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Only the package and signature requests.
    std::vector<std::string> packageRequests() const {
        std::vector<std::string> out;
        for (const auto& r : requests())
            if (r.find("/data") != std::string::npos) out.push_back(r.substr(r.rfind('/') + 1));
        return out;
    }
    void setVersion(int version) const { writeFile(root_ + "/version.txt", std::to_string(version) + "\n"); }

  private:
    std::string root_;
    std::string requestLog_;
    pid_t pid_ = -1;
    int port_ = 0;
};

// What the login scene does with the update: observe, create the layer, add it at z 0; on the
// notice stop observing and hide the layer.
class LoginWithUpdate : public Scene {
  public:
    static LoginWithUpdate* create(bool reload, bool needUpdate) {
        auto* s = new LoginWithUpdate();
        s->needUpdate = needUpdate;
        s->loginReloadMode = reload;
        if (!s->init(std::string(kSceneLogin))) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void onEnter() override {
        Scene::onEnter();
        if (loginReloadMode || !needUpdate) return;
        engine::NotificationCenter::getInstance()->addObserver(
            this, engine::callfuncO_fn(&LoginWithUpdate::onUpdateFinish), kUpdateFinishNotice);
        updateLayer = UpdateLayer::create();
        addLayer(updateLayer, 0);
    }
    void onUpdateFinish(engine::Ref*) {
        ++finishCount;
        engine::NotificationCenter::getInstance()->removeObserver(this, kUpdateFinishNotice);
        if (updateLayer) updateLayer->setVisible(false);
    }

    bool needUpdate = false;
    UpdateLayer* updateLayer = nullptr;
    int finishCount = 0;
};

class UpdateTest : public startup_test::StartupTest {
  protected:
    void SetUp() override {
        StartupTest::SetUp();
        char templ[] = "/tmp/update-test-XXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        dir = templ;
        root = dir + "/served";
        writable = dir + "/writable/";
        fs::create_directories(root);
        fs::create_directories(writable);
        endpoint = std::make_unique<UpdateEndpoint>(root);
        ASSERT_GT(endpoint->port(), 0) << readFile(root + "/endpoint.log");
        config.updateServer = {"127.0.0.1", endpoint->port(), "/update"};
        useConfig();
        newDriver();
    }
    void TearDown() override {
        StartupTest::TearDown();
        endpoint.reset();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    // A fresh engine on the same writable folder (the settings and downloads survive).
    void newDriver() {
        driver.reset();
        engine::testing::Driver::Options options;
        options.writablePath = writable;
        driver = std::make_unique<engine::testing::Driver>(options);
        engine::Director::getInstance()->setOpenGLView(nullptr);
        engine::FileUtils::getInstance()->setResourceRoot(GAME_PACKAGED_DIR);
        registerLoginStandIn();
    }
    void registerLoginStandIn() override {
        SceneRegistry::registerLoginScene([this](bool reload, bool needUpdate) -> Scene* {
            ++loginCreated;
            return LoginWithUpdate::create(reload, needUpdate);
        });
    }
    // The process ends and starts again on the same device.
    void restart() {
        Singleton<ZQSocketManager>::release();
        GameApplication::destroy();
        driver.reset();
        ResetRegistry::resetAll();
        useConfig();
        newDriver();
    }

    // Builds data<version>.zip and its signature from files (name -> content).
    void buildPackage(int version, const std::map<std::string, std::string>& files) {
        const std::string src = dir + "/src" + std::to_string(version);
        for (const auto& [name, content] : files) writeFile(src + "/" + name, content);
        ASSERT_EQ(runProgram({"python3", std::string(GAME_SOURCE_DIR) + "/tools/devserver/make_package.py",
                              "build", src, root, "--version", std::to_string(version)},
                             dir + "/make_package.log"),
                  0)
            << readFile(dir + "/make_package.log");
    }
    // Signs whatever lies at the package's place, with the development key or another one.
    void signPackage(int version, const std::string& keyFile = "") {
        std::vector<std::string> args = {"python3",
                                         std::string(GAME_SOURCE_DIR) + "/tools/devserver/make_package.py",
                                         "sign", packagePath(version)};
        if (!keyFile.empty()) {
            args.push_back("--key");
            args.push_back(keyFile);
        }
        ASSERT_EQ(runProgram(args, dir + "/make_package.log"), 0) << readFile(dir + "/make_package.log");
    }
    std::string packagePath(int version) const { return root + "/data" + std::to_string(version) + ".zip"; }

    static void storeVersion(int version) {
        engine::UserDefault::getInstance()->setStringForKey(SettingsKeys::kCurrentVersionCode,
                                                            std::to_string(version));
        engine::UserDefault::getInstance()->flush();
    }
    static std::string storedVersion() {
        return engine::UserDefault::getInstance()->getStringForKey(SettingsKeys::kCurrentVersionCode, "");
    }

    // Runs the login stand-in directly, as the login scene runs after a splash that found an
    // update due.
    LoginWithUpdate* runLogin() {
        engine::FileUtils::getInstance()->setSearchPaths(GameApplication::searchPaths(writable));
        auto* scene = LoginWithUpdate::create(false, true);
        driver->run(scene);
        return scene;
    }
    LoginWithUpdate* login() const { return dynamic_cast<LoginWithUpdate*>(driver->runningScene()); }

    // Frames until pred holds (bounded in wall time: downloads run on their own thread).
    bool stepUntil(const std::function<bool()>& pred, int timeoutMs = 20000) {
        return waitUntil(pred, timeoutMs, [this] { driver->step(); });
    }

    std::string downloads() const { return writable + "downloads/"; }
    std::vector<std::string> downloadedFiles() const {
        std::vector<std::string> out;
        if (!fs::exists(downloads())) return out;
        for (const auto& e : fs::recursive_directory_iterator(downloads()))
            if (!e.is_directory()) out.push_back(fs::relative(e.path(), downloads()).string());
        return out;
    }

    std::string dir;
    std::string root;
    std::string writable;
    std::unique_ptr<UpdateEndpoint> endpoint;
};

}  // namespace update_test
