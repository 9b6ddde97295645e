#include "engine/ui/detail/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

// Declarations only: the implementations come from the system's shared stb library, which the
// console window's ImGui uses too (two copies of stb in one program crash its rectangle packer).
#include <stb_image.h>
#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace engine::ui::detail {

namespace {

// The glyph atlas is one texture a fixed 1024 pixels wide that grows downwards (so the pixels of
// glyphs already placed never move) up to 4096 rows; past that it is emptied between frames.
constexpr int AtlasWidth = 1024;
constexpr int AtlasFirstHeight = 256;
constexpr int AtlasMaxHeight = 4096;
constexpr int Padding = 1;  // transparent pixels around each glyph, against filtering bleed

void FillTransparentWhite(std::vector<std::uint8_t>& rgba, std::size_t fromPixel) {
    for (std::size_t p = fromPixel; p < rgba.size() / 4; ++p) {
        rgba[p * 4 + 0] = 255;
        rgba[p * 4 + 1] = 255;
        rgba[p * 4 + 2] = 255;
        rgba[p * 4 + 3] = 0;
    }
}

class TrueTypeFont final : public Font {
public:
    bool Load(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            return false;
        }
        _data.assign(std::istreambuf_iterator<char>(in), {});
        if (_data.empty()) {
            return false;
        }
        const int offset = stbtt_GetFontOffsetForIndex(_data.data(), 0);
        if (offset < 0 || stbtt_InitFont(&_info, _data.data(), offset) == 0) {
            return false;
        }
        _emScale = stbtt_ScaleForMappingEmToPixels(&_info, 1.0f);
        int ascent = 0;
        int descent = 0;
        int gap = 0;
        stbtt_GetFontVMetrics(&_info, &ascent, &descent, &gap);
        _ascent = static_cast<float>(ascent) * _emScale;
        _descent = static_cast<float>(descent) * _emScale;
        _gap = static_cast<float>(gap) * _emScale;
        _atlas.width = AtlasWidth;
        _atlas.height = AtlasFirstHeight;
        _atlas.rgba.resize(static_cast<std::size_t>(AtlasWidth) * AtlasFirstHeight * 4);
        FillTransparentWhite(_atlas.rgba, 0);
        return true;
    }

