/*
 * Draws small scenes through a real GL context and judges the pixels read back. A test builds its
 * scene with the fixture's helpers, draws it into an off-screen target (renderToImage) or the
 * window (render, then readScreen), and finds the pixels to check by projecting world points
 * through the same camera. Row 0 of an image is the bottom one, which matches both the projected
 * points and the overlay's coordinates. The renderer's counters show what the pixels cannot, such
 * as GL errors, skipped cameras or a reused interface layer.
 */
#include "GlFixture.h"

#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/gl/GlContext.h"

#include <algorithm>
#include <cmath>

using namespace zelvar;
using zelvar::test::GlFixture;

namespace {

// Red, lit or in the ambient light only (faces turned from the sun).
bool reddish(const uint8_t* p) { return p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
// Sum of the three colour channels, 0 to 765; alpha is left out.
int brightness(const uint8_t* p) { return p[0] + p[1] + p[2]; }

// Pixel rectangle of a box of half size h around c, as the camera projects it.
Rect projectedBox(const Camera& cam, Vec3 c, Vec3 h) {
    // Starts inverted, so the first corner replaces both ends.
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    // The low three bits of i pick the signs of the corner: i = 5 (binary 101) is +x, -y, +z. The
    // rectangle encloses the projections of all eight corners, and so the whole box as long as it
    // lies in front of the camera.
    for (int i = 0; i < 8; ++i) {
        Vec3 p = c + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
        Vec3 s = cam.worldToScreenPoint(p);
        lo = {std::min(lo.x, s.x), std::min(lo.y, s.y)};
        hi = {std::max(hi.x, s.x), std::max(hi.y, s.y)};
    }
    return Rect::fromMinMax(lo, hi);
}

class RendererTest : public GlFixture {};

// Compares the red pixels with the projected rectangle of the box in both directions: no holes
// inside it and no stray red outside it.
TEST_F(RendererTest, AKnownMeshIsDrawnWhereTheCameraSeesItWithItsLitFaceTowardUs) {
    Camera* cam = addCamera({0, 0, -10}, {0, 0, 0});
    addSun({0, 0, 1}); // from behind the camera onto the box's near face
    auto mat = std::make_shared<Material>("lit");
    mat->setColor(Rgba::red());
    mat->setFloat("_Glossiness", 0.0f);
    MeshRenderer* box = addSolid(MeshBuilder::box({2, 2, 2}), mat, {0, 0, 0});
    for (Vec3 at : {Vec3{0, 0, 0}, Vec3{2.5f, -1.0f, 0}, Vec3{-3.0f, 1.5f, 2.0f}}) {
        // The same object is moved between renders, so the picture must follow the transform and
        // not keep an earlier one.
        box->object()->setPosition(at);
        Image img = renderToImage(*cam);
        const Rect expected = projectedBox(*cam, at, {1, 1, 1});
        double sx = 0, sy = 0;
        int count = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const Vec2 c{x + 0.5f, y + 0.5f};
                const bool red = reddish(img.pixel(x, y));
                // The rectangle is shrunk by 1.5 pixels on each side for the inner test and grown
                // by as much for the outer one. Pixels in the band between are not judged, since
                // rasterising may decide an edge pixel either way.
                const bool inside = Rect{expected.x + 1.5f, expected.y + 1.5f, expected.width - 3, expected.height - 3}.contains(c);
                const bool outside = !Rect{expected.x - 1.5f, expected.y - 1.5f, expected.width + 3, expected.height + 3}.contains(c);
                if (inside) {
                    EXPECT_TRUE(red) << "hole at " << x << "," << y;
                }
                if (outside) {
                    EXPECT_FALSE(red) << "stray red at " << x << "," << y;
                }
                if (red) sx += c.x, sy += c.y, ++count;
            }
        // Without this the loop above could pass on a blank picture, if the expected rectangle lay
        // off the screen.
        ASSERT_GT(count, 50);
        // The near face, lit head-on: a back face seen through a wrong winding would be dark.
        Vec3 centre = cam->worldToScreenPoint(at - Vec3{0, 0, 1});
        const uint8_t* p = img.pixel(int(centre.x), int(centre.y));
        EXPECT_GT(p[0], 200) << "near face lit";
        // Column 0 of the top row, which none of the three positions reaches.
        const uint8_t* corner = img.pixel(0, img.height() - 1);
        EXPECT_TRUE(near(corner, {0, 0, 0.25f, 1})) << "background where nothing is";
    }
    EXPECT_EQ(renderer->stats().glErrors, 0);
}

// Covers 8-bit and half-float targets, with and without multisampling, at even and odd sizes. A
// multisampled target has to be resolved before its pixels can be read.
TEST_F(RendererTest, ATargetClearedToAColourReadsBackThatColour) {
    Camera* cam = addCamera({0, 0, 0}, {0, 0, 1}, {0.2f, 0.4f, 0.6f, 1.0f});
    struct Case {
        int w, h;
        ColorFormat format;
        int samples;
    };
    for (Case c : {Case{64, 32, ColorFormat::RGBA8, 0}, Case{17, 9, ColorFormat::RGBA16F, 0},
                   Case{256, 256, ColorFormat::RGBA8, 4}, Case{40, 30, ColorFormat::RGBA16F, 4}}) {
        Image img = renderToImage(*cam, c.w, c.h, c.format, c.samples);
        ASSERT_EQ(img.width(), c.w);
        ASSERT_EQ(img.height(), c.h);
        int wrong = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const uint8_t* p = img.pixel(x, y);
                // 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153. One step of rounding is allowed in
                // the colours, none in alpha.
                wrong += !(std::abs(p[0] - 51) <= 1 && std::abs(p[1] - 102) <= 1 && std::abs(p[2] - 153) <= 1 && p[3] == 255);
            }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " samples " << c.samples;
    }
    // A transparent clear stays transparent in a target (thumbnails keep their alpha).
    cam->backgroundColor = Rgba(0, 0, 0, 0);
    // The same camera with alpha 0: reading back must not force the picture opaque.
    Image clear = renderToImage(*cam, 8, 8);
    EXPECT_EQ(clear.pixel(3, 3)[3], 0);
}

