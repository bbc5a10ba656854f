#pragma once
#include "engine/input/InputBackend.h"

#include <array>
#include <cstdint>
#include <map>
#include <utility>

union SDL_Event;

namespace zelvar {

/// Live input from SDL: keyboard, text, mouse, touch screen and game controllers.
///
/// The App's event pump hands every SDL event to handleEvent (main thread); the backend turns
/// the input ones into Input events. Mouse events SDL makes up from touches are dropped, since
/// Input itself lets the first finger drive the mouse. Touch-pad fingers are not touches.
class SdlInputBackend : public InputBackend {
public:
    /// Starts SDL's game-controller subsystem; controllers already attached are opened as SDL
    /// announces them.
    SdlInputBackend();
    ~SdlInputBackend() override;
    SdlInputBackend(const SdlInputBackend&) = delete;
    SdlInputBackend& operator=(const SdlInputBackend&) = delete;

    const char* name() const override { return "sdl"; }
    /// The window size in the units of SDL's mouse events, and its drawable size in pixels
    /// where that differs (high-DPI); 0 takes the window size.
    void setWindowSize(int width, int height, int pixelWidth = 0, int pixelHeight = 0);
    /// Feeds one event from the App's event pump; events that are not input are ignored.
    void handleEvent(const SDL_Event& event);
    void applyCursor(bool locked, bool visible) override;
    void applyTextInput(bool active) override;

private:
    struct Controller {
        void* handle = nullptr; // SDL_GameController*
        std::array<float, 4> axes{};
    };
    int fingerIdFor(int64_t touchId, int64_t fingerId, bool create);
    void releaseFinger(int64_t touchId, int64_t fingerId);
    void controllerAxisChanged(int axis);

    int width_ = 1280, height_ = 720;
    float scaleX_ = 1.0f, scaleY_ = 1.0f;
    bool subsystemStarted_ = false;
    std::map<std::pair<int64_t, int64_t>, int> fingers_;
    std::map<int32_t, Controller> controllers_;
};

} // namespace zelvar
