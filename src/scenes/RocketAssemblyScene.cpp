// RocketAssembly: the assembly building. A hall with its big door open onto the launch site,
// the construction floor with the pad plate in the middle, the orbiting camera, the assembly
// core with its preview, move arrows and sounds, and the interface around the edges of a
// 1280 x 720 landscape screen.
#include "assembly/BlueVAB.h"
#include "assembly/PartCatalogue.h"
#include "assembly/RAUCore.h"
#include "assembly/TouchCamera.h"
#include "assembly/VABCameraFunctions.h"
#include "assembly/VABCenterOfMass.h"
#include "assembly/Zoom.h"
#include "craft/GameFolders.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBatches.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "scenes/RocketAssemblyHud.h"
#include "shell/CallScene.h"
#include "shell/UITouched.h"

#include <cmath>
#include <string>

namespace ZelvarG {

using namespace zelvar;
using zelvar::ui::DefaultControls;
namespace ui = zelvar::ui;

namespace {

constexpr int kArrowLayer = 8;
/// Walls, columns and props: the camera stops at them, the pointer rays pass through.
constexpr int kSceneryLayer = 9;

// --- materials and textures ---------------------------------------------------------------

std::shared_ptr<Material> lit(Rgba c, float gloss = 0.25f, std::shared_ptr<Texture> tex = nullptr, Vec4 tiling = {1, 1, 0, 0}) {
    auto m = std::make_shared<Material>("lit");
    m->setColor(c);
    m->setFloat("_Glossiness", gloss);
    if (tex) {
        m->setTexture("_MainTex", std::move(tex));
        m->setVector("_MainTex_ST", tiling);
    }
    return m;
}

std::shared_ptr<Material> glow(Rgba c) {
    auto m = lit(c, 0.0f);
    m->setColor("_EmissionColor", c);
    return m;
}

std::shared_ptr<Texture> texture(Image img, bool repeat = true) {
    auto t = std::make_shared<Texture>(std::move(img), true);
    if (repeat) t->setWrapMode(WrapMode::Repeat);
    return t;
}

float hash(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float(h & 0xffff) / 65535.0f;
}

// Concrete slabs with dark joints and a little mottling; one tile is one slab.
std::shared_ptr<Texture> slabTexture() {
    const int n = 128;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool joint = x < 2 || y < 2;
            const float v = 0.86f + 0.1f * hash(x / 4, y / 4) + 0.04f * hash(x, y);
            const float k = joint ? 0.55f : v;
            img.setPixel(x, y, Rgba(k, k, k * 1.01f, 1));
        }
    return texture(std::move(img));
}

// Ribbed cladding: vertical ribs with a highlight and a shadow edge.
std::shared_ptr<Texture> claddingTexture() {
    const int n = 64;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int r = x % 16;
            float k = r < 2 ? 0.72f : (r < 4 ? 1.0f : 0.9f);
            if (y == 0) k *= 0.8f; // panel seam
            img.setPixel(x, y, Rgba(k, k, k, 1));
        }
    return texture(std::move(img));
}

// Yellow and black diagonal warning stripes.
std::shared_ptr<Texture> hazardTexture() {
    const int n = 64;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool yellow = ((x + y) / 16) % 2 == 0;
            img.setPixel(x, y, yellow ? Rgba(0.95f, 0.74f, 0.1f, 1) : Rgba(0.08f, 0.08f, 0.08f, 1));
        }
    return texture(std::move(img));
}

// Steel deck plate with a raised diamond pattern.
std::shared_ptr<Texture> deckTexture() {
    const int n = 64;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int a = (x + y) % 16, b = (x - y + 64) % 16;
            const bool ridge = (a < 2 && (x / 8) % 2 == 0) || (b < 2 && (y / 8) % 2 == 1);
            const float k = ridge ? 1.0f : 0.82f + 0.05f * hash(x, y);
            img.setPixel(x, y, Rgba(k, k, k, 1));
        }
    return texture(std::move(img));
}

// Grass and earth seen from afar.
std::shared_ptr<Texture> groundTexture() {
    const int n = 128;
    Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float v = 0.8f + 0.2f * hash(x / 8, y / 8) * hash(x / 3, y / 3) + 0.06f * hash(x, y);
            img.setPixel(x, y, Rgba(v, v, v, 1));
        }
    return texture(std::move(img));
}