// Every depth scheme: a float buffer reversed through clip control, and the logarithmic depth
// written per fragment where there is no float buffer or no clip control.
TEST_F(RendererTest, TheDepthSeparatesAPartFromAPlanetAndFarSurfacesFromEachOther) {
    struct Case {
        const char* name;
        DepthFormat depth;
        bool clipControl;
    };
    // The first case allows clip control and yet uses logarithmic depth, because its buffer is not
    // a float one; the last has the float buffer but not the clip control. Reversed depth needs
    // both.
    for (Case c : {Case{"24-bit, logarithmic", DepthFormat::Depth24, true}, Case{"float, reversed", DepthFormat::Depth32F, true},
                   Case{"float without clip control", DepthFormat::Depth32F, false}}) {
        SCOPED_TRACE(c.name);
        GlContext::allowClipControl(c.clipControl);
        scene = std::make_unique<Scene>("near and far");
        Camera* cam = addCamera({0, 0, 0}, {0, 0, 1});
        // The range must hold the part at 3 m and the planet at 1200 km in a single pass.
        cam->farClipPlane = 1e9f;
        addSun({0, 0, 1});
        // A 1 m part 3 m away in front of a 600 km planet whose surface is 600 km away.
        addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::red()), {0, 0, 3});
        // The radius is 600 km and the centre 1200 km away, so the nearest point of the surface is
        // 600 km off.
        addSolid(MeshBuilder::sphere(600000.0f, 48, 32), unlitLike(Rgba::green()), {0, 0, 1.2e6f});
        Image img = renderToImage(*cam, kWidth, kHeight, ColorFormat::RGBA8, 0, c.depth);
        const uint8_t* mid = img.pixel(kWidth / 2, kHeight / 2);
        EXPECT_GT(mid[0], 150);
        EXPECT_LT(mid[1], 60);
        // The planet fills about 30 degrees to each side of the view axis (600 / 1200 is the
        // sine), while the part's near face, half a metre wide to each side at 2.5 m, fills about
        // 11. The sample is meant to fall between the two.
        const uint8_t* planet = img.pixel(kWidth / 2 + 30, kHeight / 2);
        EXPECT_GT(planet[1], 100) << "the planet shows around the part";
        EXPECT_LT(planet[0], 60);

        // Two flat surfaces 5000 km out and 200 m apart: ordinary depth could not tell them apart.
        scene = std::make_unique<Scene>("far");
        // The previous camera went away with the old scene, so the pointer must be set anew.
        cam = addCamera({0, 0, 0}, {0, 0, 1});
        cam->farClipPlane = 1e9f;
        addSun({0, 0, 1});
        auto wall = [&](float x, float z, Rgba col) {
            MeshRenderer* r = addSolid(MeshBuilder::plane(3e6f, 3e6f), unlitLike(col), {x, 0, z});
            r->object()->setEulerAngles({-90, 0, 0}); // face the camera
        };
        // Each wall is 3000 km wide. The blue one spans x from -2250 to 750 km and the red one
        // from -750 to 2250 km, so they overlap from -750 to 750 km. x = 0 tests the overlap, and
        // x = -1500 and 1500 km hit one wall alone.
        wall(-0.75e6f, 5.0e6f, Rgba::blue());
        wall(0.75e6f, 5.0e6f + 200.0f, Rgba::red());
        img = renderToImage(*cam, kWidth, kHeight, ColorFormat::RGBA8, 0, c.depth);
        // Reads img by reference when called, so it must be used after the render above.
        auto at = [&](float x) { return img.pixel(int(cam->worldToScreenPoint({x, 0, 5e6f}).x), kHeight / 2); };
        EXPECT_GT(at(0)[2], 150) << "the nearer wall wins where they overlap";
        EXPECT_LT(at(0)[0], 60);
        EXPECT_GT(at(-1.5e6f)[2], 150);
        EXPECT_GT(at(1.5e6f)[0], 150);
        EXPECT_EQ(renderer->stats().glErrors, 0);
    }
}

