/*
 * Hides the splash at once if it was already shown in this run, otherwise after kShowTime seconds.
 */
#include "shell/SplashScreen.h"

#include "engine/core/SceneObject.h"

namespace ZelvarG {

void SplashScreen::start() {
    if (gamestarted) {
        if (SplashScr) SplashScr->setActive(false);
        return;
    }
    invoke(kShowTime, [s = SplashScr] {
        if (s) s->setActive(false);
    });
    gamestarted = true;
}

} // namespace ZelvarG
