/*
 * Shows a debug console over the game with ImGui. Log entries arrive through a sink registered in
 * the constructor and collect in `_lines`, the same list Submit echoes commands and their results
 * into. Draw runs one whole ImGui frame per call, lays out the window only while the engine's
 * DebugConsole is visible, and hands the triangles to Renderer for the default framebuffer.
 * `_scrollDown` and `_focusInput` are requests left by other steps, which Draw carries out and
 * clears once it reaches the matching widget. Construction, drawing and destruction all need the
 * window's GL context current.
 */
#include "engine/window/ConsoleWindow.h"

#define GLFW_INCLUDE_ES3
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_impl_glfw.h>
#include <imgui_stdlib.h>

#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/platform/Platform.h"
#include "engine/window/Window.h"

namespace engine {

namespace {

constexpr std::size_t MaxLines = 500;

// The attribute locations 0, 1 and 2 must match the pointers set up in Renderer's constructor. The
// version line has to come first in the source, so the raw string starts with it.
const char* VertexSource = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

const char* FragmentSource = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uTexture, vUv);
}
)";

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer; this makes
// the cast for them.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

GLuint CompileShader(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

// Draws ImGui's triangle lists with ES 3.0: one program, the font atlas, scissored commands.
struct ConsoleWindow::Renderer {
    GLuint program = 0, vao = 0, vertices = 0, indices = 0, font = 0;
    GLint projection = -1, texture = -1;

    Renderer() {
        const GLuint vs = CompileShader(GL_VERTEX_SHADER, VertexSource);
        const GLuint fs = CompileShader(GL_FRAGMENT_SHADER, FragmentSource);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // An attached shader is only marked for deletion here and goes away with the program.
        glDeleteShader(vs);
        glDeleteShader(fs);
        projection = glGetUniformLocation(program, "uProjection");
        texture = glGetUniformLocation(program, "uTexture");

        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vertices);
        glGenBuffers(1, &indices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glEnableVertexAttribArray(0);
        // The pointer call records the currently bound array buffer in the vertex array. Draw can
        // therefore refill `vertices` with new data and keep this layout.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                              Offset(offsetof(ImDrawVert, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), Offset(offsetof(ImDrawVert, uv)));
        glEnableVertexAttribArray(2);
        // The colour is four bytes, normalised on the way in, so 255 reaches the shader as 1.0.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                              Offset(offsetof(ImDrawVert, col)));
        glBindVertexArray(0);

        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        glGenTextures(1, &font);
        glBindTexture(GL_TEXTURE_2D, font);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // ImGui stores the texture name in its draw commands; Draw casts it back from GetTexID.
        ImGui::GetIO().Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(font)));
    }

    ~Renderer() {
        glDeleteTextures(1, &font);
        glDeleteBuffers(1, &vertices);
        glDeleteBuffers(1, &indices);
        glDeleteVertexArrays(1, &vao);
        glDeleteProgram(program);
    }

    void Draw(const ImDrawData& data, int fbWidth, int fbHeight) {
        const ImVec2 scale = data.FramebufferScale;
        // Every state the drawing depends on is set here, since the scene drawn before may have
        // left other values.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, fbWidth, fbHeight);
        glEnable(GL_BLEND);
        glBlendEquation(GL_FUNC_ADD);
        // Alpha uses a source factor of one so that an opaque target stays opaque: alpha 0.5 over
        // 1 gives 0.5 + 1 * 0.5 = 1.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_SCISSOR_TEST);
        glUseProgram(program);
        const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
        const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
        // Column-major, mapping ImGui's y-down units to clip space. For an 800 by 600 display at
        // the origin, x = 0 gives -1 and x = 800 gives 1, while y = 0 gives 1 and y = 600 gives
        // -1.
        const float ortho[16] = {
            2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
            (t + b) / (b - t), 0, 1};
        glUniformMatrix4fv(projection, 1, GL_FALSE, ortho);
        glUniform1i(texture, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(vao);
        for (int n = 0; n < data.CmdListsCount; ++n) {
            const ImDrawList& list = *data.CmdLists[n];
            glBindBuffer(GL_ARRAY_BUFFER, vertices);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.VtxBuffer.Size) * sizeof(ImDrawVert),
                         list.VtxBuffer.Data, GL_STREAM_DRAW);
            // The element buffer binding belongs to the vertex array, so this must follow the
            // binding of `vao`.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(list.IdxBuffer.Size) * sizeof(ImDrawIdx),
                         list.IdxBuffer.Data, GL_STREAM_DRAW);
            for (const ImDrawCmd& cmd : list.CmdBuffer) {
                if (cmd.UserCallback != nullptr) {
                    continue;
                }
                // Clip rectangles come in display units; the scale turns them into framebuffer
                // pixels, which differ on high-density screens.
                const float x0 = (cmd.ClipRect.x - data.DisplayPos.x) * scale.x;
                const float y0 = (cmd.ClipRect.y - data.DisplayPos.y) * scale.y;
                const float x1 = (cmd.ClipRect.z - data.DisplayPos.x) * scale.x;
                const float y1 = (cmd.ClipRect.w - data.DisplayPos.y) * scale.y;
                if (x1 <= x0 || y1 <= y0) {
                    continue;
                }
                // GL measures the scissor from the bottom. In a framebuffer 600 high, a clip from
                // y 100 to 300 starts at 600 - 300 = 300 and is 200 high.
                glScissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(fbHeight) - y1),
                          static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
                glBindTexture(GL_TEXTURE_2D,
                              static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(cmd.GetTexID())));
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount),
                               sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                               Offset(cmd.IdxOffset * sizeof(ImDrawIdx)));
            }
        }
        // Left on, the last command's rectangle would also cut later clears and draws.
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }
};

