#pragma once
// Home scene tests: the home-city fixture's data and server, with the real home scene (map layer
// included) built from a cached building list, and the HUD and campaign seams recorded.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../home/HomeCityFixture.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Net/NetEngine.h"
#include "Views/HomeScene/HomeMapLayer.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeSceneSeams.h"

namespace homescene {

using homecity::json;

class HomeSceneTest : public homecity::HomeCityTest {
  protected:
    void SetUp() override {
        HomeCityTest::SetUp();
        for (const char* name : {kHomePayStoreDialog, kActivityDialog})
            Scene::registerDialog(name, [name]() -> Dialog* { return homecity::NamedDialog::create(name); });
        HomeSceneSeams::Hud hud;
        hud.reSetNoticeLabel = [this](const std::string& text, float seconds) {
            calls.push_back("notice " + std::to_string(text.size()) + " " + std::to_string(seconds));
        };
        hud.updateTaskProcess = [this] { calls.push_back("progress"); };
        hud.setGetAwardTip = [this](bool on) { calls.push_back(on ? "tip on" : "tip off"); };
        hud.updateContentFontColor = [this](bool) { calls.push_back("colour"); };
        hud.hideTaskButton = [this] { calls.push_back("hide task"); };
        hud.resendWorldBossList = [] {
            ZQSocketManager::getInstance()->AddCmd(CMD_WORLD_BOSS_LIST);
            ZQSocketManager::getInstance()->SendCommand(nullptr, nullptr, false);
        };
        HomeSceneSeams::setHud(hud);
        HomeSceneSeams::Pve pve;
        pve.showLayer = [this] { calls.push_back("campaign map"); };
        HomeSceneSeams::setPve(pve);
        HomeSceneSeams::Dialogs dialogs;
        dialogs.initPayStoreUi = [this](Dialog*) { calls.push_back("pay store ui"); };
        HomeSceneSeams::setDialogs(dialogs);
    }
    void TearDown() override {
        Scene::unregisterDialog(kHomePayStoreDialog);
        Scene::unregisterDialog(kActivityDialog);
        home = nullptr;
        HomeCityTest::TearDown();
    }

    // The login's cached building list, then the home scene built and entered.
    void enter(std::vector<Json::Value> items, const std::function<void()>& beforeEntry = nullptr) {
        Json::Value reply(Json::objectValue);
        reply["result"] = 0;
        reply["buildings"] = Json::Value(Json::arrayValue);
        for (auto& i : items) reply["buildings"].append(i);
        UserManager::getInstance()->insertCmdData(CMD_ASK_BUILDING_LIST, reply);
        home = HomeScene::create();
        ASSERT_NE(home, nullptr);
        ASSERT_NE(HomeScene::_pHomeMapLayer, nullptr);
        if (beforeEntry) beforeEntry();
        driver->run(home);
        scene = nullptr;
    }
    std::vector<Json::Value> received(int cmd) const { return server->received(cmd); }
    // Steps frames until the server has count requests of cmd.
    bool waitFor(int cmd, std::size_t count) { return server->waitReceived(cmd, count); }
    // Steps frames until cond holds (bounded by wall time). The frames run on the fake clock far
    // faster than the server answers or pushes: they are polled like every wait on the server,
    // and after a frame that left replies owed the clock waits for the next of them (bounded, for
    // a reply the server holds on purpose), so the server's speed never reads as silence and a
    // fast build plays the same road as a slow one.
    bool stepUntil(const std::function<bool()>& cond) {
        return waitUntil(cond, 10000, [this] {
            driver->step();
            awaitNextReply();
        });
    }
    static void awaitNextReply() {
        ZQSocket* socket = ZQSocketManager::exists() ? ZQSocketManager::getInstance()->getSocket() : nullptr;
        if (!socket || !socket->IsConnected()) return;
        const std::size_t owed = socket->getSentTexts().size();
        if (owed == 0) return;
        waitUntil(
            [&] {
                ZQSocket* now =
                    ZQSocketManager::exists() ? ZQSocketManager::getInstance()->getSocket() : nullptr;
                return now != socket || now->getFilledCount() > 0 || now->getSentTexts().size() < owed;
            },
            200);
    }
    // Steps frames until the client owes the server nothing and takes touches again, as a player
    // waits out the loading circle before the next tap.
    bool settle() {
        return stepUntil([] {
            ZQSocket* socket =
                ZQSocketManager::exists() ? ZQSocketManager::getInstance()->getSocket() : nullptr;
            return (!socket || socket->getOutstandingCount() == 0) && NetEngine::isTouchDispatchOn();
        });
    }
    std::string curDialog() const {
        Dialog* d = home ? home->getCurDialog() : nullptr;
        return d ? d->getName() : "";
    }
    void reply(int cmd, Json::Value value,
               void (HomeScene::*handler)(int, const Json::Value&) = &HomeScene::responseEvent) {
        value["result"] = 0;
        (home->*handler)(cmd, value);
    }

    HomeScene* home = nullptr;
    std::vector<std::string> calls;
};

}  // namespace homescene
