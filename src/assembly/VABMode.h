#pragma once
#include "engine/core/Component.h"
#include "engine/core/Counted.h"
#include "engine/core/Ref.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"

#include <memory>
#include <vector>

namespace zelvar {
class Material;
class MeshRenderer;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

class RAUCore;

/// The part component on the root of every rocket part: identity and links, size, mass and
/// volume, paint, assembly flags and the activation flags part behaviours consume.
class VABMode : public zelvar::Component {
public:
    ~VABMode() override;

    /// A part's mass or volume: every change of one, on any part, is counted.
    using Figure = zelvar::Counted<float, struct FigureCounter>;

    int id = 0;
    std::vector<int> id_connected;
    zelvar::Ref<zelvar::SceneObject> Model;
    /// This instance's own copy of the assembly highlight material (assembly building only).
    std::shared_ptr<zelvar::Material> IndividualHighlight;
    bool stageable = false;
    bool adaptColliderModel = true;
    bool adaptModel = false;
    bool adaptAdvancedModel = false;
    bool fixedConnectRotation = false;
    /// Half extent along local x (a cylinder's radius) [m].
    float Width = 0.0f;
    /// Half extent along local z; 0 in a template means Width [m].
    float Depth = 0.0f;
    /// Half extent along local y: the top face is at (0, Height, 0) [m].
    float Height = 0.0f;
    float DragCoefficient = 0.2f;
    bool HScale = true;
    /// Dry mass coefficient: fixed parts' mass, resizable parts' mass per Width x Height [kg].
    float Mass = 0.0f;
    /// [kg]; VABMode::Figure::changes() grows when this or actualVolume of any part changes.
    Figure actualMass = 0.0f;
    Figure actualVolume = 0.0f; ///< [m^3]
    zelvar::Ref<zelvar::SceneObject> rocket;
    zelvar::Vec3 pos;
    bool Activated = false;
    bool ActivationClick = false;
    bool neverActivated = true;
    zelvar::Ref<zelvar::MeshRenderer> TankColor;
    zelvar::Ref<zelvar::MeshRenderer> AdaptMesh;
    int TankPaint = 0;
    bool BecomeInvisible = false;
    /// Catalogue index the part was loaded from.
    int type = 0;
    /// Where the building last attached the part (world [m]), the surface normal there and the
    /// kind of attachment (RAUCore's SelectedObjectConnectionTypes; 2: none known).
    zelvar::Vec3 attachPoint;
    zelvar::Vec3 attachNormal;
    int attachKind = 2;
    /// The radial-symmetry set the part belongs to (0: none) and the set's size; the building's
    /// own state, not kept in files.
    int symmetrySet = 0;
    int symmetryCount = 1;

    /// TankPaint = color and the paint renderer shows mat (PaintTypes[color]).
    void SetColor(int color, std::shared_ptr<zelvar::Material> mat);
    /// Resizes the part: half extents [m], mass and volume, mesh and collision scale follow.
    void AdaptObject(float width, float height);
    /// Rewrites the resizable mesh for the current size and recomputes mass and volume. Reads the
    /// collision child's scale as the size the mesh was made for, so it runs before
    /// AdaptColliderModel.
    void AdaptShape();
    /// Scales the collision child to the current size.
    void AdaptColliderModel();

    /// Child node 0, or nullptr.
    zelvar::SceneObject* collisionChild() const;
    /// The collision child carries a collision mesh.
    bool hasCollisionMesh() const;

    void awake() override;
    void update() override;

    /// The selection tint laid over a part in the assembly building.
    static constexpr zelvar::Rgba kEraserTint{0.9098f, 0.0666f, 0.1372f, 0.7f};
    static constexpr zelvar::Rgba kSelectedTint{1.0f, 1.0f, 1.0f, 0.3f};
    static constexpr zelvar::Rgba kNoTint{0.0f, 0.0f, 0.0f, 0.0f};

    // The values a part template sets; the rest is run-time state.
    ZELVAR_FIELDS(stageable, adaptColliderModel, adaptModel, adaptAdvancedModel, fixedConnectRotation, Width, Depth,
                  Height, DragCoefficient, HScale, Mass, actualVolume, TankPaint, BecomeInvisible)

private:
    zelvar::Ref<RAUCore> core_;
};

} // namespace ZelvarG
