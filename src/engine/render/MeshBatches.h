#pragma once
#include "engine/core/Scene.h"
#include "engine/math/Bounds.h"
#include "engine/math/Mat4.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zelvar {

class Material;
class Mesh;
class MeshRenderer;
class RenderWorld;

/// Merges the meshes of renderers that share a material and move together into a few large
/// meshes, so a hall of hundreds of boxes or a rocket of a thousand parts costs a handful of
/// draw calls. Automatic: the renderer updates it before it draws, and it rebuilds only what
/// changed.
///
/// Renderers batch when they have one opaque material (or materials alike in shader and
/// values), a small mesh, and share a "space": the
/// nearest ancestor with a rigid body, else the root of their hierarchy (the world for objects
/// at the top of the scene). A merged mesh is kept
/// in its space's local frame, so a whole craft moving costs nothing. A renderer that moves
/// within its space or whose mesh changes leaves its batch and is drawn on its own until it has
/// been still for kSettleFrames; a new material or layer moves it to another batch at once.
class MeshBatches : public SceneExtension {
public:
    explicit MeshBatches(Scene&) {}
    ~MeshBatches() override;

    /// Off: every renderer draws on its own (for comparisons).
    static inline bool enabled = true;
    /// Frames a renderer must keep still before it joins a batch again.
    static constexpr int64_t kSettleFrames = 15;
    /// Meshes above this many vertices draw on their own [vertices].
    static constexpr size_t kMaxMemberVertices = 16384;
    /// A batch takes members until it holds this many vertices [vertices].
    static constexpr size_t kBatchVertices = 32768;
    /// A batch takes members whose origins lie within a box this wide [m].
    static constexpr float kBatchSpan = 48.0f;

    /// Several renderers merged into one mesh, drawn with its space's transform.
    struct Batch {
        /// nullptr: the world.
        SceneObject* space = nullptr;
        std::shared_ptr<Material> material;
        int layer = 0;
        bool castShadows = true;
        bool receiveShadows = true;
        std::shared_ptr<Mesh> mesh;
        std::vector<uint64_t> members;
        size_t vertices = 0;
        /// Half the diagonal of the largest member [m]: how big its detail looks on screen.
        float detailSize = 0.0f;
        /// Box around the origins of the members that joined it, in the space [m].
        Vec3 lo, hi;
        /// Where each member lies in the merged mesh, so the renderer can leave out the members
        /// out of view and draw the ones seen small in their coarse form.
        struct Part {
            /// Of the full triangles: first index and count [indices].
            uint32_t first = 0, count = 0;
            /// Of the coarse triangles, counted from the start of lodTriangles() (equal to the
            /// full range's size when the member has no coarse form) [indices].
            uint32_t coarseFirst = 0, coarseCount = 0;
            /// Of the far triangles, counted from the start of farTriangles() [indices].
            uint32_t farFirst = 0, farCount = 0;
            /// The member's box in the space [m].
            Bounds bounds;
            /// Half the diagonal of the member [m].
            float size = 0.0f;
        };
        std::vector<Part> parts;
        bool dirty = true;
        Mat4 spaceToWorld() const;
    };

    /// Brings the batches up to date with the scene's renderers. Cheap when nothing changed.
    void update(const RenderWorld& world);
    /// Merges the scene's active, enabled renderers now, while the scene is still being built and
    /// nothing has registered to be drawn yet: the first frame then finds its batches made.
    void prepare(const Scene& scene);
    /// The batches with two or more members, after update.
    const std::vector<Batch*>& drawn() const { return drawn_; }
    /// The renderer is drawn as part of a batch (after update).
    bool batched(const MeshRenderer& r) const;
    /// The renderers of a batch, valid until the next update.
    std::vector<MeshRenderer*> membersOf(const Batch& b) const;

    /// Batches rebuilt since the scene began (for tests and benchmarks).
    int64_t rebuilds() const { return rebuilds_; }

    static MeshBatches* of(Scene* scene) { return scene ? &scene->extension<MeshBatches>() : nullptr; }

private:
    struct Key {
        SceneObject* space = nullptr;
        const Material* material = nullptr;
        int layer = 0;
        bool cast = true, receive = true;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Member {
        uint64_t id = 0;
        MeshRenderer* renderer = nullptr;
        /// Of the mesh when last seen; the mesh itself may be gone by the time it leaves.
        size_t vertices = 0;
        Key key;
        const Mesh* mesh = nullptr;
        uint64_t meshVersion = 0;
        uint64_t transformVersion = 0;
        Mat4 rel;
        int64_t changedFrame = -1000000;
        Batch* batch = nullptr;
        uint64_t seen = 0;
        /// Its material, or one alike that its batch draws with.
        std::shared_ptr<Material> material;
    };

    void update(const std::vector<MeshRenderer*>& renderers);
    void leave(Member& m);
    void join(Member& m);
    void rebuild(Batch& b);
    const std::shared_ptr<Material>& canonical(const std::shared_ptr<Material>& m);

    std::unordered_map<uint64_t, Member> members_;
    std::vector<std::unique_ptr<Batch>> batches_;
    std::unordered_map<Key, std::vector<Batch*>, KeyHash> open_;
    std::vector<Batch*> drawn_;
    std::vector<uint64_t> joining_;
    std::unordered_map<const Material*, std::shared_ptr<Material>> canon_;
    std::unordered_multimap<uint64_t, std::shared_ptr<Material>> byContent_;
    uint64_t stamp_ = 0;
    int64_t rebuilds_ = 0;
};

} // namespace zelvar
