/*
 * Passes an address straight to the platform layer and returns its answer.
 */
#include "shell/OpenURL.h"

#include "engine/platform/Device.h"

namespace ZelvarG {

bool OpenURL::Open(const std::string& url) { return zelvar::Device::openUrl(url); }

} // namespace ZelvarG
