#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zelvar {
class SceneObject;
namespace ui {
class InputField;
}
} // namespace zelvar

namespace ZelvarG {

/// The saved-build browser's strip ("LoadCraftsButtons"): its children are the entries
/// RocketSave::SearchFiles makes. Dragging scrolls it, with a pull back when it runs past
/// either end; a search field filters it; a tapped entry is selected and can be loaded,
/// renamed or deleted. Positions are in canvas units relative to the strip's parent.
class LoadButtonScroll : public zelvar::Component {
public:
    /// Lowest allowed x of the strip (FindLimit).
    int limitX = 0;
    /// Highest allowed x of the strip.
    int minimX = 300;
    /// Frame time times this is the smoothing time of the scroll speed.
    float LerpSmoothness = 2.0f;
    /// Stiffness of the pull back into the allowed range.
    float Smoothness = 1.0f;
    /// Marker over the selected entry.
    zelvar::Ref<zelvar::SceneObject> Select;
    /// Load, rename and delete controls, shown while an entry is selected.
    zelvar::Ref<zelvar::SceneObject> SelectedCraftOptions;
    /// Pointer x of the previous held frame; 0 while not held [px].
    float mousePosX = 0.0f;
    /// Gain from pointer movement to strip movement.
    float Multiplier = 1.0f;
    /// The strip's movement per frame.
    float posX = 0.0f;
    zelvar::Ref<zelvar::SceneObject> SelectedCraft;
    /// Shows the selected design's name and takes a new one.
    zelvar::Ref<zelvar::ui::InputField> InputName;
    zelvar::Ref<zelvar::ui::InputField> Search;
    float currentvelocity = 0.0f;
    /// Pointer x when it last went down [px].
    float initialXPos = 0.0f;
    /// Distance between the active entries, which are laid out left to right from x 0 each
    /// frame; 0 leaves the entries where they are.
    float EntrySpacing = 0.0f;

    void SearchCrafts();
    void FindLimit();
    void LoadCraft();
    void DeleteCraft();
    void RenameCraft();
    void Unselect();
    /// Opens the delete confirmation of the scene controller, whose confirm button calls
    /// DeleteCraft; nothing happens while no entry is selected.
    void AskToDeleteCraft();

    void onEnable() override;
    void update() override;

private:
    void layoutEntries();
};

} // namespace ZelvarG
