/*
 * Keeps a timed text log of a running game by comparing what it finds now with what it remembered
 * from the last look. onLogLine turns network log lines into short events and queues them under a
 * mutex; observe drains that queue, then checks the scene, the native boxes and the plug-in calls.
 * observeScene reports changes and hands over to observeHome or observeBattle by the scene's
 * class. Events go through emit, which counts repeats of the same text, so flush must be called at
 * the end to bring out a last count.
 */
#include "Transcript.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

#include "Logic/Battle/BArmySoldiersManager.h"
#include "Logic/Battle/BBossManager.h"
#include "Logic/Battle/BBuildingsManager.h"
#include "Logic/Battle/BHerosManager.h"
#include "Logic/Battle/BSoldiersManager.h"
#include "Logic/Battle/BattleBuilding.h"
#include "Logic/Battle/BattleEngine.h"
#include "Logic/Battle/Hero.h"
#include "Logic/Battle/Soldier.h"
#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Managers/BattleConfigurationManager.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Logic/Home/Managers/GlobleManager.h"
#include "Logic/Home/Managers/UserManager.h"
#include "Platform/NativeMessageBox.h"
#include "Tables/TableBossDetail.h"
#include "Utils/JsonAccess.h"
#include "Views/BattleScene/BattleResultDialog.h"
#include "Views/BattleScene/BattleScene.h"
#include "Views/HomeScene/HomeScene.h"
#include "Views/HomeScene/HomeUILayer.h"
#include "Views/Supports/CommonDialog.h"
#include "Views/Supports/Dialog.h"
#include "Views/Supports/InfoBoxManager.h"
#include "Views/Supports/Label.h"
#include "Views/Supports/NoticeLabel.h"
#include "Views/Supports/Scene.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "Views/Supports/UnModalDialog.h"
#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/LayerColor.h"
#include "engine/Scale9Sprite.h"
#include "platform/PluginFramework.h"