// The sky is drawn after the opaque scene, into the pixels nothing covers, in either depth scheme.
TEST_F(RendererTest, TheSkyFillsOnlyWhatTheSceneLeavesUncovered) {
    for (bool clipControl : {true, false}) {
        SCOPED_TRACE(clipControl ? "reversed depth" : "logarithmic depth");
        GlContext::allowClipControl(clipControl);
        scene = std::make_unique<Scene>("sky");
        Camera* cam = addCamera({0, 0, -10}, {0, 0, 0});
        cam->clearFlags = CameraClear::Skybox;
        cam->farClipPlane = 1e9f;
        auto sky = std::make_shared<Material>("sky");
        // One colour for all three, so the sky should be blue in whatever direction a sampled
        // pixel looks.
        for (const char* c : {"_TopColor", "_HorizonColor", "_GroundColor"}) sky->setColor(c, Rgba::blue());
        sky->setFloat("_SunSize", 0.0f);
        cam->skybox = sky;
        addSolid(MeshBuilder::box({2, 2, 2}), unlitLike(Rgba::red()), {0, 0, 0});
        // Far off but inside the far plane: still in front of the sky.
        addSolid(MeshBuilder::box({4e5f, 4e5f, 1}), unlitLike(Rgba::green()), {-3e5f, 0, 8e5f});
        // Goes to the window instead of a target, so the picture is read back with readScreen.
        renderer->render(*scene);
        Image img;
        ASSERT_TRUE(renderer->readScreen(img));
        EXPECT_TRUE(reddish(img.pixel(kWidth / 2, kHeight / 2)));
        // Seen from the camera the far box spans slopes of about -0.625 to -0.125 in x and the
        // near one -0.111 to 0.111 at its front. The box's middle, at -0.375, is clear of the near
        // one, and ten pixels further left moves away from it.
        const uint8_t* far = img.pixel(int(cam->worldToScreenPoint({-3e5f, 0, 8e5f}).x) - 10, kHeight / 2);
        EXPECT_TRUE(far[1] > 40 && far[1] > 2 * far[2]) << "the far box is not painted over";
        // Near the top right corner, clear of both boxes.
        const uint8_t* open = img.pixel(kWidth - 3, kHeight - 3);
        EXPECT_GT(open[2], 150) << "the sky where nothing is";
        EXPECT_LT(open[0], 40);
        EXPECT_EQ(renderer->stats().glErrors, 0);
    }
}

// Feeds the renderer inputs that give nothing to draw, first in a window without area and then in
// a normal one, where the valid box must still appear among them.
TEST_F(RendererTest, SurvivesAZeroSizedWindowAndMeshesWithNothingToDraw) {
    addCamera({0, 0, -5}, {0, 0, 0});
    Camera* flat = addCamera({0, 0, -5}, {0, 0, 0});
    // A viewport of zero width: this camera has no pixels even when the window has.
    flat->rect = {0, 0, 0, 1};
    auto mat = unlitLike(Rgba::white());
    addSolid(std::make_shared<Mesh>(), mat, {0, 0, 0});
    // Vertices without triangles, which differs from the wholly empty mesh above.
    auto pointsOnly = std::make_shared<Mesh>();
    pointsOnly->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    addSolid(pointsOnly, mat, {0, 0, 0});
    addSolid(nullptr, mat, {0, 0, 0});
    addSolid(MeshBuilder::box({1, 1, 1}), nullptr, {0, 0, 0});
    auto* lr = scene->createObject("line")->addComponent<LineRenderer>();
    // A single point makes no segment.
    lr->positions = {{0, 0, 0}};
    Screen::width = 0;
    Screen::height = 0;
    // Several frames, so that state left behind by an empty frame would show in the next.
    for (int i = 0; i < 3; ++i) renderer->render(*scene);
    EXPECT_EQ(renderer->stats().cameras, 0);
    EXPECT_EQ(renderer->stats().glErrors, 0);
    Image img;
    // With no window area there is nothing to read, and the call reports failure.
    EXPECT_FALSE(renderer->readScreen(img));
    Screen::width = kWidth;
    Screen::height = kHeight;
    addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::red()), {0, 0, 0});
    renderer->render(*scene);
    // Two cameras are in the scene, but the one with the zero-width viewport is not counted.
    EXPECT_EQ(renderer->stats().cameras, 1);
    EXPECT_EQ(renderer->stats().glErrors, 0);
    ASSERT_TRUE(renderer->readScreen(img));
    EXPECT_TRUE(reddish(img.pixel(kWidth / 2, kHeight / 2)));
}

