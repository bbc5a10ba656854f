#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zelvar {

/// Writes and plays the game's songs: chord progressions on soft pads, a bass line, a melody
/// built from a motif that follows the chords, arpeggios and light percussion in some parts,
/// an echo on the melody and a room reverb over everything. Each song has its own key, tempo,
/// progression, instruments and seed, and comes out the same on every run.
class SongComposer {
public:
    static constexpr int kSongCount = 3;

    static std::string title(int index);
    /// [s], including the reverb's tail.
    static double length(int index);
    /// Mono 16-bit samples of song `index` at `sampleRate` [Hz]: the whole song, or only its
    /// first `maxSeconds` when positive (the same samples the whole song starts with).
    static std::vector<int16_t> render(int index, int sampleRate, double maxSeconds = 0.0);
};

} // namespace zelvar
