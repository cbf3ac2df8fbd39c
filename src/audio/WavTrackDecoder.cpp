#include "audio/AudioStream.h"
#include "audio/SoundReaders.h"
#include "audio/TrackDecoder.h"

#include <algorithm>

namespace zintra {

namespace {

// A WAV music file read straight from its bytes in memory.
class WavTrackDecoder : public TrackDecoder {
public:
    WavTrackDecoder(std::vector<uint8_t> data, const WavLayout& layout)
        : data_(std::move(data)), layout_(layout) {}

    int Channels() const override { return layout_.format.channels; }
    int Rate() const override { return layout_.format.rate; }

    int Read(int16_t* out, int frames) override {
        const int align = layout_.format.BlockAlign();
        const int64_t left = (static_cast<int64_t>(layout_.dataSize) - position_) / align;
        const int count = static_cast<int>(std::clamp<int64_t>(left, 0, frames));
        const uint8_t* bytes = data_.data() + layout_.dataOffset + position_;
        const uint8_t key = layout_.scramble;
        const int samples = count * layout_.format.channels;
        if (layout_.format.bits == 16) {
            for (int i = 0; i < samples; ++i) {
                const int low = bytes[2 * i] ^ key;
                const int high = bytes[2 * i + 1] ^ key;
                out[i] = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
            }
        } else {
            for (int i = 0; i < samples; ++i) {
                out[i] = static_cast<int16_t>(((bytes[i] ^ key) - 128) * 256);
            }
        }
        position_ += static_cast<int64_t>(count) * align;
        return count;
    }

    bool Rewind() override {
        position_ = 0;
        return true;
    }

    bool SeekPosition(int64_t position) override {
        // Positions count 16-bit output bytes; 8-bit files hold half as many bytes per frame.
        const int64_t frame = std::max<int64_t>(position, 0) / (2 * layout_.format.channels);
        const int align = layout_.format.BlockAlign();
        position_ = std::min<int64_t>(frame * align, layout_.dataSize / align * align);
        return true;
    }

private:
    std::vector<uint8_t> data_;
    WavLayout layout_;
    int64_t position_ = 0; // bytes into the data chunk
};

} // namespace

std::unique_ptr<TrackDecoder> OpenWavTrack(std::vector<uint8_t> data) {
    // The header walk reads a copy; the decoder keeps the original bytes.
    MemoryAudioStream stream(data);
    std::optional<WavLayout> layout = FindWavData(stream);
    if (!layout) {
        return nullptr;
    }
    return std::make_unique<WavTrackDecoder>(std::move(data), *layout);
}

} // namespace zintra
