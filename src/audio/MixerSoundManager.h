#pragma once

#include "audio/AudioStream.h"
#include "audio/SoundManager.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace zintra {

class Mixer;
class MixerSoundInstance;
struct SampleData;

// The sound manager on the software mixer. Sounds are decoded whole at load; compressed ones (Ogg,
// AU) are also written as WAV files to "cached/" in the application-data folder, which later
// loads read first. Without a mixer it runs silent: loads report success and load nothing, and
// instances play nothing. Loads and releases come from loading threads (one at a time) while the
// main thread makes and plays instances: the slots have a lock, held only to read or swap a
// slot, never while a file is decoded. The channels belong to the main thread.
class MixerSoundManager : public SoundManager {
public:
    // `mixer` may be null (no audio output); it must outlive the manager. `appDataFolder` is where
    // the "cached" folder goes; empty turns the cache off.
    MixerSoundManager(Mixer* mixer, AudioFileOpener opener, std::string appDataFolder);
    ~MixerSoundManager() override;

    bool Initialized() const override { return mixer_ != nullptr; }
    int LoadSoundByName(const std::string& name) override;
    bool LoadSound(int index, const std::string& fileName) override;
    void ReleaseSound(int index) override;
    void SetMasterVolume(double volume) override;
    bool SetBaseVolume(int index, double volume) override;
    bool SetBasePan(int index, int pan) override;
    SoundInstance* GetSoundInstance(int index) override;
    SoundInstance* FindPlayingInstance(int soundId) override;
    void ReleaseAllSounds() override;
    void ReleaseAllChannels() override;
    double GetSystemVolume() const override;
    void SetSystemVolume(double volume) override;
    void StopAllSounds() override;
    void StopSound(int soundId) override;
    int FirstFreeIndex() const override;
    int LoadedSoundCount() const override;

    double MasterVolume() const { return masterVolume_; }
    // The decoded sample of a slot, or null.
    const SampleData* SlotSample(int index) const;
    // Where a decoded sound of that name is cached; empty for names that would leave the cache
    // folder (absolute paths, drive letters, "..") and when the cache is off.
    std::string CachePath(const std::string& fileName) const;
    // Writes a slot's sample as a plain WAV file; false when there is none or the file cannot be written.
    bool WriteSlotWav(int index, const std::string& path) const;

private:
    struct Slot {
        std::shared_ptr<const SampleData> sample;
        std::string name;
        double baseVolume = 1.0;
        int basePan = 0;
    };

    void SetSlot(int index, std::shared_ptr<const SampleData> sample, const std::string& name);
    void SweepChannels();
    void StopChannels(int soundId, bool all);

    Mixer* mixer_;
    AudioFileOpener opener_;
    std::string appDataFolder_;
    mutable std::mutex slotLock_; // guards slots_
    std::array<Slot, kSlotCount> slots_;
    std::array<std::unique_ptr<MixerSoundInstance>, kChannelCount> channels_;
    double masterVolume_ = 1.0;
    uint32_t systemVolume_ = 65535; // kept when there is no mixer to hold it
    int64_t lastSweepMs_ = 0;
};

} // namespace zintra
