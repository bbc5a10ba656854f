#pragma once
// Plain records to and from JSON text.
//
// A record lists its fields once, in declaration order, inside the struct:
//
//     struct Parts {
//         std::string name;
//         int id = 0;
//         std::vector<int> id_connected;
//         Vec3 pos;
//         ZELVAR_FIELDS(name, id, id_connected, pos)
//     };
//
// or, for a type that cannot be edited, at namespace scope in the type's own namespace:
// ZELVAR_FIELDS_EXTERNAL(Type, a, b, c). The key of each member is the field's name as written.
//
// Field types: bool, integers (range-checked on read), float, double, std::string, Vec2, Vec3,
// Quat, Rgba, nested records, std::vector<T>, std::map<std::string, T>, and a raw
// JsonRecord::Json for data whose shape the record does not fix.
//
// Writing emits every field in declaration order, pretty-printed with two spaces per level,
// floats as the shortest number that reads back to the same 32-bit value, UTF-8 with a final
// newline. Reading matches members by key in any order; missing members, null members and
// unknown members leave the field at its default. Damaged input gives false and a message that
// names the place, e.g. "Parts[3].pos.x: expected a number, found a string". No exception
// leaves this API.
//
// The API is the class JsonRecord (static templates), so call sites read JsonRecord::write(r).

#include "engine/core/Counted.h"
#include "engine/math/Quat.h"
#include "engine/math/Rgba.h"
#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

#include <nlohmann/json.hpp>

#include <concepts>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// --- field lists ------------------------------------------------------------------------------

// Applies m to each argument; rescans allow up to 256 fields.
#define ZELVAR_PP_PARENS ()
#define ZELVAR_PP_EXPAND(...) ZELVAR_PP_EXPAND4(ZELVAR_PP_EXPAND4(ZELVAR_PP_EXPAND4(ZELVAR_PP_EXPAND4(__VA_ARGS__))))
#define ZELVAR_PP_EXPAND4(...) ZELVAR_PP_EXPAND3(ZELVAR_PP_EXPAND3(ZELVAR_PP_EXPAND3(ZELVAR_PP_EXPAND3(__VA_ARGS__))))
#define ZELVAR_PP_EXPAND3(...) ZELVAR_PP_EXPAND2(ZELVAR_PP_EXPAND2(ZELVAR_PP_EXPAND2(ZELVAR_PP_EXPAND2(__VA_ARGS__))))
#define ZELVAR_PP_EXPAND2(...) ZELVAR_PP_EXPAND1(ZELVAR_PP_EXPAND1(ZELVAR_PP_EXPAND1(ZELVAR_PP_EXPAND1(__VA_ARGS__))))
#define ZELVAR_PP_EXPAND1(...) __VA_ARGS__
#define ZELVAR_PP_FOR_EACH(m, ...) __VA_OPT__(ZELVAR_PP_EXPAND(ZELVAR_PP_FOR_EACH_STEP(m, __VA_ARGS__)))
#define ZELVAR_PP_FOR_EACH_STEP(m, first, ...) m(first) __VA_OPT__(ZELVAR_PP_FOR_EACH_AGAIN ZELVAR_PP_PARENS(m, __VA_ARGS__))
#define ZELVAR_PP_FOR_EACH_AGAIN() ZELVAR_PP_FOR_EACH_STEP

#define ZELVAR_FIELD_VISIT_(field) zelvarVisitor(#field, field);
#define ZELVAR_FIELD_VISIT_EXTERNAL_(field) zelvarVisitor(#field, zelvarRecord.field);

/// Declares the record's fields, in declaration order, inside the struct.
#define ZELVAR_FIELDS(...)                                                                     \
    template <class ZelvarVisitor> void zelvarVisitFields(ZelvarVisitor&& zelvarVisitor) {     \
        ZELVAR_PP_FOR_EACH(ZELVAR_FIELD_VISIT_, __VA_ARGS__)                                   \
    }                                                                                          \
    template <class ZelvarVisitor> void zelvarVisitFields(ZelvarVisitor&& zelvarVisitor) const { \
        ZELVAR_PP_FOR_EACH(ZELVAR_FIELD_VISIT_, __VA_ARGS__)                                   \
    }

/// Declares the fields of a type that cannot be edited; use in the type's namespace.
#define ZELVAR_FIELDS_EXTERNAL(Type, ...)                                                      \
    template <class ZelvarVisitor>                                                             \
    inline void zelvarVisitFields(Type& zelvarRecord, ZelvarVisitor&& zelvarVisitor) {         \
        ZELVAR_PP_FOR_EACH(ZELVAR_FIELD_VISIT_EXTERNAL_, __VA_ARGS__)                          \
    }                                                                                          \
    template <class ZelvarVisitor>                                                             \
    inline void zelvarVisitFields(const Type& zelvarRecord, ZelvarVisitor&& zelvarVisitor) {   \
        ZELVAR_PP_FOR_EACH(ZELVAR_FIELD_VISIT_EXTERNAL_, __VA_ARGS__)                          \
    }

