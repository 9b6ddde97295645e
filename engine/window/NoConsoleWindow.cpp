// The console window of a build without the developer console (DRIFTHOLM_WITH_CONSOLE off): it
// draws nothing and never takes the keyboard or the mouse from the game. The console's commands
// still run through the harness's `console` line.
#include "engine/window/ConsoleWindow.h"

namespace engine {

struct ConsoleWindow::Renderer {};

ConsoleWindow::ConsoleWindow(Engine& engine, Window& window) : _engine(engine), _window(window) {}

ConsoleWindow::~ConsoleWindow() = default;

void ConsoleWindow::Draw(int, int) {}

bool ConsoleWindow::WantsInput(bool) const {
    return false;
}

}  // namespace engine
