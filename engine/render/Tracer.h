#pragma once

// A short-lived bright line in the world: the trace of a shot between a gun and what it hits.
// Fire() lays it from one world point to another; for `fadeTime` game seconds it shows, fading
// out while its tail pulls in towards the far end (so the eye reads which way the shot went), and
// then it hides until the next Fire(). One component draws one line at a time, which is all a gun
// needs when its shots are further apart than the fade.
//
//     {"type": "Tracer", "width": 0.05, "fadeTime": 0.1, "color": [1, 0.9, 0.6, 0.95]}
//
// Every tracer with the same material is one instance of one batch: a thin beam stretched from
// end to end, so a battle full of shots costs one draw call.

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/SceneLists.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"

namespace engine {

class Tracer final : public Behaviour {
public:
    // Share of the line the tail has pulled in by the end of the fade.
    static constexpr float TailPull = 0.6f;
    // Share of the width left at the end of the fade.
    static constexpr float EndWidth = 0.6f;

    float width = 0.05f;                   // world units across
    float fadeTime = 0.1f;                 // game seconds from a shot until the line is gone; 0 shows nothing
    Color color{1.0f, 0.9f, 0.6f, 0.95f};  // multiplies the material's colour; alpha is the opacity
    // Null: the renderer's own tracer glow (unlit, blended). A Transparent material fades; any
    // other only narrows.
    Material* material = nullptr;

    Tracer();
    ~Tracer() override;

    // Lays a new line from `from` to `to` (world points) now, replacing the one showing.
    void Fire(Vector3 from, Vector3 to);
    Vector3 from() const { return _from; }
    Vector3 to() const { return _to; }

    // How far into its fade the line is at game time `time`: 0 just fired, up to 1 when it is
    // gone. Negative when nothing shows (no shot yet, faded out, no fade time).
    float FadeAt(double time) const;
    bool IsShowing(double time) const { return FadeAt(time) >= 0.0f; }

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(engine::Fields<Tracer>& f);

private:
    friend class SceneLists;
    ListSlot _listSlot;
    Vector3 _from{0.0f};
    Vector3 _to{0.0f};
    double _firedAt = 0.0;
    bool _fired = false;
};

}  // namespace engine
