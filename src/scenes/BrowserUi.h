#pragma once
// The assembly building's file system and saved-build browser.
//
// What the scene provides, and in which order (a scene built by SceneManager awakes only when
// it is complete, so there the order matters only for the wiring by name):
//   1. "Construction" (the construction root), the camera pivot with its child "Main Camera"
//      (tagged "MainCamera"), and "RAUCore" when there is one (its Highlight material is shared).
//   2. The design-name field: an InputField on an object named "RocketName". buildFileSystem
//      wires it into RocketSave::RocketName; a scene that makes the field later sets the field
//      itself. A save control calls RocketSave::SaveFile(false) on "FileSystem".
//   3. buildFileSystem(scene): "FileSystem" with RocketSave (the part catalogue from
//      PartCatalogue::shared()) and the inactive "ThumbCamera". When "FileSystem" awakes it
//      loads the persistent build into "Construction".
//   4. buildSavedBuildBrowser(scene, canvas): the inactive window "LoadCrafts" and the notices
//      "SavingText", "LoadingText" and "BuildARocket"; it wires the list-entry template
//      (ButtonPrefab) and the notices into the RocketSave of "FileSystem".
//   5. A control that opens the browser calls openSavedBuildBrowser(scene).
// The browser's delete button asks "SceneController" for the delete confirmation window, whose
// confirm button calls LoadButtonScroll::DeleteCraft on "LoadCraftsButtons".
namespace zelvar {
class Scene;
class SceneObject;
} // namespace zelvar

namespace ZelvarG {

/// Distance between the entries of the saved-build strip [canvas units].
inline constexpr float kBrowserEntrySpacing = 240.0f;

/// "FileSystem" with RocketSave, and the inactive "ThumbCamera" carrying ThumbTaker and its
/// orthographic camera looking along +z.
void buildFileSystem(zelvar::Scene& scene);

/// The inactive window "LoadCrafts" on `canvas`: the strip "LoadCraftsButtons" in a clipped
/// view, a search field, the load, rename (with its name field) and delete controls shown while
/// a design is selected, and a close button. Laid out for the 1280 x 720 reference canvas.
zelvar::SceneObject* buildSavedBuildBrowser(zelvar::Scene& scene, zelvar::SceneObject* canvas);

/// Shows the browser and lists the saved designs.
void openSavedBuildBrowser(zelvar::Scene& scene);

} // namespace ZelvarG
