/*
 * Turns a node tree into SVG text and writes it to a file. snapshotSvg takes the visible area from
 * the director, opens the document, lets draw append the tree and closes with a caption strip
 * below the picture. draw recurses through the visible nodes, and a node with an area adds a box
 * styled by its type. SVG paints later elements over earlier ones, so the order of appending is
 * the paint order. Frame maps world points to SVG points.
 */
#include "Snapshot.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <typeinfo>
#include <vector>

#include "engine/Director.h"
#include "engine/LabelBMFont.h"
#include "engine/LabelTTF.h"
#include "engine/LayerColor.h"
#include "engine/Node.h"
#include "engine/Sprite.h"

namespace host {
namespace {

// typeid on the dereferenced pointer names the object's real class, not engine::Node.
// __cxa_demangle returns memory from malloc, hence std::free as the deleter. If it fails, the
// mangled name is used. "engine::" is 8 characters, so "engine::Sprite" becomes "Sprite".
std::string className(const engine::Node* node) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status), std::free);
    std::string text = status == 0 && name ? name.get() : typeid(*node).name();
    if (text.rfind("engine::", 0) == 0) text = text.substr(8);
    return text;
}

// Makes text fit for both element content and quoted attributes. Each input character is handled
// once, so the ampersand of an entity just written is not escaped again. A line break becomes a
// space.
std::string escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\n':
                out += ' ';
                break;
            default:
                out += c;
        }
    }
    return out;
}

struct Frame {
    float x0, y0, width, height;
    // World point to SVG point (y grows downwards there).
    float sx(float x) const { return x - x0; }
    // With y0 = 0 and height = 640, world y 600 becomes 40 and the top edge, 640, becomes 0.
    float sy(float y) const { return height - (y - y0); }
};

// An invisible node ends the walk here, so its whole subtree is left out. Children with negative z
// go beneath the node's own box, the others on top of it.
void draw(const engine::Node* node, const Frame& frame, std::string& out) {
    if (!node->isVisible()) return;
    // Sorting works on a copy, so the node's own child list keeps its order. Equal z values fall
    // back to the order of arrival.
    std::vector<const engine::Node*> children(node->getChildren().begin(), node->getChildren().end());
    std::stable_sort(children.begin(), children.end(), [](const engine::Node* a, const engine::Node* b) {
        if (a->getZOrder() != b->getZOrder()) return a->getZOrder() < b->getZOrder();
        return a->getOrderOfArrival() < b->getOrderOfArrival();
    });
    auto child = children.begin();
    // The iterator stops at the first child with z of 0 or more; the last loop of the function
    // goes on from there.
    for (; child != children.end() && (*child)->getZOrder() < 0; ++child) draw(*child, frame, out);

    const engine::Size& size = node->getContentSize();
    // A node without an area gets no box, but its children are still drawn.
    if (size.width > 0 && size.height > 0) {
        // All four corners are needed because a rotated or mirrored node can have its extremes at
        // any of them. The box drawn is the upright rectangle around them.
        const engine::Vec2 corners[] = {node->convertToWorldSpace({0, 0}),
                                        node->convertToWorldSpace({size.width, 0}),
                                        node->convertToWorldSpace({0, size.height}),
                                        node->convertToWorldSpace({size.width, size.height})};
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const auto& c : corners) {
            minX = std::min(minX, c.x);
            maxX = std::max(maxX, c.x);
            minY = std::min(minY, c.y);
            maxY = std::max(maxY, c.y);
        }
        const float x = frame.sx(minX);
        // SVG wants the top left corner, and with y flipped the top is the largest world y.
        const float y = frame.sy(maxY);
        const float w = maxX - minX;
        const float h = maxY - minY;
        const std::string kind = className(node);
        const std::string title =
            escape(kind + (node->getName().empty() ? "" : " \"" + node->getName() + "\"") +
                   fmt::format(" z={}", node->getZOrder()));
        if (auto* layer = dynamic_cast<const engine::LayerColor*>(node)) {
            const engine::Color3B c = layer->getDisplayedColor();
            // The opacity goes from 0..255 to 0..1, so 128 is written as 0.50.
            out += fmt::format(
                "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"rgb({},{},{})\" "
                "fill-opacity=\"{:.2f}\" stroke=\"#888\" stroke-width=\"0.5\"><title>{}</title></rect>\n",
                x, y, w, h, c.r, c.g, c.b, layer->getDisplayedOpacity() / 255.0, title);
        } else if (auto* label = dynamic_cast<const engine::LabelTTF*>(node)) {
            const engine::Color3B c = label->getDisplayedColor();
            // The text baseline sits at 80% of the box height. The font size is held to the box
            // height but not below 8: font 24 in a box 20 high gives 20, in a box 5 high it gives
            // 8.
            out += fmt::format(
                "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"none\" "
                "stroke=\"#c60\" "
                "stroke-width=\"0.5\" stroke-dasharray=\"2,2\"><title>{}</title></rect>\n"
                "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"{:.0f}\" fill=\"rgb({},{},{})\">{}</text>\n",
                x, y, w, h, title, x, y + h * 0.8f, std::max(8.0f, std::min(h, label->getFontSize())), c.r,
                c.g, c.b, escape(label->getString()));
        } else if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) {
            out += fmt::format(
                "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"#9cf\" "
                "fill-opacity=\"0.25\" "
                "stroke=\"#36c\" stroke-width=\"1\"><title>{}</title></rect>\n"
                "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"10\" fill=\"#036\">{}</text>\n",
                x, y, w, h, title, x + 2, y + 11, escape(sprite->getDisplayFrameName()));
        } else {
            out += fmt::format(
                "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"none\" "
                "stroke=\"#aaa\" "
                "stroke-width=\"0.5\" stroke-dasharray=\"4,3\"><title>{}</title></rect>\n",
                x, y, w, h, title);
        }
    }
    for (; child != children.end(); ++child) draw(*child, frame, out);
}

}  // namespace

std::string snapshotSvg(engine::Node* root, const std::string& caption) {
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size size = director->getVisibleSize();
    const Frame frame{origin.x, origin.y, size.width, size.height};
    // The arguments are numbered because they repeat: {0} is the width, {1} the picture height and
    // {2} that height plus 24 for the caption. A 960 x 640 area gives a document of 960 x 664.
    std::string out = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0:.0f}\" height=\"{2:.0f}\" viewBox=\"0 0 "
        "{0:.0f} "
        "{2:.0f}\" font-family=\"sans-serif\">\n"
        "<rect x=\"0\" y=\"0\" width=\"{0:.0f}\" height=\"{1:.0f}\" fill=\"#222\"/>\n",
        size.width, size.height, size.height + 24);
    // Without a root the result is still a complete document, with just the background and the
    // caption.
    if (root) draw(root, frame, out);
    out += fmt::format(
        "<rect x=\"0\" y=\"{:.0f}\" width=\"{:.0f}\" height=\"24\" fill=\"#000\"/>\n<text x=\"6\" "
        "y=\"{:.0f}\" "
        "font-size=\"14\" fill=\"#fff\">{}</text>\n</svg>\n",
        size.height, size.width, size.height + 17, escape(caption));
    return out;
}

bool writeSnapshot(engine::Node* root, const std::string& dir, const std::string& name,
                   const std::string& caption) {
    std::error_code ec;
    // The error code overload does not throw for a file system error; a folder that could not be
    // made shows up as the failed open below.
    std::filesystem::create_directories(dir, ec);
    std::ofstream file(std::filesystem::path(dir) / name, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file << snapshotSvg(root, caption);
    return static_cast<bool>(file);
}

}  // namespace host
