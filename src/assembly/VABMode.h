#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace zelvar {
class Material;
class MeshRenderer;
} // namespace zelvar

namespace ZelvarG {

/// The part component on the root of every rocket part: identity and links, size, mass and
/// volume, paint, assembly flags and the activation flags part behaviours consume.
class VABMode : public zelvar::Component {
public:
    ~VABMode() override;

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
    float actualMass = 0.0f;  ///< [kg]
    float actualVolume = 0.0f; ///< [m^3]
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
};

} // namespace ZelvarG
