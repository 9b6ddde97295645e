/*
 * Draws a finished RenderFrame with OpenGL ES 3.0 into a multisampled picture, resolves that into
 * a plain one, and copies the plain one to the window or to memory when asked. Draw first uploads
 * the instances of all batches and then the flashes into one buffer; the model and flash steps
 * find their share by counting instances in that same order. Meshes and textures are uploaded on
 * first use, stamped with the frame counter and dropped once long unused. The steps inside Draw
 * lean on the depth, culling and blend state set just before them, so their order matters.
 */
#include "engine/render/gl/GlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/gl/Shaders.h"
#include "engine/ui/DrawList.h"

namespace engine {

namespace {

// 160 gives 161 x 161 = 25,921 points and 160 x 160 x 2 = 51,200 triangles, drawn in a single
// call.
constexpr int WaterGrid = 160;  // cells per side of the sea grid

// With a buffer bound, GL reads its pointer arguments as byte offsets into that buffer; the result
// is never dereferenced.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

// A failed compile is logged and the handle is returned all the same. Link then attaches it, the
// link fails too, and the log names the program by the same label.
GLuint Compile(GLenum kind, const char* source, const char* label) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        Log::Error("renderer: shader '{}' does not compile: {}", label, log);
    }
    return shader;
}

GLuint Link(const char* vertex, const char* fragment, const char* label) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, label);
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, label);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        Log::Error("renderer: program '{}' does not link: {}", label, log);
    }
    // Deleting an attached shader only marks it. GL frees it when the program that holds it is
    // deleted, so Destroy has just the programs to look after.
    glDeleteShader(vs);
    glDeleteShader(fs);
    return program;
}

void SetColor3(GLint location, const Color& c) {
    glUniform3f(location, c.r, c.g, c.b);
}

void SetVector3(GLint location, const Vector3& v) {
    glUniform3f(location, v.x, v.y, v.z);
}

// One corner of an interface quad: position in screen pixels, texture coordinates, colour. Create
// describes this layout to GL with offsetof, so a new member needs an attribute there and a value
// in DrawUi's corner lambda.
struct UiVertex {
    float x, y, u, v;
    float r, g, b, a;
};

// One blob as four vec4 attributes, at locations 1 to 4. Create computes their offsets as i * 16
// bytes and DrawBlobs fills the members by position, so reordering them means changing both, along
// with what the shader reads.
struct BlobGpu {
    float centerSize[4];
    float axisHeight[4];
    float color[4];
    float shape[4];
};

}  // namespace

// Owns the GL names of the backend. Zero means not created yet, which MeshFor, TextureFor and
// EnsureTarget test before they build anything. The staging vectors are cleared rather than
// released, so their capacity carries over from frame to frame.
struct GlBackend::Impl {
    struct ModelProgram {
        GLuint id = 0;
        GLint viewProjection, color, lightDir, lightColor, sky, ground, cameraPos, waterColor, emission,
            unlit;
    } model;
    struct WaterProgram {
        GLuint id = 0;
        GLint viewProjection, center, size, time, waveHeight, look, shallow, deep, foam, lightDir, lightColor,
            sky, cameraPos;
    } water;
    struct BlobProgram {
        GLuint id = 0;
        GLint viewProjection;
    } blob;
    struct UiProgram {
        GLuint id = 0;
        GLint screen, texture;
    } ui;

    struct GpuMesh {
        GLuint vao = 0, vertices = 0, indices = 0;
        // The value of the frame counter when the mesh was last asked for; Evict measures its age
        // from this.
        std::int64_t lastUsed = 0;
    };
    struct GpuTexture {
        GLuint id = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        std::int64_t lastUsed = 0;
    };
    std::unordered_map<std::uint64_t, GpuMesh> meshes;
    std::unordered_map<const ui::Image2D*, GpuTexture> textures;
    GLuint instanceBuffer = 0;
    // The frame's instances back to back, batches first in frame order and flashes last. An
    // instance's place here is its place in instanceBuffer.
    std::vector<InstanceData> staging;

