// Fonts: faces read with FreeType, text shaped with HarfBuzz and ordered with FriBidi, glyphs
// rasterised into one shared atlas. Everything here is behind Font (detail/Resources.h) and
// FontMetrics::Shape (detail/TextLayout.h), so the layout and the widgets never see the libraries.

#include <fribidi.h>
#include <ft2build.h>
#include <hb.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/ui/Graphics.h"
#include "engine/ui/detail/Resources.h"

namespace engine::ui::detail {

namespace {

// The glyph atlas is one texture a fixed 1024 pixels wide that grows downwards (so the pixels of
// glyphs already placed never move) up to 4096 rows; past that it is emptied between frames, and
// the glyphs still in use are placed again.
constexpr int AtlasWidth = 1024;
constexpr int AtlasFirstHeight = 256;
constexpr int AtlasMaxHeight = 4096;
constexpr int Padding = 1;  // transparent pixels around each glyph, against filtering bleed

// After the face asked for: DejaVu Sans (Latin, Cyrillic, Greek, Arabic), Droid Sans Fallback
// (Chinese, Japanese) and WenQuanYi Micro Hei (Korean Hangul, which Droid Sans Fallback lacks).
// Each entry lists files that serve alike; the first one found is used. $DRIFTHOLM_FONT_FALLBACK
// replaces the list (names separated by ',', alternatives of one entry by '|').
constexpr const char* DefaultFallback = "DejaVuSans,DroidSansFallbackFull|DroidSansFallback,wqy-microhei";

void FillTransparentWhite(std::vector<std::uint8_t>& rgba, std::size_t fromPixel) {
    for (std::size_t p = fromPixel; p < rgba.size() / 4; ++p) {
        rgba[p * 4 + 0] = 255;
        rgba[p * 4 + 1] = 255;
        rgba[p * 4 + 2] = 255;
        rgba[p * 4 + 3] = 0;
    }
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

FT_Library FreeType() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        if (FT_Init_FreeType(&made) != 0) {
            Log::Error("FreeType cannot start: no text will draw");
            return static_cast<FT_Library>(nullptr);
        }
        return made;
    }();
    return library;
}

// One font file, read once for the whole process: FreeType rasterises from it, HarfBuzz shapes
// with it (both over the same bytes).
class Face {
public:
    ~Face() {
        if (_font != nullptr) {
            hb_font_destroy(_font);
        }
        if (_face != nullptr) {
            FT_Done_Face(_face);
        }
    }

    bool Load(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        if (!in || FreeType() == nullptr) {
            return false;
        }
        // Read in one go at the size the file says it has (a megabyte or more, once per face);
        // a file that cannot tell its size is read to its end.
        const std::streamoff size = in.tellg();
        in.seekg(0);
        if (size > 0) {
            _data.resize(static_cast<std::size_t>(size));
            in.read(_data.data(), static_cast<std::streamsize>(size));
            _data.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        } else {
            in.clear();
            _data.assign(std::istreambuf_iterator<char>(in), {});
        }
        if (_data.empty() || FT_New_Memory_Face(FreeType(), reinterpret_cast<const FT_Byte*>(_data.data()),
                                                static_cast<FT_Long>(_data.size()), 0, &_face) != 0) {
            _face = nullptr;
            return false;
        }
        hb_blob_t* blob = hb_blob_create(_data.data(), static_cast<unsigned>(_data.size()),
                                         HB_MEMORY_MODE_READONLY, nullptr, nullptr);
        hb_face_t* face = hb_face_create(blob, 0);
        hb_blob_destroy(blob);
        _font = hb_font_create(face);  // scaled in font units: em sizes are positions / upem
        hb_face_destroy(face);
        _upem = static_cast<float>(std::max<FT_UShort>(_face->units_per_EM, 1));
        _ascent = static_cast<float>(_face->ascender) / _upem;
        _descent = static_cast<float>(_face->descender) / _upem;
        _gap = std::max(0.0f, static_cast<float>(_face->height - _face->ascender + _face->descender) / _upem);
        return true;
    }