// Places one line and one particle on black and samples a point on each and a point beside each.
TEST_F(RendererTest, LinesAndParticlesDrawWhereTheyAre) {
    Camera* cam = addCamera({0, 0, -10}, {0, 0, 0}, Rgba::black());
    SceneObject* holder = scene->createObject("line holder");
    holder->setPosition({0, -2, 0});
    auto* lr = holder->addComponent<LineRenderer>();
    lr->useWorldSpace = false;
    // In the holder's space: with the holder at y = -2 the line runs at world y = -2. At width 0.5
    // it covers y from -2.25 to -1.75, so the sample at y = -1 is clear of it.
    lr->positions = {{-3, 0, 0}, {3, 0, 0}};
    lr->setWidth(0.5f);
    lr->setColor(Rgba::red());
    auto* pe = scene->createObject("sparks")->addComponent<ParticleEmitter>();
    pe->object()->setPosition({1, 2, 0});
    pe->rateOverTime = 0;
    pe->startSpeed = 0;
    pe->startSize = 1.5f;
    // With no rate and no speed this one particle stays at the emitter's position. At size 1.5 it
    // reaches about 0.75 to each side, so the sample two units to the left stays dark.
    pe->emit(1);
    Image img = renderToImage(*cam);
    Vec3 onLine = cam->worldToScreenPoint({0, -2, 0});
    Vec3 offLine = cam->worldToScreenPoint({0, -1, 0});
    EXPECT_TRUE(reddish(img.pixel(int(onLine.x), int(onLine.y))));
    EXPECT_LT(brightness(img.pixel(int(offLine.x), int(offLine.y))), 10);
    Vec3 spark = cam->worldToScreenPoint({1, 2, 0});
    EXPECT_GT(brightness(img.pixel(int(spark.x), int(spark.y))), 200);
    Vec3 beside = cam->worldToScreenPoint({-1, 2, 0});
    EXPECT_LT(brightness(img.pixel(int(beside.x), int(beside.y))), 10);
    // Moving the holder moves a local-space line.
    holder->setPosition({0, 3, 0});
    img = renderToImage(*cam);
    // onLine is still the projection of the old position, which must now be empty.
    EXPECT_FALSE(reddish(img.pixel(int(onLine.x), int(onLine.y))));
}

// Compares two points of the same ground, one in the box's shadow and one 3 m to the side, at
// three quality levels. The sun drops two units for each unit it moves toward the camera, which
// puts the shadow of a box at height 2 at z = -1.
TEST_F(RendererTest, ShadowsDarkenTheGroundBehindACasterOnlyWhenTheQualityHasThem) {
    Camera* cam = addCamera({0, 5, -10}, {0, 0, 0});
    addSun(Vec3{0, -1, -0.5f}.normalized());
    auto ground = std::make_shared<Material>("lit");
    ground->setColor(Rgba(0.8f, 0.8f, 0.8f, 1));
    ground->setFloat("_Glossiness", 0.0f);
    addSolid(MeshBuilder::plane(40, 40), ground, {0, 0, 0});
    addSolid(MeshBuilder::box({1, 1, 1}), unlitLike(Rgba::white()), {0, 2, 0});
    // The box at height 2 throws its shadow 1 m toward the camera.
    Vec3 shadowed = cam->worldToScreenPoint({0, 0, -1}), lit = cam->worldToScreenPoint({3, 0, -1});
    for (int level : {0, 3, 5}) {
        QualitySettings::setLevel(level);
        Image img = renderToImage(*cam);
        int dark = brightness(img.pixel(int(shadowed.x), int(shadowed.y)));
        int light = brightness(img.pixel(int(lit.x), int(lit.y)));
        // A difference of 9 over three channels allows about 3 steps each. With shadows on, the
        // shaded point must lose at least a quarter of its brightness, not just differ.
        if (level == 0) EXPECT_NEAR(dark, light, 9) << "no shadows at level 0";
        else EXPECT_LT(dark, light * 0.75) << "level " << level;
    }
}

TEST_F(RendererTest, TheSkyIsAGradientAndThePlainSkyIsOneColour) {
    Camera* cam = addCamera({0, 0, 0}, {0, 0, 1});
    cam->clearFlags = CameraClear::Skybox;
    // A wide view, so that the top and bottom rows look well above and well below the horizon.
    cam->fieldOfView = 90;
    Image img = renderToImage(*cam);
    const uint8_t* up = img.pixel(kWidth / 2, kHeight - 2);
    const uint8_t* down = img.pixel(kWidth / 2, 1);
    EXPECT_GT(up[2], up[0] + 40) << "blue above";
    EXPECT_GT(std::abs(brightness(up) - brightness(down)), 30);
    // The camera has no sky of its own here, so it draws the one in RenderSettings, first the
    // default and then this one.
    RenderSettings::skybox = RenderSettings::createPlainBlueSky();
    img = renderToImage(*cam);
    const uint8_t* a = img.pixel(2, 2);
    const uint8_t* b = img.pixel(kWidth - 3, kHeight - 3);
    EXPECT_GT(a[2], 180);
    // Opposite corners look in very different directions, so any gradient left in the plain sky
    // would separate them.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 2);
}

// The scene is empty and the background black, so any light in the picture comes from the flare.
TEST_F(RendererTest, LensFlareShowsOnlyWhenSwitchedOnAndTheSunIsInView) {
    Camera* cam = addCamera({0, 0, 0}, {0, 0, 1}, Rgba::black());
    Light* sun = addSun(Vec3{-0.2f, -0.1f, -1}.normalized()); // shining back at the camera: the sun is ahead
    auto total = [&]() {
        Image img = renderToImage(*cam);
        long sum = 0;
        // Steps through the bytes four at a time and adds red, green and blue. Alpha is skipped,
        // because an opaque black picture would otherwise not sum to 0.
        for (size_t i = 0; i < img.pixels().size(); i += 4) sum += img.pixels()[i] + img.pixels()[i + 1] + img.pixels()[i + 2];
        return sum;
    };
    EXPECT_EQ(total(), 0);
    cam->lensFlare = true;
    // More than an average of one step per colour channel over the whole picture, so a few stray
    // pixels are not enough.
    EXPECT_GT(total(), long(kWidth) * kHeight * 3);
    sun->object()->setRotation(Quat::lookRotation({0, 0, 1})); // the sun now behind the camera
    // The flag is still on; only the sun's direction has changed.
    EXPECT_EQ(total(), 0);
}

