/*
 * Builds the settings window as a tree of UI objects and ties its controls to the SettingsManager
 * in the same scene. The link runs both ways: listeners on the controls look the manager up when
 * they fire, while connectSettingsWindow gives the manager references to the sliders, toggles and
 * selects. Window and manager can be built in either order, because whichever comes second makes
 * the connection. Object names serve as lookup keys, so the names used in building and the paths
 * used in connecting must agree.
 */
#include "scenes/SettingsWindow.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/UiBuild.h"
#include "shell/Select.h"
#include "shell/SettingsManager.h"

#include <string>
#include <vector>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

// Layout in panel units, with y falling down the panel. A step of 84 and a height of 56 leave 28
// between rows. Controls start at 270 and, at full width, end at 920, which leaves 40 of the 960
// wide row, the same as the label's left inset.
constexpr float kRowTop = -100.0f;
constexpr float kRowStep = 84.0f;
constexpr float kRowHeight = 56.0f;
constexpr float kControlLeft = 270.0f;
constexpr float kControlWidth = 650.0f;
constexpr Rgba kOptionColor{1, 1, 1, 0.08f};
constexpr Rgba kLabelColor{0.78f, 0.82f, 0.9f, 1};

void translatable(ui::Text* text) { text->object()->tag = kTranslatable; }

// Accepts a null scene and returns null when the object or its component is missing. The log entry
// is only at debug level because a window built before its manager passes through here too.
SettingsManager* managerOf(Scene* scene) {
    SceneObject* holder = scene ? scene->find("SettingsManager") : nullptr;
    SettingsManager* manager = holder ? holder->getComponent<SettingsManager>() : nullptr;
    if (!manager) Log::debug("SettingsWindow: no \"SettingsManager\" in the scene");
    return manager;
}

/// Calls `fn` on the scene's settings manager when the control fires; the manager may be made
/// after the window, so it is found at that moment.
template <class Fn> auto toManager(SceneObject* control, Fn fn) {
    // The argument pack lets one wrapper serve clicks with no value, toggles with a bool and
    // sliders with a float. With no manager, the control's action is skipped.
    return [scene = control->scene(), fn](auto... args) {
        if (SettingsManager* m = managerOf(scene)) fn(*m, args...);
    };
}

// Row 0 lies at -100 and row 4 at -100 - 84 * 4 = -436.
float rowY(int row) { return kRowTop - kRowStep * float(row); }

// Returns the row object so that the caller can add controls beside the label. The label spans 40
// to 260, stopping 10 short of the controls.
SceneObject* row(SceneObject* panel, const std::string& name, const std::string& label, int index) {
    ui::RectTransform* r = DefaultControls::element(panel, name);
    r->place(kTopLeft, {0, rowY(index)}, {960, kRowHeight});
    ui::Text* t = DefaultControls::text(r->object(), "Label", label, 26.0f, kLabelColor);
    rt(t)->place(kTopLeft, {40, 0}, {kControlLeft - 50, kRowHeight});
    t->wrap = false;
    translatable(t);
    return r->object();
}

/// A row of option buttons with a marker behind the chosen one.
Select* selector(SceneObject* rowObject, const std::string& name, int graphics, const std::vector<std::string>& labels,
                 float width) {
    ui::RectTransform* area = DefaultControls::element(rowObject, name);
    area->place(kTopLeft, {kControlLeft, 0}, {width, kRowHeight});
    SceneObject* o = area->object();
    Select* select = o->addComponent<Select>();
    // Within this function the value matters only when it is 3, which leaves the option labels
    // without the translation tag.
    select->graphics = graphics;

    // Drawn first, so it sits behind the options; laid out like Options, whose placement it takes.
    ui::Image* marker = DefaultControls::panel(o, "Selector", DefaultControls::kAccent);
    // The marker is decoration and must not take presses.
    marker->raycastTarget = false;
    ui::RectTransform* options = DefaultControls::element(o, "Options");
    options->stretch();
    const float n = float(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        ui::Button* b = DefaultControls::button(options->object(), "Option" + std::to_string(i), labels[i]);
        b->getComponent<ui::Image>()->color = kOptionColor;
        ui::RectTransform* br = rt(b);
        // Anchors split the width into equal shares, and the offsets trim 4 from each side. With
        // two options in a width of 280, the second runs from 0.5 to 1, so it gets 140 and is
        // drawn 132 wide.
        br->anchorMin = {float(i) / n, 0};
        br->anchorMax = {float(i + 1) / n, 1};
        br->setOffsets({4, 0}, {-4, 0});
        ui::Text* label = b->object()->getComponentInChildren<ui::Text>();
        label->fontSize = 19.0f;
        label->wrap = false;
        // Each language is named in its own language, whatever the current one.
        if (graphics != 3) translatable(label);
        // The index is copied into the listener, so each button keeps its own position, counted
        // from zero in label order.
        b->onClick.addListener([select = Ref<Select>(select), position = int(i)] {
            if (select) select->SetValue(position);
        });
    }
    select->Options = options->object();
    select->Selector = marker->object();
    return select;
}

