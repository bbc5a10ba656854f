/*
 * Runs the part editor: picking parts up, finding what they attach to, placing, turning and
 * sliding them, and showing the craft's total mass, volume and centre of mass. Once per frame
 * update() settles the pointer position and passes control to the current tool. FindConnection
 * leaves the target, contact point and normal in shared fields, which MoveObject hands to
 * placePart. placePart records the attachment on the part so that TurnSelectedPart can redo it
 * with another axis. Links between part ids are made in Deselect, while the selection and its
 * target are still set.
 */
#include "assembly/RAUCore.h"

#include "assembly/PartsList.h"
#include "assembly/RadialSymmetry.h"
#include "assembly/VABMode.h"
#include "craft/Utility.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/math/MathUtil.h"
#include "engine/math/Quat.h"
#include "engine/math/Rgba.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shell/CallScene.h"
#include "shell/SettingsManager.h"
#include "shell/TranslationManager.h"
#include "shell/UITouched.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZelvarG {

using zelvar::Camera;
using zelvar::Input;
using zelvar::Log;
using zelvar::MathUtil;
using zelvar::Quat;
using zelvar::SceneObject;
using zelvar::Vec2;
using zelvar::Vec3;

namespace {

// A missing object and a missing collider both give null, so callers can try a part and then its
// first child without checks of their own.
std::shared_ptr<zelvar::Mesh> collisionMesh(const SceneObject* o) {
    if (!o) return nullptr;
    auto* c = o->getComponent<zelvar::MeshCollider>();
    return c ? c->sharedMesh() : nullptr;
}

// The layer goes on the part's first child, which is also where FindConnection looks to recognise
// a held part.
void setCollisionLayer(SceneObject* part, int layer) {
    if (part && part->child(0)) part->child(0)->setLayer(layer);
}

void play(const zelvar::Ref<zelvar::AudioSource>& s) {
    if (s) s->play();
}

bool pressBegan() {
    if (Input::touchCount() > 0 && Input::getTouch(0).phase == zelvar::TouchPhase::Began) return true;
    return Input::getMouseButtonDown(0);
}

// A cancelled touch counts as a release, so an interrupted drag does not leave an axis arrow held.
bool pressReleased() {
    if (Input::touchCount() > 0) {
        auto ph = Input::getTouch(0).phase;
        if (ph == zelvar::TouchPhase::Ended || ph == zelvar::TouchPhase::Canceled) return true;
    }
    return Input::getMouseButtonUp(0);
}

// A touch still counts as held in the frame in which it ends; MoveTool therefore clears the
// direction before it tests this.
bool pressHeld() { return Input::touchCount() > 0 || Input::getMouseButton(0); }

// A direction component that is zero or not a number chooses no axis.
bool none(float c) { return c == 0.0f || std::isnan(c); }

} // namespace

// Drops the selection without the steps of Deselect: no link is made and no collision layer is put
// back.
void RAUCore::resetStatics() {
    RadialSymmetry::resetStatics();
    SelectedObject.reset();
    objectSelected = false;
    oSInitPos = 0.0f;
    oSGInitPos.clear();
    SelectedObjectConnection = SelectedObjectConnectionTypes::NoConnection;
    Tool = ToolTypes::Build;
    SelectType = SelectTypes::Single;
    FairingVisible = false;
    subdivisionQuantity = 1;
    selectedPipe.reset();
    endPipe.reset();
}

SceneObject* RAUCore::preview() const { return object()->child(0); }

VABMode* RAUCore::selectedPart() const { return selected() ? selected()->getComponent<VABMode>() : nullptr; }

// Casts from pointerPos as update() left it, offset included. Without a main camera it reports no
// hit, and callers should read `hit` after a true result.
bool RAUCore::pointerRay(uint32_t mask, zelvar::RaycastHit& hit) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    zelvar::Ray r = cam->screenPointToRay(pointerPos);
    return zelvar::Physics::raycast(*scene(), r.origin, r.direction, hit, kRayLength, mask);
}

// ---------------------------------------------------------------------------------------------
// Frame loop, tools and selection

void RAUCore::start() {
    subdivisionQuantity = 1;
    Tool = ToolTypes::Build;
    SelectType = SelectTypes::Single;
    FairingVisible = false;
    NextInstantiate = -1;
    // The authored label is taken as the prefix here, before Indicator() overwrites the text with
    // figures.
    if (volumeIndicator) volumeIndicatorText = volumeIndicator->text;
    if (massIndicator) massIndicatorText = massIndicator->text;
    // The authored wording is kept apart so that each language change translates from it and not
    // from an earlier translation.
    volumeIndicatorBase_ = volumeIndicatorText;
    massIndicatorBase_ = massIndicatorText;
}

