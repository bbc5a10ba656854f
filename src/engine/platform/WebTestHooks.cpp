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

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {
std::string& answer() {
    static std::string text;
    return text;
}
} // namespace

/// "scene", "element:PATH" or "element:NAME>>CHILD PATH" (screen rectangle in pixels, y up),
/// or "count:TAG".
extern "C" EMSCRIPTEN_KEEPALIVE const char* zelvar_web_query(const char* question) {
    using namespace zelvar;
    nlohmann::json out;
    const std::string_view q = question ? question : "";
    Scene* scene = SceneManager::activeScene();
    out["scene"] = scene ? scene->name() : "";
    out["screen"] = {Screen::width, Screen::height};
    if (scene && q.rfind("element:", 0) == 0) {
        // "A>>B": the object B below the first active A; "A>>#i/#j" walks children by index
        // (-1: the last child).
        const std::string_view path = q.substr(8);
        const auto split = path.find(">>");
        SceneObject* o = scene->find(path.substr(0, split));
        if (o && split != std::string_view::npos) {
            const std::string_view rest = path.substr(split + 2);
            if (!rest.empty() && rest.front() == '#') {
                std::size_t at = 0;
                while (o && at < rest.size() && rest[at] == '#') {
                    const std::size_t end = std::min(rest.find('/', at), rest.size());
                    const int i = std::atoi(std::string(rest.substr(at + 1, end - at - 1)).c_str());
                    o = i < 0 ? (o->childCount() >= std::size_t(-i) ? o->child(o->childCount() - std::size_t(-i)) : nullptr)
                              : o->child(std::size_t(i));
                    at = end + 1;
                }
            } else {
                o = o->find(rest);
            }
        }
        if (o && !o->activeInHierarchy()) o = nullptr;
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
