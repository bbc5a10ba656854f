/*
 * Converts between JSON text and a Json tree, and does the range-checked number conversions that
 * the record templates in the header call for single fields. On the way in, loadText fetches the
 * text, parse screens it and builds the tree, and the read functions turn its numbers into C++
 * values. A reader that refuses a value stores a message in ReadError and returns false, the
 * callers add the path steps, and text() joins the two. On the way out, floatToJson prepares
 * floating-point values, Printer lays out the tree, and saveText stores the result. parse and dump
 * catch exceptions themselves: the first turns them into an error message, the second into a log
 * entry and an empty string.
 */
#include "engine/platform/JsonRecord.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "engine/platform/Utf8.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace zelvar {

namespace json_detail {

namespace {

// The three number kinds share one wording because the difference between them is internal to
// nlohmann. The default covers the kinds that JSON text cannot produce, such as binary.
const char* describe(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "something else";
    }
}

// Halfway between FLT_MAX and 2^128: anything below still rounds to FLT_MAX.
constexpr double kFloatOverflowEdge = 0x1.ffffffp+127;

} // namespace

// The steps were added from the inside out, so they are joined in reverse. For a bad x inside pos
// the trail holds ".x", ".pos", which joins to ".pos.x" and loses its leading dot. A path that
// starts with an index such as "[3]" has no dot to drop, and an empty trail means the outermost
// value itself was refused.
std::string ReadError::text() const {
    std::string path;
    for (auto it = trail_.rbegin(); it != trail_.rend(); ++it) path += *it;
    if (!path.empty() && path.front() == '.') path.erase(0, 1);
    return (path.empty() ? std::string("top level") : path) + ": " + message_;
}

std::string expected(std::string_view what, const Json& found) {
    return "expected " + std::string(what) + ", found " + describe(found);
}

Json floatToJson(double value, bool single) {
    // JSON has no NaN or infinity. We write 0 rather than null: null would read back as "keep
    // the default", which hides the fault, and 0 keeps the member a number for other readers.
    if (!std::isfinite(value)) {
        Log::warning("JsonRecord: non-finite number written as 0");
        return 0.0;
    }
    // For example, 0.1f widened to double would print as 0.10000000149011612. Going through the
    // float's own text "0.1" yields the double 0.1, which prints as 0.1.
    if (!single) return value;
    // The double nearest to the float's shortest text prints as that same short text, and
    // reading it back rounds to the original float.
    char text[32];
    // to_chars writes no terminating NUL, so the end pointer it returns has to be passed on to
    // from_chars.
    const auto printed = std::to_chars(text, text + sizeof text, static_cast<float>(value));
    double shortest = value;
    std::from_chars(text, printed.ptr, shortest);
    return shortest;
}

namespace {

// The unsigned test must come before the integer test, because is_number_integer is also true for
// unsigned values. Integers beyond 2^53 may be rounded to the nearest double.
bool readNumber(const Json& in, double& out, ReadError& error) {
    if (in.is_number_float()) {
        out = in.get<double>();
    } else if (in.is_number_unsigned()) {
        out = static_cast<double>(in.get<std::uint64_t>());
    } else if (in.is_number_integer()) {
        out = static_cast<double>(in.get<std::int64_t>());
    } else {
        return error.fail(expected("a number", in));
    }
    // JSON text has no spelling for NaN or infinity, but a tree built in code can hold them.
    if (!std::isfinite(out)) return error.fail("the number is not finite");
    return true;
}

std::string rangeText(const Json& in, std::string_view type) {
    return in.dump() + " is out of range for " + std::string(type);
}

} // namespace

bool readFloat(const Json& in, float& out, ReadError& error) {
    double number = 0;
    if (!readNumber(in, number, error)) return false;
    // The shortest text of FLT_MAX is 3.4028235e+38, and as a double that lies slightly above
    // FLT_MAX. Without this clamp the largest float would not survive being written and read back,
    // as a plain range check would refuse it. The sign is kept, so the same holds for the lowest
    // float.
    if (std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
        if (std::fabs(number) >= kFloatOverflowEdge) return error.fail(rangeText(in, "a 32-bit float"));
        number = std::copysign(static_cast<double>(std::numeric_limits<float>::max()), number);
    }
    out = static_cast<float>(number);
    return true;
}

bool readDouble(const Json& in, double& out, ReadError& error) { return readNumber(in, out, error); }