void RAUCore::update() {
    UITouched::CheckUITouched();
    if (CallScene::loadScene) return;
    Indicator();
    // With two or more fingers down, selection and tools stand still for the frame, while the
    // indicators above have already been refreshed.
    if (Input::touchCount() > 1) return;
    objectSelected = static_cast<bool>(SelectedObject);
    // The frame of a mouse release still gets a real position, so a tool can finish its action
    // there. With nothing pressed the position falls back to zero.
    if (Input::touchCount() > 0) pointerPos = Input::getTouch(0).position + plusPointerPos;
    else if (Input::getMouseButton(0) || Input::getMouseButtonUp(0)) pointerPos = Input::mousePosition() + plusPointerPos;
    else pointerPos = {0, 0};
    // Hidden before the tools run, so that FindConnection can show it again within the same frame.
    if (!Input::getMouseButton(0) && preview()) preview()->setActive(false);
    if (!UITouched::UIT) StopShowItem();
    if (RotatePart) RotatePart->setActive(Tool == ToolTypes::Build && SelectedObject);
    if (Tool == ToolTypes::Move) MoveTool();
    if (Tool == ToolTypes::Build) BuildTool();
    if (Tool == ToolTypes::Piping) PipeTool();
}

// Deselecting comes first, so a held part gets its link and its normal collision layer back before
// the tool changes. 2 is Move, 1 Build and 0 Piping; another index merely deselects.
void RAUCore::UseTool(int index) {
    Deselect();
    if (index == 2) {
        Tool = ToolTypes::Move;
        if (PipingSystem) PipingSystem->setActive(false);
    } else if (index == 1) {
        Tool = ToolTypes::Build;
        if (XYZMoveArrows) XYZMoveArrows->setActive(false);
        if (PipingSystem) PipingSystem->setActive(false);
    } else if (index == 0) {
        Tool = ToolTypes::Piping;
        FindPipes();
        if (XYZMoveArrows) XYZMoveArrows->setActive(false);
        if (PipingSystem) PipingSystem->setActive(true);
    }
}

void RAUCore::SetSelectType(bool b) { SelectType = b ? SelectTypes::Single : SelectTypes::Group; }

// With a part already selected, a press on an axis arrow or on the interface keeps it, and a press
// elsewhere lets it go. Picking a new part therefore takes a second press.
void RAUCore::TryToSelect() {
    if (SelectedObject || UITouched::UIT || CallScene::GamePaused) {
        if (AxisToMove() == Vec3::zero() && !UITouched::UIT) Deselect();
        return;
    }
    zelvar::RaycastHit hit;
    // "Construction" is the floor as well as the parent node of the placed parts, so hitting it
    // selects nothing.
    if (!pointerRay(AllowedLayer, hit) || hit.object->name == "Construction") return;
    // The ray may strike the collision child, while VABMode sits on the part itself one level up.
    SceneObject* part = hit.object->getComponent<VABMode>() ? hit.object : hit.object->parent();
    if (!part) return;
    // The distance from camera to grip is kept as the depth at which MoveObject turns the pointer
    // back into a world point.
    oSInitPos = Vec3::distance(Camera::main()->object()->position(), hit.point);
    basePosition = part->inverseTransformPoint(hit.point);
    Select(part);
    play(InstantiateSound);
}

// Needs a non-null object. Takes the part out of the collision search, then either frees it from
// its old neighbours or gathers its connected group, and finally applies the settings bar.
void RAUCore::Select(SceneObject* tr) {
    zelvar::Device::vibrate(50, 25);
    SelectedObject = tr;
    objectSelected = true;
    // On this layer the part is passed over as a magnet target for itself; Deselect puts it back
    // on the part layer.
    setCollisionLayer(tr, kIgnoredLayer);
    VABMode* vm = tr->getComponent<VABMode>();
    // A part with selectedFixed set skips this block, so selecting it does not remove its radial
    // copies or cut its links.
    if (SelectType == SelectTypes::Single && Tool == ToolTypes::Build && !selectedFixed) {
        // Picked up, a part of a radial set lifts the set: its copies come back round the
        // place it is put down.
        const int setSize = vm ? vm->symmetryCount : 1;
        // The set size is read before this call and written back after it, so the count survives
        // the removal of the copies.
        RadialSymmetry::RemoveOthers(*scene(), *tr);
        if (vm) vm->symmetryCount = setSize;
        idDisconnectAll();
    }
    // Both lists are cleared and filled together, so entry k of oSGInitPos is the starting offset
    // of group member k. A part without links forms no group.
    if (vm && !vm->id_connected.empty() && SelectType == SelectTypes::Group) {
        SelectedGroupObjects.clear();
        oSGInitPos.clear();
        for (SceneObject* m : Utility::Utility::FindConnectedTransforms(vm->id, *scene())) {
            SelectedGroupObjects.push_back(m);
            oSGInitPos.push_back(m->position() - tr->position());
            setCollisionLayer(m, kIgnoredLayer);
        }
    }
    // The bar shows the part's size, then applies itself: the part takes the bar's paint and a
    // tank is refilled.
    if (vm && vm->adaptModel) SetAdaptableSettings(vm->Width, vm->Height);
    ChangeAdaptablePart();
}

void RAUCore::Deselect() {
    if (!SelectedObject) return;
    // Has to run before SelectedObject is reset, because idConnect finds the held part through it.
    // The layer change on the next line depends on it too.
    if (sOConnectedTo) idConnect();
    setCollisionLayer(selected(), kPartLayer);
    objectSelected = false;
    SelectedObject.reset();
    oSInitPos = 0.0f;
    sOConnectedTo.reset();
    selectedFixed = false;
    for (auto& m : SelectedGroupObjects) setCollisionLayer(m.get(), kPartLayer);
    oSGInitPos.clear();
    SelectedGroupObjects.clear();
    UpdateFairings();
    plusPointerPos = {0, 0};
}