// Draws five overlay items and samples inside and outside each shape. The coordinates are window
// pixels with y upward.
TEST_F(RendererTest, OverlayQuadsClipsFillsAndTextReachTheScreen) {
    addCamera({0, 0, -5}, {0, 0, 0}, Rgba::black());
    auto font = Font::defaultFont();
    ASSERT_TRUE(font);
    int id = renderer->addOverlayDrawer([&](UiBatch& ui) {
        ui.drawRect({10, 10, 40, 30}, Rgba::red());
        // The clip keeps x from 60 to 80 of a quad that runs to 100, so x = 65 shows and x = 90
        // does not.
        ui.drawRect({60, 10, 40, 30}, Rgba::green(), Rect{60, 10, 20, 30});
        ui.drawQuad({110, 60, 40, 40}, {0, 0, 1, 1}, Rgba::white(), nullptr, Rect::infinite(),
                    {QuadFill::Method::Radial360, 0.25f, 2, true}); // from the top, clockwise: the top-right quarter
        // Origin 1 fills from the right: half of x 10 to 50 leaves 30 to 50 blue, so x = 45 is
        // filled and x = 15 is not.
        ui.drawQuad({10, 60, 40, 20}, {0, 0, 1, 1}, Rgba::blue(), nullptr, Rect::infinite(), {QuadFill::Method::Horizontal, 0.5f, 1});
        ui.drawText(*font, "任务失败了", {0, 90, 110, 30}, 20, Rgba::white(), TextAnchor::MiddleLeft, false);
    });
    renderer->render(*scene);
    Image img;
    ASSERT_TRUE(renderer->readScreen(img));
    EXPECT_TRUE(near(img.pixel(30, 25), Rgba::red()));
    EXPECT_TRUE(near(img.pixel(65, 25), Rgba::green()));
    EXPECT_TRUE(near(img.pixel(90, 25), Rgba::black())) << "clipped away";
    // The radial quad is centred on (130, 80). This sample lies up and to the right of it, in the
    // filled quarter; the two after it lie up left and down right, in the empty ones.
    EXPECT_TRUE(near(img.pixel(140, 90), Rgba::white()));
    EXPECT_TRUE(near(img.pixel(120, 90), Rgba::black()));
    EXPECT_TRUE(near(img.pixel(140, 70), Rgba::black()));
    EXPECT_TRUE(near(img.pixel(45, 70), Rgba::blue())) << "filled from the right";
    EXPECT_TRUE(near(img.pixel(15, 70), Rgba::black()));
    int ink = 0;
    // Scans just the text's rectangle. It ends at x = 110, where the white radial quad begins, so
    // that quad adds no ink.
    for (int y = 90; y < 120; ++y)
        for (int x = 0; x < 110; ++x) ink += brightness(img.pixel(x, y)) > 600;
    EXPECT_GT(ink, 60) << "the title's strokes";
    // Four shapes and one quad for each of the five characters.
    EXPECT_EQ(renderer->stats().uiQuads, 4 + 5);
    // Drawers run every frame; the batch does not pile up.
    renderer->render(*scene);
    EXPECT_EQ(renderer->stats().uiQuads, 9);
    renderer->removeOverlayDrawer(id);
    renderer->render(*scene);
    EXPECT_EQ(renderer->stats().uiQuads, 0);
}

