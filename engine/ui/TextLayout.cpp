/*
 * Turns UTF-8 text into coloured, positioned glyphs. ParseRichText decodes the bytes and strips
 * colour tags; LayoutText shapes the result once, breaks it into lines at one or more font sizes,
 * cuts it if it must, and places each line in the box; CaretPosition reads the finished layout. A
 * character's position in StyledText's chars is the index shared by colours, advances, line
 * ranges, clusters and laid glyphs. Shaped advances are per unit of font size, so trying another
 * size needs no new shaping. The overloads with a LayoutScratch reuse the caller's buffers, while
 * those returning a value make temporary ones.
 */
#include "engine/ui/detail/TextLayout.h"

#include "engine/core/Utf8.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::ui::detail {

namespace {

constexpr char32_t Replacement = 0xFFFD;
constexpr float Epsilon = 1e-3f;  // canvas units: a line that fits to a thousandth fits

int HexDigit(char32_t c) {
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a') + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A') + 10;
    }
    return -1;
}

// Needs `at` to be no greater than the text's size, or the subtraction wraps round. Just the text
// is lowered, so `ascii` must be given in lower case.
bool StartsWith(const std::u32string& text, std::size_t at, std::string_view ascii) {
    if (text.size() - at < ascii.size()) {
        return false;
    }
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        char32_t c = text[at + i];
        if (c >= 'A' && c <= 'Z') {
            c = c - 'A' + 'a';  // tag names are case-insensitive
        }
        if (c != static_cast<char32_t>(ascii[i])) {
            return false;
        }
    }
    return true;
}

// "<color=#RRGGBB>" or "<color=#RRGGBBAA>" at `at`: the colour and the tag's length.
bool ParseColorTag(const std::u32string& text, std::size_t at, Color& color, std::size_t& length) {
    constexpr std::string_view open = "<color=#";
    if (!StartsWith(text, at, open)) {
        return false;
    }
    std::size_t i = at + open.size();
    int digits[8] = {};
    int count = 0;
    // Stopping at eight digits keeps the array in bounds; a ninth digit then fails the check for
    // '>' below.
    while (i < text.size() && count < 8 && HexDigit(text[i]) >= 0) {
        digits[count++] = HexDigit(text[i++]);
    }
    // A refused tag leaves `color` and `length` untouched, and ParseRichText keeps its characters
    // as ordinary text.
    if ((count != 6 && count != 8) || i >= text.size() || text[i] != '>') {
        return false;
    }
    // Two hex digits make one channel: "80" is 8 * 16 + 0 = 128, or about 0.502.
    auto channel = [&](int k) { return static_cast<float>(digits[2 * k] * 16 + digits[2 * k + 1]) / 255.0f; };
    color = {channel(0), channel(1), channel(2), count == 8 ? channel(3) : 1.0f};
    length = i + 1 - at;
    return true;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t';
}

// Leaves out trailing spaces, so that they neither count against the box nor shift centred and
// right-aligned lines. A range of spaces alone has width 0.
float RangeWidth(const StyledText& text, const ShapedText& shaped, float size, std::size_t begin,
                 std::size_t end) {
    while (end > begin && IsSpace(text.chars[end - 1])) {
        --end;
    }
    float width = 0.0f;
    for (std::size_t i = begin; i < end; ++i) {
        width += shaped.advances[i] * size;
    }
    return width;
}