namespace zelvar {

ZELVAR_FIELDS_EXTERNAL(Vec2, x, y)
ZELVAR_FIELDS_EXTERNAL(Vec3, x, y, z)
ZELVAR_FIELDS_EXTERNAL(Quat, x, y, z, w)
ZELVAR_FIELDS_EXTERNAL(Rgba, r, g, b, a)

namespace json_detail {

using Json = nlohmann::ordered_json;

struct FieldProbe {
    template <class F> void operator()(const char*, F&) const {}
};

template <class T>
concept HasMemberFields = requires(T& record) { record.zelvarVisitFields(FieldProbe{}); };
template <class T>
concept HasExternalFields = requires(T& record) { zelvarVisitFields(record, FieldProbe{}); };

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsStringMap : std::false_type {};
template <class T, class C, class A> struct IsStringMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T, class Visitor> void visitFields(T& record, Visitor&& visitor) {
    if constexpr (HasMemberFields<std::remove_const_t<T>>)
        record.zelvarVisitFields(visitor);
    else
        zelvarVisitFields(record, visitor);
}

/// Where a read failed, collected innermost first as the failure unwinds.
class ReadError {
public:
    bool fail(std::string message) {
        message_ = std::move(message);
        return false;
    }
    bool atKey(std::string_view key) {
        trail_.push_back("." + std::string(key));
        return false;
    }
    bool atIndex(std::size_t index) {
        trail_.push_back("[" + std::to_string(index) + "]");
        return false;
    }
    std::string text() const;

private:
    std::string message_;
    std::vector<std::string> trail_;
};

/// "expected <what>, found a string" and the like.
std::string expected(std::string_view what, const Json& found);

Json floatToJson(double value, bool single);
bool readFloat(const Json& in, float& out, ReadError& error);
bool readDouble(const Json& in, double& out, ReadError& error);
bool readSigned(const Json& in, std::int64_t min, std::int64_t max, std::int64_t& out, ReadError& error);
bool readUnsigned(const Json& in, std::uint64_t max, std::uint64_t& out, ReadError& error);

template <class T> void writeValue(const T& value, Json& out);
template <class T> bool readValue(const Json& in, T& value, ReadError& error);

template <class T> void writeValue(const T& value, Json& out) {
    if constexpr (std::is_same_v<T, bool>) {
        out = value;
    } else if constexpr (std::is_same_v<T, float>) {
        out = floatToJson(value, true);
    } else if constexpr (std::is_same_v<T, double>) {
        out = floatToJson(value, false);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        out = static_cast<std::int64_t>(value);
    } else if constexpr (std::is_integral_v<T>) {
        out = static_cast<std::uint64_t>(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
        out = value;
    } else if constexpr (std::is_same_v<T, Json>) {
        out = value;
    } else if constexpr (IsCounted<T>::value) {
        writeValue<typename T::value_type>(value.get(), out);
    } else if constexpr (IsVector<T>::value) {
        out = Json::array();
        auto& array = out.template get_ref<Json::array_t&>();
        array.reserve(value.size());
        for (const auto& element : value) {
            array.emplace_back();
            writeValue<typename T::value_type>(element, array.back());
        }
    } else if constexpr (IsStringMap<T>::value) {
        out = Json::object();
        for (const auto& [key, element] : value) writeValue(element, out[key]);
    } else if constexpr (HasMemberFields<T> || HasExternalFields<T>) {
        out = Json::object();
        auto& members = out.template get_ref<Json::object_t&>();
        std::size_t count = 0;
        visitFields(value, [&](const char*, const auto&) { ++count; });
        members.reserve(count);
        visitFields(value, [&](const char* key, const auto& field) { writeValue(field, out[key]); });
    } else {
        static_assert(sizeof(T) == 0, "JsonRecord: unsupported field type");
    }
}

template <class T> bool readValue(const Json& in, T& value, ReadError& error) {
    if constexpr (std::is_same_v<T, bool>) {
        if (!in.is_boolean()) return error.fail(expected("true or false", in));
        value = in.template get<bool>();
        return true;
    } else if constexpr (IsCounted<T>::value) {
        typename T::value_type plain = value.get();
        if (!readValue(in, plain, error)) return false;
        value = plain;
        return true;
    } else if constexpr (std::is_same_v<T, float>) {
        return readFloat(in, value, error);
    } else if constexpr (std::is_same_v<T, double>) {
        return readDouble(in, value, error);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t number = 0;
        if (!readSigned(in, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), number, error))
            return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t number = 0;
        if (!readUnsigned(in, std::numeric_limits<T>::max(), number, error)) return false;
        value = static_cast<T>(number);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!in.is_string()) return error.fail(expected("a string", in));
        value = in.template get_ref<const std::string&>();
        return true;
    } else if constexpr (std::is_same_v<T, Json>) {
        value = in;
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!in.is_array()) return error.fail(expected("an array", in));
        T result;
        result.reserve(in.size());
        std::size_t index = 0;
        for (const auto& item : in) {
            typename T::value_type element{};
            if (!readValue(item, element, error)) return error.atIndex(index);
            result.push_back(std::move(element));
            ++index;
        }
        value = std::move(result);
        return true;
    } else if constexpr (IsStringMap<T>::value) {
        if (!in.is_object()) return error.fail(expected("an object", in));
        T result;
        for (const auto& [key, item] : in.items()) {
            typename T::mapped_type element{};
            if (!readValue(item, element, error)) return error.atKey(key);
            result.insert_or_assign(key, std::move(element));
        }
        value = std::move(result);
        return true;
    } else if constexpr (HasMemberFields<T> || HasExternalFields<T>) {
        if (!in.is_object()) return error.fail(expected("an object", in));
        bool ok = true;
        visitFields(value, [&](const char* key, auto& field) {
            if (!ok) return;
            const auto found = in.find(key);
            if (found == in.end() || found->is_null()) return;
            if (!readValue(*found, field, error)) ok = error.atKey(key);
        });
        return ok;
    } else {
        static_assert(sizeof(T) == 0, "JsonRecord: unsupported field type");
    }
}

} // namespace json_detail

