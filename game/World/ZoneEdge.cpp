/*
 * Lines the four sides of a square with floating buoys and keeps their number and size fitting as
 * the square is scaled. Start makes the whole pool as children, switched off. LateUpdate calls
 * Layout when the scale has changed and notes the time and scale for the bob, from which
 * PrepareToDraw sets the heights. With no buoy to copy, the pool stays empty and LateUpdate does
 * nothing.
 */
#include "game/World/ZoneEdge.h"

#include <algorithm>
#include <cmath>

#include "engine/content/Content.h"
#include "engine/core/Core.h"
#include "engine/core/Scene.h"

namespace Kesto::World {

ZoneEdge::~ZoneEdge() {
    // Undoes the listing made in Start, so the list isn't left holding a destroyed object.
    engine::SceneLists::Remove<engine::BeforeDraw>(*this);
}

void ZoneEdge::Start() {
    if (!_buoy) {
        return;
    }
    scene().lists().Add<engine::BeforeDraw>(*this);
    engine::Content& content = engine().content();
    const int count = 4 * std::max(_perSide, 0);
    _buoys.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        engine::GameObject& buoy = content.Instantiate(_buoy, &transform());
        buoy.SetActive(false);
        _buoys.emplace_back(&buoy.transform());
    }
}

void ZoneEdge::Layout(float scale) {
    _laidOutFor = scale;
    const float side = 2.0f * _halfSize * scale;  // world length of one side
    // Half size 0.5, scale 20 and spacing 2 give a side of 20 and 10 buoys, if the pool has that
    // many. LateUpdate turns back on an empty pool, so the upper bound here is at least 1.
    const int each = std::clamp(static_cast<int>(std::round(side / std::max(_spacing, 0.1f))), 1, _perSide);
    _shown = 0;
    for (int s = 0; s < 4; ++s) {
        for (int i = 0; i < _perSide; ++i) {
            engine::Transform* buoy = _buoys[static_cast<std::size_t>(s * _perSide + i)].get();
            if (buoy == nullptr) {
                continue;
            }
            const bool used = i < each;
            buoy->gameObject().SetActive(used);
            if (!used) {
                continue;
            }
            // Each side runs from one corner to the next, so that every corner has one buoy.
            const float along =
                -_halfSize + 2.0f * _halfSize * static_cast<float>(i) / static_cast<float>(each);
            engine::Vector3 local;
            // With half size 0.5 and four buoys, along runs -0.5, -0.25, 0, 0.25; the corner at
            // 0.5 is the next side's first buoy.
            switch (s) {
                case 0:
                    local = {along, 0.0f, -_halfSize};
                    break;
                case 1:
                    local = {_halfSize, 0.0f, along};
                    break;
                case 2:
                    local = {-along, 0.0f, _halfSize};
                    break;
                default:
                    local = {-_halfSize, 0.0f, -along};
                    break;
            }
            buoy->SetLocalPosition(local);
            // Cancels the parent's scale, so a buoy keeps its size as the zone shrinks.
            buoy->SetLocalScale(engine::Vector3(1.0f / scale));
            ++_shown;
        }
    }
}

void ZoneEdge::LateUpdate() {
    if (_buoys.empty()) {
        return;
    }
    // The floor keeps 1 / scale finite when the zone shrinks to nothing.
    const float scale = std::max(std::abs(transform().lossyScale().x), 1e-3f);
    if (scale != _laidOutFor) {
        Layout(scale);
    }
    _bobDue = true;
    _bobTime = static_cast<float>(time().time);
    _bobScale = scale;
}

// Only Layout (in LateUpdate, before the bob is settled) moves or switches the buoys otherwise,
// so they are as that LateUpdate left them and get the height it would have given them.
void ZoneEdge::PrepareToDraw() {
    if (!_bobDue) {
        return;
    }
    _bobDue = false;
    const float t = _bobTime;
    for (std::size_t i = 0; i < _buoys.size(); ++i) {
        engine::Transform* buoy = _buoys[i].get();
        if (buoy == nullptr || !buoy->gameObject().activeSelf()) {
            continue;
        }
        engine::Vector3 p = buoy->localPosition();
        // Divided by the scale because this height is local; the 1.3 radians between neighbours
        // keep them out of step.
        p.y = _bob / _bobScale * std::sin(t * 1.7f + static_cast<float>(i) * 1.3f);
        buoy->SetLocalPosition(p);
    }
}

void ZoneEdge::Fields(engine::Fields<ZoneEdge>& f) {
    f.Field("_buoy", &ZoneEdge::_buoy);
    f.Field("_halfSize", &ZoneEdge::_halfSize);
    f.Field("_spacing", &ZoneEdge::_spacing);
    f.Field("_perSide", &ZoneEdge::_perSide);
    f.Field("_bob", &ZoneEdge::_bob);
}

}  // namespace Kesto::World
