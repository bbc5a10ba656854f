/*
 * Reads build file text straight into a SavedRocket without building a document tree. read()
 * starts a Reader, whose record(), vector() and value() call each other along the C++ types of the
 * fields, while skip() checks the syntax of what has no field to go to. A result of false does not
 * mean the text is bad: escapes, repeated members and deep nesting are also left to the general
 * reader. The methods share one cursor that never moves back, so a failure anywhere ends the whole
 * read.
 */
#include "craft/BuildFileReader.h"

#include "craft/CraftFiles.h"
#include "engine/platform/JsonRecord.h"
#include "engine/platform/Utf8.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace ZelvarG {

namespace {

namespace jd = zelvar::json_detail;
using Json = jd::Json;

// Far below the general parser's limit; deeper text is left to it.
constexpr int kMaxDepth = 64;

// Normal reads the whole value, FirstOnly keeps a list's first entry and merely checks the others,
// and Skip checks the value but leaves the field at its default.
enum class Treatment { Normal, FirstOnly, Skip };

// What the general reader does to these members before reading: keeps the first entry of the
// per-part lists and drops the reserved pipe members.
template <class Owner> Treatment treatment(std::string_view key) {
    // The owner type is part of the test, so a member of the same name in another record is read
    // normally.
    if constexpr (std::is_same_v<Owner, Parts>) {
        if (key == "pctm" || key == "piping" || key == "fluid") return Treatment::FirstOnly;
    } else if constexpr (std::is_same_v<Owner, Piping>) {
        if (key == "pipe_type" || key == "pipe_width") return Treatment::Skip;
    }
    return Treatment::Normal;
}

// Holds a view, not a copy: the text must outlive the Reader and the string views it hands out.
class Reader {
public:
    explicit Reader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    template <class T> bool root(T& out) {
        if (!record(out, 0)) return false;
        // Only whitespace may follow the outermost object.
        ws();
        return p_ == end_;
    }

private:
    const char* p_;
    const char* const end_;

