/*
 * Runs one screen of the game: its dialogs and layers, its connection checks and the change to the
 * next screen. Children are owned by the node tree, while name registries hold weak references
 * that are checked against that tree on use. Each frame, update runs network callbacks, then the
 * dialogs and layers, then the re-login and account-switch checks. A switch drops the children,
 * sets switching so that update stops early, and hands the director a scene that is newly built or
 * was kept ready.
 */
#include "Views/Supports/Scene.h"

#include "Net/NetEngine.h"
#include "Net/ZQSocket.h"
#include "Net/ZQSocketManager.h"
#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Utils/ResetRegistry.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/Layer.h"
#include "Views/Supports/ResAsyncManager.h"
#include "Views/Supports/SceneReactions.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/UnModalDialog.h"
#include "Views/Supports/VisibleRect.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Armature.h"
#include "engine/Director.h"
#include "engine/SimpleAudio.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace {
// A local static is built on first use, so dialog classes can register during static
// initialisation, whatever order the source files are initialised in.
std::map<std::string, Scene::DialogFactory>& dialogFactories() {
    static std::map<std::string, Scene::DialogFactory> table;
    return table;
}
std::map<std::string, Scene::UnModalDialogFactory>& unModalDialogFactories() {
    static std::map<std::string, Scene::UnModalDialogFactory> table;
    return table;
}

void resetConnectionCounters() {
    KeepAlive::resetCounters();
}

// Asks exists() first, because getInstance() would create a manager just to answer that there is
// no socket.
ZQSocket* currentSocket() {
    return ZQSocketManager::exists() ? ZQSocketManager::getInstance()->getSocket() : nullptr;
}

// The modal and non-modal registries work alike; `current`, where given, is the slot of the
// current modal dialog, which never keeps pointing at a node on its way out.
template <class T, class Factory>
T* makeByName(const std::map<std::string, Factory>& table, const std::string& name) {
    auto it = table.find(name);
    if (it == table.end() || !it->second) {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} has no dialog class!", name);
        return nullptr;
    }
    return it->second();
}

template <class T>
using Registry = std::map<std::string, WeakRef<T>>;

// Any depth below the scene counts, but the scene itself does not, since the walk starts at the
// node's parent.
bool inTreeOf(const Node* node, const Node* scene) {
    if (!node) return false;
    for (const Node* p = node->getParent(); p; p = p->getParent())
        if (p == scene) return true;
    return false;
}

// The node of an entry while it is still in the scene's tree.
template <class T>
T* liveIn(const WeakRef<T>& entry, const Node* scene) {
    T* node = entry.get();
    return inTreeOf(node, scene) ? node : nullptr;
}

// The entry under the name while its node is still in the scene; an entry whose node has left is
// dropped on the way.
template <class T>
T* findEntry(Registry<T>& registry, const std::string& name, const Node* scene) {
    auto it = registry.find(name);
    if (it == registry.end()) return nullptr;
    T* node = liveIn(it->second, scene);
    if (!node) registry.erase(it);
    return node;
}

template <class T>
std::map<std::string, T*> liveEntries(const Registry<T>& registry, const Node* scene) {
    std::map<std::string, T*> out;
    for (const auto& [name, entry] : registry)
        if (T* node = liveIn(entry, scene)) out.emplace(name, node);
    return out;
}

// Appends the nodes still in the scene, in name order, and drops the entries of the others.
template <class T>
void collectLive(Registry<T>& registry, const Node* scene, std::vector<RefPtr<Node>>& out) {
    // erase returns the next valid position, so the iterator is advanced by hand only when an
    // entry is kept.
    for (auto it = registry.begin(); it != registry.end();) {
        if (T* node = liveIn(it->second, scene)) {
            out.emplace_back(node);
            ++it;
        } else {
            it = registry.erase(it);
        }
    }
}

template <class T>
void putEntry(Node* parent, Registry<T>& registry, const std::string& key, T* node) {
    // Names are unique within a registry: another node under the same key is removed from the
    // scene, while adding the same node again leaves it in place.
    T* old = findEntry(registry, key, parent);
    if (old && old != node) parent->removeChild(old, true);
    registry[key] = node;
}

