#pragma once
#include "engine/render/Image.h"
#include "planet/PlanetLook.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace zelvar {
class Texture;
}

namespace ZelvarG {

/// A body's generated surface: the 8-bit grey height map and the colour map, both in
/// longitude-latitude layout (column 0 at longitude -180 degrees, row 0 at the south pole), and
/// the two numbers that turn a height-map value h into a radius: planetSize × (1 + h × hScale).
struct PlanetMapSet {
    zelvar::Image height;
    zelvar::Image colour;
    /// Radius of height-map value 0 [m].
    float planetSize = 0.0f;
    float hScale = 0.0f;
    /// Height-map byte of the pad plateau, which lies at the body's radius exactly.
    int padByte = 0;
    /// Metres per height-map step.
    float step = 0.0f;
    std::shared_ptr<zelvar::Texture> heightTexture;
    std::shared_ptr<zelvar::Texture> colourTexture;
};

/// The reproducible generator of the bodies' maps: value noise on the sphere from the look's
/// seed, no global random state, so the same look gives the same bytes on every run.
class PlanetMaps {
public:
    /// Makes the maps (without textures).
    static PlanetMapSet generate(const PlanetLook& look);
    /// The maps of a look with their textures, made once per process and shared.
    static std::shared_ptr<const PlanetMapSet> shared(const PlanetLook& look);
    /// Height-map value range, pad byte and the numbers of PlanetMapSet for a look.
    static void heightScale(const PlanetLook& look, PlanetMapSet& out);
    static void resetStatics();

    /// Where shared() keeps the maps it made between runs (one file per look); empty: it
    /// makes them every run. A file that is damaged, of another look or of an older generator
    /// is made again and replaced.
    static inline std::filesystem::path cacheFolder;
    /// Sets cacheFolder to "Cache/Planets" in the data folder unless it is set already.
    static void useDataFolderCache();
    /// Raised whenever the generator's output changes, so that older files are not used.
    static constexpr uint32_t kGeneratorVersion = 1;
    /// Identifies a look's maps: the generator version and everything of the look they depend on.
    static uint64_t cacheKey(const PlanetLook& look);
    static std::filesystem::path cacheFile(const PlanetLook& look);
    /// The maps of a look as the cache file holds them, and back; nothing for a file that does
    /// not hold this look's maps whole.
    static std::vector<uint8_t> encode(const PlanetLook& look, const PlanetMapSet& maps);
    static std::optional<PlanetMapSet> decode(const PlanetLook& look, const std::vector<uint8_t>& bytes);
};

} // namespace ZelvarG
