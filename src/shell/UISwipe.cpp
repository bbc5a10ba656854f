/*
 * Places a toggle's marker and moves a drawer in two steps. FUp and FDown enable the animator and
 * raise one flag, then one second later FUp2 and FDown2 disable it, clear both flags and set the
 * drawer's final position.
 */
#include "shell/UISwipe.h"

#include "engine/core/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Toggle.h"

namespace ZelvarG {

void UISwipe::start() {
    if (Image) Swipe();
}

void UISwipe::Swipe() {
    zelvar::SceneObject* marker = Image.get();
    if (!marker) return;
    auto* toggle = getComponent<zelvar::ui::Toggle>();
    // Without a toggle on the object the marker goes to the off position, y = 10.
    const bool on = toggle && toggle->isOn();
    marker->setLocalPosition({0, on ? -10.0f : 10.0f, 0});
}

void UISwipe::FUp() {
    if (zelvar::Animator* an = a.get()) {
        an->setEnabled(true);
        an->speed = 1.0f;
        an->setBool("Down", false);
        an->setBool("Up", true);
    }
    invoke(1.0, [this] { FUp2(); });
}

void UISwipe::FUp2() {
    if (zelvar::Animator* an = a.get()) {
        an->setEnabled(false);
        an->setBool("Down", false);
        an->setBool("Up", false);
    }
    // Set after the animator is disabled, so that it no longer drives the drawer away from this
    // spot.
    if (zelvar::SceneObject* drawer = object()->child(0)) drawer->setLocalPosition({0, 150, 0});
}

void UISwipe::FDown() {
    if (zelvar::Animator* an = a.get()) {
        an->setEnabled(true);
        an->setBool("Down", true);
        an->setBool("Up", false);
    }
    invoke(1.0, [this] { FDown2(); });
}

void UISwipe::FDown2() {
    if (zelvar::Animator* an = a.get()) {
        an->setEnabled(false);
        an->setBool("Down", false);
        an->setBool("Up", false);
    }
    if (zelvar::SceneObject* drawer = object()->child(0)) drawer->setLocalPosition({0, 0, 0});
}

} // namespace ZelvarG