template <class T>
void eraseEntry(Node* parent, Registry<T>& registry, const std::string& nameArg) {
    // A copy: the name may belong to the node removed here.
    const std::string name = nameArg;
    T* node = findEntry(registry, name, parent);
    if (!node) {
        gLogf(eLogScene, "OK @ [Scene] --- {} is not exist in {}!", name, parent->getName());
        return;
    }
    // The entry goes before the node, so code that runs during the removal no longer finds the
    // dialog or layer by name.
    registry.erase(name);
    parent->removeChild(node, true);
    gLogf(eLogScene, "OK @ [Scene] --- {} is removed from {}!", name, parent->getName());
}

void stopAllSound(bool music) {
    SimpleAudio* audio = SimpleAudio::getInstance();
    if (music) audio->stopBackgroundMusic(true);
    audio->stopAllEffects();
}
}  // namespace

void Scene::registerDialog(const std::string& name, DialogFactory factory) {
    dialogFactories()[name] = std::move(factory);
}
void Scene::registerUnModalDialog(const std::string& name, UnModalDialogFactory factory) {
    unModalDialogFactories()[name] = std::move(factory);
}
void Scene::unregisterDialog(const std::string& name) {
    dialogFactories().erase(name);
}
void Scene::unregisterUnModalDialog(const std::string& name) {
    unModalDialogFactories().erase(name);
}

GAME_JOIN_RESET("Scene dialog classes", [] {
    dialogFactories().clear();
    unModalDialogFactories().clear();
});

Scene::Scene() {
    setName(kSceneNone);
}

Scene::~Scene() = default;

bool Scene::init(std::string sceneName) {
    if (!SceneNode::init()) return false;
    SceneReactions::installIfDefault();
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("newCommon.plist");

    // The login screen opens on its own background; every other screen fades in from black.
    const bool opaque = !(sceneName == kSceneLogin && !loginReloadMode);
    LayerColor* fade = LayerColor::create(Color4B(0, 0, 0, opaque ? 255 : 0));
    if (opaque) fade->runAction(FadeOut::create(kSceneFadeSeconds));
    // The layer stays a child after it has faded out, because toNextScene uses it again to fade to
    // black.
    addChild(fade, kFadeLayerZOrder);
    fadeLayer = fade;

    setName(sceneName);
    gLogf(eLogScene, "OK @ [Scene] --- {} is initializing! ", sceneName);
    // No target is chosen yet; toScene refuses to run while this value stands.
    nextSceneName = kSceneNone;

    engine::Layer* loading = engine::Layer::create();
    engine::Sprite* circle = engine::Sprite::createWithSpriteFrameName(kLoadingCircleFrame);
    // An empty sprite takes the place of a missing frame, so the lines below and the rotation in
    // update still have a node to work on.
    if (!circle) {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} is missing!", kLoadingCircleFrame);
        circle = engine::Sprite::create();
    }
    circle->setPosition(VisibleRect::center());
    loading->addChild(circle);
    addChild(loading, kLoadingLayerZOrder);
    loading->setTouchEnabled(true);
    loading->setVisible(false);
    loadingLayer = loading;
    loadingCircle = circle;
    SceneRegistry::showToolBar(1);
    return true;
}

void Scene::onEnter() {
    SceneNode::onEnter();
    gLogf(eLogScene, "OK @ [Scene] --- {} is onEnter!", getName());
    scheduleUpdate();
    // An interval of zero or less means that this screen runs without keep-alive timers.
    const float ping = KeepAlive::pingIntervalFor(getName());
    if (ping > 0) scheduleKeepAlive(ping);
    // Built once per stay in the scene: dropChildren clears the pointer, so a scene entered again
    // gets a new layer. It starts transparent and dimTo raises it behind a dialog.
    if (!dimLayer) {
        LayerColor* dim = LayerColor::create(Color4B(0, 0, 0, 255));
        dim->setOpacity(0);
        addChild(dim, kDimLayerZOrder);
        dimLayer = dim;
    }
    switching = false;
}

void Scene::onExit() {
    gLogf(eLogScene, "OK @ [Scene] --- {} is onExit!", getName());
    // Timers stop before the children go, so no scheduled call meets a half-emptied scene.
    unscheduleAllSelectors();
    unscheduleUpdate();
    dropChildren();
    SceneNode::onExit();
}