// --- geometry helpers ----------------------------------------------------------------------

struct Looks {
    std::shared_ptr<Material> floor, cladding, steel, darkSteel, yellow, hazard, deck, concrete, ground, lamp, glass,
        red, white, orange, blue;
};

Looks makeLooks() {
    Looks l;
    l.floor = lit({0.62f, 0.63f, 0.64f, 1}, 0.15f, slabTexture(), {11, 11, 0, 0});
    l.cladding = lit({0.78f, 0.8f, 0.84f, 1}, 0.2f, claddingTexture(), {8, 7, 0, 0});
    l.steel = lit({0.36f, 0.42f, 0.5f, 1}, 0.45f);
    l.darkSteel = lit({0.16f, 0.18f, 0.21f, 1}, 0.4f);
    l.yellow = lit({0.96f, 0.72f, 0.08f, 1}, 0.4f);
    l.hazard = lit({1, 1, 1, 1}, 0.3f, hazardTexture(), {24, 1, 0, 0});
    l.deck = lit({0.42f, 0.44f, 0.47f, 1}, 0.5f, deckTexture(), {8, 8, 0, 0});
    l.concrete = lit({0.66f, 0.65f, 0.62f, 1}, 0.1f, slabTexture(), {6, 6, 0, 0});
    l.ground = lit({0.36f, 0.47f, 0.26f, 1}, 0.05f, groundTexture(), {40, 40, 0, 0});
    l.lamp = glow({1.0f, 0.97f, 0.88f, 1});
    l.glass = lit({0.5f, 0.65f, 0.8f, 1}, 0.9f);
    l.red = lit({0.72f, 0.12f, 0.1f, 1}, 0.35f);
    l.white = lit({0.9f, 0.9f, 0.88f, 1}, 0.3f);
    l.orange = lit({0.9f, 0.42f, 0.1f, 1}, 0.3f);
    l.blue = lit({0.12f, 0.3f, 0.62f, 1}, 0.35f);
    return l;
}

SceneObject* solid(SceneObject* parent, const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat,
                   Vec3 pos, bool castShadows = true) {
    SceneObject* o = parent->scene()->createObject(name, parent);
    o->setLocalPosition(pos);
    o->addComponent<MeshFilter>()->mesh = std::move(mesh);
    auto* r = o->addComponent<MeshRenderer>();
    r->setMaterial(std::move(mat));
    r->castShadows = castShadows;
    return o;
}

SceneObject* block(SceneObject* parent, const std::string& name, Vec3 size, Vec3 pos, std::shared_ptr<Material> mat,
                   bool collide = false, bool castShadows = true) {
    SceneObject* o = solid(parent, name, MeshBuilder::box(size), std::move(mat), pos, castShadows);
    if (collide) {
        o->setLayer(kSceneryLayer);
        o->addComponent<BoxCollider>()->setSize(size);
    }
    return o;
}

SceneObject* drum(SceneObject* parent, const std::string& name, float r, float h, Vec3 pos, std::shared_ptr<Material> mat,
                  int segments = 24) {
    return solid(parent, name, MeshBuilder::cylinder(r, r, h, segments), std::move(mat), pos);
}

// A lattice mast: four legs with cross braces every `bay` metres.
void lattice(SceneObject* parent, const std::string& name, Vec3 base, float width, float height, float bay,
             const std::shared_ptr<Material>& mat) {
    SceneObject* tower = parent->scene()->createObject(name, parent);
    tower->setLocalPosition(base);
    const float h = width * 0.5f, leg = 0.35f;
    for (int i = 0; i < 4; ++i) {
        const float x = (i & 1) ? h : -h, z = (i & 2) ? h : -h;
        block(tower, "Leg", {leg, height, leg}, {x, height * 0.5f, z}, mat);
    }
    for (float y = bay; y < height; y += bay) {
        block(tower, "Brace", {width, 0.25f, 0.25f}, {0, y, -h}, mat);
        block(tower, "Brace", {width, 0.25f, 0.25f}, {0, y, h}, mat);
        block(tower, "Brace", {0.25f, 0.25f, width}, {-h, y, 0}, mat);
        block(tower, "Brace", {0.25f, 0.25f, width}, {h, y, 0}, mat);
        // Diagonals on the two faces the camera sees most.
        for (float side : {-h, h}) {
            SceneObject* d = block(tower, "Diagonal", {0.18f, bay * 1.41f, 0.18f}, {0, y - bay * 0.5f, side}, mat);
            d->setLocalEulerAngles({0, 0, side > 0 ? 45.0f : -45.0f});
        }
    }
}

