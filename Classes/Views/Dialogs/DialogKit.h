#pragma once
// What the home dialogs share: the commands they send, their texts, labels and notices, the
// typed-text rule, and the one registration of every dialog name.

#include <string>

#include "Utils/GlobalHelpers.h"

#include "engine/Geometry.h"

namespace engine {
class LabelTTF;
class Node;
class Sprite;
}  // namespace engine

namespace homecmd {
enum : int {
    CMD_BUY_WORKER = 1009,
    CMD_SOLDIER_RESEARCH_LIST = 1022,
    CMD_RESEARCH_SPEED_UP = 1024,
    CMD_ARMY_DONATE = 1088,
    CMD_CLEAR_SUPPORT_CD = 1095,
    CMD_RESOURCES_BUY = 1108,
    CMD_PAY_STORE_BUY = 1500,
    CMD_CHAT_SEND = 3000,
    CMD_CHAT_STATE = 3001,
};
}  // namespace homecmd

// Text shown when typed text holds a character the server's charset lacks.
inline constexpr int kTextNotSendable = kUnsendableTextId;

namespace dialogkit {

std::string text(int id);
// Text `id` followed by ":".
std::string textColon(int id);
engine::LabelTTF* label(const std::string& s, float size,
                        const engine::Color3B& colour = engine::Color3B::WHITE);
// A sprite of the frame, or an empty sprite with a log line when the frame is missing.
engine::Sprite* sprite(const char* frame);
// Sets the frame of an existing sprite; a missing frame leaves it and logs.
void setFrame(engine::Sprite* s, const std::string& frame);
// The floating notice of a text, added to the node.
void notice(engine::Node* parent, const std::string& message, int z = 0);
// Loads the atlas of the home dialogs' own frames (once per cache).
void loadFrames();

}  // namespace dialogkit

// Registers every dialog of the home screen under its name, and the HUD's chat panel. Called at
// launch.
void registerHomeDialogs();