    bool Has(char32_t c) const {
        hb_codepoint_t glyph = 0;
        return hb_font_get_nominal_glyph(_font, c, &glyph) != 0 && glyph != 0;
    }
    float Advance(char32_t c) const {
        hb_codepoint_t glyph = 0;
        hb_font_get_nominal_glyph(_font, c, &glyph);
        return static_cast<float>(hb_font_get_glyph_h_advance(_font, glyph)) / _upem;
    }

    hb_font_t* hb() const { return _font; }
    FT_Face ft() const { return _face; }
    float upem() const { return _upem; }
    float ascent() const { return _ascent; }
    float descent() const { return _descent; }
    float lineGap() const { return _gap; }

private:
    std::vector<char> _data;
    FT_Face _face = nullptr;
    hb_font_t* _font = nullptr;
    float _upem = 1.0f;
    float _ascent = 0.8f;
    float _descent = -0.2f;
    float _gap = 0.0f;
};

// Every face by its number (the `face` of a shaped glyph) and the files they came from.
struct Faces {
    std::vector<std::unique_ptr<Face>> list;
    std::map<std::string, int> byFile;  // canonical path -> number; -1 when unreadable
};

Faces& AllFaces() {
    static Faces faces;
    return faces;
}

// The number of the face read from `file`, reading it on first use; -1 when it cannot be read.
int FaceOf(const std::filesystem::path& file) {
    Faces& faces = AllFaces();
    std::error_code ec;
    const std::string canonical = std::filesystem::weakly_canonical(file, ec).string();
    if (const auto known = faces.byFile.find(canonical); known != faces.byFile.end()) {
        return known->second;
    }
    auto face = std::make_unique<Face>();
    int number = -1;
    if (face->Load(file)) {
        number = static_cast<int>(faces.list.size());
        faces.list.push_back(std::move(face));
    }
    faces.byFile.emplace(canonical, number);
    return number;
}

// The font files in a folder and below it, by file name; the first folder that has a name wins.
class FontIndex {
public:
    explicit FontIndex(const std::vector<std::filesystem::path>& folders) {
        for (const auto& folder : folders) {
            std::error_code ec;
            if (!std::filesystem::is_directory(folder, ec)) {
                continue;
            }
            for (auto it = std::filesystem::recursive_directory_iterator(
                     folder, std::filesystem::directory_options::follow_directory_symlink, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                if (it.depth() > 6) {
                    it.disable_recursion_pending();  // a folder linked into itself ends here
                }
                const std::string ext = it->path().extension().string();
                if (ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".TTF" || ext == ".OTF") {
                    _files.emplace(it->path().filename().string(), it->path());
                }
            }
        }
    }
    std::filesystem::path Find(const std::string& name) const {
        for (const char* ext : {"", ".ttf", ".otf", ".ttc"}) {
            if (const auto found = _files.find(name + ext); found != _files.end()) {
                return found->second;
            }
        }
        return {};
    }

private:
    std::map<std::string, std::filesystem::path> _files;
};

const FontIndex& IndexFor(const std::filesystem::path& contentRoot) {
    static std::map<std::string, std::unique_ptr<FontIndex>> indexes;
    std::unique_ptr<FontIndex>& index = indexes[contentRoot.string()];
    if (!index) {
        index = std::make_unique<FontIndex>(FontFolders(contentRoot));
    }
    return *index;
}

// Characters that draw nothing and need no glyph: controls, joiners, direction marks, variation
// selectors. The shaper makes them invisible whichever face they fall to.
bool NeedsNoGlyph(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) ||
           c == 0xFEFF || (c >= 0xE0100 && c <= 0xE01EF);
}

// A character that takes the face of the one before it: combining marks and joiners, so that a
// base and its marks shape together.
bool FollowsItsBase(char32_t c) {
    const hb_unicode_general_category_t category =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return category == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           category == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK || c == 0x200C || c == 0x200D ||
           (c >= 0xFE00 && c <= 0xFE0F);
}

struct MissingReport {
    std::vector<char32_t> characters;
    std::set<char32_t> known;
};

MissingReport& Missing() {
    static MissingReport report;
    return report;
}

void ReportMissing(char32_t c, const std::u32string& text) {
    MissingReport& report = Missing();
    if (!report.known.insert(c).second) {
        return;
    }
    report.characters.push_back(c);
    std::string utf8;
    for (const char32_t t : text) {
        if (utf8.size() > 60) {
            utf8 += "...";
            break;
        }
        AppendUtf8(utf8, t == '\n' ? U' ' : t);
    }
    Log::Warning("Text: no font has a glyph for U+{:04X} (in \"{}\"): it shows as a box",
                 static_cast<std::uint32_t>(c), utf8);
}

// The one glyph atlas of the process, shared by every font.
class Atlas {
public:
    Atlas() {
        _image.width = AtlasWidth;
        _image.height = AtlasFirstHeight;
        _image.rgba.resize(static_cast<std::size_t>(AtlasWidth) * AtlasFirstHeight * 4);
        FillTransparentWhite(_image.rgba, 0);
    }