// Breaks the text into lines: at new lines always, and with `wrap` before a word that would pass
// `maxWidth` (between the characters of scripts without spaces, and inside a word that is longer
// than a whole line, though never inside a cluster). Spaces may hang past the edge.
void BreakLines(const StyledText& text, const ShapedText& shaped, float size, float maxWidth, bool wrap,
                std::vector<LineRange>& lines) {
    lines.clear();
    const std::size_t n = text.chars.size();
    std::size_t paragraph = 0;
    // The comparison includes n so that empty text still gives one empty line, and text ending in
    // a new line gives an empty last one. The new line itself belongs to no range.
    while (paragraph <= n) {
        std::size_t paragraphEnd = paragraph;
        while (paragraphEnd < n && text.chars[paragraphEnd] != '\n') {
            ++paragraphEnd;
        }
        std::size_t lineStart = paragraph;
        if (wrap) {
            float lineWidth = 0.0f;
            std::size_t lastBreak = lineStart;  // the last place the line may break
            for (std::size_t i = paragraph; i < paragraphEnd; ++i) {
                const char32_t c = text.chars[i];
                const float w = shaped.advances[i] * size;
                // A space adds width but never starts a new line; the break falls after it, so it
                // stays at the end of the line it follows.
                if (IsSpace(c)) {
                    lineWidth += w;
                    lastBreak = i + 1;
                    continue;
                }
                if (i > lineStart && CanBreakBefore(text.chars, i)) {
                    lastBreak = i;
                }
                // The first test leaves at least one character on each line, even in a box of zero
                // width. The second keeps characters without an advance, such as the later parts
                // of a cluster, from starting a line.
                if (i > lineStart && w > 0.0f && lineWidth + w > maxWidth + Epsilon) {
                    // Without a break since the line began, the word itself is split here. The
                    // loop then backs up to a cluster's start, but not past the line's first
                    // character, so the scan always advances.
                    std::size_t breakAt = lastBreak > lineStart ? lastBreak : i;
                    while (breakAt > lineStart + 1 && !shaped.clusterStart[breakAt]) {
                        --breakAt;
                    }
                    lines.push_back({lineStart, breakAt, RangeWidth(text, shaped, size, lineStart, breakAt)});
                    lineStart = breakAt;
                    lastBreak = lineStart;
                    lineWidth = 0.0f;
                    // Characters between the break and `i` move to the new line and are measured
                    // again. With advances of 10 and a width of 40, "ab cd" overflows at 'd': the
                    // line "ab " is stored with width 20, and 'c' carries 10 over.
                    for (std::size_t k = lineStart; k < i; ++k) {
                        lineWidth += shaped.advances[k] * size;
                    }
                }
                lineWidth += w;
            }
        }
        lines.push_back({lineStart, paragraphEnd, RangeWidth(text, shaped, size, lineStart, paragraphEnd)});
        paragraph = paragraphEnd + 1;
    }
}

// The size of the text laid out at one font size; its lines go into a vector of the caller's.
struct Measure {
    float width = 0.0f;
    float height = 0.0f;
    bool fits = true;
};

// The distance from one baseline to the next. Descent is subtracted, so it is expected to be
// negative below the baseline.
float LineHeight(const FontMetrics& font, float size, float spacing) {
    return (font.ascent() - font.descent() + font.lineGap()) * size * spacing;
}

// Spacing and line gap count between lines, not around them. With ascent 0.8, descent -0.2, gap
// 0.1, size 20 and spacing 1, three lines take 20 + 2 * 22 = 64.
float BlockHeight(const FontMetrics& font, float size, float spacing, std::size_t lines) {
    if (lines == 0) {
        return 0.0f;
    }
    return (font.ascent() - font.descent()) * size +
           static_cast<float>(lines - 1) * LineHeight(font, size, spacing);
}

// Replaces the contents of `lines` with the breaks for this size. Even wrapped text can be too
// wide, when a single character exceeds the box.
Measure MeasureAt(const StyledText& text, const ShapedText& shaped, const FontMetrics& font,
                  const TextSettings& s, float size, const Rect& box, std::vector<LineRange>& lines) {
    Measure m;
    BreakLines(text, shaped, size, box.width(), s.wrap, lines);
    for (const LineRange& line : lines) {
        m.width = std::max(m.width, line.width);
    }
    m.height = BlockHeight(font, size, s.lineSpacing, lines.size());
    m.fits = m.height <= box.height() + Epsilon && m.width <= box.width() + Epsilon;
    return m;
}