// --- the building ---------------------------------------------------------------------------

constexpr float kHalfWidth = 22.0f; // the hall's inner half width along x and z [m]
constexpr float kHeight = 34.0f;    // [m]
constexpr float kDoorHalf = 10.0f;  // half width of the big door [m]
constexpr float kDoorHeight = 28.0f;

void buildHall(SceneObject* site, const Looks& l) {
    Scene& scene = *site->scene();
    SceneObject* hall = scene.createObject("AssemblyHall", site);
    const float w = kHalfWidth, t = 1.0f;

    block(hall, "Floor", {2 * w, 0.4f, 2 * w}, {0, -0.2f, 0}, l.floor, false, false);
    // Walls do not cast shadows, so the sun through the door and the roof lights the hall.
    block(hall, "BackWall", {2 * w + 2 * t, kHeight, t}, {0, kHeight * 0.5f, -w - t * 0.5f}, l.cladding, true, false);
    block(hall, "LeftWall", {t, kHeight, 2 * w}, {-w - t * 0.5f, kHeight * 0.5f, 0}, l.cladding, true, false);
    block(hall, "RightWall", {t, kHeight, 2 * w}, {w + t * 0.5f, kHeight * 0.5f, 0}, l.cladding, true, false);
    const float side = w - kDoorHalf;
    block(hall, "DoorWallLeft", {side + t, kHeight, t}, {-(kDoorHalf + side * 0.5f + t * 0.5f), kHeight * 0.5f, w + t * 0.5f},
          l.cladding, true, false);
    block(hall, "DoorWallRight", {side + t, kHeight, t}, {kDoorHalf + side * 0.5f + t * 0.5f, kHeight * 0.5f, w + t * 0.5f},
          l.cladding, true, false);
    block(hall, "DoorLintel", {2 * kDoorHalf, kHeight - kDoorHeight, t},
          {0, kDoorHeight + (kHeight - kDoorHeight) * 0.5f, w + t * 0.5f}, l.cladding, true, false);
    block(hall, "Roof", {2 * w + 2 * t, t, 2 * w + 2 * t}, {0, kHeight + t * 0.5f, 0}, l.darkSteel, true, false);

    // The door frame and the raised door leaves, striped at the edges.
    block(hall, "DoorPostLeft", {1.2f, kDoorHeight, 1.6f}, {-kDoorHalf - 0.6f, kDoorHeight * 0.5f, w}, l.yellow, false, false);
    block(hall, "DoorPostRight", {1.2f, kDoorHeight, 1.6f}, {kDoorHalf + 0.6f, kDoorHeight * 0.5f, w}, l.yellow, false, false);
    block(hall, "DoorLeaf", {2 * kDoorHalf, 3.0f, 1.2f}, {0, kDoorHeight - 1.5f, w - 0.4f}, l.steel, false, false);
    block(hall, "DoorEdge", {2 * kDoorHalf, 0.5f, 1.25f}, {0, kDoorHeight - 3.2f, w - 0.4f}, l.hazard, false, false);
    block(hall, "DoorSill", {2 * kDoorHalf + 2.4f, 0.06f, 1.4f}, {0, 0.03f, w}, l.hazard, false, false);

    // A blue band along the foot of the walls and a lamp strip above it.
    for (float sx : {-1.0f, 1.0f}) {
        block(hall, "WallBand", {0.1f, 2.4f, 2 * w}, {sx * (w - 0.05f), 1.2f, 0}, l.blue, false, false);
        block(hall, "WallLamps", {0.2f, 0.25f, 2 * w - 4}, {sx * (w - 0.15f), 5.0f, 0}, l.lamp, false, false);
    }
    block(hall, "WallBand", {2 * w, 2.4f, 0.1f}, {0, 1.2f, -w + 0.05f}, l.blue, false, false);

    // Columns along the walls and the roof trusses between them.
    for (int i = -3; i <= 3; ++i) {
        const float p = float(i) * (w - 2.0f) / 3.0f;
        for (float sx : {-1.0f, 1.0f}) block(hall, "Column", {1.0f, kHeight, 0.9f}, {sx * (w - 0.5f), kHeight * 0.5f, p}, l.steel, true, false);
        block(hall, "Column", {0.9f, kHeight, 1.0f}, {p, kHeight * 0.5f, -w + 0.5f}, l.steel, true, false);
        block(hall, "RoofTruss", {2 * w, 1.4f, 0.5f}, {0, kHeight - 1.0f, p}, l.darkSteel, false, false);
    }

    // Catwalks with railings on three walls, and the stairs between them.
    const float levels[] = {9.0f, 17.0f, 25.0f};
    for (float y : levels) {
        for (float sx : {-1.0f, 1.0f}) {
            block(hall, "Catwalk", {2.4f, 0.22f, 2 * w - 2}, {sx * (w - 1.7f), y, 0}, l.deck, false, false);
            block(hall, "Rail", {0.08f, 0.08f, 2 * w - 2}, {sx * (w - 2.85f), y + 1.1f, 0}, l.yellow, false, false);
            block(hall, "RailMid", {0.05f, 0.05f, 2 * w - 2}, {sx * (w - 2.85f), y + 0.55f, 0}, l.yellow, false, false);
            for (float z = -w + 2; z <= w - 2; z += 3.0f)
                block(hall, "Post", {0.07f, 1.1f, 0.07f}, {sx * (w - 2.85f), y + 0.55f, z}, l.yellow, false, false);
        }
        block(hall, "Catwalk", {2 * w - 6, 0.22f, 2.4f}, {0, y, -w + 1.7f}, l.deck, false, false);
        block(hall, "Rail", {2 * w - 6, 0.08f, 0.08f}, {0, y + 1.1f, -w + 2.85f}, l.yellow, false, false);
    }
    for (int i = 0; i < 3; ++i) {
        const float y0 = i == 0 ? 0.0f : levels[i - 1], rise = levels[i] - y0, run = rise * 1.3f;
        SceneObject* stair = block(hall, "Stair", {1.6f, 0.25f, std::sqrt(rise * rise + run * run)},
                                   {-w + 1.7f, y0 + rise * 0.5f, -w + 4.0f + run * 0.5f}, l.darkSteel, false, false);
        stair->setLocalEulerAngles({-std::atan2(rise, run) * 57.29578f, 0, 0});
    }

    // Roof lights in rows, bright enough to read as lamps.
    for (int i = -2; i <= 2; ++i)
        for (int k = -2; k <= 2; ++k)
            block(hall, "Lamp", {2.4f, 0.25f, 1.0f}, {float(i) * w * 0.36f, kHeight - 2.0f, float(k) * w * 0.36f + 2.0f}, l.lamp,
                  false, false);

    // The bridge crane on its runways, with the hook block hanging from the trolley.
    const float crane = kHeight - 5.0f;
    block(hall, "CraneRunway", {0.8f, 1.2f, 2 * w}, {-w + 2.8f, crane, 0}, l.darkSteel, false, false);
    block(hall, "CraneRunway", {0.8f, 1.2f, 2 * w}, {w - 2.8f, crane, 0}, l.darkSteel, false, false);
    block(hall, "CraneBridge", {2 * w - 5, 1.8f, 1.6f}, {0, crane + 1.5f, -7.0f}, l.yellow, false, false);
    block(hall, "CraneBridgeStripe", {2 * w - 5, 0.35f, 1.65f}, {0, crane + 0.45f, -7.0f}, l.hazard, false, false);
    block(hall, "CraneTrolley", {2.4f, 1.3f, 2.4f}, {3.0f, crane + 3.0f, -7.0f}, l.orange, false, false);
    drum(hall, "CraneCable", 0.05f, 9.0f, {3.0f, crane - 2.5f, -7.0f}, l.darkSteel, 8);
    block(hall, "CraneHook", {0.9f, 1.1f, 0.6f}, {3.0f, crane - 7.5f, -7.0f}, l.yellow, false, false);

    // Work along the walls: propellant bottles on a rack, crates, a parts cart, a control booth.
    for (int i = 0; i < 4; ++i) {
        SceneObject* bottle = drum(hall, "Bottle", 0.6f, 4.0f, {-w + 1.9f, 0.7f + 1.3f * float(i % 2), -12.0f + float(i / 2) * 4.4f},
                                   i % 2 ? l.white : l.red);
        bottle->setLocalEulerAngles({90, 0, 0});
    }
    block(hall, "Rack", {1.8f, 0.15f, 9.5f}, {-w + 1.9f, 1.35f, -9.8f}, l.darkSteel, false);
    const struct {
        Vec3 size, pos;
    } crates[] = {{{2.0f, 1.6f, 2.0f}, {w - 2.4f, 0.8f, -14.0f}}, {{2.0f, 1.6f, 2.0f}, {w - 2.4f, 0.8f, -11.6f}},
                  {{1.6f, 1.3f, 1.6f}, {w - 2.4f, 2.25f, -12.8f}}, {{2.6f, 1.0f, 1.5f}, {w - 6.5f, 0.5f, -w + 2.5f}}};
    for (const auto& c : crates) block(hall, "Crate", c.size, c.pos, l.orange, true);
    block(hall, "Cart", {2.6f, 0.16f, 1.3f}, {10.0f, 0.75f, -12.0f}, l.steel);
    for (float sx : {-1.05f, 1.05f})
        for (float sz : {-0.5f, 0.5f}) drum(hall, "Wheel", 0.25f, 0.16f, {10.0f + sx, 0.25f, -12.0f + sz}, l.darkSteel, 12)->setLocalEulerAngles({0, 0, 90});
    drum(hall, "CartTank", 0.5f, 2.2f, {10.0f, 1.33f, -12.0f}, l.white)->setLocalEulerAngles({0, 0, 90});
    block(hall, "Booth", {7.0f, 3.4f, 3.2f}, {-9.0f, levels[0] + 1.8f, -w + 1.8f}, l.darkSteel, false, false);
    block(hall, "BoothWindow", {6.2f, 1.6f, 0.1f}, {-9.0f, levels[0] + 2.3f, -w + 3.45f}, l.glass, false, false);

    // The work area around the pad, marked on the floor, with tool cabinets at its corners.
    const float area = 8.0f;
    for (float sgn : {-1.0f, 1.0f}) {
        block(hall, "AreaLine", {2 * area, 0.02f, 0.2f}, {0, 0.011f, sgn * area}, l.yellow, false, false);
        block(hall, "AreaLine", {0.2f, 0.02f, 2 * area}, {sgn * area, 0.011f, 0}, l.yellow, false, false);
    }
    for (Vec3 c : {Vec3{-area - 1.2f, 0, -area - 1.2f}, Vec3{area + 1.2f, 0, -area - 1.2f}}) {
        block(hall, "Cabinet", {1.4f, 1.9f, 0.7f}, c + Vec3{0, 0.95f, 0}, l.red, true);
        block(hall, "CabinetTop", {1.45f, 0.06f, 0.75f}, c + Vec3{0, 1.93f, 0}, l.darkSteel);
    }

    // Scaffold towers against the side walls for work high up on tall rockets.
    for (float sx : {-1.0f, 1.0f})
        lattice(hall, "Scaffold", {sx * (w - 5.5f), 0, 6.0f}, 2.4f, 16.0f, 2.0f, l.yellow);

    // Banners between the columns and the agency's roundel on the back wall.
    const std::shared_ptr<Material> bannerColors[] = {l.blue, l.white, l.red};
    for (int i = 0; i < 3; ++i)
        for (float sx : {-1.0f, 1.0f}) {
            const float z = (float(i) - 1.0f) * (w - 2.0f) / 3.0f * 2.0f + (w - 2.0f) / 3.0f;
            block(hall, "Banner", {0.06f, 9.0f, 3.2f}, {sx * (w - 0.12f), 17.5f, z}, bannerColors[(i + (sx > 0)) % 3], false,
                  false);
        }
    const Vec3 mark{8.0f, 17.0f, -w};
    SceneObject* roundel = solid(hall, "Roundel", MeshBuilder::cylinder(4.0f, 4.0f, 0.1f, 48), l.blue, mark + Vec3{0, 0, 0.12f}, false);
    roundel->setLocalEulerAngles({90, 0, 0});
    SceneObject* ring = solid(hall, "RoundelRing", MeshBuilder::cylinder(4.4f, 4.4f, 0.06f, 48), l.white, mark + Vec3{0, 0, 0.08f}, false);
    ring->setLocalEulerAngles({90, 0, 0});
    // A rocket in the roundel: body, nose and two fins in white, an orange flame.
    block(hall, "RoundelBody", {0.9f, 3.6f, 0.05f}, mark + Vec3{0, 0.2f, 0.2f}, l.white, false, false);
    solid(hall, "RoundelNose", MeshBuilder::cylinder(0.45f, 0.0f, 1.2f, 16), l.white, mark + Vec3{0, 2.6f, 0.2f}, false)
        ->setLocalScale({1, 1, 0.1f});
    for (float sx : {-1.0f, 1.0f})
        block(hall, "RoundelFin", {0.5f, 1.1f, 0.05f}, mark + Vec3{sx * 0.65f, -1.3f, 0.2f}, l.white, false, false)
            ->setLocalEulerAngles({0, 0, sx * 25.0f});
    solid(hall, "RoundelFlame", MeshBuilder::cylinder(0.0f, 0.4f, 1.3f, 16), l.orange, mark + Vec3{0, -2.4f, 0.2f}, false)
        ->setLocalScale({1, 1, 0.1f});

    // Clerestory windows under the roof let daylight in.
    for (float sx : {-1.0f, 1.0f})
        block(hall, "Windows", {0.12f, 2.2f, 2 * w - 6}, {sx * (w - 0.07f), kHeight - 4.5f, 0}, glow({0.62f, 0.78f, 0.95f, 1}), false,
              false);
    block(hall, "Windows", {2 * w - 6, 2.2f, 0.12f}, {0, kHeight - 4.5f, -w + 0.07f}, glow({0.62f, 0.78f, 0.95f, 1}), false, false);
}

