#pragma once

// Inside the interface layer: fonts with their glyph atlas, sprites read from PNG files and the
// generated shape images. They are cached for the whole process: the renderer keeps one texture
// per Image2D it has seen, so an image must never be freed while it might still draw (scene loads
// and new engines reuse them).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/ui/DrawList.h"
#include "engine/ui/detail/TextLayout.h"

namespace engine::ui::detail {

// A font: a chain of faces, the one asked for first and then the fallback faces (DejaVu Sans,
// then faces for Chinese, Japanese and Korean), each character drawn by the first face that has
// it. Text is shaped with HarfBuzz (joining scripts, ligatures, marks), put in order with FriBidi
// (right-to-left lines) and drawn from one glyph atlas shared by every font, filled on demand.
// Metrics are those of the first face, per em; glyphs are rasterised per pixel size with FreeType.
class Font : public FontMetrics {
public:
    struct Glyph {
        int x = 0, y = 0;  // in the atlas, pixels
        int width = 0, height = 0;
        int left = 0, top = 0;  // bitmap offset from the pen, pixels, y down (top is negative above)
        bool ok = false;
    };

    // The font named "DejaVuSans" (or any font file's name without its extension, .ttf, .otf or
    // .ttc) from content/ui/fonts/, the folders of $DRIFTHOLM_FONT_DIR or the system's font folders;
    // a content path ("ui/fonts/Title") reads content/<path>.ttf. Null, with an error logged once
    // per name, when neither it nor any fallback face can be read.
    static Font* Get(const std::string& name, const std::filesystem::path& contentRoot);
    // Metrics to lay text out with when no font can be read (so headless layout still works).
    static const FontMetrics& Fallback();

    // The glyph `glyph` of face `face` (as ShapedGlyph names them) at a pixel size, placed in the
    // atlas; not ok when the atlas is full for this frame.
    virtual const Glyph& Rasterize(int face, std::uint32_t glyph, int pixelSize) = 0;
    virtual Image2D& atlas() = 0;
    // Called before each text prepares its glyphs, with the draw list's build number: the first
    // call of a build empties a nearly full atlas, before any glyph of that build is placed.
    virtual void BeginFrame(std::uint64_t build) = 0;
};

// The folders fonts are looked for in, in order: content/ui/fonts, each folder of
// $DRIFTHOLM_FONT_DIR (separated by ':'), the user's font folders and the system's.
std::vector<std::filesystem::path> FontFolders(const std::filesystem::path& contentRoot);

// A PNG from a file, RGBA; null (with an error logged once per file) when unreadable.
const Image2D* LoadSprite(const std::filesystem::path& file);

// White shapes with anti-aliased edges in the alpha channel.
// A rounded square for nine-slicing: corners of `radius` pixels, a two-pixel straight middle.
const Image2D& RoundedCorners(int radius);
// A filled circle `diameter` pixels across.
const Image2D& Circle(int diameter);
// A triangle pointing right: base on the left edge, tip at the middle of the right edge.
const Image2D& Arrow(int size);

}  // namespace engine::ui::detail
