/*
 * Turns a scene and the collected interface quads into one OpenGL frame. A frame runs the overlay
 * drawers, may stop early if a signature says nothing changed, then draws cameras with their own
 * target texture, the screen cameras, and the interface on top. For each camera a Pass holds the
 * view values, the shadow map is drawn first, and meshes are gathered into sorted draw lists
 * before GL sees them. Gpu owns the GL objects and remembers the state last set, so code that
 * changes GL directly must also correct or reset that memory.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshBatches.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OcclusionCuller.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/RenderWorld.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/GlProgram.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <unordered_map>

namespace zelvar {

namespace {

// A function-local static, built on first use, so a Renderer constructed during static
// initialisation still finds the list ready.
std::vector<Renderer*>& liveRenderers() {
    static std::vector<Renderer*> v;
    return v;
}

// Points with dot(n, p) + d >= 0 lie inside. The normal is not of unit length, so d and the dot
// product are scaled distances, good for comparing signs and scaled radii but not metres.
struct Plane {
    Vec3 n;
    float d;
};

// Side and near planes of a clip matrix (the far plane is useless at planetary far distances).
void frustumPlanes(const Mat4& m, Plane out[5]) {
    // A clip-space point is inside when -w <= x <= w and likewise for y, and -w <= z for the near
    // plane. Each condition is a sum or difference of matrix rows, so r3 + r0 is the plane of x >=
    // -w. The matrix must therefore use the usual -w to w depth, not the reversed one.
    Vec4 r0 = m.getRow(0), r1 = m.getRow(1), r2 = m.getRow(2), r3 = m.getRow(3);
    Vec4 p[5] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2};
    for (int i = 0; i < 5; ++i) out[i] = {{p[i].x, p[i].y, p[i].z}, p[i].w};
}

// Conservative test: false only when the box lies wholly behind one plane, so a box near a corner
// of the view may pass though it is outside. The centre must be in the space of the planes, which
// here means relative to the camera.
bool boxVisible(const Plane planes[5], Vec3 c, Vec3 e) {
    for (int i = 0; i < 5; ++i) {
        const Plane& p = planes[i];
        // The reach of the box along the normal. With n = (1,0,0), d = 5 and extents of 1, a
        // centre at x = -7 gives -2 < -1 and is rejected, while x = -5.5 gives -0.5 and stays.
        // Both sides carry the length of n, so no normalising is needed.
        float r = std::fabs(p.n.x) * e.x + std::fabs(p.n.y) * e.y + std::fabs(p.n.z) * e.z;
        if (Vec3::dot(p.n, c) + p.d < -r) return false;
    }
    return true;
}

// The box swept along `fall` (the way and reach of its shadow) meets the view.
bool shadowVisible(const Plane planes[5], const Bounds& wb, Vec3 cameraPos, Vec3 fall) {
    // Shifting the centre by half the fall and growing the extents by the same amount covers the
    // box at both ends of its way. A fall of (0,-10,0) moves the centre down 5 and adds 5 to the y
    // extent: the top stays put and the bottom drops by 10.
    const Vec3 half = fall * 0.5f;
    return boxVisible(planes, wb.center + half - cameraPos,
                      wb.extents + Vec3{std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)});
}

// A local box carried into world space (an axis-aligned box around the turned box).
Bounds carryBounds(const Bounds& b, const Mat4& w) {
    // Each world extent sums the absolute matrix terms of its row, the furthest a corner can reach
    // on that axis. A unit-extent box turned 45 degrees about y gets 0.707 + 0.707 = 1.414 in x
    // and z, so the result may be larger than the mesh but never smaller.
    Vec3 e;
    for (int r = 0; r < 3; ++r)
        e[r] = std::fabs(w.at(r, 0)) * b.extents.x + std::fabs(w.at(r, 1)) * b.extents.y + std::fabs(w.at(r, 2)) * b.extents.z;
    return {w.multiplyPoint3x4(b.center), e};
}

// OpenGL ES has just the float form of this call, desktop GL the double form, so the choice is
// made at build time for the web and at run time elsewhere.
void setDepthRange(double nearValue, double farValue) {
#ifdef __EMSCRIPTEN__
    glDepthRangef(float(nearValue), float(farValue));
#else
    if (GlContext::gles()) glDepthRangef(float(nearValue), float(farValue));
    else glDepthRange(nearValue, farValue);
#endif
}

// Same split between the ES and desktop entry points as in setDepthRange. The value stays in GL
// until changed, so whoever sets something other than 1 has to put 1 back.
void setClearDepth(double d) {
#ifdef __EMSCRIPTEN__
    glClearDepthf(float(d));
#else
    if (GlContext::gles()) glClearDepthf(float(d));
    else glClearDepth(d);
#endif
}

// Materials whose shader names a colour that hides them when clear (a highlight at rest).
bool drawsNothing(const Material& m) {
    // An id below zero means the shader names no such colour, and then the material counts as
    // drawing something.
    const int id = m.shader() ? m.shader()->hiddenWhenClear() : -1;
    return id >= 0 && m.getColor(id).a <= 0.0f;
}

// Drawn with it, a mesh hides what lies behind it wherever it covers the screen.
bool occludes(const Material& m, ShaderVariant variant) {
    // The test for the shader's program matters: without one the mesh is not drawn, and treating
    // it as an occluder would make things vanish behind nothing. Alpha-tested, blended and
    // discarding materials are refused because they leave holes the culler cannot see.
    Shader* s = m.shader().get();
    return s && !drawsNothing(m) && m.renderQueue() < RenderQueue::kAlphaTest && s->blend() == BlendMode::Off && s->zWrite() &&
           s->zTest() != DepthTest::Always && s->cull() != CullMode::Front && !s->discards() && s->program(variant);
}

// Drawn with it, a mesh may be left out when something nearer hides it.
bool hideable(const Material& m) {
    // A material with the depth test at Always shows through whatever is in front of it, so being
    // covered is no reason to leave it out. Queues from kFirstSorted on are not tested either.
    return m.shader() && m.renderQueue() < RenderQueue::kFirstSorted && m.shader()->zTest() != DepthTest::Always;
}

// White throughout with the shape in alpha alone, so filtering between texels does not darken the
// rim.
std::shared_ptr<Texture> makeSoftDisc(int size) {
    Image img(size, size, Rgba(1, 1, 1, 0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Texel centres mapped to -1..1, so the disc is symmetric about the middle of an
            // even-sized image: for size 64, x = 31 gives -1/64 and x = 32 gives +1/64.
            float dx = (float(x) + 0.5f) / float(size) * 2.0f - 1.0f, dy = (float(y) + 0.5f) / float(size) * 2.0f - 1.0f;
            float r = std::sqrt(dx * dx + dy * dy);
            // The corners lie beyond radius 1 and clamp to zero. Squaring softens the falloff:
            // halfway out, 1 - r is 0.5 and the alpha 0.25.
            float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            img.pixel(x, y)[3] = Image::toByte(a * a);
        }
    auto t = std::make_shared<Texture>(std::move(img), true);
    t->name = "soft disc";
    t->setWrapMode(WrapMode::Clamp);
    return t;
}

// Nine floats without padding, 36 bytes. Gpu::init gives GL the offsets 12 and 28 as plain
// numbers, so a change of order or size here has to be made there too.
struct StreamVertex {
    float pos[3];
    float color[4];
    float uv[2];
};

// The GL copy of one Mesh. The weak_ptr lets the copy notice that the mesh has died without
// keeping it alive, version tells whether the contents are current, and epoch which GL context the
// names belong to.
struct GpuMesh {
    std::weak_ptr<Mesh> mesh;
    uint64_t version = 0;
    uint64_t epoch = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    /// The coarse and the far forms follow the full triangles in the same index buffer, in that
    /// order (count 0: none).
    GLsizei lodCount = 0, farCount = 0;
    // Time::frameCount at the last request, read by collectGarbage to let go of meshes that are
    // alive but no longer drawn.
    int64_t lastUsed = 0;

    /// First index and count of a level of detail (0 full, 1 coarse, 2 far), falling back to the
    /// next finer form the mesh has.
    std::pair<uintptr_t, GLsizei> range(int detail) const {
        // The result counts indices, not bytes. With 300 full, 150 coarse and 60 far indices,
        // level 2 gives {450, 60} and level 1 {300, 150}. If farCount were 0, level 2 would fall
        // through to the coarse range, and without that to the full one.
        if (detail >= 2 && farCount > 0) return {uintptr_t(indexCount) + uintptr_t(lodCount), farCount};
        if (detail >= 1 && lodCount > 0) return {uintptr_t(indexCount), lodCount};
        return {0, indexCount};
    }
};

// One mesh drawn with one material. The pointers are borrowed for the length of one drawCamera:
// materials are held by their renderers or batches, and mesh points into Gpu::meshes, whose
// elements stay in place while others are inserted.
struct DrawItem {
    Material* material;
    Shader* shader;
    GlProgram* program;
    GpuMesh* mesh;
    Mat4 model;
    int queue;
    float distance;
    int detail;
    /// Index ranges to draw, in Gpu::runCounts and runOffsets (none: the whole mesh).
    uint32_t firstRun = 0, runCount = 0;
};

// Below these heights on screen [px] a mesh shows its coarse form (half the segments around a
// round part: the outline of its widest round strays about a pixel at most) and its far form (a
// quarter).
constexpr float kLodPixels = 80.0f;
constexpr float kFarPixels = 28.0f;

// The level of detail of something of `size` [m] at the nearest point of `wb` from the camera:
// 0 full, 1 coarse, 2 far. `pixelsPerMetre` is the scale at 1 m (0: always full).
int detailFor(const Bounds& wb, Vec3 cameraPos, float size, float pixelsPerMetre) {
    // Zero marks views that want full detail, as set by drawCamera.
    if (pixelsPerMetre <= 0.0f) return 0;
    const Vec3 lo = wb.min(), hi = wb.max();
    const Vec3 nearest{std::clamp(cameraPos.x, lo.x, hi.x), std::clamp(cameraPos.y, lo.y, hi.y), std::clamp(cameraPos.z, lo.z, hi.z)};
    // Distance to the nearest point of the box rather than to its centre, so a long object keeps
    // its detail when one end is close. Inside the box the distance is 0, no threshold exceeds the
    // size, and the result is 0.
    const float d = (nearest - cameraPos).magnitude();
    // Multiplying the thresholds by d avoids dividing by a zero distance. With size 1 and 1000
    // pixels per metre this is 2000: at 20 m the limits are 1600 and 560, so full; at 30 m 2400
    // and 840, so coarse; at 80 m the far limit is 2240, so far.
    const float pixels = size * 2.0f * pixelsPerMetre;
    return pixels < kFarPixels * d ? 2 : pixels < kLodPixels * d ? 1 : 0;
}

// One line or one emitter within the shared stream buffers, counted in indices.
struct StreamRange {
    Material* material;
    GlProgram* program;
    uint32_t firstIndex, indexCount;
};

// Everything a frame's picture depends on, mixed into one number: equal numbers on two frames
// mean the same picture. Target cameras, particles and time-animated shaders always differ.
class Signature {
public:
    // Order matters: the same values mixed in another order give another number, so swapping two
    // renderers or two materials counts as a change.
    void mix(uint64_t v) { h_ = (h_ ^ v) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull; }
    void mix(float f) {
        // Compares by bit pattern, through memcpy because reading a float through an integer
        // pointer is not allowed. Zero and minus zero therefore count as different, which costs at
        // most a redraw.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        mix(uint64_t(u));
    }
    void mix(const void* p) { mix(uint64_t(reinterpret_cast<uintptr_t>(p))); }
    void mix(const Vec3& v) { mix(v.x), mix(v.y), mix(v.z); }
    void mix(const Rgba& c) { mix(c.r), mix(c.g), mix(c.b), mix(c.a); }
    void mix(const Mat4& m) {
        for (float f : m.m) mix(f);
    }
    // Takes eight bytes at a time and the rest one by one: 20 bytes become two words and four
    // single mixes. Padding bytes would be mixed in as well, so the data should have none with
    // changing contents.
    void bytes(const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, b + i, 8);
            mix(w);
        }
        for (; i < n; ++i) mix(uint64_t(b[i]));
    }
    void material(const Material* m) {
        // The pointer is mixed even when null, so that gaining or losing a material changes the
        // result.
        mix(m);
        if (!m) return;
        // The version stands for the values inside the material, which spares mixing each of them.
        // A shader that reads the time adds the time itself, so its frames differ as long as time
        // moves on.
        mix(m->version());
        if (m->shader())
            if (GlProgram* p = m->shader()->program(); p && p->uTime >= 0) mix(float(Time::time));
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

// The interface as drawn: corners to 1/32 px, so that marks following a camera that settles
// by millionths of a pixel do not count as changes.
uint64_t overlaySignature(const UiBatch& overlay, int w, int h) {
    Signature s;
    s.mix(uint64_t(w)), s.mix(uint64_t(h));
    for (const UiBatch::Vertex& v : overlay.vertices()) {
        // x fills the upper half and y the lower. The cast of y to 32 bits keeps a negative value
        // from spreading its sign over x: for (2, -1) the halves are 64 and 0xffffffe0. An x of
        // 10.01 rounds to 320 just as 10 does.
        s.mix(uint64_t(int64_t(std::lround(v.x * 32.0f))) << 32 ^ uint64_t(uint32_t(std::lround(v.y * 32.0f))));
        // Takes the rest of the vertex from u to its end in one go, which relies on x and y being
        // the members before u.
        s.bytes(&v.u, sizeof v - offsetof(UiBatch::Vertex, u));
    }
    // Indices and commands count too: the same corners joined, blended or textured differently are
    // another picture. Texture versions catch a texture redrawn in place under the same pointer.
    s.bytes(overlay.indices().data(), overlay.indices().size() * sizeof(uint32_t));
    for (const auto& c : overlay.commands()) {
        for (const auto& t : c.textures) s.mix(t.get()), s.mix(t ? t->version() : 0);
        s.mix(uint64_t(c.blend)), s.mix(uint64_t(c.indexCount));
    }
    return s.value();
}

// Camera poses are left to `poses`, compared with a tolerance: a camera that re-derives its
// rotation every frame may flip its last bit back and forth for ever.
uint64_t frameSignature(Scene& scene, const UiBatch& overlay, std::vector<Mat4>& poses) {
    // The result goes to render, which skips the frame on a match. A new property that affects the
    // picture must be mixed in here, or a change to it alone would leave the old picture standing.
    Signature s;
    poses.clear();
    s.mix(uint64_t(QualitySettings::current().level));
    s.mix(RenderSettings::ambientLight);
    s.material(RenderSettings::skybox.get());
    s.mix(RenderSettings::sun.get());
    // Also carries the screen size, so a resized window is drawn again.
    s.mix(overlaySignature(overlay, Screen::width, Screen::height));
    if (RenderWorld* w = scene.findExtension<RenderWorld>()) {
        for (Camera* c : w->cameras()) {
            if (c->targetTexture) s.mix(uint64_t(Time::frameCount)); // its picture may show anywhere
            s.mix(c);
            // The poses are gathered in the order of the cameras, and since each camera's pointer
            // is mixed in, a match of the signature also means that poses at equal positions
            // belong to the same cameras.
            poses.push_back(c->object()->localToWorld());
            s.mix(c->fieldOfView), s.mix(c->orthographicSize), s.mix(uint64_t(c->orthographic) | uint64_t(c->lensFlare) << 1);
            s.mix(c->rect.x), s.mix(c->rect.y), s.mix(c->rect.width), s.mix(c->rect.height);
            s.mix(c->nearClipPlane), s.mix(c->farClipPlane), s.mix(c->depth), s.mix(uint64_t(c->clearFlags));
            s.mix(c->backgroundColor), s.mix(uint64_t(c->cullingMask)), s.material(c->skybox.get());
        }
        for (Light* l : w->lights()) s.mix(l), s.mix(l->object()->rotation().x), s.mix(l->object()->rotation().y),
            s.mix(l->object()->rotation().z), s.mix(l->object()->rotation().w), s.mix(l->color), s.mix(l->intensity),
            s.mix(uint64_t(l->shadows)), s.mix(l->shadowStrength);
        for (MeshRenderer* r : w->meshRenderers()) {
            // Renderers are compared by their exact matrix; the tolerance for poses is for cameras
            // alone.
            s.mix(r), s.mix(r->object()->localToWorld()), s.mix(uint64_t(r->object()->layer()));
            s.mix(uint64_t(r->castShadows) | uint64_t(r->receiveShadows) << 1);
            auto* f = r->getComponent<MeshFilter>();
            const Mesh* mesh = f ? f->mesh.get() : nullptr;
            s.mix(mesh), s.mix(mesh ? mesh->version() : 0);
            for (const auto& m : r->materials) s.material(m.get());
        }
        for (LineRenderer* l : w->lineRenderers()) {
            // The points are mixed in world space, so moving the object that carries the line
            // counts even if its own points stay the same.
            s.mix(l), s.material(l->material.get()), s.mix(l->startWidth), s.mix(l->endWidth), s.mix(l->startColor),
                s.mix(l->endColor), s.mix(uint64_t(l->loop));
            for (int i = 0; i < l->positionCount(); ++i) s.mix(l->worldPosition(i));
        }
        // Living particles are not compared one by one: the frame number makes the frame differ.
        // An emitter with no particles adds nothing and does not prevent skipping.
        for (ParticleEmitter* e : w->particleEmitters())
            if (!e->particles().empty()) s.mix(uint64_t(Time::frameCount));
    }
    return s.value();
}

} // namespace

// The values shared by the draws of one camera. drawCamera fills it, drawShadows adds the shadow
// fields, and Gpu::setPassUniforms hands it to each program once. Positions in it that reach the
// GPU are relative to cameraPos, apart from cameraPos itself.
struct Renderer::Pass {
    /// viewProj is the usual projection (culling, the sky's rays); gpuViewProj what vertices use.
    Mat4 viewProj, invViewProj, gpuViewProj;
    Vec3 cameraPos, forward, right, up;
    bool orthographic = false;
    bool logDepth = false;
    /// Depth reversed into a float buffer (near 1, far 0): exact over any range, no fragment depth.
    bool reversedZ = false;
    float farClip = 1000.0f;
    // Points towards the sun, opposite to the way its light travels. Without a sun it stays
    // straight up and the black lightColor removes its effect.
    Vec3 lightDir{0, 1, 0};
    Vec3 lightColor{0, 0, 0};
    bool shadows = false;
    Mat4 shadowMatrix;
    float shadowStrength = 0.0f, shadowTexel = 0.0f;
    bool softShadows = false;
    int outWidth = 0, outHeight = 0;
    /// Screen height of 1 m at 1 m from the camera [px]; 0 (full detail everywhere) for
    /// orthographic views and cameras with a target texture of their own.
    float pixelsPerMetre = 0.0f;
    // Different for each camera drawn and never 0, so 0 in a program's passStamp means that its
    // pass uniforms must be sent again.
    uint64_t stamp = 0;

    // The argument is 0 for no shadow map, 1 for hard and 2 for soft shadows. The occluder search
    // and the mesh gathering must ask for the same variant, or they would judge different
    // programs.
    ShaderVariant variant(int shadows = 0) const {
        ShaderVariant v;
        v.shadows = shadows;
        // Logarithmic depth needs the fragment shader to write depth; a reversed float buffer
        // reaches its precision without that.
        v.fragDepth = logDepth && !reversedZ;
        return v;
    }
};

// The GL side of the renderer: long-lived objects, a shadow copy of the GL state, and working
// lists reused from frame to frame. Names made by GL are meaningful only in the context recorded
// in epoch.
struct Renderer::Gpu {
    uint64_t epoch = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    GLuint emptyVao = 0;
    GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    std::unique_ptr<RenderTarget> screen;
    GLuint shadowFbo = 0, shadowTex = 0, dummyShadowTex = 0;
    int shadowSize = 0;
    std::shared_ptr<Shader> uiShader, uiLayerShader, shadowShader, edgeAaShader;
    std::unique_ptr<RenderTarget> uiLayer;
    uint64_t uiLayerSignature = 0;
    UiBatch uiLayerQuads; // the layer's tiles that hold interface pixels
    std::vector<GLuint> uiSamplersSet;
    std::shared_ptr<Material> lineMaterial, particleMaterial;
    std::shared_ptr<Texture> softDisc, black;
    uint64_t passCounter = 0;

    // State last set, so repeated draws skip the calls.
    GLuint program = ~0u;
    int blend = -1, zWrite = -1, zTest = -1, cull = -1;
    bool reversed = false; // depth compares flipped for a reversed depth buffer
    const Material* boundMaterial = nullptr;

    // Working lists that are cleared rather than freed, which keeps their memory for the next
    // camera. None of them carries meaning from one camera to the next.
    std::vector<DrawItem> opaque, transparent;
    // Counts are in indices and runOffsets in bytes, the form glMultiDrawElements takes. The two
    // lists grow together, and a DrawItem points into them by position because growth may move the
    // storage.
    std::vector<GLsizei> runCounts;
    std::vector<const void*> runOffsets;
    std::vector<StreamVertex> streamVerts;
    std::vector<uint32_t> streamIdx;
    std::vector<StreamRange> ranges;
    std::vector<std::pair<float, uint32_t>> order;
    UiBatch flare;
    OcclusionCuller culler;

    // Called before drawing starts, since other GL code may have run since the last time. It does
    // not touch reversed, which mirrors the clip control and is changed by setReversedDepth alone.
    void resetState() {
        program = ~0u;
        blend = zWrite = zTest = cull = -1;
        boundMaterial = nullptr;
    }

    void setReversedDepth(bool on) {
        if (reversed == on) return;
        reversed = on;
        // The same DepthTest means the opposite GL comparison after the switch. Forgetting the
        // last test makes the next setState send it again even when the requested test has not
        // changed.
        zTest = -1;
        GlContext::setZeroToOneDepth(on);
    }

    bool ready() const { return GlContext::alive(epoch); }

    // Runs the first time and again when the GL context has been replaced. The old names are
    // dropped without deleting them: they belonged to the former context, and in the new one the
    // same numbers could be other objects.
    void init() {
        epoch = GlContext::epoch();
        uiSamplersSet.clear();
        meshes.clear();
        screen.reset();
        shadowFbo = shadowTex = 0;
        shadowSize = 0;
        GLuint v[3];
        glGenVertexArrays(3, v);
        emptyVao = v[0];
        streamVao = v[1];
        uiVao = v[2];
        GLuint b[4];
        glGenBuffers(4, b);
        streamVbo = b[0];
        streamIbo = b[1];
        uiVbo = b[2];
        uiIbo = b[3];

        // A vertex array remembers the attribute layout and the index buffer, so later uploads
        // need not describe the vertices again. It does not remember GL_ARRAY_BUFFER, which is why
        // the uploads bind that themselves.
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
        glEnableVertexAttribArray(kSlotPosition);
        glVertexAttribPointer(kSlotPosition, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(kSlotColor);
        glVertexAttribPointer(kSlotColor, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), reinterpret_cast<void*>(12));
        glEnableVertexAttribArray(kSlotUv);
        glVertexAttribPointer(kSlotUv, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), reinterpret_cast<void*>(28));

        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
        // The interface's vertex layout, taken from the struct with offsetof so that it follows
        // changes there. The colour is four bytes that GL scales to 0..1, hence GL_TRUE in that
        // one call.
        const GLsizei s = sizeof(UiBatch::Vertex);
        glEnableVertexAttribArray(kSlotPosition);
        glVertexAttribPointer(kSlotPosition, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(UiBatch::Vertex, x)));
        glEnableVertexAttribArray(kSlotUv);
        glVertexAttribPointer(kSlotUv, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(UiBatch::Vertex, u)));
        glEnableVertexAttribArray(kSlotColor);
        glVertexAttribPointer(kSlotColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, reinterpret_cast<void*>(offsetof(UiBatch::Vertex, r)));
        glEnableVertexAttribArray(kSlotLocal);
        glVertexAttribPointer(kSlotLocal, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(UiBatch::Vertex, localX)));
        glEnableVertexAttribArray(kSlotClip);
        glVertexAttribPointer(kSlotClip, 4, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(UiBatch::Vertex, clip)));
        glEnableVertexAttribArray(kSlotFill);
        glVertexAttribPointer(kSlotFill, 4, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(UiBatch::Vertex, fill)));
        glEnableVertexAttribArray(kSlotTexture);
        glVertexAttribPointer(kSlotTexture, 1, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(UiBatch::Vertex, slot)));
        glBindVertexArray(0);

        // Attributes a mesh or stream lacks read these constants.
        glVertexAttrib4f(kSlotNormal, 0, 1, 0, 0);
        // White, so a mesh without vertex colours multiplied by this keeps its material's colour.
        glVertexAttrib4f(kSlotColor, 1, 1, 1, 1);
        glVertexAttrib4f(kSlotUv, 0, 0, 0, 0);

        // A lit surface with no shadow map samples this: never shadowed.
        GLuint t = 0;
        glGenTextures(1, &t);
        dummyShadowTex = t;
        glBindTexture(GL_TEXTURE_2D, t);
        // The greatest unsigned value reads as depth 1, the far end, and a reference of at most 1
        // passes the less-or-equal comparison.
        const GLuint one = 0xffffffffu;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &one);
        setShadowSampler();

        uiShader = Shader::find("ui");
        uiLayerShader = Shader::find("ui-layer");
        uiLayer.reset();
        shadowShader = Shader::find("shadow");
        edgeAaShader = Shader::find("edge-aa");
        // These live on the CPU side and outlast a change of context, so they are made only once,
        // while the shaders above are looked up each time.
        if (!lineMaterial) {
            lineMaterial = std::make_shared<Material>("line");
            particleMaterial = std::make_shared<Material>("particles");
            softDisc = makeSoftDisc(64);
            black = std::make_shared<Texture>(1, 1, Rgba::black());
        }
        resetState();
        glFrontFace(GL_CW); // left-handed world, clockwise front faces
        glDepthFunc(GL_LEQUAL);
        GlContext::checkErrors("renderer set-up");
    }

    // Works on the texture currently bound to GL_TEXTURE_2D. In comparison mode a lookup returns
    // whether the reference depth is at or before the stored one, and linear filtering blends the
    // results of neighbouring texels into a softer edge.
    static void setShadowSampler() {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }

    void release() {
        // With the context gone its objects are gone as well, and deleting by number could hit
        // objects of a newer context.
        if (!ready()) return;
        for (auto& [k, m] : meshes) drop(m);
        meshes.clear();
        GLuint v[3] = {emptyVao, streamVao, uiVao};
        glDeleteVertexArrays(3, v);
        // Names that are still 0, such as a shadow texture never made, are ignored by the glDelete
        // calls, so most of them need no test.
        GLuint b[4] = {streamVbo, streamIbo, uiVbo, uiIbo};
        glDeleteBuffers(4, b);
        GLuint t[2] = {shadowTex, dummyShadowTex};
        glDeleteTextures(2, t);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        screen.reset();
        uiLayer.reset();
        epoch = 0;
    }

    static void drop(GpuMesh& m) {
        // The mesh carries its own epoch, so an entry from an earlier context is forgotten without
        // a GL call.
        if (!GlContext::alive(m.epoch)) return;
        glDeleteVertexArrays(1, &m.vao);
        GLuint b[2] = {m.vbo, m.ibo};
        glDeleteBuffers(2, b);
        m.vao = m.vbo = m.ibo = 0;
    }

    // Looks the mesh up by address and uploads it when it is new, its version has changed or its
    // context was lost. The result stays valid until collectGarbage erases the entry. An upload
    // ends with no vertex array bound, so callers bind theirs after this call.
    GpuMesh* meshBuffers(const std::shared_ptr<Mesh>& mesh) {
        GpuMesh& g = meshes[mesh.get()];
        g.lastUsed = Time::frameCount;
        // Versions are unique across meshes, so a new mesh at a freed address still uploads.
        if (g.vao && g.version == mesh->version() && GlContext::alive(g.epoch)) return &g;
        // A changed mesh keeps its names and just gets new contents; new names are made for the
        // first upload or a new context.
        if (!g.vao || !GlContext::alive(g.epoch)) {
            glGenVertexArrays(1, &g.vao);
            GLuint b[2];
            glGenBuffers(2, b);
            g.vbo = b[0];
            g.ibo = b[1];
            g.epoch = GlContext::epoch();
        }
        g.mesh = mesh;
        g.version = mesh->version();
        const size_t n = mesh->vertices().size();
        // An optional array counts only if it has one entry per vertex. A partly filled one is
        // treated as absent, which keeps GL from reading past its end.
        const bool hasN = mesh->normals().size() == n, hasC = mesh->colors().size() == n, hasUv = mesh->uvs().size() == n;
        const size_t posBytes = n * sizeof(Vec3), nBytes = hasN ? n * sizeof(Vec3) : 0,
                     cBytes = hasC ? n * sizeof(Rgba) : 0, uvBytes = hasUv ? n * sizeof(Vec2) : 0;
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        // Reserves the whole buffer without data; put then fills it block by block. Four vertices
        // with normals and uvs but no colours take 48 + 48 + 32 = 128 bytes, with the normals at
        // 48 and the uvs at 96.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(posBytes + nBytes + cBytes + uvBytes), nullptr, GL_STATIC_DRAW);
        size_t off = 0;
        // Appends one attribute block and points the slot at it; off is both the place to write
        // and the offset for GL. The order of the calls below therefore fixes the layout.
        auto put = [&](GLuint slot, int comps, const void* data, size_t bytes) {
            // A mesh may lose an attribute when it is uploaded again, so the slot is switched off
            // explicitly and the constant from init is read instead.
            if (!bytes) {
                glDisableVertexAttribArray(slot);
                return;
            }
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(off), GLsizeiptr(bytes), data);
            glEnableVertexAttribArray(slot);
            glVertexAttribPointer(slot, comps, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(off));
            off += bytes;
        };
        put(kSlotPosition, 3, mesh->vertices().data(), posBytes);
        put(kSlotNormal, 3, mesh->normals().data(), nBytes);
        put(kSlotColor, 4, mesh->colors().data(), cBytes);
        put(kSlotUv, 2, mesh->uvs().data(), uvBytes);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        // One index buffer holds the three forms one after another: full, coarse, far.
        // GpuMesh::range and batchRuns compute their starting points from the same order.
        const size_t full = mesh->triangles().size(), lod = mesh->lodTriangles().size(), far = mesh->farTriangles().size();
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr((full + lod + far) * sizeof(uint32_t)), nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(full * sizeof(uint32_t)), mesh->triangles().data());
        if (lod)
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(full * sizeof(uint32_t)), GLsizeiptr(lod * sizeof(uint32_t)),
                            mesh->lodTriangles().data());
        if (far)
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr((full + lod) * sizeof(uint32_t)), GLsizeiptr(far * sizeof(uint32_t)),
                            mesh->farTriangles().data());
        // While a vertex array is bound, binding an index buffer changes that array. Unbinding
        // keeps a later upload from replacing this mesh's indices.
        glBindVertexArray(0);
        g.indexCount = GLsizei(full);
        g.lodCount = GLsizei(lod);
        g.farCount = GLsizei(far);
        return &g;
    }

    // Buffers of meshes nobody holds any more.
    void collectGarbage() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            // Either the mesh is dead or nothing has asked for it in over 600 frames. In the
            // second case its next use simply makes a new entry and uploads again. This may run
            // only when no DrawItem is waiting, since those point at the entries.
            if (it->second.mesh.expired() || Time::frameCount - it->second.lastUsed > 600) {
                drop(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Changes of program have to go through here. A direct glUseProgram would leave the remembered
    // id wrong and send later uniforms to another program.
    void useProgram(GlProgram* p) {
        if (program != p->id) {
            glUseProgram(p->id);
            program = p->id;
        }
    }

    // Sends only what differs from the state last set. Code that changes blending, depth or
    // culling by other means has to call resetState, or a needed change could be skipped here.
    void setState(BlendMode b, bool write, DepthTest test, CullMode c) {
        if (blend != int(b)) {
            blend = int(b);
            switch (b) {
            case BlendMode::Off: glDisable(GL_BLEND); break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                // Alpha gets factors of its own so that the target collects coverage: 0.5 drawn
                // over 0.5 leaves 0.5 + 0.5 * 0.5 = 0.75. The cached interface layer depends on
                // this.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                // Adds light but leaves the target's alpha as it was, so a glow does not count as
                // coverage.
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            }
        }
        if (zWrite != int(write)) {
            zWrite = int(write);
            // The mask also governs glClear, so a depth clear needs a setState with writing on
            // before it.
            glDepthMask(write ? GL_TRUE : GL_FALSE);
        }
        if (zTest != int(test)) {
            zTest = int(test);
            // Disabling the depth test in GL stops depth writes as well, so with Always nothing
            // reaches the depth buffer even if write is true.
            if (test == DepthTest::Always) {
                glDisable(GL_DEPTH_TEST);
            } else {
                glEnable(GL_DEPTH_TEST);
                // With reversed depth nearer means greater, so Less and LessEqual turn into their
                // mirror images. Callers go on thinking in near and far.
                if (reversed) glDepthFunc(test == DepthTest::Less ? GL_GREATER : GL_GEQUAL);
                else glDepthFunc(test == DepthTest::Less ? GL_LESS : GL_LEQUAL);
            }
        }
        if (cull != int(c)) {
            cull = int(c);
            if (c == CullMode::Off) {
                glDisable(GL_CULL_FACE);
            } else {
                glEnable(GL_CULL_FACE);
                glCullFace(c == CullMode::Back ? GL_BACK : GL_FRONT);
            }
        }
    }

    void applyShaderState(const Shader& s) { setState(s.blend(), s.zWrite(), s.zTest(), s.cull()); }

    // What a sampler reads when the material sets no texture: 1 is black, 2 the soft disc,
    // anything else white.
    Texture* defaultTexture(int which) {
        if (which == 1) return black.get();
        if (which == 2) return softDisc.get();
        return Texture::white().get();
    }

    // Sends the pass values to a program the first time it is used in a pass. The program must
    // already be current, because glUniform acts on the current one. A location below zero means
    // the program has no such uniform.
    void setPassUniforms(GlProgram* p, const Pass& pass) {
        if (p->passStamp == pass.stamp) return;
        p->passStamp = pass.stamp;
        p->lastMaterial = nullptr; // textures may have moved between passes
        if (p->uViewProj >= 0) glUniformMatrix4fv(p->uViewProj, 1, GL_FALSE, pass.gpuViewProj.data());
        if (p->uInvViewProj >= 0) glUniformMatrix4fv(p->uInvViewProj, 1, GL_FALSE, pass.invViewProj.data());
        if (p->uCameraPos >= 0) glUniform3f(p->uCameraPos, pass.cameraPos.x, pass.cameraPos.y, pass.cameraPos.z);
        if (p->uTime >= 0) {
            // Wraps the time at an hour so that a float keeps fine steps in a long session: 3725 s
            // arrives as 125.
            float t = float(std::fmod(Time::time, 3600.0));
            glUniform4f(p->uTime, t, std::sin(t), std::cos(t), Time::deltaTime);
        }
        if (p->uLogDepth >= 0)
            glUniform4f(p->uLogDepth, pass.reversedZ ? 2.0f : pass.logDepth ? 1.0f : 0.0f, 1.0f / std::log2(pass.farClip + 1.0f),
                        std::log(pass.farClip + 1.0f), 0.0f);
        if (p->uLightDir >= 0) glUniform3f(p->uLightDir, pass.lightDir.x, pass.lightDir.y, pass.lightDir.z);
        if (p->uLightColor >= 0) glUniform3f(p->uLightColor, pass.lightColor.x, pass.lightColor.y, pass.lightColor.z);
        if (p->uAmbient >= 0) {
            Rgba a = RenderSettings::ambientLight;
            glUniform3f(p->uAmbient, a.r, a.g, a.b);
        }
        if (p->uShadowMatrix >= 0) glUniformMatrix4fv(p->uShadowMatrix, 1, GL_FALSE, pass.shadowMatrix.data());
        if (p->uShadowParams >= 0)
            glUniform4f(p->uShadowParams, pass.shadows ? 1.0f : 0.0f, pass.shadowStrength, pass.shadowTexel,
                        pass.softShadows ? 1.0f : 0.0f);
        if (p->uScreen >= 0) {
            // At least 1, so the reciprocals sent along stay finite.
            float w = float(std::max(1, pass.outWidth)), h = float(std::max(1, pass.outHeight));
            glUniform4f(p->uScreen, w, h, 1.0f / w, 1.0f / h);
        }
    }

    // Two memories are at work. Plain uniforms are kept by each program, so they are resent when
    // this program last saw another material or version. Textures are bound in the context, shared
    // between programs, and have a check of their own further down.
    void setMaterial(GlProgram* p, const Material& m) {
        const bool same = p->lastMaterial == &m && p->lastMaterialVersion == m.version();
        if (!same) {
            p->lastMaterial = &m;
            p->lastMaterialVersion = m.version();
            // For each parameter of the program, the index of the material's value or a negative
            // number if the material does not set it. The parameter's own fallback is then sent,
            // so a value from the previous material cannot linger.
            const std::vector<int>& slot = m.slots(p->serial, p->paramIds);
            for (size_t i = 0; i < p->params.size(); ++i) {
                const GlProgram::Param& prm = p->params[i];
                if (prm.type == GL_SAMPLER_2D) continue;
                const Vec4& val = slot[i] >= 0 ? m.values()[size_t(slot[i])].v : prm.fallback;
                switch (prm.type) {
                case GL_FLOAT: glUniform1f(prm.location, val.x); break;
                case GL_FLOAT_VEC2: glUniform2f(prm.location, val.x, val.y); break;
                case GL_FLOAT_VEC3: glUniform3f(prm.location, val.x, val.y, val.z); break;
                case GL_FLOAT_VEC4: glUniform4f(prm.location, val.x, val.y, val.z, val.w); break;
                // Whole numbers and switches are held as floats in the material and cut to an int
                // here.
                case GL_INT: case GL_BOOL: glUniform1i(prm.location, int(val.x)); break;
                default: break;
                }
            }
        }
        // Another material drawn in between has taken over the texture units, even if this
        // program's plain uniforms are still right.
        if (boundMaterial != &m || !same) {
            boundMaterial = &m;
            const std::vector<int>& slot = m.slots(p->serial, p->paramIds);
            for (size_t i = 0; i < p->params.size(); ++i) {
                const GlProgram::Param& prm = p->params[i];
                if (prm.type != GL_SAMPLER_2D) continue;
                const Material::Value* v = slot[i] >= 0 ? &m.values()[size_t(slot[i])] : nullptr;
                Texture* t = v && v->texture ? v->texture.get() : defaultTexture(prm.defaultTexture);
                // The unit comes before gpuHandle, for the same reason as in drawUi.
                glActiveTexture(GLenum(GL_TEXTURE0 + prm.unit));
                GLuint h = t->gpuHandle();
                // A texture without a GL handle is shown as white instead of leaving the previous
                // material's texture in the unit.
                if (!h) h = Texture::white()->gpuHandle();
                glBindTexture(GL_TEXTURE_2D, h);
            }
            // Unit 0 is the resting state: uploads and binds elsewhere in this code assume it is
            // active.
            glActiveTexture(GL_TEXTURE0);
        }
    }

    // The model matrix has to be relative to the camera already, to match the view matrix, which
    // has no translation. The normal matrix is worked out only for programs that use it.
    void setObject(GlProgram* p, const Mat4& model) {
        if (p->uModel >= 0) glUniformMatrix4fv(p->uModel, 1, GL_FALSE, model.data());
        if (p->uNormalMatrix >= 0) {
            float n[9];
            model.normalMatrix(n, true);
            glUniformMatrix3fv(p->uNormalMatrix, 1, GL_FALSE, n);
        }
    }

    // Several index ranges of the bound mesh; the number of calls it took.
    int drawRuns(const GLsizei* counts, const void* const* offsets, GLsizei n) {
#ifndef __EMSCRIPTEN__
        // OpenGL ES has no glMultiDrawElements, so there each run costs a call of its own. The
        // return value keeps the draw call statistics true in both cases.
        if (!GlContext::gles()) {
            glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_INT, offsets, n);
            return 1;
        }
#endif
        for (GLsizei i = 0; i < n; ++i) glDrawElements(GL_TRIANGLES, counts[i], GL_UNSIGNED_INT, offsets[i]);
        return int(n);
    }

    // The visible members of a batch as index ranges, each in its full or coarse form, joined
    // where they follow each other in the buffer. False when none is in view.
    // For a shadow map, `shadow` is the way shadows fall as far as they reach [m]: a member is
    // kept when its shadow could show in view, in its far form.
    // With `occlusion`, members it finds hidden are left out and counted in `occluded`.
    bool batchRuns(const MeshBatches::Batch& b, const GpuMesh& gm, const Mat4& toWorld, float grow, const Plane planes[5],
                   Vec3 cameraPos, float pixelsPerMetre, uint32_t& first, uint32_t& count, const Vec3* shadow = nullptr,
                   const OcclusionCuller* occlusion = nullptr, int* occluded = nullptr) {
        // The new runs are appended, and first and count mark this batch's share. Earlier items
        // keep their own ranges in the same lists.
        first = uint32_t(runCounts.size());
        for (const MeshBatches::Batch::Part& part : b.parts) {
            const Bounds wb = carryBounds(part.bounds, toWorld);
            if (!(shadow ? shadowVisible(planes, wb, cameraPos, *shadow) : boxVisible(planes, wb.center - cameraPos, wb.extents)))
                continue;
            // Tested after the cheaper view test, so that occluded counts only parts that would
            // otherwise have been drawn.
            if (occlusion && occlusion->hidden(wb)) {
                if (occluded) ++*occluded;
                continue;
            }
            // grow turns the part's size, measured in the batch's own space, into world size. For
            // shadows the level is fixed and the pixel scale is not used.
            int detail = shadow ? 2 : detailFor(wb, cameraPos, part.size * grow, pixelsPerMetre);
            // Steps down to the next finer form the mesh has, as GpuMesh::range does. It is
            // repeated here because each part has its own start and count in each form.
            if (detail == 2 && gm.farCount == 0) detail = 1;
            if (detail == 1 && gm.lodCount == 0) detail = 0;
            // Part starts are relative to their own block of the index buffer. With 300 full and
            // 150 coarse indices, a far part at 12 begins at 300 + 150 + 12 = 462.
            const uintptr_t at = detail == 2   ? uintptr_t(gm.indexCount) + uintptr_t(gm.lodCount) + part.farFirst
                                 : detail == 1 ? uintptr_t(gm.indexCount) + part.coarseFirst
                                               : part.first;
            const GLsizei n = GLsizei(detail == 2 ? part.farCount : detail == 1 ? part.coarseCount : part.count);
            // A part may have no triangles in the chosen form; an empty run would only get in the
            // way of joining its neighbours.
            if (n == 0) continue;
            const void* offset = reinterpret_cast<const void*>(at * sizeof(uint32_t));
            // Joins the part to the last run when that ends exactly where the part begins: 30
            // indices from 0 end at byte 120, where a part starting at index 30 begins, so 60 more
            // give one run of 90. The first condition prevents joining with another batch's run,
            // which may use a different buffer.
            if (runCounts.size() > first &&
                reinterpret_cast<uintptr_t>(runOffsets.back()) + uintptr_t(runCounts.back()) * sizeof(uint32_t) == at * sizeof(uint32_t)) {
                runCounts.back() += n;
                continue;
            }
            runCounts.push_back(n);
            runOffsets.push_back(offset);
        }
        count = uint32_t(runCounts.size()) - first;
        return count > 0;
    }

    // Replaces the whole contents of the stream buffers, so what they held must already have been
    // drawn. The vertex array is bound first because the index buffer binding is stored in it.
    void uploadStream() {
        glBindVertexArray(streamVao);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamVerts.size() * sizeof(StreamVertex)), streamVerts.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(streamIdx.size() * sizeof(uint32_t)), streamIdx.data(), GL_STREAM_DRAW);
    }
};

// --- the renderer ---------------------------------------------------------------------------

Renderer::Renderer(bool gl) : gl_(gl && GlContext::current()), gpu_(std::make_unique<Gpu>()) {
    if (gl && !gl_) Log::warning("renderer: no GL context; drawing nothing");
    liveRenderers().push_back(this);
}

// Deleting the GL objects needs the context to be alive still; release checks that and otherwise
// leaves them alone.
Renderer::~Renderer() {
    if (gl_) gpu_->release();
    std::erase(liveRenderers(), this);
}

// The newest renderer still alive, so that one made for a short while takes over and hands back
// when it is destroyed.
Renderer* Renderer::current() { return liveRenderers().empty() ? nullptr : liveRenderers().back(); }

// Returns a number rather than a position, because removing a drawer shifts those behind it.
// Numbers are not used twice.
int Renderer::addOverlayDrawer(OverlayDrawer drawer) {
    int id = nextDrawerId_++;
    drawers_.emplace_back(id, std::move(drawer));
    return id;
}

void Renderer::removeOverlayDrawer(int id) {
    std::erase_if(drawers_, [&](const auto& d) { return d.first == id; });
}

void Renderer::render(Scene& scene) {
    stats_ = {};
    // The drawers run before any check for GL, so they are called on frames that draw nothing too.
    // Their quads have to be in overlay_ before the signature is taken.
    for (size_t i = 0; i < drawers_.size(); ++i) drawers_[i].second(overlay_);
    ++frames_;
    skipped_ = false;
    if (!gl_ || !GlContext::current()) {
        // The overlay is emptied on each way out of this method; otherwise its quads would pile up
        // and be drawn again with the next frame's.
        overlay_.clear();
        return;
    }
    Gpu& g = *gpu_;
    // The check is repeated each frame because the context can be replaced while the program runs.
    if (!g.ready()) g.init();
    g.resetState();
    if (skipUnchangedFrames) {
        const uint64_t sig = frameSignature(scene, overlay_, poses_);
        // The tolerance grows with the value: about 1.1e-6 at 0.5 and 2.5e-4 at 1000, roughly the
        // rounding noise of a float of that size.
        const bool posesSame = poses_.size() == lastPoses_.size() && std::equal(poses_.begin(), poses_.end(), lastPoses_.begin(), [](const Mat4& a, const Mat4& b) {
            for (int i = 0; i < 16; ++i)
                if (std::fabs(a.m[i] - b.m[i]) > 1e-6f + 2.5e-7f * std::max(std::fabs(a.m[i]), std::fabs(b.m[i]))) return false;
            return true;
        });
        // The epoch is compared because a new context starts without the old picture. On a match
        // nothing is drawn to the screen, so the previous picture has to stay up.
        if (sig == lastSignature_ && posesSame && lastScene_ == &scene && g.epoch == lastEpoch_) {
            skipped_ = true;
            overlay_.clear();
            return;
        }
        // The comparison values are those of the last frame drawn, not the last one looked at. A
        // camera creeping by less than the tolerance per frame therefore adds up its movement and
        // is redrawn once the sum is large enough.
        lastSignature_ = sig;
        lastPoses_ = poses_;
        lastScene_ = &scene;
        lastEpoch_ = g.epoch;
    }

    std::vector<Camera*> cams;
    // A copy, so the sorting below does not disturb the order of registration.
    if (auto* world = scene.findExtension<RenderWorld>()) cams = world->cameras();
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) {
        bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        // Cameras with a target texture go first, so that their pictures are finished when a
        // screen camera shows them. Within each group a lower depth is drawn earlier, and the
        // stable sort keeps equal depths in their registered order.
        if (ta != tb) return ta;
        return a->depth < b->depth;
    });
    for (auto* c : cams)
        if (c->targetTexture) drawCamera(*c, 0, 0, 0, c->targetTexture.get());

    const int w = Screen::width, h = Screen::height;
    // A minimised window may have no area, and then neither the screen cameras nor the interface
    // are drawn.
    if (w > 0 && h > 0) {
        const QualitySettings& q = QualitySettings::current();
        int samples = std::min(q.msaaSamples, GlContext::maxSamples());
        // A software rasteriser's samples cost about a whole frame more at any count: there the
        // edges are smoothed in one pass over the finished picture instead.
        GlProgram* edgeAa = samples > 1 && GlContext::software() && g.edgeAaShader ? g.edgeAaShader->program() : nullptr;
        // The smoothing pass replaces multisampling, so the target is made without samples.
        if (edgeAa) samples = 0;
        const float scale = std::clamp(q.renderScale, 0.25f, 1.0f);
        // At a scale of 0.75, 1920 x 1080 is drawn as 1440 x 810 and enlarged at the end. At least
        // one pixel is kept for tiny windows.
        const int sw = std::max(1, int(std::lround(float(w) * scale))), sh = std::max(1, int(std::lround(float(h) * scale)));
        // With clip control the screen is drawn offscreen for its float depth buffer.
        const bool floatDepth = GlContext::clipControl();
        // Any one of these needs a picture of its own before the window: samples to resolve,
        // another size, a float depth buffer or a smoothing pass.
        const bool offscreen = samples > 1 || sw != w || sh != h || floatDepth || edgeAa;
        const DepthFormat depth = floatDepth ? DepthFormat::Depth32F : DepthFormat::Depth24;
        GLuint fbo = 0;
        if (offscreen) {
            // The depth format is fixed when a target is made, so a change needs a new one. Size
            // and sample count can be altered in place.
            if (g.screen && g.screen->depthFormat() != depth) g.screen.reset();
            if (!g.screen) g.screen = std::make_unique<RenderTarget>(sw, sh, ColorFormat::RGBA8, depth, samples);
            g.screen->resize(sw, sh);
            g.screen->setSamples(samples);
            fbo = g.screen->gpuDrawFramebuffer();
        } else {
            // Drawing straight to the window needs no target, so its memory is given back.
            g.screen.reset();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glViewport(0, 0, sw, sh);
        // The scissor limits glClear as well, and one left over would clear just part of the
        // picture.
        glDisable(GL_SCISSOR_TEST);
        // Depth writing has to be on for the clear below to reach the depth buffer. The clear
        // covers areas that no camera's rectangle fills.
        g.setState(BlendMode::Off, true, DepthTest::LessEqual, CullMode::Back);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (auto* c : cams)
            if (!c->targetTexture) drawCamera(*c, fbo, sw, sh, nullptr, offscreen && floatDepth);
        if (fbo) {
            g.screen->markDrawn();
            // Needed for the plain copy as well, which reads the resolved framebuffer.
            const GLuint picture = g.screen->gpuColorTexture(); // resolves the samples
            if (edgeAa) {
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glViewport(0, 0, w, h);
                g.useProgram(edgeAa);
                g.setState(BlendMode::Off, false, DepthTest::Always, CullMode::Off);
                // The smoothing works on the reduced picture, so it gets the size of that picture
                // and not of the window.
                if (edgeAa->uScreen >= 0) glUniform4f(edgeAa->uScreen, float(sw), float(sh), 1.0f / float(sw), 1.0f / float(sh));
                // uScreen was set here behind the back of setPassUniforms. Zeroing the stamp makes
                // the next pass that uses this program send its values again.
                edgeAa->passStamp = 0;
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, picture);
                // Its taps fall between pixels.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
                // A single triangle over the whole screen. The vertex array is empty because the
                // vertex shader gets no attributes, but core GL still wants one bound.
                glBindVertexArray(g.emptyVao);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                glBindVertexArray(0);
                // The picture has replaced whatever material texture was in unit 0.
                g.boundMaterial = nullptr;
                ++stats_.drawCalls;
                ++stats_.triangles;
            } else {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, g.screen->gpuResolvedFramebuffer());
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
                // Equal sizes copy pixel for pixel; otherwise linear filtering smooths the
                // enlargement.
                glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, sw == w && sh == h ? GL_NEAREST : GL_LINEAR);
            }
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        // Counted before the batch is cleared, and independent of whether the cached layer is
        // used.
        stats_.uiQuads = int(overlay_.quadCount());
        if (cacheInterface && g.uiLayerShader) drawUiLayered(w, h);
        else drawUi(overlay_, w, h);
    }
    overlay_.clear();
    // At this point the cameras are done, so no draw item refers to a mesh entry that may be
    // erased.
    if (frames_ % 120 == 0) g.collectGarbage();
    stats_.glErrors += GlContext::checkErrors("frame");
}

// Draws one camera outside the usual frame, into its own target texture or else the window,
// without interface or picture scaling. It adds to stats_ without resetting it. False means there
// was no context or nothing could be drawn.
bool Renderer::renderCamera(Camera& camera) {
    if (!gl_ || !GlContext::current()) return false;
    if (!gpu_->ready()) gpu_->init();
    gpu_->resetState();
    if (camera.targetTexture) return drawCamera(camera, 0, 0, 0, camera.targetTexture.get());
    return drawCamera(camera, 0, Screen::width, Screen::height, nullptr);
}

// The given target takes the place of the camera's own for this one call. The level of detail
// still depends on whether the camera has a target texture itself, not on the one passed in.
bool Renderer::renderCamera(Camera& camera, RenderTarget& target) {
    if (!gl_ || !GlContext::current()) return false;
    if (!gpu_->ready()) gpu_->init();
    gpu_->resetState();
    return drawCamera(camera, 0, 0, 0, &target);
}

// Blocks until the GPU has carried out all earlier commands, which makes times measured around it
// meaningful.
void Renderer::finish() {
    if (gl_ && GlContext::current()) glFinish();
}

bool Renderer::readScreen(Image& out) {
    if (!gl_ || !GlContext::current() || Screen::width <= 0 || Screen::height <= 0) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The image is sized before reading, because glReadPixels writes four bytes per pixel straight
    // into it. GL delivers the bottom row first.
    out.resize(Screen::width, Screen::height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, Screen::width, Screen::height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    // The screen is opaque whatever alpha the interface blended into it.
    for (size_t i = 3; i < out.pixels().size(); i += 4) out.pixels()[i] = 255;
    return GlContext::checkErrors("screen read-back") == 0;
}

// --- one camera -----------------------------------------------------------------------------

bool Renderer::drawCamera(Camera& cam, uint32_t framebuffer, int outW, int outH, RenderTarget* target, bool floatDepth) {
    // The order of the steps matters: view values, batches, shadow map, binding and clearing the
    // target, gathering, opaque meshes and sky, then the blended kinds, and last the flare. The
    // method returns false before touching the target when there is nothing to draw into.
    Gpu& g = *gpu_;
    Scene* scene = cam.scene();
    if (!scene || !cam.object()) return false;
    // A target brings its own size, so callers pass zeros for it.
    if (target) {
        outW = target->width();
        outH = target->height();
    }
    // The camera's rectangle is measured against whatever it draws into.
    const Rect pr = cam.pixelRectIn(float(outW), float(outH));
    const int vx = int(std::lround(pr.x)), vy = int(std::lround(pr.y));
    const int vw = int(std::lround(pr.width)), vh = int(std::lround(pr.height));
    // Comes before the projection, which divides the width by the height.
    if (vw <= 0 || vh <= 0 || outW <= 0 || outH <= 0) return false;
    const Mat4 proj = cam.projectionFor(pr.width / pr.height);

    Pass pass;
    // Incremented before use, so that 0 stays free to mean no pass.
    pass.stamp = ++g.passCounter;
    pass.cameraPos = cam.object()->position();
    const Quat rot = cam.object()->rotation();
    pass.forward = rot * Vec3::forward();
    pass.right = rot * Vec3::right();
    pass.up = rot * Vec3::up();
    pass.orthographic = cam.orthographic;
    pass.logDepth = cam.logarithmicDepth && !cam.orthographic;
    if (target) floatDepth = target->depthFormat() == DepthFormat::Depth32F;
    // Reversal needs both a float depth buffer and clip control, since with the usual -1..1
    // mapping the precision near 0 would be lost. If either is missing, the pass falls back to
    // depth written by the fragment shader.
    pass.reversedZ = pass.logDepth && floatDepth && GlContext::clipControl();
    pass.farClip = cam.farClipPlane;
    pass.outWidth = outW;
    pass.outHeight = outH;
    // A camera with a picture of its own (a design's thumbnail) always shows the full detail.
    if (!cam.orthographic && !cam.targetTexture)
        pass.pixelsPerMetre = pr.height / (2.0f * std::tan(std::clamp(cam.fieldOfView, 1.0f, 179.0f) * 0.5f * MathUtil::kDeg2Rad));
    // Camera-relative: positions are taken relative to the camera before they reach the GPU,
    // which keeps 32-bit precision where the player looks even far from the origin.
    const Mat4 viewRot = Mat4::rotate(rot).transpose();
    // The view has no translation because positions have the camera's subtracted beforehand.
    // Frustum planes, sky and light matrices follow the same rule, and a world position used here
    // directly would land in the wrong place.
    pass.viewProj = proj * viewRot;
    pass.invViewProj = pass.viewProj.inverse();
    pass.gpuViewProj = pass.viewProj;
    if (pass.reversedZ) {
        // Window depth n/w-like from 1 at the near plane to 0 at the far one: a float's
        // exponent keeps the same relative precision from centimetres to planets.
        const float n = cam.nearClipPlane, f = std::max(cam.farClipPlane, n * 1.0001f);
        Mat4 reversed = proj;
        // With n = 0.1 and f = 1000, the two terms divided by the distance give 1 at 0.1 m, about
        // 0.5 at 0.2 m and 0 at 1000 m. Only the depth row differs from proj, so the picture
        // itself does not shift.
        reversed.at(2, 2) = -n / (f - n);
        reversed.at(2, 3) = n * f / (f - n);
        pass.gpuViewProj = reversed * viewRot;
    }

    Light* sun = RenderSettings::findSun(*scene);
    if (sun) {
        pass.lightDir = -sun->direction();
        pass.lightColor = Vec3{sun->color.r, sun->color.g, sun->color.b} * sun->intensity;
    }
    // Batches first: the shadow pass draws them too.
    if (RenderWorld* w = scene->findExtension<RenderWorld>()) MeshBatches::of(scene)->update(*w);
    // Runs before the target is bound, because it binds its own framebuffer and viewport. It also
    // expects ordinary depth, which the end of each camera restores.
    drawShadows(*scene, pass, cam);

    if (target) {
        framebuffer = target->gpuDrawFramebuffer();
        if (!framebuffer) return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport but obeys the scissor, so this keeps a camera with a partial
    // rectangle from wiping out its neighbours.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);

    // Has to precede the clear and the draws, since the depth comparison and the meaning of the
    // cleared value depend on it.
    g.setReversedDepth(pass.reversedZ);
    if (cam.clearFlags != CameraClear::Nothing) {
        g.setState(BlendMode::Off, true, DepthTest::LessEqual, CullMode::Back);
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        // Colour is cleared for the skybox too, so the background shows if no sky can be drawn.
        // Other kinds of clearing keep the colour of earlier cameras and renew just the depth.
        if (cam.clearFlags == CameraClear::SolidColor || cam.clearFlags == CameraClear::Skybox) {
            Rgba c = cam.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        // The far end is 0 in a reversed buffer. The value goes back to 1 straight after, as the
        // shadow map's clear relies on it.
        setClearDepth(pass.reversedZ ? 0.0 : 1.0);
        glClear(bits);
        setClearDepth(1.0);
    }

    // The sky: behind the opaque geometry it fills only the pixels nothing covers (at the far
    // depth, tested), so a costly sky is not shaded under the scene.
    auto drawSky = [&](bool behindScene) {
        if (cam.clearFlags != CameraClear::Skybox) return;
        // The camera's own sky comes first, then the one of the render settings, then the default.
        const auto& sky = cam.skybox ? cam.skybox : (RenderSettings::skybox ? RenderSettings::skybox : RenderSettings::defaultSky());
        if (!sky || !sky->shader()) return;
        GlProgram* p = sky->shader()->program(pass.variant());
        if (!p) return;
        g.useProgram(p);
        // Behind the scene the sky passes where the depth is still at its cleared far value, since
        // equal depths are accepted. Drawn first, it needs no test. It writes no depth in either
        // case.
        g.setState(BlendMode::Off, false, behindScene ? DepthTest::LessEqual : DepthTest::Always, CullMode::Off);
        g.setPassUniforms(p, pass);
        g.setMaterial(p, *sky);
        glBindVertexArray(g.emptyVao);
        const double far = pass.reversedZ ? 0.0 : 1.0;
        // Squeezing the depth range to a single value puts the triangle exactly at the far end
        // whatever its shader outputs. The full range must return at once, or the following draws
        // would be flattened too.
        if (behindScene) setDepthRange(far, far);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        if (behindScene) setDepthRange(0.0, 1.0);
        ++stats_.drawCalls;
    };

    // --- gather meshes --------------------------------------------------------------------
    Plane planes[5];
    // Uses viewProj rather than gpuViewProj, because the planes are derived for the usual depth
    // range.
    frustumPlanes(pass.viewProj, planes);
    g.opaque.clear();
    g.transparent.clear();
    // The shadow pass has drawn its runs already, so they can go. From here to the end of the mesh
    // draws the lists may only grow, as the draw items refer to positions in them.
    g.runCounts.clear();
    g.runOffsets.clear();
    RenderWorld* world = scene->findExtension<RenderWorld>();
    // Large convex solids into a coarse depth buffer, against which the opaque meshes are tested.
    const OcclusionCuller* occlusion = nullptr;
    if (world && OcclusionCuller::enabled && !pass.orthographic) {
        const auto t0 = std::chrono::steady_clock::now();
        OcclusionCuller& oc = g.culler;
        // Takes the size in pixels of the camera's rectangle, not of the whole target.
        oc.begin(pass.viewProj, pass.cameraPos, cam.nearClipPlane, vw, vh, !pass.logDepth);
        for (MeshRenderer* r : world->meshRenderers()) {
            SceneObject* o = r->object();
            // The mask has one bit per layer: layer 3 is drawn if bit value 8 is set.
            if (!(cam.cullingMask & (1u << o->layer())) || r->materials.empty()) continue;
            const std::shared_ptr<Mesh> mesh = r->mesh();
            if (!mesh || mesh->triangles().empty()) continue;
            const ShaderVariant variant = pass.variant(r->receiveShadows && pass.shadows ? (pass.softShadows ? 2 : 1) : 0);
            // One suitable material is enough, because each material of a renderer draws the whole
            // mesh again; the one that writes depth covers it completely.
            if (std::none_of(r->materials.begin(), r->materials.end(), [&](const auto& m) { return m && occludes(*m, variant); }))
                continue;
            const Mat4& toWorld = o->localToWorld();
            const Bounds wb = carryBounds(mesh->bounds(), toWorld);
            if (!boxVisible(planes, wb.center - pass.cameraPos, wb.extents)) continue;
            // A mesh for which the culler has no proxy simply does not hide anything.
            if (const OcclusionCuller::Proxy* proxy = oc.proxyFor(*mesh)) oc.addOccluder(*proxy, toWorld, wb);
        }
        // The occluders have to be complete before gather asks what is hidden.
        oc.finishOccluders();
        stats_.occluders += oc.occludersDrawn();
        stats_.occlusionMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        occlusion = &oc;
    }
    if (world) {
        MeshBatches* batches = MeshBatches::of(scene);
        // Puts one mesh on the draw lists, once per usable material. It returns false if the mesh
        // is out of view or was left out as hidden, which decides whether its renderers count as
        // rendered this frame.
        auto gather = [&](const std::shared_ptr<Mesh>& mesh, const std::vector<std::shared_ptr<Material>>& materials,
                          const Mat4& world, const Bounds& wb, bool receiveShadows, float detailSize,
                          const MeshBatches::Batch* batch = nullptr, float grow = 1.0f) {
            const Vec3 rel = wb.center - pass.cameraPos;
            if (!boxVisible(planes, rel, wb.extents)) return false;
            uint32_t firstRun = 0, runCount = 0;
            if (batch && !batch->parts.empty()) {
                // The buffers are needed early here, because the runs depend on which coarser
                // forms the mesh has.
                GpuMesh* bm = g.meshBuffers(mesh);
                // The runs are shared by the materials of the call, so parts may be left out only
                // when the sole material allows it.
                const bool test = occlusion && materials.size() == 1 && materials[0] && hideable(*materials[0]);
                if (!g.batchRuns(*batch, *bm, world, grow, planes, pass.cameraPos, pass.pixelsPerMetre, firstRun, runCount,
                                 nullptr, test ? occlusion : nullptr, &stats_.occluded))
                    return false;
            }
            // -1: not asked yet; a renderer of its own is tested once, by its box.
            int hidden = batch ? 0 : -1;
            bool left = false, drawn = false;
            // The translation is made relative to the camera on the CPU, so the large world
            // numbers cancel before they reach the shader.
            Mat4 model = world;
            model.m[12] -= pass.cameraPos.x;
            model.m[13] -= pass.cameraPos.y;
            model.m[14] -= pass.cameraPos.z;
            GpuMesh* gm = nullptr;
            const int detail = detailFor(wb, pass.cameraPos, detailSize, pass.pixelsPerMetre);
            const ShaderVariant variant = pass.variant(receiveShadows && pass.shadows ? (pass.softShadows ? 2 : 1) : 0);
            for (auto& mat : materials) {
                if (!mat || !mat->shader() || drawsNothing(*mat)) continue;
                if (occlusion && hidden != 0 && hideable(*mat)) {
                    // Asked at the first material that may be hidden, then remembered for the
                    // rest. Materials that cannot be hidden are still drawn, so one renderer may
                    // be partly left out.
                    if (hidden < 0) hidden = occlusion->hidden(wb) ? 1 : 0;
                    if (hidden == 1) {
                        left = true;
                        continue;
                    }
                }
                GlProgram* prog = mat->shader()->program(variant);
                if (!prog) continue;
                // Buffers are fetched only once something is certain to be drawn, so meshes out of
                // view are neither uploaded nor kept alive by this.
                if (!gm) gm = g.meshBuffers(mesh);
                const int queue = mat->renderQueue();
                // An orthographic view has no single eye point, so depth along the view direction
                // takes the place of distance.
                float dist = pass.orthographic ? Vec3::dot(rel, pass.forward) : rel.magnitude();
                DrawItem item{mat.get(), mat->shader().get(), prog, gm, model, queue, dist, detail, firstRun, runCount};
                (queue >= RenderQueue::kFirstSorted ? g.transparent : g.opaque).push_back(item);
                drawn = true;
            }
            if (left) ++stats_.occluded;
            return drawn || !left;
        };
        for (MeshRenderer* r : world->meshRenderers()) {
            SceneObject* o = r->object();
            // Members of a batch are drawn by the loop over the batches below; taking them here
            // too would draw them twice.
            if (!(cam.cullingMask & (1u << o->layer())) || r->materials.empty() || batches->batched(*r)) continue;
            std::shared_ptr<Mesh> mesh = r->mesh();
            if (!mesh || mesh->triangles().empty()) continue;
            const Bounds wb = r->worldBounds();
            // Half the diagonal of the world box serves as the size, which detailFor doubles to
            // get the full extent.
            if (gather(mesh, r->materials, o->localToWorld(), wb, r->receiveShadows, wb.extents.magnitude()))
                r->lastRendered_ = Time::frameCount;
        }
        for (MeshBatches::Batch* b : batches->drawn()) {
            if (!(cam.cullingMask & (1u << b->layer))) continue;
            const Mat4 w = b->spaceToWorld();
            // The columns of the matrix are the batch's axes in world space, and the longest gives
            // the largest scale. For a scale of (1, 2, 1) it is 2, and a part of size 0.5 is
            // judged as 1.
            const float grow = std::max({Vec3{w.at(0, 0), w.at(1, 0), w.at(2, 0)}.magnitude(), Vec3{w.at(0, 1), w.at(1, 1), w.at(2, 1)}.magnitude(),
                                         Vec3{w.at(0, 2), w.at(1, 2), w.at(2, 2)}.magnitude()});
            // The list with the one material lives only for this call. The draw item keeps the
            // plain pointer, which stays good because the batch itself holds the material.
            if (gather(b->mesh, {b->material}, w, carryBounds(b->mesh->bounds(), w), b->receiveShadows, b->detailSize * grow, b, grow))
                for (MeshRenderer* r : batches->membersOf(*b)) r->lastRendered_ = Time::frameCount;
        }
    }
    // Near to far within a program: what is hidden behind the first draws fails the depth test
    // before it is shaded, which on a software rasteriser is most of a frame's cost.
    std::sort(g.opaque.begin(), g.opaque.end(), [](const DrawItem& a, const DrawItem& b) {
        // The queue outranks the rest, since it is the order asked for by the materials. Grouping
        // by program comes next because a change of program costs the most state to send again.
        if (a.queue != b.queue) return a.queue < b.queue;
        if (a.program != b.program) return a.program->id < b.program->id;
        if (a.distance != b.distance) return a.distance < b.distance;
        if (a.material != b.material) return a.material < b.material;
        return a.mesh < b.mesh;
    });
    std::stable_sort(g.transparent.begin(), g.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        // Blending needs far before near within a queue. The sort is stable, so several materials
        // on one mesh, which have equal distances, keep the order of the material list.
        if (a.queue != b.queue) return a.queue < b.queue;
        return a.distance > b.distance;
    });
    auto drawList = [&](std::vector<DrawItem>& list) {
        for (DrawItem& it : list) {
            // The program goes first, since the uniform calls that follow act on whichever is
            // current. The setters skip what is already in place, so neighbours in the sorted list
            // cost little.
            g.useProgram(it.program);
            g.applyShaderState(*it.shader);
            g.setPassUniforms(it.program, pass);
            g.setMaterial(it.program, *it.material);
            g.setObject(it.program, it.model);
            glBindVertexArray(it.mesh->vao);
            // Runs replace the level of detail: for a batch the level was chosen part by part in
            // batchRuns, and the item's own detail is not used.
            if (it.runCount) {
                stats_.drawCalls += g.drawRuns(&g.runCounts[it.firstRun], &g.runOffsets[it.firstRun], GLsizei(it.runCount));
                for (uint32_t i = 0; i < it.runCount; ++i) stats_.triangles += g.runCounts[it.firstRun + i] / 3;
                continue;
            }
            const auto [first, count] = it.mesh->range(it.detail);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(uint32_t)));
            ++stats_.drawCalls;
            stats_.triangles += count / 3;
        }
    };
    // Lit shaders sample unit 8 whether or not there is a shadow map, so it needs a depth texture
    // either way.
    if (pass.shadows) {
        glActiveTexture(GL_TEXTURE8);
        glBindTexture(GL_TEXTURE_2D, g.shadowTex);
        glActiveTexture(GL_TEXTURE0);
    } else {
        glActiveTexture(GL_TEXTURE8);
        glBindTexture(GL_TEXTURE_2D, g.dummyShadowTex);
        glActiveTexture(GL_TEXTURE0);
    }
    // Something opaque that leaves the depth alone would be painted over by a sky drawn after it.
    const bool skyLast = std::all_of(g.opaque.begin(), g.opaque.end(), [](const DrawItem& it) { return it.shader->zWrite(); });
    // With an empty opaque list skyLast is true, and the sky fills the cleared picture.
    // Transparent meshes follow in both cases, so they blend over the sky.
    if (!skyLast) drawSky(false);
    drawList(g.opaque);
    if (skyLast) drawSky(true);
    drawList(g.transparent);

    // --- lines and particles: camera-facing strips built on the CPU ------------------------
    auto flushStream = [&]() {
        if (g.ranges.empty()) return;
        // One upload serves the ranges of the whole list, each drawn from its own place in the
        // index buffer.
        g.uploadStream();
        // The stream's vertices are already relative to the camera, so the model matrix has
        // nothing left to move.
        const Mat4 identity;
        for (auto& rg : g.ranges) {
            g.useProgram(rg.program);
            g.applyShaderState(*rg.material->shader());
            g.setPassUniforms(rg.program, pass);
            g.setMaterial(rg.program, *rg.material);
            g.setObject(rg.program, identity);
            glBindVertexArray(g.streamVao);
            glDrawElements(GL_TRIANGLES, GLsizei(rg.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(uintptr_t(rg.firstIndex) * sizeof(uint32_t)));
            ++stats_.drawCalls;
            stats_.triangles += rg.indexCount / 3;
        }
    };
    auto beginStream = [&]() {
        // Indices are absolute within the vertex list, so the three lists have to start over
        // together.
        g.streamVerts.clear();
        g.streamIdx.clear();
        g.ranges.clear();
    };
    auto pushVertex = [&](Vec3 p, Rgba c, float u, float v) {
        g.streamVerts.push_back({{p.x, p.y, p.z}, {c.r, c.g, c.b, c.a}, {u, v}});
    };

    if (world) {
        beginStream();
        std::vector<Vec3> pts;
        for (LineRenderer* lr : world->lineRenderers()) {
            // A line needs two points to have a segment, and the code below relies on that.
            if (!(cam.cullingMask & (1u << lr->object()->layer())) || lr->positions.size() < 2) continue;
            Material* mat = lr->material && lr->material->shader() ? lr->material.get() : g.lineMaterial.get();
            GlProgram* prog = mat->shader() ? mat->shader()->program(pass.variant()) : nullptr;
            if (!prog) continue;
            pts.clear();
            for (int i = 0; i < lr->positionCount(); ++i) pts.push_back(lr->worldPosition(i) - pass.cameraPos);
            // Repeating the first point closes the ring and adds the last segment to the total
            // length.
            if (lr->loop) pts.push_back(pts.front());
            float total = 0;
            for (size_t i = 1; i < pts.size(); ++i) total += (pts[i] - pts[i - 1]).magnitude();
            const uint32_t first = uint32_t(g.streamIdx.size());
            float along = 0;
            // Something to fall back on if the very first point gives no usable side.
            Vec3 lastSide = pass.right;
            for (size_t i = 0; i < pts.size(); ++i) {
                if (i > 0) along += (pts[i] - pts[i - 1]).magnitude();
                // The direction from the previous to the next point, so a corner shares one edge
                // between its two segments. The two end points use just the neighbour they have.
                Vec3 tangent = (pts[std::min(i + 1, pts.size() - 1)] - pts[i > 0 ? i - 1 : 0]).normalized();
                // Points are relative to the camera, so a point's own direction is the line of
                // sight to it.
                Vec3 view = pass.orthographic ? pass.forward : pts[i].normalized();
                Vec3 side = Vec3::cross(tangent, view).normalized();
                // The cross product vanishes where the line runs straight at the camera or points
                // coincide. Reusing the last side keeps the strip from collapsing there.
                if (side == Vec3::zero()) side = lastSide;
                lastSide = side;
                // Measured by length and not by point count, so colour and width change evenly
                // over unevenly spaced points. A line of zero length stays at its start values.
                const float t = total > 0 ? along / total : 0.0f;
                const float half = MathUtil::lerp(lr->startWidth, lr->endWidth, t) * 0.5f;
                const Rgba c = Rgba::lerp(lr->startColor, lr->endColor, t);
                const uint32_t base = uint32_t(g.streamVerts.size());
                pushVertex(pts[i] - side * half, c, t, 0);
                pushVertex(pts[i] + side * half, c, t, 1);
                // Joins this pair of vertices to the previous one with two triangles. For the
                // second point base is 2, giving 0, 1, 3 and 0, 3, 2. The first point has no
                // predecessor and adds none.
                if (i > 0) g.streamIdx.insert(g.streamIdx.end(), {base - 2, base - 1, base + 1, base - 2, base + 1, base});
            }
            g.ranges.push_back({mat, prog, first, uint32_t(g.streamIdx.size()) - first});
        }
        // The lines are drawn before the particles take over the same lists and buffers.
        flushStream();

        beginStream();
        for (ParticleEmitter* pe : world->particleEmitters()) {
            if (!(cam.cullingMask & (1u << pe->object()->layer())) || pe->particles().empty()) continue;
            Material* mat = pe->material && pe->material->shader() ? pe->material.get() : g.particleMaterial.get();
            GlProgram* prog = mat->shader() ? mat->shader()->program(pass.variant()) : nullptr;
            if (!prog) continue;
            const auto& ps = pe->particles();
            g.order.clear();
            for (uint32_t i = 0; i < ps.size(); ++i) {
                Vec3 rel = pe->worldPosition(ps[i]) - pass.cameraPos;
                // Depth along the view direction, not distance, which suits quads that all face
                // the same way.
                g.order.emplace_back(Vec3::dot(rel, pass.forward), i);
            }
            // Blended smoke needs back to front; additive glow does not care.
            if (mat->shader()->blend() != BlendMode::Additive)
                std::sort(g.order.begin(), g.order.end(), [](auto& a, auto& b) { return a.first > b.first; });
            const uint32_t first = uint32_t(g.streamIdx.size());
            for (auto& [d, i] : g.order) {
                const auto& p = ps[i];
                // Age as a share of the lifetime, held to 0..1, so a particle slightly past its
                // end keeps its final look.
                const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
                // The particle's own colour is multiplied by a tint that goes from white to
                // endColor. Size is scaled the same way, from 1 to endSizeScale.
                const Rgba c = p.color * Rgba::lerp(Rgba::white(), pe->endColor, t);
                const float half = p.size * MathUtil::lerp(1.0f, pe->endSizeScale, t) * 0.5f;
                const Vec3 ctr = pe->worldPosition(p) - pass.cameraPos;
                // The quad is spanned by the camera's right and up, so it faces the view without
                // any rotation of its own.
                const Vec3 rx = pass.right * half, uy = pass.up * half;
                const uint32_t base = uint32_t(g.streamVerts.size());
                pushVertex(ctr - rx - uy, c, 0, 0);
                pushVertex(ctr - rx + uy, c, 0, 1);
                pushVertex(ctr + rx + uy, c, 1, 1);
                pushVertex(ctr + rx - uy, c, 1, 0);
                // Two triangles that share the diagonal from the first corner to the third.
                g.streamIdx.insert(g.streamIdx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            }
            g.ranges.push_back({mat, prog, first, uint32_t(g.streamIdx.size()) - first});
        }
        flushStream();
    }

    // --- lens flare -----------------------------------------------------------------------
    if (cam.lensFlare && sun && !cam.orthographic) {
        // A w of 0 makes this a direction, a point infinitely far away, which suits the sun. A
        // clip.w at or below zero would mean it is behind the camera, where the division would
        // mirror it into view.
        const Vec4 clip = pass.viewProj * Vec4{pass.lightDir.x, pass.lightDir.y, pass.lightDir.z, 0.0f};
        if (clip.w > 1e-4f) {
            const float nx = clip.x / clip.w, ny = clip.y / clip.w;
            const float edge = std::max(std::fabs(nx), std::fabs(ny));
            // Full strength while the sun is in the picture, then fading out over a margin: at
            // 1.15 it is (1.3 - 1.15) / 0.3 = 0.5, and from 1.3 on nothing is drawn.
            const float fade = std::clamp((1.3f - edge) / 0.3f, 0.0f, 1.0f) * cam.lensFlareBrightness;
            if (fade > 0.0f) {
                const Vec2 sunPx{float(vx) + (nx + 1.0f) * 0.5f * float(vw), float(vy) + (ny + 1.0f) * 0.5f * float(vh)};
                const Vec2 centre{float(vx) + float(vw) * 0.5f, float(vy) + float(vh) * 0.5f};
                struct Element { float t, size, r, gr, b, a; };
                static const Element elements[] = {
                    {0.0f, 0.55f, 1.0f, 0.95f, 0.85f, 0.55f}, {0.0f, 0.12f, 1.0f, 1.0f, 1.0f, 0.9f},
                    {0.45f, 0.06f, 0.6f, 0.8f, 1.0f, 0.25f},  {0.8f, 0.10f, 1.0f, 0.7f, 0.4f, 0.18f},
                    {1.25f, 0.05f, 0.5f, 1.0f, 0.6f, 0.22f},  {1.6f, 0.16f, 0.5f, 0.6f, 1.0f, 0.12f},
                    {2.0f, 0.08f, 1.0f, 0.5f, 0.7f, 0.16f},
                };
                g.flare.clear();
                g.flare.setBlend(BlendMode::Additive);
                const Rect clipRect{float(vx), float(vy), float(vw), float(vh)};
                for (const auto& e : elements) {
                    // The elements lie on the line from the sun through the centre: t = 0 is the
                    // sun, 1 the centre, 2 the mirrored point. With the sun at 300 and the centre
                    // at 500, t = 0.8 gives 460 and t = 2 gives 700.
                    Vec2 at = sunPx + (centre - sunPx) * e.t;
                    // Sizes are shares of the view's height, so the flare looks alike at any
                    // resolution: 0.1 of 1080 px is 108 px.
                    float s = e.size * float(vh);
                    g.flare.drawQuad(Rect{at.x - s * 0.5f, at.y - s * 0.5f, s, s}, {0, 0, 1, 1},
                                     Rgba(e.r, e.gr, e.b, e.a * fade), g.softDisc, clipRect);
                }
                // A thin horizontal streak through the sun.
                float sw = 0.9f * float(vh), sh = 0.012f * float(vh);
                g.flare.drawQuad(Rect{sunPx.x - sw * 0.5f, sunPx.y - sh * 0.5f, sw, sh}, {0, 0, 1, 1},
                                 Rgba(1, 0.9f, 0.8f, 0.35f * fade), g.softDisc, clipRect);
                // drawUi works in pixels of the whole target and sets the viewport to it. The clip
                // rectangle given to each quad keeps the flare within the camera's part, and the
                // viewport is put back afterwards.
                glDisable(GL_SCISSOR_TEST);
                drawUi(g.flare, outW, outH);
                glViewport(vx, vy, vw, vh);
                g.flare.clear();
            }
        }
    }

    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, outW, outH);
    // Leaves ordinary depth behind, which the next camera's shadow map and the other clears count
    // on.
    g.setReversedDepth(false);
    if (target) target->markDrawn();
    ++cam.renderCount_;
    ++stats_.cameras;
    return true;
}

// --- the sun's shadow map ----------------------------------------------------------------------

void Renderer::drawShadows(Scene& scene, Pass& pass, Camera& cam) {
    // Draws the sun's depth map for one camera and fills the shadow fields of the pass. Each early
    // return leaves pass.shadows false, and the camera is then drawn with the one-texel map that
    // shadows nothing.
    Gpu& g = *gpu_;
    pass.shadows = false;
    const QualitySettings& q = QualitySettings::current();
    Light* sun = RenderSettings::findSun(scene);
    if (!sun || sun->shadows == LightShadows::None || q.shadows == ShadowQuality::Off || q.shadowDistance <= 0.0f)
        return;
    RenderWorld* world = scene.findExtension<RenderWorld>();
    if (!world || !g.shadowShader) return;
    GlProgram* prog = g.shadowShader->program();
    if (!prog) return;

    // The texture is remade only when the wanted size changes. It keeps its name, so the
    // framebuffer still refers to it.
    const int size = std::max(64, q.shadowMapSize);
    if (g.shadowSize != size || !g.shadowFbo) {
        if (!g.shadowTex) glGenTextures(1, &g.shadowTex);
        glBindTexture(GL_TEXTURE_2D, g.shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        Gpu::setShadowSampler();
        if (!g.shadowFbo) glGenFramebuffers(1, &g.shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, g.shadowTex, 0);
        // The framebuffer has depth and no colour, so GL is told to expect none for drawing or
        // reading.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        // shadowSize is not updated on failure, so the next camera that wants shadows tries again.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::error("shadow map cannot be made; shadows off");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
        g.shadowSize = size;
    }

    // A light-aligned box around the nearer part of the view, moved in whole texels so that
    // shadow edges do not crawl as the camera moves.
    const float radius = q.shadowDistance * 0.5f;
    const float texel = 2.0f * radius / float(size);
    const Quat lr = sun->object()->rotation();
    const Vec3 ax = lr * Vec3::right(), ay = lr * Vec3::up(), az = lr * Vec3::forward();
    // The centre lies one radius ahead of the camera, so the box reaches from about the camera to
    // the shadow distance rather than wasting half of the map behind the view.
    const Vec3 centreWorld = pass.cameraPos + pass.forward * radius;
    const float cx = Vec3::dot(centreWorld, ax), cy = Vec3::dot(centreWorld, ay);
    // Rounds the centre down to whole texels along the two axes of the map. With the texel above,
    // 10.03 becomes 205 texels or 10.0098. The third axis is left alone, since it changes depth
    // but not which texel is hit.
    const Vec3 snapped = centreWorld + ax * (std::floor(cx / texel) * texel - cx) + ay * (std::floor(cy / texel) * texel - cy);
    const Vec3 centre = snapped - pass.cameraPos;
    const float depthBehind = radius + 500.0f; // casters up-sun of the box still shade it
    Mat4 lightView;
    // The rows are the light's axes, and the last column moves the box's centre to the origin. The
    // centre is relative to the camera, so the map fits the same positions the main pass uses.
    lightView.setRow(0, {ax.x, ax.y, ax.z, -Vec3::dot(ax, centre)});
    lightView.setRow(1, {ay.x, ay.y, ay.z, -Vec3::dot(ay, centre)});
    lightView.setRow(2, {az.x, az.y, az.z, -Vec3::dot(az, centre)});
    lightView.setRow(3, {0, 0, 0, 1});
    const Mat4 lightProj = Mat4::orthographic(-radius, radius, -radius, radius, -depthBehind, radius);
    const Mat4 lightViewProj = lightProj * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
    glViewport(0, 0, size, size);
    glDisable(GL_SCISSOR_TEST);
    // Culling is off, so open and single-sided meshes cast shadows from both sides. Writing is on
    // for the clear as well.
    g.setState(BlendMode::Off, true, DepthTest::LessEqual, CullMode::Off);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, more on steep slopes, so that
    // surfaces do not shade themselves through rounding.
    glPolygonOffset(1.5f, 3.0f);
    g.useProgram(prog);
    // The program gets the light's matrix directly. Its stamp is cleared after that, so any later
    // pass using the program sends the camera's matrix again.
    if (prog->uViewProj >= 0) glUniformMatrix4fv(prog->uViewProj, 1, GL_FALSE, lightViewProj.data());
    prog->passStamp = 0;
    int casters = 0;
    // Casters whose shadow cannot reach the view are left out: their shadow falls along the
    // light no further than across the shadow box.
    Plane planes[5];
    frustumPlanes(pass.viewProj, planes);
    // lightDir points to the sun, so shadows fall the other way. With the sun overhead and a
    // radius of 50, fall is (0, -100, 0).
    const Vec3 fall = -pass.lightDir * (2.0f * radius);
    auto cast = [&](const std::shared_ptr<Mesh>& mesh, const Material* mat, const Mat4& world, const Bounds& wb,
                    const MeshBatches::Batch* batch = nullptr) {
        // Shaders that do not cast and the sorted, blended queues are left out. Only the
        // renderer's first material is asked, since one depth image of the mesh is enough.
        if (!mat || !mat->shader() || !mat->shader()->castsShadows() || mat->renderQueue() >= RenderQueue::kFirstSorted) return;
        if (!mesh || mesh->triangles().empty()) return;
        if (!shadowVisible(planes, wb, pass.cameraPos, fall)) return;
        // Only what the shadow box covers: its square across the light, and in front of the
        // light no further than the box reaches.
        const Vec3 rel = wb.center - pass.cameraPos - centre;
        // The factor 1.415 is just over the square root of 2 and reaches the corners of the
        // square; the length of the extents allows for the caster's own size. Erring on the large
        // side costs a draw but never loses a shadow.
        const float reach = radius * 1.415f + wb.extents.magnitude();
        if (std::fabs(Vec3::dot(rel, ax)) > reach || std::fabs(Vec3::dot(rel, ay)) > reach ||
            Vec3::dot(rel, az) > radius + wb.extents.magnitude() || Vec3::dot(rel, az) < -depthBehind - wb.extents.magnitude())
            return;
        Mat4 model = world;
        model.m[12] -= pass.cameraPos.x;
        model.m[13] -= pass.cameraPos.y;
        model.m[14] -= pass.cameraPos.z;
        GpuMesh* gm = g.meshBuffers(mesh);
        uint32_t firstRun = 0, runCount = 0;
        // The scale of 1 and the pixel scale of 0 are placeholders here: with a fall given,
        // batchRuns takes the far form and ignores both.
        if (batch && !batch->parts.empty() &&
            !g.batchRuns(*batch, *gm, world, 1.0f, planes, pass.cameraPos, 0.0f, firstRun, runCount, &fall))
            return;
        if (prog->uModel >= 0) glUniformMatrix4fv(prog->uModel, 1, GL_FALSE, model.data());
        glBindVertexArray(gm->vao);
        // Unlike in the main pass the runs are drawn at once, so drawCamera may clear the lists
        // afterwards.
        if (runCount) {
            stats_.drawCalls += g.drawRuns(&g.runCounts[firstRun], &g.runOffsets[firstRun], GLsizei(runCount));
            for (uint32_t i = 0; i < runCount; ++i) stats_.shadowTriangles += g.runCounts[firstRun + i] / 3;
            ++casters;
            return;
        }
        // The far form where there is one: a soft-edged shadow shows no facets.
        const auto [first, count] = gm->range(2);
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(first * sizeof(uint32_t)));
        stats_.shadowTriangles += count / 3;
        ++casters;
        ++stats_.drawCalls;
    };
    MeshBatches* batches = MeshBatches::of(&scene);
    for (MeshRenderer* r : world->meshRenderers()) {
        // The camera's mask applies to casters too, so an object this camera does not show leaves
        // no shadow in its picture.
        if (!r->castShadows || r->materials.empty() || !(cam.cullingMask & (1u << r->object()->layer())) || batches->batched(*r))
            continue;
        const Bounds wb = r->worldBounds();
        cast(r->mesh(), r->materials.front().get(), r->object()->localToWorld(), wb);
    }
    for (MeshBatches::Batch* b : batches->drawn()) {
        if (!b->castShadows || !(cam.cullingMask & (1u << b->layer))) continue;
        const Mat4 w = b->spaceToWorld();
        cast(b->mesh, b->material.get(), w, carryBounds(b->mesh->bounds(), w), b);
    }
    // Left on, the offset would shift the depths of the ordinary meshes too.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    stats_.shadowCasters += casters;

    // Clip space to texture space, with the light's bias taken off the depth.
    const float depthRange = radius + depthBehind;
    // Halving and adding 0.5 takes clip coordinates from -1..1 to the 0..1 of a texture and of
    // stored depth.
    Mat4 bias = Mat4::scale({0.5f, 0.5f, 0.5f});
    bias.m[12] = 0.5f;
    bias.m[13] = 0.5f;
    bias.m[14] = 0.5f - sun->shadowBias / depthRange;
    pass.shadowMatrix = bias * lightViewProj;
    // Set only now that the map holds this camera's casters.
    pass.shadows = true;
    pass.shadowStrength = std::clamp(sun->shadowStrength, 0.0f, 1.0f);
    pass.shadowTexel = 1.0f / float(size);
    // Soft edges need both the quality level and the light to ask for them; otherwise the hard
    // variant is used.
    pass.softShadows = q.shadows == ShadowQuality::Soft && sun->shadows == LightShadows::Soft;
}

// --- interface --------------------------------------------------------------------------------

void Renderer::drawUiLayered(int w, int h) {
    // Keeps the interface as a picture and draws it anew only when its signature or the screen
    // size changes. On other frames just the tiles that hold something are laid over the scene.
    Gpu& g = *gpu_;
    if (overlay_.empty()) return;
    const uint64_t sig = overlaySignature(overlay_, w, h);
    if (!g.uiLayer || g.uiLayer->width() != w || g.uiLayer->height() != h || sig != g.uiLayerSignature) {
        if (!g.uiLayer) g.uiLayer = std::make_unique<RenderTarget>(w, h, ColorFormat::RGBA8, DepthFormat::None);
        g.uiLayer->resize(w, h);
        const GLuint fbo = g.uiLayer->gpuDrawFramebuffer();
        if (!fbo) {
            // Without a framebuffer the interface is drawn directly. The signature is not stored,
            // so the layer is tried again next time.
            drawUi(overlay_, w, h);
            return;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, w, h);
        // Cleared to fully transparent, so the scene shows wherever the interface draws nothing.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // The usual blends leave premultiplied colour and coverage in the layer.
        drawUi(overlay_, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        g.uiLayer->markDrawn();
        g.uiLayerSignature = sig;
        stats_.uiLayerRedrawn = true;

        // Tiles any quad touches, merged into runs along each row.
        constexpr int kTile = 32;
        // Rounded up, so a last partial tile is included: 1080 rows give 34 tiles, the last one 24
        // px high.
        const int tx = (w + kTile - 1) / kTile, ty = (h + kTile - 1) / kTile;
        std::vector<uint8_t> used(size_t(tx) * size_t(ty), 0);
        const auto& v = overlay_.vertices();
        // The batch stores four corners per quad in a row. Their smallest and largest coordinates
        // give a box that also covers turned quads.
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            float x0 = v[i].x, x1 = v[i].x, y0 = v[i].y, y1 = v[i].y;
            for (size_t k = 1; k < 4; ++k) {
                x0 = std::min(x0, v[i + k].x), x1 = std::max(x1, v[i + k].x);
                y0 = std::min(y0, v[i + k].y), y1 = std::max(y1, v[i + k].y);
            }
            // Cut to the quad's clip rectangle, read from its first corner, and to the screen.
            // This also makes the numbers non-negative, so the casts to int below round down.
            x0 = std::max({x0, v[i].clip[0], 0.0f}), y0 = std::max({y0, v[i].clip[1], 0.0f});
            x1 = std::min({x1, v[i].clip[2], float(w)}), y1 = std::min({y1, v[i].clip[3], float(h)});
            if (x1 <= x0 || y1 <= y0) continue;
            // A quad from 10 to 70 px marks tiles 0 to 2. An edge exactly on a tile border marks
            // one tile more, which costs a little fill but shows nothing wrong; the limit keeps it
            // inside the grid.
            const int a = int(x0) / kTile, b = std::min(tx - 1, int(std::ceil(x1)) / kTile);
            const int c = int(y0) / kTile, d = std::min(ty - 1, int(std::ceil(y1)) / kTile);
            for (int y = c; y <= d; ++y)
                for (int x = a; x <= b; ++x) used[size_t(y) * size_t(tx) + size_t(x)] = 1;
        }
        g.uiLayerQuads.clear();
        // The layer's colours are already multiplied by their coverage, and multiplying again
        // would darken soft edges.
        g.uiLayerQuads.setBlend(BlendMode::Premultiplied);
        const std::shared_ptr<Texture>& layer = g.uiLayer->colorTexture();
        for (int y = 0; y < ty; ++y)
            for (int x = 0; x < tx;) {
                if (!used[size_t(y) * size_t(tx) + size_t(x)]) {
                    ++x;
                    continue;
                }
                // Runs cover each used tile exactly once. Overlapping quads would blend the same
                // half-transparent pixels over the scene twice.
                int e = x;
                while (e < tx && used[size_t(y) * size_t(tx) + size_t(e)]) ++e;
                // Runs at the right and bottom of the grid are cut to the layer's size, so their
                // texture coordinates end at 1.
                const float px0 = float(x * kTile), px1 = float(std::min(e * kTile, w));
                const float py0 = float(y * kTile), py1 = float(std::min((y + 1) * kTile, h));
                g.uiLayerQuads.drawQuad(Rect{px0, py0, px1 - px0, py1 - py0},
                                        Rect{px0 / float(w), py0 / float(h), (px1 - px0) / float(w), (py1 - py0) / float(h)},
                                        Rgba::white(), layer);
                x = e;
            }
    }
    // Reached with a fresh or a kept layer alike; the quads stay in Gpu between frames for this.
    glViewport(0, 0, w, h);
    drawUi(g.uiLayerQuads, w, h, g.uiLayerShader.get());
}

// Uploads a batch and draws its commands in order, which is what puts later quads on top. It
// serves the overlay, the cached layer and the lens flare, and without a given shader uses the
// usual interface one. The framebuffer must already be bound.
void Renderer::drawUi(UiBatch& batch, int outW, int outH, Shader* shader) {
    Gpu& g = *gpu_;
    if (!shader) shader = g.uiShader.get();
    if (batch.empty() || !shader) return;
    glViewport(0, 0, outW, outH);
    // No depth test or writing and no culling: the order of the quads decides, and flipped ones
    // stay visible.
    g.setState(BlendMode::Alpha, false, DepthTest::Always, CullMode::Off);
    glBindVertexArray(g.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(batch.vertices().size() * sizeof(UiBatch::Vertex)), batch.vertices().data(), GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.uiIbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(batch.indices().size() * sizeof(uint32_t)), batch.indices().data(), GL_STREAM_DRAW);
    // The texture units are about to be refilled, so the next mesh material has to bind its
    // textures again.
    g.boundMaterial = nullptr;
    for (const auto& cmd : batch.commands()) {
        // A run of quads reads only as many texture slots as it binds.
        ShaderVariant variant;
        // At least one, so a command without textures still has a program to run; it reads white.
        variant.textures = int(std::clamp<size_t>(cmd.textures.size(), 1, UiBatch::kMaxTextures));
        GlProgram* p = shader->program(variant);
        if (!p) continue;
        if (g.program != p->id) {
            g.useProgram(p);
            if (p->uScreen >= 0) glUniform4f(p->uScreen, float(outW), float(outH), 1.0f / float(outW), 1.0f / float(outH));
            p->passStamp = 0;
            if (std::find(g.uiSamplersSet.begin(), g.uiSamplersSet.end(), p->id) == g.uiSamplersSet.end()) {
                // The extra texture units of an interface program, set once.
                for (int i = 1; i < int(UiBatch::kMaxTextures); ++i) {
                    // Unit 0 needs no call because sampler uniforms start out as 0. The values are
                    // stored in the program, so once is enough; init empties the list for a new
                    // context.
                    const GLint loc = glGetUniformLocation(p->id, ("u_uiTex" + std::to_string(i)).c_str());
                    if (loc >= 0) glUniform1i(loc, i);
                }
                g.uiSamplersSet.push_back(p->id);
            }
        }
        g.setState(cmd.blend, false, DepthTest::Always, CullMode::Off);
        // Runs at least once, so an untextured command binds white in unit 0 instead of reading
        // what the previous one left there.
        for (size_t i = 0; i < std::max<size_t>(1, cmd.textures.size()) && i < UiBatch::kMaxTextures; ++i) {
            Texture* t = i < cmd.textures.size() && cmd.textures[i] ? cmd.textures[i].get() : Texture::white().get();
            // The unit first: an upload binds the texture to whichever unit is active.
            glActiveTexture(GLenum(GL_TEXTURE0 + i));
            GLuint h = t->gpuHandle();
            if (!h) h = Texture::white()->gpuHandle();
            glBindTexture(GL_TEXTURE_2D, h);
        }
        glActiveTexture(GL_TEXTURE0);
        glDrawElements(GL_TRIANGLES, GLsizei(cmd.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(cmd.firstIndex) * sizeof(uint32_t)));
        ++stats_.drawCalls;
        ++stats_.uiDrawCalls;
    }
    glBindVertexArray(0);
}

} // namespace zelvar
