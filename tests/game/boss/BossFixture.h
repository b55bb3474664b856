#pragma once
// The world-boss screens over the development server: a stand-in home scene that hosts the real
// HUD and counts the boss timers down each frame as the home scene does, the shared box, the
// player logged in, and the HUD's world-boss button pressed as a player does. A list the world
// cannot give (boss counts, timers near a start or an end) is the server's answer, set through
// its reply modes.

#include <ctime>
#include <string>
#include <vector>

#include "../hud/HudFixture.h"
#include "Logic/Home/Managers/WorldBossManager.h"
#include "Net/NetEngine.h"
#include "Net/ZQSocket.h"
#include "Tables/TableRegistry.h"
#include "ViewFixtures.h"
#include "Views/Dialogs/HomeBattleConfigDialog.h"
#include "Views/Dialogs/WorldBossDialog.h"
#include "Views/Dialogs/WorldBossNameDialog.h"
#include "Views/Dialogs/WorldBossRankDialog.h"
#include "Views/Supports/Button.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/ScrollView.h"
#include "engine/LabelTTF.h"
#include "engine/Sprite.h"

namespace boss {

constexpr long long kHour = 3600000;
constexpr long long kDay = 24 * kHour;
// A day of the server clock; the first boss runs from 12:00 to 13:00 of every day.
constexpr long long kServerDay = 100 * kDay;

class BossScene : public hud::HudScene {
  public:
    static BossScene* create() {
        auto* s = new BossScene();
        if (!s->init("HomeScene")) {
            delete s;
            return nullptr;
        }
        s->autorelease();
        return s;
    }
    void update(float dt) override {
        hud::HudScene::update(dt);
        WorldBossManager::getInstance()->update(dt);
    }
};

class BossScreensTest : public hud::HudTest {
  protected:
    void SetUp() override {
        HudTest::SetUp();
        engine::FileUtils::getInstance()->setSearchPaths(
            {"1024_768/", "1024_768/fonts/", "1024_768/pics/pvr_android/", ""});
        ASSERT_TRUE(TableRegistry::loadAll());
        Scene::unregisterDialog(kWorldBossDialog);
        registerWorldBossDialogs();
        Scene::registerDialog(kHomeBattleConfigDialogName,
                              []() -> Dialog* { return HomeBattleConfigDialog::create(); });
        connect();
        ASSERT_TRUE(server->call("clock", {{"set", Json::Int64(kServerDay + 12 * kHour + 10 * 60000)}})["ok"]
                        .asBool());
        UserManager::getInstance()->setUid(
            server->call("world_player", {{"name", "mayor"}})["uid"].asInt64());
        scene = BossScene::create();
        ASSERT_NE(scene, nullptr);
        driver->run(scene);
        hud = HomeUILayer::create();
        ASSERT_NE(hud, nullptr);
        scene->addLayer(hud, 0);
        CommonDialog* box = CommonDialog::create();
        InfoBoxManager::pCommonDialog = box;
        scene->addChild(box, kCommonDialogZOrder);
        driver->step();
    }
    void TearDown() override {
        Scene::unregisterDialog(kWorldBossNameDialogName);
        Scene::unregisterDialog(kWorldBossRankDialogName);
        Scene::unregisterDialog(kHomeBattleConfigDialogName);
        HudTest::TearDown();
        TableRegistry::releaseAll();
        Singleton<WorldBossManager>::release();
    }

    // Frames stepped while the server answers; each frame waits (in wall time) for an owed reply,
    // so the game clock does not run ahead of the server.
    bool stepUntil(const std::function<bool()>& cond) {
        return waitUntil(cond, 10000, [this] {
            driver->step();
            awaitNextReply();
        });
    }
    static void awaitNextReply() {
        ZQSocket* socket = ZQSocketManager::getInstance()->getSocket();
        if (!socket || !socket->IsConnected()) return;
        const std::size_t owed = socket->getSentTexts().size();
        if (owed == 0) return;
        waitUntil([&] { return socket->getFilledCount() > 0 || socket->getSentTexts().size() < owed; }, 200);
    }
    // Frames stepped until the server has received n requests cmd; each frame waits (bounded, in
    // wall time) for it first, so a request asked on a frame goes out before the clock moves on.
    bool serverGets(int cmd, std::size_t n) {
        auto got = [&] { return sent(cmd) >= n; };
        return waitUntil(got, 10000, [&] {
            driver->step();
            waitUntil(got, 100);
        });
    }
    // Everything asked is answered and touches are back.
    void settle() {
        ASSERT_TRUE(stepUntil([] {
            ZQSocket* socket = ZQSocketManager::getInstance()->getSocket();
            return (!socket || socket->getOutstandingCount() == 0) && NetEngine::isTouchDispatchOn();
        }));
    }
    // The game clock moved on frame by frame, each frame waiting (bounded, in wall time) for a
    // reply it owes, so the keep-alive's pings are answered as they would be at a player's pace.
    void pass(double seconds) {
        const int frames = static_cast<int>(seconds / engine::testing::Driver::kFrame + 0.5);
        for (int i = 0; i < frames; ++i) {
            driver->step();
            awaitNextReply();
        }
        settle();
    }

