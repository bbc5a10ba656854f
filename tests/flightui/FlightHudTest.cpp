// The flight screen's layout: on a 16:9 desktop window and on a 19.5:9 phone with a notch every
// control lies inside the safe area, none overlaps another, and each takes the pointer at its
// centre. And every text it marks for translation is one the tables know.
#include "FlightUiFixture.h"

#include "craft/GameFolders.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/input/Input.h"
#include "flightui/ManeuverBurn.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>

using namespace zelvar;

namespace {

// Adds to the flight screen fixture a way to have the hidden controls on view, which the layout
// and translation tests need because they look at what is on the screen.
class FlightHudTest : public FlightUiTest {
protected:
    // Switches ManeuverBurn off and leaves it off, so a test that relies on the node's own
    // behaviour must not call this first.
    void showEverything() {
        // The gauge and the stage button only show with something to show; the layout is for both.
        lr->FuelInd->setActive(true);
        lr->StageUI->setActive(true);
        // So do the node's read-out and the warp to it (left shown, as with a node).
        crafts->getComponent<ZelvarG::ManeuverBurn>()->setEnabled(false);
        find("NodePanel")->setActive(true);
        find("WarpToNode")->setActive(true);
    }
};

TEST_F(FlightHudTest, NoControlOverlapsAnotherAndEachIsInsideTheSafeAreaAndTakesThePointer) {
    // The safe area is given as x, y, width and height in pixels. The second case leaves 132 px on
    // the left, 44 on the right and 30 in height, which makes 2164 x 1050; the third runs from x
    // 88 to 1472 and from y 24 to 720.
    struct Case {
        const char* what;
        int width, height;
        Rect safe;
    } cases[] = {
        {"1280 x 720 window", 1280, 720, Rect(0, 0, 1280, 720)},
        {"19.5:9 phone, notch on the left", 2340, 1080, Rect(132, 0, 2340 - 132 - 44, 1080 - 30)},
        {"19.5:9 phone, small", 1560, 720, Rect(88, 24, 1560 - 176, 720 - 24)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Size and safe area must all be set before the frame and the layout below, or the
        // rectangles would belong to the case before.
        Screen::width = c.width;
        Screen::height = c.height;
        Device::setScreenSize(c.width, c.height);
        Device::setSafeAreaOverride(c.safe);
        showEverything();
        frames(1);
        ui::Canvas* cv = canvas->getComponent<ui::Canvas>();
        // Laid out once more after the frame, so that the rectangles read below include what this
        // frame has changed.
        cv->layout();
        std::vector<std::pair<std::string, Rect>> rects;
        // Only direct children are compared: a label inside a button lies over its parent by
        // design and would count as an overlap.
        for (SceneObject* o : find("FlightControls")->children()) {
            if (!o->activeInHierarchy()) continue;
            auto* r = o->getComponent<ui::RectTransform>();
            ASSERT_TRUE(r) << o->name;
            rects.emplace_back(o->name, r->screenRect());
        }
        // Guards against a pass with nothing to check, should the controls be missing or hidden.
        ASSERT_GT(rects.size(), 15u);
        for (size_t i = 0; i < rects.size(); ++i) {
            // Half a pixel is allowed at each edge, for rounding in the scaled layout.
            const Rect& a = rects[i].second;
            EXPECT_GE(a.xMin(), c.safe.xMin() - 0.5f) << rects[i].first;
            EXPECT_LE(a.xMax(), c.safe.xMax() + 0.5f) << rects[i].first;
            EXPECT_GE(a.yMin(), c.safe.yMin() - 0.5f) << rects[i].first;
            EXPECT_LE(a.yMax(), c.safe.yMax() + 0.5f) << rects[i].first;
            // Starting at i + 1 takes each pair once and never compares a control with itself. Two
            // controls overlap only if the shared area is over half a pixel both ways, so touching
            // edges pass.
            for (size_t j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(Rect::intersection(a, rects[j].second).width > 0.5f && Rect::intersection(a, rects[j].second).height > 0.5f)
                    << rects[i].first << " overlaps " << rects[j].first;
        }
        // The controls take a press at their centre (labels and read-outs need not).
        for (const char* name : {"PauseButton", "WarpDown", "WarpUp", "ReportButton", "MapButton", "Throttle", "EngineSwitch",
                                 "RollLeft", "RollRight", "Prograde", "Retrograde", "ManeuverHold", "WarpToNode", "TorqueController",
                                 "StageButton"}) {
            SceneObject* o = find(name);
            ASSERT_TRUE(o) << name;
            // The pointer is tried at the middle of the rectangle as laid out for this screen
            // size.
            const Vec2 centre = o->getComponent<ui::RectTransform>()->screenRect().center();
            SceneObject* hit = cv->raycast(centre);
            // A hit on a descendant counts as well, since a control may be made of several objects
            // and the topmost takes the ray.
            EXPECT_TRUE(hit && (hit == o || hit->isChildOf(o))) << name << " is covered by " << (hit ? hit->name : "nothing");
        }
    }
}

TEST_F(FlightHudTest, TheReportLinkShowsOverThePauseMenuAndAfterTheCraftIsLostAndOpensTheReport) {
    // The craft has to exist first: once it is gone the link shows, as the end of this test
    // checks, and the hidden state could not be seen.
    SceneObject* craft = makeCraft({{"Capsule", 0}});
    frames(1);
    SceneObject* link = find("FlightReportLinkButton");
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->activeSelf());
    ZelvarG::CallScene::GamePaused = true;
    frames(1);
    EXPECT_TRUE(link->activeSelf());
    ZelvarG::CallScene::GamePaused = false;
    frames(1);
    EXPECT_FALSE(link->activeSelf());
    // The pause is off again by now, so only the loss of the craft can bring the link back.
    scene->destroy(craft);
    frames(2);
    EXPECT_TRUE(link->activeSelf());
    // Pressed with the mouse, it opens the report in front of everything.
    const Vec2 at = link->getComponent<ui::RectTransform>()->screenRect().center();
    // Move, press and release each get a frame of their own, as from a real mouse, so the click
    // passes through the event system step by step.
    for (InputEvent::Type t : {InputEvent::Type::MouseMove, InputEvent::Type::MouseDown, InputEvent::Type::MouseUp}) {
        InputEvent e;
        e.type = t;
        e.position = at;
        Input::queueEvent(e);
        frames(1);
    }
    EXPECT_TRUE(scene->find("FlightReportCanvas"));
}

TEST_F(FlightHudTest, EveryMarkedTextIsInTheBaseList) {
    std::ifstream in(ZelvarG::GameFolders::contentFolder / "translations" / "base-texts.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // If the file can't be opened the string is empty and the parse throws, so a missing list
    // fails the test instead of passing it.
    const auto base = nlohmann::json::parse(s.str());
    // Texts are matched whole, spaces included: "Landed on " needs its trailing space in the list.
    std::set<std::string> known;
    for (const char* group : {"windows", "scenes"})
        for (const auto& t : base.at(group)) known.insert(t.get<std::string>());
    showEverything();
    frames(2);
    int checked = 0;
    for (SceneObject* o : scene->findAllWithTag("TranslatableText", true)) {
        auto* text = o->getComponent<ui::Text>();
        // An object without a text component, or with nothing written in it yet, has nothing to
        // look up and isn't counted.
        if (!text || text->text.empty()) continue;
        ++checked;
        EXPECT_TRUE(known.count(text->text)) << "\"" << text->text << "\" (" << o->name << ")";
    }
    // Keeps the loop from passing because the tag was found on too few objects.
    EXPECT_GT(checked, 10);
    // And the texts the controller writes.
    for (const char* t : {"Crashed", "Landed on ", "Out of fuel", "Flight report", "Highest altitude", "Top speed", "Best orbit",
                          "No orbit reached", "Flight time", "Close"})
        EXPECT_TRUE(known.count(t)) << t;
}

} // namespace

// The steps run on one craft without a reset between them. Retrograde is pressed while Prograde is
// still lit, so the step also shows that one hold puts the other's light out; the last step then
// ends a hold that is on.
TEST_F(FlightHudTest, TheButtonOfTheHoldThatIsOnIsLitAndGoesOutWithTheHold) {
    makeCraft({{"Capsule", 0}});
    frames(1);
    // Lit means exactly the accent colour, so any other tint counts as out.
    auto lit = [&](const char* name) {
        return find(name)->getComponent<ui::Image>()->color == ui::DefaultControls::kAccent;
    };
    // A null name stands for the step in which no button is pressed and the hold is dropped.
    const struct {
        const char* press;
        bool prograde, retrograde;
    } steps[] = {{"Prograde", true, false}, {"Retrograde", false, true}, {nullptr, false, false}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.press ? s.press : "the stick took over");
        if (s.press) find(s.press)->getComponent<ui::Button>()->press();
        else lr->PointingRocket = false; // what any attitude input does
        // The buttons take their colour during a frame, not at the press.
        frames(1);
        EXPECT_EQ(lit("Prograde"), s.prograde);
        EXPECT_EQ(lit("Retrograde"), s.retrograde);
        EXPECT_FALSE(lit("ManeuverHold")) << "no node to hold on";
    }
}

// The flight body is switched off by makeCraft, so the velocity written in each case stays as set
// until the markers are read.
TEST_F(FlightHudTest, ThePathMarkersShowWhereTheCraftHeadsAndWhereItCameFrom) {
    SceneObject* craft = makeCraft({{"Capsule", 0}});
    frames(1);
    const Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    // Velocities are built from the camera's own axes, so the expected places don't depend on
    // where the camera stands.
    const Vec3 ahead = cam->object()->forward(), aside = cam->object()->right();
    const Vec2 middle = cam->pixelRect().center();
    // Leaves p untouched when the marker is missing or inactive, so p may be read only after a
    // true result.
    auto at = [&](const char* name, Vec2& p) {
        SceneObject* m = find(name);
        if (!m || !m->activeInHierarchy()) return false;
        p = m->getComponent<ui::RectTransform>()->screenRect().center();
        return true;
    };
    const struct {
        const char* what;
        Vec3 velocity;
        bool map;
        int shown; // 0 none, 1 prograde, 2 retrograde
        float right; // how far right of the middle it should sit, in units of the screen's width
    } cases[] = {
        {"away from the camera", ahead * 300.0f, false, 1, 0.0f},
        {"toward the camera", -ahead * 300.0f, false, 2, 0.0f},
        {"ahead and to the right", (ahead + aside * 0.25f) * 300.0f, false, 1, 0.05f},
        {"across the view", aside * 300.0f, false, 0, 0.0f},
        {"standing on the pad", ahead * 0.5f, false, 0, 0.0f},
        {"in the map view", ahead * 300.0f, true, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        flightBody(craft)->totalVelocity = c.velocity;
        ZelvarG::LoadRocket::ViewMode = c.map ? ZelvarG::LoadRocket::ViewModes::Map : ZelvarG::LoadRocket::ViewModes::Rocket;
        frames(2); // the layout places what the frame before moved
        Vec2 pro, retro;
        const bool proShown = at("ProgradeMarker", pro), retroShown = at("RetrogradeMarker", retro);
        EXPECT_EQ(proShown, c.shown == 1);
        EXPECT_EQ(retroShown, c.shown == 2);
        // With no marker on view there is no position to compare.
        if (c.shown == 0) continue;
        const Vec2 p = c.shown == 1 ? pro : retro;
        // No case has a velocity component along the camera's up, so the marker must stay level
        // with the middle.
        EXPECT_NEAR(p.y, middle.y, 2.0f);
        // The sideways case needs only a lower bound: 0.05 of a view 1280 px wide is 64 px right
        // of the middle.
        if (c.right == 0.0f) EXPECT_NEAR(p.x, middle.x, 2.0f);
        else EXPECT_GT(p.x, middle.x + c.right * cam->pixelRect().width);
    }
    // ViewMode is static and the last case leaves it on the map, which would carry over into later
    // tests.
    ZelvarG::LoadRocket::ViewMode = ZelvarG::LoadRocket::ViewModes::Rocket;
}
