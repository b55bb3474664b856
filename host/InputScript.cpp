/*
 * Turns script text into a time-ordered list of actions and plays them one at a time on the
 * running scene through the engine's own touch, IME and keypad dispatchers. Loading reads a file
 * and hands its text to the parser, which checks each line's arguments. Playing and the node wait
 * share one search for a visible node by name, so both see the same nodes. Nothing here keeps the
 * time or the place in the script: the caller does, and turns the returned texts into a record.
 */
#include "InputScript.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "Platform/GameApplication.h"
#include "Platform/JniEntry.h"
#include "Views/Supports/TeachLayer.h"
#include "Views/Supports/TeachManager.h"
#include "engine/Director.h"
#include "engine/EditBox.h"
#include "engine/Ime.h"
#include "engine/Keypad.h"
#include "engine/Node.h"
#include "engine/SceneNode.h"
#include "engine/Touch.h"

namespace host {
namespace {

// Depth-first search that tests a node before its children, so the first match in child order wins
// when a name occurs twice. A hidden node ends the search of its whole subtree, and a null node,
// such as no running scene, finds nothing.
engine::Node* findVisible(engine::Node* node, const std::string& name) {
    if (!node || !node->isVisible()) return nullptr;
    if (node->getName() == name) return node;
    for (engine::Node* child : node->getChildren())
        if (engine::Node* hit = findVisible(child, name)) return hit;
    return nullptr;
}

// The centre is taken in the node's own space and then converted: a 200 by 80 node gives local
// (100, 40), which its parents' transforms turn into a world point.
engine::Vec2 worldCentre(engine::Node* node) {
    const engine::Size& s = node->getContentSize();
    return node->convertToWorldSpace({s.width / 2, s.height / 2});
}

void tapAt(const engine::Vec2& world) {
    // The same touch object is used for begin and end, so listeners can match the two; the RefPtr
    // holds it across both calls.
    engine::RefPtr<engine::Touch> touch(engine::Touch::create(0, world));
    engine::TouchDispatcher* touches = engine::Director::getInstance()->getTouchDispatcher();
    touches->touchesBegan({touch.get()});
    touches->touchesEnded({touch.get()});
}

}  // namespace

// Stops at the first bad line. The actions read before it are still in the result, not yet sorted,
// so check the error before using them.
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
        // Only wait verbs may carry the mark: "wait-line?" becomes an optional "wait-line", while
        // "tap?" keeps its mark and is refused below as unknown.
        if (a.verb.size() > 1 && a.verb.rfind("wait-", 0) == 0 && a.verb.back() == '?') {
            a.optional = true;
            a.verb.pop_back();
        }
        if (a.verb == "tap") {
            ok = static_cast<bool>(words >> a.x >> a.y);
        } else if (a.verb == "tap-node") {
            ok = static_cast<bool>(words >> a.node);
        } else if (a.verb == "type") {
            ok = static_cast<bool>(words >> a.node);
            std::getline(words, a.text);
            // Only the blanks before the text are dropped, so spaces inside it survive. A line
            // with no text is accepted and types an empty string.
            const size_t t = a.text.find_first_not_of(' ');
            a.text = t == std::string::npos ? "" : a.text.substr(t);
        } else if (a.verb == "drag") {
            ok = static_cast<bool>(words >> a.x >> a.y >> a.toX >> a.toY);
        } else if (a.verb == "wait-scene" || a.verb == "wait-node" || a.verb == "wait-line") {
            // The text, then the time-out as its last word.
            std::string rest;
            std::getline(words, rest);
            // For " dialog shown: X 30" from is 1 and cut is 16, giving the text "dialog shown: X"
            // and the time-out "30". With " 30" alone cut is 0, not past from, so the line is
            // refused for lack of a text.
            const size_t from = rest.find_first_not_of(' ');
            const size_t cut = rest.find_last_of(' ');
            ok = from != std::string::npos && cut != std::string::npos && cut > from;
            if (ok) {
                char* end = nullptr;
                const std::string last = rest.substr(cut + 1);
                // The whole word must be a number above zero, so "30s" or "0" fails. Scene and
                // node names must be one word; only wait-line may hold spaces.
                a.timeout = std::strtod(last.c_str(), &end);
                a.node = rest.substr(from, cut - from);
                ok = !last.empty() && end && *end == '\0' && a.timeout > 0 &&
                     (a.verb == "wait-line" || a.node.find(' ') == std::string::npos);
            }
        } else if (a.verb == "label" || a.verb == "snapshot") {
            ok = static_cast<bool>(words >> a.node);
        } else if (a.verb == "skip-if-scene") {
            // The scene, then the label.
            ok = static_cast<bool>(words >> a.node >> a.text);
        } else if (a.verb == "plugin-login-fails") {
            // The platform's login result code (3 network error, 5 failure, 6 cancelled).
            ok = static_cast<bool>(words >> a.x);
        } else if (a.verb != "back" && a.verb != "tap-highlight" && a.verb != "background" &&
                   a.verb != "foreground" && a.verb != "surface") {
            script.error = fmt::format("line {}: unknown action \"{}\"", number, a.verb);
            return script;
        }
        if (!ok) {
            script.error = fmt::format("line {}: \"{}\" is missing its arguments", number, a.verb);
            return script;
        }
        script.actions.push_back(std::move(a));
    }
    // The sort must be stable: actions with equal times play in the order they were written.
    std::stable_sort(script.actions.begin(), script.actions.end(),
                     [](const InputAction& l, const InputAction& r) { return l.time < r.time; });
    return script;
}

