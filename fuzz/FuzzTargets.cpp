/*
 * Feeds arbitrary bytes to the readers of outside data and checks what they make of them.
 * findTarget picks an entry of the table in targets(), and its function passes the bytes on as
 * text or, for pictures, as they are. A refusal is an ordinary result, while a reader that breaks
 * a rule ends the process through broken, so no function here returns Outcome::Broken. The
 * catalogue and scripts functions also clear shared engine state, so that one input does not
 * colour the next.
 */
#include "FuzzTargets.h"

#include "assembly/PartCatalogue.h"
#include "craft/BuildFileReader.h"
#include "craft/CraftFiles.h"
#include "craft/CraftValidator.h"
#include "craft/Utility.h"
#include "engine/core/PrefabLibrary.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputBackend.h"
#include "engine/platform/JsonRecord.h"
#include "engine/render/Image.h"
#include "partbehaviours/Chemistry.h"
#include "partbehaviours/pipeManager.h"
#include "shell/SettingsManager.h"
#include "shell/Translation.h"
#include "shell/TranslationManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zelvar::fuzz {

namespace {

using ZelvarG::CraftFiles;

// The view copies nothing: the bytes must outlive it, may contain zeros and have no terminator.
std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// What was read, written and read again must give the same text: the writer and the reader
/// agree on everything the reader lets through.
template <class Root, class Read, class Write>
Outcome roundTrip(const char* name, std::string_view input, Read read, Write write) {
    Root first;
    std::string error;
    if (!read(input, first, error)) {
        if (error.empty()) broken(name, "refused without a message");
        return Outcome::Refused;
    }
    // The input's own spacing or key order may differ from what the writer produces, so the
    // comparison starts from the first written text, not from the input.
    const std::string once = write(first);
    Root second;
    if (!read(once, second, error)) broken(name, "what was written does not read back: " + error);
    // Both sides come from the same writer, so any difference means that reading changed a value
    // on the way.
    if (write(second) != once) broken(name, "what was written reads back different");
    return Outcome::Accepted;
}

/// The direct build reader may only take texts the general reader reads, and read them the same.
void directReaderAgrees(std::string_view input) {
    ZelvarG::SavedRocket direct, general;
    // The direct reader may decline any text, so declining is no failure and there is nothing to
    // compare.
    if (!ZelvarG::BuildFileReader::read(input, direct)) return;
    CraftFiles::Json json;
    std::string error;
    // The general reader has two steps, and fromJson runs only when parse succeeded. A refusal by
    // either counts against the direct reader, unless outOfRange reports the record it produced.
    if (!CraftFiles::parse(input, json, error) || !CraftFiles::fromJson(json, general, error)) {
        std::string range;
        if (!ZelvarG::CraftValidator::outOfRange(direct, range))
            broken("build", "the direct reader took a text the general reader refuses: " + error);
        return;
    }
    // Comparing the written texts covers the fields the writer puts out, without a field-by-field
    // comparison here.
    if (CraftFiles::write(direct) != CraftFiles::write(general)) broken("build", "the direct reader read it differently");
}

// The comparison of the two readers comes first and sees every input, also those that roundTrip
// then refuses.
Outcome build(const std::uint8_t* data, std::size_t size) {
    directReaderAgrees(text(data, size));
    const auto read = [](std::string_view t, ZelvarG::SavedRocket& r, std::string& e) { return CraftFiles::read(t, r, e); };
    const auto write = [](const ZelvarG::SavedRocket& r) { return CraftFiles::write(r); };
    const Outcome outcome = roundTrip<ZelvarG::SavedRocket>("build", text(data, size), read, write);
    if (outcome == Outcome::Accepted) {
        // What loading a design does with the ids: the graph checks and the sections.
        ZelvarG::SavedRocket rocket;
        std::string error;
        // roundTrip keeps its records to itself, so the text is read once more. The result needs
        // no check, because this same text was accepted just before.
        CraftFiles::read(text(data, size), rocket, error);
        ZelvarG::CraftValidator::checkBuild(rocket);
        // The limit bounds the work one input can cause: 2000 parts are still divided into
        // sections, 2001 are not.
        if (rocket.Parts.size() <= 2000) ZelvarG::Utility::Utility::findSections(rocket);
    }
    return outcome;
}

Outcome world(const std::uint8_t* data, std::size_t size) {
    const auto read = [](std::string_view t, ZelvarG::World& w, std::string& e) { return CraftFiles::read(t, w, e); };
    const auto write = [](const ZelvarG::World& w) { return CraftFiles::write(w); };
    const Outcome outcome = roundTrip<ZelvarG::World>("world", text(data, size), read, write);
    if (outcome == Outcome::Accepted) {
        ZelvarG::World w;
        std::string error;
        CraftFiles::read(text(data, size), w, error);
        // Only worlds that passed the round trip get here; the call matters for what it runs into,
        // as its result is not looked at.
        ZelvarG::CraftValidator::checkWorld(w);
    }
    return outcome;
}

// Shared by the records that JsonRecord reads and writes without a reader of their own; the Record
// type selects the fields.
template <class Record> Outcome plainRecord(const char* name, const std::uint8_t* data, std::size_t size) {
    const auto read = [](std::string_view t, Record& r, std::string& e) { return JsonRecord::read(t, r, e); };
    const auto write = [](const Record& r) { return JsonRecord::write(r); };
    return roundTrip<Record>(name, text(data, size), read, write);
}

Outcome settings(const std::uint8_t* data, std::size_t size) {
    return plainRecord<ZelvarG::SettingsProfile>("settings", data, size);
}

Outcome translations(const std::uint8_t* data, std::size_t size) {
    const Outcome outcome = plainRecord<ZelvarG::Translation>("translations", data, size);
    if (outcome == Outcome::Accepted) {
        ZelvarG::Translation table;
        std::string error;
        JsonRecord::read(text(data, size), table, error);
        std::string shown = "Settings";
        // An accepted table is also put to use on a sample caption. The caption is not compared
        // with anything, so only a crash inside applyAll would show.
        ZelvarG::TranslationManager::applyAll(table, shown);
    }
    return outcome;
}

Outcome catalogue(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto list = ZelvarG::PartCatalogue::load(text(data, size), error);
    // Taken now because list is null after the reset below, while the return value still depends
    // on it.
    const bool ok = list != nullptr;
    if (!ok && error.empty()) broken("catalogue", "refused without a message");
    if (ok)
        for (std::size_t k = 0; k < list->size(); ++k)
            if (!list->part(k)) broken("catalogue", "a listed part has no template");
    // The catalogue is let go before the library is cleared, so it is not left holding on to
    // templates from a library already emptied.
    list.reset();
    // Every catalogue's templates would otherwise pile up in the library across inputs.
    PrefabLibrary::resetStatics();
    return ok ? Outcome::Accepted : Outcome::Refused;
}

Outcome thumbnails(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto picture = Image::decode(data, size, Image::kThumbnailLimits, &error);
    if (!picture) {
        if (error.empty()) broken("thumbnails", "refused without a message");
        return Outcome::Refused;
    }
    // Four values per pixel, so a 2 x 3 picture must have 24. The sides are widened before
    // multiplying, which keeps the product from overflowing an int.
    if (picture->pixels().size() != std::size_t(picture->width()) * std::size_t(picture->height()) * 4)
        broken("thumbnails", "the pixels do not fill the picture");
    // Our own encoding of what was decoded decodes to the same pixels (small pictures only:
    // encoding a large one would take most of the fuzzer's time).
    if (std::size_t(picture->width()) * std::size_t(picture->height()) > 128u * 128u) return Outcome::Accepted;
    // Only pictures of at most 16384 pixels get here, whatever their shape: 64 x 256 does, 129 x
    // 128 has 16512 and has already returned.
    auto again = Image::decode(picture->encodePng(), Image::kThumbnailLimits, &error);
    if (!again || again->pixels() != picture->pixels()) broken("thumbnails", "re-encoded picture differs: " + error);
    return Outcome::Accepted;
}

Outcome scripts(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = ScriptedInputBackend::parse(text(data, size), "fuzz.json", error);
    if (!script) {
        if (error.empty()) broken("scripts", "refused without a message");
        return Outcome::Refused;
    }
    // Play a few frames: every event reaches the input queue without trouble.
    for (int frame = 0; frame < 4 && !script->finished(); ++frame) script->beginFrame(0.02f);
    // The frames just played went into static input state, which would otherwise carry over into
    // the next input.
    Input::resetStatics();
    return Outcome::Accepted;
}

Outcome formulas(const std::uint8_t* data, std::size_t size) {
    // A tank's formulas come from build and world files; each is parsed and weighed.
    const std::string formula(text(data, size).substr(0, 4096));
    ZelvarG::Chemistry::Chemistry::chemicalCompound compound(formula);
    if (compound.atom.size() != compound.amount.size()) broken("formulas", "atoms and amounts differ in number");
    const float mass = ZelvarG::Chemistry::Chemistry::CompoundMass(formula);
    const float molar = ZelvarG::pipeManager::MolarMass(formula);
    // Only NaN fails here; an infinite mass, which huge counts could give, passes.
    if (std::isnan(mass) || std::isnan(molar)) broken("formulas", "a molar mass is not a number");
    // There is no message to check for a formula: one that is unreadable or yields no atoms simply
    // counts as refused.
    return compound.unreadable || compound.atom.empty() ? Outcome::Refused : Outcome::Accepted;
}

} // namespace

// The table is built on the first call and never changes afterwards, so the pointers findTarget
// hands out stay valid.
const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
        {"build", build},         {"world", world},           {"settings", settings},
        {"translations", translations}, {"catalogue", catalogue}, {"thumbnails", thumbnails},
        {"scripts", scripts},     {"formulas", formulas},
    };
    return all;
}

// The name must match exactly. An unknown one gives null, which the caller has to check before
// calling run.
const Target* findTarget(std::string_view name) {
    for (const Target& t : targets())
        if (t.name == name) return &t;
    return nullptr;
}

// It never returns, so callers need no return statement after it and may rely on the checked
// condition from there on.
void broken(const char* target, const std::string& why) {
    std::fprintf(stderr, "fuzz target %s: %s\n", target, why.c_str());
    std::abort();
}

} // namespace zelvar::fuzz
