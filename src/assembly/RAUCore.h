#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvar {
class AudioSource;
class Camera;
class Material;
class SceneObject;
struct RaycastHit;
namespace ui {
class Text;
}
} // namespace zelvar

namespace ZelvarG {

class PartsList;
class pipingCircle;
class SimmetryMode;
class VABMode;

enum class ToolTypes : int32_t { Piping = 0, Build = 1, Move = 2 };
enum class SelectTypes : int32_t { Single = 0, Group = 1 };
enum class SelectedObjectConnectionTypes : int32_t { Face = 0, Magnet = 1, NoConnection = 2 };

/// Runs the assembly building: reads the pointer, runs the active tool, keeps the selection,
/// links and unlinks parts, finds attachments, places parts and shows the indicators.
/// Lives on the object "RAUCore"; its child 0 is the connection preview.
class RAUCore : public zelvar::Component {
public:
    static constexpr int kPartLayer = 13;
    static constexpr int kIgnoredLayer = 2;
    /// Longest pointer ray [m].
    static constexpr float kRayLength = 25.0f;
    /// Farthest floor hit accepted as an attachment [m].
    static constexpr float kFloorReach = 10.0f;

    zelvar::Ref<zelvar::SceneObject> AdaptableSettingsBar;
    zelvar::Ref<zelvar::SceneObject> TankSettingsBar;
    int SelectedPaint = 0;
    zelvar::Ref<SimmetryMode> Simmetry;
    zelvar::Ref<zelvar::SceneObject> ViewItem;
    zelvar::Ref<zelvar::SceneObject> XYZMoveArrows;
    zelvar::Ref<zelvar::SceneObject> XYZRotateArrows;
    /// Layers hit by the selection and attachment rays: the floor's (0) and the parts' (13).
    uint32_t AllowedLayer = (1u << 0) | (1u << kPartLayer);
    /// Layers of the move arrows.
    uint32_t AxisLayer = 1u << 8;
    /// The part catalogue.
    std::shared_ptr<PartsList> Parts;
    zelvar::Ref<zelvar::AudioSource> InstantiateSound;
    zelvar::Ref<zelvar::AudioSource> ConnectSound;
    zelvar::Ref<zelvar::AudioSource> DeleteSound;
    zelvar::Ref<zelvar::SceneObject> Projection;
    /// The selection was a tap and the part stays in place.
    bool selectedFixed = false;
    static inline zelvar::Ref<zelvar::SceneObject> SelectedObject;
    /// The part axis placement turns toward the surface.
    zelvar::Vec3 targetPartRotation{0, 1, 0};
    std::vector<zelvar::Ref<zelvar::SceneObject>> SelectedGroupObjects;
    static inline bool objectSelected = false;
    /// Depth from the camera at which the pointer is projected while dragging [m].
    static inline float oSInitPos = 0.0f;
    static inline std::vector<zelvar::Vec3> oSGInitPos;
    /// Screen offset added to the pointer [px].
    zelvar::Vec2 plusPointerPos;
    /// k + 1: catalogue part k chosen; 0: eraser; negative: nothing chosen.
    int NextInstantiate = -1;
    float distanceToAxisCenter = 0.0f; ///< [m]
    zelvar::Vec3 SelectedDirection;
    static inline SelectedObjectConnectionTypes SelectedObjectConnection = SelectedObjectConnectionTypes::NoConnection;
    zelvar::Ref<zelvar::SceneObject> ConnectionIcon;
    zelvar::Vec3 hitPoint;  ///< world [m]
    zelvar::Vec3 hitNormal; ///< world
    /// What the selected part is linked to on release: a part or the floor.
    zelvar::Ref<zelvar::SceneObject> sOConnectedTo;
    /// The pointer projected into the scene and snapped [m].
    zelvar::Vec3 projectedPosition;
    /// The grab point in the selected part's frame [m].
    zelvar::Vec3 basePosition;
    static inline ToolTypes Tool = ToolTypes::Build;
    static inline SelectTypes SelectType = SelectTypes::Single;
    zelvar::Vec2 initialPointerPos; ///< [px]
    zelvar::Vec2 pointerPos;        ///< [px], offset by plusPointerPos
    static inline bool FairingVisible = false;
    std::shared_ptr<zelvar::Material> Highlight;
    float touchTime = 0.0f; ///< [s]
    /// Cells per side of a square face for snapping, 1 to 5.
    static inline int subdivisionQuantity = 1;
    zelvar::Ref<zelvar::ui::Text> massIndicator;
    zelvar::Ref<zelvar::ui::Text> volumeIndicator;
    /// The labels' authored texts, captured before the first frame: the prefixes of the figures.
    std::string massIndicatorText;
    std::string volumeIndicatorText;
    /// The on-screen marker of the centre of mass: an interface image, placed in its parent's
    /// canvas units (a plain object is placed at the screen point [px]).
    zelvar::Ref<zelvar::SceneObject> CenterOfMass;
    std::vector<std::shared_ptr<zelvar::Material>> InvisibleMaterial;
    zelvar::Ref<zelvar::SceneObject> PipingSystem;
    zelvar::Ref<zelvar::SceneObject> pipeRep;
    zelvar::Ref<zelvar::SceneObject> RotatePart;
    std::shared_ptr<zelvar::Material> ModelConnect;
    /// Working copies of the mesh the connection preview examines.
    std::vector<zelvar::Vec3> vertices;
    std::vector<int> triangles;