void RAUCore::StopShowItem() {
    if (ViewItem) ViewItem->setActive(false);
}

// Does nothing until the language differs from the last one seen. The new prefixes then no longer
// match those stored in Indicator(), which makes it rebuild its texts.
void RAUCore::followLanguage() {
    if (textLanguage_ == SettingsManager::language) return;
    textLanguage_ = SettingsManager::language;
    // The labels are rewritten with their figures every frame, so the scene's translation pass
    // never sees their authored prefixes: they are put into the player's language here.
    massIndicatorText = TranslationManager::Translate(massIndicatorBase_);
    volumeIndicatorText = TranslationManager::Translate(volumeIndicatorBase_);
    shownItem_ = -1;
}

// Runs every frame but sums the parts again only when a change counter or a label prefix differs
// from the stored one. The marker is placed anew each time, since the camera may have moved.
void RAUCore::Indicator() {
    followLanguage();
    IndicatorSums& sums = indicator_;
    const uint64_t partChanges = scene()->tagChanges(Utility::Utility::kPartTag);
    const uint64_t figureChanges = VABMode::Figure::changes();
    if (!sums.valid || sums.partChanges != partChanges || sums.figureChanges != figureChanges ||
        sums.massPrefix != massIndicatorText || sums.volumePrefix != volumeIndicatorText) {
        float m = 0.0f, v = 0.0f;
        Vec3 weighted;
        for (SceneObject* o : scene()->objectsTagged(Utility::Utility::kPartTag)) {
            // Inactive parts and parts waiting to be destroyed add nothing, even though they still
            // carry the tag.
            if (!o->activeInHierarchy() || o->destroyPending()) continue;
            auto* vm = o->getComponent<VABMode>();
            if (!vm) continue;
            m += vm->actualMass;
            v += vm->actualVolume;
            // Dividing this sum by the total mass gives the centre: 100 kg at height 1 and 300 kg
            // at height 5 make 1600 / 400 = 4.
            weighted += o->position() * vm->actualMass;
        }
        // One decimal of rounding, then the whole part: 2.96 shows 3, 2.94 and 2.5 show 2.
        auto figure = [](float x) {
            // 2.96 becomes 29.6, rounds to 30 and divides to 3; 2.94 rounds to 29, and the integer
            // division drops the rest to give 2.
            const float tenTimes = 10.0f * x;
            return std::to_string(MathUtil::roundToLong(tenTimes) / 10);
        };
        sums.mass = m;
        sums.weighted = weighted;
        sums.massText = massIndicatorText + figure(m) + " kg";
        sums.volumeText = volumeIndicatorText + figure(v) + " m\u00b3";
        sums.massPrefix = massIndicatorText;
        sums.volumePrefix = volumeIndicatorText;
        // Read after the positions above settled every part's transform.
        sums.partChanges = scene()->tagChanges(Utility::Utility::kPartTag);
        // This is the count read before the loop, so a figure changed during the summing causes
        // another rebuild on the next frame.
        sums.figureChanges = figureChanges;
        sums.valid = true;
    }
    if (massIndicator && massIndicator->text != sums.massText) massIndicator->text = sums.massText;
    if (volumeIndicator && volumeIndicator->text != sums.volumeText) volumeIndicator->text = sums.volumeText;
    if (!CenterOfMass) return;
    const float m = sums.mass;
    Camera* cam = Camera::main();
    // Without mass there is no centre to show, and the division on the next line would be by zero.
    const bool shown = m > 0.0f && cam;
    if (shown) placeMarker(cam->worldToScreenPoint(sums.weighted / m));
    if (auto* image = CenterOfMass->getComponent<zelvar::ui::Image>()) image->setEnabled(shown);
    else CenterOfMass->setActive(shown);
}

void RAUCore::placeMarker(Vec3 screen) {
    auto* rt = CenterOfMass->getComponent<zelvar::ui::RectTransform>();
    SceneObject* parent = CenterOfMass->parent();
    auto* area = parent ? parent->getComponent<zelvar::ui::RectTransform>() : nullptr;
    if (!rt || !area) {
        // Without a rectangle on both the marker and its parent, the screen pixels serve directly
        // as its position.
        CenterOfMass->setPosition({screen.x, screen.y, 0.0f});
        return;
    }
    // Screen pixels into the parent's canvas units, measured from the marker's anchor.
    Vec2 local;
    // Until the parent has been laid out its rectangle cannot be used, so the marker keeps its
    // place and a later frame tries again.
    if (!area->laidOut() || !area->screenPointToLocal({screen.x, screen.y}, local)) return;
    const zelvar::Rect& r = area->rect();
    // For a parent rectangle with x = -400 and width 800, an anchor of 0.5 lies at 0 and one of 0
    // at -400, so local x = 100 becomes 100 or 500.
    rt->setAnchoredPosition(local - Vec2{r.x + rt->anchorMin.x * r.width, r.y + rt->anchorMin.y * r.height});
}

// ---------------------------------------------------------------------------------------------
// Attachment

