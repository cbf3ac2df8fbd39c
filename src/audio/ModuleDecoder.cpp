// The one file that speaks to libopenmpt: tracker module music.
#include "audio/TrackDecoder.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>

namespace zintra {

namespace {

constexpr int kModuleRate = 44100;

class ModuleTrackDecoder : public TrackDecoder {
public:
    explicit ModuleTrackDecoder(openmpt_module* module) : module_(module) {}
    ~ModuleTrackDecoder() override { openmpt_module_destroy(module_); }

    int Channels() const override { return 2; }
    int Rate() const override { return kModuleRate; }

    int Read(int16_t* out, int frames) override {
        return static_cast<int>(
            openmpt_module_read_interleaved_stereo(module_, kModuleRate, static_cast<size_t>(frames), out));
    }

    bool Rewind() override {
        openmpt_module_set_position_seconds(module_, 0.0);
        return true;
    }

    // Positions name an order of the song; one the song does not have leaves the position as it is.
    bool SeekPosition(int64_t position) override {
        if (position < 0 || position >= openmpt_module_get_num_orders(module_)) {
            return false;
        }
        openmpt_module_set_position_order_row(module_, static_cast<int32_t>(position), 0);
        return true;
    }

    void SetAmplification(double amplification) override {
        // Twice the amplification doubles the output: 6 dB per doubling, in millibels.
        const double gain = amplification <= 0.0 ? -100000.0 : 2000.0 * std::log10(amplification / 50.0);
        openmpt_module_set_render_param(module_, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL,
                                        static_cast<int32_t>(std::clamp(gain, -100000.0, 2000.0)));
    }

private:
    openmpt_module* module_;
};

} // namespace

std::unique_ptr<TrackDecoder> OpenModuleTrack(std::vector<uint8_t> data) {
    // The module copies what it needs; the file's bytes are not kept.
    openmpt_module* module =
        openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent, nullptr,
                                           openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    if (module == nullptr) {
        return nullptr;
    }
    return std::make_unique<ModuleTrackDecoder>(module);
}

} // namespace zintra
