#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace ZelvarG {

/// Shows the splash overlay for 3 s, once per run of the application.
class SplashScreen : public zelvar::Component {
public:
    /// The splash has been shown in this run.
    static inline bool gamestarted = false;
    zelvar::Ref<zelvar::SceneObject> SplashScr;

    /// How long the splash shows [s].
    static constexpr double kShowTime = 3.0;

    void start() override;

    static void resetStatics() { gamestarted = false; }
};

} // namespace ZelvarG
