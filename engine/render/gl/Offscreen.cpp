// Offscreen rendering without any display server: EGL's surfaceless platform gives an OpenGL ES
// context with no window; the backend draws into its own framebuffer. A plain eglGetDisplay
// would need an X or Wayland display, so the platform display is asked for explicitly.
// A build without DRIFTHOLM_WITH_OFFSCREEN has no such context: headless screenshots say so.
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
    renderer.Render();
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    if (!renderer.backend().ReadPixels(width, height, rgba)) {
        error = "the renderer kept no picture";
        return false;
    }
    return WritePng(path, width, height, rgba, error);
}

}  // namespace engine
