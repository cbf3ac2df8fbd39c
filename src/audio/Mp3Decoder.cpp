// The one file that speaks to libmpg123: MP3 music tracks.
#include "audio/TrackDecoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

namespace zintra {

namespace {

// Decodes an MP3 held whole in memory. libmpg123 pulls its input through ReadBytes and SeekBytes,
// which get this object as their handle, so the decoder must stay at one address once Open has
// run. Reads and seeks need a successful Open, because it creates the handle and fixes the output
// format.
class Mp3TrackDecoder : public TrackDecoder {
public:
    explicit Mp3TrackDecoder(std::vector<uint8_t> data) : data_(std::move(data)) {}
    ~Mp3TrackDecoder() override {
        // The handle stays null when mpg123_new failed, so there is nothing to close then.
        if (handle_ != nullptr) {
            mpg123_close(handle_);
            mpg123_delete(handle_);
        }
    }

    bool Open() {
        int error = MPG123_OK;
        handle_ = mpg123_new(nullptr, &error);
        if (handle_ == nullptr) {
            return false;
        }
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // The callbacks must be in place before mpg123_open_handle, which starts using them. No
        // cleanup callback is passed because data_ belongs to the decoder.
        if (mpg123_replace_reader_handle(handle_, ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
            mpg123_open_handle(handle_, this) != MPG123_OK) {
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK || rate < 100 ||
            rate > 200000 || channels < 1 || channels > 2) {
            return false;
        }
        // Fix the output to 16-bit at the file's rate and channel count.
        mpg123_format_none(handle_);
        // With the format list emptied first, this is the only output format left, so Read can
        // count on two bytes per sample.
        if (mpg123_format(handle_, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) {
            return false;
        }
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        return true;
    }

    int Channels() const override { return channels_; }
    int Rate() const override { return rate_; }

    int Read(int16_t* out, int frames) override {
        const size_t frameBytes = 2 * static_cast<size_t>(channels_);
        size_t filled = 0;
        const size_t wanted = frames * frameBytes;
        while (filled < wanted) {
            size_t done = 0;
            const int result =
                mpg123_read(handle_, reinterpret_cast<unsigned char*>(out) + filled, wanted - filled, &done);
            // Bytes are counted before the result is examined, since a call can deliver data
            // together with an end or format-change code.
            filled += done;
            if (result == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(handle_, &rate, &channels, &encoding);
                if (rate != rate_ || channels != channels_) {
                    break; // a change of format mid-file ends the music
                }
                // A format notice that matches the current rate and channels changes nothing, so
                // reading goes on.
                continue;
            }
            if (result != MPG123_OK || done == 0) {
                break;
            }
        }
        // The result is whole frames and falls short of the request at the end of the track. In
        // stereo a frame is 4 bytes, so 4096 bytes filled return 1024.
        return static_cast<int>(filled / frameBytes);
    }

    bool Rewind() override { return mpg123_seek(handle_, 0, SEEK_SET) >= 0; }

    bool SeekPosition(int64_t position) override {
        // The position counts bytes of 16-bit output, while mpg123_seek wants frames: in stereo,
        // 44100 becomes frame 11025. Negative positions go to the start.
        const off_t frame = static_cast<off_t>(std::max<int64_t>(position, 0) / (2 * channels_));
        return mpg123_seek(handle_, frame, SEEK_SET) >= 0;
    }

private:
    static mpg123_ssize_t ReadBytes(void* self, void* buffer, size_t bytes) {
        auto* decoder = static_cast<Mp3TrackDecoder*>(self);
        // SeekBytes keeps position_ between 0 and the data size, so this subtraction cannot wrap.
        // At the end the count is 0, which libmpg123 takes as end of file.
        const size_t left = decoder->data_.size() - decoder->position_;
        const size_t count = std::min(bytes, left);
        std::memcpy(buffer, decoder->data_.data() + decoder->position_, count);
        decoder->position_ += count;
        return static_cast<mpg123_ssize_t>(count);
    }

    static off_t SeekBytes(void* self, off_t offset, int origin) {
        auto* decoder = static_cast<Mp3TrackDecoder*>(self);
        const int64_t size = static_cast<int64_t>(decoder->data_.size());
        const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? decoder->position_ : size;
        const int64_t target = base + offset;
        // A target equal to the size is allowed and means end of file; a refused seek leaves
        // position_ untouched.
        if (target < 0 || target > size) {
            return -1;
        }
        decoder->position_ = static_cast<size_t>(target);
        return static_cast<off_t>(target);
    }

    std::vector<uint8_t> data_;
    size_t position_ = 0;
    mpg123_handle* handle_ = nullptr;
    int rate_ = 44100;
    int channels_ = 2;
};

} // namespace

std::unique_ptr<TrackDecoder> OpenMp3Track(std::vector<uint8_t> data) {
    auto decoder = std::make_unique<Mp3TrackDecoder>(std::move(data));
    if (!decoder->Open()) {
        return nullptr;
    }
    return decoder;
}

} // namespace zintra
