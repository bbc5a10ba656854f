#include "engine/platform/App.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputBackend.h"

#include <charconv>
#include <chrono>
#include <thread>

namespace zelvar {

namespace {
bool parseInt(const std::string& s, int64_t& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
bool parseFloat(const std::string& s, float& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
} // namespace

const char* AppOptions::usage() {
    return "usage: zelvar [--data-dir DIR] [--scene NAME] [--headless] [--script FILE] [--frames N]\n"
           "              [--fixed-dt S] [--screenshot FILE[@FRAME]] [--seed N] [--log-level LEVEL]\n";
}

std::optional<AppOptions> AppOptions::parse(const std::vector<std::string>& args, std::string& error) {
    AppOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return std::nullopt;
        } else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return std::nullopt;
        } else if (a == "--frames") {
            if (!value(v)) return std::nullopt;
            if (!parseInt(v, o.frames) || o.frames < 0) { error = "--frames needs a whole number >= 0"; return std::nullopt; }
        } else if (a == "--fixed-dt") {
            if (!value(v)) return std::nullopt;
            if (!parseFloat(v, o.fixedDt) || !(o.fixedDt > 0.0f) || o.fixedDt > 1.0f) {
                error = "--fixed-dt needs seconds in (0, 1]";
                return std::nullopt;
            }
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            auto at = v.rfind('@');
            if (at != std::string::npos) {
                if (!parseInt(v.substr(at + 1), o.screenshotFrame) || o.screenshotFrame < 0) {
                    error = "--screenshot FILE@FRAME needs a frame number";
                    return std::nullopt;
                }
                v = v.substr(0, at);
            }
            if (v.empty()) { error = "--screenshot needs a file name"; return std::nullopt; }
            o.screenshotFile = v;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            int64_t s = 0;
            if (!parseInt(v, s)) { error = "--seed needs a whole number"; return std::nullopt; }
            o.seed = uint64_t(s);
            o.seedGiven = true;
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return std::nullopt;
            LogLevel l;
            if (!Log::parseLevel(o.logLevel, l)) { error = "unknown log level '" + o.logLevel + "'"; return std::nullopt; }
        } else if (a == "--help" || a == "-h") {
            error = "help";
            return std::nullopt;
        } else {
            error = "unknown flag '" + a + "'";
            return std::nullopt;
        }
    }
    return o;
}

void App::quit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

int App::run(const AppOptions& options) {
    if (!options.logLevel.empty()) {
        LogLevel l;
        if (Log::parseLevel(options.logLevel, l)) Log::setLevel(l);
    }
    Random::seed(options.seedGiven ? options.seed : uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    Time::forcedFrameTime = options.fixedDt;
    if (!options.dataDir.empty()) DataFolder::set(options.dataDir);
    Log::info("data folder: ", DataFolder::path().string());
    // Input advances in the frame's input stage; a script replaces the player.
    static InputSystem inputSystem;
    FrameLoop::addHook(&inputSystem);
    if (!options.scriptFile.empty()) {
        std::string error;
        auto script = ScriptedInputBackend::load(options.scriptFile, error);
        if (!script) { Log::error(error); return 1; }
        Input::setBackend(std::move(script));
    }
    AudioSystem::init(options.headless ? AudioBackend::Null : AudioBackend::Auto);
    FrameLoop::addHook(&AudioSystem::frameHook());
    if (!SceneManager::loadScene(options.scene)) return 1;
    int code = runHeadless(options);
    AudioSystem::shutdown();
    return code;
}

int App::runHeadless(const AppOptions& options) {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    for (int64_t frame = 0; !quit_ && (options.frames < 0 || frame < options.frames); ++frame) {
        auto now = Clock::now();
        float real = std::chrono::duration<float>(now - last).count();
        last = now;
        FrameLoop::runFrame(real);
        // Without a forced frame time a headless run keeps roughly real time.
        if (options.fixedDt <= 0.0f) std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return exitCode_;
}

} // namespace zelvar