// The interface through its cached layer looks as drawn directly, and is drawn again exactly
// when something in it changes: a colour, a texture's pixels, a mark moved by a pixel. The first
// frame also uploads the icon, which must not land on another quad's texture unit.
TEST_F(RendererTest, TheCachedInterfaceLooksAsDrawnDirectlyAndFollowsEveryChange) {
    addCamera({0, 0, -5}, {0, 0, 0}, Rgba(0.2f, 0.3f, 0.4f, 1));
    addSolid(MeshBuilder::box({2, 2, 2}), unlitLike(Rgba::red()), {0, 0, 0});
    auto font = Font::defaultFont();
    ASSERT_TRUE(font);
    auto icon = std::make_shared<Texture>(4, 4, Rgba(0, 1, 0, 1));
    // The drawer captures panel and markX by reference, so changing them here changes what the
    // next frame draws without registering it again.
    Rgba panel(1, 1, 1, 0.5f);
    float markX = 100;
    renderer->addOverlayDrawer([&](UiBatch& ui) {
        ui.drawRect({5, 5, 60, 50}, panel);
        ui.drawQuad({70, 10, 30, 30}, {0, 0, 1, 1}, Rgba::white(), icon);
        ui.drawQuad({20, 60, 50, 50}, {0, 0, 1, 1}, Rgba(1, 1, 1, 0.6f), nullptr, Rect::infinite(), {QuadFill::Method::Radial360, 0.6f, 0, false});
        // The additive square overlaps the panel, the icon and the radial quad. A cached layer is
        // blended onto the scene later, so it must carry additive light as well as coverage to
        // match drawing directly.
        ui.setBlend(BlendMode::Additive);
        ui.drawRect({40, 30, 40, 40}, Rgba(0, 0, 1, 0.5f));
        ui.setBlend(BlendMode::Alpha);
        ui.drawRect({markX, 80, 8, 8}, Rgba::white());
        ui.drawText(*font, "Launch", {90, 90, 70, 30}, 16, Rgba::white(), TextAnchor::MiddleLeft, false);
    });
    auto frame = [&]() {
        renderer->render(*scene);
        Image img;
        EXPECT_TRUE(renderer->readScreen(img));
        return img;
    };
    // Counts colour channels, not pixels, that differ by more than 3.
    auto differing = [](const Image& a, const Image& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                for (int k = 0; k < 3; ++k) n += std::abs(a.pixel(x, y)[k] - b.pixel(x, y)[k]) > 3;
        return n;
    };
    // The direct picture is the reference for the cached one and must come first, while the icon
    // is not yet uploaded.
    renderer->cacheInterface = false;
    const Image direct = frame();
    renderer->cacheInterface = true;
    const Image cached = frame();
    EXPECT_TRUE(renderer->stats().uiLayerRedrawn);
    EXPECT_EQ(differing(direct, cached), 0);
    // Draws one more frame as a side effect; the check below reads the counters of that frame.
    EXPECT_EQ(differing(frame(), cached), 0);
    EXPECT_FALSE(renderer->stats().uiLayerRedrawn) << "nothing changed";

    panel = Rgba(1, 1, 0, 0.5f);
    Image img = frame();
    EXPECT_TRUE(renderer->stats().uiLayerRedrawn);
    // Only the half-transparent panel covers this pixel. Going from white to yellow takes its
    // blue, with plain alpha blending over 0.4, from about 0.7 down to 0.2.
    EXPECT_LT(img.pixel(10, 10)[2], cached.pixel(10, 10)[2]) << "the new colour shows";

    // The pixels change in place and the texture object stays the same, so comparing quads and
    // texture pointers alone would miss it.
    icon->image().fill(Rgba(1, 0, 1, 1));
    icon->apply();
    img = frame();
    EXPECT_TRUE(renderer->stats().uiLayerRedrawn) << "same quads, new pixels";
    EXPECT_TRUE(near(img.pixel(85, 25), Rgba(1, 0, 1, 1)));

    // As a float this is one step above 100, so an exact comparison of coordinates would redraw
    // the layer.
    markX = 100.00001f; // a camera settling: not a change anyone sees
    frame();
    EXPECT_FALSE(renderer->stats().uiLayerRedrawn);
    markX = 110;
    img = frame();
    EXPECT_TRUE(renderer->stats().uiLayerRedrawn);
    // The mark now covers x from 110 to 118. Before the move it ended at 108, so this pixel proves
    // the new position.
    EXPECT_TRUE(near(img.pixel(115, 84), Rgba::white()));
    renderer->cacheInterface = false;
    // Compares again after the changes: a layer redrawn over remains of its old content would
    // differ from drawing directly.
    EXPECT_EQ(differing(frame(), img), 0);
    EXPECT_EQ(renderer->stats().glErrors, 0);
}

// The window shows a target's texture in the very frame that fills it, which works only if the
// target's camera goes before the window's, whatever their depths say.
TEST_F(RendererTest, TargetCamerasDrawFirstSoTheirPictureCanBeShownTheSameFrame) {
    Camera* thumb = addCamera({0, 0, 0}, {0, 0, 1}, Rgba(1, 0.5f, 0, 1));
    thumb->targetTexture = std::make_shared<RenderTarget>(32, 32, ColorFormat::RGBA8, DepthFormat::Depth16);
    thumb->depth = 10; // would draw last by depth alone
    addCamera({0, 0, 0}, {0, 0, 1}, Rgba::black());
    renderer->addOverlayDrawer([&](UiBatch& ui) { ui.drawQuad({0, 0, 50, 50}, {0, 0, 1, 1}, Rgba::white(), thumb->targetTexture->colorTexture()); });
    renderer->render(*scene);
    EXPECT_EQ(thumb->renderCount(), 1u);
    Image img;
    ASSERT_TRUE(renderer->readScreen(img));
    EXPECT_TRUE(near(img.pixel(25, 25), Rgba(1, 0.5f, 0, 1)));
    EXPECT_TRUE(near(img.pixel(100, 100), Rgba::black()));
    // Drawing on demand goes through the running renderer.
    thumb->backgroundColor = Rgba(0, 1, 1, 1);
    // Draws this one camera outside a frame; its counter goes from 1 to 2 and the target takes on
    // the new background.
    ASSERT_TRUE(thumb->render());
    EXPECT_EQ(thumb->renderCount(), 2u);
    Image shot;
    ASSERT_TRUE(thumb->targetTexture->readPixels(shot));
    EXPECT_TRUE(near(shot.pixel(5, 5), Rgba(0, 1, 1, 1)));
}

