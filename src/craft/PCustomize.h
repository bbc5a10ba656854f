#pragma once
#include "engine/platform/JsonRecord.h"

namespace ZelvarG {

/// Size and paint of a paintable part.
struct PCustomize {
    float Width = 0;
    float Height = 0;
    /// Index into the catalogue's paint materials.
    int PaintStyle = 0;

    ZELVAR_FIELDS(Width, Height, PaintStyle)
};

} // namespace ZelvarG