void RAUCore::FindConnection() {
    // Cleared on each call, since a target left from an earlier frame would be linked by Deselect.
    SelectedObjectConnection = SelectedObjectConnectionTypes::NoConnection;
    sOConnectedTo.reset();
    zelvar::RaycastHit hit;
    if (!pointerRay(AllowedLayer, hit)) {
        if (preview()) preview()->setActive(false);
    } else {
        const bool floor = hit.object->name == "Construction";
        SceneObject* candidate = (floor || hit.object->getComponent<VABMode>()) ? hit.object : hit.object->parent();
        // The part cannot attach to itself, and floor farther away than kFloorReach counts as no
        // hit, which leaves the magnet search below to run.
        if (candidate && candidate != selected() && (!floor || hit.distance <= kFloorReach)) {
            sOConnectedTo = candidate;
            hitNormal = hit.normal;
            // Must be set before ModelConnectRepresentation, which reads this raw point and
            // replaces it with the snapped one.
            hitPoint = hit.point;
            // Brought into the hit object's frame because it is compared with normals stored in
            // the mesh.
            Vec3 local = hit.object->inverseTransformDirection(hit.normal).normalized();
            ModelConnectRepresentation(local, floor);
            if (preview()) preview()->setActive(true);
            SelectedObjectConnection = SelectedObjectConnectionTypes::Face;
        }
    }

    if (SelectedObjectConnection != SelectedObjectConnectionTypes::NoConnection) return;
    SceneObject* s = selected();
    VABMode* sv = selectedPart();
    SceneObject* construction = scene()->find("Construction");
    if (!s || !sv || !construction) return;
    // Height is the distance from the centre to an end, not the full length. The ends are taken
    // from projectedPosition, where the pointer wants the part, so a snapped part can still be
    // pulled away.
    const Vec3 top = projectedPosition + s->transformDirection({0, sv->Height, 0});
    const Vec3 bottom = projectedPosition + s->transformDirection({0, -sv->Height, 0});
    for (SceneObject* c : construction->children()) {
        if (c == s) continue;
        // Skips parts that are being held, which includes the other members of a selected group.
        if (c->child(0) && c->child(0)->layer() == kIgnoredLayer) continue;
        auto* cv = c->getComponent<VABMode>();
        if (!cv) continue;
        const Vec3 cTop{0, cv->Height, 0}, cBottom{0, -cv->Height, 0};
        // Take a target at height 10 with Height 2 and a part with Height 3 wanted at 15.4, both
        // upright and unscaled. The ends are at 12 and 12.4, closer than 1, so they join at 12.
        // The loop continues, so the last match in child order wins, not the nearest.
        if (Vec3::distance(c->inverseTransformPoint(bottom), cTop) < 1.0f) {
            sOConnectedTo = c;
            SelectedObjectConnection = SelectedObjectConnectionTypes::Magnet;
            hitNormal = {0, 1, 0};
            hitPoint = c->transformPoint(cTop);
        } else if (Vec3::distance(c->inverseTransformPoint(top), cBottom) < 1.0f) {
            sOConnectedTo = c;
            SelectedObjectConnection = SelectedObjectConnectionTypes::Magnet;
            hitNormal = {0, -1, 0};
            hitPoint = c->transformPoint(cBottom);
        }
    }
}

