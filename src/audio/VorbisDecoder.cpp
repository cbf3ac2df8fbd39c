// The one file that speaks to libvorbisfile: whole sound effects and streamed music tracks.
#include "audio/AudioStream.h"
#include "audio/SoundReaders.h"
#include "audio/TrackDecoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace zintra {

namespace {

// Like fread, gives the number of whole items read; the test for size 0 also guards the division.
size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
    if (source == nullptr || size == 0) {
        return 0;
    }
    return static_cast<AudioStream*>(source)->Read(buffer, size * count) / size;
}

int SeekCallback(void* source, ogg_int64_t offset, int origin) {
    if (source == nullptr) {
        return -1;
    }
    return static_cast<AudioStream*>(source)->Seek(offset, origin) ? 0 : -1;
}

int CloseCallback(void*) {
    return 0;
} // the stream belongs to the caller

long TellCallback(void* source) {
    return source == nullptr ? -1 : static_cast<long>(static_cast<AudioStream*>(source)->Tell());
}

const ov_callbacks kStreamCallbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};

// Sound effects above this size are refused rather than trusted from a stream's length field.
constexpr int64_t kMaxSoundBytes = 256LL * 1024 * 1024;

} // namespace

// All or nothing: the sound is accepted only when decoding yields exactly the length the stream
// reports. An unknown length, which comes back negative, is refused.
std::optional<SampleData> ReadOggSound(AudioStream& stream) {
    OggVorbis_File file;
    if (ov_open_callbacks(&stream, &file, nullptr, 0, kStreamCallbacks) < 0) {
        return std::nullopt;
    }
    std::optional<SampleData> result;
    const vorbis_info* info = ov_info(&file, -1);
    const ogg_int64_t frames = ov_pcm_total(&file, -1);
    if (info != nullptr && frames >= 0) {
        SampleData sample;
        sample.format.channels = info->channels;
        // Capped before the cast, so that a huge rate cannot wrap into a plausible int; IsPlayable
        // judges the result.
        sample.format.rate = static_cast<int>(std::min<long>(info->rate, 1L << 30));
        sample.format.bits = 16;
        // Dividing the limit, rather than multiplying the frame count, keeps a huge count from
        // overflowing.
        if (sample.format.IsPlayable() && frames <= kMaxSoundBytes / sample.format.BlockAlign()) {
            const int64_t size = frames * sample.format.BlockAlign();
            // Grown as it decodes, so a lying length costs nothing before the decoder runs dry.
            sample.bytes.reserve(static_cast<size_t>(std::min<int64_t>(size, 16 << 20)));
            char block[8192];
            int section = 0;
            while (static_cast<int64_t>(sample.bytes.size()) < size) {
                const int want = static_cast<int>(
                    std::min<int64_t>(sizeof block, size - static_cast<int64_t>(sample.bytes.size())));
                // Asks for little-endian, 16-bit, signed samples. Any error code, a gap in the
                // data included, ends the loop and leaves the sound short, so it is refused; the
                // track decoder below skips gaps instead.
                const long got = ov_read(&file, block, want, 0, 2, 1, &section);
                if (got <= 0) {
                    break;
                }
                sample.bytes.insert(sample.bytes.end(), block, block + got);
            }
            if (static_cast<int64_t>(sample.bytes.size()) == size) {
                result = std::move(sample);
            }
        }
    }
    ov_clear(&file);
    return result;
}

namespace {

// Streams music from bytes it owns. The library keeps a pointer to stream_, so the object must
// stay at one address once Open has run; OpenVorbisTrack therefore creates it on the heap first.
class VorbisTrackDecoder : public TrackDecoder {
public:
    explicit VorbisTrackDecoder(std::vector<uint8_t> data) : stream_(std::move(data)) {}
    ~VorbisTrackDecoder() override {
        // A failed open leaves nothing to clear.
        if (open_) {
            ov_clear(&file_);
        }
    }

    bool Open() {
        if (ov_open_callbacks(&stream_, &file_, nullptr, 0, kStreamCallbacks) < 0) {
            return false;
        }
        // Set before the format is checked, so the destructor also clears a file that opened but
        // is refused below.
        open_ = true;
        const vorbis_info* info = ov_info(&file_, -1);
        if (info == nullptr || info->channels < 1 || info->channels > 2 || info->rate < 100 ||
            info->rate > 200000) {
            return false;
        }
        channels_ = info->channels;
        rate_ = static_cast<int>(info->rate);
        return true;
    }

    int Channels() const override { return channels_; }
    int Rate() const override { return rate_; }

    // One ov_read call may return far less than was asked for, so it is repeated until the block
    // is full; a short count then means the music has ended or cannot go on.
    int Read(int16_t* out, int frames) override {
        const int frameBytes = 2 * channels_;
        int done = 0;
        while (done < frames) {
            int section = 0;
            const long got = ov_read(&file_, reinterpret_cast<char*>(out + done * channels_),
                                     (frames - done) * frameBytes, 0, 2, 1, &section);
            if (got == OV_HOLE) {
                continue; // a gap in the data; decoding goes on after it
            }
            if (got <= 0) {
                break;
            }
            // A later link with another channel count would garble the layout; end there.
            const vorbis_info* info = ov_info(&file_, section);
            // The frames just read are not counted in this case, so the caller does not use them.
            if (info == nullptr || info->channels != channels_) {
                break;
            }
            done += static_cast<int>(got / frameBytes);
        }
        return done;
    }

    bool Rewind() override { return ov_pcm_seek(&file_, 0) == 0; }

    // The offset is cut down to a whole frame: in stereo a frame is 4 bytes, so 176400 becomes
    // frame 44100 and 7 becomes frame 1. Negative offsets go to the start and ones past the end to
    // the end.
    bool SeekPosition(int64_t position) override {
        const ogg_int64_t total = ov_pcm_total(&file_, -1);
        ogg_int64_t frame = std::max<int64_t>(position, 0) / (2 * channels_);
        if (total >= 0) {
            frame = std::min(frame, total);
        }
        return ov_pcm_seek(&file_, frame) == 0;
    }

private:
    MemoryAudioStream stream_;
    OggVorbis_File file_{};
    bool open_ = false;
    int channels_ = 2;
    int rate_ = 44100;
};

} // namespace

std::unique_ptr<TrackDecoder> OpenVorbisTrack(std::vector<uint8_t> data) {
    auto decoder = std::make_unique<VorbisTrackDecoder>(std::move(data));
    // Returning here destroys the decoder, and the file's bytes with it.
    if (!decoder->Open()) {
        return nullptr;
    }
    return decoder;
}

} // namespace zintra
