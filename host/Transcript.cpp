#include "Transcript.h"

#include <fmt/format.h>

#include "Logic/Home/Buildings/Building.h"
#include "Logic/Home/Managers/BuildingsManager.h"
#include "Platform/NativeMessageBox.h"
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
    const size_t at = line.find(key);
    if (at == std::string::npos) return false;
    size_t i = at + key.size();
    size_t j = i;
    if (j < line.size() && line[j] == '-') ++j;
    while (j < line.size() && line[j] >= '0' && line[j] <= '9') ++j;
    if (j == i) return false;
    out = line.substr(i, j - i);
    return true;
}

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

std::string rectText(const engine::Rect& r) {
    return fmt::format("({:.0f}, {:.0f}) {:.0f} x {:.0f}", r.origin.x, r.origin.y, r.size.width,
                       r.size.height);
}

}  // namespace

std::string Transcript::stamp(double time, const std::string& text) {
    return fmt::format("[{:7.2f}s] {}", time, text);
}

std::string Transcript::wireEvent(const std::string& line) {
    std::string cmd;
    std::string result;
    if (numberAfter(line, "##SendCommand ack cmd = ", cmd)) return "wire: -> cmd " + cmd;
    if (numberAfter(line, "Pop recieved cmd ", cmd) && numberAfter(line, "result = ", result))
        return "wire: <- cmd " + cmd + " result " + result;
    const size_t at = line.find("##Connect ip = ");
    if (at == std::string::npos) return "";
    std::string port;
    numberAfter(line, "port = ", port);
    const size_t ipStart = at + 15;
    const size_t ipEnd = line.find(',', ipStart);
    const std::string target =
        line.substr(ipStart, ipEnd == std::string::npos ? 0 : ipEnd - ipStart) + ":" + port;
    // The attempt comes first; a refusal follows in the same frame when all ten attempts failed.
    return line.find("more than 10 times") != std::string::npos ? "wire: connect " + target + " refused"
                                                                : "wire: connect " + target;
}

void Transcript::onLogLine(const std::string& line) {
    std::string event = wireEvent(line);
    if (event.empty()) return;
    std::lock_guard<std::mutex> lock(wireMutex_);
    wire_.push_back(std::move(event));
}

void Transcript::emit(double time, const std::string& text) {
    if (text == last_) {
        ++repeats_;
        lastTime_ = time;
        return;
    }
    flush();
    last_ = text;
    const std::string line = stamp(time, text);
    lines_.push_back(line);
    if (out_) *out_ << line << '\n' << std::flush;
}

void Transcript::flush() {
    if (repeats_ > 0) {
        const std::string line =
            stamp(lastTime_, fmt::format("  (the same {} more time{})", repeats_, repeats_ == 1 ? "" : "s"));
        lines_.push_back(line);
        if (out_) *out_ << line << '\n' << std::flush;
    }
    repeats_ = 0;
    last_.clear();
}

void Transcript::note(double time, const std::string& text) {
    emit(time, text);
}

void Transcript::observe(double time) {
    std::vector<std::string> wire;
    {
        std::lock_guard<std::mutex> lock(wireMutex_);
        wire.swap(wire_);
    }
    // An attempt followed by its refusal reads as one line; an attempt alone got through.
    for (size_t i = 0; i < wire.size(); ++i) {
        if (i + 1 < wire.size() && wire[i + 1] == wire[i] + " refused") continue;
        const bool attempt =
            wire[i].rfind("wire: connect ", 0) == 0 && wire[i].find(" refused") == std::string::npos;
        emit(time, attempt ? wire[i] + " accepted" : wire[i]);
    }

    engine::Director* director = engine::Director::peekInstance();
    Scene* scene = director ? dynamic_cast<Scene*>(director->getRunningScene()) : nullptr;
    observeScene(scene, time);

    const auto& boxes = NativeMessageBox::shown();
    for (; nativeBoxes_ < boxes.size(); ++nativeBoxes_)
        emit(time, "native box: " + boxes[nativeBoxes_].title + " | " + boxes[nativeBoxes_].text);

    const auto calls = platform::plugin::PluginRecorder::calls();
    if (calls.size() < pluginCalls_) pluginCalls_ = 0;
    for (; pluginCalls_ < calls.size(); ++pluginCalls_) emit(time, "plug-in: " + calls[pluginCalls_].text());
}

