#pragma once

// The OpenGL ES 3.0 backend (the same API as WebGL2). It draws a RenderFrame into its own
// multisampled framebuffer, resolves it, and, for a window, copies the result to the window's
// framebuffer; the resolved picture is what screenshots read. It needs a current ES 3 context:
// a window's (engine/window) or an offscreen one (OffscreenContext, EGL without any display).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class Engine;

// An OpenGL ES 3 context without a window or display server (EGL's surfaceless platform).
class OffscreenContext {
public:
    // Null with `error` filled when no such context can be had on this machine.
    static std::unique_ptr<OffscreenContext> Create(std::string& error);
    ~OffscreenContext();
    OffscreenContext(const OffscreenContext&) = delete;
    OffscreenContext& operator=(const OffscreenContext&) = delete;

    bool MakeCurrent();

private:
    OffscreenContext() = default;
    // Unused in a build without offscreen rendering.
    [[maybe_unused]] void* _display = nullptr;
    [[maybe_unused]] void* _context = nullptr;
};

class GlBackend final : public RenderBackend {
public:
    // Compiles the shaders in the current context. `offscreen` is kept alive with the backend.
    explicit GlBackend(std::unique_ptr<OffscreenContext> offscreen = nullptr);
    ~GlBackend() override;

    std::string_view name() const override { return "gles3"; }
    void Draw(const RenderFrame& frame) override;
    bool ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) override;
    bool keepsPictures() const override { return true; }

    // After Draw: copies the picture to the current window's framebuffer (0), scaled to its size.
    void PresentToWindow(int windowWidth, int windowHeight);
    // Samples per pixel of the picture (4 by default; 1 turns multisampling off).
    void SetSamples(int samples) { _samples = samples; }
    // GL draw calls issued by the last Draw (equals the frame's counted draw calls).
    int drawCallsIssued() const { return _drawCalls; }
    const std::string& rendererName() const { return _rendererName; }

private:
    struct Impl;
    std::unique_ptr<OffscreenContext> _offscreen;
    std::unique_ptr<Impl> _impl;
    int _samples = 4;
    int _drawCalls = 0;
    bool _transparentPicture = false;  // the last frame was drawn on a transparent background
    std::string _rendererName;
};

// A renderer for headless screenshots: an offscreen context and a GL backend of the given picture
// size. Null with `error` filled when the machine cannot render offscreen.
std::unique_ptr<Renderer> CreateOffscreenRenderer(Engine& engine, int width, int height, std::string& error);

// Writes RGBA8 pixels (rows top to bottom) as a PNG. False with `error` filled on failure.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string& error);

// Renders the current frame with `renderer` and writes it to `path`; with a `width` below the
// picture's, scaled down to that many pixels across (the height in proportion).
bool SaveScreenshot(Renderer& renderer, const std::string& path, std::string& error);
bool SaveScreenshot(Renderer& renderer, const std::string& path, int width, std::string& error);
// RGBA8 pixels scaled down to `toWidth` across by averaging; `toHeight` keeps the proportion.
std::vector<std::uint8_t> ShrinkPicture(int width, int height, const std::vector<std::uint8_t>& rgba,
                                        int toWidth, int& toHeight);

}  // namespace engine
