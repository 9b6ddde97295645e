// Offscreen rendering without any display server: EGL's surfaceless platform gives an OpenGL ES
// context with no window; the backend draws into its own framebuffer. A plain eglGetDisplay
// would need an X or Wayland display, so the platform display is asked for explicitly.
// A build without DRIFTHOLM_WITH_OFFSCREEN has no such context: headless screenshots say so.
#include <algorithm>
#include <cmath>

#if DRIFTHOLM_WITH_OFFSCREEN
#include <EGL/egl.h>
#include <EGL/eglext.h>
#endif

#include <stb_image_write.h>

#include "engine/core/Engine.h"
#include "engine/render/gl/GlBackend.h"

namespace engine {

#if DRIFTHOLM_WITH_OFFSCREEN

namespace {

// EGL's "no such handle" values, spelled out (its macros use C casts).
EGLContext NoContext() {
    return nullptr;
}
EGLSurface NoSurface() {
    return nullptr;
}
EGLConfig NoConfig() {
    return nullptr;
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& error) {
    const auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return nullptr;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr);
    if (display == nullptr) {
        error = "EGL has no surfaceless platform display";
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE) {
        error = "EGL surfaceless display does not initialise";
        return nullptr;
    }
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        error = "EGL has no OpenGL ES";
        return nullptr;
    }
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(display, NoConfig(), NoContext(), attributes);
    if (context == NoContext()) {
        error = "EGL cannot create an OpenGL ES 3.0 context without a surface";
        return nullptr;
    }
    std::unique_ptr<OffscreenContext> offscreen(new OffscreenContext());
    offscreen->_display = display;
    offscreen->_context = context;
    if (!offscreen->MakeCurrent()) {
        error = "EGL cannot make the surfaceless context current";
        return nullptr;
    }
    return offscreen;
}

OffscreenContext::~OffscreenContext() {
    if (_context != nullptr) {
        eglMakeCurrent(_display, NoSurface(), NoSurface(), NoContext());
        eglDestroyContext(_display, _context);
    }
    // The display stays initialised: other contexts of the process may share it.
}

bool OffscreenContext::MakeCurrent() {
    return eglMakeCurrent(_display, NoSurface(), NoSurface(), _context) == EGL_TRUE;
}

#else

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& error) {
    error = "offscreen rendering is not part of this build (DRIFTHOLM_WITH_OFFSCREEN is off)";
    return nullptr;
}

OffscreenContext::~OffscreenContext() = default;

bool OffscreenContext::MakeCurrent() {
    return false;
}

#endif

std::unique_ptr<Renderer> CreateOffscreenRenderer(Engine& engine, int width, int height, std::string& error) {
    auto context = OffscreenContext::Create(error);
    if (!context) {
        return nullptr;
    }
    auto renderer = std::make_unique<Renderer>(engine, std::make_unique<GlBackend>(std::move(context)));
    renderer->SetPixelSize(width, height);
    return renderer;
}

bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error) {
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "no picture to write";
        return false;
    }
    if (stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) == 0) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

bool SaveScreenshot(Renderer& renderer, const std::string& path, std::string& error) {
    return SaveScreenshot(renderer, path, 0, error);
}

std::vector<std::uint8_t> ShrinkPicture(int width, int height, const std::vector<std::uint8_t>& rgba,
                                        int toWidth, int& toHeight) {
    toHeight = std::max(1, static_cast<int>(std::lround(static_cast<double>(height) * toWidth / width)));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(toWidth) * static_cast<std::size_t>(toHeight) * 4);
    // Each pixel of the small picture is the mean of the big picture's pixels under it (a box
    // filter): texts and thin lines stay readable without ringing.
    for (int y = 0; y < toHeight; ++y) {
        const int y0 = y * height / toHeight;
        const int y1 = std::max(y0 + 1, (y + 1) * height / toHeight);
        for (int x = 0; x < toWidth; ++x) {
            const int x0 = x * width / toWidth;
            const int x1 = std::max(x0 + 1, (x + 1) * width / toWidth);
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row = rgba.data() + (static_cast<std::size_t>(sy) * width + x0) * 4;
                for (int sx = x0; sx < x1; ++sx, row += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += row[c];
                    }
                }
            }
            const std::uint32_t n = static_cast<std::uint32_t>((y1 - y0) * (x1 - x0));
            std::uint8_t* to = out.data() + (static_cast<std::size_t>(y) * toWidth + x) * 4;
            for (int c = 0; c < 4; ++c) {
                to[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
            }
        }
    }
    return out;
}

bool SaveScreenshot(Renderer& renderer, const std::string& path, int width, std::string& error) {
    renderer.Render();
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    if (!renderer.backend().ReadPixels(w, h, rgba)) {
        error = "the renderer kept no picture";
        return false;
    }
    if (width > 0 && width < w) {
        // The small copies are for reading, committed beside the code: without the alpha channel
        // (a screenshot is opaque) and at the strongest compression they take about a third less.
        int toHeight = 0;
        const std::vector<std::uint8_t> small = ShrinkPicture(w, h, rgba, width, toHeight);
        // Each channel keeps 6 of its 8 bits (rounded): no visible change at this size, and the
        // sea's fine noise no longer defeats the compression.
        std::vector<std::uint8_t> rgb(small.size() / 4 * 3);
        const auto keep = [](std::uint8_t v) {
            return static_cast<std::uint8_t>(std::min(252, (v + 2) & ~3));
        };
        for (std::size_t i = 0, j = 0; i < small.size(); i += 4, j += 3) {
            rgb[j] = keep(small[i]);
            rgb[j + 1] = keep(small[i + 1]);
            rgb[j + 2] = keep(small[i + 2]);
        }
        const int level = stbi_write_png_compression_level;
        stbi_write_png_compression_level = 9;
        const bool written = stbi_write_png(path.c_str(), width, toHeight, 3, rgb.data(), width * 3) != 0;
        stbi_write_png_compression_level = level;
        if (!written) {
            error = "cannot write '" + path + "'";
        }
        return written;
    }
    return WritePng(path, w, h, rgba, error);
}

}  // namespace engine