TEST_F(RendererTest, TheMultisampledScreenResolvesIntoTheWindow) {
    QualitySettings::setLevel(5);
    // Without samples at this level the test would pass without resolving anything.
    ASSERT_GT(QualitySettings::current().msaaSamples, 0);
    addCamera({0, 0, -10}, {0, 0, 0}, Rgba(0.2f, 0.4f, 0.6f, 1));
    addSun({0, 0, 1});
    addSolid(MeshBuilder::sphere(2), unlitLike(Rgba::red()), {0, 0, 0});
    renderer->render(*scene);
    // The second frame runs on whatever the first one set up, so errors in reusing it would count
    // too.
    renderer->render(*scene);
    EXPECT_EQ(renderer->stats().glErrors, 0);
    Image img;
    ASSERT_TRUE(renderer->readScreen(img));
    EXPECT_TRUE(reddish(img.pixel(kWidth / 2, kHeight / 2)));
    EXPECT_TRUE(near(img.pixel(2, 2), Rgba(0.2f, 0.4f, 0.6f, 1)));
}

// Multisampled on a GPU, smoothed after the fact on a software rasteriser: either way the
// silhouette gets pixels between the two colours, and flat areas keep their exact colour.
TEST_F(RendererTest, TheScreenSmoothsEdgesAtLevelsWithAntialiasingAndLeavesFlatAreasAlone) {
    QualitySettings::setLevel(5);
    const Rgba sky(0, 0, 1, 1);
    Camera* cam = addCamera({0, 0, -10}, {0, 0, 0}, sky);
    SceneObject* box = scene->createObject("box");
    box->setEulerAngles({0, 0, 17}); // slanted edges step across pixels
    box->addComponent<MeshFilter>()->mesh = MeshBuilder::box({4, 4, 4});
    box->addComponent<MeshRenderer>()->setMaterial(unlitLike(Rgba::red()));
    // White ambient light keeps the unlit red at full strength, so a darkened face is not mistaken
    // for a blended edge.
    RenderSettings::ambientLight = Rgba::white();
    auto between = [&](const Image& img) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = img.pixel(x, y);
                // Pure red and pure blue each have one of the two channels near 0 and do not
                // count; an even mix, about (128, 0, 128), does.
                if (p[0] > 25 && p[0] < 230 && p[2] > 25 && p[2] < 230) ++n;
            }
        return n;
    };
    const Image hard = renderToImage(*cam); // a plain target: no samples, no smoothing
    renderer->render(*scene);
    renderer->render(*scene);
    EXPECT_EQ(renderer->stats().glErrors, 0);
    Image smooth;
    ASSERT_TRUE(renderer->readScreen(smooth));
    // Proves that the mixed pixels counted below come from the smoothing and not from the scene
    // itself.
    EXPECT_LT(between(hard), 4);
    EXPECT_GT(between(smooth), 40) << "the box's four edges cross well over a hundred pixels";
    // Two points inside the box and two in the sky, all away from the silhouette, must keep the
    // colour of the unsmoothed picture.
    for (auto [x, y] : {std::pair{kWidth / 2, kHeight / 2}, {kWidth / 2 + 8, kHeight / 2 - 5}, {2, 2}, {kWidth - 3, kHeight - 3}}) {
        const uint8_t* p = hard.pixel(x, y);
        EXPECT_TRUE(near(smooth.pixel(x, y), Rgba(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1), 2)) << x << ", " << y;
    }
    EXPECT_TRUE(near(smooth.pixel(2, 2), sky));
}