    static void resetStatics();

    void start() override;
    void update() override;

    // --- tools and selection ---
    void UseTool(int index);
    void SetSelectType(bool b);
    void TryToSelect();
    void Select(zelvar::SceneObject* tr);
    void Deselect();
    void Indicator();
    void StopShowItem();

    // --- attachment ---
    void FindConnection();
    /// `normal`: unit normal in the examined node's frame; `ge`: the floor was hit.
    void ModelConnectRepresentation(zelvar::Vec3 normal, bool ge);
    std::vector<zelvar::Vec3> SquareGrid(const std::vector<zelvar::Vec3>& mainSquare, zelvar::Vec3 hitP) const;
    static bool pointIsInsideQuadrilateral(const std::vector<zelvar::Vec3>& vertices, zelvar::Vec3 point);
    static bool SameSide(zelvar::Vec3 p1, zelvar::Vec3 p2, zelvar::Vec3 a, zelvar::Vec3 b);
    void CreateSideConnection();
    void idConnect();
    void idDisconnectAll();

    // --- placement and the move tool ---
    void MoveObject();
    /// Cycles the armed axis; a part selected in place turns to it at once.
    void SetPartAxis();
    /// Reverses the armed axis; a part selected in place turns to it at once.
    void SetPartDirection();
    /// Puts the part selected in place back on what it stands on with the armed axis toward that
    /// surface (`previousAxis`: the axis it was placed with). Links stay; its pipes follow.
    void TurnSelectedPart(zelvar::Vec3 previousAxis);
    /// How far the part reaches below the floor [m]; 0 when it does not.
    static float floorPenetration(const zelvar::SceneObject& part);
    /// Height of the building's floor [m].
    static constexpr float kFloorLevel = 0.0f;
    /// `vec` snapped to the 0.2 grid.
    static zelvar::Vec3 RoundVector(zelvar::Vec3 vec);
    void MoveTool();
    zelvar::Vec3 AxisToMove();
    void SelectAxisArrow();
    void DeselectAxisArrow();
    void MoveObjectInAxis();