    GLuint waterVao = 0, waterVertices = 0, waterIndices = 0;
    GLsizei waterIndexCount = 0;
    GLuint blobVao = 0, blobCorners = 0, blobInstances = 0;
    std::vector<BlobGpu> blobStaging;
    GLuint uiVao = 0, uiVertices = 0;
    std::vector<UiVertex> uiStaging;
    GLuint whiteTexture = 0;

    // The picture: drawn multisampled, resolved into a plain one that screenshots read.
    int width = 0, height = 0, samples = 0;
    // These five are made and deleted together, so msaaFbo alone tells whether the set exists.
    GLuint msaaFbo = 0, msaaColor = 0, msaaDepth = 0, resolveFbo = 0, resolveColor = 0;
    // Counts calls of Draw and serves as the clock for lastUsed and Evict. Draw raises it before
    // drawing, so the first frame is 1.
    std::int64_t frame = 0;

    void Create();
    void Destroy();
    void EnsureTarget(int w, int h, int wantSamples);
    void DestroyTarget();
    GpuMesh& MeshFor(const Mesh& mesh);
    GLuint TextureFor(const ui::Image2D* image);
    void PointInstances(std::size_t firstInstance);
    int DrawModels(const RenderFrame& frame, bool transparent);
    int DrawWater(const RenderFrame& frame);
    int DrawBlobs(const RenderFrame& frame);
    int DrawFlashes(const RenderFrame& frame);
    int DrawUi(const RenderFrame& frame);
    void SetLightUniforms(const RenderFrame& frame);
    void Evict();
};

