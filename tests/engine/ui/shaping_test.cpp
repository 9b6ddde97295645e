// Text shaping: the real fonts (DejaVu Sans and the fallback faces from Debian's font packages)
// joined, reordered and falling back as each script needs, and the line layout over shaped runs
// with a made-up font whose levels are known.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/detail/Resources.h"
#include "engine/ui/detail/TextLayout.h"

namespace {

using namespace engine::ui::detail;
using engine::ui::Rect;
using engine::ui::TextAnchor;

class ShapingTest : public ::testing::Test {
protected:
    void SetUp() override {
        font = Font::Get("DejaVuSans", std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content");
        if (font == nullptr) {
            GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
        }
    }
    ShapedText Shape(const std::u32string& text) const {
        ShapedText shaped;
        font->Shape(text, shaped);
        return shaped;
    }
    std::vector<std::uint32_t> Glyphs(const std::u32string& text) const {
        std::vector<std::uint32_t> glyphs;
        for (const ShapedGlyph& g : Shape(text).glyphs) {
            glyphs.push_back(g.glyph);
        }
        return glyphs;
    }
    // The pen x of the first glyph of each character's cluster, laid out on one line.
    std::vector<float> PenOf(const std::u32string& text, TextAnchor alignment = TextAnchor::UpperLeft) const {
        StyledText styled;
        styled.chars = text;
        styled.colors.assign(text.size(), -1);
        TextSettings s;
        s.fontSize = 100;
        s.wrap = false;
        s.overflow = engine::ui::TextOverflow::Overflow;
        s.alignment = alignment;
        const TextLayout layout = LayoutText(styled, *font, s, {{0, 0}, {2000, 200}});
        std::vector<float> pens(text.size(), -1.0f);
        for (const LaidGlyph& g : layout.glyphs) {
            if (pens[static_cast<std::size_t>(g.index)] < 0.0f) {
                pens[static_cast<std::size_t>(g.index)] = g.pen.x;
            }
        }
        return pens;
    }

    Font* font = nullptr;
};

TEST_F(ShapingTest, ArabicLettersTakeTheirJoinedFormsAndLamAlefBecomesOneGlyph) {
    // بيت: beh in its initial form, yeh medial, teh final; none as it stands alone.
    const std::u32string word = U"\u0628\u064A\u062A";
    const std::vector<std::uint32_t> joined = Glyphs(word);
    ASSERT_EQ(joined.size(), 3u);
    std::vector<std::uint32_t> isolated;
    for (const char32_t c : word) {
        isolated.push_back(Glyphs(std::u32string(1, c)).at(0));
    }
    std::reverse(isolated.begin(), isolated.end());  // shaped right-to-left glyphs come in visual order
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NE(joined[i], isolated[i]) << "glyph " << i << " kept its isolated form";
    }
    // لا: lam and alef make one ligature; alef is inside lam's cluster.
    const ShapedText lamAlef = Shape(U"\u0644\u0627");
    ASSERT_EQ(lamAlef.glyphs.size(), 1u);
    EXPECT_EQ(lamAlef.clusterStart, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_GT(lamAlef.advances[0], 0.0f);
    EXPECT_EQ(lamAlef.advances[1], 0.0f);
    EXPECT_EQ(lamAlef.missing, 0);
}

TEST_F(ShapingTest, RightToLeftRunsStandMirroredAndNumbersInsideThemReadForwards) {
    // Arabic inside an English line: the word's first letter stands rightmost of the word.
    const std::vector<float> mixed = PenOf(U"abc \u0628\u064A\u062A");
    EXPECT_LT(mixed[0], mixed[1]);
    EXPECT_LT(mixed[2], mixed[6]) << "the Arabic word follows the Latin one";
    EXPECT_GT(mixed[4], mixed[5]);
    EXPECT_GT(mixed[5], mixed[6]);

    // An Arabic line (its first strong letter is Arabic) runs right to left; its number reads
    // left to right and stands left of the word before it.
    const std::vector<float> arabic = PenOf(U"\u0628\u064A\u062A 123");
    EXPECT_GT(arabic[0], arabic[2]);
    EXPECT_LT(arabic[4], arabic[5]);
    EXPECT_LT(arabic[5], arabic[6]);
    EXPECT_LT(arabic[6], arabic[2]);
    // What shows starts at the box's left edge, however the line was reordered.
    EXPECT_FLOAT_EQ(*std::min_element(arabic.begin(), arabic.end()), 0.0f);
}

TEST_F(ShapingTest, LatinLigaturesAndCombiningMarksStayInOneCluster) {
    // "fi" is one ligature glyph in DejaVu Sans; the i's advance is folded into the f's.
    const ShapedText fi = Shape(U"fi");
    ASSERT_EQ(fi.glyphs.size(), 1u);
    EXPECT_EQ(fi.clusterStart, (std::vector<std::uint8_t>{1, 0}));

    // e + combining acute: one cluster, the mark adds no width and sits above the base.
    const ShapedText accented = Shape(U"e\u0301");
    EXPECT_EQ(accented.clusterStart, (std::vector<std::uint8_t>{1, 0}));
    EXPECT_EQ(accented.advances[1], 0.0f);
    EXPECT_EQ(accented.missing, 0);
    EXPECT_FLOAT_EQ(accented.advances[0], Shape(U"e").advances[0]);

    // A word of accented letters too long for its line breaks between clusters, never inside one.
    StyledText styled;
    styled.chars = U"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301";
    styled.colors.assign(styled.chars.size(), -1);
    TextSettings s;
    s.fontSize = 100;
    s.overflow = engine::ui::TextOverflow::Overflow;
    const float width = Shape(U"e").advances[0] * 100.0f * 3.5f;  // three and a half letters
    const TextLayout layout = LayoutText(styled, *font, s, {{0, 0}, {width, 2000}});
    ASSERT_GT(layout.lines.size(), 1u);
    for (const LaidLine& line : layout.lines) {
        EXPECT_EQ(line.startIndex % 2, 0) << "a line starts on a mark";
    }
}

TEST_F(ShapingTest, ChineseJapaneseAndKoreanFallBackToFacesThatHaveThem) {
    const std::u32string texts[] = {U"关卡完成", U"ステージクリア", U"스테이지 클리어", U"Level 3 レベル"};
    for (const std::u32string& text : texts) {
        const ShapedText shaped = Shape(text);
        EXPECT_EQ(shaped.missing, 0) << EncodeUtf8(text);
        for (const ShapedGlyph& g : shaped.glyphs) {
            EXPECT_NE(g.glyph, 0u) << EncodeUtf8(text);
        }
    }
    // Latin and the ideographs come from different faces.
    const ShapedText mixed = Shape(U"Level 3 レベル");
    EXPECT_NE(mixed.glyphs.front().face, mixed.glyphs.back().face);
}

TEST_F(ShapingTest, EveryTextOfEveryLocalizationTableHasItsGlyphs) {
    const auto folder = std::filesystem::path(DRIFTHOLM_SOURCE_DIR) / "content" / "localization";
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        const auto table = nlohmann::json::parse(in);
        ++tables;
        for (const auto& item : table["items"]) {
            const std::u32string text = ParseRichText(item["value"].get<std::string>(), true).chars;
            const ShapedText shaped = Shape(text);
            EXPECT_EQ(shaped.missing, 0) << entry.path().filename() << ": " << item["key"];
        }
    }
    EXPECT_GE(tables, 11);
}

TEST_F(ShapingTest, ACharacterNoFontHasIsReportedOnceAndDrawsTheBox) {
    engine::ui::ClearMissingGlyphs();
    engine::LogCapture log;
    const char32_t privateUse = 0x10FFFD;
    const std::u32string text = std::u32string(U"x") + privateUse + privateUse;
    const ShapedText shaped = Shape(text);
    EXPECT_EQ(shaped.missing, 2);
    EXPECT_EQ(shaped.glyphs.at(1).glyph, 0u) << "the missing-glyph box";
    Shape(text);
    EXPECT_EQ(engine::ui::MissingGlyphs(), std::vector<char32_t>{privateUse});
    int warnings = 0;
    for (const auto& entry : log.entries()) {
        warnings += entry.message.find("U+10FFFD") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
    // A mark no face has, on a base that one has: the box is the mark's.
    EXPECT_EQ(Shape(U"a\u1AB0").missing, 1);
    EXPECT_EQ(engine::ui::MissingGlyphs(), (std::vector<char32_t>{privateUse, 0x1AB0}));
    engine::ui::ClearMissingGlyphs();
    EXPECT_TRUE(engine::ui::MissingGlyphs().empty());
}

// A made-up font for the layout: every character half an em wide, capitals written right to left
// (as if they were Arabic letters), a line taking the direction of its first letter.
class CapitalsRightToLeft final : public FontMetrics {
public:
    float Advance(char32_t) const override { return 0.5f; }
    float ascent() const override { return 0.8f; }
    float descent() const override { return -0.2f; }
    float lineGap() const override { return 0.0f; }
    void Shape(const std::u32string& chars, ShapedText& out) const override {
        FontMetrics::Shape(chars, out);
        const auto upper = [](char32_t c) { return c >= 'A' && c <= 'Z'; };
        const auto lower = [](char32_t c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
        const bool rtl = !chars.empty() && upper(chars[0]);
        for (std::size_t i = 0; i < chars.size(); ++i) {
            out.levels[i] = rtl ? (lower(chars[i]) ? 2 : 1) : (upper(chars[i]) ? 1 : 0);
        }
        // Runs of one level; a right-to-left run's glyphs in visual order, as a shaper returns them.
        const std::vector<ShapedGlyph> logical = out.glyphs;
        out.glyphs.clear();
        out.runs.clear();
        std::size_t begin = 0;
        while (begin < chars.size()) {
            std::size_t end = begin + 1;
            while (end < chars.size() && out.levels[end] == out.levels[begin]) {
                ++end;
            }
            ShapedRun run{static_cast<int>(out.glyphs.size()), static_cast<int>(end - begin),
                          static_cast<int>(begin), static_cast<int>(end), out.levels[begin]};
            for (std::size_t k = 0; k < end - begin; ++k) {
                out.glyphs.push_back(logical[run.level % 2 == 1 ? end - 1 - k : begin + k]);
            }
            out.runs.push_back(run);
            begin = end;
        }
    }
};

TEST(BidiLayoutTest, LinesShowTheirRunsInVisualOrder) {
    struct Case {
        const char* text;
        const char* shown;  // left to right
    };
    const Case cases[] = {
        {"abc DEF", "abc FED"},   {"ABC def", "def CBA"},     {"ABC def GHI", "IHG def CBA"},
        {"ab CD ef", "ab DC ef"}, {"ABC 12 DE", "ED 12 CBA"},
    };
    static const CapitalsRightToLeft font;
    for (const Case& c : cases) {
        TextSettings s;
        s.fontSize = 20;
        const TextLayout layout = LayoutText(ParseRichText(c.text, false), font, s, {{0, 0}, {1000, 100}});
        std::u32string shown;
        float x = -1.0f;
        for (const LaidGlyph& g : layout.glyphs) {
            shown.push_back(g.code);
            EXPECT_GT(g.pen.x, x) << c.text;
            x = g.pen.x;
        }
        EXPECT_EQ(EncodeUtf8(shown), c.shown) << c.text;
    }
}

TEST(BidiLayoutTest, TrailingSpacesOfARightToLeftLineHangOutsideTheBox) {
    static const CapitalsRightToLeft font;
    TextSettings s;
    s.fontSize = 20;  // 10 a character
    for (const TextAnchor anchor : {TextAnchor::UpperLeft, TextAnchor::UpperRight}) {
        s.alignment = anchor;
        const TextLayout layout = LayoutText(ParseRichText("ABC  ", false), font, s, {{0, 0}, {100, 100}});
        float left = 1e9f;
        float right = -1e9f;
        for (const LaidGlyph& g : layout.glyphs) {
            if (g.code != ' ') {
                left = std::min(left, g.pen.x);
                right = std::max(right, g.pen.x + g.advance);
            }
        }
        EXPECT_FLOAT_EQ(left, anchor == TextAnchor::UpperLeft ? 0.0f : 70.0f);
        EXPECT_FLOAT_EQ(right, anchor == TextAnchor::UpperLeft ? 30.0f : 100.0f);
    }
}

TEST(BidiLayoutTest, TheCaretStandsOnTheLeadingEdgeOfItsCharacter) {
    static const CapitalsRightToLeft font;
    TextSettings s;
    s.fontSize = 20;  // 10 a character
    const Rect box{{0, 0}, {1000, 100}};
    struct Case {
        const char* text;
        std::vector<float> carets;  // x before each character and after the last
    };
    const Case cases[] = {
        {"abc", {0, 10, 20, 30}},
        {"ABC", {30, 20, 10, 0}},             // right to left: the caret starts at the right
        {"ab CD", {0, 10, 20, 50, 40, 30}},   // into the capitals from their right edge ...
        {"ABC de", {60, 50, 40, 30, 0, 10}},  // ... and into the small letters from their left
    };
    for (const Case& c : cases) {
        const TextLayout layout = LayoutText(ParseRichText(c.text, false), font, s, box);
        for (std::size_t i = 0; i < c.carets.size(); ++i) {
            EXPECT_FLOAT_EQ(CaretPosition(layout, static_cast<int>(i)).x, c.carets[i])
                << c.text << " at " << i;
        }
    }
}

TEST(LineBreakTest, IdeographsBreakBetweenCharactersButNotBeforeClosingPunctuation) {
    struct Monospace final : FontMetrics {
        float Advance(char32_t) const override { return 0.5f; }
        float ascent() const override { return 0.8f; }
        float descent() const override { return -0.2f; }
        float lineGap() const override { return 0.0f; }
    };
    static const Monospace font;
    struct Case {
        const char32_t* text;
        std::vector<std::u32string> lines;
    };
    const Case cases[] = {
        // Ten characters fit a line.
        {U"あいうえおかきくけこさし", {U"あいうえおかきくけこ", U"さし"}},
        {U"あいうえおかきくけこ。", {U"あいうえおかきくけ", U"こ。"}},  // 。 never starts a line
        {U"あいうえおかきくけ「こ", {U"あいうえおかきくけ", U"「こ"}},  // 「 never ends one
        {U"Level 3 レベル達成おめでとう", {U"Level 3 レベ", U"ル達成おめでとう"}},
    };
    for (const Case& c : cases) {
        StyledText styled;
        styled.chars = c.text;
        styled.colors.assign(styled.chars.size(), -1);
        TextSettings s;
        s.fontSize = 20;
        s.overflow = engine::ui::TextOverflow::Overflow;
        const TextLayout layout = LayoutText(styled, font, s, {{0, 0}, {100, 1000}});
        std::vector<std::u32string> lines;
        for (const LaidLine& line : layout.lines) {
            std::u32string text;
            for (int i = 0; i < line.count; ++i) {
                text.push_back(layout.glyphs[static_cast<std::size_t>(line.first + i)].code);
            }
            lines.push_back(text);
        }
        EXPECT_EQ(lines, c.lines) << EncodeUtf8(c.text);
    }
}

}  // namespace
