#pragma once

namespace zelvar {

/// Where Input's events come from: the platform (SDL) or a replayed script.
/// A backend hands events to Input::queueEvent; Input applies them once per frame.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    virtual const char* name() const = 0;
    /// Called at the start of every frame, before the queued events are applied [s].
    virtual void beginFrame(float /*frameTime*/) {}
    /// The game changed the cursor state (also called once when the backend is installed).
    virtual void applyCursor(bool /*locked*/, bool /*visible*/) {}
    /// The game wants (or no longer wants) typed text, e.g. to show an on-screen keyboard.
    virtual void applyTextInput(bool /*active*/) {}
};

} // namespace zelvar
