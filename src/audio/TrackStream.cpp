/*
 * Turns a decoder's blocks into the mixer's stereo float output by linear interpolation. Mix steps
 * a 32.32 fixed-point position through a small frame buffer and calls Refill when the next frame
 * is missing. Restart and a successful seek empty that buffer, so the next Mix decodes afresh.
 */
#include "audio/TrackStream.h"

#include <algorithm>

namespace zintra {

namespace {
constexpr int kBufferFrames = 4096;
}

// The decoder must not be null, as its channels and rate are read here. At half the mixer's rate
// the step is 0x80000000, half a source frame per output frame.
TrackStream::TrackStream(std::unique_ptr<TrackDecoder> decoder)
    : decoder_(std::move(decoder)), channels_(decoder_->Channels()),
      buffer_(static_cast<size_t>(kBufferFrames * channels_)), capacity_(kBufferFrames),
      step_((static_cast<uint64_t>(decoder_->Rate()) << 32) / Mixer::kRate) {}

void TrackStream::Restart() {
    decoder_->Rewind();
    count_ = 0;
    position_ = 0;
    ended_ = false;
}

void TrackStream::Play(bool restart) {
    if (restart || finished_) {
        Restart();
    }
    finished_ = false;
    state_ = State::Playing;
}

void TrackStream::Pause() {
    if (state_ == State::Playing) {
        state_ = State::Paused;
    }
}

void TrackStream::Stop() {
    state_ = State::Stopped;
}

void TrackStream::SeekPosition(int64_t position) {
    if (decoder_->SeekPosition(position)) {
        count_ = 0;
        position_ = 0;
        ended_ = false;
        finished_ = false;
    }
}

// Unused frames move to the front and the position drops by as many, keeping its fraction. With
// 4096 frames and index 4095, one frame is kept and the index becomes 0.
void TrackStream::Refill() {
    const uint64_t index = position_ >> 32;
    if (index < static_cast<uint64_t>(count_)) {
        const int keep = count_ - static_cast<int>(index);
        std::copy(buffer_.begin() + static_cast<long>(index) * channels_,
                  buffer_.begin() + count_ * channels_, buffer_.begin());
        count_ = keep;
        position_ -= index << 32;
    } else {
        // The position ran past the buffer: the frames it skipped come first from the decoder.
        position_ -= static_cast<uint64_t>(count_) << 32;
        count_ = 0;
    }
    while (!ended_ && count_ < capacity_ && static_cast<uint64_t>(count_) <= (position_ >> 32) + 1) {
        int got = decoder_->Read(buffer_.data() + count_ * channels_, capacity_ - count_);
        // Rewinds and reads just once more, so music without any frames ends instead of looping
        // forever.
        if (got == 0 && looping_) {
            decoder_->Rewind();
            got = decoder_->Read(buffer_.data() + count_ * channels_, capacity_ - count_);
        }
        if (got <= 0) {
            ended_ = true;
        }
        count_ += std::max(got, 0);
    }
}

// Adds to what is in the mix. When the music ends, the rest of the block is left untouched.
void TrackStream::Mix(float* mix, int frames) {
    const float scale = gain_;
    for (int i = 0; i < frames; ++i) {
        uint64_t index = position_ >> 32;
        if (index + 1 >= static_cast<uint64_t>(count_) && !ended_) {
            Refill();
            index = position_ >> 32;
        }
        if (index >= static_cast<uint64_t>(count_)) {
            state_ = State::Stopped;
            finished_ = true;
            return;
        }
        // The last frame has no successor and is blended with itself.
        const uint64_t next = index + 1 < static_cast<uint64_t>(count_) ? index + 1 : index;
        const float fraction = static_cast<float>(position_ & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        const int16_t* a = buffer_.data() + index * channels_;
        const int16_t* b = buffer_.data() + next * channels_;
        const float left = a[0] + (b[0] - a[0]) * fraction;
        const float right = channels_ == 2 ? a[1] + (b[1] - a[1]) * fraction : left;
        mix[2 * i] += left * scale;
        mix[2 * i + 1] += right * scale;
        position_ += step_;
    }
}

} // namespace zintra
