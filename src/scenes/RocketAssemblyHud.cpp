// The assembly building's interface around the edges of the screen.
#include "scenes/RocketAssemblyHud.h"

#include "assembly/BlueVAB.h"
#include "assembly/ConstructionHistory.h"
#include "assembly/RadialSymmetry.h"
#include "assembly/RAUCore.h"
#include "assembly/SimmetryMode.h"
#include "assembly/VABCameraFunctions.h"
#include "assembly/VABCenterOfMass.h"
#include "assembly/Zoom.h"
#include "craft/RocketSave.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/AssemblyCoreUi.h"
#include "scenes/BrowserUi.h"
#include "scenes/PaletteUi.h"
#include "scenes/PartSettingsUi.h"
#include "scenes/SettingsWindow.h"
#include "scenes/StagePanelUi.h"
#include "scenes/ShellUi.h"
#include "scenes/UiBuild.h"
#include "shell/CallScene.h"
#include "shell/TranslationManager.h"
#include "shell/UITouched.h"

#include <string>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr Rgba kLaunchGreen{0.13f, 0.68f, 0.3f, 1};
constexpr Rgba kDanger{0.82f, 0.18f, 0.2f, 1};
constexpr Rgba kDim{0.16f, 0.2f, 0.28f, 0.92f};

template <class T> T* at(T* c, Vec2 anchor, Vec2 position, Vec2 size) {
    rt(c)->place(anchor, position, size);
    return c;
}

void translatable(SceneObject* o) {
    for (ui::Text* t : o->getComponentsInChildren<ui::Text>(true)) t->object()->tag = kTranslatable;
}

ui::Button* button(SceneObject* parent, const std::string& name, const std::string& label, Vec2 anchor, Vec2 pos, Vec2 size,
                   Rgba color = DefaultControls::kAccent, float fontSize = 22.0f) {
    ui::Button* b = at(DefaultControls::button(parent, name, label), anchor, pos, size);
    b->getComponent<ui::Image>()->color = color;
    b->object()->getComponentInChildren<ui::Text>()->fontSize = fontSize;
    translatable(b->object());
    return b;
}

// Calls a component found by object name, or says in the log that the building has none.
template <class C, class F> void callOn(Scene& scene, const char* objectName, F&& f) {
    SceneObject* o = scene.find(objectName);
    C* c = o ? o->getComponent<C>() : nullptr;
    if (c) f(*c);
    else Log::info("RocketAssembly: no ", objectName, " in this building");
}

void buildDesignPanel(Scene& scene, SceneObject* canvas) {
    using L = AssemblyLayout;
    ui::Image* panel = at(DefaultControls::panel(canvas, "DesignPanel", DefaultControls::kPanel), kTopRight,
                          {-L::kMargin, -L::kMargin}, {L::kDesignPanelWidth, 124});
    SceneObject* p = panel->object();
    // Save, Load and New are wide enough for their words in every shipped language.
    ui::InputField* name = at(DefaultControls::inputField(p, "RocketName", "Rocket name"), kTopLeft, {10, -10}, {310, 48});
    name->characterLimit = 40;
    // The placeholder is the game's text; what is typed is the player's.
    if (ui::Graphic* hint = name->placeholder.get()) hint->object()->tag = kTranslatable;
    ui::Button* launch = button(p, "LaunchButton", "Launch", kTopRight, {-10, -10}, {148, 104}, kLaunchGreen, 28.0f);
    launch->onClick.addListener([&scene] { callOn<CallScene>(scene, "SceneController", [](CallScene& c) { c.VAB(); }); });

    ui::Button* save = button(p, "SaveButton", "Save", kTopLeft, {10, -66}, {100, 48});
    save->onClick.addListener([&scene] { callOn<RocketSave>(scene, "FileSystem", [](RocketSave& r) { r.SaveFile(false); }); });
    ui::Button* load = button(p, "LoadButton", "Load", kTopLeft, {115, -66}, {100, 48});
    load->onClick.addListener([&scene] { openSavedBuildBrowser(scene); });
    ui::Button* clear = button(p, "NewButton", "New", kTopLeft, {220, -66}, {100, 48}, kDanger);
    clear->onClick.addListener([&scene] {
        callOn<CallScene>(scene, "SceneController", [](CallScene& c) { c.GenerateDeleteCurrentCraftWindow(); });
    });
}

