#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vec2.h"

#include <map>
#include <vector>

namespace zelvar::ui {

/// Turns the frame's pointers into interface events, once per frame in the frame loop's
/// interface stage (after the fixed steps, before update). One per scene, on any object.
///
/// Pointers follow PointerEvent's ids: the mouse buttons are -1 (left), -2 (right), -3
/// (middle) and share the mouse position; fingers keep their ids from 0. While fingers touch
/// the screen only they are followed (a touch also moves the simulated mouse, which would
/// otherwise press twice).
///
/// For each pointer: a hit test of every canvas of the scene front to back; enter and exit for
/// the objects that start or stop being under the pointer (the hit object and its parents; the
/// left mouse button's pointer hovers, a finger hovers while it touches); down on press; drag
/// while held and moving; up, on release, to the element the press began on; and a click when
/// the release is over the element the press began on. Down, up, click and drag go to the
/// nearest object (the hit object or a parent) with a component that declares the kind in
/// pointerHandlers(), and to every such component of that object. A press also selects the
/// nearest control under it (or nothing).
///
/// While enabled it answers PointerOverInterface: a pointer is over the interface when a hit
/// test at its position finds an element.
class EventSystem : public Component {
public:
    /// The enabled event system most recently enabled, or nullptr.
    static EventSystem* current();
    /// The first enabled event system of the scene, or nullptr.
    static EventSystem* of(const Scene& scene);

    /// The object of the frontmost raycast-target graphic at the screen point, or nullptr.
    SceneObject* raycast(Vec2 screen) const;
    bool isPointerOverInterface(int pointerId, Vec2 screen) const;
    /// The object under the pointer as of this frame's events (nullptr: none, or unknown pointer).
    SceneObject* hovered(int pointerId) const;

    SceneObject* selected() const { return selected_.get(); }
    /// Deselects the selected control and selects the controls of `o` (nullptr: none).
    void setSelected(SceneObject* o);

    /// One frame of events from Input (the frame loop calls it; tests may too).
    void process();

    void onEnable() override;
    void onDisable() override;

    static void resetStatics() {
        enabled_.clear();
        installedQuery_ = false;
    }

private:
    struct Pointer {
        int id = 0;
        bool pressed = false;
        bool known = false; // position valid
        Vec2 position;
        Vec2 pressPosition;
        std::vector<Ref<SceneObject>> hoverChain; // the hit object and its parents, child first
        Ref<SceneObject> rawPress;                // what was hit when the press began
        Ref<SceneObject> dragTarget;
    };
    /// How a pointer lets go this frame: a cancelled touch releases without a click.
    enum class Release { None, Up, Cancel };
    void handle(Pointer& p, Vec2 position, bool down, Release letGo, bool hovers);
    void updateHover(Pointer& p, SceneObject* hit, PointerEvent& e);
    void release(Pointer& p, SceneObject* hit, PointerEvent& e, bool click);
    PointerEvent eventFor(const Pointer& p, Vec2 delta) const;

    std::map<int, Pointer> pointers_;
    Ref<SceneObject> selected_;
    bool mouseQuiet_ = false; // a touch moved the mouse: hold its hover until the real mouse moves
    static inline std::vector<Ref<EventSystem>> enabled_;
    static inline bool installedQuery_ = false; // the PointerOverInterface query is ours
};

} // namespace zelvar::ui
