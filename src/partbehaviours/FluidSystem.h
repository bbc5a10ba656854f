#pragma once
#include "engine/core/Component.h"
#include "engine/platform/JsonRecord.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace ZelvarG {

class pipeManager;
class VABMode;

/// Moves propellant between joined containers of every spacecraft below this node, from the
/// higher ideal-gas pressure to the lower, and keeps every container's mass current.
class FluidSystem : public zelvar::Component {
public:
    ~FluidSystem() override;

    /// Global scale of every transfer rate.
    float transferScale = 1.0f;
    /// The flight scene's scale: tanks of the sizes the building's size bars give even out in
    /// a few tenths of a second to a second without overshooting at 30 to 60 frames a second,
    /// and a pump still feeds the largest engine with a pressure drop of about 1 %.
    static constexpr float kFlightTransferScale = 0.001f;

    /// One frame's transfer from pm1 toward pm2 (negative flow runs back), then pm2's mass.
    void fluidTransfer(pipeManager& pm1, pipeManager& pm2);
    /// [mol] moved in one frame for the pressures and the radii [m] of the two parts.
    float molesTransferred(float pressure1, float pressure2, float radius1, float radius2) const;

    void update() override;

    ZELVAR_FIELDS(transferScale)

private:
    struct Container {
        int id = 0;
        pipeManager* pm = nullptr;
        VABMode* part = nullptr;
    };
    void exchange(const Container& c1, const Container& c2);
    void transferCraft(const zelvar::SceneObject& craft);
    const Container* findContainer(int id) const;

    // Rebuilt for every spacecraft each frame; kept to reuse the storage.
    std::vector<Container> containers_; // child order
    std::vector<Container> sorted_;     // by id, for ids too sparse for a table
    std::vector<const Container*> byId_;
    bool denseIds_ = false;
};

} // namespace ZelvarG
