#include "assembly/VABMode.h"

namespace ZelvarG {

VABMode::~VABMode() = default;

} // namespace ZelvarG
