/*
 * Keeps the map view's picture of the focused craft current from lateUpdate(). RenderZelvar()
 * scales the craft's offset from its nearest planet onto that planet's map copy and moves the
 * camera pivot and the craft marker there. It then turns two nested objects to the orbit's
 * orientation and fills the line from OrbitPoints(). placeMarkers() projects the apsides through
 * that same line transform, so the turning has to come first. focusOn() and focusOnCraft() just
 * record the wanted centre; the glide advances in lateUpdate().
 */
#include "flightui/KeplerZelvarRenderer.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/math/FloatText.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "flight/PartGravity.h"
#include "flight/RocketManagement.h"
#include "flight/gravity.h"
#include "flightui/FlightTelemetry.h"
#include "flightui/LoadRocket.h"

#include <algorithm>
#include <cmath>

namespace ZelvarG {

using zelvar::SceneObject;
using zelvar::Vec3;

void KeplerZelvarRenderer::awake() {
    if (SceneObject* c = object()->child(0))
        if (SceneObject* line = c->child(0)) Renderer = line->getComponent<zelvar::LineRenderer>();
}

// Takes effect through blend_, which lateUpdate() raises over the next frames. Outside the map
// view the focus is dropped again at the next lateUpdate().
void KeplerZelvarRenderer::focusOn(const std::string& body, Vec3 offset) {
    focusBody_ = body;
    focusOffset_ = offset;
    onPoint_ = true;
}

Vec3 KeplerZelvarRenderer::pivotPoint(Vec3 craft) const {
    if (blend_ <= 0.0f) return craft;
    const SceneObject* copy = scene()->find(focusBody_ + "_Map");
    if (!copy) return craft;
    // Eased at both ends, and both ends followed as they move: no lag behind a craft in warp.
    const float s = blend_ * blend_ * (3.0f - 2.0f * blend_);
    return craft + (copy->position() + focusOffset_ - craft) * s;
}

void KeplerZelvarRenderer::lateUpdate() {
    // The map is left: it opens on the craft again.
    if (LoadRocket::ViewMode != LoadRocket::ViewModes::Map) {
        onPoint_ = false;
        blend_ = 0.0f;
    }
    // Unscaled time keeps the glide equally long under time warp: at 0.4 s, a frame of 0.02 s adds
    // 0.05, so it takes about 20 frames. A glide of 0 or less jumps in one frame.
    const float step = focusGlide > 0.0f ? zelvar::Time::unscaledDeltaTime / focusGlide : 1.0f;
    blend_ = std::clamp(blend_ + (onPoint_ ? step : -step), 0.0f, 1.0f);
    SceneObject* craft = RocketManagement::RocketFocused.get();
    rocket = craft ? craft->getComponent<PartGravity>() : nullptr;
    if (!rocket) {
        // Nothing to draw: no stale orbit of a lost craft.
        if (Renderer) Renderer->positions.clear();
        return;
    }
    RenderZelvar(rocket->OE);
}

// The focus is the origin, the periapsis lies at -q on the x axis and the path extends towards +x,
// which placeMarkers() counts on. The semi-major axis has to be positive for the open shape too.
std::vector<Vec3> KeplerZelvarRenderer::OrbitPoints(const OrbitalElements& OE, float D, float k, int n, PathForm& form) {
    const float a = OE.SemiMajorAxis, b = OE.SemiMinorAxis, q = OE.Periapsis, e = OE.Eccentricity;
    std::vector<Vec3> pts;
    form = PathForm::None;
    if (n < 2 || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(q) || !std::isfinite(e) || a <= 0.0f) return pts;
    const auto half = n / 2;
    if (e < 1.0f) {
        // Distance from the ellipse's centre to its focus; adding a gives the apoapsis distance,
        // which must be inside D for the full loop to be drawn.
        const float c = std::fabs(a - q);
        if (c + a < D) {
            form = PathForm::Closed;
            pts.reserve(size_t(n) + 1);
            constexpr float kTwoPi = 6.28318530718f;
            // The quarter turn makes the first point the craft's own: at an eccentric anomaly of 0
            // the sine is -1 and x is c - a, the periapsis.
            float theta = OE.EccentricAnomaly - kTwoPi / 4.0f;
            for (int i = 0; i < n; ++i, theta += kTwoPi / float(n))
                pts.emplace_back((c + a * std::sin(theta)) * k, 0.0f, b * std::cos(theta) * k);
            pts.push_back(pts.front());
            return pts;
        }
        form = PathForm::ClosedCut;
        const float e2 = 1.0f - b * b / (a * a);
        // M is the length along the axis from periapsis to where the ellipse crosses D. With a =
        // 10, c = 5, b * b = 75 and D = 12, e2 is 0.25 and M = 10 + (6 - 5) / 0.25 = 14. The end
        // then has h = 4, x = 9 and z * z = 63, and 81 + 63 is 12 squared.
        const float M = a + (std::sqrt(e2) * D - c) / e2;
        const float d = 2.0f * M / float(n - 1);
        pts.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            const float m = M - d * float(i);
            // m runs evenly from M to -M, so both ends land on the boundary; squaring it makes the
            // steps along the axis small near periapsis, where the curve turns sharply.
            const float h = m * m / std::fabs(M) - a;
            const float side = i < half ? 1.0f : -1.0f;
            pts.emplace_back((c + h) * k, 0.0f, side * b * std::sqrt(std::max(0.0f, 1.0f - h * h / (a * a))) * k);
        }
        return pts;
    }
    form = PathForm::Open;
    const float c = std::fabs(a + q);
    const float e2 = b * b / (a * a) + 1.0f;
    // The same cut for a hyperbola: a = 10, q = 5, b * b = 125 and D = 35 give c = 15, e2 = 2.25
    // and M = 67.5 / 2.25 - 10 = 20. The end has h = 30, x = 15 and z * z = 1000, which is again
    // at distance 35.
    const float M = (c + std::sqrt(e2) * D) / e2 - a;
    const float d = 2.0f * M / float(n - 1);
    pts.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const float m = M - d * float(i);
        const float h = m * m / std::fabs(M) + a;
        const float side = i < half ? 1.0f : -1.0f;
        // The floor of 0 guards the root at periapsis, where rounding can make the difference
        // slightly negative and give NaN.
        pts.emplace_back((h - (a + q)) * k, 0.0f, side * b * std::sqrt(std::max(0.0f, h * h / (a * a) - 1.0f)) * k);
    }
    return pts;
}

