#pragma once
#include "engine/platform/JsonRecord.h"

#include <vector>

namespace ZelvarG {

/// Pipe endpoints and flow neighbours of a part's propellant container.
struct Piping {
    /// Reserved: always written empty, never read.
    std::vector<int> pipe_type;
    /// Reserved: always written empty, never read.
    std::vector<float> pipe_width;
    std::vector<int> originPipeEnd_id;
    std::vector<int> endPipeOrigin_id;
    std::vector<int> originPipeEnd_pipemanager_id;
    std::vector<int> endPipeOrigin_pipemanager_id;
    /// Ids of the neighbouring parts whose containers exchange propellant with this one.
    std::vector<int> id_connected;

    ZELVAR_FIELDS(pipe_type, pipe_width, originPipeEnd_id, endPipeOrigin_id, originPipeEnd_pipemanager_id,
                  endPipeOrigin_pipemanager_id, id_connected)
};

} // namespace ZelvarG
