/*
 * Converts between UTF-8 and code points, estimates text widths, breaks text into lines and uses
 * all of this to lay out labels. Widths come from a fixed rule per code point and not from a real
 * font, so layout depends on the size but not on the font name. LabelTTF stores its lines in
 * relayout, which must run after a change of text, size or dimensions. Alignment is applied later,
 * when getLineRects is asked for the line boxes.
 */
#include "engine/LabelTTF.h"

#include <algorithm>

namespace engine {

std::u32string utf8ToCodePoints(const std::string& s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow: 110xxxxx one, 1110xxxx two,
        // 11110xxx three. Anything else from 0x80 up cannot start a sequence and gives -1.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            // A stray byte becomes a code point of the same value, so bad input neither stops the
            // decoding nor loses the text after it.
            out.push_back(c);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1f, 0x0f or 0x07 for one, two or three extra
        // bytes. For C3 A9 the lead gives 3, and (3 << 6) | 0x29 is 0xE9.
        char32_t cp = extra == 0 ? c : (c & (0x3f >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size()) {
                ok = false;
                break;
            }
            unsigned char n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xc0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (n & 0x3f);
        }
        if (!ok) {
            // A cut-off or broken sequence gives up only its first byte; decoding resumes at the
            // very next one.
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string codePointsToUtf8(const std::u32string& cps) {
    std::string out;
    // The ranges follow the payload each length can hold: 7, 11, 16 and 21 bits.
    for (char32_t cp : cps) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xc0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xe0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return out;
}

std::size_t utf8Length(const std::string& utf8) {
    // Counts code points, not bytes or visible characters; a combining mark counts separately.
    return utf8ToCodePoints(utf8).size();
}

float TextMetrics::advance(char32_t cp, float fontSize) {
    // ASCII takes half the font size and everything else the full size: at size 20, "ab" is 20
    // wide and one CJK character is also 20.
    return cp < 0x80 ? fontSize * 0.5f : fontSize;
}

float TextMetrics::width(const std::string& utf8, float fontSize) {
    float w = 0;
    for (char32_t cp : utf8ToCodePoints(utf8)) w += advance(cp, fontSize);
    return w;
}

namespace {

using Advance = std::function<float(char32_t)>;

float widthOf(const std::u32string& s, std::size_t from, std::size_t to, const Advance& advance) {
    float w = 0;
    for (std::size_t i = from; i < to; ++i) w += advance(s[i]);
    return w;
}

void wrapParagraph(const std::u32string& p, const Advance& advance, float maxWidth,
                   std::vector<std::string>& out) {
    // A width of 0 or less turns wrapping off. The small tolerance keeps a text that fits exactly
    // from being broken by float rounding.
    if (maxWidth <= 0 || widthOf(p, 0, p.size(), advance) <= maxWidth + 1e-3f) {
        out.push_back(codePointsToUtf8(p));
        return;
    }
    std::size_t start = 0;
    while (start < p.size()) {
        // Greedy: take as many code points as fit, then back up to a break opportunity.
        std::size_t end = start;
        float w = 0;
        while (end < p.size()) {
            float a = advance(p[end]);
            // The end > start test lets the first code point through even when it is too wide
            // alone. Without it the line would be empty and the outer loop would not advance.
            if (w + a > maxWidth + 1e-3f && end > start) break;
            w += a;
            ++end;
        }
        // With 10 per character and a width of 50, "hello world" fills up at index 5. The space
        // there is a break opportunity, so the lines are "hello" and "world".
        if (end < p.size()) {
            std::size_t brk = end;
            // A break is allowed after a space, or between two code points when either is non-ASCII.
            while (brk > start) {
                char32_t before = p[brk - 1], after = p[brk];
                if (after == U' ' || before == U' ' || before >= 0x80 || after >= 0x80) break;
                --brk;
            }
            // With no opportunity in the line, brk falls back to start and end stays put, which
            // cuts a long word where the width ran out.
            if (brk > start) end = brk;
        }
        std::u32string line = p.substr(start, end - start);
        while (!line.empty() && line.back() == U' ') line.pop_back();
        out.push_back(codePointsToUtf8(line));
        // Spaces at a break belong to neither line: they are trimmed from the end above and
        // skipped at the start below.
        start = end;
        while (start < p.size() && p[start] == U' ') ++start;
    }
}

}  // namespace

std::vector<std::string> TextMetrics::wrap(const std::string& utf8, float fontSize, float maxWidth) {
    return wrapWith(utf8, maxWidth, [fontSize](char32_t cp) { return advance(cp, fontSize); });
}

std::vector<std::string> TextMetrics::wrapWith(const std::string& utf8, float maxWidth,
                                               const Advance& advance) {
    std::vector<std::string> lines;
    std::u32string all = utf8ToCodePoints(utf8);
    std::size_t start = 0;
    // Running one step past the last index flushes the final paragraph. "a\n" therefore gives "a"
    // and an empty line, and an empty string gives one empty line.
    for (std::size_t i = 0; i <= all.size(); ++i) {
        if (i == all.size() || all[i] == U'\n') {
            wrapParagraph(all.substr(start, i - start), advance, maxWidth, lines);
            start = i + 1;
        }
    }
    return lines;
}

LabelTTF::LabelTTF() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

LabelTTF* LabelTTF::create() {
    auto* l = makeAutoreleased<LabelTTF>();
    l->initWithString("", "Arial", 12);
    return l;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize) {
    auto* l = makeAutoreleased<LabelTTF>();
    l->initWithString(text, fontName, fontSize);
    return l;
}

LabelTTF* LabelTTF::create(const std::string& text, const std::string& fontName, float fontSize,
                           const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* l = makeAutoreleased<LabelTTF>();
    l->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    return l;
}

bool LabelTTF::initWithString(const std::string& text, const std::string& fontName, float fontSize,
                              const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    text_ = text;
    fontName_ = fontName;
    // A size that is not positive becomes 12 here, whereas setFontSize keeps the current size.
    fontSize_ = fontSize > 0 ? fontSize : 12;
    dimensions_ = dimensions;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    relayout();
    return true;
}

void LabelTTF::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void LabelTTF::setFontSize(float size) {
    fontSize_ = size > 0 ? size : fontSize_;
    relayout();
}

void LabelTTF::setDimensions(const Size& dimensions) {
    dimensions_ = dimensions;
    relayout();
}

void LabelTTF::setHorizontalAlignment(TextHAlignment a) {
    // No relayout is needed, since getLineRects reads the alignment on each call and the line
    // breaks do not depend on it.
    hAlignment_ = a;
}
void LabelTTF::setVerticalAlignment(TextVAlignment a) {
    vAlignment_ = a;
}

Size LabelTTF::getTextSize() const {
    float w = 0;
    for (const auto& l : lines_) w = std::max(w, TextMetrics::width(l, fontSize_));
    // Empty text has no height, while blank lines within a text count in full.
    float h = text_.empty() ? 0 : static_cast<float>(lines_.size()) * TextMetrics::lineHeight(fontSize_);
    return Size(w, h);
}

void LabelTTF::relayout() {
    lines_ =
        text_.empty() ? std::vector<std::string>{} : TextMetrics::wrap(text_, fontSize_, dimensions_.width);
    // The lines are already updated at this point; only the box stays as setTextureRect left it.
    if (customRect_) return;
    Size text = getTextSize();
    // Each dimension that is not positive is taken from the text, so a label can have a fixed
    // width and a height that grows with its lines.
    Size box(dimensions_.width > 0 ? dimensions_.width : text.width,
             dimensions_.height > 0 ? dimensions_.height : text.height);
    textureRect_ = Rect(Vec2(0, 0), box);
    Node::setContentSize(box);
}

void LabelTTF::setTextureRect(const Rect& rect) {
    if (rect.size.width <= 0 || rect.size.height <= 0) {
        // An empty rect gives up the custom one. The flag has to be cleared before relayout, which
        // would otherwise return before sizing the box.
        customRect_ = false;
        relayout();
        return;
    }
    customRect_ = true;
    textureRect_ = rect;
    Node::setContentSize(rect.size);
}

// Gives one box per line in the label's own space, with y pointing up. Lines run downwards from
// top, and each rect's origin is its lower left corner.
std::vector<Rect> LabelTTF::getLineRects() const {
    std::vector<Rect> out;
    const Size box = getContentSize();
    const float lh = TextMetrics::lineHeight(fontSize_);
    const float total = static_cast<float>(lines_.size()) * lh;
    float top = box.height;
    if (dimensions_.height > 0) {
        // In a box 100 high, two lines of 20 centre with top at 70, so they start at y 50 and 30.
        // BOTTOM puts top at 40, giving 20 and 0.
        if (vAlignment_ == TextVAlignment::CENTER) top = box.height - (box.height - total) / 2;
        if (vAlignment_ == TextVAlignment::BOTTOM) top = total;
    }
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        float w = TextMetrics::width(lines_[i], fontSize_);
        float x = 0;
        if (hAlignment_ == TextHAlignment::CENTER) x = (box.width - w) / 2;
        if (hAlignment_ == TextHAlignment::RIGHT) x = box.width - w;
        out.emplace_back(x, top - lh * static_cast<float>(i + 1), w, lh);
    }
    return out;
}

}  // namespace engine