void buildOutside(SceneObject* site, const Looks& l) {
    Scene& scene = *site->scene();
    SceneObject* out = scene.createObject("LaunchSite", site);
    solid(out, "Ground", MeshBuilder::plane(900, 900, 8), l.ground, {0, -0.4f, 0}, false);
    block(out, "Apron", {40.0f, 0.4f, 120.0f}, {0, -0.2f, kHalfWidth + 60.0f}, l.concrete, false, false);
    block(out, "CrawlerWay", {6.0f, 0.06f, 300.0f}, {-8.0f, 0.03f, kHalfWidth + 150.0f}, l.concrete, false, false);
    block(out, "CrawlerWay", {6.0f, 0.06f, 300.0f}, {8.0f, 0.03f, kHalfWidth + 150.0f}, l.concrete, false, false);

    // The launch pad out on the horizon: flame trench mound, tower and water tower.
    block(out, "PadMound", {60.0f, 6.0f, 60.0f}, {30.0f, 2.6f, 330.0f}, l.concrete, false);
    lattice(out, "LaunchTower", {18.0f, 5.6f, 330.0f}, 8.0f, 86.0f, 6.0f, l.red);
    block(out, "TowerCab", {10.0f, 5.0f, 10.0f}, {18.0f, 94.0f, 330.0f}, l.white);
    drum(out, "LightningMast", 0.5f, 30.0f, {18.0f, 111.0f, 330.0f}, l.darkSteel, 8);
    lattice(out, "WaterTowerLegs", {-60.0f, 0.0f, 300.0f}, 10.0f, 34.0f, 8.5f, l.steel);
    solid(out, "WaterTower", MeshBuilder::sphere(8.0f, 24, 12), l.white, {-60.0f, 42.0f, 300.0f});

    // Low hills all round, and trees along the crawlerway.
    for (int i = 0; i < 14; ++i) {
        const float a = float(i) * 0.4488f + 0.2f, r = 380.0f + 40.0f * hash(i, 3);
        SceneObject* hill = solid(out, "Hill", MeshBuilder::sphere(1.0f, 20, 10), lit({0.3f, 0.4f, 0.26f, 1}, 0.02f),
                                  {std::sin(a) * r, -10.0f, std::cos(a) * r}, false);
        hill->setLocalScale({90.0f + 60.0f * hash(i, 7), 35.0f + 30.0f * hash(i, 9), 80.0f});
        hill->setLocalEulerAngles({0, a * 57.3f, 0});
    }
    auto leaves = lit({0.16f, 0.3f, 0.14f, 1}, 0.05f);
    for (int i = 0; i < 24; ++i) {
        const float z = kHalfWidth + 20.0f + float(i / 2) * 18.0f, x = (i % 2 ? 1.0f : -1.0f) * (24.0f + 6.0f * hash(i, 1));
        drum(out, "Trunk", 0.35f, 3.0f, {x, 1.5f, z}, l.darkSteel, 8);
        solid(out, "Crown", MeshBuilder::cylinder(3.0f, 0.1f, 8.0f, 10), leaves, {x, 6.5f, z});
    }

    // The building's outside: cladding beyond the door wall, seen when the camera swings round.
    block(out, "OuterRoofEdge", {2 * kHalfWidth + 4, 2.0f, 2 * kHalfWidth + 4}, {0, kHeight + 2.0f, 0}, l.cladding, false, false);
}

