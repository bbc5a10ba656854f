#pragma once
#include "craft/SavedRocket.h"

#include <string_view>

namespace ZelvarG {

/// Reads a build file's text straight into its record, without building a JSON document first:
/// loading a 1000-part design spent most of its parsing time allocating the document.
///
/// It reads what the general reader reads, the same way (members by key, unknown and null
/// members skipped, only the first paint, pipe and contents entry kept, the reserved pipe
/// members ignored, numbers converted by the same rules). Whenever it is not sure — damaged or
/// unusual text, an escape in a string, a duplicate member, a number out of range — it gives up
/// and the caller reads the text the general way, which also words the error.
class BuildFileReader {
public:
    /// True with `out` filled when the text was read; false (with `out` unspecified) when the
    /// general reader must decide.
    static bool read(std::string_view text, SavedRocket& out);
};

} // namespace ZelvarG
