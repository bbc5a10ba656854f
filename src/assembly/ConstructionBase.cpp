/*
 * Holds the out-of-line definition of the class's defaulted destructor.
 */
#include "assembly/ConstructionBase.h"

namespace ZelvarG {

ConstructionBase::~ConstructionBase() = default;

} // namespace ZelvarG