    float Advance(char32_t c) const override {
        const auto found = _advances.find(c);
        if (found != _advances.end()) {
            return found->second;
        }
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&_info, static_cast<int>(c), &advance, &bearing);
        const float em = static_cast<float>(advance) * _emScale;
        _advances.emplace(c, em);
        return em;
    }
    float ascent() const override { return _ascent; }
    float descent() const override { return _descent; }
    float lineGap() const override { return _gap; }

    const Glyph& Rasterize(char32_t code, int pixelSize) override {
        const std::uint64_t key =
            (static_cast<std::uint64_t>(pixelSize) << 32) | static_cast<std::uint32_t>(code);
        const auto found = _glyphs.find(key);
        if (found != _glyphs.end()) {
            return found->second;
        }
        Glyph glyph;
        const float scale = stbtt_ScaleForMappingEmToPixels(&_info, static_cast<float>(pixelSize));
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetCodepointBitmapBox(&_info, static_cast<int>(code), scale, scale, &x0, &y0, &x1, &y1);
        glyph.width = std::max(0, x1 - x0);
        glyph.height = std::max(0, y1 - y0);
        glyph.left = x0;
        glyph.top = y0;
        glyph.ok = true;
        if (glyph.width > 0 && glyph.height > 0) {
            if (Allocate(glyph.width, glyph.height, glyph.x, glyph.y)) {
                std::vector<unsigned char> bitmap(static_cast<std::size_t>(glyph.width) * glyph.height);
                stbtt_MakeCodepointBitmap(&_info, bitmap.data(), glyph.width, glyph.height, glyph.width,
                                          scale, scale, static_cast<int>(code));
                for (int row = 0; row < glyph.height; ++row) {
                    for (int col = 0; col < glyph.width; ++col) {
                        const std::size_t pixel = static_cast<std::size_t>(glyph.y + row) * AtlasWidth +
                                                  static_cast<std::size_t>(glyph.x + col);
                        _atlas.rgba[pixel * 4 + 3] =
                            bitmap[static_cast<std::size_t>(row) * glyph.width + col];
                    }
                }
                ++_atlas.version;
            } else {
                glyph.ok = false;  // the atlas is full for this frame
            }
        }
        return _glyphs.emplace(key, glyph).first->second;
    }

    Image2D& atlas() override { return _atlas; }

    void BeginFrame(std::uint64_t build) override {
        if (build == _build) {
            return;
        }
        _build = build;
        if (_atlas.height >= AtlasMaxHeight && _nextY > AtlasMaxHeight * 7 / 8) {
            _glyphs.clear();
            _shelves.clear();
            _nextY = 0;
            FillTransparentWhite(_atlas.rgba, 0);
            ++_atlas.version;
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
        while (_nextY + h > _atlas.height) {
            if (_atlas.height >= AtlasMaxHeight) {
                return false;
            }
            const std::size_t oldPixels = _atlas.rgba.size() / 4;
            _atlas.height *= 2;
            _atlas.rgba.resize(static_cast<std::size_t>(AtlasWidth) *
                               static_cast<std::size_t>(_atlas.height) * 4);
            FillTransparentWhite(_atlas.rgba, oldPixels);
        }
        _shelves.push_back({_nextY, h, w});
        x = 0;
        y = _nextY;
        _nextY += h;
        return true;
    }

    std::vector<unsigned char> _data;
    stbtt_fontinfo _info{};
    float _emScale = 1.0f;
    float _ascent = 0.8f;
    float _descent = -0.2f;
    float _gap = 0.0f;
    mutable std::unordered_map<char32_t, float> _advances;
    std::unordered_map<std::uint64_t, Glyph> _glyphs;
    std::vector<Shelf> _shelves;
    int _nextY = 0;
    std::uint64_t _build = 0;
    Image2D _atlas;
};

// Roughly DejaVu Sans's proportions.
class FallbackMetrics final : public FontMetrics {
public:
    float Advance(char32_t c) const override { return c == ' ' ? 0.32f : 0.6f; }
    float ascent() const override { return 0.93f; }
    float descent() const override { return -0.24f; }
    float lineGap() const override { return 0.0f; }
};

std::vector<std::filesystem::path> FontCandidates(const std::string& name,
                                                  const std::filesystem::path& root) {
    std::vector<std::filesystem::path> candidates;
    if (name.find('/') != std::string::npos) {
        candidates.push_back(root / (name + ".ttf"));
        return candidates;
    }
    const std::string file = name + ".ttf";
    candidates.push_back(root / "ui" / "fonts" / file);
    if (const char* dir = std::getenv("DRIFTHOLM_FONT_DIR"); dir != nullptr && *dir != '\0') {
        candidates.push_back(std::filesystem::path(dir) / file);
    }
#ifdef DRIFTHOLM_SYSTEM_FONT_DIR
    candidates.push_back(std::filesystem::path(DRIFTHOLM_SYSTEM_FONT_DIR) / file);
#endif
    return candidates;
}

std::uint8_t Coverage(float signedDistanceInside) {
    const float a = std::clamp(signedDistanceInside + 0.5f, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(a * 255.0f));
}

Image2D WhiteImage(int width, int height) {
    Image2D image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    FillTransparentWhite(image.rgba, 0);
    return image;
}

}  // namespace