namespace host {
namespace {

// Reads the number after `key` in line; false when the key is not there.
bool numberAfter(const std::string& line, const std::string& key, std::string& out) {
    // Only the first occurrence of the key counts, and the number must follow it at once. For the
    // key "result = ", the line "result = -3, x" gives "-3".
    const size_t at = line.find(key);
    if (at == std::string::npos) return false;
    size_t i = at + key.size();
    size_t j = i;
    if (j < line.size() && line[j] == '-') ++j;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    // Neither a sign nor a digit follows the key; out keeps its old value.
    if (j == i) return false;
    out = line.substr(i, j - i);
    return true;
}

// Walks the tree depth first. out receives each notice present, fresh only those not in seen, in
// tree order. The pointers in seen are compared and never followed, so they may outlive the
// notices they came from.
void collectNotices(engine::Node* node, std::set<const void*>& out, std::vector<NoticeLabel*>& fresh,
                    const std::set<const void*>& seen) {
    for (engine::Node* child : node->getChildren()) {
        if (auto* notice = dynamic_cast<NoticeLabel*>(child)) {
            out.insert(notice);
            if (!seen.count(notice)) fresh.push_back(notice);
        }
        collectNotices(child, out, fresh, seen);
    }
}

// Origin first, then size, rounded to whole units: "(10, 20) 100 x 50".
std::string rectText(const engine::Rect& r) {
    return fmt::format("({:.0f}, {:.0f}) {:.0f} x {:.0f}", r.origin.x, r.origin.y, r.size.width,
                       r.size.height);
}

// ---- battle

constexpr double kBattleReportSeconds = 5.0;
// The guide step that marks the scripted battle. battleKind and the report of the battle's end
// both test it, so the two must agree on this value.
constexpr int kFirstBattleGuideStep = 1;

// The precondition of the battle helpers below, which call getInstance on these managers without
// asking again. The army support and boss managers are not part of it, so the code that uses those
// tests for them itself.
bool battleRunning() {
    return BattleEngine::exists() && BHerosManager::exists() && BSoldiersManager::exists() &&
           BBuildingsManager::exists();
}

// The guide step is tested before the battle type, so it wins whatever type is set. Where the
// details of a raid or a boss cannot be had, a shorter text without them is returned.
std::string battleKind() {
    if (UserManager::exists() && UserManager::getInstance()->getGuideStep() == kFirstBattleGuideStep)
        return "the scripted first battle";
    GlobleManager* g = GlobleManager::getInstance();
    switch (g->getBattleType()) {
        case ePveBattleType:
            return fmt::format("campaign level {}", g->getCurPVELevel());
        case ePvpBattleType: {
            if (!BattleConfigurationManager::exists()) return "raid";
            const RivalDetail& rival = BattleConfigurationManager::getInstance()->getRivalDetail();
            return fmt::format("raid on {} ({})", rival.nickName, rival.id);
        }
        case eWorldBossBattleType: {
            const BBossInfo* boss =
                BBossManager::exists() ? BBossManager::getInstance()->getBossInfo() : nullptr;
            return boss ? fmt::format("world boss {}", boss->id) : "world boss";
        }
        default:
            return fmt::format("battle type {}", static_cast<int>(g->getBattleType()));
    }
}

// Null entries and heroes in the dead state are skipped, so this can fall below the number given
// by sideAtStart, which takes the size of the same list.
int aliveHeroes(int side) {
    int n = 0;
    for (const Hero* h : BHerosManager::getInstance()->getHeros(side))
        if (h && h->getCurStateId() != eStateHeroDead) ++n;
    return n;
}

// Adds the army support soldiers to the ordinary ones when their manager exists. Those must also
// be visible to count, a test the ordinary soldiers do not get.
int aliveSoldiers(int side) {
    int n = 0;
    for (const Soldier* s : BSoldiersManager::getInstance()->getSoldiers(side))
        if (s && s->getCurStateId() != eStateSoldierDead) ++n;
    if (BArmySoldiersManager::exists())
        for (const Soldier* s : BArmySoldiersManager::getInstance()->getArmySoldiers(side))
            if (s && s->isVisible() && s->getCurStateId() != eStateSoldierDead) ++n;
    return n;
}

// Soldiers not yet deployed: an entry with count 10 and 4 deployed adds 6. The lower bound of 0
// keeps an entry with more deployed than counted from reducing the sum.
int soldiersToCome(int side) {
    int n = 0;
    for (const BSoldierInfo* info : BSoldiersManager::getInstance()->getBSoldierInfos(side))
        if (info) n += std::max(info->count - info->deployed, 0);
    return n;
}

// The opening strength of one side. The army support part is mentioned only when it comes to more
// than zero.
std::string sideAtStart(int side) {
    std::string text =
        fmt::format("{} heroes, {} soldiers", BHerosManager::getInstance()->getHeros(side).size(),
                    BSoldiersManager::getInstance()->getSoldiersTotalNum(side));
    if (BArmySoldiersManager::exists()) {
        int army = 0;
        for (const BSoldierInfo* info : BArmySoldiersManager::getInstance()->getArmySoldierInfos(side))
            if (info) army += info->count;
        if (army > 0) text += fmt::format(", {} army support soldiers", army);
    }
    return text;
}

// Gives each building with its maximum HP, not its current one, such as "wall 500 HP, camp 2000
// HP". A type other than the three known here is called "building".
std::string enemyBuildingsAtStart() {
    BBuildingsManager* b = BBuildingsManager::getInstance();
    std::vector<std::string> parts;
    for (const BattleBuilding* building : b->getAllBuildings(eBattleGroupEnemy)) {
        if (!building) continue;
        const char* name = building->getType() == eBattleBuildingCamp      ? "camp"
                           : building->getType() == eBattleBuildingWall    ? "wall"
                           : building->getType() == eBattleBuildingStorage ? "storage"
                                                                           : "building";
        parts.push_back(fmt::format("{} {:.0f} HP", name, building->getBloodMaxValue()));
    }
    return parts.empty() ? "no buildings" : fmt::format("{}", fmt::join(parts, ", "));
}

// Each camp is looked up before it is asked about, so a side without one is not listed as having
// lost it.
std::string destroyedNow() {
    BBuildingsManager* b = BBuildingsManager::getInstance();
    std::vector<std::string> parts;
    if (b->isEnemyWallDestroyed()) parts.push_back("wall");
    if (b->isEnemyStoragesDestroyed()) parts.push_back("both storages");
    if (b->getCamp(eBattleGroupEnemy) && b->isEnemyCampDestroyed()) parts.push_back("enemy camp");
    if (b->getCamp(eBattleGroupOur) && b->isOurCampDestroyed()) parts.push_back("our camp");
    return parts.empty() ? "nothing" : fmt::format("{}", fmt::join(parts, ", "));
}

// Fractions are cut off and negative times become zero: 125.7 gives "2:05" and -3 gives "0:00".
std::string clockText(float seconds) {
    const int s = std::max(static_cast<int>(seconds), 0);
    return fmt::format("{}:{:02}", s / 60, s % 60);
}

// "type 0 x 6, type 1 x 2" of a result message's soldier list; "none" when it is empty.
std::string soldiersText(const Json::Value& m, const char* key) {
    // One part for each array entry, in the message's order; entries of the same type are not
    // added up.
    std::vector<std::string> parts;
    for (const Json::Value& e : JsonAccess::getArray(m, key))
        parts.push_back(fmt::format("type {} x {}", JsonAccess::getInt(e, "soldierType"),
                                    JsonAccess::getInt(e, "soldierCount")));
    return parts.empty() ? "none" : fmt::format("{}", fmt::join(parts, ", "));
}

// The three fields act as flags: any value other than zero lists the objective as destroyed.
std::string objectivesText(const Json::Value& m) {
    std::vector<std::string> parts;
    if (JsonAccess::getInt(m, "tarWall")) parts.push_back("wall");
    if (JsonAccess::getInt(m, "tarStorage")) parts.push_back("both storages");
    if (JsonAccess::getInt(m, "tarHome")) parts.push_back("camp");
    return parts.empty() ? "nothing" : fmt::format("{}", fmt::join(parts, ", "));
}

// What a result message says was lost and destroyed.
std::string resultMessageText(const Json::Value& m) {
    using JsonAccess::getInt;
    // The command number decides which fields are read, since the three kinds of result carry
    // different ones. Any other command ends in "no result message".
    const int cmd = getInt(m, "cmd");
    // Built before the branches because the campaign and the raid texts both end with it; the boss
    // text does not use it.
    const std::string storages =
        fmt::format("storages lost {} of {} HP", getInt(m, "tarStoFallHp"), getInt(m, "tarStoHp"));
    if (cmd == CMD_PVE_RESULT)
        return fmt::format("result message {}: soldiers sent {}; destroyed {}; {}", cmd,
                           soldiersText(m, "soldier"), objectivesText(m), storages);
    if (cmd == CMD_PVP_RESULT)
        return fmt::format(
            "result message {}: soldiers sent {}, lost {}; heroes lost {}; {}; rival's soldiers lost {}, "
            "heroes lost {}; destroyed {}; {}",
            cmd, soldiersText(m, "soldier"), soldiersText(m, "dieSoldier"),
            JsonAccess::getArray(m, "hero").size(), getInt(m, "home") ? "our camp fell" : "our camp stands",
            soldiersText(m, "tarDieSoldier"), JsonAccess::getArray(m, "tarHero").size(), objectivesText(m),
            storages);
    // The boss message is told by the damage done, and ", killed" is added only when isKill is not
    // zero.
    if (cmd == CMD_WORLD_BOSS_RESULT)
        return fmt::format("result message {}: soldiers sent {}; boss hurt {}{}", cmd,
                           soldiersText(m, "soldier"), getInt(m, "hurt"),
                           getInt(m, "isKill") ? ", killed" : "");
    return "no result message";
}

}  // namespace

// The time is padded to 7 characters with two decimals, so 3.5 becomes "[   3.50s]" and the texts
// line up for times up to 9999.99.
std::string Transcript::stamp(double time, const std::string& text) {
    return fmt::format("[{:7.2f}s] {}", time, text);
}

// Returns an empty string for a line that is no network event, which onLogLine takes as the sign
// to drop it. "##SendCommand ack cmd = 12" becomes "wire: -> cmd 12".
std::string Transcript::wireEvent(const std::string& line) {
    std::string cmd;
    std::string result;
    if (numberAfter(line, "##SendCommand ack cmd = ", cmd)) return "wire: -> cmd " + cmd;
    // Both numbers must be found; a reply without a result is not reported by this branch.
    if (numberAfter(line, "Pop recieved cmd ", cmd) && numberAfter(line, "result = ", result))
        return "wire: <- cmd " + cmd + " result " + result;
    const size_t at = line.find("##Connect ip = ");
    if (at == std::string::npos) return "";
    std::string port;
    numberAfter(line, "port = ", port);
    // 15 is the length of "##Connect ip = ", so this is where the address begins. It runs up to
    // the next comma; without a comma the address is left empty.
    const size_t ipStart = at + 15;
    const size_t ipEnd = line.find(',', ipStart);
    const std::string target =
        line.substr(ipStart, ipEnd == std::string::npos ? 0 : ipEnd - ipStart) + ":" + port;
    // The attempt comes first; a refusal follows in the same frame when all ten attempts failed.
    return line.find("more than 10 times") != std::string::npos ? "wire: connect " + target + " refused"
                                                                : "wire: connect " + target;
}

// The line is parsed before the lock is taken, so the mutex is held just for the push and observe
// is hardly kept waiting.
void Transcript::onLogLine(const std::string& line) {
    std::string event = wireEvent(line);
    if (event.empty()) return;
    std::lock_guard<std::mutex> lock(wireMutex_);
    wire_.push_back(std::move(event));
}

// Three equal texts in a row give one full line, and then "(the same 2 more times)" once a
// different text or a flush comes. Only the text is compared, not the time.
void Transcript::emit(double time, const std::string& text) {
    if (text == last_) {
        ++repeats_;
        lastTime_ = time;
        return;
    }
    // Must come before last_ is set, as flush clears it. It also puts the count of the old text
    // ahead of the new line.
    flush();
    last_ = text;
    const std::string line = stamp(time, text);
    lines_.push_back(line);
    // The stream is optional; lines_ gets the line either way. Flushing each line lets a reader
    // follow the log while the game runs.
    if (out_) *out_ << line << '\n' << std::flush;
}

void Transcript::flush() {
    if (repeats_ > 0) {
        // Stamped with the time of the last repeat, not with the time of the flush.
        const std::string line =
            stamp(lastTime_, fmt::format("  (the same {} more time{})", repeats_, repeats_ == 1 ? "" : "s"));
        lines_.push_back(line);
        if (out_) *out_ << line << '\n' << std::flush;
    }
    repeats_ = 0;
    // With last_ empty, the same text arriving after a flush is written in full again instead of
    // being counted.
    last_.clear();
}

// Shares the repeat counting with the observed events, so a note equal to the line before it only
// raises the count.
void Transcript::note(double time, const std::string& text) {
    emit(time, text);
}

// One look at the game. Network events come first, then the scene, the native boxes and the
// plug-in calls, so events found in the same look appear in that order, not in the order they
// happened.
void Transcript::observe(double time) {
    std::vector<std::string> wire;
    {
        // The queue is swapped out under the lock, so the output below runs without it and
        // onLogLine can go on adding events.
        std::lock_guard<std::mutex> lock(wireMutex_);
        wire.swap(wire_);
    }
    // An attempt followed by its refusal reads as one line; an attempt alone got through.
    for (size_t i = 0; i < wire.size(); ++i) {
        // Drops the attempt here; the refusal is emitted on the next turn of the loop. The two are
        // matched only when they are neighbours in the same batch.
        if (i + 1 < wire.size() && wire[i + 1] == wire[i] + " refused") continue;
        const bool attempt =
            wire[i].rfind("wire: connect ", 0) == 0 && wire[i].find(" refused") == std::string::npos;
        emit(time, attempt ? wire[i] + " accepted" : wire[i]);
    }

    engine::Director* director = engine::Director::peekInstance();
    // No director, or a running scene that is not a Scene, gives null; observeScene then forgets
    // the scene it knew and reports nothing more.
    Scene* scene = director ? dynamic_cast<Scene*>(director->getRunningScene()) : nullptr;
    observeScene(scene, time);

    // nativeBoxes_ is the number already told, so each look picks up only the boxes added since.
    const auto& boxes = NativeMessageBox::shown();
    for (; nativeBoxes_ < boxes.size(); ++nativeBoxes_)
        emit(time, "native box: " + boxes[nativeBoxes_].title + " | " + boxes[nativeBoxes_].text);

    const auto calls = platform::plugin::PluginRecorder::calls();
    // Fewer calls than already told means the list started over, so telling starts again from its
    // first entry.
    if (calls.size() < pluginCalls_) pluginCalls_ = 0;
    for (; pluginCalls_ < calls.size(); ++pluginCalls_) emit(time, "plug-in: " + calls[pluginCalls_].text());
}

// Compares the scene with the remembered state piece by piece, and after each comparison stores
// the new state for the next look. An unchanged screen therefore yields no lines.
void Transcript::observeScene(Scene* scene, double time) {
    sceneChanged_ = false;
    // The remembered state belongs to the old scene, so it is dropped without any "closed" lines,
    // and whatever the new scene already shows counts as new. boxText_ may stay, because boxShown_
    // = false is enough to have the next box told. switchFailed_ is not reset here either.
    if (scene != scene_.get()) {
        scene_ = scene;
        sceneName_ = scene ? scene->getName() : "";
        sceneChanged_ = scene != nullptr;
        switchWaitFrames_ = 0;
        dialog_.clear();
        panels_.clear();
        boxShown_ = false;
        notices_.clear();
        highlight_.clear();
        guideWords_.clear();
        city_.clear();
        hud_.clear();
        task_.clear();
        marquee_.clear();
        battleBegun_ = false;
        battleEnded_ = false;
        battleResultShown_ = false;
        nextBattleReport_ = kBattleReportSeconds;
        if (scene) emit(time, "scene: " + sceneName_);
    }
    if (!scene) return;

    // A switch asked for that no scene answers.
    if (scene->isSwitching() && scene->getNextSceneName() != kSceneNone &&
        !engine::Director::getInstance()->getNextScene()) {
        // The next scene gets one look's grace to turn up; the second look in a row without it is
        // reported. switchFailed_ then keeps later failures from being reported here.
        if (++switchWaitFrames_ == 2 && !switchFailed_) {
            switchFailed_ = true;
            failedScene_ = scene->getNextSceneName();
            emit(time, "scene: switch to " + failedScene_ + " found no scene (not built yet)");
        }
    } else {
        switchWaitFrames_ = 0;
    }

    // Dialogs are told apart by name alone, with "" for none. When one replaces another, the
    // closing is told before the new one: "dialog closed: A", then "dialog shown: B".
    const std::string dialog = scene->getCurDialog() ? scene->getCurDialog()->getName() : "";
    if (dialog != dialog_) {
        if (!dialog_.empty()) emit(time, "dialog closed: " + dialog_);
        if (!dialog.empty()) emit(time, "dialog shown: " + dialog);
        dialog_ = dialog;
    }
    // Only visible panels are collected, so hiding one reads as closing it. Going from {A, B} to
    // {B, C} gives "panel shown: C" and then "panel closed: A".
    std::set<std::string> panels;
    for (const auto& [name, panel] : scene->getUnModalDialogs())
        if (panel && panel->isVisible()) panels.insert(name);
    for (const auto& name : panels)
        if (!panels_.count(name)) emit(time, "panel shown: " + name);
    for (const auto& name : panels_)
        if (!panels.count(name)) emit(time, "panel closed: " + name);
    panels_ = std::move(panels);

    CommonDialog* box = InfoBoxManager::pCommonDialog;
    // The box pointer is not tied to one scene, so the box counts as shown only while it is a
    // child of the scene being looked at.
    const bool boxShown = box && box->getParent() == scene && box->isVisible();
    if (boxShown) {
        const std::string title = box->getTitleLabel() ? box->getTitleLabel()->getString() : "";
        const std::string message = box->getMessageLabel() ? box->getMessageLabel()->getString() : "";
        const std::string text = title + " | " + message;
        // A new text in a box that stayed open is told like a new box, as the player has something
        // new to read.
        if (!boxShown_ || text != boxText_) emit(time, "box: " + text);
        boxText_ = text;
    } else if (boxShown_) {
        emit(time, "box closed");
    }
    boxShown_ = boxShown;

    std::set<const void*> notices;
    std::vector<NoticeLabel*> fresh;
    collectNotices(scene, notices, fresh, notices_);
    for (NoticeLabel* n : fresh) emit(time, "notice: " + n->getString());
    // Replaced, not merged: a notice that has gone is forgotten, so a later one at the same
    // address is told again.
    notices_ = std::move(notices);

    // highlight and words stay empty unless the teach layer is visible in this very scene. Each is
    // then filled on its own, so either may be present without the other.
    TeachLayer* teach = TeachManager::exists() ? TeachManager::getInstance()->getTeachLayer() : nullptr;
    std::string highlight;
    std::string words;
    if (teach && teach->getParent() == scene && teach->isVisible()) {
        if (teach->getRectNode() && teach->getRectNode()->isVisibleInTree())
            highlight = rectText(teach->getTouchRect());
        if (teach->getGuideBox() && teach->getGuideBox()->isVisibleInTree() && teach->getGuideLabel())
            words = teach->getGuideLabel()->getString();
    }
    if (highlight != highlight_) {
        emit(time, highlight.empty() ? "tutorial: highlight closed" : "tutorial: highlight " + highlight);
        highlight_ = highlight;
    }
    // Unlike the highlight, guide words that disappear are not reported; they are only forgotten,
    // so the same words are told again when they return.
    if (words != guideWords_) {
        if (!words.empty()) emit(time, "tutorial says: " + words);
        guideWords_ = words;
    }
    if (dynamic_cast<HomeScene*>(scene)) observeHome(time);
    if (dynamic_cast<BattleScene*>(scene)) observeBattle(scene, time);
}

// Tells a battle in stages: the beginning, regular reports, the end and the result dialog.
// battleBegun_, battleEnded_ and battleResultShown_ each let their stage through once, until a
// change of scene clears them.
void Transcript::observeBattle(Scene* scene, double time) {
    // Until the managers exist nothing is marked as told, so the beginning is reported on the
    // first look that can describe it.
    if (!battleRunning()) return;
    BattleEngine* engine = BattleEngine::getInstance();
    if (!battleBegun_) {
        battleBegun_ = true;
        emit(time, fmt::format("battle: {} begins | ours: {} | theirs: {}, {}", battleKind(),
                               sideAtStart(eBattleGroupOur), sideAtStart(eBattleGroupEnemy),
                               enemyBuildingsAtStart()));
    }
    const int result = engine->getBattleResult();
    // The loop moves the mark beyond the current time, so a long gap gives one report, not
    // several. With the mark at 5 and 17 s played, the mark goes to 20.
    if (!battleEnded_ && engine->isBattleTimeExist() && engine->getTotalTimes() >= nextBattleReport_) {
        while (nextBattleReport_ <= engine->getTotalTimes()) nextBattleReport_ += kBattleReportSeconds;
        emit(time, fmt::format(
                       "battle: {:.0f} s | ours: {} heroes, {} soldiers in the field, {} to come | theirs: "
                       "{} heroes, {} soldiers in the field, {} to come | destroyed: {} | clock {}",
                       engine->getTotalTimes(), aliveHeroes(eBattleGroupOur), aliveSoldiers(eBattleGroupOur),
                       soldiersToCome(eBattleGroupOur), aliveHeroes(eBattleGroupEnemy),
                       aliveSoldiers(eBattleGroupEnemy), soldiersToCome(eBattleGroupEnemy), destroyedNow(),
                       clockText(engine->getBattleTime())));
    }
    // Setting the flag also stops the regular reports above, even if the scene goes on running
    // after the result is known.
    if (!battleEnded_ && result != eBattleResultNone) {
        battleEnded_ = true;
        const bool scripted =
            UserManager::exists() && UserManager::getInstance()->getGuideStep() == kFirstBattleGuideStep;
        // The plain cast relies on the caller: observeScene comes here only after a dynamic_cast
        // to BattleScene succeeded.
        const auto* battle = static_cast<BattleScene*>(scene);
        // Built from the same battle state, on the frame the scene sent it.
        const std::string said =
            scripted ? "it reports only the next tutorial step"
                     : resultMessageText(BattleScene::buildResultMessage(
                           static_cast<int>(GlobleManager::getInstance()->getBattleType()),
                           battle->getReportId(), GlobleManager::getInstance()->getCurPVELevel()));
        emit(time,
             fmt::format("battle: ends after {:.1f} s, {} | destroyed: {} | {}", engine->getTotalTimes(),
                         result == eBattleResultWin ? "won" : "lost", destroyedNow(), said));
    }
    if (!battleResultShown_) {
        // The dialog is told only once it holds a result; until then each look tries again.
        const auto* dialog = dynamic_cast<BattleResultDialog*>(scene->getCurDialog());
        if (dialog && dialog->getResult() != eBattleResultNone) {
            battleResultShown_ = true;
            emit(time,
                 fmt::format("battle result: {}, {} stars | gold {} crystal {} magic crystal {} | honor {} | "
                             "skill points {} | exp {}",
                             dialog->getResult() == eBattleResultWin ? "won" : "lost", dialog->getStars(),
                             dialog->getGold(), dialog->getWaterCrystal(), dialog->getMagicCrystal(),
                             dialog->getHonor(), dialog->getSkillPoints(), dialog->getExp()));
        }
    }
}

void Transcript::observeHome(double time) {
    // Told as the player reads it: the buildings on the map, then the HUD's labels.
    if (HomeScene::_pHomeMapLayer && BuildingsManager::exists()) {
        // A building of level 0 is counted as on the map but not as built.
        const std::vector<Building*> buildings = BuildingsManager::getInstance()->getBuildingList();
        int built = 0;
        for (const Building* b : buildings)
            if (b && b->getLevel() > 0) ++built;
        const std::string city =
            buildings.empty()
                ? ""
                : fmt::format("city: {} buildings on the map ({} built), main camp level {}",
                              buildings.size(), built, BuildingsManager::getInstance()->getMainCampLevel());
        // An empty list is remembered but not told, so the city line is written again when
        // buildings come back, even with the same numbers.
        if (city != city_ && !city.empty()) emit(time, city);
        city_ = city;
    }
    const HomeUILayer* hud = HomeScene::_pHomeUILayer;
    // With the HUD hidden the remembered texts are kept, so an unchanged HUD is not told again
    // when it reappears.
    if (!hud || !hud->isVisible()) return;
    // A label that does not exist shows as "?", so the line keeps its shape and a missing label
    // can be told from an empty one.
    auto text = [](const engine::LabelTTF* l) { return l ? l->getString() : std::string("?"); };
    const std::string line = fmt::format(
        "hud: {} | VIP {} | fighting value {} | gold {} crystal {} magic crystal {} rune {} | workers {}",
        text(hud->getNameLabel()), text(hud->getVipLabel()),
        hud->getFightLabel() ? hud->getFightLabel()->getString() : std::string("?"),
        text(hud->getResLabel(0)), text(hud->getResLabel(1)), text(hud->getResLabel(2)),
        text(hud->getRuneLabel()), text(hud->getWorkersLabel()));
    // The whole line is compared, so a change in a single value, such as gold, writes all of them
    // again.
    if (line != hud_) emit(time, line);
    hud_ = line;
    // No task is told while the progress label is missing or empty, even if a task text is there.
    std::string task;
    if (hud->getTaskProgressLabel() && !hud->getTaskProgressLabel()->getString().empty())
        task = fmt::format("hud task: \"{}\" {}", text(hud->getTaskTextLabel()),
                           hud->getTaskProgressLabel()->getString());
    if (task != task_ && !task.empty()) emit(time, task);
    task_ = task;
    // The notice counts only while its plate is visible. Once hidden it is forgotten, so the same
    // notice is told again the next time it appears.
    std::string marquee;
    if (hud->getNoticePlate() && hud->getNoticePlate()->isVisible() && hud->getNoticeLabel())
        marquee = hud->getNoticeLabel()->getString();
    if (marquee != marquee_ && !marquee.empty()) emit(time, "hud notice: " + marquee);
    marquee_ = marquee;
}

}  // namespace host
