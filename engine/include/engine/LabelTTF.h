#pragma once
// TrueType labels with deterministic text metrics (no font is opened):
//   advance of an ASCII character = 0.5 x font size; of any other code point = 1.0 x font size;
//   line height = 1.2 x font size.
// Without dimensions the content size is the widest line x (lines x line height). With a width,
// lines wrap inside it: at spaces between ASCII words, anywhere between other code points, and a
// word wider than the box is cut. A dimensions height of 0 grows with the lines; otherwise the
// content size is the box and the lines are placed by the vertical alignment.

#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace engine {

enum class TextHAlignment { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment { TOP = 0, CENTER = 1, BOTTOM = 2 };

// The metrics shared by text nodes without a font file.
struct TextMetrics {
    static float advance(char32_t codePoint, float fontSize);
    static float lineHeight(float fontSize) { return fontSize * 1.2f; }
    static float width(const std::string& utf8, float fontSize);
    // Lines after explicit breaks and wrapping inside maxWidth (0: no wrapping).
    static std::vector<std::string> wrap(const std::string& utf8, float fontSize, float maxWidth);
    // The same breaking rules with another font's advances (a bitmap font's glyphs).
    static std::vector<std::string> wrapWith(const std::string& utf8, float maxWidth,
                                             const std::function<float(char32_t)>& advance);
};

// UTF-8 helpers; malformed bytes count as one code point each.
std::u32string utf8ToCodePoints(const std::string& utf8);
std::string codePointsToUtf8(const std::u32string& cps);
std::size_t utf8Length(const std::string& utf8);

class LabelTTF : public Node {
  public:
    static LabelTTF* create();
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize);
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment,
                            TextVAlignment vAlignment = TextVAlignment::TOP);

    virtual bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                                const Size& dimensions = Size(0, 0),
                                TextHAlignment hAlignment = TextHAlignment::CENTER,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setFontName(const std::string& name) { fontName_ = name; }
    const std::string& getFontName() const { return fontName_; }
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }
    void setDimensions(const Size& dimensions);
    const Size& getDimensions() const { return dimensions_; }
    void setHorizontalAlignment(TextHAlignment a);
    TextHAlignment getHorizontalAlignment() const { return hAlignment_; }
    void setVerticalAlignment(TextVAlignment a);
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }

    void enableStroke(const Color3B& color, float size) {
        strokeEnabled_ = true;
        strokeColor_ = color;
        strokeSize_ = size;
    }
    void disableStroke() { strokeEnabled_ = false; }
    bool isStrokeEnabled() const { return strokeEnabled_; }
    const Color3B& getStrokeColor() const { return strokeColor_; }
    float getStrokeSize() const { return strokeSize_; }
    void enableShadow(const Size& offset, float opacity, float blur) {
        shadowEnabled_ = true;
        shadowOffset_ = offset;
        shadowOpacity_ = opacity;
        shadowBlur_ = blur;
    }
    void disableShadow() { shadowEnabled_ = false; }
    bool isShadowEnabled() const { return shadowEnabled_; }
    const Size& getShadowOffset() const { return shadowOffset_; }
    float getShadowOpacity() const { return shadowOpacity_; }
    float getShadowBlur() const { return shadowBlur_; }
    void setFontFillColor(const Color3B& c) { setColor(c); }

    // Shows only a window of the rendered text; the content size becomes the window's size.
    // A zero-size rectangle goes back to the whole text.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return textureRect_; }

    // The laid-out lines and their rectangles in node space (what a renderer would draw).
    const std::vector<std::string>& getLines() const { return lines_; }
    std::vector<Rect> getLineRects() const;
    // Size of the text itself, before the dimensions box.
    Size getTextSize() const;

    LabelTTF();

  protected:
    void relayout();

  private:
    std::string text_;
    std::string fontName_ = "Arial";
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlignment_ = TextHAlignment::CENTER;
    TextVAlignment vAlignment_ = TextVAlignment::TOP;
    std::vector<std::string> lines_;
    Rect textureRect_;
    bool customRect_ = false;
    bool strokeEnabled_ = false;
    Color3B strokeColor_ = Color3B::BLACK;
    float strokeSize_ = 0;
    bool shadowEnabled_ = false;
    Size shadowOffset_;
    float shadowOpacity_ = 0;
    float shadowBlur_ = 0;
};

}  // namespace engine