// Collects the mesh vertices whose normals match the touched face, draws them as the preview, and
// moves hitPoint to a snapped place on that face. `ge` marks the floor case, where the matching
// face is sought on the dragged part instead. If no mesh is found, hitPoint stays as the ray gave
// it.
void RAUCore::ModelConnectRepresentation(Vec3 normal, bool ge) {
    SceneObject* t = nullptr;
    SceneObject* target = sOConnectedTo.get();
    if (ge) {
        SceneObject* s = selected();
        if (!s) return;
        // The collision mesh may sit on the part or on its first child; the floor object itself is
        // the last resort.
        if (collisionMesh(s)) t = s;
        else if (collisionMesh(s->child(0))) t = s->child(0);
        else t = target;
        // The face sought is the dragged part's own face looking down onto the floor.
        normal = -normal;
    } else {
        if (!target) return;
        t = collisionMesh(target) ? target : target->child(0);
    }
    auto mesh = collisionMesh(t);
    if (!mesh) return;

    vertices = mesh->vertices();
    triangles.assign(mesh->triangles().begin(), mesh->triangles().end());
    const auto& normals = mesh->normals();
    const Vec3 sc = t->localScale();

    std::vector<Vec3> points;
    std::vector<zelvar::Rgba> colors;
    std::vector<int> indexMap;
    Vec3 sum;
    int count = 0;
    for (size_t j = 0; j < vertices.size() && j < normals.size(); ++j) {
        const Vec3 n = normals[j];
        const Vec3 scaled = Vec3{n.x * sc.y, n.y * sc.x, n.z * sc.y}.normalized();
        // The limit is on the squared length, so normals may differ by about 0.00001. That picks
        // out flat faces; if nothing on a curved wall matches, count stays 0 and hitPoint is not
        // snapped to a face.
        if ((scaled - normal).sqrMagnitude() < 1e-10f) {
            // A round cap repeats its seam vertex for the texture; counted twice it would pull the
            // face centre toward the seam, so a copy joins the preview but not the centre.
            const bool copy = std::any_of(points.begin(), points.end(),
                                          [&](const Vec3& q) { return (q - vertices[j]).sqrMagnitude() < 1e-10f; });
            points.push_back(vertices[j]);
            colors.push_back({1, 1, 1, 0.5f});
            // Entry k holds the mesh index of preview vertex k, which lets the triangles below be
            // renumbered for the smaller mesh.
            indexMap.push_back(int(j));
            if (!copy) {
                sum += vertices[j];
                ++count;
            }
        }
    }
    Log::debug("ModelRepVertices", points.size());

    std::vector<uint32_t> faceTriangles;
    uint32_t found[3];
    // A triangle is kept when its three corners all belong to the face. With indexMap {8, 9, 10,
    // 11}, mesh triangle 8, 9, 10 becomes 0, 1, 2 in the preview.
    for (size_t tri = 0; tri + 2 < triangles.size(); tri += 3) {
        int n = 0;
        for (size_t k = 0; k < indexMap.size() && n <= 3; ++k) {
            const int j = indexMap[k];
            if (j == triangles[tri] || j == triangles[tri + 1] || j == triangles[tri + 2]) {
                if (n < 3) found[n] = uint32_t(k);
                ++n;
            }
        }
        if (n == 3) faceTriangles.insert(faceTriangles.end(), found, found + 3);
    }

    // A face with four distinct corners can be split into cells. The sum restarts with the four
    // corners of the cell under the pointer, so count, still 4, remains the right divisor and the
    // snap goes to the cell's centre.
    if (count == 4 && subdivisionQuantity >= 2) {
        sum = Vec3::zero();
        const uint32_t s = uint32_t(points.size());
        const std::vector<Vec3> cell = SquareGrid(points, t->inverseTransformPoint(hitPoint));
        for (int k = 0; k < 4; ++k) {
            points.push_back(cell[size_t(k)]);
            colors.push_back({1, 1, 1, 1});
            sum += cell[size_t(k)];
        }
        // The new vertices start at index s, so the cell is added as two opaque triangles on top
        // of the half-transparent face.
        faceTriangles.insert(faceTriangles.end(), {s, s + 2, s + 3, s + 2, s + 1, s});
    }

    if (SceneObject* p = preview()) {
        auto shown = std::make_shared<zelvar::Mesh>();
        shown->name = "ConnectionPreview";
        shown->setVertices(points);
        shown->setColors(colors);
        shown->setTriangles(faceTriangles);
        shown->recalculateBounds();
        auto* filter = p->getComponent<zelvar::MeshFilter>();
        if (!filter) filter = p->addComponent<zelvar::MeshFilter>();
        filter->mesh = std::move(shown);
        // The preview vertices are in the frame of t, so the preview object takes over t's
        // position, scale and rotation to lie on the face.
        p->setPosition(t->position());
        p->setLocalScale(t->localScale());
        p->setRotation(Quat::euler(t->eulerAngles()));
    }
    Log::debug("this is q", count);

    auto* targetPart = target ? target->getComponent<VABMode>() : nullptr;
    // On the end faces of a part with Width above 1, the contact snaps to a quarter-unit grid
    // instead of the centre: x = 0.4 becomes 1.6, rounds to 2 and gives 0.5. The local y is left
    // alone, so the point stays on the surface.
    if ((normal.y == 1.0f || normal.y == -1.0f) && !ge && targetPart && targetPart->Width > 1.0f) {
        Vec3 p = t->inverseTransformPoint(hitPoint);
        p.x = MathUtil::roundHalfEven(4.0f * p.x) / 4.0f;
        p.z = MathUtil::roundHalfEven(4.0f * p.z) / 4.0f;
        hitPoint = t->transformPoint(p);
    } else if (count == 0) {
    } else if (ge) {
        // On the floor the contact goes to whole units, with halves going to the even neighbour:
        // 2.5 becomes 2 and 3.5 becomes 4.
        hitPoint = {MathUtil::roundHalfEven(hitPoint.x), MathUtil::roundHalfEven(hitPoint.y),
                    MathUtil::roundHalfEven(hitPoint.z)};
    } else {
        hitPoint = t->transformPoint(sum / float(count));
    }
}

// Splits a four-cornered face into n by n cells and returns the corners of the one holding hitP,
// in the same frame as the input. Corners must come in order round the face. The whole input comes
// back when it has under four points or no cell holds the hit.
std::vector<Vec3> RAUCore::SquareGrid(const std::vector<Vec3>& mainSquare, Vec3 hitP) const {
    const int n = std::max(1, subdivisionQuantity);
    if (mainSquare.size() < 4) return mainSquare;
    const Vec3 o = mainSquare[0];
    const Vec3 c0 = Vec3::zero(), c1 = mainSquare[1] - o, c2 = mainSquare[2] - o, c3 = mainSquare[3] - o;
    const int row = n + 1;
    std::vector<Vec3> g(size_t(row * row));
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const float h = float(i) / float(n), m = float(j) / float(n);
            // A blend of the four corners: h = 0, m = 0 gives c3, and h = 1, m = 1 gives c1. With
            // n = 2 there are 9 points, and the middle one, g[4], is a quarter of each corner.
            g[size_t(i * row + j)] = c3 * ((1 - h) * (1 - m)) + c2 * (h * (1 - m)) + c0 * ((1 - h) * m) + c1 * (h * m);
        }
    }
    const Vec3 p = hitP - o;
    std::vector<Vec3> result;
    for (int d = 0; d < n; ++d) {
        for (int i = 0; i < n; ++i) {
            std::vector<Vec3> cell{g[size_t(d * row + i + 1)], g[size_t(d * row + i)], g[size_t((d + 1) * row + i)],
                                   g[size_t((d + 1) * row + i + 1)]};
            // A hit on the line between two cells passes for both, and the later cell replaces the
            // earlier one.
            if (pointIsInsideQuadrilateral(cell, p)) result = std::move(cell);
        }
    }
    if (result.empty()) return mainSquare;
    for (auto& c : result) c += o;
    return result;
}

