#pragma once
#include "assembly/PartsList.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace ZelvarG {

/// Turns the catalogue file (content/parts/catalogue.json) into the part templates of a
/// PartsList. The file holds named materials, the paint materials and the parts; each part
/// gives its name, palette tab, basic flag, description, icon view, part-component values
/// ("vab"), a collision mesh recipe, the visual model (child 1), its behaviours as
/// {"type": ..., template values, "@field": reference} and further child nodes. A part with a
/// propellant container gets an empty child 2, "Pipes", for its pipe visuals.
///
/// Templates live in the prefab library. A damaged file yields no catalogue and a message that
/// names the part and the member, such as
///   part 4 "Lifter Engine": components[0]: "Thrust" appears twice
class PartCatalogue {
public:
    /// Icon pictures are this many pixels square.
    static constexpr int kIconSize = 128;
    /// The layer of every collision child.
    static constexpr int kPartLayer = 13;

    /// The shipped file: the game's content folder + "/parts/catalogue.json".
    static std::filesystem::path defaultPath();

    /// A catalogue from catalogue text; nullptr and `error` when the text is damaged (then no
    /// template of it stays in the library).
    static std::shared_ptr<PartsList> load(std::string_view text, std::string& error);
    static std::shared_ptr<PartsList> loadFile(const std::filesystem::path& path, std::string& error);

    /// The game's catalogue, loaded from defaultPath() on first use and kept for the process;
    /// nullptr (with `error` set, if given) when the file is damaged.
    static std::shared_ptr<PartsList> shared(std::string* error = nullptr);

    /// Forgets the shared catalogue (the prefab library keeps its own reset).
    static void resetStatics();

private:
    static inline std::shared_ptr<PartsList> shared_;
    static inline std::string sharedError_;
};

} // namespace ZelvarG