// Makes the GL objects that do not depend on picture size or scene content. It runs once, from the
// constructor, and Destroy must free whatever is added here.
void GlBackend::Impl::Create() {
    model.id = Link(gl::ModelVertex, gl::ModelFragment, "model");
    // A uniform that the linked program does not use gets location -1, and GL ignores values sent
    // there, so a shader may drop one without a change on this side.
    model.viewProjection = glGetUniformLocation(model.id, "uViewProjection");
    model.color = glGetUniformLocation(model.id, "uColor");
    model.lightDir = glGetUniformLocation(model.id, "uLightDir");
    model.lightColor = glGetUniformLocation(model.id, "uLightColor");
    model.sky = glGetUniformLocation(model.id, "uSky");
    model.ground = glGetUniformLocation(model.id, "uGround");
    model.cameraPos = glGetUniformLocation(model.id, "uCameraPos");
    model.waterColor = glGetUniformLocation(model.id, "uWaterColor");
    model.emission = glGetUniformLocation(model.id, "uEmission");
    model.unlit = glGetUniformLocation(model.id, "uUnlit");

    water.id = Link(gl::WaterVertex, gl::WaterFragment, "water");
    water.viewProjection = glGetUniformLocation(water.id, "uViewProjection");
    water.center = glGetUniformLocation(water.id, "uCenter");
    water.size = glGetUniformLocation(water.id, "uSize");
    water.time = glGetUniformLocation(water.id, "uTime");
    water.waveHeight = glGetUniformLocation(water.id, "uWaveHeight");
    water.look = glGetUniformLocation(water.id, "uLook");
    water.shallow = glGetUniformLocation(water.id, "uShallow");
    water.deep = glGetUniformLocation(water.id, "uDeep");
    water.foam = glGetUniformLocation(water.id, "uFoam");
    water.lightDir = glGetUniformLocation(water.id, "uLightDir");
    water.lightColor = glGetUniformLocation(water.id, "uLightColor");
    water.sky = glGetUniformLocation(water.id, "uSky");
    water.cameraPos = glGetUniformLocation(water.id, "uCameraPos");

    blob.id = Link(gl::BlobVertex, gl::BlobFragment, "blob");
    blob.viewProjection = glGetUniformLocation(blob.id, "uViewProjection");

    ui.id = Link(gl::UiVertex, gl::UiFragment, "ui");
    ui.screen = glGetUniformLocation(ui.id, "uScreen");
    ui.texture = glGetUniformLocation(ui.id, "uTexture");

    glGenBuffers(1, &instanceBuffer);

    // The sea grid: (WaterGrid + 1)^2 points in [-0.5, 0.5]^2.
    std::vector<float> grid;
    std::vector<GLuint> indices;
    for (int z = 0; z <= WaterGrid; ++z) {
        for (int x = 0; x <= WaterGrid; ++x) {
            grid.push_back(static_cast<float>(x) / WaterGrid - 0.5f);
            grid.push_back(static_cast<float>(z) / WaterGrid - 0.5f);
        }
    }
    for (int z = 0; z < WaterGrid; ++z) {
        for (int x = 0; x < WaterGrid; ++x) {
            // The four corners of a cell, as indices into the row-by-row grid. For z = 1, x = 2: a
            // = 1 * 161 + 2 = 163, b = 164, c = 324, d = 325. The two triangles (a, c, b) and (b,
            // c, d) share the diagonal from b to c.
            const GLuint a = static_cast<GLuint>(z * (WaterGrid + 1) + x);
            const GLuint b = a + 1;
            const GLuint c = a + WaterGrid + 1;
            const GLuint d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    waterIndexCount = static_cast<GLsizei>(indices.size());
    glGenVertexArrays(1, &waterVao);
    glBindVertexArray(waterVao);
    glGenBuffers(1, &waterVertices);
    glBindBuffer(GL_ARRAY_BUFFER, waterVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
    glGenBuffers(1, &waterIndices);
    // The index buffer binding is stored in the bound vertex array, so waterVao must still be
    // bound here. DrawWater then binds only the vertex array and gets the indices with it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, waterIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)),
                 indices.data(), GL_STATIC_DRAW);

    // Blobs: one quad, instanced.
    const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &blobVao);
    glBindVertexArray(blobVao);
    glGenBuffers(1, &blobCorners);
    glBindBuffer(GL_ARRAY_BUFFER, blobCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
    // The buffer gets no storage yet. The attributes below remember its name, not its contents, so
    // DrawBlobs can refill it each frame without describing them again.
    glGenBuffers(1, &blobInstances);
    glBindBuffer(GL_ARRAY_BUFFER, blobInstances);
    for (GLuint i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, sizeof(BlobGpu), Offset(i * 4 * sizeof(float)));
        // A divisor of 1 moves the attribute on once per blob instead of once per corner, so the
        // six corners of a quad share one BlobGpu.
        glVertexAttribDivisor(1 + i, 1);
    }

    // The interface.
    glGenVertexArrays(1, &uiVao);
    glBindVertexArray(uiVao);
    glGenBuffers(1, &uiVertices);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, r)));
    // With no vertex array bound, later buffer bindings cannot alter the interface's.
    glBindVertexArray(0);

    // One opaque white pixel, which TextureFor returns when there is no usable picture, so DrawUi
    // has a texture to bind for plain quads too.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // GL's default minifying filter expects mipmaps, and a texture without them counts as
    // incomplete and samples as black. A filter that uses none has to be set here, and likewise in
    // TextureFor.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Frees what Create, EnsureTarget, MeshFor and TextureFor made. The context that owns the names
// must be current; the destructor sees to that for an offscreen one.
void GlBackend::Impl::Destroy() {
    DestroyTarget();
    for (auto& [id, m] : meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertices);
        glDeleteBuffers(1, &m.indices);
    }
    meshes.clear();
    for (auto& [image, t] : textures) {
        glDeleteTextures(1, &t.id);
    }
    textures.clear();
    glDeleteBuffers(1, &instanceBuffer);
    glDeleteVertexArrays(1, &waterVao);
    glDeleteBuffers(1, &waterVertices);
    glDeleteBuffers(1, &waterIndices);
    glDeleteVertexArrays(1, &blobVao);
    glDeleteBuffers(1, &blobCorners);
    glDeleteBuffers(1, &blobInstances);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &uiVertices);
    glDeleteTextures(1, &whiteTexture);
    glDeleteProgram(model.id);
    glDeleteProgram(water.id);
    glDeleteProgram(blob.id);
    glDeleteProgram(ui.id);
}

