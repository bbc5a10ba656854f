// The part component on real catalogue templates: creation, resizing, paint, the selection tint.
#include "assembly/CatalogueFixture.h"
#include "assembly/PartsList.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>

using namespace zelvar;
using ZelvarG::CallScene;
using ZelvarG::RAUCore;
using ZelvarG::ToolTypes;
using ZelvarG::VABMode;

namespace {

// Returns a copy of the vertices, so a list taken before a resize can be compared with one taken
// after it.
std::vector<Vec3> adaptVertices(const VABMode& v) {
    return v.AdaptMesh->object()->getComponent<MeshFilter>()->mesh->vertices();
}

} // namespace

TEST_F(CatalogueTest, CreationFillsDepthAndMassAndScalesTheCollider) {
    struct Case {
        const char* part;
        float depth;
    } cases[] = {
        {"Structural Cylinder", 0.625f}, // Depth 0 in the template means Width
        {"Girder", 0.15f},
        {"Fin", 0.4f}, // authored Depth stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        // The template is kept beside the new part: the part's actualMass must equal the
        // template's Mass, and a Depth of 0 must have been filled in.
        const VABMode* t = vab(catalogue->part(std::size_t(catalogue->indexOf(c.part))));
        SceneObject* p = make(c.part);
        VABMode* v = vab(p);
        EXPECT_FLOAT_EQ(v->Depth, c.depth);
        EXPECT_FLOAT_EQ(v->actualMass, t->Mass);
        EXPECT_TRUE(v->neverActivated);
        // Child 0 carries the collider. When it adapts to the part, Width is used for both x and
        // z; otherwise its scale stays at one.
        const Vec3 s = p->child(0)->localScale();
        if (v->adaptColliderModel)
            EXPECT_EQ(s, (Vec3{v->Width, v->Height, v->Width}));
        else
            EXPECT_EQ(s, Vec3::one());
    }
}

TEST_F(CatalogueTest, CollisionChildDrawsNothingOutsideTheBuildingAndIsLeftToTheBuilderInside) {
    // This part is created before VABMode is set and the second one after it, since the mode at
    // creation decides what the collision child receives. Outside the building it gets the
    // collider's own mesh and a renderer with no materials, which therefore draws nothing.
    SceneObject* flight = make("C Fuel Tank");
    SceneObject* col = flight->child(0);
    auto* filter = col->getComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->mesh, col->getComponent<MeshCollider>()->sharedMesh());
    ASSERT_NE(col->getComponent<MeshRenderer>(), nullptr);
    EXPECT_TRUE(col->getComponent<MeshRenderer>()->materials.empty());

    CallScene::VABMode = true;
    SceneObject* building = make("C Fuel Tank");
    EXPECT_EQ(building->child(0)->getComponent<MeshFilter>(), nullptr);
    EXPECT_EQ(building->child(0)->getComponent<MeshRenderer>(), nullptr);
}

TEST_F(CatalogueTest, AdaptObjectSetsSizeMassVolumeAndColliderScale) {
    SceneObject* p = make("C Fuel Tank");
    VABMode* v = vab(p);
    v->Mass = 4;
    v->AdaptObject(2, 3);
    EXPECT_FLOAT_EQ(v->Width, 2);
    EXPECT_FLOAT_EQ(v->Depth, 2);
    EXPECT_FLOAT_EQ(v->Height, 3);
    // Mass acts as a density over width times height: 4 * 2 * 3 = 24.
    EXPECT_FLOAT_EQ(v->actualMass, 24);
    // The volume is that of a cylinder whose radius is Width and whose half height is Height: pi *
    // 2 * 2 * 6 = 24 * pi.
    EXPECT_NEAR(v->actualVolume, 24 * 3.14159265f, 1e-3f);
    EXPECT_EQ(p->child(0)->localScale(), (Vec3{2, 3, 2}));

    // The mesh now spans the new size: radius 2, half height 3.
    const Bounds b = v->AdaptMesh->object()->getComponent<MeshFilter>()->mesh->bounds();
    EXPECT_NEAR(b.extents.x, 2 * 1.012f, 1e-3f); // the end bands stand proud of the skin
    EXPECT_NEAR(b.extents.y, 3, 1e-3f);
}

TEST_F(CatalogueTest, WithoutHScaleOnlyTheWidthChanges) {
    SceneObject* p = make("Structural Plate");
    VABMode* v = vab(p);
    ASSERT_FALSE(v->HScale);
    const float height = v->Height, colliderY = p->child(0)->localScale().y;
    const std::vector<Vec3> before = adaptVertices(*v);
    // The requested height of 3 must be ignored throughout: Height, the collider's y scale and
    // each vertex's y keep their old values.
    v->AdaptObject(2, 3);
    EXPECT_FLOAT_EQ(v->Width, 2);
    EXPECT_FLOAT_EQ(v->Height, height);
    EXPECT_FLOAT_EQ(p->child(0)->localScale().y, colliderY);
    EXPECT_FLOAT_EQ(p->child(0)->localScale().x, 2);
    const std::vector<Vec3> after = adaptVertices(*v);
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        ASSERT_EQ(after[i].y, before[i].y) << "vertex " << i;
        ASSERT_NEAR(after[i].x, before[i].x * 2, 1e-5f) << "vertex " << i;
    }
    // The mass is computed from the height that was kept, not from the 3 that was asked for.
    EXPECT_FLOAT_EQ(v->actualMass, height * 2 * v->Mass);
}

