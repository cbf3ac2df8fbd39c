/*
 * Turns a recipe into samples, and samples into the bytes of a WAV file. Render adds each voice
 * into one buffer of doubles, runs the echo over it, fades both ends and only then scales to 16
 * bits, so the voices may sum far above 1 on the way. AddVoice works sample by sample, from pitch
 * to wave shape to filter to envelope. It starts with new filter, noise and phase state, so voices
 * meet only in the mix.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {

namespace {

constexpr double kFadeIn = 0.001;
constexpr double kFadeOut = 0.005;

// Topology-preserving state-variable filter: stable for every cutoff below half the sample rate,
// so sweeps may go anywhere.
class StateVariableFilter {
public:
    double Process(double input, double cutoff, double resonance, FilterKind kind) {
        // tan climbs without bound towards half the sample rate. The cap is 19845 Hz, just below
        // the 20000 a recipe may ask for.
        cutoff = std::min(cutoff, kSampleRate * 0.45);
        const double g = std::tan(std::numbers::pi * cutoff / kSampleRate);
        const double k = 1.0 / resonance;
        const double a1 = 1.0 / (1.0 + g * (g + k));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - ic2_;
        const double v1 = a1 * ic1_ + a2 * v3;
        const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
        // The two states carry over to the next sample, so Process has to be called once per
        // sample, in order.
        ic1_ = 2 * v1 - ic1_;
        ic2_ = 2 * v2 - ic2_;
        switch (kind) {
            case FilterKind::LowPass:
                return v2;
            case FilterKind::HighPass:
                return input - k * v1 - v2;
            case FilterKind::BandPass:
                return v1;
            case FilterKind::None:
                break;
        }
        return input;
    }

private:
    double ic1_ = 0;
    double ic2_ = 0;
};

// xorshift32: small, fast and the same on every machine.
class Noise {
public:
    // Zero is a fixed point of the shifts and would give the same value forever, hence the
    // substitute.
    explicit Noise(unsigned seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    uint32_t state_;
};

// Smooths the steps of square and saw waves (polyBLEP) so high notes do not alias into hiss.
double PolyBlep(double phase, double increment) {
    if (phase < increment) {
        double t = phase / increment;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - increment) {
        double t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// The release lies inside length and multiplies whatever level the attack or decay has reached.
// The decay is exponential: with sustain 0.5 the level is 0.5 + 0.5 * exp(-5), about 0.503, once
// decay seconds have gone by.
double Envelope(const Voice& voice, double t, double length) {
    double level = 1.0;
    if (voice.attack > 0 && t < voice.attack) {
        level = t / voice.attack;
    } else if (voice.decay > 0) {
        const double since = t - voice.attack;
        level = voice.sustain + (1.0 - voice.sustain) * std::exp(-5.0 * since / voice.decay);
    } else {
        level = voice.sustain;
    }
    const double untilEnd = length - t;
    if (voice.release > 0 && untilEnd < voice.release) {
        level *= std::max(0.0, untilEnd / voice.release);
    }
    return level;
}

// Halfway from 100 to 400 the linear sweep gives 250 and the exponential one 200, which is equal
// ratios in equal times. A target of 0 or below means no sweep.
double Interpolate(double from, double to, double progress, Sweep sweep) {
    if (to <= 0 || to == from) {
        return from;
    }
    if (sweep == Sweep::Linear) {
        return from + (to - from) * progress;
    }
    return from * std::pow(to / from, progress);
}

void AddVoice(const Voice& voice, double soundLength, std::vector<double>& mix) {
    const double length =
        voice.length > 0 ? std::min(voice.length, soundLength - voice.at) : soundLength - voice.at;
    const size_t first = static_cast<size_t>(std::llround(voice.at * kSampleRate));
    const size_t count = static_cast<size_t>(std::llround(length * kSampleRate));
    StateVariableFilter filter;
    Noise noise(voice.seed);
    double phase = 0;
    double modulatorPhase = 0;
    // Start and count are rounded separately and can overshoot by a sample: 10.5 and 10.5 samples
    // round to 22 in a buffer of 21. The second test stops that.
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double progress = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        double frequency = Interpolate(voice.frequency, voice.frequencyTo, progress, voice.sweep);
        if (voice.vibratoRate > 0 && voice.vibratoDepth > 0) {
            frequency *= std::pow(2.0, voice.vibratoDepth *
                                           std::sin(2 * std::numbers::pi * voice.vibratoRate * t) / 12);
        }
        const double increment = std::min(frequency / kSampleRate, 0.5);
        const double envelope = Envelope(voice, t, length);
        double shifted = phase;
        if (voice.fmRatio > 0 && voice.fmIndex > 0) {
            // The index is in radians and the phase in cycles, hence the division; the wrap brings
            // shifted back to the single cycle the wave shapes expect.
            shifted += voice.fmIndex * envelope * std::sin(2 * std::numbers::pi * modulatorPhase) /
                       (2 * std::numbers::pi);
            shifted -= std::floor(shifted);
            modulatorPhase += increment * voice.fmRatio;
            modulatorPhase -= std::floor(modulatorPhase);
        }
        double value = 0;
        switch (voice.wave) {
            case Wave::Sine:
                value = std::sin(2 * std::numbers::pi * shifted);
                break;
            case Wave::Square: {
                value = shifted < voice.width ? 1.0 : -1.0;
                value += PolyBlep(shifted, increment);
                double falling = shifted - voice.width;
                falling -= std::floor(falling);
                value -= PolyBlep(falling, increment);
                break;
            }
            case Wave::Saw:
                value = 2.0 * shifted - 1.0 - PolyBlep(shifted, increment);
                break;
            case Wave::Triangle:
                value = shifted < 0.5 ? 4.0 * shifted - 1.0 : 3.0 - 4.0 * shifted;
                break;
            case Wave::Noise:
                value = noise.Next();
                break;
        }
        if (voice.filter != FilterKind::None) {
            const double cutoff = Interpolate(voice.cutoff, voice.cutoffTo, progress, voice.sweep);
            value = filter.Process(value, cutoff, voice.resonance, voice.filter);
        }
        mix[first + i] += value * envelope * voice.gain;
        // Adding up the phase, and not computing it from t, keeps the wave continuous while the
        // frequency changes.
        phase += increment;
        phase -= std::floor(phase);
    }
}

void ApplyEcho(const Echo& echo, std::vector<double>& mix) {
    const size_t delay = static_cast<size_t>(std::llround(echo.delay * kSampleRate));
    if (delay == 0 || echo.mix <= 0 || delay >= mix.size()) {
        return;
    }
    // wet[n] = dry[n - d] + feedback * wet[n - d]: a train of fading repeats.
    std::vector<double> wet(mix.size(), 0.0);
    // Going upwards means wet[i - delay] is already done. With feedback 0.5 and mix 0.4 a click of
    // 1 returns as 0.4, 0.2 and 0.1. Repeats past the end of the buffer are cut off.
    for (size_t i = delay; i < mix.size(); ++i) {
        wet[i] = mix[i - delay] + echo.feedback * wet[i - delay];
    }
    for (size_t i = 0; i < mix.size(); ++i) {
        mix[i] += echo.mix * wet[i];
    }
}

// Lowest byte first: 0x1234 in 2 bytes goes out as 0x34, 0x12.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

} // namespace

std::vector<int16_t> Render(const SoundRecipe& recipe) {
    const size_t total = static_cast<size_t>(std::llround(recipe.length * kSampleRate));
    std::vector<double> mix(total, 0.0);
    for (const Voice& voice : recipe.voices) {
        AddVoice(voice, recipe.length, mix);
    }
    ApplyEcho(recipe.echo, mix);

    // 44 and 220 samples; a sound shorter than that fades over its whole length.
    const size_t fadeIn = std::min(total, static_cast<size_t>(kFadeIn * kSampleRate));
    const size_t fadeOut = std::min(total, static_cast<size_t>(kFadeOut * kSampleRate));
    for (size_t i = 0; i < fadeIn; ++i) {
        mix[i] *= static_cast<double>(i) / static_cast<double>(fadeIn);
    }
    for (size_t i = 0; i < fadeOut; ++i) {
        mix[total - 1 - i] *= static_cast<double>(i) / static_cast<double>(fadeOut);
    }

    // Measured after the echo and the fades, which change the level. With loudest 2 and peak 0.8
    // the scale is 13106.8, so that sample becomes 26214; silence gets 0 in place of a division by
    // 0.
    double loudest = 0;
    for (double value : mix) {
        loudest = std::max(loudest, std::abs(value));
    }
    const double scale = loudest > 0 ? recipe.peak * 32767.0 / loudest : 0.0;
    std::vector<int16_t> samples(total);
    for (size_t i = 0; i < total; ++i) {
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(mix[i] * scale), -32767L, 32767L));
    }
    return samples;
}

std::vector<uint8_t> WavBytes(const std::vector<int16_t>& samples) {
    const uint32_t dataSize = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size field leaves out itself and the "RIFF" tag: a 44-byte header less 8 is 36.
    PutLe(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, 1, 2); // mono
    PutLe(out, kSampleRate, 4);
    // Bytes per second, then bytes per sample and bits per sample.
    PutLe(out, kSampleRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataSize, 4);
    for (int16_t sample : samples) {
        PutLe(out, static_cast<uint16_t>(sample), 2);
    }
    return out;
}

} // namespace soundgen