    // --- build tool, part palette and deletion ---
    /// The build tool's per-frame step.
    void BuildTool();
    /// Creates catalogue part NextInstantiate - 1 under the pointer and takes it in hand.
    void InstantiatePart();
    /// Fills and shows the information panel for catalogue part `Part`.
    void ShowItem(int Part);
    /// The eraser's release step: deletes the selected part when the release lands on it.
    void Eraser();
    /// Deletes the selected part, leaving no link to it behind.
    void DestroySelectedObject();

    // --- resizing, tank filling, paint and fairings ---
    /// Fills the resize bar from a part's half extents [m]: the fields and sliders show the real
    /// diameter and height, twice the half extents, in metres.
    void SetAdaptableSettings(float width, float height);
    /// Resizes the selected resizable part to the bar's diameter and height (halved into its half
    /// extents), paints it with the bar's paint and
    /// refills it if it is a tank. A field that does not hold a positive number changes nothing.
    void ChangeAdaptablePart();
    /// Both size fields hold a usable size.
    bool AdaptableSettingsFilled() const;
    /// Row i's field shows its slider's size (row 0 width, 1 height).
    void SetTextAdaptable(int i);
    /// Row i's slider follows its field; text that is not a number changes nothing.
    void SetSliderAdaptable(int i);
    /// Fills the selected tank to capacity: 100 mol per unit of volume.
    void SetTankSettings();
    void SetPaintColor(int c);
    /// Refits every stage separator's fairing to the parts around it.
    void UpdateFairings();
    /// Switches the fairing see-through view on or off.
    void FairingVisibility(bool set);
    /// Brings every fairing in line with the see-through view.
    void RefreshFairingVisibility();

    // --- piping tool ---
    /// The outlet handle whose pipe is being drawn.
    static inline zelvar::Ref<pipingCircle> selectedPipe;
    /// The inlet handle under the pointer.
    static inline zelvar::Ref<pipingCircle> endPipe;
    /// The piping tool's step: draws the pipe being dragged and records it on release.
    void PipeTool();
    /// Rebuilds a handle for every outlet and inlet in the building.
    void FindPipes();
    /// Removes every handle (also when the construction is deleted).
    void DeletePipingCircles();

private:
    zelvar::SceneObject* preview() const;
    zelvar::SceneObject* selected() const { return SelectedObject.get(); }
    VABMode* selectedPart() const;
    bool pointerRay(uint32_t mask, zelvar::RaycastHit& hit) const;
    /// Puts the centre-of-mass marker at a screen point [px].
    void placeMarker(zelvar::Vec3 screen);
    /// Places and turns `part` for an attachment of `kind` at `at` with normal `n` (or at
    /// `projected` without one), with axis `t` toward the surface, and lifts it out of the floor.
    void placePart(VABMode& part, SelectedObjectConnectionTypes kind, zelvar::Vec3 at, zelvar::Vec3 n,
                   zelvar::Vec3 projected, zelvar::Vec3 t);
    void liftGroupAboveFloor();
    // build tool
    bool overInterface() const;
    /// Puts the indicator prefixes and the information panel into the current language when it changed.
    void followLanguage();
    std::string textLanguage_;
    std::string massIndicatorBase_, volumeIndicatorBase_;
    /// The sums behind the labels, kept until a part is added, removed, moved or changes its
    /// mass or volume (the scene's and the parts' change counts say when).
    struct IndicatorSums {
        IndicatorSums() = default;
        // A copied core works its sums out afresh in its own scene.
        IndicatorSums(const IndicatorSums&) {}
        IndicatorSums& operator=(const IndicatorSums&) {
            valid = false;
            return *this;
        }
        bool valid = false;
        uint64_t partChanges = 0, figureChanges = 0;
        float mass = 0.0f;
        zelvar::Vec3 weighted;
        std::string massText, volumeText;
        std::string massPrefix, volumePrefix;
    } indicator_;
    /// The information panel's part and its translated name and mass line.
    int shownItem_ = -1;
    std::string shownName_;
    std::string shownMass_;
    static bool pointerHeld();
};

} // namespace ZelvarG
