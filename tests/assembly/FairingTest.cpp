// The fairing see-through view and the refit of separator fairings after changes.
#include "assembly/ColorSelect.h"
#include "assembly/FairingRefit.h"
#include "assembly/PartSettingsFixture.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Toggle.h"

using namespace zelvar;
using ZelvarG::pipeManager;
using ZelvarG::RAUCore;

namespace {

// Stands in for a separator: notes each refit of its fairing.
struct RefitLog : Component, ZelvarG::FairingRefit {
    // Borrowed from the test and shared by several separators, so the entries also show the order
    // among them.
    std::vector<std::string>* log = nullptr;
    explicit RefitLog(std::vector<std::string>* l) : log(l) {}
    void AdaptFairing() override { log->push_back(object()->name); }
};

// Adds to the part settings fixture a way to reach the see-through toggle and to read the material
// a part is showing.
class FairingTest : public PartSettingsTest {
protected:
    ui::Toggle* toggle() const { return settings->getComponentInChildren<ui::Toggle>(); }
    // Returns the shared material itself, so comparing two results tests for the same object and
    // not for equal colours.
    static std::shared_ptr<Material> shown(SceneObject* p) { return vab(p)->TankColor->material(); }
    /// A fairing with a container holding `formula`.
    SceneObject* fairingHolding(const char* formula, Vec3 pos, int id) {
        // The contents come from a pipeManager added to the part; a plain fairing in these tests
        // gets none.
        SceneObject* f = part("Payload Fairing", pos, id);
        f->addComponent<pipeManager>()->fluidContent.chemical_formula = {formula};
        return f;
    }
};

TEST_F(FairingTest, TheSeeThroughViewSwapsFairingsOnlyAndRestoresTheirPaint) {
    // Checked with ASSERT because both entries are indexed below. The fairing holding "C" shows
    // entry 0; the one holding "O" and the empty one show entry 1.
    ASSERT_EQ(core->InvisibleMaterial.size(), 2u);
    SceneObject* plain = part("Payload Fairing", {0, 1, 0}, 1);
    SceneObject* fuel = fairingHolding("C", {3, 1, 0}, 2);
    SceneObject* oxidiser = fairingHolding("O", {-3, 1, 0}, 3);
    SceneObject* tank = part("C Fuel Tank", {6, 1, 0}, 4);
    // A paint other than the default, so that restoring is seen to bring back the part's own
    // paint.
    vab(plain)->SetColor(4, catalogue->PaintTypes[4]);
    const auto tankPaint = shown(tank);
    frames(2);

    const Vec2 at = centreOf(toggle()->object());
    click(at);
    EXPECT_TRUE(RAUCore::FairingVisible);
    EXPECT_EQ(shown(plain), core->InvisibleMaterial[1]);
    EXPECT_EQ(shown(fuel), core->InvisibleMaterial[0]);
    EXPECT_EQ(shown(oxidiser), core->InvisibleMaterial[1]);
    EXPECT_EQ(shown(tank), tankPaint);

    // A fairing made while the view is on is brought in line.
    SceneObject* late = part("Payload Fairing", {0, 4, 0}, 5);
    // Called by hand: the new fairing is checked without running a frame.
    core->RefreshFairingVisibility();
    EXPECT_EQ(shown(late), core->InvisibleMaterial[1]);

    click(at);
    EXPECT_FALSE(RAUCore::FairingVisible);
    for (SceneObject* f : {plain, fuel, oxidiser, late}) {
        SCOPED_TRACE(f->name + std::to_string(vab(f)->id));
        // TankPaint keeps the paint's index while the view replaces only the material, so
        // switching the view off can look the paint up again.
        EXPECT_EQ(shown(f), catalogue->PaintTypes[size_t(vab(f)->TankPaint)]);
    }
    EXPECT_EQ(vab(plain)->TankPaint, 4);
    EXPECT_EQ(shown(tank), tankPaint);
}

TEST_F(FairingTest, AFairingResizedOrRepaintedInTheViewStaysSeeThrough) {
    SceneObject* fairing = part("Payload Fairing", {0, 1, 0}, 1);
    // Switched through the core and not by a click, so the toggle has to catch up in the frame
    // step.
    core->FairingVisibility(true);
    frame();
    EXPECT_TRUE(toggle()->isOn()) << "the toggle follows the view however it was switched";
    tap(fairing);
    // Painting under the view records index 6 at once, but the material stays see-through until
    // the view is switched off.
    bar->child(2)->getComponent<ZelvarG::ColorSelect>()->SelectColor(6);
    EXPECT_EQ(vab(fairing)->TankPaint, 6);
    EXPECT_EQ(shown(fairing), core->InvisibleMaterial[1]);
    core->FairingVisibility(false);
    EXPECT_EQ(shown(fairing), catalogue->PaintTypes[6]);
}

TEST_F(FairingTest, SeparatorFairingsAreRefitAfterEveryChangeInSceneOrder) {
    std::vector<std::string> log;
    SceneObject* tank = part("C Fuel Tank", {0, 1, 0}, 1);
    // Created before the upper separator, which fixes the order expected in the log.
    SceneObject* lower = part("Stage Separator", {0, -0.2f, 0}, 2);
    SceneObject* upper = part("Wide Stage Separator", {0, 2.2f, 0}, 3);
    lower->addComponent<RefitLog>(&log);
    upper->addComponent<RefitLog>(&log);
    // Only parts are refit: a loose object with the behaviour is not one.
    scene->createObject("NotAPart")->addComponent<RefitLog>(&log);

    tap(tank);
    // Drops whatever the tap logged, so that only the resize is counted.
    log.clear();
    slider(0)->setValue(4);
    // Comparing the whole list also proves that each separator was refit exactly once.
    EXPECT_EQ(log, (std::vector<std::string>{"Stage Separator", "Wide Stage Separator"})) << "after a resize";
    log.clear();
    core->Deselect();
    EXPECT_EQ(log, (std::vector<std::string>{"Stage Separator", "Wide Stage Separator"})) << "after a deselection";
    log.clear();
    core->Deselect();
    EXPECT_TRUE(log.empty()) << "nothing was selected";
}

} // namespace