// The glyphs of one line, left to right: its runs (cut to the line) reordered by their embedding
// levels, highest first (so a right-to-left run stands mirrored, and left-to-right numbers inside it
// read forwards), then placed from `x` so that what shows starts there: trailing spaces, which
// stand left of a right-to-left line, hang out of the box instead.
void PlaceLine(const StyledText& text, const ShapedText& shaped, const LineRange& range, float size, float x,
               float baseline, std::vector<LaidGlyph>& glyphs, std::vector<int>& order) {
    const auto begin = static_cast<int>(range.begin);
    const auto end = static_cast<int>(range.end);
    order.clear();
    int highest = 0;
    // Stays above the levels in use when no run is right-to-left, so the reordering loop is
    // skipped.
    int lowestOdd = 255;
    for (int r = 0; r < static_cast<int>(shaped.runs.size()); ++r) {
        const ShapedRun& run = shaped.runs[static_cast<std::size_t>(r)];
        if (run.end > begin && run.begin < end) {
            order.push_back(r);
            highest = std::max(highest, run.level);
            if (run.level % 2 == 1) {
                lowestOdd = std::min(lowestOdd, run.level);
            }
        }
    }
    // Each pass reverses every unbroken stretch of runs at this level or above. Levels 1, 2, 1 for
    // runs A, B, C: level 2 reverses B alone, then level 1 turns the whole into C, B, A. Glyphs
    // within a run keep their stored order.
    for (int level = highest; level >= lowestOdd; --level) {
        std::size_t i = 0;
        while (i < order.size()) {
            if (shaped.runs[static_cast<std::size_t>(order[i])].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && shaped.runs[static_cast<std::size_t>(order[j])].level >= level) {
                ++j;
            }
            std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                         order.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    // Trailing spaces are found in text order, before any mirroring, because in a right-to-left
    // line they come first on screen.
    std::size_t shown = range.end;
    while (shown > range.begin && IsSpace(text.chars[shown - 1])) {
        --shown;
    }
    const std::size_t first = glyphs.size();
    float pen = 0.0f;
    float start = -1.0f;  // the pen where the first glyph that shows stands
    for (const int r : order) {
        const ShapedRun& run = shaped.runs[static_cast<std::size_t>(r)];
        for (int g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g) {
            const ShapedGlyph& s = shaped.glyphs[static_cast<std::size_t>(g)];
            // A run may span several lines, so its glyphs are filtered by the character they
            // belong to.
            if (s.cluster < begin || s.cluster >= end) {
                continue;
            }
            if (start < 0.0f && static_cast<std::size_t>(s.cluster) < shown) {
                start = pen;
            }
            LaidGlyph glyph;
            glyph.code = text.chars[static_cast<std::size_t>(s.cluster)];
            glyph.glyph = s.glyph;
            glyph.face = s.face;
            // The offset moves just this glyph; the pen goes on by the advance alone.
            glyph.pen = {pen + s.offset.x * size, baseline + s.offset.y * size};
            glyph.advance = s.advance * size;
            glyph.color = text.colors[static_cast<std::size_t>(s.cluster)];
            glyph.index = s.cluster;
            glyph.rtl = run.level % 2 == 1;
            pen += glyph.advance;
            glyphs.push_back(glyph);
        }
    }
    // If a space 5 wide stands left of a right-to-left line, `start` is 5; for x = 100 the space
    // lands at 95 and the text at 100. A line of spaces alone never sets `start`, and the maximum
    // turns its -1 into 0.
    const float shift = x - std::max(start, 0.0f);
    for (std::size_t g = first; g < glyphs.size(); ++g) {
        glyphs[g].pen.x += shift;
    }
}

}  // namespace

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    DecodeUtf8(utf8, out);
    return out;
}