void KeplerZelvarRenderer::RenderZelvar(const OrbitalElements& OE) {
    PartGravity* g = rocket.get();
    SceneObject* planet = g ? g->NearestPlanet.get() : nullptr;
    const gravity* body = g ? g->nearestBody() : nullptr;
    if (!planet || !body) return;
    const zelvar::Scene* s = scene();
    SceneObject* planetMap = s->find(planet->name + "_Map");
    if (!planetMap) return;
    const float k = scaleFactor;
    SceneObject* craft = g->object();

    const Vec3 m = (craft->position() - planet->position()) * k + planetMap->position();
    if (MapCamera)
        if (SceneObject* pivot = MapCamera->object()->parent()) pivot->setPosition(pivotPoint(m));
    if (SceneObject* indicator = s->find("Spacecrafts_Indicator"))
        if (SceneObject* marker = indicator->child(0)) marker->setPositionAndRotation(m, craft->rotation());

    zelvar::LineRenderer* line = Renderer.get();
    // Below 10 m/s the line and the apsis markers are removed; the pivot and the craft marker were
    // already moved above, so they keep following.
    if (g->totalVelocity.magnitude() < 10.0f) {
        if (line) line->positions.clear();
        placeMarkers(OE, false, false, body->Radius);
        return;
    }
    object()->setPosition(planetMap->position());
    if (SceneObject* plane = object()->child(0)) {
        plane->setLocalEulerAngles(Vec3(0.0f, 90.0f - OE.LongitudeOfAscendingNode, -OE.Inclination));
        if (SceneObject* lineObject = plane->child(0)) lineObject->setLocalEulerAngles(Vec3(0.0f, 90.0f - OE.ArgumentOfPeriapsis, 0.0f));
    }
    PathForm form;
    std::vector<Vec3> pts = OrbitPoints(OE, body->GravityInfluenceDistance, k, segments, form);
    if (line) {
        // The points are in the line object's own space, which carries the rotations set above.
        // Looping is off because a closed orbit already repeats its first point and a cut arc must
        // stay open.
        line->useWorldSpace = false;
        line->loop = false;
        line->setPositions(std::move(pts));
    }
    // The apoapsis of a cut or open path isn't on the drawn line, so its marker needs a closed
    // one; the periapsis has to clear the surface.
    placeMarkers(OE, form == PathForm::Closed, OE.Periapsis > body->Radius, body->Radius);
}