/// An on/off switch and a level slider for the music or the effects.
void soundControls(SceneObject* rowObject, const std::string& prefix, ui::Toggle*& toggle, ui::Slider*& slider) {
    // The prefix becomes part of the object names: "Music" gives MusicToggle and MusicSlider,
    // which connectSettingsWindow looks up. Both controls are returned through the reference
    // parameters so that the caller can add listeners.
    toggle = DefaultControls::toggle(rowObject, prefix + "Toggle", "On");
    rt(toggle)->place(kTopLeft, {kControlLeft, -8}, {110, 40});
    translatable(toggle->object()->find("Label")->getComponent<ui::Text>());
    toggle->setIsOnWithoutNotify(true);
    slider = DefaultControls::slider(rowObject, prefix + "Slider");
    // The slider starts at 400, 20 past the end of the toggle, and ends at 920 like the full-width
    // selectors.
    rt(slider)->place(kTopLeft, {kControlLeft + 130, -8}, {kControlWidth - 130, 40});
}

ui::Button* windowButton(SceneObject* parent, const std::string& name, const std::string& label, Vec2 anchor,
                         Vec2 position, Vec2 size) {
    ui::Button* b = DefaultControls::button(parent, name, label);
    rt(b)->place(anchor, position, size);
    translatable(b->object()->getComponentInChildren<ui::Text>());
    return b;
}

// Compares names over the scene's whole object list without looking at the active state, so it
// finds the settings window even while it is hidden. Objects waiting to be destroyed are passed
// over.
SceneObject* findAnywhere(Scene& scene, const std::string& name) {
    for (const auto& o : scene.objects())
        if (o->name == name && !o->destroyPending()) return o.get();
    return nullptr;
}

} // namespace

// Can be called again for another window. A slider or toggle whose object is not found leaves the
// manager's field as it was, whereas the three selects are always assigned and become null when
// not found.
void connectSettingsWindow(SettingsManager& manager, SceneObject* window) {
    if (!window) return;
    auto control = [&](const char* path) { return window->find(path); };
    auto selectAt = [&](const char* path) {
        SceneObject* o = control(path);
        return Ref<Select>(o ? o->getComponent<Select>() : nullptr);
    };
    if (SceneObject* o = control("Panel/MusicRow/MusicSlider")) manager.MusicVolumeSlider = o->getComponent<ui::Slider>();
    if (SceneObject* o = control("Panel/MusicRow/MusicToggle")) manager.MusicToggle = o->getComponent<ui::Toggle>();
    if (SceneObject* o = control("Panel/EffectsRow/SFXSlider")) manager.SFXVolumeSlider = o->getComponent<ui::Slider>();
    if (SceneObject* o = control("Panel/EffectsRow/SFXToggle")) manager.SFXToggle = o->getComponent<ui::Toggle>();
    manager.Quality = selectAt("Panel/QualityRow/Quality");
    manager.FramesPerSecond = selectAt("Panel/FrameRateRow/FramesPerSecond");
    manager.LanguageSelector = selectAt("Panel/LanguageRow/LanguageSelector");
}