// Malformed input does not stop the decoding: a bad lead byte or a broken sequence yields one
// replacement character, and reading resumes at the next byte.
void DecodeUtf8(std::string_view utf8, std::u32string& out) {
    out.clear();
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (byte < 0x80) {
            cp = byte;
        } else if ((byte & 0xE0) == 0xC0) {
            extra = 1;
            cp = byte & 0x1F;
        } else if ((byte & 0xF0) == 0xE0) {
            extra = 2;
            cp = byte & 0x0F;
        } else if ((byte & 0xF8) == 0xF0) {
            extra = 3;
            cp = byte & 0x07;
        } else {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        // The sequence's last byte must lie within the input, which also keeps the reads below in
        // bounds.
        bool valid = i + static_cast<std::size_t>(extra) < utf8.size();
        for (int k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
            } else {
                // Each continuation byte adds six bits: C3 A9 gives 0x03 shifted left by 6, plus
                // 0x29, which is 0xE9.
                cp = (cp << 6) | (next & 0x3F);
            }
        }
        if (!valid) {
            out.push_back(Replacement);
            // Skips the lead byte alone, so a good character right after it survives: E2 41
            // becomes the replacement and 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t c : text) {
        AppendUtf8(out, c);
    }
    return out;
}

// The plainest shaping: one glyph per character, numbered by its code point, each a cluster of its
// own, all in a single run at level 0, which is left-to-right.
void FontMetrics::Shape(const std::u32string& chars, ShapedText& out) const {
    out.Clear();
    const std::size_t n = chars.size();
    out.advances.resize(n);
    out.clusterStart.assign(n, 1);
    out.levels.assign(n, 0);
    out.glyphs.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // A new line takes no room and does not ask the font for an advance.
        const float advance = chars[i] == '\n' ? 0.0f : Advance(chars[i]);
        out.advances[i] = advance;
        ShapedGlyph& glyph = out.glyphs[i];
        glyph.glyph = static_cast<std::uint32_t>(chars[i]);
        glyph.cluster = static_cast<int>(i);
        glyph.advance = advance;
    }
    out.runs.push_back({0, static_cast<int>(n), 0, static_cast<int>(n), 0});
}