// Does nothing to GL when no target exists, so EnsureTarget may call it the first time as well.
// Zeroing the names matters: EnsureTarget, PresentToWindow and ReadPixels take a non-zero name as
// a sign that there is a picture.
void GlBackend::Impl::DestroyTarget() {
    if (msaaFbo != 0) {
        glDeleteFramebuffers(1, &msaaFbo);
        glDeleteRenderbuffers(1, &msaaColor);
        glDeleteRenderbuffers(1, &msaaDepth);
        glDeleteFramebuffers(1, &resolveFbo);
        glDeleteRenderbuffers(1, &resolveColor);
    }
    msaaFbo = msaaColor = msaaDepth = resolveFbo = resolveColor = 0;
    width = height = 0;
}

// Rebuilds the picture buffers when the size or the wanted sample count changes, and otherwise
// returns at once. The previous picture is lost in a rebuild, and the framebuffer binding is left
// changed, so Draw binds its own afterwards.
void GlBackend::Impl::EnsureTarget(int w, int h, int wantSamples) {
    if (w == width && h == height && wantSamples == samples && msaaFbo != 0) {
        return;
    }
    DestroyTarget();
    width = w;
    height = h;
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Keeps the count asked for, not the one granted. If 8 are wanted and the device allows 4, the
    // buffers get 4; remembering 4 would make the test above fail on each frame and rebuild the
    // target every time.
    samples = wantSamples;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    const GLsizei n = std::clamp(wantSamples, 1, std::max(1, maxSamples));

    glGenRenderbuffers(1, &msaaColor);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_RGBA8, w, h);
    glGenRenderbuffers(1, &msaaDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth);
    // Depth needs the same sample count as colour, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, n, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &msaaFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("renderer: the {}x{} picture buffer is incomplete", w, h);
    }

    glGenRenderbuffers(1, &resolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, resolveColor);
    // Same size and format as the multisampled colour buffer, because ES 3.0 resolves samples only
    // between matching formats. No depth is attached, since only colour is copied here.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glGenFramebuffers(1, &resolveFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor);
}

// Returns the GL copy of a mesh, uploading it the first time its id is seen. Vertices changed
// later under the same id are not uploaded again while the entry lives. The vertex array is left
// bound only after an upload, so callers bind it themselves.
GlBackend::Impl::GpuMesh& GlBackend::Impl::MeshFor(const Mesh& mesh) {
    // A new id inserts an entry with zero names, and the vao test below takes that as not uploaded
    // yet.
    GpuMesh& gpu = meshes[mesh.id()];
    gpu.lastUsed = frame;
    if (gpu.vao != 0) {
        return gpu;
    }
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), Offset(offsetof(Vertex, color)));
    glGenBuffers(1, &gpu.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)), mesh.indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // Locations 3 to 6 take the four columns of the model matrix and 7 the tint. Only the switches
    // and divisors are lasting; the pointers change with each batch and are set by PointInstances,
    // which must run before the mesh is drawn.
    for (GLuint i = 3; i <= 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    return gpu;
}

// Points the instance attributes of the bound vertex array at `firstInstance` in the frame's
// instance buffer (ES 3.0 has no base instance).
void GlBackend::Impl::PointInstances(std::size_t firstInstance) {
    // glVertexAttribPointer records the buffer bound at that moment, so the instance buffer has to
    // be bound before the calls below.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const std::size_t base = firstInstance * sizeof(InstanceData);
    // A matrix attribute fills four locations, one column each: the columns start 0, 16, 32 and 48
    // bytes into the model matrix.
    for (GLuint i = 0; i < 4; ++i) {
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              Offset(base + offsetof(InstanceData, model) + i * 4 * sizeof(float)));
    }
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          Offset(base + offsetof(InstanceData, tint)));
}

