/*
 * Builds the saved-build window and the object that stores and loads designs, joining the two by
 * object name. buildFileSystem runs first: it fills in RocketSave while its object is inactive and
 * then activates it. buildSavedBuildBrowser makes the hidden window, its scrolling strip and its
 * controls, whose listeners call LoadButtonScroll, and then hands the entry template and the
 * notices to the RocketSave it finds on "FileSystem". openSavedBuildBrowser later shows the window
 * and starts the listing. Wiring that finds no partner is left undone, in most cases with a log
 * line, so the order of the calls matters.
 */
#include "scenes/BrowserUi.h"

#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "craft/ButtonLoadSystem.h"
#include "craft/LoadButtonScroll.h"
#include "craft/RocketSave.h"
#include "craft/ThumbTaker.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "scenes/UiBuild.h"
#include "shell/FadeUI.h"

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr Vec2 kLeft{0, 0.5f};
constexpr Rgba kDim{0.78f, 0.82f, 0.9f, 1};
constexpr Rgba kDanger{0.91f, 0.066f, 0.137f, 1};

// Hands back the pointer it was given, so that a control can be made and placed in one expression.
template <class T> T* placed(T* c, Vec2 anchor, Vec2 position, Vec2 size) {
    rt(c)->place(anchor, position, size);
    return c;
}

/// The active object of that name, else an inactive one.
SceneObject* findAny(const Scene& scene, const std::string& name) {
    if (SceneObject* o = scene.find(name)) return o;
    // The fallback walks the whole object list, because windows and wired objects here are often
    // inactive. Objects already waiting to be destroyed are skipped, so nothing gets wired to one
    // that is about to go.
    for (const auto& o : scene.objects())
        if (o->name == name && !o->destroyPending()) return o.get();
    return nullptr;
}

// Tags the text's own object and returns the text, so the call can wrap a creation or lead
// straight on to another setting.
ui::Text* translatable(ui::Text* t) {
    t->object()->tag = kTranslatable;
    return t;
}

ui::Button* button(SceneObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                   Vec2 position, Vec2 size) {
    ui::Button* b = placed(DefaultControls::button(parent, name, label), anchor, position, size);
    if (auto* t = b->object()->getComponentInChildren<ui::Text>()) {
        t->fontSize = 24.0f;
        translatable(t);
    }
    return b;
}

ui::InputField* field(SceneObject* parent, const std::string& name, const std::string& placeholder, Vec2 anchor,
                      Vec2 position, Vec2 size) {
    ui::InputField* f = placed(DefaultControls::inputField(parent, name, placeholder), anchor, position, size);
    // The placeholder is found by its child name; without such a child the field still works and
    // simply carries no tag.
    if (SceneObject* p = f->object()->find("Placeholder")) p->tag = kTranslatable;
    f->characterLimit = 60;
    return f;
}

/// A notice that hides itself a few seconds after it is shown.
SceneObject* notice(SceneObject* canvas, const std::string& name, const std::string& text) {
    ui::Image* back = placed(DefaultControls::panel(canvas, name, DefaultControls::kPanel), kTop, {0, -90},
                             {460, 64});
    // The notice lies over other controls at the top of the canvas, so it must not take presses
    // meant for them.
    back->raycastTarget = false;
    ui::Text* t = DefaultControls::text(back->object(), "Text", text, 26.0f, DefaultControls::kLight,
                                        TextAnchor::MiddleCenter);
    rt(t)->stretch(12, 4, 12, 4);
    translatable(t);
    SceneObject* o = back->object();
    o->addComponent<FadeUI>();
    o->setActive(false);
    return o;
}

/// One entry of the strip: child 0 the thumbnail area, child 1 the picture, child 2 the name.
SceneObject* entryTemplate(SceneObject* parent) {
    ui::Image* back = placed(DefaultControls::panel(parent, "ButtonPrefab", Rgba(1, 1, 1, 0.08f)), kLeft, {0, 0},
                             {220, 270});
    SceneObject* entry = back->object();
    // The order of creation from here to the name fixes the child indices 0, 1 and 2. A new child
    // belongs after these three, or the indices shift.
    ui::Image* area = placed(DefaultControls::panel(entry, "ThumbArea", Rgba(0.02f, 0.03f, 0.05f, 1)), kTop,
                             {0, -10}, {200, 200});
    area->raycastTarget = false;
    // Clear until a thumbnail is shown in it.
    ui::Image* picture = placed(DefaultControls::image(entry, "Thumb", Rgba::clear()), kTop, {0, -12}, {196, 196});
    picture->raycastTarget = false;
    ui::Text* name = placed(DefaultControls::text(entry, "Name", "Unreadable build", 22.0f, DefaultControls::kLight,
                                                  TextAnchor::MiddleCenter),
                            kBottom, {0, 8}, {210, 44});
    name->wrap = false;
    auto* load = entry->addComponent<ButtonLoadSystem>();
    auto* press = entry->addComponent<ui::Button>();
    press->targetGraphic = back;
    press->onClick.addListener([load = Ref<ButtonLoadSystem>(load)] {
        if (load) load->Load();
    });
    // The template itself stays hidden; it is only the pattern handed to RocketSave as
    // ButtonPrefab.
    entry->setActive(false);
    return entry;
}

} // namespace