namespace {

// Ideographs, kana and the punctuation and full-width forms written among them.
bool WrittenWithoutSpaces(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

// Characters that may not begin a line, small kana and the prolonged sound mark among them. The
// range of full-width forms leaves out 0xFF08, the opening parenthesis.
bool ClosingPunctuation(char32_t c) {
    constexpr std::u32string_view closing =
        U"、。，．・：；！？）」』〉》】〕ー々ゝゞぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ…）],.!?:;％";
    return closing.find(c) != std::u32string_view::npos || (c >= 0xFF01 && c <= 0xFF0F && c != 0xFF08);
}

// Characters that may not end a line, since they belong with what follows.
bool OpeningPunctuation(char32_t c) {
    constexpr std::u32string_view opening = U"（「『〈《【〔（[";
    return opening.find(c) != std::u32string_view::npos;
}

}  // namespace

// Covers breaks without a space, so one neighbour must be from a script written that way;
// BreakLines handles spaces itself. A break may fall between the two characters of "日本", but not
// before the stop in "本。" nor after the bracket in "「日".
bool CanBreakBefore(const std::u32string& chars, std::size_t i) {
    if (i == 0 || i >= chars.size()) {
        return false;
    }
    const char32_t before = chars[i - 1];
    const char32_t at = chars[i];
    if (!WrittenWithoutSpaces(before) && !WrittenWithoutSpaces(at)) {
        return false;
    }
    return !ClosingPunctuation(at) && !OpeningPunctuation(before);
}

StyledText ParseRichText(std::string_view utf8, bool rich) {
    StyledText out;
    LayoutScratch scratch;
    ParseRichText(utf8, rich, out, scratch);
    return out;
}

// Keeps a stack of palette indices, so closing a tag restores the colour around it:
// "<color=#FF0000>a<color=#00FF00>b</color>c</color>d" gives the indices 0, 1, 0, -1. `chars` and
// `colors` grow together and stay equally long. Every opening tag adds a palette entry, even for a
// repeated colour.
void ParseRichText(std::string_view utf8, bool rich, StyledText& out, LayoutScratch& scratch) {
    std::u32string& chars = scratch.chars;
    DecodeUtf8(utf8, chars);
    out.chars.clear();
    out.colors.clear();
    out.palette.clear();
    out.chars.reserve(chars.size());
    out.colors.reserve(chars.size());
    std::vector<int>& open = scratch.open;
    open.clear();
    std::size_t i = 0;
    while (i < chars.size()) {
        if (rich && chars[i] == '<') {
            Color color;
            std::size_t length = 0;
            if (ParseColorTag(chars, i, color, length)) {
                open.push_back(static_cast<int>(out.palette.size()));
                out.palette.push_back(color);
                i += length;
                continue;
            }
            // A closing tag with nothing open is still removed from the text.
            if (StartsWith(chars, i, "</color>")) {
                if (!open.empty()) {
                    open.pop_back();
                }
                i += 8;
                continue;
            }
        }
        out.chars.push_back(chars[i]);
        // -1 marks a character outside any colour tag.
        out.colors.push_back(open.empty() ? -1 : open.back());
        ++i;
    }
}

TextLayout LayoutText(const StyledText& text, const FontMetrics& font, const TextSettings& settings,
                      const Rect& box) {
    TextLayout out;
    LayoutScratch scratch;
    LayoutText(text, font, settings, box, out, scratch);
    return out;
}

// Settles the font size and the lines first, then cuts, then aligns; the order matters because the
// block's height and the line widths used for alignment must be those of the lines that remain.
void LayoutText(const StyledText& text, const FontMetrics& font, const TextSettings& settings,
                const Rect& box, TextLayout& out, LayoutScratch& scratch) {
    std::vector<LineRange>& lines = scratch.lines;
    ShapedText& shaped = scratch.shaped;
    font.Shape(text.chars, shaped);
    float size = std::max(settings.fontSize, 0.0f);
    Measure m = MeasureAt(text, shaped, font, settings, size, box, lines);
    bool cut = false;
    if (!m.fits && settings.overflow == TextOverflow::Shrink) {
        // The largest whole size from the minimum up that fits; the minimum (and cutting) if none.
        const float minimum = std::clamp(settings.minFontSize, 1.0f, std::max(size, 1.0f));
        int lo = static_cast<int>(std::ceil(minimum));
        int hi = static_cast<int>(std::floor(size));
        if (static_cast<float>(hi) >= size) {
            --hi;  // the full size was tried already
        }
        float best = -1.0f;
        Measure bestMeasure;
        // A binary search, which takes it that text fitting at one size also fits at smaller ones.
        // From 10 to 19 with 15 the largest that fits, it tries 14, 17, 15 and 16.
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            Measure trial =
                MeasureAt(text, shaped, font, settings, static_cast<float>(mid), box, scratch.trial);
            if (trial.fits) {
                best = static_cast<float>(mid);
                bestMeasure = trial;
                // Swapping keeps the lines of the best size without copying; the next trial
                // overwrites the other buffer.
                std::swap(scratch.best, scratch.trial);
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        if (best > 0.0f) {
            size = best;
            m = bestMeasure;
            std::swap(lines, scratch.best);
        } else {
            size = minimum;
            m = MeasureAt(text, shaped, font, settings, size, box, lines);
            cut = true;
        }
    } else if (!m.fits && settings.overflow == TextOverflow::Truncate) {
        cut = true;
    }

    out.glyphs.clear();
    out.lines.clear();
    out.width = 0.0f;
    out.fontSize = size;
    out.ascent = font.ascent() * size;
    out.descent = font.descent() * size;
    out.fits = m.fits;
    const float lineHeight = LineHeight(font, size, settings.lineSpacing);

    if (cut) {
        // Whole lines that fit below each other, and (unwrapped) what fits of each line.
        const float first = out.ascent - out.descent;
        std::size_t keep = 0;
        if (box.height() + Epsilon >= first) {
            // The first line needs no line gap, each further one a full line height: a box 50 high
            // with a first line of 20 and a line height of 22 keeps 1 + floor(30 / 22) = 2 lines.
            // A box lower than one line keeps none.
            keep = 1 + static_cast<std::size_t>(std::floor((box.height() - first + Epsilon) / lineHeight));
        }
        if (keep < lines.size()) {
            lines.resize(keep);
        }
        // Wrapped lines were already broken to the box's width, so just unwrapped ones are
        // shortened, from the end of the text order.
        if (!settings.wrap) {
            for (LineRange& line : lines) {
                float x = 0.0f;
                std::size_t end = line.begin;
                while (end < line.end && x + shaped.advances[end] * size <= box.width() + Epsilon) {
                    x += shaped.advances[end] * size;
                    ++end;
                }
                // The test against line.end skips lines that fit whole, and keeps the index within
                // the array when the line ends the text.
                while (end > line.begin && end < line.end && !shaped.clusterStart[end]) {
                    --end;  // a cluster is shown whole or not at all
                }
                line.end = end;
                line.width = RangeWidth(text, shaped, size, line.begin, line.end);
            }
        }
    }

    out.height = BlockHeight(font, size, settings.lineSpacing, lines.size());
    const int column = static_cast<int>(settings.alignment) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(settings.alignment) / 3;     // 0 upper, 1 middle, 2 lower
    // The y axis points up, so the block starts at the box's greatest y and later lines have
    // smaller baselines.
    float top = box.max.y;
    if (row == 1) {
        top = box.center().y + out.height * 0.5f;
    } else if (row == 2) {
        top = box.min.y + out.height;
    }
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const LineRange& range = lines[li];
        LaidLine line;
        line.first = static_cast<int>(out.glyphs.size());
        line.width = range.width;
        // With the top at 100, an ascent of 16 and a line height of 22, the baselines are 84, 62
        // and so on.
        line.baseline = top - out.ascent - static_cast<float>(li) * lineHeight;
        line.x = column == 0 ? box.min.x
                             : (column == 1 ? box.center().x - range.width * 0.5f : box.max.x - range.width);
        line.startIndex = static_cast<int>(range.begin);
        PlaceLine(text, shaped, range, size, line.x, line.baseline, out.glyphs, scratch.order);
        line.count = static_cast<int>(out.glyphs.size()) - line.first;
        out.width = std::max(out.width, line.width);
        out.lines.push_back(line);
    }
    // Cut text is reported as not fitting, even if what remains lies inside the box.
    if (cut) {
        out.fits = false;
    }
}

// Scans all glyphs, because reordered runs leave them unsorted by index. Where several glyphs
// share an index, `at` takes the first and `before` the last.
Vector2 CaretPosition(const TextLayout& layout, int index) {
    // Before the character at `index`: the leading edge of its glyph, which is the right edge in a
    // right-to-left run. At the end of the text: the trailing edge of the character before.
    const LaidGlyph* at = nullptr;
    const LaidGlyph* before = nullptr;
    for (const LaidGlyph& glyph : layout.glyphs) {
        if (glyph.index == index && at == nullptr) {
            at = &glyph;
        }
        if (glyph.index < index && (before == nullptr || glyph.index >= before->index)) {
            before = &glyph;
        }
    }
    if (at != nullptr) {
        return {at->rtl ? at->pen.x + at->advance : at->pen.x, at->pen.y};
    }
    // Also reached when the character has no glyph of its own, such as a new line or the later
    // part of a cluster.
    if (before != nullptr) {
        return {before->rtl ? before->pen.x : before->pen.x + before->advance, before->pen.y};
    }
    // No glyph precedes the index, as in empty text: the caret stands where the first line starts.
    if (!layout.lines.empty()) {
        return {layout.lines.front().x, layout.lines.front().baseline};
    }
    return {0.0f, 0.0f};
}

}  // namespace engine::ui::detail
