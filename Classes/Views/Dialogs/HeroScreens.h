#pragma once
// What the hero screens share: their atlas, the hero look and figure lookups that tolerate a
// missing row, and the four resource boxes along a dialog's bottom edge.

#include <string>
#include <vector>

#include "Utils/GlobalHelpers.h"

#include "engine/Geometry.h"

class HeroInfo;
struct HeroProperty;
namespace engine {
class LabelTTF;
class Node;
class Sprite;
}  // namespace engine

namespace heroscreens {

inline constexpr const char* kAtlas = "newHeroDialogs.plist";
inline constexpr engine::Color3B kBrown(86, 26, 19);
inline constexpr int kSheetCount = 11;

// Loads the hero screens' atlas (again after a purge took its frames).
void loadFrames();
engine::Sprite* sprite(const std::string& frame);
// A sprite of the frame scaled to fit w x h (a missing frame gives an empty sprite).
engine::Sprite* iconSized(const std::string& frame, float w, float h);
engine::LabelTTF* label(const std::string& s, float size,
                        const engine::Color3B& colour = engine::Color3B::WHITE);

// The look row of a hero type; null with a log line when the table has none.
HeroProperty* look(int heroType);
// The figure's armature for a level, "" with a log line when the row, the level (1-50) or the
// sheet number inside the name (characters 4-6, 0-10) is missing.
std::string figureName(const HeroProperty* row, int level);
// The hero sheet (newHero + three digits) of a figure name; "" when the name carries no sheet number.
std::string figureSheet(const std::string& name);

// The four resource boxes (gold, crystal, magic crystal, rune) along the bottom of a frame of
// width w; their amount labels in box order.
std::vector<engine::LabelTTF*> addResourceBoxes(engine::Node* frame, float w);
// Refreshes the labels of addResourceBoxes.
void showResources(const std::vector<engine::LabelTTF*>& labels);

}  // namespace heroscreens
