/*
 * Holds just the out-of-line destructor of a component without behaviour.
 */
#include "partbehaviours/FluidChamber.h"

namespace ZelvarG {

FluidChamber::~FluidChamber() = default;

} // namespace ZelvarG