GLuint GlBackend::Impl::TextureFor(const ui::Image2D* image) {
    // Null, empty and short pictures fall back to white. The size test keeps glTexImage2D from
    // reading past the end of rgba: a 2 x 2 picture needs 2 * 2 * 4 = 16 bytes. Widening before
    // multiplying keeps large sizes from overflowing int.
    if (image == nullptr || image->width <= 0 || image->height <= 0 ||
        image->rgba.size() <
            static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4) {
        return whiteTexture;
    }
    GpuTexture& t = textures[image];
    t.lastUsed = frame;
    // A picture whose version or size has changed is uploaded again under its existing texture
    // name.
    if (t.id != 0 && t.version == image->version && t.width == image->width && t.height == image->height) {
        return t.id;
    }
    if (t.id == 0) {
        glGenTextures(1, &t.id);
    }
    // This binding serves the upload only. The early return above binds nothing, so DrawUi binds
    // the returned name in either case.
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image->rgba.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Clamping keeps linear filtering at a picture's border from mixing in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.version = image->version;
    t.width = image->width;
    t.height = image->height;
    return t.id;
}

// glUniform writes to the program in use, so the model program must be active before this is
// called.
void GlBackend::Impl::SetLightUniforms(const RenderFrame& f) {
    glUniformMatrix4fv(model.viewProjection, 1, GL_FALSE, &f.viewProjection[0][0]);
    SetVector3(model.lightDir, f.light.direction);
    const Color lc = f.light.color;
    // The shader gets the intensity already multiplied into the light's colour.
    glUniform3f(model.lightColor, lc.r * f.light.intensity, lc.g * f.light.intensity,
                lc.b * f.light.intensity);
    SetColor3(model.sky, f.light.ambientSky);
    SetColor3(model.ground, f.light.ambientGround);
    SetVector3(model.cameraPos, f.cameraPosition);
    // Without a sea the clear colour takes the place of the deep water colour.
    SetColor3(model.waterColor, f.water.present ? f.water.deep : f.clearColor);
}

// Draws either the transparent batches or the others, one call per batch, and returns the number
// of calls. Draw runs it twice, with the sea and the blobs in between. Unlit materials belong to
// the first, opaque pass.
int GlBackend::Impl::DrawModels(const RenderFrame& f, bool transparent) {
    int calls = 0;
    std::size_t first = 0;
    glUseProgram(model.id);
    SetLightUniforms(f);
    for (const DrawBatch* batch : f.batches) {
        const std::size_t count = batch->instances.size();
        const bool isTransparent = batch->material->shader == ShaderKind::Transparent;
        if (isTransparent == transparent) {
            const Material& m = *batch->material;
            glUniform4f(model.color, m.color.r, m.color.g, m.color.b, m.color.a);
            glUniform1f(model.emission, m.emission);
            glUniform1f(model.unlit, m.shader == ShaderKind::Unlit ? 1.0f : 0.0f);
            GpuMesh& gpu = MeshFor(*batch->mesh);
            glBindVertexArray(gpu.vao);
            PointInstances(first);
            const SubMesh& sub = batch->mesh->submeshes[static_cast<std::size_t>(batch->subMesh)];
            // firstIndex counts indices while GL wants bytes, hence the factor of four.
            glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(sub.indexCount), GL_UNSIGNED_INT,
                                    Offset(sub.firstIndex * sizeof(std::uint32_t)),
                                    static_cast<GLsizei>(count));
            ++calls;
        }
        // Skipped batches count too, because their instances also sit in the buffer. With opaque
        // batches of 3 and 2 instances and then a transparent one, the second pass steps over 3 +
        // 2 and draws the last from instance 5.
        first += count;
    }
    return calls;
}

// Draws all flashes in one instanced call with the model program. It changes the blend function
// and puts it back before returning.
int GlBackend::Impl::DrawFlashes(const RenderFrame& f) {
    if (f.flashes.empty() || f.flashMesh == nullptr) {
        return 0;
    }
    // The flashes were staged after the last batch, so the first one sits at the sum of all batch
    // sizes.
    std::size_t first = 0;
    for (const DrawBatch* batch : f.batches) {
        first += batch->instances.size();
    }
    glUseProgram(model.id);
    SetLightUniforms(f);
    // Flashes have no material. Plain white leaves each instance's tint as it is.
    glUniform4f(model.color, 1.0f, 1.0f, 1.0f, 1.0f);
    glUniform1f(model.emission, 1.0f);
    glUniform1f(model.unlit, 1.0f);
    GpuMesh& gpu = MeshFor(*f.flashMesh);
    glBindVertexArray(gpu.vao);
    PointInstances(first);
    // Additive: a flash brightens what lies behind it and never darkens it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(f.flashMesh->indices.size()), GL_UNSIGNED_INT,
                            Offset(0), static_cast<GLsizei>(f.flashes.size()));
    // Restores the blending that Draw set up, which the interface relies on next.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    return 1;
}