/// True for a type that declares its fields with ZELVAR_FIELDS or ZELVAR_FIELDS_EXTERNAL.
template <class T>
concept Record = json_detail::HasMemberFields<T> || json_detail::HasExternalFields<T>;

class JsonRecord {
public:
    using Json = nlohmann::ordered_json;

    /// Deeper nesting than this is refused when parsing, before any stack is at risk.
    static constexpr int kMaxDepth = 512;

    template <class T> static Json toJson(const T& record) {
        Json out;
        try {
            json_detail::writeValue(record, out);
        } catch (const std::exception& e) {
            reportWriteFailure(e.what());
            out = Json();
        }
        return out;
    }

    /// On success `out` becomes a default record plus what `json` holds; on failure it is
    /// left alone and `error` says what and where.
    template <class T> static bool fromJson(const Json& json, T& out, std::string& error) {
        try {
            T result{};
            json_detail::ReadError trail;
            if (!json_detail::readValue(json, result, trail)) {
                error = trail.text();
                return false;
            }
            out = std::move(result);
            return true;
        } catch (const std::exception& e) {
            error = std::string("could not read: ") + e.what();
            return false;
        }
    }

    /// Reads the members `json` holds onto an existing object (a component being set up from
    /// template values): fields not named keep their values. On failure the fields read before
    /// the damaged member have changed; `error` says what and where.
    template <class T> static bool readInto(const Json& json, T& target, std::string& error) {
        try {
            json_detail::ReadError trail;
            if (!json_detail::readValue(json, target, trail)) {
                error = trail.text();
                return false;
            }
            return true;
        } catch (const std::exception& e) {
            error = std::string("could not read: ") + e.what();
            return false;
        }
    }

    /// Pretty-printed UTF-8 text with a final newline; empty only if memory ran out.
    template <class T> static std::string write(const T& record) {
        try {
            Json out;
            json_detail::writeValue(record, out);
            return dump(out);
        } catch (const std::exception& e) {
            reportWriteFailure(e.what());
            return {};
        }
    }

    template <class T> static bool read(std::string_view text, T& out, std::string& error) {
        Json json;
        return parse(text, json, error) && fromJson(json, out, error);
    }

    /// Writes atomically: the old file stays whole if anything fails.
    template <class T>
    static bool saveFile(const std::filesystem::path& path, const T& record, std::string& error) {
        return saveText(path, write(record), error);
    }

    template <class T> static bool loadFile(const std::filesystem::path& path, T& out, std::string& error) {
        std::string text;
        if (!loadText(path, text, error)) return false;
        if (read(text, out, error)) return true;
        error = "\"" + path.string() + "\": " + error;
        return false;
    }

    /// Parses with the checks of `read` (nesting depth, UTF-8, clear positions in messages).
    static bool parse(std::string_view text, Json& out, std::string& error);
    /// Pretty-prints as `write` does; invalid UTF-8 in strings becomes U+FFFD.
    static std::string dump(const Json& json);

private:
    static void reportWriteFailure(const char* what);
    static bool saveText(const std::filesystem::path& path, const std::string& text, std::string& error);
    static bool loadText(const std::filesystem::path& path, std::string& text, std::string& error);
};

} // namespace zelvar
