// PartGallery: every catalogue part on a shelf with its name, as it looks in flight. Used to
// check the catalogue's looks at a glance (zelvar --scene PartGallery --screenshot parts.png).
#include "assembly/PartCatalogue.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Bounds.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "shell/CallScene.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvarG {

using namespace zelvar;

namespace {

// Horizontal pitch of the shelf cells. A name box spans 0.47 of it to either side of its part,
// 2.82 m of the 3 m, which leaves a narrow gap between neighbours.
constexpr float kCellWidth = 3.0f;  // [m]
constexpr float kCellHeight = 3.6f; // [m]
constexpr float kShown = 2.3f;      // the larger side of every part on show [m]

/// The names under the shelves.
class GalleryLabels : public Component {
public:
    struct Label {
        std::string text;
        // World position of the middle of the name box's top edge; the box hangs below it on
        // screen.
        Vec3 at;
        std::shared_ptr<Texture> icon;
    };
    std::vector<Label> labels;
    std::string title = "Part catalogue";

    // Projects the world anchors afresh each frame, so the names follow the camera and the window
    // size. Without a renderer, font or camera it draws nothing for that frame.
    void lateUpdate() override {
        Renderer* r = Renderer::current();
        std::shared_ptr<Font> font = Font::defaultFont();
        Camera* cam = Camera::main();
        if (!r || !font || !cam) return;
        UiBatch& ui = r->overlay();
        const float w = float(Screen::width), h = float(Screen::height), s = h / 720.0f;
        for (const Label& l : labels) {
            const Vec3 p = cam->worldToScreenPoint(l.at);
            // Projecting a second point 1.41 m to the right turns the cell's half width into
            // pixels at this label's depth.
            const Vec3 edge = cam->worldToScreenPoint(l.at + Vec3{kCellWidth * 0.47f, 0, 0});
            // A point behind the camera has no usable screen position.
            if (p.z <= 0) continue;
            const float half = std::max(20.0f, edge.x - p.x);
            const float rowH = 30 * s, iconSize = 26 * s;
            const Rect box{p.x - half, p.y - rowH, half * 2, rowH};
            ui.drawRect(box, Rgba(0.04f, 0.05f, 0.08f, 0.6f));
            // The palette icon beside the name, drawn from the same template.
            if (l.icon) ui.drawQuad({box.x + 3 * s, box.y + (rowH - iconSize) * 0.5f, iconSize, iconSize}, {0, 0, 1, 1}, Rgba::white(), l.icon);
            const Rect text{box.x + iconSize + 4 * s, box.y, box.width - iconSize - 6 * s, rowH};
            // Long names shrink to fit: at s = 1, a name measuring 140 in a 100 pixel box is drawn
            // at size 10 instead of 14. The floor of 1 avoids dividing by zero for an empty name.
            const float size = std::min(14 * s, 14 * s * text.width / std::max(1.0f, font->measure(l.text, 14 * s).x));
            ui.drawText(*font, l.text, text, size, Rgba(0.93f, 0.95f, 1.0f, 1), TextAnchor::MiddleCenter, false);
        }
        ui.drawText(*font, title, {0, h - 48 * s, w, 40 * s}, 26 * s, Rgba(1, 1, 1, 0.9f), TextAnchor::MiddleCenter, false);
    }
};

/// The drawn extent of a part instance, collision child left out.
bool drawnBounds(const SceneObject& part, Bounds& out) {
    // The first box replaces `out` and later ones grow it, so a reused Bounds keeps nothing of its
    // old value. With nothing drawn the result is false and `out` is untouched.
    bool any = false;
    for (MeshRenderer* r : part.getComponentsInChildren<MeshRenderer>()) {
        // A renderer without a material or vertices adds nothing to the picture and must not widen
        // the box.
        if (!r->material() || !r->mesh() || r->mesh()->vertices().empty()) continue;
        const Bounds b = r->worldBounds();
        if (!any) out = b;
        else {
            out.encapsulate(b.min());
            out.encapsulate(b.max());
        }
        any = true;
    }
    return any;
}

std::shared_ptr<Material> lit(Rgba color, float gloss) {
    auto m = std::make_shared<Material>("lit");
    m->setColor(color);
    m->setFloat("_Glossiness", gloss);
    return m;
}

} // namespace