// The pad plate the rocket stands on, kept under the blue backdrop too.
void buildPad(Scene& scene, const Looks& l) {
    SceneObject* pad = scene.createObject("LaunchPlatform");
    solid(pad, "HazardRing", MeshBuilder::cylinder(5.4f, 5.4f, 0.02f, 64), l.hazard, {0, 0.01f, 0}, false);
    solid(pad, "Plate", MeshBuilder::cylinder(5.0f, 5.0f, 0.05f, 64), l.deck, {0, 0.005f, 0}, false);
    solid(pad, "CentreMark", MeshBuilder::cylinder(0.5f, 0.5f, 0.052f, 24), l.yellow, {0, 0.006f, 0}, false);
    for (int i = 0; i < 4; ++i) {
        SceneObject* line = block(pad, "AxisMark", {0.1f, 0.052f, 4.0f}, {0, 0.006f, 0}, l.white, false, false);
        line->setLocalEulerAngles({0, 45.0f * float(i), 0});
    }
}

// The floor parts are placed on: the object named "Construction" carries its collider, and
// every placed part hangs under it.
SceneObject* buildConstruction(Scene& scene) {
    SceneObject* construction = scene.createObject("Construction");
    construction->addComponent<MeshCollider>()->setSharedMesh(MeshBuilder::plane(2 * kHalfWidth, 2 * kHalfWidth, 1));
    return construction;
}