void Scene::dropChildren() {
    // This can run twice in one switch, first from toScene or toLoginScene and later from onExit;
    // the second time there is nothing left to remove. The pointers must be cleared along with the
    // children, because other methods test them for null to see whether the node exists.
    removeAllChildrenWithCleanup(true);
    // The registries only point at children; none of them is ours any more.
    curDialog = nullptr;
    dimLayer = nullptr;
    fadeLayer = nullptr;
    loadingLayer = nullptr;
    loadingCircle = nullptr;
    dialogs.clear();
    layers.clear();
    unModalDialogs.clear();
}

void Scene::update(float dt) {
    // Callbacks and updates below may replace this scene, and its members are still read after
    // they return.
    RefPtr<Scene> keep(this);
    if (ZQSocket* socket = currentSocket()) socket->PopCallFunc();
    // A callback switched away: this screen is torn down and the next one runs the rest.
    if (switching) return;

    // The list holds counted references, so a node removed by an earlier update is not freed while
    // the loop may still reach it. The two end marks record the types for the casts: with one
    // dialog, three layers and two non-modal dialogs, index 0 is the dialog, 1 to 3 are layers and
    // 4 to 5 are non-modal.
    updateScratch.clear();
    if (Dialog* current = getCurDialog()) updateScratch.emplace_back(current);
    const std::size_t dialogEnd = updateScratch.size();
    collectLive(layers, this, updateScratch);
    const std::size_t layerEnd = updateScratch.size();
    collectLive(unModalDialogs, this, updateScratch);
    // Each node is updated while it still belongs to this scene; one removed by an earlier update
    // this frame is skipped.
    for (std::size_t i = 0; i < updateScratch.size(); ++i) {
        Node* n = updateScratch[i].get();
        if (!inTreeOf(n, this)) continue;
        if (i < dialogEnd) {
            static_cast<Dialog*>(n)->update(dt);
        } else if (i < layerEnd) {
            static_cast<::Layer*>(n)->update(dt);
        } else {
            static_cast<UnModalDialog*>(n)->update(dt);
        }
    }
    // Emptied at once, so that removed nodes are not kept alive until the next frame.
    updateScratch.clear();
    // Tested again because any of the updates above may have started a switch, after which the
    // children are gone.
    if (switching) return;

    if (TeachManager::exists()) {
        if (TeachLayer* teach = TeachManager::getInstance()->getTeachLayer()) teach->update(dt);
    }

    // The wheel turns 5 degrees a frame, so 72 frames make a full turn, and the remainder takes
    // 355 back to 0.
    if (loadingLayer && loadingCircle && loadingLayer->isVisible())
        loadingCircle->setRotation(
            static_cast<float>((static_cast<int>(loadingCircle->getRotation()) + 5) % 360));

    // Fetched afresh, since the updates above may have closed or replaced the socket. reLoginShown
    // keeps the question from being asked again each frame until it is answered.
    ZQSocket* socket = currentSocket();
    if (socket && socket->checkReLogin() && !reLoginShown) {
        ZQSocketManager::getInstance()->Disconnect();
        showReLoginQuestion();
    }

    SceneRegistry::updateScript(dt);

    if (CommonDialog* box = InfoBoxManager::pCommonDialog) {
        if (box->isVisible()) box->update(dt);
    }

    // An account switch on the login screen waits until another screen runs. One attempt per
    // request: after a failed connect the player stays, and the next request tries again.
    if (getName() != kSceneLogin && backToLogin && !switching) {
        // The request is cleared after the call, not before it: createScene reads backToLogin to
        // choose how the login scene is built.
        toLoginScene();
        backToLogin = false;
    }
}

void Scene::showReLoginQuestion() {
    reLoginShown = true;
    InfoBoxManager::getInstance()->showInfoBoxEx(LanguageManager::getInstance()->getStrByID(kReLoginTextId),
                                                 "", this, ASK_TYPE_RELOGIN, false, -1, true, eFinancesRune);
    // The question must be answerable whatever is still outstanding.
    NetEngine::setTouchDispatch(true);
    if (Scene* running = SceneReactions::runningScene()) running->setLoadingVisible(false);
}