void buildPartGalleryScene(Scene& scene) {
    // Set before parts are instantiated, so that code reading the flag from then on sees flight
    // mode.
    CallScene::VABMode = false;
    std::string error;
    std::shared_ptr<PartsList> catalogue = PartCatalogue::shared(&error);
    // Without a catalogue the scene stays empty, with no camera or light either.
    if (!catalogue) {
        Log::error("PartGallery: ", error);
        return;
    }
    RenderSettings::skybox.reset();
    RenderSettings::ambientLight = {0.42f, 0.44f, 0.5f, 1};

    const int count = int(catalogue->size());
    // The factor 2.6 makes the grid wider than tall: 40 parts give ceil(sqrt(104)) = 11 columns
    // and 4 rows. The minimum of 1 keeps the division below valid for an empty catalogue.
    const int columns = std::max(1, int(std::ceil(std::sqrt(float(count) * 2.6f))));
    const int rows = (count + columns - 1) / columns;
    const float width = float(columns) * kCellWidth, height = float(rows) * kCellHeight;

    SceneObject* labelsObj = scene.createObject("Labels");
    auto* labels = labelsObj->addComponent<GalleryLabels>();
    auto shelfMat = lit({0.16f, 0.17f, 0.2f, 1}, 0.2f);
    auto wallMat = lit({0.3f, 0.33f, 0.38f, 1}, 0.05f);

    SceneObject* wall = scene.createObject("Wall");
    // Just behind the shelves, whose back edge is at z = 0.6 + 1.5 = 2.1.
    wall->setPosition({0, height * 0.5f - 0.4f, 2.2f});
    wall->setEulerAngles({-90, 0, 0});
    wall->addComponent<MeshFilter>()->mesh = MeshBuilder::plane(width + 8, height + 6);
    wall->addComponent<MeshRenderer>()->setMaterial(wallMat);

    for (int k = 0; k < count; ++k) {
        const int row = k / columns, col = k % columns;
        // The last row may be short and is centred on its own count: with 40 parts in 11 columns
        // it holds 7, from x = -9 to 9.
        const int inRow = row == rows - 1 ? count - row * columns : columns;
        const float x = (float(col) - float(inRow - 1) * 0.5f) * kCellWidth;
        // Row 0 is the top shelf; the last row stands at height 0.
        const float floorY = float(rows - 1 - row) * kCellHeight;
        // One shelf per row, made before the template check so that a missing first part does not
        // cost the row its shelf.
        if (col == 0) {
            SceneObject* shelf = scene.createObject("Shelf");
            shelf->setPosition({0, floorY - 0.06f, 0.6f});
            shelf->addComponent<MeshFilter>()->mesh = MeshBuilder::box({float(inRow) * kCellWidth + 0.4f, 0.12f, 3.0f});
            shelf->addComponent<MeshRenderer>()->setMaterial(shelfMat);
        }
        SceneObject* templ = catalogue->part(std::size_t(k));
        if (!templ) continue;
        SceneObject* part = scene.instantiate(*templ);
        // Turned before measuring, because the bounds depend on the rotation.
        part->setRotation(Quat::euler(catalogue->Views[std::size_t(k)].rotation));
        Bounds b;
        if (drawnBounds(*part, b)) {
            const Vec3 size = b.size();
            // Near true size, so a separator still looks thin beside a tank, but everything fits its cell.
            const float largest = std::max({size.x, size.y, size.z * 0.6f, 1e-3f});
            // A 4 m part shrinks by 0.575 to 2.3 m, while a 1 m part stops at the 1.45 limit and
            // stays smaller than its neighbours.
            const float s = std::min(kShown / largest, 1.45f);
            part->setLocalScale({s, s, s});
            // Scaling changes the box and its offset from the pivot, so it is measured again
            // before the part is moved.
            drawnBounds(*part, b);
            // Moves by the box, not the pivot: centred in the cell, lowest point on the shelf.
            part->setPosition(part->position() + Vec3{x - b.center.x, floorY - b.min().y, 0.4f - b.center.z});
        }
        labels->labels.push_back({templ->name, {x, floorY - 0.05f, -0.9f}, catalogue->sprite(std::size_t(k))});
    }

    SceneObject* camObj = scene.createObject("Main Camera");
    camObj->tag = "MainCamera";
    const float aspect = float(Screen::width) / float(std::max(1, Screen::height));
    const float fov = 24.0f;
    // The view must hold the full height and, through the aspect, the full width. For 40 parts at
    // 16:9 that is max(15.2, 35.4 / 1.78 = 19.9), so the width decides.
    const float needH = std::max(height + 0.8f, (width + 2.4f) / aspect);
    // Distance at which a vertical field of `fov` degrees covers needH: 19.9 m needs about 47 m.
    const float dist = needH * 0.5f / std::tan(fov * 0.5f * 3.14159265f / 180.0f);
    const Vec3 centre{0, height * 0.5f - 0.35f, 0.4f};
    // Raised by 12% of the distance, which tilts the view about 7 degrees down onto the shelves.
    camObj->setPosition(centre + Vec3{0, dist * 0.12f, -dist});
    camObj->lookAt(centre);
    Camera* cam = camObj->addComponent<Camera>();
    cam->fieldOfView = fov;
    cam->nearClipPlane = 0.5f;
    // Grows with the distance, so a larger catalogue is not cut off.
    cam->farClipPlane = dist * 4;
    cam->clearFlags = CameraClear::SolidColor;
    cam->backgroundColor = {0.12f, 0.13f, 0.16f, 1};

    SceneObject* sun = scene.createObject("Sun");
    sun->setEulerAngles({34.0f, 28.0f, 0.0f});
    Light* light = sun->addComponent<Light>();
    light->intensity = 1.1f;
    light->color = {1.0f, 0.97f, 0.92f, 1};
    light->shadowStrength = 0.5f;
    RenderSettings::sun = light;
}

} // namespace ZelvarG
