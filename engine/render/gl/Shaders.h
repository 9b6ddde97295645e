/*
 * Holds GLSL ES source text as compile-time strings, in vertex and fragment pairs for models, the
 * sea, flat blobs and interface quads. The out variables of a vertex stage must match the in
 * variables of its fragment stage in name and type, or the program fails to link. Attribute
 * locations are fixed in the text, so vertex and instance buffers have to be laid out to the same
 * numbers. Models and sea are lit in world space, with uLightDir pointing from the sun towards the
 * scene, hence its negation before each dot product. The #version directive directly follows the
 * opening of each raw string because GLSL ES demands it on the first line.
 */
#pragma once

// GLSL ES 3.00 sources of the backend's programs. The look of the game lives here: a soft,
// wrapped sun with a sky/ground ambient and a touch of rim light for the models, a sea built
// from a few sine swells and drifting cell-edge light streaks, and soft blobs for shadows.

namespace engine::gl {

// Models, instanced: per-vertex position, normal, colour; per-instance model matrix and tint.
inline constexpr const char* ModelVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aTint;
uniform mat4 uViewProjection;
uniform vec4 uColor;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(model) * aNormal;
    vColor = aColor * uColor * aTint;
    gl_Position = uViewProjection * world;
}
)";

inline constexpr const char* ModelFragment = R"(#version 300 es
precision highp float;
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform vec3 uWaterColor;
uniform float uEmission;
uniform float uUnlit;
out vec4 fragColor;
void main() {
    vec3 base = vColor.rgb;
    vec3 n = normalize(vNormal);
    // Wrapped diffuse keeps the shaded side readable on a small screen.
    float ndl = dot(n, -uLightDir);
    float diffuse = clamp(ndl * 0.7 + 0.3, 0.0, 1.0);
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 lit = base * (ambient * 0.62 + uLightColor * diffuse * 0.7);
    vec3 toEye = normalize(uCameraPos - vWorld);
    float rim = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 3.0);
    lit += rim * 0.18 * uSky;
    lit = mix(lit, base, uEmission);
    // What lies under the surface takes the sea's colour.
    float under = clamp(-vWorld.y * 2.5, 0.0, 0.75);
    lit = mix(lit, uWaterColor, under);
    vec3 color = mix(lit, base, uUnlit);
    fragColor = vec4(color, vColor.a);
}
)";

// The sea: a grid centred on the plane, raised by swells in the vertex stage.
inline constexpr const char* WaterVertex = R"(#version 300 es
layout(location = 0) in vec2 aGrid;
uniform mat4 uViewProjection;
uniform vec3 uCenter;
uniform vec2 uSize;
uniform float uTime;
uniform float uWaveHeight;
uniform float uLook;
out vec3 vWorld;
out vec3 vNormal;
void main() {
    vec2 p = uCenter.xz + aGrid * uSize;
    float amp = uWaveHeight * mix(1.0, 1.6, uLook);
    // Three swells: (direction, wavenumber, speed).
    vec2 d0 = normalize(vec2(1.0, 0.35));
    vec2 d1 = normalize(vec2(-0.45, 1.0));
    vec2 d2 = normalize(vec2(0.8, -0.7));
    float a0 = dot(d0, p) * 0.55 + uTime * 1.3;
    float a1 = dot(d1, p) * 0.9 + uTime * 1.7;
    float a2 = dot(d2, p) * 1.6 + uTime * 2.3;
    float h = amp * (sin(a0) + 0.6 * sin(a1) + 0.3 * sin(a2));
    vec2 slope = amp * (cos(a0) * 0.55 * d0 + 0.6 * cos(a1) * 0.9 * d1 + 0.3 * cos(a2) * 1.6 * d2);
    vWorld = vec3(p.x, uCenter.y + h, p.y);
    vNormal = normalize(vec3(-slope.x, 1.0, -slope.y));
    gl_Position = uViewProjection * vec4(vWorld, 1.0);
}
)";

// uLook blends two looks, from 0 to 1: towards 1 the streaks weaken, the glint tightens, and
// glitter and sky reflection grow. It and uTime are also declared in the vertex stage, so float
// must stay highp here or the shared uniforms would differ in precision and fail to link. In
// cellEdge each point swings between 0.08 and 0.92 of its own cell, and the starting 8.0 exceeds
// any distance in the 3x3 block. With nearest distances 0.30 and 0.31 the result is 0.01, which
// the first streak layer turns into about 0.84 before masking.
inline constexpr const char* WaterFragment = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
uniform float uTime;
uniform float uLook;
uniform vec3 uShallow;
uniform vec3 uDeep;
uniform vec3 uFoam;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uCameraPos;
out vec4 fragColor;

vec2 hash2(vec2 p) {
    p = vec2(dot(p, vec2(127.1, 311.7)), dot(p, vec2(269.5, 183.3)));
    return fract(sin(p) * 43758.5453);
}

float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash2(i).x;
    float b = hash2(i + vec2(1.0, 0.0)).x;
    float c = hash2(i + vec2(0.0, 1.0)).x;
    float d = hash2(i + vec2(1.0, 1.0)).x;
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

