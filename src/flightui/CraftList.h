#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "world/ParkedCraft.h"

#include <string>
#include <vector>

namespace zelvar {
class SceneObject;
namespace ui {
class Button;
class InputField;
class Text;
} // namespace ui
} // namespace zelvar

namespace ZelvarG {

class HiddenSpacecraftsManager;

/// The map view's list of every craft of the world (live and parked): name, planet and state;
/// the player picks one and flies it, renames it or ends it (after a confirmation). Its opening
/// button is shown only in the map view.
class CraftList : public zelvar::Component {
public:
    /// One craft of the list.
    struct Entry {
        std::string name;
        std::string planet;
        ParkedCraft::State state = ParkedCraft::State::Escape;
        /// Live in the scene (else parked as record `record`).
        bool live = false;
        /// The craft the player flies.
        bool focused = false;
        int record = -1;
        zelvar::Ref<zelvar::SceneObject> craft;
    };

    static constexpr int kRowsPerPage = 7;

    /// The "Crafts" button; active only in the map view.
    zelvar::Ref<zelvar::SceneObject> OpenButton;
    /// The list window.
    zelvar::Ref<zelvar::SceneObject> Panel;
    /// One button per shown row; its text is child 0.
    std::vector<zelvar::Ref<zelvar::ui::Button>> Rows;
    /// The name a rename gives the selected craft.
    zelvar::Ref<zelvar::ui::InputField> NameField;
    /// "page of pages" under the rows.
    zelvar::Ref<zelvar::ui::Text> PageText;

    /// Every craft of the world, live ones first, in the manager's order.
    std::vector<Entry> entries;
    /// Index into entries, or -1.
    int selected = -1;
    int page = 0;

    void Toggle();
    void Open();
    void Close();
    /// Reads the world's crafts anew, keeping the selection by name.
    void Refresh();
    /// Selects the craft shown on row `row` of the current page.
    void Select(int row);
    void ChangePage(int add);
    /// Flies the selected craft (re-created where it is now when parked) and closes the list.
    void FlySelected();
    /// Gives the selected craft the name in NameField; an unsafe or taken name opens an error
    /// window and changes nothing.
    void RenameSelected();
    /// Asks for confirmation before EndSelected.
    void AskEndSelected();
    /// Removes the selected craft from the world (never the one flown).
    void EndSelected();

    /// The crafts of the world the manager keeps.
    static std::vector<Entry> Collect(HiddenSpacecraftsManager& manager);

    void update() override;

private:
    HiddenSpacecraftsManager* manager() const;
    const Entry* chosen() const;
    void showRows();
    /// Ends the craft called `name`, if it is still in the world and not the one flown.
    void endNamed(const std::string& name);
    std::string selectedName_;
    float refreshIn_ = 0.0f;
};

} // namespace ZelvarG