// Undo and redo, on the right under the camera controls, away from where parts are dropped.
void buildHistoryControls(SceneObject* canvas, Scene& scene) {
    using L = AssemblyLayout;
    auto* history = scene.createObject("ConstructionHistory")->addComponent<ConstructionHistory>();
    ui::Image* panel = at(DefaultControls::panel(canvas, "History", DefaultControls::kPanel), kTopRight,
                          {-L::kMargin, -L::kMargin - 298.0f}, {196, 64});
    // Radial symmetry beside them: how many copies round the axis a side part comes with.
    ui::Button* symmetry = DefaultControls::button(panel->object(), "SymmetryButton", "\u00D71");
    at(symmetry, kTopLeft, {136, -6}, {52, 52});
    symmetry->getComponent<ui::Image>()->color = kDim;
    ui::Text* count = symmetry->object()->getComponentInChildren<ui::Text>();
    count->fontSize = 22.0f;
    symmetry->onClick.addListener([t = Ref<ui::Text>(count)] {
        RadialSymmetry::Next();
        if (t) t->text = "\u00D7" + std::to_string(RadialSymmetry::Count);
    });
    count->text = "\u00D7" + std::to_string(RadialSymmetry::Count);
    const struct {
        const char* name;
        const char* symbol;
        float x;
        bool undo;
    } buttons[] = {{"UndoButton", "\u21B6", 8, true}, {"RedoButton", "\u21B7", 72, false}};
    for (const auto& b : buttons) {
        ui::Button* button = DefaultControls::button(panel->object(), b.name, b.symbol);
        at(button, kTopLeft, {b.x, -6}, {56, 52});
        button->getComponent<ui::Image>()->color = kDim;
        button->object()->getComponentInChildren<ui::Text>()->fontSize = 30.0f; // a symbol, not a word
        button->onClick.addListener([h = Ref<ConstructionHistory>(history), undo = b.undo] {
            if (h) undo ? h->Undo() : h->Redo();
        });
    }
}

void buildCameraControls(SceneObject* canvas, Scene& scene, BlueVAB& blue) {
    using L = AssemblyLayout;
    SceneObject* rig = scene.find("CameraRig");
    VABCameraFunctions* height = rig ? rig->getComponent<VABCameraFunctions>() : nullptr;
    ui::Image* panel = at(DefaultControls::panel(canvas, "CameraControls", DefaultControls::kPanel), kTopRight,
                          {-L::kMargin, -L::kMargin - 224.0f}, {196, 64});
    const struct {
        const char* name;
        const char* label;
        float direction, y;
    } holds[] = {{"CameraUp", "▲", 1.0f, 8}, {"CameraDown", "▼", -1.0f, 68}};
    for (const auto& h : holds) {
        ui::Button* b = button(panel->object(), h.name, h.label, kTopLeft, {h.y, -6}, {52, 52}, kDim, 26.0f);
        auto* hold = b->object()->addComponent<Zoom>();
        hold->vab = height;
        hold->direction = h.direction;
    }
    ui::Button* sky = button(panel->object(), "BlueVABButton", "Sky", kTopLeft, {128, -6}, {60, 52}, kDim, 18.0f);
    sky->onClick.addListener([b = Ref<BlueVAB>(&blue)] {
        if (b) b->ActiveBlueVAB();
    });
}

// Moves a builder's root to another place on the screen, keeping its size.
void placeRoot(SceneObject* root, Vec2 anchor, Vec2 position) {
    if (!root) return;
    ui::RectTransform* r = root->getComponent<ui::RectTransform>();
    r->place(anchor, position, r->sizeDelta);
}