// The point is inside when, for each of the four edges, it lies on the same side as a corner off
// that edge. This holds for a convex shape with its corners in ring order.
bool RAUCore::pointIsInsideQuadrilateral(const std::vector<Vec3>& q, Vec3 p) {
    if (q.size() < 4) return false;
    return SameSide(p, q[3], q[0], q[1]) && SameSide(p, q[3], q[1], q[2]) && SameSide(p, q[1], q[2], q[3]) &&
           SameSide(p, q[1], q[3], q[0]);
}

// Points on one side of the edge give cross products that point the same way. For an edge along x
// with points at z = 1 and z = 2, these are (0, -1, 0) and (0, -2, 0), whose dot product is 2.
// Zero means on the line and counts as the same side.
bool RAUCore::SameSide(Vec3 p1, Vec3 p2, Vec3 a, Vec3 b) {
    const Vec3 e = b - a;
    return Vec3::dot(Vec3::cross(e, p1 - a), Vec3::cross(e, p2 - a)) >= 0.0f;
}

// Clears the kind of connection but leaves sOConnectedTo set, so Deselect can still link the two
// parts.
void RAUCore::CreateSideConnection() {
    play(ConnectSound);
    SelectedObjectConnection = SelectedObjectConnectionTypes::NoConnection;
}

// Writes the link on both sides, which idDisconnectAll relies on. A target without VABMode, the
// part itself and a link already present are left out.
void RAUCore::idConnect() {
    VABMode* b = sOConnectedTo ? sOConnectedTo->getComponent<VABMode>() : nullptr;
    VABMode* a = selectedPart();
    if (!b || !a) return;
    if (b->id == a->id) return;
    if (std::find(a->id_connected.begin(), a->id_connected.end(), b->id) != a->id_connected.end()) return;
    a->id_connected.push_back(b->id);
    b->id_connected.push_back(a->id);
}

void RAUCore::idDisconnectAll() {
    VABMode* a = selectedPart();
    if (!a || a->id_connected.empty()) return;
    for (int id : a->id_connected) {
        SceneObject* o = Utility::Utility::idFind(id, *scene());
        // An id whose part can no longer be found is passed over; the final clear removes it from
        // this side.
        if (!o) continue;
        auto* other = o->getComponent<VABMode>();
        other->id_connected = Utility::Utility::RemoveFromArray(other->id_connected, a->id);
    }
    // Cleared after the loop, because the loop walks this same list.
    a->id_connected.clear();
}

// ---------------------------------------------------------------------------------------------
// Placement and the move tool

void RAUCore::MoveObject() {
    SceneObject* s = selected();
    VABMode* sv = selectedPart();
    Camera* cam = Camera::main();
    if (!s || !sv || !cam) return;
    const Vec3 p = cam->screenToWorldPoint({pointerPos.x, pointerPos.y, oSInitPos});
    // Near the building's vertical centre line the part snaps onto it.
    if (std::fabs(p.x) + std::fabs(p.z) < 2.0f) projectedPosition = {0, p.y - basePosition.y, 0};
    else projectedPosition = RoundVector(p - basePosition);

    // The group follows the difference from this position, so it must be read before placePart
    // moves the part.
    const Vec3 before = s->position();
    placePart(*sv, SelectedObjectConnection, hitPoint, hitNormal, projectedPosition, targetPartRotation);
    if (SelectType == SelectTypes::Group) {
        // The group moves as one with the selected part, also when the floor lifted it.
        for (auto& m : SelectedGroupObjects)
            if (m) m->setPosition(m->position() + (s->position() - before));
        liftGroupAboveFloor();
    }
    Log::debug("hitNormal ", std::atan2(hitNormal.x, hitNormal.z) * MathUtil::kRad2Deg);
    // Comes last, when the part and its group have reached their final positions.
    Utility::Utility::updatePipe(sv->id, *scene());
}

