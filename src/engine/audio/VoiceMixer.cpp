/*
 * Resamples each voice by linear interpolation and adds it to the output, which the caller must
 * have filled beforehand. Position and gain carry over in the voice from one call to the next, and
 * clampOutput belongs after the last mix, once the sum is complete.
 */
#include "engine/audio/VoiceMixer.h"

#include <algorithm>
#include <cmath>

namespace zelvar {

void VoiceMixer::mix(std::vector<MixVoice>& voices, float* out, int frames, int channels, int sampleRate) {
    if (frames <= 0 || sampleRate <= 0) return;
    constexpr float kScale = 1.0f / 32767.0f;
    for (MixVoice& v : voices) {
        if (v.finished || !v.clip || !v.clip->isReady()) continue;
        const int16_t* data = v.clip->readySamples();
        const int64_t n = v.clip->frames();
        const int ch = v.clip->channels();
        if (n <= 0) {
            v.finished = true;
            continue;
        }
        // Clip frames per output frame: 22050 Hz into 44100 Hz gives 0.5.
        const double step = double(v.clip->sampleRate()) / double(sampleRate);
        float g = v.gain * kScale;
        // Spread over the whole buffer, so the gain meets its target exactly as the next buffer
        // begins.
        const float dg = (v.targetGain - v.gain) * kScale / float(frames);
        double pos = v.position;
        for (int i = 0; i < frames; ++i) {
            if (pos >= double(n)) {
                if (!v.loop) {
                    v.finished = true;
                    break;
                }
                // fmod also copes with a step longer than the clip and keeps the fraction.
                pos = std::fmod(pos, double(n));
            }
            const int64_t i0 = int64_t(pos);
            const float frac = float(pos - double(i0));
            int64_t i1 = i0 + 1;
            // The last frame blends into the first when looping, otherwise into itself.
            if (i1 >= n) i1 = v.loop ? 0 : n - 1;
            const int16_t* a = data + i0 * ch;
            const int16_t* b = data + i1 * ch;
            float left = float(a[0]) + (float(b[0]) - float(a[0])) * frac;
            float right = ch == 2 ? float(a[1]) + (float(b[1]) - float(a[1])) * frac : left;
            if (channels == 2) {
                out[2 * i] += left * g;
                out[2 * i + 1] += right * g;
            } else {
                out[i] += 0.5f * (left + right) * g;
            }
            g += dg;
            pos += step;
        }
        v.position = pos;
        v.gain = v.targetGain;
    }
}

void VoiceMixer::clampOutput(float* out, size_t samples) {
    for (size_t i = 0; i < samples; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

} // namespace zelvar