    // The server answers cmd with this message from now on.
    void answer(int cmd, Json::Value message) {
        message["cmd"] = cmd;
        if (!message.isMember("result")) message["result"] = 0;
        Json::Value args(Json::objectValue);
        args["cmd"] = cmd;
        args["mode"] = "message";
        args["message"] = message;
        ASSERT_TRUE(server->call("reply_mode", args)["ok"].asBool());
    }
    void answerNormally(int cmd) { server->call("reply_mode", {{"cmd", cmd}, {"mode", "normal"}}); }
    // A boss-list answer of these bosses, taken at server time `now`.
    void answerList(long long now, const Json::Value& bosses) {
        Json::Value list(Json::objectValue);
        list["curTime"] = Json::Int64(now);
        list["bossList"] = bosses;
        answer(2050, list);
    }
    static Json::Value bossEntry(long long id, long long start, long long end) {
        Json::Value b(Json::objectValue);
        b["id"] = Json::Int64(id);
        b["name"] = "Boss " + std::to_string(id);
        b["level"] = 1;
        b["start"] = Json::Int64(start);
        b["end"] = Json::Int64(end);
        b["hurtRate"] = 0.0;
        b["heartenCost"] = 10;
        b["hurtAdd"] = 0.1;
        b["rewards"] = Json::Value(Json::arrayValue);
        return b;
    }
    static Json::Value rankEntry(int index, long long pid, int hurt, int side = 0) {
        Json::Value e(Json::objectValue);
        e["index"] = index;
        e["pid"] = Json::Int64(pid);
        e["nickyName"] = "p" + std::to_string(pid);
        e["hurt"] = hurt;
        e["side"] = side;
        e["rewards"] = Json::Value(Json::arrayValue);
        return e;
    }
    static Json::Value award(int type, int typeId, int count) {
        Json::Value a(Json::objectValue);
        a["type"] = type;
        a["typeId"] = typeId;
        a["count"] = count;
        return a;
    }
    long long uid() const { return UserManager::getInstance()->getUid(); }

    // The HUD's world-boss button: the list and each boss's state and awards, then the list dialog.
    WorldBossDialog* openList() {
        settle();
        hud->onButtonWorldBoss(nullptr);
        settle();
        driver->step(30);
        return current<WorldBossDialog>();
    }
    void tap(engine::Node* n) {
        ASSERT_NE(n, nullptr);
        driver->tap(test_support::centreOf(n));
        driver->step();
    }
    // Taps, waits for the answers and lets the next dialog pop in.
    void tapAndSettle(engine::Node* n) {
        tap(n);
        settle();
        driver->step(30);
    }
    template <class T>
    T* current() const {
        return dynamic_cast<T*>(scene->getCurDialog());
    }
    BossUiInfo* card(int k) {
        auto* list = current<WorldBossDialog>();
        return list && k < static_cast<int>(list->getBossUiInfos().size()) ? list->getBossUiInfos()[k]
                                                                           : nullptr;
    }
    // Opens the list and enters boss k.
    WorldBossNameDialog* enterBoss(int k) {
        if (!openList() || !card(k)) return nullptr;
        tapAndSettle(card(k)->enterButton);
        return current<WorldBossNameDialog>();
    }
    CommonDialog* box() const { return InfoBoxManager::pCommonDialog; }
    void pressBox(bool ok) {
        ASSERT_TRUE(box()->isVisible());
        driver->step(30);
        tap(ok ? static_cast<engine::Node*>(box()->getOkButton()) : box()->getCancelButton());
        settle();
        driver->step(30);
    }
    static std::string txt(int id) { return LanguageManager::getInstance()->getStrByID(id); }
    static std::string errorText(int code) { return LanguageManager::getInstance()->getStrErrorByID(code); }
    // Labels named `name` under root, their texts in tree order.
    std::vector<std::string> texts(const std::string& name, engine::Node* root) const {
        std::vector<std::string> out;
        for (engine::Node* n : driver->findAll([&](engine::Node* x) { return x->getName() == name; }, root))
            if (auto* l = dynamic_cast<engine::LabelTTF*>(n)) out.push_back(l->getString());
        return out;
    }
    std::size_t count(const std::string& name, engine::Node* root) const {
        return driver->findAll([&](engine::Node* x) { return x->getName() == name; }, root).size();
    }
    static std::string caption(Button* b) { return b && b->getLabel() ? b->getLabel()->getString() : ""; }
    // Server time in ms of a local clock time today.
    static long long localToday(int hour, int minute) {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = 0;
        t.tm_isdst = -1;
        return static_cast<long long>(std::mktime(&t)) * 1000;
    }
};

}  // namespace boss