bool readSigned(const Json& in, std::int64_t min, std::int64_t max, std::int64_t& out, ReadError& error) {
    // bit_width counts the value bits and the 1 adds the sign bit: 2147483647 has width 31, which
    // gives "a 32-bit integer". This relies on max being the largest value of a signed type.
    const std::string type = "a " + std::to_string(std::bit_width(static_cast<std::uint64_t>(max)) + 1) + "-bit integer";
    if (in.is_number_unsigned()) {
        const auto number = in.get<std::uint64_t>();
        // Compared as unsigned, because a value above INT64_MAX would turn negative if it were
        // converted first.
        if (number > static_cast<std::uint64_t>(max)) return error.fail(rangeText(in, type));
        out = static_cast<std::int64_t>(number);
        return true;
    }
    if (in.is_number_integer()) {
        const auto number = in.get<std::int64_t>();
        if (number < min || number > max) return error.fail(rangeText(in, type));
        out = number;
        return true;
    }
    if (in.is_number_float()) {
        const double number = in.get<double>();
        // Infinity equals its own trunc, so it needs the separate finite test. Whole numbers in
        // float notation, such as 3.0 or 1e3, pass.
        if (!std::isfinite(number) || number != std::trunc(number))
            return error.fail("expected an integer, found " + in.dump());
        // max + 1 is a power of two and exact as a double; max itself may not be.
        if (number < static_cast<double>(min) || number >= static_cast<double>(max) + 1.0)
            return error.fail(rangeText(in, type));
        // The cast is exact here: the number is whole and lies from min up to, but not including,
        // max + 1.
        out = static_cast<std::int64_t>(number);
        return true;
    }
    return error.fail(expected("an integer", in));
}

bool readUnsigned(const Json& in, std::uint64_t max, std::uint64_t& out, ReadError& error) {
    const std::string type = "an unsigned " + std::to_string(std::bit_width(max)) + "-bit integer";
    if (in.is_number_unsigned()) {
        const auto number = in.get<std::uint64_t>();
        if (number > max) return error.fail(rangeText(in, type));
        out = number;
        return true;
    }
    if (in.is_number_integer()) return error.fail(rangeText(in, type));
    if (in.is_number_float()) {
        const double number = in.get<double>();
        if (!std::isfinite(number) || number != std::trunc(number))
            return error.fail("expected an integer, found " + in.dump());
        // For 64 bits, max already rounds up to 2^64 as a double and adding 1 leaves it there, so
        // >= refuses 2^64 itself, which would overflow the cast. Negative zero passes and becomes
        // 0.
        if (number < 0 || number >= static_cast<double>(max) + 1.0) return error.fail(rangeText(in, type));
        out = static_cast<std::uint64_t>(number);
        return true;
    }
    return error.fail(expected("an integer", in));
}

} // namespace json_detail

namespace {

using Json = JsonRecord::Json;

/// Finds nesting deeper than the limit without recursing, skipping brackets inside strings.
bool checkDepth(std::string_view text, std::string& error) {
    // Counts the brackets open at the current byte. Whether "[" is closed by "]" or "}" is not
    // checked, since the parser that runs afterwards reports mismatches.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so the quote in \" does not end the string and expose
            // later brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Level 512 is still accepted and the 513th opening bracket is refused.
            if (++depth > JsonRecord::kMaxDepth) {
                error = "nested deeper than " + std::to_string(JsonRecord::kMaxDepth) + " levels at byte " +
                        std::to_string(i + 1);
                return false;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
}

std::string parseMessage(const nlohmann::json::exception& e) {
    // Drop nlohmann's "[json.exception.parse_error.101] " tag; keep its line and column.
    std::string what = e.what();
    if (!what.empty() && what.front() == '[') {
        const auto close = what.find("] ");
        if (close != std::string::npos) what.erase(0, close + 2);
    }
    // The message can quote pieces of the input, which may not be valid UTF-8.
    return Utf8::escapeInvalid(what);
}

/// Pretty-prints like nlohmann's dump(2), except for numbers: nlohmann's double printing is not
/// always the shortest (about 1 float in 150 comes out with 17 digits), std::to_chars is.
struct Printer {
    std::string& out;

    void indent(int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

    void number(double x) {
        // Values that came through floatToJson are finite by now, so this serves raw Json members.
        // Printing "nan" or "inf" would make the whole text unparseable.
        if (!std::isfinite(x)) {
            out += "null";
            return;
        }
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, x).ptr;
        out.append(text, end);
        // Keep the mark of a fractional number, so 300.0 stays a float for every reader.
        if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e'; }) == end)
            out += ".0";
    }

    template <class Integer> void integer(Integer x) {
        // The longest 64-bit values, such as -9223372036854775808, take 20 characters.
        char text[24];
        out.append(text, std::to_chars(text, text + sizeof text, x).ptr);
    }

    // Copies runs of plain ASCII in one go and stops at a byte that needs a decision: a control
    // character, a quote, a backslash or the start of a multi-byte sequence.
    void string(const std::string& text) {
        out += '"';
        std::size_t i = 0;
        while (i < text.size()) {
            std::size_t run = i;
            while (run < text.size()) {
                // Where char is signed, bytes from 0x80 up would be negative and would pass for
                // control characters.
                const auto c = static_cast<unsigned char>(text[run]);
                if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
                ++run;
            }
            out.append(text, i, run - i);
            i = run;
            if (i == text.size()) break;
            const auto c = static_cast<unsigned char>(text[i]);
            if (c >= 0x80) {
                const std::size_t length = Utf8::sequenceLength(text, i);
                // A length of 0 is treated as a malformed sequence. One byte is replaced by U+FFFD
                // and scanning resumes at the next, so readable text after the damage is kept.
                if (length == 0) {
                    out += "\xEF\xBF\xBD";
                    ++i;
                } else {
                    out.append(text, i, length);
                    i += length;
                }
                continue;
            }
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            }
            }
            ++i;
        }
        out += '"';
    }

