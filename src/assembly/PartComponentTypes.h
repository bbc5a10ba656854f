#pragma once
#include "engine/core/SceneObject.h"
#include "engine/platform/JsonRecord.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar {
class Component;
class Material;
class Mesh;
} // namespace zelvar

namespace ZelvarG {

/// The part behaviours the catalogue can put on a template, by type name: how to add one to an
/// object, which template values it reads (its ZELVAR_FIELDS) and which of its fields refer to
/// nodes, meshes or materials of the part ("@field" members of a catalogue component).
///
/// registerBuiltTypes() lists every type the game has; nothing registers itself, so the list
/// survives static linking. A type the catalogue names but nobody registered stays on the
/// template as data (PendingComponents).
class PartComponentTypes {
public:
    using Json = zelvar::JsonRecord::Json;

    /// What an "@field" member resolved to: a node of the part, a mesh or a material.
    struct Reference {
        zelvar::SceneObject* node = nullptr;
        std::shared_ptr<zelvar::Mesh> mesh;
        std::shared_ptr<zelvar::Material> material;
    };
    enum class ReferenceKind { Node, Mesh, Material };
    struct ReferenceField {
        ReferenceKind kind = ReferenceKind::Node;
        /// Stores the reference; false with a message when the node lacks what the field needs.
        std::function<bool(zelvar::Component&, const Reference&, std::string&)> set;
    };

    struct Type {
        std::string name;
        std::function<zelvar::Component*(zelvar::SceneObject&)> add;
        /// Keys of the template values (everything else in the entry but "type" and "@..." is a fault).
        std::vector<std::string> fields;
        /// Reads the template values onto a new component; false with a message naming the member.
        std::function<bool(const Json&, zelvar::Component&, std::string&)> read;
        std::map<std::string, ReferenceField, std::less<>> references;
    };

    /// Adds or replaces a type.
    static void add(Type type);
    static const Type* find(std::string_view name);
    static std::vector<std::string> names();

    /// Registers every part behaviour the game has (idempotent).
    static void registerBuiltTypes();

    /// A type for component T whose template values are its ZELVAR_FIELDS list (none if it has
    /// no list).
    template <class T> static Type fieldsType(std::string name);

    /// A reference field that stores the node itself, or a component found on it.
    template <class T, class F> static ReferenceField nodeField(F T::*member);
    template <class T, class C> static ReferenceField componentField(zelvar::Ref<C> T::*member);
    template <class T> static ReferenceField materialField(std::shared_ptr<zelvar::Material> T::*member);
    template <class T> static ReferenceField meshField(std::shared_ptr<zelvar::Mesh> T::*member);

    static void resetStatics();

private:
    static std::map<std::string, Type, std::less<>>& registry();
    static inline bool builtRegistered_ = false;
};

template <class T> PartComponentTypes::Type PartComponentTypes::fieldsType(std::string name) {
    Type t;
    t.name = std::move(name);
    t.add = [](zelvar::SceneObject& o) -> zelvar::Component* { return o.addComponent<T>(); };
    if constexpr (zelvar::Record<T>) {
        // The keys come from the field list itself, so the catalogue and the class cannot drift.
        T probe;
        zelvar::json_detail::visitFields(probe, [&](const char* key, auto&) { t.fields.emplace_back(key); });
        t.read = [](const Json& values, zelvar::Component& c, std::string& error) {
            return zelvar::JsonRecord::readInto(values, static_cast<T&>(c), error);
        };
    } else {
        t.read = [](const Json&, zelvar::Component&, std::string&) { return true; };
    }
    return t;
}

template <class T, class F>
PartComponentTypes::ReferenceField PartComponentTypes::nodeField(F T::*member) {
    return {ReferenceKind::Node, [member](zelvar::Component& c, const Reference& r, std::string&) {
                static_cast<T&>(c).*member = r.node;
                return true;
            }};
}

template <class T, class C>
PartComponentTypes::ReferenceField PartComponentTypes::componentField(zelvar::Ref<C> T::*member) {
    return {ReferenceKind::Node, [member](zelvar::Component& c, const Reference& r, std::string& error) {
                C* found = r.node ? r.node->getComponent<C>() : nullptr;
                if (!found) {
                    error = "the node \"" + (r.node ? r.node->name : std::string()) + "\" lacks the component this field needs";
                    return false;
                }
                static_cast<T&>(c).*member = found;
                return true;
            }};
}

template <class T>
PartComponentTypes::ReferenceField PartComponentTypes::materialField(std::shared_ptr<zelvar::Material> T::*member) {
    return {ReferenceKind::Material, [member](zelvar::Component& c, const Reference& r, std::string&) {
                static_cast<T&>(c).*member = r.material;
                return true;
            }};
}

template <class T>
PartComponentTypes::ReferenceField PartComponentTypes::meshField(std::shared_ptr<zelvar::Mesh> T::*member) {
    return {ReferenceKind::Mesh, [member](zelvar::Component& c, const Reference& r, std::string&) {
                static_cast<T&>(c).*member = r.mesh;
                return true;
            }};
}

} // namespace ZelvarG
