#pragma once
#include "engine/core/Scene.h"

#include <vector>

namespace zelvar {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class ParticleEmitter;

/// A registration index that is never copied along with its component.
struct RenderSlot {
    int index = -1;
    RenderSlot() = default;
    RenderSlot(const RenderSlot&) {}
    RenderSlot& operator=(const RenderSlot&) { return *this; }
};

/// What the scene has to draw: every enabled, active render component registers here in
/// onEnable and leaves in onDisable, so the renderer never walks the whole scene.
class RenderWorld : public SceneExtension {
public:
    explicit RenderWorld(Scene&) {}

    const std::vector<MeshRenderer*>& meshRenderers() const { return meshRenderers_; }
    const std::vector<LineRenderer*>& lineRenderers() const { return lines_; }
    const std::vector<ParticleEmitter*>& particleEmitters() const { return emitters_; }
    /// In the order they were enabled.
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }

    void add(MeshRenderer* r);
    void remove(MeshRenderer* r);
    void add(LineRenderer* r);
    void remove(LineRenderer* r);
    void add(ParticleEmitter* r);
    void remove(ParticleEmitter* r);
    void add(Camera* c);
    void remove(Camera* c);
    void add(Light* l);
    void remove(Light* l);

    /// The scene of a component's registration (nullptr when it has none).
    static RenderWorld* of(Scene* scene) { return scene ? &scene->extension<RenderWorld>() : nullptr; }

private:
    template <class T> static void addTo(std::vector<T*>& v, T* c);
    template <class T> static void removeFrom(std::vector<T*>& v, T* c);
    template <class T> static void addOrdered(std::vector<T*>& v, T* c);
    template <class T> static void removeOrdered(std::vector<T*>& v, T* c);

    std::vector<MeshRenderer*> meshRenderers_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
};

} // namespace zelvar
