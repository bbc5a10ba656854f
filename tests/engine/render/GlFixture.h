#pragma once
// A scene, an offscreen GL window and a renderer for tests that draw. Tests skip only when no
// GL context can be made at all.
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Image.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshBuilder.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/GlContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace zelvar::test {

class GlFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        QualitySettings::setLevel(0); // no MSAA, no shadows unless a test asks
        WindowOptions o;
        o.headless = true;
        o.width = kWidth;
        o.height = kHeight;
        o.gles = gles();
        std::string error;
        window = Window::create(o, &error);
        if (!window) GTEST_SKIP() << "no GL context on this machine: " << error;
        renderer = std::make_unique<Renderer>(true);
        scene = std::make_unique<Scene>("render test");
        Screen::width = kWidth;
        Screen::height = kHeight;
    }

    void TearDown() override {
        scene.reset();
        renderer.reset();
        window.reset();
        RenderSettings::resetStatics();
        QualitySettings::resetStatics();
        Screen::resetStatics();
        Texture::resetStatics();
        Font::resetStatics();
        Time::resetStatics();
        GlContext::allowClipControl(true);
    }

    virtual bool gles() const { return false; }

    /// A camera at `pos` looking at `target`, clearing to a solid colour.
    Camera* addCamera(Vec3 pos, Vec3 target, Rgba clear = {0, 0, 0.25f, 1}) {
        SceneObject* o = scene->createObject("camera");
        o->setPosition(pos);
        o->lookAt(target);
        Camera* c = o->addComponent<Camera>();
        c->clearFlags = CameraClear::SolidColor;
        c->backgroundColor = clear;
        c->nearClipPlane = 0.1f;
        c->farClipPlane = 1e7f;
        return c;
    }

    /// A directional light travelling along `dir`.
    Light* addSun(Vec3 dir, float intensity = 1.0f) {
        SceneObject* o = scene->createObject("sun");
        o->setRotation(Quat::lookRotation(dir));
        Light* l = o->addComponent<Light>();
        l->intensity = intensity;
        return l;
    }

    MeshRenderer* addSolid(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> mat, Vec3 pos) {
        SceneObject* o = scene->createObject("solid");
        o->setPosition(pos);
        o->addComponent<MeshFilter>()->mesh = std::move(mesh);
        auto* r = o->addComponent<MeshRenderer>();
        r->setMaterial(std::move(mat));
        return r;
    }

    static std::shared_ptr<Material> unlitLike(Rgba c) {
        // Lit, with no sun and full ambient, a surface shows exactly its colour.
        auto m = std::make_shared<Material>("lit");
        m->setColor(c);
        m->setFloat("_Glossiness", 0.0f);
        return m;
    }

    /// Draws the camera into a new target of the given size and reads it back.
    Image renderToImage(Camera& cam, int w = kWidth, int h = kHeight, ColorFormat f = ColorFormat::RGBA8, int samples = 0,
                        DepthFormat depth = DepthFormat::Depth24) {
        RenderTarget target(w, h, f, depth, samples);
        EXPECT_TRUE(renderer->renderCamera(cam, target));
        Image img;
        EXPECT_TRUE(target.readPixels(img));
        return img;
    }

    static bool near(const uint8_t* p, Rgba c, int tolerance = 3) {
        return std::abs(p[0] - Image::toByte(c.r)) <= tolerance && std::abs(p[1] - Image::toByte(c.g)) <= tolerance &&
               std::abs(p[2] - Image::toByte(c.b)) <= tolerance;
    }

    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<Scene> scene;
};

} // namespace zelvar::test
