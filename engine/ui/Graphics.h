#pragma once

// What an interface draws: the graphic base, images (colours, sprites, generated shapes) and texts.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Fields.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Types.h"

namespace engine::ui {

class EventSystem;

namespace detail {
struct DrawContext;
struct TextLayout;
struct TextCache;
}  // namespace detail

// Something drawn in its rectangle (the object's RectTransform, or the nearest ancestor's). Its
// colour is multiplied by the tint of the selectable that targets it and by the canvas groups
// above. raycastTarget graphics are what the pointer hits.
class Graphic : public Behaviour {
public:
    static void Fields(engine::Fields<Graphic>& f);

    Color color() const { return _color; }
    void SetColor(Color c) { _color = c; }
    bool raycastTarget() const { return _raycastTarget; }
    void SetRaycastTarget(bool v) { _raycastTarget = v; }

    // Set by a Selectable targeting this graphic (normal, pressed, disabled colours).
    Color stateTint() const { return _stateTint; }
    void SetStateTint(Color c) { _stateTint = c; }

    // Drawing, in two passes over every canvas: Prepare makes what the quads will point into (a
    // text's glyphs in the atlas), then Populate adds this graphic's quads.
    virtual void Prepare(detail::DrawContext& context) {}
    virtual void Populate(detail::DrawContext& context) = 0;

    // The event system keeps the graphics it found on each canvas: a graphic that overrides this
    // calls it too.
    void OnDestroy() override;

protected:
    Color _color;
    bool _raycastTarget = true;
    Color _stateTint;

private:
    Ref<EventSystem> _events;
};

// Pictures made by the program rather than read from a file: a sprite "scheme:rest" asks the
// source registered for its scheme ("icon:prefabs/rafts/tower", the renderer's pictures of
// templates). A source returns an image that lives as long as the process, or null while it has
// none yet (the image then asks again on later frames). Sources are process-wide.
using SpriteSource = std::function<const Image2D*(Engine& engine, std::string_view rest)>;
void RegisterSpriteSource(const std::string& scheme, SpriteSource source);

// Named looks that every screen shares, so that a title, a button's label or a panel looks the same
// wherever it is: content/ui_text_styles.json and content/ui_panel_styles.json map each name to one.
// A text or image with a `style` takes the style's values when it wakes (write the style instead of
// those values; its other fields are its own):
//     {"type": "Text", "style": "Title", "text": "STAGECLEAR", "alignment": "MiddleCenter"}
//     {"type": "Image", "style": "Panel"}
struct TextStyle {
    std::string name;
    float fontSize = 44.0f;     // canvas units
    float minFontSize = 20.0f;  // where shrinking stops
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    static void Fields(engine::Fields<TextStyle>& f);
};
struct PanelStyle {
    std::string name;
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    ImageShape shape = ImageShape::RoundedRect;
    float cornerRadius = 40.0f;  // canvas units
    static void Fields(engine::Fields<PanelStyle>& f);
};

// A rectangle of colour, a sprite from content (a PNG at content/<sprite>.png, or a picture of a
// sprite source, above) or a generated shape (rounded rectangle, circle). Sliced sprites keep their border
// (pixels: left, bottom, right, top) at one canvas unit per sprite pixel; rounded rectangles keep their
// corner radius.
class Image : public Graphic {
public:
    static void Fields(engine::Fields<Image>& f);

    const std::string& sprite() const { return _sprite; }
    void SetSprite(std::string contentPath);
    ImageShape shape() const { return _shape; }
    void SetShape(ImageShape s) { _shape = s; }
    float cornerRadius() const { return _cornerRadius; }
    void SetCornerRadius(float r) { _cornerRadius = r; }
    ImageType type() const { return _type; }
    void SetType(ImageType t) { _type = t; }
    Vector4 spriteBorder() const { return _spriteBorder; }
    void SetSpriteBorder(Vector4 b) { _spriteBorder = b; }
    bool preserveAspect() const { return _preserveAspect; }
    void SetPreserveAspect(bool v) { _preserveAspect = v; }
    // The loaded sprite (null when none or unreadable).
    const Image2D* spriteImage();
    const PanelStyle* style() const { return _style; }
    // Takes the style's colour, shape and corner radius now (null: keeps its own).
    void SetStyle(const PanelStyle* style);