    Image2D& image() { return _image; }

    const Font::Glyph& Rasterize(int faceNumber, std::uint32_t glyphIndex, int pixelSize) {
        const std::uint64_t key = (static_cast<std::uint64_t>(faceNumber & 0xFFFF) << 48) |
                                  (static_cast<std::uint64_t>(pixelSize & 0xFFFF) << 32) | glyphIndex;
        const auto found = _glyphs.find(key);
        if (found != _glyphs.end()) {
            return found->second;
        }
        Font::Glyph glyph;
        const Faces& faces = AllFaces();
        if (faceNumber < 0 || faceNumber >= static_cast<int>(faces.list.size())) {
            return _glyphs.emplace(key, glyph).first->second;
        }
        FT_Face face = faces.list[static_cast<std::size_t>(faceNumber)]->ft();
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0 ||
            FT_Load_Glyph(face, glyphIndex, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) != 0 ||
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            return _glyphs.emplace(key, glyph).first->second;
        }
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.left = face->glyph->bitmap_left;
        glyph.top = -face->glyph->bitmap_top;
        glyph.ok = true;
        if (glyph.width > 0 && glyph.height > 0) {
            if (Allocate(glyph.width, glyph.height, glyph.x, glyph.y)) {
                for (int row = 0; row < glyph.height; ++row) {
                    const unsigned char* source =
                        bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                    for (int col = 0; col < glyph.width; ++col) {
                        const std::size_t pixel = static_cast<std::size_t>(glyph.y + row) * AtlasWidth +
                                                  static_cast<std::size_t>(glyph.x + col);
                        _image.rgba[pixel * 4 + 3] = source[col];
                    }
                }
                ++_image.version;
            } else {
                // The atlas is full for this frame: not kept, so that the next frame, with the atlas
                // emptied, places it.
                _overflowed = true;
                _failed = glyph;
                _failed.ok = false;
                return _failed;
            }
        }
        return _glyphs.emplace(key, glyph).first->second;
    }

    void BeginFrame(std::uint64_t build) {
        if (build == _build) {
            return;
        }
        _build = build;
        // Emptied when nearly full, or when a glyph found no room last frame: the glyphs in use are
        // placed again as the texts of this frame ask for them.
        if (_image.height >= AtlasMaxHeight && (_overflowed || _nextY > AtlasMaxHeight * 7 / 8)) {
            _overflowed = false;
            _glyphs.clear();
            _shelves.clear();
            _nextY = 0;
            FillTransparentWhite(_image.rgba, 0);
            ++_image.version;
        }
    }

private:
    struct Shelf {
        int y = 0;
        int height = 0;
        int x = 0;
    };

