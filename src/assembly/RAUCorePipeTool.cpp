// The assembly core's piping tool: handles over every outlet and inlet, and pipes dragged from
// an outlet to an inlet of another part.
#include "assembly/Pipe.h"
#include "assembly/RAUCore.h"
#include "assembly/VABMode.h"
#include "assembly/pipingCircle.h"
#include "craft/Utility.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "partbehaviours/pipeManager.h"

namespace ZelvarG {

using zelvar::Camera;
using zelvar::Input;
using zelvar::SceneObject;
using zelvar::Vec3;

namespace {

// True on the frame the first touch or the left mouse button lets go; a cancelled touch counts
// too, so an interrupted drag ends like a finished one.
bool released() {
    if (Input::touchCount() > 0) {
        const auto phase = Input::getTouch(0).phase;
        if (phase == zelvar::TouchPhase::Ended || phase == zelvar::TouchPhase::Canceled) return true;
    }
    return Input::getMouseButtonUp(0);
}

template <class T> bool inRange(const std::vector<T>& v, int i) { return i >= 0 && size_t(i) < v.size(); }

// Null both for an index outside the list and for a slot that holds no tube, so callers need to
// test only the pointer.
Pipe* tubeOf(const pipeManager& pm, int outlet) {
    return inRange(pm.pipeConstructor, outlet) ? pm.pipeConstructor[size_t(outlet)].get() : nullptr;
}

// An id of 0 also marks a free end in the connection lists, so a part without a VABMode reads as
// unconnected.
int partId(const pipeManager& pm) {
    const auto* vm = pm.getComponent<VABMode>();
    return vm ? vm->id : 0;
}

// The tube of `outlet` ends at the world point `end`, drawn in the owning part's frame.
void drawTo(pipeManager& pm, int outlet, Vec3 end) {
    if (Pipe* tube = tubeOf(pm, outlet)) {
        tube->PointB = pm.object()->inverseTransformPoint(end);
        tube->ConnectPoints();
    }
}

} // namespace

// Runs one step of a drag from the outlet handle in selectedPipe. Without a usable inlet in
// endPipe the tube follows the pointer; with one it snaps to the inlet, and the link is written
// only on the step that sees the release.
void RAUCore::PipeTool() {
    zelvar::Log::debug("Using pipe tool");
    // Set before any return, because the camera reads this flag to hold still; it drops one call
    // after the drag ends, as selectedPipe is cleared further down.
    objectSelected = static_cast<bool>(selectedPipe);
    pipingCircle* from = selectedPipe.get();
    if (!from) return;
    pipeManager* a = from->targetPipe.get();
    const int i = from->pipeIndex;
    if (!a || !inRange(a->originPipe, i)) {
        selectedPipe.reset();
        return;
    }
    const bool letGo = released();

    pipingCircle* to = endPipe.get();
    pipeManager* b = to ? to->targetPipe.get() : nullptr;
    Vec3 inlet;
    // The order of these tests matters: a non-null b proves that `to` is set, and worldPoint fills
    // the inlet position used below.
    if (!b || !to->worldPoint(inlet) || !inRange(b->endPipeOrigin_id, to->pipeIndex)) {
        if (Camera* cam = Camera::main())
            drawTo(*a, i, cam->screenToWorldPoint({pointerPos.x, pointerPos.y, oSInitPos}));
        if (letGo) selectedPipe.reset();
        return;
    }

    drawTo(*a, i, inlet);
    if (!letGo) return;
    const size_t k = size_t(to->pipeIndex);
    // An inlet takes one pipe: the outlet that fed it so far lets go and its tube goes.
    if (const int feederId = b->endPipeOrigin_id[k]; feederId != 0) {
        SceneObject* feeder = Utility::Utility::idFind(feederId, *scene());
        auto* f = feeder ? feeder->getComponent<pipeManager>() : nullptr;
        // The inlet's two lists run in parallel, part id and outlet index: id 7 with index 2 frees
        // outlet 2 of part 7. The fallback -1 fails the range test below, so nothing is freed.
        const int m = inRange(b->endPipeOrigin_pipemanager_id, int(k)) ? b->endPipeOrigin_pipemanager_id[k] : -1;
        // Dropping a pipe on the inlet it already feeds must not delete the tube just drawn, hence
        // the test for the same outlet.
        if (f && inRange(f->originPipeEnd_id, m) && !(f == a && m == i)) {
            f->originPipeEnd_id[size_t(m)] = 0;
            if (inRange(f->originPipeEnd_pipemanager_id, m)) f->originPipeEnd_pipemanager_id[size_t(m)] = 0;
            if (Pipe* old = tubeOf(*f, m)) old->DeletePipe();
        }
    }
    // Both ends record each other: outlet 1 of part 3 on inlet 0 of part 5 stores 5 and 0 at the
    // outlet, 3 and 1 at the inlet.
    if (inRange(a->originPipeEnd_id, i)) a->originPipeEnd_id[size_t(i)] = partId(*b);
    if (inRange(a->originPipeEnd_pipemanager_id, i)) a->originPipeEnd_pipemanager_id[size_t(i)] = int(k);
    b->endPipeOrigin_id[k] = partId(*a);
    if (inRange(b->endPipeOrigin_pipemanager_id, int(k))) b->endPipeOrigin_pipemanager_id[k] = i;
    if (ConnectSound) ConnectSound->play();
    selectedPipe.reset();
    endPipe.reset();
}

void RAUCore::FindPipes() {
    DeletePipingCircles();
    if (!PipingSystem || !pipeRep) {
        if (PipingSystem) zelvar::Log::warning("FindPipes: no handle template");
        return;
    }
    SceneObject* outlets = PipingSystem->child(0);
    SceneObject* inlets = PipingSystem->child(1);
    if (!outlets || !inlets) return;
    auto make = [&](SceneObject* parent, pipeManager* pm, bool outlet, int j) {
        SceneObject* h = scene()->instantiate(*pipeRep, parent);
        h->setActive(true);
        auto* circle = h->getComponent<pipingCircle>();
        if (!circle) circle = h->addComponent<pipingCircle>();
        circle->targetPipe = pm;
        circle->isOriginPipeCircle = outlet;
        circle->pipeIndex = j;
    };
    for (SceneObject* o : scene()->findAllWithTag(Utility::Utility::kPartTag)) {
        auto* pm = o->getComponent<pipeManager>();
        // Tanks have no pipe ends, whatever their template lists.
        if (!pm || pm->typeOfTank) continue;
        for (size_t j = 0; j < pm->originPipe.size(); ++j) make(outlets, pm, true, int(j));
        for (size_t j = 0; j < pm->endPipe.size(); ++j) make(inlets, pm, false, int(j));
    }
}

void RAUCore::DeletePipingCircles() {
    // The handles go at the end of the frame; a drag through them ends now.
    selectedPipe.reset();
    endPipe.reset();
    if (!PipingSystem) return;
    // Each child list is copied before the walk, so destroying handles cannot upset the iteration.
    for (size_t c = 0; c < 2; ++c)
        if (SceneObject* holder = PipingSystem->child(c))
            for (SceneObject* h : std::vector<SceneObject*>(holder->children())) scene()->destroy(h);
}

} // namespace ZelvarG
