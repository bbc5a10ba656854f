#pragma once
#include "craft/FluidContent.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvar {
class Material;
class Mesh;
} // namespace zelvar

namespace ZelvarG {

class Pipe;
class VABMode;

/// A part's propellant container, the record of its pipe outlets and inlets and what they are
/// connected to, and its mass bookkeeping (dry mass plus contents).
class pipeManager : public zelvar::Component {
public:
    ~pipeManager() override;

    bool typeOfTank = false;
    /// Counts like a tank when joining parts stacked in line.
    bool typeOfSolidTank = false;
    /// Engines draw through Use and never exchange propellant with other containers.
    bool typeOfEngine = false;
    /// Joins every directly attached part that carries a container.
    bool attachedToTank = false;
    /// A directly attached tank, solid tank or engine standing in line joins this part.
    bool connectTankAbove = false;
    std::shared_ptr<zelvar::Material> pipeMaterial;
    /// Of the sphere markers at the inlets.
    std::shared_ptr<zelvar::Material> pivotMaterial;
    /// Outlets in the part's frame [m].
    std::vector<zelvar::Vec3> originPipe;
    /// Inlets in the part's frame [m].
    std::vector<zelvar::Vec3> endPipe;
    /// The tube drawn from each outlet, index-aligned with originPipe.
    std::vector<zelvar::Ref<Pipe>> pipeConstructor;
    /// Per outlet, the id of the part whose inlet it feeds; 0 unconnected.
    std::vector<int> originPipeEnd_id;
    /// Per inlet, the id of the part whose outlet feeds it; 0 unconnected.
    std::vector<int> endPipeOrigin_id;
    /// Per connected outlet, the inlet index on the other part.
    std::vector<int> originPipeEnd_pipemanager_id;
    /// Per connected inlet, the outlet index on the other part.
    std::vector<int> endPipeOrigin_pipemanager_id;
    /// Ids of the parts joined to this one without a pipe.
    std::vector<int> connected_id;
    FluidContent fluidContent;
    /// Propellant mass when the part came into the flight [kg].
    float initialMass = 0.0f;

    /// Draws compound cm at FlowRate [mol/s] for one physics step; returns the fraction of the
    /// rate the container could supply (0 when it holds no cm).
    float Use(const std::string& cm, float FlowRate);
    /// The part's actualMass = its dry Mass plus the mass of the contents.
    void updateMass();
    /// The same, for a caller that already holds the part component of this container's part.
    void updateMass(VABMode& part) const;

    /// Mass per mole of the compounds that weigh in a container; 0 for any other formula.
    static float MolarMass(const std::string& formula);

    void awake() override;
    void start() override;

    static void resetStatics();

    // Template values; materials are set in code and the connection arrays at run time.
    ZELVAR_FIELDS(typeOfTank, typeOfSolidTank, typeOfEngine, attachedToTank, connectTankAbove, originPipe, endPipe,
                  fluidContent)

private:
    void createPipeVisuals();
    /// Shared by every inlet marker; visual only, so markers add nothing to a craft's colliders.
    static inline std::shared_ptr<zelvar::Mesh> pivotMesh_;
};

} // namespace ZelvarG