// The core's controls and indicators, the palette, the trash can, the part settings and the
// piping overlay, each moved into its region of the screen.
void buildAssemblyTools(Scene& scene, SceneObject* canvas, RAUCore& core) {
    using L = AssemblyLayout;
    buildPalette(scene, canvas, core);
    const float right = L::kPaletteWidth;
    placeRoot(buildToolBar(scene, canvas, core), kTopLeft, {right, -L::kMargin});
    SceneObject* grid = buildSubdivisionButton(scene, canvas);
    core.Simmetry = grid->getComponent<SimmetryMode>();
    placeRoot(grid, kTopLeft, {right + 404.0f, -L::kMargin});
    placeRoot(buildSelectTypeToggle(scene, canvas, core), kTopLeft, {right, -L::kMargin - 82.0f});
    placeRoot(buildAssemblyIndicators(scene, canvas, core), kTopRight, {-L::kMargin, -L::kMargin - 136.0f});
    if (core.CenterOfMass) core.CenterOfMass->addComponent<VABCenterOfMass>()->rocketObject = "Construction";
    // Up with the other tools: the lower screen is where parts are dragged, and a control there
    // would swallow the drop.
    placeRoot(buildOrientationButtons(scene, canvas, core), kTopLeft, {right + 232.0f, -L::kMargin - 82.0f});
    // Near the palette, where a part is dragged to be thrown away.
    placeRoot(buildTrashCan(scene, canvas), kBottomLeft, {right + 10.0f, 24.0f});
    buildPartSettingsBar(scene, canvas, core);
    SceneObject* piping = buildPipingSystem(scene, canvas);
    core.PipingSystem = piping;
    core.pipeRep = piping->child(2);
    // The piping hint under the top controls, clear of the design panel.
    placeRoot(piping->child(3), Vec2{0.5f, 1}, {-40.0f, -L::kMargin - 142.0f});

    // Low in the middle, clear of every control; it takes no pointer, so a drop there lands.
    ui::Text* attached = at(DefaultControls::text(canvas, "ConnectionIcon", "Attached", 22.0f, Rgba(0.4f, 0.95f, 0.55f, 1),
                                                  TextAnchor::MiddleCenter),
                            Vec2{0.5f, 0}, {0, 18}, {240, 34});
    attached->raycastTarget = false;
    attached->object()->tag = kTranslatable;
    attached->object()->setActive(false);
    core.ConnectionIcon = attached->object();
}

} // namespace

SceneObject* buildAssemblyInterface(Scene& scene, RAUCore& core, BlueVAB& blue) {
    SceneObject* canvas = DefaultControls::canvas(scene, "Canvas");
    DefaultControls::eventSystem(scene, "EventSystem");
    scene.createObject("UITouched")->addComponent<UITouched>();

    ui::Button* pause = button(canvas, "PauseButton", "II", kTopRight, {-AssemblyLayout::kMargin - AssemblyLayout::kDesignPanelWidth - 10, -AssemblyLayout::kMargin},
                               {56, 56}, kDim, 24.0f);
    pause->object()->getComponentInChildren<ui::Text>()->object()->tag = "Untagged"; // a symbol, not a word
    pause->onClick.addListener([&scene] { callOn<CallScene>(scene, "SceneController", [](CallScene& c) { c.Pause(); }); });

    buildDesignPanel(scene, canvas);
    // After the design-name field, which it wires in; it loads the construction in progress.
    buildFileSystem(scene);
    buildCameraControls(canvas, scene, blue);
    buildHistoryControls(canvas, scene);
    buildAssemblyTools(scene, canvas, core);
    buildStagePanel(canvas);

    // Windows last, so they draw over the rest of the interface.
    buildSavedBuildBrowser(scene, canvas);
    buildSettingsWindow(scene, canvas);
    buildSettingsManager(scene);
    buildSceneShell(scene, canvas, "RocketAssembly");
    // The scene's translation pass also puts the part descriptions into the player's language.
    if (SceneObject* shell = scene.find("SceneController"))
        if (auto* translations = shell->getComponent<TranslationManager>()) translations->ZelvarParts = core.Parts;
    return canvas;
}

} // namespace ZelvarG
