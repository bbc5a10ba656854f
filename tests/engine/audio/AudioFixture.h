#pragma once
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/CoreFixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

/// A scene at 0.02 s frames with the audio system in the frame loop and a null device.
class AudioTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        zelvar::AudioSystem::resetStatics();
        auto d = std::make_unique<zelvar::NullAudioDevice>();
        device = d.get();
        zelvar::AudioSystem::setDevice(std::move(d));
        zelvar::FrameLoop::addHook(&zelvar::AudioSystem::frameHook());
    }
    void TearDown() override {
        CoreTest::TearDown(); // the scene goes first: its sources unregister
        zelvar::AudioSystem::resetStatics();
    }
    /// A sine of `seconds` at 22050 Hz.
    static std::shared_ptr<zelvar::AudioClip> tone(double seconds, float hz = 440.0f, std::string name = "tone") {
        std::vector<float> s(size_t(seconds * 22050));
        for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(6.2831853f * hz * float(i) / 22050.0f);
        return zelvar::AudioClip::fromFloat(std::move(name), 22050, 1, s);
    }
    zelvar::NullAudioDevice* device = nullptr;
};