void buildFileSystem(Scene& scene) {
    SceneObject* fs = scene.createObject("FileSystem");
    // Wired before it awakes: awaking loads the persistent build.
    fs->setActive(false);
    auto* save = fs->addComponent<RocketSave>();
    std::string error;
    // A null catalogue is logged with its reason and the build goes on, so the scene still comes
    // up, but without parts for RocketSave.
    save->PartsPrefab = PartCatalogue::shared(&error);
    if (!save->PartsPrefab) Log::error("FileSystem: no part catalogue: ", error);
    // The core may be inactive or absent. When it has a highlight material the same one is shared
    // here; otherwise the next step makes a separate one, so Highlight is not null once this is
    // done.
    if (SceneObject* core = findAny(scene, "RAUCore"))
        if (auto* rau = core->getComponent<RAUCore>(); rau && rau->Highlight) save->Highlight = rau->Highlight;
    if (!save->Highlight) save->Highlight = std::make_shared<Material>("highlight");
    if (SceneObject* name = findAny(scene, "RocketName")) save->RocketName = name->getComponent<ui::InputField>();

    SceneObject* thumbObj = scene.createObject("ThumbCamera");
    // Inactive from the start and left so here: the camera is handed over through ThumbCamera
    // below for whoever needs a picture.
    thumbObj->setActive(false);
    auto* cam = thumbObj->addComponent<Camera>();
    cam->orthographic = true;
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.06f, 0.08f, 0.13f, 1};
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 500.0f;
    cam->logarithmicDepth = false;
    cam->depth = -10.0f;
    thumbObj->addComponent<ThumbTaker>()->myCamera = cam;
    save->ThumbCamera = thumbObj;
    // Has to come last. Activating the object lets RocketSave awake and load the persistent build,
    // which needs the catalogue, the highlight and the thumbnail camera set above.
    fs->setActive(true);
}