int GlBackend::Impl::DrawWater(const RenderFrame& f) {
    if (!f.water.present) {
        return 0;
    }
    const WaterData& w = f.water;
    glUseProgram(water.id);
    glUniformMatrix4fv(water.viewProjection, 1, GL_FALSE, &f.viewProjection[0][0]);
    SetVector3(water.center, w.center);
    glUniform2f(water.size, w.size.x, w.size.y);
    // Wrapping at an hour keeps the number small enough for a float to step finely: near 3600
    // neighbouring floats are about 0.00024 s apart, while after days of running the steps would
    // become visible in the waves.
    glUniform1f(water.time, static_cast<float>(std::fmod(f.time, 3600.0)) * w.waveSpeed);
    glUniform1f(water.waveHeight, w.waveHeight);
    glUniform1f(water.look, static_cast<float>(w.look));
    // Look 1 takes out red and some green and so shifts the sea towards blue: a shallow colour of
    // (0.4, 0.8, 0.9) becomes (0.22, 0.64, 0.9). The frame's own colours stay untouched.
    SetColor3(water.shallow,
              w.look == 1 ? Color{w.shallow.r * 0.55f, w.shallow.g * 0.8f, w.shallow.b, 1.0f} : w.shallow);
    SetColor3(water.deep,
              w.look == 1 ? Color{w.deep.r * 0.5f, w.deep.g * 0.7f, w.deep.b * 0.95f, 1.0f} : w.deep);
    SetColor3(water.foam, w.foam);
    SetVector3(water.lightDir, f.light.direction);
    SetColor3(water.lightColor, f.light.color);
    SetColor3(water.sky, f.light.ambientSky);
    SetVector3(water.cameraPos, f.cameraPosition);
    glBindVertexArray(waterVao);
    glDrawElements(GL_TRIANGLES, waterIndexCount, GL_UNSIGNED_INT, Offset(0));
    return 1;
}

// Packs the blobs in the frame's order and draws them in one instanced call.
int GlBackend::Impl::DrawBlobs(const RenderFrame& f) {
    if (f.blobs.empty()) {
        return 0;
    }
    blobStaging.clear();
    for (const BlobInstance& b : f.blobs) {
        // The centre is split: x and z travel with the half sizes, and the height y takes the
        // third place of the second vector. The flag for a square goes as 1 or 0, since the
        // attributes are floats.
        blobStaging.push_back({{b.center.x, b.center.z, b.halfSize.x, b.halfSize.y},
                               {b.axis.x, b.axis.y, b.center.y, 0.0f},
                               {b.color.r, b.color.g, b.color.b, b.color.a},
                               {b.softness, b.ring, b.square ? 1.0f : 0.0f, 0.0f}});
    }
    glUseProgram(blob.id);
    glUniformMatrix4fv(blob.viewProjection, 1, GL_FALSE, &f.viewProjection[0][0]);
    glBindVertexArray(blobVao);
    glBindBuffer(GL_ARRAY_BUFFER, blobInstances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(blobStaging.size() * sizeof(BlobGpu)),
                 blobStaging.data(), GL_STREAM_DRAW);
    // Six corners per blob, matching the two triangles stored in blobCorners.
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(blobStaging.size()));
    return 1;
}

