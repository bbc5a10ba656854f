#pragma once
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace zelvar {

class SceneObject;

/// The tag of a scene object. It reads and compares as text, but is held as a number from a
/// process-wide table of tag texts, and a new tag tells the object's scene, which keeps an
/// index of its objects by tag: tag queries then neither compare text nor walk every object.
class TagField {
public:
    using Id = uint32_t;
    static constexpr Id kUntagged = 0;
    static constexpr Id kUnknown = UINT32_MAX;

    explicit TagField(SceneObject* owner) : owner_(owner) {}
    TagField(const TagField&) = delete;
    TagField& operator=(const TagField& other) { return assign(other.id_); }
    TagField& operator=(std::string_view text) { return assign(intern(text)); }
    TagField& operator=(const char* text) { return assign(intern(text)); }
    TagField& operator=(const std::string& text) { return assign(intern(text)); }

    const std::string& str() const { return text(id_); }
    operator const std::string&() const { return text(id_); }
    Id id() const { return id_; }

    friend bool operator==(const TagField& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const TagField& a, const TagField& b) { return a.id_ == b.id_; }
    friend std::ostream& operator<<(std::ostream& out, const TagField& t) { return out << t.str(); }

    /// The number of a tag text, entered in the table if new.
    static Id intern(std::string_view text);
    /// The number of a tag text, or kUnknown when no object ever had it.
    static Id lookup(std::string_view text);
    static const std::string& text(Id id);

private:
    TagField& assign(Id id);

    SceneObject* owner_;
    Id id_ = kUntagged;
};

} // namespace zelvar
