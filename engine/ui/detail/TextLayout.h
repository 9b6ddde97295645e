#pragma once

// Text without a font file: UTF-8, the rich-text colour tags, and the line layout (wrapping,
// shrinking to fit, alignment, right-to-left lines) over any font's shaped glyphs, so that all of
// it is testable with a made-up font.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Types.h"

namespace engine::ui::detail {

std::u32string DecodeUtf8(std::string_view utf8);             // invalid bytes become U+FFFD
void DecodeUtf8(std::string_view utf8, std::u32string& out);  // into `out`, keeping its storage
std::string EncodeUtf8(std::u32string_view text);

// Characters with their colour: -1 is the text's own colour, otherwise an index into `palette`.
struct StyledText {
    std::u32string chars;
    std::vector<int> colors;
    std::vector<Color> palette;
};

// A line of a layout by the characters it holds.
struct LineRange {
    std::size_t begin = 0;
    std::size_t end = 0;  // exclusive; the breaking new line is not part of the line
    float width = 0.0f;   // without trailing spaces
};

// Text shaped into glyphs, in em units. Runs follow each other in logical order; each holds the
// glyphs of one font, script and direction, the glyphs of a right-to-left run already in visual
// order (as the shaper returns them). Per character: the advance of the cluster it starts (zero
// inside a cluster: the rest of a ligature, a combining mark), whether a cluster starts there, and
// its bidirectional embedding level (odd: right to left).
struct ShapedGlyph {
    std::uint32_t glyph = 0;  // glyph index in its face; for metrics without faces, the character
    int face = -1;            // which face of the font draws it; -1: no face (plain metrics)
    int cluster = 0;          // the first character of the cluster it belongs to
    float advance = 0.0f;
    Vector2 offset{0.0f};  // from the pen, y up
};

struct ShapedRun {
    int firstGlyph = 0;
    int glyphCount = 0;
    int begin = 0;  // characters [begin, end)
    int end = 0;
    int level = 0;
};

struct ShapedText {
    std::vector<ShapedGlyph> glyphs;
    std::vector<ShapedRun> runs;
    std::vector<float> advances;
    std::vector<std::uint8_t> clusterStart;
    std::vector<std::uint8_t> levels;
    int missing = 0;  // characters no face of the font has a glyph for
    void Clear() {
        glyphs.clear();
        runs.clear();
        advances.clear();
        clusterStart.clear();
        levels.clear();
        missing = 0;
    }
};

// What parsing and laying out a text work in, kept by a text from one call to the next so that a
// changed text is laid out again without allocating once these have grown.
struct LayoutScratch {
    std::u32string chars;
    std::vector<int> open;
    std::vector<LineRange> lines;
    std::vector<LineRange> trial;
    std::vector<LineRange> best;
    ShapedText shaped;
    std::vector<int> order;  // a line's runs in visual order
};

// Strips <color=#RRGGBB> / <color=#RRGGBBAA> ... </color> tags (nested), colouring what they hold.
// Anything that is not a well-formed tag stays as text; an unclosed tag colours to the end. The
// second form writes into `out`, keeping its storage.
StyledText ParseRichText(std::string_view utf8, bool rich);
void ParseRichText(std::string_view utf8, bool rich, StyledText& out, LayoutScratch& scratch);

// A font's shape per em: sizes scale linearly with the em size. Shape turns characters into glyphs;
// the default makes one left-to-right glyph per character with Advance as its width, which is all
// that made-up fonts in tests need. The real fonts (Resources.h) shape with their faces.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    virtual float Advance(char32_t c) const = 0;  // pen advance
    virtual float ascent() const = 0;             // above the baseline, positive
    virtual float descent() const = 0;            // below the baseline, negative
    virtual float lineGap() const = 0;
    // Fills `out` (kept storage) for the characters; new lines stay single glyphs of their own.
    virtual void Shape(const std::u32string& chars, ShapedText& out) const;
};

// Where a line may break before character i besides at spaces: between the characters of scripts
// written without spaces (Chinese, Japanese), except before closing or after opening punctuation.
bool CanBreakBefore(const std::u32string& chars, std::size_t i);

struct TextSettings {
    float fontSize = 40.0f;
    float minFontSize = 10.0f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wrap = true;
    TextOverflow overflow = TextOverflow::Shrink;
    float lineSpacing = 1.0f;
};

struct LaidGlyph {
    char32_t code = 0;        // the first character of its cluster
    std::uint32_t glyph = 0;  // glyph index in `face` (see ShapedGlyph)
    int face = -1;
    Vector2 pen{0.0f};  // the glyph's origin on its baseline, in the box's units
    float advance = 0.0f;
    int color = -1;
    int index = 0;     // position in the styled text
    bool rtl = false;  // in a right-to-left run
};

// Glyphs of a line stand in visual order, left to right.
struct LaidLine {
    int first = 0;  // into TextLayout::glyphs
    int count = 0;
    float width = 0.0f;  // without trailing spaces
    float baseline = 0.0f;
    float x = 0.0f;      // where the line starts
    int startIndex = 0;  // position in the styled text where the line begins
};

struct TextLayout {
    float fontSize = 0.0f;  // after shrinking
    std::vector<LaidGlyph> glyphs;
    std::vector<LaidLine> lines;  // those shown; at least one (maybe empty) unless truncated away
    bool fits = true;             // everything fits the box at fontSize, nothing was cut
    float width = 0.0f;           // widest line
    float height = 0.0f;          // of the lines shown
    float ascent = 0.0f;          // at fontSize
    float descent = 0.0f;
};

TextLayout LayoutText(const StyledText& text, const FontMetrics& font, const TextSettings& settings,
                      const Rect& box);
void LayoutText(const StyledText& text, const FontMetrics& font, const TextSettings& settings,
                const Rect& box, TextLayout& out, LayoutScratch& scratch);

// Where a caret after `index` characters stands: x and the baseline of its line.
Vector2 CaretPosition(const TextLayout& layout, int index);

}  // namespace engine::ui::detail