// Turns each quad into six vertices on the CPU, uploads them together and issues one call per run
// of neighbouring quads with the same picture.
int GlBackend::Impl::DrawUi(const RenderFrame& f) {
    if (f.ui == nullptr || f.ui->quads.empty()) {
        return 0;
    }
    uiStaging.clear();
    for (const ui::Quad& q : f.ui->quads) {
        const Color c = q.color;
        // Quad corners in screen pixels, y down; a rotation turns them about the centre,
        // counter-clockwise as the player sees it.
        const Vector2 centre = (q.min + q.max) * 0.5f;
        const float cs = std::cos(q.rotation);
        const float sn = std::sin(q.rotation);
        // With a rotation of 90 degrees (cs = 0, sn = 1), a corner 10 to the right of the centre
        // lands 10 above it, since y grows downwards: a counter-clockwise turn.
        auto corner = [&](float x, float y, float u, float v) {
            const float dx = x - centre.x;
            const float dy = y - centre.y;
            return UiVertex{
                centre.x + dx * cs + dy * sn, centre.y - dx * sn + dy * cs, u, v, c.r, c.g, c.b, c.a};
        };
        const UiVertex a = corner(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y);
        const UiVertex b = corner(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y);
        const UiVertex cc = corner(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y);
        const UiVertex d = corner(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y);
        // Two triangles sharing the diagonal from a to cc. The run loop below counts on exactly
        // six vertices per quad, in quad order.
        uiStaging.insert(uiStaging.end(), {a, b, cc, a, cc, d});
    }
    glUseProgram(ui.id);
    // The lower limit keeps a zero screen size from reaching the shader.
    glUniform2f(ui.screen, std::max(f.ui->screenSize.x, 1.0f), std::max(f.ui->screenSize.y, 1.0f));
    // The sampler reads texture unit 0, the unit made active on the next line.
    glUniform1i(ui.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiStaging.size() * sizeof(UiVertex)),
                 uiStaging.data(), GL_STREAM_DRAW);
    int calls = 0;
    std::size_t runStart = 0;
    const auto& quads = f.ui->quads;
    // The loop goes one past the end so that the last run is closed as well. Pictures A, A, B, A
    // give three calls, starting at vertices 0, 12 and 18. The two A runs stay apart because quads
    // must be painted in list order to overlap correctly.
    for (std::size_t i = 1; i <= quads.size(); ++i) {
        if (i == quads.size() || quads[i].image != quads[runStart].image) {
            glBindTexture(GL_TEXTURE_2D, TextureFor(quads[runStart].image));
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(runStart * 6),
                         static_cast<GLsizei>((i - runStart) * 6));
            ++calls;
            runStart = i;
        }
    }
    return calls;
}

