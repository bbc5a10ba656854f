#pragma once
#include "craft/FluidContent.h"
#include "craft/PCustomize.h"
#include "craft/Piping.h"
#include "engine/math/Vec3.h"
#include "engine/platform/JsonRecord.h"

#include <string>
#include <vector>

namespace ZelvarG {

/// One part of a design (one record per part despite the plural name).
struct Parts {
    /// Name of the catalogue entry the part was made from.
    std::string name;
    /// Identity within the design.
    int id = 0;
    /// Ids of the parts this one is structurally attached to.
    std::vector<int> id_connected;
    /// Relative to the design's root object [m].
    zelvar::Vec3 pos;
    /// Euler angles relative to the design's root object [deg].
    zelvar::Vec3 rot;
    /// Empty, or one entry for a paintable part.
    std::vector<PCustomize> pctm;
    /// Empty, or one entry for a part with a propellant container.
    std::vector<Piping> piping;
    /// Empty, or one entry when the container is a tank.
    std::vector<FluidContent> fluid;

    ZELVAR_FIELDS(name, id, id_connected, pos, rot, pctm, piping, fluid)
};

} // namespace ZelvarG
