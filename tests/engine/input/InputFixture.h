/*
 * Makes key, mouse and touch events and feeds them to the static Input, which is reset before and
 * after each test because its state outlives the fixture. A test reads the state between step()
 * calls, each of which begins one frame.
 */
#pragma once
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include <initializer_list>

/// Input with no backend; events are queued by hand and a frame is begun with step().
class InputTest : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;
    void SetUp() override { zelvar::Input::resetStatics(); }
    void TearDown() override { zelvar::Input::resetStatics(); }

    // Queues all events before the frame begins, so they land in one poll, in list order; an empty
    // list just lets a frame pass.
    static void step(std::initializer_list<zelvar::InputEvent> events = {}, float dt = kDt) {
        for (const auto& e : events) zelvar::Input::queueEvent(e);
        zelvar::Input::beginFrame(dt);
    }

    using T = zelvar::InputEvent::Type;
    static zelvar::InputEvent key(T type, zelvar::KeyCode k) {
        zelvar::InputEvent e;
        e.type = type;
        e.key = k;
        return e;
    }
    static zelvar::InputEvent mouse(T type, float x, float y, int button = 0) {
        zelvar::InputEvent e;
        e.type = type;
        e.button = button;
        e.position = {x, y};
        return e;
    }
    static zelvar::InputEvent touch(T type, int finger, float x, float y) {
        zelvar::InputEvent e;
        e.type = type;
        e.fingerId = finger;
        e.position = {x, y};
        return e;
    }
};