void Scene::showNetworkBox() {
    // Remembered for onInfoBoxButtonClick, which can take a shorter way home from a battle when
    // this box was shown.
    networkBoxShown = true;
    gLogAlwaysf("FAILED @ [Scene] --- {}: the game server is lost", getName());
    InfoBoxManager::getInstance()->showInfoBoxEx(
        LanguageManager::getInstance()->getStrByID(kNetworkBoxTextId), "", this, ASK_TYPE_ERROR_RESTART,
        false, -1, true, eFinancesRune);
    // Nothing awaited will come: the box must be answerable.
    NetEngine::setTouchDispatch(true);
    if (Scene* running = SceneReactions::runningScene()) running->setLoadingVisible(false);
}

bool Scene::isConnecting() const {
    return ZQSocketManager::exists() && ZQSocketManager::getInstance()->isConnecting();
}

void Scene::setLoadingVisible(bool visible) {
    if (loadingLayer) loadingLayer->setVisible(visible);
}

// ---------------------------------------------------------------------------------------------
// Switching

void Scene::furnish(Scene* scene) {
    // Gives a new scene the shared message box and the teaching layer. Both createScene and the
    // preloaded path of toScene come here, so a scene built in some other way has to be furnished
    // by its caller.
    CommonDialog* box = CommonDialog::create();
    if (box) {
        InfoBoxManager::pCommonDialog = box;
        scene->addChild(box, kCommonDialogZOrder);
    } else {
        gLogAlways("FAILED @ [Scene] --- the shared box could not be built");
    }
    TeachManager::getInstance()->addTeachLayerToScene(scene);
}

// Builds and furnishes the scene for a name, or returns null for an unknown one. Login has three
// forms: a pending account switch comes first, then the return from a battle, then the ordinary
// start, which alone asks whether an update is needed. The choice depends on this scene's own
// name, so it must be called on the screen being left.
Scene* Scene::createScene(const std::string& sceneName) {
    Scene* scene = nullptr;
    if (sceneName == kSceneLogin) {
        if (backToLogin) {
            scene = SceneRegistry::createLogin(false, false);
        } else if (getName() == kSceneBattle) {
            // The way home after a battle: the line-ups of the battle are done with.
            SceneRegistry::releaseOne("BattleConfigurationManager");
            scene = SceneRegistry::createLogin(true, false);
        } else {
            scene = SceneRegistry::createLogin(false, SceneRegistry::getNeedUpdate());
        }
    } else if (sceneName == kSceneSplash || sceneName == kSceneHome || sceneName == kSceneBattle ||
               sceneName == kSceneBattleTransfer) {
        scene = SceneRegistry::create(sceneName);
    } else {
        gLogf(eLogScene, "FAILED @ [Scene] --- {} is not a scene!", sceneName);
    }
    if (scene) furnish(scene);
    return scene;
}

void Scene::toNextScene(const std::string& sceneName) {
    gLogAlwaysf("{}", nextSceneName);
    nextSceneName = sceneName;
    // The open dialog is closed first, which also lifts the dimming and turns the layers' menus
    // back on.
    hideDialog();
    // Going from splash to login skips the fade, and so does a scene whose fade layer has already
    // been dropped.
    if ((sceneName == kSceneLogin && getName() == kSceneSplash) || !fadeLayer) {
        toScene();
        return;
    }
    // Stopping the old actions also cancels a switch still waiting at the end of an earlier fade,
    // so a second request within the fade leads to one toScene with the newer name.
    fadeLayer->stopAllActions();
    fadeLayer->runAction(Sequence::create(FadeIn::create(kSceneFadeSeconds),
                                          CallFunc::create(this, callfunc_fn(&Scene::toScene))));
}

// Callers drop the scene's children first. Sprite frames are removed only when nothing refers to
// them, so frames still shown by a child would stay in the cache.
void Scene::purgeEngineCaches() {
    ArmatureDataManager::getInstance()->removeAll();
    Director::getInstance()->purgeCachedData();
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
}

