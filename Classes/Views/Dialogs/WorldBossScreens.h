#pragma once
// What the three world-boss screens share: their frames, the common dialog frame (background,
// close and back buttons, title), scaled pictures that tolerate a missing frame, and their
// registration under the names the HUD, the home scene and the set-up dialog show.

#include <string>

#include "engine/Callbacks.h"
#include "engine/Geometry.h"

class Button;
class Dialog;
namespace engine {
class LabelTTF;
class Menu;
class Node;
class Sprite;
}  // namespace engine

inline constexpr const char* kWorldBossDialogName = "WorldBossDialog";
inline constexpr const char* kWorldBossNameDialogName = "WorldBossNameDialog";
inline constexpr const char* kWorldBossRankDialogName = "WorldBossRankDialog";

namespace bossscreens {

enum : int {
    CMD_WORLD_BOSS_HEARTEN = 2051,
    CMD_WORLD_BOSS_CLEAR_CD = 2052,
    CMD_WORLD_BOSS_RANK = 2054,
    CMD_WORLD_BOSS_TREND = 2056,
};
// The result the server gives for a boss outside its time window; its text is shown locally too.
inline constexpr int kResultBossClosed = -75;
inline constexpr int kBoxTitle = 26;
// Seconds between the boss dialog's automatic refreshes.
inline constexpr int kRefreshConstant = 157;

inline constexpr engine::Color3B kCaptionColour(245, 231, 187);
inline constexpr engine::Color3B kRewardCountColour(245, 248, 158);

void loadFrames();
std::string text(int id);
engine::LabelTTF* label(const std::string& s, float size,
                        const engine::Color3B& colour = engine::Color3B::WHITE);
// A label centred (or at the anchor) on p in parent.
engine::LabelTTF* addLabel(engine::Node* parent, const std::string& s, float size, const engine::Vec2& p,
                           const engine::Color3B& colour = engine::Color3B::WHITE,
                           const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f));
// A sprite of the frame, or an empty sprite with a log line when the frame is missing or "" is asked.
engine::Sprite* sprite(const std::string& frame);
void scaleToWidth(engine::Node* n, float w);
void scaleToHeight(engine::Node* n, float h);
// The rule of the world-boss dialogs: a boss may be entered and attacked only inside its window.
bool inWindow(double timeToStart, double timeLeft);
// The -75 box.
void showClosedBox();

// The dialog's background "frame/frame_002.png" at the screen's centre as its background node,
// with its title and close button in one menu on it (the dialog takes back as its bg).
struct Frame {
    engine::Sprite* back = nullptr;
    engine::Menu* menu = nullptr;
    Button* close = nullptr;
    engine::LabelTTF* title = nullptr;
};
Frame buildFrame(Dialog* dialog, const std::string& title);
// The back button in the top-left corner of the frame, in its menu.
Button* addBackButton(const Frame& frame, engine::Ref* target, engine::SEL_MenuHandler selector);
template <class T>
Button* addBackButton(const Frame& frame, T* target, void (T::*selector)(engine::Ref*)) {
    return addBackButton(frame, static_cast<engine::Ref*>(target), engine::menu_fn(selector));
}

}  // namespace bossscreens

// Registers the three screens under their names (called with the other home dialogs).
void registerWorldBossDialogs();
