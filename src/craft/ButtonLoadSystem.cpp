/*
 * Moves the selection of a saved-build strip to the tapped entry; the selection and the name field
 * it fills live in the LoadButtonScroll on the parent object.
 */
#include "craft/ButtonLoadSystem.h"

#include "craft/LoadButtonScroll.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <cmath>

namespace ZelvarG {

using namespace zelvar;

void ButtonLoadSystem::Load() {
    SceneObject* strip = object()->parent();
    LoadButtonScroll* scroll = strip ? strip->getComponent<LoadButtonScroll>() : nullptr;
    if (!scroll) return;
    if (std::fabs(Input::mousePosition().x - scroll->initialXPos) > kTapSlop) return;
    // The old label comes back before the new one is hidden, so tapping the selected entry again
    // still ends with its label hidden.
    if (SceneObject* previous = scroll->SelectedCraft.get())
        if (SceneObject* label = previous->child(2)) label->setActive(true);
    SceneObject* label = object()->child(2);
    if (label) label->setActive(false);
    scroll->SelectedCraft = object()->ref();
    if (ui::InputField* field = scroll->InputName.get()) {
        const auto* text = label ? label->getComponent<ui::Text>() : nullptr;
        field->setText(text ? text->text : std::string());
    }
    if (auto* click = strip->getComponent<AudioSource>()) click->play();
}

} // namespace ZelvarG