SceneObject* buildSavedBuildBrowser(Scene& scene, SceneObject* canvas) {
    ui::Image* window = DefaultControls::panel(canvas, "LoadCrafts", DefaultControls::kPanel);
    rt(window)->stretch(70, 50, 70, 50); // 1140 x 620 on the reference canvas
    SceneObject* root = window->object();
    // Shades the whole screen round the window and takes its clicks: the building waits while the
    // browser is open. Reaching far past the window covers screens wider than the reference.
    ui::Image* shade = DefaultControls::image(root, "Shade", Rgba(0.0f, 0.0f, 0.0f, 0.45f));
    // Negative insets push the edges outward: 4000 units past each side of the 1140 x 620 window
    // gives a shade of 9140 x 8620, still centred on it.
    rt(shade)->stretch(-4000, -4000, -4000, -4000);
    // The window's own backdrop again, over the shade.
    rt(DefaultControls::panel(root, "Backdrop", DefaultControls::kPanel))->stretch();

    ui::Text* title = placed(DefaultControls::text(root, "Title", "Saved builds", 34.0f), kTopLeft, {32, -22},
                             {420, 50});
    translatable(title)->wrap = false;
    ui::InputField* search = field(root, "Search", "Search", kTopRight, {-130, -26}, {360, 48});
    // With the pivot in the top right corner the position gives that corner. The field ends 130
    // units from the window's right edge, while the Close button takes up 24 to 120, which leaves
    // a gap of 10.
    rt(search)->pivot = {1, 1};
    ui::Button* close = button(root, "Close", "Close", kTopRight, {-24, -26}, {96, 48});
    rt(close)->pivot = {1, 1};
    // The listener holds a Ref and tests it, so a press after the window is gone does nothing.
    // Closing only hides the window, and it can be opened again.
    close->onClick.addListener([w = Ref<SceneObject>(root)] {
        if (w) w->setActive(false);
    });

    ui::Image* view = placed(DefaultControls::image(root, "LoadCraftsView", Rgba(0, 0, 0, 0.25f)), kTop,
                             {0, -96}, {1080, 300});
    rt(view)->pivot = {0.5f, 1};
    // Clips the strip to the view, as a strip with many entries runs past its 1080 units.
    view->object()->addComponent<ui::RectMask>();
    SceneObject* strip = DefaultControls::element(view->object(), "LoadCraftsButtons")->object();
    // The strip is as large as one entry, 220 x 270, and starts 20 units in from the left edge of
    // the view.
    rt(strip->getComponent<ui::RectTransform>())->place(kLeft, {20, 0}, {220, 270});
    strip->addComponent<AudioSource>();
    auto* scroll = strip->addComponent<LoadButtonScroll>();
    // 240 units from entry to entry, with entries 220 wide, leaves 20 between neighbours.
    scroll->EntrySpacing = kBrowserEntrySpacing;
    // Dragging right moves the strip right; the pull back is gentle, as the overrun is squared.
    scroll->Multiplier = -1.0f;
    // Equal to the x at which the strip was placed; change the two together.
    scroll->minimX = 20;
    scroll->Smoothness = 0.0001f;
    scroll->Search = search;
    // Runs on each change of the text. The new text is ignored here, since the scroll was given
    // the field itself just above.
    search->onValueChanged.addListener([s = Ref<LoadButtonScroll>(scroll)](const std::string&) {
        if (s) s->SearchCrafts();
    });

    ui::Image* marker = DefaultControls::panel(view->object(), "Select", DefaultControls::kAccent);
    // 12 more than the 200-unit thumbnail area, so a marker centred on one shows a rim of 6 on
    // each side.
    rt(marker)->sizeDelta = {212, 212};
    marker->raycastTarget = false;
    marker->object()->setActive(false);
    scroll->Select = marker->object();

    SceneObject* options = DefaultControls::element(root, "SelectedCraftOptions")->object();
    rt(options->getComponent<ui::RectTransform>())->place(kBottom, {0, 28}, {1080, 150});
    ui::Text* renameLabel = placed(DefaultControls::text(options, "RenameLabel", "Name", 24.0f, kDim), kBottomLeft,
                                   {4, 60}, {400, 36});
    rt(renameLabel)->pivot = {0, 0};
    translatable(renameLabel)->wrap = false;
    ui::InputField* name = field(options, "InputName", "Design name", kBottomLeft, {0, 0}, {420, 56});
    // Pivots in the bottom corners make the positions count from the panel's corners. From the
    // left the field covers 0 to 420 and Rename 440 to 610; from the right Load covers 0 to 190
    // and Delete 210 to 380.
    rt(name)->pivot = {0, 0};
    scroll->InputName = name;
    ui::Button* rename = button(options, "Rename", "Rename", kBottomLeft, {440, 0}, {170, 56});
    rt(rename)->pivot = {0, 0};
    rename->onClick.addListener([s = Ref<LoadButtonScroll>(scroll)] {
        if (s) s->RenameCraft();
    });
    ui::Button* remove = button(options, "Delete", "Delete", kBottomRight, {-210, 0}, {170, 56});
    rt(remove)->pivot = {1, 0};
    if (auto* img = remove->getComponent<ui::Image>()) img->color = kDanger;
    // Asks first: this press does not delete the design itself.
    remove->onClick.addListener([s = Ref<LoadButtonScroll>(scroll)] {
        if (s) s->AskToDeleteCraft();
    });
    ui::Button* load = button(options, "Load", "Load", kBottomRight, {0, 0}, {190, 56});
    rt(load)->pivot = {1, 0};
    load->onClick.addListener([s = Ref<LoadButtonScroll>(scroll)] {
        if (s) s->LoadCraft();
    });
    options->setActive(false);
    scroll->SelectedCraftOptions = options;

    // The template sits outside the strip so that it is never listed.
    SceneObject* templ = entryTemplate(root);

    // The notices hang on the canvas and not on the window, because a child of the hidden window
    // could not be seen while the browser is closed.
    SceneObject* saving = notice(canvas, "SavingText", "Saving build");
    SceneObject* loading = notice(canvas, "LoadingText", "Loading build");
    SceneObject* empty = notice(canvas, "BuildARocket", "Build a rocket first");
    // Needs buildFileSystem to have run. If it has not, a warning is logged and the window is
    // still returned, but its template and notices reach no RocketSave.
    if (SceneObject* fsObj = findAny(scene, "FileSystem"); fsObj && fsObj->getComponent<RocketSave>()) {
        RocketSave* save = fsObj->getComponent<RocketSave>();
        save->ButtonPrefab = templ;
        save->SavingText = saving;
        save->LoadingText = loading;
        save->BuildARocket = empty;
    } else {
        Log::warning("saved-build browser: no RocketSave on \"FileSystem\"; build it first");
    }
    // Hidden once everything is wired; openSavedBuildBrowser finds it again by name through
    // findAny, which also sees inactive objects.
    root->setActive(false);
    return root;
}

void openSavedBuildBrowser(Scene& scene) {
    SceneObject* window = findAny(scene, "LoadCrafts");
    SceneObject* fsObj = findAny(scene, "FileSystem");
    RocketSave* save = fsObj ? fsObj->getComponent<RocketSave>() : nullptr;
    // Both are needed: a window without RocketSave would have no list to show, so nothing is
    // opened and the reason is logged.
    if (!window || !save) {
        Log::warning("saved-build browser: no \"LoadCrafts\" or no RocketSave on \"FileSystem\"");
        return;
    }
    window->setActive(true);
    save->SearchFiles();
}

} // namespace ZelvarG
