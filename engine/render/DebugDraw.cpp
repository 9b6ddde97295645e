#include "engine/render/DebugDraw.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace engine {

namespace {
// A development build that never reads its lines keeps only this many.
constexpr std::size_t MaxLines = 4096;
}  // namespace

void DebugDraw::Line(const Vector3& from, const Vector3& to, const Color& color, float duration) {
    if (_lines.size() >= MaxLines) {
        _lines.erase(_lines.begin());
    }
    _lines.push_back({from, to, color, Engine::Current().time().time + static_cast<double>(duration)});
}

const std::vector<DebugDraw::DebugLine>& DebugDraw::Lines(double time) {
    std::erase_if(_lines, [time](const DebugLine& line) { return line.until <= time; });
    return _lines;
}

void DebugDraw::Clear() {
    _lines.clear();
}

}  // namespace engine
