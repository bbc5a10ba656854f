/*
 * Interns tag texts so that equal texts share one number. Ids are positions in the table:
 * "Untagged" is 0, the next new text 1, and entries are never removed, so an id stays valid for
 * the life of the process. An id outside the table reads as "Untagged".
 */
#include "engine/core/TagField.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"

#include <deque>
#include <unordered_map>

namespace zelvar {

namespace {
// Texts live in a deque so the views the map is keyed by stay valid as it grows.
struct TagTable {
    std::deque<std::string> texts{"Untagged"};
    std::unordered_map<std::string_view, TagField::Id> ids{{texts.front(), TagField::kUntagged}};
};
TagTable& table() {
    static TagTable t;
    return t;
}
} // namespace

TagField::Id TagField::intern(std::string_view text) {
    TagTable& t = table();
    if (auto it = t.ids.find(text); it != t.ids.end()) return it->second;
    const Id id = Id(t.texts.size());
    t.texts.emplace_back(text);
    t.ids.emplace(t.texts.back(), id);
    return id;
}

TagField::Id TagField::lookup(std::string_view text) {
    const TagTable& t = table();
    auto it = t.ids.find(text);
    return it == t.ids.end() ? kUnknown : it->second;
}

const std::string& TagField::text(Id id) {
    const TagTable& t = table();
    return id < t.texts.size() ? t.texts[id] : t.texts.front();
}

TagField& TagField::assign(Id id) {
    if (id == id_) return *this;
    const Id old = id_;
    id_ = id;
    // The new id is already stored here, so the scene gets the old one separately to find the
    // previous index entry.
    if (owner_ && owner_->scene()) owner_->scene()->retagged(*owner_, old);
    return *this;
}

} // namespace zelvar
