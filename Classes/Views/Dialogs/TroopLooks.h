#pragma once
// What the troop screens draw of a soldier type: its head icon and animation at a level, and
// the animation's sheet. Levels outside the look table's ten show the nearest one; an animation
// whose name carries no soldier sheet number is left out.

#include <string>

namespace engine {
class Armature;
class Node;
}  // namespace engine

namespace trooplooks {

// Loads the troop screens' own frames beside the home dialogs' (once per cache).
void loadFrames();

std::string headIcon(int type, int level);
// The look row of the type taken by position in the table, or null past the rows.
std::string animationName(int type, int level);
// Loads the sheet and the animation files and adds the animation to parent at the point; null
// (logged) when the name is empty or names no sheet. sheetNumber is set to the sheet loaded, -1
// when none.
engine::Armature* addAnimation(engine::Node* parent, const std::string& name, float x, float y,
                               int& sheetNumber);
// The random movement of the soldier sheets: a draw of 0-3 tried five times against the last one.
int nextMovement(int previous);
const char* movementName(int index);

}  // namespace trooplooks