    bool Allocate(int width, int height, int& x, int& y) {
        const int w = width + Padding;
        const int h = height + Padding;
        if (w > AtlasWidth) {
            return false;
        }
        for (Shelf& shelf : _shelves) {
            // A shelf a little taller than the glyph is fine; a much taller one wastes rows.
            if (shelf.height >= h && shelf.height <= h + h / 4 + 2 && shelf.x + w <= AtlasWidth) {
                x = shelf.x;
                y = shelf.y;
                shelf.x += w;
                return true;
            }
        }
        while (_nextY + h > _image.height) {
            if (_image.height >= AtlasMaxHeight) {
                return false;
            }
            const std::size_t oldPixels = _image.rgba.size() / 4;
            _image.height *= 2;
            _image.rgba.resize(static_cast<std::size_t>(AtlasWidth) *
                               static_cast<std::size_t>(_image.height) * 4);
            FillTransparentWhite(_image.rgba, oldPixels);
        }
        _shelves.push_back({_nextY, h, w});
        x = 0;
        y = _nextY;
        _nextY += h;
        return true;
    }

    Image2D _image;
    std::unordered_map<std::uint64_t, Font::Glyph> _glyphs;
    Font::Glyph _failed;
    bool _overflowed = false;
    std::vector<Shelf> _shelves;
    int _nextY = 0;
    std::uint64_t _build = 0;
};

Atlas& SharedAtlas() {
    static Atlas atlas;
    return atlas;
}

// The shaper's working storage, reused by every text so that shaping a changed text allocates
// nothing once it has grown.
struct ShapeScratch {
    hb_buffer_t* buffer = hb_buffer_create();
    std::vector<FriBidiCharType> types;
    std::vector<FriBidiBracketType> brackets;
    std::vector<FriBidiLevel> levels;
    std::vector<int> faces;  // per character: the chain entry that draws it
    std::vector<hb_script_t> scripts;
};

ShapeScratch& Scratch() {
    static ShapeScratch scratch;
    return scratch;
}

class ChainFont final : public Font {
public:
    // Entries of the chain: alternative file paths, read on first need.
    struct Entry {
        std::vector<std::filesystem::path> files;
        bool tried = false;
        int face = -1;
    };

    explicit ChainFont(std::vector<Entry> entries) : _entries(std::move(entries)) {}

    // Reads the first entry that can be read, so that the metrics are known; false when none can.
    bool Open() {
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            if (FaceAt(i) >= 0) {
                _primary = static_cast<int>(i);
                return true;
            }
        }
        return false;
    }

    float Advance(char32_t c) const override { return Primary().Advance(c); }
    float ascent() const override { return Primary().ascent(); }
    float descent() const override { return Primary().descent(); }
    float lineGap() const override { return Primary().lineGap(); }

    void Shape(const std::u32string& chars, ShapedText& out) const override;

    const Glyph& Rasterize(int face, std::uint32_t glyph, int pixelSize) override {
        return SharedAtlas().Rasterize(face, glyph, pixelSize);
    }
    Image2D& atlas() override { return SharedAtlas().image(); }
    void BeginFrame(std::uint64_t build) override { SharedAtlas().BeginFrame(build); }