// The ImGui context comes first because the backend and Renderer, which reads the font atlas, both
// use it. The sink comes last, so entries logged earlier are not shown.
ConsoleWindow::ConsoleWindow(Engine& engine, Window& window) : _engine(engine), _window(window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini next to the game
    ImGui::StyleColorsDark();
    ImGui_ImplGlfw_InitForOpenGL(window.handle(), true);
    _renderer = std::make_unique<Renderer>();
    _sink = Log::AddSink([this](const LogEntry& e) { Add(e.level, e.message); });
}

// The sink goes first so that nothing logged during teardown reaches Add. The backend must shut
// down while the ImGui context still exists.
ConsoleWindow::~ConsoleWindow() {
    Log::RemoveSink(_sink);
    _renderer.reset();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
}

// Keeps the newest MaxLines entries: the 501st drops the oldest.
void ConsoleWindow::Add(LogLevel level, std::string text) {
    _lines.push_back({level, std::move(text)});
    while (_lines.size() > MaxLines) {
        _lines.pop_front();
    }
    _scrollDown = true;
}

// A hidden console claims no input, whatever ImGui's capture flags say.
bool ConsoleWindow::WantsInput(bool keyboard) const {
    if (!_engine.platform().console().visible()) {
        return false;
    }
    const ImGuiIO& io = ImGui::GetIO();
    return keyboard ? io.WantCaptureKeyboard : io.WantCaptureMouse;
}

void ConsoleWindow::Submit() {
    if (_command.empty()) {
        return;
    }
    // Echoed before running, so that the command stands above whatever it logs.
    Add(LogLevel::Info, "> " + _command);
    const auto result = _engine.platform().console().Run(_command);
    if (result && !result.message.empty()) {
        Add(LogLevel::Info, result.message);
    }  // errors reach the view through the log
    _command.clear();
    // Enter takes the focus from the input field; this gives it back on the next frame.
    _focusInput = true;
}

void ConsoleWindow::Draw(int framebufferWidth, int framebufferHeight) {
    DebugConsole& console = _engine.platform().console();
#ifndef NDEBUG
    // F1 toggles the console in debug builds, whoever holds the keyboard.
    const bool f1 = glfwGetKey(_window.handle(), GLFW_KEY_F1) == GLFW_PRESS;
    // Only the change from released to pressed toggles, so holding the key does not flicker the
    // console.
    if (f1 && !_f1Held) {
        console.SetVisible(!console.visible());
        _focusInput = console.visible();
    }
    _f1Held = f1;
#endif
    // The backend supplies display size, time and input, so it runs before ImGui's own NewFrame.
    // Both run even while hidden, pairing with Render below.
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    if (console.visible()) {
        const ImGuiViewport* view = ImGui::GetMainViewport();
        // With no settings file, these defaults apply on every start, and then the user's moves
        // hold. A 1280 by 720 work area gives a window of 1264 by 324.
        ImGui::SetNextWindowPos({view->WorkPos.x + 8.0f, view->WorkPos.y + 8.0f}, ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize({view->WorkSize.x - 16.0f, view->WorkSize.y * 0.45f},
                                 ImGuiCond_FirstUseEver);
        bool open = true;
        if (ImGui::Begin("Console", &open)) {
            ImGui::Text("%.0f fps (target %d)", static_cast<double>(_framesPerSecond), _targetFrameRate);
            ImGui::Separator();
            // Room kept for the input row: a negative child height means all but that much.
            const float footer = ImGui::GetStyle().ItemSpacing.y + ImGui::GetFrameHeightWithSpacing();
            ImGui::BeginChild("log", {0.0f, -footer}, false, ImGuiWindowFlags_HorizontalScrollbar);
            for (const LogEntry& line : _lines) {
                const ImVec4 color = line.level == LogLevel::Error     ? ImVec4(1.0f, 0.45f, 0.4f, 1.0f)
                                     : line.level == LogLevel::Warning ? ImVec4(1.0f, 0.85f, 0.4f, 1.0f)
                                                                       : ImVec4(0.9f, 0.9f, 0.9f, 1.0f);
                ImGui::PushStyleColor(ImGuiCol_Text, color);
                // Unformatted, so a percent sign in a message is printed as it is.
                ImGui::TextUnformatted(line.message.c_str());
                ImGui::PopStyleColor();
            }
            // Must follow the lines, as it scrolls to the current cursor position. While the
            // window is hidden or collapsed the request waits.
            if (_scrollDown) {
                ImGui::SetScrollHereY(1.0f);
                _scrollDown = false;
            }
            ImGui::EndChild();
            ImGui::Separator();
            if (_focusInput) {
                // Applies to the next widget, so it must stay right before the input field.
                ImGui::SetKeyboardFocusHere();
                _focusInput = false;
            }
            ImGui::PushItemWidth(-1.0f);
            if (ImGui::InputText("##command", &_command, ImGuiInputTextFlags_EnterReturnsTrue)) {
                // Runs after the loop over `_lines`, which it may grow or trim; its output appears
                // next frame.
                Submit();
            }
            ImGui::PopItemWidth();
        }
        // End is due even when Begin returns false for a collapsed window.
        ImGui::End();
        if (!open) {
            console.SetVisible(false);
        }
    }
    ImGui::Render();
    // Asked again because the close button or a command may have changed it during this frame.
    if (console.visible()) {
        _renderer->Draw(*ImGui::GetDrawData(), framebufferWidth, framebufferHeight);
    }
}

}  // namespace engine
