/*
 * Turns a camera's settings and its object's pose into matrices, and converts points and rays
 * between world, viewport and screen. Screen points become viewport fractions through pixelRect,
 * then view space through viewportToView, then world space; the way back uses worldToCameraMatrix.
 * Everything is computed afresh on each call, so changes to the fields, the target texture or
 * Screen take effect at once. Enabling and disabling keep the camera listed in the scene's
 * RenderWorld, where main looks for it.
 */
#include "engine/render/Camera.h"

#include "engine/core/SceneManager.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

#include <cmath>

namespace zelvar {

Camera* Camera::main() {
    Scene* s = SceneManager::activeScene();
    if (!s) return nullptr;
    auto* world = s->findExtension<RenderWorld>();
    if (!world) return nullptr;
    // Tags are checked across all cameras before names, so a tagged camera wins over one that
    // merely has the name, wherever they stand in the list.
    for (auto* c : world->cameras())
        if (c->object()->compareTag("MainCamera")) return c;
    for (auto* c : world->cameras())
        if (c->object()->name == "Main Camera") return c;
    return nullptr;
}

// A rect of {0.5, 0, 0.5, 1} on a 1280x720 output gives x 640, y 0 and a size of 640x720.
Rect Camera::pixelRectIn(float w, float h) const { return {rect.x * w, rect.y * h, rect.width * w, rect.height * h}; }

Rect Camera::pixelRect() const {
    if (targetTexture) return pixelRectIn(float(targetTexture->width()), float(targetTexture->height()));
    return pixelRectIn(float(Screen::width), float(Screen::height));
}

float Camera::aspect() const {
    Rect r = pixelRect();
    // An empty area counts as square, which keeps the divisions by the aspect finite.
    return r.height > 0.0f && r.width > 0.0f ? r.width / r.height : 1.0f;
}

Mat4 Camera::projectionMatrix() const { return projectionFor(aspect()); }

Mat4 Camera::projectionFor(float a) const {
    if (orthographic)
        return Mat4::orthographic(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                  nearClipPlane, farClipPlane);
    return Mat4::perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

// Unit scale makes this the inverse of worldToCameraMatrix, so a point converted there and back
// returns to its place.
Mat4 Camera::cameraToWorldMatrix() const { return Mat4::trs(object()->position(), object()->rotation(), Vec3::one()); }

Mat4 Camera::worldToCameraMatrix() const {
    // The inverse of a rigid transform: transposed rotation and the rotated, negated position.
    Mat4 r = Mat4::rotate(object()->rotation()).transpose();
    Vec3 t = r.multiplyVector(object()->position());
    // With this translation the camera's own position lands on the view origin.
    r.m[12] = -t.x;
    r.m[13] = -t.y;
    r.m[14] = -t.z;
    return r;
}

// Divides by half the view's extent, so the edges fall on -1 and 1 before being mapped to 0 and 1.
// A perspective point behind the camera still gets x and y, mirrored through the centre, so
// callers must check for a negative z.
Vec3 Camera::worldToViewportPoint(Vec3 world) const {
    Vec3 v = worldToCameraMatrix().multiplyPoint3x4(world);
    const float a = aspect();
    float nx, ny;
    if (orthographic) {
        nx = v.x / (orthographicSize * a);
        ny = v.y / orthographicSize;
    } else {
        // Half the view's height at depth 1: about 0.577 for 60 degrees, so at depth 10 the top
        // edge is 5.77 up.
        const float t = std::tan(fieldOfView * MathUtil::kDeg2Rad * 0.5f);
        // Points on the camera plane have no projection; keep the numbers finite.
        float z = std::fabs(v.z) < 1e-7f ? (v.z < 0 ? -1e-7f : 1e-7f) : v.z;
        nx = v.x / (z * t * a);
        ny = v.y / (z * t);
    }
    return {(nx + 1.0f) * 0.5f, (ny + 1.0f) * 0.5f, v.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    Vec3 vp = worldToViewportPoint(world);
    Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

// Undoes the projection in worldToViewportPoint. Here z is depth along the view axis, not distance
// from the camera.
Vec3 Camera::viewportToView(Vec3 viewport) const {
    const float a = aspect();
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    if (orthographic) return {nx * orthographicSize * a, ny * orthographicSize, viewport.z};
    const float t = std::tan(fieldOfView * MathUtil::kDeg2Rad * 0.5f);
    return {nx * t * a * viewport.z, ny * t * viewport.z, viewport.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 viewport) const {
    return cameraToWorldMatrix().multiplyPoint3x4(viewportToView(viewport));
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    Rect r = pixelRect();
    // An empty area divides by 1 instead of 0.
    float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
    return viewportToWorldPoint({(screen.x - r.x) / w, (screen.y - r.y) / h, screen.z});
}

Ray Camera::viewportPointToRay(Vec2 viewport) const {
    Vec3 origin = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return Ray(origin, object()->forward());
    // The same viewport point one metre deeper lies on the same line of sight, so the difference
    // gives the direction. Orthographic lines of sight are parallel, so forward served above.
    Vec3 farther = viewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f});
    return Ray(origin, farther - origin);
}

Ray Camera::screenPointToRay(Vec2 screen) const {
    Rect r = pixelRect();
    float w = r.width > 0 ? r.width : 1.0f, h = r.height > 0 ? r.height : 1.0f;
    // Subtracting the corner matters for a partial view: with x 640 and width 640, screen x 960
    // becomes 0.5.
    return viewportPointToRay({(screen.x - r.x) / w, (screen.y - r.y) / h});
}

bool Camera::render() {
    Renderer* r = Renderer::current();
    return r && r->renderCamera(*this);
}

void Camera::onEnable() { RenderWorld::of(scene())->add(this); }
// RenderWorld is given a plain pointer to this camera, so each add needs this matching remove.
void Camera::onDisable() { RenderWorld::of(scene())->remove(this); }

} // namespace zelvar
