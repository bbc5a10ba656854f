#pragma once
#include "engine/input/InputBackend.h"
#include "engine/input/InputEvent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {

/// Replays input from a script, so scenario tests and demos can play the game.
///
/// A script is a JSON object {"events": [...]} (or just the array). Every event names when it
/// happens, either "frame": N (the N-th frame after the script is installed, counting from 0)
/// or "time": S (the first frame at which S seconds of frame time have passed since then), and
/// a "type" with its members:
///
///   touchDown / touchMove       "finger" (id >= 0), "x", "y"
///   touchUp / touchCancel       "finger", optional "x", "y"
///   mouseDown / mouseUp         optional "button" (0 left, 1 right, 2 middle), "x", "y"
///   mouseMove                   "x", "y" and/or raw motion "dx", "dy"
///   wheel                       "dy", optional "dx" (steps, positive up / right)
///   keyDown / keyUp             "key" (a key name such as "W", "Space", "LeftShift", "F3")
///   text                        "text" (UTF-8)
///   axis                        "name", "value" (-1..1): sets a virtual axis until changed
///   gamepadAxis                 "stick" ("leftX", "leftY", "rightX", "rightY"), "value"
///   releaseAll                  (the window lost focus: every key and button goes up)
///
/// A replay (InputRecorder) adds a "replay" object beside "events": "seed", "fixedDt" (seconds,
/// 0 for a run on the clock), "scene" (the first scene) and, for a run on the clock,
/// "frameTimes" (each frame's length [s]) tell how the run went; other members only inform.
///
/// Positions are screen pixels from the bottom left. Events due in the same frame are applied
/// in file order. Unknown types or members, missing members, bad values (1e400 included) and
/// anything after the JSON value are errors, each reported in a message, never thrown.
/// With a fixed frame time the same script gives the same input frame by frame.
class ScriptedInputBackend : public InputBackend {
public:
    /// nullptr when the file cannot be read or is not a valid script; `error` then names the
    /// file and the event (counting from 0) and says what is wrong.
    static std::unique_ptr<ScriptedInputBackend> load(const std::string& path, std::string& error);
    /// As load, for text already in memory; `sourceName` is used in messages.
    static std::unique_ptr<ScriptedInputBackend> parse(std::string_view text, const std::string& sourceName,
                                                       std::string& error);

    /// What a replay's header says; empty members when the script has none.
    struct Header {
        std::optional<uint64_t> seed;
        float fixedDt = 0.0f; ///< [s]; 0: not given, or a run on the clock
        std::string scene;
        /// Each frame's length in a run on the clock [s], from the first frame on.
        std::vector<float> frameTimes;
    };
    const Header& header() const { return header_; }

    const char* name() const override { return "script"; }
    void beginFrame(float frameTime) override;
    /// Every event has been delivered.
    bool finished() const { return next_ >= events_.size(); }
    size_t eventCount() const { return events_.size(); }
    /// Frames begun so far.
    int64_t frame() const { return frame_; }

private:
    struct Timed {
        bool byTime = false;
        int64_t frame = 0;
        double time = 0.0;
        InputEvent event;
        bool delivered = false;
    };
    ScriptedInputBackend() = default;
    static std::unique_ptr<ScriptedInputBackend> parseScript(std::string_view text, const std::string& sourceName,
                                                             std::string& error);

    std::vector<Timed> events_;
    Header header_;
    size_t next_ = 0; // first event not yet delivered
    int64_t frame_ = 0;
    double elapsed_ = 0.0;
};

} // namespace zelvar
