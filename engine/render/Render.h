#pragma once

// The rendering module's public header: materials, meshes and their renderers, the camera and
// its target-group rig, the light and the sea, shot tracers, and the renderer that draws them.
// Backends live in engine/render/gl (OpenGL ES 3.0, a window or offscreen) and in Renderer.h (the
// null backend).
// See docs/render.md.

#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Icons.h"
#include "engine/render/Lighting.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Tracer.h"