    void ws() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }
    // Moves past `c` only on a match, so a failed eat(',') leaves the cursor on the closing
    // bracket for the next call.
    bool eat(char c) {
        ws();
        if (p_ == end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    bool at(char c) {
        ws();
        return p_ < end_ && *p_ == c;
    }
    // Skips no whitespace, so callers do that first. The length test keeps memcmp inside the text.
    // What follows the word is not looked at: `truex` fails at the caller's next eat().
    bool literal(std::string_view word) {
        if (std::size_t(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
        p_ += word.size();
        return true;
    }
    bool digits() {
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ > start;
    }

    // A string without escapes or control characters, in valid UTF-8; `out` is its text.
    bool string(std::string_view& out) {
        ws();
        if (p_ == end_ || *p_ != '"') return false;
        const char* start = ++p_;
        bool ascii = true;
        for (; p_ < end_ && *p_ != '"'; ++p_) {
            const auto c = static_cast<unsigned char>(*p_);
            // `out` is a bare view of the text, so an escape, which would need decoding, cannot be
            // represented.
            if (c == '\\' || c < 0x20) return false;
            if (c >= 0x80) ascii = false;
        }
        if (p_ == end_) return false;
        out = std::string_view(start, std::size_t(p_ - start));
        ++p_;
        // Pure ASCII is valid UTF-8 already, so only text with a byte of 0x80 or more is checked.
        return ascii || zelvar::Utf8::isValid(out);
    }

    // A number by JSON's grammar, typed as the general parser types it: an integer as signed
    // when negative and unsigned otherwise, a double when it has a fraction, an exponent, or
    // does not fit.
    bool number(Json& out) {
        ws();
        const char* start = p_;
        if (p_ < end_ && *p_ == '-') ++p_;
        if (p_ == end_) return false;
        // No digit is taken after a leading 0: `01` stops behind the 0 and fails at the caller's
        // next eat().
        if (*p_ == '0') ++p_;
        else if (*p_ < '1' || *p_ > '9' || !digits()) return false;
        bool integer = true;
        if (p_ < end_ && *p_ == '.') {
            integer = false;
            ++p_;
            if (!digits()) return false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            integer = false;
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (!digits()) return false;
        }
        // `-5` is stored as signed and `5` as unsigned. 18446744073709551616 is one too large for
        // 64 bits, so from_chars reports an error and the number falls through to the double
        // below.
        if (integer) {
            if (*start == '-') {
                std::int64_t v = 0;
                if (const auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            } else {
                std::uint64_t v = 0;
                if (const auto r = std::from_chars(start, p_, v); r.ec == std::errc() && r.ptr == p_) {
                    out = v;
                    return true;
                }
            }
        }
        double d = 0;
        const auto r = std::from_chars(start, p_, d);
        // A number beyond double's range, such as 1e999, fails here.
        if (r.ec != std::errc() || r.ptr != p_) return false;
        out = d;
        return true;
    }

    // Any value, checked but not kept.
    bool skip(int depth) {
        ws();
        if (p_ == end_) return false;
        switch (*p_) {
        case '"': {
            std::string_view s;
            return string(s);
        }
        case '{': {
            if (depth >= kMaxDepth) return false;
            ++p_;
            // The empty object is handled first because the loop demands a key each time round,
            // which also rejects a trailing comma as in `{"a":1,}`.
            if (eat('}')) return true;
            do {
                std::string_view key;
                if (!string(key) || !eat(':') || !skip(depth + 1)) return false;
            } while (eat(','));
            return eat('}');
        }
        case '[': {
            if (depth >= kMaxDepth) return false;
            ++p_;
            if (eat(']')) return true;
            std::size_t count = 0;
            do {
                // The same element limit as in vector(), so a list cannot exceed it by being
                // skipped.
                if (++count > CraftFiles::kMaxArrayElements || !skip(depth + 1)) return false;
            } while (eat(','));
            return eat(']');
        }
        case 't': return literal("true");
        case 'f': return literal("false");
        case 'n': return literal("null");
        default: {
            Json n;
            return number(n);
        }
        }
    }

    template <class T> bool value(T& out, int depth) {
        // bool has to come before the arithmetic branch, since it counts as arithmetic and would
        // be parsed as a number.
        if constexpr (std::is_same_v<T, bool>) {
            ws();
            if (literal("true")) out = true;
            else if (literal("false")) out = false;
            else return false;
            return true;
        } else if constexpr (std::is_arithmetic_v<T>) {
            Json n;
            jd::ReadError error;
            // number() settles the JSON type and readValue() converts it to T. The error detail is
            // dropped, as callers only need to know that it failed.
            return number(n) && jd::readValue(n, out, error);
        } else if constexpr (std::is_same_v<T, std::string>) {
            std::string_view s;
            if (!string(s)) return false;
            out.assign(s);
            return true;
        } else if constexpr (jd::IsVector<T>::value) {
            return vector(out, depth, false);
        } else if constexpr (zelvar::Record<T>) {
            return record(out, depth);
        } else {
            return false; // not in a build file: the general reader decides
        }
    }

    template <class V> bool vector(V& out, int depth, bool firstOnly) {
        if (depth >= kMaxDepth || !eat('[')) return false;
        // Filled apart from `out`, so the list replaces the field's default contents instead of
        // adding to them, and `[]` leaves the field empty.
        V result;
        if (!eat(']')) {
            std::size_t count = 0;
            do {
                if (++count > CraftFiles::kMaxArrayElements) return false;
                if (firstOnly && count > 1) {
                    if (!skip(depth + 1)) return false;
                    // In a do-while loop `continue` goes to the eat(',') condition, so the
                    // remaining entries are still walked: `[1, 2, 3]` keeps the 1 and checks the 2
                    // and 3.
                    continue;
                }
                if (at('n')) return false; // a null entry is an error for the general reader
                typename V::value_type element{};
                if (!value(element, depth + 1)) return false;
                result.push_back(std::move(element));
            } while (eat(','));
            if (!eat(']')) return false;
        }
        out = std::move(result);
        return true;
    }

    template <class T> bool record(T& out, int depth) {
        if (depth >= kMaxDepth || !eat('{')) return false;
        if (eat('}')) return true;
        // One bit for each field, by its position in visitFields. There are 64 bits, so a match at
        // position 64 or later makes the read fail.
        std::uint64_t seen = 0;
        do {
            std::string_view key;
            if (!string(key) || !eat(':')) return false;
            const Treatment how = treatment<T>(key);
            bool matched = false, ok = true;
            int index = 0;
            if (how != Treatment::Skip)
                jd::visitFields(out, [&](const char* name, auto& field) {
                    // Counts each visited field, matching or not, so the position is the same for
                    // every key. A `return` here leaves only this field's visit, which is why
                    // `matched` and `ok` carry the outcome out.
                    const int i = index++;
                    if (matched || key != name) return;
                    matched = true;
                    // A repeated member: which one counts is the general reader's business.
                    if (i >= 64 || (seen >> i & 1u)) {
                        ok = false;
                        return;
                    }
                    seen |= std::uint64_t(1) << i;
                    if (at('n')) {
                        ok = literal("null"); // keeps the default
                        return;
                    }
                    using F = std::remove_reference_t<decltype(field)>;
                    if constexpr (jd::IsVector<F>::value) ok = vector(field, depth + 1, how == Treatment::FirstOnly);
                    else ok = value(field, depth + 1);
                });
            // Unknown members and those marked Skip both arrive with `matched` false and are
            // passed over, provided their syntax holds.
            if (!ok || (!matched && !skip(depth + 1))) return false;
        } while (eat(','));
        return eat('}');
    }
};

} // namespace

bool BuildFileReader::read(std::string_view text, SavedRocket& out) {
    if (text.size() > CraftFiles::kMaxFileBytes) return false;
    // Parsed into a fresh record, so `out` stays untouched when the read fails halfway.
    SavedRocket record;
    if (!Reader(text).root(record)) return false;
    out = std::move(record);
    return true;
}

} // namespace ZelvarG