// Distance between the nearest and second-nearest drifting cell points: small along the cell
// edges, which read as the bright lines sunlight draws on shallow water.
float cellEdge(vec2 p, float t) {
    vec2 cell = floor(p);
    vec2 f = fract(p);
    float d1 = 8.0;
    float d2 = 8.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            vec2 g = vec2(float(x), float(y));
            vec2 o = hash2(cell + g);
            o = 0.5 + 0.42 * sin(t + 6.2831 * o);
            float d = length(g + o - f);
            if (d < d1) {
                d2 = d1;
                d1 = d;
            } else if (d < d2) {
                d2 = d;
            }
        }
    }
    return d2 - d1;
}

void main() {
    vec2 p = vWorld.xz;
    float t = uTime;
    vec3 n = normalize(vNormal);
    vec3 toEye = normalize(uCameraPos - vWorld);

    // Broad patches of lighter and deeper water drifting slowly.
    float patches = valueNoise(p * 0.045 + vec2(t * 0.01, t * 0.006)) * 0.65 +
                    valueNoise(p * 0.13 - vec2(t * 0.02, 0.0)) * 0.35;
    vec3 color = mix(uDeep, uShallow, smoothstep(0.2, 0.8, patches) * mix(0.8, 0.55, uLook) + 0.2);

    // Light streaks: cell edges on a slowly warped plane, thin and patchy so they read as water.
    vec2 warp = vec2(valueNoise(p * 0.21 + vec2(t * 0.12, 0.0)), valueNoise(p * 0.21 + vec2(5.3, -t * 0.1)));
    vec2 q = p + (warp - 0.5) * 3.2;
    float e1 = cellEdge(q * 0.6 + vec2(t * 0.05, t * 0.03), t * 0.7);
    float e2 = cellEdge(q * 1.15 - vec2(t * 0.04, -t * 0.02), t * 0.9 + 2.0);
    float mask = smoothstep(0.25, 0.8, valueNoise(p * 0.07 - vec2(0.0, t * 0.03)));
    float lines = (1.0 - smoothstep(0.0, 0.04, e1)) * (0.3 + 0.7 * mask) +
                  (1.0 - smoothstep(0.0, 0.03, e2)) * 0.55 * mask;
    color = mix(color, uFoam, clamp(lines, 0.0, 1.0) * mix(0.32, 0.16, uLook));

    // Sun on the swell.
    float ndl = clamp(dot(n, -uLightDir), 0.0, 1.0);
    color *= 0.88 + 0.16 * ndl;
    vec3 halfway = normalize(-uLightDir + toEye);
    float glint = pow(clamp(dot(n, halfway), 0.0, 1.0), mix(60.0, 260.0, uLook));
    color += uLightColor * glint * mix(0.2, 0.8, uLook);
    // The alternative look glitters: small bright specks where the swell faces the sun.
    float speck = smoothstep(0.93, 0.99, valueNoise(p * 5.3 + vec2(t * 0.9, -t * 0.6)) *
                                             valueNoise(p * 2.9 - vec2(t * 0.5, t * 0.4)) * 1.3);
    color += uFoam * speck * uLook * 0.6 * (0.4 + 0.6 * ndl);

    // The alternative look mirrors the sky at grazing angles.
    float fresnel = pow(1.0 - clamp(dot(n, toEye), 0.0, 1.0), 4.0);
    color = mix(color, uSky, fresnel * mix(0.05, 0.4, uLook));
    fragColor = vec4(color, 0.88);
}
)";

// Soft blobs (shadows, foam) lying flat: a unit quad per instance.
inline constexpr const char* BlobVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;  // centre x, z; half size x, z
layout(location = 2) in vec4 aAxisHeight;  // axis x, z; height; unused
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aShape;       // softness, ring, square, unused
uniform mat4 uViewProjection;
out vec2 vUnit;
out vec4 vColor;
out vec3 vShape;
void main() {
    vec2 axis = aAxisHeight.xy;
    vec2 side = vec2(-axis.y, axis.x);
    vec2 offset = axis * aCorner.x * aCenterSize.z + side * aCorner.y * aCenterSize.w;
    vec3 world = vec3(aCenterSize.x + offset.x, aAxisHeight.z, aCenterSize.y + offset.y);
    vUnit = aCorner;
    vColor = aColor;
    vShape = aShape.xyz;
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

inline constexpr const char* BlobFragment = R"(#version 300 es
precision highp float;
in vec2 vUnit;
in vec4 vColor;
in vec3 vShape;
out vec4 fragColor;
void main() {
    vec2 a = abs(vUnit);
    float e = vShape.z > 0.5 ? pow(pow(a.x, 6.0) + pow(a.y, 6.0), 1.0 / 6.0) : length(vUnit);
    float soft = max(vShape.x, 0.01);
    float alpha = 1.0 - smoothstep(1.0 - soft, 1.0, e);
    if (vShape.y > 0.0) {
        alpha *= smoothstep(1.0 - vShape.y - soft * 0.5, 1.0 - vShape.y, e);
    }
    fragColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";

// The interface: quads in pixels, textured and tinted.
inline constexpr const char* UiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x / uScreen.x * 2.0 - 1.0, 1.0 - aPosition.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// The texture is sampled for every fragment, so a plain coloured quad needs a white texel bound to
// come out as its tint. Alpha is multiplied along with the colour. The vertex stage paired with
// this one flips y: on a 1080 by 1920 screen, pixel (0, 0) lands at (-1, 1), the top-left corner,
// and (540, 960) at the centre.
inline constexpr const char* UiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace engine::gl