// Parameters a material never set take the shader's defaults: its colour, and a texture's
// tiling and offset of (1, 1, 0, 0) that spreads the whole texture over the face.
TEST_F(RendererTest, UnsetMaterialParametersDrawWithTheShadersDefaults) {
    Camera* cam = addCamera({0, 0, -6}, {0, 0, 0});
    RenderSettings::ambientLight = Rgba::white();
    Image halves(2, 1, Rgba::red());
    // Turns the right texel from red to green. It has to happen before the image is moved into the
    // texture.
    halves.pixel(1, 0)[0] = 0;
    halves.pixel(1, 0)[1] = 255;
    auto tex = std::make_shared<Texture>(std::move(halves));
    // Point sampling keeps a sharp border in the middle; filtering would mix red and green across
    // the face.
    tex->setFilterMode(FilterMode::Point);
    // A shader that reads a tiling and offset it does not declare.
    std::string error;
    // A GL uniform that is not set reads as zero. Here that would multiply the coordinates by 0
    // and paint the whole face with a single texel, so the renderer has to supply (1, 1, 0, 0)
    // itself.
    auto flat = Shader::fromSource("flat-textured", R"(#version 330 core
//! queue geometry
//! property _MainTex texture white
#include "include/common.glsl"
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
#ifdef VERTEX
out vec2 v_uv;
void main() {
    v_uv = a_uv;
    gl_Position = zelvarClip((u_model * vec4(a_position, 1.0)).xyz);
}
#endif
#ifdef FRAGMENT
in vec2 v_uv;
void main() {
    o_color = texture(_MainTex, v_uv * _MainTex_ST.xy + _MainTex_ST.zw);
    zelvarDepth(0.0);
}
#endif
)", &error);
    ASSERT_TRUE(flat) << error;
    auto plain = std::make_shared<Material>("lit"), textured = std::make_shared<Material>(flat);
    textured->setMainTexture(tex);
    addSolid(MeshBuilder::box({2, 2, 2}), plain, {-1.6f, 0, 0});
    addSolid(MeshBuilder::box({2, 2, 2}), textured, {1.6f, 0, 0});
    const Image img = renderToImage(*cam);
    auto at = [&](Vec3 p) {
        const Vec3 sp = cam->worldToScreenPoint(p);
        return img.pixel(int(sp.x), int(sp.y));
    };
    const uint8_t* white = at({-1.6f, 0, -1});
    // The box takes its light from the white ambient alone and must come out bright and nearly
    // grey, not black.
    EXPECT_GT(white[0], 150);
    EXPECT_NEAR(white[0], white[1], 4);
    EXPECT_NEAR(white[1], white[2], 12);
    // Both halves of the texture show across the face.
    const uint8_t* a = at({1.0f, 0, -1});
    const uint8_t* b = at({2.2f, 0, -1});
    // The face spans x from 0.6 to 2.6, so the samples at 1.0 and 2.2 lie at a fifth and four
    // fifths of it. Either half may be on the left, but the two must differ, in red and in green.
    EXPECT_NE(a[0] > 100, b[0] > 100) << "one red, one green half";
    EXPECT_NE(a[1] > 100, b[1] > 100);
}

// Every variant a draw can ask for builds; a shader that tests no macro builds one program.
void expectEveryVariantBuilds(Shader& s) {
    // Goes through 3 x 4 x 2 = 24 combinations.
    for (int shadows = 0; shadows <= 2; ++shadows)
        for (int textures : {1, 2, 4, 8})
            for (bool fragDepth : {false, true}) {
                const ShaderVariant v{shadows, textures, fragDepth};
                GlProgram* p = s.program(v);
                EXPECT_NE(p, nullptr) << s.name() << " shadows " << shadows << " textures " << textures << " depth " << fragDepth;
                // Equal pointers mean a shared program. A variant must share the default program
                // exactly when its effective form is the default's, so macros a shader does not
                // test cost no extra build.
                EXPECT_EQ(p == s.program(), s.effective(v) == s.effective({})) << s.name();
            }
}

TEST_F(RendererTest, EveryShaderBuildsOnGl33Core) {
    EXPECT_FALSE(GlContext::gles());
    for (const auto& name : Shader::availableNames()) {
        auto s = Shader::find(name);
        ASSERT_TRUE(s) << name;
        EXPECT_NE(s->program(), nullptr) << name;
        expectEveryVariantBuilds(*s);
    }
    auto lit = Shader::find("lit"), shadow = Shader::find("shadow"), ui = Shader::find("ui");
    EXPECT_NE(lit->program({1, 1, false}), lit->program({0, 1, false})) << "shadow taps are compiled in";
    EXPECT_EQ(lit->program({0, 8, false}), lit->program({0, 1, false})) << "lit reads no interface slots";
    // This shader tests none of the three settings, so even the largest request returns the
    // default program.
    EXPECT_EQ(shadow->program({2, 8, true}), shadow->program());
    // A request for 3 slots is served by the program built for 4.
    EXPECT_EQ(ui->program({0, 3, false}), ui->program({0, 4, false})) << "slots round up to a built count";
}

// The same pipeline on an OpenGL ES 3.0 context: every shader in its ES form.
class GlesRendererTest : public GlFixture {
protected:
    // The fixture asks this to choose the context type, so the override is all that separates
    // these tests from the desktop ones.
    bool gles() const override { return true; }
};

TEST_F(GlesRendererTest, EveryShaderBuildsAndAMeshDraws) {
    ASSERT_TRUE(GlContext::gles());
    for (const auto& name : Shader::availableNames()) {
        Shader::resetStatics(); // programs made for another context type must not be reused
        auto s = Shader::find(name);
        ASSERT_TRUE(s) << name;
        EXPECT_NE(s->program(), nullptr) << name;
        expectEveryVariantBuilds(*s);
    }
    Shader::resetStatics();
    Camera* cam = addCamera({0, 0, -10}, {0, 0, 0});
    // Brings the sky shader into the drawn frame as well as the box's.
    cam->clearFlags = CameraClear::Skybox;
    addSun({0, 0, 1});
    addSolid(MeshBuilder::box({2, 2, 2}), unlitLike(Rgba::red()), {0, 0, 0});
    Image img = renderToImage(*cam);
    EXPECT_TRUE(reddish(img.pixel(kWidth / 2, kHeight / 2)));
    // The picture above went to a target; this frame goes to the window, so both paths have run
    // when the errors are checked.
    renderer->render(*scene);
    EXPECT_EQ(renderer->stats().glErrors, 0);
}

} // namespace
