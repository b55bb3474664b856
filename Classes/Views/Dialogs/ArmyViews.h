#pragma once
// What the army panels share: their atlas, labels, and the army header and member row that the
// own-army panel and every army detail view draw.

#include <string>
#include <vector>

#include <json/value.h>

#include "engine/Geometry.h"
#include "engine/MenuItem.h"

struct sArmyInfo;
struct sArmyMemberInfo;
class ArmyDialog;
class Button;
class Label;
class ScrollView;
class ScrollViewItem;
namespace engine {
class LabelTTF;
class Node;
class Layer;
class Scale9Sprite;
class ScrollViewDelegate;
class Sprite;
}  // namespace engine

namespace armyviews {

inline constexpr const char* kAtlas = "newArmyDialogs.plist";
inline constexpr const char* kIconAtlas = "newArmyIcon1.plist";
inline constexpr const char* kListAtlas = "newArmyLists.plist";
inline constexpr const char* kFont = "LiHei Pro.ttf";

void loadFrames();
engine::LabelTTF* ttf(const std::string& s, float size,
                      const engine::Color3B& colour = engine::Color3B::WHITE);
// A touch-through label at size 20 (or the size given), placed by its lower-left corner.
Label* label(engine::Node* parent, const std::string& s, const engine::Color3B& colour, const engine::Vec2& p,
             float size = 20, const engine::Vec2& anchor = engine::Vec2(0, 0));
engine::Sprite* sprite(engine::Node* parent, const std::string& frame, const engine::Vec2& p);
// A scale-nine sprite of the frame at size (an empty one with a log line when the frame is missing).
engine::Scale9Sprite* nine(const char* frame, const engine::Rect& insets, const engine::Size& size);
// The army icon frame of a number; icon 1 for a number with no picture.
std::string iconFrame(int icon);

// The army header on a 940 x 630 background.
void drawArmyHeader(engine::Node* background, const sArmyInfo& army);
// Member row i (0 = first) of a list.
void drawMemberRow(engine::Node* row, int i, const sArmyMemberInfo& member);

// The framed 940 x 630 background every army panel draws on, centred on and added to the panel.
engine::Scale9Sprite* drawPanelBackground(engine::Node* panel);

// The frame the join, search and top-armies panels draw on, added to the panel: the framed
// background, a first page, a second page (the army's detail view, hidden) and the hidden return
// button to the first.
struct TwoPageFrame {
    engine::Scale9Sprite* background = nullptr;
    engine::Layer* first = nullptr;
    engine::Layer* second = nullptr;
    Button* back = nullptr;
};
TwoPageFrame drawTwoPageFrame(engine::Node* panel, engine::Ref* target, engine::SEL_MenuHandler onBack,
                              const std::string& backName);

// The army detail view the join, search and ranking panels show: the header, the join button
// (enabled only when the player may join), the member caption and the member list.
struct DetailView {
    Button* join = nullptr;
    ScrollView* list = nullptr;
    std::vector<ScrollViewItem*> rows;
};
DetailView drawDetailView(engine::Node* page, float backgroundWidth, const sArmyInfo& army,
                          engine::Ref* target, engine::SEL_MenuHandler onJoin,
                          engine::ScrollViewDelegate* delegate, const std::string& joinName);

// A join request's successful answer (1081): status 1 puts the player in the army it names, and
// the dialog (when there is one) shows the own army; an application left waiting changes nothing.
void takeJoinAnswer(ArmyDialog* dialog, const Json::Value& reply);

}  // namespace armyviews