SceneObject* buildCameraRig(Scene& scene) {
    SceneObject* rig = scene.createObject("CameraRig");
    rig->setLocalPosition({0, 2.0f, 0});
    SceneObject* camObj = scene.createObject("Main Camera", rig);
    camObj->tag = "MainCamera";
    camObj->setLocalPosition({0, 0, -9.0f});
    Camera* cam = camObj->addComponent<Camera>();
    cam->nearClipPlane = 0.1f;
    cam->farClipPlane = 3000.0f;
    cam->fieldOfView = 60.0f;

    auto* tc = rig->addComponent<TouchCamera>();
    tc->Camera = camObj;
    tc->rotSmoothing = 9.0f;
    tc->rotSpeed = 240.0f;
    tc->zoomOutMin = 2.0f;
    tc->zoomOutMax = 40.0f;
    tc->PinchValue = 2.0f;
    tc->ElevateSpeed = 1.0f;
    tc->ElevateDecreaseValue = 20.0f;
    tc->MinElevate = 0.5f;
    tc->MaxElevate = 30.0f;
    tc->viewRange = 80.0f;
    // Parts, the part in hand, the interface and the arrows never push the camera in.
    tc->AvoidLayer = (1u << RAUCore::kPartLayer) | (1u << RAUCore::kIgnoredLayer) | (1u << 5) | (1u << kArrowLayer);
    tc->rotInput = {14.0f, -30.0f};

    auto* height = rig->addComponent<VABCameraFunctions>();
    height->LimitHeightMin = 0.5f;
    height->LimitHeightMax = 30.0f;
    height->Speed = 0.6f;
    return rig;
}

