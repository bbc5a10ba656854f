#include "flight/PartGravity.h"

namespace ZelvarG {

PartGravity::~PartGravity() = default;

} // namespace ZelvarG