// Carries out the switch to nextSceneName by one of three ways. A restart rebuilds everything and
// drops the socket manager, most screens build their successor here, and the login and
// battle-transfer screens hand over the scene kept by ResAsyncManager. This screen is emptied
// before the way is chosen, so a failure to build a successor leaves it without children.
void Scene::toScene() {
    if (nextSceneName == kSceneNone) {
        gAssertLog("toScene()'s _strNextSceneName must not be SCENE_NONE", __FILE__, __func__, __LINE__);
        return;
    }
    // Alive until the switch is done, whatever the clean-up releases.
    RefPtr<Scene> keep(this);
    unscheduleAllSelectors();
    unscheduleUpdate();
    dropChildren();
    // From here on update returns early, so the emptied screen does no more dialog, layer or
    // connection work.
    switching = true;
    SimpleAudio::getInstance()->stopAllEffects();

    const std::string from = getName();
    Director* director = Director::getInstance();
    if (restartPending) {
        purgeEngineCaches();
        Scene* next = createScene(nextSceneName);
        SceneRegistry::reloadScript(kTeachScriptFile);
        if (next) {
            gLogf(eLogScene, "OK @ [Scene] --- {} to {}!", from, nextSceneName);
            director->replaceScene(next);
        } else {
            gLogAlwaysf("FAILED @ [Scene] --- {} to {}: no such scene!", from, nextSceneName);
        }
        // Released last and also when no scene was built, so the next getInstance() starts with a
        // new manager.
        Singleton<ZQSocketManager>::release();
        return;
    }
    if (from != kSceneLogin && from != kSceneBattleTransfer) {
        purgeEngineCaches();
        Scene* next = createScene(nextSceneName);
        if (!next) {
            gLogAlwaysf("FAILED @ [Scene] --- {} to {}: no such scene!", from, nextSceneName);
            return;
        }
        gLogf(eLogScene, "OK @ [Scene] --- {} to {}!", from, nextSceneName);
        director->replaceScene(next);
        return;
    }

    // The login and battle-loading screens built their successor ahead of time.
    RefPtr<Scene> kept(ResAsyncManager::exists() ? ResAsyncManager::getInstance()->getKeptScene() : nullptr);
    // Covers a missing manager, an empty one and a kept node that is not a Scene. The successor is
    // then built on the spot, without purging the caches.
    if (!kept) {
        gLogAlwaysf("FAILED @ [Scene] --- {} has no preloaded {}: building it now", from, nextSceneName);
        Scene* next = createScene(nextSceneName);
        if (next) director->replaceScene(next);
        return;
    }
    gLogf(eLogScene, "OK @ [Scene] --- {} to {}!", from, kept->getName());
    director->replaceScene(kept.get());
    // The kept scene was built some time before it is shown, so its fade is set back to full black
    // and started again now.
    if (kept->fadeLayer) {
        kept->fadeLayer->stopAllActions();
        kept->fadeLayer->setColor(Color3B(0, 0, 0));
        kept->fadeLayer->setOpacity(255);
        kept->fadeLayer->runAction(FadeOut::create(kSceneFadeSeconds));
    }
    // The director has the scene by now and the local reference holds it through furnish, so the
    // manager can let go.
    ResAsyncManager::getInstance()->unloadSceneTemporary();
    // Built by its class's create(), not by createScene: this is where it gets them.
    furnish(kept.get());
}