// Poses a part so that its chosen axis `t` meets the support at `at` with surface normal `n`.
// `projected` is used only when there is no connection. The pose is set in steps that build on one
// another: position, direction, heading, then the lift out of the floor.
void RAUCore::placePart(VABMode& part, SelectedObjectConnectionTypes kind, Vec3 at, Vec3 n, Vec3 projected, Vec3 t) {
    SceneObject* s = part.object();
    Vec3 x, d;
    if (kind == SelectedObjectConnectionTypes::NoConnection) {
        x = projected;
        d = t;
    } else {
        float h;
        Vec3 dp;
        if (std::fabs(n.y) > 0.3f || !part.fixedConnectRotation) {
            // The distance from centre to contact is the part's extent along the chosen axis. With
            // t = (0, 1, 0), Height 3 and a contact at height 12 on an upward face, the centre
            // goes to 15.
            h = !none(t.z) ? part.Depth : !none(t.y) ? part.Height : part.Width;
            dp = {t.x, t.z, t.y};
        } else {
            // On a steep surface, a part with fixedConnectRotation swaps the roles of Height and
            // Depth, and the direction below is mapped differently to match.
            h = !none(t.z) ? part.Height : !none(t.y) ? part.Depth : part.Width;
            dp = {-t.x, -t.y, t.z};
        }
        x = at + n * h;
        // For a face, dp is given relative to the surface, so it is turned into the world by a
        // rotation looking along the normal. The other attached kind uses the axis as it stands.
        if (kind == SelectedObjectConnectionTypes::Face) d = -(Quat::lookRotation(n, Vec3::up()) * dp);
        else d = t;
    }
    // The position must be set first, because lookAt aims from where the part is now to x + d.
    s->setPosition(x);
    s->lookAt(x + d);
    Vec3 e = s->localEulerAngles();
    // lookAt aims the forward axis along d; the further 90 degrees of pitch swing the part's y
    // axis onto that line.
    s->setLocalEulerAngles({e.x + 90.0f, e.y, e.z});
    // A part with almost no heading takes one from the surface normal: n = (0, 0, 1) turns it by
    // 90 degrees.
    if (s->localEulerAngles().y < 1.0f) s->rotate({0, std::atan2(n.z, -n.x) * MathUtil::kRad2Deg, 0});
    // Whatever the axis and the attachment, a part never ends inside the floor.
    if (const float below = floorPenetration(*s); below > 0.0f) s->setPosition(s->position() + Vec3{0, below, 0});
    // Kept on the part so that TurnSelectedPart can place it again at the same contact with a
    // different axis.
    part.attachPoint = at;
    part.attachNormal = n;
    part.attachKind = int(kind);
}

// Measures how far the lowest collision vertex lies under kFloorLevel, or 0 when it does not. It
// works on the part's present pose, so position and rotation have to be set before the call.
float RAUCore::floorPenetration(const SceneObject& part) {
    const auto* vm = part.getComponent<VABMode>();
    if (!vm || !vm->hasCollisionMesh()) return 0.0f;
    const SceneObject* col = vm->collisionChild();
    const auto* mc = col->getComponent<zelvar::MeshCollider>();
    if (!mc || !mc->sharedMesh()) return 0.0f;
    // An empty mesh leaves this at infinity, which the finite test at the end turns into 0.
    float lowest = std::numeric_limits<float>::infinity();
    for (const Vec3& v : mc->sharedMesh()->vertices()) lowest = std::min(lowest, col->transformPoint(v).y);
    return std::isfinite(lowest) && lowest < kFloorLevel ? kFloorLevel - lowest : 0.0f;
}

// Raises the whole group by the largest depth found, so the spacing between parts is kept: depths
// of 0.2 and 0.5 lift everything by 0.5. Needs a selected part.
void RAUCore::liftGroupAboveFloor() {
    float lift = floorPenetration(*selected());
    for (auto& m : SelectedGroupObjects)
        if (m) lift = std::max(lift, floorPenetration(*m));
    if (lift <= 0.0f) return;
    selected()->setPosition(selected()->position() + Vec3{0, lift, 0});
    for (auto& m : SelectedGroupObjects)
        if (m) m->setPosition(m->position() + Vec3{0, lift, 0});
}

// Steps through the three axes: (0, 0, -1), then (-1, 0, 0), then (0, 1, 0), and back to the
// first. The old axis is passed on because the support may have to be worked out from it.
void RAUCore::SetPartAxis() {
    const Vec3 before = targetPartRotation;
    Vec3& t = targetPartRotation;
    if (t == Vec3{0, 0, 1} || t == Vec3{0, 0, -1}) t = {-1, 0, 0};
    else if (t == Vec3{1, 0, 0} || t == Vec3{-1, 0, 0}) t = {0, 1, 0};
    else t = {0, 0, -1};
    TurnSelectedPart(before);
}

void RAUCore::SetPartDirection() {
    const Vec3 before = targetPartRotation;
    targetPartRotation = -targetPartRotation;
    TurnSelectedPart(before);
}

// Acts on a selected part that is already fixed, and only in Build. In other cases the new axis is
// simply kept for the next placement.
void RAUCore::TurnSelectedPart(Vec3 previousAxis) {
    SceneObject* s = selected();
    VABMode* sv = selectedPart();
    if (!s || !sv || !selectedFixed || Tool != ToolTypes::Build) return;
    Vec3 at = sv->attachPoint, n = sv->attachNormal;
    auto kind = SelectedObjectConnectionTypes(sv->attachKind);
    if (kind == SelectedObjectConnectionTypes::NoConnection || n == Vec3::zero()) {
        // Loaded, or moved along an axis since: the axis it was placed with points into its
        // support, so the support's normal and the contact point follow from its pose.
        n = -(s->rotation() * previousAxis).normalized();
        if (n == Vec3::zero()) return;
        // The same choice of extent as in the first branch of placePart, used backwards: a centre
        // at 15 with Height 3 on an upward normal gives a contact at 12.
        const float h = !none(previousAxis.z) ? sv->Depth : !none(previousAxis.y) ? sv->Height : sv->Width;
        at = s->position() - n * h;
        kind = SelectedObjectConnectionTypes::Face;
    }
    // The kind cannot be NoConnection by now, so the position passed here is not used for the
    // placement.
    placePart(*sv, kind, at, n, s->position(), targetPartRotation);
    Utility::Utility::updatePipe(sv->id, *scene());
}