private:
    int FaceAt(std::size_t entry) const {
        Entry& e = _entries[entry];
        if (!e.tried) {
            e.tried = true;
            for (const auto& file : e.files) {
                e.face = FaceOf(file);
                if (e.face >= 0) {
                    break;
                }
            }
        }
        return e.face;
    }
    const Face& FaceOfEntry(int entry) const {
        return *AllFaces().list[static_cast<std::size_t>(FaceAt(static_cast<std::size_t>(entry)))];
    }
    const Face& Primary() const {
        return *AllFaces().list[static_cast<std::size_t>(FaceAt(static_cast<std::size_t>(_primary)))];
    }
    // The chain entry that draws `c`: the first face that has it; -1 when none does.
    int EntryFor(char32_t c) const {
        for (std::size_t i = static_cast<std::size_t>(_primary); i < _entries.size(); ++i) {
            const int face = FaceAt(i);
            if (face >= 0 && AllFaces().list[static_cast<std::size_t>(face)]->Has(c)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void ShapeRun(const std::u32string& chars, int begin, int end, int entry, hb_script_t script, int level,
                  ShapedText& out) const;

    mutable std::vector<Entry> _entries;
    int _primary = 0;
};

void ChainFont::Shape(const std::u32string& chars, ShapedText& out) const {
    out.Clear();
    const std::size_t n = chars.size();
    out.advances.assign(n, 0.0f);
    out.clusterStart.assign(n, 0);
    out.levels.assign(n, 0);
    if (n == 0) {
        return;
    }
    ShapeScratch& s = Scratch();

    // Directions, paragraph by paragraph (a new line ends one): each takes the direction of its
    // first strong character.
    s.types.resize(n);
    s.brackets.resize(n);
    s.levels.resize(n);
    const auto* text = reinterpret_cast<const FriBidiChar*>(chars.data());
    fribidi_get_bidi_types(text, static_cast<FriBidiStrIndex>(n), s.types.data());
    fribidi_get_bracket_types(text, static_cast<FriBidiStrIndex>(n), s.types.data(), s.brackets.data());
    std::size_t paragraph = 0;
    while (paragraph < n) {
        std::size_t end = paragraph;
        while (end < n && chars[end] != '\n') {
            ++end;
        }
        if (end > paragraph) {
            FriBidiParType direction = FRIBIDI_PAR_ON;
            if (fribidi_get_par_embedding_levels_ex(s.types.data() + paragraph, s.brackets.data() + paragraph,
                                                    static_cast<FriBidiStrIndex>(end - paragraph), &direction,
                                                    s.levels.data() + paragraph) == 0) {
                std::fill(s.levels.begin() + static_cast<std::ptrdiff_t>(paragraph),
                          s.levels.begin() + static_cast<std::ptrdiff_t>(end), FriBidiLevel{0});
            }
        }
        if (end < n) {
            s.levels[end] = end > paragraph ? s.levels[end - 1] : FriBidiLevel{0};
        }
        paragraph = end + 1;
    }

    // Faces and scripts per character, so that runs break only where they must.
    s.faces.resize(n);
    s.scripts.resize(n);
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        out.levels[i] = static_cast<std::uint8_t>(s.levels[i]);
        hb_script_t script = hb_unicode_script(unicode, c);
        const bool common =
            script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
        if (common) {
            script = i > 0 ? s.scripts[i - 1] : HB_SCRIPT_COMMON;
        }
        s.scripts[i] = script;
        // Marks and invisible characters go with what stands before them; so do spaces, digits
        // and punctuation when that face has them.
        const bool keepsFace =
            i > 0 && (FollowsItsBase(c) || NeedsNoGlyph(c) || (common && FaceOfEntry(s.faces[i - 1]).Has(c)));
        int entry = keepsFace ? s.faces[i - 1] : EntryFor(c);
        s.faces[i] = entry >= 0 ? entry : _primary;  // no face has it: the first draws its box
    }
    // A text that opens with common characters takes the script of the first that has one.
    if (s.scripts[0] == HB_SCRIPT_COMMON) {
        std::size_t first = 0;
        while (first < n && s.scripts[first] == HB_SCRIPT_COMMON) {
            ++first;
        }
        std::fill(s.scripts.begin(), s.scripts.begin() + static_cast<std::ptrdiff_t>(first),
                  first < n ? s.scripts[first] : HB_SCRIPT_LATIN);
    }

    // Runs of one face, script and level; each new line is a run of its own.
    std::size_t begin = 0;
    while (begin < n) {
        std::size_t end = begin + 1;
        if (chars[begin] != '\n') {
            while (end < n && chars[end] != '\n' && s.faces[end] == s.faces[begin] &&
                   s.scripts[end] == s.scripts[begin] && s.levels[end] == s.levels[begin]) {
                ++end;
            }
        }
        ShapeRun(chars, static_cast<int>(begin), static_cast<int>(end), s.faces[begin], s.scripts[begin],
                 s.levels[begin], out);
        begin = end;
    }
}

void ChainFont::ShapeRun(const std::u32string& chars, int begin, int end, int entry, hb_script_t script,
                         int level, ShapedText& out) const {
    ShapedRun run;
    run.firstGlyph = static_cast<int>(out.glyphs.size());
    run.begin = begin;
    run.end = end;
    run.level = level;
    if (chars[static_cast<std::size_t>(begin)] == '\n') {
        ShapedGlyph glyph;
        glyph.cluster = begin;
        glyph.glyph = 0;
        glyph.face = -1;
        out.glyphs.push_back(glyph);
        out.clusterStart[static_cast<std::size_t>(begin)] = 1;
        run.glyphCount = 1;
        out.runs.push_back(run);
        return;
    }
    const int faceNumber = FaceAt(static_cast<std::size_t>(entry));
    const Face& face = *AllFaces().list[static_cast<std::size_t>(faceNumber)];
    hb_buffer_t* buffer = Scratch().buffer;
    hb_buffer_clear_contents(buffer);
    // The whole text goes in as context, so that a run joins to what stands beside it.
    hb_buffer_add_utf32(buffer, reinterpret_cast<const std::uint32_t*>(chars.data()),
                        static_cast<int>(chars.size()), static_cast<unsigned>(begin), end - begin);
    hb_buffer_set_direction(buffer, level % 2 == 1 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, script);
    hb_shape(face.hb(), buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const float scale = 1.0f / face.upem();
    for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph glyph;
        glyph.glyph = infos[g].codepoint;
        glyph.face = faceNumber;
        glyph.cluster = static_cast<int>(infos[g].cluster);
        glyph.advance = static_cast<float>(positions[g].x_advance) * scale;
        glyph.offset = {static_cast<float>(positions[g].x_offset) * scale,
                        static_cast<float>(positions[g].y_offset) * scale};
        out.glyphs.push_back(glyph);
        out.advances[static_cast<std::size_t>(glyph.cluster)] += glyph.advance;
        out.clusterStart[static_cast<std::size_t>(glyph.cluster)] = 1;
        if (glyph.glyph == 0) {
            // The face's missing-glyph box: name the character of the cluster the face lacks.
            const int next = g + 1 < count ? static_cast<int>(infos[g + 1].cluster) : -1;
            const int last = next > glyph.cluster ? next : end;
            char32_t lacking = chars[static_cast<std::size_t>(glyph.cluster)];
            for (int k = glyph.cluster; k < std::max(last, glyph.cluster + 1); ++k) {
                if (!face.Has(chars[static_cast<std::size_t>(k)])) {
                    lacking = chars[static_cast<std::size_t>(k)];
                    break;
                }
            }
            if (!NeedsNoGlyph(lacking)) {
                ++out.missing;
                ReportMissing(lacking, chars);
            }
        }
    }
    run.glyphCount = static_cast<int>(count);
    out.runs.push_back(run);
}

// Roughly DejaVu Sans's proportions.
class FallbackMetrics final : public FontMetrics {
public:
    float Advance(char32_t c) const override { return c == ' ' ? 0.32f : 0.6f; }
    float ascent() const override { return 0.93f; }
    float descent() const override { return -0.24f; }
    float lineGap() const override { return 0.0f; }
};

std::vector<std::vector<std::string>> FallbackNames() {
    const char* env = std::getenv("DRIFTHOLM_FONT_FALLBACK");
    const std::string list = env != nullptr && *env != '\0' ? std::string(env) : std::string(DefaultFallback);
    std::vector<std::vector<std::string>> names;
    for (const std::string& entry : Split(list, ',')) {
        names.push_back(Split(entry, '|'));
    }
    return names;
}

}  // namespace