// Three arrows along the world axes, each a shaft and a cone, on the arrow layer.
SceneObject* buildMoveArrows(Scene& scene) {
    SceneObject* arrows = scene.createObject("XYZMoveArrows");
    const struct {
        const char* name;
        Vec3 dir, euler;
        Rgba color;
    } axes[] = {{"X", {1, 0, 0}, {0, 0, -90}, {0.92f, 0.2f, 0.2f, 1}},
                {"Y", {0, 1, 0}, {0, 0, 0}, {0.25f, 0.86f, 0.3f, 1}},
                {"Z", {0, 0, 1}, {90, 0, 0}, {0.25f, 0.45f, 0.98f, 1}}};
    for (const auto& ax : axes) {
        SceneObject* arrow = scene.createObject(ax.name, arrows);
        arrow->setLayer(kArrowLayer);
        auto* box = arrow->addComponent<BoxCollider>();
        box->setCenter(ax.dir * 0.9f);
        box->setSize(ax.dir * 1.8f + Vec3{0.3f, 0.3f, 0.3f});
        auto mat = glow(ax.color);
        SceneObject* shaft = solid(arrow, "Shaft", MeshBuilder::cylinder(0.05f, 0.05f, 1.4f, 12), mat, ax.dir * 0.7f, false);
        shaft->setLocalEulerAngles(ax.euler);
        shaft->setLayer(kArrowLayer);
        SceneObject* tip = solid(arrow, "Tip", MeshBuilder::cylinder(0.16f, 0.0f, 0.45f, 16), mat, ax.dir * 1.6f, false);
        tip->setLocalEulerAngles(ax.euler);
        tip->setLayer(kArrowLayer);
    }
    arrows->setActive(false);
    return arrows;
}

