#pragma once

// The camera: a perspective view along its object's forward (+z) axis, with y up and +x to the
// right of the picture. Conversions between the world and the picture work the same with or
// without a window; headless, the picture is the phone's 1080x1920 pixels.
//
// Screen points are in pixels with the origin at the bottom-left corner and z the distance in
// front of the camera (world units); viewport points are the same in [0, 1] across the picture.
// (The interface's draw list counts pixels from the top-left instead: flip y with pixelHeight.)

#include <cstdint>

#include "engine/content/Fields.h"
#include "engine/core/Component.h"
#include "engine/core/SceneLists.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"

namespace engine {

class Scene;

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera final : public Behaviour {
public:
    static constexpr int DefaultPixelWidth = 1080;
    static constexpr int DefaultPixelHeight = 1920;

    Camera();
    ~Camera() override;

    float fieldOfView = 40.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 600.0f;
    Color backgroundColor{0.33f, 0.78f, 0.93f, 1.0f};
    // Moves the picture, not the camera: a shake the renderer adds to the eye's place when it draws.
    Vector3 shakeOffset{0.0f};

    // The picture's size in pixels; the renderer sets it to the window's (default 1080x1920).
    int pixelWidth() const { return _pixelWidth; }
    int pixelHeight() const { return _pixelHeight; }
    void SetPixelSize(int width, int height);
    float aspect() const { return static_cast<float>(_pixelWidth) / static_cast<float>(_pixelHeight); }

    // World to camera space (OpenGL convention: the camera looks down -z, x right, y up).
    Matrix4 worldToCameraMatrix() const;
    Matrix4 projectionMatrix() const;
    // A horizontal field of view in degrees for this aspect.
    float horizontalFieldOfView() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    // `screen.z` is the distance in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // The first enabled camera of the current engine's scene; null when there is none.
    static Camera* main();
    static Camera* MainOf(const Scene& scene);

    void OnEnable() override;
    void OnDisable() override;

    static void Fields(engine::Fields<Camera>& f);

private:
    friend class SceneLists;
    // What WorldToViewportPoint works out of the camera itself, remembered while the camera's
    // transform chain (its change stamp) and its lens and picture size stay as they were. Labels
    // convert several points each physics step through the same camera; the values kept are the
    // ones the conversion would work out again, so the points come out bit for bit the same.
    // A camera that moves without turning (the rig's, every frame) keeps the turn's part of the
    // product and works out only the column its place gives.
    struct Viewing {
        bool known = false;
        std::uint64_t stamp = 0;
        float fieldOfView = 0.0f;
        float nearClipPlane = 0.0f;
        float farClipPlane = 0.0f;
        int pixelWidth = 0;
        int pixelHeight = 0;
        Matrix4 projection{1.0f};   // projectionMatrix()
        Matrix4 worldToClip{1.0f};  // projectionMatrix() * worldToCameraMatrix()
        Quaternion rotation = math::Identity;
        Vector3 position{0.0f};
        Vector3 right{0.0f};
        Vector3 up{0.0f};
        Vector3 forward{0.0f};
    };
    bool SameLens(const Viewing& v) const {
        return v.fieldOfView == fieldOfView && v.nearClipPlane == nearClipPlane &&
               v.farClipPlane == farClipPlane && v.pixelWidth == _pixelWidth && v.pixelHeight == _pixelHeight;
    }
    // The check is inline (several points a physics step go through it), the work is not.
    const Viewing& viewing() const {
        const Viewing& v = _viewing;
        if (v.known && v.stamp == transform().changeStamp() && SameLens(v)) {
            return v;
        }
        return Review();
    }
    const Viewing& Review() const;

    mutable Viewing _viewing;
    int _pixelWidth = DefaultPixelWidth;
    int _pixelHeight = DefaultPixelHeight;
    ListSlot _listSlot;
};

}  // namespace engine
