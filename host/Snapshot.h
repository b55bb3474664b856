#pragma once
// A picture of the screen as SVG: every visible node's box in world space, drawn in the order a
// renderer would draw them (z order), with colour layers filled, sprites named by their frame and
// labels showing their text. Opens in any browser.

#include <string>

namespace engine {
class Node;
}

namespace host {

// The SVG text of the tree under root, framed by the director's visible area.
std::string snapshotSvg(engine::Node* root, const std::string& caption);
// Writes it to dir/name (dir is created); false when it could not be written.
bool writeSnapshot(engine::Node* root, const std::string& dir, const std::string& name,
                   const std::string& caption);

}  // namespace host