void Transcript::observeScene(Scene* scene, double time) {
    sceneChanged_ = false;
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
        if (scene) emit(time, "scene: " + sceneName_);
    }
    if (!scene) return;

    // A switch asked for that no scene answers.
    if (scene->isSwitching() && scene->getNextSceneName() != kSceneNone &&
        !engine::Director::getInstance()->getNextScene()) {
        if (++switchWaitFrames_ == 2 && !switchFailed_) {
            switchFailed_ = true;
            failedScene_ = scene->getNextSceneName();
            emit(time, "scene: switch to " + failedScene_ + " found no scene (not built yet)");
        }
    } else {
        switchWaitFrames_ = 0;
    }

    const std::string dialog = scene->getCurDialog() ? scene->getCurDialog()->getName() : "";
    if (dialog != dialog_) {
        if (!dialog_.empty()) emit(time, "dialog closed: " + dialog_);
        if (!dialog.empty()) emit(time, "dialog shown: " + dialog);
        dialog_ = dialog;
    }
    std::set<std::string> panels;
    for (const auto& [name, panel] : scene->getUnModalDialogs())
        if (panel && panel->isVisible()) panels.insert(name);
    for (const auto& name : panels)
        if (!panels_.count(name)) emit(time, "panel shown: " + name);
    for (const auto& name : panels_)
        if (!panels.count(name)) emit(time, "panel closed: " + name);
    panels_ = std::move(panels);

    CommonDialog* box = InfoBoxManager::pCommonDialog;
    const bool boxShown = box && box->getParent() == scene && box->isVisible();
    if (boxShown) {
        const std::string title = box->getTitleLabel() ? box->getTitleLabel()->getString() : "";
        const std::string message = box->getMessageLabel() ? box->getMessageLabel()->getString() : "";
        const std::string text = title + " | " + message;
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
    notices_ = std::move(notices);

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
    if (words != guideWords_) {
        if (!words.empty()) emit(time, "tutorial says: " + words);
        guideWords_ = words;
    }
    if (dynamic_cast<HomeScene*>(scene)) observeHome(time);
}

void Transcript::observeHome(double time) {
    // Told as the player reads it: the buildings on the map, then the HUD's labels.
    if (HomeScene::_pHomeMapLayer && BuildingsManager::exists()) {
        const std::vector<Building*> buildings = BuildingsManager::getInstance()->getBuildingList();
        int built = 0;
        for (const Building* b : buildings)
            if (b && b->getLevel() > 0) ++built;
        const std::string city =
            buildings.empty()
                ? ""
                : fmt::format("city: {} buildings on the map ({} built), main camp level {}",
                              buildings.size(), built, BuildingsManager::getInstance()->getMainCampLevel());
        if (city != city_ && !city.empty()) emit(time, city);
        city_ = city;
    }
    const HomeUILayer* hud = HomeScene::_pHomeUILayer;
    if (!hud || !hud->isVisible()) return;
    auto text = [](const engine::LabelTTF* l) { return l ? l->getString() : std::string("?"); };
    const std::string line = fmt::format(
        "hud: {} | VIP {} | fighting value {} | gold {} crystal {} magic crystal {} rune {} | workers {}",
        text(hud->getNameLabel()), text(hud->getVipLabel()),
        hud->getFightLabel() ? hud->getFightLabel()->getString() : std::string("?"),
        text(hud->getResLabel(0)), text(hud->getResLabel(1)), text(hud->getResLabel(2)),
        text(hud->getRuneLabel()), text(hud->getWorkersLabel()));
    if (line != hud_) emit(time, line);
    hud_ = line;
    std::string task;
    if (hud->getTaskProgressLabel() && !hud->getTaskProgressLabel()->getString().empty())
        task = fmt::format("hud task: \"{}\" {}", text(hud->getTaskTextLabel()),
                           hud->getTaskProgressLabel()->getString());
    if (task != task_ && !task.empty()) emit(time, task);
    task_ = task;
    std::string marquee;
    if (hud->getNoticePlate() && hud->getNoticePlate()->isVisible() && hud->getNoticeLabel())
        marquee = hud->getNoticeLabel()->getString();
    if (marquee != marquee_ && !marquee.empty()) emit(time, "hud notice: " + marquee);
    marquee_ = marquee;
}

}  // namespace host
