// A rocket put together in the building as a player does it, once with a finger and once with
// the mouse: parts dragged from the palette and stacked, a tank resized and painted, a part
// tapped, one picked up and moved, a pipe drawn, a part erased and one thrown in the trash.
#include "assembly/TouchCamera.h"
#include "assembly/pipingCircle.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "partbehaviours/pipeManager.h"
#include "scenarios/BuildingScenario.h"

using namespace zelvar;
using ZelvarG::RAUCore;

namespace {

class BuildARocket : public BuildingPlayer {};

TEST_P(BuildARocket, StackResizePaintMovePipeEraseAndTrash) {
    if (std::getenv("ZELVAR_SCENARIO_SHOTS")) startDrawing();
    openBuilding();
    ASSERT_TRUE(core);
    // The first start: the example rocket stands in the building and a window says so.
    EXPECT_GT(parts().size(), 3u);
    closeWindows();
    EXPECT_FALSE(RAUCore::SelectedObject) << "the tap that closed the window reached the rocket behind it";
    newDesign();
    EXPECT_TRUE(parts().empty()) << "New emptied the construction";
    // The camera came in looking at the example rocket; bring it down to the floor.
    auto* rig = object("CameraRig");
    const float high = rig->localPosition().y;
    holdCameraButton("CameraDown", 0.2f);
    EXPECT_LT(rig->localPosition().y, high - 0.8f);
    EXPECT_GT(rig->localPosition().y, 1.0f);
    const Quat view = rig->localRotation();

    // --- an engine on the pad, a tank on the engine, the pod on the tank --------------------------
    dragFromPalette("Lifter Engine", {0, 0, 0});
    SceneObject* engine = part("Lifter Engine");
    ASSERT_TRUE(engine) << "no engine came out of the palette";
    EXPECT_NEAR(engine->position().y, vab(engine)->Height, 0.05f) << "stands on the floor";
    EXPECT_LT(std::abs(engine->position().x) + std::abs(engine->position().z), 0.5f) << "on the pad's centre";
    EXPECT_NEAR(engine->up().y, 1.0f, 1e-3f) << "nozzle down";

    dragFromPalette("C Fuel Tank", top(engine));
    SceneObject* tank = part("C Fuel Tank");
    ASSERT_TRUE(tank);
    const Ref<SceneObject> tankAlive(tank);
    EXPECT_TRUE(linked(tank, engine));
    EXPECT_NEAR(tank->up().y, 1.0f, 1e-3f);
    EXPECT_NEAR(tank->position().y, top(engine).y + vab(tank)->Height, 0.02f);

    dragFromPalette("Command Pod", top(tank));
    SceneObject* pod = part("Command Pod");
    ASSERT_TRUE(pod);
    const Ref<SceneObject> podAlive(pod), engineAlive(engine);
    // Parts held below are checked alive at every step: a lost part fails here, not in a crash.
    auto alive = [&] { return tankAlive && podAlive && engineAlive; };
    EXPECT_TRUE(linked(pod, tank));
    EXPECT_NEAR(pod->position().x, tank->position().x, 0.01f);
    EXPECT_NEAR(pod->up().y, 1.0f, 1e-3f) << "the pod stands upright on the tank";
    EXPECT_EQ(parts().size(), 3u);
    EXPECT_EQ(rig->localRotation(), view) << "dragging parts never turned the camera";
    snapshot(std::string("stacked-") + (fingers() ? "touch" : "mouse"));
    EXPECT_FALSE(RAUCore::SelectedObject);

    // --- tap the tank, resize it in the bar and paint it --------------------------------------------
    tap(onScreen(tank->position()));
    ASSERT_EQ(RAUCore::SelectedObject.get(), tank) << "a tap selects the part in place";
    ASSERT_TRUE(object("AdaptableSettingsBar"));
    // Smaller, so the pod above stays clear of it.
    typeInto("Canvas/PartSettings/AdaptableSettingsBar/Width/WidthField", "2"); // metres across
    ASSERT_TRUE(alive());
    typeInto("Canvas/PartSettings/AdaptableSettingsBar/Height/HeightField", "1"); // metres tall
    EXPECT_FLOAT_EQ(vab(tank)->Width, 1.0f);
    EXPECT_FLOAT_EQ(vab(tank)->Height, 0.5f);
    ASSERT_TRUE(alive());
    tap("Canvas/PartSettings/AdaptableSettingsBar/PaintRow/Paint3");
    ASSERT_TRUE(alive());
    EXPECT_EQ(vab(tank)->TankPaint, 3);
    auto* container = tank->getComponent<ZelvarG::pipeManager>();
    ASSERT_TRUE(container);
    ASSERT_FALSE(container->fluidContent.moles.empty());
    EXPECT_NEAR(container->fluidContent.moles[0], vab(tank)->actualVolume * 100.0f, 0.5f) << "refilled to its new size";
    tap(onScreen(Vec3{3, 0, -3})); // the floor: the selection goes
    EXPECT_FALSE(RAUCore::SelectedObject);
    ASSERT_TRUE(alive());

    // --- pick the pod up and put it on the floor beside the pad -------------------------------------
    pickUpAndDrop(pod->position(), onScreen(Vec3{3.0f, 0.0f, -2.0f}));
    ASSERT_TRUE(alive());
    EXPECT_FALSE(RAUCore::SelectedObject);
    EXPECT_FALSE(linked(pod, tank)) << "picked up, the pod left the tank";
    EXPECT_GT(pod->position().x, 1.5f);
    EXPECT_NEAR(pod->position().y, vab(pod)->Height, 0.1f) << "and stands on the floor";

    // --- a fuel pump beside the engine and a pipe from it to the engine ------------------------------
    tap("Canvas/Palette/Tab2");
    dragFromPalette("Fuel Pump", {-3.0f, 0.0f, -1.0f}, 2);
    SceneObject* pump = part("Fuel Pump");
    ASSERT_TRUE(pump);
    tap("Canvas/ToolBar/Tools/ToolPipes");
    ASSERT_EQ(RAUCore::Tool, ZelvarG::ToolTypes::Piping);
    frames(2);
    SceneObject* outlet = nullptr;
    SceneObject* inlet = nullptr;
    for (SceneObject* h : core->PipingSystem->child(0)->children())
        if (auto* c = h->getComponent<ZelvarG::pipingCircle>(); c->targetPipe->object() == pump && c->pipeIndex == 3) outlet = h;
    for (SceneObject* h : core->PipingSystem->child(1)->children())
        if (auto* c = h->getComponent<ZelvarG::pipingCircle>(); c->targetPipe->object() == engine) inlet = h;
    ASSERT_TRUE(outlet && inlet);
    down(outlet->getComponent<ui::RectTransform>()->screenRect().center());
    frames(2);
    moveTo(inlet->getComponent<ui::RectTransform>()->screenRect().center(), 12);
    frames(2);
    up();
    auto* pumpPipes = pump->getComponent<ZelvarG::pipeManager>();
    auto* enginePipes = engine->getComponent<ZelvarG::pipeManager>();
    EXPECT_EQ(pumpPipes->originPipeEnd_id[3], vab(engine)->id);
    EXPECT_EQ(pumpPipes->originPipeEnd_pipemanager_id[3], 0);
    EXPECT_EQ(enginePipes->endPipeOrigin_id[0], vab(pump)->id);
    EXPECT_EQ(enginePipes->endPipeOrigin_pipemanager_id[0], 3);
    snapshot(std::string("piped-") + (fingers() ? "touch" : "mouse"));
    EXPECT_EQ(rig->localRotation(), view) << "drawing the pipe never turned the camera";
    tap("Canvas/ToolBar/Tools/ToolBuild");

    // --- erase the pod, then throw the pump in the trash ----------------------------------------------
    tap("Canvas/Palette/Tab0");
    tap("Canvas/Palette/Eraser");
    ASSERT_EQ(core->NextInstantiate, 0) << "eraser mode";
    tap(onScreen(pod->position()));
    frames(2);
    EXPECT_FALSE(part("Command Pod")) << "the eraser took the pod";
    tap("Canvas/Palette/Eraser");
    EXPECT_EQ(core->NextInstantiate, -1);

    down(onScreen(pump->position()));
    hold(0.4f);
    ASSERT_EQ(RAUCore::SelectedObject.get(), pump);
    SceneObject* can = object("Canvas/TrashCanRoot/TrashCan");
    ASSERT_TRUE(can) << "the trash can shows while a part is in hand";
    moveTo(can->getComponent<ui::RectTransform>()->screenRect().center(), 12);
    hold(0.1f);
    up();
    EXPECT_FALSE(part("Fuel Pump")) << "dropped in the trash";
    EXPECT_EQ(parts().size(), 2u);
    EXPECT_TRUE(linked(tank, engine)) << "the stack is untouched";
    snapshot(std::string("end-") + (fingers() ? "touch" : "mouse"));
}

INSTANTIATE_TEST_SUITE_P(Pointers, BuildARocket, ::testing::Values(PointerKind::Finger, PointerKind::Mouse), pointerName);

} // namespace

