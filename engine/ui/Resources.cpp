/*
 * Supplies the interface's RGBA images: sprites read from files, and white shapes whose alpha is
 * computed pixel by pixel from a distance to the outline. Each public function keeps its own
 * static cache, keyed by path or by clamped size, and returns a pointer or reference into it.
 * Entries are never removed and std::map does not move them, so results stay valid while the
 * program runs. The caches take no lock, so calls to one function must not overlap.
 */
#include "engine/ui/detail/Resources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// Declarations only: the implementation comes from the system's shared stb library, which the
// console window's ImGui uses too (two copies of stb in one program crash its rectangle packer).
#include <stb_image.h>

#include "engine/core/Log.h"

namespace engine::ui::detail {

namespace {

// The colour stays white even at zero alpha, so that filtering across a shape's edge does not
// blend in a dark fringe. The shapes below then write alpha alone.
void FillTransparentWhite(std::vector<std::uint8_t>& rgba, std::size_t fromPixel) {
    for (std::size_t p = fromPixel; p < rgba.size() / 4; ++p) {
        rgba[p * 4 + 0] = 255;
        rgba[p * 4 + 1] = 255;
        rgba[p * 4 + 2] = 255;
        rgba[p * 4 + 3] = 0;
    }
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

const Image2D* LoadSprite(const std::filesystem::path& file) {
    static std::map<std::string, std::unique_ptr<Image2D>> cache;
    const std::string key = file.string();
    const auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second.get();
    }
    // The empty slot enters the cache before the file is read. A failed load leaves it null, so
    // later calls for that path return null without reading or logging again.
    std::unique_ptr<Image2D>& slot = cache[key];
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument makes stb deliver four channels whatever the file holds, which the size
    // computed below relies on.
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
    // Clamping comes before the lookup, so zero and negative radii share the entry for 1.
    radius = std::max(radius, 1);
    const auto found = cache.find(radius);
    if (found != cache.end()) {
        return found->second;
    }
    // Two corners plus a straight middle two pixels wide: radius 4 gives a 10 pixel square.
    const int size = 2 * radius + 2;
    Image2D image = WhiteImage(size, size);
    const auto r = static_cast<float>(radius);
    const float far = static_cast<float>(radius + 2);  // where the far corners' circles are centred
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            // Zero between the corner centres, so straight edges stay fully opaque. With radius 4,
            // pixel (0, 0) has dx = dy = 3.5, a distance of 4.95, and alpha 0.
            const float dx = std::max({r - px, 0.0f, px - far});
            const float dy = std::max({r - py, 0.0f, py - far});
            const float d = std::sqrt(dx * dx + dy * dy);
            image.rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = Coverage(r - d);
        }
    }
    return cache.emplace(radius, std::move(image)).first->second;
}

// Measures from each pixel's centre to the middle of the square. At the least diameter, 2, all
// four pixels lie 0.71 from it and get alpha 202.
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

// A triangle with its base on the left side and its tip halfway up the right side. The smallest of
// the three edge distances decides the alpha: at size 4, pixel (0, 0) is 0.22 inside the upper
// edge and gets 185.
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
