#include "shell/Outline_Controller.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

#include <memory>

namespace ZelvarG {

void Outline_Controller::takeRenderer() {
    if (!renderer) renderer = getComponent<zelvar::MeshRenderer>();
    zelvar::MeshRenderer* r = renderer.get();
    if (!r || ownMaterials_) return;
    // Materials are shared: lighting this object's outline must not light every object that
    // uses the same material, so it works on copies of its own.
    for (auto& m : r->materials)
        if (m) m = std::make_shared<zelvar::Material>(*m);
    ownMaterials_ = true;
}

void Outline_Controller::ShowOutline() {
    takeRenderer();
    if (zelvar::MeshRenderer* r = renderer.get())
        for (auto& m : r->materials)
            if (m) {
                m->setFloat("_Outline", maxOutlineWidth);
                m->setColor("_OutlineColor", OutlineColor);
            }
}

void Outline_Controller::HideOutline() {
    takeRenderer();
    if (zelvar::MeshRenderer* r = renderer.get())
        for (auto& m : r->materials)
            if (m) m->setFloat("_Outline", 0.0f);
}

} // namespace ZelvarG
