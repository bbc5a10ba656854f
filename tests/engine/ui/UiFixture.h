#pragma once
#include "engine/core/CoreFixture.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PointerOverInterface.h"
#include "engine/platform/Device.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

#include <initializer_list>
#include <string>
#include <vector>

/// Input, the interface's registries and the screen back to their start (between tests).
inline void resetInterfaceState() {
    zelvar::Input::resetStatics();
    zelvar::PointerOverInterface::resetStatics();
    zelvar::ui::UiSystem::resetStatics();
    zelvar::Screen::resetStatics();
    zelvar::Device::resetStatics();
}

/// A running scene with a canvas and an event system at a 1280 x 720 screen, input fed by hand.
class UiTest : public CoreTest {
protected:
    using T = zelvar::InputEvent::Type;

    void SetUp() override {
        CoreTest::SetUp();
        resetInterfaceState();
        zelvar::FrameLoop::addHook(&input);
        canvas = zelvar::ui::DefaultControls::canvas(*scene);
        eventSystem = zelvar::ui::DefaultControls::eventSystem(*scene)->getComponent<zelvar::ui::EventSystem>();
    }
    void TearDown() override {
        CoreTest::TearDown();
        resetInterfaceState();
    }

    /// A plain image placed by its lower-left corner in canvas units (= pixels at 1280 x 720).
    zelvar::ui::Image* box(const std::string& name, zelvar::Rect r, zelvar::SceneObject* parent = nullptr) {
        zelvar::SceneObject* p = parent ? parent : canvas;
        zelvar::ui::Image* img = zelvar::ui::DefaultControls::image(p, name, zelvar::Rgba::white());
        img->getComponent<zelvar::ui::RectTransform>()->place({0, 0}, {r.x, r.y}, {r.width, r.height});
        return img;
    }

    static zelvar::InputEvent mouse(T type, float x, float y, int button = 0) {
        zelvar::InputEvent e;
        e.type = type;
        e.button = button;
        e.position = {x, y};
        return e;
    }
    static zelvar::InputEvent finger(T type, int id, float x, float y) {
        zelvar::InputEvent e;
        e.type = type;
        e.fingerId = id;
        e.position = {x, y};
        return e;
    }
    static zelvar::InputEvent typed(const std::string& s) {
        zelvar::InputEvent e;
        e.type = T::Text;
        e.text = s;
        return e;
    }
    static zelvar::InputEvent key(T type, zelvar::KeyCode k) {
        zelvar::InputEvent e;
        e.type = type;
        e.key = k;
        return e;
    }
    /// One frame with these events applied at its start.
    void frame(std::initializer_list<zelvar::InputEvent> events = {}) {
        for (const auto& e : events) zelvar::Input::queueEvent(e);
        frames(1);
    }
    /// Moves the mouse to (x, y) and presses, then releases, the left button over two frames.
    void click(float x, float y) {
        frame({mouse(T::MouseMove, x, y), mouse(T::MouseDown, x, y)});
        frame({mouse(T::MouseUp, x, y)});
    }

    zelvar::InputSystem input;
    zelvar::SceneObject* canvas = nullptr;
    zelvar::ui::EventSystem* eventSystem = nullptr;
};

/// Logs the pointer events it declares as "<label>.<event>(<pointer id>)".
struct PointerLog : zelvar::Component {
    std::string label;
    unsigned kinds = zelvar::kPointerDown | zelvar::kPointerUp | zelvar::kPointerEnter | zelvar::kPointerExit |
                     zelvar::kPointerClick | zelvar::kPointerDrag;
    std::vector<std::string>* log = nullptr;
    PointerLog() = default;
    PointerLog(std::string l, std::vector<std::string>* out, unsigned k) : label(std::move(l)), kinds(k), log(out) {}
    unsigned pointerHandlers() const override { return kinds; }
    void note(const char* what, const zelvar::PointerEvent& e) {
        if (log) log->push_back(label + "." + what + "(" + std::to_string(e.pointerId) + ")");
    }
    void onPointerDown(zelvar::PointerEvent& e) override { note("down", e); }
    void onPointerUp(zelvar::PointerEvent& e) override { note("up", e); }
    void onPointerEnter(zelvar::PointerEvent& e) override { note("enter", e); }
    void onPointerExit(zelvar::PointerEvent& e) override { note("exit", e); }
    void onPointerClick(zelvar::PointerEvent& e) override { note("click", e); }
    void onDrag(zelvar::PointerEvent& e) override { note("drag", e); }
};
