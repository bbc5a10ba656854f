/*
 * Sets the global time scale outright, so pauses do not nest.
 */
#include "shell/PauseGame.h"

#include "engine/core/Time.h"

namespace ZelvarG {

void PauseGame::Pause() { zelvar::Time::timeScale = 0.0f; }

void PauseGame::UnPause() { zelvar::Time::timeScale = 1.0f; }

} // namespace ZelvarG
