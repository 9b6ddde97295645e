#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/content/Content.h"
#include "engine/ui/detail/Resources.h"
#include "engine/ui/detail/TextLayout.h"
#include "tests/engine/ui/UiTest.h"

namespace uitest {
namespace {

using namespace engine::ui::detail;
using engine::Color;
using ui::Rect;
using ui::TextAnchor;
using ui::TextOverflow;

// Every character half an em wide: lines are easy to count by hand.
class Monospace final : public FontMetrics {
public:
    float Advance(char32_t) const override { return 0.5f; }
    float ascent() const override { return 0.8f; }
    float descent() const override { return -0.2f; }
    float lineGap() const override { return 0.0f; }
};

std::string Plain(const StyledText& t) {
    return EncodeUtf8(t.chars);
}

// The shown lines as strings.
std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> out;
    for (const LaidLine& line : layout.lines) {
        std::u32string text;
        for (int i = 0; i < line.count; ++i) {
            text.push_back(layout.glyphs[static_cast<std::size_t>(line.first + i)].code);
        }
        while (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out.push_back(EncodeUtf8(text));
    }
    return out;
}

TEST(RichTextTest, ColourTagsColourWhatTheyHoldAndVanish) {
    struct Case {
        const char* source;
        bool rich;
        const char* plain;
        std::vector<int> colors;
    };
    const Case cases[] = {
        {"a<color=#FF0000>b</color>c", true, "abc", {-1, 0, -1}},
        {"<color=#00ff00>x<color=#0000FF>y</color>z</color>", true, "xyz", {0, 1, 0}},  // nested
        {"<COLOR=#112233>q</Color>", true, "q", {0}},                                   // any case
        {"<color=#12>x", true, "<color=#12>x", {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"<color=#FF0000>to the end", true, "to the end", std::vector<int>(10, 0)},
        {"a</color>b", true, "ab", {-1, -1}},  // a stray closing tag goes too
        {"<b>x</b>", true, "<b>x</b>", std::vector<int>(8, -1)},
        {"a<color=#FF0000>b", false, "a<color=#FF0000>b", std::vector<int>(17, -1)},
        {"é<color=#FF0000>ü</color>", true, "éü", {-1, 0}},
    };
    for (const Case& c : cases) {
        const StyledText styled = ParseRichText(c.source, c.rich);
        EXPECT_EQ(Plain(styled), c.plain) << c.source;
        EXPECT_EQ(styled.colors, c.colors) << c.source;
    }
    const StyledText alpha = ParseRichText("<color=#FF800040>x</color>", true);
    ASSERT_EQ(alpha.palette.size(), 1u);
    EXPECT_FLOAT_EQ(alpha.palette[0].r, 1.0f);
    EXPECT_NEAR(alpha.palette[0].g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(alpha.palette[0].b, 0.0f);
    EXPECT_NEAR(alpha.palette[0].a, 64.0f / 255.0f, 1e-6f);
}

TEST(Utf8Test, RoundTripsAndReplacesBrokenBytes) {
    const std::string text = "Zoë 🛶 raft";
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
    EXPECT_EQ(DecodeUtf8(text).size(), 10u);
    EXPECT_EQ(DecodeUtf8("a\xC3"), U"a\uFFFD");  // cut short
    EXPECT_EQ(DecodeUtf8("\xFF"
                         "b"),
              U"\uFFFDb");  // not a lead byte
}

TextLayout Lay(const std::string& text, TextSettings s, Rect box) {
    static const Monospace font;
    return LayoutText(ParseRichText(text, true), font, s, box);
}

TEST(TextLayoutTest, WrapsAtSpacesInsideLongWordsAndAtNewLines) {
    TextSettings s;
    s.fontSize = 20;  // 10 px a character: 10 characters a line in a 100 px box
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world foo", {"hello", "world foo"}},
        {"abcdefghijklmnop", {"abcdefghij", "klmnop"}},
        {"one\ntwo  three", {"one", "two  three"}},
        {"exactly10c", {"exactly10c"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        const TextLayout layout = Lay(c.text, s, {{0, 0}, {100, 1000}});
        EXPECT_EQ(Lines(layout), c.lines) << c.text;
        EXPECT_TRUE(layout.fits) << c.text;
    }
    s.wrap = false;
    s.overflow = TextOverflow::Overflow;
    const TextLayout unwrapped = Lay("hello world foo", s, {{0, 0}, {100, 1000}});
    EXPECT_EQ(Lines(unwrapped), std::vector<std::string>{"hello world foo"});
    EXPECT_FALSE(unwrapped.fits);
}

TEST(TextLayoutTest, AlignsLinesInTheBox) {
    TextSettings s;
    s.fontSize = 20;  // ascent 16, descent 4, line height 20
    const Rect box{{0, 0}, {100, 100}};
    struct Case {
        TextAnchor anchor;
        float firstX;
        float baseline;
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, 0, 84},      // 100 - 16
        {TextAnchor::MiddleCenter, 35, 44},  // "abc" is 30 wide; the block of one line is 20 tall
        {TextAnchor::LowerRight, 70, 4},
    };
    for (const Case& c : cases) {
        s.alignment = c.anchor;
        const TextLayout layout = Lay("abc", s, box);
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_FLOAT_EQ(layout.glyphs[0].pen.x, c.firstX);
        EXPECT_FLOAT_EQ(layout.lines[0].baseline, c.baseline);
    }
    // Trailing spaces do not push a centred line off centre.
    s.alignment = TextAnchor::MiddleCenter;
    EXPECT_FLOAT_EQ(Lay("abc   ", s, box).lines[0].x, 35.0f);
}

TEST(TextLayoutTest, TextThatDoesNotFitShrinksTruncatesOrOverflows) {
    const std::string text = "one two three four five six";  // 27 characters
    const Rect box{{0, 0}, {100, 40}};
    TextSettings s;
    s.fontSize = 20;  // 10 a line: 3 lines of 20 = 60 tall, too tall for 40

    s.overflow = TextOverflow::Shrink;
    const TextLayout shrunk = Lay(text, s, box);
    EXPECT_TRUE(shrunk.fits);
    EXPECT_LE(shrunk.height, 40.0f);
    EXPECT_LT(shrunk.fontSize, 20.0f);
    // The largest whole size that fits: one size up does not.
    const float next = shrunk.fontSize + 1.0f;
    s.fontSize = next;
    s.overflow = TextOverflow::Overflow;
    EXPECT_FALSE(Lay(text, s, box).fits);

    s.fontSize = 20;
    s.overflow = TextOverflow::Truncate;
    const TextLayout cut = Lay(text, s, box);
    EXPECT_EQ(cut.fontSize, 20.0f);
    EXPECT_EQ(Lines(cut), (std::vector<std::string>{"one two", "three four"}));  // "five six" would need 60
    EXPECT_FALSE(cut.fits);

    s.overflow = TextOverflow::Overflow;
    EXPECT_EQ(Lay(text, s, box).lines.size(), 3u);

    // Shrinking stops at the minimum size and cuts what still does not fit.
    s.overflow = TextOverflow::Shrink;
    s.minFontSize = 18;
    const TextLayout floor = Lay(text, s, box);
    EXPECT_EQ(floor.fontSize, 18.0f);
    EXPECT_FALSE(floor.fits);
    EXPECT_LE(floor.height, 40.0f);

    // Unwrapped text cut at the right edge.
    s.wrap = false;
    s.overflow = TextOverflow::Truncate;
    EXPECT_EQ(Lines(Lay("abcdefghijklmno", s, {{0, 0}, {100, 40}})), std::vector<std::string>{"abcdefghij"});
}

TEST(TextLayoutTest, CaretStandsAfterTheCharactersBeforeIt) {
    TextSettings s;
    s.fontSize = 20;
    const TextLayout layout = Lay("abc", s, {{0, 0}, {100, 100}});
    EXPECT_FLOAT_EQ(CaretPosition(layout, 0).x, 0.0f);
    EXPECT_FLOAT_EQ(CaretPosition(layout, 2).x, 20.0f);
    EXPECT_FLOAT_EQ(CaretPosition(layout, 3).x, 30.0f);
    s.alignment = TextAnchor::MiddleCenter;
    EXPECT_FLOAT_EQ(CaretPosition(Lay("", s, {{0, 0}, {100, 100}}), 0).x, 50.0f);
}

// The real font: the component lays out with DejaVu Sans and draws glyphs from the atlas.
using TextComponentTest = UiTest;

TEST_F(TextComponentTest, DrawsColouredGlyphsFromTheAtlasInsideItsBox) {
    auto& rect = AddBox("Label", {0, 0}, {600, 120});
    auto& label = rect.gameObject().AddComponent<ui::Text>();
    if (Font::Get("DejaVuSans", engine.content().root()) == nullptr) {
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    }
    label.SetText("Hi <color=#FF0000>there</color>");
    label.SetFontSize(60);
    label.SetColor({1, 1, 1, 1});
    label.SetAlignment(ui::TextAnchor::MiddleCenter);
    EXPECT_TRUE(label.fits());
    EXPECT_EQ(label.usedFontSize(), 60.0f);
    EXPECT_EQ(label.plainText(), "Hi there");

    const auto& list = ui::BuildDrawList(scene(), {1080, 1920});
    ASSERT_EQ(list.quads.size(), 7u);  // no quad for the space
    const ui::Rect box = rect.ScreenRect({1080, 1920});
    int red = 0;
    for (const ui::Quad& q : list.quads) {
        ASSERT_NE(q.image, nullptr);
        EXPECT_GE(q.min.x, box.min.x);
        EXPECT_LE(q.max.x, box.max.x);
        EXPECT_GE(q.min.y, 1920 - box.max.y);
        EXPECT_LE(q.max.y, 1920 - box.min.y);
        EXPECT_LT(q.uvMin.x, q.uvMax.x);
        red += q.color.g == 0.0f ? 1 : 0;
    }
    EXPECT_EQ(red, 5);
    // The atlas holds coverage in alpha over white.
    const ui::Image2D& atlas = *list.quads[0].image;
    int covered = 0;
    for (std::size_t p = 0; p < atlas.rgba.size(); p += 4) {
        covered += atlas.rgba[p + 3] > 128 ? 1 : 0;
        ASSERT_EQ(atlas.rgba[p], 255);
    }
    EXPECT_GT(covered, 100);

    // Too long for its box: it shrinks to fit.
    label.SetText("A much longer line of text that cannot possibly fit at this size in the box");
    EXPECT_TRUE(label.fits());
    EXPECT_LT(label.usedFontSize(), 60.0f);
    EXPECT_GT(label.lineCount(), 1);
}

TEST_F(TextComponentTest, AFullAtlasIsEmptiedAndTheNextFrameDrawsEveryGlyph) {
    auto& rect = AddBox("Label", {0, 0}, {1080, 1920});
    auto& label = rect.gameObject().AddComponent<ui::Text>();
    if (Font::Get("DejaVuSans", engine.content().root()) == nullptr) {
        GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
    }
    // Far more large ideographs than the atlas holds at once (its 1024 x 4096 pixels take about
    // sixty glyphs of 250 pixels).
    std::u32string many;
    for (char32_t c = 0x4E00; c < 0x4E00 + 400; ++c) {
        many.push_back(c);
    }
    label.SetText(EncodeUtf8(many));
    label.SetFontSize(250);
    label.SetMinFontSize(250);
    label.SetOverflow(ui::TextOverflow::Overflow);
    const auto& crowded = ui::BuildDrawList(scene(), {1080, 1920});
    ASSERT_FALSE(crowded.quads.empty());
    EXPECT_LT(crowded.quads.size(), many.size()) << "every glyph fitted: the case no longer fills the atlas";
    const ui::Image2D& atlas = *crowded.quads[0].image;
    EXPECT_LE(atlas.height, 4096);

    // A text of ordinary size next: the atlas is emptied first, so all of it draws.
    label.SetText("Stage clear 関卡");
    label.SetFontSize(60);
    label.SetMinFontSize(10);
    const auto& calm = ui::BuildDrawList(scene(), {1080, 1920});
    EXPECT_EQ(calm.quads.size(), 12u);  // one a letter and ideograph, none for the spaces
    EXPECT_LE(atlas.height, 4096);
}

}  // namespace
}  // namespace uitest