// Looks forward only, so a skip never jumps back and a label name may be used again later in the
// script.
size_t InputScript::findLabel(const std::string& name, size_t from) const {
    for (size_t i = from; i < actions.size(); ++i)
        if (actions[i].verb == "label" && actions[i].node == name) return i;
    return actions.size();
}

// An unreadable file is reported in the same field as a bad line, so callers have one check to
// make. An empty file gives no actions and no error.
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

// A failure to play comes back as text, not as an exception. Verbs with no branch here, such as
// snapshot or the waits, reach the last line as unknown, so the caller handles them itself.
std::string playInput(const InputAction& a) {
    engine::Director* director = engine::Director::getInstance();
    engine::Node* scene = director->getRunningScene();
    if (a.verb == "tap") {
        tapAt({a.x, a.y});
        return fmt::format("input: tap at ({:.0f}, {:.0f})", a.x, a.y);
    }
    if (a.verb == "tap-node" || a.verb == "type") {
        // The node is looked up at the moment of play, so it must already be visible; a wait-node
        // placed before it uses the same search.
        engine::Node* node = findVisible(scene, a.node);
        if (!node) return "input: no visible node named " + a.node;
        if (a.verb == "tap-node") {
            const engine::Vec2 at = worldCentre(node);
            tapAt(at);
            return fmt::format("input: tap on {} at ({:.0f}, {:.0f})", a.node, at.x, at.y);
        }
        auto* box = dynamic_cast<engine::EditBox*>(node);
        if (!box) return "input: " + a.node + " is no edit box";
        // insertText names no box, so this one has to be attached first.
        box->attachWithIME();
        engine::ImeDispatcher::instance().insertText(a.text);
        // What was typed is not repeated: it may be a password.
        return fmt::format("input: {} characters typed into {}", a.text.size(), a.node);
    }
    if (a.verb == "tap-highlight") {
        // Asking exists() first means getInstance() is not called when there is no manager.
        TeachLayer* teach = TeachManager::exists() ? TeachManager::getInstance()->getTeachLayer() : nullptr;
        if (!teach || !teach->isVisibleInTree() || !teach->getRectNode() ||
            !teach->getRectNode()->isVisibleInTree())
            return "input: the tutorial highlights nothing";
        const engine::Rect& r = teach->getTouchRect();
        // A highlighted row of buttons is tapped on its first button, not between two.
        const auto& xs = teach->getHandXs();
        // The hand positions are offsets from the rectangle's left edge: with origin 300, width
        // 400 and a first offset of 50 the tap lands at 350, not at the middle, 500.
        const float x =
            xs.empty() ? r.origin.x + r.size.width / 2 : r.origin.x + static_cast<float>(xs.front());
        const engine::Vec2 at(x, r.origin.y + r.size.height / 2);
        tapAt(at);
        return fmt::format("input: tap on the tutorial's highlight at ({:.0f}, {:.0f})", at.x, at.y);
    }
    if (a.verb == "drag") {
        // Begin, a few moves on the way, end: scroll views and swipe listeners see a real draw.
        constexpr int kSteps = 8;
        engine::TouchDispatcher* touches = director->getTouchDispatcher();
        engine::RefPtr<engine::Touch> touch(engine::Touch::create(0, {a.x, a.y}));
        touches->touchesBegan({touch.get()});
        for (int i = 1; i <= kSteps; ++i) {
            const float f = static_cast<float>(i) / kSteps;
            // From 600 to 300 the first step gives 562.5, and the eighth has f = 1, so the finger
            // is at the target before the touch ends. Without the cast above, f would be 0 until
            // the last step.
            touch->moveTo({a.x + (a.toX - a.x) * f, a.y + (a.toY - a.y) * f});
            touches->touchesMoved({touch.get()});
        }
        touches->touchesEnded({touch.get()});
        return fmt::format("input: drag from ({:.0f}, {:.0f}) to ({:.0f}, {:.0f})", a.x, a.y, a.toX, a.toY);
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
        // Calls the JNI entry directly with the current frame size, so the surface keeps its
        // dimensions; there is no Java side to pass, hence the null pointers.
        Java_org_engine_lib_EngineRenderer_nativeInit(nullptr, nullptr, static_cast<jint>(frame.width),
                                                      static_cast<jint>(frame.height));
        return "app: GL surface re-created";
    }
    // Only the text is made here; the jump is the caller's, using findLabel.
    if (a.verb == "label" || a.verb == "skip-if-scene") return "input: " + a.verb + " " + a.node;
    return "input: unknown action " + a.verb;
}

// Answers for this moment without waiting or looking at the time-out, so it has to be asked again
// until it holds.
bool waitHolds(const InputAction& a) {
    engine::Node* scene = engine::Director::getInstance()->getRunningScene();
    if (a.verb == "wait-node") return findVisible(scene, a.node) != nullptr;
    return false;
}

}  // namespace host
