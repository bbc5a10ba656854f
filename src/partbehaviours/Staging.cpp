/*
 * Lowers a counter on each press of the space key and shows it in the text component looked up at
 * start.
 */
#include "partbehaviours/Staging.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"

#include <string>

namespace ZelvarG {

using namespace zelvar;

Staging::~Staging() = default;

void Staging::start() {
    if (SceneObject* o = scene()->find("Stage")) StageUI = o->getComponent<ui::Text>();
}

void Staging::update() {
    if (Input::getKeyDown(KeyCode::Space)) --Stage;
    // Once the counter is negative the label keeps its last text.
    if (Stage >= 0)
        if (ui::Text* t = StageUI.get()) t->text = std::to_string(Stage);
}

} // namespace ZelvarG
