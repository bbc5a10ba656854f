#pragma once
// What every interface builder of the scenes uses: anchor points, the element's rectangle and the
// translation tag.
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vec2.h"
#include "engine/ui/RectTransform.h"
#include "shell/TranslationManager.h"

namespace ZelvarG {

inline constexpr zelvar::Vec2 kTopLeft{0, 1}, kTop{0.5f, 1}, kTopRight{1, 1};
inline constexpr zelvar::Vec2 kCentre{0.5f, 0.5f};
inline constexpr zelvar::Vec2 kBottomLeft{0, 0}, kBottom{0.5f, 0}, kBottomRight{1, 0};
inline constexpr const char* kTranslatable = TranslationManager::kTranslatableTag;

inline zelvar::ui::RectTransform* rt(const zelvar::Component* c) { return c->getComponent<zelvar::ui::RectTransform>(); }
inline zelvar::ui::RectTransform* rt(const zelvar::SceneObject* o) { return o->getComponent<zelvar::ui::RectTransform>(); }

} // namespace ZelvarG
