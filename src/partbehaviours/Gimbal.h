#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstddef>
#include <cstdint>

namespace zelvar {
class SceneObject;
}

namespace ZelvarG {

class HandleInput;
class LoadRocket;
class RocketEngine;
class VABMode;

/// Swivels an engine's gimbal node (the node this component sits on, and so the engine's thrust
/// axis) with the attitude joystick while vectoring is on; the static parts are counter-turned.
/// Activation toggles vectoring; on an engine part vectoring is on while the engine runs.
class Gimbal : public zelvar::Component {
public:
    ~Gimbal() override;

    /// Parts of the model that must not swivel.
    zelvar::Ref<zelvar::SceneObject> StaticParts;
    /// The attitude input on "TorqueController".
    zelvar::Ref<HandleInput> Handle;
    zelvar::Ref<VABMode> vab;
    bool opened = false;
    /// The swivelling node; the engine's "Gimbal" node when the part has one, else the part.
    zelvar::Ref<zelvar::SceneObject> node;

    /// Full deflection [deg].
    static constexpr float kRange = 13.0f;

    /// One step of gimbal motion.
    void EngineVectoring();

    void start() override;
    void update() override;

private:
    /// The part's engine, as getComponent finds it, looked up again only when the part's
    /// components change.
    RocketEngine* engine();

    zelvar::Ref<LoadRocket> controller_;
    zelvar::Ref<RocketEngine> engine_;
    std::size_t engineSearchedAmong_ = SIZE_MAX;
    bool foundEngine_ = false;
};

} // namespace ZelvarG