Font* Font::Get(const std::string& name, const std::filesystem::path& contentRoot) {
    // Fonts by file (one copy of a file however it is reached) and the answer for each name asked
    // for, failures included, so that a missing font is looked for and reported once.
    static std::map<std::string, std::unique_ptr<TrueTypeFont>> byFile;
    static std::map<std::string, TrueTypeFont*> byName;
    const std::string key = name + '\n' + contentRoot.string();
    if (const auto known = byName.find(key); known != byName.end()) {
        return known->second;
    }
    TrueTypeFont*& answer = byName[key];
    const auto candidates = FontCandidates(name, contentRoot);
    for (const auto& file : candidates) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            continue;
        }
        const std::string canonical = std::filesystem::weakly_canonical(file, ec).string();
        if (const auto loaded = byFile.find(canonical); loaded != byFile.end()) {
            answer = loaded->second.get();
            return answer;
        }
        auto font = std::make_unique<TrueTypeFont>();
        if (font->Load(file)) {
            answer = font.get();
            byFile.emplace(canonical, std::move(font));
            return answer;
        }
    }
    std::string looked;
    for (const auto& file : candidates) {
        looked += (looked.empty() ? "" : ", ") + file.string();
    }
    Log::Error(
        "Font '{}' cannot be read (looked for {}): its texts are laid out with plain metrics and not drawn",
        name, looked);
    return nullptr;
}

const FontMetrics& Font::Fallback() {
    static const FallbackMetrics metrics;
    return metrics;
}

const Image2D* LoadSprite(const std::filesystem::path& file) {
    static std::map<std::string, std::unique_ptr<Image2D>> cache;
    const std::string key = file.string();
    const auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second.get();
    }
    std::unique_ptr<Image2D>& slot = cache[key];
    int width = 0;
    int height = 0;
    int channels = 0;
    stbi_uc* pixels = stbi_load(key.c_str(), &width, &height, &channels, 4);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        Log::Error("Sprite '{}' cannot be read: {}", key, reason != nullptr ? reason : "unknown error");
        return nullptr;
    }
    slot = std::make_unique<Image2D>();
    slot->width = width;
    slot->height = height;
    slot->rgba.assign(pixels,
                      pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    stbi_image_free(pixels);
    return slot.get();
}

const Image2D& RoundedCorners(int radius) {
    static std::map<int, Image2D> cache;
    radius = std::max(radius, 1);
    const auto found = cache.find(radius);
    if (found != cache.end()) {
        return found->second;
    }
    const int size = 2 * radius + 2;
    Image2D image = WhiteImage(size, size);
    const auto r = static_cast<float>(radius);
    const float far = static_cast<float>(radius + 2);  // where the far corners' circles are centred
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float dx = std::max({r - px, 0.0f, px - far});
            const float dy = std::max({r - py, 0.0f, py - far});
            const float d = std::sqrt(dx * dx + dy * dy);
            image.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = Coverage(r - d);
        }
    }
    return cache.emplace(radius, std::move(image)).first->second;
}

const Image2D& Circle(int diameter) {
    static std::map<int, Image2D> cache;
    diameter = std::max(diameter, 2);
    const auto found = cache.find(diameter);
    if (found != cache.end()) {
        return found->second;
    }
    Image2D image = WhiteImage(diameter, diameter);
    const float r = static_cast<float>(diameter) * 0.5f;
    for (int y = 0; y < diameter; ++y) {
        for (int x = 0; x < diameter; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - r;
            const float dy = static_cast<float>(y) + 0.5f - r;
            image.rgba[(static_cast<std::size_t>(y) * diameter + x) * 4 + 3] =
                Coverage(r - std::sqrt(dx * dx + dy * dy));
        }
    }
    return cache.emplace(diameter, std::move(image)).first->second;
}

const Image2D& Arrow(int size) {
    static std::map<int, Image2D> cache;
    size = std::max(size, 4);
    const auto found = cache.find(size);
    if (found != cache.end()) {
        return found->second;
    }
    Image2D image = WhiteImage(size, size);
    const auto s = static_cast<float>(size);
    // Distance inside each slanted edge, from (0, 0) to (s, s/2) and from (0, s) to (s, s/2).
    const float edge = std::sqrt(s * s + s * s * 0.25f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float upper = (s * 0.5f * px - s * py) / -edge;
            const float lower = (s * 0.5f * px + s * (py - s)) / -edge;
            const float inside = std::min({upper, lower, px});
            image.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = Coverage(inside);
        }
    }
    return cache.emplace(size, std::move(image)).first->second;
}

}  // namespace engine::ui::detail