// Leaves for the login screen over a new connection. False means that the entry server was not
// reached and this screen goes on; true means that the old screen has been torn down, even if no
// login scene could be built.
bool Scene::toLoginScene() {
    // Connect first: a failed connect leaves this screen and every manager as they are.
    ZQSocketManager::getInstance()->Disconnect();
    ZQSocketManager::getInstance()->ReleaseSocket();
    // Releasing the singleton and asking for it again gives a new manager, with nothing carried
    // over from the old link.
    Singleton<ZQSocketManager>::release();
    ZQSocketManager* manager = ZQSocketManager::getInstance();
    manager->CreateSocket();
    if (!manager->ConnectEnter()) {
        gLogAlwaysf("FAILED @ [Scene] --- {} cannot reach the entry server; staying", getName());
        // Nothing is awaited on the fresh connection: the player keeps a usable screen meanwhile.
        NetEngine::setTouchDispatch(true);
        setLoadingVisible(false);
        return false;
    }

    RefPtr<Scene> keep(this);
    // Run only after the connection stands, because the releases and the removal of the children
    // below cannot be undone.
    SceneRegistry::runReleases(SceneRegistry::Sequence::BackToLogin);
    stopAllSound(true);
    nextSceneName = kSceneLogin;
    unscheduleAllSelectors();
    unscheduleUpdate();
    dropChildren();
    purgeEngineCaches();
    switching = true;
    Scene* next = createScene(kSceneLogin);
    if (!next) {
        gLogAlwaysf("FAILED @ [Scene] --- {} to {}: no such scene!", getName(), kSceneLogin);
        return true;
    }
    gLogf(eLogScene, "OK @ [Scene] --- {} to {}!", getName(), kSceneLogin);
    Director::getInstance()->replaceScene(next);
    return true;
}

// Handles OK on the boxes that end a session. A lost-server box in a battle whose link is up again
// leads to login with the usual fade; the other cases release the managers, disconnect and restart
// from the splash screen at once.
void Scene::onInfoBoxButtonClick(InfoBoxButtonType button) {
    // 4 is kept with 3 and 5 although no box asks it today.
    const int ask = getAskType();
    if (button != eInfoBoxButtonOk || (ask != ASK_TYPE_ERROR_RESTART && ask != 4 && ask != ASK_TYPE_RELOGIN))
        return;
    if (networkBoxShown && ask == ASK_TYPE_ERROR_RESTART && getName() == kSceneBattle && !switching &&
        ZQSocketManager::exists() && ZQSocketManager::getInstance()->IsConnected()) {
        // The battle's way home; the link still carries the reload's requests.
        networkBoxShown = false;
        toNextScene(kSceneLogin);
        return;
    }
    networkBoxShown = false;
    // Makes toScene take its restart way, which also reloads the teaching script and drops the
    // socket manager.
    restartPending = true;
    if (ask == ASK_TYPE_RELOGIN) {
        // The socket's own flag is cleared too, otherwise update would find it set and ask the
        // question again.
        if (ZQSocket* socket = currentSocket(); socket && socket->checkReLogin()) socket->setReLogin(false);
        // Also when the question came from the end of the reconnection attempts.
        reLoginShown = false;
    }
    SceneRegistry::runReleases(SceneRegistry::Sequence::Restart);
    if (ZQSocketManager::exists()) ZQSocketManager::getInstance()->Disconnect();
    stopAllSound(true);
    nextSceneName = kSceneSplash;
    toScene();
}

// ---------------------------------------------------------------------------------------------
// Keep-alive

void Scene::scheduleKeepAlive(float pingInterval) {
    // Counting starts afresh with the timers. One timer sends the ping at the given interval; the
    // other has interval 0, which runs it every frame so that it can add up the elapsed time.
    resetConnectionCounters();
    schedule(schedule_fn(&Scene::updateIntervalPing), pingInterval);
    schedule(schedule_fn(&Scene::updatePingCounter), 0);
}

void Scene::updateIntervalPing(float) {
    KeepAlive::sendPing();
}

void Scene::updatePingCounter(float dt) {
    // The counter only decides; the scene acts on it, either by trying to reconnect or by telling
    // the player that the server is lost.
    switch (keepAlive.count(getName(), dt)) {
        case KeepAlive::Tick::Reconnect:
            reconnection();
            break;
        case KeepAlive::Tick::GaveUp:
            showNetworkBox();
            break;
        case KeepAlive::Tick::Nothing:
            break;
    }
}

void Scene::reconnection() {
    // An attempt can also report that the tries are used up, which ends in the same box as giving
    // up in the counter.
    if (keepAlive.reconnect(this, replyCallback(&Scene::responseReconnection)) == KeepAlive::Attempt::GaveUp)
        showNetworkBox();
}

void Scene::responseReconnection(int cmd, const Json::Value& reply) {
    // A reply that is not accepted changes nothing here. An accepted one starts the timers and
    // counters again, if this screen uses them.
    if (!keepAlive.onReply(cmd, reply)) return;
    const float ping = KeepAlive::pingIntervalFor(getName());
    if (ping > 0) scheduleKeepAlive(ping);
}

