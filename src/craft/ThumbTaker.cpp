/*
 * Takes a picture of the construction with a dedicated camera and stores it as a PNG named after
 * the current design. A request activates the object, aims the camera and gives it a fresh render
 * target; later lateUpdate steps wait until that camera has rendered, then read the target back
 * and write the file. The object is switched off again whether or not that succeeds.
 */
#include "craft/ThumbTaker.h"

#include "assembly/VABMode.h"
#include "craft/GameFolders.h"
#include "craft/RocketSave.h"
#include "craft/Utility.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Files.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTarget.h"

#include <cmath>

namespace ZelvarG {

using namespace zelvar;

void ThumbTaker::awake() {
    instance = Ref<ThumbTaker>(this);
    myCamera = getComponent<Camera>();
}

void ThumbTaker::onDestroy() {
    // A newer taker may have replaced this one in the shared reference, which must then stay.
    if (instance.get() == this) instance.reset();
}

void ThumbTaker::RequestThumb(Vec3 center, float height) {
    object()->setActive(true);
    object()->setPosition({center.x, center.y, center.z - height - 2.0f});
    // Looks the camera up here too, in case awake has not stored it yet.
    if (!myCamera) myCamera = getComponent<Camera>();
    Camera* cam = myCamera.get();
    if (!cam) {
        Log::warning("ThumbTaker: no camera on \"", object()->name, "\"");
        object()->setActive(false);
        return;
    }
    target_ = std::make_shared<RenderTarget>(kThumbSize, kThumbSize, ColorFormat::RGBA8, DepthFormat::Depth16);
    cam->targetTexture = target_;
    cam->orthographicSize = std::fabs(height);
    takeScreenshotOnNextFrame = true;
    // Render count and frame number are noted together so that lateUpdate can tell whether a
    // render has happened since the request.
    rendersAtRequest_ = cam->renderCount();
    requestFrame_ = Time::frameCount;
}

Image ThumbTaker::toTexture2D(RenderTarget& target) {
    // A target of another size or a failed readback gives an empty image, which capture treats as
    // failure.
    Image picture;
    if (target.width() != kThumbSize || target.height() != kThumbSize || !target.readPixels(picture))
        return Image();
    return picture;
}

// Mass-weighted mean of the direct child parts: masses 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3.
// When the total mass is not positive the plain mean is used (here 2), and without parts the
// construction's own position, so nothing divides by zero.
Vec3 ThumbTaker::CenterOfMassOf(const SceneObject& construction) {
    Vec3 weighted, plain;
    float mass = 0.0f;
    int n = 0;
    for (SceneObject* o : construction.scene()->findAllWithTag(Utility::Utility::kPartTag)) {
        if (o->parent() != &construction) continue;
        const auto* v = o->getComponent<VABMode>();
        if (!v) continue;
        weighted += o->position() * v->actualMass;
        mass += v->actualMass;
        plain += o->position();
        ++n;
    }
    if (mass > 0.0f) return weighted * (1.0f / mass);
    return n ? plain * (1.0f / float(n)) : construction.position();
}

void ThumbTaker::lateUpdate() {
    if (!takeScreenshotOnNextFrame) return;
    Camera* cam = myCamera.get();
    // An unchanged count means no picture yet. For a request in frame 100 at count 7, frame 100
    // just returns; in frame 101 a count of 8 goes straight to capture, while 7 makes the camera
    // draw itself.
    if (cam && cam->renderCount() == rendersAtRequest_) {
        // The frame's own render comes after this step; only when a whole frame went by without
        // one (no renderer drew target cameras) does the camera draw itself.
        if (Time::frameCount <= requestFrame_) return;
        if (!cam->render()) {
            Log::warning("ThumbTaker: nothing can draw the thumbnail; none written");
            takeScreenshotOnNextFrame = false;
            object()->setActive(false);
            return;
        }
    }
    capture();
}

bool ThumbTaker::capture() {
    // Cleared before anything can fail, so a failed capture is not retried every frame.
    takeScreenshotOnNextFrame = false;
    Image picture = target_ ? toTexture2D(*target_) : Image();
    // The target is detached and the object deactivated ahead of the checks below, so each early
    // return leaves the camera idle.
    if (Camera* cam = myCamera.get()) cam->targetTexture.reset();
    target_.reset();
    object()->setActive(false);
    if (picture.empty()) {
        Log::warning("ThumbTaker: the thumbnail could not be read back");
        return false;
    }
    std::string error;
    // The design name is read at capture time, not when the thumbnail was requested.
    auto path = GameFolders::namedFile(GameFolders::kThumbsFolder, RocketSave::CurrentCraftName, ".png", &error);
    if (!path) {
        Log::warning("ThumbTaker: ", error);
        return false;
    }
    if (auto r = Files::createFolder(path->parent_path()); !r) {
        Log::warning("ThumbTaker: ", r.error);
        return false;
    }
    if (auto r = Files::writeBytesAtomic(*path, picture.encodePng()); !r) {
        Log::warning("ThumbTaker: ", r.error);
        return false;
    }
    return true;
}

} // namespace ZelvarG