// Rounds to steps of 0.2: 1.13 becomes 5.65, rounds to 6 and gives 1.2.
Vec3 RAUCore::RoundVector(Vec3 vec) {
    auto r = [](float c) { return MathUtil::roundHalfEven(5.0f * c) / 5.0f; };
    return {r(vec.x), r(vec.y), r(vec.z)};
}

void RAUCore::MoveTool() {
    if (pressBegan()) {
        // Selecting comes first, because AxisToMove measures the grip distance from the selected
        // part.
        TryToSelect();
        SelectedDirection = AxisToMove();
    }
    // Ending the drag before the move below means that the release frame shifts nothing.
    if (pressReleased()) DeselectAxisArrow();
    SceneObject* s = selected();
    if (XYZMoveArrows) {
        Camera* cam = Camera::main();
        if (s && cam) {
            XYZMoveArrows->setActive(true);
            XYZMoveArrows->setPosition(s->position());
            // The arrows grow with distance, so they keep about the same size on screen: 25 units
            // away gives a scale of 2.5.
            const float k = Vec3::distance(cam->object()->position(), s->position()) / 10.0f;
            XYZMoveArrows->setLocalScale({k, k, k});
        } else {
            XYZMoveArrows->setActive(false);
        }
    }
    if (s && pressHeld()) {
        MoveObjectInAxis();
        if (auto* vm = s->getComponent<VABMode>()) Utility::Utility::updatePipe(vm->id, *scene());
    }
}

// Names the arrow under the pointer as a unit vector, or zero for none. It also stores the grip
// distance that MoveObjectInAxis subtracts, so calling it in mid-drag would change the grip.
Vec3 RAUCore::AxisToMove() {
    zelvar::RaycastHit hit;
    if (!pointerRay(AxisLayer, hit)) return Vec3::zero();
    SceneObject* a = hit.object;
    // An arrow's "ProjectionPlane" child stands for the arrow itself, whose name tells the axis.
    if (a->name == "ProjectionPlane" && a->parent()) a = a->parent();
    if (SceneObject* s = selected()) distanceToAxisCenter = Vec3::distance(hit.point, s->position());
    if (a->name == "X") return {1, 0, 0};
    if (a->name == "Y") return {0, 1, 0};
    if (a->name == "Z") return {0, 0, 1};
    return Vec3::zero();
}

void RAUCore::SelectAxisArrow() { SelectedDirection = AxisToMove(); }

void RAUCore::DeselectAxisArrow() { SelectedDirection = Vec3::zero(); }

// Slides the part along the chosen axis by a right triangle. r is the point on the axis level with
// the camera, theta the angle between pointer ray and axis, and distance / tan(theta) the way from
// r along the axis. With distance 10, theta 45 degrees, r.x = 3 and a grip of 1, the new x is 3 +
// 10 - 1 = 12.
void RAUCore::MoveObjectInAxis() {
    SceneObject* s = selected();
    Camera* cam = Camera::main();
    if (!s || !cam) return;
    const Vec2 ptr = Input::touchCount() > 0 ? Input::getTouch(0).position : Input::mousePosition();
    const Vec3 a = SelectedDirection;
    const Vec3 c = cam->object()->position();
    const Vec3 sp = s->position();
    Vec3 r;
    if (a == Vec3{1, 0, 0}) r = {c.x, sp.y, sp.z};
    else if (a == Vec3{0, 1, 0}) r = {sp.x, c.y, sp.z};
    else if (a == Vec3{0, 0, 1}) r = {sp.x, sp.y, c.z};
    const Vec3 d = (cam->screenToWorldPoint({ptr.x, ptr.y, 1.0f}) - c).normalized();
    const double den = double(d.magnitude()) * double(a.magnitude());
    // With no axis chosen, den is 0 and theta stays 0, so o is not finite and the method returns
    // without moving the part.
    double theta = 0.0;
    // The clamp keeps a rounding error just past 1 from making acos return not-a-number. An angle
    // over 90 degrees has a negative tangent, which puts the point on the other side of r.
    if (den >= 1e-15) theta = std::acos(std::clamp(double(Vec3::dot(d, a)) / den, -1.0, 1.0));
    const float o = float(double((c - r).magnitude()) / std::tan(theta));
    // A pointer ray exactly along the axis never crosses it: the part stays where it is.
    if (!std::isfinite(o)) return;
    Vec3 np = sp;
    if (a == Vec3{1, 0, 0}) np.x = r.x + o - distanceToAxisCenter;
    else if (a == Vec3{0, 1, 0}) np.y = r.y + o - distanceToAxisCenter;
    else if (a == Vec3{0, 0, 1}) np.z = r.z + o - distanceToAxisCenter;
    else return;
    // Rounding covers all three components, so a part that was off the 0.2 grid also shifts onto
    // it along the other two axes.
    s->setPosition(RoundVector(np));
    // Off its attachment now: a later turn works from its pose.
    if (auto* vm = s->getComponent<VABMode>()) vm->attachKind = int(SelectedObjectConnectionTypes::NoConnection);
}

} // namespace ZelvarG