    void Awake() override { SetStyle(_style); }
    void Populate(detail::DrawContext& context) override;

private:
    const PanelStyle* _style = nullptr;
    std::string _sprite;
    ImageShape _shape = ImageShape::Rectangle;
    float _cornerRadius = 16.0f;
    ImageType _type = ImageType::Simple;
    Vector4 _spriteBorder{0.0f};
    bool _preserveAspect = false;
    const Image2D* _spriteImage = nullptr;
    bool _spriteLoaded = false;
};

// The characters texts were shaped with since the process began (or the last Clear) that no face
// of their font could draw: each shows as the missing-glyph box. In the order first met, each once.
std::vector<char32_t> MissingGlyphs();
void ClearMissingGlyphs();

// A text label in DejaVu Sans (or a font from content/<font>.ttf). fontSize is the em size in
// canvas units. Rich text: <color=#RRGGBB>...</color> (and #RRGGBBAA), nested; other tags show as
// written. Text wraps at spaces (and inside words longer than the line); explicit new lines break.
// A text too big for its box is handled by `overflow` (shrinks by default). raycastTarget is off
// by default for texts, so labels do not swallow presses.
class Text : public Graphic {
public:
    Text();
    ~Text() override;
    static void Fields(engine::Fields<Text>& f);

    const std::string& text() const { return _text; }
    void SetText(std::string text);
    float fontSize() const { return _fontSize; }
    void SetFontSize(float v) { _fontSize = v; }
    float minFontSize() const { return _minFontSize; }
    void SetMinFontSize(float v) { _minFontSize = v; }
    TextAnchor alignment() const { return _alignment; }
    void SetAlignment(TextAnchor v) { _alignment = v; }
    bool wrap() const { return _wrap; }
    void SetWrap(bool v) { _wrap = v; }
    TextOverflow overflow() const { return _overflow; }
    void SetOverflow(TextOverflow v) { _overflow = v; }
    bool richText() const { return _richText; }
    void SetRichText(bool v) { _richText = v; }
    float lineSpacing() const { return _lineSpacing; }
    void SetLineSpacing(float v) { _lineSpacing = v; }
    const std::string& font() const { return _font; }
    void SetFont(std::string contentPath) { _font = std::move(contentPath); }
    const TextStyle* style() const { return _style; }
    // Takes the style's font sizes and colour now (null: keeps its own).
    void SetStyle(const TextStyle* style);
    void Awake() override { SetStyle(_style); }

    // The laid-out result in the current box: the font size used after shrinking, the lines, and
    // whether everything fits.
    float usedFontSize();
    int lineCount();
    bool fits();
    // The size the text wants unwrapped at its font size (width: the longest line).
    float preferredWidth();
    float preferredHeight();
    // The text as shown, without its tags.
    std::string plainText();

    // An input field's caret: shown after `index` characters of the plain text; negative hides it.
    void SetCaret(int index, Color color, float width);
    int caretIndex() const { return _caretIndex; }

    void Prepare(detail::DrawContext& context) override;
    void Populate(detail::DrawContext& context) override;

    // The layout for the current box (exposed for tests and the input field's caret).
    const detail::TextLayout& Layout();

private:
    const TextStyle* _style = nullptr;
    std::string _text;
    float _fontSize = 40.0f;
    float _minFontSize = 10.0f;
    TextAnchor _alignment = TextAnchor::UpperLeft;
    bool _wrap = true;
    TextOverflow _overflow = TextOverflow::Shrink;
    bool _richText = true;
    float _lineSpacing = 1.0f;
    std::string _font;
    int _caretIndex = -1;
    Color _caretColor;
    float _caretWidth = 3.0f;
    std::unique_ptr<detail::TextCache> _cache;
};

}  // namespace engine::ui
