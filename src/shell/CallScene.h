#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Task.h"

#include <memory>
#include <string>

namespace zelvar {
class SceneObject;
struct SceneLoad;
namespace ui {
class Image;
}
} // namespace zelvar

namespace ZelvarG {

class MenuData;

/// The scene controller on "SceneController": fades scenes in and out, loads the next one behind
/// a loading screen with a progress bar, toggles the pause menu and opens the message windows.
class CallScene : public zelvar::Component {
public:
    /// Shown at creation, hidden 1 s later.
    zelvar::Ref<zelvar::SceneObject> FadeIn;
    /// Shown when a scene change begins.
    zelvar::Ref<zelvar::SceneObject> FadeOut;
    /// The loading screen, shown when the next scene starts loading.
    zelvar::Ref<zelvar::SceneObject> FadeDef;
    /// Notice shown for 3 s when a launch is asked for with nothing built.
    zelvar::Ref<zelvar::SceneObject> BuildARocket;
    /// The pause menu.
    zelvar::Ref<zelvar::SceneObject> Menu;
    zelvar::Ref<zelvar::SceneObject> MissionFailedWindow;
    zelvar::Ref<zelvar::SceneObject> WindowTemplate;
    /// The loading screen's picture.
    zelvar::Ref<zelvar::ui::Image> loadingScreen;
    /// The progress bar; its fill amount shows the progress.
    zelvar::Ref<zelvar::ui::Image> sliderBar;
    /// The loading-screen pictures.
    std::shared_ptr<MenuData> md;
    /// The scene this controller is in.
    std::string sceneName;
    /// The scene a pending change will load.
    std::string ToLoadScene;

    /// The pause menu is open.
    static inline bool GamePaused = false;
    /// The current scene is "RocketAssembly".
    static inline bool VABMode = false;
    /// A scene change is under way.
    static inline bool loadScene = false;
    /// A launch was requested; the flight loader clears it.
    static inline bool LoadVABRocket = false;

    /// How long the fades take [s].
    static constexpr double kFadeTime = 1.0;
    /// How long the empty-construction notice shows [s].
    static constexpr double kBuildARocketTime = 3.0;
    /// Delay before the mission-failed window opens [s].
    static constexpr double kMissionFailedDelay = 2.0;

    /// Changes to the scene `name` behind the fade and the loading screen. A scene that does not
    /// exist is refused with a log line and the current scene carries on.
    void LoadScene(const std::string& name);
    /// Loads the scene at once: no fade, no loading screen, no saving of the construction (the
    /// world of the flight scene is written).
    void SimpleLoad(const std::string& SceneName);
    /// The launch control of the assembly building.
    void VAB();
    /// Opens or closes the pause menu (time keeps running).
    void Pause();

    /// Opens a message window on the active scene's controller; `function` is what its main
    /// button does (see TemplateWindow). Without a controller, a template or "Center" it logs a
    /// warning and opens nothing. Returns the window, or nullptr.
    static zelvar::SceneObject* GenerateWindow(const std::string& windowname, const std::string& windownamecolor,
                                               const std::string& title, const std::string& description,
                                               int function);
    void GenerateDeleteCurrentCraftWindow();
    void GenerateDeleteSelectedCraftWindow();
    /// Opens the mission-failed window kMissionFailedDelay seconds from now.
    void GenerateMissionFailedWindow();
    /// The mission-failed window at once (what the delayed call runs). Returns it, or nullptr.
    zelvar::SceneObject* OpenMissionFailedWindow();

    /// The progress bar's fill for a reported load progress: full at 0.9.
    static float progressFill(float progress);

    void awake() override;
    void start() override;
    void update() override;

    static void resetStatics() { GamePaused = VABMode = loadScene = LoadVABRocket = false; }

private:
    zelvar::Task loadingTask(std::string name);
    void abandonLoad();
    void saveConstruction();
    /// In "Launch": writes the world file, before the scene goes and when the pause menu opens.
    void saveWorld();
    zelvar::Ref<zelvar::SceneObject> hiddenCamera_;
};

} // namespace ZelvarG
