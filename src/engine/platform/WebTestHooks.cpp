// What the browser test asks the running game (Emscripten builds only): where an interface
// element is, how many objects carry a tag, which scene is open. Answers are JSON text.
#ifdef __EMSCRIPTEN__
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"

#include <emscripten.h>
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace {
std::string& answer() {
    static std::string text;
    return text;
}
} // namespace

/// "scene", "element:PATH" (screen rectangle in pixels, y up) or "count:TAG".
extern "C" EMSCRIPTEN_KEEPALIVE const char* zelvar_web_query(const char* question) {
    using namespace zelvar;
    nlohmann::json out;
    const std::string_view q = question ? question : "";
    Scene* scene = SceneManager::activeScene();
    out["scene"] = scene ? scene->name() : "";
    out["screen"] = {Screen::width, Screen::height};
    if (scene && q.rfind("element:", 0) == 0) {
        SceneObject* o = scene->find(q.substr(8));
        auto* rt = o ? o->getComponent<ui::RectTransform>() : nullptr;
        out["found"] = rt != nullptr;
        if (rt) {
            const Rect r = rt->screenRect();
            out["rect"] = {r.x, r.y, r.width, r.height};
        }
    } else if (scene && q.rfind("count:", 0) == 0) {
        out["count"] = scene->findAllWithTag(q.substr(6)).size();
    }
    answer() = out.dump();
    return answer().c_str();
}
#endif
