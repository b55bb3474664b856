/*
 * Loads bitmap font descriptions in the text .fnt format and lays out labels with their metrics. A
 * configuration is parsed once per full path and then shared through a process-wide cache. A label
 * keeps its text, font and width, and relayout turns these into lines and a content size, so each
 * setter here ends by calling it. With no usable font a label still gets a layout, from the
 * TextMetrics estimates at size 32.
 */
#include "engine/LabelBMFont.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/FileUtils.h"
#include "engine/Log.h"

namespace engine {

namespace {

std::map<std::string, std::shared_ptr<const BMFontConfiguration>>& fontCache() {
    static std::map<std::string, std::shared_ptr<const BMFontConfiguration>> cache;
    return cache;
}

// key=value pairs of one line; values may be quoted.
std::map<std::string, std::string> fieldsOf(const std::string& line) {
    std::map<std::string, std::string> out;
    // Starting at the first space skips the tag. "char id=65 x=2" gives id=65 and x=2; a line
    // without a space gives no fields.
    std::size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t eq = line.find('=', i);
        if (eq == std::string::npos) break;
        std::string key = line.substr(i, eq - i);
        std::size_t v = eq + 1;
        std::string value;
        // Quotes let a value hold spaces, as in face="My Font". With no closing quote the value
        // runs to the end of the line.
        if (v < line.size() && line[v] == '"') {
            std::size_t close = line.find('"', v + 1);
            if (close == std::string::npos) close = line.size();
            value = line.substr(v + 1, close - v - 1);
            i = close + 1;
        } else {
            std::size_t sp = line.find(' ', v);
            value = line.substr(v, sp == std::string::npos ? std::string::npos : sp - v);
            // At the last value sp is npos, which ends the loop.
            i = sp;
        }
        out[key] = value;
    }
    return out;
}

float f(const std::map<std::string, std::string>& m, const char* key) {
    // A missing field reads as 0, and so does one that does not start with a number.
    auto it = m.find(key);
    return it == m.end() ? 0.0f : std::strtof(it->second.c_str(), nullptr);
}

}  // namespace

// Reads line by line and skips unknown tags. The result is true once an info, common or char line
// was seen; page and kerning lines alone do not make a font.
bool BMFontConfiguration::parse(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        // Files with CRLF line ends leave a '\r' that would otherwise stick to the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag = line.substr(0, line.find(' '));
        auto fields = fieldsOf(line);
        if (tag == "info") {
            face = fields["face"];
            // The size may be written as a negative number, so only its magnitude counts. A zero
            // or missing size leaves the member's earlier value in place.
            float s = std::abs(f(fields, "size"));
            if (s > 0) size = s;
            any = true;
        } else if (tag == "common") {
            lineHeight = f(fields, "lineHeight");
            base = f(fields, "base");
            any = true;
        } else if (tag == "page") {
            pages.push_back(fields["file"]);
        } else if (tag == "char") {
            Glyph g;
            g.rect = Rect(f(fields, "x"), f(fields, "y"), f(fields, "width"), f(fields, "height"));
            g.offset = Vec2(f(fields, "xoffset"), f(fields, "yoffset"));
            g.xAdvance = f(fields, "xadvance");
            long id = std::strtol(fields["id"].c_str(), nullptr, 10);
            if (id >= 0) glyphs[static_cast<char32_t>(id)] = g;
            any = true;
        } else if (tag == "kerning") {
            long a = std::strtol(fields["first"].c_str(), nullptr, 10);
            long b = std::strtol(fields["second"].c_str(), nullptr, 10);
            // Keyed by the ordered pair, so "AV" and "VA" are separate entries.
            kerning[{static_cast<char32_t>(a), static_cast<char32_t>(b)}] = f(fields, "amount");
        }
    }
    return any;
}

// Returns null when the file cannot be found or parsed. Failures are logged and not cached, so the
// next call tries again.
std::shared_ptr<const BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(fntFile);
    if (full.empty()) {
        log("LabelBMFont: font \"" + fntFile + "\" not found");
        return nullptr;
    }
    // The resolved path is the key, so two names that lead to the same full path share one
    // configuration.
    auto& cache = fontCache();
    if (auto it = cache.find(full); it != cache.end()) return it->second;
    auto config = std::make_shared<BMFontConfiguration>();
    if (!config->parse(files->getStringFromFile(full))) {
        log("LabelBMFont: font \"" + fntFile + "\" is unusable");
        return nullptr;
    }
    cache[full] = config;
    return config;
}

void BMFontConfiguration::purgeCache() {
    // Only the cache's own references go. A configuration still held elsewhere lives on, and the
    // next load of its path parses the file again.
    fontCache().clear();
}

float BMFontConfiguration::advanceOf(char32_t c) const {
    auto it = glyphs.find(c);
    // A character missing from the font still takes up room: the TextMetrics estimate at the
    // font's size.
    return it != glyphs.end() ? it->second.xAdvance : TextMetrics::advance(c, size);
}

LabelBMFont::LabelBMFont() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

LabelBMFont* LabelBMFont::create() {
    auto* l = makeAutoreleased<LabelBMFont>();
    l->initWithString("", "");
    return l;
}

LabelBMFont* LabelBMFont::create(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment) {
    auto* l = makeAutoreleased<LabelBMFont>();
    l->initWithString(text, fntFile, width, alignment);
    return l;
}

bool LabelBMFont::initWithString(const std::string& text, const std::string& fntFile, float width,
                                 TextHAlignment alignment) {
    text_ = text;
    fntFile_ = fntFile;
    // An empty name means no font and skips load, which would log it as not found.
    config_ = fntFile.empty() ? nullptr : BMFontConfiguration::load(fntFile);
    width_ = width;
    alignment_ = alignment;
    relayout();
    return true;
}

void LabelBMFont::setString(const std::string& text) {
    text_ = text;
    relayout();
}

void LabelBMFont::setFntFile(const std::string& fntFile) {
    fntFile_ = fntFile;
    config_ = BMFontConfiguration::load(fntFile);
    relayout();
}

void LabelBMFont::setWidth(float width) {
    width_ = width;
    relayout();
}

float LabelBMFont::lineWidth(const std::string& line) const {
    std::u32string cps = utf8ToCodePoints(line);
    float w = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        if (config_) {
            w += config_->advanceOf(cps[i]);
            if (i + 1 < cps.size()) {
                auto k = config_->kerning.find({cps[i], cps[i + 1]});
                if (k != config_->kerning.end()) w += k->second;
            }
        } else {
            w += TextMetrics::advance(cps[i], 32);
        }
    }
    return w;
}

void LabelBMFont::relayout() {
    lines_.clear();
    const float size = config_ ? config_->size : 32.0f;
    const float lh = config_ ? config_->effectiveLineHeight() : TextMetrics::lineHeight(32);
    // Empty text must skip wrapping, which would return one empty line; this way the label has no
    // lines and a height of 0.
    if (!text_.empty()) {
        // The TrueType breaking rules, measured with the font's own advances where it has them.
        if (config_) {
            lines_ =
                TextMetrics::wrapWith(text_, width_, [this](char32_t c) { return config_->advanceOf(c); });
        } else {
            lines_ = TextMetrics::wrap(text_, size, width_);
        }
    }
    float w = 0;
    for (const auto& l : lines_) w = std::max(w, lineWidth(l));
    // A set width is a minimum for the box. Lines can still be wider, as wrapping measures
    // advances without kerning and one over-wide character gets a line of its own.
    if (width_ > 0) w = std::max(w, width_);
    setContentSize(Size(w, lh * static_cast<float>(lines_.size())));
}

}  // namespace engine
