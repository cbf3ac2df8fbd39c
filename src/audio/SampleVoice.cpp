/*
 * Resamples one decoded sound to the mixer's rate and adds it to a stereo float buffer. Mix picks
 * a MixFormat instance for the sample's channel count and width, which then steps a fixed-point
 * position through the frames and interpolates between neighbours. Playing state and position are
 * shared with Start and Stop, so a one-shot that runs out resets both and can be started again.
 */
#include "audio/SampleVoice.h"

namespace zintra {

namespace {

template <int Bits> float SampleAt(const uint8_t* bytes, uint64_t index) {
    if constexpr (Bits == 16) {
        const uint8_t* p = bytes + 2 * index;
        return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
    } else {
        // 8-bit samples are centred on 128 and scaled to the 16-bit range, so 0 gives -32768 and
        // 255 gives 32512, and both widths mix at the same loudness.
        return static_cast<float>((static_cast<int>(bytes[index]) - 128) * 256);
    }
}

} // namespace

SampleVoice::SampleVoice(std::shared_ptr<const SampleData> sample)
    : sample_(std::move(sample)), frames_(sample_->Frames()) {
    SetFrequency(sample_->format.rate);
}

void SampleVoice::SetFrequency(int hz) {
    // The step is source frames per output frame in 32.32 fixed point: an hz of half Mixer::kRate
    // gives 0x80000000, half a frame.
    step_ = (static_cast<uint64_t>(hz) << 32) / Mixer::kRate;
}

void SampleVoice::Mix(float* mix, int frames) {
    const int channels = sample_->format.channels;
    if (sample_->format.bits == 16) {
        channels == 2 ? MixFormat<2, 16>(mix, frames) : MixFormat<1, 16>(mix, frames);
    } else {
        channels == 2 ? MixFormat<2, 8>(mix, frames) : MixFormat<1, 8>(mix, frames);
    }
}

template <int Channels, int Bits> void SampleVoice::MixFormat(float* mix, int frames) {
    const uint8_t* bytes = sample_->bytes.data();
    const uint64_t end = frames_ << 32;
    for (int i = 0; i < frames; ++i) {
        if (position_ >= end) {
            // The empty-sample test also keeps the modulo below from dividing by zero.
            if (!looping_ || frames_ == 0) {
                playing_ = false;
                position_ = 0;
                return;
            }
            // The remainder keeps the overshoot, so the loop stays in time: with 100 frames,
            // position 100.25 wraps to 0.25.
            position_ %= end;
        }
        const uint64_t index = position_ >> 32;
        // The frame after the last is the first when looping, else the last again.
        const uint64_t next = index + 1 < frames_ ? index + 1 : (looping_ ? 0 : index);
        const float fraction = static_cast<float>(position_ & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        float left = SampleAt<Bits>(bytes, index * Channels);
        // Linear interpolation: at position 2.25, with values 100 and 200 in frames 2 and 3, the
        // result is 125.
        left += (SampleAt<Bits>(bytes, next * Channels) - left) * fraction;
        float right = left;
        if constexpr (Channels == 2) {
            right = SampleAt<Bits>(bytes, index * 2 + 1);
            right += (SampleAt<Bits>(bytes, next * 2 + 1) - right) * fraction;
        }
        mix[2 * i] += left * gainLeft_;
        mix[2 * i + 1] += right * gainRight_;
        position_ += step_;
    }
    // A one-shot that ended exactly with this block reports finished at once.
    if (position_ >= end && !looping_) {
        playing_ = false;
        position_ = 0;
    }
}

} // namespace zintra