// ---------------------------------------------------------------------------------------------
// Dialogs and layers

void Scene::dimTo(uint8_t opacity, float seconds) {
    if (!dimLayer) return;
    // The last request wins: without the stop, an older fade would go on changing the opacity
    // alongside the new one.
    dimLayer->stopAllActions();
    dimLayer->runAction(EaseSineInOut::create(FadeTo::create(seconds, opacity)));
}

void Scene::enableLayerMenus(bool on) {
    for (auto& [name, layer] : getLayers()) layer->enableAllMenus(on);
}

// Null as soon as the dialog has left the scene, even if the stored reference has not been cleared
// yet.
Dialog* Scene::getCurDialog() const {
    return liveIn(curDialog, this);
}

std::map<std::string, UnModalDialog*> Scene::getUnModalDialogs() const {
    return liveEntries(unModalDialogs, this);
}

std::map<std::string, ::Layer*> Scene::getLayers() const {
    return liveEntries(layers, this);
}

// Shows a modal dialog, building it on first use, and makes it the current one. A dialog already
// current is shown again only if it is not up. Another current dialog is closed without delay and
// the new one opens without delay in its place; with none open, it opens with its normal show.
void Scene::showDialog(std::string name) {
    resetConnectionCounters();
    Dialog* found = getDialogByName(name);
    if (!found) return;
    const Vec2 centre = VisibleRect::center();
    RefPtr<Scene> keepScene(this);
    RefPtr<Dialog> keepFound(found);
    Dialog* current = getCurDialog();
    if (found == current) {
        if (!found->isShown()) {
            dimTo(kDimOpacity, 1.0f);
            found->show(centre);
        }
        gLogf(eLogScene, "OK @ [Scene] --- {}'s {} has already showed!", getName(), name);
    } else {
        gLogf(eLogScene, "OK @ [Scene] --- {}'s {} is found!", getName(), name);
        if (current) {
            current->enableAllMenus(false);
            // This also clears the dimming and turns the layers' menus on, so the lines below dim
            // again and the last line of the method turns the menus off again.
            hideDialogWithNoDelay();
            dimTo(kDimOpacity, 1.0f);
            curDialog = found;
            found->showWithNoDelay(centre);
        } else {
            if (name != kLoginAnnouncementDialogName) dimTo(kDimOpacity, 1.0f);
            curDialog = found;
            found->show(centre);
        }
    }
    // Must stay last, since closing a previous dialog above switches these menus on.
    enableLayerMenus(false);
}

Dialog* Scene::getDialogByName(const std::string& name) {
    if (Dialog* found = findEntry(dialogs, name, this)) return found;
    addDialogByName(name);
    // Looked up again because addDialog files the dialog under its own name. The result is null
    // when there is no factory or when the new dialog's name differs from the one asked for.
    return findEntry(dialogs, name, this);
}

void Scene::addDialogByName(const std::string& name) {
    if (Dialog* dialog = makeByName<Dialog>(dialogFactories(), name)) addDialog(dialog);
}

void Scene::addDialog(Dialog* dialog) {
    if (!dialog) {
        gAssertLog("Scene::addDialog( Dialog * pDialog )'s pDialog must be non-nil", __FILE__, __func__,
                   __LINE__);
        return;
    }
    const std::string key = dialog->getName();
    putEntry(this, dialogs, key, dialog);
    // A dialog already in the scene keeps its place and is merely hidden again by the next line.
    if (dialog->getParent() != this) addChild(dialog, kDialogZOrder);
    dialog->setVisible(false);
    gLogf(eLogScene, "OK @ [Scene] --- {} is added to {}!", key, getName());
}

void Scene::removeDialogByName(const std::string& name) {
    eraseEntry(this, dialogs, name);
}

void Scene::hideDialog() {
    // The reference keeps the dialog alive while hide() runs, in case that takes it out of the
    // scene.
    RefPtr<Dialog> dialog(getCurDialog());
    if (!dialog) {
        curDialog = nullptr;
        return;
    }
    // Its menus go off before it closes, so a second tap cannot reach a button on the way out.
    dialog->enableAllMenus(false);
    dimTo(0, 0.5f);
    dialog->hide();
    curDialog = nullptr;
    enableLayerMenus(true);
}

