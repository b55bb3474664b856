/*
 * Puts the connection's results on screen by asking for the running scene afresh at each call, so
 * no scene pointer outlives a switch. With no scene, the notice and the purchase offer fall back
 * to the base class, the circle call does nothing and a push is refused. The boxes go through
 * InfoBoxManager either way.
 */
#include "Views/Supports/SceneReactions.h"

#include <typeinfo>

#include "Utils/LanguageManager.h"
#include "Utils/LogHelper.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/Director.h"

namespace {

std::string text(int id) {
    return LanguageManager::getInstance()->getStrByID(id);
}

std::string errorText(int code) {
    return LanguageManager::getInstance()->getStrErrorByID(code);
}

}  // namespace

Scene* SceneReactions::runningScene() {
    engine::Director* director = engine::Director::peekInstance();
    return director ? dynamic_cast<Scene*>(director->getRunningScene()) : nullptr;
}

// typeid compares the exact dynamic type, so only the plain base object is replaced; a second call
// finds SceneReactions and changes nothing. The static object stays alive behind the installed
// pointer.
void SceneReactions::installIfDefault() {
    static SceneReactions reactions;
    ResultReactions& current = ResultReactions::current();
    if (typeid(current) == typeid(ResultReactions)) ResultReactions::install(&reactions);
}

void SceneReactions::showResourcesBuyOffer() {
    Scene* scene = runningScene();
    if (!scene) {
        ResultReactions::showResourcesBuyOffer();
        return;
    }
    // The offer remembers which modal dialog was open; with none the name is empty, and
    // deliverResourcesBuyPush then refuses the push.
    const std::string openDialog = scene->getCurDialog() ? scene->getCurDialog()->getName() : std::string();
    scene->showUnModalDialog(kResourcesBuyDialogName);
    UnModalDialog* dialog = scene->getUnModalDialogByName(kResourcesBuyDialogName);
    if (auto* offer = dynamic_cast<ResourcesBuyOffer*>(dialog)) offer->setPreRefDialogName(openDialog);
}

void SceneReactions::showLackRuneBox() {
    Scene* scene = runningScene();
    // Non-modal dialogs sit at z 30000000 and up, so they would cover the shared box at 30200.
    if (scene) scene->hideAllUnModalDialogs();
    InfoBoxManager::getInstance()->showInfoBoxEx(text(1049), text(1048), scene, ASK_TYPE_NO_RUNE, true, -1,
                                                 true, eFinancesRune);
}

void SceneReactions::showNotice(int textId) {
    Scene* scene = runningScene();
    if (!scene) {
        ResultReactions::showNotice(textId);
        return;
    }
    const std::string message = text(textId);
    if (NoticeLabel* notice = NoticeLabel::create(message.c_str(), kNoticeFont, kNoticeFontSize))
        scene->addChild(notice, kNoticeZOrder);
}

void SceneReactions::showRestartBox(int result) {
    InfoBoxManager::getInstance()->showInfoBoxEx(errorText(result), "", runningScene(),
                                                 ASK_TYPE_ERROR_RESTART, false, -1, true, eFinancesRune);
}

void SceneReactions::showErrorBox(int result) {
    InfoBoxManager::getInstance()->showInfoBox(errorText(result), text(26));
}

void SceneReactions::setLoadingCircleVisible(bool visible) {
    if (Scene* scene = runningScene()) scene->setLoadingVisible(visible);
}

bool SceneReactions::isSceneSwitching() {
    Scene* scene = runningScene();
    return scene && scene->isSwitching();
}

// False tells the caller the push was not taken. A fresh offer has type -1 and passes the test,
// while type 0 is refused.
bool SceneReactions::deliverResourcesBuyPush(const Json::Value& push) {
    Scene* scene = runningScene();
    if (!scene) return false;
    auto* offer = dynamic_cast<ResourcesBuyOffer*>(scene->getUnModalDialogByName(kResourcesBuyDialogName));
    if (!offer || offer->getPreRefDialogName().empty() || offer->getResourcesBuyType() == 0) return false;
    offer->initResourcesBuyInfo(1, push);
    return true;
}