AudioSource* sound(SceneObject* o, SoundEffect effect) {
    auto* s = o->addComponent<AudioSource>();
    s->clip = Synth::effect(effect);
    return s;
}

RAUCore* buildCore(Scene& scene, SceneObject* arrows) {
    SceneObject* coreObj = scene.createObject("RAUCore");
    SceneObject* preview = scene.createObject("ConnectionPreview", coreObj);
    preview->addComponent<MeshFilter>();
    auto previewMat = std::make_shared<Material>("preview");
    previewMat->setColor({0.3f, 0.85f, 1.0f, 0.55f});
    preview->addComponent<MeshRenderer>()->setMaterial(previewMat);
    preview->setActive(false);

    auto* core = coreObj->addComponent<RAUCore>();
    core->Parts = PartCatalogue::shared();
    core->XYZMoveArrows = arrows;
    core->AxisLayer = 1u << kArrowLayer;
    core->AllowedLayer = (1u << 0) | (1u << RAUCore::kPartLayer);
    // Parts are mostly set down on the floor and stacked on top faces; with this axis they land
    // upright there (the Flip button turns it round for hanging parts under a face).
    core->targetPartRotation = {0, -1, 0};
    core->InstantiateSound = sound(coreObj, SoundEffect::PartInstantiate);
    core->ConnectSound = sound(coreObj, SoundEffect::Connect);
    core->DeleteSound = sound(coreObj, SoundEffect::Delete);
    core->Highlight = std::make_shared<Material>("highlight");
    core->Highlight->setColor({0.35f, 0.8f, 1.0f, 0.0f});
    for (Rgba c : {Rgba(0.55f, 0.75f, 1.0f, 0.22f), Rgba(1.0f, 0.75f, 0.45f, 0.22f)}) {
        auto m = std::make_shared<Material>("highlight");
        m->setColor(c);
        core->InvisibleMaterial.push_back(m);
    }
    return core;
}

} // namespace

void buildRocketAssemblyScene(Scene& scene) {
    // Done by the application's start; here only for a run that began without it.
    GameFolders::setUpOncePerRun();
    CallScene::VABMode = true;
    RenderSettings::ambientLight = {0.46f, 0.47f, 0.5f, 1};
    auto defaultSky = RenderSettings::createDefaultSky();
    RenderSettings::skybox = defaultSky;

    SceneObject* sun = scene.createObject("Sun");
    sun->setEulerAngles({52.0f, 200.0f, 0.0f});
    Light* light = sun->addComponent<Light>();
    light->intensity = 1.05f;
    light->color = {1.0f, 0.97f, 0.92f, 1};
    RenderSettings::sun = light;

    const Looks looks = makeLooks();
    SceneObject* site = scene.createObject("SpaceCenter");
    buildHall(site, looks);
    buildOutside(site, looks);
    buildPad(scene, looks);
    buildConstruction(scene);
    buildCameraRig(scene);
    RAUCore* core = buildCore(scene, buildMoveArrows(scene));

    auto* blue = scene.createObject("BlueVAB")->addComponent<BlueVAB>();
    blue->DefaultSkybox = defaultSky;
    blue->BlueSkybox = RenderSettings::createPlainBlueSky();
    blue->SpaceCenter = site;

    buildAssemblyInterface(scene, *core, *blue);
    // The hall and the site stand still: merged now rather than in the first frame.
    MeshBatches::of(&scene)->prepare(scene);
}

} // namespace ZelvarG