TEST_F(CatalogueTest, ResizingThereAndBackRestoresEveryResizablePart) {
    for (std::size_t k = 0; k < catalogue->size(); ++k) {
        const VABMode* t = vab(catalogue->part(k));
        // Parts that cannot be resized are skipped, so the round trip covers the resizable
        // catalogue parts, whatever their starting size.
        if (!t->adaptModel) continue;
        SCOPED_TRACE(catalogue->part(k)->name);
        SceneObject* p = scene->instantiate(*catalogue->part(k));
        VABMode* v = vab(p);
        const float w = v->Width, h = v->Height;
        const std::vector<Vec3> first = adaptVertices(*v);
        // Doubling and returning must not accumulate error. A resize that distorted bands or edges
        // would show up here as vertices that fail to come back.
        v->AdaptObject(w * 2, h * 2);
        v->AdaptObject(w, h);
        const std::vector<Vec3> back = adaptVertices(*v);
        ASSERT_EQ(first.size(), back.size());
        for (std::size_t i = 0; i < first.size(); ++i)
            ASSERT_LT((back[i] - first[i]).magnitude(), 1e-5f) << "vertex " << i;
        // The template's own mesh is never touched.
        EXPECT_EQ(t->AdaptMesh->object()->getComponent<MeshFilter>()->mesh->vertices(), first);
    }
}

TEST_F(CatalogueTest, SetColorPaintsOnlyPaintableParts) {
    SceneObject* tank = make("C Fuel Tank");
    VABMode* v = vab(tank);
    v->SetColor(2, catalogue->paint(2));
    EXPECT_EQ(v->TankPaint, 2);
    EXPECT_EQ(v->TankColor->material(), catalogue->paint(2));

    VABMode* engine = vab(make("Lifter Engine"));
    // The engine has no paintable surface. SetColor must cope with the missing TankColor and still
    // record the chosen index.
    ASSERT_FALSE(engine->TankColor);
    engine->SetColor(3, catalogue->paint(3));
    EXPECT_EQ(engine->TankPaint, 3);
}

TEST_F(CatalogueTest, SelectionTintFollowsTheCoreInTheBuilding) {
    CallScene::VABMode = true;
    SceneObject* coreObject = scene->createObject("RAUCore");
    auto* core = coreObject->addComponent<RAUCore>();
    // The core is disabled so that its own update cannot change the fields set for each case. The
    // parts still read them.
    core->setEnabled(false);
    SceneObject* a = make("C Fuel Tank");
    SceneObject* b = make("Nose Cone");
    // Each part gets its own material, so that tinting one cannot show up on the other.
    for (SceneObject* p : {a, b}) vab(p)->IndividualHighlight = std::make_shared<Material>("highlight");

    // The eraser tint needs three things together: NextInstantiate 0, the Build tool and the part
    // being selected. With the Move tool, the same 0 leaves the ordinary selection tint on b.
    struct Case {
        const char* what;
        SceneObject* selected;
        int next;
        ToolTypes tool;
        Rgba a, b;
    } cases[] = {
        {"nothing selected", nullptr, -1, ToolTypes::Build, VABMode::kNoTint, VABMode::kNoTint},
        {"selected", a, -1, ToolTypes::Build, VABMode::kSelectedTint, VABMode::kNoTint},
        {"eraser on the selected part", a, 0, ToolTypes::Build, VABMode::kEraserTint, VABMode::kNoTint},
        {"eraser mode in another tool", b, 0, ToolTypes::Move, VABMode::kNoTint, VABMode::kSelectedTint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RAUCore::SelectedObject = c.selected;
        core->NextInstantiate = c.next;
        RAUCore::Tool = c.tool;
        scene->runUpdate();
        EXPECT_EQ(vab(a)->IndividualHighlight->getColor("_Color"), c.a);
        EXPECT_EQ(vab(b)->IndividualHighlight->getColor("_Color"), c.b);
    }

    // Outside the building nothing tints.
    CallScene::VABMode = false;
    RAUCore::SelectedObject = a;
    // A value set by hand before the update. Finding it unchanged shows that the part did not
    // write a tint at all, not even the empty one.
    vab(a)->IndividualHighlight->setColor("_Color", Rgba(0.5f, 0.5f, 0.5f, 0.5f));
    scene->runUpdate();
    EXPECT_EQ(vab(a)->IndividualHighlight->getColor("_Color"), Rgba(0.5f, 0.5f, 0.5f, 0.5f));
}

TEST_F(CatalogueTest, ActivationClearsNeverActivatedForGood) {
    VABMode* v = vab(make("Parachute"));
    scene->runUpdate();
    EXPECT_TRUE(v->neverActivated);
    v->Activated = true;
    scene->runUpdate();
    EXPECT_FALSE(v->neverActivated);
    // Switching Activated off again must not bring the flag back: it records that the part was
    // once active, not whether it is active now.
    v->Activated = false;
    scene->runUpdate();
    EXPECT_FALSE(v->neverActivated);
}

TEST_F(CatalogueTest, TheMassLineShowsTonnes) {
    struct Case {
        float kg;
        const char* line;
    } cases[] = {{250, "Mass: 0.25T"}, {900, "Mass: 0.9T"}, {1600, "Mass: 1.6T"}, {0, "Mass: 0T"}, {25, "Mass: 0.025T"}};
    // Kilograms are divided by 1000 and printed without trailing zeros or a fixed number of
    // decimals, so 900 gives 0.9 while 25 keeps all three places as 0.025.
    for (const auto& c : cases) EXPECT_EQ(ZelvarG::PartsList::massLine(c.kg), c.line);
    EXPECT_EQ(catalogue->massLine(std::size_t(catalogue->indexOf("Command Pod"))), "Mass: 0.9T");
}
