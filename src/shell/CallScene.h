#pragma once

namespace ZelvarG {

/// Scene-flow state shared by every scene. Only the class-level flags for now; the scene
/// controller's behaviour joins them later.
struct CallScene {
    /// The pause menu is open.
    static inline bool GamePaused = false;
    /// The current scene is "RocketAssembly".
    static inline bool VABMode = false;
    /// A scene change is under way.
    static inline bool loadScene = false;
    /// A launch was requested.
    static inline bool LoadVABRocket = false;

    static void resetStatics() { GamePaused = VABMode = loadScene = LoadVABRocket = false; }
};

} // namespace ZelvarG
