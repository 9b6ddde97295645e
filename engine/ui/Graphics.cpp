// Graphics: images (colour, sprites, generated shapes) and texts.

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/content/Content.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/Layout.h"
#include "engine/ui/detail/Frame.h"
#include "engine/ui/detail/Resources.h"
#include "engine/ui/detail/TextLayout.h"

namespace engine::ui {

namespace {

// Generated shapes come in power-of-two sizes, so a handful of images serve every size on screen.
int Bucket(float pixels, int smallest, int largest) {
    // Doubles until the size covers the request or hits the largest: Bucket(37, 4, 256) goes 4, 8,
    // 16, 32, 64 and returns 64. Requests beyond the largest get the largest, so that picture is
    // stretched when drawn. Both limits must be powers of two for the result to be one.
    int size = smallest;
    while (size < largest && static_cast<float>(size) < pixels) {
        size *= 2;
    }
    return size;
}

// Corners are rounded separately, so rectangles that share an edge still share it afterwards. The
// width can change by a pixel: 10.4 to 20.6 becomes 10 to 21.
Rect Snapped(const Rect& r) {
    return {{std::round(r.min.x), std::round(r.min.y)}, {std::round(r.max.x), std::round(r.max.y)}};
}

Color Faded(Color c, float alpha) {
    c.a *= alpha;
    return c;
}

}  // namespace

// --- Graphic ---

void Graphic::Fields(engine::Fields<Graphic>& f) {
    f.Field("color", &Graphic::_color);
    f.Field("raycastTarget", &Graphic::_raycastTarget);
}

void Graphic::OnDestroy() {
    detail::MarkTreeChanged(*this, _events);
}

// --- styles ---

void TextStyle::Fields(engine::Fields<TextStyle>& f) {
    // The name is not registered as a field, so only these three values are read from the style's
    // own data.
    f.Field("fontSize", &TextStyle::fontSize);
    f.Field("minFontSize", &TextStyle::minFontSize);
    f.Field("color", &TextStyle::color);
}

void PanelStyle::Fields(engine::Fields<PanelStyle>& f) {
    f.Field("color", &PanelStyle::color);
    f.Field("shape", &PanelStyle::shape);
    f.Field("cornerRadius", &PanelStyle::cornerRadius);
}

// --- Image ---

void Image::SetStyle(const PanelStyle* style) {
    // Values are copied, so a setter called afterwards still wins. Awake runs this again, which
    // means a colour, shape or radius set before waking is replaced if there is a style.
    _style = style;
    if (style != nullptr) {
        _color = style->color;
        _shape = style->shape;
        _cornerRadius = style->cornerRadius;
    }
}

void Image::Fields(engine::Fields<Image>& f) {
    f.Base<Graphic>();
    f.Field("style", &Image::_style);
    f.Field("sprite", &Image::_sprite);
    f.Field("shape", &Image::_shape);
    f.Field("cornerRadius", &Image::_cornerRadius);
    f.Field("type", &Image::_type);
    f.Field("spriteBorder", &Image::_spriteBorder);
    f.Field("preserveAspect", &Image::_preserveAspect);
}

void Image::SetSprite(std::string contentPath) {
    _sprite = std::move(contentPath);
    // The old picture and the flag go together: spriteImage() returns the kept pointer for as long
    // as the flag is set. Nothing is loaded here; the next spriteImage() call does that.
    _spriteImage = nullptr;
    _spriteLoaded = false;
}

namespace {

std::map<std::string, SpriteSource, std::less<>>& SpriteSources() {
    // Built on first use, so a source can be registered during static initialisation of another
    // file. The transparent comparison lets spriteImage() search by string_view without making a
    // string.
    static std::map<std::string, SpriteSource, std::less<>> sources;
    return sources;
}

}  // namespace

void RegisterSpriteSource(const std::string& scheme, SpriteSource source) {
    // Registering a scheme again replaces its source, but images that already hold a picture keep
    // it until SetSprite.
    SpriteSources()[scheme] = std::move(source);
}

const Image2D* Image::spriteImage() {
    // The flag means the search is settled, not that it succeeded: a file that could not be loaded
    // is remembered as null and not tried again each frame.
    if (!_spriteLoaded) {
        const std::size_t colon = _sprite.find(':');
        if (colon != std::string::npos) {
            // Only the first colon splits, so "icon:a:b" asks the source "icon" for "a:b". With no
            // source under that scheme, the whole string is treated as a file path and the answer
            // is final, so sources must be registered before the image is first drawn.
            const auto source = SpriteSources().find(std::string_view(_sprite).substr(0, colon));
            if (source != SpriteSources().end()) {
                _spriteImage = source->second(engine(), std::string_view(_sprite).substr(colon + 1));
                // Kept once there; asked again while the source has nothing yet.
                _spriteLoaded = _spriteImage != nullptr;
                return _spriteImage;
            }
        }
        _spriteLoaded = true;
        _spriteImage = nullptr;
        if (!_sprite.empty()) {
            // "ui/logo" loads ui/logo.png, while "ui/logo.png" is used as written. Anything after
            // a dot in the last part counts as an extension, so "ui/badge1.5" gets no .png added.
            const bool hasExtension = std::filesystem::path(_sprite).has_extension();
            _spriteImage =
                detail::LoadSprite(engine().content().root() / (hasExtension ? _sprite : _sprite + ".png"));
        }
    }
    return _spriteImage;
}

void Image::Populate(detail::DrawContext& context) {
    const Rect screen = Snapped(context.frame.ScreenRect());
    const Color color = Faded(detail::Multiply(_color, _stateTint), context.alpha);
    // Absolute, so that a mirrored object (negative scale) still gets positive borders and corner
    // radii.
    const Vector2 scale = glm::abs(context.frame.scale);
    // An image turns with its object about the screen's normal (a label's distance arrow); sliced
    // images stay upright.
    const float turn = math::EulerAngles(transform().rotation()).z * math::Deg2Rad;
    // A sprite name takes precedence over the shape. While its picture is missing nothing is
    // drawn, rather than the shape standing in for it.
    if (!_sprite.empty()) {
        const Image2D* image = spriteImage();
        if (image == nullptr) {
            return;
        }
        if (_type == ImageType::Sliced) {
            // The same border is passed twice: in sprite pixels to cut the picture, and in screen
            // pixels to place the cuts. Left and right follow the x scale, bottom and top the y
            // scale, so a left border of 12 at x scale 1.5 covers 18 screen pixels.
            const Vector4 border = _spriteBorder;
            context.AddSliced(
                screen, *image, border,
                {border.x * scale.x, border.y * scale.y, border.z * scale.x, border.w * scale.y}, color);
            return;
        }
        Rect target = screen;
        // The size check keeps the divisions below away from zero. For a 200 by 100 sprite (aspect
        // 2), a 300 by 100 rectangle is narrowed to 200 by 100, and a 100 by 100 one is lowered to
        // 100 by 50.
        if (_preserveAspect && image->width > 0 && image->height > 0) {
            const float aspect = static_cast<float>(image->width) / static_cast<float>(image->height);
            Vector2 size = screen.size();
            if (size.x > size.y * aspect) {
                size.x = size.y * aspect;
            } else {
                size.y = size.x / aspect;
            }
            // Snapped a second time because halving the size about the centre can land between
            // pixels again.
            target = Snapped({screen.center() - size * 0.5f, screen.center() + size * 0.5f});
        }
        context.AddQuad(target, {0.0f, 0.0f}, {1.0f, 1.0f}, color, image, turn);
        return;
    }
    switch (_shape) {
        case ImageShape::Rectangle:
            context.AddQuad(screen, {0.0f, 0.0f}, {1.0f, 1.0f}, color, nullptr, turn);
            break;
        case ImageShape::RoundedRect: {
            // The smaller scale is used for both directions, so corners stay round under uneven
            // scaling. The radius is then capped at half the shorter side: 40 in a 200 by 60
            // rectangle becomes 30, giving fully rounded ends.
            float radius = _cornerRadius * std::min(scale.x, scale.y);
            radius = std::min({radius, screen.width() * 0.5f, screen.height() * 0.5f});
            // A corner under half a pixel would not show, so a plain quad does. Rectangles without
            // width or height also end here, since the cap brings their radius to zero.
            if (radius < 0.5f) {
                context.AddQuad(screen, {0.0f, 0.0f}, {1.0f, 1.0f}, color, nullptr);
                break;
            }
            // The picture's radius r cuts the source and the exact radius sizes the corners on
            // screen: a radius of 30 uses the 32 picture, shrunk slightly.
            const int textureRadius = Bucket(radius, 4, 256);
            const auto r = static_cast<float>(textureRadius);
            context.AddSliced(screen, detail::RoundedCorners(textureRadius), {r, r, r, r},
                              {radius, radius, radius, radius}, color);
            break;
        }
        case ImageShape::Arrow: {
            // Sized by the longer side, so up to 256 pixels the picture is shrunk rather than
            // enlarged: a 90 by 60 rectangle uses 128.
            const int size = Bucket(std::max(screen.width(), screen.height()), 8, 256);
            context.AddQuad(screen, {0.0f, 0.0f}, {1.0f, 1.0f}, color, &detail::Arrow(size), turn);
            break;
        }
        case ImageShape::Circle: {
            const int diameter = Bucket(std::max(screen.width(), screen.height()), 16, 512);
            context.AddQuad(screen, {0.0f, 0.0f}, {1.0f, 1.0f}, color, &detail::Circle(diameter), turn);
            break;
        }
    }
}

// --- Text ---

namespace detail {

// The last layout of a text and what it was made from; remade only when one of them changes.
struct TextCache {
    // Needed for a text that is still empty: it equals the empty string below, so without this
    // flag its first parse would be skipped.
    bool valid = false;
    std::string text;
    bool rich = true;
    TextSettings settings;
    Rect box;
    // Compared by address, so switching to another font forces a new layout.
    const FontMetrics* metrics = nullptr;
    StyledText styled;
    TextLayout layout;
    LayoutScratch scratch;
    // The font last looked up and the name it was looked up by, so that drawing a text each
    // frame does not build the lookup's key again.
    bool fontKnown = false;
    std::string fontName;
    Font* font = nullptr;
};

}  // namespace detail

namespace {

bool SameSettings(const detail::TextSettings& a, const detail::TextSettings& b) {
    // Must cover each member that SettingsOf fills; one left out could change without the text
    // being laid out again. Exact float comparison is right here, as the values are copied and not
    // recomputed.
    return a.fontSize == b.fontSize && a.minFontSize == b.minFontSize && a.alignment == b.alignment &&
           a.wrap == b.wrap && a.overflow == b.overflow && a.lineSpacing == b.lineSpacing;
}

constexpr const char* DefaultFont = "DejaVuSans";

}  // namespace

Text::Text() : _cache(std::make_unique<detail::TextCache>()) {
    _raycastTarget = false;
}

// Defined here because destroying the unique_ptr needs the complete TextCache, which the header
// only declares.
Text::~Text() = default;

void Text::SetStyle(const TextStyle* style) {
    // Nothing is invalidated: LayoutIn notices changed font sizes by comparison, and colour plays
    // no part in the layout because Populate applies it.
    _style = style;
    if (style != nullptr) {
        _fontSize = style->fontSize;
        _minFontSize = style->minFontSize;
        _color = style->color;
    }
}

void Text::Fields(engine::Fields<Text>& f) {
    f.Base<Graphic>();
    f.Field("style", &Text::_style);
    f.Field("text", &Text::_text);
    f.Field("fontSize", &Text::_fontSize);
    f.Field("minFontSize", &Text::_minFontSize);
    f.Field("alignment", &Text::_alignment);
    f.Field("wrap", &Text::_wrap);
    f.Field("overflow", &Text::_overflow);
    f.Field("richText", &Text::_richText);
    f.Field("lineSpacing", &Text::_lineSpacing);
    f.Field("font", &Text::_font);
}

void Text::SetText(std::string text) {
    // No layout happens here. LayoutIn compares the strings, so setting the same text each frame
    // does not cause a new layout.
    _text = std::move(text);
}

namespace {

detail::Font* FontOf(const Text& text, detail::TextCache& cache) {
    if (!cache.fontKnown || cache.fontName != text.font()) {
        cache.fontKnown = true;
        cache.fontName = text.font();
        cache.font = detail::Font::Get(text.font().empty() ? DefaultFont : text.font(),
                                       text.engine().content().root());
    }
    return cache.font;
}

const detail::FontMetrics& MetricsOf(const Text& text, detail::TextCache& cache) {
    // Without a font the text can still be measured, with the fallback metrics, although Prepare
    // and Populate draw nothing.
    if (const detail::Font* font = FontOf(text, cache)) {
        return *font;
    }
    return detail::Font::Fallback();
}

detail::TextSettings SettingsOf(const Text& text) {
    // A separate copy, so preferredWidth() and preferredHeight() can alter wrapping and overflow
    // without touching the text.
    detail::TextSettings s;
    s.fontSize = text.fontSize();
    s.minFontSize = text.minFontSize();
    s.alignment = text.alignment();
    s.wrap = text.wrap();
    s.overflow = text.overflow();
    s.lineSpacing = text.lineSpacing();
    return s;
}

Rect BoxOf(const Text& text) {
    // Gives the same kind of rectangle that Prepare and Populate lay out in, so a query and the
    // drawing that follows share one cached layout while the box stays put.
    detail::Frame frame;
    detail::FrameOf(text.gameObject(), text.engine().input().screenSize(), frame);
    return frame.rect;
}

const detail::TextLayout& LayoutIn(const Text& text, detail::TextCache& cache, const Rect& box) {
    const detail::FontMetrics* metrics = &MetricsOf(text, cache);
    const detail::TextSettings settings = SettingsOf(text);
    if (cache.valid && cache.text == text.text() && cache.rich == text.richText() && cache.box == box &&
        cache.metrics == metrics && SameSettings(cache.settings, settings)) {
        return cache.layout;
    }
    // Tags are parsed again only when the text or the rich flag changed; a new box, font or size
    // reuses the styled characters. This test must come before the cached text is overwritten
    // below.
    if (!cache.valid || cache.text != text.text() || cache.rich != text.richText()) {
        detail::ParseRichText(text.text(), text.richText(), cache.styled, cache.scratch);
    }
    cache.valid = true;
    cache.text = text.text();
    cache.rich = text.richText();
    cache.settings = settings;
    cache.box = box;
    cache.metrics = metrics;
    detail::LayoutText(cache.styled, *metrics, settings, box, cache.layout, cache.scratch);
    // The reference points into the cache, and a later call with other inputs rewrites it in
    // place.
    return cache.layout;
}

// The pixel size glyphs are rasterised at for a text drawn at this frame's scale.
int RasterSize(float fontSize, const detail::Frame& frame) {
    // Follows the vertical scale only: size 40 at 1.5 gives 60. The lower limit of 1 keeps
    // Populate's divisions by this value valid; above 256, glyphs are enlarged when drawn.
    return std::clamp(static_cast<int>(std::lround(fontSize * std::abs(frame.scale.y))), 1, 256);
}

bool Invisible(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x00A0 || c == '\n';
}

}  // namespace

const detail::TextLayout& Text::Layout() {
    return LayoutIn(*this, *_cache, BoxOf(*this));
}

float Text::usedFontSize() {
    return Layout().fontSize;
}

int Text::lineCount() {
    return static_cast<int>(Layout().lines.size());
}

bool Text::fits() {
    return Layout().fits;
}

float Text::preferredWidth() {
    detail::TextSettings s = SettingsOf(*this);
    s.wrap = false;
    s.overflow = TextOverflow::Overflow;
    // Parsed and laid out apart from the cache, so asking for a width does not displace the layout
    // being drawn. The huge box keeps either side from limiting the text.
    const auto styled = detail::ParseRichText(_text, _richText);
    return detail::LayoutText(styled, MetricsOf(*this, *_cache), s, {{0.0f, 0.0f}, {1e9f, 1e9f}}).width;
}

float Text::preferredHeight() {
    detail::TextSettings s = SettingsOf(*this);
    // Wrapping stays as the text has it and the box keeps its real width; only the height is
    // opened up. The result is therefore the height needed at the current width.
    s.overflow = TextOverflow::Overflow;
    const Rect box = BoxOf(*this);
    const auto styled = detail::ParseRichText(_text, _richText);
    return detail::LayoutText(styled, MetricsOf(*this, *_cache), s, {box.min, {box.max.x, box.min.y + 1e9f}})
        .height;
}

std::string Text::plainText() {
    return detail::EncodeUtf8(detail::ParseRichText(_text, _richText).chars);
}

void Text::SetCaret(int index, Color color, float width) {
    // Only stored: the caret is not part of the layout comparison, so moving it costs no new
    // layout.
    _caretIndex = index;
    _caretColor = color;
    _caretWidth = width;
}

void Text::Prepare(detail::DrawContext& context) {
    detail::Font* font = FontOf(*this, *_cache);
    if (font == nullptr) {
        return;
    }
    font->BeginFrame(context.build);
    const detail::TextLayout& layout = LayoutIn(*this, *_cache, context.frame.rect);
    // Populate derives the same size from the same frame and layout, so it asks for exactly the
    // glyphs rasterised here.
    const int pixels = RasterSize(layout.fontSize, context.frame);
    for (const detail::LaidGlyph& glyph : layout.glyphs) {
        if (!Invisible(glyph.code)) {
            font->Rasterize(glyph.face, glyph.glyph, pixels);
        }
    }
}

void Text::Populate(detail::DrawContext& context) {
    detail::Font* font = FontOf(*this, *_cache);
    if (font == nullptr) {
        return;
    }
    const detail::TextLayout& layout = LayoutIn(*this, *_cache, context.frame.rect);
    const detail::Frame& frame = context.frame;
    const int pixels = RasterSize(layout.fontSize, frame);
    // Glyph bitmaps are drawn at the text's exact size: the raster size is only the nearest whole one.
    const float rx = layout.fontSize * std::abs(frame.scale.x) / static_cast<float>(pixels);
    // With size 40 and scale (3, 1.5) the raster size is 60, so ry is 1 and rx is 2: the
    // horizontal stretch is made up here because the raster size follows y alone.
    const float ry = layout.fontSize * std::abs(frame.scale.y) / static_cast<float>(pixels);
    const Image2D& atlas = font->atlas();
    const auto atlasWidth = static_cast<float>(atlas.width);
    const auto atlasHeight = static_cast<float>(atlas.height);
    const Color base = detail::Multiply(_color, _stateTint);
    const auto& palette = _cache->styled.palette;
    for (const detail::LaidGlyph& glyph : layout.glyphs) {
        if (Invisible(glyph.code)) {
            continue;
        }
        const detail::Font::Glyph& g = font->Rasterize(glyph.face, glyph.glyph, pixels);
        if (!g.ok || g.width == 0 || g.height == 0) {
            continue;
        }
        Color color = base;
        // A negative or out-of-range index leaves the text's own colour. A tag's colour replaces
        // it but still takes the state tint and the text's alpha, so fading the text fades its
        // coloured parts too.
        if (glyph.color >= 0 && static_cast<std::size_t>(glyph.color) < palette.size()) {
            color = detail::Multiply(palette[static_cast<std::size_t>(glyph.color)], _stateTint);
            color.a *= _color.a;
        }
        const Vector2 pen = glm::round(frame.ToScreen(glyph.pen));  // whole pixels keep glyphs crisp
        const float left = pen.x + static_cast<float>(g.left) * rx;
        // A negative g.top puts the upper edge above the pen: with pen.y 100, g.top -30 and ry 1
        // the edge is at 130, and a bitmap 38 high reaches down to 92.
        const float top = pen.y - static_cast<float>(g.top) * ry;
        const Rect quad{{left, top - static_cast<float>(g.height) * ry},
                        {left + static_cast<float>(g.width) * rx, top}};
        context.AddQuad(quad, {static_cast<float>(g.x) / atlasWidth, static_cast<float>(g.y) / atlasHeight},
                        {static_cast<float>(g.x + g.width) / atlasWidth,
                         static_cast<float>(g.y + g.height) / atlasHeight},
                        Faded(color, context.alpha), &atlas);
    }
    if (_caretIndex >= 0 && !layout.lines.empty()) {
        const Vector2 at = detail::CaretPosition(layout, _caretIndex);
        const Vector2 bottom = frame.ToScreen({at.x, at.y + layout.descent});
        const Vector2 top = frame.ToScreen({at.x, at.y + layout.ascent});
        // At least one pixel, so the caret survives small scales: 3 units at 0.25 would be 0.75.
        const float width = std::max(1.0f, _caretWidth * std::abs(frame.scale.x));
        // Just right of the character before it, so it never covers that character's last stroke.
        const float left = std::round(bottom.x + width * 0.5f);
        // The width is rounded by itself and not through the right edge, so the caret keeps one
        // thickness wherever it stands. With bottom.x 50.2 and width 3 it spans 52 to 55.
        const Rect caret{{left, std::round(bottom.y)}, {left + std::round(width), std::round(top.y)}};
        // The caret keeps its own colour: the state tint does not reach it, only the context's
        // alpha.
        context.AddQuad(caret, {0.0f, 0.0f}, {1.0f, 1.0f}, Faded(_caretColor, context.alpha), nullptr);
    }
}

}  // namespace engine::ui
