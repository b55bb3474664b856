#pragma once
// Bitmap-font labels from text .fnt files. Advances, kerning and the line height come from the file;
// a character the file lacks (or a label whose file is missing) falls back to the TrueType metrics
// of LabelTTF.h at the file's size (32 when unknown).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/LabelTTF.h"
#include "engine/Node.h"

namespace engine {

struct BMFontConfiguration {
    struct Glyph {
        Rect rect;
        Vec2 offset;
        float xAdvance = 0;
    };
    std::string face;
    float size = 32;
    float lineHeight = 0;  // 0 when the file does not give one
    float base = 0;
    std::vector<std::string> pages;
    std::map<char32_t, Glyph> glyphs;
    std::map<std::pair<char32_t, char32_t>, float> kerning;

    // Parses the text format; false when nothing usable was found.
    bool parse(const std::string& text);
    // Cached by full path; null (and a log line) when the file is missing or unusable.
    static std::shared_ptr<const BMFontConfiguration> load(const std::string& fntFile);
    static void purgeCache();

    float advanceOf(char32_t c) const;
    float effectiveLineHeight() const { return lineHeight > 0 ? lineHeight : TextMetrics::lineHeight(size); }
};

class LabelBMFont : public Node {
  public:
    static LabelBMFont* create();
    // A missing font still gives a label (fallback metrics); the log names the file.
    static LabelBMFont* create(const std::string& text, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT);

    virtual bool initWithString(const std::string& text, const std::string& fntFile, float width = 0,
                                TextHAlignment alignment = TextHAlignment::LEFT);
    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFntFile(const std::string& fntFile);
    const std::string& getFntFile() const { return fntFile_; }
    void setWidth(float width);
    void setAlignment(TextHAlignment a) { alignment_ = a; }
    TextHAlignment getAlignment() const { return alignment_; }
    bool hasFontFile() const { return config_ != nullptr; }
    const std::vector<std::string>& getLines() const { return lines_; }
    float lineWidth(const std::string& line) const;

    LabelBMFont();

  private:
    void relayout();
    std::string text_;
    std::string fntFile_;
    std::shared_ptr<const BMFontConfiguration> config_;
    float width_ = 0;
    TextHAlignment alignment_ = TextHAlignment::LEFT;
    std::vector<std::string> lines_;
};

}  // namespace engine
