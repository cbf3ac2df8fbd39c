/*
 * Sums the active sources into a float buffer, block by block, then scales and converts the sum to
 * 16-bit output. One lock guards the source list, the output volume and what the sources read, and
 * Render holds it for the whole call. The free functions turn volume and pan into the gains that
 * sources apply.
 */
#include "audio/Mixer.h"

#include <algorithm>
#include <cmath>

namespace zintra {

namespace {
constexpr int kSilence = -10000;
}

int VolumeToAttenuation(double volume) {
    const double v = std::max(volume, 0.0);
    // A volume of 1 gives 0, 0.5 gives -605, and 0 gives -2333, which the next test turns into
    // silence.
    const int attenuation = static_cast<int>(std::trunc((std::log10(9.0 * v + 1.0) - 1.0) * 2333.0));
    if (attenuation < -2000) {
        return kSilence;
    }
    return std::min(attenuation, 0); // the output cannot amplify
}

float AttenuationToGain(int hundredthsOfDecibel) {
    if (hundredthsOfDecibel <= kSilence) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

void PanGains(int attenuation, int pan, float& left, float& right) {
    pan = std::clamp(pan, kSilence, -kSilence);
    // A positive pan quietens the left side only: attenuation -605 with pan 600 gives -1205 left
    // and -605 right.
    left = AttenuationToGain(attenuation - std::max(pan, 0));
    right = AttenuationToGain(attenuation + std::min(pan, 0));
}

Mixer::Mixer() : mix_(2 * kBlockFrames) {}

void Mixer::Add(std::shared_ptr<MixerSource> source) {
    std::lock_guard<std::mutex> guard(lock_);
    sources_.push_back(std::move(source));
}

void Mixer::Remove(const MixerSource* source) {
    std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(sources_, [source](const std::shared_ptr<MixerSource>& s) { return s.get() == source; });
}

void Mixer::SetOutputVolume(double volume) {
    std::lock_guard<std::mutex> guard(lock_);
    outputVolume_ = static_cast<float>(std::clamp(volume, 0.0, 1.0));
}

double Mixer::OutputVolume() const {
    std::lock_guard<std::mutex> guard(lock_);
    return outputVolume_;
}

void Mixer::Render(int16_t* out, int frames) {
    std::lock_guard<std::mutex> guard(lock_);
    while (frames > 0) {
        // A request for 2500 frames is mixed as 1024, 1024 and 452, so the buffer never has to
        // grow on the audio thread.
        const int block = std::min(frames, kBlockFrames);
        std::fill(mix_.begin(), mix_.begin() + 2 * block, 0.0f);
        for (const std::shared_ptr<MixerSource>& source : sources_) {
            if (source->IsActive()) {
                source->Mix(mix_.data(), block);
            }
        }
        for (int i = 0; i < 2 * block; ++i) {
            // Several loud sources can add up to more than 16 bits hold; clamping before the
            // conversion keeps the sample at the limit.
            const float value = std::clamp(mix_[i] * outputVolume_, -32768.0f, 32767.0f);
            out[i] = static_cast<int16_t>(std::lrint(value));
        }
        out += 2 * block;
        frames -= block;
    }
}

} // namespace zintra
