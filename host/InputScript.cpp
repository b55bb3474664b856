#include "InputScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Platform/GameApplication.h"
#include "Platform/JniEntry.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Ime.h"
#include "engine/Keypad.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/Touch.h"

namespace host {
namespace {

engine::Node* findVisible(engine::Node* node, const std::string& name) {
    if (!node || !node->isVisible()) return nullptr;
    if (node->getName() == name) return node;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* hit = findVisible(child, name)) return hit;
    return nullptr;
}

engine::Vec2 worldCentre(engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

void tapAt(const engine::Vec2& world) {
    engine::RefPtr<engine::Touch> touch(engine::Touch::create(0, world));
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    touches->touchesBegan({touch.get()});
    touches->touchesEnded({touch.get()});
}

}  // namespace

InputScript InputScript::parse(const std::string& text) {
    InputScript script;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        const size_t start = raw.find_first_not_of(" \t\r");
        if (start == std::string::npos || raw[start] == '#') continue;
        std::istringstream words(raw.substr(start));
        InputAction a;
        a.line = number;
        if (!(words >> a.time >> a.verb) || a.time < 0) {
            script.error = fmt::format("line {}: expected a time and an action", number);
            return script;
        }
        bool ok = true;
        if (a.verb == "tap") {
            ok = static_cast<bool>(words >> a.x >> a.y);
        } else if (a.verb == "tap-node") {
            ok = static_cast<bool>(words >> a.node);
        } else if (a.verb == "type") {
            ok = static_cast<bool>(words >> a.node);
            std::getline(words, a.text);
            const size_t t = a.text.find_first_not_of(' ');
            a.text = t == std::string::npos ? "" : a.text.substr(t);
        } else if (a.verb == "plugin-login-fails") {
            // The platform's login result code (3 network error, 5 failure, 6 cancelled).
            ok = static_cast<bool>(words >> a.x);
        } else if (a.verb != "back" && a.verb != "background" && a.verb != "foreground" &&
                   a.verb != "surface") {
            script.error = fmt::format("line {}: unknown action \"{}\"", number, a.verb);
            return script;
        }
        if (!ok) {
            script.error = fmt::format("line {}: \"{}\" is missing its arguments", number, a.verb);
            return script;
        }
        script.actions.push_back(std::move(a));
    }
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const InputAction& l, const InputAction& r) { return l.time < r.time; });
    return script;
}

InputScript InputScript::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        InputScript script;
        script.error = "cannot read " + path;
        return script;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

std::string playInput(const InputAction& a) {
    engine::Director* director = engine::Director::getInstance();
    engine::Node* scene = director->getRunningScene();
    if (a.verb == "tap") {
        tapAt({a.x, a.y});
        return fmt::format("input: tap at ({:.0f}, {:.0f})", a.x, a.y);
    }
    if (a.verb == "tap-node" || a.verb == "type") {
        engine::Node* node = findVisible(scene, a.node);
        if (!node) return "input: no visible node named " + a.node;
        if (a.verb == "tap-node") {
            const engine::Vec2 at = worldCentre(node);
            tapAt(at);
            return fmt::format("input: tap on {} at ({:.0f}, {:.0f})", a.node, at.x, at.y);
        }
        auto* box = dynamic_cast<engine::EditBox*>(node);
        if (!box) return "input: " + a.node + " is no edit box";
        box->attachWithIME();
        engine::ImeDispatcher::instance().insertText(a.text);
        // What was typed is not repeated: it may be a password.
        return fmt::format("input: {} characters typed into {}", a.text.size(), a.node);
    }
    if (a.verb == "back") {
        director->getKeypadDispatcher()->dispatchKeypad(engine::KeyCode::Back);
        return "input: back key";
    }
    GameApplication* app = GameApplication::getInstance();
    if (a.verb == "background") {
        if (app) app->applicationDidEnterBackground();
        return "app: entered the background";
    }
    if (a.verb == "foreground") {
        if (app) app->applicationWillEnterForeground();
        return "app: back in the foreground";
    }
    if (a.verb == "surface") {
        const engine::Size frame = director->getFrameSize();
        Java_org_engine_lib_EngineRenderer_nativeInit(nullptr, nullptr, static_cast<jint>(frame.width),
                                                      static_cast<jint>(frame.height));
        return "app: GL surface re-created";
    }
    return "input: unknown action " + a.verb;
}

}  // namespace host