// Draw calls this on every 300th frame, after drawing, so what the current frame used has age 0.
// With the limit of 600, an entry goes between 601 and 900 frames after its last use; if needed
// again, it is simply uploaded anew.
void GlBackend::Impl::Evict() {
    // Pictures the interface stopped drawing a while ago, and meshes nobody shows any more.
    constexpr std::int64_t keepFrames = 600;
    for (auto it = textures.begin(); it != textures.end();) {
        if (frame - it->second.lastUsed > keepFrames) {
            glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (frame - it->second.lastUsed > keepFrames) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vertices);
            glDeleteBuffers(1, &it->second.indices);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Needs a current GL context, because the shaders and buffers are made right here. Without an
// offscreen context, the caller's own has to stay current whenever the backend is used.
GlBackend::GlBackend(std::unique_ptr<OffscreenContext> offscreen)
    : _offscreen(std::move(offscreen)), _impl(std::make_unique<Impl>()) {
    // glGetString returns null on failure, and then the name keeps its initial value.
    if (const GLubyte* renderer = glGetString(GL_RENDERER)) {
        _rendererName = reinterpret_cast<const char*>(renderer);
    }
    _impl->Create();
}

GlBackend::~GlBackend() {
    // GL names belong to a context, so the deletions must reach the one they were made in,
    // whichever was current before.
    if (_offscreen) {
        _offscreen->MakeCurrent();
    }
    _impl->Destroy();
}

// Draws one frame from upload to resolved picture. The result stays in resolveFbo until the next
// Draw or a change of size, for PresentToWindow or ReadPixels to pick up.
void GlBackend::Draw(const RenderFrame& f) {
    if (_offscreen) {
        _offscreen->MakeCurrent();
    }
    Impl& g = *_impl;
    ++g.frame;
    // Kept for ReadPixels, which no longer has the frame when it decides about alpha.
    _transparentPicture = f.transparentBackground;
    // Comes before msaaFbo is bound, since a change of size replaces that name.
    g.EnsureTarget(f.width, f.height, _samples);

    // Every instance of the frame goes up in one buffer; batches then point into it.
    g.staging.clear();
    for (const DrawBatch* batch : f.batches) {
        g.staging.insert(g.staging.end(), batch->instances.begin(), batch->instances.end());
    }
    g.staging.insert(g.staging.end(), f.flashes.begin(), f.flashes.end());
    glBindBuffer(GL_ARRAY_BUFFER, g.instanceBuffer);
    // Giving the buffer new storage each frame lets the driver avoid waiting for a GPU still
    // reading the last frame's instances.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.staging.size() * sizeof(InstanceData)),
                 g.staging.data(), GL_STREAM_DRAW);

    glBindFramebuffer(GL_FRAMEBUFFER, g.msaaFbo);
    glViewport(0, 0, f.width, f.height);
    // glClear obeys both the scissor test and the depth mask, so the test goes off and the mask on
    // before clearing.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(f.clearColor.r, f.clearColor.g, f.clearColor.b,
                 f.transparentBackground ? f.clearColor.a : 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // The camera mirrors the world's handedness (x right, z ahead), so outward faces wind clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);

    int calls = g.DrawModels(f, false);
    // From here on both sides of a surface show, so the winding of the sea, the blobs and the
    // interface quads does not matter.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up properly on a transparent background: 0.5
    // over 0 gives 0.5, and another 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. Using the colour factors for
    // alpha would store 0.25 for the first layer.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The sea leaves the depth buffer to the models, so that shadows and foam lie on its swell.
    glDepthMask(GL_FALSE);
    calls += g.DrawWater(f);
    calls += g.DrawBlobs(f);
    // Transparent models are tested against the opaque depth but write none, so among themselves
    // the order of the batches decides what lies on top.
    calls += g.DrawModels(f, true);
    calls += g.DrawFlashes(f);
    // The interface covers the scene whatever the depth buffer holds.
    glDisable(GL_DEPTH_TEST);
    calls += g.DrawUi(f);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.msaaFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.resolveFbo);
    // This blit averages the samples. ES 3.0 demands equal rectangles for it, so any scaling waits
    // for PresentToWindow.
    glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _drawCalls = calls;
    if (g.frame % 300 == 0) {
        g.Evict();
    }
}

// Copies the last resolved picture to the default framebuffer, or does nothing before the first
// Draw. The window's context must be current, and swapping its buffers is left to the caller.
void GlBackend::PresentToWindow(int windowWidth, int windowHeight) {
    Impl& g = *_impl;
    if (g.resolveFbo == 0) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool same = windowWidth == g.width && windowHeight == g.height;
    // The whole picture is stretched to the whole window, so differing proportions distort it.
    // Equal sizes copy pixel for pixel; others are smoothed.
    glBlitFramebuffer(0, 0, g.width, g.height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the resolved picture back, flips it and settles its alpha. Returns false, with the
// arguments untouched, when nothing has been drawn yet.
bool GlBackend::ReadPixels(int& width, int& height, std::vector<std::uint8_t>& rgba) {
    if (_offscreen) {
        _offscreen->MakeCurrent();
    }
    Impl& g = *_impl;
    if (g.resolveFbo == 0) {
        return false;
    }
    width = g.width;
    height = g.height;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.resolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Reading into client memory waits until the GPU has finished the picture, so this is costly
    // to call every frame.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // GL counts rows from the bottom; pictures go top down.
    rgba.resize(raw.size());
    // For a height of 3, output rows 0, 1, 2 come from raw rows 2, 1, 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                    &raw[static_cast<std::size_t>(height - 1 - y) * row], row);
    }
    // Screenshots are opaque; a picture drawn on a transparent background (an icon) keeps its alpha.
    if (!_transparentPicture) {
        // Alpha is the fourth byte of each pixel: 3, 7, 11 and so on.
        for (std::size_t i = 3; i < rgba.size(); i += 4) {
            rgba[i] = 255;
        }
    }
    // GL holds an error flag until it is asked for, so the answer also covers errors left by
    // earlier calls in this context.
    return glGetError() == GL_NO_ERROR;
}

}  // namespace engine
