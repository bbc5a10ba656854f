#pragma once

namespace ZelvarG {
/// Registers every scene builder of the game with the scene manager.
void registerScenes();
} // namespace ZelvarG
