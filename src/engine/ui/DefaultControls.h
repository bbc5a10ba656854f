#pragma once
#include "engine/math/Rgba.h"
#include "engine/render/Font.h"

#include <memory>
#include <string>

namespace zelvar {
class Scene;
class SceneObject;
class Texture;
} // namespace zelvar

namespace zelvar::ui {

class Button;
class Image;
class InputField;
class Joystick;
class RectTransform;
class Slider;
class Text;
class Toggle;

/// Builds the standard object trees of the controls, as scenes made in code need them. Every
/// element gets a RectTransform (100 x 100 at its parent's centre unless said otherwise);
/// callers place it afterwards.
class DefaultControls {
public:
    /// Corner size of roundedTexture [texture pixels], the border of a sliced image.
    static constexpr float kRoundedBorder = 12.0f;
    static constexpr Rgba kAccent{0.0f, 0.47f, 0.82f, 1.0f};
    static constexpr Rgba kPanel{0.07f, 0.09f, 0.14f, 0.88f};
    static constexpr Rgba kLight{0.93f, 0.94f, 0.97f, 1.0f};
    static constexpr Rgba kInk{0.08f, 0.09f, 0.12f, 1.0f};

    /// White, with round corners and soft edges, for sliced panels and buttons.
    static const std::shared_ptr<Texture>& roundedTexture();
    /// A white disc with a soft edge.
    static const std::shared_ptr<Texture>& discTexture();

    /// A root object with a Canvas that covers the safe area.
    static SceneObject* canvas(Scene& scene, const std::string& name = "Canvas");
    static SceneObject* eventSystem(Scene& scene, const std::string& name = "EventSystem");

    static RectTransform* element(SceneObject* parent, const std::string& name);
    /// A plain coloured rectangle.
    static Image* image(SceneObject* parent, const std::string& name, Rgba color);
    /// A rounded rectangle.
    static Image* panel(SceneObject* parent, const std::string& name, Rgba color);
    static Image* disc(SceneObject* parent, const std::string& name, Rgba color);
    static Text* text(SceneObject* parent, const std::string& name, const std::string& s, float size = 24.0f,
                      Rgba color = kLight, TextAnchor alignment = TextAnchor::MiddleLeft);
    /// A rounded button with a centred one-line label (child "Text") that shrinks to fit.
    static Button* button(SceneObject* parent, const std::string& name, const std::string& label);
    /// Children "Background", "Fill Area"/"Fill", "Handle Slide Area"/"Handle"; 300 x 30.
    static Slider* slider(SceneObject* parent, const std::string& name);
    /// A check box ("Background"/"Checkmark") with a label ("Label"); 240 x 40.
    static Toggle* toggle(SceneObject* parent, const std::string& name, const std::string& label);
    /// A rounded field with "Placeholder" and "Text"; 300 x 44.
    static InputField* inputField(SceneObject* parent, const std::string& name, const std::string& placeholder);
    /// A round pad with a "Knob"; 160 x 160.
    static Joystick* joystick(SceneObject* parent, const std::string& name);
};

} // namespace zelvar::ui