    // Appends at the current position with no leading indent or final newline; the caller has
    // already placed those. depth is the level of this value, so its members go at depth + 1 and
    // the closing bracket returns to depth. It recurses once per nesting level, so stack use grows
    // with the depth of the tree.
    void value(const Json& json, int depth) {
        switch (json.type()) {
        case Json::value_t::object: {
            if (json.empty()) {
                out += "{}";
                return;
            }
            out += "{\n";
            bool first = true;
            // The ordered object type iterates in insertion order, which is how record fields keep
            // their declaration order in the text.
            for (const auto& [key, member] : json.get_ref<const Json::object_t&>()) {
                if (!first) out += ",\n";
                first = false;
                indent(depth + 1);
                string(key);
                out += ": ";
                value(member, depth + 1);
            }
            out += '\n';
            indent(depth);
            out += '}';
            return;
        }
        case Json::value_t::array: {
            if (json.empty()) {
                out += "[]";
                return;
            }
            out += "[\n";
            bool first = true;
            for (const auto& element : json.get_ref<const Json::array_t&>()) {
                if (!first) out += ",\n";
                first = false;
                indent(depth + 1);
                value(element, depth + 1);
            }
            out += '\n';
            indent(depth);
            out += ']';
            return;
        }
        case Json::value_t::string: string(json.get_ref<const std::string&>()); return;
        case Json::value_t::boolean: out += json.get<bool>() ? "true" : "false"; return;
        case Json::value_t::number_integer: integer(json.get<std::int64_t>()); return;
        case Json::value_t::number_unsigned: integer(json.get<std::uint64_t>()); return;
        case Json::value_t::number_float: number(json.get<double>()); return;
        case Json::value_t::null: out += "null"; return;
        // The replace handler keeps dump from throwing on invalid UTF-8.
        default: out += json.dump(-1, ' ', false, Json::error_handler_t::replace); return;
        }
    }
};

} // namespace

bool JsonRecord::parse(std::string_view text, Json& out, std::string& error) {
    try {
        // The parser takes a NUL for the end of the text, so "{...}\0garbage" would pass whole.
        if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
            // Byte positions in messages count from 1, so a NUL at index 7 is reported as byte 8.
            error = "a NUL byte at byte " + std::to_string(nul + 1) + " (text after the value or a damaged file)";
            return false;
        }
        if (!checkDepth(text, error)) return false;
        // The assignment happens after parsing has succeeded, so a parse error leaves out as it
        // was. The handlers below run from the most derived type to the base; in another order the
        // byte position would be lost.
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        error = parseMessage(e) + " (byte " + std::to_string(e.byte) + ")";
    } catch (const nlohmann::json::exception& e) {
        error = parseMessage(e);
    } catch (const std::exception& e) {
        error = std::string("could not parse: ") + e.what();
    }
    return false;
}

std::string JsonRecord::dump(const Json& json) {
    try {
        std::string text;
        Printer{text}.value(json, 0);
        // With this newline a successful result is never empty, which lets an empty string stand
        // for failure.
        text += '\n';
        return text;
    } catch (const std::exception& e) {
        reportWriteFailure(e.what());
        return {};
    }
}

void JsonRecord::reportWriteFailure(const char* what) { Log::error("JsonRecord: could not write: ", what); }

bool JsonRecord::saveText(const std::filesystem::path& path, const std::string& text, std::string& error) {
    // Stops a failed dump from replacing an existing file with an empty one.
    if (text.empty()) {
        error = "Could not write \"" + path.string() + "\": the record could not be turned into text";
        return false;
    }
    const FileResult written = Files::writeTextAtomic(path, text);
    if (!written) error = written.error;
    return written.ok;
}

bool JsonRecord::loadText(const std::filesystem::path& path, std::string& text, std::string& error) {
    // readText fills in error itself, and text changes only once the read has succeeded.
    auto read = Files::readText(path, &error);
    if (!read) return false;
    text = std::move(*read);
    return true;
}

} // namespace zelvar