SceneObject* buildSettingsWindow(Scene& scene, SceneObject* canvas) {
    ui::RectTransform* root = DefaultControls::element(canvas, "SettingsWindow");
    root->stretch();
    SceneObject* window = root->object();

    // Covers the screen, so presses meant for the window never reach the scene behind it.
    ui::Image* shade = DefaultControls::image(window, "Shade", Rgba(0, 0, 0, 0.55f));
    rt(shade)->stretch();

    // Opaque: whatever the screen behind shows must not show through the settings.
    Rgba solid = DefaultControls::kPanel;
    // Changes a local copy, so the shared panel colour keeps its own alpha.
    solid.a = 1.0f;
    ui::Image* panelImage = DefaultControls::panel(window, "Panel", solid);
    rt(panelImage)->place({0.5f, 0.5f}, {0, 0}, {960, 620});
    SceneObject* panel = panelImage->object();

    ui::Text* title = DefaultControls::text(panel, "Title", "Settings", 36.0f, Rgba::white());
    rt(title)->place(kTopLeft, {40, -20}, {600, 52});
    title->wrap = false;
    translatable(title);

    ui::Button* close = windowButton(panel, "CloseButton", "X", {1, 1}, {-18, -18}, {56, 56});
    // Closing only hides the window, so its controls and the manager's references to them remain
    // for the next opening.
    close->onClick.addListener([window = Ref<SceneObject>(window)] {
        if (window) window->setActive(false);
    });

    // Labels follow level order, so the option at position i carries the name of quality level i.
    std::vector<std::string> qualities;
    for (int level = 0; level < QualitySettings::kLevelCount; ++level)
        qualities.push_back(QualitySettings::forLevel(level).name);
    selector(row(panel, "QualityRow", "Quality", 0), "Quality", 0, qualities, kControlWidth);
    selector(row(panel, "FrameRateRow", "Frame rate", 1), "FramesPerSecond", 2, {"30 FPS", "60 FPS"}, 280);
    selector(row(panel, "LanguageRow", "Language", 2), "LanguageSelector", 3,
             {"English", "Português", "Español", "Русский", "Українська"}, kControlWidth);

    ui::Toggle* musicToggle = nullptr;
    ui::Slider* musicSlider = nullptr;
    soundControls(row(panel, "MusicRow", "Music", 3), "Music", musicToggle, musicSlider);
    musicToggle->onValueChanged.addListener(toManager(window, [](SettingsManager& m, bool on) { m.SetMusicActive(on); }));
    musicSlider->onValueChanged.addListener(toManager(window, [](SettingsManager& m, float v) { m.SetMusicLevel(v); }));
    // The listener is already attached, so a notifying setter would send the stored volume
    // straight back to the manager as if the user had moved the slider.
    musicSlider->setValueWithoutNotify(SettingsManager::MusicVolume);

    ui::Toggle* sfxToggle = nullptr;
    ui::Slider* sfxSlider = nullptr;
    soundControls(row(panel, "EffectsRow", "Sound effects", 4), "SFX", sfxToggle, sfxSlider);
    sfxToggle->onValueChanged.addListener(toManager(window, [](SettingsManager& m, bool on) { m.SetSFXActive(on); }));
    sfxSlider->onValueChanged.addListener(toManager(window, [](SettingsManager& m, float v) { m.SetSFXLevel(v); }));
    sfxSlider->setValueWithoutNotify(SettingsManager::SFXVolume);

    ui::Button* apply = windowButton(panel, "ApplyButton", "Apply", {0.5f, 0}, {0, 30}, {240, 60});
    apply->onClick.addListener(toManager(window, [](SettingsManager& m) { m.Apply(); }));

    // The window is returned hidden, and the caller activates it when it should be seen.
    window->setActive(false);
    if (SettingsManager* manager = managerOf(&scene)) connectSettingsWindow(*manager, window);
    return window;
}

SceneObject* buildSettingsManager(Scene& scene) {
    SceneObject* holder = scene.createObject("SettingsManager");
    auto* manager = holder->addComponent<SettingsManager>();
    manager->SoundEffectsMixer = SettingsManager::sharedEffectsMixer();
    // Covers the case where the window was built first. If there is none yet, the null result
    // makes the call do nothing, and buildSettingsWindow connects later.
    connectSettingsWindow(*manager, findAnywhere(scene, "SettingsWindow"));
    return holder;
}

} // namespace ZelvarG
