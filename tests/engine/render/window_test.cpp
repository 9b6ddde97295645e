// The desktop window where a display is reachable (under xvfb-run, say); skipped without one.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/render/gl/GlBackend.h"
#include "engine/window/ConsoleWindow.h"
#include "engine/window/Window.h"
#include "tests/engine/core/TestEngine.h"

namespace engine::testing {
namespace {

// Drives three frames through a hidden window: events go into the engine's input, the renderer
// draws at the framebuffer's size, and the picture and then the console go to the window before
// the swap.
TEST(WindowTest, OpensPortraitAndFeedsTheScreenSizeAndThePictureIntoTheFrame) {
    if (!Window::DisplayAvailable()) {
        GTEST_SKIP() << "no display here";
    }
    std::string error;
    WindowOptions options;
    options.visible = false;
    auto window = Window::Open(options, error);
    // Fatal, since everything below dereferences the window. Declared first, it is also destroyed
    // last, after the console and renderer.
    ASSERT_NE(window, nullptr) << error;
    EXPECT_LT(window->framebufferWidth(), window->framebufferHeight()) << "portrait";

    Engine engine(BareConfig());
    auto backend = std::make_unique<GlBackend>();
    // Taken before the move empties `backend`; the object itself stays put, so `gl` is valid as
    // long as the renderer keeps it.
    GlBackend& gl = *backend;
    Renderer renderer(engine, std::move(backend));
    ConsoleWindow console(engine, *window);
    engine.platform().console().SetVisible(true);
    for (int i = 0; i < 3; ++i) {
        window->PollEvents(engine.input());
        renderer.SetPixelSize(window->framebufferWidth(), window->framebufferHeight());
        renderer.Render();
        gl.PresentToWindow(window->framebufferWidth(), window->framebufferHeight());
        // Drawn after the picture, which would otherwise cover it.
        console.Draw(window->framebufferWidth(), window->framebufferHeight());
        window->SwapBuffers();
    }
    // The test never sets a screen size itself, so a match shows the loop delivered it.
    EXPECT_EQ(engine.input().screenSize(), Vector2(static_cast<float>(window->framebufferWidth()),
                                                   static_cast<float>(window->framebufferHeight())));
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    ASSERT_TRUE(gl.ReadPixels(w, h, rgba));
    EXPECT_EQ(w, window->framebufferWidth());
    EXPECT_FALSE(window->ShouldClose());
}

}  // namespace
}  // namespace engine::testing