std::vector<std::filesystem::path> FontFolders(const std::filesystem::path& contentRoot) {
    std::vector<std::filesystem::path> folders{contentRoot / "ui" / "fonts"};
    if (const char* dirs = std::getenv("DRIFTHOLM_FONT_DIR"); dirs != nullptr && *dirs != '\0') {
        for (const std::string& dir : Split(dirs, ':')) {
            folders.emplace_back(dir);
        }
    }
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && *data != '\0') {
        folders.push_back(std::filesystem::path(data) / "fonts");
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::filesystem::path(home) / ".local" / "share" / "fonts");
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back(std::filesystem::path(home) / ".fonts");
    }
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::vector<std::string> shared = Split(dataDirs != nullptr ? dataDirs : "", ':');
    for (const char* standard : {"/usr/local/share", "/usr/share"}) {
        if (std::find(shared.begin(), shared.end(), standard) == shared.end()) {
            shared.emplace_back(
                standard);  // where Debian's font packages put them, whatever the variable says
        }
    }
    for (const std::string& dir : shared) {
        folders.push_back(std::filesystem::path(dir) / "fonts");
    }
    return folders;
}

Font* Font::Get(const std::string& name, const std::filesystem::path& contentRoot) {
    // The answer for each name asked for, failures included, so that a missing font is looked for
    // and reported once.
    static std::map<std::string, std::unique_ptr<ChainFont>> byName;
    const std::string key = name + '\n' + contentRoot.string();
    if (const auto known = byName.find(key); known != byName.end()) {
        return known->second.get();
    }
    std::unique_ptr<ChainFont>& answer = byName[key];
    const FontIndex& index = IndexFor(contentRoot);
    std::vector<ChainFont::Entry> entries;
    ChainFont::Entry own;
    if (name.find('/') != std::string::npos) {
        own.files.push_back(contentRoot / (name + ".ttf"));
    } else if (auto file = index.Find(name); !file.empty()) {
        own.files.push_back(std::move(file));
    }
    entries.push_back(std::move(own));
    for (const auto& alternatives : FallbackNames()) {
        ChainFont::Entry entry;
        for (const std::string& alternative : alternatives) {
            if (auto file = index.Find(alternative); !file.empty()) {
                entry.files.push_back(std::move(file));
            }
        }
        if (!entry.files.empty() && entry.files != entries.front().files) {
            entries.push_back(std::move(entry));
        }
    }
    const bool ownFound = !entries.front().files.empty();
    auto font = std::make_unique<ChainFont>(std::move(entries));
    if (!font->Open()) {
        std::string looked;
        for (const auto& folder : FontFolders(contentRoot)) {
            looked += (looked.empty() ? "" : ", ") + folder.string();
        }
        Log::Error(
            "Font '{}' cannot be read (looked in {}; Debian's fonts-dejavu-core has the default): its texts "
            "are laid out with plain metrics and not drawn",
            name, looked);
        return nullptr;
    }
    if (!ownFound) {
        Log::Warning("Font '{}' is not installed: its texts are drawn in the fallback fonts", name);
    }
    answer = std::move(font);
    return answer.get();
}

const FontMetrics& Font::Fallback() {
    static const FallbackMetrics metrics;
    return metrics;
}

}  // namespace engine::ui::detail

namespace engine::ui {

std::vector<char32_t> MissingGlyphs() {
    return detail::Missing().characters;
}

void ClearMissingGlyphs() {
    detail::Missing().characters.clear();
    detail::Missing().known.clear();
}

}  // namespace engine::ui