namespace {
/// Screen distance under which the two apsis labels would overlap [px at 720 px height].
constexpr float kApsisLabelSpacing = 90.0f;
} // namespace

void KeplerZelvarRenderer::placeMarkers(const OrbitalElements& OE, bool apShown, bool peShown, float planetRadius) {
    SceneObject* ui = scene()->find("Zelvar_OrbitalUIElements");
    SceneObject* holder = ui ? ui->child(0) : nullptr;
    if (!holder) return;
    SceneObject* lineObject = object()->child(0) ? object()->child(0)->child(0) : nullptr;
    const float k = scaleFactor;
    const struct {
        SceneObject* marker;
        Vec3 local;
        bool shown;
        float apsis;
    } markers[] = {{holder->child(0), Vec3(-OE.Periapsis * k, 0, 0), peShown, OE.Periapsis},
                   {holder->child(1), Vec3(OE.Apoapsis * k, 0, 0), apShown, OE.Apoapsis}};
    const zelvar::Camera* cam = MapCamera.get();
    zelvar::Vec2 onScreen[2];
    bool placed[2] = {false, false};
    int index = -1;
    for (const auto& mk : markers) {
        // Counted before the null test, so onScreen and placed keep matching the marker's place in
        // the array.
        ++index;
        if (!mk.marker) continue;
        bool inFront = false;
        if (cam && lineObject) {
            const Vec3 screen = cam->worldToScreenPoint(lineObject->transformPoint(mk.local));
            inFront = screen.z > 0.0f && std::isfinite(screen.x) && std::isfinite(screen.y);
            onScreen[index] = {screen.x, screen.y};
            placed[index] = inFront && mk.shown;
            const SceneObject* parent = mk.marker->parent();
            const auto* parentRect = parent ? parent->getComponent<zelvar::ui::RectTransform>() : nullptr;
            zelvar::Vec2 local;
            if (inFront && parentRect && parentRect->screenPointToLocal({screen.x, screen.y}, local))
                mk.marker->setLocalPosition(Vec3(local.x, local.y, 0.0f));
        }
        // A point behind the map camera has no place on the screen.
        if (mk.marker->activeSelf() != (mk.shown && inFront)) mk.marker->setActive(mk.shown && inFront);
        if (auto* text = mk.marker->getComponentInChildren<zelvar::ui::Text>(true))
            text->text = zelvar::FloatText::format(FlightTelemetry::ApsisKm(mk.apsis, planetRadius)) + " km";
    }
    // An orbit seen from far is a few pixels across: both altitudes would be written over each
    // other, so neither is written until the markers are apart.
    const bool crowded = placed[0] && placed[1] &&
                         (onScreen[0] - onScreen[1]).magnitude() < kApsisLabelSpacing * float(zelvar::Screen::height) / 720.0f;
    // At a screen height of 1440 px the labels need 180 px between them. Just the text component
    // is switched, so the markers themselves stay.
    for (const auto& mk : markers)
        if (mk.marker)
            if (auto* text = mk.marker->getComponentInChildren<zelvar::ui::Text>(true)) text->setEnabled(!crowded);
}

} // namespace ZelvarG