void Scene::hideDialogWithNoDelay() {
    // The running fade is stopped as well, or it would raise the opacity again after this reset.
    if (dimLayer) {
        dimLayer->stopAllActions();
        dimLayer->setOpacity(0);
    }
    if (RefPtr<Dialog> dialog = getCurDialog()) dialog->hideOver();
    curDialog = nullptr;
    enableLayerMenus(true);
}

void Scene::showUnModalDialog(const std::string& nameArg) {
    // Copied because the caller's string may belong to a node that goes away during the calls
    // below.
    const std::string name = nameArg;
    UnModalDialog* dialog = getUnModalDialogByName(name);
    if (!dialog) return;
    dialog->show(VisibleRect::center());
    if (name != kLoginAnnouncementDialogName) dimTo(kDimOpacity, 1.0f);
    // Only what lies directly beneath is disabled: the modal dialog if one is open, otherwise the
    // layers. hideUnModalDialog turns the same level back on.
    if (Dialog* current = getCurDialog()) {
        current->enableAllMenus(false);
    } else {
        enableLayerMenus(false);
    }
}

UnModalDialog* Scene::getUnModalDialogByName(const std::string& name) {
    if (UnModalDialog* found = findEntry(unModalDialogs, name, this)) return found;
    addUnModalDialogByName(name);
    return findEntry(unModalDialogs, name, this);
}

void Scene::addUnModalDialogByName(const std::string& name) {
    if (UnModalDialog* dialog = makeByName<UnModalDialog>(unModalDialogFactories(), name))
        addUnModalDialog(dialog);
}

void Scene::addUnModalDialog(UnModalDialog* dialog) {
    if (!dialog) {
        gAssertLog("Scene::addUnModalDialog( UnModalDialog * pDialog )'s pDialog must be non-nil", __FILE__,
                   __func__, __LINE__);
        return;
    }
    const std::string key = dialog->getName();
    putEntry(this, unModalDialogs, key, dialog);
    // Later dialogs lie above earlier ones. The new one is registered but not yet in the tree, so
    // it is not counted: the first gets the base plus 1, and with two present the next gets the
    // base plus 3.
    if (dialog->getParent() != this)
        addChild(dialog, kUnModalDialogZBase + static_cast<int>(getUnModalDialogs().size()) + 1);
    dialog->setVisible(false);
    gLogf(eLogScene, "OK @ [Scene] --- {} is added to {}!", key, getName());
}

void Scene::hideUnModalDialog(const std::string& nameArg) {
    const std::string name = nameArg;
    RefPtr<UnModalDialog> dialog(findEntry(unModalDialogs, name, this));
    if (!dialog) return;
    dialog->hide();
    Dialog* current = getCurDialog();
    // With a modal dialog still open the dimming stays, since that dialog needs it.
    if (!current) dimTo(0, 0.5f);
    if (current) {
        current->enableAllMenus(true);
    } else {
        enableLayerMenus(true);
    }
}

void Scene::hideAllUnModalDialogs() {
    // The names are collected first, so hiding a dialog can change the registry without disturbing
    // the loop.
    std::vector<std::string> names;
    for (auto& [name, dialog] : getUnModalDialogs()) names.push_back(name);
    for (const std::string& name : names) hideUnModalDialog(name);
}

void Scene::removeUnModalDialogByName(const std::string& name) {
    eraseEntry(this, unModalDialogs, name);
}

void Scene::addLayer(::Layer* layer, int z) {
    if (!layer) {
        gAssertLog("Scene::addLayer( Layer * pLayer )'s pLayer must be non-nil", __FILE__, __func__,
                   __LINE__);
        return;
    }
    const std::string key = layer->getName();
    putEntry(this, layers, key, layer);
    // Callers give z relative to the layers' base. Unlike dialogs, a layer keeps its visibility
    // when it is added.
    if (layer->getParent() != this) addChild(layer, z + kLayerZBase);
    gLogf(eLogScene, "OK @ [Scene] --- {} is added to {}!", key, getName());
}
